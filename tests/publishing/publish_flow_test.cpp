/*
 * Tests the way from edited documents to posts and verdicts. PlanPublication turns each
 * PublishDocument (source bytes, edit HTML with its span layout, and the spans as recorded when
 * shown and as they are now) into a PublishJob only when a span changed, splicing the change into
 * the source bytes as PublishedHTML does. PublishAttempt walks the jobs: Begin hands it a pass
 * key, Next and NextFields give each post, Judge, Undelivered, JudgeUncertain and Cancel report
 * what happened, and Outcome, ErrorMessage, Stored and Conflicts give the result.
 * CompareWithWebsite and EarlierPublications keep a page changed elsewhere from being overwritten;
 * Doc, Edited and Prepared build documents by hand or through the real preparation.
 */
#include "publishing/publish_flow.h"

#include <gtest/gtest.h>

#include <optional>

#include "pageprep/markers.h"
#include "text/page_encoding.h"
#include "publishing/md5.h"
#include "publishing/publishable_page.h"

namespace {

using pq::PublishAttempt;
using pq::PublishDocument;
using pq::PublishOutcome;
using pq::SpanSnapshot;

// The site root given to PlanPublication and put before each file name in the documents built
// below.
const std::string kRoot = "http://127.0.0.1:8080";

// A document whose source is "<p>" + text + "</p>" with one edit span around the text.
PublishDocument Doc(const std::string& file, const std::string& text) {
  // Built by hand: source and edit HTML hold the same text, the FullPath and OrigURL markers carry
  // the document's address, and one span ZZZEDIT1 wraps the text.
  PublishDocument d;
  const std::string url = kRoot + "/" + file;
  d.page.source = pq::SourcePage::FromText("<html><body><p>" + text + "</p></body></html>");
  d.page.edit.html = "<html><!--FullPath=\"" + url + "\"--><!--OrigURL=\"" + url +
               "\"--><body><p><SPAN ID=\"ZZZEDIT1\">" + text + "</SPAN></p></body></html>";
  // Each element holds the span's contents and its editable link texts, here none.
  d.live.elements["ZZZEDIT1"] = {text, {}};
  // Recorded equal to live means unchanged until Edited alters the live copy.
  d.recorded = d.live;
  return d;
}

PublishDocument Edited(PublishDocument d, const std::string& now) {
  // The document is a copy and only its live contents change, so recorded still holds what was
  // shown and the span counts as edited.
  d.live.elements["ZZZEDIT1"].innerHTML = now;
  return d;
}

// An absent field gives "<missing>", which no expected value equals, so the comparison fails
// visibly.
std::string FieldValue(const pq::FormFields& f, const std::string& name) {
  for (const auto& field : f.Fields())
    if (field.name == name) return field.bytes;
  return "<missing>";
}

// Three documents, one edited: only frame-news.htm becomes a job, its html the source with the
// span's text replaced, and the plan is still marked as having frames.
TEST(PlanPublication, OnlyChangedDocumentsAreSent) {
  const auto plan = pq::PlanPublication(
      {Doc("frames.htm", "top"), Doc("frame-menu.htm", "menu"),
       Edited(Doc("frame-news.htm", "news"), "fresh news")},
      kRoot);
  ASSERT_TRUE(plan.error.empty());
  ASSERT_EQ(plan.jobs.size(), 1u);
  EXPECT_TRUE(plan.hasFrames);
  EXPECT_EQ(plan.jobs[0].file, "frame-news.htm");
  EXPECT_EQ(plan.jobs[0].html, "<html><body><p>fresh news</p></body></html>");
}

TEST(PlanPublication, AnUntouchedSpanGivesItsSourceNotTheEnginesText) {
  // The engine serialises "&eacute;" as "é"; the page keeps its own spelling.
  PublishDocument d = Doc("a.htm", "caf&eacute;");
  // The UTF-8 bytes of "é"; recorded is set equal below, so change detection compares the engine's
  // two serialisations, not the source's spelling.
  d.live.elements["ZZZEDIT1"].innerHTML = "caf\xC3\xA9";
  d.recorded = d.live;
  // Recorded and live agree, so nothing is planned although the source spells the text
  // differently.
  EXPECT_TRUE(pq::PlanPublication({d}, kRoot).jobs.empty());
  // With a second span edited, the first still comes from the source.
  d.page.edit.html.insert(d.page.edit.html.find("</p>"), "<SPAN ID=\"ZZZEDIT2\">x</SPAN>");
  d.page.source.text.insert(d.page.source.text.find("</p>"), "x");
  d.page.source.bytes = d.page.source.text;
  // Recorded is an optional snapshot, hence the arrow.
  d.recorded->elements["ZZZEDIT2"] = {"x", {}};
  d.live.elements["ZZZEDIT2"] = {"y", {}};
  const auto plan = pq::PlanPublication({d}, kRoot);
  ASSERT_EQ(plan.jobs.size(), 1u);
  // Only ZZZEDIT2 changed, so "&eacute;" comes from the source and "x" becomes "y".
  EXPECT_EQ(plan.jobs[0].html, "<html><body><p>caf&eacute;y</p></body></html>");
}

// A page prepared as the browse pane prepares it, its spans recorded as shown.
PublishDocument Prepared(const std::string& source) {
  // Runs the real preparation so the layout holds each span's range in the source, then records
  // the spans as written and copies them to live.
  PublishDocument d;
  d.page.source.text = d.page.source.bytes = source;
  pq::MarkedHTML marked = pq::MakeEditHTML(source, kRoot + "/p.htm", kRoot + "/p.htm");
  d.page.edit.html = marked.html;
  d.page.edit.layout = marked.layout;
  d.recorded = pq::SpansAsWritten(d.page.edit.html, d.page.edit.layout);
  d.live = *d.recorded;
  return d;
}

// Span and link ids come from the preparation: the second paragraph is ZZZEDIT2 and the only link
// ZZZANCHOR1. An emptied span publishes "&nbsp;<!--DeletedText-->"; a link's text changes only
// through its editableLinks entry, and an anchor changed without one publishes nothing.
TEST(PublishedText, SpansAgainstTheSource) {
  const std::string source =
      "<html><body><p>Caf&eacute; <b>open</b> </p><p>Keep me</p>"
      "<p><a href=\"x.htm\">Link</a></p></body></html>";
  const struct {
    const char* name;
    const char* id;
    SpanSnapshot::Element live;
    std::optional<std::string> want;  // nullopt: nothing to publish
  } cases[] = {
      {"unchanged spans give nothing to send", "ZZZEDIT2", {"Keep me", {}}, std::nullopt},
      {"a changed span, the rest as in the source", "ZZZEDIT2", {"Kept", {}},
       "<html><body><p>Caf&eacute; <b>open</b> </p><p>Kept</p>"
       "<p><a href=\"x.htm\">Link</a></p></body></html>"},
      {"an emptied span gives the deleted-text marker", "ZZZEDIT2", {"", {}},
       "<html><body><p>Caf&eacute; <b>open</b> </p><p>&nbsp;<!--DeletedText--></p>"
       "<p><a href=\"x.htm\">Link</a></p></body></html>"},
      {"an editable link takes its new text", "ZZZANCHOR1", {"<a>Link</a>", {"Other"}},
       "<html><body><p>Caf&eacute; <b>open</b> </p><p>Keep me</p>"
       "<p><a href=\"x.htm\">Other</a></p></body></html>"},
      {"a link that is not editable keeps its text", "ZZZANCHOR1", {"<a>Changed</a>", {}},
       std::nullopt},
  };
  for (const auto& c : cases) {
    PublishDocument d = Prepared(source);
    // operator[] below would add an absent id silently, so its presence is asserted first.
    ASSERT_TRUE(d.live.elements.count(c.id)) << c.name;
    d.live.elements[c.id] = c.live;
    EXPECT_EQ(pq::PublishedText(d), c.want) << c.name;
  }
}

TEST(PlanPublication, FileFieldAndCharset) {
  // The file name is percent-decoded while origUrl keeps the encoded address; a windows-1252 page
  // is posted as "iso-8859-1", and the typed é, UTF-8 here, becomes the single byte 0xE9.
  PublishDocument d = Edited(Doc("news/latest%20items.htm", "a"), "\xC3\xA9");
  d.page.source.charset = "windows-1252";
  d.page.source.bytes = "<html><body><p>a</p></body></html>";
  const auto plan = pq::PlanPublication({d}, kRoot);
  ASSERT_EQ(plan.jobs.size(), 1u);
  EXPECT_EQ(plan.jobs[0].file, "news/latest items.htm");
  EXPECT_EQ(plan.jobs[0].origUrl, kRoot + "/news/latest%20items.htm");
  EXPECT_EQ(plan.jobs[0].charset, "iso-8859-1");
  EXPECT_EQ(plan.jobs[0].html, "<html><body><p>\xE9</p></body></html>");
}

// One changed UTF-16 frame empties the whole plan although top.htm alone could be posted; the
// error names the file and UTF-16, and an attempt on that plan posts nothing and reports the error
// even with a key.
TEST(PlanPublication, AChangedUtf16DocumentStopsEverything) {
  PublishDocument frame = Edited(Doc("f.htm", "a"), "b");
  frame.page.source.charset = "utf-16le";
  const auto plan = pq::PlanPublication({Edited(Doc("top.htm", "a"), "b"), frame}, kRoot);
  EXPECT_TRUE(plan.jobs.empty());
  EXPECT_NE(plan.error.find("f.htm"), std::string::npos) << plan.error;
  EXPECT_NE(plan.error.find("UTF-16"), std::string::npos) << plan.error;
  PublishAttempt attempt(plan, "demo");
  attempt.Begin(true, 1, "");
  EXPECT_EQ(attempt.Next(), nullptr);
  EXPECT_EQ(attempt.Outcome(), PublishOutcome::Failed);
  EXPECT_EQ(attempt.ErrorMessage(), plan.error);
}

// Begin is given 41: the top page goes with 42 and n.htm with 43. In the second plan Begin is
// given -3 and n.htm, the only post, still gets K+2 = -1, so a frame's key does not move down when
// the top page is not sent.
TEST(PublishAttempt, PassKeysAndFields) {
  // Top page and the second of three frames changed: K+1 and K+2.
  auto plan = pq::PlanPublication({Edited(Doc("frames.htm", "t"), "T"), Doc("m.htm", "m"),
                                   Edited(Doc("n.htm", "n"), "N"), Doc("o.htm", "o")},
                                  kRoot);
  PublishAttempt attempt(plan, "demo");
  attempt.Begin(true, 41, "");
  ASSERT_NE(attempt.Next(), nullptr);
  auto fields = attempt.NextFields();
  ASSERT_EQ(fields.Fields().size(), 6u);
  // Pass key and hash lead, file follows, and the base of the edit comes last.
  EXPECT_EQ(fields.Fields()[0].name, "passkey");
  EXPECT_EQ(fields.Fields()[1].name, "hash");
  EXPECT_EQ(fields.Fields()[2].name, "file");
  // Before the html, so that a body cut short cannot lose it.
  EXPECT_EQ(fields.Fields()[3].name, "htmlmd5");
  EXPECT_EQ(fields.Fields()[4].name, "html");
  EXPECT_EQ(fields.Fields()[5].name, "base");
  // A fixed digest of the posted html, compared literally.
  EXPECT_EQ(FieldValue(fields, "htmlmd5"), "db86c509feee06895824640c74ee9f9f");
  // The base is the digest of the exact bytes the edit was made on.
  EXPECT_EQ(FieldValue(fields, "base"), pq::MD5HexOfBytes("<html><body><p>t</p></body></html>"));
  EXPECT_EQ(FieldValue(fields, "passkey"), "42");
  // The proof is MD5 of the password followed by the key in decimal.
  EXPECT_EQ(FieldValue(fields, "hash"), pq::MD5Hex("demo42"));
  EXPECT_EQ(FieldValue(fields, "file"), "frames.htm");
  // The marker is found inside surrounding HTML.
  attempt.Judge("<html>@@Updated@@</html>");
  fields = attempt.NextFields();
  EXPECT_EQ(FieldValue(fields, "passkey"), "43");
  EXPECT_EQ(FieldValue(fields, "file"), "n.htm");
  attempt.Judge("@@Updated@@");
  // Both jobs judged Updated: nothing is left, the attempt succeeded and has no message.
  EXPECT_EQ(attempt.Next(), nullptr);
  EXPECT_EQ(attempt.Outcome(), PublishOutcome::Succeeded);
  EXPECT_EQ(attempt.ErrorMessage(), "");

  // Top page unchanged, only the second frame: one submission with K+2.
  plan = pq::PlanPublication(
      {Doc("frames.htm", "t"), Doc("m.htm", "m"), Edited(Doc("n.htm", "n"), "N")}, kRoot);
  PublishAttempt second(plan, "demo");
  second.Begin(true, -3, "");
  EXPECT_EQ(FieldValue(second.NextFields(), "passkey"), "-1");
  // NextFields called again without a Judge gives the same job, so reading fields does not move
  // the attempt on.
  EXPECT_EQ(FieldValue(second.NextFields(), "file"), "n.htm");
}

// The text inside the first "@@" pair is the site script's verdict and only "Updated", in that
// case, succeeds; any other text becomes the message, and a reply without markers reads "Unknown
// Error".
TEST(PublishAttempt, ReplyTable) {
  const struct {
    std::string reply;
    PublishOutcome outcome;
    std::string message;
  } cases[] = {
      {"<p>@@Updated@@</p>", PublishOutcome::Succeeded, ""},
      {"<html>Sorry@@Wrong password@@</html>", PublishOutcome::Failed, "Wrong password"},
      {"@@updated@@", PublishOutcome::Failed, "updated"},
      {"<html><body>Internal Server Error</body></html>", PublishOutcome::Failed, "Unknown Error"},
      {"", PublishOutcome::Failed, "Unknown Error"},
  };
  for (const auto& c : cases) {
    PublishAttempt attempt(pq::PlanPublication({Edited(Doc("a.htm", "a"), "b")}, kRoot), "pw");
    attempt.Begin(true, 0, "");
    attempt.Judge(c.reply);
    EXPECT_EQ(attempt.Outcome(), c.outcome) << c.reply;
    EXPECT_EQ(attempt.ErrorMessage(), c.message) << c.reply;
  }
}

// Judgements go to the jobs in order, m.htm, n.htm, o.htm: each refusal is named with its reason
// and the later success listed as published, yet the outcome is Failed.
TEST(PublishAttempt, EveryRefusedDocumentIsNamedEvenWhenALaterOneSucceeds) {
  PublishAttempt attempt(
      pq::PlanPublication({Doc("frames.htm", "t"), Edited(Doc("m.htm", "m"), "M"),
                           Edited(Doc("n.htm", "n"), "N"), Edited(Doc("o.htm", "o"), "O")},
                          kRoot),
      "pw");
  attempt.Begin(true, 0, "");
  attempt.Judge("@@File not allowed@@");
  attempt.Judge("@@Pass key not valid@@");
  attempt.Judge("@@Updated@@");
  EXPECT_EQ(attempt.Outcome(), PublishOutcome::Failed);
  const std::string m = attempt.ErrorMessage();
  EXPECT_NE(m.find("m.htm: File not allowed"), std::string::npos) << m;
  EXPECT_NE(m.find("n.htm: Pass key not valid"), std::string::npos) << m;
  EXPECT_NE(m.find("published: o.htm"), std::string::npos) << m;
}

// A refused top page ends the attempt: the frame is never posted and only one address was sent.
TEST(PublishAttempt, ARefusedTopPageStopsBeforeTheFrames) {
  PublishAttempt attempt(pq::PlanPublication({Edited(Doc("frames.htm", "t"), "T"),
                                              Edited(Doc("m.htm", "m"), "M")},
                                             kRoot),
                         "pw");
  attempt.Begin(true, 0, "");
  attempt.Judge("@@Wrong password@@");
  EXPECT_EQ(attempt.Next(), nullptr);
  EXPECT_EQ(attempt.Outcome(), PublishOutcome::Failed);
  EXPECT_EQ(attempt.SentAddresses().size(), 1u);
}

// After Undelivered the remaining frame is not posted; the message names it with the reason and
// lists m.htm as published. For a single page the reason is the whole message.
TEST(PublishAttempt, APostThatNeverReachedTheSiteScriptStopsTheAttempt) {
  PublishAttempt attempt(pq::PlanPublication({Doc("frames.htm", "t"), Edited(Doc("m.htm", "m"), "M"),
                                              Edited(Doc("n.htm", "n"), "N")},
                                             kRoot),
                         "pw");
  attempt.Begin(true, 0, "");
  attempt.Judge("@@Updated@@");
  const std::string why = "The website sent Pagequill's request on to another site (http://evil.test).";
  attempt.Undelivered(why);
  EXPECT_EQ(attempt.Next(), nullptr);  // n.htm is not sent the same way
  EXPECT_EQ(attempt.Outcome(), PublishOutcome::Failed);
  const std::string m = attempt.ErrorMessage();
  EXPECT_NE(m.find("n.htm: " + why), std::string::npos) << m;
  EXPECT_NE(m.find("published: m.htm"), std::string::npos) << m;
  EXPECT_EQ(attempt.SentAddresses().size(), 1u);  // nothing of n.htm reached the website

  // A single page: the reason alone.
  PublishAttempt single(pq::PlanPublication({Edited(Doc("a.htm", "a"), "A")}, kRoot), "pw");
  single.Begin(true, 0, "");
  single.Undelivered(why);
  EXPECT_EQ(single.ErrorMessage(), why);
}

// A Cancel after the first reply lists what was stored and what was not. A reply that comes after
// Cancel for a post under way still counts, a Cancel during the last post changes nothing, and a
// Cancel before any reply says nothing was published.
TEST(PublishAttempt, CancelTellsWhatWasAlreadyStored) {
  auto plan = pq::PlanPublication({Edited(Doc("frames.htm", "t"), "T"),
                                   Edited(Doc("m.htm", "m"), "M"), Edited(Doc("n.htm", "n"), "N")},
                                  kRoot);
  PublishAttempt attempt(plan, "pw");
  attempt.Begin(true, 0, "");
  attempt.Judge("@@Updated@@");
  attempt.Cancel();
  EXPECT_EQ(attempt.Next(), nullptr);
  EXPECT_EQ(attempt.Outcome(), PublishOutcome::Cancelled);
  EXPECT_EQ(attempt.ErrorMessage(),
            "Publishing was cancelled. These pages were already published: frames.htm.\n\n"
            "These pages were not published: m.htm, n.htm.");

  // Cancelled while the second submission was under way: its reply still counts.
  PublishAttempt during(plan, "pw");
  during.Begin(true, 0, "");
  during.Judge("@@Updated@@");
  // Next hands out m.htm's job, so that post is under way when Cancel comes.
  ASSERT_NE(during.Next(), nullptr);
  during.Cancel();
  during.Judge("@@Updated@@");
  EXPECT_EQ(during.Next(), nullptr);
  EXPECT_EQ(during.Outcome(), PublishOutcome::Cancelled);
  EXPECT_EQ(during.ErrorMessage(),
            "Publishing was cancelled. These pages were already published: frames.htm, m.htm.\n\n"
            "These pages were not published: n.htm.");

  // Cancelled during the last submission: nothing was stopped, the attempt succeeded.
  PublishAttempt last(plan, "pw");
  last.Begin(true, 0, "");
  last.Judge("@@Updated@@");
  last.Judge("@@Updated@@");
  last.Cancel();
  last.Judge("@@Updated@@");
  EXPECT_EQ(last.Outcome(), PublishOutcome::Succeeded);
  EXPECT_EQ(last.ErrorMessage(), "");

  PublishAttempt early(plan, "pw");
  early.Begin(true, 0, "");
  early.Cancel();
  EXPECT_EQ(early.ErrorMessage(), "Publishing was cancelled. Nothing was published.\n\n"
                                  "These pages were not published: frames.htm, m.htm, n.htm.");
}

TEST(PublishAttempt, NoUsableKeyOrAKeyPast32767PostsNothing) {
  const auto plan = pq::PlanPublication({Edited(Doc("a.htm", "a"), "b")}, kRoot);
  PublishAttempt noKey(plan, "pw");
  // Without a key nothing is posted and the reason given to Begin becomes the message.
  noKey.Begin(false, 0, "The website did not hand out a valid pass key.");
  EXPECT_EQ(noKey.Next(), nullptr);
  EXPECT_EQ(noKey.ErrorMessage(), "The website did not hand out a valid pass key.");
  PublishAttempt tooLarge(plan, "pw");
  // The first post would carry 32767 + 1 = 32768, past the limit in the test's name, so nothing is
  // posted and the attempt fails with a message.
  tooLarge.Begin(true, 32767, "");
  EXPECT_EQ(tooLarge.Next(), nullptr);
  EXPECT_EQ(tooLarge.Outcome(), PublishOutcome::Failed);
  EXPECT_FALSE(tooLarge.ErrorMessage().empty());
}

TEST(PublishAttempt, NothingChangedSucceedsWithoutAKey) {
  // Nothing changed, so there are no jobs, the lack of a key does not matter and the attempt
  // succeeds.
  PublishAttempt attempt(pq::PlanPublication({Doc("a.htm", "a")}, kRoot), "pw");
  attempt.Begin(false, 0, "no key");
  EXPECT_EQ(attempt.Next(), nullptr);
  EXPECT_EQ(attempt.Outcome(), PublishOutcome::Succeeded);
}

}  // namespace

