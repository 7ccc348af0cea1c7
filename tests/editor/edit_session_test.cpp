/*
 * Tests EditSession by driving it through FakePage, which keeps span HTML, borders, links and
 * focus in maps and logs each call as a short line. FakePage also records armed timers, so a timer
 * runs only when the fixture's Fire asks for it. Each test builds DocumentEvents with Event, feeds
 * them to qEvent, fires timers, and then checks the page, the log, the undo history and the
 * strings pushed by the session's callbacks. Visit stands for one caret visit: the caret enters,
 * the user types, a keyup arrives and the snapshot timer runs.
 */
#include "editor/edit_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <map>
#include <set>
#include <vector>

namespace pq {
namespace {

// A page of spans and links, a clipboard, a user who answers as told, and timers that fire
// when the test says so. Calls are logged as short lines.
struct FakePage : EditingPage {
  // SetElement with innerHTML and Type both store the new value in both fields of SpanContents, so
  // html and the second field stay equal after any write.
  std::map<std::string, SpanContents> elements;  // by id (one document)
  std::map<std::string, std::string> borders;
  std::map<std::string, LinkContents> links;      // by anchor span id
  // ActiveIsEditable is true whenever this is non-empty, and focusUnlessEditing refuses to take
  // the focus in that case.
  std::string activeId;                           // editable element with the focus, "" none
  std::optional<std::string> clipboard;
  // Returned by AskLinkChange; the No test sets it to 2.
  int linkAnswer = 1;
  std::vector<std::string> log;
  // A set, so arming one timer twice leaves a single entry, and Fire runs it once.
  std::set<EditTimer> armed;
  // Counts ReadElement calls, including those made through ReadHtml, so a test can prove that
  // later keyups read nothing.
  int reads = 0;
  // Runs once, at the start of the next ReadHtml, so a test can deliver events while a read is in
  // flight.
  std::function<void()> duringRead;

