// The publish round trip through the program's own path (what `pqtool publishable` runs), for
// pages in each character set publishing writes: an untouched page publishes nothing; one span
// given new text publishes the page's own bytes outside that span's range, with the typed text
// reading back inside it; and text typed at any place of a span (the span's blanks at its ends
// trimmed by the engine or not, its NULs dropped by the engine or not) publishes exactly the
// page's bytes with the typed bytes at that place.
#include <array>
#include <cctype>
#include <vector>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "fuzz_support_text.h"
#include "pageprep/markers.h"
#include "pageprep/named_references.h"
#include "text/utf8.h"
#include "text/page_decoding.h"
#include "text/page_encoding.h"
#include "publishing/publish_flow.h"
#include "publishing/publishable_page.h"

namespace {

using namespace pq::fuzz;

constexpr std::array<const char*, 11> kCharsets = {
    "utf-8", "windows-1252", "iso-8859-1", "shift_jis", "euc-jp", "euc-kr",
    "gbk",   "big5",         "koi8-r",     "windows-1251", "windows-1258"};

// Pieces of hand-written pages, markup and text, in UTF-8.
constexpr std::array<std::string_view, 48> kPagePieces = {
    "<p>", "</p>", "<h2>", "</h2>", "<a href=\"a.htm\">", "</a>", "<b>", "</b>", "<i>", "</i>",
    "<br>", " ", "  ", "\n", "Word", "text.", "&amp;", "&nbsp;", "&eacute;", "<!-- note -->",
    "<", ">", "< 10", "</a >", "<html>", "<div>", "</div>", "<td>", "<img src=\"x.png\">",
    "<script>var a = '<p>';</script>", "<style>p {}</style>", "\xC3\xA9", "\xE2\x82\xAC",
    "\xE6\x97\xA5\xE6\x9C\xAC", "\xC2\xA5", "\xE2\x80\x94", "\xE1\xBA\xA1", "\xD0\x96\xD1\x83\xD0\xBA",
    "\xED\x95\x9C\xEA\xB5\xAD", "\xE4\xB8\xAD\xE6\x96\x87", "\xC3\xBC", "\xC3\x9F", "\xE2\x82\xAB",
    "a\xCC\xA3", "<a href=\"b.htm\">Next</a>", "<li>", "<P>", "</A>"};

// Characters a user may type (never "&", "<" or ">", which the engine would escape).
constexpr std::array<std::string_view, 32> kTyped = {
    "a", "b", "Z", "0", "7", " ", ".", ",", "!", "'", "\"", "-", "\xC3\xA9", "\xE2\x82\xAC",
    "\xE6\x97\xA5", "\xC2\xA5", "\xE2\x80\x94", "\xE2\x88\x92", "\xE1\xBA\xA1", "\xD0\x96",
    "\xED\x95\x9C", "\xE4\xB8\xAD", "\xC3\xBC", "\xC3\x9F", "\xE2\x82\xAB", "\xD7\x90",
    "\xC2\xA2", "\xE2\x80\xBE", "\xF0\x9F\x98\x80", "\xE2\x80\x9C", "\xCC\x81", "\xE2\x80\x96"};


// Character references, named and numeric, as the characters they stand for, and each run of
// white space as one space, without white space at the ends: the text as it shows.
std::string Shown(std::string_view s) {
  std::string resolved;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '&') {
      const std::size_t semi = s.find(';', i);
      if (semi != std::string_view::npos && semi - i < 12) {
        const std::string_view name = s.substr(i + 1, semi - i - 1);
        std::optional<char32_t> cp;
        if (name.size() > 1 && name[0] == '#' && name.find_first_not_of("0123456789", 1) == std::string_view::npos)
          cp = static_cast<char32_t>(std::stoul(std::string(name.substr(1))));
        else
          cp = pq::NamedReference(name);
        if (cp && *cp <= 0x10FFFF) {
          pq::AppendUtf8(resolved, *cp);
          i = semi + 1;
          continue;
        }
      }
    }
    resolved += s[i++];
  }
  std::string out;
  bool space = false;
  for (std::size_t pos = 0; pos < resolved.size();) {
    const std::size_t begin = pos;
    const char32_t cp = pq::NextCodePoint(resolved, pos);
    if (cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == '\f' || cp == 0xA0) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out.append(resolved, begin, pos - begin);
  }
  return out;
}

