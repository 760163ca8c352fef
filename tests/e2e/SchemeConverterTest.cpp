// SchemeConverter on a fresh machine with the calculation modules' stand-in: on the 3D connection
// example with a sanitary net of its ring line and washbasin (calculated with "Berechnen", read
// with what is wrong with it reported, the configuration kept in the drawing), and on a house of
// two cold-water risers over three storeys whose scheme drawing is written beside it. A plan
// drawing gets the 3D-drawing message and no dialog.
#include "tests/e2e/CadhostRun.h"
#include "tests/plantools/converter/ScNetText.h"

#include "plantools/SchemeGenerator/CSgXmlExport.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/TreeItems.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace e2e;
namespace fs = std::filesystem;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

const fs::path kExample = fs::path(TVX_SOURCE_DIR) / "examples" / "connect3d.dxf";
const fs::path kNet =
    fs::path(TVX_SOURCE_DIR) / "tests/fixtures/plantools/converter/connect3d-sanitary.tree";

TEST(SchemeConverterTest, TheNetOfTheExampleIsCalculatedAndRead)
{
    TempFolder folder;
    TempFolder home;
    // The example is copied: the scheme drawing is written beside the drawing converted.
    const fs::path in = folder / "connect3d.dxf";
    fs::copy_file(kExample, in);
    const fs::path out = folder / "converted.dxf";
    const std::string script = "RNNETZ\n" + kNet.string() +
                               "\n"
                               "SchemeConverter\n"
                               "#dialog DlgSchemeConverter | @describe= | -\n"
                               "#dialog DlgSchemeConverter | Berechnen\n"
                               "#dialog DlgSchemeConverter | @describe= | -\n"
                               "#dialog DlgSchemeConverter | Erstellen\n";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), script,
                        {"--module", TVX_CALCFAKE, "-i", in.string(), "-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // The dialog as the user sees it, before and after the calculation.
    EXPECT_TRUE(result.hasLine("Dialog \"DlgSchemeConverter\" \"Schemagenerator\""))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Status (static) = Rohrnetz muss berechnet werden."))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Status (static) = Rohrnetz ist berechnet worden."))
        << result.transcript;
    // The net read: the component whose Id names nothing of the drawing and the link to an
    // unknown component reported, the open end of the ring line taken as it is.
    EXPECT_TRUE(result.hasLine("Bauteil 3: Id '99' nennt kein Objekt der Zeichnung."))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("ConnId '77' nennt kein Bauteil des Rohrnetzes."))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Rohrnetz gelesen: 3 Bauteile, 5 Anschlüsse, 1 Anlagen, "
                               "2 Fließwege, 3 Teilstrecken."))
        << result.transcript;
    // The net's first component is no block with connections: the plant gets no graph, the
    // layout places nothing and the scheme drawing beside the example stays empty.
    EXPECT_TRUE(result.hasLine("Schema angeordnet: 0 Stränge, 0 Symbole.")) << result.transcript;
    const fs::path scheme = folder / "connect3d Schema.dxf";
    EXPECT_TRUE(result.hasLine("Schemazeichnung gespeichert: " + scheme.string()))
        << result.transcript;
    EXPECT_EQ(independentCheck(scheme), "");

    // The configuration of the sanitary net is kept in the drawing.
    auto db = readDrawing(out);
    ASSERT_TRUE(db);
    TARVEXVARS store(db.get());
    CString record;
    ASSERT_TRUE(store.get("ScConfig_S", record, 0));
    const std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(record));
    ASSERT_TRUE(tree) << record.GetString();
    EXPECT_EQ(tree->GetName(), "Root");
    EXPECT_EQ(tree->GetIntLeafValue(nullptr, "Version", -1), 0);
    EXPECT_EQ(tree->GetIntLeafValue(nullptr, "NetType", -1), 0);
    EXPECT_EQ(independentCheck(out), "");
}

