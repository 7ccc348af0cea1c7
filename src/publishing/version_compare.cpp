/*
 * Formats a version's UTC time for the earlier-versions dialog's texts, and compares two page
 * texts word by word. CompareWords splits both texts at blank characters and drops the common
 * start and end. It then fills a longest-common-sequence table over the middle, but only when that
 * table fits within maxCells. Walking the table gives the changed words. Add merges neighbouring
 * words of the same kind into one run joined by single spaces.
 */
#include "publishing/version_compare.h"

#include <algorithm>
#include <ctime>

namespace pq {

// The time is shown in the user's zone. The day comes from to_string, so it has no leading zero
// (3, not 03), and strftime writes the rest. If either step fails, the result is "(unknown time)".
std::string VersionTimeText(std::int64_t utcSeconds) {
  const auto t = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return "(unknown time)";
  char rest[32];
  if (std::strftime(rest, sizeof rest, " %b %Y, %H:%M", &local) == 0) return "(unknown time)";
  return std::to_string(local.tm_mday) + rest;
}

std::string RestoreQuestion(std::int64_t utcSeconds) {
  return "Put back the version of " + VersionTimeText(utcSeconds) +
         "? The page as it is now is kept as an earlier version.";
}

std::string RestoredNotice(std::int64_t utcSeconds) {
  return "The version of " + VersionTimeText(utcSeconds) +
         " has been restored: it is the page on the website now. Pagequill reloads the page.";
}

std::string VersionPreviewTitle(std::int64_t utcSeconds) {
  return "Version of " + VersionTimeText(utcSeconds);
}

namespace {

// These are the six characters the C locale counts as white space, tested without a locale or a
// char-to-int conversion.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The views point into text, which must outlive them. An empty or all-blank text gives no words.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && Blank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !Blank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Adding kSame "a", then kSame "b", then kRemoved "c" gives the runs {kSame "a b"} and {kRemoved
// "c"}.
void Add(std::vector<WordRun>& runs, WordRun::Kind kind, std::string_view word) {
  if (!runs.empty() && runs.back().kind == kind) {
    runs.back().text += ' ';
    runs.back().text += word;
  } else {
    runs.push_back({kind, std::string(word)});
  }
}

}  // namespace

std::vector<WordRun> CompareWords(std::string_view earlier, std::string_view current,
                                  std::size_t maxCells) {
  using Kind = WordRun::Kind;
  const std::vector<std::string_view> a = Words(earlier), b = Words(current);
  // The common start and end are most of a page: only the middle is compared pair by pair.
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  // The tail is bounded by what the head left, so the head and tail never share a word. For a = "x
  // y" and b = "x y y": head is 2, the tail stays 0, n is 0 and m is 1, so only "y" is added.
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  const std::size_t n = a.size() - head - tail, m = b.size() - head - tail;

  std::vector<WordRun> runs;
  for (std::size_t i = 0; i < head; ++i) Add(runs, Kind::kSame, a[i]);
  // When either middle is empty, the table is skipped and the other side is emitted whole.
  if (n > 0 && m > 0 && n * m <= maxCells) {
    // lcs[i][j]: the longest common sequence of a's middle from i and b's middle from j.
    std::vector<std::uint32_t> lcs((n + 1) * (m + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return lcs[i * (m + 1) + j]; };
    // The table is filled from the end, so at(i+1, ·) and at(·, j+1) are ready. The extra last row
    // and column stay 0.
    for (std::size_t i = n; i-- > 0;)
      for (std::size_t j = m; j-- > 0;)
        at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1
                                              : std::max(at(i + 1, j), at(i, j + 1));
    std::size_t i = 0, j = 0;
    while (i < n && j < m) {
      if (a[head + i] == b[head + j]) {
        Add(runs, Kind::kSame, a[head + i]);
        ++i, ++j;
      } else if (at(i + 1, j) >= at(i, j + 1)) {
        Add(runs, Kind::kRemoved, a[head + i++]);
      } else {
        Add(runs, Kind::kAdded, b[head + j++]);
      }
    }
    for (; i < n; ++i) Add(runs, Kind::kRemoved, a[head + i]);
    for (; j < m; ++j) Add(runs, Kind::kAdded, b[head + j]);
  } else {
    for (std::size_t i = 0; i < n; ++i) Add(runs, Kind::kRemoved, a[head + i]);
    for (std::size_t j = 0; j < m; ++j) Add(runs, Kind::kAdded, b[head + j]);
  }
  // The tail words are equal in both texts, so a's copy serves.
  for (std::size_t i = a.size() - tail; i < a.size(); ++i) Add(runs, Kind::kSame, a[i]);
  return runs;
}

}  // namespace pq
