#!/usr/bin/env python3
"""Include checks over src/core, run by CTest.

  corechecks.py qt-headers --core DIR --forbid QTDIR... [--allow QTDIR...] [--linked LIB...]
      Fails when a file under DIR includes a header of the Qt modules whose include folders
      are given with --forbid (QtWidgets, QtPrintSupport), in any spelling: the module header
      <QtWidgets>, a path through the module folder <QtWidgets/QWidget>, or a bare header name
      found in one of those folders (<QWidget>, "QWidget", <qwidget.h>). Names that also exist
      in an --allow folder (QtCore, QtGui: Qt keeps forwarding copies such as qaction.h) are
      not counted as bare names. --linked lists the libraries the core links; a Widgets or
      PrintSupport one fails too.

  corechecks.py layers --core DIR --table README.md
      Fails when a file includes a file of a higher layer. The layers and the allowed
      exceptions are read from the table in README.md (see there).

  corechecks.py self-test
      Runs both checks on small trees made here and fails when one decides wrongly.
"""

import argparse
import fnmatch
import os
import re
import sys
import tempfile

SOURCE_SUFFIXES = {".h", ".hh", ".hpp", ".hxx", ".c", ".cc", ".cpp", ".cxx", ".inc", ".inl", ".ipp", ".tcc"}

# A preprocessor include (#include, #include_next, #import, with any spacing) or a
# __has_include test; group 2 is the name between the quotes or angle brackets.
INCLUDE_DIRECTIVE = re.compile(r'^\s*#\s*(?:include|include_next|import)\s*([<"])([^>"]+)[>"]')
HAS_INCLUDE = re.compile(r'__has_include(?:_next)?\s*\(\s*([<"])([^>"]+)[>"]')


def source_files(core):
    for root, dirs, files in os.walk(core):
        dirs.sort()
        for name in sorted(files):
            if os.path.splitext(name)[1].lower() in SOURCE_SUFFIXES:
                yield os.path.join(root, name)


def includes(path):
    """(line number, quote char, included name) of every include in the file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE_DIRECTIVE.match(line)
            if m:
                yield number, m.group(1), m.group(2).strip()
            for m in HAS_INCLUDE.finditer(line):
                yield number, m.group(1), m.group(2).strip()


def rel(path, core):
    return os.path.relpath(path, core).replace(os.sep, "/")


# ---------------------------------------------------------------------------------------------
# Qt module headers


def header_names(folders):
    """Lower-cased file names under the given folders (recursively), plus the folders' names."""
    names = set()
    for folder in folders:
        names.add(os.path.basename(os.path.normpath(folder)).lower())
        for root, _, files in os.walk(folder):
            names.update(n.lower() for n in files)
    return names


def qt_header_violations(core, forbid_dirs, allow_dirs):
    modules = {os.path.basename(os.path.normpath(d)).lower() for d in forbid_dirs}
    bare = header_names(forbid_dirs) - header_names(allow_dirs)
    found = []
    for path in source_files(core):
        for number, _, name in includes(path):
            parts = [p.lower() for p in name.replace("\\", "/").split("/") if p]
            if not parts:
                continue
            if any(p in modules for p in parts) or parts[-1] in bare:
                found.append(f"{rel(path, core)}:{number}: includes <{name}>")
    return found


def forbidden_links(linked, forbid_dirs):
    modules = {os.path.basename(os.path.normpath(d))[2:].lower() for d in forbid_dirs}
    bad = []
    for lib in linked:
        for token in re.split(r"[;\s]+", lib):
            m = re.search(r"Qt\d*::(\w+)|libQt\d*(\w+)\.", token)
            if m and (m.group(1) or m.group(2)).lower() in modules:
                bad.append(token)
    return bad


def run_qt_headers(args):
    missing = [d for d in args.forbid + args.allow if not os.path.isdir(d)]
    if missing:
        print("Qt include folder not found: " + ", ".join(missing))
        return 2
    found = qt_header_violations(args.core, args.forbid, args.allow)
    bad_links = forbidden_links(args.linked or [], args.forbid)
    names = ", ".join(os.path.basename(os.path.normpath(d)) for d in args.forbid)
    for line in found:
        print(line)
    for lib in bad_links:
        print(f"the core links {lib}")
    if found or bad_links:
        print(f"FAILED: src/core must not use {names}; move the widget code to src/app.")
        return 1
    print(f"src/core uses none of {names} ({len(header_names(args.forbid))} header names checked).")
    return 0


# ---------------------------------------------------------------------------------------------
# Layers

TOP = "."  # files directly in src/core


