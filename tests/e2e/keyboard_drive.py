"""Drives Pagequill by keys alone (xdotool) and reads, through the accessibility tree (AT-SPI),
which control has the focus after each step, as a screen reader would hear it.

Run inside dbus-run-session with Debian's python3-pyatspi, under an X display with a window
manager:
    dbus-run-session -- /usr/bin/python3 keyboard_drive.py PAGEQUILL_BINARY PASSWORD
Pagequill's environment (DISPLAY, TEMP, PAGEQUILL_HOME, ...) is inherited. Prints the focus
trace, one line per step, and exits 0 when every check passed.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

failures = []
focused = {"acc": None}
# What the program calls its two web views.
PAGES = ("Web page", "Page being edited")


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def pump(seconds):
    end = time.time() + seconds
    context = GLib.MainContext.default()
    while time.time() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def wait(condition, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        try:
            value = condition()
        except Exception:  # the tree changes under us while the program works
            value = None
        if value:
            return value
        pump(0.1)
    return None


def on_focus(event):
    if event.detail1:
        focused["acc"] = event.source


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def find(root, role, name):
    return pyatspi.findDescendant(
        root, lambda a: a is not None and a.getRole() == role and a.name == name)


def has(acc, state):
    return acc is not None and acc.getState().contains(state)


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), check=False)
    pump(0.3)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=False)
    pump(0.3)


def focus_now():
    acc = focused["acc"]
    try:
        # A page's view hands its focus on to the document inside it, which keeps it.
        if acc is None or not (has(acc, pyatspi.STATE_FOCUSED) or acc.name in PAGES):
            return None
    except Exception:
        return None
    return acc


def describe(acc):
    if acc is None:
        return "(nothing)"
    try:
        return "%s %r" % (acc.getRoleName(), acc.name)
    except Exception:
        return "(gone)"


def in_page(acc):
    """Whether the focus is on a web page (the browse or the edit pane) or inside it."""
    node, steps = acc, 0
    while node is not None and steps < 40:
        try:
            if node.getRole() in (pyatspi.ROLE_DOCUMENT_WEB, pyatspi.ROLE_DOCUMENT_FRAME):
                return True
            if node.name in PAGES:
                return True
            node = node.parent
        except Exception:
            return False
        steps += 1
    return False


def expect_focus(step, role=None, name=None, page=False, seconds=15):
    """Waits until the focused control is the one named; prints the step and what has it."""
    def matches():
        acc = focus_now()
        if acc is None:
            return None
        if page:
            return acc if in_page(acc) else None
        if role is not None and acc.getRole() != role:
            return None
        return acc if name is None or acc.name == name else None
    acc = wait(matches, seconds)
    print("     focus after %-34s %s" % (step + ":", describe(acc if acc else focus_now())),
          flush=True)
    check(acc is not None, "%s: focus on %s" % (step, "the page" if page else repr(name) if name else "a control"))
    return acc


def unnamed_focusable(root):
    """The focusable controls on show with no name, outside the pages' own documents."""
    found = []

    def walk(node, depth):
        if node is None or depth > 40:
            return
        try:
            role = node.getRole()
            if role in (pyatspi.ROLE_DOCUMENT_WEB, pyatspi.ROLE_DOCUMENT_FRAME):
                return
            st = node.getState()
            if not st.contains(pyatspi.STATE_SHOWING):
                return
            if st.contains(pyatspi.STATE_FOCUSABLE) and not node.name:
                found.append(node.getRoleName())
            for child in node:
                walk(child, depth + 1)
        except Exception:
            return
    walk(root, 0)
    return found


def extents(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def main_window_id():
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Pagequill$"], capture_output=True,
                       text=True, check=False)
    ids = r.stdout.split()
    return ids[0] if ids else None


def controls_outside(frame):
    """The controls on show that are not whole inside the window, with their boxes."""
    fx, fy, fw, fh = extents(frame)
    outside = []

    def walk(node, depth):
        if node is None or depth > 40:
            return
        try:
            role = node.getRole()
            if role in (pyatspi.ROLE_DOCUMENT_WEB, pyatspi.ROLE_DOCUMENT_FRAME):
                return
            if not node.getState().contains(pyatspi.STATE_SHOWING):
                return
            if role in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_TEXT,
                        pyatspi.ROLE_ENTRY, pyatspi.ROLE_LABEL):
                x, y, w, h = extents(node)
                if w <= 0 or h <= 0 or x < fx or y < fy or x + w > fx + fw or y + h > fy + fh:
                    outside.append("%s %r at %d,%d %dx%d" % (node.getRoleName(), node.name,
                                                            x - fx, y - fy, w, h))
            for child in node:
                walk(child, depth + 1)
        except Exception:
            return
    walk(frame, 0)
    return outside


