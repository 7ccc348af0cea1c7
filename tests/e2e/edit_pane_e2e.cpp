// The edit pane beside the browse pane on the demo site: exactly the permitted text becomes
// editable, everything else stays inert, activation leaves no trace in what will be published,
// and the site check decides the status bar and the Publishing notices.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "edit_pane_window.h"
#include "editor/activation.h"
#include "publishing/widgets/publish_complete_dialog.h"
#include "engine/in_page_runtime.h"
#include "pageprep/temp_files.h"
#include "pageprep/url_ops.h"
#include "text/text_util.h"
#include "private_folders.h"
#include "skin_e2e_support.h"
#include "support/canned_http_server.h"
#include "support/file_text.h"
#include "support/site_server.h"

namespace {

namespace fs = std::filesystem;
using pq::PageStatus;
using pq::ProblemNotice;

// Registered through AddGlobalTestEnvironment, so gtest sets the X server and toolkit up before
// the first test and tears them down after the last; the pointer is kept only so the registration
// runs during static initialisation.
testing::Environment* const kEnv = testing::AddGlobalTestEnvironment(new pqtest::GtkOnXvfb(1, 1280, 800));

using pqtest::PrivateFolders;

// A box in screen pixels. ok is set only when both width and height come out positive, so an
// element that is absent or has zero size gives ok false with every coordinate zero.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool ok = false;
};

// All tests share one site server and one window, created once in SetUpTestSuite. Each test
// therefore starts on whatever page the previous one left and must load its own page first. Tests
// that start servers of their own leave the window on those servers' pages when they end.
class EditPaneTest : public ::testing::Test {
 protected:
  // If the site server fails to start, no window is created and every test's SetUp assertion
  // fails. The 30 s wait for the first NavigateComplete is not checked here; each test's Load
  // checks navigation again.
  static void SetUpTestSuite() {
    folders_ = new PrivateFolders("/tmp/pq-edit-e2e-XXXXXX");
    site_ = new pqtest::SiteServer();
    if (!site_->ok()) return;
    window_ = new pqtest::EditPaneWindow(site_->url() + "/index.htm");
    window_->Show();
    pqtest::WaitFor([] { return window_->Count("NavigateComplete") > 0; }, 30000);
  }
  // Deletes the window before the server it was showing, and the server before the folders.
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
    delete site_;
    site_ = nullptr;
    delete folders_;
  }
  // Guards each test against a suite set-up that failed, so later dereferences of site_ and
  // window_ cannot hit null.
  void SetUp() override {
    ASSERT_TRUE(site_ && site_->ok()) << "the site server did not start";
    ASSERT_TRUE(window_);
  }

  // Shortcuts to the edit pane's control and to its view, both reached through the shared window.
  static pq::EditControl& Edit() { return window_->edit->Control(); }
  static pq::engine::WebView& EditView() { return window_->edit->View(); }

  // Shows a page in the browse pane and waits until the edit pane has made it editable.
  static bool Load(const std::string& url) {
    // Both counters are read before navigating, so only events that follow this call count. The
    // wait ends on a new NavigateComplete or a new PageCantBeDisplayed, whichever comes first.
    const int before = window_->Count("NavigateComplete");
    const int failed = window_->Count("PageCantBeDisplayed");
    window_->browse->Control().Navigate(url);
    const bool done = pqtest::WaitFor(
        [&] { return window_->Count("NavigateComplete") > before || window_->Count("PageCantBeDisplayed") > failed; },
        30000);
    // Only a new NavigateComplete gives true; a display failure or the 30 s timeout gives false.
    return done && window_->Count("NavigateComplete") > before;
  }

  // The element's box in the edit view, in screen coordinates.
  static Rect ScreenRect(const std::string& selector, const pq::FramePath& frame = {}) {
    // Builds the script path to the frame. For frame {1, 0}, walk becomes
    // "window.frames[1].frames[0]"; for the empty path it stays "window".
    std::string walk = "window";
    for (int i : frame) walk += ".frames[" + std::to_string(i) + "]";
    // The script scrolls the element to the middle of its frame so that a later click lands on
    // screen. It then adds the offset of each enclosing frame element, walking up to the top
    // window, to give coordinates in the top viewport. It returns null when the selector matches
    // nothing.
    auto v = EditView().Evaluate("(() => { const w = " + walk + "; const e = w.document.querySelector(" +
                                 pq::engine::JsString(selector) +
                                 "); if (!e) return null; e.scrollIntoView({block: 'center'});"
                                 " let x = 0, y = 0, f = w; while (f !== window) { const r = f.frameElement.getBoundingClientRect();"
                                 " x += r.left; y += r.top; f = f.parent; }"
                                 " const r = e.getBoundingClientRect(); return [x + r.left, y + r.top, r.width, r.height]; })()");
    Rect r;
    // A null result, or anything other than a four-item array, leaves r zeroed with ok false.
    if (!v || v->kind != pq::engine::ScriptValue::Kind::Array || v->size() != 4) return r;
    GtkWidget* web = EditView().Widget();
    int wx = 0, wy = 0, ox = 0, oy = 0;
    // Viewport coordinates become screen coordinates: first the web widget's offset inside the
    // toplevel, then the toplevel's origin on screen. For example, a toplevel at (100, 50), a web
    // widget at (0, 30) in it and an element at (10, 20) give (110, 100).
    gtk_widget_translate_coordinates(web, window_->Window(), 0, 0, &wx, &wy);
    gdk_window_get_origin(gtk_widget_get_window(window_->Window()), &ox, &oy);
    r.x = ox + wx + static_cast<int>(v->items[0].number);
    r.y = oy + wy + static_cast<int>(v->items[1].number);
    r.w = static_cast<int>(v->items[2].number);
    r.h = static_cast<int>(v->items[3].number);
    r.ok = r.w > 0 && r.h > 0;
    return r;
  }
  // Keys typed through xdotool while the main loop runs: the window answers the keyboard
  // requests that typing makes of it.
  static bool TypeKeys(const std::vector<std::string>& keys) {
    // Each key becomes its own argument, so {"Z", "q"} runs "xdotool key --delay 40 Z q", with 40
    // ms between the keys.
    std::vector<std::string> argv{"xdotool", "key", "--delay", "40"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    pqtest::ChildProcess xdo;
    if (!xdo.Start(argv)) return false;
    // False when xdotool has not exited within 10 s. The 400 ms pump after it lets the page handle
    // the last key before the caller reads the spans.
    const bool ended = pqtest::WaitFor([&] { return !xdo.Running(); }, 10000);
    pqtest::Pump(400);
    return ended;
  }
  // Press and release at the same point, with no movement between them, so the page sees a click
  // and not a drag.
  static void Click(int x, int y) {
    pqtest::MoveTo(x, y);
    pqtest::Press();
    pqtest::Release();
  }

  // The spans of the edit copy as the engine reads them when nothing is done to the page: the
  // edit HTML shown in a plain view of its own.
  static std::optional<pq::SpanSnapshot> PlainSpans(const std::string& editHTML, const std::string& base) {
    // The same file name is used on every call and the file is deleted after the read, so two
    // calls in sequence do not see each other's copy.
    const std::string path = pq::TempFolder() + "plain-copy.htm";
    pq::WriteEditCopy(path, base, editHTML);
    // Without the page's scripts, which could rewrite a span before it is read.
    pq::engine::WebView::Options o;
    o.pageScripts = false;
    pq::engine::WebView plain(o);
    bool loaded = false;
    // DocumentComplete fires once per frame. Only the top document (empty frame path) marks the
    // page loaded, and once set the flag stays set.
    plain.DocumentComplete = [&](const pq::FramePath& f, const std::string&) { loaded = loaded || f.empty(); };
    plain.Navigate("file://" + path);
    // Gives nullopt when the top document has not completed within 10 s.
    if (!pqtest::WaitFor([&] { return loaded; }, 10000)) return std::nullopt;
    // The spans are read before the file is deleted.
    auto spans = plain.Spans({});
    pq::DeleteFileQuietly(path);
    return spans;
  }

  // Shared by every test in the suite; null until SetUpTestSuite creates them and again after
  // TearDownTestSuite.
  static PrivateFolders* folders_;
  static pqtest::SiteServer* site_;
  static pqtest::EditPaneWindow* window_;
};

