#!/usr/bin/env python3
"""Checks the layering of the product code from the build's own description of it.

Each file belongs to one library: a source to the library that compiles it, a header to the
library that compiles its .cpp (or, for a header alone, to the one library of its folder). Then:
- every #include "..." of a product file names a file of its own library or of a library it
  links, directly or through others (no arrow runs upward or sideways);
- no product files include each other, directly or round a circle;
- a folder is one layer: no library of another folder lies between two libraries of one folder
  (one links the other through it).
Exits 1 and says what is wrong otherwise.
"""
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def load(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    root = data.pop("root")
    build = data.pop("build")
    targets = {}
    for name, t in data.items():
        # Generated sources (moc, resources) live in the build tree: not the product's own.
        paths = [os.path.normpath(os.path.join(t["dir"], s)) for s in t["sources"] if s]
        sources = [os.path.relpath(p, root) for p in paths
                   if p.startswith(root + os.sep) and not p.startswith(build + os.sep)
                   and os.path.splitext(p)[1] in (".cpp", ".h")
                   and os.path.exists(p)]
        targets[name] = {"dir": os.path.relpath(t["dir"], root), "sources": sources,
                         "links": [l for l in t["links"] if l in data]}
    return root, targets


def owners(root, targets):
    owner = {}
    for name, t in targets.items():
        for s in t["sources"]:
            owner[s] = name
    for name, t in targets.items():
        for s in t["sources"]:
            stem, ext = os.path.splitext(s)
            if ext == ".cpp" and os.path.exists(os.path.join(root, stem + ".h")):
                owner.setdefault(stem + ".h", name)
    folders = {}
    for name, t in targets.items():
        folders.setdefault(t["dir"], set()).add(name)
    problems = []
    for folder, names in folders.items():
        for f in sorted(os.listdir(os.path.join(root, folder))):
            rel = os.path.normpath(os.path.join(folder, f))
            if f.endswith(".h") and rel not in owner:
                if len(names) == 1:
                    owner[rel] = next(iter(names))
                else:
                    problems.append(f"{rel}: a header alone in a folder of several libraries; "
                                    "list it in its library's sources")
    return owner, problems


def reachable(targets, start):
    seen, todo = {start}, [start]
    while todo:
        for l in targets[todo.pop()]["links"]:
            if l not in seen:
                seen.add(l)
                todo.append(l)
    return seen


def main():
    root, targets = load(sys.argv[1])
    owner, problems = owners(root, targets)
    graph = {}
    for f, lib in sorted(owner.items()):
        with open(os.path.join(root, f), encoding="utf-8") as src:
            text = src.read()
        allowed = reachable(targets, lib)
        graph[f] = []
        for inc in INCLUDE.findall(text):
            target = os.path.normpath(inc)
            if not os.path.exists(os.path.join(root, target)):
                continue  # generated (moc) or from outside the project
            graph[f].append(target)
            if target not in owner:
                problems.append(f"{f} includes {inc}, which is no product file")
            elif owner[target] not in allowed:
                problems.append(f"{f} ({lib}) includes {inc} ({owner[target]}), which {lib} "
                                "does not link")

    # A folder is one layer: the libraries it holds are not linked to each other through another
    # folder's library.
    folder_of = {name: t["dir"] for name, t in targets.items()}
    for a in sorted(targets):
        for b in sorted(targets):
            if a == b or folder_of[a] != folder_of[b]:
                continue
            for x in sorted(targets[a]["links"]):
                if folder_of[x] != folder_of[a] and b in reachable(targets, x):
                    problems.append(f"{folder_of[a]}/ holds two layers: {a} links {b} through "
                                    f"{x} of {folder_of[x]}/")

    # Circles of includes, found by depth-first search.
    state = {}
    def visit(f, path):
        state[f] = 1
        for g in graph.get(f, []):
            if state.get(g) == 1:
                problems.append("include circle: " + " -> ".join(path[path.index(g):] + [g]))
            elif g not in state:
                visit(g, path + [g])
        state[f] = 2
    for f in sorted(graph):
        if f not in state:
            visit(f, [f])

    for p in problems:
        print(p)
    print(f"{len(owner)} product files in {len(targets)} libraries, "
          f"{sum(len(v) for v in graph.values())} includes: "
          + ("ok" if not problems else f"{len(problems)} problems"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
