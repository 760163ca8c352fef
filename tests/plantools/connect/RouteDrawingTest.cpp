// TRASSE in the in-process host: parallel lines with chamfered corners, taking a segment back,
// continuing an existing bundle, and the refusals.
#include "plantools/connect/routes/CTraceDrawer.h"
#include "plantools/connect/routes/RouteDefinitions.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace host::db;
using host::geom::Point3d;
using plantools::connect::routeDefinitions;
using plantools::connect::RouteDefinitionState;

namespace {

// A drawn or expected line in world coordinates with the name of its layer, which tells flow from
// return.
struct Segment {
    Point3d start, end;
    std::string layer;
};

// Runs the route command on pasted input and compares the lines in model space. Heating has the
// flow on the path and the return 100 beside it. With the settings made here a corner is cut back
// by 10 on both legs, which is where values such as 990 and 1090 come from.
class RouteDrawing : public StoreHostFixture {
protected:
    RouteDrawing() : StoreHostFixture("route_drawing") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        m_store->make("TRASSE_DEF_H", CString("0:H:VL;100:H:RL"), 1);
        // Trade A has a variable, but an empty one, for the test of the refusal.
        m_store->make("TRASSE_DEF_A", CString(""), 1);
        m_store->make("TRASSE_DEF_VARNAME", CString(""), 0);
        m_store->make("VXD_FASENFAKTOR", 1.0, 0);
        m_store->make("ZEICHNUNGSEINHEIT", 1.0, 0);
        m_store->make("MASSSTAB", 50.0, 0);
        m_store->make("FR3D_ZEICHNUNGSTYP", 0, 0);
        // Forgets the definition of an earlier test, so that the command has to load the one made
        // above.
        routeDefinitions() = RouteDefinitionState{};
        ASSERT_TRUE(frame3d::tvxGewerkeManager::instance().setActSelection("H").ok());
    }
    void TearDown() override
    {
        routeDefinitions() = RouteDefinitionState{};
        StoreHostFixture::TearDown();
    }
    // The whole dialogue is pasted before the command starts, since the command takes its answers
    // from there. Each "\n" ends one answer, and an empty answer ends the route.
    void run(const std::string& input)
    {
        auto& commandLine = host::editor::editor().commandLine();
        commandLine.paste(input);
        plantools::connect::Trasse::routeCommand();
        commandLine.flush();
    }
    std::vector<Segment> lines()
    {
        std::vector<Segment> found;
        ObjectPtr<BlockTableRecord> model(m_db->modelSpaceId());
        // Entities that do not open as a line are passed over. The lines come in the order in
        // which model space lists them.
        for (ObjectId id : model->entityIds())
            if (ObjectPtr<Line> line(id); line)
                found.push_back({line->start(), line->end(), line->layer()});
        return found;
    }
    // Every expected line is drawn once, in either sense, on the medium's layer.
    void expectLines(const std::vector<Segment>& expected)
    {
        const std::vector<Segment> drawn = lines();
        // The count and the single hit for each expected line belong together: the hits alone
        // would not notice an additional line. The count does not stop the helper, so missing
        // lines are still named one by one.
        EXPECT_EQ(drawn.size(), expected.size());
        for (const Segment& e : expected) {
            SCOPED_TRACE(std::to_string(e.start.x) + "," + std::to_string(e.start.y) + " - " +
                         std::to_string(e.end.x) + "," + std::to_string(e.end.y));
            const auto hits = std::count_if(drawn.begin(), drawn.end(), [&](const Segment& d) {
                const bool same =
                    (d.start.isEqualTo(e.start, m_tol) && d.end.isEqualTo(e.end, m_tol)) ||
                    (d.start.isEqualTo(e.end, m_tol) && d.end.isEqualTo(e.start, m_tol));
                return same && d.layer == e.layer;
            });
            EXPECT_EQ(hits, 1);
        }
    }
    // The expected layer is asked from the same helper library for the medium's code, so the tests
    // do not depend on how layer names are built.
    std::string layerOf(const char* medium)
    {
        return FrameworkHelpers::GetLayerNameFor("H", "ZEICHNEN", medium, false).str();
    }

    host::geom::Tol m_tol{1e-6, 1e-6};
};

// The path turns left at (1000,0), so the return on its right takes the outer corner at
// (1100,-100). Cut by 10 on both legs, that corner becomes the line from (1090,-100) to
// (1100,-90).
TEST_F(RouteDrawing, TwoParallelLinesWithChamferedCorner)
{
    run("0,0\n1000,0\n1000,1000\n\n");
    const std::string vl = layerOf("VL");
    const std::string rl = layerOf("RL");
    // With an empty name the comparison of layers would no longer tell the media apart.
    ASSERT_FALSE(vl.empty());
    // Return 100 to the right of the path, both corners cut by the chamfer distance 10.
    expectLines({{{0, 0, 0}, {990, 0, 0}, vl},
                 {{990, 0, 0}, {1000, 10, 0}, vl},
                 {{1000, 10, 0}, {1000, 1000, 0}, vl},
                 {{0, -100, 0}, {1090, -100, 0}, rl},
                 {{1090, -100, 0}, {1100, -90, 0}, rl},
                 {{1100, -90, 0}, {1100, 1000, 0}, rl}});
}

