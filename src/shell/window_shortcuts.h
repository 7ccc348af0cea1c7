#pragma once
#include <span>
#include <string_view>

#include "shell/tab_headers.h"

namespace pq {

// The main window's own keys, apart from the edit pane's editing keys (editor/shortcuts.h).
enum class WindowCommand {
  kNone,
  kAddressBox,      // Ctrl+L
  kBack,            // Alt+Left
  kForward,         // Alt+Right
  kHome,            // Alt+Home
  kRefresh,         // F5, Ctrl+R
  kBrowseTab,       // Ctrl+Page Up, Ctrl+1
  kEditTab,         // Ctrl+Page Down, Ctrl+2
  kPreview,         // Ctrl+Shift+P
  kPublish,         // Ctrl+S
  kHelp,            // F1
  kShortcuts,       // Ctrl+?
  kNextRegion,      // F6
  kPreviousRegion,  // Shift+F6
};

// The keys the window tells apart, whatever the toolkit calls them.
enum class WindowKey {
  kOther, kL, kR, kS, kP, kOne, kTwo, kQuestion, kSlash, kLeft, kRight, kHome,
  kPageUp, kPageDown, kF1, kF5, kF6
};

struct KeyPress {
  WindowKey key = WindowKey::kOther;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

// The command of a key pressed anywhere in the main window; kNone lets the key through to the
// control that has the focus.
WindowCommand WindowCommandFor(const KeyPress& press);

// One line of the shortcuts window and of the help's list.
struct ShortcutLine {
  WindowCommand command;
  std::string_view keys;  // as shown: "Ctrl+L", "F5 or Ctrl+R"
  std::string_view what;
};
std::span<const ShortcutLine> WindowShortcutLines();

// The three parts F6 moves between, in order. The address box shows only on the Browse tab.
enum class FocusRegion { kAddressBox, kToolbar, kPage };

// Where F6 (or Shift+F6 when `backwards`) goes from `current` on `tab`; a current region that
// the tab does not show counts as the page.
FocusRegion NextFocusRegion(FocusRegion current, TabHeader tab, bool backwards);

}  // namespace pq
