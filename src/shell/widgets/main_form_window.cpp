/*
 * Builds the main window's GTK side: the skinned window with its two tab headers, the toolbar
 * buttons, a text "Earlier versions" button, the address caption and box, and the browse and edit
 * panes stacked in one place. MainForm holds the logic; this class serves it as its MainFormView
 * (headers, tab controls, timers, address text) and feeds it the events of the skin, buttons, box
 * and panes, which WireEvents connects with this captured. Layout follows the skin's Resized event
 * through PlacePanes and FitToolbarRow. The destructor stops timers and signals before taking the
 * panes out of the window.
 */
#include "shell/widgets/main_form_window.h"

#include <gtk/gtk.h>

#include "engine/clipboard.h"
#include "publishing/publish_documents.h"
#include "shell/widgets/notices_dialogs.h"
#include "skin/widgets/accessible_area.h"

namespace pq {

namespace {
// The address box's background, set in Show. Components run from 0 to 1, so 32/255 ≈ 0.125 and
// 200/255 ≈ 0.784; alpha 1 is opaque.
constexpr GdkRGBA kStripColour{32 / 255.0, 200 / 255.0, 32 / 255.0, 1};

// The default skin design with only the pane's top changed.
skin::SkinDesign Design() {
  skin::SkinDesign d;
  d.paneTop = MainFormDesign::kPaneTop;
  return d;
}

// Always returns TRUE, so GTK does not destroy the window itself. Closed runs only when it is set
// and MayLeavePage(true) allows leaving the edited page; otherwise the window stays open.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<MainFormWindow*>(self);
  if (w->Closed && w->MayLeavePage(true)) w->Closed();
  return TRUE;  // the owner ends the program, and the window with it
}

// Repaints the title band only when the window becomes active; losing activity does nothing here.
void OnActiveChanged(GObject*, GParamSpec*, gpointer self) {
  auto* w = static_cast<MainFormWindow*>(self);
  if (gtk_window_is_active(w->Window())) w->Skin().PaintTitleBand();
}
}  // namespace