def read_table(path):
    """The layer of each folder and the allowed exceptions, from the README table.

    Layer rows are the rows of the table whose header row starts with "layer": the first cell
    is the layer number, the second names the folders in backticks. Exceptions are lines
    "allow: FROM -> TO" (file paths or fnmatch patterns relative to src/core)."""
    layers, allows = {}, []
    in_table = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            s = line.strip()
            m = re.match(r"^[-*]?\s*`?allow:\s*(\S+)\s*->\s*([^\s`]+)", s)
            if m:
                allows.append((m.group(1), m.group(2)))
                continue
            if not s.startswith("|"):
                in_table = False
                continue
            cells = [c.strip() for c in s.strip("|").split("|")]
            if cells and cells[0].lower() == "layer":
                in_table = True
                continue
            if in_table and len(cells) >= 2 and cells[0].isdigit():
                for folder in re.findall(r"`([^`]+)`", cells[1]):
                    layers[folder.strip("/")] = int(cells[0])
    return layers, allows


def folder_of(relpath):
    return relpath.split("/", 1)[0] if "/" in relpath else TOP


def resolve(core, including, name):
    """The included file as a path relative to core, or None when it is not a core file."""
    for base in (os.path.dirname(including), core):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            r = os.path.relpath(candidate, core)
            if r.startswith(".."):
                return None
            return r.replace(os.sep, "/")
    return None


def layer_report(core, layers, allows):
    """(violations, known exceptions used, allow entries that match nothing, unknown folders)."""
    violations, known, unknown = [], [], set()
    used = set()
    for path in source_files(core):
        src = rel(path, core)
        src_folder = folder_of(src)
        if src_folder not in layers:
            unknown.add(src_folder)
            continue
        for number, quote, name in includes(path):
            if quote != '"':
                continue  # our headers are included in quotes; <...> are system and Qt headers
            target = resolve(core, path, name)
            if target is None:
                continue
            dst_folder = folder_of(target)
            if dst_folder not in layers:
                unknown.add(dst_folder)
                continue
            if layers[dst_folder] <= layers[src_folder]:
                continue
            edge = f"{src} -> {target}"
            hit = [a for a in allows if fnmatch.fnmatchcase(src, a[0]) and fnmatch.fnmatchcase(target, a[1])]
            if hit:
                used.update(hit)
                known.append(edge)
            else:
                violations.append(
                    f"{src}:{number}: {src_folder} (layer {layers[src_folder]}) includes "
                    f"{target} ({dst_folder}, layer {layers[dst_folder]})")
    stale = [a for a in allows if a not in used]
    return violations, known, stale, sorted(unknown)


def run_layers(args):
    layers, allows = read_table(args.table)
    if not layers:
        print(f"FAILED: no layer table found in {args.table}")
        return 2
    violations, known, stale, unknown = layer_report(args.core, layers, allows)
    for edge in known:
        print(f"known exception: {edge}")
    for a in stale:
        print(f"note: 'allow: {a[0]} -> {a[1]}' matches no include any more; remove it")
    for line in violations:
        print(line)
    for folder in unknown:
        print(f"folder '{folder}' has no layer in {os.path.basename(args.table)}")
    if violations or unknown:
        print(f"FAILED: includes must run downwards only; see the layer table in {args.table}")
        return 1
    print(f"include layers hold ({len(known)} known exceptions).")
    return 0


# ---------------------------------------------------------------------------------------------
# Self-test


