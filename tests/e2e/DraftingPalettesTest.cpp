// cadhost on a fresh user folder with the drafting palettes: standard texts added, placed by
// double click and deleted; reference lines from two texts to a pair of pipes; search and replace
// over the drawing; properties carried over; a rectangle hatched on the hatch layer; a circle and
// a block turned about its insertion point, each started from its palette's button. Then every
// button of the edit-command, basic-elements and draw-and-modify palettes pressed once.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Ellipse.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/db/Solid.h"
#include "platform/host/db/SortentsTable.h"
#include "platform/host/db/Spline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

// A line read back from the saved drawing, copied out by value so that the checks can search the
// lines after the entities are closed.
struct DrawnLine {
    Point3d a, b;
    int colour;
    std::string layer;
};

// The steps build on each other: the reference lines are picked at texts placed above the two
// pipes, and the replacing then changes those same texts. Colour 1 is set just for the line at y =
// -1000 and put back to BYLAYER, so that it is the one red source for the property palette. The
// circle and its radius line are drawn solely to become block RAD, with the circle's centre as
// base point. Blank lines are input too: they end a LINE or a selection or accept a default, so
// removing one shifts every later answer.
const char* kScript = R"(TEXTSIZE
250
LINE
0,0
10000,0

LINE
0,-300
10000,-300

#desktop DlgStandardTexte | NeuerText=Zuluft DN 100 | Sichern
#desktop DlgStandardTexte | NeuerText=Abwasser DN 50 | Sichern
#desktop DlgStandardTexte | Texte=Vorlauf | Texte
2000,1500
#desktop DlgStandardTexte | Texte=Rücklauf | Texte
6000,1500
#desktop DlgStandardTexte | Texte=Zuluft DN 100 | Loeschen
#desktop show DlgStandardTexte
#desktop DlgBezugsLinie | Durchmesser=3
#desktop press DlgBezugsLinie
2100,1500

#desktop DlgBezugsLinie | NurEndpunkt=0 | Schraegstrich=1
#desktop press DlgBezugsLinie
6100,1500

#desktop DlgSearchAndReplace | Suchen=LAUF | Ersetzen=lauf DN 20
#msgbox OK
#desktop press DlgSearchAndReplace

#desktop DlgSearchAndReplace | Suchen=Kaelte
#msgbox OK
#desktop press DlgSearchAndReplace

CECOLOR
1
LINE
0,-1000
10000,-1000

CECOLOR
BYLAYER
#desktop DlgEigenschaften | Layer=0 | Linientyp=0 | Linienstaerke=0 | Farbe=1
#desktop press DlgEigenschaften
5000,-300

5000,-1000
#desktop DlgGrundelemente | Rechteck
12000,0
14000,2000
#desktop DlgGrundelemente | Schraffur
12000,1000

#desktop DlgDrawUtils | Kreis
13000,-2000
500
LINE
13000,-2000
13500,-2000

BLOCK
RAD
13000,-2000
13000,-1500
13250,-2000

INSERT
RAD
13000,-2000



ORTHOMODE
0
#desktop DlgDrawUtils | DrehenUmBasispunkt
13000,-1500
90
)";

