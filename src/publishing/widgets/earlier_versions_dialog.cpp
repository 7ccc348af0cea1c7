/*
 * Builds and runs the modal earlier-versions dialog: a list of revisions with their times and
 * sizes, and Preview, Compare, Restore and Close buttons. Run calls gtk_dialog_run in a loop and
 * sends each button to PreviewSelected, CompareSelected or RestoreSelected; the dialog stays open
 * after each. Busy sets working_ around every website request, which greys the buttons. While
 * working_ is set, Close or the window's close button stops the request and sets closeAsked_, so
 * the loop ends once the request returns. The preview window is not owned here and can outlive the
 * dialog; weak tokens on alive_ let its callbacks tell whether the dialog still exists.
 */
#include "publishing/widgets/earlier_versions_dialog.h"

#include <chrono>

#include "engine/wait_until.h"
#include "pageprep/copy_address.h"
#include "text/page_decoding.h"
#include "pageprep/temp_files.h"
#include "publishing/earlier_versions.h"
#include "publishing/widgets/message_box.h"
#include "publishing/widgets/modal_dialog.h"
#include "publishing/widgets/preview_window.h"

namespace pq {

namespace {

// kIndexColumn holds each row's position in revisions_, so Selected can map a selected row back to
// its revision. kColumns is the column count gtk_list_store_new needs.
enum Column { kTimeColumn, kSizeColumn, kIndexColumn, kColumns };
// The values are positive, so they never equal GTK's negative predefined responses, such as
// GTK_RESPONSE_DELETE_EVENT.
enum Response { kClose = 1, kPreview, kRestore, kCompare };

// This is the prefix of the numbered temporary files that previews are written to; Run deletes the
// old ones.
constexpr const char* kPreviewPrefix = "revision";
// PreviewSelected waits at most this long for the preview's top frame to load, then shows the
// window anyway.
constexpr auto kPreviewLoadWait = std::chrono::seconds(15);

// Sets the widget's name and also the name that assistive technology reads out.
void Named(GtkWidget* widget, const char* name, const char* accessible) {
  gtk_widget_set_name(widget, name);
  atk_object_set_name(gtk_widget_get_accessible(widget), accessible);
}

// With 3 revisions and 1 unreadable entry, the list text is followed by "\n\n1 entry of the
// website's list could not be read and is not shown."
std::string Introduction(std::size_t count, std::size_t unreadable) {
  std::string text =
      count == 0 ? "The website keeps no earlier versions of this page yet. Each publication "
                   "keeps the version it replaces."
                 : "The versions this page had on the website before, newest first. Preview one "
                   "to see it, or restore it: the page as it is now is kept as an earlier "
                   "version, so a restore can be undone.";
  if (unreadable > 0)
    text += "\n\n" + std::to_string(unreadable) +
            (unreadable == 1 ? " entry" : " entries") +
            " of the website's list could not be read and " + (unreadable == 1 ? "is" : "are") +
            " not shown.";
  return text;
}

}  // namespace

EarlierVersionsDialog::EarlierVersionsDialog(GtkWindow* parent, RevisionRequests& requests,
                                             std::string password, std::string pageAddress,
                                             RevisionsReply listed)
    : requests_(requests),
      password_(std::move(password)),
      pageAddress_(std::move(pageAddress)),
      revisions_(std::move(listed.revisions)),
      dialog_(engine::GObjectPtr<GtkWidget>::Sink(gtk_dialog_new())) {
  GtkWidget* d = dialog_.get();
  gtk_window_set_title(GTK_WINDOW(d), kEarlierVersionsTitle);
  gtk_widget_set_name(d, "EarlierVersions");
  MakeModal(GTK_WINDOW(d), parent);

  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(GTK_BOX(area), 10);
  const std::string heading = "Earlier versions of " + requests_.File();
  GtkWidget* title = gtk_label_new(nullptr);
  gchar* markup = g_markup_printf_escaped("<b>%s</b>", heading.c_str());
  gtk_label_set_markup(GTK_LABEL(title), markup);
  g_free(markup);
  gtk_label_set_xalign(GTK_LABEL(title), 0);
  gtk_label_set_ellipsize(GTK_LABEL(title), PANGO_ELLIPSIZE_MIDDLE);
  // revisions_ was filled from listed before this point, so its size is the number of readable
  // revisions.
  Label1 = gtk_label_new(Introduction(revisions_.size(), listed.unreadable).c_str());
  gtk_label_set_xalign(GTK_LABEL(Label1), 0);
  gtk_label_set_line_wrap(GTK_LABEL(Label1), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(Label1), 56);
  gtk_widget_set_name(Label1, "Label1");

  // Rows are added in revisions_ order, and each row carries its index as an int, which Selected
  // range-checks.
  engine::GObjectPtr<GtkListStore> owned(gtk_list_store_new(kColumns, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_INT));
  GtkListStore* store = owned.get();
  for (std::size_t i = 0; i < revisions_.size(); ++i) {
    GtkTreeIter row;
    gtk_list_store_append(store, &row);
    gtk_list_store_set(store, &row, kTimeColumn, LocalTimeText(revisions_[i].utcSeconds).c_str(),
                       kSizeColumn, SizeText(revisions_[i].size).c_str(), kIndexColumn,
                       static_cast<int>(i), -1);
  }
  List = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));  // the view takes its own reference
  Named(List, "List", "Earlier versions");
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  gtk_tree_view_append_column(GTK_TREE_VIEW(List), gtk_tree_view_column_new_with_attributes(
                                                       "Saved", text, "text", kTimeColumn, nullptr));
  GtkCellRenderer* size = gtk_cell_renderer_text_new();
  // Right-aligns the size column.
  g_object_set(size, "xalign", 1.0, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(List), gtk_tree_view_column_new_with_attributes(
                                                       "Size", size, "text", kSizeColumn, nullptr));
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scroller), 220);
  gtk_scrolled_window_set_min_content_width(GTK_SCROLLED_WINDOW(scroller), 440);
  gtk_container_add(GTK_CONTAINER(scroller), List);
  for (GtkWidget* w : {title, Label1}) gtk_box_pack_start(GTK_BOX(area), w, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), scroller, TRUE, TRUE, 0);

  PreviewButton = gtk_dialog_add_button(GTK_DIALOG(d), "Preview", kPreview);
  CompareButton = gtk_dialog_add_button(GTK_DIALOG(d), "Compare with current", kCompare);
  Named(CompareButton, "CompareButton", "Compare with current");
  gtk_widget_set_tooltip_text(CompareButton,
                              "Show the text of the selected version beside the page's text now, "
                              "with the changed words marked");
  RestoreButton = gtk_dialog_add_button(GTK_DIALOG(d), "Restore", kRestore);
  CloseButton = gtk_dialog_add_button(GTK_DIALOG(d), "Close", kClose);
  Named(PreviewButton, "PreviewButton", "Preview");
  Named(RestoreButton, "RestoreButton", "Restore");
  Named(CloseButton, "CloseButton", "Close");
  gtk_widget_set_tooltip_text(PreviewButton, "Show the selected version in a preview window");
  gtk_widget_set_tooltip_text(RestoreButton,
                              "Put the selected version back on the website; the page as it is "
                              "now is kept as an earlier version");
  // Every connection goes through signals_, so the destructor can disconnect all of them before
  // the widgets go away.
  signals_.Connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(List)), "changed",
                   G_CALLBACK(&EarlierVersionsDialog::OnSelection), this);
  signals_.Connect(List, "row-activated", G_CALLBACK(&EarlierVersionsDialog::OnRowActivated), this);
  signals_.Connect(d, "response", G_CALLBACK(&EarlierVersionsDialog::OnResponse), this);
  signals_.Connect(d, "delete-event", G_CALLBACK(&EarlierVersionsDialog::OnDelete), this);
  // Close is the default response, so pressing Enter with no other default closes the dialog.
  gtk_dialog_set_default_response(GTK_DIALOG(d), kClose);
  // No row is selected yet, so Preview, Compare and Restore start greyed.
  SelectionChanged();
}

