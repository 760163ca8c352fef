#!/usr/bin/python3
"""Names every test of the last ctest run that skipped, with the reason it gave.

Usage: python3 scripts/list-skips.py BUILD_FOLDER

Tests that read outside files (../shared/testdata beside the clone) skip when those files are
absent; ctest only counts them, so this lists each by name with the test's own words.
"""
import pathlib
import re
import sys


def skips(log_text):
    """(test name, reason) for each test the log marks skipped."""
    found = []
    for block in re.split(r"\n(?=\d+/\d+ Testing: )", log_text):
        # gtest's skips are found by ctest's skip expression; a return code asking to skip is
        # logged as "Test Skipped".
        if "Skip regular expression found" not in block and "Test Skipped" not in block:
            continue
        name = re.match(r"\d+/\d+ Testing: (.*)", block)
        if not name:
            continue
        output = block.split("<end of output>")[0]
        reason = ""
        lines = output.splitlines()
        for i, line in enumerate(lines):
            if line.endswith(": Skipped"):
                reason = " ".join(l.strip() for l in lines[i + 1:i + 3] if l.strip()
                                  and not l.startswith("["))
                break
        found.append((name.group(1).strip(), reason or "(no reason given)"))
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    log = pathlib.Path(sys.argv[1]) / "Testing" / "Temporary" / "LastTest.log"
    if not log.is_file():
        print(f"no test log at {log}", file=sys.stderr)
        return 2
    found = skips(log.read_text(encoding="utf-8", errors="replace"))
    if not found:
        print("No test skipped.")
        return 0
    print(f"{len(found)} test(s) skipped:")
    for name, reason in found:
        print(f"  {name}: {reason}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
