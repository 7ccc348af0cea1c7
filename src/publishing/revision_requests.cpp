/*
 * Sends the list, fetch and restore requests about one page's earlier versions to the site script.
 * Each public request goes through Ask, which first fetches a pass key, then takes the top key of
 * its sequence, then posts the fields built with that key, plus the device token, to the site
 * script base. The reply is then parsed and any refusal is logged. Ask resets stopped_, and the
 * stop callback passed to both the fetcher and the poster reads it, so Stop from the dialog cuts
 * the request short.
 */
#include "publishing/revision_requests.h"

#include <glib.h>

#include "pageprep/time_stamp.h"
#include "publishing/device_token.h"
#include "publishing/pass_key.h"
#include "publishing/site_check.h"

namespace pq {

RevisionRequests::RevisionRequests(std::string siteRoot, std::string file, StoppableFetcher fetch,
                                   FormPoster post)
    : siteRoot_(std::move(siteRoot)),
      file_(std::move(file)),
      fetch_(std::move(fetch)),
      post_(std::move(post)) {}

namespace {

// The site script's own refusals are logged; the dialog says them to the user.
template <typename Reply>
Reply Logged(Reply reply, const char* request, const std::string& file) {
  // Only Refused replies are logged; the other answers carry no message from the script.
  if (reply.answer == RevisionsAnswer::Refused)
    g_debug("the site script refused the %s for %s: %s", request, file.c_str(), reply.message.c_str());
  return reply;
}

}  // namespace

bool RevisionRequests::Ask(const std::function<FormFields(int passKey)>& fields,
                           std::string& reply, RevisionsAnswer& answer, std::string& error) {
  // Reset at every request, so Stopped reports on the latest one only.
  stopped_ = false;
  const std::function<bool()> stop = [this] { return stopped_; };
  const PassKey key = GetPassKey(siteRoot_, [&](const std::string& url) { return fetch_(url, stop); },
                                 MakeTimeStamp(), device_);
  // A stop during the key request ends as Unreadable with no error text, whatever GetPassKey
  // returned.
  if (stopped_) {
    answer = RevisionsAnswer::Unreadable;
    return false;
  }
  // Without a key the sequence stays default, and only key.error is reported.
  const PassKeySequence keys = key.ok ? PassKeysFor(key.key, false, 0) : PassKeySequence{};
  if (!key.ok || !keys.ok) {
    answer = RevisionsAnswer::Refused;
    // Reports the step that failed first: the key request's error, and otherwise the sequence's.
    error = key.ok ? keys.error : key.error;
    return false;
  }
  PostedReply posted = post_(SiteScriptBase(siteRoot_), WithDeviceToken(fields(keys.top), device_), stop);
  // A problem is the program's own refusal (a certificate, a redirect); it is reported as Refused
  // with that sentence.
  if (!posted.problem.empty()) {
    answer = RevisionsAnswer::Refused;
    error = posted.problem;
    return false;
  }
  // No reply at all, including one cut off by Stop, is Unreadable with no error text;
  // RevisionsProblemText then gives the connection advice.
  if (!posted.answered) {
    answer = RevisionsAnswer::Unreadable;
    return false;
  }
  // A reply with any HTTP status gets here; its raw bytes go to the caller's parser.
  reply = std::move(posted.bytes);
  return true;
}

RevisionsReply RevisionRequests::List(const std::string& password) {
  RevisionsReply r;
  std::string reply;
  // On failure r already holds the answer and message that Ask set.
  if (!Ask([&](int k) { return RevisionsRequest(file_, k, password); }, reply, r.answer, r.message))
    return r;
  return Logged(ParseRevisionsReply(reply), "list of earlier versions", file_);
}

RevisionBytesReply RevisionRequests::Fetch(const std::string& password, const std::string& id) {
  RevisionBytesReply r;
  std::string reply;
  if (!Ask([&](int k) { return FetchRevisionRequest(file_, id, k, password); }, reply, r.answer,
           r.message))
    return r;
  return Logged(ParseRevisionBytesReply(reply), "earlier version", file_);
}

RestoreReply RevisionRequests::Restore(const std::string& password, const std::string& id) {
  RestoreReply r;
  std::string reply;
  if (!Ask([&](int k) { return RestoreRequest(file_, id, k, password); }, reply, r.answer,
           r.message))
    return r;
  return Logged(ParseRestoreReply(reply), "restore", file_);
}

std::string RevisionsProblemText(RevisionsAnswer answer, const std::string& message) {
  switch (answer) {
    case RevisionsAnswer::Listed:
      return "";
    case RevisionsAnswer::Refused:
      // The message is shown as given, whether it is the script's refusal or the program's own
      // sentence.
      return message;
    case RevisionsAnswer::TooOld:
      return "The site script on this website is too old to keep earlier versions of pages. "
             "Ask the website's designer to install the current site script.";
    case RevisionsAnswer::Unreadable:
      break;
  }
  // Unreadable, and any value outside the enum, end up with the connection advice.
  return "The website did not answer as its site script does. Please check your Internet "
         "connection and try again.";
}

}  // namespace pq
