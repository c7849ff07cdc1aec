#!/usr/bin/python3
"""The window program's command line is read before Qt starts: --help and --version print and end
with exit code 0 with no display at all, and an option it does not know (one of Qt's own among
them) ends with exit code 2 and a word on standard error.

Usage: command_line_test.py PROGRAM VERSION
"""
import os
import subprocess
import sys


def run(program, *args):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    return subprocess.run([program, *args], env=env, capture_output=True, text=True, timeout=60)


def main():
    program, version = sys.argv[1], sys.argv[2]
    failures = []
    cases = [
        (("--help",), 0, "Usage: quillarno [FILE...]\n", ""),
        (("-h", "Music"), 0, "Usage: quillarno [FILE...]\n", ""),
        (("--version",), 0, "quillarno %s\n" % version, ""),
        (("-style", "fusion"), 2, "", "quillarno: unknown option '-style'"),
    ]
    for args, code, out, err in cases:
        done = run(program, *args)
        print("%r: %d %r %r" % (args, done.returncode, done.stdout[:60], done.stderr[:80]))
        if done.returncode != code:
            failures.append("%r ends with %d, not %d" % (args, done.returncode, code))
        if not done.stdout.startswith(out) or (not out and done.stdout):
            failures.append("%r prints %r" % (args, done.stdout))
        if not done.stderr.startswith(err) or (not err and done.stderr):
            failures.append("%r says %r on standard error" % (args, done.stderr))
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


main()
