// An edited span published through the program's path: the page's bytes with only what the user
// changed written anew, whatever the engine did to the rest of the span (trimmed its blanks,
// rewrote white space beside the typing, dropped or replaced characters it reads otherwise).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pageprep/markers.h"
#include "publishing/publish_flow.h"
#include "publishing/publishable_page.h"
#include "publishing/span_alignment.h"
#include "text/page_decoding.h"
#include "text/page_encoding.h"

namespace {

using namespace std::string_literals;

const std::string kUrl = "http://127.0.0.1:8080/p.htm";

// A page as stored, read as the program reads it (served with `contentType`), made editable,
// with its spans recorded as written.
pq::PublishDocument Read(const std::string& bytes, const std::string& contentType = "text/html") {
  pq::PublishDocument d;
  const pq::DecodedPage page = pq::DecodePage(bytes, contentType);
  d.page.source = {page.text, bytes, pq::CanonicalCharset(page.charset)};
  pq::MarkedHTML marked = pq::MakeEditHTML(page.text, kUrl, kUrl);
  d.page.edit.html = marked.html;
  d.page.edit.layout = marked.layout;
  d.recorded = pq::SpansAsWritten(d.page.edit.html, d.page.edit.layout);
  d.live = *d.recorded;
  return d;
}

// The id of the edit span whose contents hold `text`.
std::string SpanHolding(const pq::PublishDocument& d, const std::string& text) {
  for (const auto& [id, element] : d.recorded->elements)
    if (id.rfind("ZZZEDIT", 0) == 0 && element.innerHTML.find(text) != std::string::npos) return id;
  ADD_FAILURE() << "no span holds " << text;
  return "";
}

// `s` with `what` put before the first `before`.
std::string Insert(std::string s, const std::string& before, const std::string& what) {
  s.insert(s.find(before), what);
  return s;
}

// Without the blanks at its end, as the edit pane's tidy step took them before.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

// A marker typed in the middle of a span that ends in blanks, the blanks then trimmed from the
// span's end (as the tidy step did, and as the engine may): the page's bytes with the marker's
// bytes, and nothing else.
TEST(PublishedHTML, TypingInsideASpanAddsExactlyTheTypedBytes) {
  const struct {
    const char* name;
    std::string bytes;
    std::string contentType;
    std::string place;   // the typing goes before this, in the span as recorded
    std::string bytesPlace;  // and before this in the page's bytes
  } cases[] = {
      {"a span ending in a line feed before an inline tag",
       "<html><body><p>Follow the <em>Application Binary Interface</em>.\n"
       "<span id=\"index-calling-convention\"></span>Then call.</p></body></html>",
       "text/html; charset=utf-8", "Binary", "Binary"},
      {"a span ending in blanks and line feeds", "<html><body><p>Older releases\n \n\n</p><p>More</p></body></html>",
       "text/html", "releases", "releases"},
      {"EUC-JP, line feeds at the end",
       *pq::EncodeText("<html><head><meta charset=\"euc-jp\"></head><body><p>\u65e5\u672c\u8a9e\u306e"
                       "\u30da\u30fc\u30b8\n\n</p><h2>x</h2></body></html>",
                       "euc-jp"),
       "text/html", "\u306e", *pq::EncodeText("\u306e", "euc-jp")},
      {"UTF-8 bytes of an undeclared page, read as windows-1252",
       "<html><body><p>Caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 na\xC3\xAFve \xE2\x80\x98"
       "middle\xE2\x80\x99 \xE2\x84\xA2 and the end\xE2\x80\xA6\n</p></body></html>",
       "text/html", "middle", "middle"},
  };
  for (const auto& c : cases) {
    pq::PublishDocument d = Read(c.bytes, c.contentType);
    const std::string id = SpanHolding(d, c.place);
    auto& now = d.live.elements.at(id).innerHTML;
    now = Trimmed(Insert(now, c.place, "QZ "));
    std::string error;
    const auto html = pq::PublishedHTML(d, error);
    ASSERT_TRUE(html) << c.name << ": " << error;
    EXPECT_EQ(*html, Insert(c.bytes, c.bytesPlace, "QZ ")) << c.name;
  }
}

// What the engine serialises after an edit, against what it serialised at activation, for one
// span: each run of change is written on its own, and the engine's own rewriting of the rest is
// not published.
TEST(PublishedHTML, EachRunOfChangeIsWrittenOnItsOwn) {
  const struct {
    const char* name;
    std::string bytes;     // the page (windows-1252 unless it says)
    std::string recorded;  // the span as the engine serialised it at activation ("" as written)
    std::string now;       // and after the edit
    std::string expected;  // the page's bytes published
  } cases[] = {
      {"a word made bold", "<p>One &amp; two\r\nthree &#150; four</p>", "One &amp; two\nthree \xE2\x80\x93 four",
       "One &amp; <b>two</b>\nthree \xE2\x80\x93 four", "<p>One &amp; <b>two</b>\r\nthree &#150; four</p>"},
      {"a word deleted", "<p>One &amp; two\r\nthree &#150; four</p>", "One &amp; two\nthree \xE2\x80\x93 four", "One &amp; two\nthree \xE2\x80\x93 ",
       "<p>One &amp; two\r\nthree &#150; </p>"},
      {"typed over a selection, with the span's line end trimmed", "<p>One &amp; two\r\nthree &#150; four\n</p>",
       "One &amp; two\nthree \xE2\x80\x93 four\n", "One &amp; 2\nthree \xE2\x80\x93 four", "<p>One &amp; 2\r\nthree &#150; four\n</p>"},
      {"blanks beside the typing rebalanced by the engine", "<p>one \n  two</p>", "",
       "oneX &nbsp; \xC2\xA0two", "<p>oneX \n  two</p>"},
      {"a space typed beside another", "<p>one two</p>", "", "one&nbsp; two", "<p>one&nbsp; two</p>"},
      {"a space deleted between words", "<p>one two</p>", "", "onetwo", "<p>onetwo</p>"},
      {"collapsed blanks the engine dropped beside a deletion", "<p>one \n two three</p>", "", "one three",
       "<p>one \n three</p>"},
      {"NUL bytes the engine dropped and a control it shows", "<p>A\0B\x81" "C D</p>"s, "AB\xC2\x81" "C D",
       "AB\xC2\x81" "CX D", "<p>A\0B\x81" "CX D</p>"s},
      {"a space at the span's end shown as a non-breaking one", "<p>one two </p>", "one two&nbsp;",
       "one twoX&nbsp;", "<p>one twoX </p>"},
      {"a span that already held the deleted-text marker", "<p>Menu\x81 today&nbsp;<!--DeletedText--></p>",
       "Menu\xC2\x81 today&nbsp;<!--DeletedText-->", "Menu\xC2\x81 todays&nbsp;<!--DeletedText-->",
       "<p>Menu\x81 todays&nbsp;<!--DeletedText--></p>"},
      {"an ampersand that starts no reference", "<p>R&D &frob; here</p>", "R&amp;D &amp;frob; here",
       "R&amp;D &amp;frob; there", "<p>R&D &frob; there</p>"},
  };
  for (const auto& c : cases) {
    pq::PublishDocument d = Read(c.bytes);
    ASSERT_EQ(d.recorded->elements.count("ZZZEDIT1"), 1u) << c.name;
    if (!c.recorded.empty()) d.recorded->elements.at("ZZZEDIT1").innerHTML = c.recorded;
    d.live = *d.recorded;
    d.live.elements.at("ZZZEDIT1").innerHTML = c.now;
    std::string error;
    const auto html = pq::PublishedHTML(d, error);
    ASSERT_TRUE(html) << c.name << ": " << error;
    EXPECT_EQ(*html, c.expected) << c.name;
  }
}

// Where the span as the engine shows it cannot be matched with its source exactly, nothing is
// published, and the message names the span.
TEST(PublishedHTML, ASpanThatCannotBeMatchedIsRefusedByName) {
  pq::PublishDocument d = Read("<p>Opening <b>hours &copy2024 today</p>");
  d.recorded->elements.at("ZZZEDIT1").innerHTML = "Opening <b>hours \xC2\xA9" "2024 today</b>";
  d.live = *d.recorded;
  d.live.elements.at("ZZZEDIT1").innerHTML = "Opening <b>hours \xC2\xA9" "2024 today!</b>";
  std::string error;
  EXPECT_FALSE(pq::PublishedHTML(d, error));
  EXPECT_NE(error.find("ZZZEDIT1"), std::string::npos) << error;
  EXPECT_NE(error.find("\"Opening hours"), std::string::npos) << error;
}

// A page holding NUL bytes in a byte-oriented set is published like any other: the splice
// leaves its NULs alone.
TEST(PublishedHTML, APageWithNulBytesIsPublished) {
  const std::string bytes = "<html><body><p>Menu\0 of the day</p></body></html>"s;
  pq::PublishDocument d = Read(bytes);
  EXPECT_EQ(d.page.source.charset, "windows-1252");
  d.live.elements.at("ZZZEDIT1").innerHTML = "Menu of the week";
  d.recorded->elements.at("ZZZEDIT1").innerHTML = "Menu of the day";
  std::string error;
  const auto html = pq::PublishedHTML(d, error);
  ASSERT_TRUE(html) << error;
  EXPECT_EQ(*html, "<html><body><p>Menu\0 of the week</p></body></html>"s);
}

// The changes spliced into the span's source.
std::string Spliced(const std::string& source, const std::vector<pq::SpanChange>& changes) {
  std::string out;
  std::size_t cursor = 0;
  for (const auto& c : changes) {
    out += source.substr(cursor, c.begin - cursor) + c.now;
    cursor = c.end;
  }
  return out + source.substr(cursor);
}

TEST(AlignSpanChanges, ChangesAreAscendingRunsOfTheSource) {
  const auto changes = pq::AlignSpanChanges("a b c d", "a b c d", "A b c D");
  ASSERT_TRUE(changes);
  EXPECT_EQ(*changes, (std::vector<pq::SpanChange>{{0, 1, "A"}, {6, 7, "D"}}));
  // A span rewritten beyond what is worth comparing is one change from the first difference
  // to the last, with the page's own text around it.
  std::string many, others;
  for (int i = 0; i < 3000; ++i) many += "ab ", others += "bx ";
  const auto whole = pq::AlignSpanChanges("Q&eacute;" + many + "&amp;", "Q\u00e9" + many + "&amp;",
                                          "Q\u00e9" + others + "&amp;");
  ASSERT_TRUE(whole);
  EXPECT_EQ(Spliced("Q&eacute;" + many + "&amp;", *whole), "Q&eacute;" + others + "&amp;");
}

}  // namespace
