#!/usr/bin/env python3
"""Checks the folders of src/ against the layers they belong to, from the #include lines alone.

    services and the phone:  core/  bridge/  device/  operations/
    what the pages share:    ui/
    pages:                   setup/  apps/  permissions/  security/  coinbox/
    the frame:               app/

A lower folder includes nothing from ui/ or a page folder and, from app/, only the value headers
listed in APP_VALUE_HEADERS (no widgets, no application object). ui/ includes the lower folders
and those value headers, nothing from a page folder nor anything else of app/. A page folder
includes no other page folder (what two pages share lives lower down) and, from app/, only the
value headers: a page is built with a PageContext (ui/page_context.h), not the application object.
The folders include each other without a cycle, app/'s value headers counted apart from the
frame. Prints each breach as
"file:line: reason" and exits 1 when there is one.

Usage: check-layers.py [SRC_DIR]   (default: the src/ beside this script's folder)
"""
import os
import re
import sys

LOWER = ["core", "bridge", "device", "operations"]
# Widgets and the page context, shared by the pages; below them, above LOWER.
SHARED = "ui"
PAGES = ["setup", "apps", "permissions", "security", "coinbox"]
# Headers of app/ that hold plain values: no widget, no application object.
APP_VALUE_HEADERS = {"settings.h", "log_level.h", "log_file.h", "shared_value.h", "data_dir.h", "startup_steps.h"}

# Quoted and angle includes alike (<QtCore/QString> names no folder of src/ and passes).
INCLUDE = re.compile(r'^\s*#\s*include\s+["<]([^"<>/]+)/([^"<>]+)[">]')


def includes(src):
    """(folder, file, line number, included folder, included name) for each quoted include."""
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        for root, _, files in os.walk(path):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                file = os.path.join(root, name)
                with open(file, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m:
                            yield folder, os.path.relpath(file, src), number, m.group(1), m.group(2)


def find_cycle(edges):
    """One cycle among the folders of `edges` (folder -> set of folders), as a list, or None."""
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                return trail[trail.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, trail + [nxt])
                if found:
                    return found
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node, [node])
            if found:
                return found
    return None


def node(folder, name):
    """The node of the include graph a file belongs to: its folder, but app/'s value headers (and
    their sources) are a node of their own, below everything else that includes them."""
    if folder == "app" and os.path.splitext(os.path.basename(name))[0] + ".h" in APP_VALUE_HEADERS:
        return "app/ value headers"
    return folder + "/"


def check(src):
    breaches = []
    edges = {}
    folders = {f for f in os.listdir(src) if os.path.isdir(os.path.join(src, f))}
    for folder, file, number, target, name in includes(src):
        if folder == target:
            continue
        # Every include between folders counts for the cycle.
        if target in folders:
            a, b = node(folder, file), node(target, name)
            if a != b:
                edges.setdefault(a, set()).add(b)
        where = f"{file}:{number}"
        app_breach = target == "app" and name not in APP_VALUE_HEADERS
        if folder in LOWER or folder == SHARED:
            if target in PAGES:
                breaches.append(f"{where}: {folder}/ includes the page folder {target}/ ({target}/{name})")
            elif app_breach:
                breaches.append(f"{where}: {folder}/ includes app/{name}, which is not a value header")
            elif folder in LOWER and target == SHARED:
                breaches.append(f"{where}: {folder}/ includes {SHARED}/{name}, a folder above it")
        elif folder in PAGES:
            if target in PAGES:
                breaches.append(f"{where}: the page folder {folder}/ includes another page folder ({target}/{name})")
            elif app_breach:
                breaches.append(f"{where}: the page folder {folder}/ includes app/{name}, which is not a value header")
    cycle = find_cycle(edges)
    if cycle:
        breaches.append("include cycle between folders: " + " -> ".join(cycle))
    return breaches


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, os.pardir, "src")
    if not os.path.isdir(src):
        print(f"no such folder: {src}", file=sys.stderr)
        return 2
    breaches = check(src)
    for b in breaches:
        print(b)
    if breaches:
        print(f"{len(breaches)} include(s) break the layers")
        return 1
    print("layers: every include keeps to its layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