def write(root, relpath, text):
    path = os.path.join(root, relpath)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def self_test():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        qt = os.path.join(tmp, "qt")
        for module, files in {
            "QtWidgets": ["QWidget", "qwidget.h", "QtWidgets", "qaction.h", "6.4.2/QtWidgets/private/qwidget_p.h"],
            "QtPrintSupport": ["QPrinter", "qprinter.h"],
            "QtGui": ["QImage", "qimage.h", "qaction.h"],
        }.items():
            for name in files:
                write(os.path.join(qt, module), name, "")
        forbid = [os.path.join(qt, "QtWidgets"), os.path.join(qt, "QtPrintSupport")]
        allow = [os.path.join(qt, "QtGui")]

        # (include line, flagged?)
        spellings = [
            ("#include <QtWidgets>", True),
            ("#include <QtWidgets/QWidget>", True),
            ("#include <QtWidgets/qwidget.h>", True),
            ("#include <QWidget>", True),
            ('#include "QWidget"', True),
            ("#include <qwidget.h>", True),
            ("#  include   <QWidget>", True),
            ("#include_next <QWidget>", True),
            ("#include <qt6/QtWidgets/QWidget>", True),
            ("#include <QtWidgets/private/qwidget_p.h>", True),
            ("#include <private/qwidget_p.h>", True),
            ("#include <qtwidgets/qwidget>", True),
            ("#if __has_include(<QWidget>)", True),
            ("#include <QtPrintSupport/QPrinter>", True),
            ("#include <QPrinter>", True),
            ("#include <qprinter.h>", True),
            ("#include <QtPrintSupport>", True),
            ("#include <QImage>", False),
            ("#include <QtGui/QImage>", False),
            ("#include <qaction.h>", False),  # QtGui's own header; QtWidgets only forwards it
            ('#include "render/widgetless.h"', False),
            ("// #include <QWidget>", False),
        ]
        for i, (line, flagged) in enumerate(spellings):
            core = os.path.join(tmp, f"core{i}")
            write(core, "render/a.cpp", f"// file\n{line}\nint x;\n")
            got = bool(qt_header_violations(core, forbid, allow))
            if got != flagged:
                failures.append(f"qt-headers: '{line}' flagged={got}, expected {flagged}")
        for libs, bad in [(["Qt6::Core;Qt6::Gui"], False), (["Qt6::Core;Qt6::Widgets"], True),
                          (["/usr/lib/libQt6PrintSupport.so.6"], True), (["JPEG::JPEG"], False)]:
            if bool(forbidden_links(libs, forbid)) != bad:
                failures.append(f"qt-headers: links {libs} flagged wrongly")

        readme = (
            "# core\n\n| layer | folders | holds |\n|---|---|---|\n"
            "| 0 | `io`, `.` | files |\n| 1 | `store`, `imaging` | codecs |\n"
            "| 2 | `document` | model |\n| 3 | `render` | drawing |\n\n"
            "```\nallow: store/itemfile.h -> document/itemstatus.h\n"
            "allow: store/gone.cpp -> document/*\n```\n")
        write(tmp, "README.md", readme)
        layers, allows = read_table(os.path.join(tmp, "README.md"))
        if layers != {"io": 0, ".": 0, "store": 1, "imaging": 1, "document": 2, "render": 3}:
            failures.append(f"layers: table read as {layers}")
        # (file, include, expected outcome: ok / violation / known / unknown)
        cases = [
            ("render/a.cpp", '"document/form2.h"', "ok"),  # downwards
            ("store/a.cpp", '"imaging/jpeg.h"', "ok"),  # same layer
            ("store/a.cpp", '"other.h"', "ok"),  # own folder, relative
            ("document/a.cpp", '"tavdef.h"', "ok"),  # top-level file, layer 0
            ("store/a.cpp", '"document/form2.h"', "violation"),
            ("io/a.cpp", '"../render/r.h"', "violation"),
            ("store/a.cpp", '<document/form2.h>', "ok"),  # angle brackets: not ours
            ("store/itemfile.h", '"document/itemstatus.h"', "known"),
            ("store/x/deep.cpp", '"render/r.h"', "violation"),  # sub-folder keeps its layer
            ("store/a.cpp", '"missing/nothere.h"', "ok"),  # no such core file
            ("edit/a.cpp", '"document/form2.h"', "unknown"),
        ]
        for i, (src, inc, expected) in enumerate(cases):
            core = os.path.join(tmp, f"layers{i}")
            for f in ["document/form2.h", "document/itemstatus.h", "imaging/jpeg.h", "store/other.h",
                      "render/r.h", "tavdef.h"]:
                write(core, f, "")
            write(core, src, f"#include {inc}\n")
            violations, known, stale, unknown = layer_report(core, layers, allows)
            got = "unknown" if unknown else "violation" if violations else "known" if known else "ok"
            if got != expected:
                failures.append(f"layers: {src} includes {inc}: {got}, expected {expected}")
            if ("store/gone.cpp", "document/*") not in stale:
                failures.append("layers: an allow entry matching nothing is not reported")
    for f in failures:
        print(f)
    print("self-test " + ("FAILED" if failures else "passed"))
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    q = sub.add_parser("qt-headers")
    q.add_argument("--core", required=True)
    q.add_argument("--forbid", nargs="+", required=True)
    q.add_argument("--allow", nargs="*", default=[])
    q.add_argument("--linked", nargs="*", default=[])
    l = sub.add_parser("layers")
    l.add_argument("--core", required=True)
    l.add_argument("--table", required=True)
    sub.add_parser("self-test")
    args = parser.parse_args()
    if args.command == "qt-headers":
        return run_qt_headers(args)
    if args.command == "layers":
        return run_layers(args)
    return self_test()


if __name__ == "__main__":
    sys.exit(main())
