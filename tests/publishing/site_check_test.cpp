/*
 * Exercises CheckSite and the site-script addresses it builds. An edit document carries an OrigURL
 * marker and, optionally, a FullPath marker. CheckSite derives the /pagequill/ check address from
 * the origin, fetches it through the given Fetcher, and fills a SiteStatus with the reply's flags,
 * any set-up trouble or fetch problem, and the page status. That status comes from the third flag,
 * the page's pqedit meta and its file name; for framesets the FrameTable entries are judged as
 * well, and their Editable is rewritten.
 */
#include "publishing/site_check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pageprep/markers.h"

namespace {

using pq::PageStatus;

// An edit document as the edit pane serialises it: origin markers after the HTML tag.
std::string EditDocument(const std::string& origUrl, const std::string& fullPath, const std::string& meta) {
  std::string head = "<head>";
  if (!meta.empty()) head += "<meta name=\"pqedit\" content=\"" + meta + "\">";
  std::string html = "<html>" + head + "</head><body><p>Hello</p></body></html>";
  // FullPath is added before OrigURL; a document without FullPath makes CheckSite resolve the
  // origin address through the fetcher.
  if (!fullPath.empty()) html = pq::AddMarker(html, "FullPath", fullPath);
  return pq::AddMarker(html, "OrigURL", origUrl);
}

struct FakeSite {
  std::string reply;  // to "?type=check"
  std::vector<std::string> requests;
  pq::Fetcher Fetcher() {
    return [this](const std::string& url) {
      requests.push_back(url);
      // Only the check request gets the reply; any other address, such as one fetched to resolve a
      // folder, gets empty text.
      return url.find("/pagequill/?type=check&now=") != std::string::npos ? reply : std::string();
    };
  }
};

TEST(SiteCheck, RequestAddressIsBuiltFromThePageAddress) {
  // The page's own scheme, host and port, default or written.
  const std::pair<const char*, const char*> cases[] = {
      {"http://WWW.Example.com:8080/a/b.htm", "http://www.example.com:8080/pagequill/?type=check&now=7"},
      {"HTTP://host", "http://host/pagequill/?type=check&now=7"},
      {"http://host:80/x.htm", "http://host:80/pagequill/?type=check&now=7"},
      {"https://Host/a.htm", "https://host/pagequill/?type=check&now=7"},
      {"HTTPS://host:443/", "https://host:443/pagequill/?type=check&now=7"},
      {"https://host:8443/shop/a.htm?x=1", "https://host:8443/pagequill/?type=check&now=7"},
      {"https://[::1]:8443/", "https://[::1]:8443/pagequill/?type=check&now=7"},
  };
  for (const auto& [page, want] : cases) {
    EXPECT_EQ(pq::SiteScriptAddress(page, "check", "7"), want) << page;
    // Where publications go: the same site script.
    EXPECT_EQ(pq::SiteScriptBase(page), std::string(want).substr(0, std::string(want).find('?'))) << page;
  }
  // No web host: nothing is asked of anyone.
  for (const char* address : {"ftp://host/a.htm", "file:///tmp/a.htm", "", "http://", "http:///a.htm",
                              "https://", "https://host:99999/"}) {
    // Another scheme, an empty host or a port such as 99999 gives an empty address, so there is
    // nothing to fetch.
    EXPECT_EQ(pq::SiteScriptAddress(address, "check", "1"), "") << address;
    EXPECT_EQ(pq::SiteScriptBase(address), "") << address;
  }
  // Without a third argument the now value is filled in as 14 digits, checked by the length and by
  // finding no non-digit in the last 14 characters.
  const std::string stamped = pq::SiteScriptAddress("http://h/x.htm", "email");
  ASSERT_EQ(stamped.size(), std::string("http://h/pagequill/?type=email&now=").size() + 14);
  EXPECT_EQ(stamped.find_first_not_of("0123456789", stamped.size() - 14), std::string::npos);
}

// Lower-case flags count and text before @@ok@@ is ignored. An upper-case OK marker or an empty
// reply leaves the defaults: not ready, link text editable, no password e-mail, editable by
// default.
TEST(SiteCheck, ReplyFillsTheStatusOrTheDefaults) {
  const struct {
    const char* reply;
    bool ready, linkText, email, byDefault;
  } cases[] = {
      {"@@ok@@y@@n@@y", true, true, false, true},
      {"@@OK@@Y@@Y@@Y", false, true, false, true},
      {"hello@@ok@@Y@@Y@@Y", true, true, true, true},
      {"@@ok@@Y@@Y", true, true, true, false},  // a missing flag is not "Y"
      {"", false, true, false, true},
  };
  for (const auto& c : cases) {
    FakeSite site{c.reply, {}};
    pq::SiteStatus status;
    pq::FrameTable frames;
    pq::CheckSite(status, {EditDocument("http://Site.test/index.htm", "http://site.test/index.htm", ""), 0}, frames,
                  site.Fetcher());
    EXPECT_EQ(status.SiteReady, c.ready) << c.reply;
    EXPECT_EQ(status.LinkTextEditable, c.linkText) << c.reply;
    EXPECT_EQ(status.PasswordEmailAllowed, c.email) << c.reply;
    EXPECT_EQ(status.EditableByDefault, c.byDefault) << c.reply;
    // With FullPath present nothing else is fetched, and the request host comes from OrigURL
    // lower-cased, so Site.test becomes site.test.
    ASSERT_EQ(site.requests.size(), 1u);
    EXPECT_EQ(site.requests[0].rfind("http://site.test/pagequill/?type=check&now=", 0), 0u) << site.requests[0];
  }
}

TEST(SiteCheck, WhatAnInstalledScriptSaysIsWrongIsKept) {
  const struct {
    const char* reply;
    unsigned status;
    const char* trouble;  // the start of SetUpTrouble
  } cases[] = {
      {"@@The site script is not set up: no password in the configuration file@@", 200,
       "The site script says: The site script is not set up: no password"},
      {"<?php\n// Pagequill site script\necho '@@ok@@Y@@Y@@Y@@';", 200,
       "The web server sent the site script's source code instead of running it"},
      {"", 500, "The site script at /pagequill/ exists but failed (HTTP 500) without saying why."},
      {"<h1>Not Found</h1>", 404, ""},
      {"@@ok@@Y@@N@@Y@@", 200, ""},
  };
  for (const auto& c : cases) {
    pq::FetchedPage answer(c.reply);
    answer.status = c.status;
    pq::SiteStatus status;
    pq::FrameTable frames;
    // The same answer, status code included, is returned for every address.
    pq::CheckSite(status, {EditDocument("http://s.test/a.htm", "http://s.test/a.htm", ""), 0}, frames,
                  [&](const std::string&) { return answer; });
    // rfind at position 0 is a prefix test, and an empty expected prefix matches anything, so
    // those cases are then checked in full.
    EXPECT_EQ(status.SetUpTrouble.rfind(c.trouble, 0), 0u) << c.reply << ": " << status.SetUpTrouble;
    if (!*c.trouble) {
      EXPECT_EQ(status.SetUpTrouble, "") << c.reply;
    }
    // The script's source is never ready, and its made-up flags do not make the page unsuitable.
    if (c.reply[0] == '<' && c.reply[1] == '?') {
      EXPECT_FALSE(status.SiteReady);
      EXPECT_EQ(status.Status, PageStatus::Editable);
    }
  }
}

TEST(SiteCheck, ARefusedAnswerIsKeptWithTheStatus) {
  pq::FetchedPage refused;
  refused.failed = true;
  refused.problem = "The website's certificate is not trusted: it has expired.";
  std::vector<std::string> asked;
  pq::SiteStatus status;
  pq::FrameTable frames;
  const pq::Fetcher fetch = [&](const std::string& url) {
    asked.push_back(url);
    return refused;
  };
  pq::CheckSite(status, {EditDocument("https://site.test:8443/a.htm", "https://site.test:8443/a.htm", ""), 0},
                frames, fetch);
  // A failed fetch leaves the site not ready and copies its problem text unchanged into Problem;
  // the address still keeps the https scheme and port 8443.
  EXPECT_FALSE(status.SiteReady);
  EXPECT_EQ(status.Problem, refused.problem);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].rfind("https://site.test:8443/pagequill/?type=check&now=", 0), 0u) << asked[0];
}

