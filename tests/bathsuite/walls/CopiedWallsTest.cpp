// Walls copied and mirrored with the host's commands: every copy a wall of its own with a new
// number, its parts linked to it and on its layers; a copied part alone stays as it is; the
// regeneration after a layout change.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/walls/CEcke.h"
#include "bathsuite/walls/CopiedWalls.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

using namespace bathsuite::walls;
using namespace bathsuite::app;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Tells the walls of the host's commands, as the framework does for the module.
class CommandNotifier : public host::editor::EditorReactor {
public:
    void commandWillStart(const std::string& name) override
    {
        onHostCommandWillStart(CString(name.c_str()));
    }
    void commandEnded(const std::string& name) override
    {
        onHostCommandEnded(CString(name.c_str()));
    }
};

class CopiedWalls : public WallTestDrawing {
protected:
    CopiedWalls() : WallTestDrawing("bathsuite_copied_walls") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        host::editor::editor().addReactor(&m_notifier);
        // The parts' block draws a short line, so that a window around a part selects it.
        host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                          host::db::OpenMode::ForWrite);
        const auto added = blocks->add(std::make_unique<host::db::BlockTableRecord>("Teil"));
        ASSERT_TRUE(added);
        blocks.close();
        host::db::ObjectPtr<host::db::BlockTableRecord> block(*added, host::db::OpenMode::ForWrite);
        ASSERT_TRUE(block->appendEntity(
            std::make_unique<host::db::Line>(Point3d(-5, 0, 0), Point3d(5, 0, 0))));
    }
    void TearDown() override
    {
        host::editor::editor().removeReactor(&m_notifier);
        WallTestDrawing::TearDown();
    }

    // The test wall moved by the offset, drawn with the next number, and a fixing of it at
    // 500 along the wall in front of it.
    std::pair<ObjectId, ObjectId> wallWithFixing(const Vector3d& offset)
    {
        CVorwand wall;
        placeTestWall(wall);
        wall.startPoint += offset;
        wall.endPoint += offset;
        wall.assignNewNumber();
        EXPECT_TRUE(wall.draw());
        const ObjectId fixing = addPart(wall, "S", "BEFEST");
        host::db::ObjectPtr<host::db::BlockReference> part(fixing, host::db::OpenMode::ForWrite);
        part->setPosition(Point3d(1500, 1900, 0) + offset);
        return {wall.bodyId, fixing};
    }

    void run(const std::vector<std::string>& lines)
    {
        host::editor::editor().commandLine().appendScript(lines, "test");
        host::editor::editor().runInput();
    }

    std::vector<ObjectId> all(const char* dxfName)
    {
        std::vector<ObjectId> out;
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db().modelSpaceId());
        for (ObjectId id : space->entityIds()) {
            host::db::ObjectPtr<host::db::Entity> entity(id);
            if (entity.ok() && std::string(entity->dxfName()) == dxfName)
                out.push_back(id);
        }
        return out;
    }

    static CString linkOf(ObjectId part)
    {
        CString handle;
        int mark = 0;
        partRecordOf(part, handle, mark);
        return handle;
    }

    static Point3d positionOf(ObjectId reference)
    {
        host::db::ObjectPtr<host::db::BlockReference> part(reference);
        return part->position();
    }

    CommandNotifier m_notifier;
};

