// The commands on the profile blocks of a frame: a profile lengthened up to another or to a given
// length, distances measured, and profiles, angle connectors and parallel connectors drawn by
// hand, each linked to the wall of the profile picked.
#include "tests/bathsuite/construction/ConstructionTestDrawing.h"

#include "bathsuite/construction/CIwKonsGeo.h"
#include "bathsuite/construction/ProfileCommands.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"
#include "platform/host/editor/CommandLine.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace bathsuite::construction;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

class ProfileCommands : public ConstructionTestDrawing {
protected:
    ProfileCommands() : ConstructionTestDrawing("bathsuite_profile_commands") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ConstructionTestDrawing::SetUp());
        keepShownMessages();
        auto& stack = host::editor::editor().commandStack();
        stack.addCommand("TEST", "BP_ChangeProfileLength", "BP_ChangeProfileLength", 0,
                         &changeProfileLengthCommand);
        stack.addCommand("TEST", "BP_MeasureDistance", "BP_MeasureDistance", 0,
                         &measureDistanceCommand);
        stack.addCommand("TEST", "BP_DrawProfile", "BP_DrawProfile", 0, &drawProfileCommand);
        stack.addCommand("TEST", "BP_DrawConnector", "BP_DrawConnector", 0, &drawConnectorCommand);
        stack.addCommand("TEST", "BP_DrawDoubleConnector", "BP_DrawDoubleConnector", 0,
                         &drawDoubleConnectorCommand);
    }
    void TearDown() override
    {
        host::editor::editor().commandStack().removeGroup("TEST");
        ConstructionTestDrawing::TearDown();
    }

    // A profile block lying flat (its z axis up): its axis runs 20 above the points.
    ObjectId profile(const Point3d& start, const Point3d& end, const RESBUFCLASS* link = nullptr)
    {
        CIwKonsProfil element(0, start, end, Vector3d::kZAxis);
        ObjectId id;
        element.insert(id, link);
        EXPECT_FALSE(id.isNull());
        return id;
    }

    std::string run(const std::vector<std::string>& lines)
    {
        auto& editor = host::editor::editor();
        const std::size_t from = editor.commandLine().transcript().size();
        editor.commandLine().appendScript(lines, "test");
        editor.runInput();
        std::string printed;
        const auto& all = editor.commandLine().transcript();
        for (std::size_t i = from; i < all.size(); ++i)
            printed += all[i] + "\n";
        return printed;
    }

    struct State {
        Point3d position;
        double length;
    };
    State stateOf(ObjectId id)
    {
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        return {ref->position(), ref->scaleFactors().sx};
    }

    // The references of an element block, drawn in full or simply ("_" ahead).
    std::vector<Reference> elementsOf(const std::string& block)
    {
        std::vector<Reference> found = referencesOf(block);
        for (const Reference& r : referencesOf("_" + block))
            found.push_back(r);
        return found;
    }

    std::string linkOf(ObjectId id)
    {
        RESBUFCLASS data;
        if (!XData::GetXData(id, bathsuite::app::kAppIwEinricht, data))
            return {};
        for (const auto& item : data.Items())
            if (item.code == 1005)
                return std::get<std::string>(item.value);
        return {};
    }
};

TEST(ProfileNumbers, LengthsShowWithoutTrailingZeros)
{
    const struct {
        double value;
        const char* shown;
    } rows[] = {{1250.5, "1250.5"}, {1200, "1200"}, {0.25, "0.25"}, {-3, "-3"}, {0, "0"}};
    for (const auto& row : rows)
        EXPECT_EQ(formatNumber(row.value), row.shown) << row.value;
}

TEST_F(ProfileCommands, AProfileStopsAtTheNearFaceOfTheSecondWithWholeMillimetres)
{
    // Along X from 1000 to 2000; the second profile runs along Y at x 3000 (its axis at x 3000),
    // the third along Y at x 0.
    const ObjectId first = profile(Point3d(1000, 1000, 0), Point3d(2000, 1000, 0));
    profile(Point3d(3000, 500, 0), Point3d(3000, 1500, 0));
    run({"BP_ChangeProfileLength", "1950,1000", "3000,1200"});
    // The end picked moves to 20 before the second axis; the start stays.
    EXPECT_TRUE(stateOf(first).position.isEqualTo(Point3d(1000, 1000, 0)));
    EXPECT_DOUBLE_EQ(stateOf(first).length, 1980);

    // Picked near its start, the start moves to the third profile and the end stays at 2980.
    profile(Point3d(0, 500, 0), Point3d(0, 1500, 0));
    run({"BP_ChangeProfileLength", "1050,1000", "0,1200"});
    EXPECT_TRUE(stateOf(first).position.isEqualTo(Point3d(20, 1000, 0)));
    EXPECT_DOUBLE_EQ(stateOf(first).length, 2960);
}

