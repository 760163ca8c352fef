// The pre-wall in the drawing: drawn with its openings, redrawn with its parts following the new
// body, saved, reopened and loaded back; the openings' record in its three versions.
#include "tests/bathsuite/walls/WallTestDrawing.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"

#include "bathsuite/walls/CVorwand.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/host/db/Entity.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace bathsuite::walls;
using namespace bathsuite::app;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

class PreWallStorage : public WallTestDrawing {
protected:
    PreWallStorage() : WallTestDrawing("bathsuite_prewall_storage") {}

    // 1200 long, 1150 high, 200 deep along world X from (1000, 2000), room towards -Y, with a
    // 600 x 600 window 300 from the start and 300 above the floor.
    static void windowWall(CVorwand& wall)
    {
        placeTestWall(wall);
        wall.openings = {{300, 300, 600, 600, 0, 0, 0}};
    }

    static CString partRecord(ObjectId part)
    {
        RESBUFCLASS data;
        if (!XData::GetXData(part, kAppIwEinricht, data))
            return {};
        for (const auto& item : data.Items())
            if (item.code == 1005)
                if (const auto* text = std::get_if<std::string>(&item.value))
                    return CString(*text);
        return {};
    }
};

TEST_F(PreWallStorage, DrawnWallComesBackFromTheSavedDrawing)
{
    CVorwand wall;
    windowWall(wall);
    wall.assignNewNumber();
    ASSERT_TRUE(wall.draw());
    ASSERT_FALSE(wall.bodyId.isNull());
    const ObjectId firstBody = wall.bodyId;

    // A wall with an opening gets a new body on redraw; its fixing follows it.
    const ObjectId fixing = addPart(wall, "S", "BEFEST");
    EXPECT_EQ(partRecord(fixing), handleStringFromObjId(firstBody));
    ASSERT_TRUE(wall.draw());
    EXPECT_NE(wall.bodyId, firstBody);
    EXPECT_EQ(partRecord(fixing), handleStringFromObjId(wall.bodyId));
    host::db::ObjectPtr<host::db::Entity> erased(firstBody);
    EXPECT_FALSE(erased.ok());

    tNetGeometry body;
    ASSERT_TRUE(getPNet(wall.bodyId, body));
    EXPECT_EQ(body.vertexCount(), 24);
    EXPECT_EQ(body.faceCount(), 24);
    // Vertex 2, the front at the start, in world coordinates: (1000, 2000 - 200, 0).
    EXPECT_NEAR(body.vertex(2).y, 1800.0, 1e-9);
    EXPECT_NEAR(body.vertex(8).x, 2200.0, 1e-9);

    const std::string bodyHandle = handleStringFromObjId(wall.bodyId).str();
    const win::test::TempDir temp;
    const auto path = temp.path() / "prewall.dxf";
    ASSERT_TRUE(host::dxf::writeDxfFile(db(), path).ok());
    auto reopened = host::dxf::readDxfFile(path, nullptr);
    ASSERT_TRUE(reopened.ok()) << reopened.error().message;
    host::db::Database* before = host::db::workingDatabase();
    host::db::setWorkingDatabase(reopened->get());
    {
        auto loaded = getInstwandFromEntity(
            objIdFromHandleString(CString(bodyHandle), reopened->get()), true, 0);
        ASSERT_NE(loaded, nullptr);
        CVorwand* back = loaded->asVorwand();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->wallType, 0);
        EXPECT_EQ(back->wallNumber, wall.wallNumber);
        EXPECT_EQ(back->length, 1200.0);
        EXPECT_EQ(back->depth, 200.0);
        EXPECT_NEAR(back->height1, 1150.0, 1e-9);
        EXPECT_NEAR(back->height2, 1150.0, 1e-9);
        EXPECT_NEAR(back->startPoint.x, 1000.0, 1e-9);
        EXPECT_NEAR(back->xAxis.y, -1.0, 1e-12);
        ASSERT_EQ(back->openings.size(), 1u);
        EXPECT_NEAR(back->openings[0].x, 300.0, 1e-9);
        EXPECT_NEAR(back->openings[0].z, 300.0, 1e-9);
        EXPECT_NEAR(back->openings[0].width, 600.0, 1e-9);
        EXPECT_NEAR(back->openings[0].height, 600.0, 1e-9);
        EXPECT_EQ(back->openings[0].openEdges, 0);
    }
    host::db::setWorkingDatabase(before);

    // The independent reader, in its strict mode, audits the file clean and sees the body with
    // all its faces.
    const std::string read = independentReader(
        path, "import sys, ezdxf; d = ezdxf.readfile(sys.argv[1]); a = d.audit(); "
              "print(len(a.errors), [len(list(e.faces())) "
              "for e in d.modelspace().query(\"POLYLINE\") if e.is_poly_face_mesh])");
    EXPECT_EQ(read, "0 [24]\n");
    host::dxf::test::expectIndependentCheckPasses(path);
}

