/*
 * Builds an undecorated toplevel window whose single child is a GtkLayout. The skin paints the
 * background, title band, tab strip and frame on this layout, and the title image and four window
 * images sit on it. Presses, motion and releases on the layout go to a WindowSkin (skin_), which
 * works out drags, resize zones and cursors. When the window manager moves windows, the press is
 * handed to GTK's own move or resize drag instead. WindowImages tracks the window images and
 * changes their pictures through SetImage, and MaximizeFrm supplies the rectangles for maximise
 * and restore. Configure events re-lay the images out and let a resize from outside end the
 * maximised state.
 */
#include "skin/widgets/skinned_window.h"

#include <cmath>

#include "skin/widgets/window_manager.h"

namespace pq::skin {

namespace {
// The title image's fixed spot in window coordinates: it is put here once, and Layout never moves
// it.
constexpr int kImage1X = 14;

// What assistive technologies call each window image.
std::string AccessibleName(const std::string& image, bool maximized) {
  // Any other image, which here is only ImgNormMax, is named after what pressing it would do now.
  if (image == "ImgClose") return "Close";
  if (image == "ImgMin") return "Minimise";
  if (image == "ImgHelp") return "Help";
  return maximized ? "Restore" : "Maximise";
}
constexpr int kImage1Y = 8;

void SetSourceRgb(cairo_t* cr, Rgb c) {
  // Rgb channels run from 0 to 255 and cairo wants 0 to 1, so 255 becomes 1.0.
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Used only when the theme lacks the named cursor. Default maps to the ordinary arrow.
GdkCursorType FallbackCursor(CursorKind kind) {
  switch (kind) {
    case CursorKind::WestEast: return GDK_SB_H_DOUBLE_ARROW;
    case CursorKind::NorthSouth: return GDK_SB_V_DOUBLE_ARROW;
    case CursorKind::NorthWestSouthEast: return GDK_BOTTOM_RIGHT_CORNER;
    case CursorKind::NorthEastSouthWest: return GDK_BOTTOM_LEFT_CORNER;
    case CursorKind::Default: break;
  }
  return GDK_LEFT_PTR;
}

// Cursor names that SetCursor tries first.
const char* CursorName(CursorKind kind) {
  switch (kind) {
    case CursorKind::WestEast: return "ew-resize";
    case CursorKind::NorthSouth: return "ns-resize";
    case CursorKind::NorthWestSouthEast: return "nwse-resize";
    case CursorKind::NorthEastSouthWest: return "nesw-resize";
    case CursorKind::Default: break;
  }
  return "default";
}

GdkWindowEdge EdgeOf(Zone z) {
  switch (z) {
    case Zone::Left: return GDK_WINDOW_EDGE_WEST;
    case Zone::Right: return GDK_WINDOW_EDGE_EAST;
    case Zone::Top: return GDK_WINDOW_EDGE_NORTH;
    case Zone::Bottom: return GDK_WINDOW_EDGE_SOUTH;
    case Zone::TopLeft: return GDK_WINDOW_EDGE_NORTH_WEST;
    case Zone::TopRight: return GDK_WINDOW_EDGE_NORTH_EAST;
    case Zone::BottomLeft: return GDK_WINDOW_EDGE_SOUTH_WEST;
    // Any other zone, None included, maps to south-east. OnPress calls this only when the zone is
    // not None.
    default: return GDK_WINDOW_EDGE_SOUTH_EAST;
  }
}
}  // namespace

SkinnedWindow::SkinnedWindow(const std::string& caption, const SkinDesign& design,
                             ImageForm& images)
    : images_(images), design_(design) {
  // ToplevelPtr owns the window, and Window() and every handler rely on it for the object's whole
  // lifetime.
  window_ = engine::ToplevelPtr(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(GTK_WINDOW(window_.get()), caption.c_str());
  // No decorations: the skin draws its own title band and frame.
  gtk_window_set_decorated(GTK_WINDOW(window_.get()), FALSE);
  const Rect start = maximizeFrm_.NormalRect();
  gtk_window_set_default_size(GTK_WINDOW(window_.get()), start.width, start.height);

  // A layout does not ask for its children's size, so the window can always shrink to the
  // minimum whatever was placed for a larger size.
  content_ = gtk_layout_new(nullptr, nullptr);
  // The layout itself receives the mouse events for the frame, the title band and the resize zones
  // that no child covers.
  gtk_widget_add_events(content_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                      GDK_POINTER_MOTION_MASK);
  gtk_container_add(GTK_CONTAINER(window_.get()), content_);
  signals_.Connect(content_, "draw", G_CALLBACK(OnDraw), this);
  signals_.Connect(content_, "button-press-event", G_CALLBACK(OnPress), this);
  signals_.Connect(content_, "button-release-event", G_CALLBACK(OnRelease), this);
  signals_.Connect(content_, "motion-notify-event", G_CALLBACK(OnMotion), this);
  // Configure events carry the window's new size; they drive Layout and FollowOutsideResize.
  signals_.Connect(window_.get(), "configure-event", G_CALLBACK(OnConfigure), this);

  // WindowImages calls this to change a control's picture. Names that match no image are ignored.
  windowImages_.SetImage = [this](const std::string& control, const std::string& picture) {
    if (SkinImage* img = Image(control)) img->SetPicture(picture);
  };

  image1_ = std::make_unique<SkinImage>("Image1", images_);
  image1_->SetPicture("TitleImage");
  // Screen readers hear the program's name, not the control's.
  image1_->SetAccessibleName("Pagequill");
  // The skin drag starts from root coordinates. When the window manager does moves and the window
  // is not maximised, the skin drag ends at once and the window manager takes over; otherwise
  // Track follows the pointer.
  image1_->Press = [this](int, int, int rx, int ry) {
    skin_.BeginTitleDrag(rx, ry, WindowRect());
    if (WindowManagerMoves() && !maximized_) {
      skin_.EndMouse();
      gtk_window_begin_move_drag(Window(), 1, rx, ry, gtk_get_current_event_time());
    }
  };
  // Motion over the title image drives the same Track as motion over the layout, because the image
  // receives the events of a drag that starts on it.
  image1_->Motion = [this](int, int, int rx, int ry, bool) {
    SetCursor(CursorKind::Default);
    Track(rx, ry);
  };
  image1_->Release = [this](int, int) { EndMouse(); };
  Put(image1_->Widget(), kImage1X, kImage1Y);

  imgClose_ = std::make_unique<SkinImage>("ImgClose", images_);
  imgNormMax_ = std::make_unique<SkinImage>("ImgNormMax", images_);
  imgMin_ = std::make_unique<SkinImage>("ImgMin", images_);
  imgHelp_ = std::make_unique<SkinImage>("ImgHelp", images_);
  // Each window image gets mouse handlers, a push-button role with a spoken name, keyboard
  // activation and its Norm picture. Its size is given to windowImages_ before Layout places it.
  for (SkinImage* img : {imgClose_.get(), imgNormMax_.get(), imgMin_.get(), imgHelp_.get()}) {
    WireWindowImage(*img);
    img->SetAccessible(ATK_ROLE_PUSH_BUTTON, AccessibleName(img->Name(), false));
    SkinImage* self = img;
    // A keyboard or accessible press acts like a release inside the image.
    img->Activate = [this, self] { WindowImageReleased(self->Name()); };
    img->SetPicture(windowImages_.PictureName(img->Name(), "Norm"));
    windowImages_.SetImageSize(img->Name(), img->Width(), img->Height());
    // Put at 0,0 for now; Layout moves each image to its real spot.
    Put(img->Widget(), 0, 0);
  }
  // Lays out the default size now, since the first configure event comes later. A configure with
  // the same size then does nothing.
  Layout(start.width, start.height);
  gtk_widget_show_all(content_);
}

SkinnedWindow::~SkinnedWindow() = default;

void SkinnedWindow::WireWindowImage(SkinImage& img) {
  const std::string name = img.Name();
  // Each lambda copies the name, so it does not read it back from the SkinImage.
  img.Press = [this, name](int, int, int, int) { windowImages_.ButtonDown(name); };
  img.Motion = [this, name](int x, int y, int, int, bool) {
    SetCursor(CursorKind::Default);
    windowImages_.ButtonHover(name, x, y);
  };
  img.Release = [this, name](int x, int y) {
    // ButtonUp decides whether the release counts; only then does the image act.
    if (windowImages_.ButtonUp(name, x, y)) WindowImageReleased(name);
  };
  img.Leave = [this] {
    // While a window image is held down, it keeps its pressed look when the pointer leaves it.
    if (!windowImages_.ButtonPressed) windowImages_.RestoreButtons();
  };
}

void SkinnedWindow::WindowImageReleased(const std::string& name) {
  if (name == "ImgClose") {
    if (Close) Close();
  } else if (name == "ImgMin") {
    // Minimising leaves maximized_ as it is.
    gtk_window_iconify(Window());
  } else if (name == "ImgNormMax") {
    if (maximized_)
      RestoreWindow();
    else
      MaximiseWindow();
  } else if (name == "ImgHelp") {
    if (Help) Help();
  }
}

void SkinnedWindow::Put(GtkWidget* child, int x, int y) {
  gtk_layout_put(GTK_LAYOUT(content_), child, x, y);
}

void SkinnedWindow::Move(GtkWidget* child, int x, int y) {
  gtk_layout_move(GTK_LAYOUT(content_), child, x, y);
}

void SkinnedWindow::SetFocusOrder(const std::vector<GtkWidget*>& controls) {
  GList* chain = nullptr;
  // The chain holds the caller's controls first, then Help, Minimise, Maximise/Restore and Close.
  for (GtkWidget* w : controls) chain = g_list_append(chain, w);
  for (SkinImage* img : {imgHelp_.get(), imgMin_.get(), imgNormMax_.get(), imgClose_.get()})
    chain = g_list_append(chain, img->Widget());
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(content_), chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);
}

SkinImage* SkinnedWindow::Image(const std::string& control) const {
  // A linear search by control name over the five images; any other name gives nullptr.
  for (SkinImage* img :
       {image1_.get(), imgClose_.get(), imgNormMax_.get(), imgMin_.get(), imgHelp_.get()})
    if (img && img->Name() == control) return img;
  return nullptr;
}

std::string SkinnedWindow::ImagePicture(const std::string& control) const {
  SkinImage* img = Image(control);
  // An empty string for an unknown control.
  return img ? img->Picture() : std::string();
}

void SkinnedWindow::SetTabBackgroundColours(Rgb outline, Rgb fill) {
  tabOutline_ = outline;
  tabFill_ = fill;
  // OnDraw paints the tab strip, so a redraw of the layout shows the new colours.
  PaintTitleBand();
}

void SkinnedWindow::PaintTitleBand() { gtk_widget_queue_draw(content_); }

bool SkinnedWindow::WindowManagerMoves() const { return WindowManagerMovesWindows(window_.get()); }

Rect SkinnedWindow::WindowRect() const {
  Rect r;
  GdkWindow* gw = gtk_widget_get_window(window_.get());
  // Once the window is realized, its GDK window gives the origin on screen and the true size.
  // Before that, GTK's own position and size are used.
  if (gw && gtk_widget_get_realized(window_.get())) {
    gdk_window_get_origin(gw, &r.x, &r.y);
    r.width = gdk_window_get_width(gw);
    r.height = gdk_window_get_height(gw);
  } else {
    gtk_window_get_position(Window(), &r.x, &r.y);
    gtk_window_get_size(Window(), &r.width, &r.height);
  }
  return r;
}

void SkinnedWindow::SetWindowRect(const Rect& r) {
  gtk_window_move(Window(), r.x, r.y);
  gtk_window_resize(Window(), r.width, r.height);
}

Rect SkinnedWindow::WorkArea() const {
  GdkDisplay* display = gtk_widget_get_display(window_.get());
  GdkMonitor* monitor = nullptr;
  if (GdkWindow* gw = gtk_widget_get_window(window_.get()))
    monitor = gdk_display_get_monitor_at_window(display, gw);
  // Falls back from the window's monitor to the primary one, then to the first one. With no
  // monitor at all, a 1024x768 area at 0,0 is assumed.
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 1024, 768};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  return {area.x, area.y, area.width, area.height};
}

void SkinnedWindow::SyncMaximized(bool on) {
  maximized_ = on;
  // The new state has not yet reached the work area. FollowOutsideResize settles it once a
  // configure event shows the full work-area size.
  maximizeSettled_ = false;
  skin_.WindowMaximized = on;
  windowImages_.WindowMaximized = on;
  // The picture and the spoken name follow the state, so the image reads "Restore" while
  // maximised.
  imgNormMax_->SetPicture(windowImages_.PictureName("ImgNormMax", "Norm"));
  imgNormMax_->SetAccessibleName(AccessibleName("ImgNormMax", on));
}

void SkinnedWindow::MaximiseWindow() {
  // The current rectangle is passed in before the move. FillWorkArea does not do this.
  SetWindowRect(maximizeFrm_.MaximiseWindow(WindowRect(), WorkArea()));
  SyncMaximized(true);
}

void SkinnedWindow::RestoreWindow() {
  SetWindowRect(maximizeFrm_.RestoreWindow());
  SyncMaximized(false);
}

// The window manager keeps to the minimum size through the size hints: below it the controls
// would run past the window's edges and the panes cover the resize zones. They are set only once
// the window has its size, so that the program can still shrink it out of sight at start-up.
void SkinnedWindow::KeepMinimumSize() {
  // Zero-initialised, so that only the minimum-size fields, chosen by GDK_HINT_MIN_SIZE, are used.
  GdkGeometry hints{};
  hints.min_width = kMinWidth;
  hints.min_height = kMinHeight;
  gtk_window_set_geometry_hints(Window(), nullptr, &hints, GDK_HINT_MIN_SIZE);
}

void SkinnedWindow::FillWorkArea() {
  // Unlike MaximiseWindow, this sets the size hints first and gives MaximizeFrm no rectangle.
  KeepMinimumSize();
  SetWindowRect(WorkArea());
  SyncMaximized(true);
}

void SkinnedWindow::Layout(int w, int h) {
  // Skips the work when the size is unchanged, as with configure events that only move the window.
  if (w == laidOutW_ && h == laidOutH_) return;
  laidOutW_ = w;
  laidOutH_ = h;
  // All image positions come from LayoutMainWindow for this size and design_, and Resized hands
  // the same layout to the owner for its own children.
  layout_ = LayoutMainWindow(w, h, design_);
  Move(imgClose_->Widget(), layout_.ImgClose.x, layout_.ImgClose.y);
  Move(imgNormMax_->Widget(), layout_.ImgNormMax.x, layout_.ImgNormMax.y);
  Move(imgMin_->Widget(), layout_.ImgMin.x, layout_.ImgMin.y);
  Move(imgHelp_->Widget(), layout_.ImgHelp.x, layout_.ImgHelp.y);
  gtk_widget_queue_draw(content_);
  if (Resized) Resized(layout_);
}

gboolean SkinnedWindow::OnConfigure(GtkWidget*, GdkEventConfigure* e, gpointer self) {
  auto* s = static_cast<SkinnedWindow*>(self);
  s->Layout(e->width, e->height);
  s->FollowOutsideResize(e->width, e->height);
  return FALSE;
}

// Maximised means filling the work area. Once the window has filled it, a new size from
// outside (the window manager, a tiling key, a script) ends the maximised state, so that its
// edges and corners resize it again and Restore is offered no more.
void SkinnedWindow::FollowOutsideResize(int w, int h) {
  if (!maximized_) return;
  const Rect work = WorkArea();
  // With a 1920x1040 work area, a configure event of 1920x1040 settles the state, and a later
  // 1200x800 clears maximised. Sizes that arrive before settling are ignored.
  if (w == work.width && h == work.height) {
    maximizeSettled_ = true;
  } else if (maximizeSettled_) {
    SyncMaximized(false);
  }
}

gboolean SkinnedWindow::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
  auto* s = static_cast<SkinnedWindow*>(self);
  const int w = gtk_widget_get_allocated_width(widget);
  const int h = gtk_widget_get_allocated_height(widget);
  SetSourceRgb(cr, kSkinBackground);
  cairo_paint(cr);
  // One line per pixel row of the band.
  for (int y = 0; y < kTitleBandHeight && y < h; ++y) {
    SetSourceRgb(cr, TitleBandColour(y));
    cairo_rectangle(cr, 0, y, w, 1);
    cairo_fill(cr);
  }
  // Computed from the allocated size rather than layout_, so the drawing matches the current
  // allocation even before Layout has run for it.
  const MainWindowLayout l = LayoutMainWindow(w, h, s->design_);
  const Rect tab = l.TabBackground;
  SetSourceRgb(cr, s->tabFill_);
  cairo_rectangle(cr, tab.x, tab.y, tab.width, tab.height);
  cairo_fill_preserve(cr);
  SetSourceRgb(cr, s->tabOutline_);
  cairo_set_line_width(cr, 1);
  // The 0.5 offset centres the 1-pixel line on pixels, and width - 1 keeps it inside: x = 10 and
  // width 20 cover pixels 10 to 29.
  cairo_rectangle(cr, tab.x + 0.5, tab.y + 0.5, tab.width - 1, tab.height - 1);
  cairo_stroke(cr);
  // The two-line frame: a dark outer line and a light inner one.
  const FrameRects f = LayoutFrame(w, h);
  cairo_set_source_rgb(cr, 4 / 255.0, 28 / 255.0, 84 / 255.0);
  cairo_rectangle(cr, f.OuterRectangle.x + 0.5, f.OuterRectangle.y + 0.5,
                  f.OuterRectangle.width - 1, f.OuterRectangle.height - 1);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 120 / 255.0, 170 / 255.0, 240 / 255.0);
  cairo_rectangle(cr, f.InnerRectangle.x + 0.5, f.InnerRectangle.y + 0.5,
                  f.InnerRectangle.width - 1, f.InnerRectangle.height - 1);
  cairo_stroke(cr);
  return FALSE;  // the layout draws the children on top
}

