/*
 * Tests the per-site device token: reading it from the site script's reply, deciding when to ask
 * again, keeping it in settings, and sending it with pass-key requests and publish posts.
 * RenewDeviceToken runs against FakeSite, whose fetcher records each address and answers pass-key
 * and device requests by matching the query, so a test can check the exact sequence: a pass-key
 * request, then a device request with the next key and an MD5 proof of the password. Settings live
 * in a MemorySettings, read back both through RememberedDeviceToken and as the raw entry.
 */
#include "publishing/device_token.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "publishing/md5.h"
#include "publishing/pass_key.h"
#include "publishing/publish_flow.h"
#include "publishing/remembered_password.h"
#include "support/memory_settings.h"

namespace {

const std::string kRoot = "https://site.example";
// 40 characters, accepted by the parser as the first parsing case shows.
const std::string kToken = "0123456789abcdef0123456789abcdef01234567";

// Only a lowercase "@@ok@@", a token and a closing "@@" give a token; surrounding HTML is ignored.
// A 24-character token of letters, '_' and '-' is accepted while 5 and 129 characters are not, and
// a token holding '&' or '=' is refused.
TEST(DeviceToken, OnlyAnOkReplyWithAPlausibleTokenGivesOne) {
  const struct {
    std::string reply;
    std::optional<std::string> token;
  } cases[] = {
      {"@@ok@@" + kToken + "@@", kToken},
      {"<html>@@ok@@abcdefghijklmnopqrstuv_-@@</html>", "abcdefghijklmnopqrstuv_-"},
      {"@@Unknown request@@", std::nullopt},  // an older script
      {"@@Wrong password@@", std::nullopt},
      {"@@ok@@" + kToken, std::nullopt},      // cut short
      {"@@ok@@short@@", std::nullopt},        // fewer than 128 bits
      {"@@ok@@" + std::string(129, 'a') + "@@", std::nullopt},
      {"@@ok@@0123456789abcdef0123&x=1@@", std::nullopt},  // would change the address it goes in
      {"@@OK@@" + kToken + "@@", std::nullopt},
      {"<html>Not found</html>", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pq::ParseDeviceTokenReply(c.reply), c.token) << c.reply;
}

// Offsets from t decide each row: without a token a request is due once 3600 seconds have passed
// since the last ask, with one only after 86400; a recorded ask of 0 is due at once, and a time
// earlier than the recorded ask counts as due.
TEST(DeviceToken, AskedWithoutATokenHourlyWithOneDaily) {
  const std::int64_t t = 1765600000;
  const struct {
    pq::RememberedDevice device;
    std::int64_t now;
    bool due;
  } cases[] = {
      {{"", 0}, t, true},
      {{"", t}, t + 3599, false},
      {{"", t}, t + 3600, true},
      {{kToken, t}, t + 3600, false},
      {{kToken, t}, t + 86399, false},
      {{kToken, t}, t + 86400, true},
      {{kToken, t}, t - 10, true},  // the clock went back
  };
  for (const auto& c : cases)
    EXPECT_EQ(pq::DeviceTokenDue(c.device, c.now), c.due) << c.device.token << " " << c.now - t;
}

TEST(DeviceToken, KeptPerSiteBesideThePassword) {
  pq::MemorySettings settings;
  EXPECT_EQ(pq::RememberedDeviceToken(settings, kRoot).token, "");
  pq::RememberDeviceToken(settings, "HTTPS://Site.Example/", {kToken, 42});
  const auto kept = pq::RememberedDeviceToken(settings, kRoot);
  EXPECT_EQ(kept.token, kToken);
  EXPECT_EQ(kept.asked, 42);
  EXPECT_EQ(settings.GetSetting(pq::kDevicesSection, "https://site.example"), "42:" + kToken);
  EXPECT_EQ(pq::RememberedDeviceToken(settings, "http://site.example").token, "") << "another site";
  // An entry that is no token (edited by hand, damaged) is no token.
  for (const std::string& bad :
       {std::string("42"), "x:" + kToken, std::string("42:a b"), "42:" + kToken + "&device=x"}) {
    // Each bad entry overwrites the last; no colon, a non-numeric time, a blank or an '&' in the
    // token all read back as no token.
    settings.SaveSetting(pq::kDevicesSection, "https://site.example", bad);
    EXPECT_EQ(pq::RememberedDeviceToken(settings, kRoot).token, "") << bad;
  }
}

// A site script as the program sees it: key requests and type=device requests by address.
struct FakeSite {
  std::vector<std::string> asked;
  // The answer to a device request; tests change it to act as a replaced token or an older script.
  std::string deviceReply = "@@ok@@" + kToken + "@@";
  // When false, pass-key requests get a refusal text instead of a number.
  bool keys = true;
  pq::Fetcher Fetcher() {
    return [this](const std::string& url) -> pq::FetchedPage {
      asked.push_back(url);
      // The key answered is 100, and the device requests checked below carry 101, one more.
      if (url.find("type=passkey") != std::string::npos) return keys ? "@@100@@" : "@@Too many pass keys@@";
      if (url.find("type=device") != std::string::npos) return pq::FetchedPage(deviceReply);
      // Any other address answers "", as for a failed fetch.
      return "";
    };
  }
};

TEST(DeviceToken, AskedAfterASuccessWithAFreshKeyAndKept) {
  pq::MemorySettings settings;
  FakeSite site;
  // At time 1000 with nothing kept the token is due, so two requests go out and the reply's token
  // is kept; the hash is MD5 of the password followed by the key, "pw101".
  pq::RenewDeviceToken(settings, kRoot, "pw", site.Fetcher(), 1000, "S");
  ASSERT_EQ(site.asked.size(), 2u);
  EXPECT_EQ(site.asked[0], kRoot + "/pagequill/?type=passkey&now=S");
  EXPECT_EQ(site.asked[1], kRoot + "/pagequill/?type=device&now=S&passkey=101&hash=" + pq::MD5Hex("pw101"));
  EXPECT_EQ(pq::RememberedDeviceToken(settings, kRoot).token, kToken);

  // Not due again for a day; then asked with the token, which the site confirms or replaces.
  pq::RenewDeviceToken(settings, kRoot, "pw", site.Fetcher(), 1000 + 3600, "S");
  // 3600 seconds later a token is held, so the daily interval has not passed and no request goes
  // out; the count stays 2.
  EXPECT_EQ(site.asked.size(), 2u);
  const std::string other(40, 'b');
  site.deviceReply = "@@ok@@" + other + "@@";
  // At 1000 + 86400 the token is due; both requests end with "&device=" and the held token, and
  // the reply's new 40-character token replaces it.
  pq::RenewDeviceToken(settings, kRoot, "pw", site.Fetcher(), 1000 + 86400, "S");
  ASSERT_EQ(site.asked.size(), 4u);
  EXPECT_EQ(site.asked[2], kRoot + "/pagequill/?type=passkey&now=S&device=" + kToken);
  EXPECT_EQ(site.asked[3], kRoot + "/pagequill/?type=device&now=S&passkey=101&hash=" +
                               pq::MD5Hex("pw101") + "&device=" + kToken);
  EXPECT_EQ(pq::RememberedDeviceToken(settings, kRoot).token, other);
}

TEST(DeviceToken, AnOlderOrBusySiteLeavesWhatWasKept) {
  pq::MemorySettings settings;
  FakeSite site;
  site.deviceReply = "@@Unknown request@@";
  // A reply the parser rejects keeps no token but records the time asked, so the renewal one
  // second later sends nothing.
  pq::RenewDeviceToken(settings, kRoot, "pw", site.Fetcher(), 1000, "S");
  EXPECT_EQ(pq::RememberedDeviceToken(settings, kRoot).token, "");
  EXPECT_EQ(pq::RememberedDeviceToken(settings, kRoot).asked, 1000) << "not asked again at once";
  pq::RenewDeviceToken(settings, kRoot, "pw", site.Fetcher(), 1001, "S");
  EXPECT_EQ(site.asked.size(), 2u);

  // Asked at time 1, so at 100000 more than 86400 seconds have passed and renewal is due.
  pq::RememberDeviceToken(settings, kRoot, {kToken, 1});
  site.keys = false;  // strangers hold every anonymous key, and the site no longer knows ours
  pq::RenewDeviceToken(settings, kRoot, "pw", site.Fetcher(), 100000, "S");
  // The refused pass-key request leaves the kept token in place.
  EXPECT_EQ(pq::RememberedDeviceToken(settings, kRoot).token, kToken);
  // With no key the device request is never sent, so the last address is the pass-key request.
  EXPECT_EQ(site.asked.back(), kRoot + "/pagequill/?type=passkey&now=S&device=" + kToken)
      << "no key: no password proof is sent";
}

// A token given to PublishAttempt becomes the first form field, ahead of the pass key, which reads
// 7, one more than the 6 given to Begin. GetPassKey leaves out a token that does not parse as one.
TEST(DeviceToken, SentFirstInEveryPostAndWithEveryKeyRequest) {
  pq::PublishJob job;
  job.file = "index.htm";
  job.charset = "utf-8";
  job.html = "<p>x</p>";
  job.passKey = 7;
  pq::PublishPlan plan;
  plan.jobs.push_back(job);
  pq::PublishAttempt attempt(plan, "pw", kToken);
  attempt.Begin(true, 6, "");
  const pq::FormFields fields = attempt.NextFields();
  ASSERT_GE(fields.Fields().size(), 2u);
  EXPECT_EQ(fields.Fields()[0].name, "device");
  EXPECT_EQ(fields.Fields()[0].bytes, kToken);
  EXPECT_EQ(fields.Fields()[1].name, "passkey");
  EXPECT_EQ(fields.Fields()[1].bytes, "7");
  pq::PublishAttempt anonymous(plan, "pw");
  anonymous.Begin(true, 6, "");
  EXPECT_EQ(anonymous.NextFields().Fields()[0].name, "passkey") << "no token: the fields as ever";

  std::string asked;
  // Records the address it is given and answers a valid key reply.
  pq::GetPassKey(kRoot, [&](const std::string& url) { asked = url; return pq::FetchedPage("@@1@@"); }, "S",
                 "bad token&x=1");
  EXPECT_EQ(asked, kRoot + "/pagequill/?type=passkey&now=S") << "nothing that is no token goes out";
}

}  // namespace
