#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace pq {

// Where iconv reads a page's bytes otherwise than browsers do.

// A sequence iconv rejects that browsers read as a character: its length and the character.
struct IconvGap {
  std::size_t length;
  std::string_view text;  // UTF-8
  bool steppedOver;       // iconv takes the bytes before it reports them
};

// The gap at the start of `rest` in `charset` (canonical name), if there is one: GBK's euro
// byte, and the circled ieung-u of Korean pages, which glibc's table for the set lacks.
std::optional<IconvGap> IconvGapAt(std::string_view charset, std::string_view rest);

// How many bytes one bad sequence at the start of `rest` takes, as browsers count them: a
// double-byte lead with a non-ASCII second byte is one error, an ASCII second byte is read
// again on its own. Between 1 and rest.size() for a non-empty `rest`.
std::size_t InvalidLength(std::string_view charset, std::string_view rest);

}  // namespace pq
