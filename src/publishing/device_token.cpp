/*
 * Checks, parses, requests and renews the device tokens a site script hands out. RenewDeviceToken
 * is the entry point. It reads the remembered device for the site and uses DeviceTokenDue to
 * decide whether to ask. If so, it calls AskForDeviceToken, which gets a pass key (carrying any
 * held token), takes the top key from PassKeysFor and sends the "device" request;
 * ParseDeviceTokenReply reads the reply. The ask time is stored whether or not a token came.
 * WithDeviceToken puts a valid token in front of any outgoing form fields.
 */
#include "publishing/device_token.h"

#include <glib.h>

#include <algorithm>

#include "publishing/md5.h"
#include "publishing/pass_key.h"
#include "publishing/remembered_password.h"
#include "publishing/site_check.h"
#include "publishing/site_replies.h"

namespace pq {

namespace {

// Seconds between asks while no token is held.
constexpr std::int64_t kAskWithoutTokenEvery = 60 * 60;
// Seconds between asks once a token is held.
constexpr std::int64_t kConfirmTokenEvery = 24 * 60 * 60;

}  // namespace

bool IsDeviceToken(std::string_view text) {
  // Length is checked first: 21 or 129 characters fail before any character is looked at.
  if (text.size() < 22 || text.size() > 128) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           c == '-' || c == '_';
  });
}

std::optional<std::string> ParseDeviceTokenReply(std::string_view reply) {
  const auto word = ReplyField(reply, 1);
  const auto token = ReplyField(reply, 2);
  // Besides "ok" in field 1 and a valid token in field 2, a third field must be present; anything
  // else gives nullopt.
  if (!word || *word != "ok" || !token || !ReplyField(reply, 3) || !IsDeviceToken(*token))
    return std::nullopt;
  return std::string(*token);
}

FormFields WithDeviceToken(FormFields fields, const std::string& device) {
  // An empty or malformed token leaves the fields exactly as they came.
  if (!IsDeviceToken(device)) return fields;
  FormFields sent;
  // The fields are rebuilt rather than edited, so "device" is first; the charset and every field's
  // bytes are carried over in order.
  sent.SetCharset(fields.Charset());
  sent.AddField("device", device);
  for (const auto& f : fields.Fields()) sent.AddFieldBytes(f.name, f.bytes);
  return sent;
}

bool DeviceTokenDue(const RememberedDevice& device, std::int64_t now) {
  // Example with a token: asked at 1000, so now 87399 is not due and now 87400 is due; asked 0 or
  // below means never asked, so it is always due.
  const std::int64_t every = device.token.empty() ? kAskWithoutTokenEvery : kConfirmTokenEvery;
  // A clock set back makes it due rather than never.
  return device.asked <= 0 || now - device.asked >= every || now < device.asked;
}

std::optional<std::string> AskForDeviceToken(std::string_view siteRoot, const Fetcher& fetch,
                                             const std::string& password,
                                             const std::string& held, std::string_view stamp) {
  // A held value that is not token-shaped is neither sent with the key request nor with the device
  // request.
  const std::string device = IsDeviceToken(held) ? held : "";
  const PassKey key = GetPassKey(siteRoot, fetch, stamp, device);
  // Without frames PassKeysFor gives top = K + 1; a failed key request leaves keys.ok false, so
  // nothing more is fetched.
  const PassKeySequence keys = key.ok ? PassKeysFor(key.key, false, 0) : PassKeySequence{};
  if (!keys.ok) return std::nullopt;
  const std::string address = SiteScriptAddress(siteRoot, "device", stamp);
  if (address.empty()) return std::nullopt;
  const std::string k = std::to_string(keys.top);
  // The proof is MD5 of the password followed by the decimal top key: pass key 41 gives top 42, so
  // the hash is of password + "42".
  const FetchedPage answer = fetch(address + "&passkey=" + k + "&hash=" + MD5Hex(password + k) +
                                   (device.empty() ? "" : "&device=" + device));
  auto token = ParseDeviceTokenReply(answer.text);
  if (!token)
    g_debug("no device token from the site script of %.*s (HTTP %d)",
            static_cast<int>(siteRoot.size()), siteRoot.data(), static_cast<int>(answer.status));
  return token;
}

void RenewDeviceToken(Settings& settings, std::string_view siteRoot, const std::string& password,
                      const Fetcher& fetch, std::int64_t now, std::string_view stamp) {
  RememberedDevice device = RememberedDeviceToken(settings, siteRoot);
  // Nothing happens, not even an update of the ask time, when PasswordKey gives nothing for the
  // site or no ask is due.
  if (PasswordKey(siteRoot).empty() || !DeviceTokenDue(device, now)) return;
  if (auto token = AskForDeviceToken(siteRoot, fetch, password, device.token, stamp))
    device.token = std::move(*token);
  // The ask time is updated even when no token came, so an ask that failed waits its full interval
  // before the next one.
  device.asked = now;
  RememberDeviceToken(settings, siteRoot, device);
}

}  // namespace pq