// A house of two cold-water risers over three storeys as a 3D drawing and its calculated net.
// A water meter in EG feeds a tee; riser 1 rises from it, riser 2 from a second tee 4000 to
// the right. In OG1, OG2 and DG (floors at 2750, 5500 and 8250) each riser has a tee 300 above
// the floor with a branch to a washbasin whose cold-water point is 850 above the floor. Every
// component carries its kind for the calculation module's stand-in ("Kind").
class TwoRiserHouse {
public:
    // Writes the drawing and the net file into the folder; false when a block is missing.
    bool write(const fs::path& drawing, const fs::path& net)
    {
        host::db::Database db;
        const fs::path data = fs::path(TVX_SOURCE_DIR) / "data" / "Data";
        if (BlockDefLoad(&db, CString((data / "Bauteile" / "WT.dxf").string()), "WT").isNull())
            return false;
        defineBlock("Wasserzaehler_3D", db);
        defineBlock("FIT_T", db);
        m_db = &db;

        const std::size_t meter =
            block("Wasserzaehler_3D", "EG", {0, 0, 300}, {{"KW1", {0, 0, 300}}}, 0);
        const std::size_t feed = pipe("EG", {0, 0, 300}, {999.5, 0, 300});
        std::size_t below =
            block("FIT_T", "EG", {1000, 0, 300},
                  {{"P1", {999.5, 0, 300}}, {"P2", {1000, 0, 300.5}}, {"P3", {1000.5, 0, 300}}}, 3);
        m_sections.push_back({meter, feed, below});
        const std::size_t across = pipe("EG", {1000.5, 0, 300}, {4999.5, 0, 300});
        const std::size_t second = block("FIT_T", "EG", {5000, 0, 300},
                                         {{"P1", {4999.5, 0, 300}}, {"P2", {5000, 0, 300.5}}}, 3);
        m_sections.push_back({across, second});
        riser(1000);
        riser(5000);
        m_db = nullptr;
        if (!host::dxf::writeDxfFile(db, drawing))
            return false;
        std::ofstream(net) << sctest::netTreeText(m_parts, m_sections, true);
        return true;
    }

private:
    // A block drawn as a short line, as the scheme leaves tees out and the meter stands in EG.
    static void defineBlock(const char* name, host::db::Database& db)
    {
        auto record = std::make_unique<host::db::BlockTableRecord>(name);
        host::db::ObjectPtr<host::db::SymbolTable> table(db.blockTableId(),
                                                         host::db::OpenMode::ForWrite);
        const auto id = table->add(std::move(record));
        table.close();
        host::db::ObjectPtr<host::db::BlockTableRecord> block(*id, host::db::OpenMode::ForWrite);
        (void)block->appendEntity(
            std::make_unique<host::db::Line>(Point3d(-50, 0, 0), Point3d(50, 0, 0)));
    }
    CString layer(const char* storey)
    {
        frame3d::LayerNameParts parts{storey, "", "S", "", "ZEICHNEN", "TWK"};
        const auto name = tvxFrameworkManager::instance().getLayername(parts, true, m_db);
        EXPECT_TRUE(name) << (name ? "" : name.error().message);
        return name ? *name : CString("0");
    }
    std::size_t block(const char* name, const char* storey, const Point3d& at,
                      const std::vector<std::pair<const char*, Point3d>>& points, int kind)
    {
        auto ref = std::make_unique<host::db::BlockReference>(at, m_db->findBlock(name));
        ref->setDatabaseDefaults(*m_db);
        ref->setLayer(m_db->findLayer(layer(storey).str()));
        sctest::tNetPart part{*m_db->appendToModelSpace(std::move(ref)), {}, kind};
        host::db::ObjectPtr<host::db::BlockReference> open(part.id, host::db::OpenMode::ForWrite);
        for (const auto& [tag, p] : points) {
            (void)open->appendAttribute(std::make_unique<host::db::Attribute>(p, "", tag));
            part.points.push_back(p);
        }
        m_parts.push_back(part);
        return m_parts.size() - 1;
    }
    std::size_t pipe(const char* storey, const Point3d& from, const Point3d& to)
    {
        auto line = std::make_unique<host::db::Line>(from, to);
        line->setDatabaseDefaults(*m_db);
        line->setLayer(m_db->findLayer(layer(storey).str()));
        m_parts.push_back({*m_db->appendToModelSpace(std::move(line)), {from, to}, 0});
        return m_parts.size() - 1;
    }
    // The riser at x from the tee in EG up through OG1 and OG2 to DG, a washbasin on each.
    void riser(double x)
    {
        const char* storeys[] = {"OG1", "OG2", "DG"};
        double bottom = 300.5;
        for (int s = 0; s < 3; ++s) {
            const double floor = 2750.0 * (s + 1);
            const double z = floor + 300;
            const std::size_t up = pipe(storeys[s], {x, 0, bottom}, {x, 0, z - 0.5});
            std::vector<std::pair<const char*, Point3d>> points = {{"P1", {x, 0, z - 0.5}},
                                                                   {"P2", {x + 0.5, 0, z}}};
            if (s < 2)
                points.push_back({"P3", {x, 0, z + 0.5}});
            const std::size_t t = block("FIT_T", storeys[s], {x, 0, z}, points, 3);
            m_sections.push_back({up, t});
            const std::size_t branch = pipe(storeys[s], {x + 0.5, 0, z}, {x + 450, 0, z});
            const std::size_t rise = pipe(storeys[s], {x + 450, 0, z}, {x + 450, 0, floor + 850});
            const std::size_t basin = block("WT", storeys[s], {x + 500, 0, floor + 850},
                                            {{"KWA", {x + 450, 0, floor + 850}}}, 1);
            m_sections.push_back({branch, rise, basin});
            bottom = z + 0.5;
        }
    }

    host::db::Database* m_db = nullptr;
    std::vector<sctest::tNetPart> m_parts;
    std::vector<std::vector<std::size_t>> m_sections;
};

