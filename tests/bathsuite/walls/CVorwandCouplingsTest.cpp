// Couplings of pre-walls: which wall meets which end, the kind of the joint with its mitre, the
// rail system's rules, and the loaded neighbours kept alive by the wall that found them.
#include "tests/TestAngles.h"
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/walls/CVorwand.h"

#include "platform/cadkitdb/DbUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace bathsuite::walls;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

class PreWallCouplings : public WallTestDrawing {
protected:
    PreWallCouplings() : WallTestDrawing("bathsuite_prewall_couplings") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        keepShownMessages();
    }

    struct Shape {
        Point3d start;
        double directionDeg = 0.0; // of the back line, from world X
        double length = 1200.0;
        double depth = 200.0;
        double startExtension = 0.0;
        double endExtension = 0.0;
        double height1 = 1150.0;
        double height2 = 1150.0;
    };

    // Draws a type 0 wall of the shape (its room to the right of the back line) and gives its
    // body.
    ObjectId drawWall(const Shape& shape)
    {
        CVorwand wall;
        placeTestWall(wall);
        const double a = shape.directionDeg * kDeg;
        wall.yAxis = Vector3d(std::cos(a), std::sin(a), 0);
        wall.xAxis = wall.yAxis.crossProduct(Vector3d(0, 0, 1));
        wall.startPoint = shape.start;
        wall.endPoint = shape.start + wall.yAxis * shape.length;
        wall.length = shape.length;
        wall.depth = shape.depth;
        wall.startExtension = shape.startExtension;
        wall.endExtension = shape.endExtension;
        wall.height1 = shape.height1;
        wall.height2 = shape.height2;
        wall.assignNewNumber();
        EXPECT_TRUE(wall.draw());
        m_added.push_back(wall.bodyId);
        return wall.bodyId;
    }

    void eraseAdded()
    {
        for (const ObjectId id : std::exchange(m_added, {}))
            ElementLoeschen(id);
    }

    std::vector<ObjectId> m_added;
};

