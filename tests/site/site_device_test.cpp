// Device tokens: the owner's own budget of pass keys and wrong passwords, kept across restarts.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "publishing/md5.h"
#include "site-script/device_tokens.h"
#include "site-script/site_script.h"
#include "site_test_support.h"

namespace {

using namespace pq::site;
using SystemClock = DeviceTokens::Clock;

// The clock starts at a fixed point far from the clock's epoch. fn captures this, so the FakeTime
// must outlive any DeviceTokens built with it. Moving now forward is then seen by every later
// call.
struct FakeTime {
  SystemClock::time_point now = SystemClock::time_point(std::chrono::hours(480000));
  std::function<SystemClock::time_point()> fn() {
    return [this] { return now; };
  }
};

// Tokens "token-0000000000000001", "...2", ...: predictable, and plausible as tokens.
std::function<std::string()> Counter() {
  // The counter is shared, so every copy of the returned function continues one sequence. The
  // digits are zero-padded to 16, so the first call gives token-0000000000000001.
  auto n = std::make_shared<int>(0);
  return [n] {
    std::string digits = std::to_string(++*n);
    return "token-" + std::string(16 - digits.size(), '0') + digits;
  };
}

// Each draw adds 7919 to a shared running total and returns it modulo n, so draws are predictable
// but differ. For example, with n = 10000 the draws are 7919, then 15838 % 10000 = 5838.
std::function<std::uint32_t(std::uint32_t)> Stepping() {
  auto next = std::make_shared<std::uint32_t>(0);
  return [next](std::uint32_t n) { return (*next += 7919) % n; };
}

// A token is slowed after 2 wrong passwords in a row and revoked at 4. There are at most 3 tokens,
// and each IssueKey gives 5 keys. Only the 2 newest issues per token stay live, and a token may
// have 50 issues a minute.
DeviceTokens::Config Small() {
  DeviceTokens::Config c;
  c.slowAfter = 2;
  c.revokeAfter = 4;
  c.maxTokens = 3;
  c.keysPerIssue = 5;
  c.liveIssues = 2;
  c.issuesPerMinute = 50;
  return c;
}

// Issue("") makes a new token, and Issue with a live token returns that same token. IssueKey gives
// a base K whose keys K+1 to K+5 are each redeemable once and in any order. A key presented under
// a different token is NotItsKey, not Allowed.
TEST(DeviceTokens, ATokenHasItsOwnKeysOthersCannotUse) {
  FakeTime time;
  DeviceTokens devices(Small(), "", Counter(), Stepping(), time.fn());
  const std::string a = devices.Issue("");
  const std::string b = devices.Issue("");
  EXPECT_NE(a, b);
  EXPECT_EQ(devices.Issue(a), a) << "a live token is confirmed, not replaced";
  EXPECT_EQ(devices.IssueKey("token-unknown0000000").outcome, DeviceTokens::KeyOutcome::UnknownToken);
  EXPECT_EQ(devices.IssueKey("x").outcome, DeviceTokens::KeyOutcome::UnknownToken);

  const auto key = devices.IssueKey(a);
  ASSERT_EQ(key.outcome, DeviceTokens::KeyOutcome::Issued);
  EXPECT_EQ(devices.Redeem(b, key.key + 1), DeviceTokens::Verdict::NotItsKey) << "another token's key";
  EXPECT_EQ(devices.Redeem("token-unknown0000000", key.key + 1), DeviceTokens::Verdict::UnknownToken);
  EXPECT_EQ(devices.Redeem(a, key.key), DeviceTokens::Verdict::NotItsKey) << "K itself is never a key";
  EXPECT_EQ(devices.Redeem(a, key.key + 1), DeviceTokens::Verdict::Allowed);
  EXPECT_EQ(devices.Redeem(a, key.key + 1), DeviceTokens::Verdict::NotItsKey) << "used once";
  EXPECT_EQ(devices.Redeem(a, key.key + 5), DeviceTokens::Verdict::Allowed);
}

// Lowering the rate to 5 lets the sixth IssueKey for a, in the same minute, be refused. b, counted
// on its own, is still served.
TEST(DeviceTokens, ItsOwnRateAndSlotsTouchNoOtherToken) {
  FakeTime time;
  DeviceTokens::Config config = Small();
  config.issuesPerMinute = 5;
  DeviceTokens devices(config, "", Counter(), Stepping(), time.fn());
  const std::string a = devices.Issue("");
  const std::string b = devices.Issue("");
  std::vector<std::int16_t> keys;
  for (int i = 0; i < 5; ++i) keys.push_back(devices.IssueKey(a).key);
  EXPECT_EQ(devices.IssueKey(a).outcome, DeviceTokens::KeyOutcome::Refused) << "5 a minute";
  EXPECT_EQ(devices.IssueKey(b).outcome, DeviceTokens::KeyOutcome::Issued);
  // Two live issues: the newest two; the older ones made room.
  EXPECT_EQ(devices.Redeem(a, keys[2] + 1), DeviceTokens::Verdict::NotItsKey);
  // With two live issues, only the ranges of keys[3] and keys[4] remain; keys[2]'s range was
  // dropped by the later issues.
  EXPECT_EQ(devices.Redeem(a, keys[4] + 1), DeviceTokens::Verdict::Allowed);
  // Once a minute has passed, a's rate count allows issues again.
  time.now += std::chrono::minutes(1);
  EXPECT_EQ(devices.IssueKey(a).outcome, DeviceTokens::KeyOutcome::Issued);
}

TEST(DeviceTokens, WrongPasswordsSlowTheTokenThenRevokeIt) {
  FakeTime time;
  DeviceTokens devices(Small(), "", Counter(), Stepping(), time.fn());
  const std::string a = devices.Issue("");
  // Each guess first spends a key properly, so the Redeem is Allowed, and then records a wrong
  // password. RecordWrong returns true only when that wrong password revokes the token.
  auto wrong = [&] {
    const auto key = devices.IssueKey(a);
    EXPECT_EQ(devices.Redeem(a, key.key + 1), DeviceTokens::Verdict::Allowed);
    return devices.RecordWrong(a);
  };
  EXPECT_FALSE(wrong());
  EXPECT_FALSE(wrong());
  const auto key = devices.IssueKey(a);
  // After the second wrong password, Redeem answers TooSoon. The refused key is not consumed, so
  // it still works once the one-second wait is over.
  EXPECT_EQ(devices.Redeem(a, key.key + 1), DeviceTokens::Verdict::TooSoon);
  time.now += std::chrono::seconds(1);
  EXPECT_EQ(devices.Redeem(a, key.key + 1), DeviceTokens::Verdict::Allowed) << "the key was not spent";
  devices.RecordRight(a);
  EXPECT_FALSE(wrong()) << "a right password starts the count afresh";
  EXPECT_FALSE(wrong());
  // After RecordRight, the third wrong in the new run asks a 1 s wait and the next asks 2 s, so
  // the clock is advanced just enough for each Redeem to be Allowed before the fourth revokes.
  time.now += std::chrono::seconds(1);
  EXPECT_FALSE(wrong());
  time.now += std::chrono::seconds(2);
  EXPECT_TRUE(wrong()) << "the fourth in a row revokes it";
  EXPECT_EQ(devices.IssueKey(a).outcome, DeviceTokens::KeyOutcome::UnknownToken);
  // Presenting a revoked token to Issue yields a fresh, different token.
  EXPECT_NE(devices.Issue(a), a) << "a revoked token is never given back";
}

// A token unused for more than 90 days expires, and each use restarts the count. a, used on day
// 89, survives; b, last used when issued, is gone on day 91. When a fourth token is issued, the
// token used least recently is dropped: c, since a was used after c was issued.
TEST(DeviceTokens, UnusedTokensExpireAndTheLeastRecentlyUsedMakesRoom) {
  FakeTime time;
  DeviceTokens devices(Small(), "", Counter(), Stepping(), time.fn());
  const std::string a = devices.Issue("");
  const std::string b = devices.Issue("");
  time.now += std::chrono::hours(24 * 89);
  EXPECT_EQ(devices.IssueKey(a).outcome, DeviceTokens::KeyOutcome::Issued) << "used: 90 more days";
  time.now += std::chrono::hours(24 * 2);
  EXPECT_EQ(devices.IssueKey(b).outcome, DeviceTokens::KeyOutcome::UnknownToken) << "91 days unused";
  EXPECT_EQ(devices.IssueKey(a).outcome, DeviceTokens::KeyOutcome::Issued);

  const std::string c = devices.Issue("");
  time.now += std::chrono::seconds(1);
  devices.IssueKey(a);
  const std::string d = devices.Issue("");
  time.now += std::chrono::seconds(1);
  const std::string e = devices.Issue("");  // three at most: c, used least recently, goes
  EXPECT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices.IssueKey(c).outcome, DeviceTokens::KeyOutcome::UnknownToken);
  for (const auto& t : {a, d, e}) EXPECT_EQ(devices.IssueKey(t).outcome, DeviceTokens::KeyOutcome::Issued);
}

