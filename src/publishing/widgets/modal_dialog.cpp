/*
 * Gives the program's dialogs one modal look and behaviour. MakeModal sets modality, a fixed size,
 * the parent and centring, and buttons packed at the right; once realized, it limits the window
 * manager's frame. NewModalDialog creates such a dialog, and RunModal shows it, runs it and hides
 * it. The icon helpers make a 48-pixel themed icon and put it first in a box. PublishingPicture
 * loads an SVG from the data folder at the screen's scale.
 */
#include "publishing/widgets/modal_dialog.h"

#include "core/data_folder.h"
#include "engine/gobject_ptr.h"
#include "engine/picture_file.h"
#include "engine/signal_connection.h"

namespace pq {

namespace {
// The frame's buttons are the window manager's: it is asked for title, border and close only.
void OnRealize(GtkWidget* dialog, gpointer) {
  GdkWindow* window = gtk_widget_get_window(dialog);
  // The handler is connected with G_CONNECT_AFTER, so it runs after the default realize handler.
  // The check returns if there is still no GdkWindow.
  if (!window) return;
  gdk_window_set_decorations(window, GdkWMDecoration(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
  // Only moving and closing are offered, which matches the fixed size MakeModal sets.
  gdk_window_set_functions(window, GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
}
}  // namespace

void MakeModal(GtkWindow* dialog, GtkWindow* parent) {
  gtk_window_set_modal(dialog, TRUE);
  gtk_window_set_resizable(dialog, FALSE);
  gtk_window_set_type_hint(dialog, GDK_WINDOW_TYPE_HINT_DIALOG);
  if (parent) {
    gtk_window_set_transient_for(dialog, parent);
    // The dialog is destroyed along with its parent.
    gtk_window_set_destroy_with_parent(dialog, TRUE);
  }
  gtk_window_set_position(dialog, parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  // One button layout: the buttons at their own width, on the right (message boxes would
  // stretch theirs across the whole width).
  if (GTK_IS_DIALOG(dialog)) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* actions = gtk_dialog_get_action_area(GTK_DIALOG(dialog));
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (GTK_IS_BUTTON_BOX(actions)) {
      gtk_button_box_set_layout(GTK_BUTTON_BOX(actions), GTK_BUTTONBOX_END);
      gtk_box_set_spacing(GTK_BOX(actions), 6);
    }
  }
  // Connecting after the default handler means the GdkWindow exists when OnRealize asks for it.
  engine::ConnectWithoutData(dialog, "realize", G_CALLBACK(OnRealize), G_CONNECT_AFTER);
}

engine::ToplevelPtr NewModalDialog(const char* title, GtkWindow* parent) {
  engine::ToplevelPtr dialog(gtk_dialog_new());
  gtk_window_set_title(GTK_WINDOW(dialog.get()), title);
  MakeModal(GTK_WINDOW(dialog.get()), parent);
  return dialog;
}

int RunModal(GtkWidget* dialog, GtkWidget* focus) {
  gtk_widget_show_all(dialog);
  if (focus) gtk_widget_grab_focus(focus);
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  // The dialog is only hidden, so the caller keeps it and may run it again.
  gtk_widget_hide(dialog);
  return response;
}

const char* DialogIconName(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::kInformation: return "dialog-information-symbolic";
    case DialogIcon::kWarning: return "dialog-warning-symbolic";
    case DialogIcon::kError: return "dialog-error-symbolic";
    case DialogIcon::kQuestion: return "dialog-question-symbolic";
    case DialogIcon::kDone: return "emblem-ok-symbolic";
    case DialogIcon::kPassword: return "dialog-password-symbolic";
  }
  // A value outside the enum falls back to the information icon.
  return "dialog-information-symbolic";
}

GtkWidget* DialogIconImage(DialogIcon icon) {
  constexpr int kIconSize = 48;
  GtkWidget* image = gtk_image_new_from_icon_name(DialogIconName(icon), GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(image), kIconSize);
  gtk_widget_set_name(image, "DialogIcon");
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  // The accessible name is the icon's theme name.
  atk_object_set_name(gtk_widget_get_accessible(image), DialogIconName(icon));
  return image;
}

void PutDialogIcon(GtkWidget* row, DialogIcon icon) {
  GtkWidget* image = DialogIconImage(icon);
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  // Moving the image to position 0 puts it before the message area.
  gtk_box_reorder_child(GTK_BOX(row), image, 0);
  gtk_widget_show(image);
}

GtkWidget* PublishingPicture(const std::string& name, GtkWindow* parent, int size) {
  // size is in logical pixels. At a scale factor of 2 and a size of 48, the SVG is loaded at 96
  // pixels and drawn as a 48-pixel surface.
  const int scale = parent ? gtk_widget_get_scale_factor(GTK_WIDGET(parent)) : 1;
  const std::string path = DataFolder() + "/publishing/" + name + ".svg";
  engine::GObjectPtr<GdkPixbuf> pixbuf(engine::LoadPicture(path, size * scale, size * scale));
  GtkWidget* image = gtk_image_new();
  // If loading fails, an empty image is returned.
  if (pixbuf) {
    cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(pixbuf.get(), scale, nullptr);
    gtk_image_set_from_surface(GTK_IMAGE(image), surface);
    // The image keeps its own reference to the surface, so this one can be dropped.
    cairo_surface_destroy(surface);
  }
  return image;
}

}  // namespace pq
