// GBK and gb18030 pages read and written as browsers read and write them.
#include "text/gb18030.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "text/page_decoding.h"
#include "text/page_encoding.h"
#include "text/utf8.h"

namespace {

using namespace std::string_literals;

std::string Utf8(char32_t cp) {
  std::string s;
  pq::AppendUtf8(s, cp);
  return s;
}

const std::string kBad = "\xEF\xBF\xBD";

// The four bytes of a pointer into the four-byte area.
std::string FourBytes(std::uint32_t pointer) {
  std::string b(4, '\0');
  b[3] = static_cast<char>(pointer % 10 + 0x30);
  pointer /= 10;
  b[2] = static_cast<char>(pointer % 126 + 0x81);
  pointer /= 126;
  b[1] = static_cast<char>(pointer % 10 + 0x30);
  b[0] = static_cast<char>(pointer / 10 + 0x81);
  return b;
}

TEST(Gb18030, ReadsAsBrowsersDo) {
  ASSERT_TRUE(pq::Gb18030Available());
  const struct {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"two bytes", "\xC4\xE3\x81\x40", Utf8(0x4F60) + Utf8(0x4E02)},
      {"four bytes, in GBK pages too", "Stra\x81\x30\x89\x38" "e", "Stra\xC3\x9F" "e"},
      {"beyond the BMP", "\x94\x39\xFC\x36", Utf8(0x1F600)},
      {"the last of the BMP and the first pointer after it", FourBytes(39419) + FourBytes(39420),
       Utf8(0xFFFF) + kBad},
      {"the last pointer and the one after it", "\xE3\x32\x9A\x35\xE3\x32\x9A\x36",
       Utf8(0x10FFFF) + kBad},
      {"a four-byte sequence of no character is one error", "\xFE\x31\x81\x30" "a", kBad + "a"},
      {"the euro byte and 0xFF", "\x80\xFF", "\xE2\x82\xAC" + kBad},
      {"ASCII after a lead byte is read again", "\x81<p>", kBad + "<p>"},
      {"so are the digit and lead after a broken four-byte start", "\x81\x30\x81<",
       kBad + "0" + kBad + "<"},
      {"a non-ASCII trail byte goes with the error", "\x81\xFFx", kBad + "x"},
      {"a sequence cut off by the end is one error", "a\x81\x30\x81", "a" + kBad},
      {"0xA3 0xA0 is the ideographic space", "\xA3\xA0", Utf8(0x3000)},
      {"the 2005 swap", "\xA8\xBC\x81\x35\xF4\x37", Utf8(0x1E3F) + Utf8(0xE7C7)},
      {"the pairs the 2022 edition took out of the private area",
       "\xA6\xD9\xA6\xDA\xA6\xF3\xFE\x59\xFE\xA0",
       Utf8(0xFE10) + Utf8(0xFE12) + Utf8(0xFE19) + Utf8(0x9FB4) + Utf8(0x9FBB)},
      {"their earlier four-byte codes read as before", "\x84\x31\x82\x36\x82\x35\x90\x37",
       Utf8(0xFE10) + Utf8(0x9FB4)},
      {"the six left in the private area", "\xFE\x51\xFE\x91", Utf8(0xE816) + Utf8(0xE855)},
  };
  for (const auto& c : cases) {
    for (const char* charset : {"gbk", "gb18030"}) {
      EXPECT_EQ(pq::DecodeBytes(c.bytes, charset), c.text) << c.what << " (" << charset << ")";
      // The publishing splice reads the same, character by character.
      EXPECT_EQ(pq::DecodeText(c.bytes, charset), c.text) << c.what << " (" << charset << ")";
      EXPECT_TRUE(pq::ByteOffsetsOf(c.bytes, charset, c.text, {0, c.text.size()})) << c.what;
    }
  }
  EXPECT_EQ(pq::DecodePage("\x81\x30\x89\x38", "text/html; charset=gb2312").text, "\xC3\x9F");
}