TEST_F(CopiedWalls, EveryCopyOfOneCommandIsAWallOfItsOwnWithItsOwnParts)
{
    const auto [firstBody, firstFixing] = wallWithFixing(Vector3d(0, 0, 0));
    const auto [body, fixing] = wallWithFixing(Vector3d(0, 5000, 0));
    ASSERT_EQ(getWallNumber(body), 2);

    // Wall 2 with its fixing copied twice in one command: 3000 and 6000 to the right.
    run({"COPY", "W", "900,6700", "2300,7100", "", "0,0", "3000,0", "6000,0", ""});

    const std::vector<ObjectId> bodies = all("POLYLINE");
    ASSERT_EQ(bodies.size(), 4u);
    const std::vector<ObjectId> parts = all("INSERT");
    ASSERT_EQ(parts.size(), 4u);
    // The source and its fixing are untouched.
    EXPECT_EQ(getWallNumber(body), 2);
    EXPECT_EQ(linkOf(fixing), handleStringFromObjId(body));
    EXPECT_EQ(linkOf(firstFixing), handleStringFromObjId(firstBody));

    // Each copy: its number, its layers and the fixing that came with it.
    const struct {
        double x;
        int number;
    } expected[] = {{3000, 3}, {6000, 4}};
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const ObjectId copy = bodies[2 + k];
        const ObjectId copiedFixing = parts[2 + k];
        EXPECT_TRUE(positionOf(copiedFixing).isEqualTo(Point3d(1500 + expected[k].x, 6900, 0)));
        EXPECT_EQ(getWallNumber(copy), expected[k].number);
        EXPECT_EQ(linkOf(copiedFixing), handleStringFromObjId(copy));
        auto wall = getInstwandFromEntity(copy, true, 0);
        ASSERT_NE(wall, nullptr);
        CString fixings;
        wall->getLayerName(fixings, "S", "BEFEST", false);
        EXPECT_EQ(tvxLayerUtil::getLayername(copiedFixing), fixings);
        EXPECT_EQ(getWallNumber(copiedFixing), expected[k].number);
    }
}

TEST_F(CopiedWalls, ACopyThatCanGetNoNumberIsTakenOutWithItsParts)
{
    const auto [body, fixing] = wallWithFixing(Vector3d(0, 0, 0));
    // Walls 2 to 99 far to the right, out of the copy's window.
    for (int i = 0; i < 98; ++i)
        addWall(0, 10000.0 + 2000.0 * i);
    const std::size_t entities = modelSpaceEntityCount();
    keepShownMessages();

    run({"COPY", "W", "900,1700", "2300,2100", "", "0,0", "3000,0", ""});

    EXPECT_NE(takeShown().find("Es kann keine weitere Installationswand angelegt werden"),
              std::string::npos);
    EXPECT_EQ(modelSpaceEntityCount(), entities);
    EXPECT_EQ(all("POLYLINE").size(), 99u);
    EXPECT_EQ(all("INSERT"), std::vector<ObjectId>{fixing});
    EXPECT_EQ(getWallNumber(body), 1);
    EXPECT_EQ(linkOf(fixing), handleStringFromObjId(body));
}

TEST_F(CopiedWalls, MirroredWallIsNumberedAndACopiedPartAloneIsLeftAsItIs)
{
    const auto [body, fixing] = wallWithFixing(Vector3d(0, 0, 0));
    const CString sourceLayer = tvxLayerUtil::getLayername(fixing);

    // The fixing alone copied: it stays linked to wall 1, on its layer.
    run({"COPY", "W", "1400,1800", "1600,1950", "", "0,0", "0,-1000", ""});
    std::vector<ObjectId> parts = all("INSERT");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(linkOf(parts[1]), handleStringFromObjId(body));
    EXPECT_EQ(tvxLayerUtil::getLayername(parts[1]), sourceLayer);
    EXPECT_EQ(all("POLYLINE").size(), 1u);

    // The wall and its fixing mirrored about the line x = 0.
    run({"MIRROR", "W", "900,1700", "2300,2100", "", "0,0", "0,10", "No"});
    const std::vector<ObjectId> bodies = all("POLYLINE");
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(getWallNumber(bodies[1]), 2);
    parts = all("INSERT");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_TRUE(positionOf(parts[2]).isEqualTo(Point3d(-1500, 1900, 0)));
    EXPECT_EQ(linkOf(parts[2]), handleStringFromObjId(bodies[1]));
    EXPECT_EQ(getWallNumber(parts[2]), 2);
}

// The corner positions of a body, sorted, so that two bodies of one shape compare equal
// whatever their vertex order.
std::vector<std::tuple<double, double, double>> cornersOf(ObjectId body)
{
    tNetGeometry net;
    EXPECT_TRUE(getPNet(body, net));
    std::vector<std::tuple<double, double, double>> corners;
    for (int n = 1; n <= net.vertexCount(); ++n) {
        const Point3d& p = net.vertex(n);
        corners.emplace_back(std::round(p.x * 1e6) / 1e6, std::round(p.y * 1e6) / 1e6,
                             std::round(p.z * 1e6) / 1e6);
    }
    std::sort(corners.begin(), corners.end());
    return corners;
}

