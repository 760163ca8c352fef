// Tests of the duct run state kept in the drawing, the LKNANS connection view and the KANAL
// command's loop: the run end it stores, Zurück and the sizes it refuses.
#include "plantools/ducts2d/Kanal2dRun.h"
#include "plantools/ducts2d/KanalCommand.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/ducts2d/DuctTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// The tests drive KANAL by script as a user would and then read two results: the lines drawn in
// model space and the run end stored in the drawing. That stored end is the only link between two
// KANAL calls, so a test that needs a fresh start has to clear it along with the entities.
class DuctRun : public DuctTestHost {
protected:
    DuctRun() : DuctTestHost("ducts2d_run") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DuctTestHost::SetUp());
        // The command sits in a group of its own, so that TearDown can take it out with one call.
        host::editor::editor().commandStack().addCommand(
            "TVXDUCTTEST", "KANAL", "KANAL", 0, [] { plantools::ducts2d::kanalCommand(); });
    }
    void TearDown() override
    {
        host::editor::editor().commandStack().removeGroup("TVXDUCTTEST");
        DuctTestHost::TearDown();
    }

    // Every string answers one prompt, in order. The input is queued completely before the editor
    // works through it, so the command never waits for an answer in the middle.
    void runKanal(const std::vector<std::string>& lines)
    {
        auto& ed = host::editor::editor();
        ed.commandLine().appendScript(lines, "test");
        ed.runInput();
    }

    // Everything in model space goes, and the stored run end with it.
    static void eraseAllDucts()
    {
        host::db::Database* db = host::db::workingDatabase();
        std::vector<ObjectId> ids;
        {
            // The ids are copied inside this block so that the model space record is closed again
            // before its entities are opened for writing and erased.
            host::db::ObjectPtr<host::db::BlockTableRecord> model(db->modelSpaceId());
            ids = model->entityIds();
        }
        for (ObjectId id : ids)
            if (host::db::ObjectPtr<host::db::Entity> e(id, host::db::OpenMode::ForWrite); e)
                (void)e->erase();
        // A default-constructed state has no last point. Saving it over the stored one is how a
        // run end is forgotten.
        Kanal2d::tDrawing reset;
        Kanal2d::saveDrawingState(reset);
    }

    // Loads into a new object each time, so a test sees what the drawing holds and nothing left in
    // memory by the command.
    Kanal2d::tDrawing storedState()
    {
        Kanal2d::tDrawing state;
        Kanal2d::loadDrawingState(state);
        return state;
    }
};

// Every field gets a value of its own, so that two swapped items or marker points would show.
TEST_F(DuctRun, TheStoredRunEndReadsBackItemByItem)
{
    Kanal2d::tDrawing state;
    state.lastPoint = {1250.5, -30, 12};
    state.heading = 2.5;
    state.active = 1;
    state.marker = {Point3d(1, 2, 3), Point3d(4, 5, 6), Point3d(7, 8, 9), Point3d(10, 11, 12)};
    state.tradeKey = "L";
    state.mediumKey = "TWK";
    ASSERT_NE(Kanal2d::saveDrawingState(state), 0);

    const Kanal2d::tDrawing back = storedState();
    EXPECT_EQ(back.lastPoint, state.lastPoint);
    EXPECT_DOUBLE_EQ(back.heading, 2.5);
    EXPECT_EQ(back.active, 1);
    EXPECT_EQ(back.marker, state.marker);
    EXPECT_EQ(back.tradeKey, CString("L"));
    EXPECT_EQ(back.mediumKey, CString("TWK"));

    // The layout is checked separately, because saving and loading would agree with each other on
    // any order. It is nine items: a point, the heading as 140, the active flag as 290, four
    // marker points and two strings for the keys.
    RESBUFCLASS list;
    ASSERT_TRUE(state.writeToResbuf(list));
    std::vector<int> codes;
    for (const auto& item : list.Items())
        codes.push_back(item.code);
    EXPECT_EQ(codes, (std::vector<int>{10, 140, 290, 10, 10, 10, 10, 300, 300}));
}