// Order matters: the skin exists before anything is put on it, and the toolbar before the Earlier
// button and address controls are placed from its rectangles. Both panes exist before PlacePanes
// and WireEvents, which use browse_ and edit_.
MainFormWindow::MainFormWindow(Settings& settings, const std::string& homePage, Fetcher fetch)
    : settings_(settings), skin_(std::make_unique<skin::SkinnedWindow>("Pagequill", Design())) {
  imgBrowse_ = std::make_unique<skin::SkinImage>("ImgBrowse");
  imgEdit_ = std::make_unique<skin::SkinImage>("ImgEdit");
  imgBrowse_->SetAccessible(ATK_ROLE_PAGE_TAB, "Browse");
  imgEdit_->SetAccessible(ATK_ROLE_PAGE_TAB, "Edit");
  skin_->Put(imgEdit_->Widget(), MainFormDesign::kEditHeaderX, MainFormDesign::kHeaderY);
  skin_->Put(imgBrowse_->Widget(), MainFormDesign::kBrowseHeaderX, MainFormDesign::kHeaderY);

  buttons_ = std::make_unique<ToolbarButtons>(*skin_);
  // A text button after Publish: the picture buttons' set has no picture for it.
  const skin::Rect publish = buttons_->Place(ToolbarButton::Publish);
  earlier_ = gtk_button_new_with_label(kEarlierVersionsLabel);
  gtk_widget_set_name(earlier_, "EarlierVersions");
  atk_object_set_name(gtk_widget_get_accessible(earlier_), kEarlierVersionsLabel);
  gtk_widget_set_focus_on_click(earlier_, FALSE);
  // G_CONNECT_SWAPPED passes the data pointer as the handler's first argument, so the lambda takes
  // only that.
  windowSignals_.Connect(earlier_, "clicked", G_CALLBACK(+[](gpointer self) {
                           static_cast<MainFormWindow*>(self)->EarlierVersionsCommand();
                         }),
                         this, G_CONNECT_SWAPPED);
  gtk_widget_show(earlier_);
  // The label's natural width, measured once the button is shown, is kept so FitToolbar can decide
  // when the button must shrink to an icon.
  gtk_widget_get_preferred_width(earlier_, nullptr, &earlierLabelWidth_);
  // Centres the button on Publish, assuming a button about 32 pixels high: a Publish rect at y 80
  // and height 40 puts its top at 80 + 20 − 16 = 84.
  skin_->Put(earlier_, publish.Right() + kEarlierVersionsGap, publish.y + publish.height / 2 - 16);

  const skin::Rect go = buttons_->Place(ToolbarButton::Go);
  label2_ = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(label2_),
                       "<span foreground='#15423d' weight='bold'>Address</span>");
  skin_->Put(label2_, go.Right() + MainFormDesign::kAddressGap, go.y + 16);
  box_ = std::make_unique<WebInputBox>(history_, MainFormDesign::kAddressBoxWidth);
  AtkObject* entry = gtk_widget_get_accessible(box_->TextBox());
  atk_object_set_name(entry, "Address");
  atk_object_add_relationship(entry, ATK_RELATION_LABELLED_BY, gtk_widget_get_accessible(label2_));
  // The box's x comes from the designed toolbar layout rather than from go.Right(), so it matches
  // the x FitToolbarRow fits against.
  skin_->Put(box_->Widget(), AddressBoxX(LayoutToolbar(DesignedToolbar())), go.y + 12);

  // fetch is copied into the browse pane and only then moved into the edit pane; swapping these
  // lines would give the browse pane a moved-from Fetcher.
  browse_ = std::make_unique<BrowseControlWidget>(state_, frames_, fetch);
  browse_->View().SetHomePage(homePage);
  edit_ = std::make_unique<EditPaneLink>(state_, frames_, std::move(fetch));
  // The refusal is worked out from the browse control's Record each time the edit control asks,
  // not once here.
  edit_->Control().PublishRefusal = [this] { return PublishRefusal(browse_->Control().Record); };
  const skin::MainWindowLayout& l = skin_->Layout();
  // The edit pane lies exactly over the browse pane; only one of them is visible.
  skin_->Put(browse_->Widget(), l.pane.x, l.pane.y);
  skin_->Put(edit_->Widget(), l.pane.x, l.pane.y);
  // Needed here because Resized is wired only later, in WireEvents.
  PlacePanes(l);
  // The two pages are heard by what they are, whatever the page's title.
  atk_object_set_name(gtk_widget_get_accessible(browse_->View().Widget()), kBrowsePageName);
  atk_object_set_name(gtk_widget_get_accessible(edit_->View().Widget()), kEditPageName);
  WireEvents();
  WireKeys();
  UpdateEarlierVersions();
}

MainFormWindow::~MainFormWindow() {
  // Timers and window signals, whose data is this, are stopped first, so no tick or handler
  // reaches the window while it is being torn down.
  for (engine::SourceId& t : timers_) t.Reset();
  windowSignals_.DisconnectAll();
  help_.reset();
  shortcuts_.reset();
  // The panes leave the window before their parts go.
  GtkContainer* layer = GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(skin_->Window())));
  gtk_container_remove(layer, browse_->Widget());
  gtk_container_remove(layer, edit_->Widget());
  edit_.reset();
  browse_.reset();
}