// Runs the whole script in one cadhost session, then judges it three ways: by messages in the
// transcript, by the text list written to the user folder, and by the entities in the saved
// drawing.
TEST(DraftingPalettes, ButtonsOfEachPaletteRunTheirCommandsOnAFreshHome)
{
    e2e::TempFolder folder;
    // A home of its own for the run: the check on the text list expects the new text directly
    // after the header, which entries left by another run would upset.
    e2e::TempFolder home;
    const fs::path out = folder / "paletten.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), kScript, {"-o", out.string()});
    // Fatal, because without a finished run there is no drawing worth reading; the transcript is
    // printed to show where the script stopped.
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("nicht verfügbar")) << result.transcript;
    // The first search, for "LAUF", has to match both "Vorlauf" and "Rücklauf", so it also shows
    // that case is ignored. The second, for "Kaelte", must find nothing and say so.
    EXPECT_TRUE(result.hasLine("2 Element(e) ersetzt.")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Kein passendes Element gefunden!")) << result.transcript;
    // The palette buttons work by starting host commands, so the echoed command line shows that
    // the hatch and the rotate button each reached theirs.
    EXPECT_TRUE(result.hasLine("Command: ._BHATCH")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Command: _rotateRaster")) << result.transcript;

    // The user's own list of the heating trade: the shipped texts, the new one first, the
    // deleted one gone.
    const fs::path own = home.path() / ".local/share/TARVEX/plantools/Labels/Heizung.txk";
    const std::string list = e2e::readText(own);
    // rfind with position 0 can match at the start alone, so this is a starts-with test: header,
    // section mark, then the text saved last. The line ends are CR LF.
    EXPECT_EQ(list.rfind("Tarvex Desktop Standardtexte\r\nSTDT:\r\nAbwasser DN 50\r\n", 0), 0u)
        << list;
    EXPECT_EQ(list.find("Zuluft"), std::string::npos);
    // A shipped text must survive the saving and deleting, so the user's list is a full copy and
    // not just the additions.
    EXPECT_NE(list.find("Vorlauf\r\n"), std::string::npos);

    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    std::vector<DrawnLine> lines;
    std::vector<std::pair<Point3d, double>> dots;
    std::vector<std::string> texts;
    std::string hatchLayer;
    ObjectId turnedId;
    // Sorts model space into one list per kind. For the hatch and the block a later one would
    // overwrite an earlier one; the script makes one of each.
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::Entity> e(id);
        if (const auto* l = dynamic_cast<const host::db::Line*>(e.get()))
            lines.push_back({l->start(), l->end(), l->colorIndex(), l->layer()});
        else if (const auto* m = dynamic_cast<const host::db::MText*>(e.get()))
            texts.push_back(m->contents());
        else if (const auto* p = dynamic_cast<const host::db::LwPolyline*>(e.get())) {
            // A node dot is a polyline of two vertices at opposite sides of its ring, so their
            // mean in x is the centre; y is taken from the first, as both lie level. The test on
            // the count keeps out the hatched rectangle, which has four corners.
            if (p->numVerts() == 2)
                dots.emplace_back(Point3d((p->getPoint3dAt(0).x + p->getPoint3dAt(1).x) / 2,
                                          p->getPoint3dAt(0).y, 0),
                                  p->constantWidth());
        } else if (dynamic_cast<const host::db::Hatch*>(e.get()))
            hatchLayer = e->layer();
        else if (dynamic_cast<const host::db::BlockReference*>(e.get()))
            turnedId = id;
    }
    // Compares the complete list, so a third text or a changed order fails as well. "LAUF" became
    // "lauf DN 20" inside each word, and the part before it stayed.
    EXPECT_EQ(texts, (std::vector<std::string>{"Vorlauf DN 20", "Rücklauf DN 20"}));

    // Finds a line by its ends in either direction. The pointer goes into `lines`, so that vector
    // must not grow while a result is in use; null means no such line.
    auto findLine = [&](double x0, double y0, double x1, double y1) -> const DrawnLine* {
        for (const DrawnLine& l : lines)
            if ((l.a.distanceTo({x0, y0, 0}) < 1e-6 && l.b.distanceTo({x1, y1, 0}) < 1e-6) ||
                (l.b.distanceTo({x0, y0, 0}) < 1e-6 && l.a.distanceTo({x1, y1, 0}) < 1e-6))
                return &l;
        return nullptr;
    };
    // The pipes: the second took the red colour of the reference line, and only the colour.
    const DrawnLine* upper = findLine(0, 0, 10000, 0);
    const DrawnLine* lower = findLine(0, -300, 10000, -300);
    // Both pointers are dereferenced below, so a missing pipe has to end the test here.
    ASSERT_TRUE(upper && lower);
    // 256 is the colour index for "by layer": the upper pipe was not picked and keeps what it was
    // drawn with.
    EXPECT_EQ(upper->colour, 256);
    EXPECT_EQ(lower->colour, 1);
    EXPECT_EQ(lower->layer, "0");

    // Reference lines straight down from each text to the lower pipe of the pair.
    auto referenceTo = [&](double x) -> const DrawnLine* {
        // Unlike findLine this depends on direction: the start must be at the text and the end on
        // the pipe at y = -300. The texts are placed at y = 1500, and the start may lie anywhere
        // between 1000 and 1500, which leaves the gap below the text open.
        for (const DrawnLine& l : lines)
            if (std::abs(l.a.x - x) < 1e-6 && std::abs(l.b.x - x) < 1e-6 &&
                std::abs(l.b.y + 300) < 1e-6 && l.a.y > 1000 && l.a.y < 1500)
                return &l;
        return nullptr;
    };
    // The x values are those of the picks, 2100 and 6100, not of the texts' insertion points at
    // 2000 and 6000: the line goes down from where the text was clicked.
    EXPECT_TRUE(referenceTo(2100)) << result.transcript;
    EXPECT_TRUE(referenceTo(6100));
    // The first: one node dot at its end, 3 × the scale across (a ring of half that width).
    ASSERT_EQ(dots.size(), 1u);
    // The line also crosses the pipe at y = 0, yet the single dot sits at y = -300, where the line
    // ends. The second reference line adds no dot, since it was drawn with slashes.
    EXPECT_LT(dots[0].first.distanceTo({2100, -300, 0}), 1e-6);
    EXPECT_GT(dots[0].second, 0);
    // The second: slashes at both pipes, at 45 degrees.
    int slashes = 0;
    for (const DrawnLine& l : lines) {
        const Point3d mid{(l.a.x + l.b.x) / 2, (l.a.y + l.b.y) / 2, 0};
        // Equal extents in x and y mean 45 degrees in either sense. The first condition drops
        // lines without any width, as one of zero length would otherwise pass with 0 = 0.
        if (std::abs(l.a.x - l.b.x) > 1e-6 &&
            std::abs(std::abs(l.a.x - l.b.x) - std::abs(l.a.y - l.b.y)) < 1e-6 &&
            std::abs(mid.x - 6100) < 1e-6 &&
            (std::abs(mid.y) < 1e-6 || std::abs(mid.y + 300) < 1e-6))
            ++slashes;
    }
    EXPECT_EQ(slashes, 2);

    // The hatch on the framework's hatch layer, which stayed current.
    EXPECT_NE(hatchLayer, "");
    EXPECT_NE(hatchLayer, "0");
    // The layer is read at the end of the script, after the circle, the block and the rotation, so
    // none of those later steps may have put another layer back.
    ObjectPtr<host::db::LayerTableRecord> current(db->clayer());
    ASSERT_TRUE(current);
    EXPECT_EQ(current->name(), hatchLayer);

    // The block turned a quarter about its insertion point.
    ObjectPtr<host::db::BlockReference> block(turnedId);
    ASSERT_TRUE(block);
    // The typed 90 is in degrees, the stored rotation in radians.
    EXPECT_NEAR(block->rotation(), M_PI / 2, 1e-9);
    // The pick at 13000,-1500 is on top of the circle, 500 above the insertion point. Had the
    // block been turned about the pick, its position would now be 13500,-1500; staying at
    // 13000,-2000 shows which point was the pivot.
    EXPECT_LT(block->position().distanceTo({13000, -2000, 0}), 1e-6);

    e2e::checkDrawingAndPicture(out, "paletten.png");
}

