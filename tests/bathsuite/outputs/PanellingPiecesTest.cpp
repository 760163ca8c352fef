// The panelling pieces of a pre-wall and a corner wall: the order of the surfaces around
// openings, doors, partition walls and shelves, the outline of pieces cut from a sloped front,
// and one board layout for all walls of a list.
#include "tests/bathsuite/construction/ConstructionTestDrawing.h"

#include "bathsuite/outputs/BoardOptimiser.h"
#include "bathsuite/outputs/PanellingPieces.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using bathsuite::outputs::appendCornerWallPieces;
using bathsuite::outputs::appendPreWallPieces;
using bathsuite::outputs::areaOf;
using bathsuite::outputs::CornerWallPanelling;
using bathsuite::outputs::frontPieceOutline;
using bathsuite::outputs::heightAtSupport;
using bathsuite::outputs::PreWallPanelling;
using bathsuite::outputs::tFlaechenStueck;

// A straight pre-wall 3000 long and 2000 high, 200 deep, with verticals every 600 mm from 25
// and a window from 1200 to 1800, 800 to 1600: the verticals at 1180 and 1820 frame it, the one
// at 1500 is cut into a piece below and one above.
PreWallPanelling panellingWallWithWindow()
{
    PreWallPanelling wall;
    wall.name = "Installationswand 01";
    wall.frontLength = 3000;
    wall.h1 = wall.h2 = 2000;
    wall.depth = 200;
    wall.length = 3000;
    wall.cladding = 12.5;
    // Each vertical gives its distance along the front and the height it starts at, so 1500
    // appears twice: once from the floor and once from 1600, the top of the window.
    wall.verticals = {{25, 0},      {600, 0},  {1180, 0}, {1500, 0},
                      {1500, 1600}, {1820, 0}, {2400, 0}, {2975, 0}};
    // The order is left edge, right edge, top, bottom: the top (1600) comes before the bottom
    // (800).
    wall.blockers = {{1200, 1800, 1600, 800, 0}};
    return wall;
}

// Puts name, form, size and supports into one string, so a failed comparison shows whole pieces.
// The values a to d are not in it, and tests of sloped pieces compare them separately. Each
// support is followed by a blank, hence the blank before the closing bracket in the expected
// texts.
std::string panellingPieceText(const tFlaechenStueck& p)
{
    std::string text = std::string(p.name.GetString()) + " " + std::to_string(p.form) + " " +
                       std::to_string(p.width) + "x" + std::to_string(p.height) + " [";
    for (int s : p.supports)
        text += std::to_string(s) + " ";
    return text + "]";
}

// Keeps the order of the pieces, so comparing the result with a list checks order and count as
// well as content.
std::vector<std::string> panellingTexts(const std::vector<tFlaechenStueck>& pieces)
{
    std::vector<std::string> texts;
    for (const tFlaechenStueck& p : pieces)
        texts.push_back(panellingPieceText(p));
    return texts;
}

} // namespace

// The left front runs from 0 to the vertical at 1180, the right one from the vertical at 1820 to
// 3000, so both are 1180 wide. Supports count from the left edge of their own piece: 2400 - 1820 =
// 580 and 2975 - 1820 = 1155. A vertical on the right edge is listed (1180), one on the left edge
// (1820) is not. The reveals are the wall's depth of 200 by the opening's height or width.
TEST(PanellingPieces, AWindowGivesEightPiecesInTheirOrder)
{
    std::vector<tFlaechenStueck> pieces;
    appendPreWallPieces(panellingWallWithWindow(), pieces);
    const std::vector<std::string> expected = {
        "Installationswand 01: Frontfläche 0 1180x2000 [25 600 1180 ]",
        "Installationswand 01: Öffnung-Innen Vertikal 0 200x800 []",
        "Installationswand 01: Öffnung-Innen Vertikal 0 200x800 []",
        "Installationswand 01: Öffnung-Innen Horizontal 0 600x200 []",
        "Installationswand 01: Öffnung-Innen Horizontal 0 600x200 []",
        "Installationswand 01: Frontfläche 0 1180x2000 [580 1155 ]",
        // Below and above the window, with the cut vertical as support.
        "Installationswand 01: Frontfläche 0 600x800 [300 ]",
        "Installationswand 01: Frontfläche 0 600x400 [300 ]",
    };
    EXPECT_EQ(panellingTexts(pieces), expected);
}

