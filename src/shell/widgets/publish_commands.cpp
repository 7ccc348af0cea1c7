// The Preview and Publish commands of the toolbar and the end of a publication.
#include "shell/widgets/main_form_window.h"

#include <gtk/gtk.h>

#include "engine/clipboard.h"
#include "engine/form_post.h"
#include "engine/http_fetch.h"
#include "engine/source_id.h"
#include "pageprep/markers.h"
#include "pageprep/url_ops.h"
#include "publishing/earlier_versions.h"
#include "publishing/md5.h"
#include "publishing/revision_requests.h"
#include "publishing/publish_documents.h"
#include "publishing/publish_host.h"
#include "publishing/remembered_password.h"
#include "editor/widgets/edit_pane_documents.h"
#include "publishing/widgets/earlier_versions_dialog.h"
#include "publishing/widgets/message_box.h"
#include "publishing/widgets/password_form.h"
#include "publishing/widgets/preview_form.h"
#include "publishing/widgets/preview_window.h"
#include "publishing/widgets/problems_dialog.h"
#include "publishing/widgets/publish_complete_dialog.h"
#include "publishing/widgets/publish_form.h"

namespace pq {

namespace {

// The title of both messages that PutCarriedEditsBack can show.
constexpr const char* kReloadedTitle = "Page Reloaded";

// How long the browse pane's reload may take before the Publish form stops waiting for it.
constexpr guint kReloadPollMs = 100;

// What the publishing forms read of the main window, its panes and the site check.
class MainWindowPublishing : public PublishHost {
 public:
  // Routes the PublishHost calls to the main window, its two panes, the record of unpublished
  // changes and the settings. documents_ reads the edit pane's view and control, and is built once
  // for each host.
  MainWindowPublishing(MainFormWindow& window, Settings& settings, UnpublishedChanges& unpublished)
      : window_(window),
        unpublished_(unpublished),
        settings_(settings),
        documents_(window.EditPaneWidget().View(), window.EditPaneWidget().Control()) {}

  // The page record comes from the browse pane, while the address and site flags come from the
  // edit pane.
  const PageRecord& Record() override { return window_.BrowsePaneWidget().Control().Record; }
  FrameTable& Frames() override { return window_.Frames(); }
  LiveDocuments& Live() override { return documents_; }
  std::string CurrentOrigURL() override { return window_.EditPaneWidget().Control().OrigURL(); }
  bool PasswordEmailAllowed() override { return window_.EditPaneWidget().Site().PasswordEmailAllowed; }
  Settings& UserSettings() override { return settings_; }
  FetchedPage Fetch(const std::string& url, const std::function<bool()>& stop) override {
    return engine::FetchPageUnlessStopped(url, stop);
  }
  void RefreshBrowsePane(std::function<void()> reloaded) override {
    // Everything was stored: reloading the page loses nothing.
    unpublished_.MarkPublished(documents_);
    WindowState& state = window_.State();
    // Poll waits while this is exactly "publishing"; any other value ends the wait.
    state.PublishState = "publishing";
    // A second call before the first reload has ended replaces the stored callback, so only the
    // latest one runs.
    reloaded_ = std::move(reloaded);
    window_.BrowsePaneWidget().Control().refresh();
    // The browse pane empties PublishState when its reload has finished downloading.
    if (!poll_.Active()) poll_.StartTimeout(kReloadPollMs, &MainWindowPublishing::Poll, this);
  }
  void DropCachedCopies(const std::string&) override {
    // The address is ignored: the browse view's whole cache is cleared.
    window_.BrowsePaneWidget().View().ClearCache();
  }
  void ReloadKeepingEdits() override { window_.ReloadKeepingEdits(); }
  void WatchUncertainPost(UncertainPost post) override { window_.WatchUncertainPost(std::move(post)); }
  EarlierPublications* Earlier() override { return &unpublished_.Earlier(); }
  void PublishComplete(const std::vector<std::string>& storedFiles) override {
    window_.PublishComplete(storedFiles);
  }