// A second editor published the page after it was opened: nothing is posted over it.
TEST(PublishAttempt, APageChangedOnTheWebsiteIsNeverOverwritten) {
  // CompareWithWebsite fetches the job's address once before posting. The page as opened means no
  // conflict; other bytes mean Conflict with nothing posted or stored; no answer leaves the check
  // to the site script and the post goes ahead.
  const std::string source = "<html><body><p>a</p></body></html>";
  const std::string address = kRoot + "/a.htm";
  const struct {
    const char* name;
    std::optional<std::string> current;  // the page as the website serves it now
    PublishOutcome outcome;
  } cases[] = {
      {"unchanged", source, PublishOutcome::Succeeded},
      {"changed by another editor", source + "\n<!-- new hours -->", PublishOutcome::Conflict},
      {"not fetched: left to the site script", std::nullopt, PublishOutcome::Succeeded},
  };
  for (const auto& c : cases) {
    PublishAttempt attempt(pq::PlanPublication({Edited(Doc("a.htm", "a"), "b")}, kRoot), "pw");
    std::vector<std::string> asked;
    // The fetcher returns an optional page and records each address asked.
    attempt.CompareWithWebsite([&](const std::string& url) {
      asked.push_back(url);
      return c.current;
    });
    EXPECT_EQ(asked, std::vector<std::string>{address}) << c.name;
    // No pass key is asked for when nothing will be posted.
    if (c.outcome == PublishOutcome::Conflict) attempt.Begin(false, 0, "");
    else attempt.Begin(true, 0, "");
    // Next is null for a conflict, so Judge runs only when a post was handed out.
    if (attempt.Next()) attempt.Judge("@@Updated@@");
    EXPECT_EQ(attempt.Outcome(), c.outcome) << c.name;
    if (c.outcome == PublishOutcome::Conflict) {
      EXPECT_EQ(attempt.Next(), nullptr);
      EXPECT_TRUE(attempt.Stored().empty());
      EXPECT_NE(attempt.ErrorMessage().find("changed on the website"), std::string::npos);
      EXPECT_NE(attempt.ErrorMessage().find("a.htm"), std::string::npos);
    }
  }
}

