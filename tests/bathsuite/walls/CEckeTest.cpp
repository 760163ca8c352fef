// The corner wall: its rules, its triangle from the sides and from the body, what its sides rest
// against, the open sides solved and the placement from picks on the command line.
#include "tests/TestAngles.h"
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/walls/CEcke.h"

#include "platform/basekit/CTranslationManager.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Line.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace bathsuite::walls;
using namespace bathsuite::app;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Marks a side to be worked out from the other values. A side of -1 is instead asked for on the
// command line, as the form 5 test with a = -1 shows. Lengths are positive, so neither mark can be
// mistaken for one.
constexpr double kAuto = -4.0;

double toRadians(double degrees)
{
    return degrees * kPi / 180.0;
}

void expectCornerPoint(const Point3d& p, double x, double y, double z = 0.0)
{
    EXPECT_NEAR(p.x, x, 1e-6);
    EXPECT_NEAR(p.y, y, 1e-6);
    EXPECT_NEAR(p.z, z, 1e-6);
}

// Offers the corner wall tests three tools: addLine puts building or light walls into the drawing,
// place answers the prompts of the interactive placement, and rightCorner makes a finished
// triangle without any prompt. Shown messages are kept and read with takeShown, prompts are
// collected in m_prompts.
class CornerWall : public WallTestDrawing {
protected:
    CornerWall() : WallTestDrawing("bathsuite_corner_wall") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        // Both kinds of wall are made known, since connectNeighbours has to tell them apart: it
        // records 1 for a building wall and 3 for a light wall.
        for (const char* component : {"WÄNDE", "LWÄNDE"})
            FrameworkHelpers::appendKomponente(component, component, component, 7, 25);
        keepShownMessages();
    }

    // A line on the layer of the component (building walls "WÄNDE", light walls "LWÄNDE").
    void addLine(const char* component, Point3d from, Point3d to)
    {
        // This corner wall is never drawn; it serves only to form the layer name for the
        // component.
        CEcke layerSource;
        layerSource.wallNumber = 99;
        CString layer;
        layerSource.getLayerName(layer, "A", component, true);
        // The line passes into the drawing's ownership, so the layer is set through the returned
        // id and not through the line itself.
        const ObjectId id = *db().appendToModelSpace(std::make_unique<host::db::Line>(from, to));
        EXPECT_TRUE(tvxLayerUtil::setLayername(id, layer));
    }

    // Places the wall with the typed answers, one per line; the prompts shown meanwhile.
    bool place(CEcke& wall, const std::string& input)
    {
        // The lambda runs while the typed answers are available, and its result is passed on:
        // false means that the placement was refused.
        return withTypedInput(input, m_prompts, [&] { return wall.placeInteractively(); });
    }

    // A right-angled corner wall a = b = 1000 with its corner at the origin, b along +X.
    static void rightCorner(CEcke& wall, double height = 2000.0)
    {
        // The three sides have to fit together before computeGeometry runs. Here c is the square
        // root of 2 times 1000, which makes the angle at the corner 90 degrees although gamma is
        // never set.
        wall.wallType = 5;
        wall.cornerPoint = Point3d(0, 0, 0);
        wall.dirB = Vector3d(1, 0, 0);
        wall.a = wall.b = 1000.0;
        wall.c = std::sqrt(2.0) * 1000.0;
        wall.height = height;
        // A fatal check in a helper only leaves the helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(wall.computeGeometry(true));
    }

    std::string m_prompts;
};

