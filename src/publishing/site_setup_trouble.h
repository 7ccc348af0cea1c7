#pragma once
#include <string>
#include <string_view>

namespace pq {

// What the answer to the check request says about a site script that is installed but not
// working, in plain words for the website designer: its source sent as text (PHP not enabled),
// a failure (HTTP 5xx), or its own refusal ("The site script is not set up: ..."). "" when the
// answer shows no site script at all, or a working one.
std::string SetUpTrouble(unsigned status, std::string_view reply);

}  // namespace pq