// The site script's own check answers a conflict: nothing more is sent, and the frame stored
// before it is named.
TEST(PublishAttempt, AConflictReplyStopsTheAttempt) {
  // An "@@Conflict@@" reply for n.htm ends the attempt with Conflict and lists n.htm in Conflicts,
  // while the message still names m.htm as published.
  PublishAttempt attempt(
      pq::PlanPublication({Doc("frames.htm", "t"), Edited(Doc("m.htm", "m"), "M"),
                           Edited(Doc("n.htm", "n"), "N")},
                          kRoot),
      "pw");
  attempt.Begin(true, 0, "");
  attempt.Judge("@@Updated@@");
  attempt.Judge("<html>@@Conflict@@The page was changed since it was opened.@@</html>");
  EXPECT_EQ(attempt.Next(), nullptr);
  EXPECT_EQ(attempt.Outcome(), PublishOutcome::Conflict);
  EXPECT_EQ(attempt.Conflicts(), std::vector<std::string>{"n.htm"});
  const std::string m = attempt.ErrorMessage();
  EXPECT_NE(m.find("already published: m.htm"), std::string::npos) << m;
}

// After a publication the website holds what was posted: publishing again without typing posts
// nothing, and further typing is posted on top of the publication, not the page first opened.
TEST(FollowEarlierPublications, SecondPublishPostsOnlyNewChanges) {
  // Both documents are edited. a.htm's earlier publication equals its job, so the job is dropped;
  // c.htm's differs, so its job stays with the digest of that stored version as base instead of
  // the page first opened.
  auto plan = pq::PlanPublication({Edited(Doc("a.htm", "a"), "b"), Edited(Doc("c.htm", "c"), "d")},
                                  kRoot);
  ASSERT_EQ(plan.jobs.size(), 2u);
  pq::EarlierPublications earlier;
  earlier[kRoot + "/a.htm"].stored = pq::VersionOf(plan.jobs[0]);  // published as it stands
  // Only the html of the stored version is given; its other members stay empty.
  earlier[kRoot + "/c.htm"].stored = pq::PublishedVersion{"<html><body><p>x</p></body></html>", {}, {}};
  pq::FollowEarlierPublications(plan, earlier);
  ASSERT_EQ(plan.jobs.size(), 1u);
  EXPECT_EQ(plan.jobs[0].file, "c.htm");
  EXPECT_EQ(plan.jobs[0].base, pq::MD5HexOfBytes("<html><body><p>x</p></body></html>"));
}

