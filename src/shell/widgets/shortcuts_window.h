#pragma once
#include <gtk/gtk.h>

#include "engine/gobject_ptr.h"
#include "engine/signal_connection.h"

namespace pq {

// The window listing the main window's keys (Ctrl+?), from the same table the window runs them
// by. Esc or Ctrl+W closes it.
class ShortcutsWindow {
 public:
  ShortcutsWindow();
  ~ShortcutsWindow();
  ShortcutsWindow(const ShortcutsWindow&) = delete;
  ShortcutsWindow& operator=(const ShortcutsWindow&) = delete;

  void Present(GtkWindow* owner);
  GtkWindow* Window() const { return GTK_WINDOW(window_.get()); }

 private:
  engine::GObjectPtr<GtkWidget> window_;
  engine::SignalConnections signals_;
};

// Esc and Ctrl+W close a secondary window (help, preview, this list): true when `event` is one.
bool IsCloseWindowKey(const GdkEventKey* event);

}  // namespace pq
