// The frame of a corner wall: where its rails stop, its stiffening levels, the side a module is
// given to, and the frame of a right-angled corner with a WC module at its free front, element by
// element in both product lines.
#include "tests/TestAngles.h"
#include "tests/bathsuite/construction/ConstructionTestDrawing.h"

#include "bathsuite/construction/CEwKonstruktion.h"
#include "bathsuite/walls/CEcke.h"

#include "platform/host/app/UiDriver.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace bathsuite::construction;
using bathsuite::walls::CEcke;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

const double kRoot2 = std::sqrt(2.0);

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

void expectPoint(const Point3d& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-6);
    EXPECT_NEAR(p.y, y, 1e-6);
    EXPECT_NEAR(p.z, z, 1e-6);
}

TEST(CornerFrame, StiffeningLevelsFollowTheWallTop)
{
    const struct {
        double top;
        double elevation;
        bool withTop;
        std::vector<double> levels;
    } rows[] = {
        {5000, 0, false, {1200, 3200}}, {3300, 0, false, {1200, 2800}},
        {1300, 0, false, {800}},        {1201, 0, false, {}},
        {1201.5, 0, false, {800}},      {3000 + 5000, 3000, false, {4200, 6200}},
        {2500, 0, true, {1200, 2480}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.top);
        EXPECT_EQ(stiffeningLevels(row.top, row.elevation, row.withTop, 20.0), row.levels);
    }
}

class CornerConstruction : public ConstructionTestDrawing {
protected:
    CornerConstruction() : ConstructionTestDrawing("bathsuite_corner_frame") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ConstructionTestDrawing::SetUp());
        useProductLine(0);
    }

    void useProductLine(int montaro)
    {
        m_catalogues.reset();
        m_catalogues = std::make_unique<ShippedCatalogues>(montaro);
    }

    // A right-angled corner wall, legs a = b = `leg`, 1200 high unless told, cladding 20: the
    // corner at the origin (raised to the floor given), side b along +X to (leg, 0), side a along
    // -Y to (0, -leg). The legs stand against building walls, the front is free.
    void drawCorner(CEcke& wall, double leg = 1500.0, double floor = 0.0, double height = 1200.0)
    {
        wall.wallType = 5;
        wall.cornerPoint = Point3d(0, 0, floor);
        wall.dirB = Vector3d(1, 0, 0);
        wall.a = wall.b = leg;
        wall.c = leg * kRoot2;
        wall.height = height;
        wall.claddingThickness = 20;
        wall.assignNewNumber();
        ASSERT_TRUE(wall.computeGeometry(true));
        ASSERT_TRUE(wall.draw());
        wall.sideConditions[0] = wall.sideConditions[1] = 1;
        wall.sideConditions[2] = 0;
    }
};