TEST_F(PreWallCouplings, EndToEndJointsGiveKindAndMitre)
{
    // Wall A along world X from (1000, 2000) to (2200, 2000), room towards -Y. B starts at A's
    // end. Turning right (into the room) by 90 degrees both fronts stop at the inner corner
    // (2000, 1800): each front is 200 shorter. Turning left by 90 degrees the fronts meet at the
    // outer corner (2400, 1800): 200 longer. At 45 degrees to the right each front loses
    // 200 * tan(22.5 degrees).
    const double half45 = 200.0 * std::tan(22.5 * kDeg);
    const struct {
        const char* name;
        double turnDeg; // B's direction from world X
        double mitre;   // the extension both walls share
        int kind;
    } rows[] = {
        {"in line", 0.0, 0.0, 3},
        {"inner corner of 90 degrees", -90.0, -200.0, 5},
        {"outer corner of 90 degrees", 90.0, 200.0, 4},
        {"inner corner of 135 degrees", -45.0, -half45, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        eraseAdded();
        const ObjectId bodyA =
            drawWall({.start = Point3d(1000, 2000, 0), .endExtension = row.mitre});
        const ObjectId bodyB = drawWall({.start = Point3d(2200, 2000, 0),
                                         .directionDeg = row.turnDeg,
                                         .length = 1000.0,
                                         .startExtension = row.mitre});
        CVorwand a;
        ASSERT_TRUE(a.loadFromBody(bodyA, 0));
        ASSERT_TRUE(a.updateCouplings(nullptr, 0));
        ASSERT_NE(a.endNeighbour, nullptr);
        EXPECT_EQ(a.endNeighbour->bodyId, bodyB);
        EXPECT_EQ(a.startNeighbour, nullptr);
        EXPECT_EQ(a.endCondition, 2);
        EXPECT_EQ(a.endCouplingKind, row.kind);
        EXPECT_NEAR(a.endExtension, row.mitre, 1e-6);
        EXPECT_NEAR(a.endNeighbour->startExtension, row.mitre, 1e-6);
        EXPECT_NEAR(a.endAngle, std::atan2(row.mitre, 200.0), 1e-9);
        // B knows A at its start, and A keeps B alive.
        EXPECT_EQ(a.endNeighbour->startNeighbour, &a);
        ASSERT_EQ(a.couplingCandidates.size(), 1u);
        EXPECT_EQ(a.couplingCandidates.front().get(), a.endNeighbour);
    }
}

TEST_F(PreWallCouplings, WallsStandingAgainstTheFrontAreListedOnBothSides)
{
    // A along X from (1000, 2000), front at y = 1800. The others stand with their start faces on
    // A's front, running away from A towards -Y (their faces reach 200 towards -X): B and C in
    // the middle, D with its face ending at A's front end.
    const ObjectId bodyA = drawWall({.start = Point3d(1000, 2000, 0)});
    drawWall({.start = Point3d(1600, 1800, 0), .directionDeg = -90.0, .length = 800.0});
    drawWall({.start = Point3d(1300, 1800, 0), .directionDeg = -90.0, .length = 800.0});
    const ObjectId bodyD =
        drawWall({.start = Point3d(2200, 1800, 0), .directionDeg = -90.0, .length = 800.0});
    CVorwand a;
    ASSERT_TRUE(a.loadFromBody(bodyA, 0));
    ASSERT_TRUE(a.updateCouplings(nullptr, 0));
    ASSERT_EQ(a.frontWalls.size(), 2u);
    // Sorted along A: the one at x 1300 first.
    EXPECT_NEAR(a.frontWalls[0]->startPoint.x, 1300.0, 1e-6);
    EXPECT_NEAR(a.frontWalls[1]->startPoint.x, 1600.0, 1e-6);
    for (const CVorwand* w : a.frontWalls)
        EXPECT_EQ(w->startNeighbour, &a);
    ASSERT_NE(a.frontWallAtEnd, nullptr);
    EXPECT_EQ(a.frontWallAtEnd->bodyId, bodyD);
    EXPECT_EQ(a.frontWallAtStart, nullptr);
    EXPECT_EQ(a.startNeighbour, nullptr);
    EXPECT_EQ(a.endNeighbour, nullptr);
    EXPECT_EQ(a.couplingCandidates.size(), 3u);

    // A second search finds the same walls and lists none of them twice.
    ASSERT_TRUE(a.updateCouplings(nullptr, 0));
    EXPECT_EQ(a.frontWalls.size(), 2u);
    EXPECT_EQ(a.couplingCandidates.size(), 3u);
}

TEST_F(PreWallCouplings, RailRulesRefuseWhatTheFrameCannotBuild)
{
    // A and B in line; the frame construction (mode 3) checks, the dialog (mode 0) does not.
    const struct {
        const char* name;
        double depthA, depthB;
        double height2A; // a sloping top along A
        int mode;
        bool coupled;
        const char* message;
        int depthCompare;
    } rows[] = {
        {"depths 150 and 200", 150, 200, 1150, 3, false,
         "Der Tiefenunterschied der gekoppelten Vorwände muss mindestens 53mm betragen!", 0},
        {"depths 200 and 260", 200, 260, 1150, 3, true, nullptr, 1},
        {"B shallower", 260, 200, 1150, 3, true, nullptr, -1},
        {"sloping top, frame", 200, 200, 1800, 3, false,
         "Kopplungen in Verbindung mit Dachschrägen sind nicht möglich.", 0},
        {"sloping top, dialog", 200, 200, 1800, 0, true, nullptr, -2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        eraseAdded();
        const ObjectId bodyA = drawWall({.start = Point3d(1000, 2000, 0),
                                         .depth = row.depthA,
                                         .height1 = 2000.0,
                                         .height2 = row.height2A == 1150 ? 2000.0 : row.height2A});
        drawWall({.start = Point3d(2200, 2000, 0),
                  .depth = row.depthB,
                  .height1 = 2000.0,
                  .height2 = 2000.0});
        CVorwand a;
        ASSERT_TRUE(a.loadFromBody(bodyA, 0));
        takeShown();
        EXPECT_EQ(a.updateCouplings(nullptr, row.mode), row.coupled);
        const std::string shown = takeShown();
        if (row.message != nullptr) {
            EXPECT_NE(shown.find(row.message), std::string::npos) << shown;
        }
        if (row.coupled) {
            ASSERT_NE(a.endNeighbour, nullptr);
            EXPECT_EQ(a.endCompare[0], row.depthCompare);
        }
    }
}

TEST_F(PreWallCouplings, HigherWallAgainstTheFrontIsRefusedByTheFrame)
{
    const ObjectId bodyA = drawWall({.start = Point3d(1000, 2000, 0)});
    drawWall({.start = Point3d(1600, 1800, 0),
              .directionDeg = -90.0,
              .length = 800.0,
              .height1 = 1500.0,
              .height2 = 1500.0});
    CVorwand a;
    ASSERT_TRUE(a.loadFromBody(bodyA, 0));
    EXPECT_FALSE(a.updateCouplings(nullptr, 3));
    EXPECT_NE(
        takeShown().find("Die Wand darf nicht niedriger als die vorne anschließenden Wände sein"),
        std::string::npos);
}

TEST_F(PreWallCouplings, KnownPartnerAndFormFourNeedNoSearch)
{
    const ObjectId bodyA = drawWall({.start = Point3d(1000, 2000, 0)});
    drawWall({.start = Point3d(2200, 2000, 0)});
    CVorwand a;
    ASSERT_TRUE(a.loadFromBody(bodyA, 0));
    CVorwand partner;
    a.endNeighbour = &partner;
    EXPECT_TRUE(a.updateCouplings(&partner, 3));
    EXPECT_TRUE(a.couplingCandidates.empty());
    a.endNeighbour = nullptr;
    a.wallType = 4;
    EXPECT_TRUE(a.updateCouplings(nullptr, 3));
    EXPECT_EQ(a.endNeighbour, nullptr);
}

TEST_F(PreWallCouplings, EndAgainstACornerWallIsNotCoupled)
{
    // The corner wall's body: a box from x 0 to 1000, y 0 to 150; its connecting face (vertices
    // 2 to 3) lies at x 1000. A runs towards -X from (2200, 0) and ends on that face.
    const auto corner = addWall(5);
    const ObjectId bodyA =
        drawWall({.start = Point3d(2200, 0, 0), .directionDeg = 180.0, .depth = 150.0});
    CVorwand a;
    ASSERT_TRUE(a.loadFromBody(bodyA, 0));
    ASSERT_NE(a.endCondition, 3);
    ASSERT_TRUE(a.updateCouplings(nullptr, 3));
    EXPECT_EQ(a.endCondition, 3);
    EXPECT_EQ(a.endNeighbour, nullptr);
    EXPECT_EQ(a.startNeighbour, nullptr);
    EXPECT_TRUE(a.couplingCandidates.empty());
}

TEST_F(PreWallCouplings, RebuildWithCouplingsFindsTheCoupledWalls)
{
    // A and B in line, C apart: AUTO_KOMPLETT 2 rebuilds A and then B, found by the search.
    const ObjectId bodyA = drawWall({.start = Point3d(1000, 2000, 0)});
    const ObjectId bodyB = drawWall({.start = Point3d(2200, 2000, 0)});
    drawWall({.start = Point3d(1000, 5000, 0)});
    std::vector<ObjectId> built;
    setWallFrameBuilder([&](ObjectId body) -> std::optional<double> {
        built.push_back(body);
        return 10.0;
    });
    CVorwand a;
    ASSERT_TRUE(a.loadFromBody(bodyA, 0));
    a.rebuildAndCheckWeight(2);
    setWallFrameBuilder(nullptr);
    EXPECT_EQ(built, (std::vector<ObjectId>{bodyA, bodyB}));
}

} // namespace
