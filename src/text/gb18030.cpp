#include "text/gb18030.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <memory>
#include <vector>

#include "text/iconv_handle.h"
#include "text/utf8.h"

// The two-byte table is read from glibc's GB18030 converter once, then set to what browsers
// read wherever glibc's versions and browsers differ (kBrowserValues). The four-byte area is
// not taken from glibc (which drops or swaps some of its codes, differently from version to
// version): it is made as the set defines it, every BMP character the two-byte table of 2000
// lacks, in order (kMovedOutOfPrivateUse, kOtherEarlierValues), so it never depends on the
// machine.

namespace pq {

namespace {

constexpr std::size_t kTwoByteCount = 126 * 190;  // leads 0x81-0xFE, trails 0x40-0x7E, 0x80-0xFE
constexpr std::uint32_t kBmpFourByteCount = 39420;
constexpr std::uint32_t kSupplementaryStart = 189000;
constexpr std::uint32_t kLastPointer = 1237575;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

constexpr std::uint16_t Pointer(unsigned lead, unsigned trail) {
  return static_cast<std::uint16_t>((lead - 0x81) * 190 + trail - (trail < 0x7F ? 0x40 : 0x41));
}

struct Mapping {
  std::uint16_t pointer;
  char16_t cp;
};

// Where browsers read the two-byte table otherwise than one or another glibc does.
constexpr Mapping kBrowserValues[] = {
    // Deployed pages mean an ideographic space here (the set says U+E5E5, a private character).
    {Pointer(0xA3, 0xA0), 0x3000},
    {Pointer(0xA8, 0xBC), 0x1E3F},
    // The vertical forms and ideographs the set's 2022 edition took out of the private area.
    {Pointer(0xA6, 0xD9), 0xFE10}, {Pointer(0xA6, 0xDA), 0xFE12}, {Pointer(0xA6, 0xDB), 0xFE11},
    {Pointer(0xA6, 0xDC), 0xFE13}, {Pointer(0xA6, 0xDD), 0xFE14}, {Pointer(0xA6, 0xDE), 0xFE15},
    {Pointer(0xA6, 0xDF), 0xFE16}, {Pointer(0xA6, 0xEC), 0xFE17}, {Pointer(0xA6, 0xED), 0xFE18},
    {Pointer(0xA6, 0xF3), 0xFE19}, {Pointer(0xFE, 0x59), 0x9FB4}, {Pointer(0xFE, 0x61), 0x9FB5},
    {Pointer(0xFE, 0x66), 0x9FB6}, {Pointer(0xFE, 0x67), 0x9FB7}, {Pointer(0xFE, 0x6D), 0x9FB8},
    {Pointer(0xFE, 0x7E), 0x9FB9}, {Pointer(0xFE, 0x90), 0x9FBA}, {Pointer(0xFE, 0xA0), 0x9FBB},
    // Six that glibc reads as characters beyond the BMP, browsers still as private ones.
    {Pointer(0xFE, 0x51), 0xE816}, {Pointer(0xFE, 0x52), 0xE817}, {Pointer(0xFE, 0x53), 0xE818},
    {Pointer(0xFE, 0x6C), 0xE831}, {Pointer(0xFE, 0x76), 0xE83B}, {Pointer(0xFE, 0x91), 0xE855},
};

// The private characters the 2000 table had at the pairs the 2022 edition changed: the
// four-byte area skips them, and writing one gives its old pair, as browsers write them.
constexpr Mapping kMovedOutOfPrivateUse[] = {
    {Pointer(0xA6, 0xD9), 0xE78D}, {Pointer(0xA6, 0xDA), 0xE78E}, {Pointer(0xA6, 0xDB), 0xE78F},
    {Pointer(0xA6, 0xDC), 0xE790}, {Pointer(0xA6, 0xDD), 0xE791}, {Pointer(0xA6, 0xDE), 0xE792},
    {Pointer(0xA6, 0xDF), 0xE793}, {Pointer(0xA6, 0xEC), 0xE794}, {Pointer(0xA6, 0xED), 0xE795},
    {Pointer(0xA6, 0xF3), 0xE796}, {Pointer(0xFE, 0x59), 0xE81E}, {Pointer(0xFE, 0x61), 0xE826},
    {Pointer(0xFE, 0x66), 0xE82B}, {Pointer(0xFE, 0x67), 0xE82C}, {Pointer(0xFE, 0x6D), 0xE832},
    {Pointer(0xFE, 0x7E), 0xE843}, {Pointer(0xFE, 0x90), 0xE854}, {Pointer(0xFE, 0xA0), 0xE864},
};
// And the two pairs whose 2000 reading the four-byte area skips too: the set's own reading of
// 0xA3 0xA0, and the character 2005 swapped with four-byte pointer 7457.
constexpr Mapping kOtherEarlierValues[] = {{Pointer(0xA3, 0xA0), 0xE5E5}, {Pointer(0xA8, 0xBC), 0xE7C7}};

// Four-byte pointer 7457 reads as U+E7C7 (the 2005 edition's swap with 0xA8 0xBC).
constexpr std::uint32_t kSwappedPointer = 7457;

struct Range {
  std::uint32_t pointer;
  char32_t cp;
};

struct Tables {
  std::array<char16_t, kTwoByteCount> twoByte{};          // 0: no character
  std::vector<Range> ranges;                               // the four-byte BMP area
  std::unique_ptr<std::uint16_t[]> pairOf{new std::uint16_t[0x10000]()};  // pointer + 1, or 0
};

std::unique_ptr<Tables> MakeTables() {
  const IconvHandle handle = OpenIconv("UTF-32BE", "GB18030");
  if (!handle) return nullptr;
  const auto cd = static_cast<iconv_t>(handle.get());
  auto t = std::make_unique<Tables>();
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      unsigned char out[8];
      char* src = in;
      char* dst = reinterpret_cast<char*>(out);
      std::size_t inLeft = 2, outLeft = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &src, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1) || outLeft != 4)
        continue;
      const char32_t cp = char32_t{out[0]} << 24 | char32_t{out[1]} << 16 | char32_t{out[2]} << 8 | out[3];
      if (cp >= 0x80 && cp <= 0xFFFF) t->twoByte[Pointer(lead, trail)] = static_cast<char16_t>(cp);
    }
  }
  for (const Mapping& m : kBrowserValues) t->twoByte[m.pointer] = m.cp;

  // The four-byte area: the BMP characters from U+0080 on, surrogates aside, that the 2000
  // table does not hold, in order.
  std::array<char16_t, kTwoByteCount> earlier = t->twoByte;
  for (const Mapping& m : kMovedOutOfPrivateUse) earlier[m.pointer] = m.cp;
  for (const Mapping& m : kOtherEarlierValues) earlier[m.pointer] = m.cp;
  std::bitset<0x10000> taken;
  for (const char16_t cp : earlier) taken.set(cp);
  std::uint32_t pointer = 0;
  for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
    if (taken.test(cp) || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
    if (t->ranges.empty() || t->ranges.back().cp + (pointer - t->ranges.back().pointer) != cp)
      t->ranges.push_back({pointer, cp});
    ++pointer;
  }
  // A pair glibc could not read leaves a character too many in the four-byte area.
  if (pointer != kBmpFourByteCount ||
      std::count(t->twoByte.begin(), t->twoByte.end(), char16_t{0}) != 0)
    return nullptr;

  for (std::size_t p = 0; p < kTwoByteCount; ++p)
    if (!t->pairOf[t->twoByte[p]]) t->pairOf[t->twoByte[p]] = static_cast<std::uint16_t>(p + 1);
  for (const Mapping& m : kMovedOutOfPrivateUse)
    if (!t->pairOf[m.cp]) t->pairOf[m.cp] = static_cast<std::uint16_t>(m.pointer + 1);
  return t;
}

