// The plain logic inside pagequill-site: pass keys, the wrong-password throttles,
// charset sniffing, URL decoding and the check's folder probe.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <set>

#include "site-script/content_types.h"
#include "site-script/folder_access.h"
#include "site-script/pass_keys.h"
#include "site-script/password_throttle.h"
#include "site-script/request_form.h"
#include "site-script/url_decoding.h"

namespace {

using namespace pq::site;
using Clock = std::chrono::steady_clock;

// The clock starts 1000 hours past its epoch. fn captures this, so the FakeClock must outlive the
// store or throttle that uses it.
struct FakeClock {
  Clock::time_point now = Clock::time_point(std::chrono::hours(1000));
  std::function<Clock::time_point()> fn() {
    return [this] { return now; };
  }
};

// The draw n-1 gives the highest base, 32767-200, so that base+200 still fits in 16 bits; the draw
// 0 gives the lowest base, -32768. The keys of an issue run from its base plus one to its base
// plus 200.
TEST(PassKeyStore, IncrementsOfTheHighestKeyStayInSixteenBits) {
  FakeClock clock;
  PassKeyStore top({200, std::chrono::seconds(600), 64}, [](std::uint32_t n) { return n - 1; },
                   clock.fn());
  const int k = *top.Issue();
  EXPECT_EQ(k, 32767 - 200);
  EXPECT_TRUE(top.Redeem(32767));
  PassKeyStore bottom({200, std::chrono::seconds(600), 64}, [](std::uint32_t) { return 0u; },
                      clock.fn());
  EXPECT_EQ(*bottom.Issue(), -32768);
  EXPECT_TRUE(bottom.Redeem(-32767));
}

// With 3 keys an issue and a 10 s life, base k allows only k+1 to k+3, each once. k+4 lies outside
// the range. At exactly 10 s the issue has already expired.
TEST(PassKeyStore, EachFollowingKeyOnceWithinTheIssueAndItsLifetime) {
  FakeClock clock;
  std::uint32_t next = 1000;
  PassKeyStore keys({3, std::chrono::seconds(10), 64}, [&](std::uint32_t) { return next; },
                    clock.fn());
  const int k = *keys.Issue();
  EXPECT_FALSE(keys.Redeem(k));
  EXPECT_TRUE(keys.Redeem(k + 2));  // a skipped document consumes nothing
  EXPECT_TRUE(keys.Redeem(k + 1));
  EXPECT_FALSE(keys.Redeem(k + 1));
  EXPECT_FALSE(keys.Redeem(k + 4));
  clock.now += std::chrono::seconds(10);
  EXPECT_FALSE(keys.Redeem(k + 3)) << "expired";
}

TEST(PassKeyStore, LiveIssuesNeverOverlap) {
  FakeClock clock;
  // The random source first offers bases overlapping the live one, then a free one.
  std::vector<std::uint32_t> offers = {5000, 5100, 5199, 4801, 5200};
  std::size_t i = 0;
  PassKeyStore keys({200, std::chrono::seconds(600), 64},
                    [&](std::uint32_t) { return offers[std::min(i++, offers.size() - 1)]; },
                    clock.fn());
  const int first = *keys.Issue();
  const int second = *keys.Issue();
  EXPECT_EQ(second - first, 200);
  // first+200, the last key of the first issue, is still valid after the second issue.
  EXPECT_TRUE(keys.Redeem(first + 200));
  EXPECT_TRUE(keys.Redeem(second + 1));
}

TEST(PassKeyStore, AnonymousRequestsNeverPushOutAnotherAddresssKey) {
  FakeClock clock;
  std::uint32_t base = 0;
  // As these tests use them, the fields are: keys per issue, lifetime, live issues on the whole
  // site, live issues per address, and issues per address a minute.
  PassKeyStore keys({10, std::chrono::seconds(600), 6, 2, 1000},
                    [&](std::uint32_t) { return base += 100; }, clock.fn());
  const int owner = *keys.Issue("owner");
  // One address asking again and again replaces only its own keys.
  std::vector<int> mine;
  for (int i = 0; i < 50; ++i) mine.push_back(*keys.Issue("10.0.0.1"));
  EXPECT_FALSE(keys.Redeem(mine[47] + 1)) << "its older keys made room";
  EXPECT_TRUE(keys.Redeem(mine[49] + 1));
  // Many addresses fill the site's quota: then new keys are refused, none are pushed out.
  int refused = 0;
  for (int i = 2; i < 20; ++i) refused += !keys.Issue("10.0.0." + std::to_string(i)).has_value();
  EXPECT_EQ(refused, 18 - 3);
  EXPECT_TRUE(keys.Redeem(owner + 1)) << "the owner's key lives its lifetime";
  EXPECT_FALSE(keys.Issue("owner").has_value()) << "the site is full for everyone";
  clock.now += std::chrono::seconds(600);
  // After 600 s every issue has expired and the site's quota is free again.
  EXPECT_TRUE(keys.Issue("owner").has_value()) << "expired keys free the quota";
}

TEST(PassKeyStore, AnAddressGetsAFewKeysAMinute) {
  FakeClock clock;
  std::uint32_t base = 0;
  PassKeyStore keys({10, std::chrono::seconds(600), 256, 4, 3},
                    [&](std::uint32_t) { return (base += 100) % 60000; }, clock.fn());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(keys.Issue("a").has_value());
  EXPECT_FALSE(keys.Issue("a").has_value());
  EXPECT_TRUE(keys.Issue("b").has_value());
  clock.now += std::chrono::seconds(60);
  EXPECT_TRUE(keys.Issue("a").has_value());
}

TEST(PassKeyStore, ACrowdedKeySpaceIsFilledWithoutOverlapThenRefused) {
  FakeClock clock;
  // A random source stuck on one value: every issue after the first must search.
  PassKeyStore keys({1000, std::chrono::seconds(600), 1000, 1000, 1000},
                    [](std::uint32_t) { return 0u; }, clock.fn());
  std::set<int> bases;
  // The loop stops when Issue refuses. The size check stops it if refusal never comes. Two bases
  // overlap unless they are at least 1000 apart.
  while (auto k = keys.Issue("a")) {
    for (int b : bases) ASSERT_TRUE(*k >= b + 1000 || b >= *k + 1000) << *k << " overlaps " << b;
    bases.insert(*k);
    ASSERT_LE(bases.size(), 65u);
  }
  EXPECT_EQ(bases.size(), 65u) << "65 ranges of 1000 fit below 32767";
}

TEST(PasswordThrottle, SlowsDownThenLocksOutPerAddress) {
  FakeClock clock;
  // As used here: slow after 2 wrong passwords, lock out at 4, for 900 s. The waits between wrong
  // passwords are 1 s, then 2 s.
  PasswordThrottle t({2, 4, std::chrono::seconds(900)}, clock.fn());
  using V = PasswordThrottle::Verdict;
  t.RecordWrong("a");
  EXPECT_EQ(t.Check("a"), V::Allowed);
  t.RecordWrong("a");
  EXPECT_EQ(t.Check("a"), V::TooSoon);
  EXPECT_EQ(t.Check("b"), V::Allowed) << "other addresses are not affected";
  clock.now += std::chrono::seconds(1);
  EXPECT_EQ(t.Check("a"), V::Allowed);
  t.RecordWrong("a");
  clock.now += std::chrono::seconds(1);
  EXPECT_EQ(t.Check("a"), V::TooSoon) << "the wait doubles";
  clock.now += std::chrono::seconds(1);
  t.RecordWrong("a");
  EXPECT_EQ(t.Check("a"), V::LockedOut);
  clock.now += std::chrono::seconds(899);
  EXPECT_EQ(t.Check("a"), V::LockedOut);
  clock.now += std::chrono::seconds(1);
  // The lockout ends exactly 900 s after the fourth wrong password. RecordRight then clears the
  // count, so one more wrong password is still Allowed.
  EXPECT_EQ(t.Check("a"), V::Allowed);
  t.RecordRight("a");
  t.RecordWrong("a");
  EXPECT_EQ(t.Check("a"), V::Allowed);
}

// The charset is what a browser's prescan finds, by its standard name (ISO-8859-1 reads as
// windows-1252), so the header never contradicts what the page itself says.
TEST(PasswordThrottle, GuessesFromManyAddressesSlowTheWholeSiteUntilTheOwnerGetsIn) {
  FakeClock clock;
  // The last two fields add a site-wide rule: 4 wrong passwords from any addresses are free. After
  // that, each wrong one makes the whole site wait, doubling from 1 s up to 8 s.
  PasswordThrottle t({3, 10, std::chrono::seconds(900), 4, std::chrono::seconds(8)}, clock.fn());
  using V = PasswordThrottle::Verdict;
  int address = 0;
  auto fresh = [&] { return "10.0.0." + std::to_string(++address); };
  for (int i = 0; i < 4; ++i) {
    const std::string a = fresh();
    ASSERT_EQ(t.Check(a), V::Allowed) << "the first wrong passwords are free";
    t.RecordWrong(a);
  }
  // Then the site waits 1, 2, 4, 8, 8 ... seconds after each wrong one, whoever sends it.
  for (int wait : {1, 2, 4, 8, 8}) {
    EXPECT_EQ(t.Check(fresh()), V::SiteTooSoon) << wait;
    clock.now += std::chrono::seconds(wait) - std::chrono::milliseconds(1);
    // A check refused for the site's wait does not extend the wait; the next address is Allowed
    // once the full wait has passed.
    EXPECT_EQ(t.Check(fresh()), V::SiteTooSoon) << "refused attempts do not count";
    clock.now += std::chrono::milliseconds(1);
    const std::string a = fresh();
    ASSERT_EQ(t.Check(a), V::Allowed) << wait;
    t.RecordWrong(a);
  }
  // The owner, from yet another address, once the wait is over: the site's count is cleared.
  clock.now += std::chrono::seconds(8);
  ASSERT_EQ(t.Check("owner"), V::Allowed);
  // A right password clears the site's count, so one later wrong password triggers nothing.
  t.RecordRight("owner");
  EXPECT_EQ(t.Check(fresh()), V::Allowed);
  t.RecordWrong("x");
  EXPECT_EQ(t.Check(fresh()), V::Allowed) << "free wrong passwords again";
  // An hour without a wrong password forgets the site's count as well.
  for (int i = 0; i < 3; ++i) t.RecordWrong(fresh());
  // Three more wrong passwords, after the one recorded for x, make 4 and start the site's wait
  // again. 61 minutes with no wrong password clear the count.
  EXPECT_EQ(t.Check(fresh()), V::SiteTooSoon);
  clock.now += std::chrono::minutes(61);
  EXPECT_EQ(t.Check(fresh()), V::Allowed);
  t.RecordWrong(fresh());
  EXPECT_EQ(t.Check(fresh()), V::Allowed);
}

TEST(ContentTypes, PagesCarryTheCharsetTheyDeclare) {
  struct Case {
    const char* name;
    std::string content;
    const char* type;
  };
  // Meta tags inside comments or other elements' text are ignored. A value carrying CR LF gives no
  // charset, and a meta after 5000 bytes is not found. Extensions match in any case, and unknown
  // ones get application/octet-stream.
  const Case cases[] = {
      {"a.htm", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\">",
       "text/html; charset=windows-1252"},
      {"a.html", "<head><meta charset=utf-8></head>", "text/html; charset=utf-8"},
      {"a.htm", "<!-- <meta charset=\"iso-8859-1\"> --><meta charset=\"utf-8\">",
       "text/html; charset=utf-8"},
      {"a.htm", "<meta charset=\"utf-16\"><p>\xC3\xA9</p>", "text/html; charset=utf-8"},
      {"a.htm", "<title>charset=iso-8859-2</title><meta charset=utf-8>",
       "text/html; charset=utf-8"},
      {"a.htm", "<meta charset = 'windows-1252' >", "text/html; charset=windows-1252"},
      {"a.htm", "<p>charset=utf-8 in the text</p>", "text/html"},
      {"a.htm", "<meta name=\"pqedit\" content=\"y\"><meta charset=\"utf-8\">", "text/html; charset=utf-8"},
      {"a.htm", "<meta charset=\"x\r\nInjected: 1\">", "text/html"},
      {"a.htm", "\xEF\xBB\xBF<meta charset=iso-8859-1>", "text/html; charset=utf-8"},
      {"a.htm", std::string("\xFF\xFE<\0p\0", 6), "text/html; charset=utf-16le"},
      {"a.htm", std::string("\xFF\xFE\0\0<\0\0\0", 8), "text/html"},
      {"a.htm", std::string(5000, ' ') + "<meta charset=utf-8>", "text/html"},
      {"A.CSS", "", "text/css"},
      {"a.js", "", "text/javascript"},
      {"a.png", "", "image/png"},
      {"a.svg", "", "image/svg+xml"},
      {"a.gif", "", "image/gif"},
      {"a.jpg", "", "image/jpeg"},
      {"a.php", "", "application/octet-stream"},
      {"noext", "", "application/octet-stream"},
  };
  for (const auto& tc : cases) EXPECT_EQ(ContentTypeFor(tc.name, tc.content), tc.type) << tc.content;
}

TEST(UrlDecoding, DecodesExactBytesAndRefusesBrokenEscapes) {
  // The flag says whether + becomes a space. Percent escapes give exact bytes, including NUL.
  EXPECT_EQ(PercentDecode("a%20b+c", false), "a b+c");
  EXPECT_EQ(PercentDecode("a%20b+c", true), "a b c");
  EXPECT_EQ(PercentDecode("%00%ff%C3%A9", false), std::string("\0\xff\xc3\xa9", 4));
  // %u escapes, a trailing %, and a single hex digit all make the decode fail.
  EXPECT_EQ(PercentDecode("%u002e", false), std::nullopt);
  EXPECT_EQ(PercentDecode("50%", false), std::nullopt);
  EXPECT_EQ(PercentDecode("%4", false), std::nullopt);
  // The empty segment between && is dropped, and empty, with no =, becomes a field with an empty
  // value, so seven segments give six fields. One bad escape fails the whole form.
  auto form = ParseUrlEncodedForm("passkey=42&hash=ab&file=a+b.htm&html=%3Cp%3E%26%3D%2B&empty&&x=");
  ASSERT_TRUE(form);
  ASSERT_EQ(form->size(), 6u);
  EXPECT_EQ((*form)[2].value, "a b.htm");
  EXPECT_EQ((*form)[3].value, "<p>&=+");
  EXPECT_EQ((*form)[4].name, "empty");
  EXPECT_EQ((*form)[5].value, "");
  EXPECT_EQ(ParseUrlEncodedForm("html=%zz"), std::nullopt);
}

// What a post asks for and what it must carry, checked before its pass key is looked at.
TEST(RequestForm, APostAsksForOneKnownThingAndCarriesItsFields) {
  using F = std::vector<FormField>;
  // Most cases start from these pass-key fields.
  const F key = {{"passkey", "1"}, {"hash", "h"}};
  auto with = [&](F more) {
    F all = key;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  struct Case {
    const char* what;
    F fields;
    std::string reply;
  };
  // "" means accepted. A missing field gives Incomplete request, and an unknown type or action
  // gives Unknown request, even when fields are missing too. Actions match case-sensitively, and
  // verify with an action is refused.
  const Case cases[] = {
      {"publication", with({{"file", "a.htm"}, {"html", ""}}), ""},
      {"publication without html", with({{"file", "a.htm"}}), "@@Incomplete request@@"},
      {"no pass key", {{"hash", "h"}, {"file", "a.htm"}, {"html", "x"}}, "@@Incomplete request@@"},
      {"verify", with({{"type", "verify"}}), ""},
      {"verify without hash", {{"type", "verify"}, {"passkey", "1"}}, "@@Incomplete request@@"},
      {"another type", with({{"type", "check"}, {"file", "a.htm"}, {"html", "x"}}), "@@Unknown request@@"},
      {"verify with an action", with({{"type", "verify"}, {"action", "revisions"}}), "@@Unknown request@@"},
      {"revisions", with({{"action", "revisions"}, {"file", "a.htm"}}), ""},
      {"restore without revision", with({{"action", "restore"}, {"file", "a.htm"}}), "@@Incomplete request@@"},
      {"fetch", with({{"action", "fetch"}, {"file", "a.htm"}, {"revision", "x"}}), ""},
      {"unknown action", with({{"action", "publish"}, {"file", "a.htm"}, {"html", "x"}}), "@@Unknown request@@"},
      {"empty action", with({{"action", ""}, {"file", "a.htm"}, {"html", "x"}}), "@@Unknown request@@"},
      {"action in another case", with({{"action", "Revisions"}, {"file", "a.htm"}}), "@@Unknown request@@"},
      {"unknown action, fields missing", {{"action", "store"}}, "@@Unknown request@@"},
  };
  for (const auto& tc : cases) EXPECT_EQ(CheckPostForm(tc.fields), tc.reply) << tc.what;

  // The form media type matches in any letter case, with surrounding spaces and a parameter after
  // ; allowed. Extra characters before or after the type are refused.
  for (const char* type : {"application/x-www-form-urlencoded", "Application/X-WWW-Form-Urlencoded",
                           " application/x-www-form-urlencoded ; charset=UTF-8"}) {
    EXPECT_TRUE(IsFormMediaType(type)) << type;
  }
  for (const char* type : {"", "text/plain", "application/json", "multipart/form-data; boundary=x",
                           "application/x-www-form-urlencodedx", "x application/x-www-form-urlencoded"}) {
    EXPECT_FALSE(IsFormMediaType(type)) << type;
  }
  std::vector<FormField> fields;
  // ParseQuery returns an error message, or "" on success, and appends to fields, so fields is
  // cleared between calls. Empty segments are skipped, and a name with no = is kept.
  EXPECT_STREQ(ParseQuery("type=check&type=version", fields), "Bad request - a field is given twice");
  fields.clear();
  EXPECT_STREQ(ParseQuery("type=check&now=%zz", fields), "Bad request - a malformed percent escape");
  fields.clear();
  EXPECT_STREQ(ParseQuery("&type=a+b&&flag&now=%41", fields), "");
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].value, "a b");
  EXPECT_EQ(fields[1].name, "flag");
  EXPECT_EQ(fields[2].value, "A");
}

}  // namespace

namespace {

// The check's probe: a file made and removed, nothing left; a folder it cannot write is named
// with the reason and the user the server runs as.
TEST(FolderProbe, LeavesNothingAndNamesWhatFails) {
  char tmpl[] = "/tmp/pq-probe-XXXXXX";
  // mkdtemp writes the created folder's name into tmpl in place.
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path folder = tmpl;
  EXPECT_EQ(pq::site::ProbeFolder("the backup folder", folder), "");
  // An empty folder afterwards shows the probe removed the file it made.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  const std::string missing = pq::site::ProbeFolder("the backup folder", folder / "gone");
  // rfind with position 0 checks that the message starts with this text, because it ends with the
  // user the server runs as.
  EXPECT_EQ(missing.rfind("The site script cannot write in the backup folder " + (folder / "gone").string() +
                              ": No such file or directory. pagequill-site runs as user ",
                          0),
            0u)
      << missing;
  std::filesystem::remove_all(folder);
}

}  // namespace
