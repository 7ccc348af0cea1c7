/*
 * Builds and parses addresses of the copy scheme. CopyAddressOf puts a percent-encoded path after
 * the scheme. CopyPathOf reverses it, and keeps the decoded path only when it names one entry
 * directly inside the given folder.
 */
#include "pageprep/copy_address.h"

#include "text/percent_decoding.h"
#include "text/percent_encoding.h"
#include "text/text_util.h"

namespace pq {

std::string CopyAddressOf(std::string_view path) {
  return std::string(kCopyScheme) + "://" + PercentEncodePath(path);
}

std::optional<std::string> CopyPathOf(std::string_view address, std::string_view folder) {
  const std::string prefix = std::string(kCopyScheme) + "://";
  if (!StartsWithNoCase(address, prefix) || folder.empty() || folder.back() != '/')
    return std::nullopt;
  address.remove_prefix(prefix.size());
  address = address.substr(0, address.find_first_of("?#"));
  const std::optional<std::string> decoded = PercentDecode(address, false);
  if (!decoded) return std::nullopt;
  const std::string& path = *decoded;
  // The path must be longer than the folder and start with it exactly (case counts), so the folder
  // itself or a neighbouring folder is refused.
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return std::nullopt;
  const std::string_view name = std::string_view(path).substr(folder.size());
  if (name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos || name == "." ||
      name == "..")
    return std::nullopt;
  return path;
}

}  // namespace pq
