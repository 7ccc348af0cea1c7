/*
 * The password dialog shown before publishing. The constructor builds it once, and each Run fills
 * in the current site's prompt and any remembered password, then loops on the dialog's answers
 * until an attempt succeeds or the user gives up. Each OK is passed either to the SiteRequest
 * callback, through RequestOnce, or to a Publish dialog, through PublishOnce. Those steps turn the
 * outcome into a message, a reload offer or success. On success the checkbox decides whether the
 * password is remembered, and a device token is renewed. Run resets siteRoot_, errorMessage_ and
 * reloading_ on each call, and the steps it calls read them.
 */
#include "publishing/widgets/password_form.h"

#include <chrono>

#include "core/data_folder.h"
#include "pageprep/time_stamp.h"
#include "pageprep/url_ops.h"
#include "publishing/device_token.h"
#include "publishing/forgotten_password.h"
#include "publishing/remembered_password.h"
#include "publishing/site_check.h"
#include "publishing/widgets/message_box.h"
#include "publishing/widgets/modal_dialog.h"
#include "publishing/widgets/publish_form.h"

namespace pq {

namespace {

// These are the response ids of the two buttons. Run treats any answer other than kOK as giving
// up, including closing the window.
enum Response { kOK = 1, kCancel = 2 };

constexpr const char* kConflictTitle = "Page Changed on the Website";

// The name lets each part be found in the widget tree or addressed by a style sheet.
void Name(GtkWidget* widget, const char* name) {
  gtk_widget_set_name(widget, name);
}

// How long the site may take, in all, to hand out a device token after a success.
constexpr auto kDeviceTokenWait = std::chrono::seconds(10);

// After the password proved right on the site: a device token, so that strangers asking for
// keys or guessing cannot keep this owner out next time. Failing is silent (the site may be
// busy, or its script older).
void KeepDeviceToken(PublishHost& host, const std::string& siteRoot, const std::string& password) {
  // The deadline is fixed once, before renewal starts, so every fetch the renewal makes shares the
  // ten seconds rather than getting ten each. The check passed to Fetch turns true once it has
  // passed.
  const auto deadline = std::chrono::steady_clock::now() + kDeviceTokenWait;
  RenewDeviceToken(
      host.UserSettings(), siteRoot, password,
      [&host, deadline](const std::string& url) {
        return host.Fetch(url, [deadline] { return std::chrono::steady_clock::now() > deadline; });
      },
      std::chrono::duration_cast<std::chrono::seconds>(
          std::chrono::system_clock::now().time_since_epoch())
          .count(),
      MakeTimeStamp());
}

}  // namespace

// dialog_ holds the dialog for this object's lifetime, so every Run reuses it. The destructor
// destroys it.
Password::Password(GtkWindow* parent, PublishHost& host)
    : host_(host), dialog_(engine::GObjectPtr<GtkWidget>::Sink(gtk_dialog_new())) {
  GtkWidget* d = dialog_.get();
  gtk_window_set_title(GTK_WINDOW(d), "Publish");
  Name(d, "Password");
  MakeModal(GTK_WINDOW(d), parent);

  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
  gtk_container_set_border_width(GTK_CONTAINER(row), 16);
  // GTK shows its broken-image icon in place of the key picture if the file cannot be loaded.
  const std::string key = DataFolder() + "/publishing/Key.svg";
  PicKey = gtk_image_new_from_file(key.c_str());
  gtk_widget_set_valign(PicKey, GTK_ALIGN_START);
  Name(PicKey, "PicKey");
  gtk_box_pack_start(GTK_BOX(row), PicKey, FALSE, FALSE, 0);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  Label1 = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(Label1), 0);
  gtk_label_set_line_wrap(GTK_LABEL(Label1), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(Label1), 48);
  Name(Label1, "Label1");
  Label2 = gtk_label_new("Password");
  gtk_label_set_xalign(GTK_LABEL(Label2), 0);
  Name(Label2, "Label2");
  PasswordBox = gtk_entry_new();
  // Typed characters show as '*'. Activating the entry presses the default response, which is OK
  // (set at the end of the constructor), so Enter answers the dialog.
  gtk_entry_set_visibility(GTK_ENTRY(PasswordBox), FALSE);
  gtk_entry_set_invisible_char(GTK_ENTRY(PasswordBox), '*');
  gtk_entry_set_activates_default(GTK_ENTRY(PasswordBox), TRUE);
  gtk_entry_set_width_chars(GTK_ENTRY(PasswordBox), 30);
  gtk_label_set_mnemonic_widget(GTK_LABEL(Label2), PasswordBox);
  Name(PasswordBox, "PasswordBox");
  RememberCheckbox = gtk_check_button_new_with_label("Remember Password");
  Name(RememberCheckbox, "RememberCheckbox");
  // The URI is empty. OnForgot returns TRUE, so GTK never tries to open it.
  LabelForgot = gtk_link_button_new_with_label("", "I have forgotten my password");
  gtk_widget_set_halign(LabelForgot, GTK_ALIGN_START);
  Name(LabelForgot, "LabelForgot");
  // signals_ keeps the connection so the destructor can cut it before the dialog goes. No handler
  // is then left pointing at a destroyed Password.
  signals_.Connect(LabelForgot, "activate-link", G_CALLBACK(&Password::OnForgot), this);
  for (GtkWidget* w : {Label1, Label2, PasswordBox, RememberCheckbox, LabelForgot})
    gtk_box_pack_start(GTK_BOX(column), w, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), column, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(area), row, TRUE, TRUE, 0);

  OKButton = gtk_dialog_add_button(GTK_DIALOG(d), "OK", kOK);
  CancelButton = gtk_dialog_add_button(GTK_DIALOG(d), "Cancel", kCancel);
  Name(OKButton, "OKButton");
  Name(CancelButton, "CancelButton");
  atk_object_set_name(gtk_widget_get_accessible(OKButton), "OK");
  atk_object_set_name(gtk_widget_get_accessible(CancelButton), "Cancel");
  atk_object_set_name(gtk_widget_get_accessible(PasswordBox), "Password");
  gtk_dialog_set_default_response(GTK_DIALOG(d), kOK);
}

