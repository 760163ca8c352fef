#!/usr/bin/env bash
# The bench runner. Without a second argument it prints the table of the figures that matter,
# each row with our figure, the anchor's (ezdxf for DXF, web-ifc for IFC, the bare host for the
# start), the ratio, the goal and whether it is met, and the machine's load before and after.
# A second argument runs every benchmark program whose name holds it, whole ("all": every one):
#   bash bench/run.sh build-bench dxf      DXF beside ezdxf, with the in-process benchmarks
set -euo pipefail
build="${1:-build-bench}"
only="${2:-}"

if [ -n "$only" ]; then
    [ "$only" = all ] && only=""
    for b in "$build"/bench/*_bench; do
        [ -x "$b" ] || continue
        case "$(basename "$b")" in *"$only"*) ;; *) continue ;; esac
        echo "== $(basename "$b")"
        "$b"
    done
    exit 0
fi

# The programs that print rows of the table when run with --table, in the table's order. The
# DXF rows come from its side-by-side runs (100,000 and 1,000,000 entities) without the rest.
rows="$(mktemp)"
trap 'rm -f "$rows"' EXIT
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
table_of() {
    local program="$build/bench/$1"
    shift
    if [ -x "$program" ]; then
        "$@" "$program" --table 2>/dev/null | grep '^table' >>"$rows" ||
            printf 'table\t%s\tfailed\t\t\t\t\n' "$(basename "$program")" >>"$rows"
    else
        printf 'table\t%s\tnot built\t\t\t\t\n' "$(basename "$program")" >>"$rows"
    fi
}
dxf_table() {
    TVX_DXF_BENCH_FOREIGN_UNITS=0 TVX_DXF_BENCH_ENTITIES="${TVX_DXF_BENCH_ENTITIES:-100000,1000000}" \
        "$1" --benchmark_filter='^$'
}
table_of dxf_bench dxf_table
table_of ifc_import_bench env
table_of room_entry_bench env
table_of startup_bench env
# The scheme converter's fitting tidy-up has a benchmark of its own; it joins the table by
# printing rows with --table like the programs above.
for program in "$build"/bench/*fitting*_bench; do
    [ -x "$program" ] && table_of "$(basename "$program")" env
done
table_of net_read_bench env
table_of plot_bench env
table_of nested_blocks_bench env
table_of purge_chain_bench env
table_of bounded_loops_bench env
table_of scheme_load_bench env
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

echo "Machine: $(nproc) processors; load average (1, 5, 15 min) $load_before before, $load_after after"
echo
{
    printf 'what\tours\tanchor\tratio\tgoal\tmet\n'
    cut -f2- "$rows"
} | awk -F'\t' '
    { for (i = 1; i <= NF; ++i) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) }
      if (NF > columns) columns = NF }
    END {
        for (r = 1; r <= NR; ++r) {
            line = "|"
            for (i = 1; i <= columns; ++i) line = line sprintf(" %-*s |", width[i], cell[r, i])
            print line
            if (r == 1) {
                line = "|"
                for (i = 1; i <= columns; ++i) { dash = ""; for (k = 0; k < width[i] + 2; ++k) dash = dash "-"; line = line dash "|" }
                print line
            }
        }
    }'
