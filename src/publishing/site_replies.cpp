/*
 * Reads the site script's replies, whose fields are separated by "@@". ReplyField and ReplyFields
 * split a reply, and the Parse functions build on them to turn check, pass key and publish replies
 * into structs. IsScriptSource recognises a script sent as text, and ScriptRefusal recognises a
 * script's lone "@@message@@" refusal.
 */
#include "publishing/site_replies.h"

#include <charconv>
#include <limits>

#include "text/text_util.h"

namespace pq {

std::optional<std::string_view> ReplyField(std::string_view reply, std::size_t index) {
  std::size_t begin = 0;
  // Field k is the text after the k-th "@@"; for "@@ok@@Y@@", index 0 is "", 1 is "ok", 2 is "Y",
  // 3 is "" and 4 is nullopt.
  for (std::size_t k = 0; k < index; ++k) {
    const auto at = reply.find("@@", begin);
    if (at == std::string_view::npos) return std::nullopt;
    begin = at + 2;
  }
  const auto end = reply.find("@@", begin);
  // The last field runs to the end of the reply, so it exists even without a closing "@@".
  return reply.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
}

std::vector<std::string> ReplyFields(std::string_view reply) {
  std::vector<std::string> fields;
  std::size_t pos = 0;
  while (true) {
    const auto at = reply.find("@@", pos);
    if (at == std::string_view::npos) break;
    // n separators give n + 1 fields; the first is "" when the reply starts with "@@".
    fields.emplace_back(reply.substr(pos, at - pos));
    pos = at + 2;
  }
  fields.emplace_back(reply.substr(pos));
  return fields;
}

bool IsScriptSource(std::string_view reply) {
  // A running script never sends its own opening tag; its source starts with it.
  return reply.substr(0, 4096).find("<?php") != std::string_view::npos;
}

std::string ScriptRefusal(std::string_view reply) {
  constexpr std::size_t kLongest = 1200;
  const std::string_view text = TrimWhitespace(reply.substr(0, 8192));
  // The trimmed start (of the first 8192 bytes) must begin and end with "@@" with something
  // between; "@@@@" fails the length test.
  if (text.size() < 5 || text.rfind("@@", 0) != 0 || text.substr(text.size() - 2) != "@@") return "";
  const std::string_view inner = text.substr(2, text.size() - 4);
  // One field only, and "ok" is success, not a refusal.
  if (inner.empty() || inner.find("@@") != std::string_view::npos || inner == "ok") return "";
  std::string message(inner.substr(0, kLongest));
  for (char& c : message) {
    // Control characters become spaces so the message stays on one line.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  // For example, a 1500-character message keeps 1200 and gets "..." added.
  if (inner.size() > kLongest) message += "...";
  return message;
}

std::optional<std::string> CheckFact(const CheckReply& reply, std::string_view name) {
  for (const auto& [n, value] : reply.facts) {
    // The first fact with that name wins.
    if (n == name) return value;
  }
  return std::nullopt;
}

CheckReply ParseCheckReply(std::string_view reply) {
  CheckReply r;
  // Without "@@ok@@" anywhere, or when the reply is script source, every flag stays false.
  if (reply.find("@@ok@@") == std::string_view::npos || IsScriptSource(reply)) return r;
  auto flag = [&](std::size_t i) {
    const auto field = ReplyField(reply, i);
    // A flag is a field of exactly "Y" or "y"; a missing field or "Yes" counts as no.
    return field && field->size() == 1 && ((*field)[0] == 'Y' || (*field)[0] == 'y');
  };
  r.SiteReady = true;
  r.LinkTextEditable = flag(2);
  r.PasswordEmailAllowed = flag(3);
  r.EditableByDefault = flag(4);
  // A few facts at most: a reply of any size costs no more than these.
  for (std::size_t i = 5; i < 21; ++i) {
    const auto field = ReplyField(reply, i);
    if (!field || !ReplyField(reply, i + 1)) break;  // the last field has no closing "@@"
    const auto eq = field->find('=');
    // A field with no "=", starting with "=", or over 200 characters is skipped without ending the
    // loop.
    if (eq == std::string_view::npos || eq == 0 || field->size() > 200) continue;
    r.facts.emplace_back(field->substr(0, eq), field->substr(eq + 1));
  }
  return r;
}

PassKeyReply ParsePassKeyReply(std::string_view reply) {
  PassKeyReply r;
  // Field 1 holds the key; requiring field 2 rules out a value cut short.
  if (!ReplyField(reply, 2)) return r;  // no closing "@@" after the value
  std::string_view v = TrimWhitespace(*ReplyField(reply, 1));
  // One leading "+" is allowed, since from_chars would refuse it.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  long value = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return r;
  // For example, "40000" parses but lies outside -32768 to 32767, so r.ok stays false.
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max())
    return r;
  r.ok = true;
  r.key = static_cast<std::int16_t>(value);
  return r;
}

PublishReply ParsePublishReply(std::string_view reply) {
  PublishReply r;
  // "@@Updated@@" anywhere wins over a conflict.
  if (reply.find("@@Updated@@") != std::string_view::npos) {
    r.Updated = true;
    return r;
  }
  if (const auto at = reply.find("@@Conflict@@"); at != std::string_view::npos) {
    r.Conflict = true;
    // The message is what follows the 12-character marker (at most 1000 characters, trimmed), up
    // to the next "@@".
    r.Message = std::string(TrimWhitespace(reply.substr(at + 12, 1000)));
    if (const auto end = r.Message.find("@@"); end != std::string::npos) r.Message.resize(end);
    if (r.Message.empty()) r.Message = "The page was changed on the website.";
    return r;
  }
  // Otherwise field 1 is taken as the message.
  if (const auto message = ReplyField(reply, 1)) r.Message = std::string(*message);
  // An empty message would read as success to the password form, so a refusal always says something.
  if (TrimWhitespace(r.Message).empty()) r.Message = "Unknown Error";
  return r;
}

}  // namespace pq