namespace {

// A page prepared as the program prepares it, with span `id` given new contents.
pq::PublishDocument Prepared(const std::string& source, const std::string& id,
                             const std::string& html) {
  // at throws on an absent id, unlike operator[], so a wrong id stops the case instead of adding a
  // span.
  pq::PublishDocument d = Prepared(source);
  d.live.elements.at(id).innerHTML = html;
  return d;
}

// Finds the prepared span's range in the source; if absent it records a non-fatal failure and
// returns an empty range so the caller's checks still run.
std::pair<std::size_t, std::size_t> SourceRangeOf(const pq::PublishDocument& d, const std::string& id) {
  for (const auto& s : d.page.edit.layout.spans)
    if (s.Id() == id) return {s.sourceBegin, s.sourceEnd};
  ADD_FAILURE() << "no span " << id;
  return {0, 0};
}

}  // namespace

// What is published is the source with the edited span's range replaced, and nothing else:
// no text diff can move neighbouring text or rewrite spaces elsewhere on the page.
TEST(PublishedHTML, OnlyTheEditedSpansRangeChanges) {
  // 800 paragraphs each ending in a space give spans ZZZEDIT1 to ZZZEDIT800.
  std::string manyParagraphs = "<html><body>";
  for (int i = 0; i < 800; ++i) manyParagraphs += "<p>x </p>";
  manyParagraphs += "</body></html>\n";
  const struct {
    const char* name;
    std::string source;
    std::string id;
    std::string typed;
    std::string expected;  // "" : the source with the span's range replaced by `typed`
  } cases[] = {
      // (The blanks at the span's end are the page's own, which the engine may have trimmed.)
      {"a span ending in two spaces before one ending in one",
       "<html><body>Welcome! <h2>News  </h2>Sale </body></html>\n", "ZZZEDIT2", "Closed on Monday.",
       "<html><body>Welcome! <h2>Closed on Monday.  </h2>Sale </body></html>\n"},
      {"the first of 800 spans ending in a space", manyParagraphs, "ZZZEDIT1", "y&nbsp;", ""},
      {"the last of 800", manyParagraphs, "ZZZEDIT800", "z&nbsp;", ""},
      {"typed before the marker's space", "<p>Open daily </p><p>Call us</p>", "ZZZEDIT1",
       "Open daily now&nbsp;", "<p>Open daily now </p><p>Call us</p>"},
  };
  for (const auto& c : cases) {
    const pq::PublishDocument d = Prepared(c.source, c.id, c.typed);
    std::string error;
    const auto html = pq::PublishedHTML(d, error);
    ASSERT_TRUE(html) << c.name << ": " << error;
    // Cases with an expected text compare exactly; the 800-span cases are checked by range below.
    if (!c.expected.empty()) {
      EXPECT_EQ(*html, c.expected) << c.name;
      continue;
    }
    // Before sourceBegin and from sourceEnd on the output must equal the source, and what replaced
    // the range is the typed letter plus one plain space.
    const auto [from, to] = SourceRangeOf(d, c.id);
    EXPECT_EQ(html->substr(0, from), c.source.substr(0, from)) << c.name;
    // The suffix starts at output size minus (source size − to), the same number of bytes that
    // followed the range in the source.
    EXPECT_EQ(html->substr(html->size() - (c.source.size() - to)), c.source.substr(to)) << c.name;
    // The marker's closing "&nbsp;" stands for the source's own space.
    EXPECT_EQ(html->substr(from, html->size() - c.source.size() + to - from),
              std::string(1, c.typed[0]) + " ")
        << c.name;
  }
}

