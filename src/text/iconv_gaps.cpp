/*
 * Holds the per-charset corrections that apply where iconv rejects bytes: IconvGapAt names the few
 * sequences browsers read as characters, and InvalidLength counts how many bytes one error takes,
 * using IsDoubleByteLead for the multi-byte sets; charsets are matched only by their exact
 * canonical names.
 */
#include "text/iconv_gaps.h"

namespace pq {

namespace {

bool IsDoubleByteLead(std::string_view charset, unsigned char b) {
  if (charset == "shift_jis") return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  if (charset == "gbk" || charset == "gb18030" || charset == "big5" || charset == "euc-kr" ||
      charset == "euc-jp")
    return b >= 0x81 && b <= 0xFE;
  return false;
}

}  // namespace

std::optional<IconvGap> IconvGapAt(std::string_view charset, std::string_view rest) {
  // substr on an empty rest yields an empty view, so no size check is needed before comparing.
  if ((charset == "gbk" || charset == "gb18030") && rest.substr(0, 1) == "\x80")
    return IconvGap{1, "\xE2\x82\xAC", false};  // U+20AC
  if (charset == "euc-kr" && rest.substr(0, 2) == "\xA2\xE8") return IconvGap{2, "\xE3\x89\xBE", true};  // U+327E
  return std::nullopt;
}

std::size_t InvalidLength(std::string_view charset, std::string_view rest) {
  std::size_t length = 1;
  if (charset == "utf-16le" || charset == "utf-16be")
    length = 2;
  else if (charset == "utf-32le" || charset == "utf-32be")
    length = 4;
  else if (rest.size() >= 2 && IsDoubleByteLead(charset, static_cast<unsigned char>(rest[0])) &&
           static_cast<unsigned char>(rest[1]) >= 0x80)
    length = 2;
  // Clamped to what is left, so three trailing bytes in UTF-32 count as one error of 3, and an
  // empty rest gives 0.
  return rest.size() < length ? rest.size() : length;
}

}  // namespace pq
