/*
 * Maps key presses to window commands through a fixed table that needs the modifiers to match
 * exactly, supplies the lines the shortcuts list shows, and works out where F6 and Shift+F6 move
 * the focus. All three are pure functions over constant data: a caller turns a toolkit key event
 * into a KeyPress, asks WindowCommandFor for the command, and shows WindowShortcutLines where the
 * keys are listed.
 */
#include "shell/window_shortcuts.h"

#include <array>

namespace pq {

namespace {

// One row of the key table: the key, the exact Ctrl, Shift and Alt state it needs, and the command
// it gives.
struct Binding {
  WindowKey key;
  bool ctrl, shift, alt;
  WindowCommand command;
};

// Modifiers must match exactly, so that Ctrl+Alt+Left (a workspace switch) or Ctrl+Shift+S is
// never taken for a command.
constexpr std::array kBindings{
    Binding{WindowKey::kL, true, false, false, WindowCommand::kAddressBox},
    Binding{WindowKey::kLeft, false, false, true, WindowCommand::kBack},
    Binding{WindowKey::kRight, false, false, true, WindowCommand::kForward},
    Binding{WindowKey::kHome, false, false, true, WindowCommand::kHome},
    Binding{WindowKey::kF5, false, false, false, WindowCommand::kRefresh},
    Binding{WindowKey::kR, true, false, false, WindowCommand::kRefresh},
    Binding{WindowKey::kPageUp, true, false, false, WindowCommand::kBrowseTab},
    Binding{WindowKey::kOne, true, false, false, WindowCommand::kBrowseTab},
    Binding{WindowKey::kPageDown, true, false, false, WindowCommand::kEditTab},
    Binding{WindowKey::kTwo, true, false, false, WindowCommand::kEditTab},
    Binding{WindowKey::kP, true, true, false, WindowCommand::kPreview},
    Binding{WindowKey::kS, true, false, false, WindowCommand::kPublish},
    Binding{WindowKey::kF1, false, false, false, WindowCommand::kHelp},
    // "?" is Shift+/ on most layouts; either way it counts.
    Binding{WindowKey::kQuestion, true, true, false, WindowCommand::kShortcuts},
    Binding{WindowKey::kQuestion, true, false, false, WindowCommand::kShortcuts},
    Binding{WindowKey::kSlash, true, true, false, WindowCommand::kShortcuts},
    Binding{WindowKey::kF6, false, false, false, WindowCommand::kNextRegion},
    Binding{WindowKey::kF6, false, true, false, WindowCommand::kPreviousRegion},
};

// Shown in this order. The kNone rows only describe keys that controls and dialogs handle
// themselves, since no binding gives kNone.
constexpr std::array kLines{
    ShortcutLine{WindowCommand::kAddressBox, "Ctrl+L", "Go to the address box"},
    ShortcutLine{WindowCommand::kBack, "Alt+Left", "Back"},
    ShortcutLine{WindowCommand::kForward, "Alt+Right", "Forward"},
    ShortcutLine{WindowCommand::kHome, "Alt+Home", "Home page"},
    ShortcutLine{WindowCommand::kRefresh, "F5 or Ctrl+R", "Refresh the page"},
    ShortcutLine{WindowCommand::kBrowseTab, "Ctrl+Page Up or Ctrl+1", "Browse tab"},
    ShortcutLine{WindowCommand::kEditTab, "Ctrl+Page Down or Ctrl+2", "Edit tab"},
    ShortcutLine{WindowCommand::kPreview, "Ctrl+Shift+P", "Preview the edited page"},
    ShortcutLine{WindowCommand::kPublish, "Ctrl+S", "Publish the edited page"},
    ShortcutLine{WindowCommand::kNextRegion, "F6 or Shift+F6",
                 "Move between the address box, the toolbar and the page"},
    ShortcutLine{WindowCommand::kHelp, "F1", "Help"},
    ShortcutLine{WindowCommand::kShortcuts, "Ctrl+?", "This list of keys"},
    ShortcutLine{WindowCommand::kNone, "Esc", "Close a dialog, the preview or this list"},
    ShortcutLine{WindowCommand::kNone, "Ctrl+W", "Close the preview or the help"},
    ShortcutLine{WindowCommand::kNone, "Tab or Shift+Tab", "Next or previous control"},
    ShortcutLine{WindowCommand::kNone, "Space or Enter", "Press the control that has the focus"},
};

}  // namespace

// Scans the table in order and returns the first row whose key and all three modifiers are equal.
// For example, Ctrl+Shift+S matches no row, because the kS row wants Shift off, so the result is
// kNone.
WindowCommand WindowCommandFor(const KeyPress& press) {
  for (const Binding& b : kBindings)
    if (b.key == press.key && b.ctrl == press.ctrl && b.shift == press.shift && b.alt == press.alt)
      return b.command;
  return WindowCommand::kNone;
}

// A view over the constant table, valid for the whole run.
std::span<const ShortcutLine> WindowShortcutLines() { return kLines; }

FocusRegion NextFocusRegion(FocusRegion current, TabHeader tab, bool backwards) {
  // Forward and backward are the same here, because only two regions take turns. The address box
  // and the page both go to the toolbar, and the toolbar goes to the page.
  if (tab == TabHeader::ImgEdit) {
    // The Edit tab has no address box: toolbar and page take turns.
    return current == FocusRegion::kToolbar ? FocusRegion::kPage : FocusRegion::kToolbar;
  }
  constexpr FocusRegion kOrder[] = {FocusRegion::kAddressBox, FocusRegion::kToolbar,
                                    FocusRegion::kPage};
  // Depends on FocusRegion's order (address box 0, toolbar 1, page 2) being the same as kOrder's.
  const int i = static_cast<int>(current);
  // Adding 2 steps back by one, modulo 3. Shift+F6 from the address box gives (0+2)%3 = 2, the
  // page, and F6 from the page gives (2+1)%3 = 0, the address box.
  return kOrder[(i + (backwards ? 2 : 1)) % 3];
}

}  // namespace pq
