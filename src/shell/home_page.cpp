/*
 * Picks the home page address from the first of these that is set: a non-empty environment value,
 * the Browser/HomePage setting, then a file URL to start.htm in the data directory.
 */
#include "shell/home_page.h"

#include "text/percent_encoding.h"

namespace pq {

namespace {

std::string FileURL(const std::string& path) { return "file://" + PercentEncodePath(path); }

}  // namespace

std::string HomePageURL(const char* environmentHome, const Settings& settings, const std::string& dataDir) {
  if (environmentHome && *environmentHome) return environmentHome;
  std::string configured = settings.GetSetting("Browser", "HomePage");
  if (!configured.empty()) return configured;
  return FileURL(dataDir + "/start.htm");
}

}  // namespace pq
