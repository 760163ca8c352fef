// cadhost on a fresh user folder with the drafting palettes: standard texts added, placed by
// double click and deleted; reference lines from two texts to a pair of pipes; search and replace
// over the drawing; properties carried over; a rectangle hatched on the hatch layer; a circle and
// a block turned about its insertion point, each started from its palette's button.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

struct DrawnLine {
    Point3d a, b;
    int colour;
    std::string layer;
};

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

TEST(DraftingPalettes, ButtonsOfEachPaletteRunTheirCommandsOnAFreshHome)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "paletten.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), kScript, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("nicht verfügbar")) << result.transcript;
    EXPECT_TRUE(result.hasLine("2 Element(e) ersetzt.")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Kein passendes Element gefunden!")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Command: ._BHATCH")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Command: _rotateRaster")) << result.transcript;

    // The user's own list of the heating trade: the shipped texts, the new one first, the
    // deleted one gone.
    const fs::path own = home.path() / ".local/share/TARVEX/plantools/Labels/Heizung.txk";
    const std::string list = e2e::readText(own);
    EXPECT_EQ(list.rfind("Tarvex Desktop Standardtexte\r\nSTDT:\r\nAbwasser DN 50\r\n", 0), 0u)
        << list;
    EXPECT_EQ(list.find("Zuluft"), std::string::npos);
    EXPECT_NE(list.find("Vorlauf\r\n"), std::string::npos);

    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    std::vector<DrawnLine> lines;
    std::vector<std::pair<Point3d, double>> dots;
    std::vector<std::string> texts;
    std::string hatchLayer;
    ObjectId turnedId;
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::Entity> e(id);
        if (const auto* l = dynamic_cast<const host::db::Line*>(e.get()))
            lines.push_back({l->start(), l->end(), l->colorIndex(), l->layer()});
        else if (const auto* m = dynamic_cast<const host::db::MText*>(e.get()))
            texts.push_back(m->contents());
        else if (const auto* p = dynamic_cast<const host::db::LwPolyline*>(e.get())) {
            if (p->numVerts() == 2)
                dots.emplace_back(Point3d((p->getPoint3dAt(0).x + p->getPoint3dAt(1).x) / 2,
                                          p->getPoint3dAt(0).y, 0),
                                  p->constantWidth());
        } else if (dynamic_cast<const host::db::Hatch*>(e.get()))
            hatchLayer = e->layer();
        else if (dynamic_cast<const host::db::BlockReference*>(e.get()))
            turnedId = id;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Vorlauf DN 20", "Rücklauf DN 20"}));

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
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->colour, 256);
    EXPECT_EQ(lower->colour, 1);
    EXPECT_EQ(lower->layer, "0");

    // Reference lines straight down from each text to the lower pipe of the pair.
    auto referenceTo = [&](double x) -> const DrawnLine* {
        for (const DrawnLine& l : lines)
            if (std::abs(l.a.x - x) < 1e-6 && std::abs(l.b.x - x) < 1e-6 &&
                std::abs(l.b.y + 300) < 1e-6 && l.a.y > 1000 && l.a.y < 1500)
                return &l;
        return nullptr;
    };
    EXPECT_TRUE(referenceTo(2100)) << result.transcript;
    EXPECT_TRUE(referenceTo(6100));
    // The first: one node dot at its end, 3 × the scale across (a ring of half that width).
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_LT(dots[0].first.distanceTo({2100, -300, 0}), 1e-6);
    EXPECT_GT(dots[0].second, 0);
    // The second: slashes at both pipes, at 45 degrees.
    int slashes = 0;
    for (const DrawnLine& l : lines) {
        const Point3d mid{(l.a.x + l.b.x) / 2, (l.a.y + l.b.y) / 2, 0};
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
    ObjectPtr<host::db::LayerTableRecord> current(db->clayer());
    ASSERT_TRUE(current);
    EXPECT_EQ(current->name(), hatchLayer);

    // The block turned a quarter about its insertion point.
    ObjectPtr<host::db::BlockReference> block(turnedId);
    ASSERT_TRUE(block);
    EXPECT_NEAR(block->rotation(), M_PI / 2, 1e-9);
    EXPECT_LT(block->position().distanceTo({13000, -2000, 0}), 1e-6);

    e2e::checkDrawingAndPicture(out, "paletten.png");
}

} // namespace
