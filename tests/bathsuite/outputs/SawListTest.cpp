// The rail optimiser and the two saw-list listings on plain pieces.
#include "bathsuite/outputs/SawList.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace bathsuite::outputs;

namespace {

// All pieces get the same position text, so a listing can merge neighbours of equal length into
// one line.
std::vector<tStabStueck> sawTestPieces(const std::vector<unsigned>& lengths,
                                       const char* position = "01")
{
    std::vector<tStabStueck> pieces;
    for (unsigned length : lengths)
        pieces.push_back({length, CString(position)});
    return pieces;
}

// The optimiser as first described: the longest remaining piece opens a rail, then every further
// remaining piece, longest first, is taken while the rail's sum plus 1 plus its length stays
// below 5000. Quadratic, for comparison only.
std::vector<std::vector<unsigned>> sawReferenceRails(const std::vector<unsigned>& lengths)
{
    // Holds piece numbers counted from 1, as the optimiser returns them, which is why each lookup
    // into lengths subtracts 1.
    std::vector<unsigned> order(lengths.size());
    for (unsigned i = 0; i < order.size(); ++i)
        order[i] = i + 1;
    // The sort must be stable: equal lengths keep their input order, and the comparison with the
    // optimiser covers the piece numbers, not only the lengths.
    std::stable_sort(order.begin(), order.end(),
                     [&](unsigned a, unsigned b) { return lengths[a - 1] > lengths[b - 1]; });
    std::vector<std::vector<unsigned>> rails;
    // Each pass fills one rail and removes at least its first piece, so the loop ends. What is
    // left over stays sorted, so the front is again the longest piece.
    while (!order.empty()) {
        std::vector<unsigned> rail{order.front()};
        unsigned sum = lengths[order.front() - 1];
        std::vector<unsigned> rest;
        for (std::size_t i = 1; i < order.size(); ++i) {
            // The limit itself is excluded: 2500 + 1 + 2499 is 5000 and does not fit. The opening
            // piece is not tested, so callers must keep lengths to 5000 at most.
            const unsigned candidate = sum + 1 + lengths[order[i] - 1];
            if (5000.0 > candidate) {
                rail.push_back(order[i]);
                sum = candidate;
            } else {
                // A piece that does not fit does not close the rail; shorter ones are still tried.
                // With 4000, 900, 800 and 100, the first rail takes 4000 and 900 (4901), and both
                // 800 and 100 go to the next.
                rest.push_back(order[i]);
            }
        }
        rails.push_back(rail);
        order = rest;
    }
    return rails;
}

} // namespace

TEST(SawListRails, PiecesAreCutFromFiveMetreRailsWithOneMillimetrePerFurtherCut)
{
    struct Case {
        std::vector<unsigned> lengths;
        std::vector<int> rests; // per rail
        bool splitNote;
    };
    // The rest is 5000 minus the piece lengths alone, while fitting counts the cuts too. Four
    // pieces of 1200 need 4803 with their cuts, yet the rest is 200.
    const Case cases[] = {
        {{3000, 2000}, {2000, 3000}, true}, // 3000 + 1 + 2000 = 5001
        {{2500, 2499}, {2500, 2501}, true}, // 5000 is not below 5000
        {{2499, 2499}, {2}, false},         // the allowance is not subtracted from the rest
        {{5000}, {0}, false},
        {{1200, 1200, 1200, 1200}, {200}, false},
        {{4000, 800, 900, 100}, {100, 4100}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.lengths));
        tSaegeliste list;
        list.pieces = sawTestPieces(c.lengths);
        CMinStabVerschnitt optimiser;
        // calculate() has to come first, because it fills the rails that listRailsOptimized()
        // prints.
        ASSERT_TRUE(optimiser.calculate(list.pieces, list.rails));
        ASSERT_EQ(list.rails.size(), c.rests.size());
        listRailsOptimized(list);
        ASSERT_GE(list.optimisedLines.size(), c.rests.size() + 1);
        for (std::size_t r = 0; r < c.rests.size(); ++r) {
            const std::string head = "5m-Schiene Nr. " + std::to_string(r + 1) +
                                     " (Rest: " + std::to_string(c.rests[r]) + " mm)\n";
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the line begins with the head, whatever pieces follow.
            EXPECT_EQ(list.optimisedLines[r].str().rfind(head, 0), 0u)
                << list.optimisedLines[r].str();
        }
        // Every listing has one line beyond its rails, and the cases that need a second rail have
        // one more.
        EXPECT_EQ(list.optimisedLines.size(), c.rests.size() + (c.splitNote ? 2 : 1));
    }
}

TEST(SawListRails, ARunOfOnePositionIsOneLineAndEqualLengthsKeepTheirInputOrder)
{
    tSaegeliste list;
    list.pieces = sawTestPieces({1200, 1200, 1200, 1200});
    CMinStabVerschnitt optimiser;
    ASSERT_TRUE(optimiser.calculate(list.pieces, list.rails));
    listRailsOptimized(list);
    EXPECT_EQ(list.optimisedLines[0],
              "5m-Schiene Nr. 1 (Rest: 200 mm)\n   4x Pos.Nr. 01: 1200 mm\n");

    // Equal lengths of different positions: taken in the order they came.
    std::vector<std::vector<unsigned>> rails;
    ASSERT_TRUE(optimiser.optimize({700, 1500, 700, 1500, 500}, rails));
    ASSERT_EQ(rails.size(), 1u);
    // The numbers count from 1, longest piece first: both 1500s (2 and 4), both 700s (1 and 3),
    // then the 500. With four cuts the sum is 4904, so one rail is enough.
    EXPECT_EQ(rails[0], (std::vector<unsigned>{2, 4, 1, 3, 5}));
}

