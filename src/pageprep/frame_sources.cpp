#include "pageprep/frame_sources.h"

#include <optional>

#include "pageprep/named_references.h"
#include "pageprep/url_ops.h"
#include "text/text_util.h"
#include "text/utf8.h"

namespace pq {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An attribute value with its character references resolved; a reference that cannot be read
// stays as written.
std::string ResolveReferences(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A reference is short: the ";" is looked for only that far, so a value of many "&" costs
    // no more than its length.
    const std::size_t semi = value[i] == '&' ? value.substr(0, i + 34).find(';', i) : std::string_view::npos;
    if (semi == std::string_view::npos) {
      out += value[i];
      continue;
    }
    const std::string_view name = value.substr(i + 1, semi - i - 1);
    std::optional<char32_t> cp;
    if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      char32_t v = 0;
      bool ok = !digits.empty() && digits.size() <= 6;
      for (const char d : digits) {
        const char l = static_cast<char>(d | 0x20);
        const int n = d >= '0' && d <= '9' ? d - '0' : hex && l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
        ok = ok && n >= 0;
        v = v * (hex ? 16 : 10) + static_cast<char32_t>(n < 0 ? 0 : n);
      }
      if (ok && v > 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) cp = v;
    } else {
      cp = NamedReference(name);
    }
    if (!cp) {
      out += value[i];
      continue;
    }
    AppendUtf8(out, *cp);
    i = semi;
  }
  return out;
}

// Reads the attributes of the tag whose name ends at p, up to its ">"; the value of src, if any.
std::optional<std::string> SrcOfTag(std::string_view html, std::size_t& p) {
  std::optional<std::string> src;
  while (p < html.size()) {
    while (p < html.size() && (IsBlank(html[p]) || html[p] == '/')) ++p;
    if (p >= html.size() || html[p] == '>') break;
    const std::size_t nameStart = p;
    while (p < html.size() && !IsBlank(html[p]) && html[p] != '/' && html[p] != '>' &&
           (html[p] != '=' || p == nameStart))
      ++p;
    const std::string name = AsciiLower(html.substr(nameStart, p - nameStart));
    while (p < html.size() && IsBlank(html[p])) ++p;
    std::string_view value;
    if (p < html.size() && html[p] == '=') {
      ++p;
      while (p < html.size() && IsBlank(html[p])) ++p;
      if (p < html.size() && (html[p] == '"' || html[p] == '\'')) {
        const char quote = html[p++];
        const std::size_t end = html.find(quote, p);
        value = html.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p);
        p = end == std::string_view::npos ? html.size() : end + 1;
      } else {
        const std::size_t start = p;
        while (p < html.size() && !IsBlank(html[p]) && html[p] != '>') ++p;
        value = html.substr(start, p - start);
      }
    }
    if (name == "src" && !src) src = ResolveReferences(value);  // the first one counts
  }
  return src;
}

}  // namespace

std::vector<std::string> FrameSourcesOf(std::string_view html, std::string_view pageUrl) {
  std::vector<std::string> sources;
  std::size_t p = 0;
  while ((p = html.find('<', p)) != std::string_view::npos) {
    if (html.substr(p, 4) == "<!--") {
      const std::size_t end = html.find("-->", p + 4);
      if (end == std::string_view::npos) break;
      p = end + 3;
      continue;
    }
    if (p + 1 >= html.size() || !IsLetter(html[p + 1])) {
      // A declaration, an end tag or a "<" of text: nothing in it makes a frame.
      const std::size_t end = html.find('>', p + 1);
      if (end == std::string_view::npos) break;
      p = end + 1;
      continue;
    }
    std::size_t q = p + 1;
    while (q < html.size() && !IsBlank(html[q]) && html[q] != '/' && html[q] != '>') ++q;
    const std::string name = AsciiLower(html.substr(p + 1, q - p - 1));
    const std::optional<std::string> src = SrcOfTag(html, q);
    p = q;
    if (name == "frame") {
      sources.push_back(src ? ResolveReference(pageUrl, *src) : std::string());
    } else if (name == "script" || name == "style" || name == "noframes" || name == "title" ||
               name == "textarea" || name == "xmp" || name == "noembed" || name == "iframe") {
      // Their text is not markup: a "<frame" in it makes no frame.
      const std::string close = "</" + name;
      std::size_t end = p;
      while ((end = html.find("</", end)) != std::string_view::npos &&
             !StartsWithNoCase(html.substr(end), close))
        end += 2;
      if (end == std::string_view::npos) break;
      p = end;
    }
  }
  return sources;
}

}  // namespace pq
