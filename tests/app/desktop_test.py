#!/usr/bin/python3
"""The window program on a real desktop: Xvfb with the openbox window manager, desktop panels, a
real drag source and a window manager's close requests.

Usage: desktop_test.py PROGRAM CASE
  placement  the stored outer bounds come back exactly through three rounds of "位置保存(&P)" and
             a restart; a stored maximised rectangle opens with its title bar on the screen; with
             a top bar and a left dock a window stored at 0,0 opens clear of both
  drop       a drop that fails (a playlist whose include is missing) is finished within a second
             and its error box shows afterwards, both windows with the program's icon; the
             program goes on
  dialogs    at scale factor 2 on a 1024 x 768 screen the file dialogs and the folder dialog fit
             the work area
  arguments  started with a folder and a playlist as relative arguments, the program lists their
             files: "m3u出力(&M)" writes them, after a real drop on the output box
  close      WM_DELETE_WINDOW at several moments of the search of a 300,000-file folder: the
             program ends with exit code 0 every time and has written nothing
  errorbox   the range error box of a drop of 40,000 files is painted at once, and the window
             behind it shows the files found
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import desktop  # noqa: E402
from desktop import Desktop, fail, wait_for  # noqa: E402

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


def output_box_point(desk, window):
    x, y = input_box_point(desk, window)
    return x, y + 24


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


def case_drop(program):
    with Desktop(wm="openbox") as desk:
        folder = tempfile.mkdtemp(prefix="quillarno-drop-")
        try:
            copy = desktop.program_copy(program, folder)
            playlist = os.path.join(folder, "broken.m3u")
            with open(playlist, "w") as f:
                f.write("#include=missing.m3u\r\n")
            app, window = start(desk, copy, folder)
            desk.settled_frame(window)
            x, y = input_box_point(desk, window)
            dropped = desk.drop(window, x, y, [playlist], finish_within=1)
            print(dropped.stdout.strip(), dropped.stderr.strip())
            if dropped.returncode != 0:
                fail("the drop was not finished: " + dropped.stderr.strip())
            box = desk.find(TITLE, timeout=60, transient=True)
            print("error box 0x%x" % box.id)
            # The window and its dialogs carry the program's icon.
            for shown in (window, box):
                sizes = desk.icon_sizes(shown)
                if (16, 16) not in sizes or (256, 256) not in sizes:
                    fail("window 0x%x has the icons %r" % (shown.id, sizes))
            desk.keys(box, "return")
            wait_for("the error box to close", lambda: not desk.viewable(box), 30)
            # The program goes on: a second drop is taken as well.
            again = desk.drop(window, x, y, [playlist], finish_within=1)
            if again.returncode != 0:
                fail("the second drop was not finished: " + again.stderr.strip())
            box = desk.find(TITLE, timeout=60, transient=True)
            desk.keys(box, "return")
            wait_for("the error box to close", lambda: not desk.viewable(box), 30)
            close_and_wait(desk, app, window)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


def case_dialogs(program):
    """At scale factor 2 on a 1024 x 768 screen the file dialogs fit the work area."""
    with Desktop(wm="openbox") as desk:
        folder = tempfile.mkdtemp(prefix="quillarno-dialogs-")
        try:
            copy = desktop.program_copy(program, folder)
            app = desk.start([copy], cwd=folder, env=dict(desk.env, QT_SCALE_FACTOR="2"))
            window = desk.find(TITLE, transient=False)
            desk.settled_frame(window)
            area = desk.work_area()
            # "入力ﾌｧｲﾙ指定(&I)...", "入力ﾌｫﾙﾀﾞ指定(&D)..." and "出力ﾌｧｲﾙ指定(&O)..." of
            # "ﾌｧｲﾙ(&F)".
            for item in ("i", "d", "o"):
                def dialog():
                    for shown in desk.clients():
                        if shown.id != window.id and desk.viewable(shown):
                            return shown
                    return None
                desk.choose(window, "f", item, dialog)
                box = dialog()
                frame = desk.settled_frame(box, quiet=1.0)
                print("%s: frame %r in the work area %r" % (desk.title(box), frame, area))
                if not (area[0] <= frame[0] and area[1] <= frame[1] and frame[2] <= area[2]
                        and frame[3] <= area[3]):
                    fail("the dialog %r reaches outside the work area %r" % (frame, area))
                desk.keys(box, "escape")
                wait_for("the dialog to close", lambda: not desk.viewable(box), 30)
            close_and_wait(desk, app, window)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


def case_arguments(program):
    with Desktop(wm="openbox") as desk:
        folder = tempfile.mkdtemp(prefix="quillarno-arguments-")
        try:
            copy = desktop.program_copy(program, folder)
            for name in ("Music/b.mp3", "Music/A.mp3", "Music/Live/c.mp4", "Other/x.mp3"):
                os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
                open(os.path.join(folder, name), "w").close()
            os.makedirs(os.path.join(folder, "Lists"))
            with open(os.path.join(folder, "Lists", "list.m3u"), "w", newline="") as f:
                f.write("#play%=40\r\n../Other/x.mp3\r\n")
            out = os.path.join(folder, "Out")
            os.makedirs(out)
            app = desk.start([copy, "Music/", "Lists/list.m3u"], cwd=folder)
            window = desk.find(TITLE, transient=False)
            desk.settled_frame(window)
            x, y = output_box_point(desk, window)
            dropped = desk.drop(window, x, y, [out], finish_within=5)
            if dropped.returncode != 0:
                fail("the drop was not finished: " + dropped.stderr.strip())
            output = os.path.join(out, "Out.m3u")
            # Enabled once the arguments have filled the table and the drop named the output.
            desk.choose(window, "f", "m", lambda: os.path.exists(output))
            with open(output, newline="") as f:
                lines = f.read().split("\r\n")
            print("written: %r" % lines)
            # A comment line, then the four files shuffled, by their bare names.
            if lines[0] != "# " or lines[-1] != "" or sorted(lines[1:-1]) != [
                    "A.mp3", "b.mp3", "c.mp4", "x.mp3"]:
                fail("the output is %r" % lines)
            close_and_wait(desk, app, window)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


def drop_library(desk, program, library):
    """A fresh program with the library dropped on its input box; (process, window, folder,
    the moment the drop was finished)."""
    folder = tempfile.mkdtemp(prefix="quillarno-close-")
    copy = desktop.program_copy(program, folder)
    app, window = start(desk, copy, folder)
    desk.settled_frame(window)
    x, y = input_box_point(desk, window)
    dropped = desk.drop(window, x, y, [library], finish_within=5)
    if dropped.returncode != 0:
        fail("the drop was not finished: " + dropped.stderr.strip())
    return app, window, folder, time.monotonic()


def error_box(desk):
    for window in desk.clients():
        try:
            if (desk.title(window) == TITLE and desk.viewable(window)
                    and window.get_wm_transient_for() is not None):
                return window
        except Exception:
            continue
    return None


def colours(desk, window, left, top, width, height):
    """How many colours the window shows in the rectangle: one or two where nothing is drawn."""
    from Xlib import X
    image = window.get_image(left, top, width, height, X.ZPixmap, 0xffffffff)
    data = image.data
    return len({bytes(data[i:i + 4]) for i in range(0, len(data), 4)})


def case_errorbox(program):
    """The error box of a drop of more than 32,767 files is painted at once, and the window
    behind it shows the files found."""
    library = desktop.large_library(files=40000, artists=10, albums=10)
    with Desktop(wm="openbox") as desk:
        app, window, folder, dropped = drop_library(desk, program, library)
        try:
            box = desk.find(TITLE, timeout=120, transient=True)
            shown = time.monotonic()
            g = box.get_geometry()
            in_box = colours(desk, box, 0, 0, g.width, g.height)
            # The table: a strip of its first rows, beside the box, which covers its top.
            _, menu = input_box_point(desk, window)
            menu -= 18
            in_table = colours(desk, window, 4, menu + 146 + 18 + 2, 200, 5 * 16)
            taken = time.monotonic() - shown
            print("%.2f s after the box showed: %d colours in the box, %d in the table"
                  % (taken, in_box, in_table))
            if in_box < 8:
                fail("the error box is not painted (%d colours)" % in_box)
            if in_table < 8:
                fail("the window behind the box shows no files (%d colours)" % in_table)
            desk.keys(box, "return")
            wait_for("the error box to close", lambda: not desk.viewable(box), 30)
            close_and_wait(desk, app, window)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


def case_close(program):
    library = desktop.large_library()
    with Desktop(wm="openbox") as desk:
        # How long the search takes here and now: until its error box (more than 32,767
        # entries) shows; the faster of two runs, the first reading the folders cold.
        search = None
        for run in range(2):
            app, window, folder, dropped = drop_library(desk, program, library)
            box = desk.find(TITLE, timeout=300, transient=True)
            took = time.monotonic() - dropped
            search = took if search is None else min(search, took)
            print("the search takes %.2f s to its error box" % took)
            desk.keys(box, "return")
            wait_for("the error box to close", lambda: not desk.viewable(box), 30)
            close_and_wait(desk, app, window)
            shutil.rmtree(folder, ignore_errors=True)

        # Closed at moments through the search: in the walk, in the listing, in the sort. A
        # close that came after the search had ended on a faster run meets the error box: that
        # moment is tried again, the search taken as a fifth shorter.
        for share in (0.0, 0.15, 0.3, 0.45, 0.6):
            for attempt in range(3):
                app, window, folder, dropped = drop_library(desk, program, library)
                try:
                    time.sleep(max(0.0, dropped + share * search - time.monotonic()))
                    desk.close(window)
                    closed = time.monotonic() - dropped
                    try:
                        wait_for("the program to end",
                                 lambda: app.poll() is not None or error_box(desk), 120)
                    except AssertionError:
                        app.kill()
                        fail("the program did not end after its window was closed")
                    if app.poll() is None:
                        print("closed %.2f s after the drop: after the search (error box)"
                              % closed)
                        search *= 0.8
                        desk.keys(error_box(desk), "return")
                        close_and_wait(desk, app, window)
                        continue
                    code = app.returncode
                    if code != 0:
                        fail("closed %.2f s after the drop: exit code %d" % (closed, code))
                    print("closed %.2f s after the drop: exit code 0" % closed)
                    left = sorted(os.listdir(folder))
                    if left != [os.path.basename(program)]:
                        fail("the program wrote %r" % left)
                    break
                finally:
                    shutil.rmtree(folder, ignore_errors=True)
            else:
                fail("a close at %.0f%% of the search never came before its end" % (share * 100))


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    for tool in ("Xvfb", "openbox"):
        if shutil.which(tool) is None:
            fail("%s is not installed (tools/install-deps installs it)" % tool)
    program, case = sys.argv[1], sys.argv[2]
    cases = {"placement": case_placement, "drop": case_drop, "close": case_close,
             "dialogs": case_dialogs, "arguments": case_arguments, "errorbox": case_errorbox}
    cases[case](program)
    print("ok")


main()