// Reading is all or nothing: count, codes and value kinds must all match, and a refused list must
// not leave half a run end behind.
TEST_F(DuctRun, AStoredRunEndOfAnyOtherShapeIsRefusedAndLeavesTheStateReset)
{
    Kanal2d::tDrawing good;
    good.lastPoint = {1, 2, 3};
    good.tradeKey = "H";
    RESBUFCLASS full;
    good.writeToResbuf(full);
    const auto items = full.Items();

    std::vector<std::vector<cadkitdb::ResbufItem>> lists;
    lists.push_back({items.begin(), items.begin() + 3}); // cut short
    auto wrongCode = items;
    // Code 40 carries a real number just as 140 does, so this item differs in nothing but its
    // code. The reader has to compare codes and not only value kinds.
    wrongCode[1].code = 40;
    lists.push_back(wrongCode);
    auto wrongKind = items;
    // Item 7 is the first of the two key strings. Its code stays 300 while its value becomes a
    // number, the reverse of the case above.
    wrongKind[7].value = 5;
    lists.push_back(wrongKind);
    auto longer = items;
    // The first nine items are valid here. The tenth alone must cause the refusal.
    longer.push_back({300, std::string("extra")});
    lists.push_back(longer);
    for (std::size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE(i);
        Kanal2d::tDrawing state;
        // The state is filled beforehand, so the checks below can tell a reader that resets its
        // object from one that merely leaves it alone.
        state.lastPoint = {5, 5, 5};
        state.mediumKey = "VL";
        RESBUFCLASS list;
        list.SetItems(lists[i]);
        EXPECT_FALSE(state.readFromResbuf(list));
        EXPECT_FALSE(Kanal2d::isSetPoint(state.lastPoint));
        EXPECT_TRUE(state.mediumKey.IsEmpty());
    }
    RESBUFCLASS empty;
    Kanal2d::tDrawing state;
    EXPECT_FALSE(state.readFromResbuf(empty));
}

// The active flag guards finishRun(): without it the call changes nothing, with 1 it clears the
// point and the keys.
TEST_F(DuctRun, FinishingARunWithoutItsArrowKeepsIt)
{
    Kanal2d::tDrawing state;
    state.lastPoint = {10, 20, 0};
    state.heading = 1.0;
    state.tradeKey = "L";
    state.finishRun();
    EXPECT_TRUE(state.lastPoint.isEqualTo({10, 20, 0}));
    EXPECT_EQ(state.tradeKey, CString("L"));
    state.active = 1;
    state.finishRun();
    EXPECT_FALSE(Kanal2d::isSetPoint(state.lastPoint));
    EXPECT_TRUE(state.tradeKey.IsEmpty());
}

TEST_F(DuctRun, ConnectionDataAreTakenOnlyWhereTheirCodesFollow)
{
    const host::db::ads_name none = {0, 0};
    {
        Kanal2d::CNetzbauteil part(none);
        RESBUFCLASS list;
        // The list ends right after the form. That still counts as read, and the fields without an
        // item stay zero.
        list.Add(70, 1);
        EXPECT_TRUE(part.readFromResbuf(list));
        EXPECT_EQ(part.form, 1);
        EXPECT_EQ(part.code1, 0);
        EXPECT_EQ(part.size1, 0.0f);
        EXPECT_EQ(part.size2, 0.0f);
    }
    {
        // The second item is no code 90: code1 keeps its value, size1 is the item.
        Kanal2d::CNetzbauteil part(none);
        RESBUFCLASS list;
        list.Add(70, 2);
        list.Add(140, 400.0);
        // From here the codes are back in step: 90 gives code2 = 7 and the 140 behind it size2 =
        // 200. An item that does not fit is therefore not used up but offered to the next field.
        list.Add(90, 7);
        list.Add(140, 200.0);
        EXPECT_TRUE(part.readFromResbuf(list));
        EXPECT_EQ(part.form, 2);
        EXPECT_EQ(part.code1, 0);
        EXPECT_FLOAT_EQ(part.size1, 400.0f);
        EXPECT_EQ(part.code2, 7);
        EXPECT_FLOAT_EQ(part.size2, 200.0f);
    }
    Kanal2d::CNetzbauteil part(none);
    RESBUFCLASS empty;
    EXPECT_FALSE(part.readFromResbuf(empty));
    // The same empty list that was just refused is accepted in this mode. The part was built on a
    // null name, so there is still no object and load() returns 0.
    part.readMode = 1;
    EXPECT_TRUE(part.readFromResbuf(empty));
    EXPECT_TRUE(part.objectId.isNull());
    EXPECT_EQ(part.load(), 0);
}

