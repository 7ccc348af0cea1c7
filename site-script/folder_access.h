#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace pq::site {

// The names a set-up message needs: who the server runs as, who owns a path.

// "user www-data" (or "uid 33" when the name is not known).
std::string ProcessUserWords();
// "belongs to user designer, group staff, mode 0755"; "" when the path cannot be looked at.
std::string OwnerWords(const std::filesystem::path& path);

// The message for a folder the server cannot write in: label ("the site's pages folder"),
// the path, the reason (strerror) and the users involved.
std::string CannotWriteIn(std::string_view label, const std::filesystem::path& dir,
                          std::string_view reason);

// Makes, locks and removes a probe file in dir, touching nothing else: "" when that works,
// else the message for it.
std::string ProbeFolder(std::string_view label, const std::filesystem::path& dir);

}  // namespace pq::site
