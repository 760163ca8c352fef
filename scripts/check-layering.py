#!/usr/bin/env python3
"""Fails when folders of a deliverable include each other in a cycle, or CMake targets do.

Includes: every quoted #include of production code (tests, bench, fuzz and examples left out) is
resolved to its file, the file to its folder (an `internal/` folder belongs to the folder above
it, whose library it is part of). Folders that reach one another through includes form a cycle.

Targets: the link dependencies that CMake writes with --graphviz, read from a configured build
folder (the first argument, default `build`); without one the target check is skipped.

  scripts/check-layering.py [BUILD] [--graph]    --graph also prints every folder edge
  scripts/check-layering.py --self-test           checks that the check finds what it must
"""
import os
import re
import subprocess
import sys
import tempfile
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PRODUCTION = ["platform", "shared", "bootdeck", "plantools", "bathsuite", "housedesk", "cadhost"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE = (".h", ".hpp", ".cpp", ".inc")


def folder_of(path):
    folder = os.path.dirname(path)
    parts = folder.split("/")
    while parts and parts[-1] == "internal":
        parts.pop()
    return "/".join(parts)


def include_graph(root=ROOT):
    files = []
    for top in PRODUCTION:
        for dirpath, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith(SOURCE):
                    files.append(os.path.relpath(os.path.join(dirpath, name), root))
    known = set(files)
    edges = defaultdict(lambda: defaultdict(list))
    unresolved = []
    for f in files:
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        for inc in INCLUDE.findall(text):
            here = os.path.normpath(os.path.join(os.path.dirname(f), inc))
            if inc in known:
                target = inc
            elif here in known:
                target = here
            else:
                unresolved.append((f, inc))
                continue
            a, b = folder_of(f), folder_of(target)
            if a != b:
                edges[a][b].append((f, target))
    return edges, unresolved


def strongly_connected(nodes, succ):
    """Tarjan's algorithm, iterative so a long chain cannot exhaust the stack."""
    index, low, on_stack, stack, comps = {}, {}, set(), [], []
    counter = 0
    for start in nodes:
        if start in index:
            continue
        work = [(start, iter(sorted(succ.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, it = work[-1]
            advanced = False
            for nxt in it:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter
                    counter += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(succ.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                comp = []
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    comp.append(top)
                    if top == node:
                        break
                if len(comp) > 1:
                    comps.append(sorted(comp))
    return comps


def target_graph(build):
    if not os.path.isfile(os.path.join(build, "CMakeCache.txt")):
        return None
    with tempfile.TemporaryDirectory() as tmp:
        dot = os.path.join(tmp, "targets.dot")
        # Only the graph is wanted: no test, bench or fuzz targets change the answer, and the
        # options file keeps external libraries out of it.
        with open(os.path.join(build, "CMakeGraphVizOptions.cmake"), "w") as fh:
            fh.write('set(GRAPHVIZ_EXTERNAL_LIBS FALSE)\nset(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\n'
                     'set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n')
        subprocess.run(["cmake", "--graphviz=" + dot, "."], cwd=build, check=True,
                       stdout=subprocess.DEVNULL)
        with open(dot, encoding="utf-8") as fh:
            text = fh.read()
    names = dict(re.findall(r'"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', text))
    succ = defaultdict(set)
    for a, b in re.findall(r'"(node\d+)"\s*->\s*"(node\d+)"', text):
        if a in names and b in names:
            succ[names[a]].add(names[b])
    return succ


def self_test():
    """A tree whose folders include each other in a ring, one that includes only downward, and
    target graphs with and without a cycle."""
    with tempfile.TemporaryDirectory() as tmp:
        files = {
            "plantools/roof/Entry.cpp": '#include "plantools/tools/Tool.h"\n',
            "plantools/tools/Tool.h": '#include "plantools/base/internal/Globals.h"\n',
            "plantools/base/internal/Globals.h": '#include "platform/Result.h"\n',
            "platform/Result.h": "",
            "bathsuite/walls/Wall.cpp": '#include "bathsuite/outputs/List.h"\n',
            "bathsuite/outputs/List.h": '#include "../construction/Frame.h"\n',
            "bathsuite/construction/Frame.h": '#include "bathsuite/walls/Wall.h"\n',
            "bathsuite/walls/Wall.h": "",
        }
        for name, text in files.items():
            path = os.path.join(tmp, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as fh:
                fh.write(text)
        edges, unresolved = include_graph(tmp)
        succ = {a: set(bs) for a, bs in edges.items()}
        nodes = sorted(set(succ) | {b for bs in succ.values() for b in bs})
        cycles = strongly_connected(nodes, succ)
        expected = [["bathsuite/construction", "bathsuite/outputs", "bathsuite/walls"]]
        assert cycles == expected, cycles
        assert not unresolved, unresolved
    assert strongly_connected(["a", "b", "c"], {"a": {"b"}, "b": {"c"}}) == []
    assert strongly_connected(["a", "b", "c"], {"a": {"b"}, "b": {"c"}, "c": {"a"}}) == [
        ["a", "b", "c"]]
    # A long chain is walked without recursion.
    chain = {str(i): {str(i + 1)} for i in range(100000)}
    assert strongly_connected(sorted(chain), chain) == []
    print("self-test: cycles found where they are, none where there are none")
    return 0


def main(argv):
    if "--self-test" in argv:
        return self_test()
    show = "--graph" in argv
    args = [a for a in argv if not a.startswith("--")]
    build = os.path.abspath(args[0]) if args else os.path.join(ROOT, "build")
    failed = False

    edges, unresolved = include_graph()
    succ = {a: set(bs) for a, bs in edges.items()}
    nodes = sorted(set(succ) | {b for bs in succ.values() for b in bs})
    if show:
        for a in nodes:
            for b in sorted(succ.get(a, ())):
                print(f"{a} -> {b} ({len(edges[a][b])})")
    cycles = strongly_connected(nodes, succ)
    folders = sum(len(c) for c in cycles)
    print(f"include check: {folders} folders in {len(cycles)} cycles")
    for comp in cycles:
        failed = True
        members = set(comp)
        print("  cycle: " + ", ".join(comp))
        for a in comp:
            for b in sorted(succ.get(a, ()) & members):
                f, t = edges[a][b][0]
                more = len(edges[a][b]) - 1
                print(f"    {a} -> {b}: {f} includes {t}" + (f" (+{more} more)" if more else ""))

    targets = target_graph(build)
    if targets is None:
        print(f"target check: skipped, no configured build in {build}")
    else:
        tnodes = sorted(set(targets) | {b for bs in targets.values() for b in bs})
        tcycles = strongly_connected(tnodes, targets)
        print(f"target check: {len(tcycles)} CMake target cycles")
        for comp in tcycles:
            failed = True
            print("  cycle: " + ", ".join(comp))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
