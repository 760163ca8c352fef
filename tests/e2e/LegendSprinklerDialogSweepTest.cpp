// The legend palette and the sprinkler assistant swept field by field, as a new user types them
// in cadhost: every size or place the palette or the assistant's prompts take, typed with a value
// other than its default, and the drawing measured against it by hand.
#include "tests/e2e/DialogSweep.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace legend_sprinkler_sweep {
namespace {

namespace fs = std::filesystem;
using dialog_sweep::expectAt;
using dialog_sweep::SweepDrawing;
using dialog_sweep::SweepRow;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

// ---------------------------------------------------------------------------------------------
// The legend palette (DlgLegende), then LEGENDE for heating at 10000,5000 in model space at 1:50
// (S = 50) on the example plan with two pumps and a valve: the title at the corner, the rows from
// one row spacing below it, a symbol centred on its row at the corner's x, its text the text
// spacing plus half the symbol's width right of it and half a text height below the row's middle;
// then, a row lower, the flow and return lines centred on the corner's x, one text spacing long,
// their designations a text spacing right of the corner. Defaults: title 5, rows 2.5, text
// spacing 10, row spacing 10, symbol factor 1. The symbols are lower than a row (the defaults'
// drawing has them centred 250 apart at 4250 and 3750).

struct LegendText {
    std::string text;
    Point3d at;
    double height = 0;
};

struct Legend {
    std::vector<LegendText> texts;
    std::vector<const host::db::BlockReference*> symbols;
    std::vector<std::pair<Point3d, Point3d>> lines;
    std::vector<double> symbolScales;
    std::vector<Point3d> symbolCentres;
};

Legend legendOf(const fs::path& path)
{
    Legend legend;
    auto db = e2e::readDrawing(path);
    if (!db)
        return legend;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::Entity> e(id);
        if (!e || e->layer().find("@LEGENDE") == std::string::npos)
            continue;
        if (ObjectPtr<host::db::Text> t(id); t) {
            legend.texts.push_back({t->textString(), t->position(), t->height()});
        } else if (ObjectPtr<host::db::BlockReference> b(id); b) {
            legend.symbolScales.push_back(b->scaleFactors().sx);
            const auto box = b->getGeomExtents();
            legend.symbolCentres.push_back(
                box ? Point3d((box->minPoint().x + box->maxPoint().x) / 2,
                              (box->minPoint().y + box->maxPoint().y) / 2, 0)
                    : Point3d(1e30, 1e30, 0));
        } else if (ObjectPtr<host::db::Line> l(id); l) {
            legend.lines.emplace_back(l->start(), l->end());
        }
    }
    return legend;
}

struct LegendRow {
    const char* name;
    std::string fields;
    std::function<void(const Legend&)> check;
};

std::ostream& operator<<(std::ostream& out, const LegendRow& row)
{
    return out << row.name;
}

std::string legendScript(const std::string& fields)
{
    const std::string symbols =
        (fs::path(TVX_CADHOST).parent_path() / "Data/Planungssymbole").string();
    std::string script = "ATTREQ\n0\nTvxMedien\nGewerk\nH\n";
    for (const char* at : {"8000,1000", "9000,1000"})
        script += "INSERT\n" + symbols + "/Pumpe.dxf\n" + at + "\n50\n50\n0\n";
    script += "INSERT\n" + symbols + "/Absperrventil.dxf\n8000,2000\n50\n50\n0\n";
    return script + "#desktop DlgLegende | " + fields + "\nLEGENDE\nH\n10000,5000\n";
}

const LegendRow kLegendRows[] = {
    // "Titelzeile" 7: the title 350 high at the corner.
    {"Titelzeile", "Titelzeile=7",
     [](const Legend& l) {
         ASSERT_FALSE(l.texts.empty());
         EXPECT_EQ(l.texts[0].text, "Legende Heizung");
         expectAt(l.texts[0].at, {10000, 5000, 0}, "title");
         EXPECT_NEAR(l.texts[0].height, 350, 1e-9);
     }},
    // "Beschreibung" 4: the row texts 200 high, 100 below their rows' middles.
    {"Beschreibung", "Beschreibung=4",
     [](const Legend& l) {
         ASSERT_EQ(l.texts.size(), 5u);
         for (std::size_t i = 1; i < 5; ++i)
             EXPECT_NEAR(l.texts[i].height, 200, 1e-9) << l.texts[i].text;
         EXPECT_NEAR(l.texts[1].at.y, 4250 - 100, 1e-6);
         EXPECT_NEAR(l.texts[3].at.y, 3000 - 100, 1e-6);
     }},
    // "Zeilen" 12 (row spacing 600): the rows start at 4400, the symbols centred at 4100 and
    // 3500, the media a row lower at 2600 and 2000.
    {"Zeilen", "Zeilen=12",
     [](const Legend& l) {
         ASSERT_EQ(l.symbolCentres.size(), 2u);
         expectAt(l.symbolCentres[0], {10000, 4100, 0}, "first symbol");
         expectAt(l.symbolCentres[1], {10000, 3500, 0}, "second symbol");
         ASSERT_EQ(l.lines.size(), 2u);
         EXPECT_NEAR(l.lines[0].first.y, 2600, 1e-6);
         EXPECT_NEAR(l.lines[1].first.y, 2000, 1e-6);
     }},
    // "Symbol - Text" 15 (750): the medium lines from 9625 to 10375, their texts at x 10750.
    {"SymbolText", "SymbolText=15",
     [](const Legend& l) {
         ASSERT_EQ(l.lines.size(), 2u);
         expectAt(l.lines[0].first, {9625, 3000, 0}, "line start");
         expectAt(l.lines[0].second, {10375, 3000, 0}, "line end");
         ASSERT_EQ(l.texts.size(), 5u);
         EXPECT_NEAR(l.texts[3].at.x, 10750, 1e-6);
         EXPECT_NEAR(l.texts[4].at.x, 10750, 1e-6);
     }},
    // "Symbolfaktor" 2: the symbols at twice the drawing scale.
    {"Symbolfaktor", "Symbolfaktor=2",
     [](const Legend& l) {
         ASSERT_EQ(l.symbolScales.size(), 2u);
         for (const double s : l.symbolScales)
             EXPECT_NEAR(s, 100, 1e-9);
     }},
};