TEST(PanellingPieces, ADoorHasNoPieceBelowAndOneRevealAcrossItsTop)
{
    PreWallPanelling wall = panellingWallWithWindow();
    // A bottom of 0 makes the opening a door: its side reveals are 1600 high, and the piece above
    // it is 2000 - 1600 = 400 high.
    wall.blockers = {{1200, 1800, 1600, 0, 0}};
    std::vector<tFlaechenStueck> pieces;
    appendPreWallPieces(wall, pieces);
    const std::vector<std::string> expected = {
        "Installationswand 01: Frontfläche 0 1180x2000 [25 600 1180 ]",
        "Installationswand 01: Öffnung-Innen Vertikal 0 200x1600 []",
        "Installationswand 01: Öffnung-Innen Vertikal 0 200x1600 []",
        "Installationswand 01: Öffnung-Innen Horizontal 0 600x200 []",
        "Installationswand 01: Frontfläche 0 1180x2000 [580 1155 ]",
        "Installationswand 01: Frontfläche 0 600x400 [300 ]",
    };
    EXPECT_EQ(panellingTexts(pieces), expected);
}

TEST(PanellingPieces, APartitionWallListsItsFrontPiecesAgainAsBackAndItsNicheAndEnds)
{
    PreWallPanelling wall = panellingWallWithWindow();
    wall.partition = true;
    wall.blockers[0].nicheDepth = 100;
    // Only profiles within the opening support the back of the niche: 1300 and 1500 become 100 and
    // 300 measured from 1200, while 1900 lies beyond the right edge at 1800 and drops out.
    wall.openingProfiles = {1300, 1500, 1900};
    wall.leftEnd = true;
    wall.partHeight = true;
    std::vector<tFlaechenStueck> pieces;
    appendPreWallPieces(wall, pieces);
    const std::vector<std::string> texts = panellingTexts(pieces);
    // The indexes below need all 13 entries, so a wrong count ends the test here. Only the two
    // fronts beside the opening come again as back, at 8 and 9; entry 10 is already the niche.
    ASSERT_EQ(texts.size(), 13u);
    // A part-height wall is clad below its shelf.
    EXPECT_EQ(texts[0], "Installationswand 01: Frontfläche 0 1180x1987 [25 600 1180 ]");
    // The back ends below the shelf like the front: 2000 - 12.5 = 1987.5, cut down to 1987. The
    // end piece keeps the full 2000.
    EXPECT_EQ(texts[8], "Installationswand 01: Rückseite 0 1180x1987 [25 600 1180 ]");
    EXPECT_EQ(texts[9], "Installationswand 01: Rückseite 0 1180x1987 [580 1155 ]");
    EXPECT_EQ(texts[10], "Installationswand 01: Nische Rückseite 0 600x800 [100 300 ]");
    EXPECT_EQ(texts[11], "Installationswand 01: linke Stirnseite 0 200x2000 []");
    EXPECT_EQ(texts[12], "Installationswand 01: Ablage 0 200x3000 []");
}

TEST(PanellingPieces, AFallingTopGivesFormFourWithHeightsFallingOverItsSupports)
{
    PreWallPanelling wall;
    wall.name = "W";
    wall.frontLength = 2000;
    wall.h1 = 2000;
    wall.h2 = 1500;
    wall.verticals = {{500, 0}, {1000, 0}, {1500, 0}};
    std::vector<tFlaechenStueck> pieces;
    appendPreWallPieces(wall, pieces);
    ASSERT_EQ(pieces.size(), 1u);
    const tFlaechenStueck& front = pieces[0];
    EXPECT_EQ(front.form, 4);
    EXPECT_EQ(front.height, 2000u);
    EXPECT_EQ(front.a, 1500u);
    // Index 0 is the left edge, 1 to 3 are the supports and 4 is the right edge. The top falls 500
    // over 2000, so 125 for each step of 500.
    const double expected[] = {2000, 1875, 1750, 1625, 1500};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(heightAtSupport(front, i), expected[i]) << i;
}