  std::optional<SpanContents> ReadElement(const DocumentIdentity&, const std::string& id) override {
    ++reads;
    auto it = elements.find(id);
    if (it == elements.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> ReadHtml(const DocumentIdentity& doc, const std::string& id) override {
    // What the main loop lets in while the engine answers (once).
    if (auto meanwhile = std::exchange(duringRead, nullptr)) meanwhile();
    auto e = ReadElement(doc, id);
    if (!e) return std::nullopt;
    return e->html;
  }
  bool SetElement(const DocumentIdentity&, const std::string& id, const std::string& property,
                  const std::string& value) override {
    // An unknown id fails for every property and logs nothing.
    if (!elements.count(id)) return false;
    if (property == "innerHTML") {
      elements[id] = {value, value};
      log.push_back("write " + id + " " + value);
    } else if (property == "border") {
      borders[id] = value;
    } else if (property == "focus") {
      activeId = id;
      log.push_back("focus " + id);
    } else if (property == "focusUnlessEditing") {
      // Returns false without logging when any element already has the focus.
      if (!activeId.empty()) return false;
      activeId = id;
      log.push_back("focus " + id);
    }
    return true;
  }
  std::optional<LinkContents> ReadLink(const DocumentIdentity&, const std::string& id) override {
    auto it = links.find(id);
    if (it == links.end()) return std::nullopt;
    return it->second;
  }
  bool WriteLink(const DocumentIdentity&, const std::string& id, const std::string& html) override {
    // Unlike SetElement, this creates an entry for an unknown id and always succeeds.
    links[id] = {html, html};
    log.push_back("link " + id + " " + html);
    return true;
  }
  bool FocusLink(const DocumentIdentity&, const std::string& id) override {
    log.push_back("focus link " + id);
    // The attempt is logged even when the link is missing; the result says whether it exists.
    return links.count(id) > 0;
  }
  bool ActiveIsEditable(const DocumentIdentity&) override { return !activeId.empty(); }
  bool FocusActive(const DocumentIdentity&) override {
    log.push_back("refocus " + activeId);
    return true;
  }
  bool ExecCommand(const DocumentIdentity& doc, const std::string& command) override {
    // The frame is logged so tests can tell which document ran the command: frame {1} gives "exec
    // bold [1]", and the top frame gives "exec unselect []".
    log.push_back("exec " + command + " " + FramePathLiteral(doc.frame));
    return true;
  }
  void RunEngineCommand(EngineCommand c) override {
    log.push_back(c == EngineCommand::kCut ? "engine cut" : c == EngineCommand::kCopy ? "engine copy" : "engine paste");
  }
  void CollapseSelection(const DocumentIdentity&) override { log.push_back("collapse"); }
  std::optional<std::string> ClipboardText() override { return clipboard; }
  void PutHTMLClipboard(const std::string& fragment, const std::string& prefix, const std::string& suffix,
                        const std::string& plain) override {
    log.push_back("clipboard " + prefix + fragment + suffix + " | " + plain);
  }
  void ShowLinkDeleted() override { log.push_back("message link deleted"); }
  int AskLinkChange() override {
    log.push_back("notice");
    return linkAnswer;
  }
  void ShowMenu(const DocumentIdentity&, int x, int y) override {
    log.push_back("menu " + std::to_string(x) + "," + std::to_string(y));
  }
  // The delay is ignored; only whether a timer is armed matters to Fire.
  void ArmTimer(EditTimer timer, std::chrono::milliseconds) override { armed.insert(timer); }

  // The user types: the span's HTML changes.
  void Type(const std::string& id, const std::string& html) { elements[id] = {html, html}; }
};

// Builds an event whose active element is the given id. A ZZZANCHOR id becomes an editable A with
// that span as its parent and its HTML taken from links. Any other non-empty id becomes an
// editable SPAN with its HTML taken from elements, and an empty id gives BODY. at() throws for ids
// that are in neither map.
DocumentEvent Event(std::string type, std::string spanId, const FakePage& page, FramePath frame = {}) {
  DocumentEvent e;
  e.type = std::move(type);
  e.frame = std::move(frame);
  e.hasActive = true;
  // rfind with position 0 is a prefix test.
  if (spanId.rfind("ZZZANCHOR", 0) == 0) {
    e.active.tag = "A";
    e.active.editable = true;
    e.active.parentId = spanId;
    e.active.html = page.links.at(spanId).html;
  } else if (!spanId.empty()) {
    e.active.tag = "SPAN";
    e.active.id = spanId;
    e.active.editable = true;
    e.active.html = page.elements.at(spanId).html;
  } else {
    e.active.tag = "BODY";
  }
  return e;
}

class EditSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two edit spans plus an anchor span whose link reads "Home".
    page.elements = {{"ZZZEDIT1", {"one", "one"}}, {"ZZZEDIT2", {"two", "two"}},
                     {"ZZZANCHOR1", {"<a href=\"/\">Home</a>", "Home"}}};
    page.links = {{"ZZZANCHOR1", {"Home", "Home"}}};
    // Each callback appends a short string, so tests can check the order of notifications.
    session.SelectionChange = [this](bool s) { events.push_back(s ? "selection+" : "selection-"); };
    session.UndoChange = [this](bool a) { events.push_back(a ? "undo+" : "undo-"); };
    session.RedoChange = [this](bool a) { events.push_back(a ? "redo+" : "redo-"); };
    session.SpanEmptied = [this](const SpanRef& s) { events.push_back("emptied " + s.id); };
  }
  void Fire(EditTimer timer) {
    // Like a one-shot timer, this runs TimerFired only if the timer was armed and disarms it
    // first; firing an unarmed timer does nothing.
    if (page.armed.erase(timer)) session.TimerFired(timer);
  }
  // A visit: the caret enters, the user types, the snapshot timer runs.
  void Visit(const std::string& id, const std::string& typed) {
    page.activeId = id;
    session.qEvent(Event("selectionchange", id, page));
    page.Type(id, typed);
    session.qEvent(Event("keyup", id, page));
    Fire(EditTimer::kTimer3);
  }
  FakePage page;
  EditSession session{page};
  std::vector<std::string> events;
};

TEST_F(EditSessionTest, TypingGivesOneUndoEntryPerVisitAndReadsNothingMore) {
  // The first visit borders the span and records one entry holding the text before typing, "one".
  Visit("ZZZEDIT1", "one!");
  EXPECT_EQ(page.borders["ZZZEDIT1"], "1px dotted");
  ASSERT_EQ(session.History().UndoCount(), 1);
  EXPECT_EQ(session.History().UndoEntries()[0].html, "one");
  const int reads = page.reads;
  for (const char* more : {"one!!", "one!!!"}) {
    page.Type("ZZZEDIT1", more);
    session.qEvent(Event("keyup", "ZZZEDIT1", page));
    Fire(EditTimer::kTimer3);
  }
  // Further typing in the same span, caught by the snapshot timer, neither reads the page nor adds
  // an entry.
  EXPECT_EQ(page.reads, reads);
  EXPECT_EQ(session.History().UndoCount(), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"selection-", "undo+"}));
}

