// The converter's scheme drawing on a net of two risers read from the calculation module: the
// copy beside the drawing and its backup, the start symbols, the ties between the runs, the
// sheet's margin and the connector boxes, for the sanitary and the gas net at two drawing units.
#include "plantools/converter/CScConverter.h"

#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/converter/CScConfig.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/plantools/converter/ConverterFixture.h"
#include "tests/plantools/converter/ScNetText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::geom::Point3d;

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ScSchemeDrawingTest : public ConverterFixture {
protected:
    void SetUp() override
    {
        ConverterFixture::SetUp();
        fs::create_directories(dataFolder());
        m_drawing = dataFolder() / "Haus.dxf";
        m_parts.clear();
    }

    std::size_t block(const char* name, const char* storey, const Point3d& at,
                      const std::vector<std::pair<const char*, Point3d>>& points, int kind)
    {
        auto ref = std::make_unique<host::db::BlockReference>(at, db().findBlock(name));
        const ObjectId id = add(std::move(ref), storeyLayer(storey).str());
        host::db::ObjectPtr<host::db::BlockReference> open(id, host::db::OpenMode::ForWrite);
        sctest::tNetPart part{id, {}, kind};
        for (const auto& [tag, p] : points) {
            (void)open->appendAttribute(std::make_unique<host::db::Attribute>(p, "", tag));
            part.points.push_back(p);
        }
        m_parts.push_back(part);
        return m_parts.size() - 1;
    }
    std::size_t pipe(const Point3d& from, const Point3d& to)
    {
        m_parts.push_back({add(std::make_unique<host::db::Line>(from, to)), {from, to}, 0});
        return m_parts.size() - 1;
    }
    Point3d at(double x, double z) const { return Point3d(x * m_unit, 0, z * m_unit); }

    // The 3D net: a meter in EG feeds a tee; one riser goes up from it to a tee in OG1 with a
    // washbasin, another from a second tee in EG to a tee in OG1 with a washbasin; the
    // washbasins' points ask for connector boxes. Its tree text for the module.
    CString buildNet(const char* tag)
    {
        const std::string boxed = std::string(tag).substr(0, 2) + "A";
        defineBlock("ZAEHLER", {});
        defineBlock("FIT_T", {});
        std::vector<std::unique_ptr<host::db::Entity>> basin;
        basin.push_back(std::make_unique<host::db::Line>(Point3d(-100, 0, 0), Point3d(100, 0, 0)));
        basin.push_back(
            std::make_unique<host::db::AttributeDefinition>(Point3d(-50, 0, 0), "", boxed, ""));
        defineBlock("BECKEN", std::move(basin));

        const std::size_t meter = block("ZAEHLER", "EG", at(0, 0), {{tag, at(0, 0)}}, 0);
        const std::size_t p0 = pipe(at(0, 0), at(1000, 0));
        const std::size_t t0 =
            block("FIT_T", "EG", at(1000, 0),
                  {{"P1", at(1000, 0)}, {"P2", at(1000, 0.5)}, {"P3", at(1000.5, 0)}}, 3);
        const std::size_t riser1 = pipe(at(1000, 0.5), at(1000, 3000));
        const std::size_t t1 =
            block("FIT_T", "OG1", at(1000, 3000),
                  {{"P1", at(1000, 3000)}, {"P2", at(1000.5, 3000)}, {"P3", at(1000, 3000.5)}}, 3);
        const std::size_t branch1 = pipe(at(1000.5, 3000), at(1450, 3000));
        const std::size_t basin1 =
            block("BECKEN", "OG1", at(1500, 3850), {{boxed.c_str(), at(1450, 3000)}}, 1);
        const std::size_t across = pipe(at(1000.5, 0), at(5000, 0));
        const std::size_t t3 =
            block("FIT_T", "EG", at(5000, 0), {{"P1", at(5000, 0)}, {"P2", at(5000, 0.5)}}, 3);
        const std::size_t riser2 = pipe(at(5000, 0.5), at(5000, 3000));
        const std::size_t t4 = block("FIT_T", "OG1", at(5000, 3000),
                                     {{"P1", at(5000, 3000)}, {"P2", at(5000.5, 3000)}}, 3);
        const std::size_t branch2 = pipe(at(5000.5, 3000), at(5450, 3000));
        const std::size_t basin2 =
            block("BECKEN", "OG1", at(5500, 3850), {{boxed.c_str(), at(5450, 3000)}}, 1);
        const std::vector<std::vector<std::size_t>> sections = {
            {meter, p0, t0}, {riser1, t1}, {branch1, basin1},
            {across, t3},    {riser2, t4}, {branch2, basin2}};

        for (std::size_t i = 0; i < m_parts.size(); ++i)
            if (m_parts[i].kind != 0)
                m_module.kinds[0x100 + i] = m_parts[i].kind;
        return CString(sctest::netTreeText(m_parts, sections, false).c_str());
    }

    // The converter's run up to the saved scheme drawing, on the drawing saved in its file.
    CScConverter& convert(int netType, const char* tag)
    {
        m_store->make_set("ZEICHNUNGSEINHEIT", m_unit, 0);
        for (tvxGeschossRecord record : tvxGeschossManager::instance().getAll()) {
            record.elevation = record.number * 3000.0;
            record.height = 3000.0;
            record.floorBuildUp = 100.0;
            record.slabThickness = 200.0;
            record.inUse = true;
            EXPECT_TRUE(tvxGeschossManager::instance().updateRec(record).ok());
        }
        m_module.net = buildNet(tag);
        EXPECT_FALSE(
            BlockDefLoad(CString((shippedData() / "Fittings" / "Dose.dxf").string()), "Dose")
                .isNull());
        EXPECT_TRUE(host::dxf::writeDxfFile(db(), m_drawing));
        m_config.startNew(netType);
        publish(netType);
        CScConverter& converter = *m_config.getEngine();
        // The cases share the configuration: the engine takes each case's media.
        converter.setDefaultMedia();
        converter.setStandardDataFolder(CString(shippedData().string() + "/"));
        EXPECT_TRUE(converter.setUp());
        EXPECT_TRUE(converter.readNet()) << converter.report().failure.GetString();
        converter.buildGraphs();
        EXPECT_TRUE(converter.createSideDrawing(CString(m_drawing.string())));
        converter.layout();
        converter.drawScheme();
        EXPECT_TRUE(converter.saveSideDrawing());
        return converter;
    }

    // The block references of that name in the scheme drawing.
    static std::vector<ObjectId> refs(CScConverter& converter, const char* name)
    {
        std::vector<ObjectId> ids =
            CollectObjectsOfClass("AcDbBlockReference", "*Model_Space", converter.sideDrawing());
        FilterBlockRefsByName(ids, name, 1);
        return ids;
    }
    // Whether a line joins the two points; the fittings shorten lines at their ends a little.
    static bool hasLine(CScConverter& converter, const Point3d& a, const Point3d& b)
    {
        const host::geom::Tol near(1.0, 1e-6);
        for (ObjectId id :
             CollectObjectsOfClass("AcDbLine", "*Model_Space", converter.sideDrawing())) {
            host::db::ObjectPtr<host::db::Line> line(id);
            if (line && ((line->start().isEqualTo(a, near) && line->end().isEqualTo(b, near)) ||
                         (line->start().isEqualTo(b, near) && line->end().isEqualTo(a, near))))
                return true;
        }
        return false;
    }

    double m_unit = 1.0;
    fs::path m_drawing;
    std::vector<sctest::tNetPart> m_parts;
    CScConfig m_config;
};

