#!/usr/bin/python3
"""The window program on a real desktop: Xvfb with the openbox window manager, desktop panels, a
real drag source and a window manager's close requests.

Usage: desktop_test.py PROGRAM CASE
  placement  the stored outer bounds come back exactly through three rounds of "位置保存(&P)" and
             a restart; a stored maximised rectangle opens with its title bar on the screen; with
             a top bar and a left dock a window stored at 0,0 opens clear of both
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import desktop  # noqa: E402
from desktop import Desktop, fail  # noqa: E402

TITLE = "Quillarno"
DESIGNED_CLIENT_HEIGHT = 314  # below the menu bar


def start(desk, program, folder):
    app = desk.start([program], cwd=folder)
    return app, desk.find(TITLE, transient=False)


def close_and_wait(desk, app, window, timeout=120):
    desk.close(window)
    try:
        code = app.wait(timeout=timeout)
    except Exception:
        app.kill()
        fail("the program did not end after its window was closed")
    if code != 0:
        fail("exit code %d" % code)


def input_box_point(desk, window):
    """A point of the input box, in the client window: the window has its designed size, so the
    menu bar is what the client has above the designed height."""
    left, top, right, bottom = desk.client_rect(window)
    menu = (bottom - top) - DESIGNED_CLIENT_HEIGHT
    if not 10 <= menu <= 60:
        fail("unexpected client size %dx%d" % (right - left, bottom - top))
    return 150, menu + 18


def case_placement(program):
    with Desktop(wm="openbox") as desk:
        folder = tempfile.mkdtemp(prefix="quillarno-placement-")
        try:
            copy = desktop.program_copy(program, folder)
            stored = (100, 100, 355, 357)  # Top, Left, Width, Height
            desktop.write_settings(folder, copy,
                                   "[Position]\nTop=%d\nLeft=%d\nWidth=%d\nHeight=%d\n" % stored)
            expected = (stored[1], stored[0], stored[1] + stored[2], stored[0] + stored[3])
            for start_number in range(4):
                app, window = start(desk, copy, folder)
                frame = desk.settled_frame(window, quiet=1.0)
                print("start %d: frame %r" % (start_number, frame))
                if frame != expected:
                    fail("start %d: the frame is %r, not the stored %r"
                         % (start_number, frame, expected))
                if start_number < 3:
                    before = desktop.settings_stamp(folder, copy)
                    desk.choose(window, "w", "p",
                                lambda: desktop.settings_stamp(folder, copy) != before)
                    saved = desktop.read_position(folder, copy)
                    if saved != dict(zip(("Top", "Left", "Width", "Height"), stored)):
                        fail("saved %r" % saved)
                close_and_wait(desk, app, window)

            # The bounds of a maximised window on a larger screen: moved into this one.
            desktop.write_settings(folder, copy,
                                   "[Position]\nTop=0\nLeft=0\nWidth=1280\nHeight=1024\n")
            app, window = start(desk, copy, folder)
            frame = desk.settled_frame(window, quiet=1.0)
            print("maximised elsewhere: frame %r, client %r" % (frame, desk.client_rect(window)))
            if frame != (0, 0, 1024, 768):
                fail("the frame is %r, not the screen" % (frame,))
            close_and_wait(desk, app, window)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    with Desktop(wm="openbox", panels=True) as desk:
        folder = tempfile.mkdtemp(prefix="quillarno-panels-")
        try:
            copy = desktop.program_copy(program, folder)
            desktop.write_settings(folder, copy,
                                   "[Position]\nTop=0\nLeft=0\nWidth=361\nHeight=359\n")
            app, window = start(desk, copy, folder)
            frame = desk.settled_frame(window, quiet=1.0)
            print("panels, work area %r: frame %r" % (desk.work_area(), frame))
            if frame != (64, 32, 64 + 361, 32 + 359):
                fail("the frame is %r, not clear of the panels at 64,32" % (frame,))
            close_and_wait(desk, app, window)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    for tool in ("Xvfb", "openbox"):
        if shutil.which(tool) is None:
            fail("%s is not installed (tools/install-deps installs it)" % tool)
    program, case = sys.argv[1], sys.argv[2]
    {"placement": case_placement}[case](program)
    print("ok")


main()
