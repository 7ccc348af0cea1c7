#pragma once
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "engine/gobject_ptr.h"
#include "engine/signal_connection.h"
#include "publishing/version_compare.h"

namespace pq {

// The text of an earlier version and of the page now, side by side, with the words taken out
// marked in the one and the words put in marked in the other. Modal over the dialog that
// opened it; Esc or Close ends it.
class VersionCompareWindow {
 public:
  VersionCompareWindow(GtkWindow* parent, const std::string& versionCaption,
                       const std::vector<WordRun>& runs);
  ~VersionCompareWindow();
  VersionCompareWindow(const VersionCompareWindow&) = delete;
  VersionCompareWindow& operator=(const VersionCompareWindow&) = delete;

  void Run();
  GtkWindow* Window() const { return GTK_WINDOW(dialog_.get()); }
  GtkWidget* EarlierText = nullptr;
  GtkWidget* CurrentText = nullptr;

 private:
  engine::GObjectPtr<GtkWidget> dialog_;
};

}  // namespace pq