gboolean SkinnedWindow::OnPress(GtkWidget*, GdkEventButton* e, gpointer self) {
  auto* s = static_cast<SkinnedWindow*>(self);
  // Only single left presses start a drag or a resize; FALSE passes the others on.
  if (e->button != 1 || e->type != GDK_BUTTON_PRESS) return FALSE;
  const Rect r = s->WindowRect();
  const int rx = static_cast<int>(e->x_root), ry = static_cast<int>(e->y_root);
  // The skin gets the press in window coordinates (root minus the window origin) and decides
  // between a drag, a resize zone or nothing.
  s->skin_.BeginMouse(rx - r.x, ry - r.y, rx, ry, r);
  if (s->WindowManagerMoves() && !s->maximized_) {
    // The window manager's own move and resize give the same result and feel native.
    const bool drag = s->skin_.Dragging();
    const Zone zone = s->skin_.ResizeZone();
    // The skin's own tracking ends at once, so that later motion does not move the window a second
    // time.
    s->skin_.EndMouse();
    if (drag)
      gtk_window_begin_move_drag(s->Window(), 1, rx, ry, e->time);
    else if (zone != Zone::None) {
      // The hints go in before the drag, so the window manager stops at the minimum size.
      s->KeepMinimumSize();
      gtk_window_begin_resize_drag(s->Window(), EdgeOf(zone), 1, rx, ry, e->time);
    }
  }
  return TRUE;
}