def check_sizes(app, tab, names):
    """Resizes the window to the smallest size (asking for less) and a few above it; every
    control is on show and whole inside the window at each."""
    frame = find(app, pyatspi.ROLE_FRAME, "Pagequill")
    window = main_window_id()
    if frame is None or window is None:
        check(False, "the main window is found for resizing")
        return
    for width, height in [(600, 300), (720, 385), (800, 450), (1000, 600)]:
        subprocess.run(["xdotool", "windowsize", window, str(width), str(height)], check=False)
        subprocess.run(["xdotool", "windowmove", window, "0", "0"], check=False)
        want = (max(width, 720), max(height, 385))
        got = wait(lambda: (lambda e: e if (e[2], e[3]) == want else None)(extents(frame)), 10)
        pump(0.5)
        check(got is not None, "%s tab asked for %dx%d: the window is %dx%d"
              % (tab, width, height, want[0], want[1]))
        outside = controls_outside(frame)
        check(not outside, "%s tab at %dx%d: every control whole inside the window %s"
              % (tab, want[0], want[1], outside))
        for name in names:
            acc = pyatspi.findDescendant(frame, lambda a: a is not None and a.name == name)
            if name in PAGES:  # the web view's own states say little: its box must be there
                fx, fy, fw, fh = extents(frame)
                x, y, w, h = extents(acc) if acc is not None else (0, 0, 0, 0)
                ok = w > 100 and h > 100 and x >= fx and y >= fy and x + w <= fx + fw \
                    and y + h <= fy + fh
            else:
                ok = acc is not None and has(acc, pyatspi.STATE_SHOWING)
            check(ok, "%s tab at %dx%d: %s on show" % (tab, want[0], want[1], name))


def check_corner_resize(frame):
    """The bottom-right corner resizes the window by the mouse after the sizes above."""
    x, y, w, h = extents(frame)
    start = (x + w - 3, y + h - 3)
    subprocess.run(["xdotool", "mousemove", str(start[0]), str(start[1]), "mousedown", "1"],
                   check=False)
    pump(0.3)
    for step in range(1, 6):
        subprocess.run(["xdotool", "mousemove", str(start[0] + 20 * step),
                        str(start[1] + 10 * step)], check=False)
        pump(0.1)
    subprocess.run(["xdotool", "mouseup", "1"], check=False)
    grown = wait(lambda: (lambda e: e if e[2] >= w + 60 and e[3] >= h + 30 else None)(
        extents(frame)), 10)
    check(grown is not None, "dragging the bottom-right corner resizes the window (%dx%d -> %r)"
          % (w, h, extents(frame)[2:]))


def preview_showing(app):
    return pyatspi.findDescendant(
        app, lambda a: a is not None and a.getRole() == pyatspi.ROLE_FRAME
        and "Pagequill Preview" in (a.name or "") and has(a, pyatspi.STATE_SHOWING))