void MainFormWindow::WireEvents() {
  skin_->Resized = [this](const skin::MainWindowLayout& l) {
    // Maximising and restoring resize the window: the shared flag follows the skin's.
    if (!form_.FirstActivation()) state_.WindowMaximized = skin_->WindowMaximized();
    PlacePanes(l);
  };
  skin_->DragEnded = [this] { form_.RefreshButtons(); };
  skin_->FormMouseMove = [this] { form_.OtherMouseMove(); };
  // The skin's close image goes through the same leave check as the window manager's close in
  // OnDelete.
  skin_->Close = [this] {
    if (Closed && MayLeavePage(true)) Closed();
  };
  skin_->Help = [this] { OpenHelp(); };
  windowSignals_.Connect(skin_->Window(), "delete-event", G_CALLBACK(OnDelete), this);
  windowSignals_.Connect(skin_->Window(), "notify::is-active", G_CALLBACK(OnActiveChanged), this);
  // Returns FALSE so other handlers still see the map; FirstActivation itself ignores repeats.
  windowSignals_.Connect(skin_->Window(), "map-event", G_CALLBACK(+[](gpointer self) -> gboolean {
                           static_cast<MainFormWindow*>(self)->FirstActivation();
                           return FALSE;
                         }),
                         this, G_CONNECT_SWAPPED);
  WireHeader(TabHeader::ImgBrowse);
  WireHeader(TabHeader::ImgEdit);
  buttons_->Clicked = [this](ToolbarButton b) { form_.Click(b); };
  form_.PreviewCommand = [this] { PreviewCommand(); };
  form_.PublishCommand = [this] { PublishCommand(); };
  box_->Enter = [this](const std::string& address) { form_.OnEnter(address); };

  BrowseControl& browse = browse_->Control();
  browse.StartedNavigation = [this] { form_.OnStartedNavigation(); };
  browse.MayLeavePage = [this] { return MayLeavePage(); };
  browse.NavigationComplete = [this] { form_.OnNavigationComplete(); };
  browse.EarlyEditCopy = [this] { form_.OnEarlyEditCopy(); };
  browse.EarlyFrameCopied = [this](const FramePath& frame, const std::string& file) {
    form_.OnEarlyFrameCopy(frame, file);
  };
  browse.PageCantBeDisplayed = [this] { form_.OnPageCantBeDisplayed(); };
  browse.BackEnable = [this](bool e) { form_.OnBackEnable(e); };
  browse.ForwardEnable = [this](bool e) { form_.OnForwardEnable(e); };
  browse.ButtonsDisable = [this] { form_.OnButtonsDisable(); };
  browse.ButtonsEnable = [this] { form_.OnButtonsEnable(); };
  browse.UpdateAddressBar = [this](const std::string& a) { form_.OnUpdateAddressBar(a); };

  edit_->ButtonsEnable = [this] { form_.OnButtonsEnable(); };
  edit_->NavigateComplete = [this] {
    unpublished_.Reset();  // a page freshly loaded holds the site's text
    form_.OnNavigateComplete();
    // Cleared for each freshly loaded page, so leaving it asks the user again.
    leaveAnswered_ = false;
    UpdateEarlierVersions();
    // Carried edits go back only once the reloaded page has completed in the edit pane.
    if (carried_) PutCarriedEditsBack();
  };
  edit_->SelectionChange = [this](bool s) { form_.OnSelectionChange(s); };
  edit_->CheckIcons = [this](bool editable) { form_.CheckIcons(editable); };
  edit_->Pane().LinkChangeNotice() = [this] { return AskLinkChange(settings_, Window()); };
  edit_->UndoChange = [this](bool e) { form_.OnUndoChange(e); };
  edit_->RedoChange = [this](bool e) { form_.OnRedoChange(e); };
}

void MainFormWindow::WireHeader(TabHeader header) {
  skin::SkinImage& img = Header(header);
  // A pointer press and keyboard activation both select the tab; the press's coordinates are not
  // used.
  img.Press = [this, header](int, int, int, int) { form_.SelectTab(header); };
  img.Activate = [this, header] { form_.SelectTab(header); };
  // The header is looked up again on each move, so HeaderMouseMove gets its current width and
  // height.
  img.Motion = [this, header](int x, int y, int, int, bool) {
    skin::SkinImage& i = Header(header);
    form_.HeaderMouseMove(header, x, y, i.Width(), i.Height());
  };
  img.Leave = [this] { form_.OtherMouseMove(); };
}

void MainFormWindow::PlacePanes(const skin::MainWindowLayout& l) {
  // Both panes always get the same place and size, whichever is visible, so switching tabs needs
  // no relayout.
  for (GtkWidget* pane : {browse_->Widget(), edit_->Widget()}) {
    skin_->Move(pane, l.pane.x, l.pane.y);
    gtk_widget_set_size_request(pane, l.pane.width, l.pane.height);
  }
  FitToolbarRow(l);
}