TEST_F(ScSchemeDrawingTest, StartSymbolsTiesMarginAndBoxesByNetTypeAndDrawingUnit)
{
    const struct {
        int netType;
        const char* tag;
        const char* start;
        double unit;
        std::size_t lanes;
        std::size_t starts;
        // The start symbol's scale: 25 times the unit, for heating the unit times the 120
        // (times the unit) between the flow and the return riser.
        double scale;
    } cases[] = {{0, "KW1", "S_12", 1.0, 2, 2, 25.0},
                 {2, "G_1", "G_12", 1.0, 1, 1, 25.0},
                 {1, "VL1", "H_12", 1.0, 2, 1, 120.0},
                 {0, "KW1", "S_12", 2.0, 2, 2, 50.0},
                 {1, "VL1", "H_12", 2.0, 2, 1, 480.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " at unit " + std::to_string(c.unit));
        TearDown();
        SetUp();
        m_unit = c.unit;
        CScConverter& converter = convert(c.netType, c.tag);
        const double u = c.unit;
        // The plant's own run in EG (meter and both tees of EG), a run for each riser.
        const auto& runs = converter.net().plants.at(0)->runs;
        ASSERT_EQ(runs.size(), 3u);

        // Each used lane of the plant's run starts at mid-height of EG with the start symbol
        // turned three quarters (heating: one under both risers) and reaches up to the ties;
        // each riser's lanes are tied to the run before at 2500, 2450, 2400 (times the unit)
        // by their place in the media.
        std::size_t used = 0;
        for (std::size_t k = 0; k < converter.media().size(); ++k) {
            const SC::tLane* first = runs[0]->laneOf(converter.media()[k]);
            if (!first->used())
                continue;
            ++used;
            EXPECT_DOUBLE_EQ(first->lower.y, 1500.0 * u);
            const double tie = (2500.0 - 50.0 * static_cast<double>(k)) * u;
            EXPECT_DOUBLE_EQ(first->upper.y, tie);
            EXPECT_TRUE(hasLine(converter, first->lower, first->upper));
            for (std::size_t j = 1; j < runs.size(); ++j) {
                const SC::tLane* before = runs[j - 1]->laneOf(converter.media()[k]);
                const SC::tLane* riser = runs[j]->laneOf(converter.media()[k]);
                EXPECT_TRUE(hasLine(converter, Point3d(before->lower.x, tie, 0),
                                    Point3d(riser->lower.x, tie, 0)))
                    << "tie of medium " << converter.media()[k] << " to run " << j;
                EXPECT_DOUBLE_EQ(riser->lower.y, tie);
            }
        }
        EXPECT_EQ(used, c.lanes);
        const std::vector<ObjectId> starts = refs(converter, c.start);
        ASSERT_EQ(starts.size(), c.starts);
        for (ObjectId id : starts) {
            host::db::ObjectPtr<host::db::BlockReference> start(id);
            EXPECT_DOUBLE_EQ(start->scaleFactors().sx, c.scale);
            EXPECT_DOUBLE_EQ(start->scaleFactors().sy, c.scale);
            EXPECT_DOUBLE_EQ(start->rotation(), 4.71238898038469);
            EXPECT_DOUBLE_EQ(start->position().y, 1500.0 * u);
        }

        // The sheet reaches 812.5 (times the unit) beyond the symbols and risers on both sides.
        const host::geom::Extents3d& symbols = converter.symbolExtents();
        const host::geom::Extents3d& sheet = converter.sheetExtents();
        ASSERT_FALSE(symbols.isEmpty());
        EXPECT_DOUBLE_EQ(sheet.minPoint().x, symbols.minPoint().x - 812.5 * u);
        EXPECT_DOUBLE_EQ(sheet.maxPoint().x, symbols.maxPoint().x + 812.5 * u);

        // Each washbasin's point asks for a box: scaled fitting scale / 26.25, and the stub
        // leaves from the box's lower end down to the branch line.
        const std::vector<ObjectId> boxes = refs(converter, "Dose");
        ASSERT_EQ(boxes.size(), 2u);
        const double scale = CConnEngine::getInstance()->fittingScale() / 26.25;
        for (ObjectId id : boxes) {
            host::db::ObjectPtr<host::db::BlockReference> box(id);
            EXPECT_DOUBLE_EQ(box->scaleFactors().sx, scale);
            EXPECT_NEAR(box->rotation(), 1.5707963267948966, 1e-12);
        }

        // The storey section under the sheet is drawn in the working drawing and moved into the
        // scheme drawing: the working drawing keeps only the net.
        EXPECT_FALSE(
            CollectObjectsOfClass("AcDbText", "*Model_Space", converter.sideDrawing()).empty());
        EXPECT_EQ(modelSpace().size(), m_parts.size());

        // The copy is a scheme drawing of its own; the 3D drawing's file is untouched.
        const fs::path scheme = dataFolder() / "Haus Schema.dxf";
        EXPECT_EQ(converter.sideDrawingPath(), CString(scheme.string()));
        auto saved = host::dxf::readDxfFile(scheme);
        ASSERT_TRUE(saved);
        TARVEXVARS schemeStore(saved->get());
        EXPECT_EQ(schemeStore.getInt("FR3D_ZEICHNUNGSTYP", 0, -1), 1);
        EXPECT_EQ(m_store->getInt("FR3D_ZEICHNUNGSTYP", 0, -1), -1);
    }
}

