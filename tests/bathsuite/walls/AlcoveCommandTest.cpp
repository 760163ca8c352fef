// BP_DrawAlcove: a recess of the configured size measured from the corner nearer to the pick,
// open to the front of a pre-wall and to the back of a partition wall; corner walls and unusable
// sizes are refused without a change.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/walls/AlcoveCommand.h"
#include "bathsuite/walls/CVorwand.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/editor/CommandLine.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bathsuite::walls;
using namespace bathsuite::app;
using host::db::ObjectId;

namespace {

class Alcoves : public WallTestDrawing {
protected:
    Alcoves() : WallTestDrawing("bathsuite_alcoves") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        defineBathsuiteVariables1(vars(), 0);
        keepShownMessages();
        host::editor::editor().commandStack().addCommand("TEST", "BP_DrawAlcove", "BP_DrawAlcove",
                                                         0, &drawAlcoveCommand);
        // No frame is built here; the openings of the body tell what the command did.
        setWallFrameBuilder(nullptr);
    }
    void TearDown() override
    {
        host::editor::editor().commandStack().removeGroup("TEST");
        WallTestDrawing::TearDown();
    }

    // The test wall: along world X from 1000,2000 to 2200,2000, 200 deep, 1150 high.
    ObjectId drawnWall()
    {
        CVorwand wall;
        placeTestWall(wall);
        wall.assignNewNumber();
        EXPECT_TRUE(wall.draw());
        return wall.bodyId;
    }

    // The openings of the one wall of the drawing (a body given a recess is a new mesh).
    // A building wall's plan line along the back of the test wall: the wall stands in front of
    // it.
    void addBuildingWall()
    {
        FrameworkHelpers::appendKomponente("WÄNDE", "WÄNDE", "WÄNDE", 7, 25);
        addPlanLine("WÄNDE", host::geom::Point3d(500, 2000, 0), host::geom::Point3d(3000, 2000, 0));
    }

    std::vector<CVorwand::tOpening> openingsOf(ObjectId& body)
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db().modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (host::db::ObjectPtr<host::db::PolyFaceMesh>(id).ok() && readWallType(id, true) == 0)
                body = id;
        CVorwand wall;
        EXPECT_TRUE(wall.loadFromBody(body, 0));
        return wall.openings;
    }

    void run(const std::vector<std::string>& lines)
    {
        auto& editor = host::editor::editor();
        const std::size_t from = editor.commandLine().transcript().size();
        editor.commandLine().appendScript(lines, "test");
        editor.runInput();
        m_printed.clear();
        const auto& all = editor.commandLine().transcript();
        for (std::size_t i = from; i < all.size(); ++i)
            m_printed += all[i] + "\n";
    }
    std::string m_printed;
};

TEST_F(Alcoves, TheAlcoveIsMeasuredFromTheCornerNearerToThePick)
{
    addBuildingWall();
    const struct {
        const char* name;
        const char* pick;
        double x;
    } rows[] = {
        // 600 wide, 250 from the end: from 850 to 250 before the end of the 1200 wall.
        {"near the end", "2100,1800", 350},
        {"half-way counts for the end", "1600,1800", 350},
        {"near the start", "1100,1800", 250},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ObjectId body = drawnWall();
        run({"BP_DrawAlcove", row.pick, "250"});
        const std::vector<CVorwand::tOpening> openings = openingsOf(body);
        ASSERT_EQ(openings.size(), 1u) << m_printed << takeShown();
        EXPECT_DOUBLE_EQ(openings[0].x, row.x);
        EXPECT_DOUBLE_EQ(openings[0].z, 600);
        EXPECT_DOUBLE_EQ(openings[0].width, 600);
        EXPECT_DOUBLE_EQ(openings[0].height, 300);
        // It stops 2 mm before the far face.
        EXPECT_DOUBLE_EQ(openings[0].recessDepth, 198);
        EXPECT_EQ(openings[0].kind, 0);
        ASSERT_TRUE(deleteInstwand(body));
    }
}

// Standing free, the wall is a partition wall.
TEST_F(Alcoves, APartitionWallOpensItsAlcoveToTheBack)
{
    ObjectId body = drawnWall();
    run({"BP_DrawAlcove", "1100,2000", "250"});
    const std::vector<CVorwand::tOpening> openings = openingsOf(body);
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].kind, 1);
    EXPECT_DOUBLE_EQ(openings[0].x, 250);
}

TEST_F(Alcoves, CornerWallsUnusableSizesAndCancelledInputChangeNothing)
{
    // A corner wall's body has no pre-wall geometry to hold a recess.
    auto corner = addWall(5, 5000);
    takeShown();
    run({"BP_DrawAlcove", "5500,0", "100"});
    EXPECT_NE(takeShown().find("Gewähltes Element ist keine Vorwand!"), std::string::npos);

    ObjectId body = drawnWall();
    for (const char* key : {kAlcoveWidthKey, kAlcoveHeightKey, kAlcoveSillKey}) {
        for (double value : {0.0, -300.0}) {
            SCOPED_TRACE(std::string(key) + " " + std::to_string(value));
            const double kept = vars()->getDouble(key, kSaveAnyLevel);
            vars()->set(key, value, kSaveAnyLevel);
            takeShown();
            run({"BP_DrawAlcove", "2100,2000", "250"});
            EXPECT_NE(takeShown().find("größer als 0"), std::string::npos);
            EXPECT_TRUE(openingsOf(body).empty());
            vars()->set(key, kept, kSaveAnyLevel);
        }
    }
    run({"BP_DrawAlcove", "2100,2000", ""});
    EXPECT_TRUE(openingsOf(body).empty());
}

} // namespace
