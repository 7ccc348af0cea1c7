/*
 * Routes the browse and edit panes' events into the tab headers and toolbar buttons, which it
 * reaches only through MainFormView, and runs the toolbar's commands against the two panes. Every
 * navigation from the toolbar or the address box stops both panes first, and Back, Forward, Home
 * and Refresh are refused while state_.EditTabPreparing is set. The Edit tab is disabled when a
 * navigation starts and enabled again only when the edit pane reports its page complete. SetTimer
 * keeps each timer's state in timerOn_, so the view hears only of changes. Load must run before
 * FirstActivationDone, which asks for the home page.
 */
#include "shell/main_form.h"

#include "shell/typed_address.h"

namespace pq {

namespace {
// The buttons that OnButtonsDisable and OnButtonsEnable switch as a group, using the temporary
// calls rather than Disable and enable.
constexpr ToolbarButton kNavigation[] = {ToolbarButton::Back, ToolbarButton::Forward,
                                         ToolbarButton::Home, ToolbarButton::Refresh};
// The buttons RefreshButtons redraws; each one is redrawn only while the tab it belongs to is
// selected.
constexpr ToolbarButton kRefreshed[] = {
    ToolbarButton::Back, ToolbarButton::Forward, ToolbarButton::Undo,   ToolbarButton::Redo,
    ToolbarButton::Cut,  ToolbarButton::Copy,    ToolbarButton::Paste,  ToolbarButton::Bold,
    ToolbarButton::Italic, ToolbarButton::Underline};

void SetEnabled(ButtonControl& b, bool on) {
  if (on)
    b.enable();
  else
    b.Disable();
}
}  // namespace

MainForm::MainForm(WindowState& state, MainFormView& view)
    : state_(state), view_(view), tabs_(state) {}

void MainForm::Load() {
  // timerOn_ starts all false, so both SetTimer calls below do reach the view.
  firstActivation_ = true;
  state_.EditTabPreparing = false;
  state_.CurrentTab = TabHeader::ImgBrowse;
  tabs_.Reset();
  // Until the first page's edit copy is ready there is nothing to edit.
  tabs_.DisableTab(TabHeader::ImgEdit);
  ShowHeaders();
  view_.ShowTabControls(TabHeader::ImgBrowse);
  // Timer1 gives the buttons a short burst of redraws, and Timer2 keeps running after it.
  SetTimer(MainTimer::Timer1, true);
  SetTimer(MainTimer::Timer2, true);
}

void MainForm::FirstActivationDone() {
  state_.WindowMaximized = true;
  firstActivation_ = false;
  // The home page is requested only here, after Load.
  view_.Browse().GoHome();
  view_.Browse().Focus();
}

void MainForm::ShowHeaders() {
  view_.ShowHeader(TabHeader::ImgBrowse, tabs_.Look(TabHeader::ImgBrowse));
  view_.ShowHeader(TabHeader::ImgEdit, tabs_.Look(TabHeader::ImgEdit));
}

bool MainForm::SelectTab(TabHeader header) {
  // A press on a disabled header changes nothing and reports no change.
  if (!tabs_.Look(header).enabled) return false;
  if (header == state_.CurrentTab) {
    // Pressing the selected Edit header does nothing at all; the selected Browse header
    // still refreshes the buttons and takes the focus back to the page.
    if (header == TabHeader::ImgBrowse) {
      SetTimer(MainTimer::Timer1, true);
      view_.Browse().Focus();
    }
    return false;
  }
  // The selection changes first, so the headers are drawn from the new state before the tab's
  // controls are shown.
  tabs_.SelectTab(header);
  ShowHeaders();
  TabSelected(header);
  return true;
}

void MainForm::TabSelected(TabHeader tab) {
  view_.ShowTabControls(tab);
  // Every switch of tab starts a new burst of button redraws.
  SetTimer(MainTimer::Timer1, true);
  if (tab == TabHeader::ImgBrowse) {
    view_.Browse().Focus();
  } else {
    view_.ShowLayoutNotice();
    view_.Edit().ActivateInitialControl();
  }
}

void MainForm::EnableTab(TabHeader header) {
  tabs_.EnableTab(header);
  view_.ShowHeader(header, tabs_.Look(header));
}

void MainForm::DisableTab(TabHeader header) {
  tabs_.DisableTab(header);
  view_.ShowHeader(header, tabs_.Look(header));
}

void MainForm::HeaderMouseMove(TabHeader header, int x, int y, int w, int h) {
  tabs_.HeaderMouseMove(header, x, y, w, h);
  ShowHeaders();
}

void MainForm::OtherMouseMove() {
  // Headers are redrawn only when the pointer leaves a header, not on every move elsewhere.
  if (!tabs_.LastTabUnderMouse()) return;
  tabs_.OtherMouseMove();
  ShowHeaders();
}

// --- routing

void MainForm::OnStartedNavigation() {
  // While the publishing view is on show, a new navigation leaves the Edit tab as it is.
  if (state_.PublishShowing) return;
  DisableTab(TabHeader::ImgEdit);
}

void MainForm::OnNavigationComplete() {
  // The history gets the browse pane's address once its page is complete; the edit pane then loads
  // the copy prepared for it.
  view_.AddToHistory(view_.Browse().WebURL());
  view_.Edit().Navigate();
}

void MainForm::OnEarlyEditCopy() { view_.Edit().Preload(); }
void MainForm::OnEarlyFrameCopy(const FramePath& frame, const std::string& file) {
  view_.Edit().PreloadFrame(frame, file);
}

// The engine's error page is on show: saying "Done" would tell the user that the page came.
void MainForm::OnPageCantBeDisplayed() {
  view_.Browse().SetStatusText(kPageNotLoadedStatus, 100, 100);
}

void MainForm::OnBackEnable(bool enable) { SetEnabled(view_.Button(ToolbarButton::Back), enable); }
void MainForm::OnForwardEnable(bool enable) {
  SetEnabled(view_.Button(ToolbarButton::Forward), enable);
}

void MainForm::OnButtonsDisable() {
  for (ToolbarButton b : kNavigation) view_.Button(b).TmpDisable();
}

void MainForm::OnUpdateAddressBar(const std::string& address) { view_.SetAddressText(address); }

void MainForm::OnButtonsEnable() {
  for (ToolbarButton b : kNavigation) view_.Button(b).TmpEnable();
}

// This is where the Edit tab comes back after OnStartedNavigation disabled it.
void MainForm::OnNavigateComplete() {
  view_.Browse().SetStatusText("Done", 100, 100);
  EnableTab(TabHeader::ImgEdit);
}

void MainForm::OnSelectionChange(bool hasSelection) {
  SetEnabled(view_.Button(ToolbarButton::Cut), hasSelection);
  SetEnabled(view_.Button(ToolbarButton::Copy), hasSelection);
}

void MainForm::OnUndoChange(bool enable) { SetEnabled(view_.Button(ToolbarButton::Undo), enable); }
void MainForm::OnRedoChange(bool enable) { SetEnabled(view_.Button(ToolbarButton::Redo), enable); }

void MainForm::OnEnter(const std::string& typed) {
  const std::string address = TypedAddress(typed);
  // Input that TypedAddress turns into nothing is ignored, and the panes keep loading.
  if (address.empty()) return;
  StopBothPanes();
  view_.Browse().Navigate(address);
  view_.Browse().Focus();
}

// --- toolbar

void MainForm::StopBothPanes() {
  view_.Edit().StopBrowser();
  view_.Browse().StopBrowser();
}

void MainForm::Navigation(const std::function<void()>& go) {
  // No new page while the current one's edit copy is being prepared or loaded.
  if (state_.EditTabPreparing) return;
  StopBothPanes();
  go();
}

void MainForm::Click(ToolbarButton button) {
  BrowsePane& browse = view_.Browse();
  EditPane& edit = view_.Edit();
  switch (button) {
    case ToolbarButton::Back: Navigation([&] { browse.GoBack(); }); break;
    case ToolbarButton::Forward: Navigation([&] { browse.GoForward(); }); break;
    case ToolbarButton::Home: Navigation([&] { browse.GoHome(); }); break;
    // Refresh loads the address box's text again and does not call the pane's refresh; with an
    // empty address, both panes are stopped and nothing is loaded.
    case ToolbarButton::Refresh:
      Navigation([&] {
        if (const std::string a = TypedAddress(view_.AddressText()); !a.empty()) browse.Navigate(a);
      });
      break;
    // Go skips the Navigation check, so it works even while the edit copy is being prepared.
    case ToolbarButton::Go:
      if (const std::string a = TypedAddress(view_.AddressText()); !a.empty()) {
        StopBothPanes();
        browse.Navigate(a);
      }
      break;
    case ToolbarButton::Cut:
    case ToolbarButton::Copy:
      // What was cut or copied can be pasted.
      view_.Button(ToolbarButton::Paste).enable();
      view_.SetMenuPasteEnabled(true);
      if (button == ToolbarButton::Cut)
        edit.Edit_Cut();
      else
        edit.Edit_Copy();
      edit.ActivateBox();
      break;
    case ToolbarButton::Paste: edit.Edit_Paste(); edit.ActivateBox(); break;
    case ToolbarButton::Bold: edit.Bold(); edit.ActivateBox(); break;
    case ToolbarButton::Italic: edit.Italic(); edit.ActivateBox(); break;
    case ToolbarButton::Underline: edit.Underline(); edit.ActivateBox(); break;
    // Unlike the formatting commands, Undo and Redo leave the focus where it is.
    case ToolbarButton::Undo: edit.UndoMe(); break;
    case ToolbarButton::Redo: edit.RedoMe(); break;
    // Preview and Publish do nothing until the publishing code sets their commands.
    case ToolbarButton::Preview: if (PreviewCommand) PreviewCommand(); break;
    case ToolbarButton::Publish: if (PublishCommand) PublishCommand(); break;
  }
}

void MainForm::CheckIcons(std::optional<bool> activeElementEditable) {
  // Paste needs an editable element and text on the clipboard; the button and the menu item are
  // set the same way.
  const bool editable = activeElementEditable.value_or(false);
  for (ToolbarButton b : {ToolbarButton::Bold, ToolbarButton::Italic, ToolbarButton::Underline})
    SetEnabled(view_.Button(b), editable);
  const bool paste = editable && view_.ClipboardHasText();
  SetEnabled(view_.Button(ToolbarButton::Paste), paste);
  view_.SetMenuPasteEnabled(paste);
}

void MainForm::RefreshButtons() {
  // Buttons on the tab that is not selected keep their old image until that tab is selected.
  for (ToolbarButton b : kRefreshed) {
    const TabHeader tab = OnBrowseTab(b) ? TabHeader::ImgBrowse : TabHeader::ImgEdit;
    if (tab == state_.CurrentTab) view_.Button(b).RefreshImage();
  }
}

// --- timers

void MainForm::SetTimer(MainTimer timer, bool on) {
  // timerOn_ is indexed by the enum's value, 0 to 2; asking for the state a timer already has does
  // nothing.
  bool& current = timerOn_[static_cast<int>(timer)];
  if (current == on) return;
  current = on;
  view_.SetTimer(timer, on);
}

void MainForm::Timer1Tick() {
  RefreshButtons();
  // The counter goes up before the test, so each burst gives four redraws: on the fourth tick it
  // reaches 4, the timer stops and the counter goes back to 0. Starting Timer1 again during a
  // burst does not reset the counter.
  if (++buttonRefreshTicks_ > 3) {
    SetTimer(MainTimer::Timer1, false);
    buttonRefreshTicks_ = 0;
  }
}

void MainForm::Timer2Tick(bool foreground) {
  // While the window is in the background, Timer3 is started so the focus can be restored once it
  // comes back.
  if (!foreground) SetTimer(MainTimer::Timer3, true);
  if (state_.CurrentTab == TabHeader::ImgEdit) RefreshButtons();
}

void MainForm::Timer3Tick(bool foreground) {
  // Timer3 fires once per return to the foreground: it gives the focus back to the edit box if the
  // Edit tab is selected, then stops itself.
  if (!foreground) return;
  if (state_.CurrentTab == TabHeader::ImgEdit) view_.Edit().ActivateBox();
  SetTimer(MainTimer::Timer3, false);
}

}  // namespace pq
