// Every size and place a duct dialog takes reaches the drawing as typed: for each dialog of the
// duct tools (the duct palette, the configuration, the dimensioning aids, the fitting dialog for
// every fitting and orientation, the inline-part dialog), cadhost runs a script from a fresh user
// folder in which every such field is typed with a value other than its default, and the drawn
// geometry is measured at points computed by hand from the typed values.
#include "tests/e2e/KanalDrawn.h"
#include "tests/e2e/SweepTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace e2e;
using host::geom::Point3d;

namespace {

constexpr double kSweepTol = 1e-6;
const double kSqrt3 = std::sqrt(3.0);

// Runs the sweep script and reads back what it drew; the run is clean, nothing in it cancelled.
DuctDrawn runDuctSweep(const std::string& script, const std::string& name)
{
    DuctRun run = runDuctScript(script, name);
    EXPECT_FALSE(run.result.hasLine("*Cancel*")) << run.result.transcript;
    return std::move(run.drawn);
}

// The outline runs through the points in order, a line between each two.
void expectChain(const DuctDrawn& d, const std::vector<Point3d>& points)
{
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        EXPECT_TRUE(d.hasLine(points[i], points[i + 1], kSweepTol))
            << pointText(points[i]) << " - " << pointText(points[i + 1]);
}

// A rectangular end line from a to b with its element code, height and width.
void expectEnd(const DuctDrawn& d, const Point3d& a, const Point3d& b, int code, double height,
               double width)
{
    const DuctLineDrawn* end = d.endLine(a, b, code, kSweepTol);
    ASSERT_NE(end, nullptr) << code << " " << pointText(a) << " - " << pointText(b);
    EXPECT_DOUBLE_EQ(end->height, height) << pointText(a);
    EXPECT_DOUBLE_EQ(end->width, width) << pointText(a);
}

// A round end line from a to b with its element code and diameter.
void expectRoundEnd(const DuctDrawn& d, const Point3d& a, const Point3d& b, int code,
                    double diameter)
{
    const DuctLineDrawn* end = d.endLine(a, b, code, kSweepTol);
    ASSERT_NE(end, nullptr) << code << " " << pointText(a) << " - " << pointText(b);
    EXPECT_DOUBLE_EQ(end->diameter, diameter) << pointText(a);
}

// A label of that text at the point, of the height.
void expectLabel(const DuctDrawn& d, const std::string& text, const Point3d& at, double height)
{
    const DuctTextDrawn* t = d.text(text, at, kSweepTol);
    ASSERT_NE(t, nullptr) << text << " at " << pointText(at);
    EXPECT_DOUBLE_EQ(t->height, height) << text;
}

} // namespace

namespace {

// The duct palette (DlgKanal): "Breite", "Hoehe", "Durchmesser", "Versatz" (the duct's axis to the
// right of the picked points, fittings on that axis) and "Texthoehe" (labels 3.5 at the scale of
// 1:50, so 175 high).
TEST(KanalDialogSweep, ThePalettesSizesAndSideOffsetLandAsTyped)
{
    const DuctDrawn d = runDuctSweep("kanal_sweep_palette.scr", "kanal-sweep-palette");

    // Breite 400, Hoehe 200: the straight from 0,0 to 2000,0 is 400 wide, its ends say 200 x 400;
    // its labels (at its end, one piece) stand 0.25 and 1.25 text heights either side of the end
    // line, turned to read from the right.
    for (double x : {0.0, 2000.0})
        expectEnd(d, xy(x, 200), xy(x, -200), 150, 200, 400);
    expectLabel(d, "400", xy(2000 - 0.25 * 175, 0), 175);
    expectLabel(d, "200", xy(2000 + 1.25 * 175, 0), 175);

    // Versatz 100: picked on y = -2000, the duct's axis lies 100 to the right, on y = -2100.
    for (double x : {0.0, 2000.0})
        expectEnd(d, xy(x, -1900), xy(x, -2300), 150, 200, 400);
    // The bend at its end starts on that axis: inner radius 100 and leads of 50 (the settings),
    // so the arcs turn about (2050, -1800); its outlet is centred 350 beyond the corner.
    expectChain(d, {xy(2000, -1900), xy(2050, -1900)});
    EXPECT_TRUE(d.hasArc(xy(2050, -1800), 100, kSweepTol));
    EXPECT_TRUE(d.hasArc(xy(2050, -1800), 500, kSweepTol));
    expectChain(d, {xy(2150, -1800), xy(2150, -1750)});
    expectEnd(d, xy(2150, -1750), xy(2550, -1750), 154, 200, 400);
    // The run goes on from the bend, picked 100 to the left of its axis: the straight up to the
    // pick at 2250,-750 lies on the bend's axis x = 2350.
    expectEnd(d, xy(2150, -750), xy(2550, -750), 150, 200, 400);
    expectChain(d, {xy(2150, -1750), xy(2150, -750)});

    // Durchmesser 315: a round straight 315 across, its label "d=315" in the middle, moved half a
    // text height below the axis so that it is centred on it.
    for (double x : {0.0, 2000.0})
        expectRoundEnd(d, xy(x, -4000 + 157.5), xy(x, -4000 - 157.5), 250, 315);
    expectLabel(d, "d=315", xy(1000, -4000 - 0.5 * 175), 175);
}

// The configuration dialog (DlgKanalConfig): "Uebergangslaenge" 800, "Anlaengung" 80,
// "Bogenradius" 1.5, "Innenradius" 200, "Schusslaenge" 1000, "Flanschbreite" 30 and
// "Wellenabstand" 100.
TEST(KanalDialogSweep, TheConfigurationsSizesLandAsTyped)
{
    const DuctDrawn d = runDuctSweep("kanal_sweep_config.scr", "kanal-sweep-config");

    // The rectangular run 0,0 - 2500,0 - 2500,2000 (500 x 300). The corner bend: inner radius
    // 200, leads 80, so it reaches 80 + 250 + 200 = 530 along each leg: it starts at 1970,0.
    expectChain(d, {xy(1970, 250), xy(2050, 250)});
    EXPECT_TRUE(d.hasArc(xy(2050, 450), 200, kSweepTol));
    EXPECT_TRUE(d.hasArc(xy(2050, 450), 700, kSweepTol));
    expectChain(d, {xy(2250, 450), xy(2250, 530)});
    expectEnd(d, xy(2250, 530), xy(2750, 530), 154, 300, 500);
    expectEnd(d, xy(1970, -250), xy(1970, 250), 154, 300, 500);
    // Pieces of 1000: 0 - 1000 - 1970 on the first leg, 530 - 1530 - 2000 on the second (the
    // last piece not over 900, so 152).
    EXPECT_EQ(d.countEndLines(xy(0, 0), 150), 1);
    EXPECT_EQ(d.countEndLines(xy(1000, 0), 150), 2);
    EXPECT_EQ(d.countEndLines(xy(1970, 0), 150), 1);
    EXPECT_EQ(d.countEndLines(xy(2500, 530), 150), 1);
    EXPECT_EQ(d.countEndLines(xy(2500, 1530), 150), 1);
    EXPECT_EQ(d.countEndLines(xy(2500, 1530), 152), 1);
    EXPECT_EQ(d.countEndLines(xy(2500, 2000), 152), 1);
    // Flanges of 30 either side: 560 across the 500 duct at every joint.
    for (double x : {0.0, 1000.0, 1970.0})
        EXPECT_TRUE(d.hasLine(xy(x, 280), xy(x, -280), kSweepTol)) << x;
    EXPECT_TRUE(d.hasLine(xy(2220, 2000), xy(2780, 2000), kSweepTol));

    // The round run 0,-4000 - 2000,-4000 - 2000,-2000 (250): bend radius 1.5 x 250 = 375, so
    // the bend starts 375 before the corner; its edges turn on 375 -+ 125 about (1625, -3625).
    for (double r : {250.0, 375.0, 500.0})
        EXPECT_TRUE(d.hasArc(xy(1625, -3625), r, kSweepTol)) << r;
    expectRoundEnd(d, xy(1625, -3875), xy(1625, -4125), 254, 250);
    expectRoundEnd(d, xy(1875, -3625), xy(2125, -3625), 254, 250);

    // The transition with nothing typed but the outlet width 300: the proposed length 800, leads
    // of 80, both sides in by 100; flanges of 30.
    expectChain(d, {xy(0, -5750), xy(80, -5750), xy(720, -5850), xy(800, -5850)});
    expectChain(d, {xy(800, -6150), xy(720, -6150), xy(80, -6250), xy(0, -6250)});
    expectEnd(d, xy(800, -5850), xy(800, -6150), 158, 300, 300);
    expectEnd(d, xy(0, -6250), xy(0, -5750), 158, 300, 500);
    EXPECT_TRUE(d.hasLine(xy(0, -5720), xy(0, -6280), kSweepTol));
    EXPECT_TRUE(d.hasLine(xy(800, -5820), xy(800, -6180), kSweepTol));

    // The flexible duct of 200 from 0,-8000 to 2000,-8000: a corrugation symbol every 100, 19 of
    // them, none on its end.
    int symbols = 0;
    for (const DuctBlockDrawn& b : d.blocks)
        symbols += b.name == "flex_200" ? 1 : 0;
    EXPECT_EQ(symbols, 19);
    for (int k = 1; k <= 19; ++k)
        EXPECT_NE(d.block("flex_200", xy(100.0 * k, -8000), kSweepTol), nullptr) << k;
}

// The dimensioning aid (DlgDimHelp, started with DIMHILFE): "Hoehe" and "HoeheFest",
// "Breite" and "BreiteFest", "Durchmesser", "Volumenstrom", "Geschwindigkeit", "Glw". 2000 m3/h at
// 5 m/s need 2000 x 10^6 / (5 x 3600) = 111111 mm2. Height fixed at 200: width the next edge size
// for 555, 600; "glw." on: the diameter of the equivalent circle of 600 x 200, 2 x 600 x 200 / 800
// = 300, whose area the first list diameter at least as large covers: 315. Width fixed at 400:
// height the next edge size for 277, 300; "glw." off: the first diameter whose circle holds 111111
// mm2, 400 (355 gives 98980). Then chosen from the lists: 150 x 250 and 160.
TEST(KanalDialogSweep, TheDimensioningAidsSizesBecomeTheDuctsSize)
{
    const DuctDrawn d = runDuctSweep("kanal_sweep_dimensions.scr", "kanal-sweep-dimensions");
    for (double x : {0.0, 2000.0}) {
        expectEnd(d, xy(x, 300), xy(x, -300), 150, 200, 600);
        expectRoundEnd(d, xy(x, -2000 + 157.5), xy(x, -2000 - 157.5), 250, 315);
        expectEnd(d, xy(x, -3800), xy(x, -4200), 150, 300, 400);
        expectRoundEnd(d, xy(x, -5800), xy(x, -6200), 250, 400);
        expectEnd(d, xy(x, -7875), xy(x, -8125), 150, 150, 250);
        expectRoundEnd(d, xy(x, -9920), xy(x, -10080), 250, 160);
    }
}

} // namespace

