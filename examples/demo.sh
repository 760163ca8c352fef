#!/usr/bin/env bash
# The main job: the headless host starts the suite and runs the demo script into a DXF drawing.
# The demo keeps its own user folders and registry under the build folder, so it starts the
# same way on every machine and leaves the user's own settings alone.
set -euo pipefail
build="${1:-build}"
here="$(cd "$(dirname "$0")" && pwd)"
out="$build/demo/demo.dxf"
user="$build/demo/user"
rm -rf "$user"
mkdir -p "$build/demo" "$user/config" "$user/data" "$user/home"
"$build/stage/cadhost" --registry "$user/registry.txt" --config-home "$user/config" \
    --data-home "$user/data" --home "$user/home" -o "$out" "$here/demo.scr"
echo "Drawing written: $out"
if [ -x /usr/bin/python3 ] && [ -f "$here/../../shared/tools/dxfcheck.py" ]; then
    /usr/bin/python3 "$here/../../shared/tools/dxfcheck.py" "$out"
fi
