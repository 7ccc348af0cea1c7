#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pq {

// Field `index` of a site script reply split at every "@@" (field 0 before the first), as a
// view into the reply; nullopt when the reply has fewer fields. Builds nothing, so a reply of
// any size costs no memory beyond itself.
std::optional<std::string_view> ReplyField(std::string_view reply, std::size_t index);
// All fields at once. Every field becomes a string: for replies known to be small.
std::vector<std::string> ReplyFields(std::string_view reply);

// "?type=check": ready when "@@ok@@" (exact case) occurs in a reply that is not the site
// script's own source; missing flags count as not "Y". Fields after the three flags are
// "name=value" facts of newer scripts ("writable=pages,backups,state"), which older programs
// never read.
struct CheckReply {
  bool SiteReady = false;
  bool LinkTextEditable = true;
  bool PasswordEmailAllowed = false;
  bool EditableByDefault = true;
  std::vector<std::pair<std::string, std::string>> facts;
};
CheckReply ParseCheckReply(std::string_view reply);
// The value of a fact of the check reply; nullopt when the script did not state it.
std::optional<std::string> CheckFact(const CheckReply& reply, std::string_view name);

// The reply is a PHP script's source (the server sent index.php as text instead of running it):
// never a reply of the site script, whatever it holds.
bool IsScriptSource(std::string_view reply);
// The site script's own message when the reply is nothing but "@@message@@" (a refusal such as
// "The site script is not set up: ..."), cut to a readable length; "" otherwise.
std::string ScriptRefusal(std::string_view reply);

// "?type=passkey": field 1 as a signed 16-bit integer.
struct PassKeyReply {
  bool ok = false;
  std::int16_t key = 0;
};
PassKeyReply ParsePassKeyReply(std::string_view reply);

// The reply to a publication post.
struct PublishReply {
  bool Updated = false;
  bool Conflict = false;  // "@@Conflict@@": the page changed on the website; nothing was stored
  std::string Message;  // the refusal's message, "Unknown Error" when unmarked
};
PublishReply ParsePublishReply(std::string_view reply);

}  // namespace pq