// A changed span whose place in the source cannot be found is refused, never published by
// rewriting the page from its text.
TEST(PublishedHTML, ASpanWithoutAnExactPlaceIsRefused) {
  // The source has 20 bytes, so a range from 100 to 90 lies outside it and runs backwards;
  // PublishedHTML refuses the span and names it, and planning yields no job and a "Nothing was
  // published" error.
  pq::PublishDocument d = Prepared("<p>one</p><p>two</p>", "ZZZEDIT2", "three");
  d.page.edit.layout.spans.back().sourceBegin = 100;
  d.page.edit.layout.spans.back().sourceEnd = 90;
  std::string error;
  EXPECT_FALSE(pq::PublishedHTML(d, error));
  EXPECT_NE(error.find("ZZZEDIT2"), std::string::npos) << error;
  const auto plan = pq::PlanPublication({d}, kRoot);
  EXPECT_TRUE(plan.jobs.empty());
  EXPECT_NE(plan.error.find("Nothing was published"), std::string::npos) << plan.error;
}

// Links read as a browser reads them: a "<" that opens no tag is text, any end tag the
// tokenizer accepts ends the link, a link without one stops at the next link, and an "<html"
// in a link's text is not taken for the page's own tag. Editing one link changes its text only.
TEST(PublishedHTML, EditingALinkChangesOnlyItsText) {
  // Each expected output is the source with the first occurrence of the old link text replaced, so
  // every other byte, odd tags around the link included, must survive.
  const struct {
    const char* name;
    std::string source;
    std::string id;
    std::string was, now;
  } cases[] = {
      {"a bare < in the text",
       "<p><a href=\"a.htm\">Sizes < 10</a></p><p>Important paragraph.</p><p><a href=\"b.htm\">Next page</a></p>",
       "ZZZANCHOR1", "Sizes < 10", "Sizes under 10"},
      {"the next link after a bare <",
       "<p><a href=\"a.htm\">Sizes < 10</a></p><p>Important paragraph.</p><p><a href=\"b.htm\">Next page</a></p>",
       "ZZZANCHOR2", "Next page", "Next page!"},
      {"an end tag with a space", "<p><a href=\"a.htm\">One</a ><a href=\"b.htm\">Two</a></p>",
       "ZZZANCHOR1", "One", "First"},
      {"an end tag across a line", "<p><a href=\"a.htm\">One</a\n><p>Keep</p><a href=\"b.htm\">Two</a></p>",
       "ZZZANCHOR2", "Two", "Second"},
      {"a link that never ends, then another",
       "<p><a href=\"a.htm\">One<p>Keep this</p><a href=\"b.htm\">Two</a></p>", "ZZZANCHOR2", "Two",
       "Second"},
      {"<html> in a link's text", "Hello <a href=\"tags.htm\">The <html> tag</a>", "ZZZANCHOR1",
       "The <html> tag", "The html tag"},
      {"a link that never ends, then <a> without attributes",
       "<p><a href=\"x.htm\">One<a>Two</a> x</p><a href=\"y.htm\">Three</a>", "ZZZANCHOR2", "Three",
       "Third"},
      {"a control character in the link's start tag",
       "<p><a h\x01ref=\"a.htm\">Old</a></p>", "ZZZANCHOR1", "Old", "New"},
      {"a byte that is no UTF-8 in the link's address (read as U+FFFD) stays as it was",
       "<p><a href=\"a\xFF.htm\">Old</a></p>", "ZZZANCHOR1", "Old", "New"},
  };
  for (const auto& c : cases) {
    // Preparation works on the decoded text, then the bytes are set back to the raw source so a
    // byte that is not UTF-8 stays as it was.
    pq::PublishDocument d = Prepared(*pq::DecodeText(c.source, "utf-8"), c.id, "");
    d.page.source.bytes = c.source;
    // Live goes back to what was recorded, undoing the empty contents Prepared wrote, so only the
    // link's text differs.
    d.live = *d.recorded;
    d.live.elements.at(c.id).editableLinks = {c.now};
    // The FullPath marker must still be found, which the case with "<html>" inside a link's text
    // puts to the test.
    EXPECT_EQ(pq::GetMarker(d.page.edit.html, "FullPath"), kRoot + "/p.htm") << c.name;
    std::string error;
    const auto html = pq::PublishedHTML(d, error);
    ASSERT_TRUE(html) << c.name << ": " << error;
    std::string expected = c.source;
    const auto at = expected.find(c.was);
    expected.replace(at, c.was.size(), c.now);
    EXPECT_EQ(*html, expected) << c.name;
  }
}

