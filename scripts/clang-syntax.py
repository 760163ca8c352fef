#!/usr/bin/env python3
"""Runs Clang's front end (-fsyntax-only, the build's own flags, warnings as errors) over every
translation unit of a build tree configured with Clang.

CI builds with GCC alone; Clang refuses code that GCC takes (a structured binding captured by a
lambda) and warns where GCC is silent (an unused private field), so a change can break `make
clang`, `make sanitize` and `make fuzz` unnoticed. The front end finds all of that at a fraction of
a full build's cost: no code is generated, nothing is linked, and the tree needs only configuring.

    CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DTVX_WERROR=ON
    python3 scripts/clang-syntax.py build-clang [-j N]
    python3 scripts/clang-syntax.py build-clang --changed-within HOURS --deps build
    python3 scripts/clang-syntax.py --self-test    # checks that the check fails where it must

The whole tree costs about half a GCC build. With --changed-within only the units are checked that
include a file changed since the newest commit on HEAD's first-parent line that is older than
HOURS before HEAD (a branch merged there counts with all it brings): what a build tree `--deps`
built before (any compiler, the same sources) says each unit includes. Every unit is checked when
that history does not reach back so far, when the build's own flags changed (the top CMakeLists.txt
or cmake/), and for a unit the other tree does not know.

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


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Files whose change alters the flags of every unit.
EVERY_UNIT = ("CMakeLists.txt", "cmake/")


def load_database(build):
    database = os.path.join(build, "compile_commands.json")
    with open(database, encoding="utf-8") as f:
        return json.load(f)


def unit_key(path, build):
    """A unit's source named so that the same unit of two build trees has one name: generated
    sources (the batches) by their place in their tree, the others by their own path."""
    path = os.path.realpath(path)
    build = os.path.realpath(build)
    if path.startswith(build + os.sep):
        return "<build>/" + os.path.relpath(path, build)
    return path


def parse_ninja_deps(text, build):
    """`ninja -t deps` output: each output's dependencies, as real paths."""
    deps = {}
    current = None
    for line in text.splitlines():
        if not line.strip():
            continue
        if not line[0].isspace():
            current = line.split(": #deps", 1)[0] if ": #deps" in line else None
            if current is not None:
                deps[current] = set()
        elif current is not None:
            deps[current].add(os.path.realpath(os.path.join(build, line.strip())))
    return deps