// With a real file and RandomDeviceToken, each token is 40 lowercase hex characters. The file
// holds Sha256Hex of each token, never the token itself. Load returns "" on success, including
// when the file does not exist yet.
TEST(DeviceTokens, KeptAsHashesAcrossARestartAndRevokedByIdOrAll) {
  sitetest::TempSite site;
  const auto file = site.dir / "state" / ".pagequill-devices";
  std::filesystem::create_directories(file.parent_path());
  FakeTime time;
  std::string a, b;
  {
    DeviceTokens devices(Small(), file, RandomDeviceToken, Stepping(), time.fn());
    // The file is read only after this instance has gone out of scope at the closing brace.
    EXPECT_EQ(devices.Load(), "") << "no file yet is no token yet";
    a = devices.Issue("");
    b = devices.Issue("");
  }
  EXPECT_TRUE(std::regex_match(a, std::regex("[0-9a-f]{40}"))) << a;
  const std::string kept = sitetest::ReadFile(file);
  EXPECT_EQ(kept.find(a), std::string::npos);
  EXPECT_NE(kept.find(Sha256Hex(a)), std::string::npos);
  // Masking with perms::all compares only the permission bits, so the file must be owner read and
  // write with nothing for group or others.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  DeviceTokens again(Small(), file, RandomDeviceToken, Stepping(), time.fn());
  EXPECT_EQ(again.Load(), "");
  EXPECT_EQ(again.IssueKey(a).outcome, DeviceTokens::KeyOutcome::Issued);
  // Load takes ids to revoke: IdOf(a) names a without being a itself, and "all" revokes every
  // token. Each revocation is written to the file, since a later plain Load still treats a as
  // unknown.
  EXPECT_EQ(again.Load({DeviceTokens::IdOf(a)}), "");
  EXPECT_EQ(again.IssueKey(a).outcome, DeviceTokens::KeyOutcome::UnknownToken) << "revoked by id";
  EXPECT_EQ(again.IssueKey(b).outcome, DeviceTokens::KeyOutcome::Issued);
  EXPECT_EQ(again.Load(), "") << "the revocation was written down";
  EXPECT_EQ(again.IssueKey(a).outcome, DeviceTokens::KeyOutcome::UnknownToken);
  EXPECT_EQ(again.Load({"all"}), "");
  EXPECT_EQ(again.IssueKey(b).outcome, DeviceTokens::KeyOutcome::UnknownToken);

  // Damaged lines are passed over, the rest kept.
  const std::string c = again.Issue("");
  // Appends a short junk line and a line whose first field is 64 characters, the length of a
  // SHA-256 hex digest, followed by stray fields. Load still returns "", and c, written earlier,
  // stays usable.
  std::ofstream(file, std::ios::app) << "garbage\n" << std::string(64, 'a') << " x y z\n";
  EXPECT_EQ(again.Load(), "");
  EXPECT_EQ(again.IssueKey(c).outcome, DeviceTokens::KeyOutcome::Issued);
}

