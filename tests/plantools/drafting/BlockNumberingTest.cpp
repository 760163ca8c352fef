// Block numbering: labels of grids under the rule's kinds, starts, steps and tolerances, blocks
// at 0 and many columns, and NUMERIEREN and HOLEATTRIBUT run on block references.
#include "plantools/drafting/commands/BlockNumbering.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using plantools::drafting::numberingLabels;
using plantools::drafting::NumberingRule;

namespace {

// Points of a grid, row by row from the bottom, each row from the left.
std::vector<Point3d> numberingGrid(int columns, int rows, double spacing)
{
    // The order of the points matters, because labels come back in the order of the input.
    // Coordinates start at 100: three columns with spacing 1000 lie at 100, 1100 and 2100.
    std::vector<Point3d> points;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            points.emplace_back(100 + c * spacing, 100 + r * spacing, 0);
    return points;
}

} // namespace

TEST(BlockNumberingLabels, GridsUnderTheRulesKindsStartsAndSteps)
{
    struct Case {
        const char* what;
        NumberingRule rule;
        std::vector<Point3d> points;
        std::vector<std::string> expected;
    };
    // An untouched rule counts columns as numbers from 1 and rows as letters from A with a dot
    // between them, so the second column of the third row is "2.C".
    NumberingRule defaults;
    NumberingRule noRows;
    // Kind 0 drops the row part together with its separator: the label is "1", not "1.". Both rows
    // of the grid therefore repeat "1", "2", "3".
    noRows.rowKind = 0;
    NumberingRule wrap;
    // Kind 2 counts in letters. Starting at "Y", the third column runs past "Z" and goes on with
    // "A".
    wrap.columnKind = 2;
    wrap.columnStart = "Y";
    wrap.rowKind = 0;
    NumberingRule onlyFirst;
    onlyFirst.columnKind = 2;
    // The letter moves on from "A" while the "1" behind it is carried along unchanged, giving
    // "A1", "B1", "C1".
    onlyFirst.columnStart = "A1";
    onlyFirst.rowKind = 0;
    NumberingRule tens;
    tens.columnStart = "10";
    tens.columnStep = 5;
    tens.rowKind = 0;
    NumberingRule prefixed;
    prefixed.prefix = "V-";
    // A separator of 0 puts nothing between the parts. With a row step of 2 the rows read A, C, E,
    // so the second label is "V-1C".
    prefixed.separator = 0;
    prefixed.rowStep = 2;
    const std::vector<Case> cases = {
        {"3 x 3 defaults",
         defaults,
         numberingGrid(3, 3, 1000),
         {"1.A", "2.A", "3.A", "1.B", "2.B", "3.B", "1.C", "2.C", "3.C"}},
        {"no row part, no separator",
         noRows,
         numberingGrid(3, 2, 10),
         {"1", "2", "3", "1", "2", "3"}},
        {"letters wrap", wrap, numberingGrid(4, 1, 10), {"Y", "Z", "A", "B"}},
        {"only the first character counts", onlyFirst, numberingGrid(3, 1, 10), {"A1", "B1", "C1"}},
        {"start 10 step 5", tens, numberingGrid(3, 1, 10), {"10", "15", "20"}},
        {"prefix, no separator, row step 2",
         prefixed,
         numberingGrid(1, 3, 10),
         {"V-1A", "V-1C", "V-1E"}},
        // Selection order does not matter: columns count from the left, rows from the bottom.
        {"any order", defaults, {{20, 5, 0}, {10, 5, 0}, {10, -5, 0}}, {"2.B", "1.B", "1.A"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberingLabels(c.rule, c.points), c.expected) << c.what;
}

TEST(BlockNumberingLabels, ToleranceMergesNearValues)
{
    NumberingRule rule;
    rule.rowKind = 0;
    const std::vector<Point3d> points = {{10, 0, 0}, {10.4, 0, 0}, {20, 0, 0}};
    rule.columnTolerance = 0.5;
    // 10 and 10.4 are 0.4 apart, within the tolerance of 0.5, and share column 1. The point at 20
    // gets "2" because merged columns are counted, not points. With tolerance 0 the same points
    // make three columns.
    EXPECT_EQ(numberingLabels(rule, points), (std::vector<std::string>{"1", "1", "2"}));
    rule.columnTolerance = 0.0;
    EXPECT_EQ(numberingLabels(rule, points), (std::vector<std::string>{"1", "2", "3"}));
}

// Zero is a value like any other, and there is no limit on the number of columns: a block at
// X = 0 is the first column, and 150 columns are all labelled, each its own.
TEST(BlockNumberingLabels, BlocksAtZeroAndManyColumnsAreAllLabelled)
{
    NumberingRule rule;
    rule.rowKind = 0;
    std::vector<Point3d> points;
    for (int c = 1; c <= 150; ++c)
        points.emplace_back(c * 10.0, 0, 0);
    // The point at X = 0 is added last but is the leftmost column. So the last label is "1", the
    // first point at X = 10 gets "2", and the one at X = 1500 gets "151".
    points.emplace_back(0, 0, 0);
    const std::vector<std::string> labels = numberingLabels(rule, points);
    ASSERT_EQ(labels.size(), 151u);
    EXPECT_EQ(labels.back(), "1");
    EXPECT_EQ(labels[0], "2");
    EXPECT_EQ(labels[149], "151");
    // A set drops duplicates, so 151 entries prove that no two columns share a label.
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), 151u);

    // The same in Y with row letters: row 0 is "A".
    NumberingRule rows;
    rows.columnKind = 0;
    EXPECT_EQ(numberingLabels(rows, {{5, 0, 0}, {5, 30, 0}}), (std::vector<std::string>{"A", "B"}));
}