// Inside an edited span only what the user changed is written anew: references, typographic
// characters, line ends and tags the user did not touch keep the page's own bytes.
TEST(PublishedHTML, AnEditedSpanKeepsItsOwnBytesOutsideTheTyping) {
  // Only the part that differs between recorded and now is written anew. In "references as
  // written" the engine turned "&eacute;", "&#8364;" and "&#150;" into characters, but only "here"
  // became "there", so the span keeps those references and changes that word alone.
  const struct {
    const char* name;
    std::string charset;
    std::string span;              // the edit span's source, as the page's text
    std::string recorded, now;     // its contents as the engine serialises them
    std::string expected;          // the span as published, in the page's bytes
  } cases[] = {
      {"typographic characters in UTF-8", "utf-8", "Acme\u2122 tools \u2022 cheap here",
       "Acme\u2122 tools \u2022 cheap here", "Acme\u2122 tools \u2022 cheap QZhere",
       "Acme\u2122 tools \u2022 cheap QZhere"},
      {"references as written", "utf-8", "Caf&eacute; &amp; bar &#8364;5 &#150; here",
       "Caf\u00e9 &amp; bar \u20ac5 \u2013 here", "Caf\u00e9 &amp; bar \u20ac5 \u2013 there",
       "Caf&eacute; &amp; bar &#8364;5 &#150; there"},
      {"line ends and tags", "utf-8", "Line one\r\n  <B>bold</B> end\n",
       "Line one\n  <b>bold</b> end\n", "Line one\n  <b>bold</b> ending\n",
       "Line one\r\n  <B>bold</B> ending\n"},
      {"windows-1252 bytes beside the typing", "windows-1252", "Acme\u2122 \u2018tools\u2019 here",
       "Acme\u2122 \u2018tools\u2019 here", "Acme\u2122 \u2018tools\u2019 h\u00e9re",
       "Acme\x99 \x91tools\x92 h\xe9re"},
      {"typed characters the set cannot hold", "windows-1252", "Price: 5 here",
       "Price: 5 here", "Price: 5 \u2192 here", "Price: 5 &#8594; here"},
      {"typed at the start of a span", "utf-8", "&copy; 2024", "\u00a9 2024", "New \u00a9 2024",
       "New &copy; 2024"},
      // The engine writes the carriage return that "&#13;" stands for as the raw character.
      {"a carriage return as a reference", "utf-8", "&#13;\tThomas <B>x</B>", "\r\tThomas <b>x</b>",
       "QZ\r\tThomas <b>x</b>", "QZ&#13;\tThomas <B>x</B>"},
      {"an ampersand that starts no reference", "utf-8", "x &frob; y", "x &amp;frob; y",
       "x &amp;frob; z", "x &frob; z"},
  };
  for (const auto& c : cases) {
    // The edited text is the first paragraph, span ZZZEDIT1; the second is untouched and must come
    // back byte for byte.
    const std::string source = "<html><body><p>" + c.span + "</p><p>Keep &eacute;</p></body></html>";
    PublishDocument d = Prepared(source);
    d.page.source.charset = c.charset;
    // EncodeText gives an optional, and value_or("") yields no bytes if the charset cannot hold
    // the source.
    d.page.source.bytes = pq::EncodeText(source, c.charset).value_or("");
    // Recorded is replaced by the engine's serialisation, so the change is measured between
    // recorded and now, not against the source.
    d.recorded->elements.at("ZZZEDIT1").innerHTML = c.recorded;
    d.live.elements.at("ZZZEDIT1").innerHTML = c.now;
    std::string error;
    const auto html = pq::PublishedHTML(d, error);
    ASSERT_TRUE(html) << c.name << ": " << error;
    // c.expected is already in the page's bytes, so only the fixed text around it is encoded.
    const std::string bytes = pq::EncodeText("<html><body><p>", c.charset).value_or("") + c.expected +
                              pq::EncodeText("</p><p>Keep &eacute;</p></body></html>", c.charset).value_or("");
    EXPECT_EQ(*html, bytes) << c.name;
  }
}

// A post whose reply was lost or cut short is neither "failed" nor "published" until the
// website has been looked at: the very bytes posted mean stored; the old page means "not on the
// website yet" until the site script's time limit has passed.
TEST(PublishAttempt, AnUnansweredPostIsJudgedFromTheWebsite) {
  // Only a reply with a complete "@@" marker pair counts as the site script's; a marker cut short
  // or a gateway error page does not.
  for (const char* reply : {"", "Up", "<html><body>Gateway Timeout</body></html>", "@@Updat"})
    EXPECT_FALSE(PublishAttempt::IsSiteScriptReply(reply)) << reply;
  for (const char* reply : {"<p>@@Updated@@</p>", "@@Wrong password@@"})
    EXPECT_TRUE(PublishAttempt::IsSiteScriptReply(reply)) << reply;

  const auto plan = pq::PlanPublication({Edited(Doc("a.htm", "a"), "b")}, kRoot);
  ASSERT_EQ(plan.jobs.size(), 1u);
  const std::string posted = plan.jobs[0].html;
  const std::string old = "<html><body><p>a</p></body></html>";
  // The deadline is 30 seconds after start, and late one second past it.
  const auto start = pq::UncertainPost::Clock::now();
  const auto limit = start + std::chrono::seconds(30);
  const auto late = limit + std::chrono::seconds(1);
  const struct {
    const char* name;
    std::vector<std::pair<std::optional<std::string>, pq::UncertainPost::Clock::time_point>> looks;
    PublishOutcome outcome;
    const char* says;
  } cases[] = {
      {"stored before the reply was lost", {{posted, start}}, PublishOutcome::Succeeded, ""},
      {"stored while looking again", {{old, start}, {std::nullopt, start}, {posted, late}},
       PublishOutcome::Succeeded, ""},
      {"the old page within the time limit", {{old, start}}, PublishOutcome::Failed,
       "not on the website yet"},
      {"the old page past the time limit", {{old, start}, {old, late}}, PublishOutcome::Failed,
       "the website still has it as it was: your changes were not published."},
      {"another version", {{old, start}, {"<html>theirs</html>", start}}, PublishOutcome::Failed,
       "another version of the page"},
      {"never seen", {{std::nullopt, start}, {std::nullopt, late}}, PublishOutcome::Failed,
       "could not check"},
      {"seen old, then never again", {{old, start}, {std::nullopt, late}}, PublishOutcome::Failed,
       "could not check"},
  };
  for (const auto& c : cases) {
    PublishAttempt attempt(plan, "pw");
    attempt.Begin(true, 0, "");
    // UncertainPost holds the job's name, address, posted bytes, base and deadline; each Look
    // records what the website served at a time, and JudgeUncertain turns the looks into a
    // verdict. The posted bytes at any look mean stored, the old page only before the deadline
    // means not yet, the old page after it means not published, and no page seen past the deadline
    // means the check failed even after an earlier look found the old page.
    pq::UncertainPost post("a.htm", kRoot + "/a.htm", posted, plan.jobs[0].base, limit);
    for (const auto& [current, at] : c.looks) post.Look(current, at);
    attempt.JudgeUncertain(post, "", start);
    EXPECT_EQ(attempt.Outcome(), c.outcome) << c.name;
    EXPECT_NE(attempt.ErrorMessage().find(c.says), std::string::npos) << attempt.ErrorMessage();
    // A Succeeded verdict adds the job to Stored; no other verdict does.
    EXPECT_EQ(attempt.Stored().size(), c.outcome == PublishOutcome::Succeeded ? 1u : 0u) << c.name;
  }
}