namespace {

// The fitting dialog (DlgKanalbauteile) for bends and elbows. Rectangular: "a" (Wert2, height),
// "b" (Wert3, inlet width), "d" (Wert5, outlet width), "e" (Wert6, lead in), "f" (Wert7, lead
// out), "ri" (Wert8, inner radius), "w" (Wert9, angle) and the orientation (Links, Rechts, Oben,
// Unten); round: "d" (Wert4, diameter), "w", the leads "e" and "f" of the elbow, the orientation.
TEST(KanalDialogSweep, BendsAndElbowsAreDrawnAsTyped)
{
    const DuctDrawn d = runDuctSweep("kanal_sweep_bends.scr", "kanal-sweep-bends");
    const double r3 = kSqrt3;
    {
        SCOPED_TRACE("rectangular bend, left, reducing: a 200, b 400, d 300, e 80, f 120, ri 150");
        // The inner edge: lead 80, arc 150 about (80, 350), lead 120; the outlet 300 wide.
        expectChain(d, {xy(0, 200), xy(80, 200)});
        EXPECT_TRUE(d.hasArc(xy(80, 350), 150, kSweepTol));
        expectChain(d, {xy(230, 350), xy(230, 470)});
        expectEnd(d, xy(230, 470), xy(530, 470), 155, 200, 300);
        expectEnd(d, xy(0, -200), xy(0, 200), 155, 200, 400);
        // The outer edge: leads, a straight piece on the outlet's leg so that both leads end 450
        // from where the outer edges meet (530, -200), and an arc of 450 between them.
        expectChain(d, {xy(530, 470), xy(530, 350), xy(530, 250)});
        expectChain(d, {xy(0, -200), xy(80, -200)});
        EXPECT_TRUE(d.hasArc(xy(80, 250), 450, kSweepTol));
    }
    {
        SCOPED_TRACE(
            "rectangular bend, right, 60 degrees: a 200, b 400, d 400, e 80, f 120, ri 150");
        // Arcs of 150 and 550 about (3080, -350) through 60 degrees; the outlet turned by 60.
        expectChain(d, {xy(3000, 200), xy(3080, 200)});
        EXPECT_TRUE(d.hasArc(xy(3080, -350), 550, kSweepTol));
        EXPECT_TRUE(d.hasArc(xy(3080, -350), 150, kSweepTol));
        const Point3d outerEnd = xy(3080 + 275 * r3, -75), innerEnd = xy(3080 + 75 * r3, -275);
        const Point3d outletLeft = towards(outerEnd, -60, 120);
        const Point3d outletRight = towards(innerEnd, -60, 120);
        expectChain(d, {outerEnd, outletLeft});
        expectChain(d, {innerEnd, outletRight});
        expectEnd(d, outletLeft, outletRight, 154, 200, 400);
        EXPECT_NEAR(outletLeft.distanceTo(outletRight), 400, kSweepTol);
        expectChain(d, {xy(3080, -200), xy(3000, -200)});
        expectEnd(d, xy(3000, -200), xy(3000, 200), 154, 200, 400);
    }
    for (const auto& [x0, up] : {std::pair{6000.0, true}, std::pair{9000.0, false}}) {
        SCOPED_TRACE(up ? "rectangular bend up" : "rectangular bend down");
        // Seen across its height: a (400) is the width in plan, b (200) the inlet's height; the
        // first length ri sin w + e (+ f cos w when turning up), the second d sin w.
        const double first = 150 * r3 / 2 + 80 + (up ? 120 * 0.5 : 0.0);
        const double second = 250 * r3 / 2;
        const double end = x0 + first + second;
        expectChain(d, {xy(x0, 200), xy(x0 + first, 200), xy(end, 200), xy(end, -200),
                        xy(x0 + first, -200), xy(x0, -200)});
        expectEnd(d, xy(x0, -200), xy(x0, 200), 154, 200, 400);
        EXPECT_TRUE(d.hasLine(xy(x0, 220), xy(x0, -220), kSweepTol)) << "the inlet's flange";
        EXPECT_TRUE(d.hasLine(xy(x0 + first, -200), xy(x0 + first, 200), kSweepTol));
        const Point3d q = xy(end - second / 4, 100);
        int solids = 0;
        for (const auto& s : d.solids)
            solids += DuctDrawn::same(s[2], q, kSweepTol) ? 1 : 0;
        EXPECT_EQ(solids, up ? 2 : 0);
        if (!up) {
            EXPECT_TRUE(d.hasLine(xy(x0 + first, 200), q, kSweepTol));
            EXPECT_TRUE(d.hasLine(xy(end, -200), q, kSweepTol));
        }
        // The outlet's height and width as labels: height2 (a) and d.
        expectLabel(d, "400", xy(x0 + first + 125 - 0.25 * 125, 0), 125);
        expectLabel(d, "250", xy(x0 + first + 125 + 1.25 * 125, 0), 125);
    }
    {
        SCOPED_TRACE("rectangular elbow, left, 60 degrees: a 200, b 400, d 400, e 80, f 120");
        const Point3d outletLeft = xy(80 + 60, -2800 + 60 * r3);
        expectChain(d, {xy(0, -2800), xy(80, -2800), outletLeft});
        const Point3d outletRight = towards(outletLeft, -30, 400);
        expectEnd(d, outletLeft, outletRight, 156, 200, 400);
        // The outer corner on the bisector, (b / 2) / sin 60 beyond the corner 80 + 200 / tan 60
        // along the first leg.
        const Point3d outer = xy(80 + 400 / r3, -3200);
        expectChain(d, {outletRight, outer, xy(0, -3200)});
        expectEnd(d, xy(0, -3200), xy(0, -2800), 156, 200, 400);
    }
    {
        SCOPED_TRACE("rectangular elbow, right, reducing: a 200, b 400, d 300, e 80, f 120");
        expectChain(d, {xy(3000, -3200), xy(3080, -3200), xy(3080, -3320)});
        expectEnd(d, xy(3080, -3320), xy(3380, -3320), 156, 200, 300);
        expectChain(d, {xy(3380, -3320), xy(3380, -2800), xy(3000, -2800)});
        expectEnd(d, xy(3000, -3200), xy(3000, -2800), 156, 200, 400);
    }
    for (const auto& [x0, up] : {std::pair{6000.0, true}, std::pair{9000.0, false}}) {
        SCOPED_TRACE(up ? "rectangular elbow up" : "rectangular elbow down");
        const double second = 250 * r3 / 2, end = x0 + 80 + second;
        expectChain(d, {xy(x0, -2800), xy(end, -2800), xy(end, -3200), xy(x0, -3200)});
        expectEnd(d, xy(x0, -3200), xy(x0, -2800), 156, 200, 400);
        EXPECT_TRUE(d.hasLine(xy(x0 + 80, -3200), xy(x0 + 80, -2800), kSweepTol));
        const Point3d q = xy(end - second / 4, -2900);
        if (up) {
            int solids = 0;
            for (const auto& s : d.solids)
                solids += DuctDrawn::same(s[2], q, kSweepTol) ? 1 : 0;
            EXPECT_EQ(solids, 2);
        } else {
            EXPECT_TRUE(d.hasLine(xy(x0 + 80, -2800), q, kSweepTol));
            EXPECT_TRUE(d.hasLine(xy(end, -3200), q, kSweepTol));
        }
    }
    {
        SCOPED_TRACE("round bend, left, 60 degrees: d 200");
        // Radius 1 x 200 about (0, -5800): edges at 100 and 300, the centre line at 200.
        for (double r : {100.0, 200.0, 300.0})
            EXPECT_TRUE(d.hasArc(xy(0, -5800), r, kSweepTol)) << r;
        expectRoundEnd(d, xy(0, -6100), xy(0, -5900), 254, 200);
        expectRoundEnd(d, xy(50 * r3, -5850), xy(150 * r3, -5950), 254, 200);
    }
    {
        SCOPED_TRACE("round bend, right, 60 degrees: d 200");
        for (double r : {100.0, 200.0, 300.0})
            EXPECT_TRUE(d.hasArc(xy(0, -9200), r, kSweepTol)) << r;
        expectRoundEnd(d, xy(0, -9100), xy(0, -8900), 254, 200);
        expectRoundEnd(d, xy(150 * r3, -9050), xy(50 * r3, -9150), 254, 200);
    }
    {
        SCOPED_TRACE("round elbow, left, 60 degrees: d 200, e 80, f 120");
        const double t = 200 / r3; // D / tan 60
        const Point3d innerCorner = xy(9080, -5900);
        const Point3d outletLeft = towards(innerCorner, 60, 120);
        const Point3d outletRight = towards(outletLeft, -30, 200);
        const Point3d outerCorner = xy(9000 + 80 + t, -6100);
        expectChain(d, {xy(9000, -5900), innerCorner, outletLeft});
        expectRoundEnd(d, outletRight, outletLeft, 256, 200);
        expectChain(d, {outletRight, outerCorner, xy(9000, -6100)});
        EXPECT_NEAR(outletRight.distanceTo(outerCorner), 120 + t, kSweepTol);
        expectRoundEnd(d, xy(9000, -6100), xy(9000, -5900), 256, 200);
        EXPECT_TRUE(d.hasLine(innerCorner, outerCorner, kSweepTol)) << "the mitre";
    }
    for (const auto& [x0, y0, length, code, up] :
         {std::tuple{6000.0, -6000.0, 200.0, 254, true},
          std::tuple{3000.0, -9000.0, 200.0, 254, false},
          std::tuple{6000.0, -9000.0, 180.0, 256, true},
          std::tuple{9000.0, -9000.0, 180.0, 256, false}}) {
        SCOPED_TRACE(std::string(code == 254 ? "round bend " : "round elbow ") +
                     (up ? "up" : "down"));
        // A bend turning up or down shows its end D x 1 ahead, an elbow e + D / 2 ahead.
        expectChain(d, {xy(x0, y0 + 100), xy(x0 + length, y0 + 100)});
        expectChain(d, {xy(x0 + length, y0 - 100), xy(x0, y0 - 100)});
        expectRoundEnd(d, xy(x0, y0 - 100), xy(x0, y0 + 100), code, 200);
        EXPECT_TRUE(d.hasArc(xy(x0 + length, y0), 100, kSweepTol));
        EXPECT_EQ(d.block("Mond", xy(x0 + length, y0), kSweepTol) != nullptr, up);
        EXPECT_TRUE(d.hasLine(xy(x0, y0), xy(x0 + length + 100, y0), kSweepTol)) << "axis";
    }
    {
        SCOPED_TRACE("round elbow, right, 60 degrees: d 200, e 80, f 120");
        const double t = 200 / r3; // D / tan 60
        const Point3d outerCorner = xy(3000 + 80 + t, -5900);
        const Point3d outletLeft = towards(outerCorner, -60, 120 + t);
        const Point3d outletRight = towards(outletLeft, -150, 200);
        expectChain(d, {xy(3000, -5900), outerCorner, outletLeft});
        expectRoundEnd(d, outletLeft, outletRight, 256, 200);
        const Point3d innerCorner = xy(3080, -6100);
        expectChain(d, {outletRight, innerCorner, xy(3000, -6100)});
        EXPECT_NEAR(outletRight.distanceTo(innerCorner), 120, kSweepTol);
        expectRoundEnd(d, xy(3000, -6100), xy(3000, -5900), 256, 200);
        EXPECT_TRUE(d.hasLine(outerCorner, innerCorner, kSweepTol)) << "the mitre";
    }
}

} // namespace

