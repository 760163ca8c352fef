// cadhost on a fresh user folder with the annotation tools, each started from its desktop item:
// nodes at two tees, a row of four current paths, heights labelled at three points of a falling
// run, a crossing of two pipes; and the heating trade's legend of the example plan.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/ConnectionRecords.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Group.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

struct Drawn {
    std::vector<const host::db::Line*> lines;
    std::vector<const host::db::LwPolyline*> polylines;
    std::vector<const host::db::BlockReference*> blocks;
    std::vector<const host::db::Text*> texts;
    std::vector<ObjectPtr<host::db::Entity>> kept;
};

Drawn drawnIn(host::db::Database& db)
{
    Drawn d;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        d.kept.emplace_back(id);
        const host::db::Entity* e = d.kept.back().get();
        if (const auto* l = dynamic_cast<const host::db::Line*>(e))
            d.lines.push_back(l);
        else if (const auto* p = dynamic_cast<const host::db::LwPolyline*>(e))
            d.polylines.push_back(p);
        else if (const auto* b = dynamic_cast<const host::db::BlockReference*>(e))
            d.blocks.push_back(b);
        else if (const auto* t = dynamic_cast<const host::db::Text*>(e))
            d.texts.push_back(t);
    }
    return d;
}

std::string attribute(const host::db::BlockReference& block, const char* tag)
{
    for (ObjectId id : block.attributeIds())
        if (ObjectPtr<host::db::Attribute> a(id); a && a->tag() == tag)
            return a->textString();
    return {};
}

bool hasLine(const Drawn& d, Point3d a, Point3d b)
{
    for (const host::db::Line* l : d.lines)
        if ((l->start().distanceTo(a) < 1e-6 && l->end().distanceTo(b) < 1e-6) ||
            (l->start().distanceTo(b) < 1e-6 && l->end().distanceTo(a) < 1e-6))
            return true;
    return false;
}

// The drawing scale is 1:50 until the crossing, which is drawn at 1:100.
const char* kAnnotationScript = R"(-LAYER
Make
HVL

LINE
0,0
6000,0

LINE
2000,0
2000,2000

LINE
4000,0
4000,2000

#desktop press DlgKnoten
2000,0
4000,0

#desktop DlgStrompfad | Anzahl=4 | Klemme2
#desktop press DlgStrompfad
0,5000
0,6000
#desktop press bnLeitungsHoehe
#dialog DlgLeitungsHoehe | Hoehe=2.5 | Gefaelle=1 | Prozent=2 | Punkt
0,-3000
#dialog DlgLeitungsHoehe | Beschriften
0,-3000

#dialog DlgLeitungsHoehe | Punkt
5000,-3000
#dialog DlgLeitungsHoehe | Beschriften
5000,-3000

#dialog DlgLeitungsHoehe | Punkt
10000,-3000
#dialog DlgLeitungsHoehe | Beschriften
10000,-3000

#dialog DlgLeitungsHoehe | Cancel
-LAYER
Make
HRL

LINE
3000,-1000
3000,1000

(tvxsetvar "MASSSTAB" 100)
#desktop press DlgKreuzung
3000,0
3000,600

)";