// With third flag N the page needs a pqedit meta of Y in either case; with Y only a meta of N
// stops it. Only lower-case .htm or .html names in FullPath pass, so a.php, A.HTM and a.HTML are
// NotEditable whatever the meta says.
TEST(SiteCheck, PageStatusOfASinglePage) {
  const struct {
    const char* reply;
    const char* fullPath;
    const char* meta;
    PageStatus status;
  } cases[] = {
      {"", "http://s/a.htm", "", PageStatus::Editable},  // no script: editable by default
      {"@@ok@@Y@@N@@N@@", "http://s/a.htm", "Y", PageStatus::Editable},
      {"@@ok@@Y@@N@@N@@", "http://s/a.htm", "y", PageStatus::Editable},
      {"@@ok@@Y@@N@@N@@", "http://s/a.htm", "", PageStatus::NotEditable},
      {"@@ok@@Y@@N@@N@@", "http://s/a.htm", "N", PageStatus::NotEditable},
      {"@@ok@@Y@@N@@Y@@", "http://s/a.htm", "N", PageStatus::NotEditable},
      {"@@ok@@Y@@N@@Y@@", "http://s/a.htm", "", PageStatus::Editable},
      {"@@ok@@Y@@N@@Y@@", "http://s/a.html", "Y", PageStatus::Editable},
      {"@@ok@@Y@@N@@Y@@", "http://s/a.php", "Y", PageStatus::NotEditable},
      {"@@ok@@Y@@N@@Y@@", "http://s/A.HTM", "Y", PageStatus::NotEditable},
      {"@@ok@@Y@@N@@Y@@", "http://s/a.HTML", "", PageStatus::NotEditable},
  };
  for (const auto& c : cases) {
    FakeSite site{c.reply, {}};
    pq::SiteStatus status;
    pq::FrameTable frames;
    // OrigURL is the bare folder here, so the file-name test is made on FullPath.
    pq::CheckSite(status, {EditDocument("http://s/", c.fullPath, c.meta), 0}, frames, site.Fetcher());
    EXPECT_EQ(status.Status, c.status) << c.reply << " " << c.fullPath << " " << c.meta;
    EXPECT_EQ(status.TopPageEditable, c.status == PageStatus::Editable) << c.fullPath;
  }
}

