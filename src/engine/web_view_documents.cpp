// The document operations of the web view: each one call of the in-page runtime. Whatever
// reads a document comes back packed (packed_records.h).
#include "engine/in_page_runtime.h"
#include "engine/packed_records.h"
#include "engine/web_view.h"

namespace pq::engine {

namespace {

// Builds an array literal of quoted strings for the page, e.g. {"tag","id"} gives ["tag","id"]; an
// empty list gives "[]".
std::string StringList(const std::vector<std::string>& items) {
  std::string list = "[";
  for (std::size_t i = 0; i < items.size(); ++i) list += (i ? "," : "") + JsString(items[i]);
  return list + "]";
}

// Each passed key becomes a pair [keyCode,withShift], e.g. keyCode 67 with Shift gives
// [[67,true]]; a comma goes in only once something follows the opening bracket.
std::string KeyList(const std::vector<CtrlKeyPass>& passed) {
  std::string keys = "[";
  for (const CtrlKeyPass& k : passed) {
    if (keys.size() > 1) keys += ",";
    keys += "[" + std::to_string(k.keyCode) + (k.withShift ? ",true]" : ",false]");
  }
  return keys + "]";
}

}  // namespace

// A failed or timed-out call and an answer that is not a string both give nullopt, so callers
// cannot tell them apart; the string is moved out rather than copied.
std::optional<std::string> WebView::CallPacked(const std::string& operation, const std::string& arguments) {
  auto v = CallRuntime(operation, arguments);
  if (!v || v->kind != ScriptValue::Kind::String) return std::nullopt;
  return std::move(v->string);
}

// A snapshot that decodes but reports itself unreadable is also nullopt, so callers only ever see
// readable documents.
std::optional<DocumentSnapshot> WebView::Snapshot(const FramePath& frame) {
  auto packed = CallPacked("snapshot", FramePathLiteral(frame));
  if (!packed) return std::nullopt;
  auto snapshot = SnapshotFromRecords(UnpackRecords(*packed));
  if (!snapshot || !snapshot->readable) return std::nullopt;
  return snapshot;
}

// A failed call reads as "", the same as an empty answer.
std::string WebView::MarkersAndMeta(const FramePath& frame) { return CallPacked("markersAndMeta", FramePathLiteral(frame)).value_or(""); }

std::string WebView::OuterHTML(const FramePath& frame) {
  auto v = CallRuntime("outerHTML", FramePathLiteral(frame));
  return v ? v->Str() : "";
}

// A failed call reads as 0, indistinguishable from a document with no frames.
int WebView::FrameCount(const FramePath& frame) {
  auto v = CallRuntime("frameCount", FramePathLiteral(frame));
  return v ? v->Int() : 0;
}

// Unlike OuterHTML, the answer must be a string, so a non-string answer gives nullopt instead of a
// converted value.
std::optional<std::string> WebView::FrameLocation(const FramePath& frame) {
  auto v = CallRuntime("location", FramePathLiteral(frame));
  if (!v || v->kind != ScriptValue::Kind::String) return std::nullopt;
  return v->Str();
}

// The empty path is the top document: it goes through Navigate and reports true without asking the
// page.
bool WebView::NavigateFrame(const FramePath& frame, const std::string& url) {
  if (frame.empty()) {
    Navigate(url);
    return true;
  }
  auto v = CallRuntime("navigateFrame", FramePathLiteral(frame) + "," + JsString(url));
  return v && v->Bool();
}

// The same field list goes to the page and to the decoder, so the decoded columns line up with
// what the page packed.
std::vector<ElementInfo> WebView::Elements(const FramePath& frame, const std::vector<std::string>& fields) {
  auto packed = CallPacked("elements", FramePathLiteral(frame) + "," + StringList(fields));
  if (!packed) return {};
  return ElementsFromRecords(UnpackRecords(*packed), fields);
}

// The batch goes as one string, split again in the page: a literal of tens of thousands of
// arrays takes the page's script engine a second to compile.
int WebView::ApplyChanges(const FramePath& frame, const std::vector<ElementChange>& changes) {
  // An empty batch skips the round trip and reports 0 changes taken.
  if (changes.empty()) return 0;
  auto v = CallRuntime("apply", FramePathLiteral(frame) + "," + JsString(PackChanges(changes)));
  return v ? v->Int() : 0;
}

std::optional<ActivationRead> WebView::ReadForActivation(const FramePath& frame) {
  auto packed = CallPacked("activationRead", FramePathLiteral(frame));
  if (!packed) return std::nullopt;
  return ActivationReadFromRecords(UnpackRecords(*packed));
}

std::optional<SpanSnapshot> WebView::Activate(const FramePath& frame, const std::string& css,
                                              const std::vector<ElementChange>& changes,
                                              const std::vector<CtrlKeyPass>& passed) {
  // Arguments go in the order path, css, packed changes, key list; unlike ApplyChanges, an empty
  // batch is still sent, because the call also adds the style sheet and hooks events.
  auto packed = CallPacked("activate", FramePathLiteral(frame) + "," + JsString(css) + "," +
                                           JsString(PackChanges(changes)) + "," + KeyList(passed));
  if (!packed) return std::nullopt;
  return SpansFromRecords(UnpackRecords(*packed));
}

namespace {

// Builds an array literal of frame paths, e.g. two paths give [p1,p2].
std::string PathList(const std::vector<FramePath>& frames) {
  std::string paths = "[";
  for (std::size_t i = 0; i < frames.size(); ++i) paths += (i ? "," : "") + FramePathLiteral(frames[i]);
  return paths + "]";
}

// The result always has count entries in request order; a failed call leaves all of them nullopt,
// and an entry whose answer is not a string stays nullopt.
std::vector<std::optional<ActivationRead>> ActivationReadsOf(const std::optional<ScriptValue>& v, std::size_t count) {
  std::vector<std::optional<ActivationRead>> reads(count);
  for (std::size_t i = 0; v && i < count; ++i)
    if ((*v)[i].kind == ScriptValue::Kind::String) reads[i] = ActivationReadFromRecords(UnpackRecords((*v)[i].string));
  return reads;
}

}  // namespace

std::vector<std::optional<ActivationRead>> WebView::ReadAllForActivation(const std::vector<FramePath>& frames) {
  return ActivationReadsOf(CallRuntime("activationReads", PathList(frames)), frames.size());
}

void WebView::ReadAllForActivationThen(const std::vector<FramePath>& frames,
                                       std::function<void(std::vector<std::optional<ActivationRead>>)> then) {
  const std::size_t count = frames.size();
  // frames is not kept: only its size is captured, since the answer arrives later from the main
  // loop.
  PostRuntime("activationReads", PathList(frames), [count, then = std::move(then)](std::optional<ScriptValue> v) {
    then(ActivationReadsOf(v, count));
  });
}

std::vector<std::optional<SpanSnapshot>> WebView::ActivateAll(const std::vector<DocumentActivation>& batch,
                                                              const std::vector<CtrlKeyPass>& passed) {
  // Each document goes as [path,css,packedChanges] inside one outer list, followed by a single key
  // list shared by all, e.g. two documents give [[p1,c1,k1],[p2,c2,k2]],[...].
  std::string list = "[";
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const DocumentActivation& a = batch[i];
    list += std::string(i ? "," : "") + "[" + FramePathLiteral(a.frame) + "," + JsString(a.css) + "," +
            JsString(PackChanges(a.changes)) + "]";
  }
  auto v = CallRuntime("activateAll", list + "]," + KeyList(passed));
  // Sized to the batch so that answers line up by index; entries stay nullopt where the call
  // failed or the answer is not a string.
  std::vector<std::optional<SpanSnapshot>> spans(batch.size());
  for (std::size_t i = 0; v && i < batch.size(); ++i)
    if ((*v)[i].kind == ScriptValue::Kind::String) spans[i] = SpansFromRecords(UnpackRecords((*v)[i].string));
  return spans;
}