namespace {

// A Cancel at any moment of an attempt over three documents (a top page and two frames), as the
// steps the Publish form takes: B key handed out, b no key (the request was aborted), C Cancel,
// U stored, W refused by the site script, and the verdict on a post the Cancel aborted from
// the page as the website has it: S the very bytes posted, O the old page, N it cannot be told.
TEST(PublishAttempt, ACancelAtAnyMomentTellsWhatWasStoredNotStoredAndUnknown) {
  // Steps are read one letter at a time. "BUCX", for instance: a key, frames.htm stored, Cancel
  // during m.htm, and m.htm never seen past its deadline, so frames.htm is published, m.htm cannot
  // be checked and n.htm was never sent.
  const auto plan = pq::PlanPublication({Edited(Doc("frames.htm", "t"), "T"),
                                         Edited(Doc("m.htm", "m"), "M"),
                                         Edited(Doc("n.htm", "n"), "N")},
                                        kRoot);
  ASSERT_EQ(plan.jobs.size(), 3u);
  // The sentences that end the message for pages whose fate is unknown or still open.
  const std::string unknownTail = " Open them on the website to see which version it has.";
  const std::string pendingTail =
      " Pagequill keeps looking for up to 30 seconds and will tell you what became of them.";
  const struct {
    const char* name;
    const char* steps;
    PublishOutcome outcome;
    std::vector<std::string> stored;
    std::string message;
  } cases[] = {
      {"during the pass-key request", "Cb", PublishOutcome::Cancelled, {},
       "Publishing was cancelled. Nothing was published.\n\n"
       "These pages were not published: frames.htm, m.htm, n.htm."},
      {"the key came as Cancel was pressed", "CB", PublishOutcome::Cancelled, {},
       "Publishing was cancelled. Nothing was published.\n\n"
       "These pages were not published: frames.htm, m.htm, n.htm."},
      {"first post aborted, not on the website yet", "BCO", PublishOutcome::Cancelled, {},
       "Publishing was cancelled.\n\nThese pages were not published: m.htm, n.htm.\n\n"
       "These pages are not on the website yet, but the website may still store them: "
       "frames.htm." + pendingTail},
      {"first post aborted after the store", "BCS", PublishOutcome::Cancelled, {"frames.htm"},
       "Publishing was cancelled. These pages were already published: frames.htm.\n\n"
       "These pages were not published: m.htm, n.htm."},
      {"first post aborted, the website cannot be asked yet", "BCN", PublishOutcome::Cancelled, {},
       "Publishing was cancelled.\n\nThese pages were not published: m.htm, n.htm.\n\n"
       "These pages are not on the website yet, but the website may still store them: "
       "frames.htm." + pendingTail},
      {"second post aborted, the website cannot be asked past the limit", "BUCX",
       PublishOutcome::Cancelled, {"frames.htm"},
       "Publishing was cancelled. These pages were already published: frames.htm.\n\n"
       "These pages were not published: n.htm.\n\n"
       "Pagequill could not check whether these pages were published: m.htm." + unknownTail},
      {"last post aborted, another version on the website", "BUUCR", PublishOutcome::Cancelled,
       {"frames.htm", "m.htm"},
       "Publishing was cancelled. These pages were already published: frames.htm, m.htm.\n\n"
       "These pages were not published:\nn.htm: The website now has another version of the "
       "page, neither yours nor the one your changes were made on: your changes were not "
       "published."},
      {"last post aborted after the store: nothing was stopped", "BUUCS",
       PublishOutcome::Succeeded, {"frames.htm", "m.htm", "n.htm"}, ""},
      {"a frame refused, then Cancel", "BUWC", PublishOutcome::Cancelled, {"frames.htm"},
       "Publishing was cancelled. These pages were already published: frames.htm.\n\n"
       "These pages were not published:\nm.htm: Wrong password\nn.htm"},
  };
  for (const auto& c : cases) {
    PublishAttempt attempt(plan, "pw");
    // Counts the jobs the site script judged; U and W move it on, while a verdict on an aborted
    // post does not.
    std::size_t sent = 0;  // the job under way
    const auto now = pq::UncertainPost::Clock::now();
    // Judges the post of the job under way as aborted, from one look taken at once or 31 seconds
    // later, past its 30-second deadline.
    const auto aborted = [&](std::optional<std::string> current, bool pastTheLimit) {
      const pq::PublishJob& job = plan.jobs[sent];
      pq::UncertainPost post(job.file, job.address, job.html, job.base,
                             now + std::chrono::seconds(30));
      post.Look(current, pastTheLimit ? now + std::chrono::seconds(31) : now);
      attempt.JudgeUncertain(post, "", now);
    };
    for (const char* step = c.steps; *step; ++step) {
      // The html of the job under way, or "" once every job has been judged.
      const std::string posted = sent < plan.jobs.size() ? plan.jobs[sent].html : "";
      switch (*step) {
        case 'B': attempt.Begin(true, 0, ""); break;
        case 'b': attempt.Begin(false, 0, "The website did not answer when asked for a pass key."); break;
        case 'C':
          attempt.Cancel();
          EXPECT_EQ(attempt.Next(), nullptr) << c.name << ": nothing more is sent";
          break;
        case 'U': attempt.Judge("@@Updated@@"); ++sent; break;
        case 'W': attempt.Judge("@@Wrong password@@"); ++sent; break;
        case 'S': aborted(posted, false); break;
        // The letter is the text that job's page held when opened, so the look finds the old page.
        case 'O': aborted("<html><body><p>" + std::string(1, "tmn"[sent]) + "</p></body></html>", false); break;
        case 'N': aborted(std::nullopt, false); break;
        case 'X': aborted(std::nullopt, true); break;
        case 'R': aborted(std::string("<html>theirs</html>"), false); break;
      }
    }
    EXPECT_EQ(attempt.Outcome(), c.outcome) << c.name;
    EXPECT_EQ(attempt.Stored(), c.stored) << c.name;
    EXPECT_EQ(attempt.ErrorMessage(), c.message) << c.name;
    // Cancelled follows the outcome, not the call: "BUUCS" called Cancel and still succeeded.
    EXPECT_EQ(attempt.Cancelled(), c.outcome == PublishOutcome::Cancelled) << c.name;
  }

  // A page that cannot be written is still said so when Cancel came first, never "published".
  pq::PublishPlan unwritable;
  // A plan that holds only an error and no jobs.
  unwritable.error = "Nothing was published.\nwide.htm: UTF-16 pages cannot be published.";
  PublishAttempt early(unwritable, "pw");
  early.Cancel();
  early.Begin(false, 0, "");
  // The plan's error outweighs the earlier Cancel: the outcome is Failed, not Cancelled, and the
  // message is that error.
  EXPECT_EQ(early.Outcome(), PublishOutcome::Failed);
  EXPECT_EQ(early.ErrorMessage(), unwritable.error);
}

// Without a Cancel, a post with no reply that tells names the step that failed before what the
// looks at the website found.
TEST(PublishAttempt, AnUnansweredPostNamesTheStepThatFailed) {
  const auto plan = pq::PlanPublication({Edited(Doc("a.htm", "a"), "b")}, kRoot);
  const pq::PublishJob& job = plan.jobs[0];
  // The failed step; the message opens with it and goes on with what the looks found.
  const std::string happened = "The website did not answer the post of your changes in time.";
  const auto now = pq::UncertainPost::Clock::now();
  const auto late = now + std::chrono::seconds(31);
  // The old page before the deadline and again after it, so the changes are known not to be
  // published.
  pq::UncertainPost old(job.file, job.address, job.html, job.base, now + std::chrono::seconds(30));
  old.Look(std::string("<html><body><p>a</p></body></html>"), now);
  old.Look(std::string("<html><body><p>a</p></body></html>"), late);
  PublishAttempt notStored(plan, "pw");
  notStored.Begin(true, 0, "");
  notStored.JudgeUncertain(old, happened);
  EXPECT_EQ(notStored.ErrorMessage(),
            happened + " Pagequill looked at the page again until the website's time for storing "
                       "it had passed, and the website still has it as it was: your changes were "
                       "not published.");
  // A single look past the deadline that saw nothing.
  pq::UncertainPost unseen(job.file, job.address, job.html, job.base, now + std::chrono::seconds(30));
  unseen.Look(std::nullopt, late);
  PublishAttempt unknown(plan, "pw");
  unknown.Begin(true, 0, "");
  unknown.JudgeUncertain(unseen, happened);
  EXPECT_EQ(unknown.Outcome(), PublishOutcome::Failed);
  EXPECT_EQ(unknown.ErrorMessage(),
            happened + " Pagequill could not check whether your changes were published. Open "
                       "the page to see which version the website has.");
}

}  // namespace

