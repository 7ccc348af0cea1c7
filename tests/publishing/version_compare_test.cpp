/*
 * Checks the comparison of two saved versions of a page word by word, and the texts that name a
 * version when offering to restore it. CompareWords turns two texts into runs marked same, removed
 * or added. Neighbouring words of one kind are joined by a single space, whatever blanks stood
 * between them. The time texts use local time, so the first test fixes the time zone to UTC and
 * puts back the caller's afterwards.
 */
#include "publishing/version_compare.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdlib>

#include <string>
#include <vector>

namespace pq {
namespace {

using K = WordRun::Kind;

TEST(VersionCompareTest, TheRestoreTextsNameTheVersionByItsLocalTime) {
  // The old TZ is kept so the process's zone can be restored at the end. tzset makes the C library
  // read the new value.
  const char* saved = std::getenv("TZ");
  const std::string old = saved ? saved : "";
  setenv("TZ", "UTC", 1);
  tzset();
  const std::int64_t at = 1797142080;  // Sun 13 Dec 2026, 06:08:00 UTC
  EXPECT_EQ(VersionTimeText(at), "13 Dec 2026, 06:08");
  EXPECT_EQ(RestoreQuestion(at),
            "Put back the version of 13 Dec 2026, 06:08? The page as it is now is kept as an "
            "earlier version.");
  EXPECT_NE(RestoredNotice(at).find("13 Dec 2026, 06:08 has been restored"), std::string::npos);
  EXPECT_EQ(VersionPreviewTitle(at), "Version of 13 Dec 2026, 06:08");
  // Twelve days earlier is the 1st, written without a leading zero.
  EXPECT_EQ(VersionTimeText(at - 12 * 86400), "1 Dec 2026, 06:08");  // no leading zero
  if (saved) setenv("TZ", old.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST(VersionCompareTest, ChangedWordsAreMarkedBetweenTheSameOnes) {
  struct Case {
    const char* earlier;
    const char* current;
    std::vector<WordRun> want;
  };
  // Where words differ at one place, the removed run comes before the added one. An empty side
  // gives a single added or removed run.
  const Case cases[] = {
      {"Fresh bread every day", "Fresh bread every day", {{K::kSame, "Fresh bread every day"}}},
      {"Fresh bread every day", "Fresh  rolls\nevery day",
       {{K::kSame, "Fresh"}, {K::kRemoved, "bread"}, {K::kAdded, "rolls"}, {K::kSame, "every day"}}},
      {"Open on Monday", "Open Monday to Friday",
       {{K::kSame, "Open"}, {K::kRemoved, "on"}, {K::kSame, "Monday"}, {K::kAdded, "to Friday"}}},
      {"", "New text", {{K::kAdded, "New text"}}},
      {"Old text", "", {{K::kRemoved, "Old text"}}},
      {"a b c d", "x a c y",
       {{K::kAdded, "x"}, {K::kSame, "a"}, {K::kRemoved, "b"}, {K::kSame, "c"},
        {K::kRemoved, "d"}, {K::kAdded, "y"}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareWords(c.earlier, c.current), c.want) << c.earlier << " | " << c.current;
}

TEST(VersionCompareTest, ATooLargeMiddleIsGivenWholeAndTheEndsStayTheSame) {
  // With maxCells of 4, the reordered middle is too large to compare. It comes whole, removed then
  // added, and the shared first and last words stay same runs.
  const auto runs = CompareWords("start a b c end", "start c b a end", /*maxCells=*/4);
  EXPECT_EQ(runs, (std::vector<WordRun>{{K::kSame, "start"}, {K::kRemoved, "a b c"},
                                        {K::kAdded, "c b a"}, {K::kSame, "end"}}));
  // A long page with one word changed is compared at once, whatever its length.
  std::string earlier, current;
  // 50,000 words differ only at word 25000. The result is the same words before it, one removed
  // word, one added word, and the same words after it.
  for (int i = 0; i < 50000; ++i) {
    earlier += "w" + std::to_string(i) + " ";
    current += (i == 25000 ? std::string("changed") : "w" + std::to_string(i)) + " ";
  }
  const auto long_runs = CompareWords(earlier, current);
  ASSERT_EQ(long_runs.size(), 4u);
  EXPECT_EQ(long_runs[1], (WordRun{K::kRemoved, "w25000"}));
  EXPECT_EQ(long_runs[2], (WordRun{K::kAdded, "changed"}));
}

}  // namespace
}  // namespace pq
