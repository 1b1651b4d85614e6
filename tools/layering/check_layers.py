#!/usr/bin/env python3
"""Fails when an #include crosses the layers of rules.txt the wrong way.

Usage: check_layers.py [--root DIR] [--rules FILE]

Scans every .h and .cpp under the folders that rules.txt names, resolves each
quoted include to the file it reaches (beside the including file, in the
including tool's own folder, or under src/), and reports every include of a
folder that the including folder may not reach, every Qt header outside the
folders marked "qt", and every source folder that rules.txt does not name.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
QT_HEADER = re.compile(r"^(Q[A-Za-z]|qt)")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def read_rules(path):
    """{folder: (qt, [folders below])} in file order, or exits naming the line."""
    rules = {}
    with open(path, encoding="utf-8") as handle:
        for number, raw in enumerate(handle, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            head, sep, tail = line.partition(":")
            words = head.split()
            if not sep or not words or len(words) > 2 or (len(words) == 2 and words[1] != "qt"):
                sys.exit(f"{path}:{number}: expected 'folder [qt]: folders below', got {raw.strip()!r}")
            rules[words[0]] = (len(words) == 2, tail.split())
    for folder, (_, below) in rules.items():
        for other in below:
            if other not in rules:
                sys.exit(f"{path}: {folder} stands on {other}, which has no line of its own")
    return rules


def reachable(rules):
    """Every folder each folder may include; exits when the arrows form a cycle."""
    reach = {}
    for start in rules:
        seen, todo = set(), list(rules[start][1])
        while todo:
            folder = todo.pop()
            if folder == start:
                sys.exit(f"rules: {start} reaches itself through the folders below it")
            if folder not in seen:
                seen.add(folder)
                todo.extend(rules[folder][1])
        reach[start] = seen
    return reach


def folder_of(path, rules):
    """The most specific rules folder holding `path` (relative, with /), or None."""
    best = None
    for folder in rules:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def include_roots(path):
    """Folders a quoted include of `path` is looked up in, after its own folder."""
    parts = path.split("/")
    roots = []
    if parts[0] == "tools" and len(parts) > 2:
        roots.append("/".join(parts[:2]))
    roots.append("src")
    return roots


def resolve(root, path, name):
    candidates = [os.path.join(os.path.dirname(path), name)]
    candidates += [os.path.join(r, name) for r in include_roots(path)]
    for candidate in candidates:
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def scan(root, rules):
    reach = reachable(rules)
    errors = []
    # All of src/, so that a new folder there cannot go unchecked; elsewhere
    # the folders the rules name.
    tops = sorted({"src"} | {"/".join(f.split("/")[:2]) for f in rules if not f.startswith("src/")})
    for top in tops:
        for directory, _, files in os.walk(os.path.join(root, top)):
            for file_name in sorted(files):
                if not file_name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(directory, file_name), root).replace(os.sep, "/")
                own = folder_of(path, rules)
                if own is None:
                    errors.append(f"{path}: its folder has no line in the rules")
                    continue
                qt_allowed = rules[own][0]
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as handle:
                    for number, line in enumerate(handle, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        kind, name = match.groups()
                        where = f"{path}:{number}: #include {kind}{name}{'>' if kind == '<' else kind}"
                        if kind == "<":
                            if QT_HEADER.match(name) and not qt_allowed:
                                errors.append(f"{where}: Qt header in {own}, which is not a Qt folder")
                            continue
                        target = resolve(root, path, name)
                        if target is None:
                            continue  # generated or system: the compiler speaks for it
                        other = folder_of(target, rules)
                        if other is None:
                            errors.append(f"{where}: {target} lies in no folder of the rules")
                        elif other != own and other not in reach[own]:
                            errors.append(f"{where}: {own} may not include {other}")
    return errors


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--rules", default=os.path.join(here, "rules.txt"))
    args = parser.parse_args()
    rules = read_rules(args.rules)
    errors = scan(args.root, rules)
    for error in errors:
        print(error)
    if errors:
        print(f"layering: {len(errors)} include(s) against {os.path.relpath(args.rules, args.root)}")
        return 1
    print("layering: every include follows the rules")
    return 0


if __name__ == "__main__":
    sys.exit(main())
