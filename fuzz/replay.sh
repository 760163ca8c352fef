#!/usr/bin/env bash
# Replays a fuzz target's corpus through the target built without libFuzzer, as the tests do: the
# corpus `fuzz/run.sh` lays out for it, its deep-nesting and huge-count inputs always, and of the
# other seeds the first 64 by name, so that a target's replay stays a matter of seconds.
#   fuzz/replay.sh PROGRAM TARGET BUILD_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$1"
target="$2"
build="$(cd "$3" && pwd)"
corpus="$build/fuzz/corpus/$target"
rm -rf "$corpus"
bash "$root/fuzz/run.sh" --seed "$build" "$target"
inputs=()
while IFS= read -r -d '' f; do inputs+=("$f"); done < <(find "$corpus" -type f -name 'deep-*' -print0 | sort -z)
while IFS= read -r -d '' f; do inputs+=("$f"); done < <(find "$corpus" -type f ! -name 'deep-*' -print0 | sort -z | head -z -n 64)
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
exec "$program" "${inputs[@]}"