PrivateFolders* EditPaneTest::folders_ = nullptr;
pqtest::SiteServer* EditPaneTest::site_ = nullptr;
pqtest::EditPaneWindow* EditPaneTest::window_ = nullptr;

TEST_F(EditPaneTest, HomePageExactlyTheSpansWithTextAndThePlainLinksAreEditable) {
  pqtest::ShotOnFailure shot;
  ASSERT_TRUE(Load(site_->url() + "/index.htm"));
  // The parent field is an index into this same list, and negative when the parent is not in it.
  // The roots loop below relies on that.
  const auto elements = EditView().Elements({}, {"tag", "id", "text", "editable", "parent", "parentId"});
  ASSERT_GT(elements.size(), 20u);
  // Roots of editability: editable elements whose parent is not.
  std::set<std::string> roots;
  // An editable element whose parent is also editable sits inside another root and is skipped. A
  // link root is named by its parent's id, for example "link in ZZZANCHOR5", so roots from both
  // kinds of span can be compared as one set.
  for (const auto& e : elements) {
    if (!e.editable) continue;
    if (e.parent >= 0 && elements[static_cast<std::size_t>(e.parent)].editable) continue;
    roots.insert(e.tag == "A" ? "link in " + e.parentId : e.id);
  }
  // Written down from the demo's home page: ZZZANCHOR1 and 11 hold images, ZZZANCHOR15 has no
  // text.
  std::set<std::string> expected;
  // The expected set: 18 edit spans and 13 anchor links, 31 roots in all.
  for (int i = 1; i <= 18; ++i) expected.insert("ZZZEDIT" + std::to_string(i));
  for (int i : {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 16}) expected.insert("link in ZZZANCHOR" + std::to_string(i));
  EXPECT_EQ(roots, expected);
  // The spans recorded at activation, made from its read, are the page's own as read back.
  const auto live = EditView().Spans({});
  ASSERT_TRUE(live);
  ASSERT_FALSE(Edit().Documents().empty());
  const pq::SpanSnapshot& recorded = Edit().Documents()[0].spans;
  EXPECT_EQ(recorded.elements.size(), live->elements.size());
  for (const auto& [id, span] : live->elements) {
    EXPECT_EQ(recorded.InnerHTML(id).value_or("(none)"), span.innerHTML) << id;
    EXPECT_EQ(recorded.EditableLinkHTML(id), span.editableLinks) << id;
  }
  // A page of the demo site that the site check accepts: editable, site ready, tick icon, its
  // sentence in the status bar, and navigation in the edit view blocked.
  EXPECT_EQ(window_->site.Status, PageStatus::Editable);
  EXPECT_TRUE(window_->site.SiteReady);
  EXPECT_EQ(window_->edit->Status().Icon(), pq::EditStatusIcon::Tick);
  EXPECT_EQ(window_->edit->Status().Text(), "Changes to this page can be published");
  EXPECT_FALSE(window_->state.EditTabPreparing);
  EXPECT_TRUE(Edit().NavigationBlocked());
  pqtest::Pump(1500);  // let both views paint before the picture
  pqtest::Shot("-home");
}

// The home page's own script fills in #openstate over the span ZZZEDIT5: it does so in the
// browse pane, never in the edit pane, whose span keeps the text of the page's source.
TEST_F(EditPaneTest, ThePagesOwnScriptsRunOnlyInTheBrowsePane) {
  ASSERT_TRUE(Load(site_->url() + "/index.htm"));
  // Gives "(none)" when #openstate is absent or the script returns no string, so a failed read
  // shows in the message rather than matching by accident.
  auto openState = [](pq::engine::WebView& view) {
    auto v = view.Evaluate("(() => { const e = document.getElementById('openstate'); return e ? e.innerHTML : null; })()");
    return v && v->kind == pq::engine::ScriptValue::Kind::String ? v->string : std::string("(none)");
  };
  // The browse pane ran the page's script, so the text it writes is there; the edit pane must not
  // contain it.
  EXPECT_NE(openState(window_->browse->View()).find("We are"), std::string::npos);
  const std::string edit = openState(EditView());
  EXPECT_EQ(edit.find("We are"), std::string::npos) << edit;
  auto span = EditView().ElementById({}, "ZZZEDIT5");
  ASSERT_TRUE(span);
  EXPECT_EQ(span->parentId, "openstate");
  // Reads the same edit copy with page scripts off, giving the span's source text to compare
  // ZZZEDIT5 against.
  auto plain = PlainSpans(window_->browse->Control().EditHTML(), window_->browse->Control().WebURL());
  ASSERT_TRUE(plain);
  EXPECT_EQ(span->html, plain->elements["ZZZEDIT5"].innerHTML);
}

