// Contour grips dragged by a new user through cadhost: a corner stretched, a drag that would make
// the outline cross itself refused, the whole room moved with Ctrl, and a drag taken back.
#include "tests/e2e/CadhostRun.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

// Returns one outline for each model space entity that opens as a contour area, in the order the
// space lists them. Other entities, such as a room's label, are skipped, so a drawing without
// contours gives an empty result.
std::vector<std::vector<Point3d>> contourOutlines(const host::db::Database& db)
{
    std::vector<std::vector<Point3d>> out;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        tvxDbContourArea area;
        if (area.open(id))
            out.push_back(area.outline());
    }
    return out;
}

// The enclosed area by the shoelace formula.
double enclosed(const std::vector<Point3d>& outline)
{
    // The sum is twice the area, signed by the direction the corners run in. For the corners 0,0
    // 6000,0 8000,4000 0,4000 the terms are 0, 24e6, 32e6 and 0, so 56e6 / 2 gives 28e6.
    double twice = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Point3d& p = outline[i];
        // The modulo pairs the last corner with the first, which adds the closing edge. An empty
        // outline never gets here, so there is no division by zero.
        const Point3d& q = outline[(i + 1) % outline.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::abs(twice) / 2.0;
}

// The starting corner and the direction matter, because corners are compared index by index.
// Heights are not compared.
void expectOutline(const std::vector<Point3d>& outline, const std::vector<Point3d>& expected)
{
    // Stops before a shorter outline is indexed past its end. The assertion leaves only this
    // helper: the test is marked failed but the caller goes on.
    ASSERT_EQ(outline.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(outline[i].x, expected[i].x, 1e-6);
        EXPECT_NEAR(outline[i].y, expected[i].y, 1e-6);
    }
}

// The drags are script lines appended to the one that draws the room. The expected text matters
// most where the outline ends up unchanged, since it tells a refused or undone drag from one that
// never ran.
struct GripCase {
    const char* name;
    std::string drags;
    std::vector<Point3d> outline;
    double area;
    const char* says;
};

TEST(HousedeskContourGrip, DraggedGripsStretchMoveOrAreRefusedInTheSavedDrawing)
{
    const std::string room = "#desktop DlgDrawingMode | Nebeneinander=1\n"
                             "#dialog CDlgRoomData | Nr=0.01 | Bezeichnung=Wohnen | OK\n"
                             "InputRoomRectangle\n0,0\n6000,4000\n3000,2000\n";
    const std::vector<GripCase> cases = {
        // The top right corner pulled 2000 to the right: a trapezoid of (6000 + 8000) / 2 * 4000.
        {"corner",
         "#grip 6000,4000 8000,4000\n",
         {{0, 0, 0}, {6000, 0, 0}, {8000, 4000, 0}, {0, 4000, 0}},
         28e6,
         "Grip moved to 8000,4000"},
        // The top left corner pulled below the bottom edge: the outline would cross itself.
        {"crossing",
         "#grip 0,4000 4000,-2000\n",
         {{0, 0, 0}, {6000, 0, 0}, {6000, 4000, 0}, {0, 4000, 0}},
         24e6,
         "Grip not moved"},
        // With Ctrl the bottom left corner moves the whole room.
        {"ctrl",
         "#grip 0,0 1000,500 ctrl\n",
         {{1000, 500, 0}, {7000, 500, 0}, {7000, 4500, 0}, {1000, 4500, 0}},
         24e6,
         "with Ctrl"},
        // The right edge's middle grip moved outward by 1000, then the drag taken back.
        {"undone",
         "#grip 6000,2000 7000,2000\nU\n",
         {{0, 0, 0}, {6000, 0, 0}, {6000, 4000, 0}, {0, 4000, 0}},
         24e6,
         "Kante verschieben"},
        // The same edge drag kept.
        {"edge",
         "#grip 6000,2000 7000,2000\n",
         {{0, 0, 0}, {7000, 0, 0}, {7000, 4000, 0}, {0, 4000, 0}},
         28e6,
         "Kante verschieben"},
    };
    // New folders for each case keep one run's drawing and settings out of the next.
    for (const GripCase& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path output = folder / "griffe.dxf";
        const e2e::CadhostResult result =
            e2e::runCadhostFresh(folder, home.path(), room + c.drags, {"-o", output.string()});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        EXPECT_TRUE(result.hasLine(c.says)) << result.transcript;
        EXPECT_EQ(e2e::independentCheck(output), "");
        const auto drawing = e2e::readDrawing(output);
        ASSERT_NE(drawing, nullptr);
        const auto outlines = contourOutlines(*drawing);
        // A drag has to change the existing contour, not leave a second one beside it.
        ASSERT_EQ(outlines.size(), 1u);
        expectOutline(outlines[0], c.outline);
        // Stricter than the corner check: one corner 1e-6 too high on the 6000 wide rectangle
        // shifts the area by 0.003.
        EXPECT_NEAR(enclosed(outlines[0]), c.area, 1e-3);
    }
}

TEST(HousedeskContourGrip, AGripLineThatNamesNoGripSaysWhyAndChangesNothing)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "leer.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(),
                             "#dialog CDlgRoomData | Nr=0.01 | Bezeichnung=Wohnen | OK\n"
                             "InputRoomRectangle\n0,0\n6000,4000\n3000,2000\n"
                             "#grip 20000,20000 1,1\n#grip 6000,4000\n#grip 6000,4000 1,1 shift\n",
                             {"-o", output.string()});
    // The messages follow the script's order: a point with no object, a missing target, then an
    // unknown word after the target.
    EXPECT_TRUE(result.hasLine("#grip finds no object at 20000,20000")) << result.errors;
    EXPECT_TRUE(result.hasLine("#grip needs the grip's point")) << result.errors;
    EXPECT_TRUE(result.hasLine("takes only \"ctrl\"")) << result.errors;
    const auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    const auto outlines = contourOutlines(*drawing);
    ASSERT_EQ(outlines.size(), 1u);
    // Had the line ending in "shift" been carried out as a plain drag, the third corner would be
    // at 1,1.
    expectOutline(outlines[0], {{0, 0, 0}, {6000, 0, 0}, {6000, 4000, 0}, {0, 4000, 0}});
}

} // namespace
