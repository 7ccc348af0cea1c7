/*
 * Reads the publication timing settings from the "Publish" section, keeping each only when it is a
 * whole integer in its range, and picks how long to look at the website after an unanswered post.
 */
#include "publishing/publish_times.h"

#include <charconv>
#include <string>

#include "publishing/uncertain_post.h"

namespace pq {

namespace {

std::optional<std::chrono::seconds> Seconds(const Settings& settings, const char* key, long lowest,
                                            long highest) {
  const std::string text = settings.GetSetting("Publish", key, "");
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "30s" or "" gives nullopt, and so does 700, which is above
  // both ranges.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < lowest ||
      value > highest)
    return std::nullopt;
  return std::chrono::seconds(value);
}

}  // namespace

std::chrono::seconds PublishTimes::LookFor(std::size_t postedBytes) const {
  return siteLimit ? *siteLimit : SiteScriptTimeLimit(postedBytes);
}

PublishTimes PublishTimesFrom(const Settings& settings) {
  PublishTimes times;
  // An unusable PostTimeout leaves the default of 60 seconds.
  if (const auto post = Seconds(settings, "PostTimeout", 5, 600)) times.post = *post;
  times.siteLimit = Seconds(settings, "SiteTimeLimit", 1, 600);
  return times;
}

}  // namespace pq
