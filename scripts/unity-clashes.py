#!/usr/bin/env python3
"""Lists file-private names that two batched sources of one target both define.

usage: scripts/unity-clashes.py [BUILD_DIR] [--all]

The build compiles the sources of a target in batches (cmake/TvxHelpers.cmake, _tvx_unity):
BUILD_DIR/unity/<target>/<target>_<n>.cpp includes a handful of sources. Names in anonymous
namespaces and static functions or variables of two sources in one batch either fail the batch
(a redefinition) or, for functions with other parameters, silently become overloads of each
other. This lists them per target: "batch" where the two sources share a batch now, "target"
(with --all) where they share the target only, so that a source added before them may bring them
together. Reads the sources with Universal Ctags; the compiler has the last word.
"""
import collections
import glob
import json
import os
import re
import subprocess
import sys

# Macro calls that ctags takes for function definitions.
IGNORED = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "INSTANTIATE_TEST_SUITE_P"}
SKIPPED_KINDS = {"local", "parameter", "label", "namespace", "name", "prototype", "member",
                 "enumerator", "macro"}


def batches_of(build):
    targets = {}
    for folder in sorted(glob.glob(os.path.join(build, "unity", "*"))):
        files = glob.glob(os.path.join(folder, "*.cpp"))
        files.sort(key=lambda f: int(re.search(r"_(\d+)\.cpp$", f).group(1)))
        batches = []
        for f in files:
            with open(f) as text:
                batches.append([os.path.normpath(os.path.join(folder, line.split('"')[1]))
                                for line in text if line.startswith("#include")])
        targets[os.path.basename(folder)] = batches
    return targets


def private_names(sources):
    out = subprocess.run(
        ["ctags", "--output-format=json", "--fields=+sKSZ", "--extras=-q",
         "--kinds-c++=+fvcstgeund", "--language-force=c++", "-L", "-", "-o", "-"],
        input="\n".join(sources), capture_output=True, text=True, check=True).stdout
    names = collections.defaultdict(set)
    for line in out.splitlines():
        try:
            tag = json.loads(line)
        except json.JSONDecodeError:
            continue
        if tag.get("_type") != "tag" or tag["kind"] in SKIPPED_KINDS:
            continue
        name, scope, scope_kind = tag["name"], tag.get("scope", ""), tag.get("scopeKind")
        if name.startswith("__anon") or name in IGNORED:
            continue
        parts = scope.split("::") if scope else []
        anonymous = bool(parts) and parts[-1].startswith("__anon") and scope_kind == "namespace"
        static = (tag.get("file") and scope_kind in (None, "namespace")
                  and "static" in tag.get("pattern", ""))
        if not anonymous and not static:
            continue
        qualified = "::".join([p for p in parts if not p.startswith("__anon")] + [name])
        names[os.path.normpath(tag["path"])].add(qualified)
    return names


def main():
    args = [a for a in sys.argv[1:] if a != "--all"]
    show_all = "--all" in sys.argv[1:]
    build = args[0] if args else "build"
    targets = batches_of(build)
    if not targets:
        sys.exit(f"no batches under {build}/unity: configure with -DTVX_UNITY=ON first")
    names = private_names(sorted({s for b in targets.values() for batch in b for s in batch}))
    root = os.path.dirname(os.path.abspath(build))
    found = 0
    for target, batches in targets.items():
        where = collections.defaultdict(list)
        for index, batch in enumerate(batches):
            for source in batch:
                for name in names.get(source, ()):
                    where[name].append((index, os.path.relpath(source, root)))
        for name, places in sorted(where.items()):
            if len(places) < 2:
                continue
            same_batch = len({i for i, _ in places}) < len(places)
            if not same_batch and not show_all:
                continue
            found += 1
            kind = "batch" if same_batch else "target"
            print(f"{target}\t{kind}\t{name}\t{' '.join(sorted(p for _, p in places))}")
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