EarlierVersionsDialog::~EarlierVersionsDialog() {
  // Disconnecting first means no handler runs on this object while the dialog is being destroyed.
  signals_.DisconnectAll();
  if (preview_) {
    // The preview stays open for the user; it no longer reports here.
    preview_->NavigateComplete = nullptr;
    // Clearing both callbacks leaves the open preview unable to reach this object.
    preview_->Quit = nullptr;
  }
  gtk_widget_destroy(dialog_.get());
}

EarlierVersionsDialog::Result EarlierVersionsDialog::Run() {
  // Only previews from an earlier Run are removed; this run's previews stay on disk until the next
  // one.
  DeleteNumberedFiles(kPreviewPrefix);  // previews of an earlier dialog
  // These are reset so that Run can be called more than once.
  result_ = Result::Closed;
  closeAsked_ = false;
  gtk_widget_show_all(dialog_.get());
  if (!revisions_.empty()) {
    GtkTreePath* first = gtk_tree_path_new_first();
    // Selecting the first row emits "changed", which enables the buttons through SelectionChanged.
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(List)), first);
    gtk_tree_path_free(first);
    gtk_widget_grab_focus(List);
  }
  // Preview and Restore work inside the dialog; Close, or a restore, ends it.
  while (result_ == Result::Closed && !closeAsked_) {
    // Preview, Compare and Restore return to this loop. A successful restore, or one with an
    // unknown outcome, sets result_ and ends the loop. A failed restore leaves result_ as Closed
    // and the dialog open.
    const int response = gtk_dialog_run(GTK_DIALOG(dialog_.get()));
    if (response == kPreview) {
      PreviewSelected();
    } else if (response == kCompare) {
      CompareSelected();
    } else if (response == kRestore) {
      RestoreSelected();
    } else if (!working_) {
      // Any other response, such as Close or a closed window, ends the loop unless a request is
      // under way.
      break;
    }
  }
  // The dialog is only hidden here; the destructor destroys it.
  gtk_widget_hide(dialog_.get());
  return result_;
}