TEST_F(CornerConstruction, RailsStopWhereTheyMeetTheOtherSides)
{
    CEcke wall;
    ASSERT_NO_FATAL_FAILURE(drawCorner(wall));
    CEwKonstruktion frame(&wall);
    frame.init(false);
    EXPECT_NEAR(frame.m_angle[0], kPi / 4, 1e-9);
    EXPECT_NEAR(frame.m_angle[1], kPi / 4, 1e-9);
    EXPECT_NEAR(frame.m_angle[2], kPi / 2, 1e-9);
    const struct {
        const char* name;
        int conditions[3];
        double angles[3];
        int side;
        int end;
        double expected;
    } rows[] = {
        {"free front at 45 degrees", {1, 1, 0}, {45, 45, 90}, 2, 0, 60.0},
        {"leg a at the free front", {1, 1, 0}, {45, 45, 90}, 0, 1, 60 / std::sin(kPi / 4) + 40},
        {"leg b in the corner", {1, 1, 0}, {45, 45, 90}, 1, 1, 40.0},
        {"front between walls", {1, 1, 1}, {45, 45, 90}, 2, 1, 40 / std::sin(kPi / 4) + 40},
        {"obtuse corner, leg a", {1, 1, 0}, {40, 40, 100}, 0, 0, 40 / std::tan(radians(50))},
        {"obtuse corner, free leg a", {0, 1, 0}, {40, 40, 100}, 0, 0, 60 / std::tan(radians(50))},
        {"no such side", {1, 1, 0}, {45, 45, 90}, 3, 0, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (int s = 0; s < 3; ++s) {
            wall.sideConditions[s] = row.conditions[s];
            frame.m_angle[s] = row.angles[s] * kPi / 180.0;
        }
        EXPECT_NEAR(frame.getEndOffset(row.side, row.end), row.expected, 1e-9);
    }
}

TEST_F(CornerConstruction, ModulesGoToTheNearestSideInOrder)
{
    CEcke wall;
    ASSERT_NO_FATAL_FAILURE(drawCorner(wall));
    // Two WCs on side b given in the wrong order, one on the front; one as far from side a as
    // from the front goes to the front.
    addModule(wall, Point3d(1000, -10, 0), "TALV_STAV", "4501120");
    addModule(wall, Point3d(400, -10, 0), "TALV_STAV", "4501120");
    addModule(wall, Point3d(750, -750, 0), "TALV_STAV", "4501120");
    const double tie = 1500 / (2 + kRoot2);
    addModule(wall, Point3d(tie, -1500 + tie * (1 + kRoot2), 0), "TALV_STAV", "4501120");
    // A module whose product record ends early is left out with a message.
    addModule(wall, Point3d(750, -750, 0), "TALV_STAV", "4501120", false);
    CEwKonstruktion frame(&wall);
    frame.init(false);
    bool told = false;
    for (const std::string& line : host::editor::editor().commandLine().transcript())
        told = told || line.find("unvollständig; es wird übergangen") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_TRUE(frame.m_modules[0].empty());
    ASSERT_EQ(frame.m_modules[1].size(), 2u);
    ASSERT_EQ(frame.m_modules[2].size(), 2u);
    // Side b runs from (1500, 0) towards the corner: the WC at x 1000 is 500 along it.
    EXPECT_NEAR(frame.m_modules[1][0].m_left, 500 - 250, 1e-6);
    EXPECT_NEAR(frame.m_modules[1][1].m_left, 1100 - 250, 1e-6);
    EXPECT_NEAR(frame.m_modules[1][0].m_top, 1120, 1e-6);
    EXPECT_EQ(frame.m_modules[1][0].m_holdingProfiles, kHoldingLeft | kHoldingRight);
}

TEST_F(CornerConstruction, StavikFrameWithAWcAtTheFront)
{
    CEcke wall;
    ASSERT_NO_FATAL_FAILURE(drawCorner(wall));
    // The WC in the middle of the front: 1060.66 along it from the end of a.
    addModule(wall, Point3d(750, -750, 0), "TALV_STAV", "4501120");
    CEwKonstruktion frame(&wall);
    frame.init(false);
    ASSERT_EQ(frame.m_modules[2].size(), 1u);
    frame.calculate();
    const double half = 1500 / kRoot2; // 1060.66: the front's middle and the height's foot
    // Front from P1 (0, -1500) along D2 = (1, 1)/sqrt 2, its inward normal N2 = (-1, 1)/sqrt 2.
    auto onFront = [&](double along, double inward, double z) {
        return Point3d(along / kRoot2 - inward / kRoot2, -1500 + along / kRoot2 + inward / kRoot2,
                       z);
    };

    // Floor rail only at the free front, 60 from its ends (rail 40 + cladding 20), its axis 40
    // inside; top rails on all three sides under the top cladding.
    EXPECT_TRUE(frame.m_floor[0].empty());
    EXPECT_TRUE(frame.m_floor[1].empty());
    ASSERT_EQ(frame.m_floor[2].size(), 1u);
    Point3d p = onFront(60, 40, 0);
    expectPoint(frame.m_floor[2][0]->getStartPoint(), p.x, p.y, 0);
    EXPECT_NEAR(frame.m_floor[2][0]->length(), 2 * half - 120, 1e-6);
    for (int s = 0; s < 3; ++s)
        ASSERT_EQ(frame.m_roof[s].size(), 1u) << s;
    EXPECT_NEAR(frame.m_roof[2][0]->getStartPoint().z, 1180, 1e-6);

    // End verticals only on the free front, 80 from its ends, from 40 to 60 under the top.
    ASSERT_TRUE(frame.m_startProf[2] && frame.m_endProf[2]);
    EXPECT_FALSE(frame.m_startProf[0] || frame.m_startProf[1] || frame.m_endProf[1]);
    p = onFront(80, 20, 40);
    expectPoint(frame.m_startProf[2]->getStartPoint(), p.x, p.y, 40);
    EXPECT_NEAR(frame.m_startProf[2]->length(), 1100, 1e-6);
    p = onFront(2 * half - 80, 20, 40);
    expectPoint(frame.m_endProf[2]->getStartPoint(), p.x, p.y, 40);

    // The front's verticals in order: one in the middle of the stretch before the WC, the WC's
    // two holding verticals 20 outside its edges, one in the middle of the stretch after it;
    // none inside the WC.
    const double left = half - 250;
    const double right = half + 250;
    const double expected[] = {(80 + left - 20) / 2, left - 20, right + 20,
                               (right + 20 + 2 * half - 80) / 2};
    ASSERT_EQ(frame.m_vProfs[2].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Point3d axis = frame.m_vProfs[2][i]->getStartAxisPoint();
        EXPECT_NEAR((axis - Point3d(0, -1500, 40)).dotProduct(Vector3d(1, 1, 0) / kRoot2),
                    expected[i], 1e-6);
    }

    // Top struts under the top cladding from each front vertical to the rail of its leg: the
    // first meets leg a's rail face (x = 40) on the line 20 towards the end of a.
    ASSERT_EQ(frame.m_stiffeners1.size(), 4u);
    const CIwKonsProfil& strut = *frame.m_stiffeners1[0];
    EXPECT_NEAR(strut.getStartPoint().z, 1180, 1e-9);
    const double q = expected[0] - 20;
    EXPECT_NEAR(strut.length(), (half - (40 * kRoot2 + (half - q))) - 60, 1e-6);
    EXPECT_NEAR((strut.getEndPoint() - Vector3d(1, 1, 0) / kRoot2 * 20).x, 40, 1e-6);
    // No stiffening level in a wall 1200 high, no brackets without pre-assembly.
    EXPECT_TRUE(frame.m_stiffeners2.empty());
    EXPECT_TRUE(frame.m_winkel.empty());
    EXPECT_GT(frame.getWeight(), 12.0);
}

TEST_F(CornerConstruction, MontaroFrameWithAWcAtTheFront)
{
    useProductLine(1);
    CEcke wall;
    ASSERT_NO_FATAL_FAILURE(drawCorner(wall));
    addModule(wall, Point3d(750, -750, 0), "TALVO_MONTARO", "910710");
    CEwKonstruktion frame(&wall);
    frame.init(false);
    ASSERT_EQ(frame.m_modules[2].size(), 1u);
    frame.calculate();
    const double half = 1500 / kRoot2;

    // The WC's holding profiles stand 20 outside its edges from 40 up to its top; they are
    // kept by the module, not among the verticals.
    EXPECT_TRUE(frame.m_vProfs[2].empty());
    const CIwBlocker& wc = frame.m_modules[2][0];
    auto* leftHolding = dynamic_cast<CIwKonsProfil*>(wc.m_elements[2].get());
    auto* rightHolding = dynamic_cast<CIwKonsProfil*>(wc.m_elements[3].get());
    ASSERT_TRUE(leftHolding && rightHolding);
    EXPECT_EQ(leftHolding->m_type, 1);
    EXPECT_EQ(rightHolding->m_type, 2);
    EXPECT_NEAR(leftHolding->getStartPoint().z, 40, 1e-9);
    EXPECT_NEAR(leftHolding->getEndPoint().z, 1120, 1e-9);

    // One intermediate horizontal halfway between the floor rail's axis (20) and the top rail's
    // (1160): at 590 + 20, opened between the holding profiles.
    ASSERT_EQ(frame.m_zwHProfs[2].size(), 2u);
    for (const auto& rail : frame.m_zwHProfs[2]) {
        EXPECT_NEAR(rail->getStartPoint().z, 610, 1e-9);
        EXPECT_TRUE(rail->originContains("cutOut"));
    }
    const auto along = [&](const Point3d& point) {
        return (point - Point3d(0, -1500, point.z)).dotProduct(Vector3d(1, 1, 0) / kRoot2);
    };
    EXPECT_NEAR(along(frame.m_zwHProfs[2][0]->getEndPoint()), half - 250 - 20, 1e-6);
    EXPECT_NEAR(along(frame.m_zwHProfs[2][1]->getStartPoint()), half + 250 + 20, 1e-6);

    // The top strut stands at the front's middle.
    ASSERT_EQ(frame.m_stiffeners1.size(), 1u);
    EXPECT_NEAR(along(frame.m_stiffeners1[0]->getStartPoint()), half, 1e-6);
}

} // namespace

