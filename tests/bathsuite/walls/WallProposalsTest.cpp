// The wall dialog's proposal lists and measure check, from hand-computed figures.
#include "bathsuite/walls/WallProposals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bathsuite::walls;

// Pins the figures the wall dialog offers and the message it gives on the entered corner measures.
// The proposal functions turn a product line and a cladding thickness t into a list, and for
// heights and depths a second function gives the index of the preset entry, so a list and its
// index have to change together. The corner legs computed from t go through the same rounding that
// the first test checks on its own. No drawing is needed.
TEST(WallProposals, RoundsUpToTheNextStepOfFive)
{
    const struct {
        double x;
        double expected;
    } rows[] = {
        {587.68, 595}, // 5 * 117 + 5 = 590, then one step more
        {600.0, 610},  // 605 is not 600: the next step beyond
        {605.0, 615},  // a value on a step still goes one beyond the next
        {707.68, 715}, {0.0, 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.x);
        EXPECT_DOUBLE_EQ(roundProposal(row.x), row.expected);
    }
}

// The last argument is the floor reference. With 1 the build-up of 80 stays out of the sum, 1340 +
// 18 = 1358; with 0 it joins the cladding, 840 + 12.5 + 80 = 932.5. The preset heights are
// therefore 1178 and 1222.5.
TEST(WallProposals, HeightsFollowProductLineCladdingAndFloorReference)
{
    // Montaro, t 18, heights over the finished floor: 1340+18, 1160+18, 1020+18, 870+18.
    EXPECT_EQ(heightProposals(true, 18, 80, 1), (std::vector<double>{1358, 1178, 1038, 888}));
    EXPECT_EQ(heightDefaultIndex(true), 1);
    // Stavik, t 12.5, over the raw floor with 80 of build-up: 840+92.5, 980+92.5, 1130+92.5.
    EXPECT_EQ(heightProposals(false, 12.5, 80, 0), (std::vector<double>{932.5, 1072.5, 1222.5}));
    EXPECT_EQ(heightDefaultIndex(false), 2);
}

TEST(WallProposals, PartitionDepthsCountTheCladdingTwice)
{
    // t 20 on both faces: 80+40, 125+40, 145+40, 165+40, 170+40, 210+40, 240+40; 205 proposed.
    const std::vector<double> partition = depthProposals(false, true, 20);
    EXPECT_EQ(partition, (std::vector<double>{120, 165, 185, 205, 210, 250, 280}));
    // Reading the list through the index ties the two together: a depth inserted ahead of 205
    // shifts the entry and fails here.
    EXPECT_EQ(partition[static_cast<std::size_t>(depthDefaultIndex(false, true))], 205);
    // A pre-wall in the Montaro line: 100+18 ... with 150+18 proposed.
    const std::vector<double> preWall = depthProposals(true, false, 18);
    EXPECT_EQ(preWall, (std::vector<double>{118, 163, 168, 218, 233, 258}));
    EXPECT_EQ(preWall[static_cast<std::size_t>(depthDefaultIndex(true, false))], 168);
    EXPECT_EQ(depthDefaultIndex(true, true), 3);
}

// The rounding rows 587.68 and 707.68 belong to the first case: 570 + 17.68 gives 595 and 690 +
// 17.68 gives 715. Exact comparison of doubles holds because rounding yields whole multiples of
// five.
TEST(WallProposals, CornerLegs)
{
    // t 12.5: 12.5 / cos 45 = 17.68.
    EXPECT_EQ(cornerLegProposals(CornerLeg::Form1AB, false, 12.5), (std::vector<double>{595, 715}));
    // 2t + 780 = 805: 5 * 161 + 5 = 810, one step more.
    EXPECT_EQ(cornerLegProposals(CornerLeg::Form2AB, false, 12.5),
              (std::vector<double>{815, 1000}));
    // 2t + 805 = 830 -> 840.
    EXPECT_EQ(cornerLegProposals(CornerLeg::Form1C, false, 12.5), (std::vector<double>{840, 1000}));
    // 2 * 12.5 * cos 45 + 1103 = 1120.68: 5 * 224 + 5 = 1125 -> 1130.
    EXPECT_EQ(cornerLegProposals(CornerLeg::Form2C, false, 12.5), (std::vector<double>{1130}));
    EXPECT_EQ(cornerLegProposals(CornerLeg::Form2C, true, 18), (std::vector<double>{710, 1315}));
    EXPECT_EQ(cornerLegProposals(CornerLeg::Form1C, true, 18), (std::vector<double>{710, 970}));
}

// Form 1 accepts one or two of its three legs. Form 2 counts the angle as a fourth measure and
// accepts three, or leg C with the angle; legs A and B alone are too few.
TEST(WallProposals, MeasureCheckOfTheCornerForms)
{
    const std::string few = "Es sind zu wenige Maße vorhanden!";
    const std::string many = "Es sind zu viele Maße vorhanden!";
    // Marks a field left open. It differs from -1, which counts as a measure: three times -1 is
    // too many, not too few.
    const double A = kOpenAuto;
    const struct {
        const char* name;
        int tab;
        double a, b, c, angle;
        std::string expected;
    } rows[] = {
        {"form 1 with leg C only", 1, A, A, 1000, A, ""},
        {"form 1 with two legs", 1, 800, 600, A, A, ""},
        {"form 1 without legs", 1, A, A, A, A, few},
        {"form 1 with all legs", 1, 800, 600, 1000, A, many},
        {"form 2 with legs A and B", 2, 800, 600, A, A, few},
        {"form 2 with leg C and the angle", 2, A, A, 1000, 90, ""},
        {"form 2 with three", 2, 800, A, 1000, 90, ""},
        {"form 2 with one", 2, A, A, A, 90, few},
        {"form 2 with four", 2, 800, 600, 1000, 90, many},
        {"a pre-wall tab always passes", 0, A, A, A, A, ""},
        {"'zeigen' counts as given", 1, -1, -1, -1, A, many},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(measureCheckMessage(row.tab, row.a, row.b, row.c, row.angle), row.expected);
    }
}
