/*
 * An address box drawn as a rounded pill with a drop button at its right end, and a popup list
 * under it that shows history entries or suggestions. A GtkOverlay holds a drawing area,
 * picture1_, that paints the frame and the drop button and takes the focus as that button, with a
 * frameless entry laid over it. Typing goes through state_.TextChanged, which decides whether to
 * close, refill or open the list. The arrow keys move into the list through listHasFocus_, while
 * the entry keeps the keyboard focus. A button-press emission hook, focus-out and unmap close the
 * list, and Enter is raised with the trimmed address.
 */
#include "shell/widgets/web_input_box.h"

#include <cmath>

#include "shell/typed_address.h"
#include "skin/widgets/focus_ring.h"

namespace pq {

namespace {
// kHeight is both the box's height and the pill's diameter. kDropWidth is the drop button's strip
// at the right end.
constexpr int kHeight = 26;
constexpr int kDropWidth = 28;

struct Colour {
  double r, g, b;
};
// The drop button in its three looks.
constexpr Colour kDropNormal{192 / 255.0, 210 / 255.0, 192 / 255.0};
constexpr Colour kDropHover{208 / 255.0, 221 / 255.0, 208 / 255.0};
constexpr Colour kDropPressed{152 / 255.0, 182 / 255.0, 152 / 255.0};
constexpr Colour kOutline{34 / 255.0, 94 / 255.0, 89 / 255.0};

void PillPath(cairo_t* cr, double x, double y, double w, double h) {
  const double r = h / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, M_PI / 2);
  cairo_arc(cr, x + r, y + r, r, M_PI / 2, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The entry is transparent and has no border, so the pill painted under it shows through.
const char* kEntryCss =
    "entry.pq-address { background: transparent; border: none; box-shadow: none;"
    " outline: none; min-height: 0; padding: 0 2px; color: #10302c; }"
    "treeview.pq-address-list { padding: 2px 6px; }";
}  // namespace

WebInputBox::WebInputBox(TypedAddressHistory& history, int width)
    : history_(history), width_(width) {
  // Sink takes the overlay's floating reference, so root_ holds its own.
  root_ = engine::GObjectPtr<GtkWidget>::Sink(gtk_overlay_new());
  gtk_widget_set_size_request(root_.get(), width_, kHeight);

  picture1_ = gtk_drawing_area_new();
  // The drawing area can take the focus, so Tab reaches the drop button after the text.
  gtk_widget_set_can_focus(picture1_, TRUE);
  gtk_widget_add_events(picture1_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                       GDK_POINTER_MOTION_MASK | GDK_KEY_PRESS_MASK);
  // With the focus, the frame stands for its drop button: keys open the history.
  AtkObject* dropAccessible = gtk_widget_get_accessible(picture1_);
  atk_object_set_role(dropAccessible, ATK_ROLE_PUSH_BUTTON);
  atk_object_set_name(dropAccessible, kHistoryButtonName);
  gtk_widget_set_tooltip_text(picture1_, kHistoryButtonName);
  gtk_container_add(GTK_CONTAINER(root_.get()), picture1_);
  signals_.Connect(picture1_, "draw", G_CALLBACK(OnDraw), this);
  signals_.Connect(picture1_, "button-press-event", G_CALLBACK(OnPicturePress), this);
  signals_.Connect(picture1_, "button-release-event", G_CALLBACK(OnPictureRelease), this);
  signals_.Connect(picture1_, "motion-notify-event", G_CALLBACK(OnPictureMotion), this);
  signals_.Connect(picture1_, "key-press-event", G_CALLBACK(OnPictureKey), this);

  engine::GObjectPtr<GtkCssProvider> cssProvider(gtk_css_provider_new());
  GtkCssProvider* css = cssProvider.get();
  gtk_css_provider_load_from_data(css, kEntryCss, -1, nullptr);

  textBox_ = gtk_entry_new();
  gtk_widget_set_name(textBox_, "TextBox");
  gtk_entry_set_has_frame(GTK_ENTRY(textBox_), FALSE);
  gtk_style_context_add_class(gtk_widget_get_style_context(textBox_), "pq-address");
  gtk_style_context_add_provider(gtk_widget_get_style_context(textBox_), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The text starts after the left half circle (26 / 2 = 13 px) and stops 32 px from the right,
  // clear of the drop button.
  gtk_widget_set_margin_start(textBox_, kHeight / 2);
  gtk_widget_set_margin_end(textBox_, kDropWidth + 4);
  gtk_widget_set_valign(textBox_, GTK_ALIGN_CENTER);
  gtk_overlay_add_overlay(GTK_OVERLAY(root_.get()), textBox_);
  // Tab reaches the text first, then its drop button.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GList* chain = g_list_append(g_list_append(nullptr, textBox_), picture1_);
  gtk_container_set_focus_chain(GTK_CONTAINER(root_.get()), chain);
  g_list_free(chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  signals_.Connect(textBox_, "changed", G_CALLBACK(OnChanged), this);
  signals_.Connect(textBox_, "key-press-event", G_CALLBACK(OnKey), this);
  // Connected after the entry's own handler, so this selection is made once the default focus
  // handling has run.
  signals_.ConnectAfter(textBox_, "focus-in-event", G_CALLBACK(OnFocusIn), this);
  // Leaving the box (another control, another window) closes its list.
  signals_.Connect(textBox_, "focus-out-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventFocus*, gpointer self) -> gboolean {
                     static_cast<WebInputBox*>(self)->CollapseCombo();
                     return FALSE;
                   }),
                   this);
  // Hiding the box also closes its list and resets the typing state.
  signals_.Connect(root_.get(), "unmap", G_CALLBACK(OnUnmap), this);

  // Combo1: the drop-down list, a popup under the box.
  store_ = engine::GObjectPtr<GtkListStore>(gtk_list_store_new(1, G_TYPE_STRING));
  list_ = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store_.get()));
  gtk_widget_set_name(list_, "Combo1");
  gtk_style_context_add_class(gtk_widget_get_style_context(list_), "pq-address-list");
  gtk_style_context_add_provider(gtk_widget_get_style_context(list_), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(list_), FALSE);
  // A single click on a row activates it, so one click chooses an address.
  gtk_tree_view_set_activate_on_single_click(GTK_TREE_VIEW(list_), TRUE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(list_), FALSE);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(list_), -1, "",
                                              gtk_cell_renderer_text_new(), "text", 0, nullptr);
  signals_.Connect(list_, "row-activated", G_CALLBACK(OnRowActivated), this);

  popup_ = engine::ToplevelPtr(gtk_window_new(GTK_WINDOW_POPUP));
  gtk_window_set_type_hint(GTK_WINDOW(popup_.get()), GDK_WINDOW_TYPE_HINT_COMBO);
  GtkWidget* frame = gtk_frame_new(nullptr);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  // Never a scroll bar: the list shows every entry (see PlaceList).
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(scroller), list_);
  gtk_container_add(GTK_CONTAINER(frame), scroller);
  gtk_container_add(GTK_CONTAINER(popup_.get()), frame);
  gtk_widget_show_all(frame);

  // A press anywhere outside the box and its list closes the list.
  pressSignal_ = g_signal_lookup("button-press-event", GTK_TYPE_WIDGET);
  // The hook sees every widget's button press in the process, with this box as its data. It stays
  // installed until the destructor removes it.
  pressHook_ = g_signal_add_emission_hook(pressSignal_, 0, OnAnyPress, this, nullptr);

  gtk_widget_show_all(root_.get());
}