TEST(SchemeConverterTest, TwoRisersOverThreeStoreysGiveTheSchemeDrawingBesideTheHouse)
{
    TempFolder folder;
    TempFolder home;
    const fs::path house = folder / "Haus.dxf";
    const fs::path net = folder / "haus.tree";
    ASSERT_TRUE(TwoRiserHouse().write(house, net));
    // The user marks the drawing as a 3D drawing of the sanitary trade, loads and calculates the
    // net and creates the scheme; then once more, which keeps the first scheme as its backup.
    const std::string convert = "SchemeConverter\n"
                                "#dialog DlgSchemeConverter | Berechnen\n"
                                "#dialog DlgSchemeConverter | Erstellen\n";
    const std::string script = "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 2)\n"
                               "TvxMedien\nGewerk\nS\n"
                               "#save\n"
                               "RNNETZ\n" +
                               net.string() + "\n" + convert + convert;
    const CadhostResult result = runCadhostFresh(folder, home.path(), script,
                                                 {"--module", TVX_CALCFAKE, "-i", house.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // Standard error holds a run's errors: two conversions that went well leave it empty.
    EXPECT_EQ(result.errors, "");
    const fs::path scheme = folder / "Haus Schema.dxf";
    // The plant's run in EG (the meter and both tees) and a run for each riser.
    EXPECT_TRUE(result.hasLine("Schema angeordnet: 3 Stränge, 15 Symbole.")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Schemazeichnung gespeichert: " + scheme.string()))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Die vorhandene Schemazeichnung wurde als \"" +
                               (folder / "Haus Schema.bak").string() + "\" gesichert."))
        << result.transcript;
    ASSERT_TRUE(fs::exists(folder / "Haus Schema.bak"));
    EXPECT_EQ(independentCheck(scheme), "");

    const auto drawing = readDrawing(scheme);
    ASSERT_TRUE(drawing);
    TARVEXVARS store(drawing.get());
    EXPECT_EQ(store.getInt("FR3D_ZEICHNUNGSTYP", 0, -1), 1);
    auto refs = [&](const char* name) {
        std::vector<ObjectId> ids =
            CollectObjectsOfClass("AcDbBlockReference", "*Model_Space", drawing.get());
        FilterBlockRefsByName(ids, name, 1);
        return ids;
    };
    // Six washbasins as 2D symbols; the lanes of the plant's run start with "S_12", 25 large,
    // turned three quarters, at mid-height of EG (1375).
    EXPECT_EQ(refs("S_Waschtisch").size(), 6u);
    const std::vector<ObjectId> starts = refs("S_12");
    ASSERT_EQ(starts.size(), 2u);
    std::vector<double> riserX;
    for (ObjectId id : starts) {
        host::db::ObjectPtr<host::db::BlockReference> start(id);
        EXPECT_DOUBLE_EQ(start->scaleFactors().sx, 25.0);
        EXPECT_DOUBLE_EQ(start->rotation(), 4.71238898038469);
        EXPECT_DOUBLE_EQ(start->position().y, 1375.0);
        riserX.push_back(start->position().x);
    }
    // The cold-water lane of the plant's run goes up to the ties; each riser's is tied to the
    // run before at 2400 (cold water is third in the media), and every washbasin has its stub
    // from its point (850 above its floor) down to the branch line 50 under its tee.
    std::vector<std::pair<Point3d, Point3d>> lines;
    for (ObjectId id : CollectObjectsOfClass("AcDbLine", "*Model_Space", drawing.get()))
        if (host::db::ObjectPtr<host::db::Line> line(id); line)
            lines.emplace_back(line->start(), line->end());
    auto vertical = [&](double x, double from, double to) {
        for (const auto& [a, b] : lines)
            if (std::abs(a.x - x) < 1 && std::abs(b.x - x) < 1 &&
                std::abs(std::min(a.y, b.y) - from) < 1 && std::abs(std::max(a.y, b.y) - to) < 1)
                return true;
        return false;
    };
    auto horizontalAt = [&](double y) {
        int count = 0;
        for (const auto& [a, b] : lines)
            if (std::abs(a.y - y) < 1 && std::abs(b.y - y) < 1 && std::abs(a.x - b.x) > 1)
                ++count;
        return count;
    };
    EXPECT_EQ(horizontalAt(2400.0), 2);
    int stubs = 0;
    for (ObjectId id : refs("S_Waschtisch")) {
        host::db::ObjectPtr<host::db::BlockReference> basin(id);
        const double floor = basin->position().y - 850;
        stubs += vertical(basin->position().x - 50, floor + 250, floor + 850) ? 1 : 0;
    }
    EXPECT_EQ(stubs, 6);

    // The 3D drawing keeps its entities and stays a 3D drawing.
    const auto original = readDrawing(house);
    ASSERT_TRUE(original);
    EXPECT_EQ(TARVEXVARS(original.get()).getInt("FR3D_ZEICHNUNGSTYP", 0, -1), 2);
    EXPECT_EQ(CollectObjectsOfClass("AcDbBlockReference", "*Model_Space", original.get()).size(),
              15u);

    checkDrawingAndPicture(scheme, "scheme-two-risers.png");
}

// The heating plan of the example (basement pump, two risers, a radiator on each riser in EG
// and OG1, pipes and fittings drawn by the user's commands), saved and converted through the
// dialog with the calculation modules' stand-in the suite ships.
const fs::path kHeatingPlan = fs::path(TVX_SOURCE_DIR) / "examples" / "heating-scheme.scr";

// The plan alone: the example up to where it saves and converts.
std::string heatingPlanOnly()
{
    const std::string script = readText(kHeatingPlan);
    return script.substr(0, script.find("\n#save\n") + 1);
}

// The model space of a drawing by kind.
struct SchemeContents {
    std::vector<std::pair<Point3d, Point3d>> lines;
    struct Insert {
        std::string name;
        std::string layer;
        Point3d at;
        host::geom::Extents3d extents;
        std::vector<Point3d> points;
    };
    std::vector<Insert> inserts;

    std::vector<const Insert*> named(const std::string& prefix) const
    {
        std::vector<const Insert*> out;
        for (const Insert& insert : inserts)
            if (insert.name.rfind(prefix, 0) == 0)
                out.push_back(&insert);
        return out;
    }
    // Whether the vertical lines at x, joined where they meet (a fitting's cut of 0.1 between
    // them counts as met), reach from `from` to `to`.
    bool verticalReaches(double x, double from, double to) const
    {
        std::vector<std::pair<double, double>> spans;
        for (const auto& [a, b] : lines)
            if (std::abs(a.x - x) < 0.5 && std::abs(b.x - x) < 0.5)
                spans.emplace_back(std::min(a.y, b.y), std::max(a.y, b.y));
        std::sort(spans.begin(), spans.end());
        double reached = from;
        for (const auto& [low, high] : spans)
            if (low <= reached + 0.5)
                reached = std::max(reached, high);
        return reached >= to - 0.5;
    }
    // The line ends within the distance of the point.
    int endsAt(const Point3d& p, double within) const
    {
        int count = 0;
        for (const auto& [a, b] : lines)
            count += (a.distanceTo(p) < within ? 1 : 0) + (b.distanceTo(p) < within ? 1 : 0);
        return count;
    }
};

SchemeContents schemeContents(host::db::Database& db)
{
    SchemeContents out;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        if (host::db::ObjectPtr<host::db::Line> line(id); line) {
            out.lines.emplace_back(line->start(), line->end());
            continue;
        }
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref)
            continue;
        SchemeContents::Insert insert{ref->blockName(), ref->layer(), ref->position(), {}, {}};
        if (auto extents = ref->getGeomExtents())
            insert.extents = *extents;
        for (ObjectId a : ref->attributeIds())
            if (host::db::ObjectPtr<host::db::Attribute> attribute(a); attribute)
                insert.points.push_back(attribute->position());
        out.inserts.push_back(insert);
    }
    return out;
}

