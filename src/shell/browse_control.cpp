#include "shell/browse_control.h"

#include "core/browser_commands.h"
#include "text/page_decoding.h"
#include "pageprep/frame_sources.h"
#include "pageprep/frames.h"
#include "pageprep/prepared_page.h"
#include "pageprep/temp_files.h"
#include "pageprep/url_ops.h"
#include "text/text_util.h"
#include "shell/typed_address.h"

namespace pq {

BrowseControl::BrowseControl(BrowsePaneBrowser& browser, StatusBar& status, WindowState& window,
                             FrameTable& frames, Fetcher fetch)
    : browser_(browser), status_(status), window_(window), frames_(frames), fetch_(std::move(fetch)) {}

namespace {
// A scheme with an empty host: the engine would read the first path segment as the host.
bool HasEmptyHost(const std::string& url) { return url.find("http:///") != std::string::npos; }

// The set the engine must be told to read a page in: UTF-16 without a byte-order mark, which it
// cannot recognise, when the page was read so (a declared page is read as declared). "" for
// every other page (UTF-32 it cannot read at all).
std::string EngineCharsetFor(std::string_view bytes, std::string_view readAs) {
  if (!CharsetFromByteOrderMark(bytes).empty()) return "";
  return readAs == "utf-16le" || readAs == "utf-16be" ? AsciiUpper(readAs) : "";
}
}  // namespace

void BrowseControl::Navigate(const std::string& typed) {
  // Blanks around an address would end up in its host name.
  const std::string address = TrimBlanks(typed);
  if (address.empty() || HasEmptyHost(address)) return;
  browser_.Navigate(address);
}

void BrowseControl::SetStatusText(const std::string& statusText, int percentage, int maxPerc) {
  if (window_.PublishShowing) return;
  status_.SetText(statusText, percentage, maxPerc);
}

void BrowseControl::GoHome() {
  stopped_ = false;
  browser_.GoHome();
}
void BrowseControl::GoBack() {
  stopped_ = false;
  browser_.GoBack();
}
void BrowseControl::GoForward() {
  stopped_ = false;
  browser_.GoForward();
}
void BrowseControl::refresh() { browser_.Refresh(); }

void BrowseControl::StopBrowser() {
  browser_.Stop();
  stopped_ = true;
  // The stopped page never completes, so the next page's address must reach the address box.
  addressShown_ = false;
}

void BrowseControl::ShowAddress(const std::string& url) {
  if (addressShown_) return;
  addressShown_ = true;
  if (UpdateAddressBar) UpdateAddressBar(url);
}

void BrowseControl::OnBeforeNavigate(const std::string& url, bool topLevel, bool& cancel) {
  if (HasEmptyHost(url)) {
    cancel = true;
    return;
  }
  // The page coming again to be read in its character set is no new page to leave for. A frame
  // of a prepared page navigating (a link in a frameset, one aimed at the whole window included)
  // prepares the page again over the edit pane, so it is asked about like a page of its own;
  // the frames of a page still loading are that page's own.
  const bool leaving = topLevel ? url != charsetReload_ : !Record.busy;
  if (leaving && MayLeavePage && !MayLeavePage()) {
    cancel = true;
    return;
  }
  if (topLevel) {
    ShowAddress(url);
    ++navigation_;
  }
  askedToLeave_ = topLevel || leaving;
  stopped_ = false;
  Record.busy = true;
  SetStatusText("Loading page", 10, 50);
  if (StartedNavigation) StartedNavigation();
}

void BrowseControl::OnTopNavigationStarted(const std::string& url) {
  // The engine's own word that the main document navigates: a link of a frameset page that
  // loads the whole window may have looked like a frame's navigation before it started.
  ++navigation_;
  ShowAddress(url);
}

constexpr std::size_t kEarlyCopyMinBytes = 128 * 1024;

namespace {
// A frameset page shows nothing of its own: loaded early, its frames held back, it competes with
// the browse pane for nothing, and its frames then load into a document that is ready. A false
// match (the word in a comment) only loads a page early.
bool LooksLikeFrameset(std::string_view html) {
  return AsciiLower(html).find("<frameset") != std::string::npos;
}
}  // namespace

// Where the source is known as soon as the page's answer arrives, the edit copy is written and
// loaded while the browse pane still loads the page: a large page is loaded by both panes at once.
// The preparation on completion then takes the answers fetched here rather than fetching again.
void BrowseControl::OnTopCommitted(const std::string& url) {
  const unsigned navigation = navigation_;
  if (earlyFor_ == navigation || preparedFor_ == navigation) return;
  earlyFor_ = navigation;
  DropEarlyFrameCopies();  // of a page left before it completed
  const bool asked = askedToLeave_;
  askedToLeave_ = false;
  const bool web = !SiteRootOf(url).empty();
  if (!asked || !web || !EarlyEditCopy || window_.PublishShowing || stopped_) return;
  std::map<std::string, FetchedPage> fetched;
  const Fetcher keeping = KeepingInto(fetched);
  FetchedPage source = keeping(url);
  const auto overtaken = [&] {
    return navigation_ != navigation || preparedFor_ == navigation || stopped_ || window_.PublishShowing ||
           !browser_.Busy();
  };
  if (overtaken() || !NotEditableReason(source).empty() || TrimWhitespace(source.text).empty()) return;
  const auto keep = [&] {
    keptFor_ = navigation;
    kept_ = std::move(fetched);
  };
  // A small page loads in a moment once the browse pane has it; loaded early, it would only
  // compete with the browse pane for the site's answers (its pictures) rather than take them
  // from the cache. Its source still serves the completion.
  const bool frameset = LooksLikeFrameset(source.text);
  if (source.bytes.size() < kEarlyCopyMinBytes && !frameset) {
    keep();
    return;
  }
  const PreparedPage page = PreparePage(std::move(source), url, FullPathOf(url, keeping));
  if (overtaken()) return;
  keep();
  if (!WriteEditCopy(TempFolder() + kEditCopyName, url, page.edit.html)) return;
  if (frameset) framesetEarlyFor_ = navigation;
  EarlyEditCopy();
  if (!frameset) return;
  // Its frames are fetched and copied now, each loaded into the edit pane's frameset as soon as
  // that has completed, rather than once the browse pane's frames complete.
  const std::vector<std::string> sources = FrameSourcesOf(page.source.text, url);
  std::vector<std::pair<FramePath, std::string>> frames;
  for (std::size_t i = 0; i < sources.size(); ++i) frames.push_back({{static_cast<int>(i)}, sources[i]});
  Prefetch(frames);
}

void BrowseControl::OnFrameComplete(const FramePath& frame, const std::string& url) {
  Prefetch({{frame, url}});
}

// The source of a frame known while its page still loads is fetched now, beside the load of the
// frames, for the page's preparation to take. One fetch at a time: a fetch waits in a nested
// main loop, where the next frames complete, and fetches nested in each other would hold every
// connection the session allows to the site.
void BrowseControl::Prefetch(const std::vector<std::pair<FramePath, std::string>>& frames) {
  const unsigned navigation = navigation_;
  const auto wanted = [this, navigation] {
    return keptFor_ == navigation && navigation_ == navigation && preparedFor_ != navigation && !stopped_ &&
           !window_.PublishShowing;
  };
  if (!wanted() || !browser_.Busy()) return;
  for (const auto& frame : frames)
    if (!SiteRootOf(frame.second).empty()) prefetch_.push_back(frame);
  if (prefetching_) return;  // the fetch under way takes them next
  prefetching_ = true;
  while (!prefetch_.empty() && wanted()) {
    const auto [path, next] = std::move(prefetch_.front());
    prefetch_.pop_front();
    if (kept_.count(next)) continue;
    std::map<std::string, FetchedPage> fetched;
    const Fetcher keeping = KeepingInto(fetched);
    keeping(next);
    if (wanted()) FullPathOf(next, keeping);
    // Kept only while the preparation has not begun: it may have taken or cleared the answers.
    if (!wanted()) break;
    WriteEarlyFrameCopy(path, next, fetched);
    kept_.merge(fetched);
  }
  prefetch_.clear();
  prefetching_ = false;
}

// A frame of the frameset loaded early: its copy is written from the answers just fetched, for
// the edit pane to load beside the browse pane. Only the frameset's own frames, whose places
// in the copy loaded early are known; a frame whose page is an error or empty waits for the
// preparation.
void BrowseControl::WriteEarlyFrameCopy(const FramePath& frame, const std::string& url,
                                        const std::map<std::string, FetchedPage>& fetched) {
  if (framesetEarlyFor_ != navigation_ || frame.size() != 1 || !EarlyFrameCopied) return;
  const auto source = fetched.find(url);
  if (source == fetched.end() || !NotEditableReason(source->second).empty() ||
      TrimWhitespace(source->second.text).empty())
    return;
  const Fetcher answered = [&](const std::string& u) {
    const auto it = fetched.find(u);
    return it == fetched.end() ? FetchedPage() : it->second;
  };
  DocumentSnapshot document;
  document.location = url;
  const FrameCopy copy = FetchFrameCopy(document, answered);
  if (!copy.readable) return;
  const std::string file = WriteFrameCopyFile(copy, kFrameEarlyPrefix);
  earlyFrames_.push_back({copy.href, copy.entry.EditHTML(), file});
  EarlyFrameCopied(frame, file);
}

void BrowseControl::DropEarlyFrameCopies() {
  for (const EarlyFrameCopy& early : earlyFrames_) DeleteFileQuietly(early.file);
  earlyFrames_.clear();
}

Fetcher BrowseControl::KeepingInto(std::map<std::string, FetchedPage>& answers) const {
  return [this, &answers](const std::string& u) {
    FetchedPage page = fetch_(u);
    answers[u] = page;
    return page;
  };
}

FetchedPage BrowseControl::FetchKept(const std::string& url) {
  if (keptFor_ == navigation_) {
    auto it = kept_.find(url);
    if (it != kept_.end()) {
      FetchedPage page = std::move(it->second);
      kept_.erase(it);
      return page;
    }
  }
  return fetch_(url);
}

void BrowseControl::OnCommandStateChange(int command, bool enabled) {
  if (command == kCommandForward && ForwardEnable) ForwardEnable(enabled);
  if (command == kCommandBack && BackEnable) BackEnable(enabled);
}

void BrowseControl::OnNewWindow(bool& cancel) { cancel = true; }

void BrowseControl::OnDownloadComplete() {
  if (window_.PublishState == "publishing") window_.PublishState = "";
}

void BrowseControl::OnDocumentComplete(bool topLevel) {
  if (window_.PublishShowing || stopped_) return;
  const std::string location = browser_.LocationURL();
  if (location.empty()) return;
  // A frame that finished on its own (the page itself stays) changes what the page shows, so
  // the whole page is prepared again; frames finishing while the page loads are left to the
  // page's own completion, which comes after theirs.
  if (!topLevel && (location != Record.WebURL || browser_.Busy())) return;
  auto document = browser_.TopDocument();
  if (!document) return;

  const unsigned navigation = navigation_;
  if (topLevel) preparedFor_ = navigation;
  EditCopyProgress progress;
  progress.Starting = [this] {
    window_.EditTabPreparing = true;
    if (ButtonsDisable) ButtonsDisable();
    SetStatusText("Preparing edit tab", 50, 65);
  };
  progress.SourceMarked = [this] { SetStatusText("Preparing edit tab", 70, 95); };
  progress.NotEditable = [this](const std::string& why) { notEditable_ = why; };
  progress.Abandoned = [this, navigation] { return stopped_ || navigation_ != navigation; };

  const Fetcher fetch = [this](const std::string& url) { return FetchKept(url); };
  const EditCopyOutcome outcome =
      PrepareEditCopy(document, Record, frames_, window_.StartPageUrl, fetch, progress, &earlyFrames_);
  kept_.clear();
  DropEarlyFrameCopies();  // those not taken over
  switch (outcome) {
    case EditCopyOutcome::PageCantBeDisplayed:
      addressShown_ = false;
      if (PageCantBeDisplayed) PageCantBeDisplayed();
      break;
    case EditCopyOutcome::Prepared:
      addressShown_ = false;
      if (ReloadInItsCharset()) break;  // the page comes again, readable, and is prepared then
      if (NavigationComplete) NavigationComplete();
      break;
    case EditCopyOutcome::NotWritten:
      // No edit copy to load: the page ends as one that cannot be displayed, so the Edit tab
      // stays disabled and the navigation buttons work again.
      window_.EditTabPreparing = false;
      addressShown_ = false;
      if (ButtonsEnable) ButtonsEnable();
      if (PageCantBeDisplayed) PageCantBeDisplayed();
      SetStatusText("This page cannot be edited: Pagequill could not write its copy in any "
                    "temporary folder (tried " + TempFoldersTried() + ")", 100, 100);
      break;
    case EditCopyOutcome::NotOnWebsite:
      // The browse pane shows the server's error page; the Edit tab stays grey, and the status
      // line has said why.
      window_.EditTabPreparing = false;
      addressShown_ = false;
      if (ButtonsEnable) ButtonsEnable();
      SetStatusText(notEditable_, 100, 100);
      break;
    case EditCopyOutcome::Abandoned:
      // Stopped by the user: no edit copy will come, so the navigation buttons work again.
      if (stopped_) window_.EditTabPreparing = false;
      break;
    case EditCopyOutcome::Ignored:
      break;
  }
}

// A page in UTF-16 without a byte-order mark is shown as garbage by the engine: it is loaded
// again, read as its bytes show. Once for each time the page is prepared, whatever the engine
// makes of it, so that it can never load the page over and over.
bool BrowseControl::ReloadInItsCharset() {
  const std::string wanted = EngineCharsetFor(Record.page.source.bytes, Record.page.source.charset);
  const bool again = charsetReload_ == Record.WebURL;
  charsetReload_.clear();
  if (wanted.empty() || again || AsciiUpper(browser_.DocumentCharset()) == wanted) return false;
  charsetReload_ = Record.WebURL;
  // Like any navigation: nothing is being prepared until the page comes again.
  window_.EditTabPreparing = false;
  if (ButtonsEnable) ButtonsEnable();
  browser_.ReloadReadingUndeclaredAs(wanted);
  return true;
}

}  // namespace pq