namespace {

class CornerModuleChecks : public CornerConstruction {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CornerConstruction::SetUp());
        keepShownMessages();
    }

    Point3d positionOf(ObjectId id)
    {
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        return ref ? ref->position() : Point3d();
    }
};

TEST_F(CornerModuleChecks, EachRuleTellsTheUserAndFollowsTheAnswer)
{
    // The free front of legs 1500 runs from (0, -1500) along D = (1, 1)/sqrt 2; its rails stop
    // 60 from its corners. The wall is 1400 high: the corner profile cannot hold a module, so a
    // module's holding profile needs 105 more room; the top rail leaves modules up to 1275.
    const Vector3d D = Vector3d(1, 1, 0) / kRoot2;
    const struct {
        const char* name;
        double along;
        double z;
        double floor;
        int button;
        bool accepted;
        const char* message;
        Vector3d moved;
    } rows[] = {
        {"fits", 1060, 105, 0, 0, true, "", {}},
        {"left edge outside, moved in", 400, 105, 0, IDYES, false,
         "Das Modul liegt 55 mm links außerhalb der Installationswand.", D * 55},
        {"left edge outside, left out",
         400,
         105,
         0,
         IDNO,
         true,
         "Das Modul liegt 55 mm links außerhalb der Installationswand.",
         {}},
        {"right edge outside, moved in", 1900, 105, 0, IDYES, false,
         "Das Modul liegt 234 mm rechts außerhalb der Installationswand.",
         D * (2 * 1500 / kRoot2 - 60 - 2150 - 40 - 105)},
        {"on the floor, raised with its ceramic",
         1060,
         0,
         0,
         1,
         false,
         "Das Modul sitzt 105 mm zu niedrig in der Installationswand.",
         {0, 0, 105}},
        {"reaching over the top rail, lowered without ceramic",
         1060,
         200,
         0,
         2,
         false,
         "Die Vorwandhöhe ist für dieses Modul 45 mm zu niedrig.",
         {0, 0, -45}},
        {"on the floor of the upper storey",
         1060,
         2750,
         2750,
         1,
         false,
         "Das Modul sitzt 105 mm zu niedrig in der Installationswand.",
         {0, 0, 105}},
        {"on a raised floor of the upper storey", 1060, 2855, 2750, 0, true, "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CEcke wall;
        ASSERT_NO_FATAL_FAILURE(drawCorner(wall, 1500.0, row.floor, 1400.0));
        const Point3d at = Point3d(0, -1500, row.z) + D * row.along;
        const ObjectId wc = addModule(wall, at, "TALV_STAV", "4501120");
        CEwKonstruktion frame(&wall);
        frame.init(false);
        EXPECT_NEAR(frame.m_storeyElevation, row.floor, 1e-9);
        ASSERT_EQ(frame.m_modules[2].size(), 1u);
        takeShown();
        if (row.button != 0)
            host::app::uiDriver().queueMessageBoxAnswer(row.button);
        EXPECT_EQ(frame.checkModules(), row.accepted);
        const std::string shown = takeShown();
        if (*row.message == '\0')
            EXPECT_EQ(shown, "");
        else
            EXPECT_NE(shown.find(row.message), std::string::npos) << shown;
        const Point3d moved = positionOf(wc);
        EXPECT_TRUE(moved.isEqualTo(at + row.moved)) << moved.x << "," << moved.y << "," << moved.z;
        // A module left out is no longer part of this construction.
        EXPECT_EQ(frame.m_modules[2].empty(), row.accepted && row.button == IDNO);
    }
}

TEST_F(CornerModuleChecks, MontaroHoldingRailsAtDifferentHeightsAreReported)
{
    useProductLine(1);
    CEcke wall;
    ASSERT_NO_FATAL_FAILURE(drawCorner(wall));
    CEwKonstruktion frame(&wall);
    frame.init(false);
    takeShown();
    // Two modules with holding rails on the legs whose tops differ by 1.5 mm.
    for (int side : {0, 1}) {
        CIwBlocker module;
        module.m_left = 600;
        module.m_right = 1000;
        module.m_bottom = 105;
        module.m_top = 1000 + 1.5 * side;
        module.m_holdingRail = true;
        frame.m_modules[static_cast<std::size_t>(side)].push_back(module);
    }
    EXPECT_TRUE(frame.checkModules());
    EXPECT_NE(takeShown().find("Module haben unterschiedliche Höhen."), std::string::npos);
}

} // namespace