TEST(BlockNumberingLabels, LetterPartsRunRoundTheirAlphabet)
{
    using plantools::drafting::numberingPart;
    // The arguments are kind, start, index and step. 27 steps from "a" go once round the 26
    // letters and one further, to "b". Below, 26001 steps from "Z" leave a remainder of 1 and give
    // "A"; the case of the start letter is kept.
    EXPECT_EQ(numberingPart(2, "a", 27, 1), "b");
    EXPECT_EQ(numberingPart(2, "Z", 26 * 1000 + 1, 1), "A");
    // A digit counts on through the punctuation to the capitals.
    EXPECT_EQ(numberingPart(2, "9", 8, 1), "A");
    // The first letter moves from A to B, and the result is cut to nine characters, so "JKL" is
    // lost.
    EXPECT_EQ(numberingPart(2, "ABCDEFGHIJKL", 1, 1), "BBCDEFGHI");
    // A numeric start without leading digits counts as 0, so index 2 with step 3 gives 0 + 2 * 3 =
    // 6. In "7a" the leading 7 is used and the rest dropped.
    EXPECT_EQ(numberingPart(1, "x", 2, 3), "6");
    EXPECT_EQ(numberingPart(1, "7a", 0, 3), "7");
}

namespace {

class NumeriereTest : public StoreHostFixture {
protected:
    NumeriereTest() : StoreHostFixture("tvx_numeriere") {}

    void SetUp() override
    {
        // A fatal failure inside the base SetUp only leaves that function. The macro ends this one
        // too, before m_store is used.
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        auto& stack = host::editor::editor().commandStack();
        // Both commands go into one group, so that TearDown can take them out with a single call.
        // They sit in the editor's command stack, not in the fixture, and would otherwise outlast
        // the test.
        stack.addCommand("NUMTEST", "NUMERIEREN", "NUMERIEREN", 0,
                         [] { plantools::drafting::numerierenCommand(); });
        stack.addCommand("NUMTEST", "HOLEATTRIBUT", "HOLEATTRIBUT", 0,
                         [] { plantools::drafting::holeAttributCommand(); });
        for (const char* key : {"NUM_ATT", "NUM_XSTART", "NUM_YSTART", "NUM_PREFIX"})
            m_store->make(key, CString(""), 3);
        m_store->set("NUM_ATT", CString("NR"), 2);
        m_store->set("NUM_XSTART", CString("1"), 2);
        m_store->set("NUM_YSTART", CString("A"), 2);
    }
    void TearDown() override
    {
        host::editor::editor().commandStack().removeGroup("NUMTEST");
        StoreHostFixture::TearDown();
    }

