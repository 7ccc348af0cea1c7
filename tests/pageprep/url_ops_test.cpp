/*
 * Checks the URL helpers in table form: the last path segment, the site root of an http or https
 * address, the decoded path under a root, the default document behind a folder address, and
 * resolving a reference against a base. Each row streams its input after the assertion, so a
 * failing row names itself. The folder tests drive FullPathOf through FakeSite, whose fetcher
 * records each address asked and answers from a map keyed by the address without its query, so a
 * test can count the probes and require a cache-busting query on each.
 */
#include "pageprep/url_ops.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using pq::FullPathOf;

// A trailing slash is skipped so a folder address yields the folder's name, a backslash separates
// segments like a slash, and an address with no path yields its host; "" and a lone "/" both yield
// "".
TEST(UrlOps, LastPathSegment) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://site/news/latest.htm", "latest.htm"},
      {"http://site/news/", "news"},  // a folder address ending in "/"
      {"http://site", "site"},
      {"C:\\temp\\webed.htm", "webed.htm"},
      {"http://site/a\\b/c", "c"},
      {"", ""},
      {"/", ""},
  };
  for (auto [url, want] : cases) EXPECT_EQ(pq::LastPathSegment(url), want) << url;
}

// The root keeps scheme and host in their own case, any port and a bracketed IPv6 host, and ends
// at the first '/', '?' or '#' after the host; other schemes, a malformed "http:/" and "" all
// yield "".
TEST(UrlOps, SiteRootOf) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://www.Example.com/a/b.htm", "http://www.Example.com"},
      {"HTTP://Host:8080/x", "HTTP://Host:8080"},
      {"http://host", "http://host"},
      {"https://host/a.htm", "https://host"},
      {"HTTPS://Host:8443/a/b.htm", "HTTPS://Host:8443"},
      {"https://host:443", "https://host:443"},
      {"http://host?x=1/y", "http://host"},
      {"https://host#top", "https://host"},
      {"https://[::1]:8443/a", "https://[::1]:8443"},
      {"ftp://host/a.htm", ""},
      {"file:///tmp/x.htm", ""},
      {"http:/", ""},
      {"", ""},
  };
  for (auto [url, want] : cases) EXPECT_EQ(pq::SiteRootOf(url), want) << url;
}

// The root and the slash after it are removed and "%20" becomes a space; an address equal to the
// root gives "".
TEST(UrlOps, RelativePathOf) {
  EXPECT_EQ(pq::RelativePathOf("http://site/news/latest%20items.htm", "http://site"),
            "news/latest items.htm");
  EXPECT_EQ(pq::RelativePathOf("http://site/index.htm", "http://site"), "index.htm");
  EXPECT_EQ(pq::RelativePathOf("http://site", "http://site"), "");
  EXPECT_EQ(pq::RelativePathOf("http://s", "http://site"), "");  // shorter than the root
}

// A site whose folder answers equal one of its default documents (or neither).
struct FakeSite {
  // Keyed without the query, so the "?now=" suffix FullPathOf adds still finds the page.
  std::map<std::string, std::string> pages;  // URL without query -> body
  // Each address the fetcher received, in order; an empty list proves no request was made.
  std::vector<std::string> asked;
  // The lambda captures this, so the FakeSite must outlive the fetcher; every test here uses it
  // while the local site is in scope.
  pq::Fetcher fetcher() {
    return [this](const std::string& url) {
      asked.push_back(url);
      const auto q = url.find("?now=");
      EXPECT_NE(q, std::string::npos) << "folder probes must bypass caches: " << url;
      // With no "?now=" q is npos and substr takes the whole address, so the lookup still runs
      // after the failed expectation.
      auto it = pages.find(url.substr(0, q));
      // An unknown address answers "", which these tests treat as a failed fetch.
      return it == pages.end() ? std::string() : it->second;
    };
  }
};

// Page-like addresses come back as given without any fetch; contrast a.php without a query, which
// the last FullPathOf test shows being probed.
TEST(UrlOps, FullPathOfReturnsPageAddressesUnchanged) {
  FakeSite site;
  for (const char* url : {"http://site/a.htm", "http://site/b/C.HTML", "http://site/x.php?id=3",
                          "http://site/folder/page.htm"}) {
    EXPECT_EQ(FullPathOf(url, site.fetcher()), url);
  }
  EXPECT_TRUE(site.asked.empty());
}

