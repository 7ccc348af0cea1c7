// The earlier-versions dialog's comparison, its restore question and notice, and its preview
// window brought to the front.
#include "engine/http_fetch.h"
#include "publishing/earlier_versions.h"
#include "publishing/version_compare.h"
#include "publishing/widgets/earlier_versions_dialog.h"
#include "publishing/widgets/message_box.h"
#include "publishing/widgets/preview_window.h"
#include "publishing/widgets/version_compare_window.h"
#include "text/html_text.h"
#include "text/page_decoding.h"

namespace pq {

void EarlierVersionsDialog::CompareSelected() {
  const PageRevision* revision = Selected();
  if (!revision || working_) return;
  const PageRevision chosen = *revision;
  Busy(true);
  const RevisionBytesReply earlier = requests_.Fetch(password_, chosen.id);
  const FetchedPage now = earlier.answer == RevisionsAnswer::Listed ? engine::FetchPage(pageAddress_)
                                                                    : FetchedPage{};
  Busy(false);
  if (earlier.answer != RevisionsAnswer::Listed) {
    ShowMessage(Window(), "Error", RevisionsProblemText(earlier.answer, earlier.message),
                MessageIcon::CriticalStop);
    return;
  }
  if (now.failed || !now.problem.empty() || now.status >= 400) {
    ShowMessage(Window(), "Error",
                "The page as it is now could not be read from the website" +
                    (now.problem.empty() ? std::string(".") : ": " + now.problem),
                MessageIcon::CriticalStop);
    return;
  }
  // The texts the pages show, never their HTML: a changed tag is no changed word.
  const std::string earlierText = HtmlTextContent(DecodePage(earlier.bytes, "").text);
  const std::string currentText = HtmlTextContent(now.text);
  VersionCompareWindow compare(Window(), VersionPreviewTitle(chosen.utcSeconds),
                               CompareWords(earlierText, currentText));
  compare.Run();
}

bool EarlierVersionsDialog::ConfirmRestore(const PageRevision& revision) {
  return AskQuestion(Window(), "Restore Version", RestoreQuestion(revision.utcSeconds), "Restore",
                     "Cancel");
}

void EarlierVersionsDialog::ShowRestored(const PageRevision& revision) {
  ShowMessage(Window(), "Version Restored", RestoredNotice(revision.utcSeconds),
              MessageIcon::Information);
}

void EarlierVersionsDialog::ShowPreviewInFront(const PageRevision& revision) {
  // In front of this dialog, and so of the main window under it; its title says which version.
  gtk_window_set_transient_for(preview_->Window(), Window());
  preview_->SetCaption(VersionPreviewTitle(revision.utcSeconds));
  preview_->Show();
}

}  // namespace pq