// The storey section of a scheme drawing: the level lines across it (from its left side), the
// floor build-up lines (from the insets), the vertical lines, and each text's heights.
struct StoreySection {
    std::set<double> across;
    std::set<double> buildUp;
    std::vector<std::pair<double, double>> sides; // sorted (low, high)
    std::map<std::string, std::vector<double>> texts;
    double left = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
};

StoreySection storeySection(host::db::Database& db)
{
    StoreySection out;
    std::vector<std::pair<double, double>> horizontal; // (left end, y)
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        if (!entity || entity->layer().find("GSCHNITT") == std::string::npos)
            continue;
        entity.close();
        if (host::db::ObjectPtr<host::db::Line> line(id); line) {
            const Point3d a = line->start(), b = line->end();
            if (std::abs(a.x - b.x) < 1e-9) {
                out.sides.emplace_back(std::min(a.y, b.y), std::max(a.y, b.y));
                continue;
            }
            out.left = std::min(out.left, std::min(a.x, b.x));
            out.right = std::max(out.right, std::max(a.x, b.x));
            horizontal.emplace_back(std::min(a.x, b.x), a.y);
        } else if (host::db::ObjectPtr<host::db::Text> text(id); text) {
            out.texts[text->textString()].push_back(text->alignmentPoint().y);
            // Upright, 2.5 x the scale 50 high, in the section's colour 7.
            EXPECT_DOUBLE_EQ(text->height(), 125.0);
            EXPECT_NEAR(text->rotation(), M_PI / 2, 1e-12);
            EXPECT_EQ(text->colorIndex(), 7);
        }
    }
    // Lines from the section's left side are level lines, those from the inset the build-up.
    for (const auto& [from, y] : horizontal)
        (from == out.left ? out.across : out.buildUp).insert(y);
    std::sort(out.sides.begin(), out.sides.end());
    return out;
}