// The places between two units of a span's contents as the page has them where a user can type:
// not inside a tag, a comment, a character reference or a character.
std::vector<std::size_t> Boundaries(std::string_view t) {
  std::vector<std::size_t> at{0};
  for (std::size_t i = 0; i < t.size();) {
    const char next = i + 1 < t.size() ? t[i + 1] : '\0';
    std::size_t end = i + 1;
    if (t[i] == '<' && (std::isalpha(static_cast<unsigned char>(next)) || next == '/' || next == '!')) {
      const std::size_t close = t.substr(i, 4) == "<!--" ? t.find("-->", i) : t.find('>', i);
      if (close == std::string_view::npos) break;
      end = close + (t[close] == '-' ? 3 : 1);
    } else if (t[i] == '&') {
      const std::size_t semi = t.find(';', i);
      if (semi != std::string_view::npos && semi - i < 12) end = semi + 1;
    } else {
      end = i;
      pq::NextCodePoint(t, end);
    }
    // Not after a "<" or "&" that is text: the engine writes those as references, so typing
    // after them makes no tag or reference.
    if (!(end == i + 1 && (t[i] == '<' || t[i] == '&'))) at.push_back(end);
    i = end;
  }
  return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t first = in.Byte();
  const std::string charset = kCharsets[(first & 0x7F) % kCharsets.size()];
  const bool raw = first & 0x80;
  const std::size_t spanChoice = in.Byte();

  // The page: its bytes as given (read as served with that charset), or built of pieces in
  // the set (a piece the set cannot hold as a reference) and stray bytes.
  std::string bytes;
  if (raw) {
    bytes = in.Until('\0');
  } else {
    bytes = "<html><head><meta charset=" + charset + "></head><body>";
    for (const std::string_view pieces = in.Until('\0'); const char p : pieces) {
      const auto b = static_cast<unsigned char>(p);
      if (b >= 0xF8)
        bytes += static_cast<char>(b - 0x78);  // 0x80-0x87: a stray byte of the set
      else
        bytes += *pq::EncodeText(kPagePieces[b % kPagePieces.size()], charset);
    }
    bytes += "</body></html>";
  }
  std::string typed;
  for (const char t : in.Rest()) typed += kTyped[static_cast<unsigned char>(t) % kTyped.size()];
  while (!typed.empty() && typed.front() == ' ') typed.erase(0, 1);
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  if (typed.empty()) typed = "x";

  pq::PublishDocument d;
  d.page.source.bytes = bytes;
  const pq::DecodedPage page = pq::DecodePage(bytes, raw ? "text/html; charset=" + charset : "");
  // Publishing refuses UTF-16 pages, with a message.
  if (pq::IsUtf16Page(page.charset, bytes)) return 0;
  d.page.source.text = page.text;
  d.page.source.charset = pq::CanonicalCharset(page.charset);
  pq::MarkedHTML marked = pq::MakeEditHTML(d.page.source.text, "http://127.0.0.1/p.htm", "http://127.0.0.1/p.htm");
  d.page.edit.html = std::move(marked.html);
  d.page.edit.layout = std::move(marked.layout);
  d.recorded = pq::SpansAsWritten(d.page.edit.html, d.page.edit.layout);
  d.live = *d.recorded;

  std::string error;
  Require(!pq::PublishedHTML(d, error) && error.empty(), "an untouched page publishes nothing", error);

  // One span edited: an edit span, or the text of a link that has its own "</a>".
  std::vector<const pq::SpanPlace*> editable;
  for (const auto& s : d.page.edit.layout.spans)
    if (s.kind == pq::SpanKind::Edit || s.textEnd < s.contentEnd) editable.push_back(&s);
  if (editable.empty()) return 0;
  const pq::SpanPlace& span = *editable[spanChoice % editable.size()];
  // A link keeps its own tags as written around the typed text.
  std::string tagBefore, tagAfter;
  auto& live = d.live.elements[span.Id()];
  if (span.kind == pq::SpanKind::Edit) {
    live.innerHTML = typed;
  } else {
    live.editableLinks = {typed};
    tagBefore = d.page.edit.html.substr(span.contentBegin, span.textBegin - span.contentBegin);
    tagAfter = d.page.edit.html.substr(span.textEnd, span.contentEnd - span.textEnd);
  }
  const std::string expected = tagBefore + typed + tagAfter;
  const pq::SpanSnapshot recorded = *d.recorded;

  const auto published = pq::PublishedHTML(d, error);
  // A span whose source the tokenizer cannot read with certainty is refused, by name.
  if (!published && error.find(span.Id()) != std::string::npos) return 0;
  if (!published && error.empty()) {
    // Typed text that is the span's own text changes nothing, so nothing is published.
    RequireEqual(Shown(std::string_view(d.page.source.text).substr(span.sourceBegin, span.sourceEnd - span.sourceBegin)),
                 Shown(expected), "a span given new text is published");
  }
  Require(published.has_value() || error.empty(), "a span given new text is published", error);
  if (published) {
    // A UTF-8 byte-order mark is not part of the text.
    const std::size_t bom = bytes.rfind("\xEF\xBB\xBF", 0) == 0 && d.page.source.charset == "utf-8" ? 3 : 0;
    const auto range = pq::ByteOffsetsOf(std::string_view(bytes).substr(bom), d.page.source.charset, d.page.source.text,
                                         {span.sourceBegin, span.sourceEnd});
    Require(range.has_value(), "the span's range lies in the page's bytes");
    const std::size_t begin = bom + (*range)[0], end = bom + (*range)[1];
    const std::string& out = *published;
    Require(out.size() >= begin + (bytes.size() - end), "the page's own bytes are all published", out, bytes);
    RequireEqual(out.substr(0, begin), bytes.substr(0, begin), "the bytes before the span are the page's own");
    RequireEqual(out.substr(out.size() - (bytes.size() - end)), bytes.substr(end),
                 "the bytes after the span are the page's own");
    const std::string middle = out.substr(begin, out.size() - begin - (bytes.size() - end));
    const auto read = pq::DecodeText(middle, d.page.source.charset);
    Require(read.has_value(), "the span's bytes decode");
    const std::string& text = *read;
    Require(text.size() >= tagBefore.size() + tagAfter.size() && text.starts_with(tagBefore) &&
                text.ends_with(tagAfter),
            "a link's own tags are published as written", text, expected);
    // Characters the user kept may keep the page's references and white space.
    RequireEqual(Shown(text.substr(tagBefore.size(), text.size() - tagBefore.size() - tagAfter.size())), Shown(typed),
                 "the typed text reads back as typed");
  }

  // The typed text inserted at one place of an edit span, the rest of the span as recorded:
  // exactly the typed bytes are added there, and every other byte is the page's own.
  if (span.kind != pq::SpanKind::Edit) return 0;
  const std::string& was = recorded.elements.at(span.Id()).innerHTML;
  const std::string_view spanSource = std::string_view(d.page.source.text).substr(span.sourceBegin, span.sourceEnd - span.sourceBegin);
  if (was != spanSource) return 0;  // an edit copy that differs from its source (unsafe characters)
  // A place where the typing cannot be told from the same character beside it (typing "e"
  // before "&eacute;e" could as well have been after it): the place is exact. Not inside the
  // blanks at the span's ends, which the engine shows nothing of to put the caret in.
  const std::vector<std::size_t> all = Boundaries(was);
  const std::size_t shownFrom = was.find_first_not_of(" \n\t\r"), shownTo = was.find_last_not_of(" \n\t\r");
  if (shownFrom == std::string::npos) return 0;
  std::vector<std::size_t> places;
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (all[k] < shownFrom || all[k] > shownTo + 1) continue;
    const std::string before = k > 0 ? Shown(was.substr(all[k - 1], all[k] - all[k - 1])) : "";
    const std::string after = k + 1 < all.size() ? Shown(was.substr(all[k], all[k + 1] - all[k])) : "";
    std::size_t firstEnd = 0;
    pq::NextCodePoint(typed, firstEnd);
    std::size_t lastBegin = typed.size();
    while (lastBegin > 0 && (static_cast<unsigned char>(typed[lastBegin - 1]) & 0xC0) == 0x80) --lastBegin;
    if (lastBegin > 0) --lastBegin;
    if (after != typed.substr(0, firstEnd) && before != typed.substr(lastBegin)) places.push_back(all[k]);
  }
  if (places.empty()) return 0;
  const std::size_t place = places[(static_cast<std::size_t>(spanChoice) * 131 + typed.size() * 7) % places.size()];
  std::string now = was.substr(0, place) + typed + was.substr(place);
  std::string engineRecorded = was;
  if (first & 0x40) {  // the engine trims the blanks at the span's ends and drops NULs
    const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    const std::size_t head = now.find_first_not_of(" \n\t\r");
    now = head == std::string::npos ? "" : now.substr(head);
    while (!now.empty() && blank(now.back())) now.pop_back();
    if (now.empty()) return 0;
    std::erase(now, '\0');
    std::erase(engineRecorded, '\0');
  }
  pq::PublishDocument inserted = d;
  inserted.recorded = recorded;
  inserted.recorded->elements[span.Id()].innerHTML = engineRecorded;
  inserted.live = recorded;
  inserted.live.elements[span.Id()].innerHTML = now;
  const auto withTyping = pq::PublishedHTML(inserted, error);
  if (!withTyping && error.find(span.Id()) != std::string::npos) return 0;  // refused by name
  Require(withTyping.has_value(), "typing in a span is published", error);
  const std::size_t bomAt = bytes.rfind("\xEF\xBB\xBF", 0) == 0 && d.page.source.charset == "utf-8" ? 3 : 0;
  const auto at = pq::ByteOffsetsOf(std::string_view(bytes).substr(bomAt), d.page.source.charset, d.page.source.text,
                                    {span.sourceBegin + place});
  Require(at.has_value(), "the place of the typing lies in the page's bytes");
  const std::size_t cut = bomAt + (*at)[0];
  const std::string& typedOut = *withTyping;
  Require(typedOut.size() > bytes.size() && typedOut.starts_with(bytes.substr(0, cut)) &&
              typedOut.ends_with(bytes.substr(cut)),
          "only the typed bytes are added", typedOut, bytes);
  const auto typedBack = pq::DecodeText(typedOut.substr(cut, typedOut.size() - bytes.size()), d.page.source.charset);
  Require(typedBack.has_value(), "the typed bytes decode");
  RequireEqual(ResolveNumericReferences(*typedBack), typed, "the typed bytes read back as typed");
  return 0;
}