TEST_F(DuctRun, AFreshRunStoresItsEndAtTheLastPickWithTheDirectionOfItsLastStraight)
{
    runKanal({"KANAL", "0,0", "0,2000", ""});
    const Kanal2d::tDrawing state = storedState();
    EXPECT_TRUE(state.lastPoint.isEqualTo({0, 2000, 0}));
    // From 0,0 to 0,2000 the run goes straight up, which is a quarter turn from the x axis.
    EXPECT_NEAR(state.heading, std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(state.mediumKey, CString("VL"));
    const DuctDrawn d = drawnInModelSpace();
    EXPECT_NE(endLineAt(d, {0, 0, 0}), nullptr);
    EXPECT_NE(endLineAt(d, {0, 2000, 0}), nullptr);

    // The next KANAL goes on from there: one pick draws the next straight.
    runKanal({"KANAL", "0,3000", "Ende"});
    // The first result is a snapshot taken before the second command, so model space has to be
    // read again.
    const DuctDrawn more = drawnInModelSpace();
    EXPECT_NE(endLineAt(more, {0, 3000, 0}), nullptr);
    EXPECT_TRUE(storedState().lastPoint.isEqualTo({0, 3000, 0}));
}

TEST_F(DuctRun, ZurueckSetsTheRunEndBackAndACornerAfterItShortensTheRightStraight)
{
    // 500 x 300, inner radius 100, leads 50: a right-angled bend reaches 400 along each leg.
    runKanal({"KANAL", "0,0", "1000,0", "1000,1000", "Zurück", "Ende"});
    Kanal2d::tDrawing state = storedState();
    // The 400 is half the width, 250, plus inner radius 100 plus lead 50. The bend at the corner
    // 1000,0 thus ends at 1000,400, and Zurück removes only the straight behind it.
    EXPECT_TRUE(state.lastPoint.isEqualTo({1000, 400, 0}))
        << state.lastPoint.x << "," << state.lastPoint.y;
    EXPECT_NEAR(state.heading, std::numbers::pi / 2, 1e-12);

    // Back past the bend: the first straight is the newest element again, and a corner at its
    // end shortens it.
    eraseAllDucts();
    // The first bend had cut the straight back from 1000 to 600, so after the second Zurück the
    // run ends at 600,0. The pick 600,1000 makes that point a corner, which takes another 400: the
    // straight now ends at 200,0, the new bend at 600,400 and the last straight at 600,1000.
    runKanal({"KANAL", "0,0", "1000,0", "1000,1000", "Zurück", "Zurück", "600,1000", "Ende"});
    const DuctDrawn d = drawnInModelSpace();
    // Code 152 stands at the ends of the straights and 154 at those of the bend. Where two
    // elements meet, both have an end line, so the same middle appears twice with different codes.
    const struct {
        Point3d middle;
        int code;
    } expected[] = {{{0, 0, 0}, 152},     {{200, 0, 0}, 152},   {{200, 0, 0}, 154},
                    {{600, 400, 0}, 154}, {{600, 400, 0}, 152}, {{600, 1000, 0}, 152}};
    for (const auto& e : expected) {
        bool found = false;
        for (const DuctEndLine& line : d.endLines) {
            const Point3d m((line.start.x + line.end.x) / 2, (line.start.y + line.end.y) / 2, 0);
            found = found || (m.distanceTo(e.middle) < 1e-6 && line.element == e.code);
        }
        EXPECT_TRUE(found) << e.middle.x << "," << e.middle.y << " " << e.code;
    }
    // The search above accepts the lines in whatever order they come and would miss extra ones.
    // Three elements with two ends each make six, so nothing of the elements taken back may
    // remain.
    EXPECT_EQ(d.endLines.size(), std::size(expected));
}

// With only a start point there is no element to take back, so Zurück leaves the command, and a
// lone start must not become a stored run end.
TEST_F(DuctRun, ZurueckRightAfterTheStartEndsTheCommandWithoutStoringTheRun)
{
    runKanal({"KANAL", "0,0", "Zurück"});
    EXPECT_FALSE(Kanal2d::isSetPoint(storedState().lastPoint));
    EXPECT_FALSE(host::editor::editor().commandActive());
}

TEST_F(DuctRun, SizesOfZeroOrLessAreRefusedBeforeAnythingIsDrawn)
{
    // Exactly one size per case is bad, and it is one the chosen shape uses: width or height for
    // rectangular, diameter for round. The other sizes are valid, so they cannot cause the
    // refusal.
    const struct {
        int round;
        double width, height, diameter;
    } cases[] = {{0, 0, 300, 250}, {0, -10, 300, 250}, {0, 500, -1, 250}, {1, 500, 300, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.round << " " << c.width << "x" << c.height << " d" << c.diameter);
        define("KANAL2D_TYP", c.round, 0);
        define("KANAL2D_BREITE", c.width, 0);
        define("KANAL2D_HOEHE", c.height, 0);
        define("KANAL2D_DURCHMESSER", c.diameter, 0);
        // Messages pile up across the cases; clearing them lets each case demand exactly one.
        m_messages.clear();
        runKanal({"KANAL", "0,0", "1000,0", ""});
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], "Ungültiges Kanalmaß!");
        EXPECT_TRUE(drawnInModelSpace().endLines.empty());
        EXPECT_FALSE(Kanal2d::isSetPoint(storedState().lastPoint));
    }
}