namespace {

TEST_F(CornerConstruction, AFreeSideBInARightCornerWithoutSideAKeepsItsOwnEndVertical)
{
    // Side a stands against a wall, so there is no corner vertical of side a to hold side b's
    // rails: side b gets its own end vertical in the corner.
    CEcke wall;
    ASSERT_NO_FATAL_FAILURE(drawCorner(wall));
    wall.sideConditions[0] = 1;
    wall.sideConditions[1] = 0;
    wall.sideConditions[2] = 1;
    CEwKonstruktion frame(&wall);
    frame.init(false);
    frame.calculate();
    EXPECT_FALSE(frame.m_startProf[0]);
    ASSERT_TRUE(frame.m_startProf[1] && frame.m_endProf[1]);
    // 20 before side b's rail end in the corner (40 from the corner), on its cladding (y -20).
    expectPoint(frame.m_endProf[1]->getStartPoint(), 60, -20, 40);

    // With side a free too, side a's corner vertical holds side b's rails instead.
    wall.sideConditions[0] = 0;
    CEwKonstruktion both(&wall);
    both.init(false);
    both.calculate();
    ASSERT_TRUE(both.m_startProf[0]);
    EXPECT_FALSE(both.m_endProf[1]);
    EXPECT_NE(both.m_startProf[0]->attached(3), nullptr);
}

TEST_F(CornerConstruction, Form2StiffenersFromTheLegsToTheFront)
{
    // A free front between two free legs is beyond what the frame computes: the user is told,
    // and nothing is stiffened.
    CEcke open;
    ASSERT_NO_FATAL_FAILURE(drawCorner(open));
    open.wallType = 6;
    open.sideConditions[0] = open.sideConditions[1] = open.sideConditions[2] = 0;
    keepShownMessages();
    CEwKonstruktion unstiffened(&open);
    unstiffened.init(false);
    unstiffened.calculate();
    EXPECT_NE(takeShown().find("benötigt die Eckkonstruktion eine Aussteifung"), std::string::npos);
    EXPECT_TRUE(unstiffened.m_stiffeners1.empty() && unstiffened.m_stiffeners2.empty());

    // Legs of 1000 at a right angle with the front on a wall: a simple form, stiffened under the
    // top cladding from each leg vertical to the plane 40 inside the front.
    CEcke simple;
    ASSERT_NO_FATAL_FAILURE(drawCorner(simple, 1000.0));
    simple.wallType = 6;
    simple.sideConditions[0] = simple.sideConditions[1] = 0;
    simple.sideConditions[2] = 1;
    CEwKonstruktion frame(&simple);
    frame.init(false);
    EXPECT_TRUE(frame.isSimpleForm());
    frame.calculate();
    EXPECT_EQ(takeShown(), "");
    ASSERT_FALSE(frame.m_stiffeners1.empty());
    const Vector3d N2 = Vector3d(-1, 1, 0) / kRoot2;
    for (const auto& strut : frame.m_stiffeners1) {
        EXPECT_NEAR(strut->getStartPoint().z, 1180, 1e-9);
        // Side a's struts run along +X, side b's along -Y; the line 20 further towards the leg's
        // end at the front ends on the front plane.
        const bool sideA = std::abs(strut->m_direction.x - 1) < 1e-9;
        const Vector3d along = sideA ? Vector3d(0, -1, 0) : Vector3d(1, 0, 0);
        const Point3d onPlane = strut->getEndPoint() + along * 20;
        EXPECT_NEAR((onPlane - Point3d(0, -1000, onPlane.z)).dotProduct(N2), 40, 1e-6);
    }
    // The only level is the one under the top cladding: no member along the front.
    EXPECT_TRUE(frame.m_stiffeners2.empty());
}

} // namespace