TEST_F(PreWallStorage, WallWithoutOpeningsKeepsItsBody)
{
    CVorwand wall;
    windowWall(wall);
    wall.openings.clear();
    wall.assignNewNumber();
    ASSERT_TRUE(wall.draw());
    const ObjectId body = wall.bodyId;
    wall.height1 = wall.height2 = 1300;
    ASSERT_TRUE(wall.draw());
    EXPECT_EQ(wall.bodyId, body);
    tNetGeometry net;
    ASSERT_TRUE(getPNet(body, net));
    EXPECT_NEAR(net.vertex(5).z, 1300.0, 1e-9);
}

TEST_F(PreWallStorage, WallFoundAtAPointAnEdgeOrAPart)
{
    CVorwand wall;
    windowWall(wall);
    wall.assignNewNumber();
    ASSERT_TRUE(wall.draw());

    CVorwand atPoint;
    EXPECT_TRUE(loadWallAtPoint(atPoint, Point3d(1500, 1800, 0), 0));
    EXPECT_EQ(atPoint.bodyId, wall.bodyId);
    EXPECT_EQ(atPoint.length, 1200.0);
    CVorwand nowhere;
    EXPECT_FALSE(loadWallAtPoint(nowhere, Point3d(5000, 5000, 0), 0));

    // The back edge, given from its end to its start.
    CVorwand atLine;
    EXPECT_TRUE(loadWallAtLine(
        atLine, host::geom::LineSeg3d(Point3d(2200, 2000, 0), Point3d(1000, 2000, 0)), 1, 2, 0));
    EXPECT_EQ(atLine.bodyId, wall.bodyId);
    CVorwand front;
    EXPECT_FALSE(loadWallAtLine(
        front, host::geom::LineSeg3d(Point3d(2200, 2000, 0), Point3d(1000, 2000, 0)), 0, 2, 0));

    const ObjectId fixing = addPart(wall, "S", "BEFEST");
    const ObjectId accessory = addPart(wall, "S", "BTZUB");
    const ObjectId onWallLayer = addPart(wall, "A", "VWÄNDE");
    EXPECT_EQ(getWallBodyOfPart(fixing), wall.bodyId);
    EXPECT_EQ(getWallBodyOfPart(accessory), wall.bodyId);
    EXPECT_TRUE(getWallBodyOfPart(onWallLayer).isNull()) << "named, but on another component";
    EXPECT_EQ(getWallBodyOfPart(wall.bodyId), wall.bodyId);
}