// Only our dotted frame marks the focused span: the engine's own focus ring is turned off.
TEST_F(EditPaneTest, TheFocusedSpanHasNoFocusRing) {
  ASSERT_TRUE(Load(site_->url() + "/index.htm"));
  // An edit span and a link inside an anchor span: the two kinds of editable element.
  for (const char* selector : {"#ZZZEDIT1", "#ZZZANCHOR2 a"}) {
    // A real click: the engine rings what the user focuses, not what a script does.
    const Rect r = ScreenRect(selector);
    ASSERT_TRUE(r.ok) << selector;
    // Clicks 3 px inside the left edge, at half the height, so the click lands inside the element
    // even when the box is narrow.
    Click(r.x + 3, r.y + r.h / 2);
    pqtest::Pump(300);
    auto v = EditView().Evaluate(std::string("(() => { const e = document.querySelector('") + selector +
                                 "'); return [document.activeElement === e,"
                                 " getComputedStyle(e).outlineStyle]; })()");
    // Two items: whether the clicked element holds focus, and its computed outline style, which
    // must be "none".
    ASSERT_TRUE(v && v->size() == 2) << selector;
    EXPECT_TRUE(v->items[0].boolean) << selector;
    EXPECT_EQ(v->items[1].string, "none") << selector;
  }
}

TEST_F(EditPaneTest, ActivationLeavesNoTraceInTheSpans) {
  // Runs over four pages of the demo site, each loaded in turn into the shared window.
  for (const char* page : {"/index.htm", "/products.htm", "/contact.htm", "/about.htm"}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(Load(site_->url() + page));
    const std::string editHTML = window_->browse->Control().EditHTML();
    auto plain = PlainSpans(editHTML, window_->browse->Control().WebURL());
    ASSERT_TRUE(plain);
    ASSERT_FALSE(Edit().Documents().empty());
    const pq::SpanSnapshot& live = Edit().Documents()[0].spans;
    ASSERT_EQ(live.elements.size(), plain->elements.size());
    for (const auto& [id, e] : plain->elements) {
      auto it = live.elements.find(id);
      ASSERT_NE(it, live.elements.end()) << id;
      std::string expected = e.innerHTML;
      // The two deliberate changes.
      if (expected == pq::kDeletedTextHTML) expected = "";
      const bool hasText = id.rfind("ZZZEDIT", 0) == 0 && !expected.empty() && expected.back() == ' ';
      if (hasText) expected = expected.substr(0, expected.size() - 1) + "&nbsp;";
      EXPECT_EQ(it->second.innerHTML, expected) << id;
    }
    // And what the live page gives now is what the snapshot holds.
    auto now = EditView().Spans({});
    ASSERT_TRUE(now);
    // operator[] inserts an empty entry for an id the live read lacks, so a span that has
    // disappeared fails as an empty innerHTML.
    for (const auto& [id, e] : live.elements) EXPECT_EQ(now->elements[id].innerHTML, e.innerHTML) << id;
  }
}

// A large page's edit copy is written and loaded while the browse pane still loads the page,
// and ends activated like any other.
TEST_F(EditPaneTest, ALargePageIsLoadedEarlyAndActivatedLikeAnyOther) {
  // Paragraphs are added until the body reaches 300 KiB, each one with bold text and a link, which
  // yields well over 1000 spans.
  std::string body = "<html><head><title>Large</title></head><body>\n";
  for (int i = 0; body.size() < 300 * 1024; ++i)
    body += "<p>Paragraph " + std::to_string(i) + " with <b>some</b> text and <a href=\"index.htm\">a link</a>.</p>\n";
  // Written into the server's root, so it is served as /large.htm. The temporary ofstream is
  // flushed and closed at the end of the statement, before Load.
  std::ofstream(site_->root() + "/large.htm", std::ios::binary) << body << "</body></html>";
  const int early = window_->Count("EarlyEditCopy");
  ASSERT_TRUE(Load(site_->url() + "/large.htm"));
  // EarlyEditCopy must fire exactly once for this page: the edit copy was written and loaded while
  // the browse pane was still loading.
  EXPECT_EQ(window_->Count("EarlyEditCopy"), early + 1);
  ASSERT_EQ(Edit().Documents().size(), 1u);
  EXPECT_TRUE(Edit().Documents()[0].activated);
  const auto first = EditView().ElementById({}, "ZZZEDIT1");
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->editable);
  // What was recorded is what the live page holds.
  const pq::SpanSnapshot& recorded = Edit().Documents()[0].spans;
  auto now = EditView().Spans({});
  ASSERT_TRUE(now);
  EXPECT_GT(recorded.elements.size(), 1000u);
  EXPECT_EQ(now->elements.size(), recorded.elements.size());
  for (const auto& [id, e] : recorded.elements) EXPECT_EQ(now->elements[id].innerHTML, e.innerHTML) << id;
}

TEST_F(EditPaneTest, RealClicksOnLinksGoNowhere) {
  pqtest::ShotOnFailure shot;
  ASSERT_TRUE(Load(site_->url() + "/index.htm"));
  // Location and both event counts are taken before the clicks; none of them may change.
  const std::string location = EditView().LocationURL();
  const int completes = window_->Count("NavigateComplete");
  const int started = window_->Count("StartedNavigation");
  // An editable link text, an image link, and a link that asks for a new window.
  for (const char* selector : {"#ZZZANCHOR5 a", "#ZZZANCHOR1 a", "#ZZZANCHOR14 a"}) {
    SCOPED_TRACE(selector);
    const Rect r = ScreenRect(selector);
    ASSERT_TRUE(r.ok);
    // Clicks the middle of each link's box, then pumps 700 ms so that any navigation the click
    // started has time to show in the location or the counts.
    Click(r.x + r.w / 2, r.y + r.h / 2);
    pqtest::Pump(700);
    EXPECT_EQ(EditView().LocationURL(), location);
  }
  EXPECT_EQ(window_->Count("NavigateComplete"), completes);
  EXPECT_EQ(window_->Count("StartedNavigation"), started);  // the browse pane stays too
}

