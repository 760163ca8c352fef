// SchemeConverter on a fresh machine with the calculation modules' stand-in: on the 3D connection
// example with a sanitary net of its ring line and washbasin (calculated with "Berechnen", read
// with what is wrong with it reported, the configuration kept in the drawing), and on a house of
// two cold-water risers over three storeys whose scheme drawing is written beside it. A plan
// drawing gets the 3D-drawing message and no dialog.
#include "tests/e2e/CadhostRun.h"
#include "tests/plantools/converter/ScNetText.h"

#include "platform/basekit/CNode.h"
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
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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
    const fs::path scheme = folder / "Haus Schema.dxf";
    EXPECT_TRUE(result.hasLine("Schema angeordnet: 2 Stränge, 12 Symbole.")) << result.transcript;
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
    // Six washbasins as 2D symbols; the risers of the first run start with "S_12", 25 large,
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
    // The cold-water riser of the first run goes up to the DG branch line; the second run's is
    // tied to it at 2400 (cold water is third in the media), and every washbasin has its stub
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
    EXPECT_EQ(horizontalAt(2400.0), 1);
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
