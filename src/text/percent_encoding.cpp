/*
 * Copies letters, digits and "/-_.~" as they are and writes every other byte as "%" with two
 * uppercase hex digits, so a blank becomes %20.
 */
#include "text/percent_encoding.h"

namespace pq {

std::string PercentEncodePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high nibble comes first, then the low one: byte 0xE9 gives kHex[14], then kHex[9],
      // which is %E9.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace pq
