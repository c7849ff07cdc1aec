"""A desktop for the tests that run the real window program: an X server (Xvfb, on a display
number it chooses itself), a window manager, desktop panels, and what a test asks of them (the
program's windows, their frames, keys, drops and close requests). Needs python3-xlib.

Every wait polls with a deadline: the machine may be loaded.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, Xatom, display, error
from Xlib.ext import xtest
from Xlib.protocol import event

SUPPORT = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"


def wait_for(what, check, timeout, interval=0.05):
    """The first true answer of check() within timeout seconds; fails the test otherwise."""
    deadline = time.monotonic() + timeout
    while True:
        answer = check()
        if answer:
            return answer
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %g s waiting for %s" % (timeout, what))
        time.sleep(interval)


class Desktop:
    """Xvfb with a window manager ("openbox", "xfwm4" or None) and, on request, the panels of
    tests/support/panels. Use as a context manager."""

    def __init__(self, wm="openbox", size=(1024, 768), panels=False, dpi=None):
        self.wm_name, self.size, self.want_panels, self.dpi = wm, size, panels, dpi
        self.processes = []
        self.home = tempfile.mkdtemp(prefix="quillarno-desktop-")

    def __enter__(self):
        read, write = os.pipe()
        command = ["Xvfb", "-displayfd", str(write), "-screen", "0",
                   "%dx%dx24" % self.size, "-nolisten", "tcp", "-noreset"]
        if self.dpi:
            command += ["-dpi", str(self.dpi)]
        self.server = subprocess.Popen(command, pass_fds=(write,), stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        deadline = time.monotonic() + 60
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk or time.monotonic() > deadline:
                raise AssertionError("Xvfb did not start")
            number += chunk
        os.close(read)
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name, HOME=self.home,
                        XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_RUNTIME_DIR=self.home)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.x = display.Display(self.name)
        self.root = self.x.screen().root
        if self.wm_name:
            self.start_wm()
        if self.want_panels:
            self.start([PYTHON, os.path.join(SUPPORT, "panels")])
            wait_for("the panels' work area", lambda: self.work_area() != (0, 0) + self.size, 30)
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
            process.wait()
        self.x.close()
        self.server.terminate()
        self.server.wait()
        shutil.rmtree(self.home, ignore_errors=True)

    def atom(self, name):
        return self.x.intern_atom(name)

    def start(self, command, **kwargs):
        process = subprocess.Popen(command, env=kwargs.pop("env", self.env), **kwargs)
        self.processes.append(process)
        return process

    def start_wm(self):
        if self.wm_name == "openbox":
            command = ["openbox", "--sm-disable"]
        elif self.wm_name == "xfwm4":
            command = ["dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"]
        else:
            raise ValueError(self.wm_name)
        self.start(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def ready():
            check = self.property(self.root, "_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW)
            return check and self.property(self.root, "_NET_WORKAREA", Xatom.CARDINAL)
        wait_for("the window manager " + self.wm_name, ready, 30)

    def property(self, window, name, kind=X.AnyPropertyType):
        try:
            reply = window.get_full_property(self.atom(name), kind)
        except error.BadWindow:
            return None
        return list(reply.value) if reply is not None else None

    def work_area(self):
        """The desktop's work area (left, top, right, bottom) as the window manager tells it."""
        area = self.property(self.root, "_NET_WORKAREA", Xatom.CARDINAL)
        if not area:
            return (0, 0) + self.size
        left, top, width, height = area[:4]
        return (left, top, left + width, top + height)

    # --- the program's windows

    def clients(self):
        """The top-level client windows: the window manager's list, or the root's children."""
        listed = self.property(self.root, "_NET_CLIENT_LIST", Xatom.WINDOW)
        if listed is not None and self.wm_name:
            return [self.x.create_resource_object("window", w) for w in listed]
        return self.root.query_tree().children

    def title(self, window):
        name = self.property(window, "_NET_WM_NAME")
        return bytes(name).decode("utf-8", "replace") if name else None

    def viewable(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except error.BadWindow:
            return False

    def find(self, title, timeout=60, transient=None):
        """The viewable client window titled `title`; transient: only a dialog (True) or only a
        main window (False)."""
        def look():
            for window in self.clients():
                try:
                    if self.title(window) != title or not self.viewable(window):
                        continue
                    is_dialog = window.get_wm_transient_for() is not None
                except error.BadWindow:
                    continue
                if transient is None or transient == is_dialog:
                    return window
            return None
        return wait_for("a window titled %r" % title, look, timeout)

    def icon_sizes(self, window):
        """The sizes of the icons in the window's _NET_WM_ICON (width, height, pixels, ...)."""
        data = self.property(window, "_NET_WM_ICON", Xatom.CARDINAL) or []
        sizes, at = [], 0
        while at + 2 <= len(data):
            width, height = data[at], data[at + 1]
            sizes.append((width, height))
            at += 2 + width * height
        return sizes

    def client_rect(self, window):
        """The client area (left, top, right, bottom) on the screen."""
        g = window.get_geometry()
        at = window.translate_coords(self.root, 0, 0)
        return (-at.x, -at.y, -at.x + g.width, -at.y + g.height)

    def frame_rect(self, window):
        """The outer rectangle of the window's frame, as drawn: its top-level ancestor, border
        included."""
        top = window
        while True:
            parent = top.query_tree().parent
            if parent.id == self.root.id:
                break
            top = parent
        g = top.get_geometry()
        return (g.x, g.y, g.x + g.width + 2 * g.border_width, g.y + g.height + 2 * g.border_width)

    def settled_frame(self, window, timeout=20, quiet=0.5):
        """The frame rectangle once it has not changed for `quiet` seconds."""
        last, since = None, time.monotonic()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            now = self.frame_rect(window)
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return now
            time.sleep(0.05)
        raise AssertionError("the frame of 0x%x did not settle: %r" % (window.id, last))

    # --- what a user does

    def keys(self, window, *chords):
        """Types key chords such as "alt+w", "p" into `window` (focused first) with XTest."""
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.x.sync()
        for chord in chords:
            codes = [self.x.keysym_to_keycode(self.keysym(k)) for k in chord.split("+")]
            for code in codes:
                xtest.fake_input(self.x, X.KeyPress, code)
            for code in reversed(codes):
                xtest.fake_input(self.x, X.KeyRelease, code)
            self.x.sync()
            time.sleep(0.3)

    def popup(self):
        """A viewable override-redirect window (an open menu), or None."""
        for window in self.root.query_tree().children:
            try:
                attributes = window.get_attributes()
            except error.BadWindow:
                continue
            if attributes.override_redirect and attributes.map_state == X.IsViewable:
                g = window.get_geometry()
                if g.width > 1 and g.height > 1:
                    return window
        return None

    def choose(self, window, menu_key, item_key, done, timeout=60):
        """Chooses a menu item with its access keys (alt+menu_key, then item_key) until done()
        holds: a key pressed before the window takes input is tried again."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.keys(window, "alt+" + menu_key)
            try:
                wait_for("the menu", self.popup, 5)
            except AssertionError:
                self.keys(window, "escape")
                continue
            self.keys(window, item_key)
            try:
                return wait_for("the menu item's effect", done, 10)
            except AssertionError:
                self.keys(window, "escape", "escape")
        raise AssertionError("the menu item %s/%s had no effect" % (menu_key, item_key))

    @staticmethod
    def keysym(name):
        from Xlib import XK
        special = {"alt": "Alt_L", "ctrl": "Control_L", "shift": "Shift_L", "return": "Return",
                   "escape": "Escape"}
        return XK.string_to_keysym(special.get(name, name))

    def close(self, window):
        """A window manager's close button: a WM_PROTOCOLS client message WM_DELETE_WINDOW."""
        window.send_event(event.ClientMessage(
            window=window, client_type=self.atom("WM_PROTOCOLS"),
            data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0])))
        self.x.flush()

    def drop(self, window, x, y, files, finish_within=None, timeout=60):
        """Drops `files` at (x, y) of `window` from a real drag source (tests/support/xdnd-drop);
        the finished process. finish_within: the seconds the target has to finish the drop."""
        options = ["--finish-within", str(finish_within)] if finish_within else []
        return subprocess.run([PYTHON, os.path.join(SUPPORT, "xdnd-drop")] + options +
                              [str(window.id), str(x), str(y)] + list(files), env=self.env,
                              capture_output=True, text=True, timeout=timeout)


