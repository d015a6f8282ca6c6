#!/usr/bin/env python3
"""The include-rule script on small planted trees, and on a copy of the real tree with one
include planted from bridge/ into a page folder."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, os.pardir, os.pardir))
SCRIPT = os.path.join(SOURCE, "scripts", "check-layers.py")


def run(src):
    args = [sys.executable, SCRIPT, src]
    p = subprocess.run(args, capture_output=True, text=True, timeout=120)
    return p.returncode, p.stdout


def lay(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


class PlantedTrees(unittest.TestCase):
    # (name, files, passes, a text the output must hold)
    CASES = [
        ("bridge into a page", {"bridge/downloads.cpp": '#include "setup/setup_page.h"\n'}, False,
         "bridge/downloads.cpp:1: bridge/ includes the page folder setup/"),
        ("device into a page", {"device/x.cpp": '#include <QString>\n#include "apps/apps_page.h"\n'}, False,
         "device/x.cpp:2:"),
        ("core into the application object", {"core/log.cpp": '#include "app/brenvo_manager.h"\n'}, False,
         "core/ includes app/brenvo_manager.h"),
        ("operations into a widget header of app/", {"operations/o.h": '#include "app/phone_display.h"\n'}, False,
         "app/phone_display.h, which is not a value header"),
        ("a page into another page", {"security/s.cpp": '#include "permissions/grant_rules.h"\n'}, False,
         "the page folder security/ includes another page folder"),
        ("a cycle below the pages",
         {"bridge/b.h": '#include "device/d.h"\n', "device/d.h": '#include "bridge/b.h"\n'}, False,
         "include cycle between folders: bridge/ -> device/ -> bridge/"),
        ("value headers of app/ and downward includes",
         {"bridge/b.h": '#include "app/settings.h"\n#include "app/log_level.h"\n#include "core/log.h"\n',
          "device/d.cpp": '#include "bridge/b.h"\n#include "app/shared_value.h"\n',
          "setup/s.cpp": '#include "ui/widget_kit.h"\n#include "device/d.h"\n#include "setup/t.h"\n',
          "app/frame.cpp": '#include "setup/s.h"\n#include "apps/a.h"\n'}, True,
         "every include keeps to its layer"),
        ("a page into the application object", {"apps/a.cpp": '#include "ui/page_context.h"\n#include "app/brenvo_manager.h"\n'},
         False, "apps/a.cpp:2: the page folder apps/ includes app/brenvo_manager.h, which is not a value header"),
        ("a page into a frame widget of app/", {"coinbox/c.cpp": '#include "app/phone_display.h"\n'}, False,
         "the page folder coinbox/ includes app/phone_display.h"),
        ("the Setup page into the application object", {"setup/s.cpp": '#include "app/brenvo_manager.h"\n',
                                                        "app/frame.cpp": '#include "setup/s.h"\n'}, False,
         "setup/s.cpp:1: the page folder setup/ includes app/brenvo_manager.h, which is not a value header"),
        ("the shared widgets into a page", {"ui/kit.cpp": '#include "security/security_page.h"\n'}, False,
         "ui/kit.cpp:1: ui/ includes the page folder security/"),
        ("the shared widgets into the application object", {"ui/kit.cpp": '#include "app/brenvo_manager.h"\n'}, False,
         "ui/ includes app/brenvo_manager.h, which is not a value header"),
        ("a lower folder into the shared widgets", {"device/d.cpp": '#include "ui/widget_kit.h"\n'}, False,
         "device/d.cpp:1: device/ includes ui/widget_kit.h, a folder above it"),
        ("a value header's source into the shared widgets",
         {"app/settings.cpp": '#include "app/settings.h"\n#include "ui/palette.h"\n',
          "ui/kit.h": '#include "app/settings.h"\n'}, False,
         "include cycle between folders: app/ value headers -> ui/ -> app/ value headers"),
        ("pages on the shared widgets, the frame on everything",
         {"ui/page_context.h": '#include "app/settings.h"\n#include "core/services.h"\n#include "device/d.h"\n',
          "apps/a.cpp": '#include "ui/page_context.h"\n#include "app/log_level.h"\n#include "bridge/b.h"\n',
          "app/frame.cpp": '#include "apps/a.h"\n#include "ui/widget_kit.h"\n#include "app/settings.h"\n'}, True,
         "every include keeps to its layer"),
        ("an angle include into a page", {"bridge/b.cpp": '#include <QtCore/QString>\n#include <setup/setup_page.h>\n'},
         False, "bridge/b.cpp:2: bridge/ includes the page folder setup/"),
        ("a commented include and Qt's own folders",
         {"bridge/b.cpp": '#include <QtCore/QString>\n// #include "setup/x.h" is no include\n'}, True,
         "every include keeps to its layer"),
    ]

    def test_cases(self):
        for name, files, passes, text in self.CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                lay(tmp, files)
                code, out = run(tmp)
                self.assertEqual(code == 0, passes, out)
                self.assertIn(text, out)


class RealTree(unittest.TestCase):
    def test_real_tree_passes_and_a_planted_include_fails(self):
        code, out = run(os.path.join(SOURCE, "src"))
        self.assertEqual(code, 0, out)
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "src")
            shutil.copytree(os.path.join(SOURCE, "src"), src, ignore=shutil.ignore_patterns("*.png"))
            with open(os.path.join(src, "bridge", "process_runner.cpp"), "a", encoding="utf-8") as f:
                f.write('#include "coinbox/coinbox_page.h"\n')
            code, out = run(src)
            self.assertEqual(code, 1, out)
            self.assertIn("bridge/process_runner.cpp", out)
            self.assertIn("includes the page folder coinbox/", out)

    def test_a_page_on_the_application_object_fails_in_the_real_tree(self):
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "src")
            shutil.copytree(os.path.join(SOURCE, "src"), src, ignore=shutil.ignore_patterns("*.png"))
            with open(os.path.join(src, "security", "security_page.cpp"), "a", encoding="utf-8") as f:
                f.write('#include "app/brenvo_manager.h"\n')
            code, out = run(src)
            self.assertEqual(code, 1, out)
            self.assertIn("security/security_page.cpp", out)
            self.assertIn("the page folder security/ includes app/brenvo_manager.h", out)


if __name__ == "__main__":
    unittest.main()
