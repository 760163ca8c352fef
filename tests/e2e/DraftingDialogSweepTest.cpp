// The drafting palettes and dialogs swept field by field, as a new user types them in cadhost:
// the node and crossing palettes, the current paths, the storey section's length, the drawing
// settings (linetype factor, the fill's size factor and angle) and the pipe-height dialog, each
// field typed with a value other than its default and the drawing measured against it by hand.
//
// A new drawing is at 1:50 in millimetres (MASSSTAB 50, ZEICHNUNGSEINHEIT 1); its ground floor is
// 2750 high with a slab of 200 and a floor build-up of 100.
#include "tests/e2e/DialogSweep.h"

#include "platform/host/db/Hatch.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/MText.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace drafting_sweep {
namespace {

using dialog_sweep::blocksDrawn;
using dialog_sweep::expectAt;
using dialog_sweep::linesDrawn;
using dialog_sweep::SweepDrawing;
using dialog_sweep::SweepRow;
using host::geom::Point3d;

// Every entity of model space of the kind, opened for reading.
template <class Entity, class Visit> void eachOf(const SweepDrawing& d, Visit visit)
{
    auto db = e2e::readDrawing(d.file);
    ASSERT_TRUE(db) << d.file;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<Entity> e(id); e)
            visit(*e);
}

// The heights the pipe-height labels show, in drawing order.
std::vector<std::string> heightLabels(const SweepDrawing& d)
{
    std::vector<std::string> shown;
    for (const auto* b : d.named("OLeitungshoehe"))
        shown.push_back(b->values.count("H") ? b->values.at("H") : "(no H)");
    return shown;
}

// The fill of a straight duct of the ventilation trade from 0,0 to 2000,0, with the palette's
// defaults (filled): the hatch pattern and the fields of the drawing settings typed first.
std::string filledDuct(const std::string& settings)
{
    return "TvxMedien\nGewerk\nL\nTvxMedien\nMedium\nOB\n#desktop DlgEinstellungen | " + settings +
           "\n#desktop DlgKanal | bnGerader\n0,0\n2000,0\nEnde\n";
}

struct Fill {
    std::string pattern;
    double scale = 0, angle = 0;
};

std::vector<Fill> fillsOf(const SweepDrawing& d)
{
    std::vector<Fill> fills;
    eachOf<host::db::Hatch>(d, [&fills](const host::db::Hatch& h) {
        fills.push_back({h.patternName(), h.patternScale(), h.patternAngle()});
    });
    return fills;
}

// The pipe-height dialog: the start point at 1000,3000 and, unless `walk` is empty, one step to
// 6000,3000 (5 m); then `label` typed and a label placed at the last point.
std::string pipeHeight(const std::string& start, const std::string& label, bool walk = true)
{
    std::string script =
        "LEITUNGSHOEHE\n#dialog DlgLeitungsHoehe | " + start + "Punkt\n1000,3000\n";
    const char* at = "1000,3000";
    if (walk) {
        script += "#dialog DlgLeitungsHoehe | Punkt\n6000,3000\n";
        at = "6000,3000";
    }
    return script + "#dialog DlgLeitungsHoehe | " + label + "Beschriften\n" + at +
           "\n\n#dialog DlgLeitungsHoehe | Cancel\n";
}

// One label at the point, showing the height.
void expectHeightLabel(const SweepDrawing& d, const Point3d& at, const std::string& height)
{
    const auto labels = d.named("OLeitungshoehe");
    ASSERT_EQ(labels.size(), 1u) << blocksDrawn(d);
    expectAt(labels[0]->at, at, "the label");
    EXPECT_EQ(heightLabels(d), std::vector<std::string>{height});
}

// A flow line drawn, then the layer manager with `mode` typed and the flow medium's node of the
// plan's tree clicked.
std::string flowLineLayers(const std::string& mode)
{
    return "TvxMedien\nMedium\nVL\nLEITUNG\n0,0\n2000,0\n\n#dialog LayerVerwaltung | " + mode +
           "Layer=Erdgeschoss\\Anlage 1\\Heizung\\Grundriss\\Zeichnen\\Vorlauf | OK\n"
           "LAYERVERWALTUNG\n";
}