// A real drag with the mouse, in steps as a hand would move it.
void Drag(int fromX, int fromY, int toX, int toY) {
  // Moves in six steps from the start to the end point. With integer division, a drag from (0, 0)
  // to (60, 30) passes (10, 5), (20, 10) and so on, and its last step lands exactly on (60, 30).
  pqtest::MoveTo(fromX, fromY);
  pqtest::Press();
  for (int i = 1; i <= 6; ++i)
    pqtest::Xdo({"mousemove", "--sync", std::to_string(fromX + (toX - fromX) * i / 6),
                 std::to_string(fromY + (toY - fromY) * i / 6)}, 20);
  pqtest::Release();
}

// Whether both ends of the selection lie inside one editable element.
bool SelectionInsideEditable(pq::engine::WebView& view) {
  // No selection, or a collapsed one, counts as inside. A text node is judged by its parent
  // element. Both the anchor end and the focus end must be content-editable.
  auto v = view.Evaluate(
      "(() => { const s = document.getSelection(); if (!s || s.rangeCount === 0 || s.isCollapsed) return true;"
      " const inside = (n) => { const e = n.nodeType === 1 ? n : n.parentElement; return !!e && e.isContentEditable; };"
      " return inside(s.anchorNode) && inside(s.focusNode); })()");
  // A failed evaluation gives false, so an error cannot pass as a selection inside a span.
  return v && v->Bool();
}

TEST_F(EditPaneTest, ARealDragOverAHeadingSelectsNothingOutsideTheSpans) {
  pqtest::ShotOnFailure shot;
  ASSERT_TRUE(Load(site_->url() + "/index.htm"));
  // From the page's logo across the heading: the heading's text is an edit span, so whatever
  // is selected lies inside it; nothing around it can be selected.
  const Rect logo = ScreenRect("#ZZZANCHOR1 img");
  const Rect h1 = ScreenRect("h1");
  ASSERT_TRUE(logo.ok && h1.ok);
  // Clears any earlier selection, so that what is checked afterwards comes only from this drag.
  EditView().ExecCommand({}, "unselect");
  // Starts 4 px inside the logo and ends just inside the heading's lower right corner, so both
  // ends fall within the boxes that were read.
  Drag(logo.x + 4, logo.y + 4, h1.x + h1.w - 4, h1.y + h1.h - 2);
  EXPECT_TRUE(SelectionInsideEditable(EditView())) << EditView().SelectionText({});
  // Text selected past the heading would include the heading's text followed by a line break; that
  // must not be in the selection.
  EXPECT_EQ(EditView().SelectionText({}).find("Lindenhof Bakery\n"), std::string::npos);

  // On a site whose link texts may not be edited, the navigation bar holds nothing editable:
  // a drag across it selects nothing at all.
  pqtest::SiteServer::Options o;
  // The third letter is the site's editable-by-default flag, as the status test below checks.
  // Under these flags the test expects link texts not to be editable.
  o.flags = "NNY";
  pqtest::SiteServer fixedLinks(o);
  ASSERT_TRUE(fixedLinks.ok());
  ASSERT_TRUE(Load(fixedLinks.url() + "/index.htm"));
  EXPECT_FALSE(window_->site.LinkTextEditable);
  const Rect nav = ScreenRect("#nav");
  ASSERT_TRUE(nav.ok);
  EditView().ExecCommand({}, "unselect");
  // A horizontal drag through the middle of the navigation bar, 2 px inside each end.
  Drag(nav.x + 2, nav.y + nav.h / 2, nav.x + nav.w - 2, nav.y + nav.h / 2);
  EXPECT_EQ(EditView().SelectionText({}), "");
  auto link = EditView().Elements({}, {"tag", "editable"});
  // No link anywhere on this page may be editable.
  for (const auto& e : link)
    if (e.tag == "A") {
      EXPECT_FALSE(e.editable);
    }
}

TEST_F(EditPaneTest, RealTypingChangesExactlyThatSpan) {
  pqtest::ShotOnFailure shot;
  ASSERT_TRUE(Load(site_->url() + "/index.htm"));
  // A copy taken before typing, so it keeps the spans as they were whatever the control records
  // later.
  const pq::SpanSnapshot before = Edit().Documents()[0].spans;
  const Rect r = ScreenRect("#ZZZEDIT6");  // "This week"
  ASSERT_TRUE(r.ok);
  // Clicks 2 px inside the right edge so the caret sits at the end of the span's text, where the
  // two keys are added.
  Click(r.x + r.w - 2, r.y + r.h / 2);
  ASSERT_TRUE(TypeKeys({"Z", "q"}));
  auto after = EditView().Spans({});
  ASSERT_TRUE(after);
  std::vector<std::string> changed;
  for (const auto& [id, e] : before.elements)
    if (after->elements[id].innerHTML != e.innerHTML) changed.push_back(id);
  EXPECT_EQ(changed, std::vector<std::string>{"ZZZEDIT6"});
  EXPECT_NE(after->elements["ZZZEDIT6"].innerHTML.find("Zq"), std::string::npos) << after->elements["ZZZEDIT6"].innerHTML;
  // The keys reached qEvent from the page.
  EXPECT_EQ(Edit().LastEvent.frame, pq::FramePath{});
  EXPECT_EQ(Edit().LastEvent.active.id, "ZZZEDIT6");
}

TEST_F(EditPaneTest, FormFieldsOfTheContactPageAreDisabled) {
  ASSERT_TRUE(Load(site_->url() + "/contact.htm"));
  // Counts every input, textarea and select, and how many of them are disabled. At least 5 fields
  // must exist, and all of them must be disabled.
  auto v = EditView().Evaluate(
      "(() => { const f = Array.from(document.querySelectorAll('input, textarea, select'));"
      " return [f.length, f.filter((e) => e.disabled).length]; })()");
  ASSERT_TRUE(v && v->size() == 2);
  EXPECT_GE(v->items[0].Int(), 5);
  EXPECT_EQ(v->items[1].Int(), v->items[0].Int());
}