const Tables* GetTables() {
  static const std::unique_ptr<Tables> tables = MakeTables();
  return tables.get();
}

std::optional<char32_t> FourByteCodePoint(const Tables& t, std::uint32_t pointer) {
  if ((pointer >= kBmpFourByteCount && pointer < kSupplementaryStart) || pointer > kLastPointer)
    return std::nullopt;
  if (pointer >= kSupplementaryStart) return 0x10000 + (pointer - kSupplementaryStart);
  if (pointer == kSwappedPointer) return 0xE7C7;
  const auto it = std::upper_bound(t.ranges.begin(), t.ranges.end(), pointer,
                                   [](std::uint32_t p, const Range& r) { return p < r.pointer; });
  const Range& r = *std::prev(it);
  return r.cp + (pointer - r.pointer);
}

std::uint32_t FourBytePointer(const Tables& t, char32_t cp) {
  if (cp >= 0x10000) return kSupplementaryStart + (cp - 0x10000);
  if (cp == 0xE7C7) return kSwappedPointer;
  const auto it = std::upper_bound(t.ranges.begin(), t.ranges.end(), cp,
                                   [](char32_t c, const Range& r) { return c < r.cp; });
  const Range& r = *std::prev(it);
  return r.pointer + (cp - r.cp);
}

