/*
 * Builds a modal, resizable dialog that shows an earlier version's text and the page's current
 * text in two equal columns. Side makes each column, a bold heading over a read-only wrapping text
 * view, and hands the view back through its out-parameter. Fill then writes the same list of word
 * runs into both views: each view keeps the unchanged runs and only its own kind of change, which
 * it marks. Run passes the dialog and its Close button to RunModal, and the destructor destroys
 * the dialog.
 */
#include "publishing/widgets/version_compare_window.h"

#include "publishing/widgets/modal_dialog.h"

namespace pq {

namespace {

// One side: its heading over a read-only text view that wraps.
GtkWidget* Side(const std::string& heading, GtkWidget** view) {
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* label = gtk_label_new(nullptr);
  // The heading is escaped, so a caption holding < or & shows as text instead of breaking the bold
  // markup; the returned string is freed right after use.
  gchar* markup = g_markup_printf_escaped("<b>%s</b>", heading.c_str());
  gtk_label_set_markup(GTK_LABEL(label), markup);
  g_free(markup);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  *view = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(*view), FALSE);
  gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(*view), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(*view), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(*view), 6);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(*view), 6);
  // The view carries the heading as its accessible name, because the label above it is a separate
  // widget.
  atk_object_set_name(gtk_widget_get_accessible(*view), heading.c_str());
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  // Horizontal scrolling is off because the text wraps; a vertical bar appears only when the text
  // is too long.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(scroller), *view);
  gtk_box_pack_start(GTK_BOX(column), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), scroller, TRUE, TRUE, 0);
  return column;
}

// Fills one side with the runs it has: the same words plain, its own changes marked.
void Fill(GtkWidget* view, const std::vector<WordRun>& runs, WordRun::Kind own) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  const bool removed = own == WordRun::Kind::kRemoved;
  // The tag is created by name in this view's buffer, so Fill runs once per view. Removed words
  // get red, bold and struck through; added words get green and bold.
  GtkTextTag* mark = gtk_text_buffer_create_tag(
      buffer, "changed", "background", removed ? "#f8c8c8" : "#c8f0c8", "weight", PANGO_WEIGHT_BOLD,
      "strikethrough", removed ? TRUE : FALSE, nullptr);
  GtkTextIter end;
  bool first = true;
  for (const WordRun& run : runs) {
    // Runs of the other side's kind are skipped. For Same "a", Removed "b", Added "c", the left
    // view shows "a b" with b marked, and the right view shows "a c" with c marked.
    if (run.kind != WordRun::Kind::kSame && run.kind != own) continue;
    gtk_text_buffer_get_end_iter(buffer, &end);
    // A single space goes between runs, never before the first one.
    if (!first) gtk_text_buffer_insert(buffer, &end, " ", 1);
    first = false;
    gtk_text_buffer_get_end_iter(buffer, &end);
    if (run.kind == own)
      gtk_text_buffer_insert_with_tags(buffer, &end, run.text.c_str(), -1, mark, nullptr);
    else
      gtk_text_buffer_insert(buffer, &end, run.text.c_str(), -1);
  }
}

}  // namespace

VersionCompareWindow::VersionCompareWindow(GtkWindow* parent, const std::string& versionCaption,
                                           const std::vector<WordRun>& runs)
    : dialog_(engine::GObjectPtr<GtkWidget>::Sink(gtk_dialog_new())) {
  GtkWidget* d = dialog_.get();
  gtk_window_set_title(GTK_WINDOW(d), ("Compare " + versionCaption + " with Current").c_str());
  gtk_widget_set_name(d, "CompareVersions");
  MakeModal(GTK_WINDOW(d), parent);
  gtk_window_set_resizable(GTK_WINDOW(d), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(d), 820, 520);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(GTK_BOX(area), 10);
  GtkWidget* note = gtk_label_new(
      "The text of the page, word by word. Words marked on the left are gone from the page now; "
      "words marked on the right are new.");
  gtk_label_set_xalign(GTK_LABEL(note), 0);
  gtk_label_set_line_wrap(GTK_LABEL(note), TRUE);
  GtkWidget* sides = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  // Equal widths keep the two texts aligned side by side.
  gtk_box_set_homogeneous(GTK_BOX(sides), TRUE);
  // Side fills EarlierText and CurrentText here, so the Fill calls below must come after these
  // lines.
  gtk_box_pack_start(GTK_BOX(sides), Side(versionCaption, &EarlierText), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(sides), Side("The page now", &CurrentText), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(area), note, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), sides, TRUE, TRUE, 0);
  Fill(EarlierText, runs, WordRun::Kind::kRemoved);
  Fill(CurrentText, runs, WordRun::Kind::kAdded);
  GtkWidget* close = gtk_dialog_add_button(GTK_DIALOG(d), "Close", GTK_RESPONSE_CLOSE);
  gtk_widget_set_name(close, "CloseButton");
  // Close is the default response, so Enter ends the dialog.
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_CLOSE);
}

VersionCompareWindow::~VersionCompareWindow() { gtk_widget_destroy(dialog_.get()); }

void VersionCompareWindow::Run() {
  RunModal(dialog_.get(), gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog_.get()), GTK_RESPONSE_CLOSE));
}

}  // namespace pq