TEST_F(EditPaneTest, DeletedTextIsEmptiedEditableAndTakesTheCaret) {
  // A paragraph holding only &nbsp; and the DeletedText comment is the input this test expects to
  // become an emptied edit span.
  std::ofstream(site_->root() + "/deleted.htm")
      << "<html><head><title>Deleted</title></head><body><p>First words</p>"
         "<p>&nbsp;<!--DeletedText--></p><p>Last words</p></body></html>";
  ASSERT_TRUE(Load(site_->url() + "/deleted.htm"));
  const auto& spans = Edit().Documents()[0].spans;
  std::string id;
  // Takes the emptied ZZZEDIT span; if several were empty, the last in map order would win.
  for (const auto& [spanId, e] : spans.elements)
    if (spanId.rfind("ZZZEDIT", 0) == 0 && e.innerHTML.empty()) id = spanId;
  ASSERT_FALSE(id.empty()) << "no emptied span";
  // The emptied span must be the initial control, and focusing the initial control must make it
  // the active element.
  EXPECT_EQ(Edit().InitialControl().id, id);
  auto element = EditView().ElementById({}, id);
  ASSERT_TRUE(element);
  EXPECT_TRUE(element->editable);
  Edit().FocusInitialControl();
  auto active = EditView().ActiveElement({});
  ASSERT_TRUE(active);
  EXPECT_EQ(active->id, id);
}

TEST_F(EditPaneTest, PackedReadsBringBackEveryCharacter) {
  // The text holds a literal backslash, the two-character sequences \r, \f and \l (double
  // backslashes in the C++ literal), control characters, a non-ASCII UTF-8 sequence and a link
  // text containing a control character. Every one must come back unchanged from each kind of
  // read.
  std::ofstream(site_->root() + "/odd.htm", std::ios::binary)
      << "<html><head><meta charset=\"utf-8\"></head><body><p>back\\slash \x1e record \x1f field \x1d link "
         "\\r \\f \\l \xc3\xa9</p><p><a href=\"x.htm\">one\x1ftwo</a></p></body></html>";
  ASSERT_TRUE(Load(site_->url() + "/odd.htm"));
  const std::vector<std::string> fields = {"tag", "id", "text", "html", "editable", "parent", "parentId", "href"};
  const auto elements = EditView().Elements({}, fields);
  ASSERT_GT(elements.size(), 3u);
  // Each element as the engine's own script values give it, one element at a time.
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const auto v = EditView().Evaluate(
        "(() => { const list = document.body.getElementsByTagName('*'); const e = list[" + std::to_string(i) +
        "]; const p = e.parentElement; return {tag: e.tagName, id: e.id, text: e.innerText, html: e.innerHTML,"
        " editable: e.isContentEditable, parent: Array.prototype.indexOf.call(list, p),"
        " parentId: p ? p.id : '', href: e.getAttribute('href') || ''}; })()");
    ASSERT_TRUE(v);
    EXPECT_EQ(elements[i].tag, (*v)["tag"].Str());
    EXPECT_EQ(elements[i].id, (*v)["id"].Str());
    EXPECT_EQ(elements[i].text, (*v)["text"].Str());
    EXPECT_EQ(elements[i].html, (*v)["html"].Str());
    EXPECT_EQ(elements[i].editable, (*v)["editable"].Bool());
    EXPECT_EQ(elements[i].parent, (*v)["parent"].Int(-2));
    EXPECT_EQ(elements[i].parentId, (*v)["parentId"].Str());
    EXPECT_EQ(elements[i].href, (*v)["href"].Str());
  }
  // What activation reads: texts of edit spans and of links in anchor spans, and the HTML of edit
  // and anchor spans and links.
  const auto read = EditView().ReadForActivation({});
  ASSERT_TRUE(read);
  // A page without frames reports no frames, and the meta charset tag is kept with the markers.
  EXPECT_EQ(read->frameCount, 0);
  EXPECT_NE(read->markersAndMeta.find("<meta charset=\"utf-8\">"), std::string::npos);
  ASSERT_EQ(read->elements.size(), elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    EXPECT_EQ(read->elements[i].tag, elements[i].tag);
    EXPECT_EQ(read->elements[i].parent, elements[i].parent);
    const int parent = elements[i].parent;
    // Text is expected only for edit spans and for links whose parent is an anchor span. HTML is
    // expected for any element with a ZZZEDIT or ZZZANCHOR id and for every link; every other
    // element must come back with both empty.
    const bool editSpan = elements[i].tag == "SPAN" && elements[i].id.rfind("ZZZEDIT", 0) == 0;
    const bool anchorLink = elements[i].tag == "A" && parent >= 0 &&
                            elements[static_cast<std::size_t>(parent)].id.rfind("ZZZANCHOR", 0) == 0;
    EXPECT_EQ(read->elements[i].text, editSpan || anchorLink ? elements[i].text : "") << elements[i].tag;
    const bool withHTML = elements[i].id.rfind("ZZZEDIT", 0) == 0 || elements[i].id.rfind("ZZZANCHOR", 0) == 0 ||
                          elements[i].tag == "A";
    EXPECT_EQ(read->elements[i].html, withHTML ? elements[i].html : "") << elements[i].id;
  }
  auto spans = EditView().Spans({});
  ASSERT_TRUE(spans);
  // Each edit or anchor span must appear in the span read, with the same innerHTML the element
  // read gave.
  for (const auto& e : elements) {
    if (e.id.rfind("ZZZEDIT", 0) != 0 && e.id.rfind("ZZZANCHOR", 0) != 0) continue;
    ASSERT_TRUE(spans->elements.count(e.id)) << e.id;
    EXPECT_EQ(spans->elements[e.id].innerHTML, e.html) << e.id;
  }
  // The control characters in ZZZEDIT1 survive the span read unchanged.
  EXPECT_NE(spans->elements["ZZZEDIT1"].innerHTML.find("\x1e record \x1f"), std::string::npos);
  // An element described alone comes back whole as well.
  const auto one = EditView().ElementById({}, "ZZZEDIT1");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->html, spans->elements["ZZZEDIT1"].innerHTML);
}

