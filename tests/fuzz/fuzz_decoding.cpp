// Page decoding of any bytes in every character set: valid UTF-8, the same twice, the same as
// iconv wherever iconv reads the bytes without a fault, a byte-order mark always wins, the
// publishing splice can place every character, and typed text is encoded so it reads back.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "fuzz_support_text.h"
#include "text/charset_labels.h"
#include "text/iconv_handle.h"
#include "text/page_decoding.h"
#include "text/page_encoding.h"
#include "text/utf8.h"

namespace {

using namespace pq::fuzz;

constexpr std::array<const char*, 40> kCharsets = {
    "utf-8",        "windows-1252", "iso-8859-2",   "iso-8859-3",     "iso-8859-4",
    "iso-8859-5",   "iso-8859-6",   "iso-8859-7",   "iso-8859-8",     "iso-8859-8-i",
    "iso-8859-10",  "iso-8859-13",  "iso-8859-14",  "iso-8859-15",    "iso-8859-16",
    "koi8-r",       "koi8-u",       "ibm866",       "macintosh",      "windows-874",
    "windows-1250", "windows-1251", "windows-1253", "windows-1254",   "windows-1255",
    "windows-1256", "windows-1257", "windows-1258", "x-mac-cyrillic", "gbk",
    "gb18030",      "big5",         "euc-jp",       "iso-2022-jp",    "shift_jis",
    "euc-kr",       "utf-16le",     "utf-16be",     "x-user-defined", "replacement"};

// The whole input through iconv at once; nullopt when iconv finds any fault in it.
std::optional<std::string> IconvWhole(std::string_view bytes, const std::string& from) {
  pq::IconvHandle h = pq::OpenIconv("UTF-8", from);
  if (!h) return std::nullopt;
  std::string out(bytes.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  const auto cd = static_cast<iconv_t>(h.get());
  if (iconv(cd, &in, &inLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
  if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - dstLeft);
  return out;
}

std::size_t CodePoints(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The code points of UTF-8 text.
std::u32string CodePointsOf(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) out += pq::NextCodePoint(utf8, i);
  return out;
}

// Where the gb18030 decoder reads a character (true) and an error (false), from the structure
// of the bytes alone: every pair is a character, a four-byte sequence is one when its pointer
// falls in the BMP area or the supplementary one, and an ASCII byte that broke a sequence is
// read again (the standard's "prepend").
std::vector<bool> Gb18030Shape(std::string_view b) {
  std::vector<bool> shape;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  const auto digit = [&](std::size_t i) { return i < b.size() && at(i) >= 0x30 && at(i) <= 0x39; };
  const auto lead = [&](std::size_t i) { return i < b.size() && at(i) >= 0x81 && at(i) <= 0xFE; };
  for (std::size_t i = 0; i < b.size();) {
    if (at(i) <= 0x80) {
      shape.push_back(true), ++i;
    } else if (!lead(i) || i + 1 == b.size()) {
      shape.push_back(false), i = lead(i) ? b.size() : i + 1;
    } else if (digit(i + 1)) {
      if (i + 2 == b.size() || (lead(i + 2) && i + 3 == b.size())) {
        shape.push_back(false), i = b.size();
      } else if (!lead(i + 2) || !digit(i + 3)) {
        shape.push_back(false), ++i;
      } else {
        const unsigned long pointer = (at(i) - 0x81) * 12600ul + (at(i + 1) - 0x30) * 1260ul +
                                      (at(i + 2) - 0x81) * 10ul + (at(i + 3) - 0x30);
        shape.push_back(pointer < 39420 || (pointer >= 189000 && pointer <= 1237575)), i += 4;
      }
    } else {
      const unsigned char t = at(i + 1);
      const bool pair = (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFE);
      shape.push_back(pair), i += pair || t >= 0x80 ? 2 : 1;
    }
  }
  return shape;
}

// Characters glibc's GB18030 converters read otherwise than browsers, one version or another.
bool ReadOtherwiseByBrowsers(char32_t cp) {
  return cp == 0xE5E5 || cp == 0x1E3F || cp == 0xE7C7 || (cp >= 0x20000 && cp <= 0x2FFFF) ||
         (cp >= 0xE78D && cp <= 0xE796) || (cp >= 0xE816 && cp <= 0xE864);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::string charset = kCharsets[in.Below(kCharsets.size())];
  const int bomChoice = in.Below(4);
  const std::string bytes(in.Rest());

  const std::string text = pq::DecodeBytes(bytes, charset);
  Require(ValidUtf8(text), "decoding gives valid UTF-8", text);
  RequireEqual(pq::DecodeBytes(bytes, charset), text, "decoding is deterministic");

  const bool utf16 = charset.rfind("utf-16", 0) == 0;
  const bool quirks = charset == "windows-1252" || charset == "gbk" || charset == "gb18030" ||
                      charset == "x-user-defined" || charset == "replacement" ||
                      charset == "windows-1255" || charset == "windows-1258" ||
                      charset == "iso-2022-jp";
  if (!quirks) {
    // Where iconv reads every byte, both read the same; the quirks are sets read by our own
    // tables (GBK and gb18030 are checked below) and ISO-2022-JP's stray escapes (which iconv
    // passes through).
    if (const auto reference = IconvWhole(bytes, pq::IconvName(charset)))
      RequireEqual(text, *reference, "decoding agrees with iconv");
  }
  if (charset == "windows-1252" || charset == "windows-1255" || charset == "windows-1258" ||
      charset == "x-user-defined") {
    Require(CodePoints(text) == bytes.size(), "a one-byte set reads one character a byte", text);
    Require(std::count(text.begin(), text.end(), '\0') == std::count(bytes.begin(), bytes.end(), '\0'),
            "byte 0 reads as U+0000", text);
  }
  if (charset == "gbk" || charset == "gb18030") {
    RequireEqual(pq::DecodeBytes(bytes, charset == "gbk" ? "gb18030" : "gbk"), text,
                 "GBK pages are read with the gb18030 decoder");
    const std::u32string read = CodePointsOf(text);
    const std::vector<bool> shape = Gb18030Shape(bytes);
    Require(read.size() == shape.size(), "characters and errors where the bytes' structure puts them", text);
    for (std::size_t k = 0; k < shape.size(); ++k)
      Require(shape[k] || read[k] == 0xFFFD, "an error reads as U+FFFD", text);
    // Where glibc reads every byte, both read the same, but the characters browsers read otherwise.
    if (const auto reference = IconvWhole(bytes, "GB18030")) {
      const std::u32string theirs = CodePointsOf(*reference);
      if (std::none_of(theirs.begin(), theirs.end(), ReadOtherwiseByBrowsers))
        RequireEqual(text, *reference, "decoding agrees with glibc's GB18030");
    }
  }

  if (!utf16 && charset != "replacement" && charset != "x-user-defined") {
    const auto again = pq::DecodeText(bytes, charset);
    Require(again.has_value(), "the publishing decoder reads every set the page decoder reads");
    RequireEqual(*again, text, "the publishing decoder reads as the page decoder");
    const auto offsets = pq::ByteOffsetsOf(bytes, charset, text, {0, text.size()});
    Require(offsets && (*offsets)[0] == 0 && (*offsets)[1] == bytes.size(),
            "every page's text can be placed in its bytes", bytes);
    // And every place between two characters, where an edit may begin or end.
    std::vector<std::size_t> boundaries;
    for (std::size_t i = 0; i < text.size(); ++i)
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) boundaries.push_back(i);
    Require(pq::ByteOffsetsOf(bytes, charset, text, boundaries).has_value(),
            "every place between two characters can be found in the bytes", bytes);

    // Typed text (no "&" of its own) reads back after encoding, references resolved.
    std::string typed;
    for (const char c : text)
      if (c != '&') typed += c;
    if (const auto encoded = pq::EncodeTextReadingBack(typed, charset, charset)) {
      const auto read = pq::DecodeText(*encoded, charset);
      Require(read.has_value(), "encoded text decodes");
      RequireEqual(ResolveNumericReferences(*read), typed, "typed text reads back as typed");
    }
  }

  // A byte-order mark decides, whatever the header and the META say.
  if (bomChoice < 3) {
    static constexpr std::array<std::pair<std::string_view, const char*>, 3> kBoms = {
        {{"\xEF\xBB\xBF", "utf-8"}, {"\xFE\xFF", "utf-16be"}, {"\xFF\xFE", "utf-16le"}}};
    const auto& [bom, bomCharset] = kBoms[bomChoice];
    // FF FE then two NULs is UTF-32LE's mark, which the decoder reads as such.
    if (bomChoice == 2 && bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] == '\0') return 0;
    const pq::DecodedPage page = pq::DecodePage(std::string(bom) + bytes, "text/html; charset=" + charset);
    RequireEqual(page.charset, bomCharset, "the byte-order mark wins");
    RequireEqual(page.text, pq::DecodeBytes(bytes, bomCharset), "the mark is not part of the text");
  } else if (pq::CharsetFromByteOrderMark(bytes).empty()) {
    const pq::DecodedPage page = pq::DecodePage(bytes, "text/html; charset=" + charset);
    // The header is taken, as browsers take it, even over bytes that look like wide text.
    RequireEqual(page.charset, pq::CharsetForLabel(charset), "the header's charset is taken");
    RequireEqual(page.text, pq::DecodeBytes(bytes, page.charset), "the page reads in its charset");
    // Undeclared, such bytes are wide text.
    if (const std::string wide = pq::WideCharsetOf(bytes); !wide.empty())
      RequireEqual(pq::DecodePage(bytes, "text/html").charset, wide, "an undeclared wide page is recognised");
  }
  return 0;
}