TEST_F(ProfileCommands, AnUnreachableOrParallelTargetLeavesTheProfileAsItWas)
{
    const ObjectId first = profile(Point3d(1000, 1000, 0), Point3d(2000, 1000, 0));
    profile(Point3d(0, 500, 0), Point3d(0, 1500, 0));
    profile(Point3d(1000, 1500, 0), Point3d(2000, 1500, 0));
    // The end near the pick would have to run away from the profile behind the fixed start: the
    // measuring never settles, and the command gives up rather than loop.
    std::string printed = run({"BP_ChangeProfileLength", "1950,1000", "0,1200"});
    EXPECT_NE(printed.find("nicht bis zum zweiten Profil"), std::string::npos) << printed;
    EXPECT_TRUE(stateOf(first).position.isEqualTo(Point3d(1000, 1000, 0)));
    EXPECT_DOUBLE_EQ(stateOf(first).length, 1000);

    printed = run({"BP_ChangeProfileLength", "1950,1000", "1500,1500"});
    EXPECT_NE(printed.find("Profile sind parallel."), std::string::npos) << printed;
    EXPECT_DOUBLE_EQ(stateOf(first).length, 1000);
}

TEST_F(ProfileCommands, APointGivesTheLengthExactlyAndTooSmallChangesAreRefused)
{
    const ObjectId first = profile(Point3d(1000, 1000, 0), Point3d(2200, 1000, 0));
    // Picked near its end: the system starts at the fixed start and runs along the profile.
    std::string printed = run({"BP_ChangeProfileLength", "2150,1000", "Punkt", "1250.5,0"});
    EXPECT_NE(printed.find("neue Profillänge angeben (1200)"), std::string::npos) << printed;
    EXPECT_TRUE(stateOf(first).position.isEqualTo(Point3d(1000, 1000, 0)));
    EXPECT_DOUBLE_EQ(stateOf(first).length, 1250.5);

    // Picked near its start: the end stays at 2250.5.
    run({"BP_ChangeProfileLength", "1050,1000", "Punkt", "1000,0"});
    EXPECT_TRUE(stateOf(first).position.isEqualTo(Point3d(1250.5, 1000, 0)));
    EXPECT_DOUBLE_EQ(stateOf(first).length, 1000);

    // Under 40 mm, or less than 1 mm of change: nothing happens.
    for (const char* point : {"30,0", "1000.5,0"}) {
        run({"BP_ChangeProfileLength", "1300,1000", "Punkt", point});
        EXPECT_DOUBLE_EQ(stateOf(first).length, 1000) << point;
    }
}

TEST_F(ProfileCommands, DistancesBetweenParallelProfilesAndBetweenOtherBlocks)
{
    profile(Point3d(1000, 1000, 0), Point3d(2000, 1000, 0));
    profile(Point3d(1200, 1100, 0), Point3d(1800, 1100, 0));
    profile(Point3d(3000, 500, 0), Point3d(3000, 1500, 0));
    std::string printed = run({"BP_MeasureDistance", "1500,1000", "1500,1100"});
    EXPECT_NE(printed.find("Abstand (MM) zwischen den Profilen: 100\n"), std::string::npos)
        << printed;
    printed = run({"BP_MeasureDistance", "1500,1000", "3000,1200"});
    EXPECT_NE(printed.find("Profile sind nicht parallel."), std::string::npos) << printed;

    // A block that is no profile: the distance of the insertion points.
    host::db::ObjectId block;
    {
        host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                          host::db::OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("Marke"));
    }
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> record(block, host::db::OpenMode::ForWrite);
        ASSERT_TRUE(record
                        ->appendEntity(
                            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)))
                        .ok());
    }
    db().appendToModelSpace(
        std::make_unique<host::db::BlockReference>(Point3d(1300, 1400, 0), block));
    printed = run({"BP_MeasureDistance", "1500,1000", "1305,1400"});
    EXPECT_NE(printed.find("Abstand zwischen den Einfügepunkten der Blöcke: 500\n"),
              std::string::npos)
        << printed;
}

