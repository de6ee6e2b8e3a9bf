#!/usr/bin/env python3
"""Fails when a library source includes a header of a layer above its own.

The library's folders are layers; a file may include headers of its own
folder and of the folders below it, never of one above:

    runtime <- comm <- session <- workers <- api
                  ^-- securelogin (on comm and runtime only; used by
                      workers and api)

include/ (the public headers) may be included from anywhere; the library
never includes tests/, bench/ or tools/. Inside runtime/, session/ and
workers/ the subfolders are layers of their own, in the order of SUBLAYERS
(lowest first): a subfolder may include its own and earlier subfolders. A
source directly in a folder that has sublayers must live in one of them
('.' in the list stands for the folder's own files).

Usage: check_layers.py [ROOT]   (default: the checkout this script is in)
Prints every offending include as FILE:LINE: message and exits 1 on any.
"""
import os
import re
import sys

# Each layer and the layers it may include (besides itself and include/).
LAYERS = {
    "runtime": [],
    "comm": ["runtime"],
    "securelogin": ["comm", "runtime"],
    "session": ["comm", "runtime"],
    "workers": ["session", "securelogin", "comm", "runtime"],
    "api": ["workers", "session", "securelogin", "comm", "runtime"],
}

# Subfolders of a layer, lowest first.
SUBLAYERS = {
    "runtime": ["platform", "."],
    "session": ["queues", "fields", "dicts", "tables", "fronts", "topics", "callbacks", "datamgr"],
    "workers": ["core", "login", "push", "catchup", "queries", "threads"],
}

# Folders beside the library that no library file may include.
OUTSIDE = ["tests", "bench", "tools", "scripts"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE = (".h", ".hpp", ".cpp", ".cc", ".c")


def sublayer(layer, rel_parts):
    """The sublayer of a path inside `layer` ('.' for the layer's own files)."""
    return rel_parts[0] if len(rel_parts) > 1 else "."


def check(root):
    problems = []
    for layer in LAYERS:
        base = os.path.join(root, layer)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith(SOURCE):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                parts = rel.split(os.sep)[1:]
                order = SUBLAYERS.get(layer)
                own = sublayer(layer, parts)
                if order is not None and own not in order:
                    where = f"directly in {layer}/" if own == "." else f"in {layer}/{own}/, no layer of {layer}/"
                    problems.append(f"{rel}:1: a source {where}; {layer}/'s sources live in its subfolders "
                                    f"(lowest first: {', '.join(order)})")
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        tparts = target.split("/")
                        top = tparts[0]
                        if len(tparts) == 1:
                            continue  # a public header, or one beside the file
                        if top in OUTSIDE:
                            problems.append(f"{rel}:{number}: the library includes {target} ({top}/ is not library code)")
                        elif top in LAYERS and top != layer and top not in LAYERS[layer]:
                            problems.append(f"{rel}:{number}: {layer}/ includes {target}, a layer above it "
                                            f"({layer}/ may include {', '.join(LAYERS[layer]) or 'nothing below it'})")
                        elif top == layer and order is not None:
                            theirs = sublayer(layer, tparts[1:])
                            if theirs not in order:
                                problems.append(f"{rel}:{number}: {target} is in no subfolder of {layer}/")
                            elif order.index(theirs) > order.index(own):
                                problems.append(f"{rel}:{number}: {layer}/{own}/ includes {target}, a subfolder "
                                                f"above it ({layer}/ from the bottom: {', '.join(order)})")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"check_layers: {len(problems)} include(s) point up a layer", file=sys.stderr)
        return 1
    print("check_layers: every include points down or sideways")
    return 0


if __name__ == "__main__":
    sys.exit(main())