TEST(AnnotationTools, NodesPathsHeightsAndACrossingOnAFreshHome)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "annotation.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), kAnnotationScript, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("nicht verfügbar")) << result.transcript;
    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    const Drawn d = drawnIn(*db);

    // Nodes: filled donuts 50 across (diameter 1 at 1:50) on the pipe's layer, by layer.
    std::vector<Point3d> nodes;
    for (const host::db::LwPolyline* p : d.polylines) {
        const Point3d a = p->getPoint3dAt(0), b = p->getPoint3dAt(1);
        EXPECT_NEAR(a.distanceTo(b) + p->constantWidth(), 50.0, 1e-9);
        EXPECT_EQ(p->layer(), "HVL");
        EXPECT_EQ(p->colorIndex(), 256);
        nodes.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2, 0});
    }
    ASSERT_EQ(nodes.size(), 2u) << "the heights' temporary path is gone" << result.transcript;
    EXPECT_LT(nodes[0].distanceTo({2000, 0, 0}), 1e-9);
    EXPECT_LT(nodes[1].distanceTo({4000, 0, 0}), 1e-9);

    // Four current paths of the second terminal, 3.75 × 50 apart, each with its 1000 line.
    std::vector<const host::db::BlockReference*> terminals, labels, crossings;
    for (const host::db::BlockReference* b : d.blocks) {
        if (b->blockName() == "KL2")
            terminals.push_back(b);
        else if (b->blockName() == "OLeitungshoehe")
            labels.push_back(b);
        else if (b->blockName() == "Kreuzung")
            crossings.push_back(b);
    }
    ASSERT_EQ(terminals.size(), 4u) << result.transcript;
    for (int i = 0; i < 4; ++i) {
        const double x = 187.5 * i;
        EXPECT_LT(terminals[i]->position().distanceTo({x, 5000, 0}), 1e-9);
        EXPECT_NEAR(terminals[i]->scaleFactors().sx, 50.0, 1e-9);
        EXPECT_EQ(terminals[i]->layer(), "HVL") << "the current layer, as the nodes left it";
        EXPECT_TRUE(hasLine(d, {x, 5000, 0}, {x, 6000, 0})) << x;
    }

    // Heights at 0, 5 and 10 m of a 2 % fall from 2.50: the plan's label block at 1:50.
    ASSERT_EQ(labels.size(), 3u) << result.transcript;
    const char* heights[] = {"2.50", "2.40", "2.30"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(labels[i]->position().distanceTo({5000.0 * i, -3000, 0}), 1e-9);
        EXPECT_NEAR(labels[i]->scaleFactors().sx, 50.0, 1e-9);
        EXPECT_EQ(attribute(*labels[i], "H"), heights[i]);
        EXPECT_NE(labels[i]->layer(), "0") << "the trade's text layer";
    }

    // The crossing along the vertical pipe at 1:100: scale 300, turned a quarter, the pipe cut
    // in its gap from y -150 to 150, the symbol on the pipe's layer.
    ASSERT_EQ(crossings.size(), 1u) << result.transcript;
    EXPECT_LT(crossings[0]->position().distanceTo({3000, 0, 0}), 1e-9);
    EXPECT_NEAR(crossings[0]->scaleFactors().sx, 300.0, 1e-9);
    EXPECT_NEAR(crossings[0]->rotation(), std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(crossings[0]->layer(), "HRL");
    EXPECT_TRUE(hasLine(d, {3000, -1000, 0}, {3000, -150, 0}));
    EXPECT_TRUE(hasLine(d, {3000, 150, 0}, {3000, 1000, 0}));
    EXPECT_TRUE(hasLine(d, {0, 0, 0}, {6000, 0, 0})) << "the other pipe stays whole";

    e2e::checkDrawingAndPicture(out, "annotation.png");
}

// Two pumps and a valve of the heating trade inserted into the example plan, whose pipes lie on
// the layers of the heating trade's flow and return and of three sanitary media.
std::string legendScript()
{
    const std::string symbols =
        (fs::path(TVX_CADHOST).parent_path() / "Data/Planungssymbole").string();
    std::string script = "ATTREQ\n0\nTvxMedien\nGewerk\nH\n";
    for (const char* at : {"8000,1000", "9000,1000"})
        script += "INSERT\n" + symbols + "/Pumpe.dxf\n" + at + "\n50\n50\n0\n";
    script += "INSERT\n" + symbols + "/Absperrventil.dxf\n8000,2000\n50\n50\n0\n";
    // The row texts 3 high, then the legend from the desktop's item, in model space at 1:50.
    script += "#desktop DlgLegende | Beschreibung=3\n#desktop press DlgLegende\n10000,5000\n";
    // The prepared legend of slot planning.
    script += "LEGENDE\nSC\n30000,5000\n";
    // The same legend in the sheet's layout at scale 1.
    script += "-LAYOUT\nSet\nLayout1\nLEGENDE\nH\n20,280\n";
    return script;
}

