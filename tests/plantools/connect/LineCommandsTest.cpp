// The line commands in the in-process host: L- and U-lines through their drags, aligning lines,
// the 3D line input with its planes, heights and taking back, and the vertex input's ortho rule.
#include "plantools/connect/lines/LineCommands.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Matrix3d.h"
#include "tests/plantools/connect/CommandRunFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace host::db;
using host::geom::Point3d;

namespace {

// Runs the line commands on scripted input and compares what they leave in the drawing or, for the
// vertex input, the points handed back. A script holds one answer per line: an empty line is
// Enter, and a #drag line moves the cursor without picking a point. After run(), lines() gives the
// drawn segments in order and shown() the text of the prompts. SetUp creates the stored settings,
// so a test that needs another height or unit sets it before run().
class LineCommands : public CommandRunFixture {
protected:
    LineCommands() : CommandRunFixture("line_commands") {}
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns from that function alone; the macro ends this
        // one too, before m_store is used.
        ASSERT_NO_FATAL_FAILURE(CommandRunFixture::SetUp());
        // The first letter picks the start value: 1.0 for the drawing unit, 0.0 for the
        // construction height, so typed coordinates come out unscaled at z = 0.
        for (const char* name : {"ZEICHNUNGSEINHEIT", "KONSTRUKTIONSHOEHE"})
            ASSERT_NE(m_store->make(name, name[0] == 'Z' ? 1.0 : 0.0, 0), 0);
        ASSERT_NE(m_store->make("FR3D_ZEICHNUNGSTYP", 0, 0), 0);
    }

    // Start and end are compared in order, so a line drawn the wrong way round fails as well.
    static void expectSegment(const Segment& s, const Point3d& a, const Point3d& b)
    {
        EXPECT_LT(s.start.distanceTo(a), 1e-9) << s.start.x << "," << s.start.y << "," << s.start.z;
        EXPECT_LT(s.end.distanceTo(b), 1e-9) << s.end.x << "," << s.end.y << "," << s.end.z;
    }
};

TEST_F(LineCommands, LLineRunsUpFromTheFirstPointAndAcrossToTheSecond)
{
    // The corner takes x from the first point and y from the second: (0,0) and (100,50) meet at
    // (0,50). Exactly two lines may remain, so the two drag steps must leave nothing in the
    // drawing.
    run(&plantools::connect::lLineCommand, "0,0\n#drag 30,20\n#drag 80,40\n100,50\n");
    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 2u) << shown();
    expectSegment(drawn[0], {0, 0, 0}, {0, 50, 0});
    expectSegment(drawn[1], {0, 50, 0}, {100, 50, 0});
    EXPECT_NE(shown().find("2.Punkt: "), std::string::npos) << shown();
}

TEST_F(LineCommands, LLineWithoutASecondPointDrawsNothing)
{
    // Enter at the second prompt, after a drag has already shown a preview; the run below presses
    // Enter at the first prompt.
    run(&plantools::connect::lLineCommand, "0,0\n#drag 30,20\n\n");
    EXPECT_TRUE(lines().empty());
    run(&plantools::connect::lLineCommand, "\n");
    EXPECT_TRUE(lines().empty());
}

TEST_F(LineCommands, ULineCrossbarPassesThroughTheCursor)
{
    // The third point sets just the height of the crossbar: its y = -30 moves both corners to y =
    // -30, while its x = 50 has no effect because the legs are vertical.
    run(&plantools::connect::uLineCommand, "0,0\n100,0\n#drag 50,10\n50,-30\n");
    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 3u) << shown();
    expectSegment(drawn[0], {0, 0, 0}, {0, -30, 0});
    expectSegment(drawn[1], {0, -30, 0}, {100, -30, 0});
    expectSegment(drawn[2], {100, -30, 0}, {100, 0, 0});
    EXPECT_NE(shown().find("Verbindung: "), std::string::npos) << shown();
}

TEST_F(LineCommands, AligningTurnsLinesThatPointLeftOrDown)
{
    const ObjectId left = addLine({10, 0, 0}, {0, 0, 0});
    const ObjectId down = addLine({50, 10, 0}, {50, 0, 0});
    const ObjectId up = addLine({70, 0, 0}, {70, 10, 0});
    const ObjectId right = addLine({0, 20, 0}, {10, 25, 0});
    // ALL selects the four lines and the empty line ends the selection.
    run(&plantools::connect::alignLinesCommand, "ALL\n\n");
    // Reads the lines again by their old ids, so the command has to swap the ends in place and not
    // replace the line. Left (180°) and down (270°) are turned; up (90°) and right stay as drawn.
    const auto check = [](ObjectId id, const Point3d& a, const Point3d& b) {
        ObjectPtr<Line> line(id);
        EXPECT_LT(line->start().distanceTo(a), 1e-12);
        EXPECT_LT(line->end().distanceTo(b), 1e-12);
    };
    check(left, {0, 0, 0}, {10, 0, 0});
    check(down, {50, 0, 0}, {50, 10, 0});
    check(up, {70, 0, 0}, {70, 10, 0});
    check(right, {0, 20, 0}, {10, 25, 0});
}

