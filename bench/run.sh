#!/usr/bin/env bash
# Runs every benchmark program of a benchmark build and prints its figures.
set -euo pipefail
build="${1:-build-bench}"
for b in "$build"/bench/*_bench; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b"
done
