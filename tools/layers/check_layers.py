#!/usr/bin/env python3
"""Fails when an include in src/ runs from a lower layer to a higher one, or
when the feature folders include one another in a circle.

Layers, lowest first: base, settings, the feature folders, shell. A folder
may include its own layer's files and those of any layer below it."""
import pathlib
import re
import sys

LAYERS = [{"base"}, {"settings"}, {"roster", "photo", "pack", "bulletin", "embedded", "followup"}, {"shell"}]
RANK = {folder: rank for rank, layer in enumerate(LAYERS) for folder in layer}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_edges(src):
    """Yields (file, from-folder, to-folder) for every include of another src/ folder."""
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".cpp", ".h", ".c", ".rc"}:
            continue
        here = path.relative_to(src).parts[0]
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            there = target.split("/")[0]
            if "/" in target and there != here:
                yield path.relative_to(src), here, there


def find_circle(graph):
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return trail + [node, nxt]
            if nxt not in state:
                found = visit(nxt, trail + [node])
                if found:
                    return found
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def main(src):
    faults = []
    graph = {}
    for path, here, there in folder_edges(src):
        if here not in RANK or there not in RANK:
            faults.append(f"{path}: folder {here if here not in RANK else there}/ belongs to no layer")
        elif RANK[there] > RANK[here]:
            faults.append(f"{path}: {here}/ includes {there}/, a higher layer")
        else:
            graph.setdefault(here, set()).add(there)
    circle = find_circle(graph)
    if circle:
        faults.append("folders include one another in a circle: " + " -> ".join(circle))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")))