WebInputBox::~WebInputBox() {
  // pressHook_ is 0 when no hook was installed.
  if (pressHook_) g_signal_remove_emission_hook(pressSignal_, pressHook_);
  // The hover timer and the select idle both hold this box as data, so both are stopped here.
  timer1_.Reset();
  selectIdle_.Reset();
}

void WebInputBox::SetBackground(const GdkRGBA& BackCol) {
  background_ = BackCol;
  gtk_widget_queue_draw(picture1_);
}

void WebInputBox::SetWidth(int width) {
  if (width == width_) return;
  width_ = width;
  gtk_widget_set_size_request(root_.get(), width_, kHeight);
  // An open list is placed again to match the new width.
  if (IsComboExpanded()) PlaceList();
}

void WebInputBox::RefreshList() { state_.RefreshList(history_.Slots()); }

bool WebInputBox::IsComboExpanded() const { return gtk_widget_get_visible(popup_.get()); }

void WebInputBox::SetText(const std::string& Text) {
  // Setting the same text emits no change, which would leave the flag set for the next key.
  if (Text == this->Text()) return;
  // Set just before the call, so the changed signal the call emits is seen as text set by the
  // code, not typed.
  state_.settingText = true;
  gtk_entry_set_text(GTK_ENTRY(textBox_), Text.c_str());
}

