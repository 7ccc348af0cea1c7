/*
 * Tests the notices shown before publishing and the captions naming a published address and the
 * stored files. Problems::SetUp takes a SiteStatus and the page address and fills OKtoPublish,
 * NumMessages, the ordered notices with their vertical positions, and the host that Text puts into
 * each notice; the help address given to the constructor becomes the More Info link. Positions are
 * checked against the class's own height and gap constants, so the expectations follow those
 * constants. Each case builds a fresh Problems, and a separate test shows that a second SetUp
 * replaces the first.
 */
#include "publishing/problems.h"
#include "publishing/stored_files_caption.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pq::PageStatus;
using pq::ProblemNotice;

// The order follows the cases: an unsuitable page comes before NotSetUp, a partly suitable page on
// an unready site after it, and a partly editable page on a ready site raises nothing.
TEST(Problems, SetUpForEachSiteAndPageStatus) {
  // Each notice takes its height plus one gap, and the first starts one gap down.
  const int step = pq::Problems::kNoticeHeight + pq::Problems::kGap;
  const int first = pq::Problems::kGap;
  const struct {
    bool ready;
    PageStatus status;
    std::vector<ProblemNotice> notices;
    bool ok;
  } cases[] = {
      {true, PageStatus::Editable, {}, true},
      {true, PageStatus::Part, {}, true},  // a partly editable page alone does not stop publishing
      {true, PageStatus::NotEditable, {ProblemNotice::PageUnsuitable}, false},
      {false, PageStatus::Editable, {ProblemNotice::NotSetUp}, false},
      {false, PageStatus::Part, {ProblemNotice::NotSetUp, ProblemNotice::PartUnsuitable}, false},
      {false, PageStatus::NotEditable, {ProblemNotice::PageUnsuitable, ProblemNotice::NotSetUp}, false},
  };
  for (const auto& c : cases) {
    pq::SiteStatus site;
    site.SiteReady = c.ready;
    site.Status = c.status;
    pq::Problems p("file:///help.htm");
    p.SetUp(site, "http://Example.COM:81/a/b.htm");
    const std::string name = std::string(c.ready ? "ready " : "not ready ") + std::to_string(int(c.status));
    EXPECT_EQ(p.OKtoPublish, c.ok) << name;
    EXPECT_EQ(p.NumMessages, static_cast<int>(c.notices.size())) << name;
    // ASSERT ends the case before the loop can index past a shorter notice list.
    ASSERT_EQ(p.Notices().size(), c.notices.size()) << name;
    for (std::size_t i = 0; i < c.notices.size(); ++i) {
      EXPECT_EQ(p.Notices()[i].notice, c.notices[i]) << name;
      // The i-th notice sits at kGap + i × step; the second, for example, one step below the
      // first.
      EXPECT_EQ(p.Notices()[i].top, first + static_cast<int>(i) * step) << name;
    }
    // The OK button sits one more gap below the last notice's slot: with two notices at kGap + 2 ×
    // step + kGap, with none at 2 × kGap.
    EXPECT_EQ(p.OkButtonTop(), first + static_cast<int>(c.notices.size()) * step + pq::Problems::kGap) << name;
    // The host keeps its case and port and drops scheme and path.
    EXPECT_EQ(p.host, "Example.COM:81");
  }
}

// A second SetUp replaces the notices of the first rather than adding to them.
TEST(Problems, SetUpStartsAfresh) {
  pq::SiteStatus bad;
  bad.Status = PageStatus::NotEditable;
  pq::SiteStatus good;
  good.SiteReady = true;
  good.Status = PageStatus::Editable;
  pq::Problems p;
  p.SetUp(bad, "http://h/");
  p.SetUp(good, "http://h/");
  EXPECT_TRUE(p.OKtoPublish);
  EXPECT_EQ(p.NumMessages, 0);
  EXPECT_TRUE(p.Notices().empty());
}

// A default SiteStatus is neither ready nor troubled, so NotSetUp gives the plain texts naming the
// host from the address; the part-suitable notice carries no help link while the other two share
// the constructor's.
TEST(Problems, NoticeTexts) {
  pq::SiteStatus site;
  pq::Problems p("file:///usr/share/pagequill/help/setting-up-publishing.htm");
  p.SetUp(site, "http://www.Shop.test/offers/");
  const auto notSetUp = p.Text(ProblemNotice::NotSetUp);
  EXPECT_EQ(notSetUp.heading, "Publishing not set up");
  EXPECT_EQ(notSetUp.text,
            "Website www.Shop.test has not been set up for publishing. You should speak to your website designer.");
  EXPECT_EQ(notSetUp.moreInfoTitle, "Website Not Set Up");
  EXPECT_EQ(notSetUp.moreInfoMessage,
            "Your website designer needs to set up a password to enable you to publish changes to your "
            "website. Your website designer may wish to read \"Setting up publishing\" in "
            "Pagequill's help for more information");
  EXPECT_EQ(notSetUp.moreInfoHelp, "file:///usr/share/pagequill/help/setting-up-publishing.htm");
  const auto unsuitable = p.Text(ProblemNotice::PageUnsuitable);
  EXPECT_EQ(unsuitable.moreInfoLabel, "More Info");
  EXPECT_EQ(unsuitable.moreInfoHelp, notSetUp.moreInfoHelp);
  const auto part = p.Text(ProblemNotice::PartUnsuitable);
  EXPECT_EQ(part.text, "This page is made up of several elements. Some elements are not suitable for publishing.");
  EXPECT_EQ(part.moreInfoTitle, "Some pages not suitable");
  EXPECT_EQ(part.moreInfoHelp, "");
}