TEST_F(PreWallStorage, BuildingWindowsAndDoorsOnTheBackLineAreTakenOver)
{
    // A building body with the given vertices (numbered from 0) and the rest at the origin.
    auto buildingBody = [](int count, std::vector<std::pair<int, Point3d>> placed,
                           const char* layer) {
        tNetGeometry net;
        for (int n = 0; n < count; ++n)
            net.addVertex(Point3d(0, 0, 0));
        for (const auto& [n, p] : placed)
            net.vertex(n + 1) = p;
        net.addFace(1, 2, 3, 4);
        return makePNet(net, layer, 256);
    };
    // Window: bottom edge 3-7 on the back line 250 to 500 from the start at z 500, 400 high.
    buildingBody(16, {{3, {1250, 2000, 500}}, {7, {1500, 2000, 500}}, {11, {1250, 2000, 900}}},
                 "FRAHMEN");
    // A window 5 mm from the start is not taken over.
    buildingBody(16, {{3, {1005, 2000, 500}}, {7, {1205, 2000, 500}}, {11, {1005, 2000, 900}}},
                 "FRAHMEN");
    // A window on a layer that names no storey, on the back line but wholly above the wall (the
    // storey above's, where the storeys stack): not the wall's.
    buildingBody(16, {{3, {1600, 2000, 3300}}, {7, {1800, 2000, 3300}}, {11, {1600, 2000, 3700}}},
                 "FRAHMEN");
    // Door: edge 11-15 750 to 970 from the start, raised vertices; it stands on the floor.
    buildingBody(32, {{11, {1750, 2000, 40}}, {15, {1970, 2000, 40}}, {27, {1750, 2000, 940}}},
                 "TZARGE");

    CVorwand wall;
    windowWall(wall);
    wall.openings.clear();
    wall.assignNewNumber();
    ASSERT_TRUE(wall.draw());
    ASSERT_EQ(wall.openings.size(), 2u);
    EXPECT_NEAR(wall.openings[0].x, 250.0, 1e-9);
    EXPECT_NEAR(wall.openings[0].z, 500.0, 1e-9);
    EXPECT_NEAR(wall.openings[0].width, 250.0, 1e-9);
    EXPECT_NEAR(wall.openings[0].height, 400.0, 1e-9);
    EXPECT_NEAR(wall.openings[1].x, 750.0, 1e-9);
    EXPECT_EQ(wall.openings[1].z, 0.0);
    EXPECT_NEAR(wall.openings[1].width, 220.0, 1e-9);
    EXPECT_NEAR(wall.openings[1].height, 900.0, 1e-9);

    // Before any check: the window and the door, not the window above the wall.
    CVorwand collected;
    windowWall(collected);
    collected.openings.clear();
    EXPECT_EQ(collected.collectBuildingOpenings(), 1);
    EXPECT_EQ(collected.openings.size(), 2u);

    CVorwand partition;
    windowWall(partition);
    partition.wallKind = InstWall::TRENNWAND;
    EXPECT_EQ(partition.collectBuildingOpenings(), 0);
    EXPECT_EQ(partition.openings.size(), 1u);
}

TEST_F(PreWallStorage, SetHeightRedrawsAFlatWallWithinTheRules)
{
    CVorwand wall;
    windowWall(wall);
    wall.openings.clear();
    wall.assignNewNumber();
    ASSERT_TRUE(wall.draw());
    ASSERT_TRUE(wall.hasFlatTop());
    EXPECT_TRUE(wall.setHeight(1400));
    tNetGeometry net;
    ASSERT_TRUE(getPNet(wall.bodyId, net));
    EXPECT_NEAR(net.vertex(7).z, 1400.0, 1e-9);
    // Below the minimum height the rule refuses, and the old height stays.
    EXPECT_FALSE(wall.setHeight(100));
    EXPECT_EQ(wall.height1, 1400.0);
    EXPECT_EQ(wall.height4, 1400.0);
}

TEST_F(PreWallStorage, CornerWallBodyIsNoPreWall)
{
    auto corner = addWall(5);
    CVorwand wall;
    EXPECT_FALSE(wall.loadFromBody(corner->bodyId, 0));
}