// Each formatting command is an undo step of its own; typing is split into steps by pauses and
// by caret moves, never by the keys themselves.
TEST_F(EditSessionTest, UndoStepsFollowCommandsPausesAndCaretMoves) {
  // The keydown comes first and the span changes afterwards; an empty after leaves the text as it
  // is, as for an arrow key.
  auto key = [this](int code, const std::string& after) {
    DocumentEvent e = Event("keydown", "ZZZEDIT1", page);
    e.keyCode = code;
    session.qEvent(e);
    if (!after.empty()) page.Type("ZZZEDIT1", after);
    Fire(EditTimer::kTimer3);
  };
  struct Case {
    const char* name;
    std::function<void()> steps;
    std::vector<std::string> undone;  // the span after each Undo, newest step first
  };
  const std::vector<Case> cases{
      {"typing then Bold",
       [&] {
         key('A', "one A");
         key('B', "one AB");
         session.Bold();
         page.Type("ZZZEDIT1", "<b>one AB</b>");
         Fire(EditTimer::kTimer3);
         key('C', "<b>one AB</b>C");
       },
       {"<b>one AB</b>", "one AB", "one"}},
      {"a pause splits typing",
       [&] {
         key('A', "one A");
         Fire(EditTimer::kTypingPause);
         key('B', "one AB");
         key('C', "one ABC");
       },
       {"one A", "one"}},
      {"an arrow key splits typing",
       [&] {
         key('A', "one A");
         key(37, "");  // Left
         key('B', "one BA");
       },
       {"one A", "one"}},
      {"a click splits typing",
       [&] {
         key('A', "one A");
         session.qEvent(Event("mouseup", "ZZZEDIT1", page));
         key('B', "oneB A");
       },
       {"one A", "one"}},
      {"keys alone do not",
       [&] {
         key('A', "one A");
         key(16, "one A");  // Shift
         key('B', "one AB");
       },
       {"one"}},
  };
  // Each case resets the span, and Navigate empties the history, as the last test shows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page.elements["ZZZEDIT1"] = {"one", "one"};
    page.activeId = "ZZZEDIT1";
    session.Navigate();
    session.qEvent(Event("selectionchange", "ZZZEDIT1", page));
    c.steps();
    // The count of entries must match the expected undo results before each UndoMe restores the
    // next older text.
    ASSERT_EQ(session.History().UndoCount(), static_cast<int>(c.undone.size()));
    for (const std::string& want : c.undone) {
      session.UndoMe();
      EXPECT_EQ(page.elements["ZZZEDIT1"].html, want);
    }
  }
}

TEST_F(EditSessionTest, LeavingTidiesOnlyAChangedSpan) {
  // Entering and leaving ZZZEDIT2 without a change keeps its stray newline and <br>, and leaving
  // clears its border.
  page.elements["ZZZEDIT2"] = {"\n two<br>", "two"};
  session.qEvent(Event("selectionchange", "ZZZEDIT2", page));
  session.qEvent(Event("selectionchange", "ZZZEDIT1", page));
  EXPECT_EQ(page.elements["ZZZEDIT2"].html, "\n two<br>");  // untouched: published as it was
  EXPECT_EQ(page.borders["ZZZEDIT2"], "");
  // A changed span loses its trailing <br>s when a click lands on the body: "one<br><br>" becomes
  // "one".
  page.Type("ZZZEDIT1", "one<br><br>");
  session.qEvent(Event("click", "", page));
  EXPECT_EQ(page.elements["ZZZEDIT1"].html, "one");
  page.elements["ZZZEDIT1"] = {"one", "one"};
  session.qEvent(Event("selectionchange", "ZZZEDIT1", page));
  // A span left holding only "<br>" is written empty and reported through SpanEmptied.
  page.elements["ZZZEDIT1"] = {"<br>", "\n"};
  session.qEvent(Event("selectionchange", "ZZZEDIT2", page));
  EXPECT_EQ(page.elements["ZZZEDIT1"].html, "");
  EXPECT_NE(std::find(events.begin(), events.end(), "emptied ZZZEDIT1"), events.end());
}

