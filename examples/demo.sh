#!/usr/bin/env bash
# The main job: the headless host starts the suite, runs the start-up demo into a DXF drawing,
# then connects the components of the connection examples to the pipes of their media, draws
# the heating scheme of a heating project and the drinking-water scheme, with circulation, of a
# three-storey house, and plans a bathroom's installation walls with their frames.
# The demo keeps its own user folders and registry under the build folder, so it starts the
# same way on every machine and leaves the user's own settings alone.
set -euo pipefail
build="$(realpath -m "${1:-build}")"
here="$(cd "$(dirname "$0")" && pwd)"
checker="$here/../scripts/dxfcheck.py"

# Each run starts from fresh user folders, as a first start of the suite would.
run() {
    local user="$build/demo/user"
    rm -rf "$user"
    mkdir -p "$user/config" "$user/data" "$user/home"
    "$build/stage/cadhost" --registry "$user/registry.txt" --config-home "$user/config" \
        --data-home "$user/data" --home "$user/home" "$@"
}

# The folder holds this run's files alone: what an earlier run left would be checked, or shown,
# as if this one had made it.
rm -rf "$build/demo"
mkdir -p "$build/demo"
# The demo's own scripts name their files relative to build/demo, where `in_demo` runs them.
in_demo() { (cd "$build/demo" && run "$@"); }

