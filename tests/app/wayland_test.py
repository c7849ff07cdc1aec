#!/usr/bin/python3
"""The window program on Wayland desktops, under Debian's weston.

Usage: wayland_test.py PROGRAM CASE
  xwayland  an X server (Xvfb with openbox) beside a Wayland compositor (weston, headless), as
            a Wayland session with XWayland offers: with no platform chosen the window runs on
            X11 and opens at its stored bounds exactly; with QT_QPA_PLATFORM=wayland it runs on
            Wayland, as chosen
  wayland   Wayland alone (no DISPLAY): the window is a Wayland client whose size, decorations
            included, is the stored one (weston, headless); "位置保存(&P)" saves the size and
            keeps the stored Top and Left, and "終了(&E)" ends the program with exit code 0
            (weston as a window on Xvfb, which passes the keys typed into it on)

Exit code 77 (skipped) where weston or Qt's Wayland platform is missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import desktop  # noqa: E402
from desktop import Desktop, Weston, fail, wait_for  # noqa: E402

TITLE = "Quillarno"
GEOMETRY = re.compile(r"set_window_geometry\((-?\d+), (-?\d+), (\d+), (\d+)\)")


def read(path):
    with open(path, errors="replace") as f:
        return f.read()


def wayland_client(program, folder, env, log):
    """The program started as a Wayland client that logs its protocol messages (WAYLAND_DEBUG)
    into `log`. Under LeakSanitizer the stacks of what is left at the end are unwound in full, so
    that the leaks of the system's Wayland libraries (tests/support/lsan.supp) are told apart
    from the program's."""
    env = dict(env, WAYLAND_DEBUG="client")
    if "LSAN_OPTIONS" in env:
        env["LSAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
    with open(log, "w") as out:
        return subprocess.Popen([program], cwd=folder, env=env, stdout=out,
                                stderr=subprocess.STDOUT)


def shown_as_wayland_toplevel(log):
    return 'set_title("%s")' % TITLE in read(log) and "wl_buffer" in read(log)


def settled_geometry(log, timeout=30, quiet=1.0):
    """The last window geometry the client told the compositor, once it has not changed for
    `quiet` seconds."""
    last, since = None, time.monotonic()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = GEOMETRY.findall(read(log))
        now = tuple(map(int, found[-1])) if found else None
        if now != last:
            last, since = now, time.monotonic()
        elif now is not None and time.monotonic() - since >= quiet:
            return now
        time.sleep(0.05)
    raise AssertionError("no settled window geometry: %r" % (last,))


def stop(app):
    if app.poll() is None:
        app.terminate()
        try:
            app.wait(timeout=10)
        except subprocess.TimeoutExpired:
            app.kill()
            app.wait()


def case_xwayland(program):
    with Desktop(wm="openbox") as desk, Weston() as weston:
        folder = tempfile.mkdtemp(prefix="quillarno-xwayland-")
        try:
            copy = desktop.program_copy(program, folder)
            stored = (100, 100, 355, 357)  # Top, Left, Width, Height
            desktop.write_settings(folder, copy,
                                   "[Position]\nTop=%d\nLeft=%d\nWidth=%d\nHeight=%d\n" % stored)
            both = dict(desk.env, WAYLAND_DISPLAY=weston.socket, XDG_RUNTIME_DIR=weston.runtime)
            app = desk.start([copy], cwd=folder, env=both)
            window = desk.find(TITLE, transient=False)
            frame = desk.settled_frame(window, quiet=1.0)
            print("DISPLAY and WAYLAND_DISPLAY: an X11 window, frame %r" % (frame,))
            if frame != (100, 100, 455, 457):
                fail("the frame is %r, not the stored bounds" % (frame,))
            desk.close(window)
            if app.wait(timeout=120) != 0:
                fail("exit code %d" % app.returncode)

            # The user's choice of platform stands.
            log = os.path.join(folder, "wayland.log")
            app = wayland_client(copy, folder, dict(both, QT_QPA_PLATFORM="wayland"), log)
            try:
                wait_for("a Wayland window", lambda: shown_as_wayland_toplevel(log), 60)
                time.sleep(0.5)
                on_x = [w for w in desk.clients() if desk.title(w) == TITLE]
                print("QT_QPA_PLATFORM=wayland: a Wayland window; X11 windows titled %r: %d"
                      % (TITLE, len(on_x)))
                if on_x:
                    fail("QT_QPA_PLATFORM=wayland gave an X11 window")
            finally:
                stop(app)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


def count(log, pattern):
    return len(re.findall(pattern, read(log)))


def open_menu(desk, window, log, key, timeout=30):
    """Opens the menu of `key` with Alt held, as weston grants a menu only while the key that
    asked for it is held: the keys stay down until the program's menu is granted or refused
    (its popup configured, or done). True when granted."""
    from Xlib import X
    from Xlib.ext import xtest
    granted, refused = count(log, r"xdg_popup@\d+\.configure\("), count(log, r"popup_done")
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    codes = [desk.x.keysym_to_keycode(desk.keysym(name)) for name in ("alt", key)]
    for code in codes:
        xtest.fake_input(desk.x, X.KeyPress, code)
    desk.x.sync()
    try:
        answer = wait_for("the menu's popup",
                          lambda: (count(log, r"xdg_popup@\d+\.configure\(") > granted and "yes")
                          or (count(log, r"popup_done") > refused and "no"), timeout)
    except AssertionError:
        answer = "no"
    for code in reversed(codes):
        xtest.fake_input(desk.x, X.KeyRelease, code)
    desk.x.sync()
    return answer == "yes"


def choose(desk, window, log, menu_key, item_key, done, timeout=60):
    """Chooses a menu item by its access keys until done() holds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if open_menu(desk, window, log, menu_key):
            desk.keys(window, item_key)
            try:
                return wait_for("the menu item's effect", done, 10)
            except AssertionError:
                pass
        desk.keys(window, "escape")
    fail("the menu item %s/%s had no effect" % (menu_key, item_key))


def case_wayland(program):
    folder = tempfile.mkdtemp(prefix="quillarno-wayland-")
    try:
        copy = desktop.program_copy(program, folder)
        settings = "[Position]\nTop=100\nLeft=120\nWidth=400\nHeight=380\n"
        desktop.write_settings(folder, copy, settings)
        with Weston() as weston:
            log = os.path.join(folder, "headless.log")
            app = wayland_client(copy, folder, weston.env, log)
            try:
                wait_for("a Wayland window", lambda: shown_as_wayland_toplevel(log), 60)
                geometry = settled_geometry(log)
                print("Wayland alone: the window's geometry %r" % (geometry,))
                if geometry[2:] != (400, 380):
                    fail("the window is %dx%d, not the stored 400x380" % geometry[2:])
                if app.poll() is not None:
                    fail("the program ended with exit code %d" % app.returncode)
            finally:
                stop(app)

        # Keys typed into weston's window on an X display reach the program.
        with Desktop(wm=None) as desk, Weston(desk, backend="x11") as weston:
            screen = weston.x_window()
            log = os.path.join(folder, "keys.log")
            app = wayland_client(copy, folder, weston.env, log)
            try:
                wait_for("a Wayland window", lambda: shown_as_wayland_toplevel(log), 60)
                settled_geometry(log)
                before = desktop.settings_stamp(folder, copy)
                # "ｳｨﾝﾄﾞｳ(&W)" → "位置保存(&P)"
                choose(desk, screen, log, "w", "p",
                       lambda: desktop.settings_stamp(folder, copy) != before)
                saved = desktop.read_position(folder, copy)
                print("位置保存 on Wayland saved %r" % saved)
                if saved != {"Top": 100, "Left": 120, "Width": 400, "Height": 380}:
                    fail("saved %r, not the stored position with the window's size" % saved)
                # "ﾌｧｲﾙ(&F)" → "終了(&E)"
                choose(desk, screen, log, "f", "e", lambda: app.poll() is not None)
                if app.returncode != 0:
                    said = [line for line in read(log).splitlines() if not line.startswith("[")]
                    fail("exit code %d:\n%s" % (app.returncode, "\n".join(said[-40:])))
            finally:
                stop(app)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    missing = desktop.wayland_missing()
    if missing:
        print("SKIP: " + missing)
        sys.exit(77)
    for tool in ("Xvfb", "openbox"):
        if shutil.which(tool) is None:
            fail("%s is not installed (tools/install-deps installs it)" % tool)
    program, case = sys.argv[1], sys.argv[2]
    {"xwayland": case_xwayland, "wayland": case_wayland}[case](program)
    print("ok")


main()