TEST_F(EditSessionTest, ShortcutsRunTheCommandsInTheEventsDocument) {
  // Frame {1} travels with the events, so the shortcut's command has to run in that frame.
  DocumentEvent enter = Event("selectionchange", "ZZZEDIT1", page, {1});
  session.qEvent(enter);
  DocumentEvent ctrlB = Event("keydown", "ZZZEDIT1", page, {1});
  ctrlB.ctrlKey = true;
  ctrlB.keyCode = 'B';
  page.armed.clear();
  session.qEvent(ctrlB);
  EXPECT_EQ(page.log.back(), "exec bold [1]");
  // A formatting shortcut arms the snapshot timer so the result becomes its own undo step.
  EXPECT_TRUE(page.armed.count(EditTimer::kTimer3));  // the change is caught for undo

  // Paste puts the clipboard on as HTML: the markup is escaped, so "&amp;" becomes "&amp;amp;",
  // quotes become &quot; and CRLF becomes <br>. The fragment is wrapped in the prefix and suffix,
  // and the raw text is kept as the plain part; the engine paste follows.
  page.clipboard = "a <b>&amp;</b> \"q\"\r\nnext";
  DocumentEvent ctrlV = ctrlB;
  ctrlV.keyCode = 'V';
  session.qEvent(ctrlV);
  ASSERT_GE(page.log.size(), 2u);
  EXPECT_EQ(page.log[page.log.size() - 2],
            "clipboard <HTML><BODY>a &lt;b&gt;&amp;amp;&lt;/b&gt; &quot;q&quot;<br>next</BODY></HTML>"
            " | a <b>&amp;</b> \"q\"\r\nnext");
  EXPECT_EQ(page.log.back(), "engine paste");

  // An empty clipboard pastes nothing and leaves the clipboard alone.
  page.clipboard.reset();
  const auto logged = page.log.size();
  session.Edit_Paste();
  EXPECT_EQ(page.log.size(), logged);
}

// Ctrl+Z before the snapshot timer still undoes the typing, back to "one", and leaves one redo
// step.
TEST_F(EditSessionTest, CtrlZRightAfterTypingUndoesThatTyping) {
  session.qEvent(Event("selectionchange", "ZZZEDIT1", page));
  page.Type("ZZZEDIT1", "one!");
  DocumentEvent ctrlZ = Event("keydown", "ZZZEDIT1", page);
  ctrlZ.ctrlKey = true;
  ctrlZ.keyCode = 'Z';
  session.qEvent(ctrlZ);  // before the snapshot timer ran
  EXPECT_EQ(page.elements["ZZZEDIT1"].html, "one");
  EXPECT_EQ(session.History().RedoCount(), 1);
  Fire(EditTimer::kTimer3);
  // The late snapshot finds nothing new to record.
  EXPECT_EQ(session.History().UndoCount(), 0);
}

// The snapshot timer reads span 1 while the user's click into span 2 comes in: Undo after
// typing in span 2 restores span 2 and never writes span 2's text into span 1.
TEST_F(EditSessionTest, TheCaretMovingOnDuringTheSnapshotReadTakesNothingForTheOldSpan) {
  page.activeId = "ZZZEDIT1";
  session.qEvent(Event("selectionchange", "ZZZEDIT1", page));
  // While the snapshot of span 1 is being read, the caret moves to span 2.
  page.duringRead = [this] {
    page.activeId = "ZZZEDIT2";
    session.qEvent(Event("selectionchange", "ZZZEDIT2", page));
  };
  Fire(EditTimer::kTimer3);
  // The snapshot taken while the caret moved adds no entry for span 1.
  EXPECT_EQ(session.History().UndoCount(), 0);
  page.Type("ZZZEDIT2", "two!");
  session.qEvent(Event("keyup", "ZZZEDIT2", page));
  Fire(EditTimer::kTimer3);
  ASSERT_EQ(session.History().UndoCount(), 1);
  session.UndoMe();
  EXPECT_EQ(page.elements["ZZZEDIT2"].html, "two");
  EXPECT_EQ(page.elements["ZZZEDIT1"].html, "one");
}

TEST_F(EditSessionTest, UndoAndRedoAcrossTwoSpansInTheRightOrder) {
  // Two visits make two entries; undo goes newest first and redo goes back in the opposite order.
  Visit("ZZZEDIT1", "one A");
  Visit("ZZZEDIT2", "two B");
  session.UndoMe();
  EXPECT_EQ(page.elements["ZZZEDIT2"].html, "two");
  EXPECT_EQ(page.elements["ZZZEDIT1"].html, "one A");
  session.UndoMe();
  EXPECT_EQ(page.elements["ZZZEDIT1"].html, "one");
  session.RedoMe();
  EXPECT_EQ(page.elements["ZZZEDIT1"].html, "one A");
  session.RedoMe();
  EXPECT_EQ(page.elements["ZZZEDIT2"].html, "two B");
  // Typing on after a redo in the current span is undone back to the redone text.
  page.Type("ZZZEDIT2", "two BC");
  session.qEvent(Event("keyup", "ZZZEDIT2", page));
  Fire(EditTimer::kTimer3);
  session.UndoMe();
  EXPECT_EQ(page.elements["ZZZEDIT2"].html, "two B");
  // After an undo, the session hands the caret back to the current span.
  EXPECT_EQ(page.log.back(), "refocus ZZZEDIT2");
}

