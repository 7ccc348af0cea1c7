// The main window by keyboard: its Tab order, its shortcuts and F6 between its regions.
#include <gtk/gtk.h>

#include "shell/widgets/main_form_window.h"
#include "shell/widgets/shortcuts_window.h"
#include "shell/window_shortcuts.h"

namespace pq {

namespace {

// Lowers the key value first, so L and Shift+L both give kL. The ! and @ key values count as 1 and
// 2, and keypad keys count as their main-block twins. Any other key gives kOther.
WindowKey KeyOf(guint keyval) {
  switch (gdk_keyval_to_lower(keyval)) {
    case GDK_KEY_l: return WindowKey::kL;
    case GDK_KEY_r: return WindowKey::kR;
    case GDK_KEY_s: return WindowKey::kS;
    case GDK_KEY_p: return WindowKey::kP;
    case GDK_KEY_1: case GDK_KEY_KP_1: case GDK_KEY_exclam: return WindowKey::kOne;
    case GDK_KEY_2: case GDK_KEY_KP_2: case GDK_KEY_at: return WindowKey::kTwo;
    case GDK_KEY_question: return WindowKey::kQuestion;
    case GDK_KEY_slash: case GDK_KEY_KP_Divide: return WindowKey::kSlash;
    case GDK_KEY_Left: case GDK_KEY_KP_Left: return WindowKey::kLeft;
    case GDK_KEY_Right: case GDK_KEY_KP_Right: return WindowKey::kRight;
    case GDK_KEY_Home: case GDK_KEY_KP_Home: return WindowKey::kHome;
    case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: return WindowKey::kPageUp;
    case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: return WindowKey::kPageDown;
    case GDK_KEY_F1: return WindowKey::kF1;
    case GDK_KEY_F5: return WindowKey::kF5;
    case GDK_KEY_F6: return WindowKey::kF6;
    default: return WindowKey::kOther;
  }
}

// A button counts only when it is both visible and sensitive. Hidden or greyed buttons are skipped
// by the keys and by the toolbar region.
bool Usable(GtkWidget* w) { return gtk_widget_is_visible(w) && gtk_widget_is_sensitive(w); }

bool Within(GtkWidget* w, GtkWidget* container) {
  // False for a null widget, so having no focus matches no container.
  return w && (w == container || gtk_widget_is_ancestor(w, container));
}

}  // namespace

void MainFormWindow::WireKeys() {
  // The handler returns TRUE only when OnWindowKey ran a command. Any other key goes on to GTK's
  // own handling.
  windowSignals_.Connect(Window(), "key-press-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer self) -> gboolean {
                           return static_cast<MainFormWindow*>(self)->OnWindowKey(e) ? TRUE : FALSE;
                         }),
                         this);
  // Tab goes through the tabs, the toolbar, the address box, the page, then the title bar.
  std::vector<GtkWidget*> order{imgBrowse_->Widget(), imgEdit_->Widget()};
  // The toolbar buttons go in kAllToolbarButtons order, with the address box right after Go.
  for (ToolbarButton b : kAllToolbarButtons) {
    order.push_back(buttons_->Button(b).Widget());
    if (b == ToolbarButton::Go) order.push_back(box_->Widget());
  }
  order.push_back(earlier_);
  order.push_back(browse_->Widget());
  order.push_back(edit_->Widget());
  skin_->SetFocusOrder(order);
}

bool MainFormWindow::OnWindowKey(const GdkEventKey* e) {
  // Masking with the default modifier mask drops the lock bits, so Caps Lock or Num Lock do not
  // turn Ctrl+L into another press.
  const guint mods = e->state & gtk_accelerator_get_default_mod_mask();
  KeyPress press;
  press.key = KeyOf(e->keyval);
  press.ctrl = mods & GDK_CONTROL_MASK;
  press.shift = mods & GDK_SHIFT_MASK;
  press.alt = mods & GDK_MOD1_MASK;
  const WindowCommand command = WindowCommandFor(press);
  // kNone lets the key go on to the focused widget.
  if (command == WindowCommand::kNone) return false;
  RunWindowCommand(command);
  return true;
}