namespace {

TEST_F(CornerConstruction, Form1StrutsAtTheStiffeningLevelAreTiedAlongTheLegs)
{
    // Legs of 1500 against walls, 1400 high: one stiffening level at 1200. The free front gets
    // verticals at 580, 1080 and 1560.66 along it; the height's foot lies at 1060.66.
    CEcke wall;
    ASSERT_NO_FATAL_FAILURE(drawCorner(wall, 1500.0, 0.0, 1400.0));
    CEwKonstruktion frame(&wall);
    frame.init(false);
    frame.calculate();
    ASSERT_EQ(frame.m_vProfs[2].size(), 3u);
    ASSERT_EQ(frame.m_stiffeners2.size(), 3u);
    for (const auto& strut : frame.m_stiffeners2)
        EXPECT_NEAR(strut->getStartPoint().z, 1220, 1e-9);
    // The members lie on the legs at the level. At 45 degrees each runs 100 past the strut
    // nearest to the front's end: side a from where the strut at 560 meets it, side b from
    // where the strut at 1100 meets it to 100 past the one at 1580.66.
    const double atA = -1500 + 560 * kRoot2;
    const double fromB = 1100 * kRoot2 - 1500;
    const double toB = (1560.66 + 20) * kRoot2 - 1500 + 100;
    ASSERT_EQ(frame.m_extraProfs.size(), 2u);
    const CIwKonsProfil& alongA = *frame.m_extraProfs[0];
    const CIwKonsProfil& alongB = *frame.m_extraProfs[1];
    expectPoint(alongA.getStartPoint(), 0, atA, 1200);
    expectPoint(alongA.getEndPoint(), 0, atA - 100, 1200);
    expectPoint(alongB.getStartPoint(), fromB, 0, 1200);
    EXPECT_NEAR(alongB.getEndPoint().x, toB, 1e-2);
}

} // namespace

namespace {

TEST_F(CornerConstruction, AStrutStopsAtTheRailOfTheLegItMeets)
{
    // Side a free (its rail's inner face 60 from its line: cladding 20 and the rail), side b
    // against a wall: a strut near the end of a stops at side a's rail, whatever side b is.
    CEcke wall;
    ASSERT_NO_FATAL_FAILURE(drawCorner(wall));
    wall.sideConditions[0] = 0;
    wall.sideConditions[1] = 1;
    wall.sideConditions[2] = 0;
    CEwKonstruktion frame(&wall);
    frame.init(false);
    frame.calculate();
    ASSERT_FALSE(frame.m_stiffeners1.empty());
    const CIwKonsProfil& strut = *frame.m_stiffeners1.front();
    const Point3d onRail = strut.getEndPoint() - Vector3d(1, 1, 0) / kRoot2 * 20;
    EXPECT_NEAR(onRail.x, 60, 1e-6);
}

} // namespace