// Disconnecting comes first, so no handler can reach this object while the dialog is being
// destroyed.
Password::~Password() {
  signals_.DisconnectAll();
  gtk_widget_destroy(dialog_.get());
}

// The dialog stays shown between failed attempts, keeping what the user typed. It is hidden before
// either result is returned: Published after a success, Cancelled otherwise.
Password::Result Password::Run() {
  siteRoot_ = SiteRootOf(host_.CurrentOrigURL());
  errorMessage_.clear();
  reloading_ = false;
  gtk_label_set_text(GTK_LABEL(Label1), PasswordPrompt(siteRoot_).c_str());
  const std::string remembered = RememberedPassword(host_.UserSettings(), siteRoot_);
  gtk_entry_set_text(GTK_ENTRY(PasswordBox), remembered.c_str());
  // The box is ticked exactly when a password was remembered for this site.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(RememberCheckbox), !remembered.empty());
  gtk_widget_show_all(dialog_.get());
  gtk_widget_grab_focus(PasswordBox);
  // Focusing the entry selects its contents. Moving the caret to the end means typing adds to the
  // remembered password rather than replacing it.
  CaretToEnd();
  for (;;) {
    const int response = gtk_dialog_run(GTK_DIALOG(dialog_.get()));
    if (response != kOK) break;
    // When SiteRequest is set, OK asks the site through it instead of publishing. The callback can
    // end the dialog as Cancelled, without an error, by setting closeForm.
    if (SiteRequest) {
      bool closeForm = false;
      if (RequestOnce(closeForm)) {
        gtk_widget_hide(dialog_.get());
        return Result::Published;
      }
      if (closeForm) break;
      continue;
    }
    if (PublishOnce()) {
      gtk_widget_hide(dialog_.get());
      // PublishComplete runs only after the dialog is hidden. It receives the files stored by the
      // last publication.
      host_.PublishComplete(stored_);
      return Result::Published;
    }
    // reloading_ is set only in PublishOnce, when the user chose Reload.
    if (reloading_) break;  // the page is being reloaded with the user's edits
  }
  gtk_widget_hide(dialog_.get());
  return Result::Cancelled;
}

// Runs one publication with the typed password. It returns true only when Publish reported no need
// for a password, no conflict and no error message.
bool Password::PublishOnce() {
  const std::string password = gtk_entry_get_text(GTK_ENTRY(PasswordBox));
  bool conflict = false;
  bool passwordNeeded = false;
  bool cancelled = false;
  {
    // The block ends the Publish object's life before any message below is shown, so its results
    // are copied to locals first.
    Publish publish(GTK_WINDOW(dialog_.get()), host_);
    publish.SetPassword(password);
    // PublishStarting lets the caller adjust the publication before it runs.
    if (PublishStarting) PublishStarting(publish);
    SetErrorMessage(publish.Run());
    conflict = publish.Conflicted();
    passwordNeeded = publish.PasswordNeeded();
    cancelled = publish.Cancelled();
    stored_ = publish.StoredFiles();
  }
  // A missing password is checked first. Only the prompt is shown, whatever else Publish reported.
  if (passwordNeeded) {
    ShowMessage(GTK_WINDOW(dialog_.get()), "Password Needed",
                "Type the password for your website, then press OK.", MessageIcon::Information);
    gtk_widget_grab_focus(PasswordBox);
    return false;
  }
  // The message is copied before the conflict branch clears errorMessage_, so the question can
  // still quote it.
  const std::string message = errorMessage_;
  if (conflict) {
    errorMessage_.clear();
    if (AskQuestion(GTK_WINDOW(dialog_.get()), kConflictTitle,
                    message + "\n\nReload shows the page as it is on the website now and puts "
                              "your changes back wherever that text is unchanged; any change "
                              "that cannot be put back is listed and copied to the clipboard. "
                              "Cancel keeps your changes as they are.",
                    "Reload", "Cancel")) {
      // Run then closes the dialog as Cancelled. Answering Cancel in the question leaves the
      // dialog open for another try.
      reloading_ = true;
      host_.ReloadKeepingEdits();
    }
    return false;
  }
  if (!errorMessage_.empty()) {
    // A cancel is the user's own choice: the message says what it left, not that it failed.
    if (cancelled)
      ShowMessage(GTK_WINDOW(dialog_.get()), "Publishing Cancelled", errorMessage_,
                  MessageIcon::Information);
    else
      ShowMessage(GTK_WINDOW(dialog_.get()), "Error", errorMessage_, MessageIcon::CriticalStop);
    errorMessage_.clear();
    gtk_widget_grab_focus(PasswordBox);
    // A wrong password is replaced by typing, never added to.
    gtk_editable_select_region(GTK_EDITABLE(PasswordBox), 0, -1);
    return false;
  }
  // This is called on every success, with the checkbox's state whether it is ticked or not.
  RememberAfterPublishing(host_.UserSettings(), siteRoot_, password,
                          gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(RememberCheckbox)));
  // Only a stored page proved the password: nothing sent, nothing proven.
  if (!stored_.empty()) KeepDeviceToken(host_, siteRoot_, password);
  return true;
}

