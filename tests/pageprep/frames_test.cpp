/*
 * Tests frame preparation. PrepareFrames walks a DocumentSnapshot's frames depth first and gives
 * each one an entry in a pq::FrameTable, starting at 1. Each frame's source is fetched through a
 * pq::Fetcher, marked with FullPath and OrigURL, wrapped with AddSpans and written to a numbered
 * file in pq::TempFolder(). The lower-level steps (FetchFrameCopy, FetchFrameCopies,
 * WriteFrameCopies, MakeFrameCopy) are exercised directly too. Every test works in a fresh
 * PrivateTemp, and pages come only from the fixture's pages_ map.
 */
#include "pageprep/frames.h"

#include <gtest/gtest.h>

#include "support/file_text.h"
#include "support/private_temp.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "pageprep/add_spans.h"
#include "pageprep/markers.h"
#include "pageprep/temp_files.h"

namespace {

namespace fs = std::filesystem;

// Every test writes into a fresh private TEMP.
class FramesTest : public ::testing::Test {
 protected:

  // The Fetcher serves pages_ by exact address after cutting any "?now=" suffix, so an address
  // carrying that query still finds its page. An unknown address yields an empty string.
  pq::Fetcher Fetch() {
    return [this](const std::string& url) {
      auto it = pages_.find(url.substr(0, url.find("?now=")));
      return it == pages_.end() ? std::string() : it->second;
    };
  }
  static std::string Read(const std::string& path) { return pqtest::ReadFile(path); }
  // outerHTML is made to differ from every page in pages_, so a test can tell whether a frame's
  // source came from the fetcher or from the snapshot.
  static pq::DocumentSnapshot Doc(const std::string& url, std::vector<pq::DocumentSnapshot> frames = {}) {
    pq::DocumentSnapshot d;
    d.location = url;
    d.outerHTML = "<html><body>served " + url + "</body></html>";
    d.frames = std::move(frames);
    return d;
  }
  // Only readable is set; the location stays empty.
  static pq::DocumentSnapshot Unreadable() {
    pq::DocumentSnapshot d;
    d.readable = false;
    return d;
  }