TEST_F(ProfileCommands, AProfileDrawnByHandStartsAtTheClearDistanceAndRunsSquare)
{
    bathsuite::walls::CVorwand wall;
    ASSERT_NO_FATAL_FAILURE(drawWall(wall));
    const ObjectId picked =
        profile(Point3d(1000, 1000, 0), Point3d(2000, 1000, 0), &wall.partsXData);
    const std::size_t before = references().size();
    // 300 from the end near the pick; then a point across the profile, favouring the y of the
    // plane across it (world +Y).
    run({"BP_DrawProfile", "1100,1000", "300,0", "40,-500"});
    const std::vector<Reference> after = references();
    ASSERT_EQ(after.size(), before + 1);
    const Reference& made = after.back();
    EXPECT_TRUE(made.block == "Profil" || made.block == "_Profil") << made.block;
    EXPECT_TRUE(made.position.isEqualTo(Point3d(1300, 1020, 20)))
        << made.position.x << "," << made.position.y << "," << made.position.z;
    EXPECT_DOUBLE_EQ(made.scale.sx, 480);
    EXPECT_EQ(linkOf(made.id), linkOf(picked));
    EXPECT_FALSE(linkOf(made.id).empty());
}

TEST_F(ProfileCommands, ConnectorsJoinProfilesAtRightAnglesAnd45Degrees)
{
    bathsuite::walls::CVorwand wall;
    ASSERT_NO_FATAL_FAILURE(drawWall(wall));
    profile(Point3d(1000, 1000, 0), Point3d(2000, 1000, 0), &wall.partsXData);
    profile(Point3d(1500, 1000, 0), Point3d(1500, 2000, 0), &wall.partsXData);
    run({"BP_DrawConnector", "1200,1000", "1500,1300"});
    std::vector<Reference> made = elementsOf("Verbinder");
    ASSERT_EQ(made.size(), 1u);
    // In the corner between the picks, 20 from each axis.
    EXPECT_TRUE(made[0].position.isEqualTo(Point3d(1480, 1020, 20)));

    // Along the diagonal from 1000,1000: 45 degrees with the first profile.
    profile(Point3d(1000, 1000, 0), Point3d(1600, 1600, 0), &wall.partsXData);
    run({"BP_DrawConnector", "1800,1000", "1300,1300"});
    made = elementsOf("Verbinder45");
    ASSERT_EQ(made.size(), 1u);
    // Where the two axes, each moved 20 towards the other's pick, cross.
    EXPECT_TRUE(made[0].position.isEqualTo(Point3d(1020 + 20 * std::sqrt(2.0), 1020, 20)))
        << made[0].position.x << "," << made[0].position.y;

    // Profiles of two walls, and parallel profiles, get nothing.
    const std::size_t before = references().size();
    profile(Point3d(1000, 3000, 0), Point3d(2000, 3000, 0));
    run({"BP_DrawConnector", "1200,1000", "1200,3000"});
    profile(Point3d(1000, 1100, 0), Point3d(2000, 1100, 0), &wall.partsXData);
    run({"BP_DrawConnector", "1200,1000", "1200,1100"});
    EXPECT_EQ(references().size(), before + 2);
}

TEST_F(ProfileCommands, ParallelProfilesAreClampedUpTo145MillimetresApart)
{
    bathsuite::walls::CVorwand wall;
    ASSERT_NO_FATAL_FAILURE(drawWall(wall));
    profile(Point3d(1000, 1000, 0), Point3d(2000, 1000, 0), &wall.partsXData);
    profile(Point3d(1000, 1100, 0), Point3d(2000, 1100, 0), &wall.partsXData);
    profile(Point3d(1000, 850, 0), Point3d(2000, 850, 0), &wall.partsXData);
    // Enter: at the near end. The second pick is given in the plane across the first profile at
    // that end (x up, y towards -Y, z along the profile): world 1050,1100.
    run({"BP_DrawDoubleConnector", "1200,1000", "", "0,-100,50"});
    std::vector<Reference> made = referencesOf("Parallelverbinder_140_50");
    ASSERT_EQ(made.size(), 1u);
    // Midway between the axes, 20 towards the viewer.
    EXPECT_TRUE(made[0].position.isEqualTo(Point3d(1000, 1050, 40)));

    // 150 apart: said, nothing drawn.
    takeShown();
    run({"BP_DrawDoubleConnector", "1200,1000", "", "0,150,50"});
    EXPECT_NE(takeShown().find("maximal 145 mm"), std::string::npos);
    EXPECT_EQ(referencesOf("Parallelverbinder_190_75").size(), 0u);
}

} // namespace