// Every button of the three command palettes, in their order. The host's commands get real
// answers; this module's own edit and line commands (tested elsewhere) are started and left
// with Escape at their first prompt.
const char* kEveryButtonScript = R"(# basic elements, along y = 0
#desktop DlgGrundelemente | Band
100
0,0
1000,0
1000,1000

#desktop DlgGrundelemente | Bogen
2000,0
2500,500
3000,0
#desktop DlgGrundelemente | Kreis
4000,0
300
#desktop DlgGrundelemente | Linie
5000,0
6000,0

#desktop DlgGrundelemente | LLinie
#esc
#desktop DlgGrundelemente | Polygon
6
8000,0
I
500
#desktop DlgGrundelemente | Polylinie
10000,0
11000,0
11000,500

#desktop DlgGrundelemente | Spline
12000,0
12500,500
13000,0
13500,500

#desktop DlgGrundelemente | Punkt
14000,0
#desktop DlgGrundelemente | Rechteck
15000,0
16000,500
#desktop DlgGrundelemente | ULinie
#esc
#desktop DlgGrundelemente | Attribut

NR
Nummer
1
17000,0
250
0
#desktop DlgGrundelemente | Schraffur
15000,250

#desktop DlgGrundelemente | Lage
L

B
# edit commands, along y = -2000
LINE
0,-2000
1000,-2000

