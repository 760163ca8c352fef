// Tests of the manifold composition: socket counting, fitting pieces and pitches, the layout of
// levels and sockets, the segment walk, the type data and the capacity figures.
#include "plantools/pipes2d/VerteilerAufbau.h"
#include "tests/plantools/pipes2d/VerteilerFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// This is not plain rounding to the nearest five: a remainder of 1 drops, a remainder of 2 or 4
// goes up. So 236 becomes 235, while 232 becomes 235 although 230 is nearer. Adding 3 and then
// cutting down to a multiple of five gives these results.
TEST(VerteilerLayout, SocketDistanceRoundsToFiveMillimetres)
{
    const std::pair<int, int> rows[] = {{232, 235}, {237, 240}, {231, 230}, {290, 290},
                                        {235, 235}, {239, 240}, {236, 235}, {0, 0}};
    for (const auto& [pitch, distance] : rows) {
        SCOPED_TRACE(pitch);
        EXPECT_EQ(roundStutzenDistance(pitch), distance);
    }
}

// The tests work on the composition behind m_a. slot() takes socket, level, kind, DN and length;
// socket() takes index, name, DN, load and return flag. Sockets and levels count from 0.
class Verteiler : public VerteilerFixture {
protected:
    Verteiler() : VerteilerFixture("pipes2d_verteiler") {}
};

TEST_F(Verteiler, CountsUsedSocketsUpToTheFirstFreeOne)
{
    EXPECT_EQ(countUsedStutzen(*m_a), 0);
    // Only a level-0 component and no name: still free.
    slot(0, 0, 1095, 50, 230);
    EXPECT_EQ(countUsedStutzen(*m_a), 0);
    slot(0, 2, 1104, 50, 300);
    EXPECT_EQ(countUsedStutzen(*m_a), 1);
    // Index 1 is still free, so the count stops there and the used index 2 does not raise it.
    socket(2, "Vorlauf", 50);
    EXPECT_EQ(countUsedStutzen(*m_a), 1);
    for (int i = 0; i < kVerteilerStutzen; ++i)
        socket(i, "Heizkreis", 50);
    EXPECT_EQ(countUsedStutzen(*m_a), 32);
}

TEST_F(Verteiler, FillsGapsBelowTheTopWithPipePieces)
{
    tVerteilerStutzen& s = m_a->sockets[0];
    EXPECT_FALSE(fillStutzenGaps(s, -1));
    slot(0, 3, 1104, 65, 300);
    // The second argument decides: with 0 the call gives false for this socket, with -1 the same
    // gaps are filled.
    EXPECT_FALSE(fillStutzenGaps(s, 0));
    EXPECT_TRUE(fillStutzenGaps(s, -1));
    // The pieces take DN 65 from the component at level 3, and nothing is added above it: level 4
    // stays empty.
    for (int level = 0; level < 3; ++level) {
        EXPECT_EQ(s.slots[level].kind, kBauteilRohr);
        EXPECT_EQ(s.slots[level].dn, 65);
    }
    EXPECT_EQ(s.slots[4].kind, kBauteilLeer);
}