TEST(SchemeConverterTest, AHeatingPlanDrawnByHandBecomesItsRiserScheme)
{
    TempFolder folder;
    TempFolder home;
    const fs::path plan = folder / "haus.dxf";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), readText(kHeatingPlan), {"-o", plan.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // The stand-in reads the drawn net: one plant from the pump to four radiators.
    EXPECT_TRUE(result.hasLine("6 T-Stücke werden eingesetzt")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Rohrnetz Heizung berechnet: 1 Anlagen, 4 Verbraucher, "
                               "7 Teilstrecken"))
        << result.transcript;
    EXPECT_FALSE(result.hasLine("CalcNet Failed.")) << result.transcript;
    // The plant's run in KG and a run for each riser; eight symbols: the pump, the tee where
    // the first riser leaves the main, the two tees of EG and the four radiators.
    EXPECT_TRUE(result.hasLine("Schema angeordnet: 3 Stränge, 8 Symbole.")) << result.transcript;
    const fs::path scheme = folder / "haus Schema.dxf";
    ASSERT_TRUE(result.hasLine("Schemazeichnung gespeichert: " + scheme.string()))
        << result.transcript;
    checkDrawingAndPicture(scheme, "heating-scheme.png");

    const auto drawing = readDrawing(scheme);
    ASSERT_TRUE(drawing);
    EXPECT_EQ(TARVEXVARS(drawing.get()).getInt("FR3D_ZEICHNUNGSTYP", 0, -1), 1);
    const SchemeContents contents = schemeContents(*drawing);

    // The four radiators in front view, each at the height of its 3D radiator: two in EG
    // (0 to 2750), two in OG1 (2750 to 5500), each with its flow and return point.
    const auto radiators = contents.named("V_HK_");
    ASSERT_EQ(radiators.size(), 4u);
    int inEG = 0;
    int inOG1 = 0;
    for (const auto* radiator : radiators) {
        inEG += radiator->at.y >= 0 && radiator->at.y < 2750 ? 1 : 0;
        inOG1 += radiator->at.y >= 2750 && radiator->at.y < 5500 ? 1 : 0;
        EXPECT_EQ(radiator->layer.substr(0, radiator->at.y < 2750 ? 3 : 4),
                  radiator->at.y < 2750 ? "EG_" : "OG1_");
        ASSERT_EQ(radiator->points.size(), 2u);
        // Connected: a stub leaves each of its points.
        for (const Point3d& p : radiator->points)
            EXPECT_EQ(contents.endsAt(p, 0.5), 1) << p.x << "," << p.y;
    }
    EXPECT_EQ(inEG, 2);
    EXPECT_EQ(inOG1, 2);

    // The start symbol in KG at mid-height (-1375), the flow and return lanes from there; each
    // riser's lanes reach from the ties under the basement ceiling (-250 flow, -300 return) to
    // the branch lines of OG1, 30 and 70 under its finished floor (2850).
    const auto starts = contents.named("H_12");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_DOUBLE_EQ(starts[0]->at.y, -1375.0);
    const double flowLane = starts[0]->at.x;
    // The pump stands in the flow lane at its own height (2250 above the basement's floor at
    // -2750): turned along the lane, its points 37.5 below and above, the way on to the risers
    // upwards; the lane runs into its lower point and on from its upper one.
    const auto pumps = contents.named("Pumpe");
    ASSERT_EQ(pumps.size(), 1u);
    ASSERT_EQ(pumps[0]->points.size(), 2u);
    const auto [pumpLow, pumpHigh] =
        std::minmax(pumps[0]->points[0], pumps[0]->points[1],
                    [](const Point3d& a, const Point3d& b) { return a.y < b.y; });
    EXPECT_TRUE(pumpLow.isEqualTo({flowLane, -537.5, 0})) << pumpLow.x << "," << pumpLow.y;
    EXPECT_TRUE(pumpHigh.isEqualTo({flowLane, -462.5, 0})) << pumpHigh.x << "," << pumpHigh.y;
    EXPECT_TRUE(contents.verticalReaches(flowLane, -1375, -537.5));
    EXPECT_TRUE(contents.verticalReaches(flowLane, -462.5, -250));
    EXPECT_FALSE(contents.verticalReaches(flowLane, -1375, -250)) << "a line through the pump";
    EXPECT_TRUE(contents.verticalReaches(flowLane + 120, -1375, -300));
    std::vector<double> risers;
    for (const auto& [a, b] : contents.lines)
        if (std::abs(a.y - b.y) < 1e-6 && std::abs(a.y + 250) < 0.5)
            for (const double x : {a.x, b.x})
                if (std::abs(x - flowLane) > 1)
                    risers.push_back(std::round(x));
    std::sort(risers.begin(), risers.end());
    risers.erase(std::unique(risers.begin(), risers.end()), risers.end());
    ASSERT_EQ(risers.size(), 2u);
    for (const double x : risers) {
        EXPECT_TRUE(contents.verticalReaches(x, -250, 2820)) << x;
        EXPECT_TRUE(contents.verticalReaches(x + 120, -300, 2780)) << x;
    }

    // The storey section of the storeys the scheme reaches, no storey of the new drawing being
    // ticked for it: basement (-2750), ground floor (0) and upper storey (2750), each 2750 high
    // with a slab of 200 and a floor build-up of 100 (text height 2.5 x 50 = 125). Across the
    // sheet a line at each clear height and top; inside the insets the floor build-up; the outer
    // sides from the basement's floor to the upper storey's top; each name and clear height
    // (2.55 m) upright at the middle of the clear height, 125 high, in the section's colour 7.
    {
        const StoreySection section = storeySection(*drawing);
        EXPECT_EQ(section.across, (std::set<double>{-200, 0, 2550, 2750, 5300, 5500}));
        EXPECT_EQ(section.buildUp, (std::set<double>{-2650, 100, 2850}));
        // The outer sides, and the insets' verticals of each storey's clear height.
        const auto& sides = section.sides;
        EXPECT_EQ(std::count(sides.begin(), sides.end(), std::pair<double, double>{-2750, 5500}),
                  2);
        for (const auto& band : {std::pair<double, double>{-2750, -200}, {0, 2550}, {2750, 5300}})
            EXPECT_EQ(std::count(sides.begin(), sides.end(), band), 2) << band.first;
        auto texts = section.texts;
        EXPECT_EQ(texts["Kellergeschoss"], (std::vector<double>{-1475}));
        EXPECT_EQ(texts["Erdgeschoss"], (std::vector<double>{1275}));
        EXPECT_EQ(texts["1. Obergeschoss"], (std::vector<double>{4025}));
        EXPECT_EQ(texts["2.55 m"], (std::vector<double>{-1475, 1275, 4025}));
        EXPECT_EQ(texts.size(), 4u) << "no storey the scheme does not reach";
        // The section spans the sheet: the symbols' extents and a margin either side.
        EXPECT_LT(section.left, flowLane);
        EXPECT_GT(section.right, flowLane);
    }

    // The fittings the joints are cut back for: tees where the branch lines and ties leave the
    // lanes, bends where they turn into the stubs; the lines end at each fitting's points.
    const auto tees = contents.named("FIT_T");
    const auto bends = contents.named("FIT_R");
    EXPECT_GE(tees.size(), 6u);
    EXPECT_GE(bends.size(), 4u);
    for (const auto& fittings : {tees, bends})
        for (const auto* fitting : fittings) {
            ASSERT_FALSE(fitting->points.empty()) << fitting->name;
            for (const Point3d& p : fitting->points)
                EXPECT_EQ(contents.endsAt(p, 0.01), 1) << fitting->name << " " << p.x << "," << p.y;
        }

    // No symbol overlaps another: radiators, pump and start symbol measured with their bodies.
    std::vector<const SchemeContents::Insert*> symbols;
    for (const auto& insert : contents.inserts)
        if (insert.name.rfind("FIT_", 0) != 0) {
            ASSERT_FALSE(insert.extents.isEmpty()) << insert.name;
            symbols.push_back(&insert);
        }
    EXPECT_EQ(symbols.size(), 6u);
    for (std::size_t i = 0; i < symbols.size(); ++i)
        for (std::size_t j = i + 1; j < symbols.size(); ++j) {
            const auto& a = symbols[i]->extents;
            const auto& b = symbols[j]->extents;
            const bool apart = a.maxPoint().x < b.minPoint().x || b.maxPoint().x < a.minPoint().x ||
                               a.maxPoint().y < b.minPoint().y || b.maxPoint().y < a.minPoint().y;
            EXPECT_TRUE(apart) << symbols[i]->name << " at " << symbols[i]->at.x << ","
                               << symbols[i]->at.y << " overlaps " << symbols[j]->name << " at "
                               << symbols[j]->at.x << "," << symbols[j]->at.y;
        }

    // The XML export of the scheme for the scheme tools: an XML reader finds every line and
    // every block reference of the drawing in it.
    CSgXmlExport exporter(drawing.get());
    const fs::path data = fs::path(TVX_CADHOST).parent_path() / "Data";
    exporter.setStandardDataFolder(CString(data.string()));
    exporter.setDataFolder(CString(data.string()));
    exporter.setProgramFolder(CString(fs::path(TVX_CADHOST).parent_path().string()));
    exporter.addFolder(CString((data / "Symbol Toolbars" / "Heizung" / "Symbols").string()));
    exporter.addFolder(CString((data / "Fittings").string()));
    const std::unique_ptr<basekit::CNode> tree = exporter.createDatabaseNode("H");
    ASSERT_TRUE(tree);
    CString xml;
    ASSERT_TRUE(TreeItems::WriteToXml(tree.get(), xml));
    const fs::path file = folder / "schema.xml";
    std::ofstream(file) << xml.str();
    const tvxtest::PythonRun parsed =
        tvxtest::runPythonSnippet("import sys, xml.etree.ElementTree as E\n"
                                  "r = E.parse(sys.argv[1]).getroot()\n"
                                  "names = [n.get('name') for n in r.iter('node')]\n"
                                  "print(names.count('LINE'), names.count('INSERT'))\n",
                                  {file.string()});
    ASSERT_EQ(parsed.exitCode, 0) << parsed.output;
    EXPECT_EQ(parsed.output, std::to_string(contents.lines.size()) + " " +
                                 std::to_string(contents.inserts.size()) + "\n");
}