namespace {

// The fitting dialog for transitions. Rectangular ("Übergang"): "l" (Wert1), "a" and "b" (Wert2,
// Wert3, inlet height and width), "c" and "d" (Wert4, Wert5, outlet height and width), "e"
// (Wert6, how far the side the orientation names moves out), the orientation (Links, Rechts), the
// size aid ("Dimensionierung") and the length aid ("Laenge": its "Winkel" with "Rechne", or its
// "Laenge" typed); round ("Übergang, rund"): "l",
// "d1", "d2" (Wert2, Wert3), "e" and "f" (Wert6, Wert7, the lead); between the shapes
// ("Übergang auf Rund", "Übergang auf Rechteck"): "l", "a", "b" (the rectangular end), "d"
// (Wert5, the diameter), "e", the orientation.
TEST(KanalDialogSweep, TransitionsAreDrawnAsTyped)
{
    const DuctDrawn d = runDuctSweep("kanal_sweep_transitions.scr", "kanal-sweep-transitions");
    {
        SCOPED_TRACE("rectangular, left: l 600, a 250, b 400, c 200, d 300, e -20");
        // The left side moves in by 20, the right side by 400 - 300 - 20 = 80; leads of 50.
        expectChain(d, {xy(0, 200), xy(50, 200), xy(550, 180), xy(600, 180)});
        expectChain(d, {xy(600, -120), xy(550, -120), xy(50, -200), xy(0, -200)});
        expectEnd(d, xy(600, 180), xy(600, -120), 159, 200, 300);
        expectEnd(d, xy(0, -200), xy(0, 200), 159, 250, 400);
        EXPECT_TRUE(d.hasLine(xy(0, 220), xy(0, -220), kSweepTol));
        EXPECT_TRUE(d.hasLine(xy(600, 200), xy(600, -140), kSweepTol));
        expectLabel(d, "300", xy(600 - 0.25 * 125, 30), 125);
        expectLabel(d, "200", xy(600 + 1.25 * 125, 30), 125);
    }
    {
        SCOPED_TRACE("rectangular, right: the right side moves in by 20, the left by 80");
        expectChain(d, {xy(3000, 200), xy(3050, 200), xy(3550, 120), xy(3600, 120)});
        expectChain(d, {xy(3600, -180), xy(3550, -180), xy(3050, -200), xy(3000, -200)});
        expectEnd(d, xy(3600, 120), xy(3600, -180), 159, 200, 300);
        expectEnd(d, xy(3000, -200), xy(3000, 200), 159, 250, 400);
    }
    {
        SCOPED_TRACE(
            "rectangular, outlet from the size aid: 200 x 400, centred, proposed 500 long");
        expectEnd(d, xy(6000, -250), xy(6000, 250), 158, 300, 500);
        expectEnd(d, xy(6500, 200), xy(6500, -200), 158, 200, 400);
        expectChain(d, {xy(6000, 250), xy(6050, 250), xy(6450, 200), xy(6500, 200)});
    }
    {
        // (400 - 300) / 2 = 50 across, at 30 degrees: 50 / tan 15 + 2 x 50 = 286.6, so 286.
        SCOPED_TRACE("rectangular, length from the length aid: b 400, d 300, 30 degrees: 286");
        expectEnd(d, xy(9286, 150), xy(9286, -150), 158, 300, 300);
        expectChain(d, {xy(9000, 200), xy(9050, 200), xy(9236, 150), xy(9286, 150)});
        expectEnd(d, xy(9000, -200), xy(9000, 200), 158, 300, 400);
    }
    {
        SCOPED_TRACE("rectangular, length typed in the length aid: 333");
        expectEnd(d, xy(12333, 150), xy(12333, -150), 158, 300, 300);
        expectChain(d, {xy(12000, 200), xy(12050, 200), xy(12283, 150), xy(12333, 150)});
    }
    {
        SCOPED_TRACE("round, left: l 600, d1 300, d2 200, e -30, f 80");
        // The left side moves in by 30, the right by 70; leads of 80; not centred (259).
        expectChain(d, {xy(0, -2850), xy(80, -2850), xy(520, -2880), xy(600, -2880)});
        expectChain(d, {xy(600, -3080), xy(520, -3080), xy(80, -3150), xy(0, -3150)});
        expectRoundEnd(d, xy(600, -2880), xy(600, -3080), 259, 200);
        expectRoundEnd(d, xy(0, -3150), xy(0, -2850), 259, 300);
        EXPECT_TRUE(d.hasLine(xy(80, -2850), xy(80, -3150), kSweepTol));
        EXPECT_TRUE(d.hasLine(xy(520, -2880), xy(520, -3080), kSweepTol));
        expectChain(d, {xy(0, -3000), xy(80, -3000), xy(520, -2980), xy(600, -2980)});
    }
    {
        SCOPED_TRACE("round, right: the right side moves in by 30, the left by 70");
        expectChain(d, {xy(3000, -2850), xy(3080, -2850), xy(3520, -2920), xy(3600, -2920)});
        expectChain(d, {xy(3600, -3120), xy(3520, -3120), xy(3080, -3150), xy(3000, -3150)});
        expectRoundEnd(d, xy(3600, -2920), xy(3600, -3120), 259, 200);
        expectRoundEnd(d, xy(3000, -3150), xy(3000, -2850), 259, 300);
    }
    {
        SCOPED_TRACE("rectangular to round, left: l 600, a 200, b 400, d 250, e -50");
        expectChain(d, {xy(0, -5800), xy(50, -5800), xy(550, -5850), xy(600, -5850)});
        expectChain(d, {xy(600, -6100), xy(550, -6100), xy(50, -6200), xy(0, -6200)});
        expectRoundEnd(d, xy(600, -5850), xy(600, -6100), 258, 250);
        expectEnd(d, xy(0, -6200), xy(0, -5800), 258, 200, 400);
        EXPECT_TRUE(d.hasLine(xy(0, -5780), xy(0, -6220), kSweepTol)) << "flange";
        EXPECT_TRUE(d.hasLine(xy(550, -5850), xy(550, -6100), kSweepTol)) << "round lead";
        EXPECT_TRUE(d.hasLine(xy(50, -5800), xy(50, -6200), kSweepTol));
        EXPECT_TRUE(d.hasLine(xy(600, -5975), xy(550, -5975), kSweepTol)) << "centre line stub";
    }
    {
        SCOPED_TRACE("round to rectangular, right: l 600, a 200, b 400, d 250, e -50");
        // The round end on the run's end 3000,-6000; the rectangular end 600 on, its side moved
        // by e on the right, so its centre lies at 3600,-6025, where the run goes on.
        expectRoundEnd(d, xy(3000, -5875), xy(3000, -6125), 258, 250);
        expectChain(d, {xy(3000, -5875), xy(3050, -5875), xy(3550, -5825), xy(3600, -5825)});
        expectChain(d, {xy(3000, -6125), xy(3050, -6125), xy(3550, -6225), xy(3600, -6225)});
        expectEnd(d, xy(3600, -6225), xy(3600, -5825), 258, 200, 400);
        expectEnd(d, xy(3600, -5825), xy(3600, -6225), 150, 200, 400);
        expectEnd(d, xy(4600, -5825), xy(4600, -6225), 150, 200, 400);
    }
    {
        // Drawn back from the rectangular end, which lies 600 on and 25 to the left of the run, so
        // that the round end is centred on the run's end 9000,-6000.
        SCOPED_TRACE("round to rectangular, left: l 600, a 200, b 400, d 250, e -50");
        expectRoundEnd(d, xy(9000, -6125), xy(9000, -5875), 258, 250);
        expectChain(d, {xy(9000, -6125), xy(9050, -6125), xy(9550, -6175), xy(9600, -6175)});
        expectChain(d, {xy(9000, -5875), xy(9050, -5875), xy(9550, -5775), xy(9600, -5775)});
        expectEnd(d, xy(9600, -5775), xy(9600, -6175), 258, 200, 400);
    }
    {
        SCOPED_TRACE("rectangular to round, right: l 600, a 200, b 400, d 250, e -50");
        expectChain(d, {xy(6000, -6200), xy(6050, -6200), xy(6550, -6150), xy(6600, -6150)});
        expectChain(d, {xy(6600, -5900), xy(6550, -5900), xy(6050, -5800), xy(6000, -5800)});
        expectRoundEnd(d, xy(6600, -6150), xy(6600, -5900), 258, 250);
        expectEnd(d, xy(6000, -5800), xy(6000, -6200), 258, 200, 400);
    }
}

} // namespace