// For https the host and port, without the scheme, appear in the notice text.
TEST(Problems, AnHttpsSiteIsNamedByItsHost) {
  pq::SiteStatus site;
  pq::Problems p;
  p.SetUp(site, "https://www.Shop.test:8443/offers/");
  EXPECT_EQ(p.host, "www.Shop.test:8443");
  EXPECT_EQ(p.Text(ProblemNotice::NotSetUp).text,
            "Website www.Shop.test:8443 has not been set up for publishing. You should speak to your website designer.");
}

// A Problem text changes the NotSetUp heading and opens its More Info message; a later SetUp
// without one gives the plain heading again, so nothing of it is kept.
TEST(Problems, ARefusedAnswerOfTheSiteScriptIsExplained) {
  pq::SiteStatus site;
  site.Problem = "The website's certificate is not trusted: it has expired.";
  pq::Problems p("file:///help.htm");
  p.SetUp(site, "https://shop.test/a.htm");
  EXPECT_FALSE(p.OKtoPublish);
  const auto notice = p.Text(ProblemNotice::NotSetUp);
  EXPECT_EQ(notice.heading, "Website not trusted");
  EXPECT_NE(notice.text.find("shop.test"), std::string::npos) << notice.text;
  // rfind from position 0 can only match at the start, making this a prefix check.
  EXPECT_EQ(notice.moreInfoMessage.rfind(site.Problem, 0), 0u) << notice.moreInfoMessage;
  // The next check that works says nothing of it.
  site.Problem.clear();
  p.SetUp(site, "https://shop.test/a.htm");
  EXPECT_EQ(p.Text(ProblemNotice::NotSetUp).heading, "Publishing not set up");
}

// SetUpTrouble keeps the usual heading but says a script is installed and not working, puts the
// trouble text between blank lines in the message, and mentions no password.
TEST(Problems, AnInstalledScriptThatDoesNotWorkIsExplained) {
  pq::SiteStatus site;
  site.SetUpTrouble = "The site script says: the backup folder /b cannot be written";
  pq::Problems p("file:///help.htm");
  p.SetUp(site, "http://shop.test/a.htm");
  EXPECT_FALSE(p.OKtoPublish);
  const auto notice = p.Text(ProblemNotice::NotSetUp);
  EXPECT_EQ(notice.heading, "Publishing not set up");
  EXPECT_EQ(notice.text, "Website shop.test has a site script for publishing, but it is not working yet. You "
                         "should speak to your website designer.");
  EXPECT_EQ(notice.moreInfoTitle, "Website Not Setup");
  EXPECT_EQ(notice.moreInfoMessage,
            "The site script that publishes your changes is installed on the website, but it is not working "
            "yet:\n\nThe site script says: the backup folder /b cannot be written\n\nYour website designer can "
            "put this right. Your website designer may wish to read \"Setting up publishing\" in Pagequill's "
            "help for more information");
  EXPECT_EQ(notice.moreInfoHelp, "file:///help.htm");
  EXPECT_EQ(notice.moreInfoMessage.find("password"), std::string::npos) << "no password is missing";
}

// The http scheme is dropped in any case, as is the slash of a bare root, and a doubled trailing
// slash becomes one; an https address keeps its scheme but loses the trailing slash.
TEST(Problems, PublishedAddressCaption) {
  const struct {
    const char* url;
    const char* caption;
  } cases[] = {
      {"http://www.shop.test/", "www.shop.test"},
      {"HTTP://www.shop.test/a/b.htm", "www.shop.test/a/b.htm"},
      {"http://www.shop.test/a//", "www.shop.test/a/"},
      {"https://x.test/", "https://x.test"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pq::PublishedAddressCaption(c.url), c.caption) << c.url;
}

}  // namespace

// The complete dialog names the stored files when they are not just the page shown.
TEST(StoredFilesCaption, NamesTheFilesWhenTheyAreNotThePageItself) {
  // The caption is empty when the only stored file is the page's own path under its host, compared
  // still percent-encoded and without port or query. Otherwise one file gives "Page stored:" and
  // several "Pages stored:", names decoded and joined by commas; an empty list gives "".
  const struct {
    const char* url;
    std::vector<std::string> files;
    const char* caption;
  } cases[] = {
      {"http://h/offers.htm", {"offers.htm"}, ""},
      {"http://h/monthly%20offers.htm", {"monthly%20offers.htm"}, ""},
      {"https://h:8443/a/b.htm?x=1", {"a/b.htm"}, ""},
      {"http://h/frames.htm", {"frame-news.htm"}, "Page stored: frame-news.htm"},
      {"http://h/frames.htm", {"frame-news.htm", "frame%20menu.htm"},
       "Pages stored: frame-news.htm, frame menu.htm"},
      {"http://h/x.htm", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pq::StoredFilesCaption(c.url, c.files), c.caption) << c.url;
}
