#pragma once
#include <string>
#include <string_view>

namespace pq {

// A file path as the path of an address: every byte but letters, digits, "/", "-", "_", "." and
// "~" as %XX, so that any name (blanks, "#", "%", non-ASCII bytes) reads back as itself.
std::string PercentEncodePath(std::string_view path);

}  // namespace pq