TEST_F(ScSchemeDrawingTest, ASecondConversionKeepsTheFirstSchemeAsItsBackup)
{
    CScConverter& converter = convert(0, "KW1");
    const fs::path scheme = dataFolder() / "Haus Schema.dxf";
    const std::string first = slurp(scheme);
    ASSERT_FALSE(first.empty());
    const std::size_t before = modelSpace().size();

    ASSERT_TRUE(converter.createSideDrawing(CString(m_drawing.string())));
    EXPECT_EQ(slurp(dataFolder() / "Haus Schema.bak"), first);
    EXPECT_TRUE(said("Die vorhandene Schemazeichnung wurde als \"" +
                     (dataFolder() / "Haus Schema.bak").string() + "\" gesichert."));
    // The new copy's model space is emptied; the working drawing keeps what it had.
    EXPECT_TRUE(
        CollectObjectsOfClass("AcDbEntity", "*Model_Space", converter.sideDrawing()).empty());
    EXPECT_EQ(modelSpace().size(), before);

    // A drawing file that is not there gives the system's reason and no scheme drawing.
    EXPECT_FALSE(converter.createSideDrawing(CString((dataFolder() / "Fehlt.dxf").string())));
    EXPECT_EQ(converter.sideDrawing(), nullptr);
}

} // namespace