// A new user adds a storey "Dach" at 11000 with `TvxGeschosse Neu`, draws cold water with a valve
// and a washbasin on the ground floor and converts it: the new storey is not ticked for the
// storey section, so the section frames the storeys the scheme is drawn in, not the empty roof.
TEST(SchemeConverterTest, ANewStoreyLeavesTheSectionToTheStoreysTheSchemeIsDrawnIn)
{
    TempFolder folder;
    TempFolder home;
    const fs::path plan = folder / "haus.dxf";
    const std::string script = "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 2)\n"
                               "TvxMedien\nGewerk\nS\nTvxMedien\nMedium\nTWK\n"
                               "TvxGeschosse\nNeu\nDach\n11000\n\n"
                               "#desktop show DlgGeschossSchnitt\n"
                               "TvxGeschosse\nAktuell\nEG\n"
                               "LEITUNG\n0,0,500\n3000,0,500\n\n"
                               "#desktop DlgSymbols | Symbol=Absperrventil | Einfügen\n"
                               "1000,0,500\n0\n#esc\n"
                               "#desktop DlgSymbols | Symbol=Waschtisch | Einfügen\n"
                               "3000,0,500\n0\n#esc\n"
                               "#save\n"
                               "SchemeConverter\n"
                               "#dialog DlgSchemeConverter | Berechnen\n"
                               "#dialog DlgSchemeConverter | Erstellen\n";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), script, {"-o", plan.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(
        result.hasLine("Geschoss \"Dach\" (Kürzel DAC) angelegt: Kote 11000, Höhe 2750 mm."))
        << result.transcript;
    // The section's page: no storey ticked, the new one neither.
    EXPECT_TRUE(result.hasLine("0 | Dachgeschoss\n0 | Dach\n")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Rohrnetz Trinkwasser berechnet: 1 Anlagen, 1 Verbraucher"))
        << result.transcript;
    const fs::path scheme = folder / "haus Schema.dxf";
    ASSERT_TRUE(result.hasLine("Schemazeichnung gespeichert: " + scheme.string()))
        << result.transcript;
    EXPECT_EQ(independentCheck(plan), "");
    checkDrawingAndPicture(scheme, "scheme-new-storey.png");

    const auto drawing = readDrawing(scheme);
    ASSERT_TRUE(drawing);
    const SchemeContents contents = schemeContents(*drawing);
    // The washbasin and the valve stand on the ground floor; the start symbols of the lanes hang
    // below it, in the basement's band (-2750 to 0): the scheme is drawn in KG and EG.
    ASSERT_EQ(contents.named("Waschtisch").size(), 1u);
    ASSERT_EQ(contents.named("Absperrventil").size(), 1u);
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const auto& insert : contents.inserts) {
        low = std::min(low, insert.at.y);
        high = std::max(high, insert.at.y);
    }
    EXPECT_GT(low, -2750.0);
    EXPECT_LT(low, 0.0);
    EXPECT_GT(high, 0.0);
    EXPECT_LT(high, 2750.0);

    // By hand, from the template's storeys (KG at -2750 and EG at 0, each 2750 high with a slab
    // of 200 and a floor build-up of 100): level lines at the clear heights -200 and 2550 and the
    // tops 0 and 2750, the build-up at -2650 and 100, the outer sides from -2750 to 2750, the
    // names and clear heights at the middles -1475 and 1275. Nothing of "Dach" at 11000.
    const StoreySection section = storeySection(*drawing);
    EXPECT_EQ(section.across, (std::set<double>{-200, 0, 2550, 2750}));
    EXPECT_EQ(section.buildUp, (std::set<double>{-2650, 100}));
    const auto& sides = section.sides;
    EXPECT_EQ(std::count(sides.begin(), sides.end(), std::pair<double, double>{-2750, 2750}), 2);
    for (const auto& band : {std::pair<double, double>{-2750, -200}, {0, 2550}})
        EXPECT_EQ(std::count(sides.begin(), sides.end(), band), 2) << band.first;
    auto texts = section.texts;
    EXPECT_EQ(texts["Kellergeschoss"], (std::vector<double>{-1475}));
    EXPECT_EQ(texts["Erdgeschoss"], (std::vector<double>{1275}));
    EXPECT_EQ(texts["2.55 m"], (std::vector<double>{-1475, 1275}));
    EXPECT_EQ(texts.count("Dach"), 0u);
    EXPECT_EQ(texts.size(), 3u);
}