// The site check against the site script's flags and the page's own pqedit value.
TEST_F(EditPaneTest, PageStatusAndNoticesUnderTheSiteFlags) {
  const struct {
    const char* flags;
    const char* page;
    PageStatus status;
    std::vector<ProblemNotice> notices;
  } cases[] = {
      {"YNY", "index.htm", PageStatus::Editable, {}},
      {"YNY", "about.htm", PageStatus::Editable, {}},
      {"YNY", "staff.htm", PageStatus::NotEditable, {ProblemNotice::PageUnsuitable}},
      {"YNN", "index.htm", PageStatus::NotEditable, {ProblemNotice::PageUnsuitable}},
      {"YNN", "about.htm", PageStatus::Editable, {}},
      {"YNN", "staff.htm", PageStatus::NotEditable, {ProblemNotice::PageUnsuitable}},
  };
  // One server per flags string, created the first time those flags appear and then reused. The
  // three "YNY" pages share one server, and the three "YNN" pages another.
  std::map<std::string, std::unique_ptr<pqtest::SiteServer>> servers;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.flags) + " " + c.page);
    auto& server = servers[c.flags];
    if (!server) {
      pqtest::SiteServer::Options o;
      o.flags = c.flags;
      server = std::make_unique<pqtest::SiteServer>(o);
    }
    ASSERT_TRUE(server->ok());
    ASSERT_TRUE(Load(server->url() + "/" + c.page));
    EXPECT_TRUE(window_->site.SiteReady);
    // The third flag letter decides EditableByDefault. Under "YNN", index.htm becomes NotEditable
    // while about.htm stays Editable.
    EXPECT_EQ(window_->site.EditableByDefault, c.flags[2] == 'Y');
    EXPECT_EQ(window_->site.Status, c.status);
    // Publishing is allowed exactly when no notices are expected, and the status icon is a tick
    // for Editable and a cross otherwise.
    EXPECT_EQ(window_->problems.OKtoPublish, c.notices.empty());
    std::vector<ProblemNotice> shown;
    for (const auto& n : window_->problems.Notices()) shown.push_back(n.notice);
    EXPECT_EQ(shown, c.notices);
    EXPECT_EQ(window_->edit->Status().Icon(),
              c.status == PageStatus::Editable ? pq::EditStatusIcon::Tick : pq::EditStatusIcon::Cross);
  }
}

TEST_F(EditPaneTest, ASiteWithoutSiteScriptCannotPublish) {
  pqtest::ShotOnFailure shot;
  // A server with no site script: a plain page, and a page that turns editing off with pqedit "n".
  pqtest::CannedHttpServer plain;
  plain.Set("/index.htm", {200, "text/html", "<html><body><h1>Plain site</h1><p>Nothing to publish with.</p></body></html>"});
  plain.Set("/closed.htm", {200, "text/html",
                            "<html><head><meta name=\"pqedit\" content=\"n\"></head><body><p>Closed page</p></body></html>"});
  ASSERT_TRUE(Load(plain.url() + "/index.htm"));
  EXPECT_FALSE(window_->site.SiteReady);
  EXPECT_EQ(window_->site.Status, PageStatus::Editable);  // editable by default, but not publishable
  EXPECT_FALSE(window_->problems.OKtoPublish);
  ASSERT_EQ(window_->problems.NumMessages, 1);
  EXPECT_EQ(window_->problems.Notices()[0].notice, ProblemNotice::NotSetUp);
  EXPECT_EQ(window_->problems.Text(ProblemNotice::NotSetUp).text,
            "Website " + plain.url().substr(7) +
                " has not been set up for publishing. You should speak to your website designer.");
  EXPECT_EQ(window_->edit->Status().Icon(), pq::EditStatusIcon::Cross);
  // The page is still editable: only publishing is stopped.
  auto span = EditView().ElementById({}, "ZZZEDIT1");
  ASSERT_TRUE(span);
  EXPECT_TRUE(span->editable);
  bool asked = false;
  // Some request must start with the check query; this shows the site check was asked even though
  // nothing answers it.
  for (const auto& r : plain.Requests()) asked = asked || r.rfind("/pagequill/?type=check&now=", 0) == 0;
  EXPECT_TRUE(asked);

  ASSERT_TRUE(Load(plain.url() + "/closed.htm"));
  // The closed page adds a second notice: PageUnsuitable comes first, and NotSetUp is placed below
  // it.
  ASSERT_EQ(window_->problems.NumMessages, 2);
  EXPECT_EQ(window_->problems.Notices()[0].notice, ProblemNotice::PageUnsuitable);
  EXPECT_EQ(window_->problems.Notices()[1].notice, ProblemNotice::NotSetUp);
  EXPECT_GT(window_->problems.Notices()[1].top, window_->problems.Notices()[0].top);

  // The dialog as the user sees it; its second More Info link opens a message box, whose
  // Open Help button opens the designers' help page, and the OK button closes it.
  pq::ProblemsDialog dialog(window_->problems, GTK_WINDOW(window_->Window()));
  std::string helpOpened;
  // Records the page the dialog asks to open, in place of opening a browser.
  dialog.OpenHelp = [&](const std::string& page) { helpOpened = page; };
  ASSERT_EQ(dialog.MoreInfoLinks.size(), 2u);
  struct Seen {
    pq::ProblemsDialog* dialog;
    std::string title, text;
  } seen{&dialog, "", ""};
  // The outer timer fires while dialog.Run is running. It schedules the inner timer before
  // activating the second More Info link, so the inner timer is already pending whatever the
  // activation runs. The inner timer then answers the message box that the link opened.
  g_timeout_add(1500, +[](gpointer d) -> gboolean {
    auto* seen = static_cast<Seen*>(d);
    pqtest::Shot("-problems");
    g_timeout_add(800, +[](gpointer d) -> gboolean {
      auto* seen = static_cast<Seen*>(d);
      GList* windows = gtk_window_list_toplevels();
      for (GList* w = windows; w; w = w->next) {
        if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        seen->title = gtk_window_get_title(GTK_WINDOW(w->data));
        gchar* text = nullptr;
        g_object_get(w->data, "text", &text, nullptr);
        seen->text = text ? text : "";
        g_free(text);
        pqtest::Shot("-more-info");
        // The widget for response 1 is clicked when present; otherwise the box gets an OK
        // response. Either way the box closes.
        GtkWidget* open = gtk_dialog_get_widget_for_response(GTK_DIALOG(w->data), 1);
        if (open) gtk_button_clicked(GTK_BUTTON(open));
        else gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
      }
      g_list_free(windows);
      return G_SOURCE_REMOVE;
    }, seen);
    gboolean handled = FALSE;
    g_signal_emit_by_name(seen->dialog->MoreInfoLinks[1], "activate-link", "more-info", &handled);
    // Clicking OK on the Publishing dialog ends Run, and the test then checks what was seen.
    gtk_button_clicked(GTK_BUTTON(seen->dialog->OKbutton));
    return G_SOURCE_REMOVE;
  }, &seen);
  dialog.Run();
  EXPECT_FALSE(gtk_widget_get_visible(dialog.Dialog()));
  EXPECT_EQ(seen.title, "Website Not Set Up");
  EXPECT_EQ(seen.text, "Your website designer needs to set up a password to enable you to publish changes to your "
                       "website. Your website designer may wish to read \"Setting up publishing\" in "
                       "Pagequill's help for more information");
  EXPECT_EQ(helpOpened, pq::SettingUpHelpAddress());
  EXPECT_EQ(pq::SettingUpHelpAddress().find("/../"), std::string::npos);
  EXPECT_TRUE(fs::exists(pq::SettingUpHelpAddress().substr(7))) << "the help page is missing";
}

