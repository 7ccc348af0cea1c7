/*
 * Keeps per-site passwords and device tokens in the settings, under the origin text PasswordKey
 * makes, so different spellings of one site root share a single entry. For an http site,
 * RememberedPassword still reads an older key (the lowercased root as spelled), and
 * RememberAfterPublishing clears that older key while saving or forgetting under the new one.
 * Device tokens are kept in their own section as "asked:token" and are read back only when both
 * parts parse.
 */
#include "publishing/remembered_password.h"

#include <charconv>

#include "pageprep/site_origin.h"
#include "text/text_util.h"

namespace pq {

namespace {

// Where earlier versions kept an http site's password; "" where that is the key itself, or
// for https (which they never published to).
std::string OlderKey(std::string_view siteRoot) {
  const auto origin = OriginOf(siteRoot);
  // Only http roots can have an older key; an https root, or one OriginOf rejects, gives "".
  if (!origin || origin->scheme != "http") return "";
  std::string older = AsciiLower(siteRoot);
  // When the lowercased root already equals the new key, there is no separate older entry, and ""
  // keeps callers from clearing the key they just wrote.
  return older == PasswordKey(siteRoot) ? "" : older;
}

}  // namespace

std::string PasswordPrompt(std::string_view siteRoot) {
  return "Please enter password for " + std::string(siteRoot);
}

std::string PasswordKey(std::string_view siteRoot) {
  const auto origin = OriginOf(siteRoot);
  return origin ? OriginText(*origin) : "";
}

std::string RememberedPassword(const Settings& settings, std::string_view siteRoot) {
  const std::string key = PasswordKey(siteRoot);
  // A root that is no web site has no key, so nothing is looked up.
  if (key.empty()) return "";
  std::string password = settings.GetSetting(kPasswordsSection, key);
  // The new key wins; the older key is only read when nothing, or "", is kept under the new one.
  if (password.empty())
    if (const std::string older = OlderKey(siteRoot); !older.empty())
      password = settings.GetSetting(kPasswordsSection, older);
  return password;
}

void RememberAfterPublishing(Settings& settings, std::string_view siteRoot,
                             const std::string& password, bool remember) {
  const std::string key = PasswordKey(siteRoot);
  if (key.empty()) return;
  const std::string older = OlderKey(siteRoot);
  // Whatever was kept under the older key is now kept (or forgotten) under the new one.
  if (!older.empty() && !settings.GetSetting(kPasswordsSection, older).empty())
    settings.SaveSetting(kPasswordsSection, older, "");
  // Forgetting writes "" rather than removing the key, and only when something non-empty is kept,
  // so a site never remembered gets no entry.
  if (remember)
    settings.SaveSetting(kPasswordsSection, key, password);
  else if (!settings.GetSetting(kPasswordsSection, key).empty())
    settings.SaveSetting(kPasswordsSection, key, "");
}

RememberedDevice RememberedDeviceToken(const Settings& settings, std::string_view siteRoot) {
  const std::string key = PasswordKey(siteRoot);
  if (key.empty()) return {};
  const std::string value = settings.GetSetting(kDevicesSection, key);
  const auto colon = value.find(':');
  if (colon == std::string::npos) return {};
  RememberedDevice device;
  // The number must take up everything before the first colon; "12x:abc" or ":abc" gives a default
  // device.
  const auto [ptr, ec] = std::from_chars(value.data(), value.data() + colon, device.asked);
  if (ec != std::errc() || ptr != value.data() + colon) return {};
  device.token = value.substr(colon + 1);
  // An empty token is accepted and only the asked time is kept; a non-empty token must pass
  // IsDeviceToken.
  if (!device.token.empty() && !IsDeviceToken(device.token)) return {};
  return device;
}

void RememberDeviceToken(Settings& settings, std::string_view siteRoot,
                         const RememberedDevice& device) {
  const std::string key = PasswordKey(siteRoot);
  // The same token rule as on reading, so nothing written here reads back as unreadable; an empty
  // token is saved as "SECONDS:".
  if (key.empty() || (!device.token.empty() && !IsDeviceToken(device.token))) return;
  settings.SaveSetting(kDevicesSection, key, std::to_string(device.asked) + ":" + device.token);
}

}  // namespace pq