// ---- through the site script ------------------------------------------------------------

struct Script {
  sitetest::TempSite site;
  SiteOptions options;
  std::unique_ptr<SiteScript> script;
  // The script's password is "secret", and the site slows after 3 wrong passwords from any
  // addresses. The state folder is created first, before the SiteScript is built over it.
  Script() {
    options.root = site.root.string();
    options.backupDir = site.backups.string();
    options.stateDir = (site.dir / "state").string();
    options.password = "secret";
    options.siteSlowAfter = 3;
    std::filesystem::create_directories(options.stateDir);
    script = std::make_unique<SiteScript>(options);
  }
  std::string Key(const std::string& address, const std::string& device = "") {
    const std::string reply = script->PassKey(address, device);
    // PassKey answers @@<number>@@, and the number may be negative. Key returns the number's text,
    // or "" for any other reply, such as a refusal.
    return std::regex_match(reply, std::regex("@@-?[0-9]+@@")) ? reply.substr(2, reply.size() - 4) : "";
  }
  // K+1 is the first key a base K allows.
  static std::string Next(const std::string& key) { return std::to_string(std::stol(key) + 1); }
  std::string Proof(const std::string& key, const std::string& password = "secret") {
    // The proof is the MD5 hex of the password followed by the key's decimal text.
    return pq::MD5Hex(password + key);
  }
  // type=device with a fresh key: the token, or "".
  std::string Enrol(const std::string& address, const std::string& held = "") {
    // Enrol asks for a key, under a held token if there is one, then posts type=device with that
    // key and its proof. It returns the 40-hex token from a reply of @@ok@@<token>@@, or "".
    const std::string k = Next(Key(address, held));
    const std::vector<FormField> params{{"passkey", k}, {"hash", Proof(k)}, {"device", held}};
    const std::string reply = script->Answer("device", "", address, params);
    std::smatch m;
    return std::regex_match(reply, m, std::regex("@@ok@@([0-9a-f]{40})@@")) ? m[1].str() : "";
  }
};

