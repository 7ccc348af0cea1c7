/*
 * Tests the private temporary folder and the file helpers built on it. pq::TempFolder() takes the
 * first usable folder named by TEMP, temp, TMP or tmp, or /tmp when none is usable. Under it,
 * TempFolder uses "pagequill-<uid>" with mode 0700 and refuses a symbolic link planted under that
 * name. The remaining tests cover numbered file names, ClearFrameCopies, FileExists,
 * DeleteFileQuietly, WriteEditCopy and the size of FrameTable.
 */
#include "pageprep/temp_files.h"

#include <gtest/gtest.h>

#include "support/private_temp.h"
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pageprep/frame_table.h"

namespace {

namespace fs = std::filesystem;

// The private folder's name, with its leading "/".
std::string Mine() { return "/pagequill-" + std::to_string(getuid()); }

// Sets (or with nullptr unsets) an environment variable while it lives.
class ScopedEnv {
 public:
  // The old value is copied before it is overwritten so the destructor can put it back. Without an
  // old value, the destructor unsets the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) had_ = true, saved_ = old;
    if (value) setenv(name, value, 1); else unsetenv(name);
  }
  // Copying is forbidden so that each variable is restored exactly once.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (had_) setenv(name_, saved_.c_str(), 1); else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object. Every use here passes a string
  // literal.
  const char* name_;
  std::string saved_;
  bool had_ = false;
};

class TempFilesTest : public ::testing::Test {
 protected:
  void Touch(const std::string& path) { std::ofstream(path) << "x"; }
  pqtest::PrivateTemp temp_;
  // This refers into temp_, so it relies on temp_ being declared and built first.
  const std::string& base_ = temp_.path();
  // Only TEMP (set by temp_) counts unless a test says otherwise.
  ScopedEnv lowerTemp_{"temp", nullptr}, tmp_{"TMP", nullptr}, lowerTmp_{"tmp", nullptr};
};

// What TEMP names, made in the test's folder; each is passed over for the next variable.
struct UnusableCase {
  const char* what;
  // Builds whatever TEMP should point to inside the test's folder and returns that path.
  std::string (*make)(const std::string& base);  // returns the value for TEMP
  // True for cases that need permission checks, which root ignores.
  bool needsPermissions;                          // root writes anywhere
};

// The last case plants a link named like the private folder inside a folder that cannot be
// written. TempFolder can neither use that link nor replace it, so it must move on to the next
// variable.
const UnusableCase kUnusable[] = {
    {"a missing folder", [](const std::string& b) { return b + "/none"; }, false},
    {"a file instead of a folder",
     [](const std::string& b) {
       std::ofstream(b + "/file") << "x";
       return b + "/file";
     },
     false},
    {"a folder that cannot be written",
     [](const std::string& b) {
       fs::create_directory(b + "/ro");
       fs::permissions(b + "/ro", fs::perms::owner_read | fs::perms::owner_exec);
       return b + "/ro";
     },
     true},
    {"a symbolic link to nowhere",
     [](const std::string& b) {
       fs::create_directory_symlink(b + "/none", b + "/dangling");
       return b + "/dangling";
     },
     false},
    {"a planted link in a folder that cannot be written",
     [](const std::string& b) {
       fs::create_directory(b + "/ro2");
       fs::create_directory(b + "/elsewhere");
       fs::create_directory_symlink(b + "/elsewhere", b + "/ro2" + Mine());
       fs::permissions(b + "/ro2", fs::perms::owner_read | fs::perms::owner_exec);
       return b + "/ro2";
     },
     true},
};

// TMP names a good folder each time, so every unusable TEMP must lead to next plus the private
// name. The WriteEditCopy call confirms that the chosen folder can be written.
TEST_F(TempFilesTest, AnUnusableFolderIsPassedOverForTheNextVariable) {
  const std::string next = base_ + "/next";
  fs::create_directory(next);
  for (const auto& c : kUnusable) {
    if (c.needsPermissions && geteuid() == 0) continue;  // root may write in any folder
    ScopedEnv temp("TEMP", c.make(base_).c_str());
    ScopedEnv tmp("TMP", next.c_str());
    const std::string folder = pq::TempFolder();
    EXPECT_EQ(folder, next + Mine() + "/") << c.what;
    EXPECT_TRUE(pq::WriteEditCopy(folder + "webed.htm", "u", "h")) << c.what;
  }
  // Permissions are restored on real folders only, skipping links.
  for (const auto& e : fs::recursive_directory_iterator(base_))  // so that it can be removed
    if (e.is_directory() && !e.is_symlink()) fs::permissions(e.path(), fs::perms::owner_all);
}

// An empty TMP counts as unusable like the others. rfind at position 0 tests only that the folder
// begins with /tmp and the private name.
TEST_F(TempFilesTest, WhenNoVariableNamesAUsableFolderTmpIsUsed) {
  ScopedEnv temp("TEMP", (base_ + "/none").c_str());
  ScopedEnv lowerTemp("temp", (base_ + "/none").c_str());
  ScopedEnv tmp("TMP", "");
  ScopedEnv lowerTmp("tmp", (base_ + "/none").c_str());
  const std::string folder = pq::TempFolder();
  EXPECT_EQ(folder.rfind("/tmp" + Mine(), 0), 0u) << folder;
}

