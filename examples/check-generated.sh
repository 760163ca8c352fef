#!/usr/bin/env bash
# Runs the example generators into a temporary folder, twice, and compares what they write with
# the committed files: a generator that writes other bytes at each run (a date), or a committed
# file that is older than its generator, fails with the file's name and the command that makes it
# again.
set -euo pipefail
build="$(realpath -m "${1:-build}")"
root="$(cd "$(dirname "$0")/.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

status=0
for round in 1 2; do
    mkdir -p "$tmp/$round/kvrn"
    "$build/examples/make-connect-drawing" "$root/data/Data" "$tmp/$round"
    "$build/examples/make-kvrn-example" "$tmp/$round/kvrn"
done
compare() { # committed file, name in the rounds' folders, command that makes it
    if ! cmp -s "$tmp/1/$2" "$tmp/2/$2"; then
        echo "$2: two runs of the generator wrote other bytes"
        status=1
    elif ! cmp -s "$root/$1" "$tmp/1/$2"; then
        echo "$1 is not what its generator makes now; to make it again, from the clone's folder:"
        echo "    $3"
        status=1
    fi
}
connect="build/examples/make-connect-drawing data/Data examples"
compare examples/connect.dxf connect.dxf "$connect"
compare examples/connect3d.dxf connect3d.dxf "$connect"
kvrn="build/examples/make-kvrn-example examples/kvrn"
for file in "Struktur.xlsx" "Bauteillisten A - Z.xlsx" "Textblöcke A - Z.xlsx" Kessel.dxf Speicher.dxf; do
    compare "examples/kvrn/$file" "kvrn/$file" "$kvrn"
done
# Every file of examples/kvrn is one the generator makes.
for file in "$root"/examples/kvrn/*; do
    if [ ! -e "$tmp/1/kvrn/$(basename "$file")" ]; then
        echo "examples/kvrn/$(basename "$file") is made by no generator"
        status=1
    fi
done
[ $status -eq 0 ] && echo "The committed example files are what their generators make, at every run."
exit $status