// Three anonymous wrong guesses set off the site-wide wait, and 400 anonymous addresses fill the
// key table. The owner's address without a token, or with an unknown one, gets no key. With its
// token it still gets 24 keys in a row, and each authenticates with "", which means success.
TEST(SiteScriptDevices, FloodedKeysAndAGuessingStormLeaveTheTokensOwnerIn) {
  Script s;
  const std::string token = s.Enrol("10.0.0.1");
  ASSERT_FALSE(token.empty());
  // Strangers guess from rotating addresses until the site waits, then fill the key table.
  for (int i = 0; i < 3; ++i) {
    const std::string address = "10.1.0." + std::to_string(i);
    const std::string k = s.Next(s.Key(address));
    EXPECT_EQ(s.script->Authenticate(k, s.Proof(k, "guess"), address), "@@Wrong password@@");
  }
  int strangers = 0;
  for (int i = 0; i < 400; ++i) {
    strangers += !s.Key("10.2." + std::to_string(i / 250) + "." + std::to_string(i % 250)).empty();
  }
  EXPECT_LT(strangers, 400) << "the anonymous table is full";
  EXPECT_EQ(s.Key("10.0.0.1"), "") << "anonymous: as before, no room";
  EXPECT_EQ(s.Key("10.0.0.1", std::string(40, 'f')), "") << "an unknown token: anonymous, no error";
  for (int i = 0; i < 24; ++i) {
    const std::string key = s.Key("10.0.0.1", token);
    ASSERT_FALSE(key.empty()) << "the token's own slots";
    const std::string k = s.Next(key);
    EXPECT_EQ(s.script->Authenticate(k, s.Proof(k), "10.0.0.1", token), "");
  }
}