gboolean SkinnedWindow::OnMotion(GtkWidget*, GdkEventMotion* e, gpointer self) {
  auto* s = static_cast<SkinnedWindow*>(self);
  const int rx = static_cast<int>(e->x_root), ry = static_cast<int>(e->y_root);
  s->windowImages_.RestoreButtons();
  // While the button is held, the skin moves or resizes the window; otherwise only the cursor
  // follows the zone under the pointer.
  if (s->skin_.MouseIsDown()) {
    s->Track(rx, ry);
  } else {
    const Rect r = s->WindowRect();
    s->SetCursor(s->skin_.HoverCursor(rx - r.x, ry - r.y, r.width, r.height));
  }
  if (s->FormMouseMove) s->FormMouseMove();
  return TRUE;
}

gboolean SkinnedWindow::OnRelease(GtkWidget*, GdkEventButton* e, gpointer self) {
  if (e->button != 1) return FALSE;
  static_cast<SkinnedWindow*>(self)->EndMouse();
  return TRUE;
}

void SkinnedWindow::Track(int rootX, int rootY) {
  // TrackMouse returns a rectangle only when the window should change, and a rectangle equal to
  // the current one is not applied again.
  if (auto r = skin_.TrackMouse(rootX, rootY)) {
    const Rect now = WindowRect();
    if (!(*r == now)) SetWindowRect(*r);
  }
}

void SkinnedWindow::EndMouse() {
  // DragEnded fires only when a skin drag or resize was in progress, so a stray release raises
  // nothing.
  const bool was = skin_.MouseIsDown();
  skin_.EndMouse();
  SetCursor(CursorKind::Default);
  if (was && DragEnded) DragEnded();
}

void SkinnedWindow::SetCursor(CursorKind kind) {
  // Remembering the kind means that repeated motion events do not create a new cursor each time.
  if (kind == cursor_) return;
  cursor_ = kind;
  // The cursor goes on the layout's bin window, which receives the pointer over the content.
  GdkWindow* target = gtk_layout_get_bin_window(GTK_LAYOUT(content_));
  if (!target) return;
  GdkDisplay* display = gtk_widget_get_display(content_);
  engine::GObjectPtr<GdkCursor> cursor(gdk_cursor_new_from_name(display, CursorName(kind)));
  if (!cursor) cursor = engine::GObjectPtr<GdkCursor>(gdk_cursor_new_for_display(display, FallbackCursor(kind)));
  gdk_window_set_cursor(target, cursor.get());
}

}  // namespace pq::skin
