/*
 * Clears the frame copies of a page: numbered files by prefix first, then each file named by the
 * used entries except those in keep, then resets the counter.
 */
#include "pageprep/frame_table.h"

#include <algorithm>

#include "pageprep/temp_files.h"

namespace pq {

void ClearFrameCopies(FrameTable& table, const std::vector<std::string>& keep) {
  DeleteNumberedFiles(kFramePrefix);
  // Copies written early keep their own names.
  for (int i = 1; i < table.Counter && i < FrameTable::kSize; ++i) {
    const std::string& file = table[i].File;
    if (file != kFrameError && !file.empty() && std::find(keep.begin(), keep.end(), file) == keep.end())
      DeleteFileQuietly(file);
  }
  table.Counter = 1;
}

}  // namespace pq
