#!/usr/bin/python3
"""Starts the window program on a real X server (Xvfb, no window manager), checks that it shows a
top-level window titled "Quillarno", closes it as a window manager's close box does
(WM_DELETE_WINDOW) and checks that the program ends with exit code 0.

Usage: xvfb_window_test.py PROGRAM
"""
import os
import subprocess
import sys
import time

from Xlib import X, display
from Xlib.protocol import event


def start_server():
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            sys.exit("Xvfb did not start")
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def find_window(conn, title, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for child in conn.screen().root.query_tree().children:
            name = child.get_full_property(conn.intern_atom("_NET_WM_NAME"), 0)
            attrs = child.get_attributes()
            if name and name.value.decode() == title and attrs.map_state == X.IsViewable:
                return child
        time.sleep(0.1)
    return None


def main():
    program = sys.argv[1]
    server, name = start_server()
    try:
        env = dict(os.environ, DISPLAY=name, QT_QPA_PLATFORM="xcb")
        app = subprocess.Popen([program], env=env)
        conn = display.Display(name)
        window = find_window(conn, "Quillarno", 30)
        if window is None:
            app.kill()
            sys.exit("no window titled Quillarno")
        geometry = window.get_geometry()
        print(f"window {window.id:#x}: {geometry.width}x{geometry.height}")
        protocols = conn.intern_atom("WM_PROTOCOLS")
        close = event.ClientMessage(window=window, client_type=protocols,
                                    data=(32, [conn.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime,
                                               0, 0, 0]))
        window.send_event(close)
        conn.flush()
        try:
            code = app.wait(timeout=30)
        except subprocess.TimeoutExpired:
            app.kill()
            sys.exit("the program did not end after its window was closed")
        if code != 0:
            sys.exit(f"exit code {code}")
        print("closed, exit code 0")
    finally:
        server.terminate()
        server.wait()


main()