namespace {

// The fitting dialog for offsets and breeches. Round offset ("Versprung"): "l" (Wert1), "d"
// (Wert2), "e" (Wert3, the offset), the orientation (Links, Rechts). Rectangular offset:
// "l", "a" (Wert2, height; the width in plan when turning up or down), "b" (Wert3), "d" (Wert5),
// "e" (Wert6), the orientation (Links, Rechts, Oben, Unten), the length aid ("Laenge": its
// "Winkel" with "Rechne", or its "Laenge" typed).
// Breeches: "l", "a", "b" (inlet), "d" (Wert4, first outlet), "h" (Wert5, second outlet), "e"
// (Wert6, the first outlet's side in), "m" (Wert7, the notch between the outlets), orientation.
TEST(KanalDialogSweep, OffsetsAndBreechesAreDrawnAsTyped)
{
    const DuctDrawn d = runDuctSweep("kanal_sweep_offsets.scr", "kanal-sweep-offsets");
    {
        // Slant correction for l 600, d 200, e 150, lead 50: the shortest such piece is
        // floor(sqrt(200^2 - 50^2)) + 100 = 293; the inner leads grow by g = 31 (the line through
        // (550, 50) at the angle that keeps the slant 200 wide meets y = 200 at x = 81.2).
        SCOPED_TRACE("round offset, left: l 600, d 200, e 150");
        expectChain(d, {xy(0, 100), xy(50, 100), xy(519, 250), xy(600, 250)});
        expectChain(d, {xy(600, 50), xy(550, 50), xy(81, -100), xy(0, -100)});
        expectRoundEnd(d, xy(600, 250), xy(600, 50), 262, 200);
        expectRoundEnd(d, xy(0, -100), xy(0, 100), 262, 200);
        EXPECT_TRUE(d.hasLine(xy(50, 100), xy(81, -100), kSweepTol));
        EXPECT_TRUE(d.hasLine(xy(519, 250), xy(550, 50), kSweepTol));
        expectChain(d, {xy(0, 0), xy(65.5, 0), xy(534.5, 150), xy(600, 150)});
    }
    {
        SCOPED_TRACE("round offset, right");
        expectChain(d, {xy(0, -6100), xy(50, -6100), xy(519, -6250), xy(600, -6250)});
        expectChain(d, {xy(600, -6050), xy(550, -6050), xy(81, -5900), xy(0, -5900)});
        expectRoundEnd(d, xy(600, -6250), xy(600, -6050), 262, 200);
        expectRoundEnd(d, xy(0, -6100), xy(0, -5900), 262, 200);
    }
    {
        // b 400 to d 300 with e 250: the narrower width 300 sets the slant; g = 66.
        SCOPED_TRACE("rectangular offset, right: l 700, a 200, b 400, d 300, e 250");
        expectChain(d, {xy(3000, -200), xy(3050, -200), xy(3584, -450), xy(3700, -450)});
        expectChain(d, {xy(3700, -150), xy(3650, -150), xy(3116, 200), xy(3000, 200)});
        // The piece keeps the height a at both ends; the run goes on 300 x 200 from its outlet.
        expectEnd(d, xy(3700, -450), xy(3700, -150), 163, 200, 300);
        expectEnd(d, xy(3000, 200), xy(3000, -200), 163, 200, 400);
        EXPECT_TRUE(d.hasLine(xy(3000, 220), xy(3000, -220), kSweepTol));
        EXPECT_TRUE(d.hasLine(xy(3700, -130), xy(3700, -470), kSweepTol));
        expectEnd(d, xy(3700, -150), xy(3700, -450), 150, 200, 300);
        expectEnd(d, xy(4700, -150), xy(4700, -450), 150, 200, 300);
    }
    for (const auto& [x0, up] : {std::pair{6000.0, true}, std::pair{9000.0, false}}) {
        SCOPED_TRACE(up ? "rectangular offset up" : "rectangular offset down");
        // In plan a (200) wide and l (700) long; its ends carry b and d as heights; the symbol
        // scaled to a / 3 across (mirrored when up) and l / 3 along; the marks at the leads, the
        // inner one moved by g = 66.
        expectChain(d, {xy(x0, 100), xy(x0 + 700, 100)});
        expectChain(d, {xy(x0 + 700, -100), xy(x0, -100)});
        expectEnd(d, xy(x0 + 700, 100), xy(x0 + 700, -100), 163, 300, 200);
        expectEnd(d, xy(x0, -100), xy(x0, 100), 163, 400, 200);
        const DuctBlockDrawn* symbol = d.block("Etage", xy(x0 + 350, 0), kSweepTol);
        ASSERT_NE(symbol, nullptr);
        EXPECT_NEAR(symbol->xScale, up ? -200.0 / 3 : 200.0 / 3, kSweepTol);
        EXPECT_NEAR(symbol->yScale, 700.0 / 3, kSweepTol);
        for (double at : up ? std::vector<double>{50 + 66, 650} : std::vector<double>{50, 584})
            EXPECT_TRUE(d.hasLine(xy(x0 + at, 100), xy(x0 + at, -100), kSweepTol)) << at;
        EXPECT_TRUE(d.hasLine(xy(x0, 120), xy(x0, -120), kSweepTol));
    }
    // Turning up, the run goes on in the plan width a and the outlet's height d.
    expectEnd(d, xy(7700, 100), xy(7700, -100), 150, 300, 200);
    {
        // 250 across at 30 degrees: floor(250 / tan 30) + floor(tan 15 x 300) + 2 x 50 = 433 + 80
        // + 100 = 613; g = 80 for that length.
        SCOPED_TRACE("rectangular offset, length from the length aid: b 400, d 300, e 250");
        expectChain(d, {xy(12000, 200), xy(12050, 200), xy(12483, 450), xy(12613, 450)});
        expectChain(d, {xy(12613, 150), xy(12563, 150), xy(12130, -200), xy(12000, -200)});
        expectEnd(d, xy(12613, 450), xy(12613, 150), 163, 300, 300);
    }
    {
        // g = 73 for a length of 650 (the slant's line meets y = 300 at x = 124.0).
        SCOPED_TRACE("rectangular offset, length typed in the length aid: 650");
        expectChain(d, {xy(15000, 200), xy(15050, 200), xy(15527, 450), xy(15650, 450)});
        expectChain(d, {xy(15650, 150), xy(15600, 150), xy(15123, -200), xy(15000, -200)});
        expectEnd(d, xy(15650, 450), xy(15650, 150), 163, 300, 300);
    }
    {
        SCOPED_TRACE("breeches, left: l 700, a 200, b 600, d 250, h 200, m 60, e 30");
        expectChain(d, {xy(0, -2700), xy(50, -2700), xy(650, -2730), xy(700, -2730)});
        expectEnd(d, xy(700, -2730), xy(700, -2980), 166, 200, 250);
        // The notch: 60 wide, 30 deep behind the outlets' ends.
        expectChain(
            d, {xy(700, -2980), xy(650, -2980), xy(620, -3010), xy(650, -3040), xy(700, -3040)});
        expectEnd(d, xy(700, -3040), xy(700, -3240), 166, 200, 200);
        expectChain(d, {xy(700, -3240), xy(650, -3240), xy(50, -3300), xy(0, -3300)});
        expectEnd(d, xy(0, -3300), xy(0, -2700), 166, 200, 600);
        for (const auto& [a, b] :
             {std::pair{xy(0, -2680), xy(0, -3320)}, std::pair{xy(700, -2710), xy(700, -3000)},
              std::pair{xy(700, -3020), xy(700, -3260)}})
            EXPECT_TRUE(d.hasLine(a, b, kSweepTol)) << "flange " << pointText(a);
    }
    {
        SCOPED_TRACE("breeches, right");
        expectChain(d, {xy(3000, -3300), xy(3050, -3300), xy(3650, -3270), xy(3700, -3270)});
        expectEnd(d, xy(3700, -3270), xy(3700, -3020), 166, 200, 250);
        expectChain(d, {xy(3700, -3020), xy(3650, -3020), xy(3620, -2990), xy(3650, -2960),
                        xy(3700, -2960)});
        expectEnd(d, xy(3700, -2960), xy(3700, -2760), 166, 200, 200);
        expectChain(d, {xy(3700, -2760), xy(3650, -2760), xy(3050, -2700), xy(3000, -2700)});
        expectEnd(d, xy(3000, -3300), xy(3000, -2700), 166, 200, 600);
    }
}

} // namespace