def wayland_missing():
    """Why the Wayland tests cannot run here (weston or Qt's Wayland platform missing), or None."""
    import glob
    if shutil.which("weston") is None:
        return "weston is not installed (tools/install-deps test installs it)"
    if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland*.so"):
        return "Qt's Wayland platform is not installed (qt6-wayland; tools/install-deps test)"
    return None


class Weston:
    """Debian's weston, a Wayland compositor: headless (no input, no screen), or with
    backend="x11" as a window of the X display `desk` (Xvfb), whose keyboard it passes on to its
    clients. Use as a context manager; `env` is the environment of a Wayland client (no DISPLAY)."""

    def __init__(self, desk=None, backend="headless"):
        self.desk, self.backend = desk, backend
        self.runtime = tempfile.mkdtemp(prefix="quillarno-wayland-")
        os.chmod(self.runtime, 0o700)
        self.socket = "quillarno-test"

    def __enter__(self):
        command = ["weston", "--backend=%s-backend.so" % self.backend, "--socket=" + self.socket,
                   "--idle-time=0"]
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        if self.backend == "x11":
            command += ["--use-pixman", "--width=1024", "--height=768"]
            env["DISPLAY"] = self.desk.name
        else:
            env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        self.log = open(os.path.join(self.runtime, "weston.log"), "w")
        self.process = subprocess.Popen(command, env=env, stdout=self.log, stderr=self.log)
        wait_for("weston's socket",
                 lambda: os.path.exists(os.path.join(self.runtime, self.socket))
                 or self.process.poll() is not None, 30)
        if self.process.poll() is not None:
            raise AssertionError("weston did not start: " + self.read_log())
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket)
        for name in ("DISPLAY", "QT_QPA_PLATFORM"):
            self.env.pop(name, None)
        if self.desk is not None:
            self.env["HOME"] = self.desk.home
            self.env["XDG_CONFIG_HOME"] = self.desk.env["XDG_CONFIG_HOME"]
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)

    def read_log(self):
        self.log.flush()
        with open(os.path.join(self.runtime, "weston.log"), errors="replace") as f:
            return f.read()[-2000:]

    def x_window(self):
        """The X window that an x11-backend weston shows its screen in."""
        def look():
            for window in self.desk.root.query_tree().children:
                try:
                    if "Weston" in (self.desk.title(window) or "") and self.desk.viewable(window):
                        return window
                except error.BadWindow:
                    continue
            return None
        return wait_for("weston's window", look, 30)