// A house of three storeys (basement at -2600, ground floor at 0, upper storey at 2900) whose
// radiators in the basement and on the upper storey are joined by the rigid connection, with
// connector boxes between the pipes and the radiators, drawn and converted by a new user.
TEST(SchemeConverterTest, RadiatorsJoinedRigidlyOnEveryStoreyBecomeTheSchemesConsumers)
{
    TempFolder folder;
    TempFolder home;
    const fs::path plan = folder / "haus.dxf";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), readText(scriptPath("heating_three_storeys.scr")),
                        {"-o", plan.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // The three radiators are the consumers, not the boxes in front of them; nothing is left out.
    EXPECT_TRUE(result.hasLine("Rohrnetz Heizung berechnet: 1 Anlagen, 3 Verbraucher,"))
        << result.transcript;
    EXPECT_FALSE(result.hasLine("fehlt")) << result.transcript;
    const fs::path scheme = folder / "haus Schema.dxf";
    ASSERT_TRUE(result.hasLine("Schemazeichnung gespeichert: " + scheme.string()))
        << result.transcript;
    checkDrawingAndPicture(scheme, "scheme-three-storeys.png");

    // The label of the upper storey's first radiator stands at the radiator's height, not at 0.
    const auto drawing = readDrawing(plan);
    ASSERT_TRUE(drawing);
    std::vector<ObjectId> labels =
        CollectObjectsOfClass("AcDbBlockReference", "*Model_Space", drawing.get());
    FilterBlockRefsByName(labels, "Heizung_Heizkoerper3", 1);
    ASSERT_EQ(labels.size(), 1u);
    host::db::ObjectPtr<host::db::BlockReference> label(labels.front());
    EXPECT_TRUE(label->position().isEqualTo({1500, 2200, 2900 + 200})) << label->position().z;

    const auto side = readDrawing(scheme);
    ASSERT_TRUE(side);
    const SchemeContents contents = schemeContents(*side);
    // Each radiator in front view in the band of its storey, a stub from each of its points to
    // a branch line: the basement's from -2600 to 0, the upper storey's from 2900 to 5800.
    const auto radiators = contents.named("V_HK_");
    ASSERT_EQ(radiators.size(), 3u);
    EXPECT_TRUE(contents.named("Dose").empty());
    int inKG = 0;
    int inOG = 0;
    for (const auto* radiator : radiators) {
        inKG += radiator->at.y >= -2600 && radiator->at.y + 600 <= 0 ? 1 : 0;
        inOG += radiator->at.y >= 2900 && radiator->at.y + 600 <= 5800 ? 1 : 0;
        ASSERT_EQ(radiator->points.size(), 2u) << radiator->at.y;
        for (const Point3d& p : radiator->points) {
            EXPECT_EQ(contents.endsAt(p, 0.5), 1) << p.x << "," << p.y;
            // The stub ends on a branch line that leads to the lanes.
            for (const auto& [a, b] : contents.lines) {
                if (a.isEqualTo(p, host::geom::Tol(0.5, 1e-6)) && std::abs(a.x - b.x) < 1e-6) {
                    EXPECT_GE(contents.endsAt(b, 0.5), 2) << p.x << "," << p.y;
                }
            }
        }
    }
    EXPECT_EQ(inKG, 1);
    EXPECT_EQ(inOG, 2);

    // The storey section's bands at the storeys' elevations: each storey's name in the middle of
    // its clear height (the slab of 200 above it).
    std::map<std::string, double> named;
    for (ObjectId id : CollectObjectsOfClass("AcDbText", "*Model_Space", side.get()))
        if (host::db::ObjectPtr<host::db::Text> text(id); text)
            named[text->textString()] = text->alignmentPoint().y;
    EXPECT_DOUBLE_EQ(named["Kellergeschoss"], -2600 + 2400 / 2.0);
    EXPECT_DOUBLE_EQ(named["Erdgeschoss"], 2700 / 2.0);
    EXPECT_DOUBLE_EQ(named["Obergeschoss"], 2900 + 2700 / 2.0);

    // The pump in the flow lane, between the start symbol (whose top is the lane's lower end at
    // -1300, mid-height of the basement) and the basement's branch line at the main's height
    // (-350), which its own height meets: in the middle, -825, its points 37.5 below and above.
    const auto starts = contents.named("H_12");
    ASSERT_EQ(starts.size(), 1u);
    const double flowLane = starts[0]->at.x;
    EXPECT_DOUBLE_EQ(starts[0]->at.y, -1300.0);
    const auto pumps = contents.named("Pumpe");
    ASSERT_EQ(pumps.size(), 1u);
    ASSERT_EQ(pumps[0]->points.size(), 2u);
    const auto [low, high] =
        std::minmax(pumps[0]->points[0], pumps[0]->points[1],
                    [](const Point3d& a, const Point3d& b) { return a.y < b.y; });
    EXPECT_TRUE(low.isEqualTo({flowLane, -862.5, 0})) << low.x << "," << low.y;
    EXPECT_TRUE(high.isEqualTo({flowLane, -787.5, 0})) << high.x << "," << high.y;
    EXPECT_TRUE(contents.verticalReaches(flowLane, -1300, -862.5));
    EXPECT_TRUE(contents.verticalReaches(flowLane, -787.5, -350));
    EXPECT_FALSE(contents.verticalReaches(flowLane, -1300, -350)) << "a line through the pump";
}