// A site script that is installed but set up wrongly: the notice says so, and its More Info
// gives the script's own words (or, for a server that sends the PHP source, the cause), never
// a missing password. The replies are those of the PHP script under Apache as hosting runs it.
TEST_F(EditPaneTest, ADesignersSetUpMistakeIsNamedInMoreInfo) {
  pqtest::ShotOnFailure shot;
  // The site script's real PHP source, served in the second case as an unexecuted reply.
  const std::string source = pqtest::ReadFile(std::string(PQ_SOURCE_DIR) + "/site-script/php/index.php");
  ASSERT_FALSE(source.empty());
  const struct {
    const char* name;
    std::string reply;
    const char* contentType;
    const char* says;  // in the More Info message
  } cases[] = {
      {"1-configuration-unreadable",
       "@@The site script is not set up: its configuration file /home/designer/pagequill-config.php exists, "
       "but PHP, running as user www-data, cannot read it (it belongs to user designer, group designer, mode "
       "0600). Let that user read it without letting everyone: chgrp www-data "
       "/home/designer/pagequill-config.php && chmod 640 /home/designer/pagequill-config.php (or ask your host "
       "how PHP reads your files; where PHP runs as your own user, chmod 600 is enough)@@",
       "text/html", "The site script says: The site script is not set up: its configuration file "
                    "/home/designer/pagequill-config.php exists, but PHP, running as user www-data, cannot read it"},
      {"2-php-not-enabled", source, "application/x-httpd-php",
       "The web server sent the site script's source code instead of running it: PHP is not enabled for the "
       "folder /pagequill/."},
      {"3-folder-not-writable",
       "@@The site script cannot write in the backup folder (backup_dir) /home/designer/pagequill-backups: "
       "Permission denied. PHP runs as user www-data; the folder belongs to user designer, group designer, mode "
       "0755. Let PHP write there: chgrp www-data /home/designer/pagequill-backups && chmod g+rwxs "
       "/home/designer/pagequill-backups (or ask your host how PHP is given write access to your files)@@",
       "text/html", "The site script says: The site script cannot write in the backup folder (backup_dir) "
                    "/home/designer/pagequill-backups: Permission denied. PHP runs as user www-data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server per case. Only /pagequill/ differs between cases: it answers with that case's
    // reply and content type.
    pqtest::CannedHttpServer site;
    site.Set("/index.htm", {200, "text/html", "<html><body><h1>Designer's site</h1><p>Opening hours.</p></body></html>"});
    site.Set("/pagequill/", {200, c.contentType, c.reply});
    ASSERT_TRUE(Load(site.url() + "/index.htm"));
    EXPECT_FALSE(window_->site.SiteReady);
    EXPECT_EQ(window_->site.Status, PageStatus::Editable) << "the script's source makes no page unsuitable";
    ASSERT_EQ(window_->problems.NumMessages, 1);
    EXPECT_EQ(window_->problems.Notices()[0].notice, ProblemNotice::NotSetUp);
    const auto text = window_->problems.Text(ProblemNotice::NotSetUp);
    EXPECT_EQ(text.text, "Website " + site.url().substr(7) +
                             " has a site script for publishing, but it is not working yet. You should speak to "
                             "your website designer.");
    EXPECT_EQ(window_->edit->Status().Icon(), pq::EditStatusIcon::Cross);

    pq::ProblemsDialog dialog(window_->problems, GTK_WINDOW(window_->Window()));
    struct Seen {
      pq::ProblemsDialog* dialog;
      std::string name, title, text;
    } seen{&dialog, c.name, "", ""};
    // The same pair of timers as above, but for the only More Info link, since one notice is
    // shown.
    g_timeout_add(1500, +[](gpointer d) -> gboolean {
      auto* seen = static_cast<Seen*>(d);
      pqtest::Shot("-" + seen->name + "-notice");
      g_timeout_add(800, +[](gpointer d) -> gboolean {
        auto* seen = static_cast<Seen*>(d);
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
          if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
          seen->title = gtk_window_get_title(GTK_WINDOW(w->data));
          gchar* text = nullptr;
          g_object_get(w->data, "text", &text, nullptr);
          seen->text = text ? text : "";
          g_free(text);
          pqtest::Shot("-" + seen->name + "-more-info");
          gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
        }
        g_list_free(windows);
        return G_SOURCE_REMOVE;
      }, seen);
      gboolean handled = FALSE;
      g_signal_emit_by_name(seen->dialog->MoreInfoLinks[0], "activate-link", "more-info", &handled);
      gtk_button_clicked(GTK_BUTTON(seen->dialog->OKbutton));
      return G_SOURCE_REMOVE;
    }, &seen);
    dialog.Run();
    EXPECT_EQ(seen.title, "Website Not Setup");
    // The message must contain the case's words and nothing about a missing password or the PHP
    // source.
    EXPECT_NE(seen.text.find(c.says), std::string::npos) << seen.text;
    EXPECT_EQ(seen.text.find("needs to set up a password"), std::string::npos) << seen.text;
    EXPECT_EQ(seen.text.find("<?php"), std::string::npos) << "the source itself is not shown";
  }
}