std::string WebInputBox::Text() const { return gtk_entry_get_text(GTK_ENTRY(textBox_)); }

void WebInputBox::LoadHistory(const Settings& settings) {
  history_.LoadHistory(settings);
  RefreshList();
}

void WebInputBox::AddToHistory(const std::string& address, const std::string& StartPageUrl,
                               Settings& settings) {
  // The list is refreshed only when AddToHistory reports a change. The text is set either way.
  if (history_.AddToHistory(address, StartPageUrl, settings)) RefreshList();
  SetText(address);
}

void WebInputBox::FillList(const std::vector<std::string>& items) {
  gtk_list_store_clear(store_.get());
  for (const auto& item : items)
    gtk_list_store_insert_with_values(store_.get(), nullptr, -1, 0, item.c_str(), -1);
}

std::vector<std::string> WebInputBox::ListEntries() const {
  std::vector<std::string> out;
  GtkTreeIter it;
  GtkTreeModel* m = GTK_TREE_MODEL(store_.get());
  for (bool ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it)) {
    gchar* s = nullptr;
    gtk_tree_model_get(m, &it, 0, &s, -1);
    // A NULL cell gives an empty string, so the indexes stay lined up with the rows.
    out.emplace_back(s ? s : "");
    g_free(s);
  }
  return out;
}

int WebInputBox::SelectedRow() const {
  GtkTreeModel* m = nullptr;
  GtkTreeIter it;
  GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(list_));
  // -1 means no row is selected.
  if (!gtk_tree_selection_get_selected(sel, &m, &it)) return -1;
  GtkTreePath* path = gtk_tree_model_get_path(m, &it);
  const int row = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return row;
}

std::string WebInputBox::ListText() const {
  const int row = SelectedRow();
  const auto items = ListEntries();
  // Empty when nothing is selected, or when the selected row is out of range.
  return row >= 0 && row < static_cast<int>(items.size()) ? items[row] : std::string();
}

void WebInputBox::SelectListRow(int row) {
  const int n = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store_.get()), nullptr);
  if (n == 0) return;
  // The row is clamped: -1 becomes 0 and n becomes n - 1. An empty list selects nothing.
  row = row < 0 ? 0 : (row >= n ? n - 1 : row);
  GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(list_), path, nullptr, FALSE);
  gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(list_), path, nullptr, FALSE, 0, 0);
  gtk_tree_path_free(path);
}

void WebInputBox::PlaceList() {
  GtkWidget* top = gtk_widget_get_toplevel(root_.get());
  GdkWindow* topWindow = gtk_widget_get_window(top);
  // Before the toplevel has a GdkWindow there is no screen position, so the list is left where it
  // was.
  if (!topWindow) return;
  int ox = 0, oy = 0, x = 0, y = 0;
  gdk_window_get_origin(topWindow, &ox, &oy);
  gtk_widget_translate_coordinates(root_.get(), top, 0, 0, &x, &y);
  if (GTK_IS_WINDOW(top)) gtk_window_set_transient_for(GTK_WINDOW(popup_.get()), GTK_WINDOW(top));
  // As tall as its entries (the history holds at most 20, all shown). The list measures its
  // rows only once it is on screen, so their height is worked out here from the first entry;
  // the window then shrinks or grows to the list.
  int rowHeight = 0;
  GtkTreeIter first;
  GtkTreeViewColumn* column = gtk_tree_view_get_column(GTK_TREE_VIEW(list_), 0);
  if (column && gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store_.get()), &first)) {
    // Fills the cell renderer with the first row's data and measures it, then adds the list's
    // vertical-separator. Example: 18 px plus a 2 px separator gives 20, and 5 entries give a 100
    // px list.
    gtk_tree_view_column_cell_set_cell_data(column, GTK_TREE_MODEL(store_.get()), &first, FALSE, FALSE);
    gtk_tree_view_column_cell_get_size(column, nullptr, nullptr, nullptr, nullptr, &rowHeight);
    int separator = 0;
    gtk_widget_style_get(list_, "vertical-separator", &separator, nullptr);
    rowHeight += separator;
  }
  const int rows = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store_.get()), nullptr);
  gtk_widget_set_size_request(list_, -1, rows * rowHeight);
  // The popup is 13 px narrower than the box, starts 6 px in (26 / 4 in integer division) and sits
  // just below the box, 26 px down. Example: a 300 px box gives a 287 px popup.
  gtk_widget_set_size_request(popup_.get(), width_ - kHeight / 2, -1);
  // Asking for 1 × 1 lets the popup shrink to its requested size instead of keeping a larger
  // earlier size.
  gtk_window_resize(GTK_WINDOW(popup_.get()), 1, 1);
  gtk_window_move(GTK_WINDOW(popup_.get()), ox + x + kHeight / 4, oy + y + kHeight);
}