// A heating plan of 100,000 flow pipes in the basement, written as a drawing file: all starting
// at the pump's outlet with a radiator at every thousandth's end (`star`), or end to end from the
// pump to one radiator.
bool writeLargeNet(const fs::path& drawing, bool star)
{
    host::db::Database db;
    const auto layerName = tvxFrameworkManager::instance().getLayername(
        {"KG", "1", "H", "GR", "ZEICHNEN", "VL"}, true, &db);
    if (!layerName)
        return false;
    const ObjectId layer = db.findLayer(layerName->str());
    const auto add = [&](std::unique_ptr<host::db::Entity> entity) {
        entity->setDatabaseDefaults(db);
        entity->setLayer(layer);
        return *db.appendToModelSpace(std::move(entity));
    };
    const auto block = [&](const char* name, const Point3d& at,
                           std::vector<std::pair<const char*, Point3d>> points) {
        ObjectId definition = db.findBlock(name);
        if (definition.isNull()) {
            host::db::ObjectPtr<host::db::SymbolTable> table(db.blockTableId(),
                                                             host::db::OpenMode::ForWrite);
            definition = *table->add(std::make_unique<host::db::BlockTableRecord>(name));
        }
        host::db::ObjectPtr<host::db::BlockReference> ref(
            add(std::make_unique<host::db::BlockReference>(at, definition)),
            host::db::OpenMode::ForWrite);
        for (const auto& [tag, p] : points)
            (void)ref->appendAttribute(std::make_unique<host::db::Attribute>(p, "", tag));
    };
    block("Pumpe", {-50, 0, -2000}, {{"P1", {-100, 0, -2000}}, {"P2", {0, 0, -2000}}});
    constexpr int kPipes = 100000;
    for (int i = 0; i < kPipes; ++i) {
        const double angle = 2 * 3.141592653589793 * i / kPipes;
        const Point3d from = star ? Point3d(0, 0, -2000) : Point3d(100.0 * i, 0, -2000);
        const Point3d to = star ? Point3d(50000 * std::cos(angle), 50000 * std::sin(angle), -2000)
                                : Point3d(100.0 * (i + 1), 0, -2000);
        add(std::make_unique<host::db::Line>(from, to));
        if (star ? i % 1000 == 0 : i == kPipes - 1)
            block("HK_0500_1000_100_HGU", to, {{"VLA", to}});
    }
    return static_cast<bool>(host::dxf::writeDxfFile(db, drawing));
}

// The calculation stand-in reads nets of 100,000 pipes in seconds however their ends lie: all at
// one point, or end to end. Time and peak memory of each run are printed for the record.
TEST(SchemeConverterTest, NetsOfAHundredThousandPipesAreReadInSeconds)
{
    struct Case {
        const char* what;
        bool star;
        const char* result;
    };
    for (const Case& c :
         {Case{"100,000 pipes sharing one point", true,
               "Rohrnetz Heizung berechnet: 1 Anlagen, 100 Verbraucher, 101 Teilstrecken, 100000 "
               "Leitungen, 101 Blöcke."},
          Case{"a chain of 100,000 pipes", false,
               "Rohrnetz Heizung berechnet: 1 Anlagen, 1 Verbraucher, 1 Teilstrecken, 100000 "
               "Leitungen, 2 Blöcke."}}) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        TempFolder home;
        const fs::path plan = folder / "netz.dxf";
        ASSERT_TRUE(writeLargeNet(plan, c.star));
        // The user makes the drawing a 3D drawing of the heating trade and calculates its net.
        const CadhostResult result = runCadhostFresh(
            folder, home.path(),
            "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 2)\nTvxMedien\nGewerk\nH\nSchemeConverter\n"
            "#dialog DlgSchemeConverter | Berechnen\n#dialog DlgSchemeConverter | Schliessen\n",
            {"-i", plan.string()});
        std::printf("%s, read through \"Berechnen\": %.1f s, %ld MB peak\n", c.what, result.seconds,
                    result.peakKilobytes / 1024);
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_TRUE(result.hasLine(c.result)) << result.transcript.substr(0, 4000);
        EXPECT_FALSE(result.hasLine("CalcNet Failed."));
    }
}

TEST(SchemeConverterTest, WithoutTheCalculationModuleTheDialogSaysWhyAndChangesNothing)
{
    // The suite without its calculation modules: a copy of the stage without the stand-in.
    TempFolder folder;
    TempFolder home;
    const fs::path stage = folder / "stage";
    fs::copy(fs::path(TVX_CADHOST).parent_path(), stage, fs::copy_options::recursive);
    fs::remove_all(stage / "pipenet Arx");
    const fs::path plan = folder / "haus.dxf";
    const fs::path after = folder / "nachher.dxf";
    const std::string script = heatingPlanOnly() + "#save " + plan.string() +
                               "\n"
                               "SchemeConverter\n"
                               "#dialog DlgSchemeConverter | Berechnen\n#msgbox OK\n"
                               "#dialog DlgSchemeConverter | Erstellen\n#msgbox OK\n"
                               "#dialog DlgSchemeConverter | Schliessen\n";
    const CadhostResult result = runCadhostFreshAt(stage / fs::path(TVX_CADHOST).filename(), folder,
                                                   home.path(), script, {"-o", after.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Für das Rohrnetz Heizung ist kein Berechnungsmodul geladen: das "
                               "Rohrnetz kann nicht berechnet werden."))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Für das Rohrnetz Heizung ist kein Berechnungsmodul geladen: ohne "
                               "berechnetes Rohrnetz entsteht kein Schema."))
        << result.transcript;
    EXPECT_FALSE(result.hasLine("Schemazeichnung gespeichert")) << result.transcript;
    EXPECT_FALSE(fs::exists(folder / "haus Schema.dxf"));
    // The drawing as it was before the dialog: the same entities, and no configuration stored.
    const auto before = readDrawing(plan);
    const auto now = readDrawing(after);
    ASSERT_TRUE(before && now);
    const auto handles = [](host::db::Database& db) {
        std::vector<std::string> out;
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
        for (ObjectId id : space->entityIds())
            out.push_back(id.handle().toString());
        return out;
    };
    EXPECT_EQ(handles(*now), handles(*before));
    CString stored;
    EXPECT_FALSE(TARVEXVARS(now.get()).get("ScConfig_H", stored, 0)) << stored.GetString();
}

TEST(SchemeConverterTest, APlanDrawingGetsTheMessageAndNoDialog)
{
    TempFolder folder;
    TempFolder home;
    const CadhostResult result = runCadhostFresh(
        folder, home.path(), "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 0)\nSchemeConverter\n#msgbox OK\n",
        {"--module", TVX_CALCFAKE, "-i", kExample.string(), "-o", (folder / "plan.dxf").string()});
    EXPECT_TRUE(result.hasLine("Der Schemakonverter funktioniert nur in 3D-Zeichnungen."))
        << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("DlgSchemeConverter")) << result.transcript;
}

} // namespace