TEST_F(EditPaneTest, PublishCompleteOpensThePublishedPage) {
  pqtest::ShotOnFailure shot;
  const std::string url = site_->url() + "/about.htm";
  std::string opened;
  // The callback records the URL it is given and shows it in the browse pane, which the end of the
  // test waits for.
  pq::PublishCompleteFrm done(GTK_WINDOW(window_->Window()), url, {}, [&](const std::string& u) {
    opened = u;
    window_->browse->Control().Navigate(u);  // until a window of its own shows published pages
  });
  gchar* caption = nullptr;
  g_object_get(done.LabelURL, "label", &caption, nullptr);
  EXPECT_NE(std::string(caption ? caption : "").find(">" + url.substr(7) + "<"), std::string::npos) << caption;
  g_free(caption);
  const int before = window_->Count("NavigateComplete");
  // Fires while Run is running and activates the link as a user would; the dialog must then be
  // hidden and the callback called.
  g_timeout_add(1200, +[](gpointer d) -> gboolean {
    pqtest::Shot("-complete");
    gboolean handled = FALSE;
    g_signal_emit_by_name(static_cast<pq::PublishCompleteFrm*>(d)->LabelURL, "activate-link", "published", &handled);
    return G_SOURCE_REMOVE;
  }, &done);
  done.Run();
  EXPECT_EQ(opened, url);
  EXPECT_FALSE(gtk_widget_get_visible(done.Dialog()));
  // Waits for the navigation started by the callback, then checks that the browse pane shows the
  // published page.
  ASSERT_TRUE(pqtest::WaitFor([&] { return window_->Count("NavigateComplete") > before; }, 30000));
  EXPECT_EQ(window_->browse->Control().WebURL(), url);
}

TEST_F(EditPaneTest, FramesetFramesLoadTogetherAndFollowTheirFlags) {
  pqtest::ShotOnFailure shot;
  // The moments of each frame's copy in the edit view, in order, by frame (a frame's copy may
  // have been written while the browse pane loaded the page, under a name of its own).
  std::vector<std::string> moments;
  auto& view = EditView();
  // The view's handlers are wrapped so they still run, and restored after Load. The wrappers
  // capture moments by reference, so they must not stay installed beyond this test.
  auto navigated = view.NavigateComplete;
  auto completed = view.DocumentComplete;
  const auto isCopy = [](const std::string& url) {
    return url.find("frmpage") != std::string::npos || url.find("frmearly") != std::string::npos;
  };
  view.NavigateComplete = [&, navigated](const pq::FramePath& f, const std::string& url) {
    // Each moment is named like "start [1,0]", in the format that the expected strings below use.
    if (!f.empty() && isCopy(url)) moments.push_back("start " + pq::FramePathLiteral(f));
    navigated(f, url);
  };
  view.DocumentComplete = [&, completed](const pq::FramePath& f, const std::string& url) {
    if (!f.empty() && isCopy(url)) moments.push_back("done " + pq::FramePathLiteral(f));
    completed(f, url);
  };
  ASSERT_TRUE(Load(site_->url() + "/frames.htm"));
  view.NavigateComplete = navigated;
  view.DocumentComplete = completed;

  // frames.htm: menu and the inner frameset get their copies; the inner frameset's frames
  // (news and hours) get theirs once it has loaded. Each frame starts once and completes once.
  auto at = [&](const std::string& moment) {
    const auto it = std::find(moments.begin(), moments.end(), moment);
    EXPECT_EQ(std::count(moments.begin(), moments.end(), moment), 1) << moment << " " << ::testing::PrintToString(moments);
    return it - moments.begin();
  };
  // Eight moments: one start and one done for each of the four frames.
  EXPECT_EQ(moments.size(), 8u) << ::testing::PrintToString(moments);
  for (const char* frame : {"[0]", "[1]", "[1,0]", "[1,1]"})
    EXPECT_LT(at(std::string("start ") + frame), at(std::string("done ") + frame)) << ::testing::PrintToString(moments);
  // The inner frameset's frames may start only after frame [1] has completed.
  for (const char* inner : {"start [1,0]", "start [1,1]"})
    EXPECT_LT(at("done [1]"), at(inner)) << ::testing::PrintToString(moments);
  const auto& docs = Edit().Documents();
  ASSERT_EQ(docs.size(), 5u);
  // The documents are expected in the order top, [0], [1], [1,0], [1,1], each with its index as
  // its entry.
  const std::vector<pq::FramePath> paths = {{}, {0}, {1}, {1, 0}, {1, 1}};
  for (std::size_t i = 0; i < docs.size(); ++i) {
    EXPECT_EQ(docs[i].frame, paths[i]);
    EXPECT_EQ(docs[i].entry, static_cast<int>(i));
  }
  for (const pq::FramePath& f : {pq::FramePath{0}, pq::FramePath{1, 0}, pq::FramePath{1, 1}}) {
    auto location = view.FrameLocation(f);
    ASSERT_TRUE(location);
    EXPECT_TRUE(isCopy(*location)) << *location;
    auto span = view.ElementById(f, "ZZZEDIT1");
    ASSERT_TRUE(span) << pq::FramePathLiteral(f);
    EXPECT_TRUE(span->editable) << pq::FramePathLiteral(f);
  }
  EXPECT_EQ(window_->site.Status, PageStatus::Editable);
  // The frame files recorded for entries 1 to 4 must be gone from disk.
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(pq::FileExists(window_->frames[i].File)) << i;

  // The same frameset on a site where the hours frame says pqedit "n".
  pqtest::SiteServer closed;
  ASSERT_TRUE(closed.ok());
  const std::string hours = closed.root() + "/frame-hours.htm";
  std::string text = pqtest::ReadFile(hours);
  // Inserts the meta tag right after "<head>", six characters in, so that only the hours frame
  // turns editing off.
  const auto head = text.find("<head>");
  ASSERT_NE(head, std::string::npos);
  text.insert(head + 6, "<meta name=\"pqedit\" content=\"n\">");
  std::ofstream(hours, std::ios::binary | std::ios::trunc) << text;
  ASSERT_TRUE(Load(closed.url() + "/frames.htm"));
  // A frameset with one closed frame is Part: exclamation icon and the partial sentence in the
  // status bar.
  EXPECT_EQ(window_->site.Status, PageStatus::Part);
  EXPECT_EQ(window_->edit->Status().Icon(), pq::EditStatusIcon::Exclamation);
  EXPECT_EQ(window_->edit->Status().Text(), "Some parts of this page cannot be edited/published");
  ASSERT_EQ(Edit().Documents().size(), 5u);
  // Document 4 is frame [1,1], the hours frame: it is not activated, and its span stays
  // non-editable while frame [1,0] stays editable.
  EXPECT_FALSE(Edit().Documents()[4].activated);
  auto closedSpan = view.ElementById({1, 1}, "ZZZEDIT1");
  ASSERT_TRUE(closedSpan);
  EXPECT_FALSE(closedSpan->editable);
  auto openSpan = view.ElementById({1, 0}, "ZZZEDIT1");
  ASSERT_TRUE(openSpan);
  EXPECT_TRUE(openSpan->editable);
}

}  // namespace
