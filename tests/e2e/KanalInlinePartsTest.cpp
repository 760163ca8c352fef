// cadhost drawing round duct inline parts as a new user would: as long as the typed "l", with
// the reduced ends "l1" and the housing "d1" shaping the silencer's stepped outline within that
// length, at the run end and inserted into a drawn straight.
#include "tests/e2e/KanalDrawn.h"

#include <gtest/gtest.h>

using namespace e2e;
using host::geom::Point3d;

namespace {

// A plain round part from x0 to x0 + length on the line y, of diameter d: its end lines, its
// sides and its centre line.
void expectPlainRoundPart(const DuctDrawn& d, double x0, double y, double length, double dia)
{
    SCOPED_TRACE("plain round part at " + pointText(xy(x0, y)));
    const double r = dia / 2;
    for (double x : {x0, x0 + length}) {
        const DuctLineDrawn* end = d.endLine(xy(x, y + r), xy(x, y - r), 299);
        ASSERT_NE(end, nullptr) << x;
        EXPECT_DOUBLE_EQ(end->diameter, dia);
    }
    EXPECT_EQ(d.countLines(xy(x0, y + r), xy(x0 + length, y + r)), 1);
    EXPECT_EQ(d.countLines(xy(x0, y - r), xy(x0 + length, y - r)), 1);
    EXPECT_EQ(d.countLines(xy(x0, y), xy(x0 + length, y)), 1) << "the centre line";
}

TEST(KanalInlineParts, RoundPartsAreAsLongAsTypedAtTheRunEndAndInsertedIntoAStraight)
{
    const DuctRun run = runDuctScript("kanal_round_parts.scr", "kanal-round-parts");
    const CadhostResult& result = run.result;
    const DuctDrawn& d = run.drawn;

    // The damper of 300 at the run end, 2000 to 2300, its symbol in its middle (scaled to half
    // the diameter, the part being longer than wide); the run went on from its end to 3000.
    expectPlainRoundPart(d, 2000, 0, 300, 250);
    const DuctBlockDrawn* damper = d.block("DK", xy(2150, 0));
    ASSERT_NE(damper, nullptr);
    EXPECT_DOUBLE_EQ(damper->xScale, 125);
    EXPECT_DOUBLE_EQ(damper->yScale, 125);
    EXPECT_EQ(d.countEndLines(xy(2300, 0), 250), 1);
    EXPECT_EQ(d.countEndLines(xy(3000, 0), 250), 1);
    EXPECT_EQ(d.countEndLines(xy(2000, 0), 250), 1);

    // The silencer of 1000 at the end of the run 0,-2000 to 2000,-2000; the run on to 3500.
    expectRoundSilencer(d, 2000, -2000);
    EXPECT_EQ(d.countEndLines(xy(3000, -2000), 250), 1);
    EXPECT_EQ(d.countEndLines(xy(3500, -2000), 250), 1);

    // Inserted: the damper's middle 1500 from the picked end, so 1350 to 1650; the straight
    // cut around it, no transition (the part has the duct's diameter).
    expectPlainRoundPart(d, 1350, -4000, 300, 250);
    EXPECT_NE(d.block("DK", xy(1500, -4000)), nullptr);
    for (double x : {0.0, 1350.0, 1650.0, 3000.0})
        EXPECT_EQ(d.countEndLines(xy(x, -4000), 250), 1) << x;
    for (int code : {258, 259})
        EXPECT_EQ(d.countEndLines(xy(1350, -4000), code) + d.countEndLines(xy(1650, -4000), code),
                  0);

    // The silencer 800 from the picked end to its near edge: 800 to 1800, straights beside it.
    expectRoundSilencer(d, 800, -6000);
    for (double x : {0.0, 800.0, 1800.0, 3000.0})
        EXPECT_EQ(d.countEndLines(xy(x, -6000), 250), 1) << x;

    // The silencer whose reduced ends take more than its length: refused in the dialog, which
    // the user then cancelled; nothing drawn at its start.
    EXPECT_TRUE(result.hasLine("Einbauteil ist so nicht zu konstruieren.")) << result.transcript;
    EXPECT_EQ(d.countLinesTouching(xy(-1000, -9000), xy(2000, -7000)), 0);

    // No zero-length line anywhere.
    for (const DuctLineDrawn& l : d.lines)
        EXPECT_GT(l.a.distanceTo(l.b), 1e-9) << pointText(l.a);
}

} // namespace
