// The drafting aids and annotations under a user coordinate system: node dots, legends, the
// storey section, room numbering and facility labels laid out along the user's axes, where the
// user put them, and the same scripts in world coordinates as they always were. Each row is a run
// of its own from a fresh user folder. The values are worked out by hand: under "AlignUcs X,Y A"
// the user's point x,y lies at X + x cos A - y sin A, Y + x sin A + y cos A.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/LabelReference.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace ucs_drafting_aids {
namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

std::string where(const Point3d& p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
}

void expectAt(const Point3d& drawn, const Point3d& expected, const std::string& what)
{
    EXPECT_LT(drawn.distanceTo(expected), 1e-6)
        << what << ": " << where(drawn) << " instead of " << where(expected);
}

// Runs the script as a new user (on the input drawing, when one is named), checks the drawing it
// saves with the independent reader and returns it.
std::unique_ptr<host::db::Database> runAsNewUser(const std::string& name, const std::string& script,
                                                 const fs::path& input = {})
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / (name + ".dxf");
    std::vector<std::string> args = {"-o", out.string()};
    if (!input.empty())
        args = {"-i", input.string(), "-o", out.string()};
    const e2e::CadhostResult result = e2e::runCadhostFresh(folder, home.path(), script, args);
    EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
    e2e::checkDrawingAndPicture(out, "ucs_aids_" + name + ".png");
    return e2e::readDrawing(out);
}

template <class T, class F> void eachOf(host::db::Database& db, F&& f)
{
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<T> e(id); e)
            f(*e);
}

const std::string kTurned90 = "AlignUcs\n0,0\n90\n";
const std::string kHeatingFlowPipe = "TvxMedien\nGewerk\nH\nTvxMedien\nMedium\nVL\n";

// ---------------------------------------------------------------------------------------------
// The node dot of KNOTEN and of the reference line (TEXTLINIE): a donut of two vertices half its
// diameter apart, along the user's X axis as the host lays a donut. At 1:50 a dot of 2 is 100
// across: vertices 25 either side of its centre, width 50; of 3, 150 across: 37.5, width 75.

struct DotRow {
    const char* name;
    std::string script;
    Point3d first, second;
    double width;
};

void PrintTo(const DotRow& row, std::ostream* os)
{
    *os << row.name;
}

const std::string kNode = "#desktop DlgKnoten | Durchmesser=2\nKNOTEN\n3000,5000\n\n";
// A flow pipe along the user's X axis, the text "VL 1" above it at 2000,1500, its reference line
// picked at 2002,1501: the dot on the pipe at 2002,0.
const std::string kReferenceLine =
    "TvxMedien\nGewerk\nH\nTvxMedien\nMedium\nVL\nLEITUNG\n0,0\n10000,0\n\nTVXTEXT\nVL 1\n"
    "2000,1500\n#desktop DlgBezugsLinie | Durchmesser=3\n#desktop press DlgBezugsLinie\n"
    "2002,1501\n\n";

const DotRow kDotRows[] = {
    {"KnotenWorld", kNode, {2975, 5000, 0}, {3025, 5000, 0}, 50},
    // The user's 3000,5000 is the world's -5000,3000; the user's X axis the world's Y.
    {"KnotenTurned", kTurned90 + kNode, {-5000, 2975, 0}, {-5000, 3025, 0}, 50},
    {"TextlinieWorld", kReferenceLine, {1964.5, 0, 0}, {2039.5, 0, 0}, 75},
    {"TextlinieTurned", kTurned90 + kReferenceLine, {0, 1964.5, 0}, {0, 2039.5, 0}, 75},
};

class UserSystemNodeDot : public testing::TestWithParam<DotRow> {};

TEST_P(UserSystemNodeDot, LiesAlongTheUserXAxis)
{
    const DotRow& row = GetParam();
    auto db = runAsNewUser(row.name, row.script);
    ASSERT_TRUE(db);
    int dots = 0;
    eachOf<host::db::LwPolyline>(*db, [&](const host::db::LwPolyline& p) {
        if (p.numVerts() != 2)
            return;
        ++dots;
        expectAt(p.getPoint3dAt(0), row.first, "first vertex");
        expectAt(p.getPoint3dAt(1), row.second, "second vertex");
        EXPECT_NEAR(p.constantWidth(), row.width, 1e-9);
    });
    EXPECT_EQ(dots, 1);
}

