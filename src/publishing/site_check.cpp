/*
 * Builds site script addresses from a page address and judges whether the page in the edit pane
 * may be edited and published. CheckSite sends the script's "check" request and copies its flags
 * into SiteStatus. It then decides whether the top page is editable from its pqedit flag and its
 * .htm or .html path. Last, it walks the frame table to give a frameset the status Editable,
 * NotEditable or Part.
 */
#include "publishing/site_check.h"

#include <algorithm>

#include "pageprep/markers.h"
#include "pageprep/page_edit_flag.h"
#include "pageprep/site_origin.h"
#include "text/text_util.h"
#include "pageprep/time_stamp.h"
#include "pageprep/url_ops.h"
#include "publishing/site_replies.h"
#include "publishing/site_setup_trouble.h"

namespace pq {

std::string SiteHost(std::string_view pageAddress) {
  const std::string root = SiteRootOf(pageAddress);
  const auto scheme = root.find("://");
  // Needs "://" and an origin that OriginOf accepts; whatever follows "://" in the root is taken
  // as the host, in lower case.
  if (scheme == std::string::npos || !OriginOf(root)) return "";
  return AsciiLower(std::string_view(root).substr(scheme + 3));
}

std::string SiteScriptBase(std::string_view pageAddress) {
  const std::string host = SiteHost(pageAddress);
  if (host.empty()) return "";
  // The scheme comes from the page address itself, so an https page gets an https script address.
  return OriginOf(pageAddress)->scheme + "://" + host + "/pagequill/";
}

std::string SiteScriptAddress(std::string_view pageAddress, std::string_view type,
                              std::string_view stamp) {
  const std::string base = SiteScriptBase(pageAddress);
  if (base.empty()) return "";
  return base + "?type=" + std::string(type) + "&now=" + std::string(stamp);
}

std::string SiteScriptAddress(std::string_view pageAddress, std::string_view type) {
  return SiteScriptAddress(pageAddress, type, MakeTimeStamp());
}

bool PageEditAllowed(std::string_view pqedit, bool editableByDefault) {
  // The match is exact: "N" always forbids, "Y" allows, and any other value follows
  // editableByDefault.
  return (pqedit == "Y" || editableByDefault) && pqedit != "N";
}

namespace {

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

void CheckSite(SiteStatus& status, const EditDocumentFacts& document, FrameTable& frames,
               const Fetcher& fetch) {
  const std::string origUrl = GetMarker(document.outerHTML, "OrigURL");
  const std::string request = SiteScriptAddress(origUrl, "check");
  // With no usable address nothing is fetched and an empty reply is parsed, so every flag stays
  // false.
  const FetchedPage answer = request.empty() ? FetchedPage() : fetch(request);
  const CheckReply reply = ParseCheckReply(answer.text);
  status.Problem = answer.problem;
  status.SiteReady = reply.SiteReady;
  status.LinkTextEditable = reply.LinkTextEditable;
  status.PasswordEmailAllowed = reply.PasswordEmailAllowed;
  status.EditableByDefault = reply.EditableByDefault;
  // Set-up trouble is only worked out when the site is not ready.
  status.SetUpTrouble = reply.SiteReady ? "" : SetUpTrouble(answer.status, answer.text);

  std::string fullPath = GetMarker(document.outerHTML, "FullPath");
  // Without a FullPath marker the path is looked up from the original address through the fetcher,
  // and lowercased so ".HTML" passes the suffix test.
  if (fullPath.empty()) fullPath = AsciiLower(FullPathOf(origUrl, fetch));
  const bool topEditable = PageEditAllowed(PageEditFlag(document.outerHTML), status.EditableByDefault) &&
                           (EndsWith(fullPath, ".htm") || EndsWith(fullPath, ".html"));
  status.TopPageEditable = topEditable;
  PageStatus result = topEditable ? PageStatus::Editable : PageStatus::NotEditable;
  if (document.frameCount > 0) {
    // Starts true when the top page is not editable, so such a frameset is at most Part, even when
    // some frame is editable.
    bool notAllEditable = result == PageStatus::NotEditable;
    // Visits entries 1 to Counter - 1, capped at the table's size; entry 0 is not visited.
    const int last = std::min(frames.Counter, FrameTable::kSize);
    for (int i = 1; i < last; ++i) {
      FrameEntry& entry = frames[i];
      // Entries that are framesets themselves are skipped and change neither result nor
      // notAllEditable.
      if (entry.HasFrames) continue;
      // Only ever clears Editable; an entry that is already false stays false even when pqedit
      // allows it.
      if (!PageEditAllowed(PageEditFlag(entry.EditHTML()), status.EditableByDefault)) entry.Editable = false;
      if (entry.Editable)
        result = PageStatus::Editable;
      else
        notAllEditable = true;
    }
    // For example, an editable top with one uneditable frame gives Part; an uneditable top with no
    // editable frame stays NotEditable.
    if (result == PageStatus::Editable && notAllEditable) result = PageStatus::Part;
  }
  status.Status = result;
}

}  // namespace pq
