#!/usr/bin/python3
"""Runs scripts/check-layers over small trees planted in a temporary folder."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")

# A tree that keeps every rule: includes point down, Qt only in widgets/.
CLEAN = {
    "platform/Tick.h": "#pragma once\n#include <cstdint>\n",
    "device/Link.h": '#pragma once\n#include "platform/Tick.h"\n',
    "types/Block.h": '#pragma once\n#include "device/Link.h"\n',
    "graph/Layout.h": '#pragma once\n#include "types/Block.h"\n#include "graph/Other.h"\n',
    "graph/Other.h": "#pragma once\n",
    "graph/widgets/Wnd.cpp": '#include <QWidget>\n#include "graph/Layout.h"\n#include "ui/widgets/Fonts.h"\n',
    "ui/widgets/Fonts.h": "#pragma once\n#include <QFont>\n",
    "acquisition/Store.h": '#pragma once\n#include "types/Block.h"\n',
    "graph/Model.h": '#pragma once\n#include "acquisition/Store.h"\n#include "graph/Layout.h"\n',
    "obd/Row.h": '#pragma once\n#include "graph/Model.h"\n',
    "app/widgets/main.cpp": '#include <QApplication>\n#include "app/widgets/Frame.h"\n',
    "app/widgets/Frame.h": '#pragma once\n#include "acquisition/Store.h"\n',
    "tests/graph/LayoutTest.cpp": '#include <QTest>\n#include "acquisition/Store.h"\n#include "app/widgets/Frame.h"\n',
    "build/CMakeCache.txt": "",
    "build/generated/Up.h": '#include "app/widgets/Frame.h"\n',
}

# Each case plants one file into the clean tree and names what the report must say.
CASES = [
    ("upward include", "acquisition/Bad.h", '#pragma once\n\n#include "graph/Layout.h"\n',
     ['acquisition/Bad.h:3: #include "graph/Layout.h"', "acquisition/ (rank 4) may not include graph/ (rank 6)"]),
    ("same rank", "dtc/Sim.cpp", '#include "simulator/Logger.h"\n',
     ['dtc/Sim.cpp:1: #include "simulator/Logger.h"', "dtc/ (rank 3) may not include simulator/ (rank 3)"]),
    ("Qt in core code", "types/Text.h", "#pragma once\n#include <QString>\n",
     ["types/Text.h:2: #include <QString>: a Qt header outside a widgets/ folder"]),
    ("Qt module path in core code", "graph/Paint.cpp", "#include <QtGui/QPainter>\n",
     ["graph/Paint.cpp:1: #include <QtGui/QPainter>"]),
    ("widgets header in core code", "app/Core.cpp", '#include "app/widgets/Frame.h"\n',
     ['app/Core.cpp:1: #include "app/widgets/Frame.h": a widgets/ header outside a widgets/ folder']),
    ("folder without a rank", "extras/Thing.h", "#pragma once\n", ["extras/Thing.h: folder 'extras/'"]),
    ("circle", "types/Loop.h", '#pragma once\n#include "graph/Layout.h"\n',
     ["include circle between folders acquisition, graph, types", "types -> graph (types/Loop.h:2)",
      "graph -> types (graph/Layout.h:2)"]),
]


def plant(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


def run(root):
    return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, check=False)


class CheckLayers(unittest.TestCase):
    def test_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            plant(root, CLEAN)
            result = run(root)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn("every include points down", result.stdout)

    def test_planted_violation_fails_with_file_line_and_include(self):
        for name, path, text, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                plant(root, CLEAN)
                plant(root, {path: text})
                result = run(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                for fragment in expected:
                    self.assertIn(fragment, result.stderr)
                # Only the planted file is reported (a circle names the other side as well).
                reported = [line for line in result.stderr.splitlines() if not line.startswith("check-layers:")]
                self.assertTrue(all(path in line for line in reported), result.stderr)


if __name__ == "__main__":
    unittest.main()