TEST(PanellingPieces, PiecesOfASlopedFrontCutByAWindowAddUpToTheFrontLessTheOpening)
{
    // Rising from 1500 to 2500; verticals on the window's edges, one cut in the middle.
    PreWallPanelling wall;
    wall.name = "W";
    wall.frontLength = 3000;
    wall.h1 = 1500;
    wall.h2 = 2500;
    // Verticals exactly at 1200 and 1800 make the side pieces end on the window's edges. With
    // verticals at 1180 and 1820 they would end 20 short of the opening and the areas would not
    // add up to this sum.
    wall.verticals = {{600, 0}, {1200, 0}, {1500, 0}, {1500, 1600}, {1800, 0}, {2400, 0}};
    wall.blockers = {{1200, 1800, 1600, 800, 0}};
    std::vector<tFlaechenStueck> pieces;
    appendPreWallPieces(wall, pieces);
    double sum = 0;
    for (const tFlaechenStueck& p : pieces)
        if (p.name == "W: Frontfläche")
            sum += areaOf(p);
    // The mean height of the front is (1500 + 2500) / 2 = 2000. The reveals have other names and
    // stay out of the sum.
    EXPECT_DOUBLE_EQ(sum, 3000.0 * 2000.0 - 600.0 * 800.0);
    // The left piece rises from 1500 to 1900 over its own width, the piece above the window
    // from 300 to 500.
    EXPECT_EQ(panellingPieceText(pieces[0]), "W: Frontfläche 1 1200x1900 [600 1200 ]");
    EXPECT_EQ(pieces[0].a, 1500u);
    // The top climbs 1000 over 3000, so it is 1900 high at x = 1200 and 2100 at x = 1800; less the
    // window's top of 1600 that leaves 300 and 500.
    EXPECT_EQ(panellingPieceText(pieces.back()), "W: Frontfläche 1 600x500 [300 ]");
    EXPECT_EQ(pieces.back().a, 300u);
}

TEST(PanellingPieces, AStretchOfTheFrontTakesTheFormOfItsOwnOutline)
{
    // A gable 1000 high at the ends and 2000 at x = 1500 of 3000; a flat middle 2000 high from
    // 1000 to 2000.
    const tFlaechenStueck gable(2, 3000, 2000, 1000, 1000, 1500);
    // In form 3, a and b are the heights at the left and right edge, c and d the widths of the two
    // slopes. In form 2, c is the position of the peak.
    const tFlaechenStueck flat(3, 3000, 2000, 1000, 1200, 1000, 1000);
    struct Case {
        const tFlaechenStueck* front;
        double x0;
        double x1;
        double base;
        tFlaechenStueck expected;
    };
    // The gable climbs 1000 over 1500, so above a base of 1200 the stretch from 1000 starts at
    // 1666.67 - 1200, cut down to 466. The flat front falls 800 over its last 1000, which makes it
    // 1600 high at 2500. A stretch with one slope and part of the middle keeps form 3 with a width
    // of 0 for the missing slope.
    const Case cases[] = {
        {&gable, 0, 750, 0, {1, 750, 1500, 1000}},
        {&gable, 2250, 3000, 0, {4, 750, 1500, 1000}},
        {&gable, 750, 2250, 0, {2, 1500, 2000, 1500, 1500, 750}},
        {&gable, 1000, 1500, 1200, {1, 500, 800, 466}},
        {&flat, 500, 1500, 0, {3, 1000, 2000, 1500, 2000, 500, 0}},
        {&flat, 1500, 2500, 0, {3, 1000, 2000, 2000, 1600, 0, 500}},
        {&flat, 1200, 1800, 0, {0, 600, 2000}},
        {&flat, 0, 3000, 0, flat},
        // Entirely below the base: nothing.
        {&gable, 0, 500, 1500, {}},
    };
    for (const Case& c : cases) {
        const tFlaechenStueck got = frontPieceOutline(*c.front, c.x0, c.x1, c.base);
        const std::string where = std::to_string(c.front->form) + " " + std::to_string(c.x0);
        EXPECT_EQ(got.form, c.expected.form) << where;
        EXPECT_EQ(got.width, c.expected.width) << where;
        EXPECT_EQ(got.height, c.expected.height) << where;
        EXPECT_EQ(got.a, c.expected.a) << where;
        EXPECT_EQ(got.b, c.expected.b) << where;
        EXPECT_EQ(got.c, c.expected.c) << where;
        EXPECT_EQ(got.d, c.expected.d) << where;
    }
}

