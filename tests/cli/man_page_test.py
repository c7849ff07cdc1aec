#!/usr/bin/env python3
"""The manual page made at build time: every option of --help is an entry of its OPTIONS, and the
sections added by hand are there.

    man_page_test.py QUILLARNO_CLI MANUAL_PAGE
"""
import re
import subprocess
import sys


def plain(roff: str) -> str:
    """The text of a roff line without its font changes and escapes."""
    text = re.sub(r"\\f[A-Z]|\\f\(..|\\/|\\,", "", roff)
    return text.replace("\\-", "-")


def main() -> int:
    program, page = sys.argv[1], sys.argv[2]
    help_text = subprocess.run([program, "--help"], check=True, capture_output=True, text=True).stdout
    options = re.findall(r"^\s+(-[^\s,]+(?:,--\S+)?)", help_text, re.MULTILINE)
    if len(options) < 10:
        print(f"too few options found in --help: {options}")
        return 1

    lines = open(page, encoding="utf-8").read().splitlines()
    # The tag of an entry is the line after ".TP"; only entries in OPTIONS count.
    section, tags = "", []
    for i, line in enumerate(lines):
        if line.startswith(".SH "):
            section = line[4:].strip('"')
        elif line == ".TP" and section == "OPTIONS" and i + 1 < len(lines):
            tags.append(plain(lines[i + 1]).split()[0])
    failures = [f"option {o} is no entry of OPTIONS" for o in options if o not in tags]
    sections = {line[4:].strip('"') for line in lines if line.startswith(".SH ")}
    for wanted in ("NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS", "FILES", "EXAMPLES", "SEE ALSO"):
        if wanted not in sections:
            failures.append(f"section {wanted} is missing")
    if "quillarno.ini" not in "\n".join(lines):
        failures.append("the settings file's place is not named")
    for failure in failures:
        print(failure)
    print(f"{len(options)} options, {len(tags)} entries in OPTIONS, sections: {sorted(sections)}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