void WebInputBox::ExpandCombo() {
  // An empty list never opens.
  if (gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store_.get()), nullptr) == 0) return;
  PlaceList();
  gtk_widget_show(popup_.get());
  state_.listExpanded = true;
}

void WebInputBox::CollapseCombo() {
  gtk_widget_hide(popup_.get());
  state_.listExpanded = false;
  // Closing also leaves the list's keyboard mode, so the next arrow key starts from the text
  // again.
  listHasFocus_ = false;
}

void WebInputBox::RaiseEnter(const std::string& text) {
  // Blanks around an address are never part of it.
  if (Enter) Enter(TrimBlanks(text));
}

void WebInputBox::OnChanged(GtkEditable*, gpointer self) {
  auto* b = static_cast<WebInputBox*>(self);
  // TextChanged returns what to do with the list. Typing always hands the keys back to the text.
  const TypingResult r = b->state_.TextChanged(b->Text());
  b->listHasFocus_ = false;
  if (r.closeFirst) b->CollapseCombo();
  if (r.refill) b->FillList(r.items);
  if (r.open) {
    b->ExpandCombo();
    // Nothing chosen yet: the first Down arrow picks the suggestion.
    gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(b->list_)));
  } else {
    b->CollapseCombo();
  }
}

gboolean WebInputBox::OnKey(GtkWidget*, GdkEventKey* e, gpointer self) {
  auto* b = static_cast<WebInputBox*>(self);
  const guint key = e->keyval;
  const bool enter = key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter;
  if (b->listHasFocus_) {
    // The keys of the list while the arrows have moved into it.
    if (enter) {
      // Enter in the list takes the selected row's text, closes the list, puts the text in the
      // box, moves the focus to the drop button, then raises Enter.
      const std::string chosen = b->ListText();
      b->CollapseCombo();
      b->SetText(chosen);
      gtk_widget_grab_focus(b->picture1_);
      b->RaiseEnter(chosen);
      return TRUE;
    }
    if (key == GDK_KEY_Up || key == GDK_KEY_KP_Up) {
      b->state_.arrowNavigation = true;
      // Up on the suggestion's row leaves the list: the selection is cleared, the caret goes to
      // the end and the keys return to the text. On any other row it moves up one, stopping at row
      // 0.
      if (b->ListText() == b->state_.suggestion) {
        b->listHasFocus_ = false;
        gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(b->list_)));
        gtk_editable_set_position(GTK_EDITABLE(b->textBox_), -1);
      } else {
        b->SelectListRow(b->SelectedRow() - 1);
      }
      return TRUE;
    }
    if (key == GDK_KEY_Down || key == GDK_KEY_KP_Down) {
      b->state_.arrowNavigation = true;
      b->SelectListRow(b->SelectedRow() + 1);
      return TRUE;
    }
    // Any other key goes back to the text box.
    b->listHasFocus_ = false;
  }
  // Enter in the text closes the list and moves the focus to the drop button. RaiseEnter trims the
  // text before it is passed on.
  if (enter) {
    b->CollapseCombo();
    const std::string text = b->Text();
    gtk_widget_grab_focus(b->picture1_);
    b->RaiseEnter(text);
    return TRUE;
  }
  // Down goes into the list only while it is open. It selects the row that equals the suggestion,
  // or row 0 when no row does.
  if ((key == GDK_KEY_Down || key == GDK_KEY_KP_Down) && b->IsComboExpanded()) {
    b->state_.arrowNavigation = true;
    b->listHasFocus_ = true;
    // The list's text becomes the suggestion, or its first entry when the list shows history.
    const auto items = b->ListEntries();
    int row = 0;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == b->state_.suggestion) {
        row = static_cast<int>(i);
        break;
      }
    b->SelectListRow(row);
    return TRUE;
  }
  // Esc is kept only while it closes the list. With the list closed, it passes on to the window.
  if (key == GDK_KEY_Escape && b->IsComboExpanded()) {
    b->CollapseCombo();
    return TRUE;
  }
  return FALSE;
}