const PageRevision* EarlierVersionsDialog::Selected() const {
  GtkTreeModel* model = nullptr;
  GtkTreeIter row;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(List)), &model,
                                       &row))
    return nullptr;
  int index = -1;
  gtk_tree_model_get(model, &row, kIndexColumn, &index, -1);
  // Returns nullptr when no row is selected or the stored index is outside revisions_.
  if (index < 0 || static_cast<std::size_t>(index) >= revisions_.size()) return nullptr;
  return &revisions_[static_cast<std::size_t>(index)];
}

void EarlierVersionsDialog::SelectionChanged() {
  // working_ greys all three buttons during a request. previewUnavailable_ greys Preview and
  // Compare for the rest of the dialog's life, while Restore stays usable.
  const bool chosen = Selected() != nullptr && !working_;
  gtk_widget_set_sensitive(PreviewButton, chosen && !previewUnavailable_);
  gtk_widget_set_sensitive(CompareButton, chosen && !previewUnavailable_);
  gtk_widget_set_sensitive(RestoreButton, chosen);
}

void EarlierVersionsDialog::Busy(bool busy) {
  working_ = busy;
  GdkWindow* window = gtk_widget_get_window(dialog_.get());
  engine::GObjectPtr<GdkCursor> cursor(
      busy ? gdk_cursor_new_for_display(gtk_widget_get_display(dialog_.get()), GDK_WATCH) : nullptr);
  // There is no GdkWindow before the dialog is realized, so the cursor is skipped then. The window
  // keeps its own reference to the cursor.
  if (window) gdk_window_set_cursor(window, cursor.get());
  // While busy, the Close tooltip tells the user that Close stops the request.
  gtk_widget_set_tooltip_text(CloseButton, busy ? "Stop waiting for the website and close" : nullptr);
  SelectionChanged();
}

void EarlierVersionsDialog::PreviewSelected() {
  const PageRevision* revision = Selected();
  if (!revision || working_ || previewUnavailable_) return;
  const std::string id = revision->id;
  Busy(true);
  const RevisionBytesReply reply = requests_.Fetch(password_, id);
  Busy(false);
  // The user asked to close during the fetch, so no message is shown; Run's loop ends on
  // closeAsked_.
  if (requests_.Stopped()) return;  // the dialog is closing
  // An answer of TooOld means the site script cannot send versions. This is remembered so that no
  // later preview or compare is tried.
  if (reply.answer == RevisionsAnswer::TooOld) {
    previewUnavailable_ = true;
    gtk_widget_set_tooltip_text(PreviewButton,
                                "The site script on this website cannot send earlier versions, "
                                "so they cannot be previewed; they can still be restored.");
    SelectionChanged();
    ShowMessage(Window(), "Preview Not Available",
                "The site script on this website cannot send earlier versions, so they cannot be "
                "previewed here. You can still restore one; ask the website's designer to install "
                "the current site script to preview them.",
                MessageIcon::Information);
    return;
  }
  if (reply.answer != RevisionsAnswer::Listed) {
    ShowMessage(Window(), "Error", RevisionsProblemText(reply.answer, reply.message),
                MessageIcon::CriticalStop);
    return;
  }
  // The version as the browser would read it from the website: its own character set.
  const std::string path = NumberedFileName(kPreviewPrefix);
  // pageAddress_ goes with the copy so that relative links in it resolve on the website.
  if (!WriteEditCopy(path, pageAddress_, DecodePage(reply.bytes, "").text)) {
    ShowMessage(Window(), "Error",
                "The preview could not be written to the temporary folder " + TempFolder() + ".",
                MessageIcon::CriticalStop);
    return;
  }
  // One preview window is opened and then reused for later previews.
  if (!preview_) {
    preview_ = &PreviewWindow::Open();
    // A group of its own: the preview can be scrolled while this dialog holds the main window.
    engine::GObjectPtr<GtkWindowGroup> group(gtk_window_group_new());
    gtk_window_group_add_window(group.get(), preview_->Window());  // the window keeps the group
    std::weak_ptr<bool> token = alive_;
    // The token has expired once the dialog is destroyed, so the callback then leaves the member
    // alone.
    preview_->Quit = [this, token] {
      if (!token.expired()) preview_ = nullptr;
    };
  }
  // loaded lives on this stack frame. The callback that sets it is cleared below, before the
  // function returns, unless the preview was closed.
  bool loaded = false;
  std::weak_ptr<bool> token = alive_;
  preview_->NavigateComplete = [&loaded, token](const FramePath& frame, const std::string&) {
    // Only the top frame's load (an empty frame path) counts.
    if (!token.expired() && frame.empty()) loaded = true;
  };
  preview_->Navigate(CopyAddressOf(path));
  // Waits until the top frame has loaded or the user has closed the preview, for at most 15
  // seconds. On a timeout, the preview is still brought to the front.
  engine::WaitUntil([&] { return loaded || !preview_; }, kPreviewLoadWait);
  if (!preview_) return;
  preview_->NavigateComplete = nullptr;
  ShowPreviewInFront(*revision);
}

