// The planning tools' edit, annotation, symbol, layer and facility commands on the storey the user
// works on, and the host's drawing commands the planning tools' desktop buttons paste: each run
// through cadhost on OG1 and on KG of a stacked drawing and on OG1 of a plan whose storeys lie
// side by side (StoreySweep.h). What a command draws on the current layer lies on it ("0" in the
// swept drawing); what it draws on a pipe's layer lies on that storey's pipe layer.
#include "tests/e2e/StoreySweep.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LabelReference.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/geom/Tol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace storey_sweep_edits {
namespace {

using e2e::sweep::Row;
using e2e::sweep::SweepRun;
using host::geom::Point3d;

// Two flow lines of the storey meeting at a right angle in 4000,5000: a main line along y 5000
// from x 2000 and a branch up to y 7000.
const std::string kCorner = "TvxMedien\nMedium\nVL\nLEITUNG\n2000,5000\n4000,5000\n\n"
                            "LEITUNG\n4000,5000\n4000,7000\n\n";

// The created entities of a DXF kind.
std::vector<const e2e::sweep::Made*> createdOf(const SweepRun& run, const std::string& kind)
{
    std::vector<const e2e::sweep::Made*> found;
    for (const auto& made : run.created)
        if (made.kind == kind)
            found.push_back(&made);
    return found;
}

// A created or changed line of the run from a to b (either way round), a and b on the plane.
bool hasLine(const SweepRun& run, Point3d a, Point3d b)
{
    a.z = b.z = run.floor;
    const auto matches = [&](const e2e::sweep::Made& made) {
        if (made.kind != "LINE" || !made.hasExtents)
            return false;
        const Point3d low{std::min(a.x, b.x), std::min(a.y, b.y), run.floor};
        const Point3d high{std::max(a.x, b.x), std::max(a.y, b.y), run.floor};
        return made.low.distanceTo(low) < 1e-6 && made.high.distanceTo(high) < 1e-6;
    };
    for (const auto& made : run.created)
        if (matches(made))
            return true;
    for (const auto& made : run.changed)
        if (matches(made))
            return true;
    return false;
}

// A symbol of the symbol page placed at the point, turned by the angle; Escape ends the
// placement, which asks for a further one.
std::string symbolAt(const std::string& symbol, const std::string& point, int angle = 0)
{
    return "#desktop DlgSymbols | Symbol=" + symbol + " | Einfügen\n" + point + "\n" +
           std::to_string(angle) + "\n#esc\n";
}

// The one created entity of the kind, its extents in the plan from `low` to `high` and flat on
// the storey's plane.
void expectOneFlat(const SweepRun& run, const std::string& kind, Point3d low, Point3d high)
{
    const auto found = createdOf(run, kind);
    ASSERT_EQ(found.size(), 1u) << kind;
    low.z = high.z = run.floor;
    EXPECT_TRUE(found[0]->low.isEqualTo(low, host::geom::Tol(1e-6, 1e-6)))
        << found[0]->low.x << "," << found[0]->low.y << "," << found[0]->low.z;
    EXPECT_TRUE(found[0]->high.isEqualTo(high, host::geom::Tol(1e-6, 1e-6)))
        << found[0]->high.x << "," << found[0]->high.y << "," << found[0]->high.z;
}

// The text of the reference's attribute with the tag; empty when it has none.
std::string attributeOf(const e2e::sweep::Made& made, const std::string& tag)
{
    host::db::ObjectPtr<host::db::BlockReference> reference(made.id);
    if (!reference)
        return {};
    for (const host::db::ObjectId id : reference->attributeIds())
        if (host::db::ObjectPtr<host::db::Attribute> attribute(id);
            attribute && attribute->tag() == tag)
            return attribute->textString();
    return {};
}

// The created references at the point of the storey's plane.
std::vector<const e2e::sweep::Made*> referencesAt(const SweepRun& run, Point3d at)
{
    at.z = run.floor;
    std::vector<const e2e::sweep::Made*> found;
    for (const auto& made : run.created)
        if (made.kind == "INSERT" && made.position.isEqualTo(at))
            found.push_back(&made);
    return found;
}

// The storey's radiator of the shared content (at 3000,1600) given the radiators' component
// group with its inventory number and designation, and the inventory number `inv`.
std::string fmRadiator(const std::string& inv)
{
    return "FmAttrDataScheme\n"
           "#dialog DlgFMAttributeDatenschema | Bauteilgruppe=< neu > | Grid=F5 0 | Grid=0,0=INV | "
           "Grid=0,2=1 | -\n"
           "#dialog DlgFMAttributeDatenschema | Grid=F5 1 | Grid=1,0=BEZEICHNUNG | "
           "Grid=1,3=Heizkörper | -\n"
           "#dialog DlgFMAttributeDatenschema | Speichern\n#file Heizkoerper\n"
           "#dialog DlgFMAttributeDatenschema | Zuweisen\n3000,1570\n\n"
           "#dialog DlgFMAttributeDatenschema | OK\n"
           "FmEditAttributes\n3000,1570\n#dialog DlgFMAttributeBearbeiten | Grid=0,4=" +
           inv + " | OK\n\n";
}

// The shipped component-data label placed automatically on the storey's radiator.
const std::string kFmLabel =
    "#desktop DlgFMBeschriften | Beschrifter=Bauteildaten | Automatisch=1 | FmaBeschriften\n"
    "3000,1570\n\n";

const std::vector<Row> kEditRows = {
    {.name = "ANFASEN",
     .buttons = "DlgEditierBefehle \"Anfasen <\"",
     .prepare = kCorner,
     .command = "(tvxsetvar \"ANFASENABSTAND\" 50)\nANFASEN\n3000,5000\n4000,6000\n\n",
     .check =
         [](const SweepRun& run) {
             // The chamfer of 50 from 3950,5000 to 4000,5050; the branch starts at its end.
             EXPECT_TRUE(hasLine(run, {3950, 5000, 0}, {4000, 5050, 0}));
             EXPECT_TRUE(hasLine(run, {4000, 5050, 0}, {4000, 7000, 0}));
         }},
    {.name = "ANRUNDEN",
     .buttons = "DlgEditierBefehle \"Anrunden <\"",
     .prepare = kCorner,
     .command = "(tvxsetvar \"ANRUNDENABSTAND\" 100)\nANRUNDEN\n3000,5000\n4000,6000\n\n",
     .check =
         [](const SweepRun& run) {
             // The arc of radius 100 about 3900,5100 from the main line to the branch.
             const auto arcs = createdOf(run, "ARC");
             ASSERT_EQ(arcs.size(), 1u);
             EXPECT_TRUE(arcs[0]->low.isEqualTo({3900, 5000, run.floor}));
             EXPECT_TRUE(arcs[0]->high.isEqualTo({4000, 5100, run.floor}));
             EXPECT_TRUE(hasLine(run, {4000, 5100, 0}, {4000, 7000, 0}));
         }},
    {.name = "TVXVERBINDEN",
     .buttons = "DlgEditierBefehle \"Verbinden <\"",
     .prepare = "TvxMedien\nMedium\nVL\nLEITUNG\n2000,5000\n3800,5000\n\n"
                "LEITUNG\n4000,5200\n4000,7000\n\n",
     .command = "TVXVERBINDEN\n3000,5000\n4000,6000\n#esc\n",
     .check =
         [](const SweepRun& run) {
             // Both lines brought to their corner 4000,5000, which the flow's chamfer of 10 cuts.
             EXPECT_TRUE(hasLine(run, {3990, 5000, 0}, {4000, 5010, 0}));
             EXPECT_TRUE(hasLine(run, {2000, 5000, 0}, {3990, 5000, 0}));
             EXPECT_TRUE(hasLine(run, {4000, 5010, 0}, {4000, 7000, 0}));
         }},
    {.name = "TRENNEN",
     .buttons = "DlgEditierBefehle \"Trennen <\"",
     .prepare = kCorner,
     .command = "TRENNEN\n2500,5000\n3000,5000\n",
     .check =
         [](const SweepRun& run) {
             EXPECT_TRUE(hasLine(run, {2000, 5000, 0}, {3000, 5000, 0}));
             EXPECT_TRUE(hasLine(run, {3000, 5000, 0}, {4000, 5000, 0}));
         }},
    {.name = "ZUPFEN",
     .buttons = "DlgEditierBefehle \"Zupfen <\"",
     .prepare = kCorner,
     .command = "ZUPFEN\n3000,5000\n3000,5200\n",
     .check =
         [](const SweepRun& run) {
             // Broken at 3000 and the break point pulled up by 200 on the plane.
             EXPECT_TRUE(hasLine(run, {2000, 5000, 0}, {3000, 5200, 0}));
             EXPECT_TRUE(hasLine(run, {3000, 5200, 0}, {4000, 5000, 0}));
         }},

    {.name = "STROMPFAD",
     .buttons = "DlgStrompfad \"Strompfad <\"",
     .command = "#desktop DlgStrompfad | Anzahl=4 | Klemme2\n#desktop press DlgStrompfad\n"
                "0,5000\n0,6000\n",
     .minimumCreated = 8,
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             // Four terminals 3.75 × 50 = 187.5 apart, each with its line 1000 up, on the plane.
             const auto terminals = run.references("KL2");
             ASSERT_EQ(terminals.size(), 4u);
             for (int i = 0; i < 4; ++i) {
                 EXPECT_TRUE(terminals[i]->position.isEqualTo({187.5 * i, 5000, run.floor}));
                 EXPECT_TRUE(hasLine(run, {187.5 * i, 5000, 0}, {187.5 * i, 6000, 0})) << i;
             }
         }},