gboolean WebInputBox::OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer self) {
  auto* b = static_cast<WebInputBox*>(self);
  // Selects all now, then again on idle, after any click has placed the caret.
  gtk_editable_select_region(GTK_EDITABLE(b->textBox_), 0, -1);
  // A click that gave the focus places the caret after this; select again once it has.
  if (!b->selectIdle_.Active())
    b->selectIdle_.StartIdle(
        [](gpointer data) -> gboolean {
          auto* box = static_cast<WebInputBox*>(data);
          // Reset first, so the next focus-in can start a new idle.
          box->selectIdle_.Reset();
          if (gtk_widget_has_focus(box->textBox_))
            gtk_editable_select_region(GTK_EDITABLE(box->textBox_), 0, -1);
          return G_SOURCE_REMOVE;
        },
        b);
  return FALSE;
}

void WebInputBox::OnRowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*,
                                 gpointer self) {
  auto* b = static_cast<WebInputBox*>(self);
  // Arrow keys move the selection without a click here, so every activation is the mouse's.
  b->state_.arrowNavigation = false;
  // An activation while the list is not shown is ignored.
  if (!b->state_.listExpanded) return;
  const auto items = b->ListEntries();
  const int row = gtk_tree_path_get_indices(path)[0];
  if (row < 0 || row >= static_cast<int>(items.size())) return;
  const std::string chosen = items[row];
  b->CollapseCombo();
  b->SetText(chosen);
  gtk_widget_grab_focus(b->picture1_);
  b->RaiseEnter(chosen);
}

bool WebInputBox::OverDropButton(double x) const {
  // True in the last 28 px of the drawing area. Example: at a width of 300, x from 272 counts.
  return x >= gtk_widget_get_allocated_width(picture1_) - kDropWidth;
}

void WebInputBox::SetDropLook(DropLook look) {
  if (look == dropLook_) return;
  dropLook_ = look;
  gtk_widget_queue_draw(picture1_);
}

gboolean WebInputBox::OnPicturePress(GtkWidget*, GdkEventButton* e, gpointer self) {
  auto* b = static_cast<WebInputBox*>(self);
  // Other buttons, and double or triple clicks, are taken and ignored.
  if (e->button != 1 || e->type != GDK_BUTTON_PRESS) return TRUE;
  // A press on the text part of the frame puts the focus in the entry.
  if (!b->OverDropButton(e->x)) {
    gtk_widget_grab_focus(b->textBox_);
    return TRUE;
  }
  b->SetDropLook(DropLook::Pressed);
  // The look stays Pressed until the button is released.
  b->ShowWholeHistory();
  return TRUE;
}

void WebInputBox::ShowWholeHistory() {
  // The whole history is shown whatever has been typed, with no row selected. The focus goes to
  // the text, where the arrow keys are handled.
  FillList(history_.Entries());
  ExpandCombo();
  gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(list_)));
  gtk_widget_grab_focus(textBox_);
}

gboolean WebInputBox::OnPictureKey(GtkWidget*, GdkEventKey* e, gpointer self) {
  auto* b = static_cast<WebInputBox*>(self);
  // With Ctrl or Shift held, keys such as Shift+Tab pass on. Alt is not checked.
  if (e->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) return FALSE;
  switch (e->keyval) {
    case GDK_KEY_space:
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      b->ShowWholeHistory();
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean WebInputBox::OnPictureRelease(GtkWidget*, GdkEventButton* e, gpointer self) {
  auto* b = static_cast<WebInputBox*>(self);
  if (b->dropLook_ == DropLook::Pressed)
    b->SetDropLook(b->OverDropButton(e->x) && e->y >= 0 && e->y < kHeight ? DropLook::Hover
                                                                          : DropLook::Normal);
  return TRUE;
}

gboolean WebInputBox::OnPictureMotion(GtkWidget*, GdkEventMotion* e, gpointer self) {
  auto* b = static_cast<WebInputBox*>(self);
  // While the first button is held, motion is ignored, so the Pressed look stays.
  if (e->state & GDK_BUTTON1_MASK) return TRUE;
  if (b->OverDropButton(e->x)) {
    if (!b->state_.dropButtonLit) {
      b->state_.dropButtonLit = true;
      b->SetDropLook(DropLook::Hover);
      // No leave event is connected, so a 100 ms timer checks whether the pointer has left and
      // then unlights the button.
      if (!b->timer1_.Active()) b->timer1_.StartTimeout(100, OnTimer, b);
    }
  } else {
    b->state_.dropButtonLit = false;
    b->SetDropLook(DropLook::Normal);
  }
  return TRUE;
}

bool WebInputBox::PointerOverPicture() const {
  GdkWindow* own = gtk_widget_get_window(picture1_);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(picture1_));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!own || !pointer) return false;
  // True only when the GdkWindow under the pointer is the drawing area's own.
  return gdk_device_get_window_at_position(pointer, nullptr, nullptr) == own;
}

