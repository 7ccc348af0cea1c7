/*
 * Gets a pass key from a site script and turns it into the keys one publication uses. GetPassKey
 * builds the passkey request, adds a valid device token, fetches it and parses the reply. On
 * failure it chooses one error for the user, in priority order: the transport problem, the
 * script's own words, an HTTP error status, an empty reply, then a general invalid-key message.
 * PassKeysFor numbers the top page and the frames one after another from K and refuses a sequence
 * that would pass the signed 16-bit maximum.
 */
#include "publishing/pass_key.h"

#include <glib.h>

#include <limits>

#include "publishing/device_token.h"
#include "publishing/site_check.h"
#include "publishing/site_replies.h"

namespace pq {

namespace {

// The site script's own words in a refusal of a key ("@@Too many pass keys ...@@"): a field
// with letters where the key would be; "" for anything else.
std::string ScriptMessage(std::string_view reply) {
  // Field 2 must exist too, so only text between markers counts. One letter is enough to make
  // field 1 a message, so a numeric key is never taken for one.
  const auto field = ReplyField(reply, 1);
  if (!field || !ReplyField(reply, 2)) return "";
  for (const char c : *field)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return std::string(*field);
  return "";
}

}  // namespace

PassKey GetPassKey(std::string_view siteRoot, const Fetcher& fetch, std::string_view stamp,
                   std::string_view device) {
  std::string address = SiteScriptAddress(siteRoot, "passkey", stamp);
  // The token goes on only when there is an address to add it to and the token is well formed.
  if (!address.empty() && IsDeviceToken(device)) address += "&device=" + std::string(device);
  const FetchedPage answer = fetch(address);
  const std::string& reply = answer.text;
  const PassKeyReply parsed = ParsePassKeyReply(reply);
  if (!parsed.ok) {
    PassKey r;
    const std::string said = ScriptMessage(reply);
    g_debug("no pass key from the site script of %.*s (HTTP %d): %s", static_cast<int>(siteRoot.size()),
            siteRoot.data(), static_cast<int>(answer.status), said.empty() ? "no message" : said.c_str());
    // The first matching case wins: a fetch problem outranks the script's message, which outranks
    // an HTTP status other than 0 or 200, which outranks an empty reply.
    r.error = !answer.problem.empty() ? answer.problem + " Nothing was published."
              : !said.empty()
                  ? "The website did not hand out a pass key, so nothing was published. It "
                    "said: " + said
              : answer.status != 0 && answer.status != 200
                  ? "The website answered the request for a pass key with an error (HTTP " +
                        std::to_string(answer.status) +
                        "), so nothing was published. Please try again; if this keeps "
                        "happening, ask your website designer to check the Pagequill script "
                        "on the website."
              : reply.empty()
                  ? "The website did not answer when asked for a pass key, so nothing was "
                    "published. Please check your Internet connection and try again."
                  : "The website did not hand out a valid pass key, so nothing was published. "
                    "Please try again; if this keeps happening, ask your website designer to "
                    "check the Pagequill script on the website.";
    return r;
  }
  return {true, parsed.key, {}};
}

PassKeySequence PassKeysFor(int k, bool hasFrames, int framesSent) {
  PassKeySequence s;
  // Example: k = 100 with frames and 2 frames sent gives top 101 and frames 102 and 103; the
  // counter steps past 101 even when the top page is not among the posts.
  s.top = k + 1;
  int next = k + 2;
  if (hasFrames)
    for (int i = 0; i < framesSent; ++i) s.frames.push_back(next++);
  // Keys only rise, so checking the last one is enough: k = 32766 gives top 32767, which passes
  // alone but fails with one frame (32768).
  const int last = s.frames.empty() ? s.top : s.frames.back();
  if (last > std::numeric_limits<std::int16_t>::max()) {
    // On failure the frame keys are dropped and ok stays false; top keeps its value but must not
    // be used.
    s.frames.clear();
    s.error = "The website handed out a pass key too large for this publication, so nothing "
              "was published. Please try again.";
    return s;
  }
  s.ok = true;
  return s;
}

}  // namespace pq
