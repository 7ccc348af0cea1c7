#include "editor/formatting.h"

#include <gtest/gtest.h>

namespace pq {
namespace {

TEST(TrimBRs, TrimsBreaksAndBlanksAtBothEndsOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"<BR> Hello<br>world<br><br>\r\n", "Hello<br>world"},
      {"<br/>Hello", "<br/>Hello"},  // only the exact tag counts
      {"Hello<br />", "Hello<br />"},
      {"<br class=x>Hi<Br>", "<br class=x>Hi"},
      {"\t<bR>\n<br> x </BR>", "x </BR>"},
      {"<br><br>\r\n", ""},
      {"", ""},
      {"<br", "<br"},
      {"a b", "a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimBRs(c.in), c.out) << c.in;
}

TEST(PlainTextToHtml, EscapesEachCharacterOnceAndEachLineBreakIsOneBr) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"a <b>&amp;</b> \"q\"", "a &lt;b&gt;&amp;amp;&lt;/b&gt; &quot;q&quot;"},
      {"one\r\ntwo", "one<br>two"},
      {"one\ntwo\rthree\r\n\r\n", "one<br>two<br>three<br><br>"},
      {"\n\r", "<br><br>"},  // LF then CR: two breaks
      {"caf\xC3\xA9 &", "caf\xC3\xA9 &amp;"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainTextToHtml(c.in), c.out) << c.in;
}

TEST(TidySpan, TouchesOnlySpansTheUserChanged) {
  // Unchanged: white space and breaks stay exactly as the page had them.
  auto t = TidySpan("\n  Welcome<br>", "Welcome", "\n  Welcome<br>");
  EXPECT_FALSE(t.html);
  EXPECT_FALSE(t.empty);
  // Changed: the engine's placeholder and typed breaks at the ends go.
  t = TidySpan("Welcome home<br><br>", "Welcome home\n\n", "Welcome");
  EXPECT_EQ(t.html, "Welcome home");
  t = TidySpan("Welcome home", "Welcome home", "Welcome");
  EXPECT_FALSE(t.html);
  // Nothing but breaks left: empty, so it becomes the initial control.
  t = TidySpan("<br><br>", "\n\n", "Welcome");
  EXPECT_EQ(t.html, "");
  EXPECT_TRUE(t.empty);
  t = TidySpan("&nbsp;", "\xC2\xA0", "Welcome");
  EXPECT_TRUE(t.empty);
}

// The trim takes what the edit added at the span's ends, never the blanks and breaks the span
// had when the caret came in (they are the page's own, and may show as a space before what
// follows the span).
TEST(TidySpan, KeepsTheSpansOwnBlanksAndBreaks) {
  const struct {
    const char* name;
    const char* entry;
    const char* live;
    const char* tidied;  // nullptr: left alone
  } cases[] = {
      {"a word typed inside, the line end kept", "Binary Interface</em>.\n", "Binary QZ Interface</em>.\n", nullptr},
      {"blanks and line ends kept", "Older releases\n \n\n", "Older QZ releases\n \n\n", nullptr},
      {"the engine's placeholder after them goes", "Older releases\n", "Older releases QZ\n<br>",
       "Older releases QZ\n"},
      {"a typed break and blank go, the span's own stay", "\n  Welcome\n", "\n  Welcome home<br> \n",
       "\n  Welcome home\n"},
      {"breaks typed at the start go", "Welcome", "<br><br>Welcome", "Welcome"},
      {"a blank the user deleted stays deleted", "Welcome \n", "Welcome home\n", nullptr},
  };
  for (const auto& c : cases) {
    const SpanTidy t = TidySpan(c.live, "text", c.entry);
    if (c.tidied)
      EXPECT_EQ(t.html, std::optional<std::string>(c.tidied)) << c.name;
    else
      EXPECT_FALSE(t.html) << c.name << ": " << *t.html;
  }
}

TEST(TrimBlanks, KeepsInnerBlanks) {
  EXPECT_EQ(TrimBlanks(" \xC2\xA0 a b \n"), "a b");
  EXPECT_EQ(TrimBlanks("\xC2\xA0"), "");
}

}  // namespace
}  // namespace pq
