#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "pageprep/fetcher.h"
#include "text/form_fields.h"

namespace pq {

// A device token is what a site script gives a program that proved the password: the key
// requests and posts that carry it are served from the token's own budget on the site, so
// strangers asking for keys or guessing the password cannot keep the owner out. It is no
// password: every publication still proves the password. An older script ignores it.

// Whether text can be a token: 22 to 128 characters of A-Z a-z 0-9 "-" "_" (at least 128
// bits), so it goes into an address and a form field unchanged.
bool IsDeviceToken(std::string_view text);

// The token of a "type=device" reply, "@@ok@@TOKEN@@"; nullopt for anything else (an older
// script's "Unknown request", a refusal, an error page).
std::optional<std::string> ParseDeviceTokenReply(std::string_view reply);

// The fields with "device" first when there is a token, so a script reading the post as it
// arrives knows it before the pass key; the fields as they are otherwise.
FormFields WithDeviceToken(FormFields fields, const std::string& device);

// The token kept for a site (beside its remembered password), and when the site was last
// asked for one (Unix seconds, 0: never).
struct RememberedDevice {
  std::string token;
  std::int64_t asked = 0;
};

// Whether to ask the site after a successful publication or password check: without a token
// at most once an hour (an older script, which does not know the request, is not asked at
// every publication); with one, once a day, which tells a token the site has dropped.
bool DeviceTokenDue(const RememberedDevice& device, std::int64_t now);

// Asks the site script of siteRoot for a token: a pass key (with `held`, when there is one),
// then "type=device" with the password proof. The token, or nullopt when none came.
std::optional<std::string> AskForDeviceToken(std::string_view siteRoot, const Fetcher& fetch,
                                             const std::string& password,
                                             const std::string& held, std::string_view stamp);

// After a successful publication or password check on a site: asks for a token when one is
// due and keeps what came. A token the site did not hand out again is kept all the same (an
// unknown one is served as anyone is, so it costs nothing).
void RenewDeviceToken(Settings& settings, std::string_view siteRoot, const std::string& password,
                      const Fetcher& fetch, std::int64_t now, std::string_view stamp);

}  // namespace pq