// Whether the flow line's layer is frozen, and whether it is off.
std::pair<bool, bool> flowLayerState(const SweepDrawing& d)
{
    auto db = e2e::readDrawing(d.file);
    if (!db)
        return {false, false};
    host::db::ObjectPtr<host::db::LayerTableRecord> layer(db->findLayer("EG_1_H_GR_ZEICHNEN_VL"));
    if (!layer)
        return {false, false};
    return {layer->isFrozen(), layer->isOff()};
}

const SweepRow kRows[] = {
    // KNOTEN with "Durchmesser" 2 (default 1): a donut of outer diameter 2 x 50 = 100 about the
    // point, drawn as a closed polyline through 2975 and 3025 of width 50.
    {"KnotenDurchmesser", "#desktop DlgKnoten | Durchmesser=2\nKNOTEN\n3000,5000\n\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         int donuts = 0;
         eachOf<host::db::LwPolyline>(d, [&donuts](const host::db::LwPolyline& p) {
             ++donuts;
             ASSERT_EQ(p.numVerts(), 2u);
             EXPECT_TRUE(p.isClosed());
             expectAt(p.getPoint3dAt(0), {2975, 5000, 0}, "the donut's first vertex");
             expectAt(p.getPoint3dAt(1), {3025, 5000, 0}, "the donut's second vertex");
             EXPECT_NEAR(p.constantWidth(), 50, 1e-9);
         });
         EXPECT_EQ(donuts, 1);
     }},
    // KREUZUNG with "Breite" 5 (default 3) where the return crosses the flow: the crossing
    // symbol at scale 5 x 50 = 250 along the vertical return, which is cut 125 either side of
    // each picked point.
    {"KreuzungBreite",
     "TvxMedien\nMedium\nVL\nLEITUNG\n2000,5000\n4000,5000\n\n"
     "TvxMedien\nMedium\nRL\nLEITUNG\n3000,4000\n3000,6000\n\n"
     "#desktop DlgKreuzung | Breite=5\nKREUZUNG\n3000,5500\n3000,4500\n\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto crossings = d.named("Kreuzung");
         ASSERT_EQ(crossings.size(), 2u) << blocksDrawn(d);
         for (const auto* c : crossings) {
             EXPECT_NEAR(c->xScale, 250, 1e-9);
             EXPECT_NEAR(c->rotation, std::numbers::pi / 2, 1e-9);
         }
         expectAt(crossings[0]->at, {3000, 5500, 0}, "the first crossing");
         expectAt(crossings[1]->at, {3000, 4500, 0}, "the second crossing");
         EXPECT_TRUE(d.hasLine({3000, 5625, 0}, {3000, 6000, 0}, "_RL")) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({3000, 4625, 0}, {3000, 5375, 0}, "_RL")) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({3000, 4000, 0}, {3000, 4375, 0}, "_RL")) << linesDrawn(d);
     }},
    // STROMPFAD with "Anzahl" 3 (default 10): three terminals of the default kind (KL3), 3.75 x
    // 50 = 187.5 apart, each with its line 1000 up.
    {"StrompfadAnzahl", "#desktop DlgStrompfad | Anzahl=3\nSTROMPFAD\n0,0\n0,1000\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto terminals = d.named("KL3");
         ASSERT_EQ(terminals.size(), 3u) << blocksDrawn(d);
         for (int i = 0; i < 3; ++i) {
             expectAt(terminals[i]->at, {187.5 * i, 0, 0}, "terminal " + std::to_string(i));
             EXPECT_TRUE(d.hasLine({187.5 * i, 0, 0}, {187.5 * i, 1000, 0})) << i;
         }
     }},
    // STROMPFAD with "Abstand" 5 (default 3.75): the ten terminals 5 x 50 = 250 apart.
    {"StrompfadAbstand", "#desktop DlgStrompfad | Abstand=5\nSTROMPFAD\n0,0\n0,1000\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto terminals = d.named("KL3");
         ASSERT_EQ(terminals.size(), 10u) << blocksDrawn(d);
         for (int i = 0; i < 10; ++i)
             expectAt(terminals[i]->at, {250.0 * i, 0, 0}, "terminal " + std::to_string(i));
         EXPECT_TRUE(d.hasLine({2250, 0, 0}, {2250, 1000, 0}));
     }},
    // GESCHOSSSCHNITT with "Laenge" 6000 and "zeigen" off: the section of the ground floor is
    // 6000 wide without a second point. The floor (2750 high, clear 2550) from the point: the
    // clear-height and top lines at 2550 and 2750, the build-up line at 100 between the insets
    // of 2.5 x 2.5 x 50 = 312.5, the outer sides at 0 and 6000.
    {"GeschossSchnittLaenge",
     "#desktop DlgGeschossSchnitt | Grid=1,0=1 | Laenge=6000 | Zeigen=0\nGESCHOSSSCHNITT\n0,0\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         EXPECT_TRUE(d.hasLine({0, 2550, 0}, {6000, 2550, 0})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({0, 2750, 0}, {6000, 2750, 0})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({312.5, 100, 0}, {5687.5, 100, 0})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({0, 0, 0}, {0, 2750, 0})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({6000, 0, 0}, {6000, 2750, 0})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({5687.5, 0, 0}, {5687.5, 2550, 0})) << linesDrawn(d);
     }},
    // The search-and-replace palette's "Suchen nach" VL and "Ersetzen durch" RL over the whole
    // drawing: ERSETZEN makes the text "VL 1" read "RL 1" where it stands.
    {"SuchenErsetzen",
     "TVXTEXT\nVL 1\n2000,1500\n#desktop DlgSearchAndReplace | Suchen=VL | Ersetzen=RL\n"
     "ERSETZEN\n\n#msgbox OK\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         std::vector<std::string> texts;
         eachOf<host::db::MText>(d, [&texts](const host::db::MText& t) {
             texts.push_back(t.contents());
             expectAt(t.location(), {2000, 1500, 0}, "the text");
         });
         EXPECT_EQ(texts, std::vector<std::string>{"RL 1"});
     }},
    // The layer palette's "frieren" (default "aus"): its button pastes ELAYER with the action,
    // and the layer of the flow line picked is frozen, not switched off.
    {"ELayerFrieren",
     "TvxMedien\nMedium\nVL\nLEITUNG\n0,0\n2000,0\n\n#desktop DlgELayer | Frieren=1\n"
     "#desktop press DlgELayer\n1000,0\n",
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto [frozen, off] = flowLayerState(d);
         EXPECT_TRUE(frozen) << result.transcript;
         EXPECT_FALSE(off);
     }},
    // The layer manager's tree, the flow medium's node of the plan clicked (default unswitched)
    // in its "frieren/tauen" mode (the default): OK freezes the flow line's layer.
    {"LayerVerwaltungFrieren", flowLineLayers(""),
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto [frozen, off] = flowLayerState(d);
         EXPECT_TRUE(frozen) << result.transcript;
         EXPECT_FALSE(off);
     }},
    // The same node in the "ein/aus" mode (default "frieren/tauen"): the layer switched off.
    {"LayerVerwaltungEinAus", flowLineLayers("EinAus=1 | "),
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto [frozen, off] = flowLayerState(d);
         EXPECT_FALSE(frozen) << result.transcript;
         EXPECT_TRUE(off) << result.transcript;
     }},
    // The property palette's "Layer" off (all four on by default): EIGWECHS carries the flow
    // line's colour (by layer) over onto the red line, which stays on its layer 0.
    {"EigenschaftenOhneLayer",
     "CECOLOR\n1\nLINE\n0,0\n2000,0\n\nCECOLOR\nBYLAYER\nTvxMedien\nMedium\nVL\nLEITUNG\n"
     "0,500\n2000,500\n\n#desktop DlgEigenschaften | Layer=0\nEIGWECHS\n\n1000,0\n\n1000,500\n",
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         int changed = 0;
         eachOf<host::db::Line>(d, [&changed](const host::db::Line& l) {
             if (l.start().y == 0) {
                 ++changed;
                 EXPECT_EQ(l.layer(), "0");
                 EXPECT_EQ(l.colorIndex(), 256);
             }
         });
         EXPECT_EQ(changed, 1) << result.transcript;
     }},
    // The drawing settings' "Linientypfaktor" 2 with the paper-space linetype scaling off: the
    // drawing's linetype scale is 2 x 50 x 1 = 100.
    {"Linientypfaktor", "PSLTSCALE\n0\n#desktop DlgEinstellungen | Linientypfaktor=2\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         auto db = e2e::readDrawing(d.file);
         ASSERT_TRUE(db);
         EXPECT_NEAR(db->ltscale(), 100, 1e-9);
     }},
    // The fill's "Groessenfaktor" 2 with the pattern ANSI31 (a solid fill has no size): the
    // filled duct's hatch is of that pattern at scale 2, not turned.
    {"FuellschraffurGroessenfaktor", filledDuct("Fuellschraffur=ANSI31 | Groessenfaktor=2"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto fills = fillsOf(d);
         ASSERT_FALSE(fills.empty());
         for (const Fill& f : fills) {
             EXPECT_EQ(f.pattern, "ANSI31");
             EXPECT_NEAR(f.scale, 2, 1e-9);
             EXPECT_NEAR(f.angle, 0, 1e-9);
         }
     }},
    // The fill's "Winkel" 30 (degrees, as the page shows it) with the pattern ANSI31: the hatch
    // is turned by 30 degrees.
    {"FuellschraffurWinkel", filledDuct("Fuellschraffur=ANSI31 | Winkel=30"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto fills = fillsOf(d);
         ASSERT_FALSE(fills.empty());
         for (const Fill& f : fills) {
             EXPECT_NEAR(f.scale, 1, 1e-9);
             EXPECT_NEAR(f.angle, std::numbers::pi / 6, 1e-9);
         }
     }},
    // LEITUNGSHOEHE with "Hoehe" 3.1 before the start point: the label at the start shows 3.10.
    {"LeitungsHoeheHoehe", pipeHeight("Hoehe=3.1 | ", "", false),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectHeightLabel(d, {1000, 3000, 0}, "3.10");
     }},
    // "%" 4 (fall) from 2.50: 5 m on, 2.50 - 0.20 = 2.30.
    {"LeitungsHoeheProzent", pipeHeight("Hoehe=2.5 | Prozent=4 | ", ""),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectHeightLabel(d, {6000, 3000, 0}, "2.30");
     }},
    // "Grad" 1.8: the slope of 1.8 degrees is tan 1.8° = 3.143 %, so 5 m on 2.50 - 0.157 =
    // 2.343, shown 2.34.
    {"LeitungsHoeheGrad", pipeHeight("Hoehe=2.5 | Grad=1.8 | ", ""),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectHeightLabel(d, {6000, 3000, 0}, "2.34");
     }},
    // "Steigung" at 2 %: 5 m on, 2.50 + 0.10 = 2.60.
    {"LeitungsHoeheSteigung", pipeHeight("Hoehe=2.5 | Prozent=2 | Steigung=1 | ", ""),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectHeightLabel(d, {6000, 3000, 0}, "2.60");
     }},
    // "Abstand" 10 typed after the step of 5 m at 2 % fall: the height is taken again from the
    // last height over 10 m, 2.50 - 0.20 = 2.30.
    {"LeitungsHoeheAbstand", pipeHeight("Hoehe=2.5 | Prozent=2 | ", "Abstand=10 | "),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectHeightLabel(d, {6000, 3000, 0}, "2.30");
     }},
    // "Letzte Höhe" 3 typed after the step, then the step's distance typed again (5): 3.00 -
    // 0.10 = 2.90.
    {"LeitungsHoeheLetzteHoehe",
     pipeHeight("Hoehe=2.5 | Prozent=2 | ", "LetzteHoehe=3 | Abstand=5 | "),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectHeightLabel(d, {6000, 3000, 0}, "2.90");
     }},
};

class DraftingDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(DraftingDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "drafting-sweep");
}

INSTANTIATE_TEST_SUITE_P(Zeichenhilfen, DraftingDialogSweep, testing::ValuesIn(kRows),
                         dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kZeichenhilfenTable =
    e2e::tables::addTable("Zeichenhilfen", [] { return dialog_sweep::tableRows(kRows); });

} // namespace
} // namespace drafting_sweep
