#!/usr/bin/python3
"""Names every test of a ctest run that skipped or ran only in part, with the reason it gave.

Usage: python3 scripts/list-skips.py RESULTS.xml | BUILD_FOLDER
       python3 scripts/list-skips.py --self-test    checks the list on a small ctest run

RESULTS.xml is the JUnit file the run wrote (`ctest --output-junit`; `make test` passes one of
its own, so a run beside it cannot change what it lists); a build folder gives its last run.
Tests that read outside files (../shared/testdata beside the clone) skip when those files are
absent, or check only what they can and say so in a line "[  PARTIAL ] reason"; ctest only counts
the first and passes the second, so this lists each by name with the test's own words.
"""
import pathlib
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PARTIAL = "[  PARTIAL ] "


def skip_reason(output):
    """The words after gtest's "FILE:LINE: Skipped" line, or empty."""
    lines = output.splitlines()
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):
            return " ".join(l.strip() for l in lines[i + 1:i + 3] if l.strip()
                            and not l.startswith("["))
    return ""


def partial_reasons(output):
    """Each reason a test gave for running only in part, once, in order."""
    found = []
    for line in output.splitlines():
        at = line.find(PARTIAL)
        if at >= 0:
            reason = line[at + len(PARTIAL):].strip()
            if reason not in found:
                found.append(reason)
    return found


def from_junit(text):
    """(skipped, partial) of a JUnit file: lists of (test name, reason)."""
    skipped, partial = [], []
    for case in ET.fromstring(text).iter("testcase"):
        name = case.get("name", "")
        output = case.findtext("system-out") or ""
        if case.get("status") == "notrun" or case.find("skipped") is not None:
            marker = case.find("skipped")
            reason = skip_reason(output) or (output.strip().splitlines() or [""])[-1].strip()
            if not reason and marker is not None:
                reason = marker.get("message", "")
            skipped.append((name, reason or "(no reason given)"))
        elif case.get("status") != "disabled":
            reasons = partial_reasons(output)
            if reasons:
                partial.append((name, "; ".join(reasons)))
    return skipped, partial


def from_log(text):
    """(skipped, partial) of ctest's LastTest.log."""
    skipped, partial = [], []
    for block in re.split(r"\n(?=\d+/\d+ Testing: )", text):
        name = re.match(r"\d+/\d+ Testing: (.*)", block)
        if not name:
            continue
        # The output alone: the command line above it may quote anything.
        output = block[block.find("\nOutput:\n") + 1:].split("<end of output>")[0]
        # gtest's skips are found by ctest's skip expression; a return code asking to skip is
        # logged as "Test Skipped".
        if "Skip regular expression found" in block or "Test Skipped" in block:
            skipped.append((name.group(1).strip(), skip_reason(output) or "(no reason given)"))
        elif partial_reasons(output):
            partial.append((name.group(1).strip(), "; ".join(partial_reasons(output))))
    return skipped, partial


def listed(source):
    """What the script prints for a results file or build folder, and its exit status."""
    run = subprocess.run([sys.executable, __file__, str(source)], capture_output=True, text=True)
    return run.stdout + run.stderr, run.returncode


def self_test():
    """A ctest run of a skipped test, tests run in part (one saying so after more output than
    ctest keeps by default, one that also fails) and a whole one, listed from its results file
    after a second run in the same build folder; and the marker as the tests and the fuzz
    replays print it."""
    root = pathlib.Path(__file__).resolve().parent.parent
    header = (root / "tests/support/Prerequisites.h").read_text(encoding="utf-8")
    assert f'kPartialRunMarker = "{PARTIAL}"' in header, "the tests print another marker"
    assert f'echo "{PARTIAL}fuzz_' in (root / "fuzz/run.sh").read_text(encoding="utf-8"), \
        "the fuzz replays print another marker"
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        long_output = "i=0; while [ $i -lt 100 ]; do echo line $i of the test; i=$((i+1)); done"
        (tmp / "CMakeLists.txt").write_text(f"""cmake_minimum_required(VERSION 3.20)
project(skips NONE)
enable_testing()
add_test(NAME Corpus.Skipped COMMAND sh -c "echo 'Corpus.cpp:12: Skipped'; \
echo 'the files of other programs are absent'; echo; echo '[  SKIPPED ] Corpus.Skipped'")
set_tests_properties(Corpus.Skipped PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
add_test(NAME Corpus.Partly COMMAND sh -c "{long_output}; echo '{PARTIAL}the corpus is absent'")
add_test(NAME Corpus.PartlyAndFailed COMMAND sh -c "echo '{PARTIAL}one file is absent'; exit 1")
add_test(NAME Corpus.Whole COMMAND sh -c "echo all read")
""", encoding="utf-8")
        build = tmp / "build"
        subprocess.run(["cmake", "-S", str(tmp), "-B", str(build)], check=True,
                       capture_output=True)
        ours = tmp / "ours.xml"
        subprocess.run(["ctest", "--test-dir", str(build), "--output-junit", str(ours),
                        "--test-output-size-passed", "1048576"], capture_output=True)
        subprocess.run(["ctest", "--test-dir", str(build), "-R", "Whole", "--output-junit",
                        str(tmp / "beside.xml")], capture_output=True, check=True)
        text, status = listed(ours)
        expected = ("1 test(s) skipped:\n"
                    "  Corpus.Skipped: the files of other programs are absent\n"
                    "2 test(s) run only in part:\n"
                    "  Corpus.Partly: the corpus is absent\n"
                    "  Corpus.PartlyAndFailed: one file is absent\n")
        assert (text, status) == (expected, 0), text
        # The build folder's log is that of the run beside it.
        assert listed(build) == ("No test skipped or run only in part.\n", 0), listed(build)
        (tmp / "broken.xml").write_text("<testsuite", encoding="utf-8")
        text, status = listed(tmp / "broken.xml")
        assert status == 2 and "is no JUnit file" in text, text
        assert listed(tmp / "none.xml")[1] == 2
    print("list-skips: self-test passed")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    given = pathlib.Path(sys.argv[1])
    if given.is_dir():
        source = given / "Testing" / "Temporary" / "LastTest.log"
        read = from_log
    else:
        source = given
        read = from_junit
    if not source.is_file():
        print(f"no test results at {source}", file=sys.stderr)
        return 2
    try:
        skipped, partial = read(source.read_text(encoding="utf-8", errors="replace"))
    except ET.ParseError as e:
        print(f"{source} is no JUnit file: {e}", file=sys.stderr)
        return 2
    if not skipped and not partial:
        print("No test skipped or run only in part.")
        return 0
    if skipped:
        print(f"{len(skipped)} test(s) skipped:")
        for name, reason in skipped:
            print(f"  {name}: {reason}")
    if partial:
        print(f"{len(partial)} test(s) run only in part:")
        for name, reason in partial:
            print(f"  {name}: {reason}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
