// Cutting a pre-wall with BP_CutWall: across its length and across its height, the parts beyond
// the cut handed to the new wall, the openings staying where they were in the drawing, and the
// cuts and walls that are refused.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/walls/CVorwand.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace bathsuite::walls;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

class PreWallCutting : public WallTestDrawing {
protected:
    PreWallCutting() : WallTestDrawing("bathsuite_prewall_cutting") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        keepShownMessages();
        host::editor::editor().commandStack().addCommand("TEST", "BP_CutWall", "BP_CutWall", 0,
                                                         &cutWallCommand);
        setWallFrameBuilder([this](ObjectId body) -> std::optional<double> {
            m_built.push_back(body);
            return 100.0;
        });
    }
    void TearDown() override
    {
        setWallFrameBuilder(nullptr);
        host::editor::editor().commandStack().removeGroup("TEST");
        WallTestDrawing::TearDown();
    }

    // The test wall (1200 long, 1150 high from 1000,2000 along X) with one opening, drawn.
    ObjectId drawnWall(const CVorwand::tOpening& opening)
    {
        CVorwand wall;
        placeTestWall(wall);
        wall.prefabricated = 1;
        wall.assignNewNumber();
        wall.openings.push_back(opening);
        EXPECT_TRUE(wall.draw());
        EXPECT_EQ(wall.openings.size(), 1u);
        return wall.bodyId;
    }

    // A fixing of the wall at the point.
    ObjectId fixingAt(ObjectId body, const Point3d& at)
    {
        auto wall = getInstwandFromEntity(body, true, 0);
        const ObjectId id = addPart(*wall, "S", "BEFEST");
        host::db::ObjectPtr<host::db::BlockReference> part(id, host::db::OpenMode::ForWrite);
        part->setPosition(at);
        return id;
    }

    void run(const std::vector<std::string>& lines)
    {
        host::editor::editor().commandLine().appendScript(lines, "test");
        host::editor::editor().runInput();
    }

    // The walls of the drawing by number.
    std::vector<std::unique_ptr<CVorwand>> walls()
    {
        std::vector<std::unique_ptr<CVorwand>> out;
        for (ObjectId id : modelSpace()) {
            host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id);
            if (!mesh.ok())
                continue;
            mesh.close();
            auto wall = getInstwandFromEntity(id, true, 0);
            if (wall && wall->asVorwand() && wall->wallType <= 2)
                out.emplace_back(static_cast<CVorwand*>(wall.release()));
        }
        std::sort(out.begin(), out.end(),
                  [](const auto& a, const auto& b) { return a->wallNumber < b->wallNumber; });
        return out;
    }

    std::vector<ObjectId> modelSpace()
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db().modelSpaceId());
        return space->entityIds();
    }

    // The opening's corner nearest the floor and the start, in world coordinates.
    static Point3d openingCorner(const CVorwand& wall, std::size_t index)
    {
        const CVorwand::tOpening& o = wall.openings.at(index);
        return Point3d(0.0, o.x, o.z).transformedBy(wall.toWorld);
    }

    static std::string transcript()
    {
        std::string all;
        for (const std::string& line : host::editor::editor().commandLine().transcript())
            all += line + "\n";
        return all;
    }

    static CString linkOf(ObjectId part)
    {
        CString handle;
        int mark = 0;
        partRecordOf(part, handle, mark);
        return handle;
    }

    std::vector<ObjectId> m_built;
};

