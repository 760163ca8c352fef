// Tests of regions: chained from curves, moved, written to DXF and read back.
#include "platform/host/db/Region.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/geom/Matrix3d.h"
#include "tests/platform/win/TempDir.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

using namespace host::db;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

TEST(Region, CurvesJoinIntoClosedLoopsInAnyOrderAndDirection)
{
    // A slot: two lines and two half circles, one line drawn backwards, listed out of order.
    Line top({0, 5, 0}, {10, 5, 0});
    // Walked from the start of top, the loop goes (0,5), (10,5), (10,-5), (0,-5). Both lines are
    // met in their own direction, while both arcs, which run counter-clockwise, have to be walked
    // from end to start.
    Line bottom({10, -5, 0}, {0, -5, 0});
    Arc right({10, 0, 0}, Vector3d::kZAxis, 5, -M_PI / 2, M_PI / 2);
    Arc left({0, 0, 0}, Vector3d::kZAxis, 5, M_PI / 2, 3 * M_PI / 2);
    Circle hole({50, 0, 0}, Vector3d::kZAxis, 2);
    std::vector<std::unique_ptr<Region>> regions;
    ASSERT_TRUE(Region::createFromCurves({&top, &right, &left, &bottom, &hole}, regions).ok());
    // The four touching curves make one region and the circle, closed by itself, makes the other.
    ASSERT_EQ(regions.size(), 2u);
    const RegionLoop& slot = regions[0]->loops().front();
    // One vertex per curve: the closing point is not repeated. bulges[i] belongs to the edge from
    // vertex i to the next, which puts the half circles at 1 and 3.
    ASSERT_EQ(slot.vertices.size(), 4u);
    EXPECT_EQ(slot.vertices[0], Point2d(0, 5));
    EXPECT_EQ(slot.vertices[1], Point2d(10, 5));
    // Every edge turns the same way round: half circles are bulge 1 (tan 45 degrees) walked
    // clockwise here, so -1 after the lines that run clockwise too.
    const double bulge = slot.bulges[1];
    // The size is checked here and the equal sign on the next line; with opposite signs one end of
    // the slot would curve inwards.
    EXPECT_NEAR(std::fabs(bulge), 1.0, 1e-12);
    EXPECT_NEAR(slot.bulges[3], bulge, 1e-12);
    // A circle has no ends to join, so it is held as two vertices with an arc each way between
    // them.
    EXPECT_EQ(regions[1]->loops().front().vertices.size(), 2u);

    // Curves that leave a gap make no region.
    std::vector<std::unique_ptr<Region>> none;
    // The two meet at (10,5), but (0,5) and (10,-5) find no partner. The curves are the test's own
    // local objects and remain usable after the first call.
    EXPECT_FALSE(Region::createFromCurves({&top, &right}, none).ok());
    EXPECT_TRUE(none.empty());
}

TEST(Region, MovesTurnsAndMirrorsButStaysFlat)
{
    // A loop is its vertices followed by as many bulges, and the last argument is the elevation.
    // The 0.5 belongs to the edge from (10,0) to (10,10).
    Region region({{{{0, 0}, {10, 0}, {10, 10}}, {0, 0.5, 0}}}, 0.0);
    ASSERT_TRUE(region
                    .transformBy(host::geom::Matrix3d::translation({5, 0, 0}) *
                                 host::geom::Matrix3d::rotation(M_PI / 2, Vector3d::kZAxis))
                    .ok());
    const RegionLoop& loop = region.loops().front();
    // The turn acts first: (10,0) goes to (0,10), then the shift brings it to (5,10). In the other
    // order it would end at (0,15).
    EXPECT_NEAR(loop.vertices[1].x, 5, 1e-12);
    EXPECT_NEAR(loop.vertices[1].y, 10, 1e-12);
    EXPECT_EQ(loop.bulges[1], 0.5);
    // A mirror turns arcs the other way.
    ASSERT_TRUE(region.transformBy(host::geom::Matrix3d::scaling({-1, 1, 1})).ok());
    // The loop is fetched again after the second transformation instead of relying on the
    // reference taken before it.
    EXPECT_EQ(region.loops().front().bulges[1], -0.5);
    // Tilting it out of the plane is refused.
    EXPECT_FALSE(region.transformBy(host::geom::Matrix3d::rotation(0.3, Vector3d::kXAxis)).ok());
}

TEST(Region, SurvivesTheDrawingFile)
{
    Database db;
    ObjectId block;
    {
        ObjectPtr<SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<BlockTableRecord>("TEIL"));
    }
    // These numbers are exact both as doubles and in decimal text, so the loop read back can be
    // compared with EXPECT_EQ.
    const RegionLoop loop{{{0, 0}, {10, 0}, {10, 10}}, {0, 0.25, 0}};
    {
        ObjectPtr<BlockTableRecord> def(block, OpenMode::ForWrite);
        auto region = std::make_unique<Region>(std::vector<RegionLoop>{loop}, 2.0);
        region->setDatabaseDefaults(db);
        // Set after the defaults, so that they cannot undo it.
        region->setVisibility(false);
        ASSERT_TRUE(def->appendEntity(std::move(region)));
    }
    const win::test::TempDir dir;
    const auto path = dir.path() / "region.dxf";
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
    auto back = host::dxf::readDxfFile(path);
    ASSERT_TRUE(back.ok());
    ObjectPtr<BlockTableRecord> def((*back)->findBlock("TEIL"));
    ASSERT_TRUE(def);
    ASSERT_EQ(def->entityIds().size(), 1u);
    // Opened as a plain Entity, since regionLoops takes any entity and finds out for itself
    // whether it holds region data.
    ObjectPtr<Entity> e(def->entityIds().front());
    double elevation = 0;
    const auto loops = regionLoops(*e, &elevation);
    ASSERT_TRUE(loops);
    EXPECT_EQ(loops->front(), loop);
    EXPECT_EQ(elevation, 2.0);
    EXPECT_FALSE(e->isVisible());
    const tvxtest::PythonRun check = tvxtest::checkDxf({path.string()});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

TEST(Region, ForeignRegionDataIsNoneOfOurs)
{
    // The first text is not the tvx-region line that the other two cases start with, so this is
    // not taken for a region of ours.
    ProxyEntity foreign("REGION", {{100, "AcDbModelerGeometry"}, {70, "1"}, {1, "400 0 1 0"}});
    EXPECT_FALSE(regionLoops(foreign, nullptr));
    // The loop announces three vertices, but one follows, and its last number is nan. The next
    // case has a proper number there, which leaves the short count as the reason to refuse it.
    ProxyEntity broken("REGION", {{1, "tvx-region 1"}, {1, "loop 3"}, {1, "v 1 2 nan"}});
    EXPECT_FALSE(regionLoops(broken, nullptr));
    ProxyEntity unfinished("REGION", {{1, "tvx-region 1"}, {1, "loop 3"}, {1, "v 1 2 0"}});
    EXPECT_FALSE(regionLoops(unfinished, nullptr));
}

} // namespace