LINE
1100,-2100
1100,-3000

#desktop DlgEditierBefehle | Abrunden
500,-2000
1100,-2500
#esc
CIRCLE
3000,-2500
100
#desktop DlgEditierBefehle | Varia
3100,-2500

3000,-2500
2
#desktop DlgEditierBefehle | ZeichenReihenfolge
3000,-2700

F
-LAYER
New
UNBENUTZT

#desktop DlgEditierBefehle | Bereinigen
LA
UNBENUTZT
#desktop DlgEditierBefehle | Anfasen
#esc
#desktop DlgEditierBefehle | Anrunden
#esc
#desktop DlgEditierBefehle | AttributSchieben
#esc
#desktop DlgEditierBefehle | BlockVaria
#esc
#desktop DlgEditierBefehle | BlockTauschen
#esc
#desktop DlgEditierBefehle | Ebnen
#esc
#desktop DlgEditierBefehle | KopierenDrehen
#esc
#desktop DlgEditierBefehle | MehrfacherUrsprung
#esc
#desktop DlgEditierBefehle | Trennen
#esc
#desktop DlgEditierBefehle | Verbinden
#esc
#desktop DlgEditierBefehle | Zupfen
#esc
# draw and modify, along y = -5000
#desktop DlgDrawUtils | Linie
0,-5000
1000,-5000

#desktop DlgDrawUtils | Kreis
2000,-5000
200
#desktop DlgDrawUtils | Rechteck
3000,-5000
3500,-4500
#desktop DlgDrawUtils | Polylinie
4000,-5000
4500,-5000
4500,-4500

#desktop DlgDrawUtils | Kreisbogen
5000,-5000
5500,-4500
6000,-5000
#desktop DlgDrawUtils | Polygon
3
E
7000,-5000
8000,-5000
#desktop DlgDrawUtils | Ellipse
9000,-5000
10000,-5000
200
#desktop DlgDrawUtils | DrehenUmBasispunkt
#esc
#desktop DlgDrawUtils | Drehen
500,-5000

0,-5000
90
#desktop DlgDrawUtils | Schieben
2200,-5000

2000,-5000
2000,-6000
#desktop DlgDrawUtils | Strecken
C
3400,-5100
3600,-4400

3500,-5000
3700,-5000
#desktop DlgDrawUtils | Kopieren
10000,-5000

9500,-5000
9500,-6000

LINE
11000,-5000
12000,-5000

LINE
11300,-5100
11300,-4900

LINE
11700,-5100
11700,-4900

#desktop DlgDrawUtils | Stutzen
11300,-5050
11700,-5050

11500,-5000

#desktop DlgDrawUtils | Spiegeln
7500,-5000

7000,-5000
8000,-5000
N
LINE
13000,-5000
13500,-5000

LINE
13500,-5000
13500,-4500

#desktop DlgDrawUtils | Verbinden
13250,-5000
13500,-4750

LINE
14000,-5000
14400,-5000

LINE
14500,-4900
14500,-4500

#desktop DlgDrawUtils | Fasen
14200,-5000
14500,-4700
FILLETRAD
100
LINE
15000,-5000
16000,-5000
16000,-4000

#desktop DlgDrawUtils | Abrunden
15500,-5000
16000,-4500
# search and replace with both texts taken from the drawing
TEXTSIZE
250
TVXTEXT
VL 1
18000,0
TVXTEXT
RL 2
18000,-1000
#desktop DlgSearchAndReplace | SuchenWaehlen
18100,0
#desktop DlgSearchAndReplace | ErsetzenWaehlen
18100,-1000
#msgbox OK
#desktop press DlgSearchAndReplace

)";