TEST(PanellingPieces, ACornerWallCladsItsFreeSidesAndGetsAShelfBelowTheStoreyHeight)
{
    CornerWallPanelling wall;
    wall.name = "Eckwand 02";
    // C from the second corner (0, 0) to the first (1000, 0); the third at (300, 800).
    wall.corners = {host::geom::Point3d(1000, 0, 0), host::geom::Point3d(0, 0, 0),
                    host::geom::Point3d(300, 800, 0)};
    wall.top = host::geom::Point3d(300, 800, 1200);
    // Index 0 is side A, between the second and third corner, and index 2 is side C. Index 1 is
    // not free and gets no piece.
    wall.sideFree = {true, false, true};
    // Supports are measured along the side, not as the distance from its corner: (250.7, 20) gives
    // 250, where the straight distance of 251.5 would give 251.
    wall.profiles[2] = {host::geom::Point3d(250.7, 20, 0), host::geom::Point3d(750, 20, 0)};
    // Side A is the root of 300² + 800², 854.4 long, and this profile sits at its middle, 427.2.
    // Both are cut down to whole millimetres.
    wall.profiles[0] = {host::geom::Point3d(150, 400, 0)};
    std::vector<tFlaechenStueck> pieces;
    appendCornerWallPieces(wall, pieces);
    const std::vector<std::string> expected = {
        "Eckwand 02: C-Seite 0 1000x1200 [250 750 ]",
        "Eckwand 02: A-Seite 0 854x1200 [427 ]",
        "Eckwand 02: Ablage 2 1000x800 []",
    };
    EXPECT_EQ(panellingTexts(pieces), expected);
    // The third corner sets the peak of the triangular shelf: 300 along C and 800 deep, so the
    // area is 1000 * 800 / 2.
    EXPECT_EQ(pieces[2].c, 300u);
    EXPECT_DOUBLE_EQ(areaOf(pieces[2]), 400'000);

    wall.storeyHigh = true;
    // The function adds to the list it is given, so the first result has to go before the second
    // is counted.
    pieces.clear();
    appendCornerWallPieces(wall, pieces);
    EXPECT_EQ(pieces.size(), 2u);
}

class PanellingList : public ConstructionTestDrawing {
protected:
    PanellingList() : ConstructionTestDrawing("bathsuite_panelling_list") {}
    // The Stavik line, whose boards are laid out part by part.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ConstructionTestDrawing::SetUp());
        // The mode is shared by the whole test program; the old value is kept so that TearDown can
        // put it back for later tests.
        m_montaro = std::exchange(bathsuite::app::montaroModeRef(), 0);
    }
    void TearDown() override
    {
        bathsuite::app::montaroModeRef() = m_montaro;
        ConstructionTestDrawing::TearDown();
    }
    int m_montaro = 0;
};

TEST_F(PanellingList, TwoWallsAreLaidOutOnBoardsOnceTogether)
{
    bathsuite::walls::CVorwand first;
    drawWall(first, 1000, 2000, 1200);
    bathsuite::walls::CVorwand second;
    drawWall(second, 5000, 3000, 2000);
    bathsuite::outputs::tBeplankungsliste list;
    // The same wall picked twice counts once.
    ASSERT_EQ(
        bathsuite::outputs::buildPanellingList(list, {first.bodyId, second.bodyId, first.bodyId}),
        1);
    ASSERT_FALSE(list.pieces.empty());
    std::vector<bathsuite::outputs::tGrundPlatte> once;
    // A second run over the same pieces gives the figures to expect. The number of pieces would
    // not do, since a piece larger than a board is cut into several parts.
    bathsuite::outputs::CMinPlattenVerschnitt().run(list.pieces, once);
    EXPECT_EQ(list.boards.size(), once.size());
    // Every part of every piece is on one board.
    int parts = 0;
    for (const auto& board : list.boards)
        parts += static_cast<int>(board.parts.size());
    int expectedParts = 0;
    for (const auto& board : once)
        expectedParts += static_cast<int>(board.parts.size());
    EXPECT_EQ(parts, expectedParts);
    // Nothing of the other walls in a list of one.
    bathsuite::outputs::tBeplankungsliste single;
    ASSERT_EQ(bathsuite::outputs::buildPanellingList(single, {second.bodyId}), 1);
    EXPECT_LT(single.pieces.size(), list.pieces.size());
    EXPECT_LT(single.boards.size(), list.boards.size());
}