class LegendPaletteSweep : public testing::TestWithParam<LegendRow> {};

TEST_P(LegendPaletteSweep, TheTypedFieldIsDrawn)
{
    const LegendRow& row = GetParam();
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "legende.dxf";
    const fs::path example = fs::path(TVX_SOURCE_DIR) / "examples" / "connect.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), legendScript(row.fields),
                             {"-i", example.string(), "-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    SCOPED_TRACE(result.transcript);
    row.check(legendOf(out));
    e2e::checkDrawingAndPicture(out, std::string("legend-sweep-") + row.name + ".png");
}

INSTANTIATE_TEST_SUITE_P(DlgLegende, LegendPaletteSweep, testing::ValuesIn(kLegendRows),
                         [](const testing::TestParamInfo<LegendRow>& info) {
                             return std::string(info.param.name);
                         });
[[maybe_unused]] const bool kDlgLegendeTable = e2e::tables::addTable("DlgLegende", [] {
    return dialog_sweep::tableRows(kLegendRows, [](const LegendRow& row) {
        return dialog_sweep::scriptedRow(row.name, legendScript(row.fields),
                                         fs::path(TVX_SOURCE_DIR) / "examples" / "connect.dxf");
    });
});

// ---------------------------------------------------------------------------------------------
// SprinklerAssistent: the dialog itself holds no measure; the places are the picks and the row's
// prompts (distances from the ends, count). Heads are hanging heads of Stavik, on a storey-less
// plan at height 0.

std::string sprinkler(const std::string& picks)
{
    return "SprinklerAssistent\n#dialog Sprinkler-Assistent | Hersteller=Stavik Sprinkler | "
           "Auswahl 1=Hängender Sprinkler | Auswahl 2=K 80 | Auswahl 3=93 °C | " +
           picks + "#dialog Sprinkler-Assistent | Beenden\n";
}

void expectHeads(const SweepDrawing& d, const std::vector<Point3d>& expected)
{
    const auto heads = d.named("SP_HAENGEND_93_3D");
    ASSERT_EQ(heads.size(), expected.size());
    for (std::size_t i = 0; i < heads.size(); ++i)
        expectAt(heads[i]->at, expected[i], "head " + std::to_string(i));
}

const SweepRow kSprinklerRows[] = {
    // A single head at the pick.
    {"Einzeln", sprinkler("Zeichnen <\n1500,2500\n0\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectHeads(d, {{1500, 2500, 0}});
     }},
    // A row of five on a slanting line 5000 long (3000 across, 4000 up): centred in five equal
    // parts, every 1000 from 500.
    {"ReiheSchraeg", sprinkler("mit Hilfslinie=1 | Zeichnen <\n0,0\n3000,4000\n5\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectHeads(
             d, {{300, 400, 0}, {900, 1200, 0}, {1500, 2000, 0}, {2100, 2800, 0}, {2700, 3600, 0}});
     }},
    // Distances 1000 and 500 on a line of 8000, four heads: from 1000 to 7500, 2166.67 apart.
    {"ReiheAbstaende",
     sprinkler("mit Hilfslinie=1 | Zeichnen <\nAbstand\n1000\n500\n0,0\n8000,0\n4\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectHeads(
             d,
             {{1000, 0, 0}, {1000 + 6500.0 / 3, 0, 0}, {1000 + 13000.0 / 3, 0, 0}, {7500, 0, 0}});
     }},
    // Distances that fill the line exactly, one head: at the start's distance.
    {"EinerAmAbstand",
     sprinkler("mit Hilfslinie=1 | Zeichnen <\nAbstand\n1000\n2000\n0,0\n0,3000\n1\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectHeads(d, {{0, 1000, 0}});
     }},
};

class SprinklerAssistantSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(SprinklerAssistantSweep, TheTypedPlaceIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "sprinkler-sweep");
}