// Every sequence reads as a character of its own, except those browsers read twice: 0xA3 0xA0
// (U+3000, also 0xA1 0xA1), and the 18 pairs the 2022 edition took out of the private area,
// whose four-byte codes still read as before. The four-byte area made from the two-byte table
// has the browsers' ranges: 206 runs of consecutive characters in the BMP.
TEST(Gb18030, EveryCharacterOnceAndTheBrowsersFourByteRanges) {
  std::map<char32_t, int> seen;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const auto step = pq::NextGb18030Step(pair, 0);
      ASSERT_TRUE(step.cp) << lead << " " << trail;
      ++seen[*step.cp];
    }
  }
  int runs = 0;
  char32_t previous = 0;
  for (std::uint32_t pointer = 0; pointer < 39420; ++pointer) {
    const auto step = pq::NextGb18030Step(FourBytes(pointer), 0);
    ASSERT_TRUE(step.cp && step.end == 4) << pointer;
    ++seen[*step.cp];
    if (pointer != 7457 && pointer != 7458 && *step.cp != previous + 1) ++runs;
    previous = *step.cp;
  }
  EXPECT_EQ(runs, 206);
  EXPECT_EQ(*pq::NextGb18030Step(FourBytes(7922), 0).cp, 0x2011u);
  EXPECT_EQ(*pq::NextGb18030Step(FourBytes(33470), 0).cp, 0xE7C8u);
  EXPECT_EQ(*pq::NextGb18030Step(FourBytes(39116), 0).cp, 0xFE6Cu);

  std::set<char32_t> twice;
  for (const auto& [cp, count] : seen)
    if (count > 1) twice.insert(cp);
  std::set<char32_t> want{0x3000};
  for (char32_t cp = 0xFE10; cp <= 0xFE19; ++cp) want.insert(cp);
  for (char32_t cp = 0x9FB4; cp <= 0x9FBB; ++cp) want.insert(cp);
  EXPECT_EQ(twice, want);
  // Every BMP character but the surrogates, U+E5E5 and the 18 private ones is read.
  EXPECT_EQ(seen.size(), 0x10000u - 0x80 - 0x800 - 1 - 18);
  EXPECT_EQ(seen.count(0xE5E5), 0u);
  EXPECT_EQ(seen.count(0xE78D), 0u);
}

TEST(Gb18030, WritesAsBrowsersDo) {
  const struct {
    std::string text;
    std::string gbk;
    std::string gb18030;
  } cases[] = {
      {"a" + Utf8(0x4F60), "a\xC4\xE3", "a\xC4\xE3"},
      {"\xC3\x9F", "&#223;", "\x81\x30\x89\x38"},
      {"\xE2\x82\xAC", "\x80", "\xA2\xE3"},
      {Utf8(0x3000), "\xA1\xA1", "\xA1\xA1"},
      {Utf8(0xE5E5), "&#58853;", "&#58853;"},
      {Utf8(0x1F600), "&#128512;", "\x94\x39\xFC\x36"},
      {Utf8(0x1E3F) + Utf8(0xE7C7), "\xA8\xBC&#59335;", "\xA8\xBC\x81\x35\xF4\x37"},
      {Utf8(0xFE10) + Utf8(0xE78D), "\xA6\xD9\xA6\xD9", "\xA6\xD9\xA6\xD9"},
      {Utf8(0xE816), "\xFE\x51", "\xFE\x51"},
      {Utf8(0xFFFF), "&#65535;", FourBytes(39419)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pq::EncodeText(c.text, "gbk"), c.gbk) << c.text;
    EXPECT_EQ(pq::EncodeText(c.text, "gb18030"), c.gb18030) << c.text;
  }
  // What a browser would read otherwise is written as a reference.
  EXPECT_EQ(pq::EncodeTextReadingBack(Utf8(0xE78D), "gb18030", "gb18030"), "&#59277;");
}

// Every character read from a sequence is written back as that sequence, but the ones read
// twice, which are written as their first pair.
TEST(Gb18030, WritingGivesTheBytesBack) {
  for (std::uint32_t pointer = 0; pointer < 39420; ++pointer) {
    const std::string bytes = FourBytes(pointer);
    const char32_t cp = *pq::NextGb18030Step(bytes, 0).cp;
    const auto back = pq::EncodeText(pq::DecodeBytes(bytes, "gb18030"), "gb18030");
    ASSERT_TRUE(back);
    if ((cp >= 0xFE10 && cp <= 0xFE19) || (cp >= 0x9FB4 && cp <= 0x9FBB))
      EXPECT_EQ(back->size(), 2u) << pointer;
    else
      EXPECT_EQ(*back, bytes) << pointer;
  }
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F || (lead == 0xA3 && trail == 0xA0)) continue;
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string text = pq::DecodeBytes(pair, "gbk");
      // (GBK writes the euro sign as its one byte, 0x80.)
      EXPECT_EQ(pq::EncodeText(text, "gbk"), text == "\xE2\x82\xAC" ? "\x80" : pair) << lead << " " << trail;
      EXPECT_EQ(pq::EncodeText(text, "gb18030"), pair) << lead << " " << trail;
    }
  }
}

}  // namespace
