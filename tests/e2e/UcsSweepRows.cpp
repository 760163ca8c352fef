// Rows of the planning tools' input aids, which no other sweep has: the transparent point aids
// give the running command a point made from picked ones, WINKEL sets the angle the next duct
// starts in, RotateRaster turns a block by a typed angle. Each a short script a new user types in
// a new drawing.
#include "tests/e2e/SweepTables.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using e2e::tables::Kind;

// A block of the drawing: a line 100 long from its base point, and a circle at its end.
const std::string kValve = "LINE\n0,0\n100,0\n\nCIRCLE\n100,0\n20\nBLOCK\nVENTIL\n0,0\n"
                           "C\n-10,-30\n130,30\n\n";

const std::vector<std::pair<const char*, std::string>> kAidRows = {
    // The line's second point midway between 2000,3000 and 3000,4000.
    {"VMIT", "LINE\n1000,3000\n'VMIT\n2000,3000\n3000,4000\n\n"},
    // The line's first point picked from the reference point 1000,3000.
    {"BP", "LINE\n'BP\n1000,3000\n2000,3500\n4000,4000\n\n"},
    // A line's end taken as the reference of the next line's first point.
    {"BO", "LINE\n1000,5000\n2000,5000\n\nLINE\n'BO\n1900,5000\n2500,5400\n4000,5300\n\n"},
    // The valve turned 30 degrees about its insertion point.
    {"RotateRaster", kValve + "INSERT\nVENTIL\n5000,3000\n\n\n0\nRotateRaster\n5050,3000\n30\n"},
    // A duct run after the angle is set to 30 degrees.
    {"WINKEL", "TvxMedien\nGewerk\nL\nTvxMedien\nMedium\nOB\nWINKEL\n30\n"
               "KANAL\n2000,5000\n6000,5000\nEnde\n"},
};

[[maybe_unused]] const bool kAidTable = e2e::tables::addTable(
    "PlantoolsAids", [] { return e2e::tables::scriptRows(Kind::Dialog, kAidRows); });

} // namespace