INSTANTIATE_TEST_SUITE_P(SprinklerAssistent, SprinklerAssistantSweep,
                         testing::ValuesIn(kSprinklerRows), dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kSprinklerAssistentTable = e2e::tables::addTable(
    "SprinklerAssistent", [] { return dialog_sweep::tableRows(kSprinklerRows); });

// ---------------------------------------------------------------------------------------------
// RAUMNUMMER: the room number's place and its rotation are typed at the insertion's prompts; the
// block at the drawing scale (1:50).

const SweepRow kRoomNumberRows[] = {
    {"Gedreht", "RAUMNUMMER\n5000,3000\n30\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto rooms = d.named("Raumnr");
         ASSERT_EQ(rooms.size(), 1u);
         expectAt(rooms[0]->at, {5000, 3000, 0}, "room number");
         EXPECT_NEAR(rooms[0]->rotation, std::numbers::pi / 6, 1e-9);
         EXPECT_NEAR(rooms[0]->xScale, 50, 1e-9);
     }},
    {"Liegend", "RAUMNUMMER\n-2000,7000\n90\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto rooms = d.named("Raumnr");
         ASSERT_EQ(rooms.size(), 1u);
         expectAt(rooms[0]->at, {-2000, 7000, 0}, "room number");
         EXPECT_NEAR(rooms[0]->rotation, std::numbers::pi / 2, 1e-9);
     }},
};

class RoomNumberSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(RoomNumberSweep, TheTypedPlaceIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "roomnumber-sweep");
}

INSTANTIATE_TEST_SUITE_P(RAUMNUMMER, RoomNumberSweep, testing::ValuesIn(kRoomNumberRows),
                         dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kRAUMNUMMERTable =
    e2e::tables::addTable("RAUMNUMMER", [] { return dialog_sweep::tableRows(kRoomNumberRows); });

// ---------------------------------------------------------------------------------------------
// TEXTLINIE from the reference-line palette (DlgBezugsLinie): "Durchmesser" sets the node dot at
// the pipe, D millimetres across at the drawing scale (1:50). The dot is a filled ring: two
// vertices D × 50 / 2 apart with that width, so its outer edge is D × 50 across. The text "VL 1"
// at 2000,1500 above a flow pipe along y 0, picked at 2002,1501; the line from 2002 straight down.

struct Dot {
    Point3d centre;
    double span = 0, width = 0;
};

std::vector<Dot> dotsOf(const fs::path& path)
{
    std::vector<Dot> dots;
    auto db = e2e::readDrawing(path);
    if (!db)
        return dots;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::LwPolyline> p(id); p && p->numVerts() == 2) {
            const Point3d a = p->getPoint3dAt(0);
            const Point3d b = p->getPoint3dAt(1);
            dots.push_back({Point3d((a.x + b.x) / 2, (a.y + b.y) / 2, 0), a.distanceTo(b),
                            p->constantWidth()});
        }
    return dots;
}

struct DotRow {
    const char* name;
    std::string fields;
    double across; // the dot's outer diameter in drawing units
};

std::ostream& operator<<(std::ostream& out, const DotRow& row)
{
    return out << row.name;
}

const DotRow kDotRows[] = {
    {"Durchmesser3", "Durchmesser=3", 150},
    {"Durchmesser0_5", "Durchmesser=0.5", 25},
};

// A pipe and its label, then the reference line from the label to the pipe with the palette's
// fields.
std::string referenceLineScript(const std::string& fields)
{
    return "TvxMedien\nGewerk\nH\nTvxMedien\nMedium\nVL\nLEITUNG\n0,0\n"
           "10000,0\n\nTVXTEXT\nVL 1\n2000,1500\n#desktop DlgBezugsLinie | " +
           fields + "\n#desktop press DlgBezugsLinie\n2002,1501\n\n";
}

class ReferenceLineSweep : public testing::TestWithParam<DotRow> {};

TEST_P(ReferenceLineSweep, TheTypedDiameterIsDrawn)
{
    const DotRow& row = GetParam();
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "bezugslinie.dxf";
    const std::string script = referenceLineScript(row.fields);
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::vector<Dot> dots = dotsOf(out);
    ASSERT_EQ(dots.size(), 1u) << result.transcript;
    expectAt(dots[0].centre, {2002, 0, 0}, "dot");
    EXPECT_NEAR(dots[0].span, row.across / 2, 1e-6);
    EXPECT_NEAR(dots[0].width, row.across / 2, 1e-6);
    EXPECT_NEAR(dots[0].span + dots[0].width, row.across, 1e-6);
    e2e::checkDrawingAndPicture(out, std::string("referenceline-sweep-") + row.name + ".png");
}

INSTANTIATE_TEST_SUITE_P(TEXTLINIE, ReferenceLineSweep, testing::ValuesIn(kDotRows),
                         [](const testing::TestParamInfo<DotRow>& info) {
                             return std::string(info.param.name);
                         });
[[maybe_unused]] const bool kTextlinieTable = e2e::tables::addTable("TEXTLINIE", [] {
    return dialog_sweep::tableRows(kDotRows, [](const DotRow& row) {
        return dialog_sweep::scriptedRow(row.name, referenceLineScript(row.fields));
    });
});

} // namespace
} // namespace legend_sprinkler_sweep