TEST_F(PreWallCutting, VerticalCutKeepsTheStartAndHandsOverWhatLiesBeyond)
{
    // The opening 700 to 950 along the wall, 300 to 600 high.
    const ObjectId body = drawnWall({700, 300, 250, 300, 0.0, 0, 0});
    const ObjectId near = fixingAt(body, Point3d(1100, 1900, 0));
    const ObjectId far = fixingAt(body, Point3d(1900, 1900, 0));

    // 400 along the wall at a height of 100: a cut across the length.
    run({"BP_CutWall", "1200,2000", "1400,2000,100"});

    auto pieces = walls();
    ASSERT_EQ(pieces.size(), 2u) << takeShown();
    const CVorwand& first = *pieces[0];
    const CVorwand& second = *pieces[1];
    EXPECT_EQ(first.wallNumber, 1);
    EXPECT_EQ(second.wallNumber, 2);
    EXPECT_NEAR(first.length, 400.0, 1e-6);
    EXPECT_TRUE(first.startPoint.isEqualTo(Point3d(1000, 2000, 0)));
    EXPECT_NEAR(second.length, 800.0, 1e-6);
    EXPECT_TRUE(second.startPoint.isEqualTo(Point3d(1400, 2000, 0)));
    EXPECT_NEAR(second.height1, 1150.0, 1e-6);
    EXPECT_EQ(second.prefabricated, 1);

    // The opening belongs to the second piece and stays at 1700 in the drawing.
    EXPECT_TRUE(first.openings.empty());
    ASSERT_EQ(second.openings.size(), 1u);
    EXPECT_NEAR(second.openings[0].x, 300.0, 1e-6);
    EXPECT_TRUE(openingCorner(second, 0).isEqualTo(Point3d(1000 + 700, 2000, 300)));

    EXPECT_EQ(linkOf(near), handleStringFromObjId(first.bodyId));
    EXPECT_EQ(linkOf(far), handleStringFromObjId(second.bodyId));
    CString fixings;
    pieces[1]->getLayerName(fixings, "S", "BEFEST", false);
    EXPECT_EQ(tvxLayerUtil::getLayername(far), fixings);
    // Both frames were rebuilt, the first wall's first.
    ASSERT_GE(m_built.size(), 2u);
    EXPECT_EQ(m_built.front(), first.bodyId);
    EXPECT_NE(std::find(m_built.begin(), m_built.end(), second.bodyId), m_built.end());
}

TEST_F(PreWallCutting, HorizontalCutGivesALevelLowerPieceAndAnUpperOneOnIt)
{
    // The opening 300 to 700 along the wall, 650 to 900 high: above the cut.
    const ObjectId body = drawnWall({300, 650, 400, 250, 0.0, 0, 0});
    const ObjectId low = fixingAt(body, Point3d(1500, 1900, 200));
    const ObjectId high = fixingAt(body, Point3d(1500, 1900, 800));

    // 100 along the wall at a height of 400: a cut across the height.
    run({"BP_CutWall", "1200,2000", "1100,2000,400"});

    auto pieces = walls();
    ASSERT_EQ(pieces.size(), 2u) << takeShown();
    const CVorwand& lower = *pieces[0];
    const CVorwand& upper = *pieces[1];
    EXPECT_NEAR(lower.height1, 400.0, 1e-6);
    EXPECT_NEAR(lower.height2, 400.0, 1e-6);
    EXPECT_NEAR(lower.length, 1200.0, 1e-6);
    EXPECT_TRUE(upper.startPoint.isEqualTo(Point3d(1000, 2000, 400)));
    EXPECT_NEAR(upper.height1, 750.0, 1e-6);
    EXPECT_NEAR(upper.height2, 750.0, 1e-6);

    EXPECT_TRUE(lower.openings.empty());
    ASSERT_EQ(upper.openings.size(), 1u);
    EXPECT_NEAR(upper.openings[0].z, 250.0, 1e-6);
    EXPECT_TRUE(openingCorner(upper, 0).isEqualTo(Point3d(1300, 2000, 650)));

    EXPECT_EQ(linkOf(low), handleStringFromObjId(lower.bodyId));
    EXPECT_EQ(linkOf(high), handleStringFromObjId(upper.bodyId));
}

TEST_F(PreWallCutting, TooSmallCutsAndWallsThatCannotBeCutAreAskedAgain)
{
    drawnWall({700, 300, 250, 300, 0.0, 0, 0});
    // Type 3 (a sloped top) cannot be cut.
    addWall(3, 5000.0);

    run({"BP_CutWall", "5500,0", "1200,2000", "1008,2000,5", "2195,2000,5", ""});
    const std::string shown = takeShown() + transcript();
    EXPECT_NE(shown.find("Sie haben keine teilbare Installationswand gewählt."), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Die Teilung ist zu klein."), std::string::npos) << shown;
    EXPECT_NE(shown.find("Gesamtlänge/höhe der Installationswand: 1200/1150"), std::string::npos)
        << shown;
    // Both cut points too close to an end, then Enter: nothing was cut.
    auto pieces = walls();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(pieces[0]->length, 1200.0, 1e-6);
    EXPECT_TRUE(m_built.empty());
}

} // namespace
