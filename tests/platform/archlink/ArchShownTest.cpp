// Walls and openings as a saved drawing shows them to other programs: a wall cut at its openings
// into pieces standing at their heights, a door's leaf and swing, a window's frame; read back,
// the walls and openings are whole again and the pieces gone.
#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/host/db/ArchWall.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

using host::db::Database;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

ObjectId appendShownWall(Database& db, const Point3d& start, const Point3d& end)
{
    AecDbWall wall;
    EXPECT_TRUE(wall.set(start, end, Vector3d(0, 0, 1)));
    EXPECT_TRUE(wall.setInstanceWidth(240.0));
    EXPECT_TRUE(wall.setBaseHeight(2500.0));
    EXPECT_TRUE(wall.setJustificationType(AecDbWall::kCenter));
    return wall.append(&db);
}

template <typename Opening>
void appendShownOpening(Database& db, ObjectId wall, const Point3d& at, double width, double height)
{
    Opening opening;
    opening.setLocation(at);
    ASSERT_TRUE(opening.setWidth(width));
    ASSERT_TRUE(opening.setHeight(height));
    opening.setAnchor(AecDbAnchorOpeningBaseToWall(wall));
    ASSERT_FALSE(opening.append(&db).isNull());
}

// What the independent reader sees: for every outline the box it stands as (x, y and z from
// and to, to a tenth), for every arc its centre, radius and angles; each with what it carries
// ("wall", "opening" or "shown" for a part that shows one).
const char* const kListing = R"(
import sys, ezdxf
from ezdxf.math import Vec3
doc = ezdxf.readfile(sys.argv[1])
def kind(e):
    for app, name in (("TVX_SHOWN", "shown"), ("TVX_AECWALL", "wall"), ("TVX_AECOPENING", "opening")):
        if e.has_xdata(app):
            return name
    return "plain"
def r(v):
    return "%.1f" % (v + 0.0)
for e in doc.modelspace():
    if e.dxftype() == "LWPOLYLINE":
        rise = Vec3(e.dxf.extrusion).normalize(e.dxf.thickness or 0.0)
        points = list(e.vertices_in_wcs()) + [p + rise for p in e.vertices_in_wcs()]
        print(kind(e), "box", " ".join(r(f(getattr(p, a) for p in points))
                                       for a in "xyz" for f in (min, max)))
    elif e.dxftype() == "ARC":
        print(kind(e), "arc", r(e.dxf.center.x), r(e.dxf.center.y), r(e.dxf.radius),
              r(e.dxf.start_angle), r(e.dxf.end_angle))
    else:
        print(kind(e), e.dxftype())
)";

TEST(ArchShown, AWallIsSavedCutAtItsOpeningsWithADoorsSwingAndAWindowsFrame)
{
    Database db;
    // A wall 4 m along x, 240 thick about its centre line, 2500 high; a door 900 wide and 2100
    // high from 500, a window 1000 wide and 1200 high from 2500 on a sill of 900. Another wall
    // 3 m further on has no opening.
    const ObjectId wall = appendShownWall(db, Point3d(0, 0, 0), Point3d(4000, 0, 0));
    appendShownOpening<AecDbDoor>(db, wall, Point3d(500, 0, 0), 900, 2100);
    appendShownOpening<AecDbWindow>(db, wall, Point3d(2500, 0, 900), 1000, 1200);
    appendShownWall(db, Point3d(0, 3000, 0), Point3d(4000, 3000, 0));

    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tvx-arch-shown-" + std::to_string(::getpid()) + ".dxf");
    ASSERT_TRUE(host::dxf::writeDxfFile(db, file));
    const tvxtest::PythonRun check = tvxtest::checkDxf({file.string()});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    const tvxtest::PythonRun listing = tvxtest::runPythonSnippet(kListing, {file.string()});
    ASSERT_EQ(listing.exitCode, 0) << "python3 with ezdxf is needed: " << listing.output;
    std::multiset<std::string> seen;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);)
        seen.insert(line);

    const std::multiset<std::string> expected = {
        // The wall in pieces: the first keeps the wall's data. Beside the door it stands whole;
        // over the door nothing stands, so the plan shows the door's gap; under the window its
        // sill up to 900, over it the lintel from 2100.
        "wall box 0.0 500.0 -120.0 120.0 0.0 2500.0",
        "shown box 1400.0 2500.0 -120.0 120.0 0.0 2500.0",
        "shown box 2500.0 3500.0 -120.0 120.0 0.0 900.0",
        "shown box 2500.0 3500.0 -120.0 120.0 2100.0 2500.0",
        "shown box 3500.0 4000.0 -120.0 120.0 0.0 2500.0",
        // The door upright in the wall's middle, its leaf opened to the left face's side, hinged
        // at its first end on that face, and its swing from the far end to the leaf's edge.
        "opening box 500.0 1400.0 0.0 0.0 0.0 2100.0",
        "shown box 500.0 500.0 120.0 1020.0 0.0 2100.0",
        "shown arc 500.0 120.0 900.0 0.0 90.0",
        // The window upright in the wall's middle, its frame a third of the wall deep about it.
        "opening box 2500.0 3500.0 0.0 0.0 900.0 2100.0",
        "shown box 2500.0 3500.0 -40.0 40.0 900.0 2100.0",
        // The wall no opening cuts, whole.
        "wall box 0.0 4000.0 2880.0 3120.0 0.0 2500.0",
    };
    EXPECT_EQ(seen, expected) << listing.output;

    // Read back, the walls and openings are whole and the pieces gone; saved again, the same
    // pieces show them.
    auto reread = host::dxf::readDxfFile(file);
    ASSERT_TRUE(reread) << reread.error().message;
    host::db::ObjectPtr<host::db::BlockTableRecord> space((*reread)->modelSpaceId());
    ASSERT_TRUE(space);
    int walls = 0;
    int openings = 0;
    for (const ObjectId id : space->entityIds()) {
        AecDbWall w;
        AecDbOpeningBase o;
        if (w.open(id)) {
            ++walls;
            EXPECT_DOUBLE_EQ(w.width(), 240.0);
        } else if (o.open(id)) {
            ++openings;
            ASSERT_TRUE(o.anchor());
            EXPECT_FALSE(o.anchor()->referenceId().isNull());
        } else {
            ADD_FAILURE() << "a piece came back as an entity of its own";
        }
    }
    space.close();
    EXPECT_EQ(walls, 2);
    EXPECT_EQ(openings, 2);
    ASSERT_TRUE(host::dxf::writeDxfFile(**reread, file));
    const tvxtest::PythonRun again = tvxtest::runPythonSnippet(kListing, {file.string()});
    std::multiset<std::string> seenAgain;
    std::istringstream againLines(again.output);
    for (std::string line; std::getline(againLines, line);)
        seenAgain.insert(line);
    EXPECT_EQ(seenAgain, expected) << again.output;
    std::filesystem::remove(file);
}

} // namespace