// A folder resolves to the first default document whose body equals the folder's own. For /shop/
// the body is "shop": index.htm answers "other" and index.html "shop", so index.html wins; for
// /blog/ neither "x" nor "y" equals "blog", giving "".
TEST(UrlOps, FullPathOfResolvesFolders) {
  FakeSite site;
  site.pages = {
      {"http://site/", "home"},          {"http://site/index.htm", "home"},
      {"http://site/shop/", "shop"},     {"http://site/shop/index.htm", "other"},
      {"http://site/shop/index.html", "shop"},
      {"http://site/blog/", "blog"},     {"http://site/blog/index.htm", "x"},
      {"http://site/blog/index.html", "y"},
  };
  EXPECT_EQ(FullPathOf("http://site", site.fetcher()), "http://site/index.htm");
  EXPECT_EQ(FullPathOf("http://site/", site.fetcher()), "http://site/index.htm");
  EXPECT_EQ(FullPathOf("http://site/shop", site.fetcher()), "http://site/shop/index.html");
  EXPECT_EQ(FullPathOf("http://site/blog/", site.fetcher()), "");
  // Neither scheme nor host can be resolved over anything but http.
  EXPECT_EQ(FullPathOf("https://site/", site.fetcher()), "");
  // Non-http addresses yield "" even with a page name last, unlike the http page addresses
  // returned unchanged above.
  EXPECT_EQ(FullPathOf("ftp://site/a.htm", site.fetcher()), "");
}

// The folder and its default documents all answer "", and two equal failures must not count as a
// match.
TEST(UrlOps, FullPathOfDoesNotMatchTwoFailedFetches) {
  FakeSite down;  // answers nothing at all
  EXPECT_EQ(FullPathOf("http://site/", down.fetcher()), "");
}

TEST(UrlOps, FullPathOfTreatsOtherFilesAsFolderProbes) {
  // A last segment with a dot that is not a page: the folder up to it is probed.
  FakeSite site;
  site.pages = {{"http://site/a.php", "p"}, {"http://site/index.htm", "p"}};
  EXPECT_EQ(FullPathOf("http://site/a.php", site.fetcher()), "http://site/index.htm");
}

// The cases of RFC 3986's examples that frames use, and what browsers make of a web address.
TEST(UrlOps, ResolveReference) {
  // The base carries a parameter, a query and a fragment, so the cases show which of them each
  // kind of reference keeps.
  const char* base = "http://a/b/c/d;p?q#f";
  // The table shows that ".." never climbs above the host, dot segments inside a query stay, outer
  // blanks are trimmed and inner tabs and newlines removed, a backslash counts as a slash, the
  // scheme is lowercased while the host keeps its case, a bare host gains "/", and javascript: and
  // mailto: references yield "".
  const std::pair<const char*, const char*> cases[] = {
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g/x", "http://g/x"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {"./../g", "http://a/b/g"},
      {"g/../h", "http://a/b/c/h"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"  g\th\n.htm ", "http://a/b/c/gh.htm"},
      {"..\\g", "http://a/b/g"},
      {"https://other/x.htm", "https://other/x.htm"},
      {"http://other", "http://other/"},
      {"HTTPS://Other/x", "https://Other/x"},
      {"http://other/a/../b/./c.htm?x/../y", "http://other/b/c.htm?x/../y"},
      {"//g/x/../y", "http://g/y"},
      {"javascript:alert(1)", ""},
      {"mailto:a@b", ""},
  };
  for (const auto& [reference, resolved] : cases)
    EXPECT_EQ(pq::ResolveReference(base, reference), resolved) << reference;
  // A base with no path is taken as its root folder, so "/" comes before a relative name or a
  // fragment.
  EXPECT_EQ(pq::ResolveReference("http://site", "a.htm"), "http://site/a.htm");
  EXPECT_EQ(pq::ResolveReference("http://site", "#x"), "http://site/#x");
  EXPECT_EQ(pq::ResolveReference("http://site/shop/", "?x"), "http://site/shop/?x");
  // A file: base resolves nothing, even for a plain relative name.
  EXPECT_EQ(pq::ResolveReference("file:///tmp/a.htm", "b.htm"), "");
}

}  // namespace