struct LegendParts {
    std::vector<const host::db::Text*> texts;
    std::vector<const host::db::BlockReference*> symbols;
    std::vector<const host::db::Line*> lines;
    std::vector<ObjectPtr<host::db::Entity>> kept;
};

// The legend's objects: those of the group made last in the space.
LegendParts legendIn(host::db::Database& db, ObjectId spaceId)
{
    LegendParts parts;
    ObjectPtr<host::db::BlockTableRecord> space(spaceId);
    for (ObjectId id : space->entityIds()) {
        parts.kept.emplace_back(id);
        const host::db::Entity* e = parts.kept.back().get();
        if (e->layer().find("@LEGENDE") == std::string::npos)
            continue;
        if (const auto* t = dynamic_cast<const host::db::Text*>(e))
            parts.texts.push_back(t);
        else if (const auto* b = dynamic_cast<const host::db::BlockReference*>(e))
            parts.symbols.push_back(b);
        else if (const auto* l = dynamic_cast<const host::db::Line*>(e))
            parts.lines.push_back(l);
    }
    (void)db;
    return parts;
}

Point3d extentsCentre(const host::db::BlockReference& b)
{
    auto box = b.getGeomExtents();
    return box ? Point3d((box->minPoint().x + box->maxPoint().x) / 2,
                         (box->minPoint().y + box->maxPoint().y) / 2, 0)
               : Point3d(1e30, 1e30, 0);
}

TEST(AnnotationTools, HeatingLegendInModelSpaceAndInALayout)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "legende.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), legendScript(),
                             {"-i", e2e::examplePath("connect.dxf").string(), "-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);

    // Model space at 1:50: the title 250 high at the corner; rows 500 apart from 500 below it,
    // one per symbol (the pumps once), the symbol centred on its row at the corner's x, its text
    // 150 high; then, a row lower, the trade's media: a line 500 long centred on the corner's x
    // in the medium's colour and its designation 500 to the right.
    const LegendParts model = legendIn(*db, db->modelSpaceId());
    ASSERT_FALSE(model.texts.empty()) << result.transcript;
    EXPECT_EQ(model.texts[0]->textString(), "Legende Heizung");
    EXPECT_LT(model.texts[0]->position().distanceTo({10000, 5000, 0}), 1e-6);
    EXPECT_NEAR(model.texts[0]->height(), 250, 1e-9);
    ASSERT_EQ(model.symbols.size(), 3u) << "one row per symbol block, then the slot legend";
    EXPECT_EQ(model.symbols[0]->blockName(), "Pumpe");
    EXPECT_EQ(model.symbols[1]->blockName(), "Absperrventil");
    EXPECT_LT(extentsCentre(*model.symbols[0]).distanceTo({10000, 4250, 0}), 1e-6);
    EXPECT_LT(extentsCentre(*model.symbols[1]).distanceTo({10000, 3750, 0}), 1e-6);
    EXPECT_NEAR(model.symbols[0]->scaleFactors().sx, 50, 1e-9);
    ASSERT_EQ(model.texts.size(), 6u) << "five of the heating legend, the slot title";
    EXPECT_EQ(model.texts[1]->textString(), "Pumpe");
    EXPECT_NEAR(model.texts[1]->position().y, 4250 - 75, 1e-6);
    EXPECT_NEAR(model.texts[1]->height(), 150, 1e-9);
    EXPECT_EQ(model.texts[2]->textString(), "Absperrventil");
    EXPECT_NEAR(model.texts[2]->position().y, 3750 - 75, 1e-6);
    ASSERT_EQ(model.lines.size(), 2u) << "flow and return; the sanitary media are not heating's";
    const double mediumY[] = {3000, 2500};
    for (int i = 0; i < 2; ++i) {
        EXPECT_LT(model.lines[i]->start().distanceTo({9750, mediumY[i], 0}), 1e-6);
        EXPECT_LT(model.lines[i]->end().distanceTo({10250, mediumY[i], 0}), 1e-6);
        EXPECT_LT(model.texts[3 + i]->position().distanceTo({10500, mediumY[i] - 75, 0}), 1e-6);
    }
    EXPECT_EQ(model.texts[3]->textString(), "Vorlauf");
    EXPECT_EQ(model.texts[4]->textString(), "Rücklauf");

    // Slot planning: its title and the prepared legend below it at the drawing scale.
    const Drawn all = drawnIn(*db);
    const host::db::BlockReference* slots = nullptr;
    for (const host::db::BlockReference* b : all.blocks)
        if (b->blockName() == "SLegende")
            slots = b;
    ASSERT_NE(slots, nullptr) << result.transcript;
    EXPECT_LT(slots->position().distanceTo({30000, 5000, 0}), 1e-6);
    EXPECT_NEAR(slots->scaleFactors().sx, 50, 1e-9);
    bool slotTitle = false;
    for (const host::db::Text* t : all.texts)
        slotTitle |= t->textString() == "Legende Schlitzplanung" &&
                     t->position().distanceTo({30000, 5000, 0}) < 1e-6;
    EXPECT_TRUE(slotTitle);

    // The layout: at scale 1 in paper space, the symbols shrunk to their plotted size.
    const LegendParts paper = legendIn(*db, db->paperSpaceId());
    ASSERT_EQ(paper.texts.size(), 5u) << result.transcript;
    EXPECT_LT(paper.texts[0]->position().distanceTo({20, 280, 0}), 1e-6);
    EXPECT_NEAR(paper.texts[0]->height(), 5, 1e-9);
    ASSERT_EQ(paper.symbols.size(), 2u);
    EXPECT_NEAR(paper.symbols[0]->scaleFactors().sx, 1, 1e-9);
    EXPECT_LT(extentsCentre(*paper.symbols[0]).distanceTo({20, 265, 0}), 1e-6);
    EXPECT_NEAR(paper.lines[0]->start().y, 240, 1e-6);

    e2e::checkDrawingAndPicture(out, "legende.png");
}