TEST(SiteScriptDevices, TheOwnersPublicationsGiveGuessersNoFreshStart) {
  Script s;
  const std::string token = s.Enrol("10.0.0.1");
  ASSERT_FALSE(token.empty());
  for (int i = 0; i < 3; ++i) {
    const std::string k = s.Next(s.Key("10.3.0." + std::to_string(i)));
    EXPECT_EQ(s.script->Authenticate(k, s.Proof(k, "guess"), "10.3.0." + std::to_string(i)),
              "@@Wrong password@@");
  }
  const std::string anon = s.Next(s.Key("10.3.1.1"));
  // The fourth anonymous guess is turned away by the site's wait, so it is not answered as a wrong
  // password.
  EXPECT_NE(s.script->Authenticate(anon, s.Proof(anon, "guess"), "10.3.1.1"), "@@Wrong password@@")
      << "the site waits now: not even looked at";
  for (int i = 0; i < 3; ++i) {
    const std::string k = s.Next(s.Key("10.0.0.1", token));
    EXPECT_EQ(s.script->Authenticate(k, s.Proof(k), "10.0.0.1", token), "") << "the owner, with the token";
  }
  const std::string later = s.Next(s.Key("10.3.1.2"));
  // The owner's three token logins did not clear the site's wrong-password count, so a guess from
  // a new address still meets the site's wait.
  EXPECT_EQ(s.script->Authenticate(later, s.Proof(later, "guess"), "10.3.1.2"),
            "@@Too many wrong passwords on this site - please wait a moment and try again@@");
  // A post whose token is not the key's goes the anonymous way: throttled like any.
  const std::string anonKey = s.Next(s.Key("10.0.0.2"));
  EXPECT_EQ(s.script->Authenticate(anonKey, s.Proof(anonKey), "10.0.0.2", token),
            "@@Too many wrong passwords on this site - please wait a moment and try again@@");
}

// Enrolling with a held live token returns that token. A new SiteScript over the same state folder
// still knows it. revokeDevices {"all"}, given at construction, revokes every token, so the next
// enrolment returns a new one.
TEST(SiteScriptDevices, TokensOutliveTheScriptUnlessRevoked) {
  Script s;
  const std::string token = s.Enrol("10.0.0.1");
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(s.Enrol("10.0.0.1", token), token);
  s.script = std::make_unique<SiteScript>(s.options);
  EXPECT_EQ(s.Enrol("10.0.0.1", token), token) << "known after a restart";
  s.options.revokeDevices = {"all"};
  s.script = std::make_unique<SiteScript>(s.options);
  const std::string fresh = s.Enrol("10.0.0.1", token);
  EXPECT_FALSE(fresh.empty());
  EXPECT_NE(fresh, token);
}

TEST(SiteScriptDevices, APostCarriesItsTokenBeforeThePassKey) {
  sitetest::TempSite site;
  pqtest::SiteServer server(site.ServerOptions({"--state-dir", (site.dir / "state").string()}));
  auto c = sitetest::Client(server);
  const auto key = [&](const std::string& device) {
    const std::string body = sitetest::Get(c, "/pagequill/?type=passkey&now=1&device=" + device);
    // The reply is @@<number>@@: the two characters at each end are dropped, and one is added to
    // get the first usable key.
    return std::to_string(std::stol(body.substr(2, body.size() - 4)) + 1);
  };
  std::string k = key("");
  const std::string enrolled =
      sitetest::Get(c, "/pagequill/?type=device&passkey=" + k + "&hash=" + pq::MD5Hex(std::string("demo") + k));
  ASSERT_TRUE(std::regex_match(enrolled, std::regex("@@ok@@[0-9a-f]{40}@@"))) << enrolled;
  // The token follows the six characters of @@ok@@.
  const std::string token = enrolled.substr(6, 40);
  k = key(token);
  // The device field is sent before passkey, and the publication is accepted with @@Updated@@.
  auto r = c.Post("/pagequill/", httplib::Params{{"device", token}, {"passkey", k},
                                                 {"hash", pq::MD5Hex(std::string("demo") + k)},
                                                 {"file", "page.htm"}, {"html", "<p>mine</p>"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "@@Updated@@");
  // Posted as a form too: type=device with the token held confirms it.
  k = key(token);
  r = c.Post("/pagequill/", httplib::Params{{"device", token}, {"type", "device"}, {"passkey", k},
                                            {"hash", pq::MD5Hex(std::string("demo") + k)}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "@@ok@@" + token + "@@");
}

}  // namespace