INSTANTIATE_TEST_SUITE_P(Dots, UserSystemNodeDot, testing::ValuesIn(kDotRows),
                         [](const testing::TestParamInfo<DotRow>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// LEGENDE for heating at 10000,5000 with a row spacing of 12 (600 at 1:50) on the example plan,
// two pumps and a valve placed under the system: the symbol rows are as high as the symbols
// themselves, not as their boxes in the world, so the media rows below them lie at 2600 and 2000
// as in the world (the legend sweep's row), the lines 500 long centred on the corner's x.

std::string legendScript(const std::string& system)
{
    const std::string symbols =
        (fs::path(TVX_CADHOST).parent_path() / "Data/Planungssymbole").string();
    std::string script = system + "ATTREQ\n0\nTvxMedien\nGewerk\nH\n";
    for (const char* at : {"8000,1000", "9000,1000"})
        script += "INSERT\n" + symbols + "/Pumpe.dxf\n" + at + "\n50\n50\n0\n";
    script += "INSERT\n" + symbols + "/Absperrventil.dxf\n8000,2000\n50\n50\n0\n";
    return script + "#desktop DlgLegende | Zeilen=12\nLEGENDE\nH\n10000,5000\n";
}

struct LegendRow {
    const char* name;
    std::string system;
    std::vector<std::pair<Point3d, Point3d>> mediaLines;
};

void PrintTo(const LegendRow& row, std::ostream* os)
{
    *os << row.name;
}

const LegendRow kLegendRows[] = {
    {"World", "", {{{9750, 2600, 0}, {10250, 2600, 0}}, {{9750, 2000, 0}, {10250, 2000, 0}}}},
    // AlignUcs 20000,6000 -30: cos 30 = 0.8660254037844386. The user's 9750,2600 is the world's
    // 20000 + 8443.747686898 + 1300, 6000 - 4875 + 2251.666049840.
    {"Turned",
     "AlignUcs\n20000,6000\n-30\n",
     {{{29743.747686898277, 3376.6660498395404, 0}, {30176.760388790496, 3126.6660498395404, 0}},
      {{29443.747686898277, 2857.0508075688772, 0}, {29876.760388790496, 2607.0508075688772, 0}}}},
};

class UserSystemLegend : public testing::TestWithParam<LegendRow> {};

TEST_P(UserSystemLegend, RowsAsHighAsTheSymbolsThemselves)
{
    const LegendRow& row = GetParam();
    auto db = runAsNewUser(std::string("legend_") + row.name, legendScript(row.system),
                           fs::path(TVX_SOURCE_DIR) / "examples" / "connect.dxf");
    ASSERT_TRUE(db);
    std::vector<std::pair<Point3d, Point3d>> lines;
    eachOf<host::db::Line>(*db, [&](const host::db::Line& l) {
        if (l.layer().find("@LEGENDE") != std::string::npos)
            lines.emplace_back(l.start(), l.end());
    });
    ASSERT_EQ(lines.size(), row.mediaLines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        expectAt(lines[i].first, row.mediaLines[i].first, "medium line start");
        expectAt(lines[i].second, row.mediaLines[i].second, "medium line end");
    }
}

INSTANTIATE_TEST_SUITE_P(Legende, UserSystemLegend, testing::ValuesIn(kLegendRows),
                         [](const testing::TestParamInfo<LegendRow>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// GESCHOSSSCHNITT of the ground storey alone (clear height 2550 under a slab of 200, a floor
// build-up of 100), 6000 long: from its start point, its level line 2550 up along the user's X
// axis, its outer verticals up the user's Y axis, the designation written up the user's Y axis
// (90 degrees to its X axis). The length either set on the page or given by a second point the
// user types, in the same system as the first.

struct SectionRow {
    const char* name;
    std::string script;
    std::vector<std::pair<Point3d, Point3d>> lines; // each either way round
    double textRotation;                            // degrees in the world
};

void PrintTo(const SectionRow& row, std::ostream* os)
{
    *os << row.name;
}

const std::string kSectionSetLength =
    "#desktop DlgGeschossSchnitt | Grid=1,0=1 | Laenge=6000 | Zeigen=0\nGESCHOSSSCHNITT\n0,0\n";
const std::string kSectionTypedEnd =
    "#desktop DlgGeschossSchnitt | Grid=1,0=1\nGESCHOSSSCHNITT\n0,0\n6000,0\n";

const SectionRow kSectionRows[] = {
    {"World",
     kSectionSetLength,
     {{{0, 2550, 0}, {6000, 2550, 0}}, {{0, 0, 0}, {0, 2750, 0}}, {{6000, 0, 0}, {6000, 2750, 0}}},
     90},
    // AlignUcs 0,0 90: the user's x,y is the world's -y,x.
    {"Turned",
     kTurned90 + kSectionSetLength,
     {{{-2550, 0, 0}, {-2550, 6000, 0}},
      {{0, 0, 0}, {-2750, 0, 0}},
      {{0, 6000, 0}, {-2750, 6000, 0}}},
     180},
    // AlignUcs 20000,6000 0 and the end typed at the user's 6000,0: the world's 26000,6000.
    {"MovedTypedEnd",
     "AlignUcs\n20000,6000\n0\n" + kSectionTypedEnd,
     {{{20000, 8550, 0}, {26000, 8550, 0}},
      {{20000, 6000, 0}, {20000, 8750, 0}},
      {{26000, 6000, 0}, {26000, 8750, 0}}},
     90},
};

class UserSystemStoreySection : public testing::TestWithParam<SectionRow> {};

TEST_P(UserSystemStoreySection, StandsAlongTheUserAxesFromTheTypedPoints)
{
    const SectionRow& row = GetParam();
    auto db = runAsNewUser(std::string("section_") + row.name, row.script);
    ASSERT_TRUE(db);
    std::vector<std::pair<Point3d, Point3d>> lines;
    eachOf<host::db::Line>(
        *db, [&](const host::db::Line& l) { lines.emplace_back(l.start(), l.end()); });
    std::string drawn;
    for (const auto& [a, b] : lines)
        drawn += where(a) + " - " + where(b) + "\n";
    for (const auto& wanted : row.lines) {
        const auto& a = wanted.first;
        const auto& b = wanted.second;
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const auto& l) {
            return (l.first.distanceTo(a) < 1e-6 && l.second.distanceTo(b) < 1e-6) ||
                   (l.first.distanceTo(b) < 1e-6 && l.second.distanceTo(a) < 1e-6);
        });
        EXPECT_TRUE(found) << where(a) << " - " << where(b) << " not among\n" << drawn;
    }
    int texts = 0;
    eachOf<host::db::Text>(*db, [&](const host::db::Text& t) {
        ++texts;
        EXPECT_NEAR(std::remainder(t.rotation() - row.textRotation * std::numbers::pi / 180,
                                   2 * std::numbers::pi),
                    0.0, 1e-9)
            << t.textString();
    });
    EXPECT_EQ(texts, 2);
}

INSTANTIATE_TEST_SUITE_P(Geschossschnitt, UserSystemStoreySection, testing::ValuesIn(kSectionRows),
                         [](const testing::TestParamInfo<SectionRow>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// FmaBeschriften placing the shipped component-data label automatically on a flow pipe from the
// user's 0,0 to 4000,0 given the pipes' component group: the label on the pipe's middle, the
// user's 2000,0, reading along the user's X axis as a block placed with rotation 0.

std::string fmLabelScript(const std::string& system)
{
    return kHeatingFlowPipe + system +
           "LEITUNG\n0,0\n4000,0\n\n"
           "FmAttrDataScheme\n"
           "#dialog DlgFMAttributeDatenschema | Grid=F5 0 | Grid=0,0=INV | Grid=0,2=1 | -\n"
           "#dialog DlgFMAttributeDatenschema | Speichern\n#file Leitungen\n"
           "#dialog DlgFMAttributeDatenschema | Zuweisen\n2000,0\n\n"
           "#dialog DlgFMAttributeDatenschema | OK\n"
           "FmEditAttributes\n2000,0\n#dialog DlgFMAttributeBearbeiten | Grid=0,4=L-1 | OK\n\n"
           "#desktop DlgFMBeschriften | Beschrifter=Bauteildaten | Automatisch=1 | FmaBeschriften\n"
           "2000,0\n\n";
}

struct FmLabelRow {
    const char* name;
    std::string system;
    Point3d at;                   // x and y of the label's point
    host::geom::Vector3d reading; // the label's X axis in the world
};

void PrintTo(const FmLabelRow& row, std::ostream* os)
{
    *os << row.name;
}

const FmLabelRow kFmLabelRows[] = {
    {"World", "", {2000, 0, 0}, {1, 0, 0}},
    // AlignUcs 0,0 90: the user's 2000,0 is the world's 0,2000, its X axis the world's Y.
    {"Turned", kTurned90, {0, 2000, 0}, {0, 1, 0}},
};

class UserSystemFmLabel : public testing::TestWithParam<FmLabelRow> {};

TEST_P(UserSystemFmLabel, SitsOnTheObjectReadingAlongTheUserXAxis)
{
    const FmLabelRow& row = GetParam();
    auto db = runAsNewUser(std::string("fmlabel_") + row.name, fmLabelScript(row.system));
    ASSERT_TRUE(db);
    int labels = 0;
    eachOf<host::db::LabelReference>(*db, [&](const host::db::LabelReference& label) {
        ++labels;
        EXPECT_EQ(label.getVar("INV"), "L-1");
        const Point3d at = label.labelPoint();
        expectAt({at.x, at.y, 0}, row.at, "label point");
        const host::geom::Vector3d x =
            host::geom::Vector3d::kXAxis.transformedBy(label.blockTransform()).normal();
        EXPECT_TRUE(x.isEqualTo(row.reading)) << x.x << "," << x.y << "," << x.z << " instead of "
                                              << row.reading.x << "," << row.reading.y;
    });
    EXPECT_EQ(labels, 1);
}

INSTANTIATE_TEST_SUITE_P(FmaBeschriften, UserSystemFmLabel, testing::ValuesIn(kFmLabelRows),
                         [](const testing::TestParamInfo<FmLabelRow>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// NUMERIEREN over two room numbers placed at the user's 5000,3000 and 6000,3000, each picked on
// its frame: one row along the user's X axis, columns 1 and 2 from its left, row A.

const std::string kNumbering = "RAUMNUMMER\n5000,3000\n0\nRAUMNUMMER\n6000,3000\n0\n"
                               "#desktop DlgNummerierung | Attribut=RAUMNR\n"
                               "NUMERIEREN\n5300,3000\n6300,3000\n\n";

struct NumberingRow {
    const char* name;
    std::string script;
    std::vector<std::pair<Point3d, std::string>> numbers;
};

void PrintTo(const NumberingRow& row, std::ostream* os)
{
    *os << row.name;
}

const NumberingRow kNumberingRows[] = {
    {"World", kNumbering, {{{5000, 3000, 0}, "1.A"}, {{6000, 3000, 0}, "2.A"}}},
    // AlignUcs 0,0 90: the user's 5000,3000 is the world's -3000,5000.
    {"Turned", kTurned90 + kNumbering, {{{-3000, 5000, 0}, "1.A"}, {{-3000, 6000, 0}, "2.A"}}},
};

class UserSystemNumbering : public testing::TestWithParam<NumberingRow> {};

TEST_P(UserSystemNumbering, CountsColumnsAndRowsAlongTheUserAxes)
{
    const NumberingRow& row = GetParam();
    auto db = runAsNewUser(std::string("numbering_") + row.name, row.script);
    ASSERT_TRUE(db);
    std::vector<std::pair<Point3d, std::string>> numbers;
    eachOf<host::db::BlockReference>(*db, [&](const host::db::BlockReference& ref) {
        if (ref.blockName() != "Raumnr")
            return;
        for (ObjectId id : ref.attributeIds())
            if (ObjectPtr<host::db::Attribute> a(id); a && a->tag() == "RAUMNR")
                numbers.emplace_back(ref.position(), a->textString());
    });
    ASSERT_EQ(numbers.size(), row.numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        expectAt(numbers[i].first, row.numbers[i].first, "room number");
        EXPECT_EQ(numbers[i].second, row.numbers[i].second) << where(numbers[i].first);
    }
}

INSTANTIATE_TEST_SUITE_P(Numerieren, UserSystemNumbering, testing::ValuesIn(kNumberingRows),
                         [](const testing::TestParamInfo<NumberingRow>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// A filled duct (the fill ANSI31 at 30 degrees set on the settings page) drawn from the user's
// 0,0 to 2000,0: the pattern's angle is taken from the user's X axis, as the duct's outline is.

const std::string kFilledDuct = "TvxMedien\nGewerk\nL\nTvxMedien\nMedium\nOB\n"
                                "#desktop DlgEinstellungen | Fuellschraffur=ANSI31 | Winkel=30\n"
                                "#desktop DlgKanal | bnGerader\n0,0\n2000,0\nEnde\n";

struct FillRow {
    const char* name;
    std::string script;
    double degrees; // the pattern's angle in the world
};

void PrintTo(const FillRow& row, std::ostream* os)
{
    *os << row.name;
}

const FillRow kFillRows[] = {
    {"World", kFilledDuct, 30},
    {"Turned", kTurned90 + kFilledDuct, 120},
};

class UserSystemFill : public testing::TestWithParam<FillRow> {};

TEST_P(UserSystemFill, PatternAngleFromTheUserXAxis)
{
    const FillRow& row = GetParam();
    auto db = runAsNewUser(std::string("fill_") + row.name, row.script);
    ASSERT_TRUE(db);
    int fills = 0;
    eachOf<host::db::Hatch>(*db, [&](const host::db::Hatch& h) {
        ++fills;
        EXPECT_NEAR(h.patternAngle(), row.degrees * std::numbers::pi / 180, 1e-9);
    });
    EXPECT_GT(fills, 0);
}

INSTANTIATE_TEST_SUITE_P(Fuellschraffur, UserSystemFill, testing::ValuesIn(kFillRows),
                         [](const testing::TestParamInfo<FillRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace ucs_drafting_aids
