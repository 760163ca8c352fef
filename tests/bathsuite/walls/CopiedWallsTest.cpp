// Walls copied and mirrored with the host's commands: every copy a wall of its own with a new
// number, its parts linked to it and on its layers; a copied part alone stays as it is; the
// regeneration after a layout change.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/walls/CopiedWalls.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace bathsuite::walls;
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