namespace {

// Bytes this program posted without learning their fate are its own when the website serves
// them: never a conflict. An error page instead of the page is a failed check, never a conflict.
TEST(PublishAttempt, TheWebsiteServingOurOwnUnconfirmedBytesIsNoConflict) {
  // Two plans on one page, typing "b" and "c". Each case starts with the "b" post recorded as
  // unconfirmed. When the website serves those bytes they count as ours: the "b" plan has nothing
  // to post, and the "c" plan posts on top of them with their digest as base.
  const std::string address = kRoot + "/a.htm";
  const auto first = pq::PlanPublication({Edited(Doc("a.htm", "a"), "b")}, kRoot);
  const auto second = pq::PlanPublication({Edited(Doc("a.htm", "a"), "c")}, kRoot);
  const std::string posted = first.jobs[0].html;  // "b", posted without a reply that told
  const struct {
    const char* name;
    const pq::PublishPlan& plan;
    pq::WebsitePage website;
    PublishOutcome outcome;
    int posts;
    const char* says;  // in the message; "" none
  } cases[] = {
      {"the same bytes again: nothing to post", first, pq::WebsitePage(posted), PublishOutcome::Succeeded, 0, ""},
      {"typed further: posted on top of our own", second, pq::WebsitePage(posted), PublishOutcome::Succeeded, 1, ""},
      {"someone else's bytes", second, pq::WebsitePage(std::string("<html>theirs</html>")),
       PublishOutcome::Conflict, 0, "changed on the website"},
      {"an error page", second, [] {
         // An immediately invoked lambda builds a page carrying only an HTTP error status, so it
         // fits in the aggregate initializer.
         pq::WebsitePage p;
         p.errorStatus = 503;
         return p;
       }(), PublishOutcome::Failed, 0,
       "Pagequill could not check a.htm on the website before publishing: the website answered "
       "with an error (HTTP 503) instead of the page. Nothing was published; please try again in "
       "a moment."},
  };
  for (const auto& c : cases) {
    pq::EarlierPublications earlier;
    // The same version as first.jobs[0], posted earlier without a reply that told.
    earlier[address].Unconfirmed(pq::VersionOf(first.jobs[0]));
    PublishAttempt attempt(c.plan, "pw");
    // The earlier publications go by pointer, and the checks after the loop show the attempt
    // updating them: success moves the version to stored and empties unconfirmed.
    attempt.CompareWithWebsite([&](const std::string&) { return c.website; }, &earlier);
    attempt.Begin(true, 0, "");
    int posts = 0;
    while (const pq::PublishJob* job = attempt.Next()) {
      ++posts;
      // The base is the digest of our own unconfirmed post, not of the page as opened.
      EXPECT_EQ(job->base, pq::MD5HexOfBytes(posted)) << c.name << ": the base is our own post";
      attempt.Judge("@@Updated@@");
    }
    EXPECT_EQ(posts, c.posts) << c.name;
    EXPECT_EQ(attempt.Outcome(), c.outcome) << c.name;
    EXPECT_NE(attempt.ErrorMessage().find(c.says), std::string::npos) << attempt.ErrorMessage();
    const bool ours = c.outcome == PublishOutcome::Succeeded;
    EXPECT_EQ(earlier[address].stored.has_value(), ours) << c.name;
    EXPECT_EQ(earlier[address].unconfirmed.empty(), ours) << c.name;
    // Every Succeeded case, the one without a post included, reports one stored job.
    EXPECT_EQ(attempt.StoredJobs().size(), ours ? 1u : 0u) << c.name;
  }
}

// The MD5 sent with the html is that of the very bytes posted, in the page's own character set.
TEST(PublishAttempt, TheHtmlDigestIsOfTheBytesAsPosted) {
  // An iso-8859-1 page edited with the engine's UTF-8 text.
  PublishDocument d = Doc("a.htm", "caf&eacute;");
  d.page.source.charset = "iso-8859-1";
  d.live.elements["ZZZEDIT1"].innerHTML = "caf\xC3\xA9 cr\xC3\xA8me";
  PublishAttempt attempt(pq::PlanPublication({d}, kRoot), "pw");
  attempt.Begin(true, 0, "");
  const auto fields = attempt.NextFields();
  // The html field holds Latin-1 bytes, and htmlmd5 is the digest of exactly that field.
  ASSERT_NE(FieldValue(fields, "html").find("cr\xE8me"), std::string::npos) << "Latin-1 bytes";
  EXPECT_EQ(FieldValue(fields, "htmlmd5"), pq::MD5HexOfBytes(FieldValue(fields, "html")));
  // "&html=" cannot match inside "&htmlmd5=", where 'm' follows "html", so the two finds locate
  // different fields.
  const std::string body = fields.Body();
  EXPECT_LT(body.find("&htmlmd5="), body.find("&html=")) << "the digest comes before the html";
}

}  // namespace
