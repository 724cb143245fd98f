#!/usr/bin/env python3
"""The layering check on small trees: each case is a tree of a few files and the faults it must
report (an empty list: the tree passes)."""

import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layering.py")

LINKS = {
    "platform/CMakeLists.txt": "target_link_libraries(quillet_platform PUBLIC Threads::Threads)\n",
    "shared/CMakeLists.txt": "target_link_libraries(quillet_shared PUBLIC quillet_platform\n  PRIVATE PkgConfig::TINYXML2)\n",
    "scan/CMakeLists.txt": "target_link_libraries(quillet_scan PUBLIC quillet_shared)\n",
}

CASES = [
    ("downward includes pass",
     {"shared/a.cpp": '#include "platform/file.h"\n#include "shared/a.h"\n#include <tinyxml2.h>\n',
      "tests/scan/t.cpp": '#include "scan/x.h"\n#include "tests/support/y.h"\n#include "fixture.h"\n'},
     []),
    ("an include one floor up fails",
     {"shared/a.cpp": '#include "scan/list.h"\n'},
     ['shared/a.cpp:1: "scan/list.h" is on floor 2', "quillet_shared includes, but does not link itself: quillet_scan"]),
    ("a neighbour on the same floor fails",
     {"scan/a.cpp": '#include "protocol/frames.h"\n'},
     ['scan/a.cpp:1: "protocol/frames.h" is on floor 2, not below scan',
      "quillet_scan includes, but does not link itself: quillet_protocol"]),
    ("Qt below the user interface fails, in its tests too",
     {"protocol/a.h": "#include <QString>\n", "tests/sync/t.cpp": "#  include <QtCore/qmetatype.h>\n",
      "ui/w.cpp": "#include <QWidget>\n", "ui/CMakeLists.txt": "target_link_libraries(quillet_ui PUBLIC Qt6::Widgets)\n"},
     ["protocol/a.h:1: Qt header <QString>", "tests/sync/t.cpp:1: Qt header <QtCore/qmetatype.h>",
      "quillet_protocol includes, but does not link itself: Qt6::"]),
    ("a library reached only through another's links fails",
     {"scan/a.cpp": '#include "platform/file.h"\n#include <tinyxml2.h>\n'},
     ["quillet_scan includes, but does not link itself: PkgConfig::TINYXML2 quillet_platform"]),
    ("a program may include its interface",
     {"setup/main.cpp": '#include "setup/dialogs/app.h"\n#include <QApplication>\n',
      "services/storage/main.cpp": "#include <QApplication>\n"},
     ["services/storage/main.cpp:1: Qt header <QApplication>"]),
    ("a folder without a floor fails",
     {"gadgets/a.h": "\n"},
     ["gadgets/a.h: its folder has no floor"]),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in {**LINKS, **files}.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        p = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True, timeout=60)
        return p.returncode, [line for line in p.stdout.splitlines() if not line.startswith("check-layering:")]


def main():
    failed = 0
    for name, files, expected in CASES:
        code, faults = run(files)
        unmatched = [e for e in expected if not any(f.startswith(e) for f in faults)]
        ok = code == (1 if expected else 0) and not unmatched and len(faults) == len(expected)
        if not ok:
            failed += 1
            print(f"FAILED: {name}: exit {code}, faults {faults}, expected {expected}")
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
