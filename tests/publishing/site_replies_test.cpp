/*
 * Checks the parsers for the site script's @@-delimited replies: the check reply's marker, flags
 * and trailing name=value facts, the script's own refusal message, the pass key, and the publish
 * reply with its Updated and Conflict outcomes. ReplyFields and ReplyField split on @@. The last
 * test asks every parser to cope with a reply made of tens of millions of empty fields.
 */
#include "publishing/site_replies.h"

#include <gtest/gtest.h>

#include "support/file_text.h"

namespace {

// Only an exact Y, in either case, sets a flag: " Y " with spaces turns link text off, and a
// missing e-mail or default flag reads as not set. An unrecognised reply keeps the same defaults
// as CheckSite.
TEST(SiteReplies, CheckReply) {
  const struct {
    const char* reply;
    bool ready, linkText, email, byDefault;
  } cases[] = {
      {"@@ok@@Y@@N@@Y@@", true, true, false, true},
      {"@@ok@@y@@n@@y", true, true, false, true},
      {"hello@@ok@@Y@@Y@@Y", true, true, true, true},
      {"@@ok@@N@@Y@@N@@", true, false, true, false},
      {"@@OK@@Y@@Y@@Y", false, true, false, true},  // the marker is case-sensitive: defaults
      {"", false, true, false, true},
      {"<html>404 Not Found</html>", false, true, false, true},
      {"@@ok@@Y", true, true, false, false},  // absent flags are not "Y"
      {"@@ok@@ Y @@N@@Y", true, false, false, true},
  };
  for (const auto& c : cases) {
    const auto r = pq::ParseCheckReply(c.reply);
    EXPECT_EQ(r.SiteReady, c.ready) << c.reply;
    EXPECT_EQ(r.LinkTextEditable, c.linkText) << c.reply;
    EXPECT_EQ(r.PasswordEmailAllowed, c.email) << c.reply;
    EXPECT_EQ(r.EditableByDefault, c.byDefault) << c.reply;
  }
}

TEST(SiteReplies, TheScriptsOwnSourceIsNeverACheckReply) {
  // A server that does not run PHP sends index.php as text, "@@ok@@" and all.
  const std::string source = pqtest::ReadFile(std::string(PQ_SOURCE_DIR) + "/site-script/php/index.php");
  ASSERT_NE(source.find("@@ok@@"), std::string::npos);
  EXPECT_TRUE(pq::IsScriptSource(source));
  EXPECT_FALSE(pq::ParseCheckReply(source).SiteReady);
  // Bytes before <?php do not hide the source, and the source is never ready even though @@ok@@
  // and flags follow.
  EXPECT_TRUE(pq::IsScriptSource("\xEF\xBB\xBF<?php echo '@@ok@@Y@@Y@@Y@@';"));
  EXPECT_FALSE(pq::ParseCheckReply("<?php echo '@@ok@@Y@@Y@@Y@@';").SiteReady);
  EXPECT_FALSE(pq::IsScriptSource("@@ok@@Y@@N@@Y@@writable=pages,backups,state@@"));
}

TEST(SiteReplies, FactsAfterTheFlags) {
  // Facts follow the three flags as name=value fields; junk has no = and =x has no name, so
  // neither is a fact.
  const auto r = pq::ParseCheckReply("@@ok@@Y@@N@@Y@@writable=pages,backups,state@@later=1@@junk@@=x@@");
  EXPECT_TRUE(r.SiteReady);
  EXPECT_FALSE(r.PasswordEmailAllowed);
  EXPECT_TRUE(r.EditableByDefault);  // the facts do not disturb the third flag
  EXPECT_EQ(pq::CheckFact(r, "writable"), "pages,backups,state");
  EXPECT_EQ(pq::CheckFact(r, "later"), "1");
  EXPECT_EQ(pq::CheckFact(r, "junk"), std::nullopt);
  EXPECT_EQ(pq::CheckFact(pq::ParseCheckReply("@@ok@@Y@@N@@Y@@"), "writable"), std::nullopt);
  // writable=pages has no closing @@, so the fact is not taken.
  EXPECT_EQ(pq::CheckFact(pq::ParseCheckReply("@@ok@@Y@@N@@Y@@writable=pages"), "writable"), std::nullopt)
      << "a fact cut short is not stated";
}

TEST(SiteReplies, TheScriptsOwnMessage) {
  // The message is the single field between a leading and a closing @@, with outer whitespace
  // trimmed and newlines turned into spaces. An ok reply, flag replies, markup around the markers,
  // and unclosed or empty fields all give nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"@@The site script is not set up: no password@@", "The site script is not set up: no password"},
      {"  @@Wrong password@@\n", "Wrong password"},
      {"@@line\none@@", "line one"},
      {"@@ok@@", ""},
      {"@@ok@@Y@@N@@Y@@", ""},
      {"<html>@@Refused@@</html>", ""},  // a page that happens to hold markers is no message
      {"@@@@", ""},
      {"@@unfinished", ""},
      {"", ""},
  };
  for (const auto& [reply, message] : cases) EXPECT_EQ(pq::ScriptRefusal(reply), message) << reply;
  const std::string longMessage = "@@" + std::string(5000, 'x') + "@@";
  // A long message is cut, here to 1203 characters.
  EXPECT_EQ(pq::ScriptRefusal(longMessage).size(), 1203u);
}