# Every drawing is checked by an independent reader, and drawn as a picture when one is named; a
# drawing it finds fault with, or a checker that cannot run, fails the demo. The drawings checked
# are listed in checked.txt and the pictures, with the file each shows, in pictures.txt
# (scripts/demo-outputs.py holds the demo to them).
check() {
    local drawing="$1"
    shift
    /usr/bin/python3 "$checker" --no-absolute-paths "$drawing" "$@"
    printf '%s\n' "${drawing#"$build/demo/"}" >> "$build/demo/checked.txt"
    if [ $# -gt 0 ] && [[ "$1" == *.png ]]; then
        shown "$1" "$drawing"
    fi
}
# A picture and the file it shows.
shown() { printf '%s\t%s\n' "${1#"$build/demo/"}" "${2#"$build/demo/"}" >> "$build/demo/pictures.txt"; }
out="$build/demo/demo.dxf"
run -o "$out" "$here/demo.scr"
echo "Drawing written: $out"

connected="$build/demo/connect.dxf"
run -i "$here/connect.dxf" -o "$connected" "$here/connect.scr"
echo "Connected drawing written: $connected"

connected3d="$build/demo/connect3d.dxf"
run -i "$here/connect3d.dxf" -o "$connected3d" "$here/connect3d.scr"
echo "Connected 3D drawing written: $connected3d"

# The heating scheme of a heating project, drawn by the example module through the named service
# "QXDrawScheme" into a new drawing.
scheme="$build/demo/scheme.dxf"
project="$here/../tests/fixtures/plantools/heating-project.pro"
printf 'PROJEKTSCHEMA\n%s\n0,0\n' "$project" > "$build/demo/scheme.scr"
run --module "$build/examples/tvx_projektschema.arx" -o "$scheme" "$build/demo/scheme.scr"
echo "Heating scheme written: $scheme"

# That scheme opened in the scheme generator's dialog from the desktop's heating button, once the
# drawing is declared a scheme drawing; its canvas is written as a picture and the dialog closed.
editor="$build/demo/scheme-editor.svg"
printf '(tvxsetvar "FR3D_ZEICHNUNGSTYP" 1)\n#desktop press bnSchemaAssistentH\n#dialog DlgSchemeGenerator | @picture=%s | Beenden\n' \
    "$(realpath -m "$editor")" > "$build/demo/scheme-editor.scr"
run -i "$scheme" -o "$build/demo/scheme-editor.dxf" "$build/demo/scheme-editor.scr"
rsvg-convert -b white -o "$build/demo/scheme-editor.png" "$editor"
shown "$build/demo/scheme-editor.png" "$editor"
echo "Picture of the scheme generator's canvas: $build/demo/scheme-editor.png"

# The drinking-water scheme of a saved scheme file, drawn through the same service.
sanitary="$build/demo/sanitary-scheme.dxf"
printf 'SCHEMADATEI\n%s\n0,0\n' "$here/drinking-water-house.scheme" > "$build/demo/sanitary.scr"
run --module "$build/examples/tvx_projektschema.arx" -o "$sanitary" "$build/demo/sanitary.scr"
echo "Drinking-water scheme written: $sanitary"

# Two coupled pre-walls in a room, one with a wall-hung WC and a window, framed.
bathroom="$build/demo/bathroom.dxf"
run -i "$here/bathroom.dxf" -o "$bathroom" "$here/bathroom.scr"
echo "Bathroom drawing written: $bathroom"
# The saw labels of its frames, printed as PDF pages beside the label tree they were made from.
cp "$build/demo/user/data/TARVEX/labellib/Etiketten.pdf" "$build/demo/bathroom-sawlabels.pdf"
echo "Saw labels of the bathroom's frames: $build/demo/bathroom-sawlabels.pdf"
# Its bill of materials printed and exported as a workbook, and its optimised saw list printed,
# through the print dialog (TvxDrucken) for both walls picked in one window.
bom="$build/demo/bathroom-stueckliste.pdf"
bomxlsx="$build/demo/bathroom-stueckliste.xlsx"
sawlist="$build/demo/bathroom-saegeliste.pdf"
rm -f "$bom" "$bomxlsx" "$sawlist"
in_demo -i bathroom.dxf -o bathroom-lists.dxf "$here/bathroom-lists.scr"
test -s "$bom" && test -s "$bomxlsx" && test -s "$sawlist"
echo "Bill of materials of the bathroom's frames: $bom (as a workbook: $bomxlsx)"
echo "Saw list of the bathroom's frames, rails optimised: $sawlist"
# Their first pages as pictures.
pdftoppm -png -r 100 -singlefile "$bom" "$build/demo/bathroom-stueckliste"
shown "$build/demo/bathroom-stueckliste.png" "$bom"
pdftoppm -png -r 100 -singlefile "$sawlist" "$build/demo/bathroom-saegeliste"
shown "$build/demo/bathroom-saegeliste.png" "$sawlist"
echo "Pictures of the lists' first pages: $build/demo/bathroom-stueckliste.png, $build/demo/bathroom-saegeliste.png"
# The mounting plan of its first wall on the template's sheet of three views, printed.
mountingplan="$build/demo/bathroom-mountingplan.pdf"
rm -f "$mountingplan"
in_demo -i bathroom.dxf -o bathroom-mountingplan.dxf "$here/bathroom-mountingplan.scr"
test -s "$mountingplan"
echo "Mounting plan of the bathroom's first wall, printed: $mountingplan"
pdftoppm -png -r 100 -singlefile "$mountingplan" "$build/demo/bathroom-mountingplan"
shown "$build/demo/bathroom-mountingplan.png" "$mountingplan"
echo "Picture of the printed mounting plan: $build/demo/bathroom-mountingplan.png"

# An IFC architecture file imported from the building manager's button into a new drawing beside
# it: its storeys make the drawing's storey table, its walls, door, window and rooms come in, the
# elements it leaves out are reported.
cp "$here/haus.ifc" "$build/demo/haus.ifc"
rm -f "$build/demo/haus.dxf" "$build/demo/haus.bak"
in_demo "$here/ifc-import.scr"
echo "IFC import written: $build/demo/haus.dxf"

# A heating plan drawn by hand over three storeys (pump, mains, risers, radiators, fittings) and
# turned into its riser scheme by the scheme converter, with the calculation module's stand-in.
heating="$build/demo/heizung.dxf"
rm -f "$heating" "$build/demo/heizung Schema.dxf"
run -o "$heating" "$here/heating-scheme.scr"
test -s "$build/demo/heizung Schema.dxf"
echo "Heating plan written: $heating, its riser scheme: $build/demo/heizung Schema.dxf"

# A house of three storeys planned storey by storey, the basement included: on each storey made
# current, a storey outline, a room, a heating route and a radiator connected to it; walls for all
# storeys; a pre-wall on the upper floor.
storeys="$build/demo/storeys.dxf"
run -o "$storeys" "$here/storeys.scr"
echo "Three-storey house written: $storeys"

check "$out" "$build/demo/demo.png"
echo "Picture of the start-up's drawing: $build/demo/demo.png"
check "$connected" "$build/demo/connect.png"
echo "Picture of the connected drawing: $build/demo/connect.png"
check "$connected3d" "$build/demo/connect3d.png" --view iso
echo "Picture of the connected 3D drawing, seen from the south-east: $build/demo/connect3d.png"
check "$scheme" "$build/demo/scheme.png"
echo "Picture of the heating scheme: $build/demo/scheme.png"
check "$sanitary" "$build/demo/sanitary-scheme.png"
echo "Picture of the drinking-water scheme: $build/demo/sanitary-scheme.png"
check "$bathroom" "$build/demo/bathroom-plan.png"
echo "Plan of the bathroom: $build/demo/bathroom-plan.png"
check "$bathroom" "$build/demo/bathroom-front.png" --view front
echo "Front elevation of the bathroom: $build/demo/bathroom-front.png"
# One plan per storey of the imported house: its walls, door or window, room and label.
check "$build/demo/haus.dxf" "$build/demo/haus-eg.png" --layers "EG_*"
echo "Ground floor of the imported house: $build/demo/haus-eg.png"
check "$build/demo/haus.dxf" "$build/demo/haus-og1.png" --layers "OG1_*"
echo "Upper floor of the imported house: $build/demo/haus-og1.png"
check "$storeys" "$build/demo/storeys.png" --view iso --all-layers
echo "The three-storey house seen from the south-east: $build/demo/storeys.png"
check "$heating" "$build/demo/heizung.png" --view iso --all-layers
echo "The heating plan seen from the south-east: $build/demo/heizung.png"
check "$build/demo/heizung Schema.dxf" "$build/demo/heizung-schema.png"
echo "Its riser scheme: $build/demo/heizung-schema.png"
# The drawings the scheme generator, the lists and the mounting plan were run on, as saved after.
check "$build/demo/scheme-editor.dxf"
check "$build/demo/bathroom-lists.dxf"
check "$build/demo/bathroom-mountingplan.dxf"

# No drawing of the demo's folder goes unchecked.
/usr/bin/python3 "$here/../scripts/demo-outputs.py" checked "$build"
