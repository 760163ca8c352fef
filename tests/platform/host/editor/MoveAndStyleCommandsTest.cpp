// Tests of MOVE, -STYLE, the scale factors INSERT takes before the point, and the text groups of
// selection filters.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/host/editor/Selection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

// Runs MOVE, -STYLE, STYLE and INSERT with typed answers and then opens the drawing's objects to
// see what each command left. run() gives 0 when the commands went through and 1 here when the one
// command failed, so a refused input is checked both by that number and by the drawing staying as
// it was. Styles are opened in inner blocks, which closes them before the next command needs them.
// The last test runs no command and puts entities to selection filters directly.
class MoveAndStyleCommands : public HostFixture {};

} // namespace

TEST_F(MoveAndStyleCommands, MoveShiftsTheObjectsFromBaseToSecondPoint)
{
    const ObjectId line =
        add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)));
    // The first 5,0 picks the line, which runs through that point, and the empty answer ends the
    // selection. Base 5,0 and second point 105,50 then give a shift of (100, 50), so the start
    // lands on 100,50 and the end on 110,50.
    EXPECT_EQ(run({"MOVE", "5,0", "", "5,0", "105,50"}), 0);
    ObjectPtr<host::db::Line> moved(line);
    EXPECT_EQ(moved->start(), Point3d(100, 50, 0));
    EXPECT_EQ(moved->end(), Point3d(110, 50, 0));
}

// The style takes the answers and becomes current; Enter keeps what the style had; a width
// factor of 0 is refused and changes nothing.
TEST_F(MoveAndStyleCommands, StyleIsMadeFromTheAnswersAndBecomesCurrent)
{
    // After the name come the font file, height, width factor and angle; the last three empty
    // answers leave the yes/no questions at their defaults.
    EXPECT_EQ(run({"-STYLE", "NORM", "isocp.shx", "2.5000", "0.8000", "15.0000", "", "", ""}), 0);
    const ObjectId id = db().findTextStyle("NORM");
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(db().textstyle(), id);
    {
        ObjectPtr<host::db::TextStyleTableRecord> style(id);
        EXPECT_EQ(style->fileName(), "isocp.shx");
        EXPECT_DOUBLE_EQ(style->textSize(), 2.5);
        EXPECT_DOUBLE_EQ(style->xScale(), 0.8);
        // The angle is typed in degrees and stored in radians: 15 becomes about 0.2618.
        EXPECT_NEAR(style->obliquingAngle(), 15 * M_PI / 180, 1e-12);
    }
    // The name exists now, so the command edits that style. "Yes" answers the first yes/no
    // question, backwards, which is flag 2 in the style's generation flags.
    EXPECT_EQ(run({"-STYLE", "NORM", "", "", "", "", "Yes", "", ""}), 0);
    {
        ObjectPtr<host::db::TextStyleTableRecord> style(id);
        EXPECT_DOUBLE_EQ(style->textSize(), 2.5);
        EXPECT_EQ(style->generationFlags(), 2);
    }
    EXPECT_EQ(run({"-STYLE", "NULL", "", "0", "0", "0", "", "", ""}), 1);
    EXPECT_TRUE(db().findTextStyle("NULL").isNull());
}

