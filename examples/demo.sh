#!/usr/bin/env bash
# The main job: the headless host runs the demo script into a DXF drawing.
set -euo pipefail
build="${1:-build}"
here="$(cd "$(dirname "$0")" && pwd)"
out="$build/demo/demo.dxf"
mkdir -p "$build/demo"
"$build/stage/cadhost" -o "$out" "$here/demo.scr"
echo "Drawing written: $out"
if [ -x /usr/bin/python3 ] && [ -f "$here/../../shared/tools/dxfcheck.py" ]; then
    /usr/bin/python3 "$here/../../shared/tools/dxfcheck.py" "$out"
fi
