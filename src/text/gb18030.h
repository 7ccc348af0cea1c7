#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pq {

// GBK and gb18030 as browsers read and write them: one decoder for both (four-byte sequences
// included), and the two encoders, GBK's without four-byte sequences. The tables come from
// glibc's GB18030 converter, set right where browsers read otherwise (gb18030.cpp).

// Whether the tables could be made (glibc has its GB18030 converter); when not, none of the
// functions below reads or writes anything.
bool Gb18030Available();

// One step of the decoder at bytes[pos]: where it ends, and the character read, or nullopt for
// an error (one U+FFFD). A byte that broke a sequence is not part of the step unless the
// standard takes it in, so ASCII after a bad lead byte is read again on its own.
struct Gb18030Step {
  std::size_t end = 0;
  std::optional<char32_t> cp;
};
Gb18030Step NextGb18030Step(std::string_view bytes, std::size_t pos);

// The bytes as UTF-8 text, every error one U+FFFD; nullopt when !Gb18030Available().
std::optional<std::string> DecodeGb18030(std::string_view bytes);

// UTF-8 text as bytes; a character the set cannot hold becomes a decimal character reference.
// `gbk` writes GBK: byte 0x80 for the euro sign and no four-byte sequences. nullopt when
// !Gb18030Available().
std::optional<std::string> EncodeGb18030(std::string_view utf8, bool gbk);

}  // namespace pq
