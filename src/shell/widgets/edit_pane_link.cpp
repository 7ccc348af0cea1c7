/*
 * Lets the main window drive the edit pane through EditPane. Each operation is forwarded to the
 * pane's EditControl, and each EditControl event is relayed to this object's event of the same
 * name. The constructor installs those relays and the destructor clears them, so that the
 * control's events stop reaching this object once it is being destroyed.
 */
#include "shell/widgets/edit_pane_link.h"

#include <gtk/gtk.h>

#include "publishing/widgets/problems_dialog.h"

namespace pq {

// Members initialise in declaration order (site_, problems_, pane_), so site_ and problems_ exist
// before the pane is built with references to them.
EditPaneLink::EditPaneLink(WindowState& window, FrameTable& frames, Fetcher fetch)
    : problems_(SettingUpHelpAddress()),
      pane_(std::make_unique<EditControlWidget>(window, frames, site_, problems_, std::move(fetch))) {
  EditControl& c = pane_->Control();
  // Each relay captures this and checks the outer event on every call, so the window may set or
  // replace the events after construction; while an outer event is unset, its relay does nothing.
  c.ButtonsEnable = [this] {
    if (ButtonsEnable) ButtonsEnable();
  };
  c.NavigateComplete = [this] {
    if (NavigateComplete) NavigateComplete();
  };
  c.UndoChange = [this](bool& enable) {
    if (UndoChange) UndoChange(enable);
  };
  c.RedoChange = [this](bool& enable) {
    if (RedoChange) RedoChange(enable);
  };
  c.SelectionChange = [this](bool& hasSelection) {
    if (SelectionChange) SelectionChange(hasSelection);
  };
  c.CheckIcons = [this](bool editable) {
    if (CheckIcons) CheckIcons(editable);
  };
}

EditPaneLink::~EditPaneLink() {
  EditControl& c = pane_->Control();
  c.ButtonsEnable = nullptr;
  c.NavigateComplete = nullptr;
  c.UndoChange = nullptr;
  c.RedoChange = nullptr;
  c.SelectionChange = nullptr;
  c.CheckIcons = nullptr;
}

void EditPaneLink::Navigate() { Control().Navigate(); }
void EditPaneLink::Preload() { Control().Preload(); }
void EditPaneLink::PreloadFrame(const FramePath& frame, const std::string& file) {
  Control().PreloadFrame(frame, file);
}
void EditPaneLink::StopBrowser() { Control().StopBrowser(); }
void EditPaneLink::ActivateInitialControl() {
  // The keys go to the pane's web view, and in it to the first editable region.
  gtk_widget_grab_focus(View().Widget());
  Control().ActivateInitialControl();
}

// Asks the view for the active element of the control's current frame: nullopt when the view
// returns no element, otherwise that element's editable flag.
std::optional<bool> EditPaneLink::ActiveElementEditable() {
  const FramePath frame = Control().CurrentFrame;
  auto active = View().ActiveElement(frame);
  if (!active) return std::nullopt;
  return active->editable;
}

void EditPaneLink::ActivateBox() { Control().ActivateBox(); }
void EditPaneLink::Edit_Cut() { Control().Edit_Cut(); }
void EditPaneLink::Edit_Copy() { Control().Edit_Copy(); }
void EditPaneLink::Edit_Paste() { Control().Edit_Paste(); }
void EditPaneLink::Bold() { Control().Bold(); }
void EditPaneLink::Italic() { Control().Italic(); }
void EditPaneLink::Underline() { Control().Underline(); }
void EditPaneLink::UndoMe() { Control().UndoMe(); }
void EditPaneLink::RedoMe() { Control().RedoMe(); }

}  // namespace pq
