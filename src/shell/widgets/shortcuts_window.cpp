/*
 * Builds the keyboard shortcuts window: a grid with one row per WindowShortcutLines entry, the
 * keys in bold on the left and what they do on the right, and a Close button below. Close, the
 * title bar's close, Esc and Ctrl+W only hide the window, so Present can show it again. Only the
 * destructor destroys it, after its signals are disconnected.
 */
#include "shell/widgets/shortcuts_window.h"

#include <string>

#include "shell/window_shortcuts.h"

namespace pq {

namespace {
constexpr const char* kTitle = "Keyboard Shortcuts";

// Bold text is escaped before it goes into markup, so a key name such as "<" or "&" shows as it
// is.
GtkWidget* Label(const std::string& text, bool bold) {
  GtkWidget* label = gtk_label_new(nullptr);
  if (bold) {
    gchar* escaped = g_markup_escape_text(text.c_str(), -1);
    gtk_label_set_markup(GTK_LABEL(label), (std::string("<b>") + escaped + "</b>").c_str());
    g_free(escaped);
  } else {
    gtk_label_set_text(GTK_LABEL(label), text.c_str());
  }
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}
}  // namespace

bool IsCloseWindowKey(const GdkEventKey* event) {
  // The lock bits are masked out, so Caps Lock does not stop Esc. Only a bare Esc, or W with Ctrl
  // alone, counts: Ctrl+Shift+W has Shift in mods and is not a close key.
  const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
  if (event->keyval == GDK_KEY_Escape && mods == 0) return true;
  return (event->keyval == GDK_KEY_w || event->keyval == GDK_KEY_W) && mods == GDK_CONTROL_MASK;
}

ShortcutsWindow::ShortcutsWindow()
    : window_(engine::GObjectPtr<GtkWidget>::Ref(gtk_window_new(GTK_WINDOW_TOPLEVEL))) {
  GtkWindow* w = Window();
  gtk_window_set_title(w, kTitle);
  gtk_widget_set_name(window_.get(), "ShortcutsWindow");
  gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_resizable(w, FALSE);
  GtkWidget* grid = gtk_grid_new();
  gtk_container_set_border_width(GTK_CONTAINER(grid), 18);
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 24);
  int row = 0;
  for (const ShortcutLine& line : WindowShortcutLines()) {
    // Row n holds line n: its keys in column 0 and its description in column 1.
    gtk_grid_attach(GTK_GRID(grid), Label(std::string(line.keys), true), 0, row, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), Label(std::string(line.what), false), 1, row, 1, 1);
    ++row;
  }
  GtkWidget* close = gtk_button_new_with_label("Close");
  gtk_widget_set_halign(close, GTK_ALIGN_END);
  gtk_widget_set_margin_top(close, 12);
  // The Close button spans both columns in the row after the last line, and sits at the right.
  gtk_grid_attach(GTK_GRID(grid), close, 0, row, 2, 1);
  gtk_container_add(GTK_CONTAINER(window_.get()), grid);
  signals_.Connect(close, "clicked", G_CALLBACK(+[](GtkButton*, gpointer w) {
                     gtk_widget_hide(GTK_WIDGET(w));
                   }),
                   window_.get());
  // gtk_widget_hide_on_delete hides the window and stops the delete, so it survives the title
  // bar's close.
  signals_.Connect(window_.get(), "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
  signals_.Connect(window_.get(), "key-press-event",
                   G_CALLBACK(+[](GtkWidget* w, GdkEventKey* e, gpointer) -> gboolean {
                     if (!IsCloseWindowKey(e)) return FALSE;
                     gtk_widget_hide(w);
                     return TRUE;
                   }),
                   nullptr);
  gtk_widget_show_all(grid);
}

ShortcutsWindow::~ShortcutsWindow() {
  // The handlers are disconnected before the window is destroyed, so none runs during its
  // destruction.
  signals_.DisconnectAll();
  gtk_widget_destroy(window_.get());
}

void ShortcutsWindow::Present(GtkWindow* owner) {
  // The owner is set on each call, so the window centres on the window that asked for it this
  // time.
  gtk_window_set_transient_for(Window(), owner);
  gtk_window_set_position(Window(), GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_widget_show(window_.get());
  gtk_window_present(Window());
}

}  // namespace pq
