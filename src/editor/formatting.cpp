#include "editor/formatting.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace pq {

namespace {

bool IsBreakBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

bool IsBrTag(std::string_view s) {
  return s.size() == 4 && s[0] == '<' && (s[1] == 'b' || s[1] == 'B') &&
         (s[2] == 'r' || s[2] == 'R') && s[3] == '>';
}

// The text less its leading and trailing blanks and "<br>" tags (TrimBRs), as a part of it.
std::string_view TrimmedCore(std::string_view t) {
  bool changed = true;
  while (changed) {
    changed = false;
    if (!t.empty() && IsBreakBlank(t.front())) t.remove_prefix(1), changed = true;
    if (t.size() >= 4 && IsBrTag(t.substr(0, 4))) t.remove_prefix(4), changed = true;
    if (!t.empty() && IsBreakBlank(t.back())) t.remove_suffix(1), changed = true;
    if (t.size() >= 4 && IsBrTag(t.substr(t.size() - 4))) t.remove_suffix(4), changed = true;
  }
  return t;
}

// The blanks and breaks of `now` (one end of a span) are cut into tokens, a character or one
// "<br>".
std::vector<std::string_view> Tokens(std::string_view t) {
  std::vector<std::string_view> tokens;
  for (std::size_t i = 0; i < t.size();) {
    const std::size_t n = t.size() - i >= 4 && IsBrTag(t.substr(i, 4)) ? 4 : 1;
    tokens.push_back(t.substr(i, n));
    i += n;
  }
  return tokens;
}

// Of the blanks and breaks at one end of a span now, those that were there before, in order
// (the longest common subsequence of the two); the rest the edit added.
std::string KeptOf(std::string_view now, std::string_view before) {
  const auto a = Tokens(now), b = Tokens(before);
  if (a.empty() || b.empty()) return "";
  constexpr std::size_t kMost = 256;  // ends longer than that keep the longer common start
  std::string out;
  if (a.size() > kMost || b.size() > kMost) {
    for (std::size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) out += a[i];
    return out;
  }
  std::vector<std::vector<unsigned short>> lcs(a.size() + 1, std::vector<unsigned short>(b.size() + 1, 0));
  for (std::size_t i = a.size(); i-- > 0;)
    for (std::size_t j = b.size(); j-- > 0;)
      lcs[i][j] = a[i] == b[j] ? static_cast<unsigned short>(lcs[i + 1][j + 1] + 1)
                               : std::max(lcs[i + 1][j], lcs[i][j + 1]);
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i] == b[j]) {
      out += a[i];
      ++i, ++j;
    } else if (lcs[i + 1][j] >= lcs[i][j + 1]) {
      ++i;
    } else {
      ++j;
    }
  }
  return out;
}

}  // namespace

std::string TrimBRs(std::string_view t) { return std::string(TrimmedCore(t)); }

std::string_view TrimBlanks(std::string_view t) {
  constexpr std::string_view kNbsp = "\xC2\xA0";
  for (bool changed = true; changed;) {
    changed = false;
    if (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1), changed = true;
    if (t.starts_with(kNbsp)) t.remove_prefix(kNbsp.size()), changed = true;
    if (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1), changed = true;
    if (t.ends_with(kNbsp)) t.remove_suffix(kNbsp.size()), changed = true;
  }
  return t;
}

std::string PlainTextToHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (const char c = text[i]) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r':
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += "<br>";
        break;
      case '\n': out += "<br>"; break;
      default: out += c;
    }
  }
  return out;
}

std::string TrimAddedBRs(std::string_view html, std::string_view before) {
  const std::string_view core = TrimmedCore(html);
  const std::size_t head = static_cast<std::size_t>(core.data() - html.data());
  const std::size_t tail = html.size() - head - core.size();
  const std::string_view coreBefore = TrimmedCore(before);
  const std::size_t headBefore = static_cast<std::size_t>(coreBefore.data() - before.data());
  std::string out = KeptOf(html.substr(0, head), before.substr(0, headBefore));
  if (core.empty()) return out;  // nothing but blanks and breaks: the ends are one
  out += core;
  out += KeptOf(html.substr(head + core.size(), tail),
                before.substr(headBefore + coreBefore.size()));
  return out;
}

SpanTidy TidySpan(std::string_view liveHtml, std::string_view liveText, std::string_view htmlOnEntry) {
  SpanTidy tidy;
  if (liveHtml == htmlOnEntry) return tidy;
  std::string trimmed = TrimAddedBRs(liveHtml, htmlOnEntry);
  // Line breaks and blanks at the ends are all the trimming takes from the text, so the text
  // left is the live text without its outer white space.
  tidy.empty = TrimBlanks(liveText).empty();
  if (trimmed != liveHtml) tidy.html = std::move(trimmed);
  return tidy;
}

}  // namespace pq