TEST(CornerTriangle, OpenSidesFollowFromTheAngleAndTheGivenSides)
{
    // Worked rows: a = 600, c = 1000 and 90 degrees give sin = 600 / 1000 = 0.6 for the angle
    // opposite a, so b = 800. With a = 800 and c = 500 the sine would be 1.6, so no triangle
    // exists. Two open legs with a front of 1000 at 60 degrees are equal: 500 / sin 30 = 1000.
    const struct {
        const char* name;
        double a, b, c, gammaDegrees;
        bool form5;
        TriangleSolution expected;
        double wantA, wantB, wantC;
    } rows[] = {
        {"form 5, front from two legs at a right angle", 1000, 1000, kAuto, 90, true,
         TriangleSolution::Solved, 1000, 1000, 1414.2135623731},
        {"form 6, equal legs from the front at 60 degrees", kAuto, kAuto, 1000, 60, false,
         TriangleSolution::Solved, 1000, 1000, 1000},
        {"form 6, leg b by the sine rule", 600, kAuto, 1000, 90, false, TriangleSolution::Solved,
         600, 800, 1000},
        {"form 5, leg a by the sine rule", kAuto, 600, 1000, 90, true, TriangleSolution::Solved,
         800, 600, 1000},
        {"form 5, sine beyond 1", 800, kAuto, 500, 90, true, TriangleSolution::Impossible, 800,
         kAuto, 500},
        {"form 5, nothing open", 800, 800, 500, 90, true, TriangleSolution::Missing, 800, 800, 500},
        {"form 6, nothing open stands", 800, 800, 500, 90, false, TriangleSolution::Solved, 800,
         800, 500},
        {"form 5, front missing a leg", 1000, -1, kAuto, 90, true, TriangleSolution::Missing, 1000,
         -1, kAuto},
        {"form 6, no angle given", kAuto, kAuto, 1000, -4.0, false, TriangleSolution::Missing,
         kAuto, kAuto, 1000},
        {"form 5, legs on one line", kAuto, kAuto, 1000, 180, true, TriangleSolution::Impossible,
         kAuto, kAuto, 1000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The solver writes its results into the arguments, so it gets copies and the row keeps
        // the input.
        double a = row.a, b = row.b, c = row.c;
        std::string message;
        EXPECT_EQ(solveCornerSides(a, b, c, toRadians(row.gammaDegrees), row.form5, message),
                  row.expected);
        // Where no solution exists, the wanted values equal the input: the sides must come back
        // untouched, marks included.
        EXPECT_NEAR(a, row.wantA, 1e-6);
        EXPECT_NEAR(b, row.wantB, 1e-6);
        EXPECT_NEAR(c, row.wantC, 1e-6);
        // Only an impossible triangle produces a message. Missing values are reported by the
        // result alone, so a caller has to look at both.
        EXPECT_EQ(message.empty(), row.expected != TriangleSolution::Impossible) << message;
    }
}

TEST_F(CornerWall, ChecksShowTheLastRuleBroken)
{
    // The numbers sit next to the limits: 2500 passes and 2500.1 fails. Legs of 500 + 500 against
    // 999.99999999995 count as equal, so the sum is compared with a tolerance. For 600, 2400 and
    // 2000 the smallest angle has the cosine 9.4 / 9.6, which is 11.7 degrees; with the height
    // still open it is not yet complained about.
    const struct {
        const char* name;
        double a, b, c, height;
        bool passes;
        const char* message;
    } rows[] = {
        {"right-angled corner", 1000, 1000, 1414.2, 2000, true, ""},
        {"front as long as both legs", 500, 500, 999.99999999995, 2000, false,
         "Die Seiten 'a' und 'b'"},
        {"leg a longer than the others", 2000, 600, 1300, 2000, false, "Die Seiten 'b' und 'c'"},
        {"side below 500", 499.9, 700, 700, 2000, false, "kleiner als 500 mm"},
        {"side of 2500 exactly", 1500, 2000, 2500, 2000, true, ""},
        {"side above 2500", 2000, 2000, 2500.1, 2000, false, "größer als 2500 mm"},
        {"acute angle", 600, 2400, 2000, 2000, false, "zu spitzer Winkel von 11.7°"},
        {"acute angle, height still to pick", 600, 2400, 2000, -1, true, ""},
        {"gamma above 120 degrees", 1000, 1000, 1800, 2000, false, "Gamma"},
        {"too low", 1000, 1000, 1414.2, 150, false, "mindestens 200 mm"},
        {"too high", 1000, 1000, 1414.2, 5100, false, "5080 mm"},
        {"a side still to pick", -1, 1000, -4, 50, true, ""},
        {"nothing given", 0, 0, 0, 2000, false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CEcke wall;
        wall.a = row.a;
        wall.b = row.b;
        wall.c = row.c;
        wall.height = row.height;
        // Gamma by the cosine rule, since check() takes it as given: 1000, 1000 and 1800 give a
        // cosine of -0.62, about 128 degrees. Rows that form no triangle, or still have open
        // sides, can yield NaN here, and check() must reach its verdict all the same.
        wall.gamma =
            std::acos((row.a * row.a + row.b * row.b - row.c * row.c) / (2.0 * row.a * row.b));
        EXPECT_EQ(wall.check(), row.passes);
        // An empty message in the row matches any text, so for those rows the verdict above is the
        // actual test.
        EXPECT_NE(wall.checkMessage().find(row.message), std::string::npos) << wall.checkMessage();
        // One box at most, and one only when a rule was broken.
        const std::string shown = takeShown();
        EXPECT_EQ(shown.empty(), wall.checkMessage().empty()) << shown;
    }
}

TEST_F(CornerWall, TriangleFromTheSidesAndBackFromTheBody)
{
    CEcke wall;
    ASSERT_NO_FATAL_FAILURE(rightCorner(wall));
    // Side a leaves the corner clockwise from side b: b along +X, a along -Y.
    expectCornerPoint(wall.net.vertex(1), 0, 0);
    expectCornerPoint(wall.net.vertex(2), 1000, 0);
    expectCornerPoint(wall.net.vertex(3), 0, -1000);
    // The upper vertices repeat the lower ones in the same order: 6 stands above 3, raised by the
    // height.
    expectCornerPoint(wall.net.vertex(6), 0, -1000, 2000);
    // Gamma was not set by the helper; computeGeometry derived it from the three sides.
    EXPECT_NEAR(wall.gamma, kPi / 2, 1e-9);

    // Each side's normal points into the triangle.
    const struct {
        // Side 0 is a, 1 is b and 2 is the front. Their directions run round the triangle: from
        // the corner along a, along the front to the end of b, and along b back to the corner.
        // That is why side 1 points to -X although dirB is +X.
        int side;
        Vector3d direction;
        Vector3d normal;
    } axes[] = {
        {0, {0, -1, 0}, {1, 0, 0}},
        {1, {-1, 0, 0}, {0, -1, 0}},
        {2, {std::sqrt(0.5), std::sqrt(0.5), 0}, {-std::sqrt(0.5), std::sqrt(0.5), 0}},
    };
    for (const auto& row : axes) {
        SCOPED_TRACE(row.side);
        Vector3d direction, normal, up;
        ASSERT_TRUE(wall.getSideAxes(row.side, direction, normal, up));
        EXPECT_TRUE(direction.isEqualTo(row.direction));
        EXPECT_TRUE(normal.isEqualTo(row.normal));
        EXPECT_TRUE(up.isEqualTo(Vector3d(0, 0, 1)));
    }
    double angles[3];
    // The first two angles lie at the ends of the front, the third is gamma at the corner;
    // together they make 180 degrees.
    wall.getAngles(angles);
    EXPECT_NEAR(angles[0], kPi / 4, 1e-9);
    EXPECT_NEAR(angles[1], kPi / 4, 1e-9);
    EXPECT_NEAR(angles[2], kPi / 2, 1e-9);

    // The nearest side of a point; the front wins a tie with a leg.
    const struct {
        // The first two points lie 10 from a leg, the third about 141 beyond the front. The origin
        // lies on both legs at once, and side 0 is returned.
        Point3d point;
        int side;
    } near[] = {{{-10, -500, 0}, 0}, {{500, 10, 0}, 1}, {{600, -600, 0}, 2}, {{0, 0, 0}, 0}};
    for (const auto& row : near)
        EXPECT_EQ(wall.nearestSide(row.point), row.side) << row.point.x << "," << row.point.y;

    ASSERT_TRUE(wall.draw());
    CEcke loaded;
    // A fresh object is filled from the body alone, so everything compared below must be
    // recoverable from what draw() stored.
    ASSERT_TRUE(loaded.loadFromBody(wall.bodyId, 0));
    EXPECT_EQ(loaded.wallType, 5);
    EXPECT_NEAR(loaded.a, 1000, 1e-9);
    EXPECT_NEAR(loaded.b, 1000, 1e-9);
    EXPECT_NEAR(loaded.c, std::sqrt(2.0) * 1000, 1e-9);
    EXPECT_NEAR(loaded.height, 2000, 1e-9);
    EXPECT_NEAR(loaded.gamma, kPi / 2, 1e-9);
    EXPECT_EQ(loaded.net.faceCount(), 4);
    // The stored back direction is the reverse of dirB, which was +X.
    EXPECT_TRUE(loaded.dirBBack.isEqualTo(Vector3d(-1, 0, 0)));

    // A pre-wall's body is no corner wall.
    auto preWall = addWall(0);
    CEcke notCorner;
    EXPECT_FALSE(notCorner.loadFromBody(preWall->bodyId, 0));
}

TEST_F(CornerWall, SidesRecordWhatTheyRestAgainst)
{
    // Legs on building walls, the front on a light wall.
    addLine("WÄNDE", Point3d(0, 0, 0), Point3d(3000, 0, 0));
    addLine("WÄNDE", Point3d(0, 0, 0), Point3d(0, -3000, 0));
    // This line runs along y = x - 1000 and so contains the whole front from 0,-1000 to 1000,0,
    // extending beyond it at both ends.
    addLine("LWÄNDE", Point3d(-500, -1500, 0), Point3d(1500, 500, 0));
    CEcke wall;
    ASSERT_NO_FATAL_FAILURE(rightCorner(wall));
    ASSERT_TRUE(wall.connectNeighbours());
    EXPECT_EQ(wall.sideConditions[0], 1);
    EXPECT_EQ(wall.sideConditions[1], 1);
    EXPECT_EQ(wall.sideConditions[2], 3);

    // A legacy record of a corner form takes its backing; of a pre-wall form it fails.
    wall.legacyDefinition = std::make_unique<tIwLegacyDefinition>();
    wall.legacyDefinition->formCode = 4;
    wall.legacyDefinition->backingKind = 2;
    // Called again on the same wall: the three lines are still in the drawing, yet the record
    // decides. Both legs change from 1 to 3 and the front from 3 to 0, so old conditions must not
    // linger.
    ASSERT_TRUE(wall.connectNeighbours());
    EXPECT_EQ(wall.sideConditions[0], 3);
    EXPECT_EQ(wall.sideConditions[1], 3);
    EXPECT_EQ(wall.sideConditions[2], 0);
    wall.legacyDefinition->formCode = 2;
    EXPECT_FALSE(wall.connectNeighbours());
}

// The wall has to come out the same for either line, because the two meet at the origin and the
// second leg is found from the line that was not picked.
TEST_F(CornerWall, Form5InARoomCornerWhicheverWallLineIsPicked)
{
    // The room corner at the origin, the room towards +X and +Y.
    addLine("WÄNDE", Point3d(0, 0, 0), Point3d(4000, 0, 0));
    addLine("WÄNDE", Point3d(0, 0, 0), Point3d(0, 3000, 0));
    for (const char* pick : {"2000,0", "0,1500"}) {
        SCOPED_TRACE(pick);
        CEcke wall;
        wall.wallType = 5;
        wall.height = 1200;
        wall.a = wall.b = 1000;
        wall.c = kAuto;
        // One pick is all the input: both legs are given, the second wall supplies the direction
        // and c follows from the right angle.
        ASSERT_TRUE(place(wall, std::string(pick) + "\n")) << m_prompts;
        EXPECT_NE(m_prompts.find("Wandlinie wählen: "), std::string::npos) << m_prompts;
        // a along +X, b along +Y: a x b points up.
        expectCornerPoint(wall.net.vertex(1), 0, 0);
        expectCornerPoint(wall.net.vertex(2), 0, 1000);
        expectCornerPoint(wall.net.vertex(3), 1000, 0);
        EXPECT_NEAR(wall.c, 1414.2135623731, 1e-6);
        // Keeps the orientation that rightCorner has too: a along -Y and b along +X also give a
        // cross product pointing up.
        EXPECT_GT(wall.dirA.crossProduct(wall.dirB).z, 0.0);
        ASSERT_TRUE(wall.connectNeighbours());
        EXPECT_EQ(wall.sideConditions[0], 1);
        EXPECT_EQ(wall.sideConditions[1], 1);
        EXPECT_EQ(wall.sideConditions[2], 0);
    }
}

TEST_F(CornerWall, Form5AsksTheOpenLegsAndRefusesAnImpossibleTriangle)
{
    addLine("WÄNDE", Point3d(0, 0, 0), Point3d(4000, 0, 0));
    addLine("WÄNDE", Point3d(0, 0, 0), Point3d(0, 3000, 0));
    CEcke wall;
    wall.wallType = 5;
    wall.height = 1200;
    // Shows both marks in one wall: a = -1 is asked for and answered with 600, while b is computed
    // afterwards from 600, the front of 1000 and the 90 degrees of the room corner, giving 800.
    wall.a = -1;
    wall.b = kAuto;
    wall.c = 1000;
    ASSERT_TRUE(place(wall, "2000,0\n600\n")) << m_prompts;
    EXPECT_NE(m_prompts.find("Länge der linken Seite: "), std::string::npos) << m_prompts;
    EXPECT_NEAR(wall.a, 600, 1e-9);
    EXPECT_NEAR(wall.b, 800, 1e-6);

    CEcke impossible;
    impossible.wallType = 5;
    impossible.height = 1200;
    impossible.a = 800;
    impossible.b = kAuto;
    impossible.c = 500;
    // Both given sides are already known, so the pick alone leads to the refusal: at 90 degrees a
    // leg of 800 cannot belong to a front of 500.
    EXPECT_FALSE(place(impossible, "2000,0\n"));
    EXPECT_NE(takeShown().find("zu kleine Winkel"), std::string::npos);

    // A wall line without a second wall at its start asks for the second side's direction.
    CEcke free;
    free.wallType = 5;
    free.height = 1200;
    free.a = free.b = 1000;
    free.c = kAuto;
    addLine("WÄNDE", Point3d(0, 5000, 0), Point3d(3000, 5000, 0));
    // The second answer is a point, not a length. From the corner at 0,5000 to 0,4000 it gives the
    // direction -Y; the side keeps its own length of 1000.
    ASSERT_TRUE(place(free, "500,5000\n0,4000\n")) << m_prompts;
    EXPECT_NE(m_prompts.find("Richtung der zweiten Dreieckseite: "), std::string::npos)
        << m_prompts;
    // Picked line towards +X, the second side towards -Y: a along -Y, b along +X.
    expectCornerPoint(free.net.vertex(2), 1000, 5000);
    expectCornerPoint(free.net.vertex(3), 0, 4000);
}

TEST_F(CornerWall, Form6StandsWithItsFrontOnTheWallFace)
{
    // A building wall 300 thick above y = 2000, the room towards -Y.
    addLine("WÄNDE", Point3d(0, 2000, 0), Point3d(5000, 2000, 0));
    addLine("WÄNDE", Point3d(0, 2300, 0), Point3d(5000, 2300, 0));
    CEcke wall;
    wall.wallType = 6;
    wall.height = 1200;
    wall.gamma = toRadians(60);
    // With both legs open, the 60 degrees and the front of 1000 determine them: they are taken as
    // equal and come out at 1000 each.
    wall.a = wall.b = kAuto;
    wall.c = 1000;
    // The first answer picks the wall line, the second is the distance from the wall's corner to
    // the middle of the front. With 500 the front of 1000 reaches exactly from 0 to 1000.
    ASSERT_TRUE(place(wall, "1000,2000\n500\n")) << m_prompts;
    EXPECT_NE(m_prompts.find("Abstand aus der Ecke <0>: "), std::string::npos) << m_prompts;
    // The front's middle 500 from the wall's corner, the apex 866.03 into the room.
    expectCornerPoint(wall.net.vertex(1), 500, 2000 - 500 * std::sqrt(3.0));
    expectCornerPoint(wall.net.vertex(2), 0, 2000);
    expectCornerPoint(wall.net.vertex(3), 1000, 2000);
    EXPECT_NEAR(wall.a, 1000, 1e-6);
    EXPECT_NEAR(wall.b, 1000, 1e-6);
    ASSERT_TRUE(wall.connectNeighbours());
    // Index 2 is the front, the side on the wall face in form 6; in form 5 the legs at indexes 0
    // and 1 take that place.
    EXPECT_EQ(wall.sideConditions[2], 1);

    // Free: the triangle is turned by a second point; its front runs along that direction.
    CEcke free;
    free.wallType = 6;
    free.height = 1200;
    free.gamma = toRadians(90);
    free.a = 600;
    free.b = kAuto;
    free.c = 1000;
    // The first point becomes the middle of the front and the second only gives its direction, +X.
    // Half of 1000 to either side puts the ends at -500 and 500.
    ASSERT_TRUE(place(free, "0,-5000\n100,-5000\n")) << m_prompts;
    EXPECT_NEAR(free.b, 800, 1e-6);
    expectCornerPoint(free.net.vertex(3), -500, -5000);
    expectCornerPoint(free.net.vertex(2), 500, -5000);
    EXPECT_NEAR(free.net.vertex(1).distanceTo(free.net.vertex(2)), 800, 1e-6);
    // The apex lies to the left of the direction given, so turning the second point round would
    // place the triangle on the other side of its front.
    EXPECT_GT(free.net.vertex(1).y, -5000);
}

} // namespace

namespace {

// Checks the wording with the real translation table loaded; the rule test above compares only the
// beginning of this message.
TEST_F(CornerWall, TheShippedTableCallsTheCornerATriangle)
{
    auto& manager = basekit::CTranslationManager::GetInstance();
    manager.Clear();
    manager.SetLanguage("DEU");
    translationModule() = manager.AddModule("bathsuite19", TVX_SOURCE_DIR "/data/Data/bathsuite");
    CEcke wall;
    // The legs add up to 1000 and so fall short of the 1100 front, while each side keeps within
    // the limits of 500 and 2500.
    wall.a = 500;
    wall.b = 500;
    wall.c = 1100;
    wall.height = 2000;
    const bool passed = wall.check();
    // The shared pointer is reset before Clear() drops the modules, so it does not refer to a
    // removed one. Both happen ahead of the checks, so the table is gone for later tests whatever
    // the outcome.
    translationModule() = nullptr;
    manager.Clear();
    EXPECT_FALSE(passed);
    EXPECT_EQ(wall.checkMessage(), "Die Seiten 'a' und 'b' eines Dreiecks müssen in der Summe "
                                   "größer als Seite 'c' sein.");
}

} // namespace