// The script sets each group of buttons out in its own band of the drawing (y = 0, -2000 and
// -5000), so the picks of one do not hit the results of another, and each expected entity can be
// found by its coordinates alone.
TEST(DraftingPalettes, EveryButtonOfTheCommandPalettesRuns)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "alle-knoepfe.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), kEveryButtonScript, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("Unknown command")) << result.transcript;
    EXPECT_FALSE(result.hasLine("nicht verfügbar")) << result.transcript;
    // Comes from the purge button, answered with the layer UNBENUTZT, which the script creates
    // just before and puts nothing on. The lookup below confirms it in the saved file.
    EXPECT_TRUE(result.hasLine("1 layer(s) deleted.")) << result.transcript;
    EXPECT_TRUE(result.hasLine("1 Element(e) ersetzt.")) << result.transcript;

    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->findLayer("UNBENUTZT").isNull());
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    // Draw order runs from back to front and is kept apart from the order of entityIds(); the
    // check that the hatch went to the back needs this one.
    const std::vector<ObjectId> order = host::db::entitiesInDrawOrder(*space);
    std::vector<std::pair<Point3d, Point3d>> lines;
    std::vector<std::vector<Point3d>> polylines;
    // Centre and radius for each; `has` below searches either list.
    std::vector<std::pair<Point3d, double>> circles, arcs;
    std::vector<std::array<Point3d, 4>> traces;
    std::vector<std::string> texts;
    int ellipsesAtRatio = 0, points = 0;
    ObjectId hatch;
    // Shared tolerance for points, also handed to std::equal as the comparison in hasPolyline.
    const auto near = [](const Point3d& a, const Point3d& b) { return a.distanceTo(b) < 1e-6; };
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::Entity> e(id);
        if (const auto* l = dynamic_cast<const host::db::Line*>(e.get()))
            lines.emplace_back(l->start(), l->end());
        else if (const auto* p = dynamic_cast<const host::db::LwPolyline*>(e.get())) {
            // Keeps every vertex in stored order, because the polylines are later compared as
            // whole paths.
            std::vector<Point3d> v;
            for (unsigned i = 0; i < p->numVerts(); ++i)
                v.push_back(p->getPoint3dAt(i));
            polylines.push_back(v);
        } else if (const auto* c = dynamic_cast<const host::db::Circle*>(e.get()))
            circles.emplace_back(c->center(), c->radius());
        else if (const auto* a = dynamic_cast<const host::db::Arc*>(e.get()))
            arcs.emplace_back(a->center(), a->radius());
        else if (const auto* t = dynamic_cast<const host::db::Trace*>(e.get()))
            traces.push_back({t->pointAt(0), t->pointAt(1), t->pointAt(2), t->pointAt(3)});
        else if (const auto* el = dynamic_cast<const host::db::Ellipse*>(e.get())) {
            // The axis from 9000 to 10000 gives a half axis of 500, and the other was typed as
            // 200, so the ratio is 200 / 500 = 0.4. The centre is the drawn ellipse's or that of
            // its copy 1000 lower.
            if (std::abs(el->radiusRatio() - 0.4) < 1e-9 &&
                (near(el->center(), {9500, -5000, 0}) || near(el->center(), {9500, -6000, 0})))
                ++ellipsesAtRatio;
        } else if (const auto* s = dynamic_cast<const host::db::Spline*>(e.get())) {
            EXPECT_EQ(s->fitPoints().size(), 4u);
            // The nearest point on the curve must be the typed point itself, which shows that the
            // curve really passes through it and does not merely store it.
            for (const Point3d& fit :
                 {Point3d(12000, 0, 0), Point3d(12500, 500, 0), Point3d(13500, 500, 0)})
                EXPECT_LT(s->getClosestPointTo(fit).distanceTo(fit), 1e-6);
        } else if (const auto* pt = dynamic_cast<const host::db::PointEnt*>(e.get())) {
            EXPECT_TRUE(near(pt->position(), {14000, 0, 0}));
            ++points;
        } else if (const auto* ad = dynamic_cast<const host::db::AttributeDefinition*>(e.get())) {
            // Tag, prompt and position are the answers typed after the blank line that accepts the
            // attribute modes; an answer slipped by one prompt would show here.
            EXPECT_EQ(ad->tag(), "NR");
            EXPECT_EQ(ad->prompt(), "Nummer");
            EXPECT_TRUE(near(ad->position(), {17000, 0, 0}));
        } else if (dynamic_cast<const host::db::Hatch*>(e.get()))
            hatch = id;
        else if (const auto* m = dynamic_cast<const host::db::MText*>(e.get()))
            texts.push_back(m->contents());
    }
    // Direction does not count, since editing commands may leave a line's ends either way round.
    const auto hasLine = [&](Point3d a, Point3d b) {
        for (const auto& [s, e] : lines)
            if ((near(s, a) && near(e, b)) || (near(s, b) && near(e, a)))
                return true;
        return false;
    };
    // Start vertex and direction do count here, so expected lists must follow the drawing order.
    // The sizes are compared first because std::equal reads as many elements from `want` as `v`
    // has.
    const auto hasPolyline = [&](const std::vector<Point3d>& want) {
        for (const auto& v : polylines)
            if (v.size() == want.size() && std::equal(v.begin(), v.end(), want.begin(), near))
                return true;
        return false;
    };
    const auto has = [&](const std::vector<std::pair<Point3d, double>>& round, Point3d c,
                         double r) {
        for (const auto& [centre, radius] : round)
            if (near(centre, c) && std::abs(radius - r) < 1e-6)
                return true;
        return false;
    };

    // Basic elements: two traces 100 wide, mitred at (1000, 0); a hexagon with its bottom edge
    // level; a point, an attribute definition and a spline through its points (checked above);
    // the hatch sent to the back.
    ASSERT_EQ(traces.size(), 2u);
    // Half the width is 50. The band goes right and then turns up at (1000, 0), so the mitre runs
    // from the inner corner (950, 50) to the outer (1050, -50), and the two traces meet along it.
    EXPECT_TRUE(near(traces[0][0], {0, 50, 0}));
    EXPECT_TRUE(near(traces[0][3], {1050, -50, 0}));
    EXPECT_TRUE(near(traces[1][0], {950, 50, 0}));
    EXPECT_TRUE(near(traces[1][3], {1050, 1000, 0}));
    // Half the height of a regular hexagon of circumradius 500, about 433.01. Twice that, 866.03,
    // is the height of the equilateral triangle of side 1000 checked further down.
    const double h = 500 * std::sqrt(3.0) / 2;
    EXPECT_TRUE(hasPolyline(
        {{7750, -h, 0}, {8250, -h, 0}, {8500, 0, 0}, {8250, h, 0}, {7750, h, 0}, {7500, 0, 0}}));
    // The three typed points (2000, 0), (2500, 500) and (3000, 0) lie on a half circle about
    // (2500, 0).
    EXPECT_TRUE(has(arcs, {2500, 0, 0}, 500));
    EXPECT_TRUE(has(circles, {4000, 0, 0}, 300));
    EXPECT_TRUE(hasLine({5000, 0, 0}, {6000, 0, 0}));
    EXPECT_TRUE(hasPolyline({{10000, 0, 0}, {11000, 0, 0}, {11000, 500, 0}}));
    EXPECT_EQ(points, 1);
    // Fatal, so that a missing hatch is reported as such and not as a wrong draw order.
    ASSERT_FALSE(hatch.isNull());
    EXPECT_EQ(order.front(), hatch);

    // Edit commands: the two lines filleted into their corner, the circle doubled.
    EXPECT_TRUE(hasLine({0, -2000, 0}, {1100, -2000, 0}));
    EXPECT_TRUE(hasLine({1100, -2000, 0}, {1100, -3000, 0}));
    // Radius 100 scaled by 2 about its centre. The draw-order step that follows in the script
    // picks at 3000,-2700, which lies on the circle only once it has this size.
    EXPECT_TRUE(has(circles, {3000, -2500, 0}, 200));

    // Draw and modify.
    EXPECT_TRUE(hasLine({0, -5000, 0}, {0, -4000, 0})); // turned a quarter
    EXPECT_TRUE(has(circles, {2000, -6000, 0}, 200));   // moved down
    // The crossing window from x = 3400 to 3600 holds just the two right corners at 3500; they
    // move by 3700 - 3500 = 200 while the left ones stay at 3000.
    EXPECT_TRUE(hasPolyline({{3000, -5000, 0},
                             {3700, -5000, 0},
                             {3700, -4500, 0},
                             {3000, -4500, 0}})); // stretched to the right
    EXPECT_TRUE(hasPolyline({{4000, -5000, 0}, {4500, -5000, 0}, {4500, -4500, 0}}));
    EXPECT_TRUE(has(arcs, {5500, -5000, 0}, 500));
    EXPECT_TRUE(hasPolyline({{7000, -5000, 0}, {8000, -5000, 0}, {7500, -5000 + 2 * h, 0}}));
    // Mirrored over its own base at y = -5000. The answer N keeps the source, so both triangles
    // must be there.
    EXPECT_TRUE(hasPolyline({{7000, -5000, 0}, {8000, -5000, 0}, {7500, -5000 - 2 * h, 0}}));
    EXPECT_EQ(ellipsesAtRatio, 2);                              // drawn and copied
    EXPECT_TRUE(hasLine({11000, -5000, 0}, {11300, -5000, 0})); // trimmed between the edges
    EXPECT_TRUE(hasLine({11700, -5000, 0}, {12000, -5000, 0}));
    // The uncut line must be gone, or the two end pieces would merely lie on top of it.
    EXPECT_FALSE(hasLine({11000, -5000, 0}, {12000, -5000, 0}));
    // Two separate lines went in; joining them has to give one polyline with the shared corner
    // stored once.
    EXPECT_TRUE(hasPolyline({{13000, -5000, 0}, {13500, -5000, 0}, {13500, -4500, 0}}));
    // The lines stopped at (14400, -5000) and (14500, -4900), 100 before the corner, and are
    // extended to meet there without a bevel.
    EXPECT_TRUE(hasLine({14000, -5000, 0}, {14500, -5000, 0})); // chamfered into the corner
    EXPECT_TRUE(hasLine({14500, -5000, 0}, {14500, -4500, 0}));
    EXPECT_TRUE(has(arcs, {15900, -4900, 0}, 100)); // filleted with radius 100
    EXPECT_TRUE(hasLine({15000, -5000, 0}, {15900, -5000, 0}));
    EXPECT_TRUE(hasLine({16000, -4900, 0}, {16000, -4000, 0}));

    // Search and replace with both texts picked in the drawing.
    EXPECT_EQ(texts, (std::vector<std::string>{"RL 2", "RL 2"}));

    e2e::checkDrawingAndPicture(out, "alle-knoepfe.png");
}

} // namespace

