// The queries of wall lines in the plan on a house of two storeys stacked in one plan: each
// storey's walls on its own layers, the lower storey's partition under the upper storey's north
// wall and the upper storey's partition over the lower one's. A query given one storey's layers
// sees that storey's faces, broken by that storey's walls only.
#include "platform/archlink/AecDbWall.h"
#include "platform/archlink/ArchLink.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

// Two storeys, 3000 apart, of one house 12000 long: a north wall 240 thick along y 6120 (its
// faces along y 6000 and 6240) on each, and a partition 115 thick reaching from y 0 to the north
// wall's axis: on the lower storey at x 3800 .. 3915, on the upper one at x 6500 .. 6615.
class ArchLinkStoreys : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::db::setWorkingDatabase(&m_db);
        host::editor::editor().setUcs(host::geom::Matrix3d::kIdentity);
        for (const char* layer : {"EG_WAENDE", "OG_WAENDE"}) {
            host::db::ObjectPtr<host::db::SymbolTable> layers(m_db.layerTableId(),
                                                              host::db::OpenMode::ForWrite);
            ASSERT_TRUE(layers->add(std::make_unique<host::db::LayerTableRecord>(layer)).ok());
        }
        for (const auto& [layer, z, partition] :
             {std::tuple{"EG_WAENDE", 0.0, 3857.5}, std::tuple{"OG_WAENDE", 3000.0, 6557.5}}) {
            northWalls.push_back(wall(layer, {0, 6120, z}, {12000, 6120, z}, 240));
            wall(layer, {partition, 0, z}, {partition, 6120, z}, 115);
        }
    }
    void TearDown() override { host::db::setWorkingDatabase(nullptr); }

    ObjectId wall(const char* layer, const Point3d& start, const Point3d& end, double width)
    {
        AecDbWall made;
        EXPECT_TRUE(made.set(start, end, Vector3d(0, 0, 1)));
        EXPECT_TRUE(made.setInstanceWidth(width));
        EXPECT_TRUE(made.setBaseHeight(2800));
        const ObjectId id = made.append(&m_db, layer);
        EXPECT_FALSE(id.isNull());
        return id;
    }

    host::db::Database m_db;
    std::vector<ObjectId> northWalls; // lower, upper
};

TEST_F(ArchLinkStoreys, AFaceIsBrokenByTheWallsOfItsOwnStoreyOnly)
{
    // The north wall's room face (y 6000) of each storey at a pick, with its end nearer to the
    // pick first: the pieces run between the corners the storey's own partition makes.
    const struct {
        const char* mask;
        double pickX;
        double start;
        double end;
    } rows[] = {
        // Upper storey: pieces 0 .. 6500 and 6615 .. 12000; the lower partition at 3800 .. 3915
        // under the first breaks nothing.
        {"OG_*", 7000, 6615, 12000},
        {"OG_*", 4500, 6500, 0},
        // Lower storey: pieces 0 .. 3800 and 3915 .. 12000, whatever stands above.
        {"EG_*", 7000, 3915, 12000},
        {"EG_*", 6550, 3915, 12000},
        {"EG_*", 3000, 3800, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.mask) + " at " + std::to_string(row.pickX));
        const std::vector<CString> masks{CString(row.mask)};
        Point3d start;
        Point3d end;
        ASSERT_TRUE(archlink::getConnPoints({row.pickX, 6000, 0}, masks, false, start, end));
        EXPECT_NEAR(start.x, row.start, 1e-9);
        EXPECT_NEAR(end.x, row.end, 1e-9);
        EXPECT_NEAR(start.y, 6000, 1e-9);

        Point3d faceStart;
        Point3d faceEnd;
        double thickness = 0;
        host::geom::Plane plane;
        ASSERT_TRUE(archlink::getWallFaceWithConnectingWalls(
            ObjectId(), {row.pickX, 6000, 0}, host::geom::Matrix3d::kIdentity, masks, false,
            faceStart, faceEnd, thickness, plane));
        EXPECT_NEAR(faceStart.x, row.start, 1e-9);
        EXPECT_NEAR(faceEnd.x, row.end, 1e-9);
        EXPECT_NEAR(thickness, 240, 1e-9);
        // The face looks into the room, away from the wall's other face at y 6240.
        EXPECT_TRUE(plane.normal().isEqualTo(Vector3d(0, -1, 0)));
    }
    // Along the upper face from the bedroom eastwards the first wall crossed is the upper
    // partition's west face; the lower partition is no wall of that storey.
    const Point3d next =
        archlink::getNextConn({1000, 6000, 0}, {99999, 6000, 0}, {CString("OG_*")}, {});
    EXPECT_NEAR(next.x, 6500, 1e-9);
}

TEST_F(ArchLinkStoreys, ASectionCleansUpAgainstTheLayersItIsGiven)
{
    // The lower north wall cut at 1000 above its floor: its outer face (y 6240), its room face
    // broken by the lower partition (0 .. 3800, 3915 .. 12000) and its two free ends. Cleaned
    // up against every wall of the plan, the upper partition above breaks the room face too.
    const host::geom::Plane level(Point3d(0, 0, 1000), Vector3d(0, 0, 1));
    auto roomFacePieces = [](const std::vector<archlink::EntityLine>& lines) {
        int pieces = 0;
        for (const archlink::EntityLine& l : lines)
            if (std::abs(l.line.startPoint().y - 6000) < 1e-9 &&
                std::abs(l.line.endPoint().y - 6000) < 1e-9)
                ++pieces;
        return pieces;
    };
    const auto own = archlink::getLineSetInPlane(level, {northWalls[0]}, {}, {CString("EG_*")});
    EXPECT_EQ(own.size(), 5u);
    EXPECT_EQ(roomFacePieces(own), 2);
    const auto all = archlink::getLineSetInPlane(level, {northWalls[0]}, {});
    EXPECT_EQ(roomFacePieces(all), 3);
}

} // namespace
