/*
 * Gathers the documents of the page in the edit pane for publishing. The top page comes from the
 * browse pane's record. Its frames are then walked depth first through the live documents, each
 * frame found taking the next frame-table entry. Each document carries its live spans, with
 * readable false when they cannot be had, and the spans recorded when it was prepared. PreviewText
 * and PublishRefusal give the preview text and any refusal known in advance.
 */
#include "publishing/publish_documents.h"

#include "text/page_bytes.h"

namespace pq {

namespace {

PublishDocument Document(const PreparedPage& page, LiveDocuments& live, const FramePath& path) {
  PublishDocument d;
  d.path = path;
  d.page = page;
  auto spans = live.Spans(path);
  // Readable only when the live spans could be read; a document without them is later skipped by
  // planning.
  d.readable = spans.has_value();
  if (spans) d.live = std::move(*spans);
  d.recorded = live.RecordedSpans(path);
  return d;
}

void AddFrames(const FrameTable& frames, LiveDocuments& live, const FramePath& path, int& entry,
               std::vector<PublishDocument>& out) {
  // Recursion stops below kMaxFrameDepth levels, and frames there take no table entries.
  if (path.size() > kMaxFrameDepth) return;
  const int count = live.FrameCount(path);
  // entry is shared by every level of the walk and starts at 1. It stops at the table's size even
  // when the live documents report more frames.
  for (int i = 0; i < count && entry < FrameTable::kSize; ++i) {
    const FrameEntry& e = frames[entry++];
    FramePath child = path;
    child.push_back(i);
    // A failed or empty entry still yields a placeholder at its path, so later frames keep their
    // places. Its own frames are not walked and take no table entries.
    if (e.File == kFrameError || e.File.empty()) {
      PublishDocument unreadable;
      unreadable.readable = false;
      unreadable.path = child;
      out.push_back(std::move(unreadable));
      continue;
    }
    out.push_back(Document(e.page, live, child));
    if (e.HasFrames) AddFrames(frames, live, child, entry, out);
  }
}

}  // namespace

std::vector<PublishDocument> DocumentsToPublish(const PageRecord& record, const FrameTable& frames,
                                                LiveDocuments& live) {
  std::vector<PublishDocument> out;
  out.push_back(Document(record.page, live, {}));
  int entry = 1;
  AddFrames(frames, live, {}, entry, out);
  return out;
}

std::string PreviewText(const PublishDocument& top) {
  // With no edits, or when the edits cannot be worked out, the preview shows the source text
  // unchanged.
  return PublishedText(top).value_or(top.page.source.text);
}

std::string PublishRefusal(const PageRecord& record) {
  if (record.page.source.bytes.empty()) return "";  // not fetched: nothing is known yet
  return UnwritableReason(record.page.source);
}

}  // namespace pq