TEST_F(Verteiler, FittingPieceAndPitch)
{
    // Flanges of 38 mm each and the 2 mm weld gap.
    EXPECT_EQ(fittingPieceLength(*m_a, 50, 6, 50, 6), 78);
    // 45 + 42 + 2 and the 102 mm reducer.
    EXPECT_EQ(fittingPieceLength(*m_a, 100, 6, 80, 6), 191);
    // Half of both flanges and the clear distance between them: 70 for DN 50, 105 for DN 100 and
    // 150 in the middle make 325.
    EXPECT_EQ(stutzenPitch(*m_a, 50, 6, 100, 6), 70 + 150 + 105);
    EXPECT_TRUE(m_messages.empty());
    // DN 55 has no flange data. Both functions then return 0, so a caller must take 0 as a failure
    // and not as a length. The two failed calls together leave one message.
    EXPECT_EQ(fittingPieceLength(*m_a, 55, 6, 50, 6), 0);
    EXPECT_EQ(stutzenPitch(*m_a, 55, 6, 50, 6), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Fehler beim Lesen der Flanschdaten!");
}

TEST_F(Verteiler, LayoutOfValveAndPumpAndTheSegmentsOfTheSocket)
{
    m_a->edgeDistance = 100;
    for (int i = 0; i < 2; ++i) {
        socket(i, i ? "Rücklauf" : "Vorlauf", 50, 40.0, i);
        slot(i, 0, 1095, 50, 230);
        slot(i, 1, 1104, 50, 300);
    }
    computeVerteilerLayout(*m_a);
    // A level height runs to the centre of the component from the centre of the one below, at
    // level 0 from the body. Level 0 adds half the valve (115), the socket (150) and a gasket (2);
    // level 1 adds half of both components, the fitting piece (78) and two gaskets.
    EXPECT_DOUBLE_EQ(m_a->levelHeights[0], 230 * 0.5 + 150 + 2); // 267
    EXPECT_DOUBLE_EQ(m_a->levelHeights[1], 150 + 115 + 78 + 4);  // 347
    EXPECT_DOUBLE_EQ(m_a->levelHeights[2], 200 + 150 + 2);       // rest height
    EXPECT_DOUBLE_EQ(m_a->spindleHeight, 966.0);
    EXPECT_DOUBLE_EQ(m_a->totalHeight, 400 + 966 + 100);
    EXPECT_EQ(m_a->distances[0], 100);
    EXPECT_EQ(m_a->distances[1], 290);
    EXPECT_EQ(m_a->distances[2], 100);
    const tStutzenBauteil& pump = m_a->sockets[1].slots[1];
    // The centre is 267 + 347 = 614. The ends lie 152 away, half the length of 300 plus 2 for a
    // gasket.
    EXPECT_DOUBLE_EQ(pump.centre, 614.0);
    EXPECT_DOUBLE_EQ(pump.lower, 462.0);
    EXPECT_DOUBLE_EQ(pump.upper, 766.0);

    StutzenWalker walk(*m_a, 0);
    tStutzenSegment s;
    ASSERT_TRUE(walk.next(s));
    EXPECT_EQ(s.kind, 1);
    EXPECT_DOUBLE_EQ(s.end, 150.0);
    EXPECT_DOUBLE_EQ(s.length, 150.0);
    // The valve yields no segment. The fitting piece starts beyond its upper gasket, at 267 + 115
    // + 2 = 384, and ends at the pump's lower end.
    ASSERT_TRUE(walk.next(s));
    EXPECT_EQ(s.kind, 2);
    EXPECT_DOUBLE_EQ(s.start, 384.0);
    EXPECT_DOUBLE_EQ(s.end, 462.0);
    EXPECT_DOUBLE_EQ(s.length, 78.0);
    // The last segment comes with a return of false, and s is filled all the same. A loop that
    // uses s just while next() is true would lose the pipe from 766 to 966.
    EXPECT_FALSE(walk.next(s));
    EXPECT_EQ(s.kind, 3);
    EXPECT_DOUBLE_EQ(s.start, 766.0);
    EXPECT_DOUBLE_EQ(s.length, 200.0);

    // Larger values the user entered stay, at the body's ends too; a shorter end takes the
    // type's edge distance again.
    m_a->distances[1] = 400;
    m_a->levelHeights[1] = 500;
    m_a->distances[0] = 200;
    m_a->distances[2] = 60;
    m_a->levelHeights[2] = 600;
    computeVerteilerLayout(*m_a);
    EXPECT_EQ(m_a->distances[1], 400);
    EXPECT_DOUBLE_EQ(m_a->levelHeights[1], 500.0);
    EXPECT_EQ(m_a->distances[0], 200);
    EXPECT_EQ(m_a->distances[2], 100);
    EXPECT_DOUBLE_EQ(m_a->levelHeights[2], 600.0) << "the height above the top component";
    m_a->levelHeights[2] = 100;
    computeVerteilerLayout(*m_a);
    EXPECT_DOUBLE_EQ(m_a->levelHeights[2], 352.0) << "at least the rest height above it";
}

TEST_F(Verteiler, LevelZeroRules)
{
    socket(0, "Vorlauf", 100);
    slot(0, 0, kBauteilKlappe, 100, 52);
    computeVerteilerLayout(*m_a);
    EXPECT_DOUBLE_EQ(m_a->levelHeights[0], 26 + 226);

    // Without a level-0 component only the rest height rules.
    m_a->init();
    socket(0, "Vorlauf", 100);
    computeVerteilerLayout(*m_a);
    EXPECT_DOUBLE_EQ(m_a->levelHeights[0], 202.0);

    // An empty composition leaves heights and distances alone.
    m_a->init();
    // 7 and 9 are far below the minimums of a used socket, so they would be raised if the
    // calculation went on without one.
    m_a->levelHeights[0] = 7;
    m_a->distances[1] = 9;
    computeVerteilerLayout(*m_a);
    EXPECT_DOUBLE_EQ(m_a->levelHeights[0], 7.0);
    EXPECT_EQ(m_a->distances[1], 9);
}

TEST_F(Verteiler, ConnectionAtTheLowestLevelStartsFromTheSocket)
{
    socket(0, "Vorlauf", 50);
    slot(0, 0, 1095, 50, 230);
    slot(0, 1, 1100, 50, 300);
    socket(1, "Rücklauf", 65, 0.0, 1);
    slot(1, 0, kBauteilRohr, 65, 0);
    slot(1, 1, kBauteilAnschlussLinksSeitlich, 50, 0);
    computeVerteilerLayout(*m_a);
    EXPECT_EQ(m_a->distances[1], 300);

    StutzenWalker walk(*m_a, 1);
    tStutzenSegment s;
    // The pipe at level 0 gives no segment of its own: the connection's segment begins at the
    // socket's end, 150, and runs up to 966.
    ASSERT_TRUE(walk.next(s));
    EXPECT_EQ(s.kind, 1);
    ASSERT_TRUE(walk.next(s));
    EXPECT_EQ(s.kind, kBauteilAnschlussLinksSeitlich);
    EXPECT_EQ(s.lowerDn, 65);
    EXPECT_EQ(s.upperDn, 65);
    EXPECT_EQ(s.top, 1);
    EXPECT_EQ(s.neighbourDn, 50);
    EXPECT_DOUBLE_EQ(s.start, 150.0);
    EXPECT_DOUBLE_EQ(s.end, 966.0);
    EXPECT_DOUBLE_EQ(s.length, 816.0);
    // The branch meets the centre of level 1 at 614, which is 464 above the start at 150.
    // Sideways, the pitch of 300 less half the mixer (150) and a gasket (2) leaves 148.
    EXPECT_DOUBLE_EQ(s.branchOffset, 464.0);
    EXPECT_DOUBLE_EQ(s.horizontalLength, 148.0);
    EXPECT_DOUBLE_EQ(s.pipeDiameter, 76.1);
}

TEST_F(Verteiler, TypeDataFile)
{
    std::string rows;
    for (int i = 1; i <= 21; ++i)
        rows += std::to_string(i * 100) + ":0:0:" + std::to_string(100 + i) + ":100:50:100:-1:0:\n";
    typeFile("TARVEX DESKTOP VERTEILERGENERIERUNG V2\nKOMPAKTVERTEILER:\n" + rows +
             "ENDE\nRUNDROHRVERTEILER:\n100:114:50:150:\n150:168:80:\nENDE\n");
    ASSERT_TRUE(loadVerteilerTypes(*m_a));
    EXPECT_EQ(m_a->typeRows[0].values[0], 101);
    EXPECT_EQ(m_a->typeRows[19].values[0], 120);
    EXPECT_EQ(m_a->typeRows[20].values[0], 0); // the 21st row stays out; no ISO section
    // Three sections of 20 rows share one table: compact from 0, ISO from 20, round-pipe from 40.
    EXPECT_EQ(m_a->typeRows[40].values[0], 100);
    EXPECT_EQ(m_a->typeRows[41].values[1], 80);

    EXPECT_TRUE(readKompaktTypeRow(*m_a, 1, 103, 100));
    EXPECT_DOUBLE_EQ(m_a->capacity, 300.0);
    EXPECT_EQ(m_a->raster, -1);
    EXPECT_FALSE(readKompaktTypeRow(*m_a, 1, 99, 100));

    m_a->edgeSetting = 125;
    // The result counts within the round-pipe section, so table row 41 comes back as 1. The row
    // has no fourth field, and the edge distance falls back to edgeSetting.
    EXPECT_EQ(readRundrohrTypeRow(*m_a, 150), 1);
    EXPECT_EQ(m_a->edgeDistance, 125); // field 4 missing
    EXPECT_EQ(m_a->raster, -1);
    // The area of DN 150 (radius 75) at 1 m/s carries about 63.6 m3/h; times 1.163 and a spread of
    // 20 K that is about 1480 kW.
    EXPECT_NEAR(m_a->capacity, 1.0 * 3.14159265358979 * 75 * 75 / 1e6 * 3600 * 1.163 * 20, 1e-6);
    EXPECT_EQ(readRundrohrTypeRow(*m_a, 40), -1);
    EXPECT_EQ(readRundrohrTypeRow(*m_a, 600), -1);

    typeFile("Tarvex Desktop Verteiler\nKOMPAKTVERTEILER:\n" + rows);
    EXPECT_FALSE(loadVerteilerTypes(*m_a));
    m_a->typeDataPath = CString((m_materials / "missing.par").string());
    EXPECT_FALSE(loadVerteilerTypes(*m_a));
}

// A type row with a number the drawing cannot use refuses the whole file, named with its line,
// and leaves the types read before as they were.
TEST_F(Verteiler, TypeDataWithNumbersOutOfRangeIsRefused)
{
    const std::string good = "Tarvex Desktop Verteilergenerierung\nKOMPAKTVERTEILER:\n"
                             "120:0:0:100:100:50:100:-1:0:\nENDE\nRUNDROHRVERTEILER:\n";
    typeFile(good + "100:114:50:150:\nENDE\n");
    ASSERT_TRUE(loadVerteilerTypes(*m_a));
    const auto before = m_a->typeRows;
    for (const char* bad : {"1e10", "nan", "1e300", "-inf", "1000001", "zwei"}) {
        SCOPED_TRACE(bad);
        const std::string path = typeFile(good + "100:114:50:150:\n" + bad + ":168:80:\nENDE\n");
        m_messages.clear();
        EXPECT_FALSE(loadVerteilerTypes(*m_a));
        // The row for DN 100 is still in the table, yet the lookup fails as long as the file is
        // refused.
        EXPECT_EQ(readRundrohrTypeRow(*m_a, 100), -1);
        ASSERT_FALSE(m_messages.empty());
        EXPECT_EQ(m_messages[0], "Fehler in der Verteiler-Typdatei " + path + ", Zeile 7: \"" +
                                     bad + "\" ist keine Zahl zwischen -1000000 und 1000000.");
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(m_a->typeRows[i].values, before[i].values) << i;
    }
}

TEST_F(Verteiler, ShippedTypeDataOffersEveryKind)
{
    m_a->typeDataPath = CString((shippedMaterials() / "2D-Rohr" / "Verteiler.par").string());
    ASSERT_TRUE(loadVerteilerTypes(*m_a));
    EXPECT_GT(m_a->typeRows[0].values[0], 0);
    EXPECT_GT(m_a->typeRows[20].values[0], 0);
    EXPECT_GT(m_a->typeRows[40].values[0], 0);
    // A type without raster and one with it, a round-pipe body of DN 500.
    bool noRaster = false, raster = false, dn500 = false;
    for (int i = 0; i < 20; ++i) {
        noRaster |= m_a->typeRows[i].values[0] > 0 && m_a->typeRows[i].values[3] == -1;
        raster |= m_a->typeRows[i].values[3] > 0;
        dn500 |= m_a->typeRows[40 + i].values[0] == 500;
    }
    EXPECT_TRUE(noRaster);
    EXPECT_TRUE(raster);
    EXPECT_TRUE(dn500);
}

TEST_F(Verteiler, CapacityCheckTakesTheLargerSideAndSelectsAType)
{
    m_a->typeDataPath = CString((shippedMaterials() / "2D-Rohr" / "Verteiler.par").string());
    socket(0, "Vorlauf 1", 50, 40.0, 0);
    socket(1, "Rücklauf 1", 50, 35.0, 1);
    socket(2, "Vorlauf 2", 50, 40.0, 0);
    socket(3, "Rücklauf 2", 50, 35.0, 1);
    ASSERT_TRUE(checkVerteilerCapacity(*m_a));
    // The supply sockets add up to 80 kW, the returns to 70, and the larger sum counts. 80 / (20 *
    // 1.163) gives 3.44 m3/h, divided by 3.6 it is 0.96 l/s. The first row carries 120 kW and is
    // enough.
    EXPECT_DOUBLE_EQ(m_a->load, 80.0);
    EXPECT_NEAR(m_a->flowM3h, 3.44, 0.005);
    EXPECT_NEAR(m_a->flowLs, 0.96, 0.005);
    EXPECT_EQ(m_a->typeRow, 0);
    EXPECT_DOUBLE_EQ(m_a->capacity, 120.0);
    EXPECT_EQ(m_a->distances[0], 100);
    EXPECT_EQ(m_a->distances[4], 100);

    // A load no row carries keeps the type that was selected.
    m_a->sockets[0].load = 5000.0;
    EXPECT_FALSE(checkVerteilerCapacity(*m_a));
    EXPECT_DOUBLE_EQ(m_a->capacity, 120.0);
    EXPECT_EQ(m_a->compactWidth, 100);
}

} // namespace
