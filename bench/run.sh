#!/usr/bin/env bash
# Runs every benchmark program of a benchmark build and prints its figures; a second argument
# runs only the programs whose name holds it (bench/run.sh build-bench dxf: DXF beside ezdxf).
set -euo pipefail
build="${1:-build-bench}"
only="${2:-}"
for b in "$build"/bench/*_bench; do
    [ -x "$b" ] || continue
    case "$(basename "$b")" in *"$only"*) ;; *) continue ;; esac
    echo "== $(basename "$b")"
    "$b"
done
