/*
 * Tests the main window's keyboard shortcuts. WindowCommandFor maps a key press and its Ctrl,
 * Shift and Alt flags to one command. WindowShortcutLines gives the lines the shortcuts window
 * shows. NextFocusRegion steps F6 focus through the regions a tab has. A last test reads the user
 * guide from the source tree and checks that every shortcut line's keys appear in it.
 */
#include "shell/window_shortcuts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace pq {
namespace {

using K = WindowKey;
using C = WindowCommand;

// Each press gives key, Ctrl, Shift and Alt in that order, as the failure message prints them. A
// command needs exactly its modifiers: Ctrl+Shift+P is Preview while Ctrl+P is kNone, and Alt+Left
// is Back while Ctrl+Alt+Left is kNone.
TEST(WindowShortcutsTest, KeysRunTheirCommandsWithExactlyTheirModifiers) {
  struct Case {
    KeyPress press;
    WindowCommand want;
  };
  const Case cases[] = {
      {{K::kL, true, false, false}, C::kAddressBox},
      {{K::kLeft, false, false, true}, C::kBack},
      {{K::kRight, false, false, true}, C::kForward},
      {{K::kHome, false, false, true}, C::kHome},
      {{K::kF5, false, false, false}, C::kRefresh},
      {{K::kR, true, false, false}, C::kRefresh},
      {{K::kPageUp, true, false, false}, C::kBrowseTab},
      {{K::kOne, true, false, false}, C::kBrowseTab},
      {{K::kPageDown, true, false, false}, C::kEditTab},
      {{K::kTwo, true, false, false}, C::kEditTab},
      {{K::kP, true, true, false}, C::kPreview},
      {{K::kS, true, false, false}, C::kPublish},
      {{K::kF1, false, false, false}, C::kHelp},
      {{K::kQuestion, true, true, false}, C::kShortcuts},
      {{K::kSlash, true, true, false}, C::kShortcuts},
      {{K::kF6, false, false, false}, C::kNextRegion},
      {{K::kF6, false, true, false}, C::kPreviousRegion},
      // The keys the page and the text boxes keep.
      {{K::kLeft, false, false, false}, C::kNone},
      {{K::kHome, false, false, false}, C::kNone},
      {{K::kHome, true, false, false}, C::kNone},
      {{K::kL, false, false, false}, C::kNone},
      {{K::kP, true, false, false}, C::kNone},      // printing is not ours
      {{K::kS, true, true, false}, C::kNone},
      {{K::kLeft, true, false, true}, C::kNone},    // Ctrl+Alt+Left switches workspaces
      {{K::kPageDown, false, false, false}, C::kNone},
      {{K::kSlash, true, false, false}, C::kNone},
      {{K::kOther, true, false, false}, C::kNone},
  };
  // The key is streamed as its integer value so that a failing case can be told apart from the
  // others.
  for (const Case& c : cases)
    EXPECT_EQ(WindowCommandFor(c.press), c.want)
        << "key " << static_cast<int>(c.press.key) << " ctrl " << c.press.ctrl << " shift "
        << c.press.shift << " alt " << c.press.alt;
}

// Lines whose command is kNone may repeat. For any other command, insert returns false on a second
// line with that command, and the failure names that line's keys. kPreviousRegion is not among the
// commands that must have a line.
TEST(WindowShortcutsTest, EveryCommandIsListedOnceAndEveryLineSaysSomething) {
  std::set<WindowCommand> listed;
  for (const ShortcutLine& line : WindowShortcutLines()) {
    EXPECT_FALSE(line.keys.empty());
    EXPECT_FALSE(line.what.empty());
    if (line.command != C::kNone) {
      EXPECT_TRUE(listed.insert(line.command).second) << line.keys;
    }
  }
  for (C c : {C::kAddressBox, C::kBack, C::kForward, C::kHome, C::kRefresh, C::kBrowseTab,
              C::kEditTab, C::kPreview, C::kPublish, C::kHelp, C::kShortcuts, C::kNextRegion})
    EXPECT_TRUE(listed.count(c)) << static_cast<int>(c);
}

// The third argument steps backwards, as Shift+F6 does. On the Browse tab, forward runs address
// box, toolbar, page and round again; backwards runs the reverse.
TEST(WindowShortcutsTest, F6CyclesThroughTheRegionsTheTabShows) {
  using R = FocusRegion;
  const TabHeader browse = TabHeader::ImgBrowse, edit = TabHeader::ImgEdit;
  EXPECT_EQ(NextFocusRegion(R::kAddressBox, browse, false), R::kToolbar);
  EXPECT_EQ(NextFocusRegion(R::kToolbar, browse, false), R::kPage);
  EXPECT_EQ(NextFocusRegion(R::kPage, browse, false), R::kAddressBox);
  EXPECT_EQ(NextFocusRegion(R::kAddressBox, browse, true), R::kPage);
  EXPECT_EQ(NextFocusRegion(R::kPage, browse, true), R::kToolbar);
  EXPECT_EQ(NextFocusRegion(R::kToolbar, browse, true), R::kAddressBox);
  // No address box on the Edit tab.
  EXPECT_EQ(NextFocusRegion(R::kPage, edit, false), R::kToolbar);
  EXPECT_EQ(NextFocusRegion(R::kToolbar, edit, false), R::kPage);
  EXPECT_EQ(NextFocusRegion(R::kToolbar, edit, true), R::kPage);
  // A start region the tab lacks is still accepted: from the address box on Edit, forward lands on
  // the toolbar.
  EXPECT_EQ(NextFocusRegion(R::kAddressBox, edit, false), R::kToolbar);
}

}  // namespace
}  // namespace pq

namespace pq {
namespace {

// The user guide's list of keys names every key the shortcuts window shows.
TEST(WindowShortcutsTest, TheUserGuideListsEveryShortcut) {
  std::ifstream in(std::string(PQ_SOURCE_DIR) + "/data/help/website/using.htm");
  ASSERT_TRUE(in) << "the user guide is missing";
  // The whole guide is read into one string; the extra parentheses keep the declaration from being
  // parsed as a function.
  const std::string guide((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each line's keys must appear verbatim between kbd tags, so any difference in spacing or letter
  // case in the guide fails the test.
  for (const ShortcutLine& line : WindowShortcutLines())
    EXPECT_NE(guide.find("<kbd>" + std::string(line.keys) + "</kbd>"), std::string::npos)
        << line.keys << " is not in the guide's list of keys";
}

}  // namespace
}  // namespace pq