namespace {

// The penetration mark of a round branch of diameter b into a main duct of radius t.
double sweepSaddle(double t, double b)
{
    return t <= b / 2 ? t : t - std::sqrt(t * t - b * b / 4);
}

// The fitting dialog for T-pieces. Rectangular ("T-Stück"): "l" (Wert1), "a" (Wert2, height;
// the width in plan when the branch turns up or down), "b" and "d" (Wert3, Wert4, inlet and
// outlet width), "h" (Wert5, the branch), "m" (Wert6, the branch's stub), "n" (Wert7, the branch's
// near side from the inlet), the form (Gerade, Schraeg), "Gegenstromlage", the orientation. Round
// ("Abzweig"): "l", "d1", "d2" (Wert3, Wert4), "d3", "d4" (Wert5, Wert6, the left and the right
// branch), "n" (Wert7, the branches' middle from the inlet), "m" (Wert8, the stub),
// "Gegenstromlage", the orientation. In insert mode the piece goes into a picked straight, which
// gives the main duct's sections.
TEST(KanalDialogSweep, TPiecesAreDrawnAsTyped)
{
    const DuctDrawn d = runDuctSweep("kanal_sweep_tees.scr", "kanal-sweep-tees");
    {
        // Straight form: the right side runs on straight, so the branch's stub ends
        // d + m - b = -20 beyond the inlet's left side.
        SCOPED_TRACE("rectangular, straight, left: l 800, a 200, b 400, d 300, h 250, m 80, n 120");
        expectChain(d, {xy(0, 200), xy(120, 200), xy(120, 180)});
        expectEnd(d, xy(120, 180), xy(370, 180), 164, 200, 250);
        expectChain(d, {xy(370, 180), xy(370, 100), xy(800, 100)});
        expectEnd(d, xy(800, 100), xy(800, -200), 164, 200, 300);
        expectChain(d, {xy(800, -200), xy(0, -200)});
        expectEnd(d, xy(0, -200), xy(0, 200), 164, 200, 400);
        for (const auto& [a, b] :
             {std::pair{xy(0, 220), xy(0, -220)}, std::pair{xy(800, 120), xy(800, -220)},
              std::pair{xy(100, 180), xy(390, 180)}})
            EXPECT_TRUE(d.hasLine(a, b, kSweepTol)) << "flange " << pointText(a);
        expectLabel(d, "250", xy(245, 180 + 0.25 * 125), 125);
        expectLabel(d, "200", xy(245, 180 - 1.25 * 125), 125);
    }
    {
        SCOPED_TRACE("rectangular, oblique, right: the stub m beyond the right side");
        expectChain(d, {xy(3000, -200), xy(3120, -200), xy(3120, -280)});
        expectEnd(d, xy(3120, -280), xy(3370, -280), 164, 200, 250);
        expectChain(d, {xy(3370, -280), xy(3370, -200), xy(3800, -200)});
        expectEnd(d, xy(3800, -200), xy(3800, 100), 164, 200, 300);
        expectChain(d, {xy(3800, 100), xy(3750, 100), xy(3050, 200), xy(3000, 200)});
        expectEnd(d, xy(3000, 200), xy(3000, -200), 164, 200, 400);
    }
    {
        // The run arrives through the branch: the piece turned to run down, the branch opening
        // centred on the run's end 6000,0, the inlet n + h / 2 = 245 above it.
        SCOPED_TRACE("rectangular, counterflow: l 800, a 200, b 400, d 300, h 250, m 80, n 120");
        expectEnd(d, xy(6000, 125), xy(6000, -125), 164, 200, 250);
        expectChain(d, {xy(5980, 245), xy(5980, 125), xy(6000, 125)});
        expectChain(d, {xy(6000, -125), xy(6080, -125), xy(6080, -555)});
        expectEnd(d, xy(6080, -555), xy(6380, -555), 164, 200, 300);
        expectChain(d, {xy(6380, -555), xy(6380, 245)});
        expectEnd(d, xy(6380, 245), xy(5980, 245), 164, 200, 400);
    }
    for (const auto& [x0, up] : {std::pair{9000.0, true}, std::pair{12000.0, false}}) {
        SCOPED_TRACE(up ? "rectangular, up" : "rectangular, down");
        // Seen across its height: a (200) wide in plan; the branch opening h (250) long, n (120)
        // from the inlet; its ends carry the inlet's height b.
        expectChain(d, {xy(x0, 100), xy(x0 + 800, 100)});
        expectChain(d, {xy(x0 + 800, -100), xy(x0, -100)});
        expectEnd(d, xy(x0 + 800, 100), xy(x0 + 800, -100), 164, 400, 200);
        expectEnd(d, xy(x0, -100), xy(x0, 100), 164, 400, 200);
        for (double at : {120.0, 370.0})
            EXPECT_TRUE(d.hasLine(xy(x0 + at, 100), xy(x0 + at, -100), kSweepTol)) << at;
        const Point3d t = xy(x0 + 370 - 62.5, 50);
        if (up) {
            int solids = 0;
            for (const auto& s : d.solids)
                solids += DuctDrawn::same(s[2], t, kSweepTol) ? 1 : 0;
            EXPECT_EQ(solids, 2);
        } else {
            EXPECT_TRUE(d.hasLine(xy(x0 + 120, 100), t, kSweepTol));
            EXPECT_TRUE(d.hasLine(t, xy(x0 + 370, -100), kSweepTol));
        }
        expectLabel(d, "200", xy(x0 + 245 - 0.25 * 125, 0), 125);
        expectLabel(d, "250", xy(x0 + 245 + 1.25 * 125, 0), 125);
    }
    // The run goes on from the piece turning up in its own section: 200 wide, 400 high.
    expectEnd(d, xy(9800, 100), xy(9800, -100), 150, 400, 200);
    expectEnd(d, xy(10800, 100), xy(10800, -100), 150, 400, 200);
    for (const double x0 : {0.0, 9000.0}) {
        // Right draws as left: each branch on its own side, d3 left, d4 right.
        SCOPED_TRACE(x0 == 0 ? "round, left: l 600, d1 250, d2 200, d3 160, d4 125, n 250, m 80"
                             : "round, right");
        const double y = -3000, t = 125;
        expectChain(d, {xy(x0, y + t), xy(x0 + 170, y + t), xy(x0 + 170, y + t + 80)});
        expectRoundEnd(d, xy(x0 + 170, y + t + 80), xy(x0 + 330, y + t + 80), 264, 160);
        expectChain(d, {xy(x0 + 330, y + t + 80), xy(x0 + 330, y + t), xy(x0 + 575, y + t),
                        xy(x0 + 600, y + 100)});
        expectRoundEnd(d, xy(x0 + 600, y + 100), xy(x0 + 600, y - 100), 264, 200);
        expectChain(d, {xy(x0 + 600, y - 100), xy(x0 + 575, y - t), xy(x0 + 312.5, y - t),
                        xy(x0 + 312.5, y - t - 80)});
        expectRoundEnd(d, xy(x0 + 312.5, y - t - 80), xy(x0 + 187.5, y - t - 80), 264, 125);
        expectChain(d, {xy(x0 + 187.5, y - t - 80), xy(x0 + 187.5, y - t), xy(x0, y - t)});
        expectRoundEnd(d, xy(x0, y - t), xy(x0, y + t), 264, 250);
        const Point3d b1 = xy(x0 + 250, y + t - sweepSaddle(t, 160));
        const Point3d b2 = xy(x0 + 250, y - t + sweepSaddle(t, 125));
        expectChain(d, {xy(x0 + 170, y + t), b1, xy(x0 + 330, y + t)});
        expectChain(d, {xy(x0 + 187.5, y - t), b2, xy(x0 + 312.5, y - t)});
        EXPECT_TRUE(d.hasLine(b1, xy(x0 + 250, y + t + 80), kSweepTol));
        EXPECT_TRUE(d.hasLine(b2, xy(x0 + 250, y - t - 80), kSweepTol));
        EXPECT_TRUE(d.hasLine(xy(x0 + 575, y + t), xy(x0 + 575, y - t), kSweepTol));
    }
    for (const auto& [x0, up] : {std::pair{3000.0, true}, std::pair{12000.0, false}}) {
        SCOPED_TRACE(up ? "round, up" : "round, down");
        const double y = -3000;
        expectChain(d, {xy(x0, y + 125), xy(x0 + 575, y + 125), xy(x0 + 600, y + 100)});
        expectRoundEnd(d, xy(x0 + 600, y + 100), xy(x0 + 600, y - 100), 264, 200);
        expectChain(d, {xy(x0 + 600, y - 100), xy(x0 + 575, y - 125), xy(x0, y - 125)});
        expectRoundEnd(d, xy(x0, y - 125), xy(x0, y + 125), 264, 250);
        // The branch d3 (160) n (250) from the inlet, as a circle; up with the symbol on it.
        EXPECT_TRUE(d.hasCircle(xy(x0 + 250, y), 80, kSweepTol));
        EXPECT_EQ(d.block("Mond", xy(x0 + 250, y), kSweepTol) != nullptr, up);
        EXPECT_TRUE(d.hasLine(xy(x0 + 250, y + 96), xy(x0 + 250, y - 96), kSweepTol));
    }
    {
        // The run arrives through the right branch d4 (disabled in this position: the run's
        // diameter 250), centred on the run's end 6000,-3000; no left branch (d3 0); the main
        // duct m + 250 / 2 = 205 ahead, running down, its inlet n (250) above the branch.
        SCOPED_TRACE("round, counterflow: l 600, d1 250, d2 200, d3 0, n 250, m 80");
        expectRoundEnd(d, xy(6000, -3125), xy(6000, -2875), 264, 250);
        expectChain(d, {xy(6000, -2875), xy(6080, -2875), xy(6080, -2750)});
        expectRoundEnd(d, xy(6080, -2750), xy(6330, -2750), 264, 250);
        expectChain(d, {xy(6330, -2750), xy(6330, -3325), xy(6305, -3350)});
        expectRoundEnd(d, xy(6305, -3350), xy(6105, -3350), 264, 200);
        expectChain(d, {xy(6105, -3350), xy(6080, -3325), xy(6080, -3125), xy(6000, -3125)});
        expectChain(d, {xy(6080, -2875), xy(6205, -3000), xy(6080, -3125)});
    }
    {
        // Inserted into the straight 0,-6000 - 4000,-6000 (500 x 300), measured to the branch's
        // near side 1000 from the picked end: the piece from 880 (n 120 before) to 1680, the
        // branch h 250 to the left with its stub m 80; the run goes on up the branch, h wide.
        SCOPED_TRACE("rectangular, inserted: l 800, h 250, m 80, n 120");
        EXPECT_EQ(d.countEndLines(xy(0, -6000), 152), 1);
        EXPECT_EQ(d.countEndLines(xy(880, -6000), 152), 1);
        EXPECT_EQ(d.countEndLines(xy(1680, -6000), 150), 1);
        EXPECT_EQ(d.countEndLines(xy(4000, -6000), 152), 1);
        expectChain(d, {xy(880, -5750), xy(1000, -5750), xy(1000, -5670)});
        expectEnd(d, xy(1000, -5670), xy(1250, -5670), 164, 300, 250);
        expectChain(d, {xy(1250, -5670), xy(1250, -5750), xy(1680, -5750)});
        expectEnd(d, xy(1680, -5750), xy(1680, -6250), 164, 300, 500);
        expectEnd(d, xy(880, -6250), xy(880, -5750), 164, 300, 500);
        expectEnd(d, xy(1000, -5670), xy(1250, -5670), 150, 300, 250);
        expectEnd(d, xy(1000, -4670), xy(1250, -4670), 150, 300, 250);
    }
    {
        // Inserted into the round straight 0,-9000 - 3000,-9000, measured to the branch's middle
        // 1500 from the picked end: n (300) after the piece's start, so 1200 to 1800; the branch
        // d3 (160) to the left with its stub m 80, no right branch (d4 0).
        SCOPED_TRACE("round, inserted: l 600, d3 160, d4 0, n 300, m 80");
        for (double x : {0.0, 1200.0, 1800.0, 3000.0})
            EXPECT_EQ(d.countEndLines(xy(x, -9000), 250), 1) << x;
        expectChain(d, {xy(1200, -8875), xy(1420, -8875), xy(1420, -8795)});
        expectRoundEnd(d, xy(1420, -8795), xy(1580, -8795), 264, 160);
        expectChain(d, {xy(1580, -8795), xy(1580, -8875), xy(1800, -8875)});
        expectRoundEnd(d, xy(1800, -8875), xy(1800, -9125), 264, 250);
        expectChain(d, {xy(1800, -9125), xy(1200, -9125)});
        expectRoundEnd(d, xy(1200, -9125), xy(1200, -8875), 264, 250);
        expectChain(d, {xy(1420, -8875), xy(1500, -8875 - sweepSaddle(125, 160)), xy(1580, -8875)});
    }
}

} // namespace