TEST(AnnotationTools, AMissingTerminalIsSaidBeforeAnyPromptAndAPolylineGetsNoCrossing)
{
    // The terminal blocks are installation data: a copy of the stage lacks the second one.
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path stage = folder / "stage";
    fs::copy(fs::path(TVX_CADHOST).parent_path(), stage, fs::copy_options::recursive);
    fs::remove(stage / "Data/Tools/KL2.dxf");
    const fs::path out = folder / "ohne.dxf";
    const std::string script = "#desktop DlgStrompfad | Klemme2\n"
                               "#desktop press DlgStrompfad\n"
                               "PLINE\n0,0\n2000,0\n2000,1000\n\n"
                               "KREUZUNG\n1000,0\n1500,0\n5000,5000\n";
    const e2e::CadhostResult run = e2e::runCadhostFreshAt(
        stage / fs::path(TVX_CADHOST).filename(), folder, home, script, {"-o", out.string()});
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine("Data/Tools/KL2.dxf konnte nicht gefunden werden.")) << run.transcript;
    EXPECT_FALSE(run.hasLine("Startpunkt:")) << "nothing asked before the message";
    // The crossing on the polyline: no symbol, the next point asked; nothing at the last point
    // ends the command.
    EXPECT_TRUE(run.hasLine("Breite/<Kreuzungspunkt>: 1500,0")) << run.transcript;
    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    const Drawn d = drawnIn(*db);
    EXPECT_TRUE(d.blocks.empty());
    ASSERT_EQ(d.polylines.size(), 1u);
    EXPECT_EQ(d.polylines[0]->numVerts(), 3u) << "the polyline stays whole";
    e2e::checkDrawingAndPicture(out, "ohne.png");
}

} // namespace
