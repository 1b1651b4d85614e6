#!/usr/bin/env python3
"""The layering check on small trees made here: what it lets through and
what it stops, by file, line and include."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "layering",
                      "check_layers.py")

RULES = """\
# a comment
src/base:
src/mid: src/base
src/top qt: src/mid
tools/tool: src/mid
"""


def run(files, rules=RULES):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as handle:
                handle.write(text)
        rules_path = os.path.join(root, "rules.txt")
        with open(rules_path, "w", encoding="utf-8") as handle:
            handle.write(rules)
        done = subprocess.run([sys.executable, SCRIPT, "--root", root, "--rules", rules_path],
                              capture_output=True, text=True, check=False)
        return done.returncode, done.stdout + done.stderr


BASE = {"src/base/a.h": "#pragma once\n", "src/mid/b.h": '#include "base/a.h"\n'}


class CheckLayersTest(unittest.TestCase):
    def test_downward_includes_pass(self):
        files = dict(BASE)
        files["src/top/c.cpp"] = ('#include "mid/b.h"\n#include "base/a.h"\n'
                                  "#include <QWidget>\n#include <vector>\n")
        files["tools/tool/t.cpp"] = '#include "mid/b.h"\n#include "local.h"\n'
        files["tools/tool/local.h"] = "#pragma once\n"
        code, out = run(files)
        self.assertEqual(code, 0, out)

    def test_each_wrong_include_is_named_with_file_line_and_include(self):
        cases = [
            ("upward", "src/base/x.cpp", '// a\n#include "mid/b.h"\n',
             'src/base/x.cpp:2: #include "mid/b.h": src/base may not include src/mid'),
            ("two layers up", "src/base/x.cpp", '#include "top/c.h"\n',
             'src/base/x.cpp:1: #include "top/c.h": src/base may not include src/top'),
            ("sideways from a tool", "tools/tool/x.cpp", '#include "top/c.h"\n',
             'tools/tool/x.cpp:1: #include "top/c.h": tools/tool may not include src/top'),
            ("Qt below the Qt folders", "src/mid/x.cpp", "#include <QString>\n",
             "src/mid/x.cpp:1: #include <QString>: Qt header in src/mid"),
            ("Qt module header", "src/base/x.h", "#include <QtCore/QObject>\n",
             "src/base/x.h:1: #include <QtCore/QObject>: Qt header in src/base"),
            ("a folder the rules do not name", "src/new/x.cpp", '#include "base/a.h"\n',
             "src/new/x.cpp: its folder has no line in the rules"),
        ]
        for name, path, text, expected in cases:
            with self.subTest(name):
                files = dict(BASE)
                files["src/top/c.h"] = "#pragma once\n"
                files[path] = text
                code, out = run(files)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)

    def test_rules_that_cannot_be_read_are_refused(self):
        cases = [
            ("no colon", "src/base\n", "expected 'folder [qt]: folders below'"),
            ("a mark that is not qt", "src/base gui:\n", "expected 'folder [qt]: folders below'"),
            ("an arrow to an unnamed folder", "src/base: src/gone\n", "src/gone, which has no line"),
            ("a cycle", "src/base: src/mid\nsrc/mid: src/base\n", "reaches itself"),
        ]
        for name, rules, expected in cases:
            with self.subTest(name):
                code, out = run(BASE, rules)
                self.assertNotEqual(code, 0, out)
                self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