TEST(SawListRails, APieceLongerThanARailFailsTheRunAndIsNamedEvenBeyondSixteenBits)
{
    CMinStabVerschnitt optimiser;
    std::vector<std::vector<unsigned>> rails;
    // An empty list counts as a failure, not as a success with no rails.
    EXPECT_FALSE(optimiser.optimize({}, rails));
    EXPECT_FALSE(optimiser.optimize({1000, 5001, 200}, rails));
    // tooLongPiece() counts from 0, unlike the piece numbers in the rails: 5001 is the second
    // entry and gives 1.
    EXPECT_EQ(optimiser.tooLongPiece(), 1);
    // 70000 mm packed into 16 bits read as 4464 and fitted a rail.
    EXPECT_FALSE(optimiser.optimize({70000, 300}, rails));
    EXPECT_EQ(optimiser.tooLongPiece(), 0);
    EXPECT_TRUE(rails.empty());

    // One rail is put in beforehand, so the size check can tell an untouched output from one that
    // was cleared on failure.
    std::vector<t5mStab> built{t5mStab{}};
    EXPECT_FALSE(optimiser.calculate(sawTestPieces({100, 6000}), built));
    EXPECT_EQ(built.size(), 1u) << "the rails are left as they were";
}

TEST(SawListRails, MoreThanSixteenBitsOfPiecesKeepTheirNumbers)
{
    // 70000 pieces of 1249 mm: four to a rail (1249 + 3 x 1250 = 4999; a fifth makes 6249).
    const std::vector<unsigned> lengths(70000, 1249);
    CMinStabVerschnitt optimiser;
    std::vector<std::vector<unsigned>> rails;
    ASSERT_TRUE(optimiser.optimize(lengths, rails));
    ASSERT_EQ(rails.size(), 17500u);
    // With all lengths equal, the pieces come out in input order across the rails, so the numbers
    // must run from 1 to 70000 without a gap. A number cut to 16 bits would break the run after
    // 65535.
    unsigned expected = 1;
    for (const auto& rail : rails) {
        ASSERT_EQ(rail.size(), 4u);
        for (unsigned number : rail)
            ASSERT_EQ(number, expected++);
    }
}

TEST(SawListRails, TheRestTreeGivesTheRailsOfTheOptimiserAsDescribed)
{
    // The fixed seed makes the generator's sequence repeatable, but the standard leaves the
    // distribution's method open, so the lengths can differ between standard libraries.
    std::mt19937 random(61);
    for (int round = 0; round < 40; ++round) {
        // Odd rounds leave out pieces under 300, and every third round allows lengths up to 5000
        // where the others stop at 2600. No length exceeds a rail, so optimize() has to succeed.
        std::uniform_int_distribution<unsigned> length(round % 2 ? 300 : 1,
                                                       round % 3 ? 2600 : 5000);
        // The rounds grow from 1 piece to 508 (1 + 39 x 13).
        std::vector<unsigned> lengths(static_cast<std::size_t>(1 + round * 13));
        for (unsigned& l : lengths)
            l = length(random);
        CMinStabVerschnitt optimiser;
        std::vector<std::vector<unsigned>> rails;
        ASSERT_TRUE(optimiser.optimize(lengths, rails));
        // Compares the order of the rails and the piece numbers within them, so an equally short
        // but different packing fails as well.
        ASSERT_EQ(rails, sawReferenceRails(lengths)) << "round " << round;
    }
}

TEST(SawListSorted, OneLinePerLengthLongestFirstWithTheCountPaddedToFourCharacters)
{
    tSaegeliste list;
    for (int i = 0; i < 11; ++i)
        list.pieces.push_back({1200, "03"});
    for (int i = 0; i < 100; ++i)
        list.pieces.push_back({600, "04"});
    // Added after the shorter pieces but expected first, which shows that the listing sorts by
    // length.
    list.pieces.push_back({2400, "01"});
    // Another number but the same whole millimetres: merged under the first text.
    list.pieces.push_back({1200, "05"});
    for (int i = 0; i < 2; ++i)
        list.pieces.push_back({150, "09"});
    // Works from the pieces alone, so no optimiser run is needed before it.
    listPiecesSorted(list);
    const std::vector<CString> expected = {
        "1   Pos.Nr. 01: 2400 mm\n",
        "12  Pos.Nr. 03: 1200 mm\n",
        "100 Pos.Nr. 04: 600 mm\n",
        "2   Pos.Nr. 09: 150 mm\n",
    };
    std::vector<CString> got;
    for (const CString& line : list.sortedLines) {
        // "%ix%s": the count, an x, then the pad.
        std::string text = line.str();
        // The first x is the one after the count. If it were missing, npos + 1 would wrap to 0 and
        // the text would be doubled, so the comparison would still fail.
        const auto x = text.find('x');
        got.push_back(CString((text.substr(0, x) + text.substr(x + 1)).c_str()));
    }
    EXPECT_EQ(got, expected);
    // The loop has removed the x from its copies, so one line is checked unaltered. Its count of
    // 12 is the eleven pieces of 03 plus the one of 05.
    EXPECT_EQ(list.sortedLines[1], "12x  Pos.Nr. 03: 1200 mm\n");
}
