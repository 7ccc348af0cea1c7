/*
 * Follows a post whose outcome the program could not learn, until the website shows it or a time
 * limit passes. An UncertainPost is built with the page's name, its address, the bytes that were
 * posted, the hex MD5 of the page before posting, and the limit. Each Look passes what the website
 * showed (nullopt when it showed nothing) and the moment, and returns a PostState. NextLook says
 * when to look again, and Report stays empty until the state is final. The last test covers the
 * PublishTimes limits and their overrides from settings.
 */
#include "publishing/uncertain_post.h"

#include <gtest/gtest.h>

#include "support/memory_settings.h"
#include "publishing/md5.h"
#include "publishing/publish_times.h"

namespace {

using pq::PostState;
using pq::UncertainPost;
using namespace std::chrono_literals;

const std::string kOld = "<html><p>old</p></html>";
const std::string kPosted = "<html><p>new</p></html>";

// Looks at given moments (seconds after the program gave up) and the state after each.
TEST(UncertainPost, StaysOpenUntilTheWebsiteShowsItsFateOrTheTimeLimitPasses) {
  const auto t0 = UncertainPost::Clock::now();
  const std::optional<std::string> none;
  const struct {
    const char* name;
    std::vector<std::pair<std::optional<std::string>, int>> looks;  // page, at second
    std::vector<PostState> states;
  } cases[] = {
      {"stored late", {{kOld, 0}, {kOld, 10}, {kPosted, 16}},
       {PostState::NotYet, PostState::NotYet, PostState::Stored}},
      {"never stored", {{kOld, 0}, {kOld, 29}, {kOld, 30}},
       {PostState::NotYet, PostState::NotYet, PostState::NotStored}},
      {"the website went away after showing the old page", {{kOld, 0}, {none, 31}},
       {PostState::NotYet, PostState::Unknown}},
      {"the old page, then nothing, then the old page at the limit", {{kOld, 0}, {none, 5}, {kOld, 30}},
       {PostState::NotYet, PostState::Unseen, PostState::NotStored}},
      {"never answered", {{none, 0}, {none, 12}, {none, 30}},
       {PostState::Unseen, PostState::Unseen, PostState::Unknown}},
      {"answered again, stored", {{none, 0}, {kPosted, 31}}, {PostState::Unseen, PostState::Stored}},
      {"someone else's version", {{kOld, 0}, {"<html>theirs</html>", 4}},
       {PostState::NotYet, PostState::Replaced}},
      {"final stays final", {{kPosted, 0}, {kOld, 40}}, {PostState::Stored, PostState::Stored}},
  };
  for (const auto& c : cases) {
    // The limit is 30 seconds after t0. A look showing kOld matches the old MD5 and gives NotYet,
    // while kPosted gives Stored.
    UncertainPost post("a.htm", "http://127.0.0.1/a.htm", kPosted, pq::MD5HexOfBytes(kOld), t0 + 30s);
    for (std::size_t i = 0; i < c.looks.size(); ++i) {
      const auto at = t0 + std::chrono::seconds(c.looks[i].second);
      EXPECT_EQ(post.Look(c.looks[i].first, at), c.states[i]) << c.name << " look " << i;
      // While still open, the next look is strictly after the current one and never past the
      // limit. So the deciding look can fall exactly on the limit, as the NotStored and Unknown
      // cases at second 30 show.
      if (!post.Final()) {
        EXPECT_LE(post.NextLook(at), t0 + 30s) << c.name << ": the last look is at the limit";
        EXPECT_GT(post.NextLook(at), at) << c.name;
      }
    }
    // A report is written exactly when the post is settled, whichever state settled it.
    EXPECT_EQ(post.Report().empty(), !post.Final()) << c.name;
  }
}

TEST(UncertainPost, ReportsNameThePageAndHowToCheck) {
  const auto t0 = UncertainPost::Clock::now();
  // The limit equals the moment of the look, so a look with no page settles as Unknown at once,
  // and the report gives that reason.
  UncertainPost unknown("news.htm", "u", kPosted, pq::MD5HexOfBytes(kOld), t0);
  unknown.Look(std::nullopt, t0);
  EXPECT_EQ(unknown.Report(),
            "Pagequill could not find out whether your changes to news.htm were published: the "
            "website did not show the page. Open the page on the website to see which version it "
            "has; publishing again never overwrites a change made by someone else.");
  // The limit is later, but one look showing the posted bytes settles the post early. SeenMD5 then
  // holds the hash of those bytes.
  UncertainPost stored("news.htm", "u", kPosted, pq::MD5HexOfBytes(kOld), t0 + 30s);
  stored.Look(kPosted, t0);
  EXPECT_EQ(stored.Report(),
            "Your changes to news.htm were published after all: the website has stored them.");
  EXPECT_EQ(stored.SeenMD5(), pq::MD5HexOfBytes(kPosted));
}

TEST(PublishTimes, TheSiteScriptsLimitGrowsWithTheSizeAndTheSettingsOverride) {
  // The limit grows with the size: 10,000 bytes give 31s and 800,000 give 127s. A very large size
  // is held at 300s.
  EXPECT_EQ(pq::SiteScriptTimeLimit(10'000), 31s);
  EXPECT_EQ(pq::SiteScriptTimeLimit(800'000), 127s);
  EXPECT_EQ(pq::SiteScriptTimeLimit(100'000'000), 300s) << "bounded";
  pq::MemorySettings settings;
  // With nothing saved, posting waits 60s and LookFor gives the same limit as SiteScriptTimeLimit.
  EXPECT_EQ(pq::PublishTimesFrom(settings).post, 60s);
  EXPECT_EQ(pq::PublishTimesFrom(settings).LookFor(10'000), 31s);
  // Both settings are whole seconds. SiteTimeLimit replaces the size-based limit even for
  // 10,000,000 bytes.
  settings.SaveSetting("Publish", "PostTimeout", "5");
  settings.SaveSetting("Publish", "SiteTimeLimit", "8");
  EXPECT_EQ(pq::PublishTimesFrom(settings).post, 5s);
  EXPECT_EQ(pq::PublishTimesFrom(settings).LookFor(10'000'000), 8s);
  // Zero, negative, suffixed, empty and oversized values are all refused. Posting falls back to
  // 60s, and siteLimit stays unset.
  for (const char* bad : {"0", "-3", "5s", "", "100000"}) {
    settings.SaveSetting("Publish", "PostTimeout", bad);
    settings.SaveSetting("Publish", "SiteTimeLimit", bad);
    EXPECT_EQ(pq::PublishTimesFrom(settings).post, 60s) << bad;
    EXPECT_FALSE(pq::PublishTimesFrom(settings).siteLimit) << bad;
  }
}

}  // namespace