// The sources come as the first packed record; no records gives an empty list, as a failed call
// does.
std::vector<std::string> WebView::FrameSources(const FramePath& frame) {
  auto packed = CallPacked("frameSources", FramePathLiteral(frame));
  if (!packed) return {};
  auto records = UnpackRecords(*packed);
  if (records.empty()) return {};
  return std::move(records[0]);
}

void WebView::NavigateFrames(const FramePath& frame, const std::vector<std::string>& urls) {
  // Nothing waits for the frames to be sent: their loads are waited for, and the walk's reads
  // come after them.
  PostRuntime("navigateFrames", FramePathLiteral(frame) + "," + StringList(urls));
}

// The packed answer describes one element; a failed call gives nullopt.
std::optional<ElementInfo> WebView::ElementById(const FramePath& frame, const std::string& id) {
  auto packed = CallPacked("byId", FramePathLiteral(frame) + "," + JsString(id));
  if (!packed) return std::nullopt;
  return DescribedElement(*packed);
}

bool WebView::SetElementById(const FramePath& frame, const std::string& id, const std::string& property,
                             const std::string& value) {
  auto v = CallRuntime("setById",
                       FramePathLiteral(frame) + "," + JsString(id) + "," + JsString(property) + "," + JsString(value));
  return v && v->Bool();
}

std::optional<ElementInfo> WebView::ActiveElement(const FramePath& frame) {
  auto packed = CallPacked("active", FramePathLiteral(frame));
  if (!packed) return std::nullopt;
  return DescribedElement(*packed);
}

std::optional<SpanSnapshot> WebView::Spans(const FramePath& frame) {
  auto packed = CallPacked("spans", FramePathLiteral(frame));
  if (!packed) return std::nullopt;
  return SpansFromRecords(UnpackRecords(*packed));
}

std::string WebView::SelectionText(const FramePath& frame) {
  auto v = CallRuntime("selectionText", FramePathLiteral(frame));
  return v ? v->Str() : "";
}

// The value is always sent, as an empty string when the command takes none.
bool WebView::ExecCommand(const FramePath& frame, const std::string& command, const std::string& value) {
  auto v = CallRuntime("exec", FramePathLiteral(frame) + "," + JsString(command) + "," + JsString(value));
  return v && v->Bool();
}

bool WebView::AddStyleSheet(const FramePath& frame, const std::string& css) {
  auto v = CallRuntime("addStyle", FramePathLiteral(frame) + "," + JsString(css));
  return v && v->Bool();
}

bool WebView::SubmitForm(const FramePath& frame, int index) {
  auto v = CallRuntime("submitForm", FramePathLiteral(frame) + "," + std::to_string(index));
  return v && v->Bool();
}

// Passing no keys sends "[]", so no Ctrl key is let through.
bool WebView::HookDocumentEvents(const FramePath& frame, const std::vector<CtrlKeyPass>& passed) {
  auto v = CallRuntime("hook", FramePathLiteral(frame) + "," + KeyList(passed));
  return v && v->Bool();
}

}  // namespace pq::engine