gboolean WebInputBox::OnTimer(gpointer self) {
  auto* b = static_cast<WebInputBox*>(self);
  if (b->PointerOverPicture()) return G_SOURCE_CONTINUE;
  b->timer1_.Reset();
  b->state_.dropButtonLit = false;
  b->SetDropLook(DropLook::Normal);
  return G_SOURCE_REMOVE;
}

gboolean WebInputBox::OnAnyPress(GSignalInvocationHint*, guint n, const GValue* values,
                                 gpointer self) {
  auto* b = static_cast<WebInputBox*>(self);
  // The hook always returns TRUE so that it stays installed. It acts only while the list is open.
  if (!b->state_.listExpanded || n == 0) return TRUE;
  GObject* obj = static_cast<GObject*>(g_value_get_object(&values[0]));
  if (!GTK_IS_WIDGET(obj)) return TRUE;
  GtkWidget* w = GTK_WIDGET(obj);
  // Presses in the popup, on the drawing area, the entry or the overlay keep the list open. A
  // press anywhere else closes it.
  if (gtk_widget_get_toplevel(w) == b->popup_.get() || w == b->picture1_ || w == b->textBox_ ||
      w == b->root_.get())
    return TRUE;
  b->CollapseCombo();
  return TRUE;
}

void WebInputBox::OnUnmap(GtkWidget*, gpointer self) {
  auto* b = static_cast<WebInputBox*>(self);
  b->CollapseCombo();
  // The state is reset so the box starts fresh when it is shown again.
  b->state_.Reset();
  b->dropLook_ = DropLook::Normal;
}

gboolean WebInputBox::OnDraw(GtkWidget* w, cairo_t* cr, gpointer self) {
  auto* b = static_cast<WebInputBox*>(self);
  const double width = gtk_widget_get_allocated_width(w);
  const double height = gtk_widget_get_allocated_height(w);
  // The background colour fills the corners outside the pill.
  gdk_cairo_set_source_rgba(cr, &b->background_);
  cairo_paint(cr);
  // The rounded frame: top and bottom lines joined by two half circles.
  PillPath(cr, 0.5, 0.5, width - 1, height - 1);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // fill_preserve keeps the path so that it can serve as the clip.
  cairo_fill_preserve(cr);
  cairo_save(cr);
  // Clipped to the pill, the drop button's rectangle takes the rounded right end.
  cairo_clip(cr);
  // The drop button: its half circle and the blank rectangle that joins it to the box.
  const Colour c = b->dropLook_ == DropLook::Hover     ? kDropHover
                   : b->dropLook_ == DropLook::Pressed ? kDropPressed
                                                       : kDropNormal;
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  cairo_rectangle(cr, width - kDropWidth, 0, kDropWidth, height);
  cairo_fill(cr);
  cairo_restore(cr);
  // The path is built again because the clip used up the one above.
  PillPath(cr, 0.5, 0.5, width - 1, height - 1);
  cairo_set_source_rgb(cr, kOutline.r, kOutline.g, kOutline.b);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // A half-alpha divider between the text and the button. The 0.5 offset lays the 1 px line on a
  // single pixel column.
  cairo_move_to(cr, width - kDropWidth + 0.5, 1);
  cairo_line_to(cr, width - kDropWidth + 0.5, height - 1);
  cairo_set_source_rgba(cr, kOutline.r, kOutline.g, kOutline.b, 0.5);
  cairo_stroke(cr);
  // The arrow of the drop button.
  const double cx = width - kDropWidth / 2.0 - 1, cy = height / 2.0 + 1;
  cairo_move_to(cr, cx - 5, cy - 3);
  cairo_line_to(cr, cx + 5, cy - 3);
  cairo_line_to(cr, cx, cy + 3);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, kOutline.r, kOutline.g, kOutline.b);
  cairo_fill(cr);
  // The focus ring goes around the drop button alone, since the drawing area's focus stands for
  // that button.
  skin::PaintFocusRingAround(w, cr, width - kDropWidth, 0, kDropWidth, height);
  return TRUE;
}

}  // namespace pq