// Keys from -32768 to 32767 are accepted, with spaces or text before the first marker allowed.
// Only the first field is read, so a@@b@@17@@ fails on b; decimals also fail.
TEST(SiteReplies, PassKeyReply) {
  const struct {
    const char* reply;
    bool ok;
    int key;
  } cases[] = {
      {"@@17@@", true, 17},     {"@@-5@@", true, -5},          {"<body>@@41@@</body>", true, 41},
      {"x@@ 7 @@", true, 7},    {"@@32767@@", true, 32767},    {"@@-32768@@", true, -32768},
      {"@@32768@@", false, 0},  {"@@abc@@", false, 0},         {"@@17", false, 0},
      {"", false, 0},           {"a@@b@@17@@", false, 0},      {"@@@@", false, 0},
      {"@@1.5@@", false, 0},
  };
  for (const auto& c : cases) {
    const auto r = pq::ParsePassKeyReply(c.reply);
    EXPECT_EQ(r.ok, c.ok) << c.reply;
    if (c.ok) {
      EXPECT_EQ(r.key, c.key) << c.reply;
    }
  }
}

// Updated is case-sensitive: @@updated@@ is a refusal whose message is its own text. An unclosed
// refusal is still read, and a reply with no message at all gives Unknown Error.
TEST(SiteReplies, PublishReply) {
  const struct {
    const char* reply;
    bool updated;
    const char* message;
  } cases[] = {
      {"<html>@@Updated@@</html>", true, ""},
      {"<p>Sorry@@Wrong password@@</p>", false, "Wrong password"},
      {"@@updated@@", false, "updated"},
      {"<h1>500 Internal Server Error</h1>", false, "Unknown Error"},
      {"", false, "Unknown Error"},
      {"@@@@", false, "Unknown Error"},  // an empty refusal must not read as success
      {"@@File not allowed", false, "File not allowed"},
  };
  for (const auto& c : cases) {
    const auto r = pq::ParsePublishReply(c.reply);
    EXPECT_EQ(r.Updated, c.updated) << c.reply;
    EXPECT_FALSE(r.Conflict) << c.reply;
    EXPECT_EQ(r.Message, c.message) << c.reply;
  }
  // A conflict is not a success, whatever else the reply holds, and keeps the script's words.
  for (const char* reply : {"<p>@@Conflict@@Changed meanwhile@@</p>", "@@Conflict@@Changed meanwhile"}) {
    const auto r = pq::ParsePublishReply(reply);
    EXPECT_TRUE(r.Conflict) << reply;
    EXPECT_FALSE(r.Updated) << reply;
    EXPECT_EQ(r.Message, "Changed meanwhile") << reply;
  }
  // An empty conflict message falls back to a fixed sentence.
  EXPECT_EQ(pq::ParsePublishReply("@@Conflict@@").Message, "The page was changed on the website.");
}

TEST(SiteReplies, ReplyFieldsSplitsEveryField) {
  // A trailing @@ produces a final empty field.
  EXPECT_EQ(pq::ReplyFields("a@@b@@"), (std::vector<std::string>{"a", "b", ""}));
}

TEST(SiteReplies, ReplyFieldTakesOneFieldWithoutSplittingTheRest) {
  EXPECT_EQ(pq::ReplyField("a@@b@@", 0), "a");
  EXPECT_EQ(pq::ReplyField("a@@b@@", 1), "b");
  EXPECT_EQ(pq::ReplyField("a@@b@@", 2), "");
  EXPECT_EQ(pq::ReplyField("a@@b@@", 3), std::nullopt);
  // Splitting takes the first @@ pair, so @@@ leaves a single @ as field 1.
  EXPECT_EQ(pq::ReplyField("@@@", 1), "@");
  EXPECT_EQ(pq::ReplyField("", 0), "");
}

TEST(SiteReplies, AHugeReplyOfAtSignsIsParsedInPlace) {
  // 64 MB of "@": 32 million empty fields, none of which is built (memory: see the report).
  const std::string reply(64u << 20, '@');
  const auto check = pq::ParseCheckReply(reply);
  EXPECT_FALSE(check.SiteReady);
  EXPECT_FALSE(pq::ParsePassKeyReply(reply).ok);
  const auto publish = pq::ParsePublishReply(reply);
  EXPECT_FALSE(publish.Updated);
  EXPECT_EQ(publish.Message, "Unknown Error");
  EXPECT_EQ(pq::ParseCheckReply(reply + "@@ok@@Y@@N@@Y").LinkTextEditable, false);
}

}  // namespace