TEST_F(MoveAndStyleCommands, StyleDialogChangesOnlyWhatWasTypedOfTheNamedStyle)
{
    ASSERT_EQ(run({"-STYLE", "NORM", "isocp.shx", "2.5", "0.8", "0", "", "", ""}), 0);
    // Makes Standard current, so that the dialog below opens on another style than the one it is
    // told to change.
    ASSERT_EQ(run({"-STYLE", "Standard", "", "", "", "", "", "", ""}), 0);
    // The dialog shows Standard; naming NORM and typing its angle leaves its height and width.
    EXPECT_EQ(run({"#dialog TextStyle | Style=NORM | ObliqueAngle=10 | OK", "STYLE"}), 0);
    const ObjectId id = db().findTextStyle("NORM");
    EXPECT_EQ(db().textstyle(), id);
    {
        ObjectPtr<host::db::TextStyleTableRecord> style(id);
        EXPECT_EQ(style->fileName(), "isocp.shx");
        EXPECT_DOUBLE_EQ(style->textSize(), 2.5);
        EXPECT_DOUBLE_EQ(style->xScale(), 0.8);
        EXPECT_NEAR(style->obliquingAngle(), 10 * M_PI / 180, 1e-12);
    }
    // Cancel changes nothing; a name a style cannot have fails and makes none.
    EXPECT_EQ(run({"#dialog TextStyle | Style=ANDERS | Cancel", "STYLE"}), 0);
    EXPECT_TRUE(db().findTextStyle("ANDERS").isNull());
    EXPECT_EQ(run({"#dialog TextStyle | Style=A<B | OK", "STYLE"}), 1);
    // Neither the cancelled dialog nor the refused name moved the current style away from NORM.
    EXPECT_EQ(db().textstyle(), id);
}

TEST_F(MoveAndStyleCommands, InsertTakesScaleFactorsBeforeThePoint)
{
    ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(), host::db::OpenMode::ForWrite);
    (void)blocks->add(std::make_unique<host::db::BlockTableRecord>("RAUM"));
    // Closed by hand because the pointer lives to the end of the test and would hold the block
    // table open for writing while INSERT runs.
    blocks.close();
    // Each option is followed by its factor. With all three given, INSERT asks for no scale after
    // the point, so the closing 0 is the rotation.
    EXPECT_EQ(run({"INSERT", "RAUM", "_XS", "50", "_YS", "40", "_ZS", "1.0", "10,10", "0"}), 0);
    // The new reference is appended to model space, so it is the last entity there.
    ObjectPtr<host::db::BlockReference> ref(modelSpace().back());
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->scaleFactors(), (host::geom::Scale3d{50, 40, 1}));
    EXPECT_EQ(ref->position(), Point3d(10, 10, 0));
}

// Texts are found by style, height, width factor, rotation and obliquing angle; other entities
// never match those groups.
TEST_F(MoveAndStyleCommands, FiltersTestTheGroupsOfTexts)
{
    // Rotation and width factor are set away from their defaults; the obliquing angle stays 0,
    // which the group 51 case relies on.
    auto text = std::make_unique<host::db::Text>(Point3d(0, 0, 0), "A", 2.5);
    text->setRotation(M_PI / 2);
    text->setWidthFactor(0.8);
    const ObjectId t = add(std::move(text));
    auto multi = std::make_unique<host::db::MText>();
    multi->setTextHeight(2.5);
    const ObjectId m = add(std::move(multi));
    const ObjectId l = add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    using host::db::TypedValue;
    struct Case {
        TypedValue group;
        bool text, mtext;
    };
    // Height 3.5 is the counter-check that a group present on both texts can still fail.
    // "STANDARD" must find the style Standard, so names compare without regard to case. The MText
    // fails group 51 with 0.0, so a group it does not offer is no match rather than a zero.
    for (const Case& c :
         {Case{TypedValue(40, 2.5), true, true}, Case{TypedValue(40, 3.5), false, false},
          Case{TypedValue(41, 0.8), true, false}, Case{TypedValue(50, M_PI / 2), true, false},
          Case{TypedValue(51, 0.0), true, false}, Case{TypedValue(7, "STANDARD"), true, true}}) {
        auto filter = host::editor::SelectionFilter::fromGroups({c.group});
        ASSERT_TRUE(filter) << c.group.code();
        // The temporary pointer keeps the entity open until the whole statement ends, long enough
        // for matches() to read it.
        EXPECT_EQ(filter->matches(*ObjectPtr<host::db::Entity>(t)), c.text) << c.group.code();
        EXPECT_EQ(filter->matches(*ObjectPtr<host::db::Entity>(m)), c.mtext) << c.group.code();
        EXPECT_FALSE(filter->matches(*ObjectPtr<host::db::Entity>(l))) << c.group.code();
    }
}
