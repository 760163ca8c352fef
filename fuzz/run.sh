#!/usr/bin/env bash
# Runs every fuzz target for a fixed number of executions, each on a corpus seeded from the
# project's fixtures and data (and the shared DXF test files when they are there).
#   fuzz/run.sh BUILD_DIR [RUNS] [TARGET...]
#   fuzz/run.sh --targets        lists the targets a run without names takes
#   fuzz/run.sh --seed BUILD_DIR TARGET...   only lays out the corpora (the replay tests use them)
# Environment: FUZZ_PARALLEL targets at once (default 2, at most 4), FUZZ_FLAGS extra libFuzzer
# flags. Inputs reach 1 MB, so that a deeply nested file is in reach; the dictionary of numbers
# (fuzz/numbers.dict) leads the mutations to the edges of every reader's checks.
# A target that finds a crash, a hang or a leak fails the run; its input is left in
# BUILD_DIR/fuzz/findings/TARGET/ and the log in BUILD_DIR/fuzz/logs/TARGET.log.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
listOnly=false
seedOnly=false
[ "${1:-}" = "--targets" ] && { listOnly=true; set --; }
[ "${1:-}" = "--seed" ] && { seedOnly=true; shift; }
build="$root"
$listOnly || build="$(cd "${1:?build folder}" && pwd)"
runs="${2:-1000000}"
if $seedOnly; then shift; else shift $(( $# >= 2 ? 2 : $# )); fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] &&
    targets=(dxf registry nodetree translation config lin script prx rmd ductmat ver par fma fmt trd pro scheme image
        slide
        prewall wallimport drainage radiator mmd buildrec ifc
        inlineparts stltemplate
        ifcfaces
        soliddata
        widths
        handledump
        xlsx
        wordbook
        txk
        drawingbatch
        kvrn
        medium
        consumers
        drainrecord
        ifcimport
        scnet
        stf
        hygiene
        sprinkler
        mptemplate
        header
        commands)
if $listOnly; then
    printf '%s\n' "${targets[@]}"
    exit 0
fi
# TVX_TESTDATA_DIR points elsewhere, as it does for the tests.
shared="${TVX_TESTDATA_DIR:-$root/../shared/testdata}"

# A corpus laid out without the shared files it takes seeds from is replayed in part: said in the
# line the skip list of `make test` (scripts/list-skips.py) picks up.
absent_shared() { # target, source
    case "$2" in
    "$shared"/*) [ -e "$2" ] || echo "[  PARTIAL ] fuzz_$1: $2 is absent: its files do not seed the corpus" ;;
    esac
}

seed() { # target, then files or folders whose files seed it
    for source in "${@:2}"; do absent_shared "$1" "$source"; done
    # Copied in one process, each under the checksum of its bytes: a corpus of hundreds of inputs
    # took a process or three a file and most of a replay's time on a busy machine.
    python3 - "$build/fuzz/corpus/$1" "${@:2}" <<'PY'
import os, shutil, sys, zlib
corpus = sys.argv[1]
os.makedirs(corpus, exist_ok=True)
for source in sys.argv[2:]:
    if os.path.isfile(source):
        files = [source]
    else:
        files = [os.path.join(top, name) for top, _, names in os.walk(source) for name in names]
    for f in files:
        if os.path.isfile(f) and os.path.getsize(f) < 256 * 1024:
            with open(f, 'rb') as data:
                shutil.copyfile(f, os.path.join(corpus, 'seed-%d' % zlib.crc32(data.read())))
PY
}

# The IFC targets run every reader on every entity: a whole building (thousands of entities, a
# second or more an input) is cut into small files of one entity and what it refers to, and only
# the small whole files seed as they are.
seed_ifc() { # target, folder of IFC files
    [ -d "$2" ] || { absent_shared "$1" "$2"; return 0; }
    python3 "$root/fuzz/cut-ifc-seeds.py" "$build/fuzz/corpus/$1" "$2"/*.ifc >/dev/null
    find "$2" -name '*.ifc' -size -16k -print0 |
        while IFS= read -r -d '' f; do cp "$f" "$build/fuzz/corpus/$1/seed-$(cksum <"$f" | cut -d' ' -f1)"; done
}

for t in "${targets[@]}"; do
    seed "$t" "$root/fuzz/corpus/$t"
done
for t in "${targets[@]}"; do
    case "$t" in
    dxf) seed dxf "$root/tests/fixtures" "$root/data/Data/Fittings" "$root/data/Data/Bauteile" \
        "$root/examples/connect.dxf" "$shared/dxf" ;;
    nodetree) seed nodetree "$root/data/Data/frame3d" "$root/data/Data/bootdeck/filter.ppx" \
        "$root/data/Data/Standard_AppLauncher.infx" ;;
    lin) seed lin "$root/data/Data/acadiso.lin" ;;
    header) seed header "$shared/dxf" ;;
    commands) seed commands "$shared/dxf" "$shared/dxf-hostile" ;;
    script) seed script "$root/tests/e2e/scripts" "$root/examples/demo.scr" \
        "$root/examples/connect.scr" ;;
    prx) seed prx "$root/data/Data/PrintLayouts" ;;
    stltemplate) seed stltemplate "$root/data/Data/PrintLayouts" ;;
    rmd) seed rmd "$root/data/Data/2D-Rohr/DIN 2448.rmd" ;;
    ductmat) seed ductmat "$root/data/Data/Duct/2dKanal.mat" ;;
    inlineparts) seed inlineparts "$root/data/Data/Duct/Einbauteile/2dkanal.infx" ;;
    par) seed par "$root/data/Data/2D-Rohr/Verteiler.par" ;;
    pro) seed pro "$root/tests/fixtures/plantools/heating-project.pro" ;;
    mmd) seed mmd "$root/data/Data/Kataloge/Heizkoerper Standard/Mmd" \
        "$root/data/Data/Kataloge/Heizkoerper Benutzer/Mmd" \
        "$root/data/Data/Kataloge/Nordal Dachablauf/Mmd/Nordal.mmd" \
        "$root/data/Data/Kataloge/Ostwerk Dachablauf/Mmd/Ostwerk.mmd" ;;
    medium) seed medium "$root/data/Data/Calculation" ;;
    scheme) seed scheme "$root/examples/drinking-water-house.scheme" ;;
    scnet) seed scnet "$root/tests/fixtures/plantools/converter" \
        "$root/data/Data/Symbol Toolbars/Heizung/Converter_Heating.inf" ;;
    slide) seed slide "$root/data/Data/planlib/Slides" ;;
    image) seed image "$root/tests/fixtures/bathsuite" "$shared/dxf-hostile" ;;
    prewall | wallimport) seed "$t" "$root/tests/fixtures/bathsuite" ;;
    ifc | ifcfaces | ifcimport) seed_ifc "$t" "$shared/ifc" ;;
    stf) seed stf "$shared/stf/revit-exporter-test.stf" ;;
    hygiene) seed hygiene "$root/data/Data/Kataloge/Nordal Hygiene/Mmd/Hygiene.mmd" \
        "$root/data/Data/Kataloge/Talvo Hygiene/Mmd/Hygiene.mmd" ;;
    sprinkler) seed sprinkler "$root/data/Data/Kataloge/Ostwerk Sprinkler/Mmd/Sprinkler.mmd" \
        "$root/data/Data/Kataloge/Stavik Sprinkler/Mmd/Sprinkler.mmd" ;;
    mptemplate) seed mptemplate "$root/data/Data/bathsuite/IwMontageVorlagen.dwt" ;;
    xlsx) seed xlsx "$root/data/Data/Tools/FM-TemplateStructure.xltx" ;;
    wordbook) seed wordbook "$root/data/Data/Tools/wordbook_de_en.xlsx" ;;
    txk) seed txk "$root/data/Data/Labels/Heizung.txk" ;;
    drawingbatch) seed drawingbatch "$root/examples/connect.dxf" "$root/examples/bathroom.dxf" ;;
    kvrn) seed kvrn "$root/examples/kvrn/Struktur.xlsx" "$root/examples/kvrn/Bauteillisten A - Z.xlsx" ;;
    esac
done

# Every corpus reaches a deep nesting and a huge count in the target's own format.
for t in "${targets[@]}"; do
    python3 "$root/fuzz/make-deep-seeds.py" "$build/fuzz/corpus/$t" "$t"
done
$seedOnly && exit 0

# Targets whose reader takes a path write each input to a file: memory is the place for them.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
# Most of a small input's run is ASan's bookkeeping of each allocation: a short quarantine of freed
# blocks, no fill of new ones and no allocation stacks run about three times as many inputs. The
# checks stay; a finding run again alone (target and input) gets the full report.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16:max_malloc_fill_size=0:malloc_context_size=0}"
# Memory outside libraries keep for the process's life (fontconfig's caches, reached through cairo
# when a target prints) is no leak of ours: the same list the sanitizer run leaves out.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"

# Each target that finds something names itself here: the shell may have forgotten a finished
# background run by the time it is waited for, and its status with it.
failed="$build/fuzz/failed-targets"
mkdir -p "$build/fuzz"
: >"$failed"
run_one() {
    local t="$1"
    local out="$build/fuzz/findings/$t"
    mkdir -p "$out" "$build/fuzz/logs"
    local start=$SECONDS
    # What a target writes where it stands (a script's prints, say) goes into the build folder,
    # never into the checkout the run was started from.
    mkdir -p "$build/fuzz/work/$t"
    cd "$build/fuzz/work/$t"
    # The commands target runs a dozen commands on each drawing, each of which may walk references up
    # to the expansion bound (a million objects): under AddressSanitizer such an input takes half a
    # minute where a shipped build takes seconds.
    local timeout=10
    [ "$t" = commands ] && timeout=60
    # A PNG at the plot's bound of 64 M pixels fits into 65 KB of deflate: the image target decodes
    # it twice, a second shipped, 8 s under AddressSanitizer and past 10 s on a loaded machine.
    [ "$t" = image ] && timeout=30
    if "$build/fuzz/fuzz_$t" -runs="$runs" -timeout="$timeout" -rss_limit_mb=2048 -max_len=1048576 \
        -dict="$root/fuzz/numbers.dict" -close_fd_mask=3 \
        -artifact_prefix="$out/" -print_final_stats=1 ${FUZZ_FLAGS:-} "$build/fuzz/corpus/$t" \
        >"$build/fuzz/logs/$t.log" 2>&1; then
        echo "fuzz_$t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' \
            "$build/fuzz/logs/$t.log" | grep -o '[0-9]*$') runs in $((SECONDS - start)) s, no finding"
    else
        echo "fuzz_$t: FINDING after $((SECONDS - start)) s (see $build/fuzz/logs/$t.log, $out)"
        echo "$t" >>"$failed"
        return 1
    fi
}

for t in "${targets[@]}"; do
    parallel="${FUZZ_PARALLEL:-2}"
    [ "$parallel" -gt 4 ] && parallel=4
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
    run_one "$t" &
done
wait
if [ -s "$failed" ]; then
    echo "fuzz: findings in $(tr '\n' ' ' <"$failed")" >&2
    exit 1
fi