// A mirror image is an ordinary wall: it stands where the mirror put it, runs from its start to
// its end with the room on its right as any drawn wall, keeps its window, and stays in place
// when it is changed.
TEST_F(CopiedWalls, AMirroredPreWallIsAnOrdinaryWallWhereTheMirrorPutIt)
{
    vars()->set("AUTO_KOMPLETT", 0, kSaveConfig);
    CVorwand wall;
    placeTestWall(wall);
    wall.assignNewNumber();
    ASSERT_TRUE(wall.draw());
    // A window 200 wide, 300 from the start, 400 up.
    ASSERT_EQ(wall.addOpening(300, 400, 200, 300, true, 0.0, 0), 1);
    const std::size_t bodyCount = all("POLYLINE").size();

    run({"MIRROR", "W", "900,1700", "2300,2100", "", "0,0", "0,10", "No"});
    const std::vector<ObjectId> bodies = all("POLYLINE");
    ASSERT_EQ(bodies.size(), bodyCount + 1);
    const ObjectId mirrored = bodies.back();
    // The body is the mirror image of its source, corner for corner.
    std::vector<std::tuple<double, double, double>> expected;
    for (auto [x, y, z] : cornersOf(wall.bodyId))
        expected.emplace_back(-x, y, z);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(cornersOf(mirrored), expected);

    CVorwand image;
    ASSERT_TRUE(image.loadFromBody(mirrored, 0));
    EXPECT_TRUE(image.startPoint.isEqualTo(Point3d(-2200, 2000, 0)));
    EXPECT_TRUE(image.endPoint.isEqualTo(Point3d(-1000, 2000, 0)));
    EXPECT_TRUE(image.xAxis.isEqualTo(Vector3d(0, -1, 0)));
    EXPECT_TRUE(image.yAxis.isEqualTo(Vector3d(1, 0, 0)));
    EXPECT_NEAR(image.length, 1200, 1e-9);
    EXPECT_NEAR(image.depth, 200, 1e-9);
    EXPECT_NEAR(image.height1, 1150, 1e-9);
    ASSERT_EQ(image.openings.size(), 1u);
    // Seen from the new start the window begins 1200 - 300 - 200 along the wall.
    EXPECT_NEAR(image.openings[0].x, 700, 1e-9);
    EXPECT_NEAR(image.openings[0].z, 400, 1e-9);
    EXPECT_NEAR(image.openings[0].width, 200, 1e-9);
    EXPECT_NEAR(image.openings[0].height, 300, 1e-9);

    // Raised in place: the same footprint, only the top moved.
    image.height1 = image.height2 = 1400;
    ASSERT_TRUE(image.draw());
    for (auto [x, y, z] : cornersOf(image.bodyId)) {
        EXPECT_GE(x, -2200 - 1e-6);
        EXPECT_LE(x, -1000 + 1e-6);
        EXPECT_GE(y, 1800 - 1e-6);
        EXPECT_LE(y, 2000 + 1e-6);
        EXPECT_GE(z, -1e-6);
        EXPECT_LE(z, 1400 + 1e-6);
    }
}

// A mirror that erases its source leaves nothing to relink, but its image is a wall all the same.
TEST_F(CopiedWalls, AWallMirroredInPlaceOfItsSourceIsPutInOrderToo)
{
    CVorwand wall;
    placeTestWall(wall);
    wall.assignNewNumber();
    ASSERT_TRUE(wall.draw());
    run({"MIRROR", "W", "900,1700", "2300,2100", "", "0,0", "0,10", "Yes"});
    const std::vector<ObjectId> bodies = all("POLYLINE");
    ASSERT_EQ(bodies.size(), 1u);
    CVorwand image;
    ASSERT_TRUE(image.loadFromBody(bodies[0], 0));
    EXPECT_TRUE(image.startPoint.isEqualTo(Point3d(-2200, 2000, 0)));
    EXPECT_TRUE(image.yAxis.isEqualTo(Vector3d(1, 0, 0)));
    EXPECT_TRUE(image.xAxis.isEqualTo(Vector3d(0, -1, 0)));
}