bool InRange(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

Gb18030Step Step(const Tables& t, std::string_view bytes, std::size_t pos) {
  const std::size_t n = bytes.size();
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char first = at(pos);
  if (first < 0x80) return {pos + 1, first};
  if (first == 0x80) return {pos + 1, 0x20AC};
  if (first == 0xFF) return {pos + 1, std::nullopt};
  // A lead byte: an error at the end of the bytes takes all that is left.
  if (pos + 1 >= n) return {n, std::nullopt};
  const unsigned char second = at(pos + 1);
  if (InRange(second, 0x30, 0x39)) {
    if (pos + 2 >= n) return {n, std::nullopt};
    const unsigned char third = at(pos + 2);
    if (!InRange(third, 0x81, 0xFE)) return {pos + 1, std::nullopt};  // the rest is read again
    if (pos + 3 >= n) return {n, std::nullopt};
    const unsigned char fourth = at(pos + 3);
    if (!InRange(fourth, 0x30, 0x39)) return {pos + 1, std::nullopt};
    const std::uint32_t pointer = (first - 0x81) * 12600u + (second - 0x30) * 1260u +
                                  (third - 0x81) * 10u + (fourth - 0x30);
    return {pos + 4, FourByteCodePoint(t, pointer)};
  }
  if (InRange(second, 0x40, 0x7E) || InRange(second, 0x80, 0xFE))
    if (const char16_t cp = t.twoByte[Pointer(first, second)]) return {pos + 2, cp};
  // An ASCII byte after the lead is read again on its own.
  return {second < 0x80 ? pos + 1 : pos + 2, std::nullopt};
}

void AppendPair(std::string& out, std::uint32_t pointer) {
  const std::uint32_t trail = pointer % 190;
  out += static_cast<char>(pointer / 190 + 0x81);
  out += static_cast<char>(trail + (trail < 0x3F ? 0x40 : 0x41));
}

}  // namespace

bool Gb18030Available() { return GetTables() != nullptr; }

Gb18030Step NextGb18030Step(std::string_view bytes, std::size_t pos) {
  const Tables* t = GetTables();
  if (!t) return {bytes.size(), std::nullopt};
  return Step(*t, bytes, pos);
}

std::optional<std::string> DecodeGb18030(std::string_view bytes) {
  const Tables* t = GetTables();
  if (!t) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Gb18030Step step = Step(*t, bytes, pos);
    if (step.cp)
      AppendUtf8(out, *step.cp);
    else
      out += kReplacement;
    pos = step.end;
  }
  return out;
}

std::optional<std::string> EncodeGb18030(std::string_view utf8, bool gbk) {
  const Tables* t = GetTables();
  if (!t) return std::nullopt;
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = NextCodePoint(utf8, pos);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (gbk && cp == 0x20AC) {
      out += '\x80';
    } else if (cp <= 0xFFFF && t->pairOf[cp]) {
      AppendPair(out, t->pairOf[cp] - 1u);
    } else if (gbk || cp == 0xE5E5 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      // U+E5E5 too: browsers read its pair, 0xA3 0xA0, as U+3000.
      out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
    } else {
      std::uint32_t pointer = FourBytePointer(*t, cp);
      const char b4 = static_cast<char>(pointer % 10 + 0x30);
      pointer /= 10;
      const char b3 = static_cast<char>(pointer % 126 + 0x81);
      pointer /= 126;
      const char b2 = static_cast<char>(pointer % 10 + 0x30);
      out += static_cast<char>(pointer / 10 + 0x81);
      out += b2;
      out += b3;
      out += b4;
    }
  }
  return out;
}

}  // namespace pq
