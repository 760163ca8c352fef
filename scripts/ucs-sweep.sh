#!/usr/bin/env bash
# The user coordinate system sweep whole: every row of the sweep tables under the turned system,
# the system only moved, and the turned one with the upper storey current (`make test` runs the
# turned case of every row and a sample of the other two). The rows are shared out over JOBS
# processes of the e2e tests; each one's output goes to BUILD/Testing/ucs-sweep-N.log.
#
# Usage: bash scripts/ucs-sweep.sh BUILD [JOBS] [FILTER]
#   FILTER narrows the cases (a gtest filter, default every case: "*/UcsSweep.*").
set -uo pipefail
build="${1:?usage: ucs-sweep.sh BUILD [JOBS] [FILTER]}"
jobs="${2:-2}"
filter="${3:-*/UcsSweep.*}"
tests="$build/tests/e2e_tests"
if [ ! -x "$tests" ]; then
    echo "ucs-sweep: $tests is not built (make build)" >&2
    exit 2
fi
mkdir -p "$build/Testing"
start=$(date +%s)
pids=()
for ((i = 0; i < jobs; i++)); do
    (cd "$build" && TVX_UCS_SWEEP=whole GTEST_TOTAL_SHARDS="$jobs" GTEST_SHARD_INDEX="$i" \
        ./tests/e2e_tests --gtest_filter="$filter" >"Testing/ucs-sweep-$i.log" 2>&1) &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
passed=$(cat "$build"/Testing/ucs-sweep-*.log | grep -c '^\[       OK \]')
failed=$(cat "$build"/Testing/ucs-sweep-*.log | grep '^\[  FAILED  \] .*, where' | sed 's/, where.*//' |
    sort -u)
marked=$(cat "$build"/Testing/ucs-sweep-*.log | grep -c ' as marked (')
echo "ucs-sweep: $passed passed ($marked of them rows marked failing that still fail)," \
    "$(printf '%s' "$failed" | grep -c .) failed in $(($(date +%s) - start)) s with $jobs jobs"
[ -n "$failed" ] && printf '%s\n' "$failed"
exit $status