TEST(SiteCheck, WithoutFullPathTheAddressIsResolved) {
  // A folder address resolves to its index page through the fetcher, in lower case.
  std::map<std::string, std::string> pages = {{"http://s/Docs/", "folder page"},
                                              {"http://s/Docs/index.htm", "folder page"}};
  pq::Fetcher fetch = [&](const std::string& url) {
    // Drops the ?now= stamp before the lookup. The check address has ?type= instead, finds nothing
    // and gets empty text, so the defaults apply and the folder page is editable by default.
    const auto it = pages.find(url.substr(0, url.find("?now=")));
    return it == pages.end() ? std::string() : it->second;
  };
  pq::SiteStatus status;
  pq::FrameTable frames;
  pq::CheckSite(status, {EditDocument("http://s/Docs/", "", ""), 0}, frames, fetch);
  EXPECT_EQ(status.Status, PageStatus::Editable);
  pq::CheckSite(status, {EditDocument("http://s/run.php", "", ""), 0}, frames, fetch);
  EXPECT_EQ(status.Status, PageStatus::NotEditable);
  // A local page has no site at all.
  pq::CheckSite(status, {"<html><body></body></html>", 0}, frames, fetch);
  // A document without origin markers has no site address, so nothing is ready and the page is
  // NotEditable.
  EXPECT_FALSE(status.SiteReady);
  EXPECT_EQ(status.Status, PageStatus::NotEditable);
}

// Each frame entry gets a pqedit meta, the file-name result as Editable, and HasFrames. After
// CheckSite, Editable holds the final judgement, and Status is Part when some but not all counted
// pages are editable.
TEST(SiteCheck, Framesets) {
  struct Frame {
    const char* meta;
    bool fileEditable;  // the file-name test made when the table was filled
    bool hasFrames = false;
  };
  const struct {
    const char* name;
    const char* reply;
    const char* topMeta;
    std::vector<Frame> frames;
    PageStatus status;
    std::vector<bool> editableAfter;
  } cases[] = {
      {"top not editable, one of two frames", "@@ok@@Y@@N@@N@@", "", {{"Y", true}, {"", true}},
       PageStatus::Part, {true, false}},
      {"all editable", "@@ok@@Y@@N@@Y@@", "", {{"", true}, {"Y", true}}, PageStatus::Editable, {true, true}},
      {"a frame says N", "@@ok@@Y@@N@@Y@@", "", {{"", true}, {"N", true}}, PageStatus::Part, {true, false}},
      {"a .php frame", "@@ok@@Y@@N@@Y@@", "", {{"", true}, {"Y", false}}, PageStatus::Part, {true, false}},
      {"nothing editable", "@@ok@@Y@@N@@N@@", "", {{"", true}, {"N", true}}, PageStatus::NotEditable,
       {false, false}},
      {"top page N, frames editable", "@@ok@@Y@@N@@Y@@", "N", {{"", true}, {"", true}}, PageStatus::Part,
       {true, true}},
      // A frameset frame is not counted itself: its own frames are.
      {"nested frameset", "@@ok@@Y@@N@@Y@@", "", {{"N", false, true}, {"", true}, {"", true}},
       PageStatus::Editable, {false, true, true}},
  };
  for (const auto& c : cases) {
    FakeSite site{c.reply, {}};
    pq::SiteStatus status;
    pq::FrameTable frames;
    for (const auto& f : c.frames) {
      // The entries are read back from key 1 upward below, matching where Counter++ placed them.
      auto& e = frames[frames.Counter++];
      e.File = "frmpage.htm";
      e.page.edit.html = std::string("<html><head>") +
                   (*f.meta ? std::string("<meta name=pqedit content=") + f.meta + ">" : "") + "</head></html>";
      // A false file-name result keeps a frame not editable even with meta Y, as the .php case
      // shows.
      e.Editable = f.fileEditable;
      e.HasFrames = f.hasFrames;
    }
    pq::CheckSite(status, {EditDocument("http://s/f.htm", "http://s/f.htm", c.topMeta), 2}, frames,
                  site.Fetcher());
    EXPECT_EQ(status.Status, c.status) << c.name;
    for (std::size_t i = 0; i < c.editableAfter.size(); ++i)
      EXPECT_EQ(frames[static_cast<int>(i) + 1].Editable, c.editableAfter[i]) << c.name << " entry " << i + 1;
  }
}

}  // namespace
