#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pq {

// The addresses the FRAME elements of a frameset page name, in the order of the page, made
// absolute against the page's address ("" for one without a usable src). Read from the source
// as the page's answer arrives, before the engine has made its frames: a page whose frames a
// script makes, or whose markup the engine reads otherwise, only has them found later.
std::vector<std::string> FrameSourcesOf(std::string_view html, std::string_view pageUrl);

}  // namespace pq