TEST_F(PreWallStorage, OpeningRecordsOfEachVersion)
{
    auto record = [](std::initializer_list<cadkitdb::ResbufItem> items) {
        RESBUFCLASS r;
        r.SetItems(items);
        return r;
    };
    using Item = cadkitdb::ResbufItem;
    const struct {
        const char* name;
        RESBUFCLASS xdata;
        int version;
        std::vector<int> vertices;
        std::vector<int> kinds;
        std::vector<double> depths;
    } rows[] = {
        {"counted",
         record({Item{1070, 1}, Item{1071, 9}, Item{1071, 10}, Item{1071, 11}, Item{1071, 12},
                 Item{1071, 1}, Item{1040, 50.0}}),
         2,
         {9, 10, 11, 12},
         {1},
         {50.0}},
        {"no count, no openings", record({Item{1071, 9}}), 2, {}, {}, {}},
        {"version 1 has none",
         record({Item{1070, 1}, Item{1071, 9}, Item{1071, 10}, Item{1071, 11}, Item{1071, 12},
                 Item{1071, 0}, Item{1040, 0.0}}),
         1,
         {},
         {},
         {}},
        {"version 0, two without a count",
         record({Item{1071, 9}, Item{1071, 10}, Item{1071, 11}, Item{1071, 12}, Item{1071, 0},
                 Item{1040, 0.0}, Item{1071, 13}, Item{1071, 14}, Item{1071, 15}, Item{1071, 16},
                 Item{1071, 1}, Item{1040, 80.0}}),
         0,
         {9, 10, 11, 12, 13, 14, 15, 16},
         {0, 1},
         {0.0, 80.0}},
        {"cut short before the depth",
         record({Item{1070, 2}, Item{1071, 9}, Item{1071, 10}, Item{1071, 11}}),
         2,
         {9, 10, 11},
         {},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int> vertices;
        std::vector<int> kinds;
        std::vector<double> depths;
        readOpeningsXData(row.xdata, 0, row.version, vertices, kinds, depths);
        EXPECT_EQ(vertices, row.vertices);
        EXPECT_EQ(kinds, row.kinds);
        EXPECT_EQ(depths, row.depths);
    }
}

// A drawing is outside data: a body corner that is no number or lies beyond any building loads
// no wall, and a stored opening whose recess depth is no number loads no opening; the body and
// its record stay as they are.
TEST_F(PreWallStorage, BodyCornersOrRecessDepthsThatAreNoNumbersAreNotTaken)
{
    for (const double bad : {std::nan(""), HUGE_VAL, 1e300}) {
        SCOPED_TRACE(bad);
        CVorwand wall;
        windowWall(wall);
        wall.assignNewNumber();
        ASSERT_TRUE(wall.draw());
        tNetGeometry body;
        ASSERT_TRUE(getPNet(wall.bodyId, body));
        body.vertex(3).y = bad;
        ASSERT_TRUE(modifyPNet(wall.bodyId, body));
        CVorwand back;
        EXPECT_FALSE(back.loadFromBody(wall.bodyId, 0));
        tNetGeometry after;
        ASSERT_TRUE(getPNet(wall.bodyId, after));
        EXPECT_EQ(after.vertexCount(), body.vertexCount());
    }

    CVorwand wall;
    windowWall(wall);
    wall.assignNewNumber();
    ASSERT_TRUE(wall.draw());
    RESBUFCLASS record;
    ASSERT_TRUE(XData::GetXData(wall.bodyId, kAppIwand, record));
    std::vector<cadkitdb::ResbufItem> items = record.Items();
    int depths = 0;
    for (cadkitdb::ResbufItem& item : items)
        if (item.code == 1040) {
            item.value = std::nan("");
            ++depths;
        }
    ASSERT_EQ(depths, 1);
    record.SetItems(items);
    ASSERT_TRUE(XData::SetXData(wall.bodyId, record));
    CVorwand back;
    ASSERT_TRUE(back.loadFromBody(wall.bodyId, 0));
    EXPECT_TRUE(back.openings.empty());
    EXPECT_EQ(back.length, 1200.0);
}

} // namespace