  pqtest::PrivateTemp temp_;
  // This binds to the path owned by temp_, so it must stay declared after temp_ so that temp_ is
  // constructed first.
  const std::string& base_ = temp_.path();
  std::map<std::string, std::string> pages_;
};

// Every address in these tests starts with this. Fetch matches it only as a key in pages_.
const std::string kSite = "http://127.0.0.1:9/";

// Four frames fill entries 1 to 4, so Counter, the next free entry, ends at 5. Depth first means
// b.htm takes 2 and its children take 3 and 4.
TEST_F(FramesTest, NestedFramesAreCopiedDepthFirstWithTheirTableEntries) {
  for (const char* name : {"a.htm", "b.htm", "b1.htm", "b2.html"})
    pages_[kSite + name] = std::string("<html><head></head><body>Frame ") + name + "</body></html>";
  const auto top = Doc(kSite + "fs.htm", {Doc(kSite + "a.htm"),
                                          Doc(kSite + "b.htm", {Doc(kSite + "b1.htm"), Doc(kSite + "b2.html")})});
  pq::FrameTable table;
  pq::ClearFrameCopies(table);
  pq::PrepareFrames(&top, table, Fetch());

  ASSERT_EQ(table.Counter, 5);
  const struct {
    int entry;
    const char* name;
    bool hasFrames;
  } expected[] = {{1, "a.htm", false}, {2, "b.htm", true}, {3, "b1.htm", false}, {4, "b2.html", false}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    const pq::FrameEntry& entry = table[e.entry];
    const std::string href = kSite + e.name;
    EXPECT_EQ(entry.File, pq::TempFolder() + "frmpage" + std::to_string(e.entry) + ".htm");
    EXPECT_EQ(entry.Source(), pages_[href]);
    // AddMarker is applied with OrigURL first and FullPath second, and AddSpans comes last. The
    // check below shows that FullPath nonetheless ends up first, right after the opening tag.
    const std::string marked =
        pq::AddSpans(pq::AddMarker(pq::AddMarker(pages_[href], "OrigURL", href), "FullPath", href));
    EXPECT_EQ(entry.EditHTML(), marked);
    // The file is three fixed leading bytes, a BASE line ending in CRLF, the marked page, and a
    // final CRLF.
    EXPECT_EQ(Read(entry.File), "\xEF\xBB\xBF" "<BASE HREF=\"" + href + "\">\r\n" + marked + "\r\n");
    EXPECT_EQ(entry.HasFrames, e.hasFrames);
    EXPECT_TRUE(entry.Editable);
  }
  // FullPath comes before OrigURL, right after the opening tag.
  EXPECT_NE(table[1].EditHTML().find("<html><!--FullPath=\"" + kSite + "a.htm\"--><!--OrigURL=\""), std::string::npos);
}

// A frame's copy written while its page loaded is taken over by the preparation only where it
// holds exactly what would be written for that address; any other is written afresh.
TEST_F(FramesTest, ACopyWrittenEarlyIsTakenOverOnlyWhereItIsTheSame) {
  for (const char* name : {"a.htm", "b.htm"})
    pages_[kSite + name] = std::string("<html><body>Frame ") + name + "</body></html>";
  const auto top = Doc(kSite + "fs.htm", {Doc(kSite + "a.htm"), Doc(kSite + "b.htm")});
  // Builds what a frame copy written during page load looks like: its address, its marked HTML,
  // and the file written under the early prefix.
  const auto early = [&](const std::string& name) {
    const pq::FrameCopy copy = pq::FetchFrameCopy(Doc(kSite + name), Fetch());
    return pq::EarlyFrameCopy{copy.href, copy.entry.EditHTML(), pq::WriteFrameCopyFile(copy, pq::kFrameEarlyPrefix)};
  };
  std::vector<pq::EarlyFrameCopy> written = {early("a.htm"), early("b.htm")};
  const std::string aFile = written[0].file, bFile = written[1].file;
  // Changing b.htm after its early copy was written means that copy no longer matches what would
  // be written now.
  pages_[kSite + "b.htm"] = "<html><body>Frame b, changed since</body></html>";

  pq::FrameTable table;
  // a.htm's early file is taken over as is. b.htm is written afresh as frmpage1, the first free
  // number under kFramePrefix. Only the taken-over entry is removed from written.
  pq::WriteFrameCopies(pq::FetchFrameCopies(&top, table, Fetch()), table, pq::kFramePrefix, &written);
  EXPECT_EQ(table[1].File, aFile);
  EXPECT_EQ(table[2].File, pq::TempFolder() + "frmpage1.htm");
  EXPECT_NE(Read(table[2].File).find("changed since"), std::string::npos);
  ASSERT_EQ(written.size(), 1u);  // left for the caller to delete
  EXPECT_EQ(written[0].file, bFile);
}

TEST_F(FramesTest, AnUnreadableFrameIsMarkedAndTheOthersGoOn) {
  pages_[kSite + "b.htm"] = "<html><body>B</body></html>";
  const auto top = Doc(kSite + "fs.htm", {Unreadable(), Doc(kSite + "b.htm")});
  pq::FrameTable table;
  // These leftovers show that an unreadable frame clears both flags instead of keeping old values.
  table[1].Editable = true;  // left over from an earlier page
  table[1].HasFrames = true;
  pq::PrepareFrames(&top, table, Fetch());

  EXPECT_EQ(table.Counter, 3);
  EXPECT_EQ(table[1].File, pq::kFrameError);
  EXPECT_FALSE(table[1].Editable);
  EXPECT_FALSE(table[1].HasFrames);
  // The file numbering is independent of the table: the readable frame takes the first free file.
  EXPECT_EQ(table[2].File, pq::TempFolder() + "frmpage1.htm");
  EXPECT_EQ(table[2].Source(), pages_[kSite + "b.htm"]);
}

// A fetch that returns only spaces, CR, LF and tab counts as failed, just like the empty string
// for an address absent from pages_. Both frames therefore take the snapshot's outerHTML.
TEST_F(FramesTest, AFrameWhoseSourceCannotBeFetchedUsesTheEnginesSerialisation) {
  pages_[kSite + "a.htm"] = " \r\n\t ";
  const auto top = Doc(kSite + "fs.htm", {Doc(kSite + "a.htm"), Doc(kSite + "missing.htm")});
  pq::FrameTable table;
  pq::PrepareFrames(&top, table, Fetch());
  EXPECT_EQ(table[1].Source(), top.frames[0].outerHTML);
  EXPECT_EQ(table[2].Source(), top.frames[1].outerHTML);
}

// FullPath becomes docs/index.htm only because that page's text equals what "docs/" returned. The
// different text behind "other/index.htm" leaves FullPath as the folder address and the entry not
// editable.
TEST_F(FramesTest, FullPathAndEditabilityOfFolderAddresses) {
  // The folder "docs/" answers like its index.htm; "other/" matches no default document.
  pages_[kSite + "docs/"] = "<html>docs home</html>";
  pages_[kSite + "docs/index.htm"] = "<html>docs home</html>";
  pages_[kSite + "other/"] = "<html>generated</html>";
  pages_[kSite + "other/index.htm"] = "<html>something else</html>";
  const auto top = Doc(kSite + "fs.htm", {Doc(kSite + "docs/"), Doc(kSite + "other/")});
  pq::FrameTable table;
  pq::PrepareFrames(&top, table, Fetch());

  EXPECT_EQ(pq::GetMarker(table[1].EditHTML(), "FullPath"), kSite + "docs/index.htm");
  EXPECT_TRUE(table[1].Editable);
  EXPECT_EQ(pq::GetMarker(table[2].EditHTML(), "FullPath"), kSite + "other/");
  EXPECT_FALSE(table[2].Editable);
}

// With files 1 and 3 taken, the prefix gets 2. Table entry 7 is filled no matter which file number
// is used.
TEST_F(FramesTest, MakeFrameCopyTakesTheSmallestFreeNumber) {
  std::ofstream(pq::TempFolder() + "frmpage1.htm") << "busy";
  std::ofstream(pq::TempFolder() + "frmpage3.htm") << "busy";
  pages_[kSite + "a.htm"] = "<html>A</html>";
  pq::FrameTable table;
  EXPECT_EQ(pq::MakeFrameCopy(Doc(kSite + "a.htm"), 7, "frmpage", table, Fetch()),
            pq::TempFolder() + "frmpage2.htm");
  EXPECT_EQ(table[7].Source(), "<html>A</html>");
}

// With kSize + 20 frames, Counter stops at kSize, so the last entry used is kSize - 1 and the
// extra frames get none.
TEST_F(FramesTest, FramesBeyondTheTableAreLeftOut) {
  std::vector<pq::DocumentSnapshot> many;
  for (int i = 0; i < pq::FrameTable::kSize + 20; ++i) many.push_back(Unreadable());
  const auto top = Doc(kSite + "fs.htm", std::move(many));
  pq::FrameTable table;
  pq::PrepareFrames(&top, table, Fetch());
  EXPECT_EQ(table.Counter, pq::FrameTable::kSize);
  EXPECT_EQ(table[pq::FrameTable::kSize - 1].File, pq::kFrameError);
}

// A null document and a page without frames both leave Counter at 1 and write no file.
TEST_F(FramesTest, NothingHappensWithoutADocumentOrFrames) {
  pq::FrameTable table;
  pq::PrepareFrames(nullptr, table, Fetch());
  const auto plain = Doc(kSite + "page.htm");
  pq::PrepareFrames(&plain, table, Fetch());
  EXPECT_EQ(table.Counter, 1);
  EXPECT_FALSE(pq::FileExists(pq::TempFolder() + "frmpage1.htm"));
}

}  // namespace
