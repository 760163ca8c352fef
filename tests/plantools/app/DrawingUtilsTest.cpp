// Drawing-side operations: line weights, handle lists, selection ids, the arrow marker and the
// medium check.
#include "plantools/app/DrawingUtils.h"

#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Line.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/TempGraphics.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

using host::db::ObjectId;
using plantools::app::IdArray;

namespace {

// Runs the drawing helpers against a fresh test drawing and checks both the returned values and
// what reaches the host: temporary vectors, elapsed event loop time and message boxes. This helper
// supplies the entities, horizontal lines ten units long told apart by their y, and gives a null
// id if appending fails. System variables, temporary graphics and the box printer belong to the
// host and not to the drawing, so the tests that change them put them back at the end.
ObjectId addLine(host::db::Database& db, double y)
{
    auto added = db.appendToModelSpace(std::make_unique<host::db::Line>(
        host::geom::Point3d(0, y, 0), host::geom::Point3d(10, y, 0)));
    return added ? *added : ObjectId();
}

} // namespace

TEST(DrawingUtils, RoundsUpToTheNextStandardLineWeight)
{
    struct Case {
        double width;
        int expected;
    };
    // Ten times the width is raised to the next standard weight: 0.6 becomes 6 and goes up to 9,
    // 15.9 becomes 159 and goes up to 200. Exact hits such as 5.3 stay at 53. Above 21.1, the
    // width of the largest weight 211, the result is 0.
    const Case cases[] = {{0.0, 5},    {0.3, 5},  {0.5, 5},  {0.6, 9},    {2.5, 25},
                          {2.6, 30},   {5.3, 53}, {5.4, 60}, {15.8, 158}, {15.9, 200},
                          {21.1, 211}, {21.2, 0}, {100.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(plantools::app::roundUpToLineWeight(c.width), c.expected);
    }
}

TEST(DrawingUtils, HandleListsRoundTripAndSkipUnknownHandles)
{
    TestDrawing drawing;
    IdArray ids;
    ids.Add(addLine(drawing.database, 0));
    ids.Add(addLine(drawing.database, 5));
    CString text;
    plantools::app::idsToHandleList(ids, text);
    const CString first = plantools::app::getHandleString(ids[0]);
    const CString second = plantools::app::getHandleString(ids[1]);
    // The colon stands only between handles, with none at the end.
    EXPECT_EQ(text, first + ":" + second);

    IdArray back;
    // The list starts with a handle that no entity of this drawing has and names the two lines in
    // reverse. The ids must come back in the order of the text, not of the drawing, and the
    // unknown handle must leave no gap.
    plantools::app::idsFromHandleList(CString("FFFFF:") + second + ":" + first, back);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back[0], ids[1]);
    EXPECT_EQ(back[1], ids[0]);

    IdArray none;
    plantools::app::idsFromHandleList("", none);
    EXPECT_EQ(none.GetSize(), 0);
}

TEST(DrawingUtils, SelectionIdsFollowTheSetOrTheIndexList)
{
    TestDrawing drawing;
    const ObjectId a = addLine(drawing.database, 0);
    const ObjectId b = addLine(drawing.database, 5);
    const ObjectId c = addLine(drawing.database, 10);
    host::db::ads_name ss = {0, 0};
    // The "_X" mode takes the whole drawing without asking the user, so the set holds exactly the
    // three lines.
    ASSERT_EQ(host::editor::acedSSGet("_X", nullptr, nullptr, nullptr, ss), host::db::RTNORM);

    const IdArray all = plantools::app::getSelectionIds(ss);
    ASSERT_EQ(all.GetSize(), 3);
    EXPECT_EQ(all[0], a);
    EXPECT_EQ(all[1], b);
    EXPECT_EQ(all[2], c);

    // The value -1 ends the index list, and the result follows the list, not the set: index 2
    // gives c, then index 0 gives a.
    const int order[] = {2, 0, -1};
    IdArray picked;
    picked.Add(b); // emptied first
    plantools::app::collectSelectionIds(picked, ss, order);
    ASSERT_EQ(picked.GetSize(), 2);
    EXPECT_EQ(picked[0], c);
    EXPECT_EQ(picked[1], a);

    // An index beyond the set leaves its place null.
    const int beyond[] = {1, 7, -1};
    const IdArray partly = plantools::app::getSelectionIds(ss, beyond);
    // The count still equals the number of indexes, so place i of the result keeps answering to
    // index i of the list.
    ASSERT_EQ(partly.GetSize(), 2);
    EXPECT_EQ(partly[0], b);
    EXPECT_TRUE(partly[1].isNull());
    // A selection set stays with the editor until it is freed, whatever happens to the name held
    // here.
    host::editor::acedSSFree(ss);
}