    {.name = "InsertSymbol",
     .buttons = "DlgSymbols \"Einfügen\"",
     .prepare = kCorner,
     .command = symbolAt("Absperrventil", "3000,5000"),
     .check =
         [](const SweepRun& run) {
             // The valve in the storey's main line, which it breaks at its points 50 either side.
             ASSERT_EQ(run.created.size() >= 1, true);
             EXPECT_TRUE(hasLine(run, {2000, 5000, 0}, {2950, 5000, 0}));
             EXPECT_TRUE(hasLine(run, {3050, 5000, 0}, {4000, 5000, 0}));
         }},
    {.name = "InsPair",
     .buttons = "DlgSymbols \"Einfügen\" (a pair)",
     .command =
         "(tvxsetvar \"SYMBOLE_MULTIPLE\" 0)\n"
         "#desktop DlgSymbols | Symbol=Waschtisch mit Absperrventil | Einfügen\n3000,4000\n0\n"
         "3000,3500\n0\n50,0\n\n",
     .minimumCreated = 2,
     .check =
         [](const SweepRun& run) {
             // The washbasin at the first point, its valve at the second, on the plane.
             EXPECT_EQ(referencesAt(run, {3000, 4000, 0}).size(), 1u);
             EXPECT_EQ(referencesAt(run, {3000, 3500, 0}).size(), 1u);
         }},
    {.name = "LabelSymbol",
     .buttons = "DlgSymbolFuncs (Beschriften)",
     .prepare = kCorner + symbolAt("Absperrventil", "3000,5000"),
     .command = "LabelSymbol\n3000,5000\n3000,5300\n",
     .check =
         [](const SweepRun& run) {
             // The storey's valve labelled with its name at the point given on the plane.
             const auto texts = createdOf(run, "MTEXT");
             ASSERT_EQ(texts.size(), 1u);
             host::db::ObjectPtr<host::db::MText> text(texts[0]->id);
             ASSERT_TRUE(text);
             EXPECT_EQ(text->contents(), "Absperrventil");
             EXPECT_TRUE(text->location().isEqualTo({3000, 5300, run.floor}));
         }},

