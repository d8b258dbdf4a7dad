#!/usr/bin/env python3
"""Checks that the source folders only include from the folders below them.

Each folder of src/ may include its own headers and those of the folders listed for it here;
anything else is an arrow pointing up or sideways. Also checks that libxml2 stays inside web/
(only its .cpp files include it), that the plate engine includes no Qt header and that no file
of the command-line tool grows past CLI_MAX_LINES lines.
Usage: layers.py SRC_DIR  (exit status 1 and one line per fault when the tree breaks a rule)
       layers.py --self-test (checks the checker on a small tree with one fault of each kind)
"""
import pathlib
import re
import sys
import tempfile

SUBSYSTEM_BASE = {"core", "records", "store", "web"}
ALLOWED = {
    "core": set(),
    "records": {"core"},
    "store": {"core", "records"},
    "web": {"core"},
    "anpr": set(),
    "deadlines": SUBSYSTEM_BASE,
    "tax": SUBSYSTEM_BASE,
    "portal": SUBSYSTEM_BASE | {"tax"},
    "costs": SUBSYSTEM_BASE,
    "reference": SUBSYSTEM_BASE,
    "scanner": SUBSYSTEM_BASE | {"anpr"},
    "platform": SUBSYSTEM_BASE | {"deadlines"},
    "demo": SUBSYSTEM_BASE,
}
SUBSYSTEMS = set(ALLOWED)
ALLOWED["ui"] = SUBSYSTEMS
ALLOWED["cli"] = SUBSYSTEMS
ALLOWED["app"] = SUBSYSTEMS | {"ui"}

# The command-line tool only parses options, calls the libraries and prints: its files stay short.
CLI_MAX_LINES = 200

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def check(src: pathlib.Path) -> list:
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp"}:
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in ALLOWED:
            faults.append(f"{path}: folder '{folder}' has no place in the layer table")
            continue
        lines = path.read_text(encoding="utf-8").splitlines()
        if folder == "cli" and len(lines) > CLI_MAX_LINES:
            faults.append(f"{path}: {len(lines)} lines in a command file (at most {CLI_MAX_LINES})")
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            where = f"{path.relative_to(src.parent)}:{number}"
            if target.startswith("libxml/") and (folder != "web" or path.suffix == ".h"):
                faults.append(f"{where}: libxml2 outside the web layer's sources ({target})")
            if folder == "anpr" and re.match(r"Q[A-Za-z]+(/|$)", target):
                faults.append(f"{where}: Qt in the plate engine ({target})")
            head = target.split("/")[0]
            if "/" in target and head in ALLOWED and head != folder and head not in ALLOWED[folder]:
                faults.append(f"{where}: {folder}/ may not include {target}")
    return faults


def self_test() -> int:
    files = {
        "core/A.h": '#include <QString>\n',
        "store/B.cpp": '#include "records/R.h"\n#include "core/A.h"\n',
        "records/R.h": '#include "store/B.h"\n',               # up
        "tax/T.cpp": '#include "portal/P.h"\n',                # sideways
        "web/W.h": '#include <libxml/tree.h>\n',               # libxml2 in a header
        "scanner/S.cpp": '#include <libxml/xpath.h>\n',        # libxml2 outside web
        "anpr/X.cpp": '#include <QImage>\n#include <opencv2/core.hpp>\n',  # Qt in the engine
        "extra/E.cpp": '\n',                                   # unknown folder
        "app/M.cpp": '#include "ui/U.h"\n#include "cli/C.h"\n',  # cli is not below app
        "cli/Long.cpp": "\n" * 201,                          # logic left in the CLI
    }
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp) / "src"
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        faults = check(root)
    expected = ["records/R.h", "tax/T.cpp", "web/W.h", "scanner/S.cpp", "anpr/X.cpp", "extra/E.cpp", "app/M.cpp:2", "cli/Long.cpp"]
    missing = [e for e in expected if not any(e in f for f in faults)]
    extra = len(faults) - len(expected)
    for fault in faults:
        print(fault)
    print(f"self-test: {len(faults)} faults found, missing {missing}, unexpected {extra}")
    return 0 if not missing and extra == 0 else 1


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    found = check(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src"))
    for fault in found:
        print(fault)
    print(f"layers: {len(found)} faults")
    sys.exit(1 if found else 0)