// Unlike PublishOnce, an empty password is refused before anything is sent. A busy cursor and a
// disabled OK last for the whole SiteRequest call, so OK cannot be pressed again while it runs.
bool Password::RequestOnce(bool& closeForm) {
  const std::string password = gtk_entry_get_text(GTK_ENTRY(PasswordBox));
  if (password.empty()) {
    ShowMessage(GTK_WINDOW(dialog_.get()), "Password Needed",
                "Type the password for your website, then press OK.", MessageIcon::Information);
    gtk_widget_grab_focus(PasswordBox);
    return false;
  }
  // The window may be null when the dialog is not realized. The cursor is then left alone.
  GdkWindow* window = gtk_widget_get_window(dialog_.get());
  engine::GObjectPtr<GdkCursor> busy(
      gdk_cursor_new_for_display(gtk_widget_get_display(dialog_.get()), GDK_WATCH));
  if (window) gdk_window_set_cursor(window, busy.get());
  gtk_widget_set_sensitive(OKButton, FALSE);
  const RequestOutcome outcome = SiteRequest(password);
  gtk_widget_set_sensitive(OKButton, TRUE);
  if (window) gdk_window_set_cursor(window, nullptr);
  // Unlike PublishOnce, an accepted request always renews the device token.
  if (outcome.accepted) {
    RememberAfterPublishing(host_.UserSettings(), siteRoot_, password,
                            gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(RememberCheckbox)));
    KeepDeviceToken(host_, siteRoot_, password);
    return true;
  }
  // closeForm is read only on failure. Run then leaves as Cancelled with no message shown.
  closeForm = outcome.closeForm;
  if (closeForm) return false;
  ShowMessage(GTK_WINDOW(dialog_.get()), "Error", outcome.error, MessageIcon::CriticalStop);
  gtk_widget_grab_focus(PasswordBox);
  gtk_editable_select_region(GTK_EDITABLE(PasswordBox), 0, -1);
  return false;
}

// The empty range at -1 clears the selection made by the focus grab. For example, with "abc"
// remembered, all three characters are selected after the grab; afterwards the caret sits after
// 'c' and nothing is selected.
void Password::CaretToEnd() {
  gtk_editable_select_region(GTK_EDITABLE(PasswordBox), -1, -1);
  gtk_editable_set_position(GTK_EDITABLE(PasswordBox), -1);
}

gboolean Password::OnForgot(GtkLinkButton*, gpointer data) {
  static_cast<Password*>(data)->Forgotten();
  return TRUE;  // the link has no address of its own
}

void Password::Forgotten() {
  // ForgottenPassword decides, from whether password e-mail is allowed, whether a request is sent
  // and what the user is told. The notice is shown either way.
  const ForgottenPasswordNotice notice = ForgottenPassword(host_.PasswordEmailAllowed());
  if (notice.sendRequest) {
    GdkWindow* window = gtk_widget_get_window(dialog_.get());
    engine::GObjectPtr<GdkCursor> busy(
        gdk_cursor_new_for_display(gtk_widget_get_display(dialog_.get()), GDK_WATCH));
    if (window) gdk_window_set_cursor(window, busy.get());
    // Nothing about the fetch is checked, so the notice appears even if it failed. The busy cursor
    // covers the whole fetch.
    host_.Fetch(SiteScriptAddress(siteRoot_, "email"), {});  // the reply is not read
    if (window) gdk_window_set_cursor(window, nullptr);
  }
  ShowMessage(GTK_WINDOW(dialog_.get()), notice.title, notice.text, MessageIcon::Information);
}

}  // namespace pq