TEST_F(DuctRun, TheTextColourFollowsTheTextHeight)
{
    define("COLOR_025", 3, 1);
    define("COLOR_FREI", 5, 1);
    define("KANAL2D_BESCHRIFTEN", 1, 1);
    // The height 2.5 has a colour setting of its own and gives 3, while 2.4 has none and falls
    // back to COLOR_FREI with 5.
    for (const auto& [height, colour] : {std::pair{2.5, 3}, std::pair{2.4, 5}}) {
        SCOPED_TRACE(height);
        define("KANAL2D_TEXTHOEHE", height, 1);
        runKanal({"KANAL", "0,0", "2000,0", ""});
        host::db::Database* db = host::db::workingDatabase();
        host::db::ObjectPtr<host::db::BlockTableRecord> model(db->modelSpaceId());
        int texts = 0;
        for (ObjectId id : model->entityIds())
            if (host::db::ObjectPtr<host::db::Text> text(id); text && !text->isErased()) {
                EXPECT_EQ(text->colorIndex(), colour);
                ++texts;
            }
        // The loop skips whatever does not open as a text, so without this count it would also
        // succeed with no text at all.
        EXPECT_EQ(texts, 2);
        // Closed by hand, because eraseAllDucts() works on the same model space while this
        // variable is still in scope.
        model.close();
        eraseAllDucts();
    }
}

TEST_F(DuctRun, TheTextLineWeightFollowsTheTextHeightAndAHeightBeyondAnyWeightStillDraws)
{
    // Tenths of the height give the weight.
    define("KANAL2D_BESCHRIFTEN", 1, 1);
    for (const auto& [height, weight] : {std::pair{2.5, 25}, std::pair{3.5, 35}}) {
        SCOPED_TRACE(height);
        define("KANAL2D_TEXTHOEHE", height, 1);
        runKanal({"KANAL", "0,0", "2000,0", ""});
        host::db::Database* db = host::db::workingDatabase();
        host::db::ObjectPtr<host::db::BlockTableRecord> model(db->modelSpaceId());
        int texts = 0;
        for (ObjectId id : model->entityIds())
            if (host::db::ObjectPtr<host::db::Text> text(id); text && !text->isErased()) {
                EXPECT_EQ(text->lineWeight(), weight);
                ++texts;
            }
        EXPECT_EQ(texts, 2);
        model.close();
        eraseAllDucts();
    }
    // A height whose tenths no int holds is no line weight; the duct is drawn all the same.
    for (double height : {2.2e8, 1e300}) {
        SCOPED_TRACE(height);
        // 2.2e8 fits an int itself, but ten times that, 2.2e9, exceeds 2147483647. Converting such
        // a double to int is undefined in C++, so the range has to be checked on the double.
        define("KANAL2D_TEXTHOEHE", height, 1);
        runKanal({"KANAL", "0,0", "2000,0", ""});
        EXPECT_EQ(drawnInModelSpace().endLines.size(), 2u);
        eraseAllDucts();
    }
}

// A drawing whose settings lack the axis offset and the transition length.
class DuctRunWithoutOffsets : public DuctRun {
protected:
    // The flag is set in the constructor because gtest runs SetUp before the test body, where it
    // would come too late.
    DuctRunWithoutOffsets() { m_defineAllSettings = false; }
};

TEST_F(DuctRunWithoutOffsets, MissingOffsetAndTransitionLengthTakeTheirDefaults)
{
    {
        // The default is read from a fresh run object first, in a block of its own, so it is gone
        // before the command starts.
        Kanal2d::tRun run;
        EXPECT_DOUBLE_EQ(run.transitionLength, 500.0);
    }
    // Pins the view height before the marker's position is compared with a fixed number.
    host::editor::editor().sysVars().setInternal("VIEWSIZE", 512.0);
    runKanal({"KANAL", "0,0", "1000,0", "Ende"});
    const DuctDrawn d = drawnInModelSpace();
    EXPECT_NE(endLineAt(d, {0, 0, 0}), nullptr);
    EXPECT_NE(endLineAt(d, {1000, 0, 0}), nullptr);
    // The arrow stands at the run end, not out of the drawing.
    const Kanal2d::tDrawing state = storedState();
    EXPECT_TRUE(state.marker[0].isEqualTo({1015, 0, 0}))
        << state.marker[0].x << "," << state.marker[0].y;
}

} // namespace