    {.name = "LEITUNGSHOEHE",
     .buttons = "bnLeitungsHoehe \"Leitungshöhe\"",
     .command = "#desktop press bnLeitungsHoehe\n"
                "#dialog DlgLeitungsHoehe | Hoehe=2.5 | Gefaelle=1 | Prozent=2 | Punkt\n1000,3000\n"
                "#dialog DlgLeitungsHoehe | Beschriften\n1000,3000\n\n"
                "#dialog DlgLeitungsHoehe | Punkt\n6000,3000\n"
                "#dialog DlgLeitungsHoehe | Beschriften\n6000,3000\n\n"
                "#dialog DlgLeitungsHoehe | Cancel\n",
     .minimumCreated = 2,
     .check =
         [](const SweepRun& run) {
             // 2.50 at the start, 2 % fall over the 5 m to the next point: 2.40; the plan's label
             // at 1:50, on the plane.
             const auto labels = run.references("OLeitungshoehe");
             ASSERT_EQ(labels.size(), 2u);
             EXPECT_TRUE(labels[0]->position.isEqualTo({1000, 3000, run.floor}));
             EXPECT_TRUE(labels[1]->position.isEqualTo({6000, 3000, run.floor}));
             EXPECT_EQ(attributeOf(*labels[0], "H"), "2.50");
             EXPECT_EQ(attributeOf(*labels[1], "H"), "2.40");
         }},
    {.name = "TEXTLINIE",
     .buttons = "DlgBezugsLinie \"Bezugslinie <\"",
     .prepare = kCorner + "TVXTEXT\nVL 1\n2500,5500\n",
     .command = "TEXTLINIE\n2502,5499\n\n",
     .minimumCreated = 2,
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             // From the storey's text straight down to its main line at y 5000, the node dot of
             // 1 × 50 at the end only: a ring of width 25 about the circle of a quarter of it.
             const auto lines = createdOf(run, "LINE");
             ASSERT_EQ(lines.size(), 1u);
             EXPECT_NEAR(lines[0]->low.x, 2502, 1e-6);
             EXPECT_NEAR(lines[0]->high.x, 2502, 1e-6);
             EXPECT_NEAR(lines[0]->low.y, 5000, 1e-6);
             EXPECT_LT(lines[0]->high.y, 5500);
             expectOneFlat(run, "LWPOLYLINE", {2489.5, 4987.5, 0}, {2514.5, 5012.5, 0});
         }},
    {.name = "NUMERIEREN",
     .buttons = "DlgNummerierung (Attribut, horizontal, vertikal)",
     .prepare = "RAUMNUMMER\n5000,3000\n0\nRAUMNUMMER\n6000,3000\n0\n",
     .command = "#desktop DlgNummerierung | Attribut=RAUMNR\nNUMERIEREN\n5300,3000\n6300,3000\n\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             // The storey's two room numbers, each picked on its frame (12 × 6 at 1:50), columns
             // from 1 at the left, one row A.
             std::map<double, std::string> numbers;
             for (const auto& made : run.changed)
                 if (made.block == "Raumnr")
                     numbers[made.position.x] = attributeOf(made, "RAUMNR");
             EXPECT_EQ(numbers, (std::map<double, std::string>{{5000.0, "1.A"}, {6000.0, "2.A"}}));
         }},
    {.name = "GESCHOSSSCHNITT",
     .buttons = "DlgGeschossSchnitt \"Geschossschnitt <\"",
     .command = "#desktop DlgGeschossSchnitt | Grid=0,0=1 | Grid=1,0=1 | Grid=2,0=1\n"
                "GESCHOSSSCHNITT\n0,-9000\n8000,-9000\n",
     .minimumCreated = 20,
     .check =
         [](const SweepRun& run) {
             // The three storeys ticked, each at its elevation below or above the point picked
             // on the storey's plane: KG from -11500, EG from -9000, OG1 from -6200; each with a
             // slab of 200 (clear heights 2300, 2600, 2600) and a floor build-up of 100. Text
             // height 2.5 × 50, inset 2.5 times that: 312.5.
             for (const double y : {-9200.0, -9000.0, -6400.0, -6200.0, -3600.0, -3400.0})
                 EXPECT_TRUE(hasLine(run, {0, y, 0}, {8000, y, 0})) << y;
             for (const double y : {-11400.0, -8900.0, -6100.0})
                 EXPECT_TRUE(hasLine(run, {312.5, y, 0}, {7687.5, y, 0})) << y;
             EXPECT_TRUE(hasLine(run, {0, -11500, 0}, {0, -3400, 0}));
             EXPECT_TRUE(hasLine(run, {8000, -11500, 0}, {8000, -3400, 0}));
             std::multiset<std::string> texts;
             for (const auto* made : createdOf(run, "TEXT")) {
                 host::db::ObjectPtr<host::db::Text> text(made->id);
                 ASSERT_TRUE(text);
                 texts.insert(text->textString());
                 EXPECT_NEAR(text->alignmentPoint().z, run.floor, 1e-6) << text->textString();
             }
             EXPECT_EQ(texts, (std::multiset<std::string>{"Kellergeschoss", "Erdgeschoss",
                                                          "1. Obergeschoss", "2.30 m", "2.60 m",
                                                          "2.60 m"}));
         }},

    {.name = "GESCHOSSSCHNITT_NoStoreyTicked",
     .buttons = "DlgGeschossSchnitt \"Geschossschnitt <\"",
     .command = "GESCHOSSSCHNITT\n0,-9000\n8000,-9000\n#msgbox OK\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             // No storey is ticked on the section's page in a new drawing: the section has no
             // height, draws nothing and says so.
             EXPECT_TRUE(run.created.empty());
             EXPECT_TRUE(run.result.hasLine("Geschossschnitt kann nicht erstellt werden."))
                 << run.result.transcript;
         }},

    {.name = "COPYDREH",
     .buttons = "DlgEditierBefehle \"Kopieren + Drehen <\"",
     .prepare = kCorner,
     .command = "COPYDREH\n3000,5000\n\n3000,5000\n3000,6000\n90\n",
     .check =
         [](const SweepRun& run) {
             // The main line copied 1000 up and turned a quarter about 3000,6000.
             EXPECT_TRUE(hasLine(run, {3000, 5000, 0}, {3000, 7000, 0}));
         }},
    {.name = "BLOCKTAUSCHEN",
     .buttons = "DlgEditierBefehle \"Block tauschen <\"",
     .prepare =
         kCorner + symbolAt("Absperrventil", "3000,5000") + symbolAt("Pumpe", "4000,6000", 90),
     .command = "BLOCKTAUSCHEN\n3000,5000\n4037.5,6000\n\n\n3000,5000\n\n#msgbox OK\n",
     .check =
         [](const SweepRun& run) {
             // The storey's valve gives way to a pump at its place, cut into the main line at
             // its points 37.5 either side.
             const auto pumps = referencesAt(run, {3000, 5000, 0});
             ASSERT_EQ(pumps.size(), 1u);
             EXPECT_EQ(pumps[0]->block, "Pumpe");
             EXPECT_TRUE(hasLine(run, {2000, 5000, 0}, {2962.5, 5000, 0}));
             EXPECT_TRUE(hasLine(run, {3037.5, 5000, 0}, {4000, 5000, 0}));
         }},
    {.name = "BLOCKVARIA",
     .buttons = "DlgEditierBefehle \"BlockVaria <\"",
     .prepare = kCorner + symbolAt("Absperrventil", "3000,5000"),
     .command = "BLOCKVARIA\n2\n3000,5000\n\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             // Twice as large, its points 100 either side: the main line cut there anew.
             EXPECT_TRUE(hasLine(run, {2000, 5000, 0}, {2900, 5000, 0}));
             EXPECT_TRUE(hasLine(run, {3100, 5000, 0}, {4000, 5000, 0}));
         }},
    {.name = "MURSPRUNG",
     .buttons = "DlgEditierBefehle \"mehrfacher Ursprung <\"",
     .prepare = kCorner + symbolAt("Absperrventil", "3000,5000"),
     .command = "MURSPRUNG\n3000,5000\n\n",
     // The valve's parts and its connection points lie on layer "0" in its definition and keep
     // it when the valve is exploded.
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             // The valve of the storey is gone, its parts lie where it stood.
             EXPECT_TRUE(run.references("Absperrventil").empty());
             for (const auto& made : run.created)
                 if (made.hasExtents) {
                     EXPECT_GE(made.low.x, 2950 - 1e-6);
                     EXPECT_LE(made.high.x, 3050 + 1e-6);
                 }
         }},
    {.name = "TEILAENDERN",
     .buttons = "DlgTeilAendern \"Teiländern <\"",
     .prepare = kCorner,
     .command = "#desktop DlgTeilAendern | Farbe=3 | LinientypSetzen=0 | Layer=Rücklauf\n"
                "#desktop press DlgTeilAendern\n3000,5000\n2500,5000\n3500,5000\n",
     .minimumCreated = 2,
     .check =
         [](const SweepRun& run) {
             // The main line broken at 2500 and 3500; the piece between goes green onto the
             // return's layer of the storey worked on, the others stay its flow's.
             EXPECT_TRUE(hasLine(run, {2000, 5000, 0}, {2500, 5000, 0}));
             EXPECT_TRUE(hasLine(run, {3500, 5000, 0}, {4000, 5000, 0}));
             int middle = 0;
             for (const auto* made : {&run.created, &run.changed})
                 for (const auto& line : *made)
                     if (line.kind == "LINE" && std::abs(line.low.x - 2500) < 1e-6 &&
                         std::abs(line.high.x - 3500) < 1e-6) {
                         ++middle;
                         EXPECT_EQ(e2e::sweep::storeyOfLayer(*run.drawing, line.layer), run.storey)
                             << line.layer;
                         EXPECT_NE(line.layer.find("_RL"), std::string::npos) << line.layer;
                     }
             EXPECT_EQ(middle, 1);
         }},

    {.name = "COPYLAYER",
     .buttons = "DlgELayer (Layer kopieren)",
     .command = "COPYLAYER\n3000,1000\n3000,900\n",
     .minimumCreated = 1,
     .check =
         [](const SweepRun& run) {
             // The storey's flow line of its route copied in place onto the storey's return layer.
             ASSERT_EQ(run.created.size(), 1u);
             EXPECT_TRUE(hasLine(run, {500, 1000, 0}, {7500, 1000, 0}));
             EXPECT_NE(run.created[0].layer.find("_ZEICHNEN_RL"), std::string::npos)
                 << run.created[0].layer;
         }},
    {.name = "MOVELAYER",
     .buttons = "DlgELayer (Layer verschieben)",
     .command = "MOVELAYER\n3000,1000\n3000,900\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             // The storey's flow line of its route goes onto the storey's return layer.
             ASSERT_EQ(run.changed.size(), 1u);
             EXPECT_TRUE(hasLine(run, {500, 1000, 0}, {7500, 1000, 0}));
             EXPECT_NE(run.changed[0].layer.find("_ZEICHNEN_RL"), std::string::npos)
                 << run.changed[0].layer;
         }},

    {.name = "FmaBeschriften",
     .buttons = "DlgFMBeschriften \"Beschriften <\"",
     .prepare = fmRadiator("H-1"),
     .command = kFmLabel,
     // Seen from above, the label lies on the top of the radiator's extents: stacked 200 + 600
     // above the floor, in a plan at 0.
     .low = 800,
     .high = 800,
     .lowSideBySide = 0,
     .highSideBySide = 0,
     .check =
         [](const SweepRun& run) {
             ASSERT_EQ(run.created.size(), 1u);
             host::db::ObjectPtr<host::db::LabelReference> label(run.created[0].id);
             ASSERT_TRUE(label);
             EXPECT_EQ(label->getVar("INV"), "H-1");
             EXPECT_NEAR(label->labelPoint().z,
                         run.floor + (e2e::sweep::stacked(run.which) ? 800 : 0), 1e-6);
         }},
    {.name = "FmaAktualisieren",
     .buttons = "DlgFMBeschriften \"Aktualisieren\"",
     .prepare = fmRadiator("H-1") + kFmLabel,
     // The radiator picked at its left end, away from its label lying over its middle.
     .command = "FmEditAttributes\n2550,1570\n#dialog DlgFMAttributeBearbeiten | Grid=0,4=H-1a | "
                "OK\n\nFmaAktualisieren\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             // The storey's label takes the new number; the other storeys' labels stay as they
             // were (the sweep finds any change of theirs).
             int labels = 0;
             for (const auto& made : run.changed)
                 if (made.kind == "TvxDbLabel") {
                     ++labels;
                     host::db::ObjectPtr<host::db::LabelReference> label(made.id);
                     ASSERT_TRUE(label);
                     EXPECT_EQ(label->getVar("INV"), "H-1a");
                 }
             EXPECT_EQ(labels, 1);
         }},
    {.name = "FMATT2BLOCKATT",
     .buttons = "bnFMAttribute2Blockattribute \"FM-Attribute in Blockattribute\"",
     .prepare = fmRadiator("H-1"),
     .command = "FMATT2BLOCKATT\n",
     .minimumCreated = 0,
     // The hand-over prepares the whole drawing: every storey's radiator with data.
     .everyStorey = true,
     .check =
         [](const SweepRun& run) {
             // Each storey's radiator carries its number as an invisible attribute at its own
             // insertion point; nothing else changed.
             std::set<std::string> storeys;
             for (const auto& made : run.changed) {
                 ASSERT_EQ(made.kind, "INSERT");
                 storeys.insert(e2e::sweep::storeyOfLayer(*run.drawing, made.layer));
                 EXPECT_EQ(attributeOf(made, "INV"), "H-1");
                 host::db::ObjectPtr<host::db::BlockReference> radiator(made.id);
                 ASSERT_TRUE(radiator);
                 for (const host::db::ObjectId id : radiator->attributeIds())
                     if (host::db::ObjectPtr<host::db::Attribute> attribute(id);
                         attribute && attribute->tag() == "INV") {
                         EXPECT_TRUE(attribute->isInvisible());
                         EXPECT_TRUE(attribute->position().isEqualTo(radiator->position()));
                     }
             }
             EXPECT_EQ(storeys, (std::set<std::string>{"KG", "EG", "OG1"}));
         }},

    {.name = "SchemeConverter",
     .buttons = "none (the converter is typed)",
     .prepare = symbolAt("Pumpe", "1000,1000") +
                "#select 3000,1570\nANBINDEN_STARR\n\nFITTINGS\n2000,1000\n2000,900\n\n",
     .command = "#save\nSchemeConverter\n#dialog DlgSchemeConverter | @describe= | -\n"
                "#dialog DlgSchemeConverter | Berechnen\n#dialog DlgSchemeConverter | Erstellen\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             // The plan gets nothing: the scheme is a drawing of its own beside it, whichever
             // storey is current; a plan of storeys side by side is no 3D drawing and is not
             // converted.
             EXPECT_TRUE(run.created.empty());
             const std::filesystem::path scheme = run.after.parent_path() / "nachher Schema.dxf";
             if (!e2e::sweep::stacked(run.which)) {
                 EXPECT_TRUE(run.result.hasLine("Der Schemakonverter funktioniert nur in "
                                                "3D-Zeichnungen."))
                     << run.result.transcript;
                 EXPECT_FALSE(std::filesystem::exists(scheme));
                 return;
             }
             ASSERT_TRUE(run.result.hasLine("Schemazeichnung gespeichert: " + scheme.string()))
                 << run.result.transcript;
             EXPECT_EQ(e2e::independentCheck(scheme), "");
             // Each storey's radiator on its storey's row of the scheme, between its floor and
             // the next: KG from -2500, EG from 0, OG1 from 2800 up to 5600.
             const auto drawing = e2e::readDrawing(scheme);
             ASSERT_TRUE(drawing);
             host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
             std::map<std::string, double> radiators;
             for (const host::db::ObjectId id : space->entityIds())
                 if (host::db::ObjectPtr<host::db::BlockReference> reference(id);
                     reference && reference->blockName().rfind("V_HK_", 0) == 0)
                     radiators[reference->layer().substr(0, reference->layer().find('_'))] =
                         reference->position().y;
             ASSERT_EQ(radiators.size(), 3u);
             for (const auto& storey : e2e::sweep::kStoreys) {
                 ASSERT_TRUE(radiators.contains(storey.key)) << storey.key;
                 EXPECT_GE(radiators[storey.key], storey.floor) << storey.key;
                 EXPECT_LT(radiators[storey.key], storey.floor + storey.height) << storey.key;
             }
         }},

    {.name = "LINE",
     .buttons = "DlgGrundelemente \"Linie <\", DlgDrawUtils \"Linie\"",
     .command = "LINE\n1000,3000\n2000,3500\n\n",
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             EXPECT_TRUE(hasLine(run, {1000, 3000, 0}, {2000, 3500, 0}));
         }},
    {.name = "CIRCLE",
     .buttons = "DlgGrundelemente \"Kreis <\", DlgDrawUtils \"Kreis\"",
     .command = "CIRCLE\n2000,3000\n300\n",
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             expectOneFlat(run, "CIRCLE", {1700, 2700, 0}, {2300, 3300, 0});
         }},
    {.name = "ARC",
     .buttons = "DlgGrundelemente \"Bogen <\", DlgDrawUtils \"Kreisbogen\"",
     .command = "ARC\n1000,3000\n1500,3500\n2000,3000\n",
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             // Through the three points: about 1500,3000 with radius 500, its upper half.
             expectOneFlat(run, "ARC", {1000, 3000, 0}, {2000, 3500, 0});
         }},
    {.name = "PLINE",
     .buttons = "DlgGrundelemente \"Polylinie <\", DlgDrawUtils \"Polylinie\"",
     .command = "PLINE\n1000,3000\n2000,3000\n2000,3500\n\n",
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             expectOneFlat(run, "LWPOLYLINE", {1000, 3000, 0}, {2000, 3500, 0});
         }},
    {.name = "RECTANG",
     .buttons = "DlgGrundelemente \"Rechteck <\", DlgDrawUtils \"Rechteck\"",
     .command = "RECTANG\n1000,3000\n2000,3500\n",
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             expectOneFlat(run, "LWPOLYLINE", {1000, 3000, 0}, {2000, 3500, 0});
         }},
    {.name = "POLYGON",
     .buttons = "DlgGrundelemente \"Polygon <\", DlgDrawUtils \"Polygon\"",
     .command = "POLYGON\n6\n2000,3000\n\n2300,3000\n",
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             // Six corners on the circle of 300 about 2000,3000, one at 2300,3000: 300 sin 60 apart
             // from the middle in y.
             const double half = 300 * std::sqrt(3.0) / 2;
             expectOneFlat(run, "LWPOLYLINE", {1700, 3000 - half, 0}, {2300, 3000 + half, 0});
         }},
    {.name = "SPLINE",
     .buttons = "DlgGrundelemente \"Spline <\"",
     .command = "SPLINE\n1000,3000\n1500,3500\n2000,3000\n\n",
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             const auto splines = createdOf(run, "SPLINE");
             ASSERT_EQ(splines.size(), 1u);
             EXPECT_NEAR(splines[0]->low.x, 1000, 1e-6);
             EXPECT_NEAR(splines[0]->high.x, 2000, 1e-6);
             EXPECT_NEAR(splines[0]->low.y, 3000, 1e-6);
             EXPECT_GE(splines[0]->high.y, 3500 - 1e-6);
         }},
    {.name = "POINT",
     .buttons = "DlgGrundelemente \"Punkt <\"",
     .command = "POINT\n2000,3000\n",
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             expectOneFlat(run, "POINT", {2000, 3000, 0}, {2000, 3000, 0});
         }},
    {.name = "TRACE",
     .buttons = "DlgGrundelemente \"Band <\"",
     .command = "TRACE\n20\n1000,3000\n2000,3000\n\n",
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             // 20 wide along y 3000.
             expectOneFlat(run, "TRACE", {1000, 2990, 0}, {2000, 3010, 0});
         }},
    {.name = "ELLIPSE",
     .buttons = "DlgDrawUtils \"Ellipse\"",
     .command = "ELLIPSE\n1000,3000\n2000,3000\n200\n",
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             // The axis from 1000 to 2000, the other half axis 200.
             expectOneFlat(run, "ELLIPSE", {1000, 2800, 0}, {2000, 3200, 0});
         }},
    {.name = "ATTDEF",
     .buttons = "DlgGrundelemente \"Attribut <\"",
     .command = "ATTDEF\n\nNR\nNummer\n1\n2000,3000\n100\n0\n",
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             const auto defs = createdOf(run, "ATTDEF");
             ASSERT_EQ(defs.size(), 1u);
             EXPECT_TRUE(defs[0]->position.isEqualTo({2000, 3000, run.floor}));
         }},
    {.name = "BHATCH",
     .buttons = "DlgGrundelemente \"Schraffur ...\"",
     .prepare = "#desktop DlgGrundelemente | Schraffur\n#esc\nCIRCLE\n2000,3000\n300\n",
     .command = "#desktop DlgGrundelemente | Schraffur\n2000,3300\n\n",
     .check =
         [](const SweepRun& run) {
             // The storey's circle filled on the storey's hatch layer.
             expectOneFlat(run, "HATCH", {1700, 2700, 0}, {2300, 3300, 0});
             for (const auto* hatch : createdOf(run, "HATCH"))
                 EXPECT_NE(hatch->layer.find("SCHRAFF"), std::string::npos) << hatch->layer;
         }},
    {.name = "INSERT",
     .buttons = "bnBlockEinfuegen \"Block einfügen\"",
     .command = std::string("INSERT\n") + TVX_STAGE_DIR +
                "/Data/Fittings/Dose.dxf\n2000,3000\n\n\n\n\n\n\n",
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             EXPECT_EQ(referencesAt(run, {2000, 3000, 0}).size(), 1u);
         }},
    {.name = "MTEXT",
     .buttons = "bnMText \"MText\"",
     .command = "MTEXT\n2000,3000\n3000,2500\nHeizung\n\n",
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             const auto texts = createdOf(run, "MTEXT");
             ASSERT_EQ(texts.size(), 1u);
             host::db::ObjectPtr<host::db::MText> text(texts[0]->id);
             ASSERT_TRUE(text);
             EXPECT_EQ(text->contents(), "Heizung");
             EXPECT_TRUE(text->location().isEqualTo({2000, 3000, run.floor}));
         }},
    {.name = "COPY",
     .buttons = "DlgDrawUtils \"Kopieren\"",
     .prepare = kCorner,
     .command = "COPY\n3000,5000\n\n3000,5000\n3000,5500\n\n",
     .check =
         [](const SweepRun& run) {
             // The storey's main line copied 500 up, on its layer.
             ASSERT_EQ(run.created.size(), 1u);
             EXPECT_TRUE(hasLine(run, {2000, 5500, 0}, {4000, 5500, 0}));
             EXPECT_NE(run.created[0].layer.find("_ZEICHNEN_VL"), std::string::npos);
         }},
    {.name = "MIRROR",
     .buttons = "DlgDrawUtils \"Spiegeln\"",
     .prepare = kCorner,
     .command = "MIRROR\n4000,6000\n\n1000,0\n1000,1000\n\n",
     .check =
         [](const SweepRun& run) {
             // The branch mirrored about the upright through x 1000: from -2000,5000 to -2000,7000.
             ASSERT_EQ(run.created.size(), 1u);
             EXPECT_TRUE(hasLine(run, {-2000, 5000, 0}, {-2000, 7000, 0}));
         }},
    {.name = "MOVE",
     .buttons = "DlgDrawUtils \"Schieben\"",
     .prepare = kCorner,
     .command = "MOVE\n4000,6000\n\n0,0\n500,0\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             ASSERT_EQ(run.changed.size(), 1u);
             EXPECT_TRUE(hasLine(run, {4500, 5000, 0}, {4500, 7000, 0}));
         }},
    // The other storeys frozen as well as switched off: the crossing over the branch's upper end
    // stretches the storey's own branch 500 up and no other storey's at the same spot.
    {.name = "STRETCH",
     .buttons = "DlgDrawUtils \"Strecken\"",
     .prepare = kCorner,
     .command = "-LAYER\nFreeze\nKG_*,EG_*\n\nSTRETCH\nC\n3900,6900\n4100,7100\n\n0,0\n0,500\n",
     .commandBasement =
         "-LAYER\nFreeze\nEG_*,OG1_*\n\nSTRETCH\nC\n3900,6900\n4100,7100\n\n0,0\n0,500\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             ASSERT_EQ(run.changed.size(), 1u) << run.result.transcript;
             EXPECT_TRUE(hasLine(run, {4000, 5000, 0}, {4000, 7500, 0}));
         }},
    {.name = "ROTATE",
     .buttons = "DlgDrawUtils \"Drehen\"",
     .prepare = kCorner,
     .command = "ROTATE\n4000,6000\n\n4000,5000\n90\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             // The branch turned a quarter about the corner: from 4000,5000 to 2000,5000.
             ASSERT_EQ(run.changed.size(), 1u);
             EXPECT_TRUE(hasLine(run, {2000, 5000, 0}, {4000, 5000, 0}));
         }},
    {.name = "FILLET",
     .buttons = "DlgDrawUtils \"Abrunden\", DlgEditierBefehle \"Abrunden <\"",
     .prepare = kCorner,
     .command = "FILLETRAD\n100\nFILLET\n3000,5000\n4000,6000\n",
     .check =
         [](const SweepRun& run) {
             // The arc of 100 about 3900,5100.
             expectOneFlat(run, "ARC", {3900, 5000, 0}, {4000, 5100, 0});
         }},
    {.name = "CHAMFER",
     .buttons = "DlgDrawUtils \"Fasen\"",
     .prepare = kCorner,
     .command = "CHAMFERA\n50\nCHAMFERB\n50\nCHAMFER\n3000,5000\n4000,6000\n",
     .check =
         [](const SweepRun& run) {
             EXPECT_TRUE(hasLine(run, {3950, 5000, 0}, {4000, 5050, 0}));
         }},
    {.name = "SCALE",
     .buttons = "DlgEditierBefehle \"Varia <\"",
     .prepare = kCorner,
     .command = "SCALE\n4000,6000\n\n4000,5000\n0.5\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             // The branch halved about the corner.
             ASSERT_EQ(run.changed.size(), 1u);
             EXPECT_TRUE(hasLine(run, {4000, 5000, 0}, {4000, 6000, 0}));
         }},
    {.name = "TRIM",
     .buttons = "DlgDrawUtils \"Stutzen\"",
     .prepare = kCorner + "LEITUNG\n3000,4500\n3000,5500\n\n",
     .command = "TRIM\n2500,5000\n\n3000,5400\n\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             // The storey's upright cut back to the main line it crosses.
             EXPECT_TRUE(hasLine(run, {3000, 4500, 0}, {3000, 5000, 0}));
         }},
    {.name = "JOIN",
     .buttons = "DlgDrawUtils \"Verbinden\"",
     .prepare = kCorner + "LEITUNG\n4000,5000\n5000,5000\n\n",
     .command = "JOIN\n3000,5000\n\n4500,5000\n\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             // The main line and the piece in line with it become one from 2000 to 5000.
             EXPECT_TRUE(hasLine(run, {2000, 5000, 0}, {5000, 5000, 0}));
         }},
};

} // namespace
} // namespace storey_sweep_edits

namespace e2e::sweep {
INSTANTIATE_TEST_SUITE_P(PlantoolsEdits, StoreySweep,
                         testing::ValuesIn(storeySweepCases(storey_sweep_edits::kEditRows)),
                         storeySweepName);
[[maybe_unused]] const bool kPlantoolsEditsTable = tables::addTable("PlantoolsEdits", [] {
    return storeyTableRows(storey_sweep_edits::kEditRows, Case::UpperStacked);
});
} // namespace e2e::sweep