void EarlierVersionsDialog::RestoreSelected() {
  const PageRevision* revision = Selected();
  if (!revision || working_) return;
  const PageRevision chosen = *revision;
  // The question and the MayRestore hook both come before Busy, so a refusal sends nothing to the
  // website.
  if (!ConfirmRestore(chosen)) return;
  if (MayRestore && !MayRestore()) return;
  Busy(true);
  const RestoreReply reply = requests_.Restore(password_, chosen.id);
  Busy(false);
  if (reply.answer == RevisionsAnswer::Listed) {
    ShowRestored(chosen);
    result_ = Result::Restored;
    return;
  }
  // The user stopped the request before any answer came, so the restore may still have happened.
  // This case must be tested before the plain Unreadable case to get its own message.
  if (reply.answer == RevisionsAnswer::Unreadable && requests_.Stopped()) {
    ShowMessage(Window(), "Earlier Versions",
                "The restore was stopped before the website answered, so the version may or may "
                "not have been restored. Pagequill reloads the page to show what the website "
                "holds now.",
                MessageIcon::Information);
    result_ = Result::Unknown;
    return;
  }
  // No readable answer arrived, so the outcome is unknown; Unknown makes the caller reload the
  // page.
  if (reply.answer == RevisionsAnswer::Unreadable) {
    ShowMessage(Window(), "Earlier Versions",
                "The website did not answer in time, so the version may or may not have been "
                "restored. Pagequill reloads the page to show what the website holds now.",
                MessageIcon::Information);
    result_ = Result::Unknown;
    return;
  }
  // For any other answer, result_ stays Closed and the dialog stays open.
  ShowMessage(Window(), "Error", RevisionsProblemText(reply.answer, reply.message),
              MessageIcon::CriticalStop);
}

void EarlierVersionsDialog::OnResponse(GtkDialog*, int response, gpointer data) {
  auto* self = static_cast<EarlierVersionsDialog*>(data);
  // This only acts for Close or a closed window while a request is under way; at other times the
  // response is left to Run's loop.
  if (!self->working_ || (response != kClose && response != GTK_RESPONSE_DELETE_EVENT)) return;
  self->closeAsked_ = true;
  // Stop ends the pending request, and closeAsked_ makes Run's loop exit once the handler that
  // started the request returns.
  self->requests_.Stop();
}

gboolean EarlierVersionsDialog::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<EarlierVersionsDialog*>(data);
  if (!self->working_) return FALSE;  // gtk_dialog_run answers it
  self->closeAsked_ = true;
  self->requests_.Stop();
  // Returning TRUE stops GTK from destroying the window while the request is still under way.
  return TRUE;  // the dialog closes once the request has ended
}

void EarlierVersionsDialog::OnSelection(GtkTreeSelection*, gpointer data) {
  static_cast<EarlierVersionsDialog*>(data)->SelectionChanged();
}
void EarlierVersionsDialog::OnRowActivated(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*,
                                           gpointer data) {
  // Double-clicking a row, or pressing Enter on it, previews that row.
  static_cast<EarlierVersionsDialog*>(data)->PreviewSelected();
}

}  // namespace pq