void MainFormWindow::ClickIfUsable(ToolbarButton b) {
  // A key does what a click on the button does, and only while the button could be clicked.
  if (Usable(buttons_->Button(b).Widget())) form_.Click(b);
}

void MainFormWindow::RunWindowCommand(WindowCommand command) {
  switch (command) {
    case WindowCommand::kNone: break;
    case WindowCommand::kAddressBox:
      // The address box is on the browse tab only. The tab is switched first, and the focus moves
      // only if the switch took effect, so a refused switch leaves the focus alone.
      if (state_.CurrentTab != TabHeader::ImgBrowse) form_.SelectTab(TabHeader::ImgBrowse);
      if (state_.CurrentTab == TabHeader::ImgBrowse) gtk_widget_grab_focus(box_->TextBox());
      break;
    case WindowCommand::kBack: ClickIfUsable(ToolbarButton::Back); break;
    case WindowCommand::kForward: ClickIfUsable(ToolbarButton::Forward); break;
    case WindowCommand::kHome: ClickIfUsable(ToolbarButton::Home); break;
    case WindowCommand::kRefresh: ClickIfUsable(ToolbarButton::Refresh); break;
    case WindowCommand::kBrowseTab: form_.SelectTab(TabHeader::ImgBrowse); break;
    case WindowCommand::kEditTab: form_.SelectTab(TabHeader::ImgEdit); break;
    case WindowCommand::kPreview: ClickIfUsable(ToolbarButton::Preview); break;
    case WindowCommand::kPublish: ClickIfUsable(ToolbarButton::Publish); break;
    case WindowCommand::kHelp: OpenHelp(); break;
    case WindowCommand::kShortcuts: ShowShortcuts(); break;
    case WindowCommand::kNextRegion:
    case WindowCommand::kPreviousRegion:
      // F6 and Shift+F6 work the next or previous region out from where the focus is now and which
      // tab is shown.
      FocusRegionNow(NextFocusRegion(CurrentFocusRegion(), state_.CurrentTab,
                                     command == WindowCommand::kPreviousRegion));
      break;
  }
}

FocusRegion MainFormWindow::CurrentFocusRegion() const {
  GtkWidget* focus = gtk_window_get_focus(Window());
  // A focus inside the address box is checked first, since the box is not part of either pane.
  if (Within(focus, box_->Widget())) return FocusRegion::kAddressBox;
  // No focus counts as the page. Anything outside the address box and both panes counts as the
  // toolbar.
  if (Within(focus, browse_->Widget()) || Within(focus, edit_->Widget()) || !focus)
    return FocusRegion::kPage;
  return FocusRegion::kToolbar;
}

void MainFormWindow::FocusRegionNow(FocusRegion region) {
  switch (region) {
    case FocusRegion::kAddressBox: gtk_widget_grab_focus(box_->TextBox()); return;
    case FocusRegion::kPage:
      // The browse tab focuses the browse pane, while the edit tab activates the edit pane's box
      // instead.
      if (state_.CurrentTab == TabHeader::ImgBrowse)
        browsePane_.Focus();
      else
        edit_->ActivateBox();
      return;
    case FocusRegion::kToolbar:
      // The first button of the tab that can be pressed; the tab's own header else.
      for (ToolbarButton b : kAllToolbarButtons) {
        GtkWidget* w = buttons_->Button(b).Widget();
        // A button qualifies when OnBrowseTab for it matches whether the browse tab is current,
        // and it is usable.
        if (OnBrowseTab(b) == (state_.CurrentTab == TabHeader::ImgBrowse) && Usable(w)) {
          gtk_widget_grab_focus(w);
          return;
        }
      }
      // With no usable button for this tab, the tab's header takes the focus, so F6 always lands
      // somewhere.
      gtk_widget_grab_focus(Header(state_.CurrentTab).Widget());
      return;
  }
}

void MainFormWindow::ShowShortcuts() {
  // The window is created on first use and kept, and later calls present the same window again.
  if (!shortcuts_) shortcuts_ = std::make_unique<ShortcutsWindow>();
  shortcuts_->Present(Window());
}

}  // namespace pq
