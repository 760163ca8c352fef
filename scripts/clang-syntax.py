#!/usr/bin/env python3
"""Runs Clang's front end (-fsyntax-only, the build's own flags, warnings as errors) over every
translation unit of a build tree configured with Clang.

CI builds with GCC alone; Clang refuses code that GCC takes (a structured binding captured by a
lambda) and warns where GCC is silent (an unused private field), so a change can break `make
clang`, `make sanitize` and `make fuzz` unnoticed. The front end finds all of that at a fraction of
a full build's cost: no code is generated, nothing is linked, and the tree needs only configuring.

    CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DTVX_WERROR=ON
    python3 scripts/clang-syntax.py build-clang [-j N]
    python3 scripts/clang-syntax.py --self-test    # checks that the check fails where it must

Exits non-zero when any unit fails, when the tree was not configured with Clang, or when it lists
no unit at all: a check that checked nothing has not passed.
"""

import argparse
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import tempfile
import time


def unit_command(entry):
    """The unit's compiler call, told to stop after the front end."""
    if "arguments" in entry:
        args = list(entry["arguments"])
    else:
        args = shlex.split(entry["command"])
    # Nothing is written: the object file a build would make is not made here.
    return args + ["-fsyntax-only"]


def is_clang(args):
    return "clang" in os.path.basename(args[0])


def check(entry):
    args = unit_command(entry)
    result = subprocess.run(args, cwd=entry.get("directory", "."), stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, errors="replace")
    return entry["file"], result.returncode, result.stdout


def run(build, jobs):
    """Checks every unit of the tree's database; the exit status."""
    database = os.path.join(build, "compile_commands.json")
    try:
        with open(database, encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError) as error:
        print(f"clang-syntax: cannot read {database}: {error}", file=sys.stderr)
        return 1
    if not entries:
        print(f"clang-syntax: {database} lists no translation unit", file=sys.stderr)
        return 1
    compilers = {unit_command(e)[0] for e in entries}
    if not all(is_clang([c]) for c in compilers):
        print(f"clang-syntax: {build} was not configured with Clang "
              f"(compilers: {', '.join(sorted(compilers))})", file=sys.stderr)
        return 1

    start = time.monotonic()
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        for file, code, output in pool.map(check, entries):
            if code != 0:
                failed.append(file)
                print(f"--- {file}\n{output}", end="" if output.endswith("\n") else "\n")
    elapsed = time.monotonic() - start
    print(f"clang-syntax: {len(entries)} translation units, {len(failed)} failed "
          f"({elapsed:.0f} s, {jobs} jobs)")
    return 1 if failed else 0


def self_test():
    """A database of three units, two of which GCC takes and Clang refuses, and databases that
    must not pass: one of GCC's, an empty one, none."""
    sources = {
        "clean.cpp": "int twice(int x) { return 2 * x; }\n",
        # A structured binding captured by a lambda: C++20 allows it, Clang 14 does not.
        "binding.cpp": "#include <utility>\n"
                       "int sum(std::pair<int, int> p) { auto [a, b] = p;"
                       " return [&] { return a + b; }(); }\n",
        # An unused private field: GCC says nothing, Clang warns.
        "field.cpp": "class Holder { public: int get() const { return 1; }"
                     " private: int m_unused = 0; };\nint use() { return Holder().get(); }\n",
    }
    with tempfile.TemporaryDirectory() as tmp:
        def database(compiler, names):
            entries = [{"directory": tmp, "file": os.path.join(tmp, n),
                        "command": f"{compiler} -std=c++20 -Wall -Wextra -Werror "
                                   f"-o {n}.o -c {os.path.join(tmp, n)}"} for n in names]
            with open(os.path.join(tmp, "compile_commands.json"), "w") as f:
                json.dump(entries, f)

        for name, text in sources.items():
            with open(os.path.join(tmp, name), "w") as f:
                f.write(text)
        database("clang++", ["clean.cpp"])
        assert run(tmp, 2) == 0, "a clean unit failed"
        database("clang++", sorted(sources))
        assert run(tmp, 2) == 1, "units Clang refuses passed"
        assert not any(n.endswith(".o") for n in os.listdir(tmp)), "an object file was written"
        database("/usr/bin/g++", ["clean.cpp"])
        assert run(tmp, 2) == 1, "a tree configured with GCC passed"
        database("clang++", [])
        assert run(tmp, 2) == 1, "an empty database passed"
        os.remove(os.path.join(tmp, "compile_commands.json"))
        assert run(tmp, 2) == 1, "a tree without a database passed"
    print("self-test: units Clang refuses fail, a clean one passes, no other tree passes")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", help="a build tree configured with Clang")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--self-test", action="store_true",
                        help="checks that the check fails where it must")
    options = parser.parse_args()
    if options.self_test:
        return self_test()
    if not options.build:
        parser.error("name a build tree")
    return run(options.build, options.jobs)


if __name__ == "__main__":
    sys.exit(main())