// "Andere" puts the return on the left of the path, at y 100 instead of -100. "Zurück" takes the
// second segment away together with its corner, so both lines run to the full 1000 again and not
// to 990.
TEST_F(RouteDrawing, OtherSideAndTakingASegmentBack)
{
    run("0,0\nAndere\n1000,0\n1000,1000\nZurück\n\n");
    const std::string vl = layerOf("VL");
    const std::string rl = layerOf("RL");
    expectLines({{{0, 0, 0}, {1000, 0, 0}, vl}, {{0, 100, 0}, {1000, 100, 0}, rl}});
}

TEST_F(RouteDrawing, ContinuesAnExistingBundleFromItsEnd)
{
    run("0,0\n1000,0\n1000,1000\n\n");
    run("1000,950\n0,1000\n\n");
    const std::string vl = layerOf("VL");
    const std::string rl = layerOf("RL");
    // The existing lines end at the new corner, cut back by the chamfer; no new line is drawn
    // beside them.
    expectLines({{{0, 0, 0}, {990, 0, 0}, vl},
                 {{990, 0, 0}, {1000, 10, 0}, vl},
                 {{1000, 10, 0}, {1000, 990, 0}, vl},
                 {{1000, 990, 0}, {990, 1000, 0}, vl},
                 {{990, 1000, 0}, {0, 1000, 0}, vl},
                 {{0, -100, 0}, {1090, -100, 0}, rl},
                 {{1090, -100, 0}, {1100, -90, 0}, rl},
                 {{1100, -90, 0}, {1100, 1090, 0}, rl},
                 {{1100, 1090, 0}, {1090, 1100, 0}, rl},
                 {{1090, 1100, 0}, {0, 1100, 0}, rl}});
}

// The branch goes up from (500,0), so its return lies to the right at x 600. It starts at y -100
// on the old return line, not at y 0 beside the picked point. The old lines stay whole, and no
// corner is cut.
TEST_F(RouteDrawing, BranchesOffTheMiddleOfABundle)
{
    run("0,0\n1000,0\n\n");
    // From the middle of the flow line at a right angle: the new lines start on the old ones.
    run("500,0\n500,800\n\n");
    const std::string vl = layerOf("VL");
    const std::string rl = layerOf("RL");
    expectLines({{{0, 0, 0}, {1000, 0, 0}, vl},
                 {{0, -100, 0}, {1000, -100, 0}, rl},
                 {{500, 0, 0}, {500, 800, 0}, vl},
                 {{600, -100, 0}, {600, 800, 0}, rl}});
}

TEST_F(RouteDrawing, RefusesATradeWithoutDefinition)
{
    ASSERT_TRUE(frame3d::tvxGewerkeManager::instance().setActSelection("A").ok());
    run("0,0\n1000,0\n\n");
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "Die Trasse ist nicht definiert.");
    EXPECT_TRUE(lines().empty());
}

// One run gives a start point only, the other ends before any point; neither may leave a line
// behind.
TEST_F(RouteDrawing, NoLinesWithoutASecondPoint)
{
    run("0,0\n\n");
    EXPECT_TRUE(lines().empty());
    run("\n");
    EXPECT_TRUE(lines().empty());
}

