#pragma once
#include <chrono>
#include <cstddef>
#include <optional>

#include "core/settings.h"

namespace pq {

// How long a publication waits for the site script's reply, and how long it looks at the page
// afterwards when no reply told. Settings "Publish/PostTimeout" and "Publish/SiteTimeLimit"
// (seconds) are for hosts slower than usual; values out of range are ignored.
struct PublishTimes {
  std::chrono::seconds post{60};
  std::optional<std::chrono::seconds> siteLimit;  // none: SiteScriptTimeLimit of the post's size

  // How long after the program stopped waiting the website may still store a post of that size.
  std::chrono::seconds LookFor(std::size_t postedBytes) const;
};
PublishTimes PublishTimesFrom(const Settings& settings);

}  // namespace pq