// An existing private folder is reused, and its mode is reset to owner read, write and execute
// with nothing for others.
TEST_F(TempFilesTest, OurFolderLeftReadOnlyIsMadePrivateAndWritableAgain) {
  const std::string mine = base_ + Mine();
  fs::create_directory(mine);
  fs::permissions(mine, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(pq::TempFolder(), mine + "/");
  EXPECT_EQ(fs::status(mine).permissions() & fs::perms::all, fs::perms::owner_all);
}

// Only the low nine permission bits are compared, so they must be exactly 0700.
TEST_F(TempFilesTest, TempFolderIsPrivateAndEndsInSlash) {
  const std::string folder = pq::TempFolder();
  EXPECT_EQ(folder, base_ + "/pagequill-" + std::to_string(getuid()) + "/");
  struct stat st{};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The returned folder ends in "/", so parent_path() yields the folder itself. The check therefore
// proves that the folder in use is not a link.
TEST_F(TempFilesTest, TempFolderRefusesAPlantedSymlink) {
  const std::string planted = base_ + "/pagequill-" + std::to_string(getuid());
  fs::create_directory(base_ + "/elsewhere");
  fs::create_directory_symlink(base_ + "/elsewhere", planted);
  const std::string folder = pq::TempFolder();
  EXPECT_NE(folder, planted + "/");
  EXPECT_FALSE(fs::is_symlink(fs::path(folder).parent_path()));
}

// Each prefix has its own numbering: frmpreview starts at 1 while frmpage is already at 2.
TEST_F(TempFilesTest, NumberedFilesTakeTheSmallestFreeNumber) {
  const std::string folder = pq::TempFolder();
  EXPECT_EQ(pq::NumberedFileName("frmpage"), folder + "frmpage1.htm");
  Touch(folder + "frmpage1.htm");
  Touch(folder + "frmpage3.htm");
  EXPECT_EQ(pq::NumberedFileName("frmpage"), folder + "frmpage2.htm");
  EXPECT_EQ(pq::NumberedFileName("frmpreview"), folder + "frmpreview1.htm");
}

// Deletion walks frmpage1, frmpage2 and stops at the missing 3, so frmpage4 survives and Counter
// is reset to 1.
TEST_F(TempFilesTest, ClearFrameCopiesStopsAtTheFirstGap) {
  const std::string folder = pq::TempFolder();
  for (int n : {1, 2, 4}) Touch(folder + "frmpage" + std::to_string(n) + ".htm");
  pq::FrameTable table;
  table.Counter = 7;
  pq::ClearFrameCopies(table);
  EXPECT_EQ(table.Counter, 1);
  EXPECT_FALSE(pq::FileExists(folder + "frmpage1.htm"));
  EXPECT_FALSE(pq::FileExists(folder + "frmpage2.htm"));
  EXPECT_TRUE(pq::FileExists(folder + "frmpage4.htm"));

  // A copy written early keeps its own name; the table's mention of it is enough.
  Touch(folder + "frmearly3.htm");
  // With Counter at 2, entry 1 is in use. Its File is deleted even though the name uses a
  // different prefix.
  table.Counter = 2;
  table[1].File = folder + "frmearly3.htm";
  pq::ClearFrameCopies(table);
  EXPECT_FALSE(pq::FileExists(folder + "frmearly3.htm"));
}

TEST_F(TempFilesTest, FileExistsAndDeleteQuietly) {
  // A folder is reported as not existing as a file.
  EXPECT_FALSE(pq::FileExists(base_));  // a folder is not a file
  EXPECT_FALSE(pq::FileExists(base_ + "/none"));
  pq::DeleteFileQuietly(base_ + "/none");  // no error escapes
  Touch(base_ + "/f");
  EXPECT_TRUE(pq::FileExists(base_ + "/f"));
  pq::DeleteFileQuietly(base_ + "/f");
  EXPECT_FALSE(pq::FileExists(base_ + "/f"));
}

TEST_F(TempFilesTest, EditCopyIsBaseLineThenPageWithCrLf) {
  const std::string path = pq::TempFolder() + "webed.htm";
  ASSERT_TRUE(pq::WriteEditCopy(path, "http://h/a.htm", "<html>x</html>"));
  std::ifstream in(path, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "\xEF\xBB\xBF<BASE HREF=\"http://h/a.htm\">\r\n<html>x</html>\r\n");
  // A path whose folder does not exist makes the write report failure instead of throwing.
  EXPECT_FALSE(pq::WriteEditCopy(base_ + "/no/such/dir/x.htm", "u", "h"));
}

// The table has entries 0 to 200. Index 201 throws std::out_of_range, and Full() is true once
// Counter reaches 201.
TEST(FrameTable, HasTwoHundredAndOneEntries) {
  pq::FrameTable table;
  EXPECT_EQ(table.Entries.size(), 201u);
  EXPECT_EQ(table.Counter, 1);
  EXPECT_THROW(table[201], std::out_of_range);
  table.Counter = 201;
  EXPECT_TRUE(table.Full());
}

}  // namespace