TEST_F(LineCommands, ThreeDLineStartsOnTheConstructionHeightAndGoesBackWithZurueck)
{
    // The height is multiplied by the drawing unit: 2.5 x 1000 = 2500, the z expected below. The
    // typed x and y are not scaled.
    m_store->set("KONSTRUKTIONSHOEHE", 2.5, 0);
    m_store->set("ZEICHNUNGSEINHEIT", 1000.0, 0);
    // Zurück removes the segment to the third point, and Enter then ends the command with the
    // first segment kept.
    run(&plantools::connect::line3dCommand, "0,0\n100,0\n100,100\nZurück\n\n");
    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 1u) << shown();
    expectSegment(drawn[0], {0, 0, 2500}, {100, 0, 2500});
    EXPECT_NE(shown().find("aktueller Winkel: 0.00"), std::string::npos) << shown();
    // The command leaves the user coordinate system as it found it.
    EXPECT_TRUE(host::editor::editor().ucs().isEqualTo(host::geom::Matrix3d()));
}

TEST_F(LineCommands, LeftVerticalDrawsInTheVerticalPlaneAndTurnsOnAtEachPoint)
{
    // Points after the first are relative to the last point and lie in the turned plane. 100,50
    // gives x + 100 and z + 50; after the second turn 0,50 gives y - 50, from (100,0,50) to
    // (100,-50,50).
    run(&plantools::connect::line3dCommand, "0,0\nLinks\n100,50\n0,50\n\n");
    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 2u) << shown();
    // Turned about X: the user Y axis is the world Z axis; at the next point once more, so
    // that it is the world −Y axis.
    expectSegment(drawn[0], {0, 0, 0}, {100, 0, 50});
    expectSegment(drawn[1], {100, 0, 50}, {100, -50, 50});
}

TEST_F(LineCommands, ThreeDLineAnglesTurnTheNextSegments)
{
    // With the angle at 90° the typed 100,0 runs along world Y and ends at (0,100,0).
    run(&plantools::connect::line3dCommand, "0,0\nWinkel\n90\n100,0\n\n");
    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 1u) << shown();
    expectSegment(drawn[0], {0, 0, 0}, {0, 100, 0});
}

TEST_F(LineCommands, HeightChangeDrawsAVerticalSegment)
{
    // Höhe draws its own segment, 300 up from (100,0,0). The next answer 100,50 counts from the
    // top of it and ends at (200,50,300).
    run(&plantools::connect::line3dCommand, "0,0\n100,0\nHöhe\n300\n100,50\n\n");
    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 3u) << shown();
    expectSegment(drawn[0], {0, 0, 0}, {100, 0, 0});
    expectSegment(drawn[1], {100, 0, 0}, {100, 0, 300});
    expectSegment(drawn[2], {100, 0, 300}, {200, 50, 300});
}

TEST_F(LineCommands, VertexInputAppliesTheOrthoRuleAndEndsAtTheEndPoint)
{
    host::editor::editor().sysVars().setInternal("ORTHOMODE", 1);
    RESBUFCLASS points;
    auto& commandLine = host::editor::editor().commandLine();
    // Ortho compares the moves from the last vertex. 40,10 becomes (40,0); 40,70 is taken back;
    // 45,80 moves 5 in x and 80 in y from (40,0) and becomes (40,80). Enter then closes the list
    // with the end point as given, without the ortho rule.
    commandLine.paste("#drag 30,5\n40,10\n40,70\nZurück\n45,80\n\n");
    const int status =
        plantools::connect::inputVertexPoints({0, 0, 0}, {100, 100, 0}, points, true);
    EXPECT_EQ(status, RTNORM);
    std::vector<Point3d> got;
    // std::get throws if an item holds anything but a point, so a foreign entry in the list fails
    // the test.
    for (const auto& item : points.Items())
        got.push_back(std::get<Point3d>(item.value));
    ASSERT_EQ(got.size(), 4u);
    EXPECT_LT(got[0].distanceTo({0, 0, 0}), 1e-9);
    EXPECT_LT(got[1].distanceTo({40, 0, 0}), 1e-9) << "x moved more: y stays";
    EXPECT_LT(got[2].distanceTo({40, 80, 0}), 1e-9) << "taken back, then y moved more";
    EXPECT_LT(got[3].distanceTo({100, 100, 0}), 1e-9);
}

TEST_F(LineCommands, VertexInputCancelledAppendsNothing)
{
    // The vertex 40,10 is accepted before the cancel, yet the list stays empty, even without the
    // start point: a caller's list is not left half filled.
    RESBUFCLASS points;
    host::editor::editor().commandLine().paste("40,10\n");
    // The input runs out after one vertex: the prompt is cancelled.
    EXPECT_EQ(plantools::connect::inputVertexPoints({0, 0, 0}, {100, 100, 0}, points, false),
              RTCAN);
    EXPECT_TRUE(points.IsEmpty());
}

} // namespace