TEST(DrawingUtils, ArrowIsDrawnOncePerPassWithPausesOnlyBetweenRepeats)
{
    TestDrawing drawing;
    // A view 512 units high makes the arrow's unit 1: its first edge is 27 long at 23 degrees.
    auto& sysVars = host::editor::editor().sysVars();
    // Kept for the end of the test, since the variable outlives the drawing; 297 steps in if it
    // has no value.
    const double viewSize = sysVars.getReal("VIEWSIZE").value_or(297.0);
    sysVars.setInternal("VIEWSIZE", 512.0);
    struct Case {
        int count;
        std::size_t vectors;
        unsigned pausedMs;
    };
    // One pass draws 7 vectors. Three passes give 21 with two pauses between them, 300 ms in all,
    // so 150 ms each; a single pass does not pause.
    for (const Case& c : {Case{1, 7, 0}, Case{3, 21, 300}}) {
        SCOPED_TRACE(c.count);
        // Vectors of the round before would otherwise count towards this one.
        host::editor::temporaryGraphics().clear();
        const auto before = host::app::eventLoop().nowMs();
        const host::db::ads_point tip = {100.0, 50.0, 0.0};
        plantools::app::drawTempArrow(tip, c.count, 1);
        const auto& vectors = host::editor::temporaryGraphics();
        ASSERT_EQ(vectors.size(), c.vectors);
        EXPECT_EQ(host::app::eventLoop().nowMs() - before, c.pausedMs);
        // A closed outline starting and ending at the tip, in the colour asked for.
        EXPECT_DOUBLE_EQ(vectors.front().from.x, 100.0);
        EXPECT_DOUBLE_EQ(vectors.front().from.y, 50.0);
        // Index 6 is the last vector of the first pass, so this holds for the repeated arrow as
        // well.
        EXPECT_DOUBLE_EQ(vectors[6].to.x, 100.0);
        EXPECT_DOUBLE_EQ(vectors[6].to.y, 50.0);
        // With the unit at 1 the first edge ends near (124.85, 60.55): 27 times the cosine of 23
        // degrees is about 24.85, and 27 times the sine is about 10.55.
        EXPECT_NEAR(vectors.front().to.x, 100.0 + 27.0 * std::cos(23.0 * std::numbers::pi / 180.0),
                    1e-9);
        EXPECT_NEAR(vectors.front().to.y, 50.0 + 27.0 * std::sin(23.0 * std::numbers::pi / 180.0),
                    1e-9);
        EXPECT_EQ(vectors.front().color, 1);
        EXPECT_FALSE(vectors.front().highlight);
    }
    host::editor::temporaryGraphics().clear();
    sysVars.setInternal("VIEWSIZE", viewSize);
}

TEST(DrawingUtils, UcsConversionsAreInverse)
{
    TestDrawing drawing;
    host::editor::editor().setUcs(
        host::geom::Matrix3d::translation(host::geom::Vector3d(10, 20, 0)));
    // Both conversions overwrite the point they are given. With the UCS origin at (10, 20) the
    // point (15, 25) becomes (5, 5), and the way back starts from that result.
    host::db::ads_point p = {15.0, 25.0, 0.0};
    EXPECT_EQ(plantools::app::wcsToUcs(p), host::db::RTNORM);
    EXPECT_DOUBLE_EQ(p[0], 5.0);
    EXPECT_DOUBLE_EQ(p[1], 5.0);
    EXPECT_EQ(plantools::app::ucsToWcs(p), host::db::RTNORM);
    EXPECT_DOUBLE_EQ(p[0], 15.0);
    EXPECT_DOUBLE_EQ(p[1], 25.0);
}

TEST(DrawingUtils, PlaceholderMediumIsRefusedWithAWarning)
{
    TestDrawing drawing;
    std::vector<std::string> shownBoxes;
    // The printer writes into a local vector by reference, so it has to be taken out before the
    // vector ends.
    host::app::uiDriver().setPrinter([&](std::string_view line) { shownBoxes.emplace_back(line); });
    struct Case {
        const char* medium;
        int expected;
        bool warned;
    };
    for (const Case& c : {Case{"VL", 1, false}, Case{"$OHNE$", 0, true}}) {
        SCOPED_TRACE(c.medium);
        ASSERT_TRUE(tvxMedienManager::instance().setActSelection(c.medium).ok());
        // Emptied after the medium is selected, so that only boxes from the check itself are
        // counted.
        shownBoxes.clear();
        EXPECT_EQ(plantools::app::checkMediumAllowed(), c.expected);
        if (c.warned) {
            ASSERT_EQ(shownBoxes.size(), 1u);
            EXPECT_NE(shownBoxes[0].find("(48) Das Medium ohne Medium ist für diesen Befehl nicht "
                                         "zulässig.\nWählen Sie ein passendes Medium aus."),
                      std::string::npos)
                << shownBoxes[0];
        } else {
            EXPECT_TRUE(shownBoxes.empty());
        }
    }
    host::app::uiDriver().setPrinter(nullptr);
}

TEST(DrawingUtils, AMissingFileIsNamedInAnErrorBox)
{
    std::vector<std::string> shownBoxes;
    host::app::uiDriver().setPrinter([&](std::string_view line) { shownBoxes.emplace_back(line); });
    // Named as on disk: the block drawing read as the ".dxf" in place of a ".dwg", one kind of
    // separator.
    plantools::app::showFileNotFound("Data\\Tools/KL9.dwg");
    // Removed before the assertions, because a failing ASSERT leaves the test at once and the
    // printer would then refer to a vector that is gone.
    host::app::uiDriver().setPrinter(nullptr);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_NE(shownBoxes[0].find("(16) Data/Tools/KL9.dxf konnte nicht gefunden werden."),
              std::string::npos)
        << shownBoxes[0];
    // The extension changes only for a drawing, in upper case too; other files such as .txt just
    // get their separators turned.
    EXPECT_EQ(plantools::app::pathAsOnDisk("a\\b.txt"), "a/b.txt");
    EXPECT_EQ(plantools::app::pathAsOnDisk("C.DWG"), "C.dxf");
}
