#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pq {

// What the earlier-versions dialog says about one version, and how a version's text compares
// with the page's text now.

// "13 Dec 2026, 06:08" in the user's zone.
std::string VersionTimeText(std::int64_t utcSeconds);
// "Put back the version of 13 Dec 2026, 06:08? The page as it is now is kept as an earlier
// version."
std::string RestoreQuestion(std::int64_t utcSeconds);
// The notice after the website has put the version back.
std::string RestoredNotice(std::int64_t utcSeconds);
// The preview window's title: which version it shows.
std::string VersionPreviewTitle(std::int64_t utcSeconds);

// A run of words of the two texts: in both, only in the earlier version, or only now.
struct WordRun {
  enum class Kind { kSame, kRemoved, kAdded };
  Kind kind;
  std::string text;  // the words joined by single spaces
  bool operator==(const WordRun&) const = default;
};

// The two texts word by word (white space separates words and is not compared), as the
// shortest list of runs a longest common sequence of words gives. Past `maxCells` pairs of
// differing words the middle part is given whole as removed and added.
std::vector<WordRun> CompareWords(std::string_view earlier, std::string_view current,
                                  std::size_t maxCells = 4'000'000);

}  // namespace pq