    ObjectId block(const Point3d& at, const std::vector<std::string>& tags)
    {
        // The definition is made on the first call and found by name on later ones, so all blocks
        // of a test share it and differ just in place and attributes.
        ObjectId def = m_db->findBlock("NUMBLOCK");
        if (def.isNull()) {
            ObjectPtr<host::db::SymbolTable> blocks(m_db->blockTableId(), OpenMode::ForWrite);
            def = *blocks->add(std::make_unique<host::db::BlockTableRecord>("NUMBLOCK"));
            // Something to pick.
            ObjectPtr<host::db::BlockTableRecord> record(def, OpenMode::ForWrite);
            (void)record->appendEntity(
                std::make_unique<host::db::Line>(Point3d(-10, 0, 0), Point3d(10, 0, 0)));
        }
        const ObjectId id =
            *m_db->appendToModelSpace(std::make_unique<host::db::BlockReference>(at, def));
        ObjectPtr<host::db::BlockReference> ref(id, OpenMode::ForWrite);
        // Attributes start with the text "?", which tells an untouched one from a labelled one.
        // Tags are taken as given, including repeats and lower case.
        for (const std::string& tag : tags)
            (void)ref->appendAttribute(std::make_unique<host::db::Attribute>(at, "?", tag));
        return id;
    }

    static std::vector<std::string> texts(ObjectId id)
    {
        std::vector<std::string> found;
        ObjectPtr<host::db::BlockReference> ref(id);
        for (ObjectId a : ref->attributeIds())
            found.push_back(ObjectPtr<host::db::Attribute>(a)->textString());
        return found;
    }

    // The lines are queued and then worked off in one go: a command name first, then its answers.
    // An empty line ends a selection.
    static void script(const std::vector<std::string>& lines)
    {
        host::editor::editor().commandLine().appendScript(lines, "test");
        host::editor::editor().runInput();
    }
};

} // namespace

TEST_F(NumeriereTest, LabelsEveryAttributeOfTheTagAndIgnoresOtherBlocks)
{
    // "nr" and "NR" both match the setting "NR", so case is ignored and a repeated tag is labelled
    // each time. "TYP" keeps its "?".
    const ObjectId a = block({0, 0, 0}, {"nr", "NR", "TYP"});
    const ObjectId b = block({500, 0, 0}, {"NR"});
    const ObjectId c = block({0, 500, 0}, {"NR"});
    // This block lies between the others in X and Y but lacks the tag. If it took part, it would
    // claim a column and a row of its own, and b would become "3.A" and c "1.C".
    const ObjectId other = block({250, 250, 0}, {"TYP"});
    script({"NUMERIEREN", "ALL", ""});
    EXPECT_EQ(texts(a), (std::vector<std::string>{"1.A", "1.A", "?"}));
    EXPECT_EQ(texts(b), (std::vector<std::string>{"2.A"}));
    EXPECT_EQ(texts(c), (std::vector<std::string>{"1.B"}));
    EXPECT_EQ(texts(other), (std::vector<std::string>{"?"}));

    // Both kinds "none": nothing is asked and nothing changes.
    m_store->make_set("NUM_XTYP", 0, 2);
    m_store->make_set("NUM_YTYP", 0, 2);
    m_store->set("NUM_PREFIX", CString("X"), 2);
    // The script holds no selection answers, since the command ends before asking for one. The
    // prefix "X" set above would show in the text if labels were still written.
    script({"NUMERIEREN"});
    EXPECT_EQ(texts(b), (std::vector<std::string>{"2.A"}));
}

TEST_F(NumeriereTest, HoleAttributStoresTheChosenTag)
{
    block({0, 0, 0}, {"POS", "TYP"});
    block({500, 0, 0}, {});
    // The pick at (0, 0) hits the block's line, which runs through the insertion point. The dialog
    // line then chooses the second tag, so a result of "TYP" cannot come from taking the first one
    // or from the "NR" stored in SetUp.
    script({"HOLEATTRIBUT", "0,0", "#dialog DlgAttribute | Attribute=TYP | OK"});
    EXPECT_EQ(m_store->getString("NUM_ATT", 2), CString("TYP"));
    // A block without attributes says so and keeps the tag.
    host::app::uiDriver().queueMessageBoxAnswer(IDOK);
    script({"HOLEATTRIBUT", "500,0"});
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "Element enthält keine Attribute!");
    EXPECT_EQ(m_store->getString("NUM_ATT", 2), CString("TYP"));
}
