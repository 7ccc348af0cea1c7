/*
 * Builds and runs two modal notices, each with a "do not show again" check box: one asks whether a
 * changed link text should stand, the other says the edit tab's layout may differ. NewNotice
 * builds the shared frame and hands back an empty text column for the form's constructor to fill
 * with its labels, check box and buttons. RunNotice presets the box, runs the dialog until it
 * answers, hides it and reads back the answer and the box. AskLinkChange and ShowLayoutNotice pass
 * the Settings on, with a callback that builds a fresh form for each showing and runs it once.
 */
#include "shell/widgets/notices_dialogs.h"

#include "publishing/widgets/modal_dialog.h"

namespace pq {

namespace {
// The ids start at 1, so none of them is 0 or one of GTK's negative GTK_RESPONSE_* codes. Those
// codes, such as the delete-event response given when the window is closed, are what
// closedWithoutButton picks out.
enum Response { kYes = 1, kNo = 2, kOk = 3 };

// Wraps at about 46 characters and aligns to the left, so long notices form a narrow column beside
// the picture.
GtkWidget* WrappedLabel(const char* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 46);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

// A notice's frame: picture on the left, texts and check box on the right.
engine::ToplevelPtr NewNotice(GtkWindow* parent, const char* caption, DialogIcon icon,
                              GtkWidget** textColumn) {
  // The ToplevelPtr owns the dialog and goes back to the caller. The raw pointer is only used
  // while the frame is built.
  engine::ToplevelPtr owned(gtk_dialog_new());
  GtkWidget* dialog = owned.get();
  gtk_window_set_title(GTK_WINDOW(dialog), caption);
  MakeModal(GTK_WINDOW(dialog), parent);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
  gtk_container_set_border_width(GTK_CONTAINER(row), 14);
  gtk_box_pack_start(GTK_BOX(row), DialogIconImage(icon), FALSE, FALSE, 0);
  *textColumn = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_box_pack_start(GTK_BOX(row), *textColumn, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(area), row, TRUE, TRUE, 0);
  return owned;
}

NoticeReply RunNotice(GtkWidget* dialog, GtkWidget* check, bool boxTicked, int yesResponse) {
  // The box shows the stored setting before the dialog appears.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), boxTicked);
  gtk_widget_show_all(dialog);
  // The focus on the answer Enter gives, not on the check box above it.
  if (GtkWidget* answer = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), yesResponse))
    gtk_widget_grab_focus(answer);
  // gtk_dialog_run blocks in a nested main loop until a button is pressed, Esc is used or the
  // window is closed.
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  // Hidden, not destroyed, so the check box can still be read below. The form's owner releases the
  // dialog.
  gtk_widget_hide(dialog);
  NoticeReply reply;
  reply.dontShowAgain = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check));
  reply.yes = response == yesResponse;
  // True for any response that is not one of the three button ids, such as Esc or the title bar's
  // close.
  reply.closedWithoutButton = response != kYes && response != kNo && response != kOk;
  return reply;
}
}  // namespace

LinkChangeFrm::LinkChangeFrm(GtkWindow* parent) {
  GtkWidget* column = nullptr;
  dialog_ = NewNotice(parent, "Link Amended", DialogIcon::kQuestion, &column);
  GtkWidget* label1 = WrappedLabel(
      "You have changed the text within a link. There may be other pages within your website "
      "which contain the same link.");
  GtkWidget* label2 = WrappedLabel("Are you sure you wish to change the link text ?");
  Check1 = gtk_check_button_new_with_label("In the future, do not show this message.");
  gtk_box_pack_start(GTK_BOX(column), label1, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), label2, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), Check1, FALSE, FALSE, 4);
  NoButton = gtk_dialog_add_button(GTK_DIALOG(dialog_.get()), "No", kNo);
  YesButton = gtk_dialog_add_button(GTK_DIALOG(dialog_.get()), "Yes", kYes);
  gtk_widget_set_name(YesButton, "YesButton");
  gtk_widget_set_name(NoButton, "NoButton");
  // Enter answers Yes.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_.get()), kYes);
}

NoticeReply LinkChangeFrm::Run(bool boxTicked) {
  // A close without a button counts as accepting the change. AcceptChanges starts true, and only a
  // real Yes or No overwrites it.
  AcceptChanges = true;
  NoticeReply reply = RunNotice(dialog_.get(), Check1, boxTicked, kYes);
  if (!reply.closedWithoutButton) AcceptChanges = reply.yes;
  // The reply's yes follows AcceptChanges. Example: Esc gives closedWithoutButton true and yes
  // true, No gives false, and Yes gives true.
  reply.yes = AcceptChanges;
  return reply;
}

LayoutMsgForm::LayoutMsgForm(GtkWindow* parent) {
  GtkWidget* column = nullptr;
  dialog_ = NewNotice(parent, "Layout may differ", DialogIcon::kInformation, &column);
  GtkWidget* label1 = WrappedLabel(
      "The page layout may look slightly different on the edit tab. Click \"Preview\" "
      "to see how the page will appear once published.");
  Check1 = gtk_check_button_new_with_label("In the future, do not show this message");
  gtk_box_pack_start(GTK_BOX(column), label1, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), Check1, FALSE, FALSE, 4);
  OkButton = gtk_dialog_add_button(GTK_DIALOG(dialog_.get()), "OK", kOk);
  gtk_widget_set_name(OkButton, "OkButton");
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_.get()), kOk);
}

NoticeReply LayoutMsgForm::Run(bool boxTicked) {
  // With kOk as the yes response, yes is true only when OK was pressed.
  return RunNotice(dialog_.get(), Check1, boxTicked, kOk);
}

int AskLinkChange(Settings& settings, GtkWindow* parent) {
  // Each call builds a new form and runs it once. The form is destroyed when the lambda returns.
  return AskLinkChange(settings, [parent](bool ticked) {
    LinkChangeFrm form(parent);
    return form.Run(ticked);
  });
}

void ShowLayoutNotice(Settings& settings, GtkWindow* parent) {
  ShowLayoutNotice(settings, [parent](bool ticked) {
    LayoutMsgForm form(parent);
    return form.Run(ticked);
  });
}

}  // namespace pq
