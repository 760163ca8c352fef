// Picking a roof outline on the command line: closing by keyword, by Enter or on the first point,
// stepping back, points picked twice, outlines too short or crossing; the picked edges never
// stay in the drawing.
#include "plantools/drainage/PolygonInput.h"

#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::geom::Point3d;

// Registers a command that runs DG::inputPolygon and keeps its return value and points in the
// fixture, so each test types a script and then reads result, points, the drawing and the
// transcript. pick() has to run before result means anything.
class DgPolygonInput : public StoreHostFixture {
protected:
    DgPolygonInput() : StoreHostFixture("tvx_dgpolygon") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        // The lambda captures this, so the command must not outlive the fixture object; TearDown
        // removes the group for that reason, before the base class takes its own state down.
        host::editor::editor().commandStack().addCommand(
            "DGPOLYTEST", "DGPOLY", "DGPOLY", 0, [this] { result = DG::inputPolygon(points); });
    }
    void TearDown() override
    {
        host::editor::editor().commandStack().removeGroup("DGPOLYTEST");
        StoreHostFixture::TearDown();
    }
    void pick(std::vector<std::string> lines)
    {
        // No case expects -1, so a script that never reaches the command fails instead of passing
        // on the result of the pick before it. The points are not cleared here.
        result = -1;
        lines.insert(lines.begin(), "DGPOLY");
        host::editor::editor().commandLine().appendScript(lines, "test");
        host::editor::editor().runInput();
    }
    int linesInDrawing() const
    {
        // Counts the Line entities in the whole model space, so 0 holds only while nothing else in
        // the test draws lines.
        int n = 0;
        host::db::ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId());
        for (host::db::ObjectId id : space->entityIds())
            if (host::db::ObjectPtr<host::db::Line> line(id); line)
                ++n;
        return n;
    }
    int startPrompts() const
    {
        // Counts over the whole transcript, not just the last pick, so a test comparing the number
        // should call pick() once.
        int n = 0;
        for (const std::string& line : host::editor::editor().commandLine().transcript())
            if (line.find("Startpunkt angeben") != std::string::npos)
                ++n;
        return n;
    }

    int result = -1;
    std::vector<Point3d> points;
};

TEST_F(DgPolygonInput, ClosingSteppingBackAndRefusedOutlines)
{
    struct Case {
        const char* what;
        std::vector<std::string> input;
        int result;
        std::vector<Point3d> points;
    };
    const std::vector<Point3d> triangle = {Point3d(0, 0, 0), Point3d(10, 0, 0), Point3d(10, 10, 0)};
    // An empty string stands for Enter and "#esc" for cancelling. In the bow tie the edge from
    // (0,0) to (10,10) crosses the one from (10,0) to (0,10) at (5,5).
    const Case cases[] = {
        {"three points and Schließen", {"0,0", "10,0", "10,10", "Schließen"}, 3, triangle},
        {"a later point again is ignored, the first point closes",
         {"0,0", "10,0", "10,10", "10,0", "0,0"},
         3,
         triangle},
        {"Enter closes like Schließen", {"0,0", "10,0", "10,10", ""}, 3, triangle},
        {"two points and Enter are too short", {"0,0", "10,0", ""}, 0, {}},
        {"the first point again with two points is ignored",
         {"0,0", "10,0", "0,0", "10,10", "Schließen"},
         3,
         triangle},
        {"a bow tie", {"0,0", "10,10", "10,0", "0,10", "Schließen"}, 0, {}},
        {"cancelled", {"0,0", "10,0", "10,10", "#esc"}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pick(c.input);
        EXPECT_EQ(result, c.result);
        // For a refused or cancelled outline only the 0 is checked; what is left in the points is
        // not.
        if (c.result > 0) {
            EXPECT_EQ(points, c.points);
        }
        EXPECT_EQ(linesInDrawing(), 0) << "the picked edges are erased";
    }
}

TEST_F(DgPolygonInput, ZurueckAfterTheFirstPointStartsAgain)
{
    // The first Zurück drops 0,0, the only point, which brings the second start prompt. The second
    // one drops just 15,15, so 5,15 follows 15,5 and three points remain.
    pick({"0,0", "Zurück", "5,5", "15,5", "15,15", "Zurück", "5,15", "Schließen"});
    EXPECT_EQ(startPrompts(), 2) << "asked for the start point again";
    EXPECT_EQ(result, 3);
    EXPECT_EQ(points,
              (std::vector<Point3d>{Point3d(5, 5, 0), Point3d(15, 5, 0), Point3d(5, 15, 0)}));
    EXPECT_EQ(linesInDrawing(), 0);
}

} // namespace
