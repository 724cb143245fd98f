#!/usr/bin/env python3
"""Checks the layering of the source tree from its #include lines.

Every folder sits on a floor. A file may include its own folder's headers and those of folders on
a lower floor, never a folder on its own floor or above; Qt headers appear only in the folders of
the user interface; and each library's target links, itself, every library whose headers its files
include (not through another library's public links).

usage: check-layering.py [SOURCE_DIR]      exit 1 and one line per fault when the tree breaks a rule
"""

import os
import re
import sys

# Folder (or single file) -> (floor, Qt allowed). The longest matching prefix decides.
FLOORS = {
    "platform": (0, False),
    "shared": (1, False),
    "scan": (2, False),
    "protocol": (2, False),
    "ui": (2, True),
    "client/control": (2, False),
    "client/sync": (3, False),
    "client/maintenance": (3, False),
    "services/common": (3, False),
    "setup": (3, False),
    "client/shell": (4, True),
    "client/app": (4, False),
    "setup/dialogs": (4, True),
    "remote": (4, True),
    "passwordtool": (4, True),
    "services/storage": (4, False),
    "services/relay": (4, False),
    "services/web": (4, False),
    # The programs: each main.cpp stands on top of its folder's libraries.
    "main.cpp": (5, False),
    "setup/main.cpp": (5, True),
    "client/app/main.cpp": (5, True),
    "remote/main.cpp": (5, True),
    "passwordtool/main.cpp": (5, True),
    # Tests, fuzz targets and benchmarks may reach every floor.
    "tests": (6, False),
    "tests/ui": (6, True),
    "tests/shell": (6, True),
    "tests/setup_ui": (6, True),
    "tests/remote": (6, True),
    "tests/passwordtool": (6, True),
    "fuzz": (6, False),
    "bench": (6, False),
}
TOP_FLOOR = 6

# The library target that holds each folder's code (main.cpp files belong to their programs).
TARGETS = {
    "platform": "quillet_platform",
    "shared": "quillet_shared",
    "scan": "quillet_scan",
    "protocol": "quillet_protocol",
    "ui": "quillet_ui",
    "client/control": "quillet_control",
    "client/sync": "quillet_sync",
    "client/maintenance": "quillet_maintenance",
    "services/common": "quillet_service",
    "setup": "quillet_setup",
    "client/shell": "quillet_shell",
    "client/app": "quillet_client_app",
    "setup/dialogs": "quillet_setup_ui",
    "remote": "quillet_remote",
    "passwordtool": "quillet_hashwright",
    "services/storage": "quillet_storage",
    "services/relay": "quillet_relay",
    "services/web": "quillet_web",
}

# System headers of outside libraries -> the link items that provide them (any one will do).
OUTSIDE = [
    (re.compile(r"^tinyxml2\.h$"), ("PkgConfig::TINYXML2",)),
    (re.compile(r"^expat\.h$"), ("PkgConfig::EXPAT",)),
    (re.compile(r"^zip\.h$"), ("PkgConfig::LIBZIP",)),
    (re.compile(r"^zlib\.h$"), ("PkgConfig::ZLIB", "ZLIB::ZLIB")),
    (re.compile(r"^zstd\.h$"), ("PkgConfig::LIBZSTD",)),
    (re.compile(r"^curl/"), ("PkgConfig::LIBCURL",)),
    (re.compile(r"^httplib\.h$"), ("PkgConfig::HTTPLIB",)),
    (re.compile(r"^openssl/"), ("OpenSSL::SSL", "OpenSSL::Crypto")),
    (re.compile(r"^qrcodegen/"), ("PkgConfig::QRCODEGEN",)),
]
QT_HEADER = re.compile(r"^(Q[A-Z]\w*|Qt\w+/.*)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc", ".in")
SKIPPED_DIRS = {".git", "packaging", "config", "scripts"}


def place(path, table):
    """The key of table that holds path: a program's main.cpp by its own entry or the programs'
    one, anything else by the longest folder above it; None when there is none."""
    if os.path.basename(path) == "main.cpp" and path.split("/")[0] not in ("tests", "fuzz", "bench"):
        if path in table:
            return path
        return "main.cpp" if "main.cpp" in table else None
    best = None
    for key in table:
        if path.startswith(key + "/") and (best is None or len(key) > len(best)):
            best = key
    return best


def module_of(path):
    """The folder whose library holds path (programs and tests have none)."""
    return place(path, TARGETS)


def source_files(root):
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = sorted(d for d in dirs
                         if not (rel == "." and (d in SKIPPED_DIRS or d.startswith("build"))) and not d.startswith("."))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(rel, name))


def linked_items(root):
    """target -> the items of its target_link_libraries calls, from every CMakeLists.txt."""
    links = {}
    call = re.compile(r"target_link_libraries\s*\(\s*([\w:]+)([^)]*)\)", re.S)
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = [d for d in dirs if not (rel == "." and d.startswith("build")) and not d.startswith(".")]
        if "CMakeLists.txt" in files:
            with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
                text = re.sub(r"#[^\n]*", "", f.read())
            for m in call.finditer(text):
                items = [w for w in m.group(2).split() if w not in ("PUBLIC", "PRIVATE", "INTERFACE")]
                links.setdefault(m.group(1), set()).update(items)
    return links


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    links = linked_items(root)
    faults = []
    missing_links = {}
    for path in source_files(root):
        where = place(path, FLOORS)
        if where is None:
            faults.append(f"{path}: its folder has no floor in scripts/check-layering.py")
            continue
        floor, qt_allowed = FLOORS[where]
        module = module_of(path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            at = f"{path}:{number}"
            if kind == "<":
                if QT_HEADER.match(name):
                    if not qt_allowed:
                        faults.append(f"{at}: Qt header <{name}> below the user interface")
                    if module is not None and not any(i.startswith("Qt6::") for i in links.get(TARGETS[module], ())):
                        missing_links.setdefault(TARGETS[module], set()).add("Qt6::…")
                    continue
                for pattern, items in OUTSIDE:
                    if pattern.search(name) and module is not None:
                        if not set(items) & links.get(TARGETS[module], set()):
                            missing_links.setdefault(TARGETS[module], set()).add(items[0])
                continue
            # A quoted name without a folder is beside the file that includes it.
            target = name if "/" in name else os.path.normpath(os.path.join(os.path.dirname(path), name))
            to = place(target, FLOORS)
            if to is None:
                faults.append(f'{at}: "{name}" lies in no known folder')
                continue
            to_module = module_of(target)
            same = to == where
            to_floor = FLOORS[to][0]
            if not same and floor != TOP_FLOOR and to_floor >= floor:
                faults.append(f'{at}: "{name}" is on floor {to_floor}, not below {where} (floor {floor})')
            if not same and module is not None and to_module is not None:
                if TARGETS[to_module] not in links.get(TARGETS[module], set()):
                    missing_links.setdefault(TARGETS[module], set()).add(TARGETS[to_module])
    for target, items in sorted(missing_links.items()):
        faults.append(f"{target} includes, but does not link itself: {' '.join(sorted(items))}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layering: {len(faults)} fault(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