// The same drawing with the drawing type set to 2, in which the command takes heights and slopes.
class RouteDrawing3d : public RouteDrawing {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RouteDrawing::SetUp());
        // The base class has to run first, since it makes the variable with 0 and would otherwise
        // undo the change.
        ASSERT_NE(m_store->set("FR3D_ZEICHNUNGSTYP", 2, 0), 0);
    }
    bool transcriptHas(const std::string& text)
    {
        for (const std::string& line : host::editor::editor().commandLine().transcript())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// The third "Gefälle" is answered with an empty line, which takes over the offered 2.00. The point
// 1000,0 is then measured in the tilted plane: the line keeps its length of 1000 and ends at about
// x 999.80 and z -20.00.
TEST_F(RouteDrawing3d, SlopeIsCheckedAndRemembered)
{
    // 150 % is refused; 2 % tilts the plane so that the route falls by atan(0.02) and is offered
    // again the next time.
    run("0,0\nGefälle\n150\nGefälle\n2\nGefälle\n\n1000,0\n\n");
    // The refusal counts whether it appears on the command line or in a message box.
    EXPECT_TRUE(transcriptHas("Ungültiges Gefälle.") ||
                host::app::uiDriver().lastMessageBoxText() == "Ungültiges Gefälle.");
    EXPECT_TRUE(transcriptHas("Gefälle in % <2.00>"));
    const std::string vl = layerOf("VL");
    const double fall = 1000.0 * std::sin(std::atan(0.02));
    // This name hides the fixture's run(), so no further command can be given below it in this
    // test.
    const double run = 1000.0 * std::cos(std::atan(0.02));
    int found = 0;
    for (const Segment& s : lines())
        if (s.layer == vl) {
            ++found;
            EXPECT_TRUE(s.start.isEqualTo({0, 0, 0}, m_tol));
            EXPECT_NEAR(s.end.x, run, 1e-6);
            EXPECT_NEAR(s.end.y, 0.0, 1e-6);
            EXPECT_NEAR(s.end.z, -fall, 1e-6);
        }
    EXPECT_EQ(found, 1);
}

// After the riser, 1000,0 counts from its top at (1000,0,500), so the last line ends at x 2000.
// The riser does not turn the path, so the return keeps y -100 and has its corners at the same x
// and z as the flow.
TEST_F(RouteDrawing3d, RiserAndARefusedHeight)
{
    // The height of the current point changes nothing; 500 draws a riser with chamfered ends.
    run("0,0\n1000,0\nHöhe\n0\nHöhe\n500\n1000,0\n\n");
    EXPECT_TRUE(transcriptHas("Höhe ist bereits vorhanden.") ||
                host::app::uiDriver().lastMessageBoxText() == "Höhe ist bereits vorhanden.");
    const std::string vl = layerOf("VL");
    const std::string rl = layerOf("RL");
    expectLines({{{0, 0, 0}, {990, 0, 0}, vl},
                 {{990, 0, 0}, {1000, 0, 10}, vl},
                 {{1000, 0, 10}, {1000, 0, 490}, vl},
                 {{1000, 0, 490}, {1010, 0, 500}, vl},
                 {{1010, 0, 500}, {2000, 0, 500}, vl},
                 {{0, -100, 0}, {990, -100, 0}, rl},
                 {{990, -100, 0}, {1000, -100, 10}, rl},
                 {{1000, -100, 10}, {1000, -100, 490}, rl},
                 {{1000, -100, 490}, {1010, -100, 500}, rl},
                 {{1010, -100, 500}, {2000, -100, 500}, rl}});
}

// The snap angle outlasts the command: the first run leaves it at 45 degrees (atan 1), and the
// second run finds it there and sets it back to 0.
TEST_F(RouteDrawing, IsometricPlaneTogglesTheSnapAngle)
{
    ASSERT_NE(m_store->set("FR3D_ZEICHNUNGSTYP", 3, 0), 0);
    run("0,0\neBene\n\n");
    resbuf value{};
    ASSERT_EQ(host::editor::acedGetVar("SNAPANG", &value), RTNORM);
    EXPECT_NEAR(value.resval.rreal, std::atan(1.0), 1e-12);
    run("0,0\neBene\n\n");
    ASSERT_EQ(host::editor::acedGetVar("SNAPANG", &value), RTNORM);
    EXPECT_EQ(value.resval.rreal, 0.0);
}

// Without the layer manager the lines carry no medium in their layer, and the second route does
// not join the first. Its return therefore starts at (600,0), level with the picked point, and not
// at (600,-100) as in the branch with layers.
TEST_F(RouteDrawing, WithoutLayerManagerLinesTakeTheMediaColoursOnTheCurrentLayer)
{
    ASSERT_TRUE(frame3d::tvxFrameworkManager::instance().setLayerMgrActive(false).ok());
    run("0,0\n1000,0\n\n");
    // A start on the drawn flow line picks nothing up: the definition is drawn again.
    run("500,0\n500,800\n\n");
    std::vector<int> colours;
    ObjectPtr<BlockTableRecord> model(m_db->modelSpaceId());
    for (ObjectId id : model->entityIds())
        if (ObjectPtr<Line> line(id); line) {
            EXPECT_EQ(line->layer(), "0");
            // The colours are compared as a sequence, so the flow has to be drawn before the
            // return in each route.
            colours.push_back(line->colorIndex());
        }
    // Flow red (1), return blue (5), for each route.
    EXPECT_EQ(colours, (std::vector<int>{1, 5, 1, 5}));
    const std::vector<Segment> drawn = lines();
    // Stops here if a line is missing, because the checks below index the fourth one.
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_TRUE(drawn[3].start.isEqualTo({600, 0, 0}, m_tol));
    EXPECT_TRUE(drawn[3].end.isEqualTo({600, 800, 0}, m_tol));
}

} // namespace