void MainFormWindow::FitToolbarRow(const skin::MainWindowLayout& l) {
  const ToolbarRects toolbar = LayoutToolbar(DesignedToolbar());
  // The limit is the pane's right edge; the result gives the address box's width and whether the
  // Earlier button must become icon-only.
  const ToolbarFit fit = FitToolbar(l.pane.Right(), AddressBoxX(toolbar), kAddressBoxDesignedWidth,
                                    EarlierVersionsX(toolbar), earlierLabelWidth_);
  if (box_) box_->SetWidth(fit.addressBoxWidth);
  SetEarlierVersionsLook(fit.earlierVersionsAsIcon);
}

void MainFormWindow::SetEarlierVersionsLook(bool iconOnly) {
  if (!earlier_) return;
  GtkButton* button = GTK_BUTTON(earlier_);
  // The button's current image tells its current look, so the label and image are swapped only on
  // a real change; a call with the same look just resets the tooltip.
  const bool showsIcon = gtk_button_get_image(button) != nullptr;
  if (iconOnly && !showsIcon) {
    gtk_button_set_label(button, nullptr);
    gtk_button_set_image(button, gtk_image_new_from_icon_name("document-open-recent-symbolic",
                                                              GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(button, TRUE);
    // In icon form the width is fixed; −1 in the other branch returns the button to its natural
    // size.
    gtk_widget_set_size_request(earlier_, kEarlierIconButtonWidth, -1);
  } else if (!iconOnly && showsIcon) {
    gtk_button_set_image(button, nullptr);
    gtk_button_set_label(button, kEarlierVersionsLabel);
    gtk_widget_set_size_request(earlier_, -1, -1);
  }
  earlierIconOnly_ = iconOnly;
  // Without its label the button says its name in its tooltip.
  const std::string tip = iconOnly ? std::string(kEarlierVersionsLabel) + "\n" + earlierTooltip_
                                   : earlierTooltip_;
  gtk_widget_set_tooltip_text(earlier_, tip.c_str());
}

void MainFormWindow::Show() {
  GtkWindow* win = Window();
  // History is loaded before RefreshList, so the list shows it.
  box_->LoadHistory(settings_);
  box_->RefreshList();
  box_->SetBackground(kStripColour);
  // Out of the way while the splash runs: 10 × 10 pixels at the middle of the screen.
  const skin::Rect work = skin_->WorkArea();
  gtk_window_resize(win, 10, 10);
  gtk_window_move(win, work.x + work.width / 2, work.y + work.height / 2);
  gtk_widget_show_all(GTK_WIDGET(win));
  form_.Load();  // after showing, which made every control visible: only the Browse tab's stay
  gtk_window_present(win);
}

void MainFormWindow::FirstActivation() {
  // Runs on every map but acts only while the logic still awaits its first activation and none is
  // under way; activating_ holds off a second map while the splash is up.
  if (!form_.FirstActivation() || activating_) return;
  activating_ = true;
  // Fills the work area and tells the logic the activation is done, either now or when the splash
  // calls back.
  auto go_on = [this] {
    skin_->FillWorkArea();
    form_.FirstActivationDone();
    activating_ = false;
  };
  if (ShowSplash)
    ShowSplash(go_on);
  else
    go_on();
}

// --- MainFormView

std::string MainFormWindow::AddressText() const { return box_->Text(); }
void MainFormWindow::SetAddressText(const std::string& a) { box_->SetText(a); }
// The start page's URL and the settings go along with the address, for the box's history to use.
void MainFormWindow::AddToHistory(const std::string& a) {
  box_->AddToHistory(a, state_.StartPageUrl, settings_);
}

void MainFormWindow::ShowHeader(TabHeader header, const HeaderLook& look) {
  skin::SkinImage& img = Header(header);
  img.SetPicture(look.picture);
  const int x = header == TabHeader::ImgBrowse ? MainFormDesign::kBrowseHeaderX
                                               : MainFormDesign::kEditHeaderX;
  // A raised header is drawn kTabRaise pixels above kHeaderY.
  skin_->Move(img.Widget(), x, MainFormDesign::kHeaderY - (look.raised ? kTabRaise : 0));
  gtk_widget_set_sensitive(img.Widget(), look.enabled);
  skin::SetAccessibleSelected(img.Widget(), state_.CurrentTab == header);
  // The front header's own GdkWindow is raised so it overlaps the other; widgets without their own
  // window are skipped.
  if (look.front)
    if (GdkWindow* w = gtk_widget_get_window(img.Widget()); w && gtk_widget_get_has_window(img.Widget()))
      gdk_window_raise(w);
}

// Browse shows the caption, address box and browse pane; Edit shows the edit pane and the Earlier
// button. Exactly one pane is visible.
void MainFormWindow::ShowTabControls(TabHeader tab) {
  const bool browse = tab == TabHeader::ImgBrowse;
  buttons_->ShowTab(tab);
  gtk_widget_set_visible(label2_, browse);
  gtk_widget_set_visible(box_->Widget(), browse);
  gtk_widget_set_visible(browse_->Widget(), browse);
  gtk_widget_set_visible(edit_->Widget(), !browse);
  gtk_widget_set_visible(earlier_, !browse);
}

void MainFormWindow::SetTimer(MainTimer timer, bool on) {
  engine::SourceId& source = timers_[static_cast<int>(timer)];
  // Reset comes first, so switching a timer on restarts it instead of adding a second source, and
  // switching it off just clears it.
  source.Reset();
  if (!on) return;
  switch (timer) {
    // Intervals in milliseconds: 100 for Timer1 and Timer3, 750 for Timer2.
    case MainTimer::Timer1: source.StartTimeout(100, reinterpret_cast<GSourceFunc>(OnTimer1), this); break;
    case MainTimer::Timer2: source.StartTimeout(750, reinterpret_cast<GSourceFunc>(OnTimer2), this); break;
    case MainTimer::Timer3: source.StartTimeout(100, reinterpret_cast<GSourceFunc>(OnTimer3), this); break;
  }
}

// Each tick asks the logic, which switches its timer off (or on again) through SetTimer; the
// source that ticked is then already gone, whatever the tick returns.
int MainFormWindow::OnTimer1(void* self) {
  auto* w = static_cast<MainFormWindow*>(self);
  w->form_.Timer1Tick();
  return G_SOURCE_CONTINUE;
}
int MainFormWindow::OnTimer2(void* self) {
  auto* w = static_cast<MainFormWindow*>(self);
  // Timer2 and Timer3 also tell the logic whether the window is active at that tick.
  w->form_.Timer2Tick(gtk_window_is_active(w->Window()));
  return G_SOURCE_CONTINUE;
}
int MainFormWindow::OnTimer3(void* self) {
  auto* w = static_cast<MainFormWindow*>(self);
  w->form_.Timer3Tick(gtk_window_is_active(w->Window()));
  return G_SOURCE_CONTINUE;
}

bool MainFormWindow::ClipboardHasText() { return engine::ClipboardHasText(); }

void MainFormWindow::ShowLayoutNotice() { pq::ShowLayoutNotice(settings_, Window()); }

void MainFormWindow::BrowseLink::Focus() {
  // Gives keyboard focus to the browse pane's web view.
  gtk_widget_grab_focus(w_.browse_->View().Widget());
}

// --- operations

void MainFormWindow::CheckIcons() { form_.CheckIcons(edit_->ActiveElementEditable()); }

void MainFormWindow::CloseFormAndBringToTop(GtkWidget* dialog, GtkWindow* window) {
  // Either argument may be null; that step is then skipped.
  if (dialog) gtk_widget_hide(dialog);
  if (window) gtk_window_present(window);
}

void MainFormWindow::OpenHelp(const std::string& page) {
  // Created on first use with the user guide as its start page, then kept; Present loads the named
  // page, if any.
  if (!help_) help_ = std::make_unique<HelpWindow>(UserGuideAddress());
  help_->Present(Window(), page);
}

}  // namespace pq
