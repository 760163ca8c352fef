// The panelling records' shape rules, the board format by edition and the project head of the
// list exports.
#include "bathsuite/outputs/PanellingRecords.h"

#include "bathsuite/app/ModuleGlobals.h"

#include <gtest/gtest.h>

using namespace bathsuite::outputs;

TEST(PanellingRecords, TheAreaOfEachFormIsThatOfItsOutline)
{
    struct Case {
        tFlaechenStueck piece;
        double area;
    };
    // Form 3 adds up from three strips: 400 * (600 + 1000) / 2 = 320,000 on the left, 1100 * 1000
    // in the middle and 500 * (1000 + 800) / 2 = 450,000 on the right. A form that is not known,
    // such as 7, has the area 0.
    const Case cases[] = {
        {{0, 2000, 1000}, 2'000'000},
        {{1, 2000, 1000, 600}, 2000 * 600 + 400 * 2000 / 2.0},
        {{4, 2000, 1000, 600}, 2000 * 600 + 400 * 2000 / 2.0},
        {{3, 2000, 1000, 600, 800, 400, 500}, 1'870'000},
        // A triangular shelf: half its bounding rectangle wherever the peak lies.
        {{2, 900, 600, 0, 0, 300}, 270'000},
        {{2, 900, 600, 0, 0, 900}, 270'000},
        {{7, 900, 600}, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(areaOf(c.piece), c.area) << c.piece.form;
    // A form keeps only the values it uses.
    const tFlaechenStueck rising(1, 2000, 1000, 600, 5, 6, 7);
    EXPECT_EQ(rising.b + rising.c + rising.d, 0u);
}

TEST(PanellingRecords, HeightAtASupportFollowsTheTopEdge)
{
    tFlaechenStueck peak(2, 2000, 1000, 400, 600, 1500);
    peak.supports = {750, 1750};
    // Index 0 is the left edge and the index after the last support is the right edge. Between
    // them the height follows the slope: 700 at 750, before the peak at 1500, and 800 at 1750,
    // beyond it.
    EXPECT_DOUBLE_EQ(heightAtSupport(peak, 0), 400);
    EXPECT_DOUBLE_EQ(heightAtSupport(peak, 1), 400 + 750 * 600 / 1500.0);
    EXPECT_DOUBLE_EQ(heightAtSupport(peak, 2), 1000 - 250 * 400 / 500.0);
    EXPECT_DOUBLE_EQ(heightAtSupport(peak, 3), 600);

    tFlaechenStueck flat(3, 2000, 1000, 600, 800, 400, 500);
    flat.supports = {200, 1000, 1800};
    // The flat middle runs from 400 to 2000 - 500 = 1500. The support at 200 is halfway up the
    // left slope, and the one at 1800 is 300 down the right slope, at 880.
    const double expected[] = {600, 800, 1000, 1000 - 300 * 200 / 500.0, 800};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(heightAtSupport(flat, i), expected[i]) << i;

    tFlaechenStueck falling(4, 1000, 900, 300);
    falling.supports = {500};
    EXPECT_DOUBLE_EQ(heightAtSupport(falling, 1), 600);
    // Without supports a sloped surface reports its full height.
    falling.supports.clear();
    EXPECT_DOUBLE_EQ(heightAtSupport(falling, 0), 900);
    tFlaechenStueck unknown(9, 1000, 900);
    unknown.supports = {500};
    // A form that is not known gives -1, which cannot be mistaken for a height.
    EXPECT_DOUBLE_EQ(heightAtSupport(unknown, 1), -1.0);
}

TEST(PanellingRecords, TheBoardFormatFollowsTheEdition)
{
    // The checks below are EXPECT, which carries on after a failure; an ASSERT would return before
    // the mode is put back at the end.
    const int kept = bathsuite::app::montaroModeRef();
    bathsuite::app::montaroModeRef() = 0;
    EXPECT_EQ(boardWidth(3), 1000);
    EXPECT_EQ(boardHeight(), 1500);
    bathsuite::app::montaroModeRef() = 1;
    EXPECT_EQ(boardWidth(0), 1300);
    EXPECT_EQ(boardHeight(), 600);
    bathsuite::app::montaroModeRef() = kept;
}

TEST(ArticleList, TheProjectHeadFillsEmptyFieldsWithABlankAndWritesTheFullYear)
{
    std::tm date{};
    // std::tm counts months from 0 and years from 1900, so 11 is December and 126 is 2026.
    date.tm_mday = 11;
    date.tm_mon = 11;
    date.tm_year = 126;
    const CProjectInfo empty = makeProjectInfo("", "", "", date);
    EXPECT_EQ(empty.number, " ");
    // With both names empty only the separator is left, while an empty number becomes a blank.
    EXPECT_EQ(empty.text, " - ");
    EXPECT_EQ(empty.date, "11.12.2026");
    const CProjectInfo full = makeProjectInfo("P-17", "Haus A", "Bad OG", date);
    EXPECT_EQ(full.number, "P-17");
    EXPECT_EQ(full.text, "Haus A - Bad OG");

    ArticleListBuilder builder;
    // Append adds an entry at the end of the list and returns a reference to it, so the text is
    // set in the list itself.
    builder.append().text = "erste";
    builder.append().text = "zweite";
    ASSERT_EQ(builder.list->GetCount(), 2);
    EXPECT_EQ(builder.list->GetHead()->text, "erste");
    EXPECT_EQ(builder.list->GetTail()->text, "zweite");
}