TEST_F(EditSessionTest, AnEmptiedLinkIsRefocusedAndBlocksPublishing) {
  session.qEvent(Event("selectionchange", "ZZZANCHOR1", page));
  // The link is emptied while the caret is in it; the click out reports the deletion.
  page.links["ZZZANCHOR1"] = {"", "<br>"};
  session.qEvent(Event("click", "", page));
  EXPECT_EQ(page.log.back(), "message link deleted");
  session.qEvent(Event("selectionchange", "", page));  // ignored: a refocus is pending
  // kTimer2 puts the caret back in the link and arms kRefocusLimit; the focusin that follows
  // clears the pending refocus.
  Fire(EditTimer::kTimer2);
  EXPECT_EQ(page.log.back(), "focus link ZZZANCHOR1");
  EXPECT_TRUE(page.armed.count(EditTimer::kRefocusLimit));
  session.qEvent(Event("focusin", "ZZZANCHOR1", page));
  EXPECT_EQ(session.State().refocus, Refocus::kNone);

  // Preview and publishing ask too, and stop.
  EXPECT_FALSE(session.CheckLink());
  // A restored link passes.
  page.links["ZZZANCHOR1"] = {"Home", "Home"};
  // Fire does nothing here unless kTimer2 was armed again after the link was restored.
  Fire(EditTimer::kTimer2);
  session.qEvent(Event("focusin", "ZZZANCHOR1", page));
  EXPECT_TRUE(session.CheckLink());
}

TEST_F(EditSessionTest, NoOnTheLinkNoticeRestoresTheLinkAndClearsTheSelection) {
  // Answering No, with 2, to the notice about the changed link text restores "Home"; the notice is
  // shown once.
  page.linkAnswer = 2;
  session.qEvent(Event("selectionchange", "ZZZANCHOR1", page));
  page.links["ZZZANCHOR1"] = {"Hone", "Hone"};
  session.qEvent(Event("selectionchange", "ZZZEDIT1", page));
  EXPECT_EQ(std::count(page.log.begin(), page.log.end(), "notice"), 1);
  EXPECT_EQ(page.links["ZZZANCHOR1"].html, "Home");
  Fire(EditTimer::kTimer2);
  // kTimer2 then clears the selection in the top frame, and span 1 ends up with no border.
  EXPECT_EQ(page.log.back(), "exec unselect []");
  EXPECT_EQ(page.borders["ZZZEDIT1"], "");
}

TEST_F(EditSessionTest, MenuInEditableTextAndTabKeepsTheCaret) {
  DocumentEvent right = Event("contextmenu", "ZZZEDIT1", page);
  right.x = 5;
  right.y = 9;
  // A right click in editable text opens the menu at the event's point; on the body, no new menu
  // appears.
  session.qEvent(right);
  EXPECT_EQ(page.log.back(), "menu 5,9");
  session.qEvent(Event("contextmenu", "", page));
  EXPECT_EQ(page.log.back(), "menu 5,9");
  DocumentEvent tab = Event("keydown", "ZZZEDIT2", page);
  // Tab is keyCode 9; the test expects it to collapse the selection.
  tab.keyCode = 9;
  session.qEvent(tab);
  EXPECT_EQ(page.log.back(), "collapse");
}

TEST_F(EditSessionTest, InitialControlAndNavigate) {
  // The initial control gets the focus and the border and becomes the current span.
  session.ActivateInitialControl(SpanRef{{}, "ZZZEDIT2"});
  EXPECT_EQ(page.activeId, "ZZZEDIT2");
  EXPECT_EQ(page.borders["ZZZEDIT2"], "1px dotted");
  EXPECT_EQ(session.State().currentSpanId, "ZZZEDIT2");
  // Something editable has the caret: nothing happens.
  const auto logged = page.log.size();
  // While an editable element already has the caret, a second call changes nothing on the page.
  session.ActivateInitialControl(SpanRef{{}, "ZZZEDIT1"});
  EXPECT_EQ(page.log.size(), logged);
  Visit("ZZZEDIT1", "x");
  // Navigate empties the undo history and forgets the current span.
  session.Navigate();
  EXPECT_EQ(session.History().UndoCount(), 0);
  EXPECT_EQ(session.State().currentSpanId, "");
}

}  // namespace
}  // namespace pq