def main():
    program_path, password = sys.argv[1], sys.argv[2]
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    program = subprocess.Popen([program_path])
    app = wait(lambda: application("pagequill"), 60)
    check(app is not None, "pagequill is in the accessibility tree")
    if app is None:
        program.kill()
        return 1
    edit = wait(lambda: (lambda t: t if has(t, pyatspi.STATE_SENSITIVE) else None)(
        find(app, pyatspi.ROLE_PAGE_TAB, "Edit")), 60)
    check(edit is not None, "the home page is ready for editing")
    browse = find(app, pyatspi.ROLE_PAGE_TAB, "Browse")
    address = find(app, pyatspi.ROLE_TEXT, "Address") or find(app, pyatspi.ROLE_ENTRY, "Address")
    if edit is None or browse is None or address is None:
        program.kill()
        return 1
    # Keys go to the window the window manager has made active: the main window's surface.
    pump(1)
    main_window = find(app, pyatspi.ROLE_FRAME, "Pagequill")
    unnamed = unnamed_focusable(main_window) if main_window is not None else ["(no main window)"]
    check(not unnamed, "every focusable control of the main window has a name (unnamed: %r)"
          % unnamed)

    # Small windows: every control whole and on show at the smallest size and above it.
    check_sizes(app, "Browse", ["Back", "Forward", "Home", "Refresh", "Go", "Address",
                                "Address history", "Help", "Close", "Web page"])

    key("ctrl+l")
    expect_focus("Ctrl+L", pyatspi.ROLE_TEXT, "Address")
    home = address.queryText().getText(0, -1)
    about = home.rsplit("/", 1)[0] + "/about.htm"
    type_text(about)
    key("Return")
    check(wait(lambda: address.queryText().getText(0, -1) == about) is not None,
          "Enter opens the typed address")
    check(wait(lambda: has(find(app, pyatspi.ROLE_PAGE_TAB, "Edit"), pyatspi.STATE_SENSITIVE), 40)
          is not None, "the page is ready for editing")
    expect_focus("Enter in the address box", page=True)

    # Tab order: back from the address box through the toolbar, and forward again.
    key("ctrl+l")
    expect_focus("Ctrl+L again", pyatspi.ROLE_TEXT, "Address")
    for name in ["Go", "Refresh", "Home", "Back"]:
        key("shift+Tab")
        expect_focus("Shift+Tab", pyatspi.ROLE_PUSH_BUTTON, name)
    for name in ["Home", "Refresh", "Go"]:
        key("Tab")
        expect_focus("Tab", pyatspi.ROLE_PUSH_BUTTON, name)
    key("Tab")
    expect_focus("Tab", pyatspi.ROLE_TEXT, "Address")
    key("Tab")
    expect_focus("Tab", pyatspi.ROLE_PUSH_BUTTON, "Address history")
    # F6: address box, toolbar, page, address box.
    key("F6")
    expect_focus("F6 from the address box", pyatspi.ROLE_PUSH_BUTTON, "Back")
    key("F6")
    expect_focus("F6 from the toolbar", page=True)
    key("F6")
    expect_focus("F6 from the page", pyatspi.ROLE_TEXT, "Address")
    # Space presses the focused button: Back returns home.
    key("shift+F6")
    key("shift+F6")
    expect_focus("Shift+F6 twice", pyatspi.ROLE_PUSH_BUTTON, "Back")
    key("space")
    check(wait(lambda: address.queryText().getText(0, -1) == home) is not None,
          "Space on Back returns home")
    check(wait(lambda: has(find(app, pyatspi.ROLE_PAGE_TAB, "Edit"), pyatspi.STATE_SENSITIVE), 40)
          is not None, "home is ready for editing again")
    key("alt+Right")
    check(wait(lambda: address.queryText().getText(0, -1) == about) is not None,
          "Alt+Right goes forward")
    check(wait(lambda: has(find(app, pyatspi.ROLE_PAGE_TAB, "Edit"), pyatspi.STATE_SENSITIVE), 40)
          is not None, "the page is ready for editing again")

    # Edit: Ctrl+Page Down, the layout notice's OK with Enter, the caret in the page.
    key("ctrl+Next")
    notice = wait(lambda: find(app, pyatspi.ROLE_DIALOG, "Layout may differ"))
    check(notice is not None, "the layout notice opens")
    expect_focus("Ctrl+Page Down", pyatspi.ROLE_PUSH_BUTTON, "OK")
    key("Return")
    check(wait(lambda: has(find(app, pyatspi.ROLE_PAGE_TAB, "Edit"), pyatspi.STATE_SELECTED))
          is not None, "the Edit tab is selected")
    expect_focus("Enter on OK", page=True)

    check_sizes(app, "Edit", ["Cut", "Copy", "Paste", "Bold", "Italic", "Underline", "Undo",
                              "Redo", "Preview", "Publish", "Earlier versions\u2026",
                              "Page being edited", "Help", "Close"])
    check_corner_resize(find(app, pyatspi.ROLE_FRAME, "Pagequill"))
    pump(1)
    key("F6")
    key("F6")
    expect_focus("F6 twice", page=True)

    # Type, select the word typed, and make it bold from the toolbar by keys.
    type_text(" Keyboard")
    key("ctrl+shift+Left")
    key("F6")
    acc = expect_focus("F6 from the page", pyatspi.ROLE_PUSH_BUTTON)
    for _ in range(8):
        if acc is not None and acc.name == "Bold":
            break
        key("Tab")
        acc = expect_focus("Tab", pyatspi.ROLE_PUSH_BUTTON)
    check(acc is not None and acc.name == "Bold", "Tab reaches Bold")
    key("space")
    expect_focus("Space on Bold", page=True)
    check(wait(lambda: has(find(app, pyatspi.ROLE_PUSH_BUTTON, "Undo"), pyatspi.STATE_SENSITIVE))
          is not None, "Undo is enabled after typing and Bold")

    # Preview: Ctrl+Shift+P opens it in front; Esc closes it.
    key("ctrl+shift+p")
    preview = wait(lambda: (lambda p: p if has(p, pyatspi.STATE_ACTIVE) else None)(
        preview_showing(app)), 40)
    check(preview is not None, "Ctrl+Shift+P opens the preview, active")
    key("Escape")
    check(wait(lambda: preview_showing(app) is None) is not None, "Esc closes the preview")
    expect_focus("Esc in the preview", page=True)

    # Publish: Ctrl+S, the password, Enter; the complete dialog closes with Enter.
    key("ctrl+s")
    expect_focus("Ctrl+S", pyatspi.ROLE_PASSWORD_TEXT, "Password", seconds=40)
    type_text(password)
    key("Return")
    complete = wait(lambda: find(app, pyatspi.ROLE_DIALOG, "Publishing Complete"), 60)
    check(complete is not None, "the publication completes")
    expect_focus("Enter in the password box", pyatspi.ROLE_PUSH_BUTTON, "OK")
    key("Return")
    check(wait(lambda: find(app, pyatspi.ROLE_DIALOG, "Publishing Complete") is None
               or not has(complete, pyatspi.STATE_SHOWING)) is not None,
          "Enter closes the complete dialog")

    # Browse: Ctrl+Page Up; the page has the focus.
    key("ctrl+Prior")
    check(wait(lambda: has(find(app, pyatspi.ROLE_PAGE_TAB, "Browse"), pyatspi.STATE_SELECTED))
          is not None, "Ctrl+Page Up selects the Browse tab")
    expect_focus("Ctrl+Page Up", page=True)

    # Help with F1, closed with Ctrl+W; the list of keys with Ctrl+?, closed with Esc.
    key("F1")
    help_window = wait(lambda: find(app, pyatspi.ROLE_FRAME, "Pagequill Help"))
    check(help_window is not None and wait(lambda: has(help_window, pyatspi.STATE_ACTIVE)),
          "F1 opens the help in front")
    key("ctrl+w")
    check(wait(lambda: not has(help_window, pyatspi.STATE_SHOWING)) is not None,
          "Ctrl+W closes the help")
    key("ctrl+question")
    keys = wait(lambda: find(app, pyatspi.ROLE_FRAME, "Keyboard Shortcuts"))
    check(keys is not None and wait(lambda: has(keys, pyatspi.STATE_ACTIVE)),
          "Ctrl+? opens the list of keys")
    key("Escape")
    check(wait(lambda: not has(keys, pyatspi.STATE_SHOWING)) is not None, "Esc closes it")

    # The title bar's buttons are on the Tab order too: Shift+Tab from the address box goes back
    # through the toolbar and the tabs to them, Tab forward again.
    key("ctrl+l")
    expect_focus("Ctrl+L", pyatspi.ROLE_TEXT, "Address")
    names = []
    for _ in range(12):
        key("shift+Tab")
        acc = focus_now()
        names.append(acc.name if acc is not None else "")
        if acc is not None and acc.name == "Help":
            break
    print("     Shift+Tab from the address box: " + " > ".join(names), flush=True)
    maximise = "Restore" if "Restore" in names else "Maximise"
    check(names[-6:] == ["Edit", "Browse", "Close", maximise, "Minimise", "Help"],
          "Shift+Tab goes through the tabs to Close, %s, Minimise and Help" % maximise)
    for name in ["Minimise", maximise, "Close"]:
        key("Tab")
        expect_focus("Tab", pyatspi.ROLE_PUSH_BUTTON, name)
    key("space")
    try:
        code = program.wait(20)
    except subprocess.TimeoutExpired:
        program.kill()
        code = None
    check(code == 0, "Space on Close ends the program (status %r)" % code)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
