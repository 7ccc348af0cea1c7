/*
 * Turns the answer to the check request into a plain-words explanation of a site script that is
 * installed but not working. SetUpTrouble tries its cases in a fixed order: the script's source
 * sent as text, then a PHP error printed into the page, then an HTTP 5xx status with or without
 * the script's own message, and last the script's refusal in an answer that came through. PhpError
 * pulls the first such error out of the page's HTML.
 */
#include "publishing/site_setup_trouble.h"

#include <algorithm>
#include <utility>

#include "publishing/site_replies.h"
#include "text/text_util.h"

namespace pq {

namespace {

// The first error PHP printed into the page (hosts with display_errors on), without its HTML;
// "" when there is none.
std::string PhpError(std::string_view reply) {
  // Only the first 4096 bytes are searched. Taking the minimum over the four markers keeps the
  // earliest one found, since npos is the largest position.
  const std::string_view head = reply.substr(0, 4096);
  std::size_t at = std::string_view::npos;
  for (const char* kind : {"<b>Parse error</b>", "<b>Fatal error</b>", "PHP Parse error", "PHP Fatal error"})
    at = std::min(at, head.find(kind));
  if (at == std::string_view::npos) return "";
  std::string text;
  bool inTag = false;
  // Up to 600 bytes from the marker are copied with tags left out, and with line breaks and tabs
  // made spaces and runs of spaces kept to one. For example, "<b>Parse error</b>:  syntax\n"
  // becomes "Parse error: syntax ".
  for (const char c : head.substr(at, 600)) {
    if (c == '<') inTag = true;
    const char shown = (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    if (!inTag && !(shown == ' ' && !text.empty() && text.back() == ' ')) text += shown;
    if (c == '>') inTag = false;
  }
  // "&amp;" is decoded last, so "&amp;lt;" becomes "&lt;" and not "<". Each search resumes past
  // the replacement, so a decoded character is not read again.
  for (const auto& [entity, c] : {std::pair<std::string, std::string>{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"},
                                  {"&#039;", "'"}, {"&amp;", "&"}}) {
    for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + c.size()))
      text.replace(at, entity.size(), c);
  }
  return std::string(TrimWhitespace(text).substr(0, 300));
}

}  // namespace

std::string SetUpTrouble(unsigned status, std::string_view reply) {
  if (IsScriptSource(reply)) {
    return "The web server sent the site script's source code instead of running it: PHP is not "
           "enabled for the folder /pagequill/. Enable PHP there (ask your host, or look for a "
           "setting or .htaccess line that turns PHP off for that folder). The source holds no "
           "password, so nothing secret was shown; the password stays in pagequill-config.php.";
  }
  if (const std::string error = PhpError(reply); !error.empty()) {
    return "The site script at /pagequill/ exists but failed (HTTP " + std::to_string(status) +
           ") with a PHP error: \"" + error + "\". Upload index.php again if it was cut short; the web "
           "server's error log says more.";
  }
  const std::string message = ScriptRefusal(reply);
  // Any 5xx status is a failure, quoting the refusal's message when the reply carries one.
  if (status >= 500) {
    return "The site script at /pagequill/ exists but failed (HTTP " + std::to_string(status) + ")" +
           (message.empty() ? std::string(" without saying why")
                            : ": \"" + message + "\"") +
           ". The web server's error log says more.";
  }
  // Status 0: an answer whose status is not known (a page given as text).
  const bool answered = status == 0 || (status >= 200 && status < 300);
  // A refusal counts only when the status is 0 or 2xx. A 3xx or 4xx answer, or one without a
  // message, yields "".
  if (answered && !message.empty()) return "The site script says: " + message;
  return "";
}

}  // namespace pq