TEST_F(CopiedWalls, AMirroredCornerWallHasItsLegsExchanged)
{
    // Leg b 1500 along +X, leg a 1000 along -Y from the corner at 1000,0.
    CEcke corner;
    corner.wallType = 5;
    corner.cornerPoint = Point3d(1000, 0, 0);
    corner.dirB = Vector3d(1, 0, 0);
    corner.a = 1000;
    corner.b = 1500;
    corner.c = std::hypot(1000.0, 1500.0);
    corner.height = 1200;
    ASSERT_TRUE(corner.computeGeometry(true));
    corner.assignNewNumber();
    ASSERT_TRUE(corner.draw());

    run({"MIRROR", "W", "900,-1100", "2600,100", "", "0,0", "0,10", "No"});
    const std::vector<ObjectId> bodies = all("POLYLINE");
    ASSERT_EQ(bodies.size(), 2u);
    CEcke image;
    ASSERT_TRUE(image.loadFromBody(bodies[1], 0));
    EXPECT_TRUE(image.cornerPoint.isEqualTo(Point3d(-1000, 0, 0)));
    // Leg b now runs along -Y, leg a (clockwise from it, as in any drawn corner wall) along -X.
    EXPECT_NEAR(image.b, 1000, 1e-9);
    EXPECT_NEAR(image.a, 1500, 1e-9);
    EXPECT_TRUE(image.dirB.isEqualTo(Vector3d(0, -1, 0)));
    EXPECT_TRUE(image.dirA.isEqualTo(Vector3d(-1, 0, 0)));
    EXPECT_NEAR(image.gamma, std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(image.height, 1200, 1e-9);

    // Drawn again from its sides, it keeps its place.
    ASSERT_TRUE(image.computeGeometry(true));
    ASSERT_TRUE(image.draw());
    std::vector<std::tuple<double, double, double>> expected;
    for (auto [x, y, z] : cornersOf(corner.bodyId))
        expected.emplace_back(-x, y, z);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(cornersOf(image.bodyId), expected);
}

TEST_F(CopiedWalls, PastedWallFollowsTheCopyToTheClipboard)
{
    const auto [body, fixing] = wallWithFixing(Vector3d(0, 0, 0));
    // Drawn between copy and paste: a wall of its own, which the paste leaves alone.
    run({"COPYCLIP", "W", "900,1700", "2300,2100", ""});
    const auto [other, otherFixing] = wallWithFixing(Vector3d(0, 5000, 0));
    run({"PASTECLIP", "1000,-3000"});

    const std::vector<ObjectId> bodies = all("POLYLINE");
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(getWallNumber(other), 2);
    EXPECT_EQ(linkOf(otherFixing), handleStringFromObjId(other));
    const ObjectId pasted = bodies[2];
    EXPECT_EQ(getWallNumber(pasted), 3);
    const std::vector<ObjectId> parts = all("INSERT");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(linkOf(parts[2]), handleStringFromObjId(pasted));
    EXPECT_EQ(linkOf(fixing), handleStringFromObjId(body));
}

TEST_F(CopiedWalls, LayoutChangeRegeneratesOnlyWithTheWallsQuickLayerFile)
{
    auto& commandLine = host::editor::editor().commandLine();
    commandLine.flush();
    vars()->make("FR3D_QUICKLAYER_FILE", "QL_Heizung.inf", kSaveConfig);
    onHostCommandEnded("LAYOUT_CONTROL");
    EXPECT_FALSE(commandLine.hasInput());
    vars()->set("FR3D_QUICKLAYER_FILE", kQuickLayerFile, kSaveConfig);
    onHostCommandEnded("LAYOUT_CONTROL");
    EXPECT_TRUE(commandLine.hasInput());
    commandLine.flush();
}

} // namespace