namespace {

// The inline-part dialog (DlgKanalEinbauteile): rectangular "l", "a", "b" (Wert1 to Wert3), round
// "l", "d", "l1", "d1" (Wert1 to Wert4), "Drehen" (the symbol turned), "Skalieren" (the symbol
// scaled to the part's full size), "FreiEinbauen" (the block placed by the user, scaled l x b),
// also as "Editieren <" (EINBAUTEILEDIT) opens it on a drawn part.
TEST(KanalDialogSweep, InlinePartsAreDrawnAsTyped)
{
    const DuctDrawn d = runDuctSweep("kanal_sweep_parts.scr", "kanal-sweep-parts");
    {
        SCOPED_TRACE("rectangular at the run end: l 400, a 200, b 600, turned, scaled");
        expectChain(d, {xy(0, 300), xy(400, 300)});
        expectChain(d, {xy(400, -300), xy(0, -300)});
        expectEnd(d, xy(0, -300), xy(0, 300), 199, 200, 600);
        expectEnd(d, xy(400, -300), xy(400, 300), 199, 200, 600);
        EXPECT_TRUE(d.hasLine(xy(0, 320), xy(0, -320), kSweepTol));
        EXPECT_TRUE(d.hasLine(xy(400, 320), xy(400, -320), kSweepTol));
        const DuctBlockDrawn* symbol = d.block("JK", xy(200, 0), kSweepTol);
        ASSERT_NE(symbol, nullptr);
        EXPECT_NEAR(symbol->xScale, 400, kSweepTol);
        EXPECT_NEAR(symbol->yScale, 600, kSweepTol);
        EXPECT_NEAR(symbol->rotation, std::numbers::pi, kSweepTol);
    }
    {
        SCOPED_TRACE("placed freely: l 350, b 450, at 3000,1000 and turned by 90 at 3000,-1000");
        const DuctBlockDrawn* first = d.block("BSK", xy(3000, 1000), kSweepTol);
        const DuctBlockDrawn* second = d.block("BSK", xy(3000, -1000), kSweepTol);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        for (const DuctBlockDrawn* b : {first, second}) {
            EXPECT_NEAR(b->xScale, 350, kSweepTol);
            EXPECT_NEAR(b->yScale, 450, kSweepTol);
        }
        EXPECT_NEAR(first->rotation, 0, kSweepTol);
        EXPECT_NEAR(second->rotation, std::numbers::pi / 2, kSweepTol);
    }
    {
        SCOPED_TRACE("round at the run end: l 300, d 200 in a duct of 250");
        expectChain(d, {xy(0, -2900), xy(300, -2900)});
        expectChain(d, {xy(300, -3100), xy(0, -3100)});
        expectRoundEnd(d, xy(0, -3100), xy(0, -2900), 299, 200);
        expectRoundEnd(d, xy(300, -3100), xy(300, -2900), 299, 200);
        const DuctBlockDrawn* symbol = d.block("DK", xy(150, -3000), kSweepTol);
        ASSERT_NE(symbol, nullptr);
        EXPECT_NEAR(symbol->xScale, 100, kSweepTol);
    }
    {
        // Its middle 2000 from the picked end: the part 1850 to 2150; transitions of the
        // proposed 500 (leads 50) from 250 to 200 and back, centred; straights to the ends.
        SCOPED_TRACE("round inserted: l 300, d 200 into a straight of 250");
        for (double x : {0.0, 1350.0, 2650.0, 4000.0})
            EXPECT_EQ(d.countEndLines(xy(x, -6000), 250), 1) << x;
        expectChain(d, {xy(1350, -5875), xy(1400, -5875), xy(1800, -5900), xy(1850, -5900)});
        expectRoundEnd(d, xy(1350, -6125), xy(1350, -5875), 258, 250);
        expectRoundEnd(d, xy(1850, -5900), xy(1850, -6100), 258, 200);
        expectChain(d, {xy(2150, -5900), xy(2200, -5900), xy(2600, -5875), xy(2650, -5875)});
        expectRoundEnd(d, xy(2150, -6100), xy(2150, -5900), 258, 200);
        expectRoundEnd(d, xy(2650, -5875), xy(2650, -6125), 258, 250);
        expectRoundEnd(d, xy(1850, -6100), xy(1850, -5900), 299, 200);
        expectRoundEnd(d, xy(2150, -6100), xy(2150, -5900), 299, 200);
        EXPECT_NE(d.block("DK", xy(2000, -6000), kSweepTol), nullptr);
    }
    {
        // The damper of 300 inserted with its middle at 1500, edited into a silencer of 1000 with
        // reduced ends of 200 and a housing of 400: it stays centred there, 1000 to 2000, and the
        // straights beside it follow; no transition, its diameter being the duct's.
        SCOPED_TRACE("edited: l 1000, l1 200, d1 400");
        expectRoundSilencer(d, 1000, -9000);
        for (double x : {0.0, 1000.0, 2000.0, 3000.0})
            EXPECT_EQ(d.countEndLines(xy(x, -9000), 250), 1) << x;
        for (int code : {258, 259})
            EXPECT_EQ(
                d.countEndLines(xy(1000, -9000), code) + d.countEndLines(xy(2000, -9000), code), 0);
        EXPECT_EQ(d.block("DK", xy(1500, -9000), kSweepTol), nullptr);
    }
    {
        // A silencer (l 1000, l1 200, d1 400) inserted with its middle at 1500, opened with
        // "Editieren <" and left as it was, then made 1200 long: it stays centred, 900 to 2100,
        // with its reduced ends of 200 and its housing of 400 (75 either side of the duct of 250).
        SCOPED_TRACE("edited: l 1200 only, l1 and d1 kept");
        const double y = -11000, r = 125, c = 75;
        expectChain(d, {xy(900, y + r), xy(1100, y + r), xy(1100, y + r + c), xy(1900, y + r + c),
                        xy(1900, y + r), xy(2100, y + r)});
        expectChain(d, {xy(2100, y - r), xy(1900, y - r), xy(1900, y - r - c), xy(1100, y - r - c),
                        xy(1100, y - r), xy(900, y - r)});
        expectRoundEnd(d, xy(900, y - r), xy(900, y + r), 299, 250);
        expectRoundEnd(d, xy(2100, y + r), xy(2100, y - r), 299, 250);
        for (double x : {0.0, 900.0, 2100.0, 3000.0})
            EXPECT_EQ(d.countEndLines(xy(x, y), 250), 1) << x;
        for (double x : {1000.0, 2000.0})
            EXPECT_EQ(d.countEndLines(xy(x, y), 299), 0) << "the silencer of 1000 is gone: " << x;
    }
}

} // namespace

namespace {

// The duct sweeps' scripts as the sweep tables list them, each row one script of the sweep.
[[maybe_unused]] const bool kKanalTable = e2e::tables::addTable("KanalDialogSweep", [] {
    std::vector<e2e::tables::ScriptedRow> rows;
    for (const char* name :
         {"palette", "config", "dimensions", "bends", "transitions", "offsets", "tees", "parts"}) {
        e2e::tables::ScriptedRow row;
        row.name = name;
        row.kind = e2e::tables::Kind::Dialog;
        row.command = readText(scriptPath(std::string("kanal_sweep_") + name + ".scr"));
        rows.push_back(std::move(row));
    }
    return rows;
});

} // namespace
