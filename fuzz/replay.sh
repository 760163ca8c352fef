#!/usr/bin/env bash
# Replays a fuzz target's corpus through the target built without libFuzzer, as the tests do:
# every input of the corpus `fuzz/run.sh` lays out for it (the committed seeds and regression
# inputs, the seeds taken from the project's fixtures and data, the deep-nesting and huge-count
# inputs), in name order.
#   fuzz/replay.sh PROGRAM TARGET BUILD_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$1"
target="$2"
build="$(cd "$3" && pwd)"
corpus="$build/fuzz/corpus/$target"
rm -rf "$corpus"
bash "$root/fuzz/run.sh" --seed "$build" "$target"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
exec "$program" "$corpus"