// The settings palette's linetype factor sets the drawing's linetype scale: on top of scale and
// drawing unit, or alone where paper space scales the linetypes.
TEST(DraftingPalettes, TheLinetypeFactorSetsTheDrawingsLinetypeScale)
{
    // One setting of PSLTSCALE and the linetype scale expected under it, both with the factor 2.
    struct Case {
        int psltscale;
        double ltscale;
    };
    for (const Case c : {Case{0, 100.0}, Case{1, 2.0}}) {
        // Names the PSLTSCALE value in a failure message, as both rounds run the same checks. A
        // fatal failure in the first round ends the test before the second.
        SCOPED_TRACE(c.psltscale);
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path out = folder / "linientyp.dxf";
        // PSLTSCALE is set before the palette is used, so that the factor is applied with that
        // value already in force.
        const std::string script = "PSLTSCALE\n" + std::to_string(c.psltscale) +
                                   "\n#desktop DlgEinstellungen | Linientypfaktor=2 | Fuellen\n";
        const e2e::CadhostResult result =
            e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        auto db = e2e::readDrawing(out);
        ASSERT_TRUE(db);
        // 2 × 1:50 × drawing unit 1, or the factor alone.
        EXPECT_DOUBLE_EQ(db->ltscale(), c.ltscale) << result.transcript;
    }
}
