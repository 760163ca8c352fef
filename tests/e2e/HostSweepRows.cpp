// The host's own drawing and edit commands that the desktop's buttons paste, each as a short
// script a new user types in a new drawing: typed points, angles, distances and factors, and picks
// of what the script drew before. Harnesses that run every row of the sweeps (a user coordinate
// system, hostile numbers in place of the typed ones) take them from here.
#include "tests/e2e/SweepTables.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using e2e::tables::Kind;

// Two lines meeting at a corner: along y 5000 from x 2000 to 4000, then up to y 7000.
const std::string kCorner = "LINE\n2000,5000\n4000,5000\n\nLINE\n4000,5000\n4000,7000\n\n";

// A block of the drawing: a line 100 long from its base point, and a circle at its end.
const std::string kBlock = "LINE\n0,0\n100,0\n\nCIRCLE\n100,0\n20\nBLOCK\nVENTIL\n0,0\n"
                           "C\n-10,-30\n130,30\n\n";

const std::vector<std::pair<const char*, std::string>> kHostRows = {
    {"LINE", "LINE\n1000,3000\n2000,3500\n3000,3000\nC\n"},
    {"PLINE", "PLINE\n1000,3000\nW\n20\n2000,3000\n2000,3500\nC\n"},
    {"POLYLINE", "POLYLINE\n1000,3000\n2000,3000\n2000,3500\n\n"},
    {"CIRCLE", "CIRCLE\n2000,3000\n300\n"},
    {"CIRCLE_Diameter", "CIRCLE\n2000,3000\nD\n500\n"},
    {"CIRCLE_2P", "CIRCLE\n2P\n1000,3000\n1600,3400\n"},
    {"ARC", "ARC\n1000,3000\n1500,3500\n2000,3000\n"},
    {"ELLIPSE", "ELLIPSE\n1000,3000\n2000,3500\n200\n"},
    {"ELLIPSE_Rotation", "ELLIPSE\n1000,3000\n2000,3500\nR\n40\n"},
    {"ELLIPSE_Center", "ELLIPSE\nC\n2000,3000\n2500,3200\n150\n"},
    {"RECTANG", "RECTANG\n1000,3000\n2000,3500\n"},
    {"POLYGON", "POLYGON\n6\n2000,3000\n\n2300,3100\n"},
    {"POLYGON_Edge", "POLYGON\n5\nE\n1000,3000\n1400,3200\n"},
    {"SPLINE", "SPLINE\n1000,3000\n1500,3500\n2000,3000\n\n"},
    {"POINT", "POINT\n2000,3000\n"},
    {"TRACE", "TRACE\n20\n1000,3000\n2000,3000\n2000,3500\n\n"},
    {"ATTDEF", "ATTDEF\n\nNR\nNummer\n1\n2000,3000\n100\n30\n"},
    {"BHATCH", "CIRCLE\n2000,3000\n300\nBHATCH\n2000,3300\n\n"},
    {"INSERT_File",
     std::string("INSERT\n") + TVX_STAGE_DIR + "/Data/Fittings/Dose.dxf\nXS\n2\n2000,3000\n30\n"},
    // The rotation given by a second point: measured from the insertion point.
    {"INSERT_PickedAngle", kBlock + "INSERT\nVENTIL\n2000,3000\n\n\n2500,3500\n"},
    {"MTEXT", "MTEXT\n2000,3000\n3000,2500\nHeizung\n\n"},
    {"MTEXT_Rotation", "MTEXT\n2000,3000\nR\n30\n3000,2500\nHeizung\n\n"},
    {"COPY", kCorner + "COPY\n3000,5000\n\n3000,5000\n3000,5500\n3500,5500\n\n"},
    {"MOVE", kCorner + "MOVE\n4000,6000\n\n0,0\n500,200\n"},
    {"ROTATE", kCorner + "ROTATE\n4000,6000\n\n4000,5000\n30\n"},
    {"ROTATE_PickedAngle", kCorner + "ROTATE\n4000,6000\n\n4000,5000\n4500,5500\n"},
    {"MIRROR", kCorner + "MIRROR\n4000,6000\n\n1000,0\n1500,1000\n\n"},
    {"STRETCH", kCorner + "STRETCH\nC\n3900,6500\n4100,7100\n\n4000,7000\n4300,7500\n"},
    {"SCALE", kCorner + "SCALE\n4000,6000\n\n4000,5000\n0.5\n"},
    {"SCALE_Reference", kCorner + "SCALE\n4000,6000\n\n4000,5000\nR\n1000\n1500\n"},
    {"OFFSET", kCorner + "OFFSET\n100\n4000,6000\n4200,6000\n\n"},
    {"TRIM", kCorner + "LINE\n3000,4500\n3000,5500\n\nTRIM\n2500,5000\n\n3000,5400\n\n"},
    {"JOIN", kCorner + "LINE\n4000,5000\n5000,5000\n\nJOIN\n3000,5000\n\n4500,5000\n\n"},
    {"FILLET", kCorner + "FILLETRAD\n100\nFILLET\n3000,5000\n4000,6000\n"},
    {"FILLET_Polyline", "RECTANG\n1000,3000\n2000,3500\nFILLETRAD\n100\nFILLET\nP\n1000,3200\n"},
    {"CHAMFER", kCorner + "CHAMFERA\n50\nCHAMFERB\n80\nCHAMFER\n3000,5000\n4000,6000\n"},
    {"BREAK", kCorner + "BREAK\n2500,5000\n2700,5000\n"},
};

[[maybe_unused]] const bool kHostTable = e2e::tables::addTable(
    "HostCommands", [] { return e2e::tables::scriptRows(Kind::Host, kHostRows); });

} // namespace
