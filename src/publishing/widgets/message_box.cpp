/*
 * Builds GTK message boxes that share the program's modal look and carry an icon matching their
 * MessageIcon. ShowMessage runs a box with one OK button. AskQuestion runs a box with two buttons
 * and returns true only for the yes button. Each box is destroyed once gtk_dialog_run has
 * returned.
 */
#include "publishing/widgets/message_box.h"

#include "publishing/widgets/modal_dialog.h"

namespace pq {

GtkWidget* NewMessageBox(GtkWindow* parent, const std::string& title, const std::string& text, MessageIcon icon) {
  // CriticalStop maps to an error, Question to a question, and every other value to information.
  const GtkMessageType type = icon == MessageIcon::CriticalStop ? GTK_MESSAGE_ERROR
                              : icon == MessageIcon::Question   ? GTK_MESSAGE_QUESTION
                                                                : GTK_MESSAGE_INFO;
  // The text is passed as the argument of "%s", so a % sign in it is not read as a format.
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  // Heard by its title, as every dialog is (the toolkit names a message box by its kind).
  atk_object_set_name(gtk_widget_get_accessible(box), title.c_str());
  MakeModal(GTK_WINDOW(box), parent);
  // The toolkit no longer draws the kind's icon by itself: it goes before the text, where the
  // message box keeps room for it.
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box));
  GtkWidget* row = gtk_widget_get_parent(area);
  // If the message area's parent is not a box, the message box is shown without an icon.
  if (GTK_IS_BOX(row))
    PutDialogIcon(row, type == GTK_MESSAGE_ERROR      ? DialogIcon::kError
                       : type == GTK_MESSAGE_QUESTION ? DialogIcon::kQuestion
                                                      : DialogIcon::kInformation);
  return box;
}

void ShowMessage(GtkWindow* parent, const std::string& title, const std::string& text,
                 MessageIcon icon) {
  GtkWidget* box = NewMessageBox(parent, title, text, icon);
  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(box), "OK", GTK_RESPONSE_OK);
  gtk_widget_set_name(ok, "OKButton");
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  gtk_widget_grab_focus(ok);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

bool AskQuestion(GtkWindow* parent, const std::string& title, const std::string& text,
                 const std::string& yes, const std::string& no) {
  GtkWidget* box = NewMessageBox(parent, title, text, MessageIcon::Question);
  GtkWidget* noButton = gtk_dialog_add_button(GTK_DIALOG(box), no.c_str(), GTK_RESPONSE_NO);
  GtkWidget* yesButton = gtk_dialog_add_button(GTK_DIALOG(box), yes.c_str(), GTK_RESPONSE_YES);
  gtk_widget_set_name(noButton, "NoButton");
  gtk_widget_set_name(yesButton, "YesButton");
  // No is both the default and the focused button, so Enter answers No. Closing the box also
  // returns false.
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_NO);
  gtk_widget_grab_focus(noButton);
  const int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  return response == GTK_RESPONSE_YES;
}

}  // namespace pq