 private:
  // Runs every kReloadPollMs while PublishState stays "publishing". Once it changes, the timer
  // stops and the stored callback runs once.
  static gboolean Poll(gpointer data) {
    auto* self = static_cast<MainWindowPublishing*>(data);
    if (self->window_.State().PublishState == "publishing") return G_SOURCE_CONTINUE;
    self->poll_.Reset();  // the call below may start it again
    // std::exchange empties reloaded_ before the call, so a callback that calls RefreshBrowsePane
    // again stores its new callback and is not run twice.
    if (self->reloaded_) std::exchange(self->reloaded_, nullptr)();
    return G_SOURCE_REMOVE;
  }

  MainFormWindow& window_;
  UnpublishedChanges& unpublished_;
  Settings& settings_;
  EditPaneDocuments documents_;
  std::function<void()> reloaded_;
  engine::SourceId poll_;
};

}  // namespace

namespace {

// The span being edited is tidied and the watched link checked first; a link whose text was
// emptied stops the command (the edit pane has said why).
bool ReadyToRestore(EditControl& edit) {
  // CheckLink may set ok to false. StripBRs runs first so the link is checked on the tidied span.
  edit.StripBRs();
  bool ok = true;
  edit.CheckLink(ok);
  return ok;
}

}  // namespace

// Nothing is previewed if the edit pane stops the command. The host lives on the stack for as long
// as the Preview form runs.
void MainFormWindow::PreviewCommand() {
  if (!ReadyToRestore(edit_->Control())) return;
  MainWindowPublishing host(*this, settings_, unpublished_);
  Preview form(Window(), host);
  form.Run();
}

void MainFormWindow::PublishCommand() {
  EditPaneLink& edit = *edit_;
  if (!ReadyToRestore(edit.Control())) return;
  Problems& problems = edit.PageProblems();
  // SetUp checks the page against the site and its address. The status bar then shows the site's
  // status when publishing is allowed, and NotEditable when it is not.
  problems.SetUp(edit.Site(), edit.Control().OrigURL());
  edit.Control().SetEditStatusBar(problems.OKtoPublish ? edit.Site().Status : PageStatus::NotEditable);
  // The problems list is shown whenever it has messages, even when publishing is allowed. Only
  // OKtoPublish decides whether to go on.
  if (problems.NumMessages > 0) {
    ProblemsDialog dialog(problems, Window());
    dialog.OpenHelp = [this](const std::string& page) { OpenHelp(page); };
    dialog.Run();
  }
  if (!problems.OKtoPublish) return;
  MainWindowPublishing host(*this, settings_, unpublished_);
  Password form(Window(), host);
  // The browse pane leaves the edit copy alone while the Publish form reloads the page.
  form.PublishStarting = [this](Publish&) { state_.PublishShowing = true; };
  form.Run();
  // Both flags are reset whatever the form's outcome, so MayLeavePage asks again and the browse
  // pane's wait ends.
  state_.PublishShowing = false;
  state_.PublishState.clear();
}

// The command is enabled from three facts: the page has an original address, the site is ready,
// and its root is not marked outdated. The tooltip is stored and the button's look is redrawn with
// it.
void MainFormWindow::UpdateEarlierVersions() {
  const std::string origUrl = edit_->Control().OrigURL();
  const EarlierVersionsCommandState command = EarlierVersionsState(
      !origUrl.empty(), edit_->Site().SiteReady, outdated_.Contains(SiteRootOf(origUrl)));
  gtk_widget_set_sensitive(earlier_, command.enabled);
  earlierTooltip_ = command.tooltip;
  SetEarlierVersionsLook(earlierIconOnly_);
}

void MainFormWindow::EarlierVersionsCommand() {
  const std::string origUrl = edit_->Control().OrigURL();
  const std::string siteRoot = SiteRootOf(origUrl);
  // The page's address is read from the FullPath marker in the browse record's edit HTML. Without
  // a site root or an address, the command does nothing.
  const std::string address = GetMarker(browse_->Control().Record.EditHTML(), "FullPath");
  if (siteRoot.empty() || address.empty()) return;
  // Two transport callbacks: GET requests go through FetchPageUnlessStopped, and POST requests go
  // through SubmitIEformCtrl with kPostTimeout, turned into a PostedReply.
  RevisionRequests requests(
      siteRoot, RelativePathOf(address, siteRoot),
      [](const std::string& url, const std::function<bool()>& stop) {
        return engine::FetchPageUnlessStopped(url, stop);
      },
      [](const std::string& url, const FormFields& fields, const std::function<bool()>& stop) {
        engine::SubmitIEformCtrl submit;
        submit.SetFields(fields);
        engine::PostResult r = submit.Submit(url, engine::kPostTimeout, stop);
        return PostedReply{r.ok, std::move(r.bytes), std::move(r.problem)};
      });
  // The device token remembered for this site root goes with the requests.
  requests.SetDeviceToken(RememberedDeviceToken(settings_, siteRoot).token);

  // The password, as for a publication; the list is the password's proof.
  MainWindowPublishing host(*this, settings_, unpublished_);
  std::string password;
  RevisionsReply listed;
  bool tooOld = false;
  std::string closing;  // why the form closed without a list
  {
    Password form(Window(), host);
    gtk_window_set_title(form.Window(), (std::string(kEarlierVersionsTitle) + " - Password").c_str());
    // Each password typed is tried by listing revisions. Listed accepts it and keeps it, and
    // TooOld closes the form. Refused and Unreadable show the reason, and the form stays open for
    // another try.
    form.SiteRequest = [&](const std::string& typed) {
      listed = requests.List(typed);
      Password::RequestOutcome outcome;
      switch (listed.answer) {
        case RevisionsAnswer::Listed:
          password = typed;
          outcome.accepted = true;
          break;
        case RevisionsAnswer::TooOld:
          tooOld = true;
          outcome.closeForm = true;
          break;
        case RevisionsAnswer::Refused:
        case RevisionsAnswer::Unreadable:
          outcome.error = RevisionsProblemText(listed.answer, listed.message);
          break;
      }
      return outcome;
    };
    // Returns unless the form ended as Published, or the site proved too old. The form's scope
    // ends here, so its window is gone before any message or dialog below.
    if (form.Run() != Password::Result::Published && !tooOld) return;
  }
  // A site too old for the command is remembered and the button disabled through
  // UpdateEarlierVersions before the message, so the user is not asked again.
  if (tooOld) {
    outdated_.Mark(siteRoot);
    UpdateEarlierVersions();
    ShowMessage(Window(), kEarlierVersionsTitle, kTooOldTooltip, MessageIcon::Information);
    return;
  }

  // The list already fetched during the password step moves into the dialog, which uses the same
  // requests and password.
  EarlierVersionsDialog dialog(Window(), requests, password, address, std::move(listed));
  // Restoring reloads the page: changes not yet published are asked about first.
  dialog.MayRestore = [this] { return MayLeavePage(); };
  if (dialog.Run() == EarlierVersionsDialog::Result::Closed) return;
  // After a restore, the cache is dropped so the refresh fetches the restored page. leaveAnswered_
  // lets that one reload through MayLeavePage without asking again, since MayRestore has asked
  // already.
  browse_->View().ClearCache();
  leaveAnswered_ = true;
  browse_->Control().refresh();
}

// Works out which edits differ from what this program last published, puts them on the clipboard
// and reloads. While carried_ is set, MayLeavePage lets the reload through without asking.
void MainFormWindow::ReloadKeepingEdits() {
  EditPaneDocuments documents(edit_->View(), edit_->Control());
  // Counted from what this program published since the page was opened, which the website holds.
  carried_ = CarriedEdits(DocumentsToPublish(browse_->Control().Record, frames_, documents),
                          &unpublished_.Earlier());
  // Until they are back on the page, the clipboard keeps them.
  engine::SetClipboardText(EditsAsText(*carried_));
  browse_->Control().refresh();
}

void MainFormWindow::PutCarriedEditsBack() {
  // carried_ is emptied first, so MayLeavePage asks again from now on, even if putting the edits
  // back fails.
  std::vector<CarriedEdit> edits = std::move(*carried_);
  carried_.reset();
  EditPaneDocuments documents(edit_->View(), edit_->Control());
  const auto fresh = DocumentsToPublish(browse_->Control().Record, frames_, documents);
  // PlanReapply splits the edits into changes it can place and ones it cannot. Any change that
  // SetElementById fails to apply joins the ones left.
  const ReapplyPlan plan = PlanReapply(edits, fresh);
  std::vector<CarriedEdit> left = plan.left;
  for (const auto& change : plan.changes)
    if (!edit_->View().SetElementById(fresh[change.document].path, change.id, "innerHTML",
                                      change.html))
      left.push_back(edits[change.edit]);
  // When everything went back, the clipboard still holds every carried edit from
  // ReloadKeepingEdits.
  if (left.empty()) {
    ShowMessage(Window(), kReloadedTitle,
                "The page now shows what is on the website, with your changes put back. Check "
                "it, then publish again.",
                MessageIcon::Information);
    return;
  }
  // The clipboard now holds only the edits that could not be placed. The same texts are listed
  // with bullets in the message.
  engine::SetClipboardText(EditsAsText(left));
  std::string text =
      "The page now shows what is on the website. These changes of yours could not be put back, "
      "because that text was changed on the website too. They are on the clipboard, so you can "
      "paste them where they belong:\n";
  for (const auto& e : left) text += "\n\u2022 " + e.text;
  ShowMessage(Window(), kReloadedTitle, text, MessageIcon::Information);
}

void MainFormWindow::WatchUncertainPost(UncertainPost post) {
  // The watcher is built once, with a fetch callback and a report callback, and every later post
  // goes to the same watcher.
  if (!postWatcher_)
    postWatcher_ = std::make_unique<PostWatcher>(
        [](const std::string& address, std::chrono::milliseconds bound) -> std::optional<std::string> {
          // The fetch stops once bound has passed. A failure or an HTTP status other than 200
          // gives nullopt, while a status of 0 is taken as success.
          const auto deadline = std::chrono::steady_clock::now() + bound;
          FetchedPage page = engine::FetchPageUnlessStopped(
              address, [deadline] { return std::chrono::steady_clock::now() > deadline; });
          if (page.failed || (page.status && page.status != 200)) return std::nullopt;
          return std::move(page.bytes);
        },
        [this](const UncertainPost& watched) {
          if (state_.PublishShowing) return false;  // told once the publication under way ends
          EarlierPublications& earlier = unpublished_.Earlier();
          const auto it = earlier.find(watched.Address());
          // A post now known to be stored confirms the earlier publication recorded for that
          // address, if there is one.
          if (watched.State() == PostState::Stored && it != earlier.end())
            it->second.Confirm(watched.Posted());
          // Replaced by a later publication of the user's own: that one's outcome was told.
          if (watched.State() == PostState::Replaced && it != earlier.end() && it->second.stored &&
              MD5HexOfBytes(it->second.stored->bytes) == watched.SeenMD5())
            return true;
          // Any other outcome is reported: an information icon when the post was stored, and a
          // critical stop icon otherwise.
          ShowMessage(Window(), "Publishing Result", watched.Report(),
                      watched.State() == PostState::Stored ? MessageIcon::Information
                                                           : MessageIcon::CriticalStop);
          return true;
        });
  postWatcher_->Watch(std::move(post));
}

// The checks run in order, and each of the first four lets the page go without asking.
// leaveAnswered_ is used up by the exchange, so it spares only one leave.
bool MainFormWindow::MayLeavePage(bool closing) {
  if (state_.PublishShowing) return true;  // the Publish form reloads what it has just stored
  if (std::exchange(leaveAnswered_, false)) return true;
  if (carried_) return true;  // the edits travel to the reloaded page
  EditPaneDocuments documents(edit_->View(), edit_->Control());
  if (!unpublished_.Pending(documents)) return true;
  // closing picks the wording for closing the window instead of leaving the page. The answer is
  // whatever AskQuestion returns.
  return AskQuestion(Window(), UnpublishedChanges::kTitle,
                     closing ? UnpublishedChanges::kClosingQuestion : UnpublishedChanges::kQuestion,
                     closing ? UnpublishedChanges::kClose : UnpublishedChanges::kLeave,
                     UnpublishedChanges::kStay);
}

void MainFormWindow::PublishComplete(const std::vector<std::string>& storedFiles) {
  // Links in the completion dialog open the shared preview window, navigate it to the address and
  // show it.
  PublishCompleteFrm dialog(Window(), edit_->Control().OrigURL(), storedFiles, [](const std::string& url) {
    PreviewWindow& window = PreviewWindow::Open();
    window.Navigate(url);
    window.Show();
  });
  dialog.Run();
}

}  // namespace pq