def large_library(files=300000, artists=30, albums=20):
    """A folder of `files` empty mp3 files in artists x albums folders under /tmp, made once and
    reused by later runs (a marker file says it is complete; a lock keeps two runs from making it
    at once)."""
    import fcntl
    root = "/tmp/quillarno-test-library-%d" % files
    marker = os.path.join(root, ".complete")
    with open(root + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(marker):
            shutil.rmtree(root, ignore_errors=True)
            per_album = files // (artists * albums)
            for a in range(artists):
                for b in range(albums):
                    folder = os.path.join(root, "Artist %02d" % a, "Album %02d" % b)
                    os.makedirs(folder)
                    for t in range(per_album):
                        open(os.path.join(folder, "%03d Track.mp3" % t), "w").close()
            open(marker, "w").close()
    return root


def program_copy(program, folder):
    """The program placed in `folder`, so that its settings file beside it is the test's own."""
    target = os.path.join(folder, os.path.basename(program))
    try:
        os.link(program, target)
    except OSError:
        shutil.copy2(program, target)
    return target


def write_settings(folder, program, text):
    with open(os.path.splitext(os.path.join(folder, os.path.basename(program)))[0] + ".ini",
              "w", newline="") as f:
        f.write(text.replace("\n", "\r\n"))


def settings_stamp(folder, program):
    """Changes whenever the settings file beside the program copy is written (a new file)."""
    path = os.path.splitext(os.path.join(folder, os.path.basename(program)))[0] + ".ini"
    try:
        st = os.stat(path)
    except FileNotFoundError:
        return None
    return (st.st_ino, st.st_mtime_ns, st.st_size)


def read_position(folder, program):
    """The [Position] keys of the settings file beside the program copy in `folder`."""
    path = os.path.splitext(os.path.join(folder, os.path.basename(program)))[0] + ".ini"
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return None
    values, inside = {}, False
    for line in lines:
        line = line.strip()
        if line.startswith("["):
            inside = line == "[Position]"
        elif inside and "=" in line:
            key, value = line.split("=", 1)
            values[key.strip()] = int(value)
    return values


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)
