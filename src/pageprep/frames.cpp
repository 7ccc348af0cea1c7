/*
 * Fetches the frames of a page and writes their edit copies into the frame table. FetchFramesAt
 * walks the frames depth first into a flat list of FrameCopy values and writes nothing.
 * WriteFrameCopies then gives each copy the next entry from the counter on, either reusing an
 * early copy or writing a numbered file. PrepareFrames runs both steps back to back. Because the
 * steps are separate, PrepareEditCopy can ask Abandoned between them. MakeFrameCopy redoes one
 * entry in place.
 */
#include "pageprep/frames.h"

#include "pageprep/markers.h"
#include "pageprep/temp_files.h"
#include "text/text_util.h"
#include "pageprep/url_ops.h"

namespace pq {

namespace {

// Documents at depth 0 through 16 have their frames read and deeper ones are skipped, so a
// frameset that nests itself cannot recurse without end.
constexpr std::size_t kMaxNesting = 16;

bool IsPageFile(const std::string& fullPath) {
  return EndsWithNoCase(fullPath, ".htm") || EndsWithNoCase(fullPath, ".html");
}

// Collects the frames depth first; `room` is how many entries the table still has.
void FetchFramesAt(const PageDocument* document, const Fetcher& fetch, std::size_t depth,
                   std::size_t room, std::vector<FrameCopy>& out) {
  if (!document || depth > kMaxNesting) return;
  const int count = document->FrameCount();
  // out is shared through the recursion, so room caps the total: with room 3 and five frames, only
  // the first three are taken.
  for (int i = 0; i < count && out.size() < room; ++i) {
    const PageDocument* frame = document->Frame(i);
    if (!frame || !frame->LocationURL()) {
      // An unreadable frame keeps its place in the table so that the later walks stay in step.
      out.emplace_back();
      continue;
    }
    out.push_back(FetchFrameCopy(*frame, fetch));
    out.back().entry.HasFrames = frame->FrameCount() > 0;
    // Children are appended right after their parent, which gives the depth-first order that the
    // table entries follow.
    if (out.back().entry.HasFrames) FetchFramesAt(frame, fetch, depth + 1, room, out);
  }
}

}  // namespace

std::string WriteFrameCopyFile(const FrameCopy& copy, const std::string& prefix) {
  const std::string path = NumberedFileName(prefix);
  WriteEditCopy(path, copy.href, copy.entry.EditHTML());  // a copy not written fails to load later
  return path;
}

FrameCopy FetchFrameCopy(const PageDocument& document, const Fetcher& fetch) {
  FrameCopy copy;
  copy.readable = true;
  copy.href = document.LocationURL().value_or("");
  std::string fullPath = FullPathOf(copy.href, fetch);
  if (fullPath.empty()) fullPath = copy.href;

  FrameEntry& entry = copy.entry;
  FetchedPage page = fetch(copy.href);
  // A frame whose page is an error is left out like one that cannot be read.
  if (!NotEditableReason(page).empty()) {
    copy.readable = false;
    return copy;
  }
  if (TrimWhitespace(page.text).empty()) page = FetchedPage(document.OuterHTML());
  entry.page = PreparePage(std::move(page), copy.href, fullPath);
  // Editable only when the full path ends in .htm or .html; when FullPathOf found nothing, the
  // href itself is tested.
  entry.Editable = IsPageFile(fullPath);
  entry.WebURL = copy.href;
  return copy;
}

std::vector<FrameCopy> FetchFrameCopies(const PageDocument* document, const FrameTable& table,
                                        const Fetcher& fetch) {
  std::vector<FrameCopy> copies;
  // With Counter 1 the room is 200, for entries 1 to 200; a full table gives 0, and nothing is
  // fetched.
  const std::size_t room = table.Full() ? 0 : static_cast<std::size_t>(FrameTable::kSize - table.Counter);
  FetchFramesAt(document, fetch, 0, room, copies);
  return copies;
}

void WriteFrameCopies(std::vector<FrameCopy> copies, FrameTable& table, const std::string& prefix,
                      std::vector<EarlyFrameCopy>* early) {
  const auto takeEarly = [&](const FrameCopy& copy) -> std::string {
    if (!early) return "";
    for (auto it = early->begin(); it != early->end(); ++it) {
      // An early file is reused only when both the address and the edit HTML match and the file
      // still exists; it is erased from early so that no two entries share it.
      if (it->href != copy.href || it->editHTML != copy.entry.EditHTML() || !FileExists(it->file)) continue;
      std::string file = std::move(it->file);
      early->erase(it);
      return file;
    }
    return "";
  };
  for (FrameCopy& copy : copies) {
    if (table.Full()) break;
    const int index = table.Counter;
    if (!copy.readable) {
      // An unreadable frame still uses up an index, reset to defaults and marked FrameError.
      table[index] = FrameEntry{};
      table[index].File = kFrameError;
    } else {
      copy.entry.File = takeEarly(copy);
      if (copy.entry.File.empty()) copy.entry.File = WriteFrameCopyFile(copy, prefix);
      table[index] = std::move(copy.entry);
    }
    table.Counter = index + 1;
  }
}

void PrepareFrames(const PageDocument* document, FrameTable& table, const Fetcher& fetch) {
  WriteFrameCopies(FetchFrameCopies(document, table, fetch), table);
}

std::string MakeFrameCopy(const PageDocument& document, int index, const std::string& prefix,
                          FrameTable& table, const Fetcher& fetch) {
  FrameCopy copy = FetchFrameCopy(document, fetch);
  const std::string path = WriteFrameCopyFile(copy, prefix);
  // The entry keeps its previous File and HasFrames; the newly written path goes back only to the
  // caller.
  copy.entry.File = std::move(table[index].File);
  copy.entry.HasFrames = table[index].HasFrames;
  table[index] = std::move(copy.entry);
  return path;
}

}  // namespace pq