def included_files(deps_build):
    """What each unit of a built tree includes (itself too), by unit key."""
    result = subprocess.run(["ninja", "-C", deps_build, "-t", "deps"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, errors="replace", check=True)
    deps = parse_ninja_deps(result.stdout, deps_build)
    units = {}
    for entry in load_database(deps_build):
        args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
        if "-o" not in args:
            continue
        output = os.path.relpath(os.path.join(entry["directory"], args[args.index("-o") + 1]),
                                 deps_build)
        if output in deps:
            source = os.path.join(entry["directory"], entry["file"])
            units[unit_key(source, deps_build)] = deps[output] | {os.path.realpath(source)}
    return units


def affected(entries, build, units, changed):
    """The entries to check: those including a changed file, and those `units` does not know."""
    picked = []
    for entry in entries:
        includes = units.get(unit_key(os.path.join(entry["directory"], entry["file"]), build))
        if includes is None or includes & changed:
            picked.append(entry)
    return picked


def git(*args, cwd=ROOT):
    return subprocess.run(["git", *args], cwd=cwd, stdout=subprocess.PIPE, text=True,
                          check=True).stdout


def base_before(hours, cwd=ROOT):
    """The newest commit on HEAD's first-parent line committed more than `hours` before HEAD;
    None when the line does not reach back so far."""
    lines = git("log", "--first-parent", "--format=%H %ct", "HEAD", cwd=cwd).split()
    commits = list(zip(lines[0::2], (int(t) for t in lines[1::2])))
    limit = commits[0][1] - hours * 3600
    for commit, when in commits:
        if when < limit:
            return commit
    return None


def changed_since(base, cwd=ROOT):
    names = git("diff", "--name-only", "--no-renames", base, "HEAD", cwd=cwd).splitlines()
    return names, {os.path.realpath(os.path.join(cwd, n)) for n in names}


def select(entries, build, hours, deps_build, cwd=ROOT):
    """The entries that may have changed in the last `hours`, and a line that says why."""
    base = base_before(hours, cwd)
    if base is None:
        return entries, f"every unit: the history does not reach {hours} h back"
    names, changed = changed_since(base, cwd)
    if any(n in EVERY_UNIT or n.startswith(EVERY_UNIT[1]) for n in names):
        return entries, f"every unit: the build's flags changed since {base[:10]}"
    picked = affected(entries, build, included_files(deps_build), changed)
    return picked, f"{len(picked)} of {len(entries)} units include a file changed since " \
                   f"{base[:10]} ({len(names)} files changed)"


def run(build, jobs, hours=None, deps_build=None):
    """Checks the units of the tree's database (those changed in the last `hours` when given);
    the exit status."""
    database = os.path.join(build, "compile_commands.json")
    try:
        entries = load_database(build)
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

    total = len(entries)
    if hours is not None:
        try:
            entries, why = select(entries, build, hours, deps_build)
        except (OSError, ValueError, subprocess.CalledProcessError) as error:
            print(f"clang-syntax: cannot tell what changed: {error}", file=sys.stderr)
            return 1
        print(f"clang-syntax: {why}")

    start = time.monotonic()
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        for file, code, output in pool.map(check, entries):
            if code != 0:
                failed.append(file)
                print(f"--- {file}\n{output}", end="" if output.endswith("\n") else "\n")
    elapsed = time.monotonic() - start
    print(f"clang-syntax: {len(entries)} of {total} translation units checked, {len(failed)} "
          f"failed ({elapsed:.0f} s, {jobs} jobs)")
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
    self_test_selection()
    print("self-test: units Clang refuses fail, a clean one passes, no other tree passes; "
          "a unit is checked when a file it includes changed or its includes are unknown")
    return 0


def self_test_selection():
    """Which units a change picks, and how far back the change is taken."""
    with tempfile.TemporaryDirectory() as tmp:
        tmp = os.path.realpath(tmp)
        build = os.path.join(tmp, "b")
        deps = parse_ninja_deps(
            "lib/a.o: #deps 3, deps mtime 1 (VALID)\n"
            "    ../src/a.cpp\n    ../src/shared.h\n    /usr/include/c++/12/vector\n\n"
            "unity/t_0.cpp.o: #deps 2, deps mtime 1 (VALID)\n"
            "    unity/t_0.cpp\n    ../src/b.cpp\n", build)
        assert deps["lib/a.o"] == {os.path.join(tmp, "src/a.cpp"),
                                   os.path.join(tmp, "src/shared.h"),
                                   "/usr/include/c++/12/vector"}, deps
        units = {unit_key(os.path.join(tmp, "src/a.cpp"), build): deps["lib/a.o"],
                 unit_key(os.path.join(build, "unity/t_0.cpp"), build): deps["unity/t_0.cpp.o"]}
        # The same units as another tree lists them: the batch under that tree's own folder.
        other = os.path.join(tmp, "c")
        entries = [{"directory": other, "file": os.path.join(tmp, "src/a.cpp")},
                   {"directory": other, "file": os.path.join(other, "unity/t_0.cpp")},
                   {"directory": other, "file": os.path.join(tmp, "src/new.cpp")}]
        names = [[os.path.basename(e["file"]) for e in affected(entries, other, units, changed)]
                 for changed in ({os.path.join(tmp, "src/shared.h")},
                                 {os.path.join(tmp, "src/b.cpp")}, set())]
        assert names == [["a.cpp", "new.cpp"], ["t_0.cpp", "new.cpp"], ["new.cpp"]], names

        repo = os.path.join(tmp, "repo")
        os.makedirs(repo)
        git("init", "-q", cwd=repo)
        commits = []
        for hour, name in ((0, "old.h"), (10, "CMakeLists.txt"), (20, "new.h"), (21, "newer.h")):
            with open(os.path.join(repo, name), "w") as f:
                f.write(name)
            env = dict(os.environ, GIT_COMMITTER_DATE=f"{1700000000 + hour * 3600} +0000",
                       GIT_AUTHOR_DATE=f"{1700000000 + hour * 3600} +0000")
            subprocess.run(["git", "-c", "user.name=t", "-c", "user.email=t@t", "add", name],
                           cwd=repo, check=True)
            subprocess.run(["git", "-c", "user.name=t", "-c", "user.email=t@t", "commit", "-qm",
                            name], cwd=repo, check=True, env=env)
            commits.append(git("rev-parse", "HEAD", cwd=repo).strip())
        assert base_before(4, repo) == commits[1], "the window takes the wrong base"
        assert changed_since(commits[1], repo)[0] == ["new.h", "newer.h"]
        assert base_before(30, repo) is None, "a window beyond the history has a base"
        picked, why = select(entries, other, 12, build, repo)
        assert picked == entries and "flags" in why, why


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", help="a build tree configured with Clang")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--changed-within", type=float, metavar="HOURS",
                        help="only the units that include a file changed in the last HOURS")
    parser.add_argument("--deps", metavar="BUILD",
                        help="a built tree that tells what each unit includes")
    parser.add_argument("--self-test", action="store_true",
                        help="checks that the check fails where it must")
    options = parser.parse_args()
    if options.self_test:
        return self_test()
    if not options.build:
        parser.error("name a build tree")
    if (options.changed_within is None) != (options.deps is None):
        parser.error("--changed-within and --deps go together")
    return run(options.build, options.jobs, options.changed_within, options.deps)


if __name__ == "__main__":
    sys.exit(main())
