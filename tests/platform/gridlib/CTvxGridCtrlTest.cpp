// The headless grid: rows fetched from the owner, drop-down cells, and what a user does in it
// handed to the owner, which may refuse.
#include "platform/gridlib/CTvxGridCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// An owner with rows of (name, colour); the colour cell is a drop-down of three colours. A row
// with an empty name may not be left.
struct Owner {
    // Two rows to start with, one a name with the colour "rot" and one with "blau"; the expected
    // texts in the tests build on these values.
    std::vector<std::pair<std::string, std::string>> rows{{"a", "rot"}, {"b", "blau"}};
    std::vector<int> codes;

    // Answers one notification by filling n.text or n.answer in place. Each code is recorded
    // first, so codes also holds requests that are refused or not handled here.
    void operator()(GridNotification& n)
    {
        codes.push_back(n.code);
        // GN_INSERTROW can't use this test, because it also takes the index just past the last
        // row.
        const bool valid = n.row >= 0 && n.row < static_cast<int>(rows.size());
        switch (n.code) {
        case GN_GETCELL:
            if (valid) {
                // The colour cell's text is the current value followed by its choices, split by
                // bars: row 1 gives "blau|rot|blau|grün", which the grid shows as "blau" with the
                // choices rot, blau and grün.
                n.text = n.column == 0 ? rows[n.row].first : rows[n.row].second + "|rot|blau|grün";
                n.answer = 1;
            }
            break;
        case GN_SETCELL:
            if (valid) {
                (n.column == 0 ? rows[n.row].first : rows[n.row].second) = n.text.str();
                n.answer = 1;
            }
            break;
        case GN_CANEDIT:
            // Names may be edited in any row, but the colour of row 0 may not, which gives the
            // tests a cell that refuses input.
            n.answer = n.column == 0 || n.row > 0;
            break;
        case GN_CANLEAVEROW:
            // An index outside the rows does not block leaving; only an existing row with an empty
            // name does.
            n.answer = !valid || !rows[n.row].first.empty();
            break;
        case GN_INSERTROW:
            // An index equal to the row count is allowed and appends, as "F5 2" does with two
            // rows.
            if (n.row >= 0 && n.row <= static_cast<int>(rows.size())) {
                rows.insert(rows.begin() + n.row, {"", "rot"});
                n.answer = 1;
            }
            break;
        case GN_DELETEROW:
            if (valid) {
                rows.erase(rows.begin() + n.row);
                n.answer = 1;
            }
            break;
        default:
            break;
        }
    }
};

// The handler captures this fixture, and m_owner is declared before m_grid so that it outlives the
// grid that calls it.
class Grid : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_grid.InsertColumn("Name", 0, 10, 0);
        m_grid.InsertColumn("Farbe", 3, 10, kGridChoicesOnly);
        m_grid.SetNotifyHandler([this](GridNotification& n) { m_owner(n); });
        // The rows come from the owner, so the redraw follows once the columns and the handler are
        // set.
        m_grid.RedrawAll();
    }

    Owner m_owner;
    CTvxGridCtrl m_grid;
};

TEST_F(Grid, ShowsTheOwnersRowsWithDropDownValues)
{
    EXPECT_EQ(m_grid.GetRowCount(), 2);
    EXPECT_EQ(m_grid.describe(), "a | rot\nb | blau");
    EXPECT_EQ(m_grid.GetCellChoices(1, 1), (std::vector<CString>{"rot", "blau", "grün"}));
    EXPECT_TRUE(m_grid.GetCellChoices(0, 1).empty());
    EXPECT_EQ(m_grid.GetWindowText(), "a | rot\nb | blau");
}

TEST_F(Grid, EditsInsertsAndDeletesThroughTheOwner)
{
    ASSERT_TRUE(m_grid.applyInput("1,1=grün"));
    // Key names are taken in either case and with blanks around them. The new row 2 starts as an
    // empty name with "rot", gets the name "c", and moves up to index 1 when "F6 0" deletes "a".
    ASSERT_TRUE(m_grid.applyInput(" f5 2 "));
    ASSERT_TRUE(m_grid.applyInput("2,0=c"));
    ASSERT_TRUE(m_grid.applyInput("F6 0"));
    EXPECT_EQ(m_grid.describe(), "b | grün\nc | rot");
}

TEST_F(Grid, AColumnWithChoicesTakesTypedTextUnlessItTakesOnlyItsChoices)
{
    CTvxGridCtrl grid;
    grid.InsertColumn("Name", 0, 10, 0);
    // The same column as in the fixture but without kGridChoicesOnly, so "gelb" is accepted here
    // and refused by m_grid below.
    grid.InsertColumn("Farbe", 3, 10, 0);
    Owner owner;
    grid.SetNotifyHandler([&owner](GridNotification& n) { owner(n); });
    grid.RedrawAll();
    ASSERT_TRUE(grid.applyInput("1,1=gelb"));
    EXPECT_EQ(grid.GetCellText(1, 1), "gelb");
    EXPECT_FALSE(m_grid.applyInput("1,1=gelb"));
}

TEST_F(Grid, RefusalsChangeNothing)
{
    struct Row {
        const char* input;
        const char* why;
    } rows[] = {
        {"1,1=gelb", "no choice of the cell"},
        {"0,1=blau", "the owner forbids editing"},
        {"5,0=x", "no such row"},
        {"0,7=x", "no such column"},
        {"F6 9", "the owner knows no such row"},
        {"F5", "no row"},
        {"MENU 1", "no column"},
        {"0;0=x", "no cell"},
        {"", "nothing"},
    };
    // The inputs run one after another on the same grid, so a refusal that left something behind
    // would also show in the rows after it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_FALSE(m_grid.applyInput(row.input));
        EXPECT_EQ(m_grid.describe(), "a | rot\nb | blau");
    }
}

TEST_F(Grid, AnIncompleteRowCannotBeLeft)
{
    ASSERT_TRUE(m_grid.applyInput("F5 2"));
    ASSERT_TRUE(m_grid.applyInput("2,1=blau"));
    // Row 2 still has an empty name, so GN_CANLEAVEROW answers no and the edit in row 0 is
    // refused. Editing another cell of row 2 does not leave it, and once it is named "c" the same
    // input succeeds.
    EXPECT_FALSE(m_grid.applyInput("0,0=x"));
    ASSERT_TRUE(m_grid.applyInput("2,0=c"));
    ASSERT_TRUE(m_grid.applyInput("0,0=x"));
    EXPECT_EQ(m_grid.describe(), "x | rot\nb | blau\nc | blau");
}

TEST_F(Grid, MenuAndButtonReachTheOwner)
{
    ASSERT_TRUE(m_grid.applyInput("MENU 1,1"));
    ASSERT_TRUE(m_grid.applyInput("button 0,1"));
    // The owner has no case for either code and sets no answer, yet applyInput succeeds: it is
    // enough that the notification was delivered.
    EXPECT_EQ(m_owner.codes[m_owner.codes.size() - 1], GN_CELLBUTTON);
    EXPECT_EQ(std::count(m_owner.codes.begin(), m_owner.codes.end(), GN_CONTEXTMENU), 1);
}

} // namespace
