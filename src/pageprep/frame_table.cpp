#include "pageprep/frame_table.h"

#include "pageprep/temp_files.h"

namespace pq {

void ClearFrameCopies(FrameTable& table) {
  DeleteNumberedFiles(kFramePrefix);
  // Copies written early keep their own names.
  for (int i = 1; i < table.Counter && i < FrameTable::kSize; ++i)
    if (table[i].File != kFrameError && !table[i].File.empty()) DeleteFileQuietly(table[i].File);
  table.Counter = 1;
}

}  // namespace pq
