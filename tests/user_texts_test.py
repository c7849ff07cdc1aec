#!/usr/bin/env python3
"""Every text a user sees comes from the message catalog (src/util/message_texts.cpp): fails on a
string literal of the sources that holds Japanese outside the catalog, and on a literal given to
a widget as its text (a caption, a title, an item, a message) that is not in the catalog either.
Comments are no texts; a literal is read as C++ reads it, raw strings and character literals
included.

    user_texts_test.py SOURCE_FOLDER
"""

import os
import re
import sys

CATALOG = os.path.join("util", "message_texts.cpp")

# Literals that hold Japanese and are no text of the program's.
NOT_TEXTS = {
    "ＭＳ Ｐゴシック": "the name of a font family, as the font itself gives it",
}

# Calls whose literal arguments a widget shows, and the literals that are no words of a language.
SHOWN_BY = re.compile(
    r"\b(setWindowTitle|setText|setTitle|setPlaceholderText|setToolTip|setStatusTip|addAction|"
    r"addMenu|addTab|addItem|addItems|addButton|setHorizontalHeaderLabels|ShowMessage|ShowError|"
    r"QLabel|QCheckBox|QRadioButton|QPushButton|QGroupBox|QAction|QMenu)\s*\(")
NOT_WORDS = {"...", "Quillarno", "m3u", "mp3", "mp4", "ape, wv", "</a>", r"<a href=\"cancel\">"}

JAPANESE = re.compile("[\u3000-\u30ff\u3400-\u9fff\uf900-\ufaff\uff00-\uffef]")


def literals(code):
    """(line, text, offset) of each string literal of the C++ `code`; the code with comments and
    literals blanked out (each literal as "" at its offset)."""
    found = []
    blank = []
    i, line, n = 0, 1, len(code)
    while i < n:
        c = code[i]
        if code.startswith("//", i):
            end = code.find("\n", i)
            i = n if end < 0 else end
        elif code.startswith("/*", i):
            end = code.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += code.count("\n", i, end)
            blank.append(" " * (end - i))
            i = end
        elif c == "R" and code.startswith('R"', i) and not (i and (code[i - 1].isalnum() or
                                                                  code[i - 1] == "_")):
            open_end = code.find("(", i + 2)
            delimiter = code[i + 2:open_end]
            close = code.find(")" + delimiter + '"', open_end)
            text = code[open_end + 1:close]
            found.append((line, text, len("".join(blank))))
            line += text.count("\n")
            blank.append('""')
            i = close + len(delimiter) + 2
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and code[j] != c:
                j += 2 if code[j] == "\\" else 1
            text = code[i + 1:j]
            if c == '"':
                found.append((line, text, len("".join(blank))))
                blank.append('""')
            else:
                blank.append("' '")
            i = j + 1
        else:
            if c == "\n":
                line += 1
            blank.append(c)
            i += 1
    return found, "".join(blank)


def shown_literals(code):
    """The literals of `code` that stand among the arguments of a call that shows them."""
    found, blanked = literals(code)
    shown = set()
    for call in SHOWN_BY.finditer(blanked):
        depth, k = 1, call.end()
        while k < len(blanked) and depth > 0:
            depth += {"(": 1, ")": -1}.get(blanked[k], 0)
            k += 1
        for index, (_, _, offset) in enumerate(found):
            if call.end() <= offset < k:
                shown.add(index)
    return found, shown


def problems(path, code):
    found, shown = shown_literals(code)
    for index, (line, text, _) in enumerate(found):
        if JAPANESE.search(text) and text not in NOT_TEXTS:
            yield "%s:%d: Japanese text outside the catalog: \"%s\"" % (path, line, text)
        elif index in shown and re.search("[A-Za-z]{2}", text) and text not in NOT_WORDS:
            yield "%s:%d: a shown text outside the catalog: \"%s\"" % (path, line, text)


def self_test():
    sample = '''// 入力ﾌｫﾙﾀﾞ in a comment
/* ﾌｧｲﾙ(&F)
   spread over lines */
const char* a = "it's // no comment";
char q = '"';
setWindowTitle(WindowText(K::kTitle));
auto* b = new QPushButton("...", this);
auto* c = new QLabel(R"x(ﾀｲﾄﾙ: )x", this);
label->setText(QString("Ready") + name);
const char* d = "出力中止";
'''
    found = list(problems("sample.cpp", sample))
    expected = ['sample.cpp:8: Japanese text outside the catalog: "ﾀｲﾄﾙ: "',
                'sample.cpp:9: a shown text outside the catalog: "Ready"',
                'sample.cpp:10: Japanese text outside the catalog: "出力中止"']
    if found != expected:
        sys.exit("the check itself is wrong:\n  %s" % "\n  ".join(found))


def main():
    self_test()
    source = sys.argv[1]
    failures = []
    for folder, _, files in os.walk(source):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h", ".c")):
                continue
            path = os.path.join(folder, name)
            if os.path.relpath(path, source) == CATALOG:
                continue
            with open(path, encoding="utf-8") as f:
                failures.extend(problems(os.path.relpath(path, source), f.read()))
    for failure in failures:
        print(failure)
    if failures:
        sys.exit("%d texts outside the catalog (src/util/message_texts.cpp)" % len(failures))
    print("every text is in the catalog")


if __name__ == "__main__":
    main()
