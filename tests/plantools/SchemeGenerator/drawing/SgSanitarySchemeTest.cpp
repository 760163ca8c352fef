// A drinking-water scheme drawn by the sanitary drawing from end to end: a house of four
// storeys with its water heater and house connection in the basement and a washbasin, a WC and
// a shower on every storey, on two strands with cold and warm water.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/CSgDrawingSanitary.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/fittings/ModuleConnServices.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/db/Text.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/namedvalues/CQxRnTrinkw.h"
#include "platform/namedvalues/NamedValueStore.h"
#include "tests/plantools/SchemeGenerator/SymbolBlocks.h"
#include "tests/plantools/SchemeGenerator/drawing/ChainText.h"
#include "tests/plantools/SchemeGenerator/drawing/IndependentReader.h"
#include "tests/plantools/SchemeGenerator/drawing/SchemeStoreFixture.h"
#include "tests/plantools/SchemeGenerator/drawing/SgFrameworkSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

const std::filesystem::path kSanitarySymbols = std::filesystem::path(TVX_SOURCE_DIR) / "data" /
                                               "Data" / "Symbol Toolbars" / "Sanitaer" / "Symbols";

struct SchemeSegment {
    Point3d a;
    Point3d b;
    std::string layer;
};

class SgSanitarySchemeTest : public SchemeStoreFixture {
protected:
    void SetUp() override
    {
        SchemeStoreFixture::SetUp();
        ASSERT_GT(collectShippedSymbolFiles(), 0);
        defineSchemeFramework();
        setupSchemeDrawing();
        for (const char* name :
             {"HouseConnection", "WWB_Direkt", "S_Waschtisch", "S_WC", "S_Dusche", "S_VALVE"})
            ASSERT_FALSE(
                BlockDefLoad(
                    CString((kSanitarySymbols / (std::string(name) + ".dxf")).string().c_str()),
                    name)
                    .isNull())
                << name;
        ASSERT_TRUE(loadModuleBlocks());
        buildHouse();
    }

    void TearDown() override
    {
        if (m_boxes)
            CConnEngine::destroyInstance();
        planlib::CSymbolFileManager::GetInstance().Reset();
        SchemeStoreFixture::TearDown();
    }

    // The house of four storeys and two strands, drawn afresh.
    void buildHouse()
    {
        m_doc.newScheme(CSgFiler::kSanitary);
        // A document of the editions that draw warm water first: warm, circulation, cold.
        m_doc.EditionName = "Tarvex Standard";
        for (int i = 0; i < 4; ++i) {
            m_doc.insertStorey(i);
            m_doc.getStorey(i).Height = 3000;
            m_doc.getStorey(i).Bodenaufbau = 100;
            m_doc.getStorey(i).Deckendicke = 200;
        }
        for (int j = 0; j < 2; ++j) {
            m_doc.insertStrang(j);
            m_doc.getStrangData(j).MaxPipeType = 16;
        }
        m_doc.getStrangData(0).Name = "Strang 1";
        m_doc.getStrangData(1).Name = "Strang 2";
        m_doc.getSymbol({0, 0, 0, 0}).setBlockName("HouseConnection");
        m_doc.getSymbol({0, 0, 0, 1}).setBlockName("WWB_Direkt");
        for (int i = 1; i < 4; ++i) {
            m_doc.getSymbol({i, 0, 1, 0}).setBlockName("S_Waschtisch");
            m_doc.getSymbol({i, 0, 1, 1}).setBlockName("S_WC");
            m_doc.getSymbol({i, 1, 1, 0}).setBlockName("S_Dusche");
        }
        m_doc.settings.DrawSheetFormat = 0;
    }

    // The side's symbols from slot 0 outwards, slots added as needed.
    void placeSide(int storey, int strand, int side, std::initializer_list<const char*> names)
    {
        SG::tStrangSide& cell = m_doc.getStrang(storey, strand).sides[side];
        int slot = 0;
        for (const char* name : names) {
            if (slot >= cell.symbols.GetSize())
                cell.insertSlot(cell.symbols.GetSize());
            m_doc.getSymbol({storey, strand, side, slot++}).setBlockName(name);
        }
    }
    std::vector<SchemeSegment> segments()
    {
        std::vector<SchemeSegment> out;
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::Line> line(id); line)
                out.push_back({line->start(), line->end(), line->layer()});
        return out;
    }
    // A drawn line from a to b (either way) on a layer of the medium key.
    bool hasLine(const Point3d& a, const Point3d& b, const char* medium)
    {
        for (const SchemeSegment& s : segments())
            if (((s.a.isEqualTo(a) && s.b.isEqualTo(b)) ||
                 (s.a.isEqualTo(b) && s.b.isEqualTo(a))) &&
                s.layer.find(medium) != std::string::npos)
                return true;
        return false;
    }
    // Drawn lines of the medium cover the stretch from a to b, but for the gaps that fittings
    // and strand valves (116.6 long) cut into them.
    bool covered(const Point3d& a, const Point3d& b, const char* medium)
    {
        constexpr double kGap = 120;
        const host::geom::Vector3d d = b - a;
        const double length = d.length();
        double reached = 0;
        bool any = false;
        for (bool grew = true; grew && reached < length - 1e-6;) {
            grew = false;
            for (const SchemeSegment& s : segments()) {
                if (s.layer.find(medium) == std::string::npos)
                    continue;
                double t[2];
                bool on = true;
                for (int k = 0; k < 2; ++k) {
                    const Point3d& p = k == 0 ? s.a : s.b;
                    t[k] = (p - a).dotProduct(d) / length;
                    on = on && (a + d * (t[k] / length)).distanceTo(p) < 1e-6;
                }
                const double lo = std::min(t[0], t[1]);
                const double hi = std::max(t[0], t[1]);
                if (on && lo <= reached + kGap && hi > reached + 1e-9 && lo < length) {
                    reached = hi;
                    grew = any = true;
                }
            }
        }
        return any && reached >= length - kGap;
    }
    std::vector<Point3d> blocks(const std::string& name)
    {
        std::vector<Point3d> out;
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
                host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
                if (block && block->name() == name)
                    out.push_back(ref->position());
            }
        return out;
    }

    // The open pipe ends the drawing marked, as "x,y" one after the other.
    std::string openEnds()
    {
        std::string out;
        for (const Point3d& p : blocks("Error"))
            out += (out.empty() ? "" : " ") + std::to_string(p.x) + "," + std::to_string(p.y);
        return out;
    }

    // The named blocks connect through connector boxes ("KWA1" for "KW1"), which the engine
    // places through the module's services.
    void connectThroughBoxes(std::initializer_list<const char*> names)
    {
        ASSERT_FALSE(BlockDefLoad(CString((std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" /
                                           "Fittings" / "Dose.dxf")
                                              .string()
                                              .c_str()),
                                  "Dose")
                         .isNull());
        for (const char* name : names) {
            host::db::ObjectPtr<host::db::BlockTableRecord> block(db().findBlock(name));
            ASSERT_TRUE(block) << name;
            for (ObjectId id : block->entityIds())
                if (host::db::ObjectPtr<host::db::AttributeDefinition> def(
                        id, host::db::OpenMode::ForWrite);
                    def)
                    def->setTag(def->tag().substr(0, 2) + "A" + def->tag().substr(2));
        }
        CConnEngine::getInstance()->setServices(&m_services);
        m_boxes = true;
    }

    CSgFiler m_doc;
    ModuleConnServices m_services;
    bool m_boxes = false;
};

} // namespace

TEST_F(SgSanitarySchemeTest, AFourStoreyHouseIsDrawnWithRisersBranchesAndConsumers)
{
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_NE(drawing, nullptr);
    ASSERT_EQ(drawing->media, (std::vector<int>{16, 32, 8}));
    m_doc.settings.Einbauart = "WHA";
    SG::tDrawOptions options;
    ASSERT_TRUE(drawing->Draw(options));
    EXPECT_EQ(CConnEngine::getInstance()->installationType(), "WHA")
        << "the connector boxes of the scheme carry its installation type";

    // Hand-computed. Storeys from y 1500, 3000 high: base B = 1500 + 3000 i, floor
    // F = B + 100, top T = B + 2800. Media warm, circulation, cold: the warm pipe lies at the
    // branch level, the cold one 2 x 50 below it. Strand 0 starts at 2000 + 6.25 x 50 = 2312.5.
    // A symbol takes its measured width and 300: the house connection's row reaches 1284 out
    // from its point (the valve 400 long with its inlet on the point, then the filter, the
    // non-return valve and the meter, each 200 long, 256, 178 and 150 from the outlet before
    // them: 400 + 156 + 200 + 78 + 200 + 50 + 200), the heater's component 400. Strand 0's left
    // width is 300 (outer) + 500 + (1284 + 300) + (400 + 300) = 3084, so its first axis is at
    // 5396.5 and, carrying warm water, its second 50 to the right. Its right width is 500 + (300 +
    // 500) x 2 (washbasin and WC, widened to 500); strand 1's left width is 500: its axes at
    // 8046.5 and 8096.5. The warm riser stands on the first axis, the cold one 120
    // (TraceDistTW) right of it.
    const double warm0 = 5396.5, cold0 = 5516.5, warm1 = 8046.5, cold1 = 8166.5;
    auto F = [](int i) { return 1600.0 + 3000 * i; };

    // The house connection's point 500 left of the axis, its row running further left: the
    // valve 200 out (its inlet on the point), the filter 256 beyond the valve's outlet, the
    // non-return valve 178 and the meter 150 beyond theirs. The heater's body stands
    // 1284 + 300 + 200 left of the house connection.
    EXPECT_TRUE(blocks("HouseConnection").empty()) << "drawn as its row";
    EXPECT_EQ(blocks("S_VALVE").front(), Point3d(4696.5, 1600, 0));
    EXPECT_EQ(blocks("S_FILTER"), (std::vector<Point3d>{{4240.5, 1600, 0}}));
    EXPECT_EQ(blocks("S_NONRETURN_VALVE_COMB"), (std::vector<Point3d>{{3962.5, 1600, 0}}));
    EXPECT_EQ(blocks("S_HWZ_L"), (std::vector<Point3d>{{3712.5, 1600, 0}}));
    EXPECT_TRUE(blocks("WWB_Direkt").empty()) << "drawn as its component";
    EXPECT_EQ(blocks("X_TEKomponenteN_V2_Koerper"), (std::vector<Point3d>{{3112.5, 1600, 0}}));
    // The washbasin 200 + 300 + 250 right of the second axis, the WC 250 + 300 + 250 further;
    // the shower (-50..190 widened to 500: -180..320) 200 + 300 + 180 right of strand 1's.
    const std::vector<Point3d> basins = blocks("S_Waschtisch");
    const std::vector<Point3d> toilets = blocks("S_WC");
    const std::vector<Point3d> showers = blocks("S_Dusche");
    ASSERT_EQ(basins.size(), 3u);
    ASSERT_EQ(toilets.size(), 3u);
    ASSERT_EQ(showers.size(), 3u);
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "storey " << i);
        EXPECT_TRUE(basins[static_cast<std::size_t>(i - 1)].isEqualTo(Point3d(6196.5, F(i), 0)));
        EXPECT_TRUE(toilets[static_cast<std::size_t>(i - 1)].isEqualTo(Point3d(6996.5, F(i), 0)));
        EXPECT_TRUE(showers[static_cast<std::size_t>(i - 1)].isEqualTo(Point3d(8776.5, F(i), 0)));
    }

    // The basement mains of the heater's and the house connection's chains run above, under
    // the ceiling: T0 - 25 - 325 = 3950 for warm water, 100 lower for cold water. They start at
    // the heater's cold inlet line (-100, 0 down to -100) and warm outlet line (100, 800 up to
    // 900), which are stretched to them, and reach strand 1's risers; the house connection's
    // point joins the cold main.
    EXPECT_TRUE(covered({3012.5, 3850, 0}, {cold1, 3850, 0}, "TWK"));
    EXPECT_TRUE(covered({3212.5, 3950, 0}, {warm1, 3950, 0}, "TWW"));
    EXPECT_TRUE(covered({3012.5, 1600, 0}, {3012.5, 3850, 0}, "TWK"));
    EXPECT_TRUE(covered({3212.5, 2400, 0}, {3212.5, 3950, 0}, "TWW"));
    EXPECT_TRUE(covered({4896.5, 1600, 0}, {4896.5, 3850, 0}, "TWK"));

    // The risers from the basement main up to the top storey's branch.
    EXPECT_TRUE(covered({cold0, 3850, 0}, {cold0, F(3) - 125, 0}, "TWK"));
    EXPECT_TRUE(covered({warm0, 3950, 0}, {warm0, F(3) - 25, 0}, "TWW"));
    EXPECT_TRUE(covered({cold1, 3850, 0}, {cold1, F(3) - 125, 0}, "TWK"));
    EXPECT_TRUE(covered({warm1, 3950, 0}, {warm1, F(3) - 25, 0}, "TWW"));

    // Each storey's branches run below its floor (F - 25 warm, F - 125 cold) from the riser to
    // the last consumer; each consumer hangs on its pipe by a vertical line from its point.
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "storey " << i);
        const double w = F(i) - 25;
        const double c = F(i) - 125;
        EXPECT_TRUE(covered({cold0, c, 0}, {6996.5, c, 0}, "TWK"));
        EXPECT_TRUE(covered({6146.5, F(i), 0}, {6146.5, c, 0}, "TWK"));
        EXPECT_TRUE(covered({6996.5, F(i), 0}, {6996.5, c, 0}, "TWK"));
        EXPECT_TRUE(covered({warm0, w, 0}, {6246.5, w, 0}, "TWW"));
        EXPECT_TRUE(covered({6246.5, F(i), 0}, {6246.5, w, 0}, "TWW"));
        EXPECT_TRUE(covered({cold1, c, 0}, {8726.5, c, 0}, "TWK"));
        EXPECT_TRUE(covered({8726.5, F(i), 0}, {8726.5, c, 0}, "TWK"));
        EXPECT_TRUE(covered({warm1, w, 0}, {8826.5, w, 0}, "TWW"));
        EXPECT_TRUE(covered({8826.5, F(i), 0}, {8826.5, w, 0}, "TWW"));
        EXPECT_FALSE(covered({6996.5, F(i), 0}, {6996.5, w, 0}, "TWW")) << "no warm water at a WC";
    }

    // Every pipe lies on the pipe layer of its medium; nothing is left open.
    for (const SchemeSegment& s : segments()) {
        if (s.layer.find("GSCHNITT") != std::string::npos)
            continue;
        EXPECT_TRUE(s.layer.find("ZEICHNEN_TWK") != std::string::npos ||
                    s.layer.find("ZEICHNEN_TWW") != std::string::npos)
            << s.layer;
    }
    EXPECT_EQ(openEnds(), "") << "the open pipe ends";

    // The shipped strand labels (40 wide, 2000 at 1:50) stand 100 above the layout's top
    // (1500 + 4 x 3000), centred midway between the strands' axes (5421.5 and 8071.5), with
    // the strand's number and name.
    std::vector<std::pair<std::string, Point3d>> labels;
    for (ObjectId id : modelSpace()) {
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref)
            continue;
        host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
        if (!block || block->name() != "Strang")
            continue;
        std::string number, name;
        for (ObjectId a : ref->attributeIds())
            if (host::db::ObjectPtr<host::db::Attribute> attribute(a); !attribute)
                continue;
            else if (attribute->tag() == "NR")
                number = attribute->textString();
            else if (attribute->tag() == "NAME")
                name = attribute->textString();
        labels.emplace_back(number + " " + name, ref->position());
    }
    std::sort(labels.begin(), labels.end(),
              [](const auto& a, const auto& b) { return a.second.x < b.second.x; });
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].first, "1 Strang 1");
    EXPECT_TRUE(labels[0].second.isEqualTo(Point3d(5421.5 - 1000, 13600, 0)));
    EXPECT_EQ(labels[1].first, "2 Strang 2");
    EXPECT_TRUE(labels[1].second.isEqualTo(Point3d(8071.5 - 1000, 13600, 0)));

    // Drawn again, the scheme replaces itself.
    const std::size_t count = modelSpace().size();
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));
    EXPECT_EQ(modelSpace().size(), count);

    // Saved, the independent reader reads it and draws it as a picture.
    checkWithIndependentReader(db(), "tvx_sanitary_scheme.dxf", true);
}

TEST_F(SgSanitarySchemeTest, AFlowHeaterFeedsTheWarmWaterOfItsOwnSide)
{
    ASSERT_FALSE(
        BlockDefLoad(CString((kSanitarySymbols / "S_87.dxf").string().c_str()), "S_87").isNull());
    // The top storey's washbasin side gets its own flow heater between riser and washbasin.
    SG::tStrangSide& side = m_doc.getStrang(3, 0).sides[1];
    side.insertSlot(0);
    m_doc.getSymbol({3, 0, 1, 0}).setBlockName("S_87");
    CSgDrawing* drawing = m_doc.getDrawing();
    SG::tDrawOptions options;
    ASSERT_TRUE(drawing->Draw(options));
    const std::vector<Point3d> heaters = blocks("S_87");
    ASSERT_EQ(heaters.size(), 1u);
    const Point3d h = heaters[0];
    const std::vector<Point3d> basins = blocks("S_Waschtisch");
    ASSERT_EQ(basins.size(), 3u);
    const Point3d b = basins[2];
    // S_87 has its cold point at (-75, -100) and its warm one at (75, -100). Cold water comes
    // from the riser along the cold branch (F - 125) into the heater; the heater's warm water
    // runs up to the warm level (F - 25) and along it to the washbasin's warm point (+50).
    const double f = 10600;
    const double cold0 = 5516.5, warm0 = 5396.5;
    EXPECT_TRUE(covered({cold0, f - 125, 0}, {h.x - 75, f - 125, 0}, "TWK"));
    EXPECT_TRUE(covered({h.x - 75, f - 100, 0}, {h.x - 75, f - 125, 0}, "TWK"));
    EXPECT_TRUE(covered({h.x + 75, f - 100, 0}, {h.x + 75, f - 25, 0}, "TWW"));
    EXPECT_TRUE(covered({h.x + 75, f - 25, 0}, {b.x + 50, f - 25, 0}, "TWW"));
    EXPECT_FALSE(covered({warm0, f - 25, 0}, {h.x + 75, f - 25, 0}, "TWW"))
        << "no warm water from the riser on this side";
    EXPECT_TRUE(covered({warm0, 3950, 0}, {warm0, 7575, 0}, "TWW"));
    EXPECT_FALSE(covered({warm0, 7575, 0}, {warm0, f - 25, 0}, "TWW"))
        << "the warm riser ends at the storey below";
}

namespace {

// The potable-water calculation module as the installation hands it out.
class FakeSchemeTrinkw : public CQxRnTrinkw {
public:
    explicit FakeSchemeTrinkw(bool answer) : m_answer(answer) {}
    int processEntity(const CString&, void*) override { return 0; }
    void* queryObject(int) override { return nullptr; }
    CString getDataFolder() override { return {}; }
    bool circulationColourQuestion() override { return m_answer; }
    bool getEntityMedia(const CString&, float&, float&) override { return false; }
    bool linkObjects(const CString&, const CString&) override { return false; }
    CString getLabelText(const CString&) override { return {}; }

private:
    bool m_answer;
};

} // namespace

TEST_F(SgSanitarySchemeTest, TheCalculationModuleChoosesTheCirculationColour)
{
    auto colours = [] {
        const auto medium = tvxMedienManager::instance().getAtDictkuerzel("TWZ");
        host::db::ObjectPtr<host::db::LayerTableRecord> layer(
            FrameworkHelpers::GetLayerId("S", "ZEICHNEN", "TWZ", true));
        return std::make_pair(medium ? medium->colour : -1, layer ? layer->colorIndex() : -1);
    };
    const auto before = colours();
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_TRUE(drawing->prepare()) << "without the module nothing is coloured";
    EXPECT_EQ(colours(), before);
    for (const auto& [answer, colour] : {std::pair(true, 190), std::pair(false, 40)}) {
        FakeSchemeTrinkw module(answer);
        NamedValueStore::instance().setPointer("QXRNTRINKW_PTR",
                                               static_cast<CQxRnModuleExports*>(&module));
        EXPECT_TRUE(drawing->prepare());
        NamedValueStore::instance().setPointer("QXRNTRINKW_PTR", nullptr);
        EXPECT_EQ(colours(), std::make_pair(colour, colour)) << answer;
    }
}

TEST_F(SgSanitarySchemeTest, WashbasinsConnectedThroughBoxesGetTheirBoxesAtTheirPoints)
{
    // The washbasins of this drawing connect through connector boxes ("KWA1", "WWA1").
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> basin(db().findBlock("S_Waschtisch"));
        ASSERT_TRUE(basin);
        for (ObjectId id : basin->entityIds())
            if (host::db::ObjectPtr<host::db::AttributeDefinition> def(
                    id, host::db::OpenMode::ForWrite);
                def)
                def->setTag(def->tag().substr(0, 2) + "A" + def->tag().substr(2));
    }
    ASSERT_FALSE(BlockDefLoad(CString((std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" /
                                       "Fittings" / "Dose.dxf")
                                          .string()
                                          .c_str()),
                              "Dose")
                     .isNull());
    // The engine places its boxes through the module's services.
    ModuleConnServices services;
    struct EngineGuard {
        ~EngineGuard() { CConnEngine::destroyInstance(); }
    } guard;
    CConnEngine::getInstance()->setServices(&services);
    m_doc.settings.Einbauart = "WHA";
    SG::tDrawOptions options;
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));

    // Each washbasin (at 6196.5, F) has a box at its cold (-50) and warm (+50) point, turned
    // across its pipe, 20 long: the consumer lines leave from the boxes' lower ends, at the
    // points, down to the cold (F - 125) and warm (F - 25) branches.
    std::vector<std::pair<Point3d, double>> boxes;
    std::size_t typed = 0;
    for (ObjectId id : modelSpace())
        if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
            host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
            if (!block || block->name() != "Dose")
                continue;
            boxes.emplace_back(ref->position(), ref->rotation());
            for (ObjectId a : ref->attributeIds())
                if (host::db::ObjectPtr<host::db::Attribute> attribute(a);
                    attribute && attribute->tag() == "TYP" && attribute->textString() == "WHA")
                    ++typed;
        }
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(typed, 6u) << "every box carries the scheme's installation type";
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "storey " << i);
        const double f = 1600.0 + 3000 * i;
        for (double x : {6146.5, 6246.5}) {
            const auto found = std::find_if(boxes.begin(), boxes.end(), [&](const auto& box) {
                return box.first.isEqualTo(Point3d(x, f, 0));
            });
            ASSERT_NE(found, boxes.end()) << x;
            EXPECT_NEAR(found->second, std::numbers::pi / 2, 1e-9);
        }
        EXPECT_TRUE(covered({6146.5, f, 0}, {6146.5, f - 125, 0}, "TWK"));
        EXPECT_TRUE(covered({6246.5, f, 0}, {6246.5, f - 25, 0}, "TWW"));
        for (const SchemeSegment& s : segments())
            for (double x : {6146.5, 6246.5})
                EXPECT_FALSE(s.a.isEqualTo(Point3d(x, f + 20, 0)) ||
                             s.b.isEqualTo(Point3d(x, f + 20, 0)))
                    << "no line from a box's far end";
    }
    EXPECT_EQ(openEnds(), "") << "the open pipe ends";
    checkWithIndependentReader(db(), "tvx_sanitary_boxes.dxf", true);
}

TEST_F(SgSanitarySchemeTest, AMultiWaterCounterFeedsEveryFlatThroughItsOwnMeter)
{
    ASSERT_TRUE(loadSanitaryBlock("S_WWZ"));
    // Flats with cold water only; the basement holds the multi water counter where the heater
    // stood, further out than the house connection.
    m_doc.getSymbol({0, 0, 0, 1}).setBlockName("MultiWaterCounter");
    for (int j = 0; j < 2; ++j)
        m_doc.getStrangData(j).MaxPipeType = 8;
    CSgDrawing* drawing = m_doc.getDrawing();
    SG::tDrawOptions options;
    ASSERT_TRUE(drawing->Draw(options));

    // Hand-computed. Measured, the counter finds seven places (every storey cell with a
    // symbol: strand 0 in storeys 0 to 3, strand 1 in 1 to 3), a header 6 x 200 wide. Strand
    // 0's left width is 300 + 500 + (1284 + 300) for the house connection's row + (1200 + 300)
    // for the counter: its axis, with the cold riser on it, at 2312.5 + 3884 = 6196.5. Its
    // right width 500 + (300 + 500) x 2 and strand 1's left width 500 put strand 1's axis at
    // 8796.5. The house connection stands 500 + 1284 left of the axis; the counter lies
    // further out, so its row runs to the right, away from the counter: the valve 200 on.
    const double axis0 = 6196.5, axis1 = 8796.5, floor0 = 1600;
    EXPECT_TRUE(blocks("HouseConnection").empty());
    EXPECT_EQ(blocks("S_VALVE"), (std::vector<Point3d>{{4612.5, floor0, 0}}));
    EXPECT_EQ(blocks("S_HWZ_R"), (std::vector<Point3d>{{5596.5, floor0, 0}}));
    auto F = [](int i) { return 1600.0 + 3000 * i; };

    // Drawn, the counter has six places, one per flat (storey 1 to 3 of each strand), ordered
    // strand by strand from the top storey down, 200 apart from its point (2912.5, 1600).
    // Each place's pipe rises to 1600 + 500 + 70 x 6 = 2520, lowered by 70 per place before
    // it, and runs across to its strand; the second and third flat of a strand run 70 and 140
    // further along and rise from there to their storey's cold branch (F - 125).
    std::vector<Point3d> meters = blocks("S_WWZ");
    ASSERT_EQ(meters.size(), 6u);
    std::sort(meters.begin(), meters.end(),
              [](const Point3d& a, const Point3d& b) { return a.x < b.x; });
    EXPECT_TRUE(covered({2912.5, floor0, 0}, {3912.5, floor0, 0}, "TWK")) << "the header";
    struct Flat {
        int storey;
        double riser;
    } flats[] = {{3, axis0}, {2, axis0 + 70}, {1, axis0 + 140},
                 {3, axis1}, {2, axis1 + 70}, {1, axis1 + 140}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "place " << i);
        const double x = 2912.5 + 200 * i;
        const double top = 2520 - 70 * i;
        const Flat& flat = flats[i];
        // The meter stands 200 up the place's pipe: its inlet 50 and its outlet 350 above.
        EXPECT_TRUE(meters[static_cast<std::size_t>(i)].isEqualTo(Point3d(x, 1800, 0)));
        EXPECT_TRUE(covered({x, floor0, 0}, {x, 1650, 0}, "TWK"));
        EXPECT_TRUE(covered({x, 1950, 0}, {x, top, 0}, "TWK"));
        EXPECT_TRUE(covered({x, top, 0}, {flat.riser, top, 0}, "TWK"));
        EXPECT_TRUE(covered({flat.riser, top, 0}, {flat.riser, F(flat.storey) - 125, 0}, "TWK"));
        // The flat's branch leaves from its own pipe.
        const double far = flat.riser < axis1 ? 7746.5 : 9426.5;
        EXPECT_TRUE(
            covered({flat.riser, F(flat.storey) - 125, 0}, {far, F(flat.storey) - 125, 0}, "TWK"));
    }

    checkWithIndependentReader(db(), "tvx_sanitary_counter.dxf", true);
}

TEST_F(SgSanitarySchemeTest, AMainManifoldInTheBasementFeedsEachStrandFromItsOwnSocket)
{
    ASSERT_TRUE(loadSanitaryBlock("S_VALVE_W_DRAIN"));
    // Cold water only; the basement holds the main manifold next to the strand and the house
    // connection further out.
    m_doc.getSymbol({0, 0, 0, 0}).setBlockName("S_MainManifold");
    m_doc.getSymbol({0, 0, 0, 1}).setBlockName("HouseConnection");
    for (int j = 0; j < 2; ++j)
        m_doc.getStrangData(j).MaxPipeType = 8;
    CSgDrawing* drawing = m_doc.getDrawing();
    SG::tDrawOptions options;
    ASSERT_TRUE(drawing->Draw(options));

    // Every strand gets its chain from the manifold; the manifold is fed by its own chain
    // from the house connection.
    int cellar = 0;
    for (const auto& chain : drawing->getChainList(8))
        cellar += chain->name == "Kellerverteiler" ? 1 : 0;
    EXPECT_EQ(cellar, 2);

    // Hand-computed. The manifold has one socket per strand, 500 apart along its header: 500
    // wide. Strand 0's left width is 300 + 500 + (500 + 300) + (1284 + 300) for the house
    // connection's row: its axis, with the cold riser on it, at 2312.5 + 3184 = 5496.5. Its
    // right width 500 + (300 + 500) x 2 and strand 1's left width 500 put strand 1's axis at
    // 8096.5. The manifold's point lies 500 + 500 left of the axis, the house connection's 300
    // further; the manifold lies nearer the strand, so the row runs left, away from it.
    const double axis0 = 5496.5, axis1 = 8096.5, floor0 = 1600;
    const double socket0 = 4496.5, socket1 = 4996.5;
    EXPECT_EQ(blocks("S_VALVE").front(), Point3d(3996.5, floor0, 0));
    EXPECT_EQ(blocks("S_HWZ_L"), (std::vector<Point3d>{{3012.5, floor0, 0}}));
    // The house connection's point is piped to the first socket, the header on to the second.
    EXPECT_TRUE(covered({4196.5, floor0, 0}, {socket1, floor0, 0}, "TWK"));

    // Each socket rises with its drain valve 200 up to its chain's level: the basement main
    // under the ceiling (T0 - 25 - 325 - 100 = 3850) lowered by 170 and 85 per socket before it.
    EXPECT_EQ(blocks("S_VALVE_W_DRAIN"),
              (std::vector<Point3d>{{socket0, 1800, 0}, {socket1, 1800, 0}}));
    struct Feed {
        double socket, level, riser;
    } feeds[] = {{socket0, 3680, axis0}, {socket1, 3595, axis1}};
    for (const Feed& feed : feeds) {
        SCOPED_TRACE(feed.socket);
        EXPECT_TRUE(covered({feed.socket, 2000, 0}, {feed.socket, feed.level, 0}, "TWK"));
        EXPECT_TRUE(covered({feed.socket, feed.level, 0}, {feed.riser, feed.level, 0}, "TWK"));
        // The strand's riser starts at its socket's level and reaches the top storey's branch.
        EXPECT_TRUE(covered({feed.riser, feed.level, 0}, {feed.riser, 10475, 0}, "TWK"));
    }
    EXPECT_FALSE(covered({axis0, 3850, 0}, {axis1, 3850, 0}, "TWK"))
        << "no common basement main: each strand has its socket";

    checkWithIndependentReader(db(), "tvx_sanitary_manifold.dxf", true);
}

TEST_F(SgSanitarySchemeTest, ASwissGardenValveGetsItsBranchFromTheHouseConnection)
{
    ASSERT_TRUE(loadSanitaryBlock("S_VALVE_W_DRAIN"));
    // A garden valve (drawn with the WC's block) in storey 1 of strand 1, which carries cold
    // water only; the basement pipes under its ceiling. The house connection's row is the Swiss
    // one: its filter with pressure reducer, the garden branch and its meter.
    ASSERT_FALSE(BlockDefLoad(CString((kSanitarySymbols / "S_WC.dxf").string().c_str()),
                              "S_Auslaufventil_5LU")
                     .isNull());
    m_doc.EditionName = "Quelmark";
    m_doc.getSymbol({1, 1, 0, 0}).setBlockName("S_Auslaufventil_5LU");
    for (int j = 0; j < 2; ++j)
        m_doc.getStrang(0, j).setPipesPos(1);
    // The heater's strand keeps its warm water: a heater on a cold-water strand is refused.
    m_doc.getStrangData(1).MaxPipeType = 8;
    CSgDrawing* drawing = m_doc.getDrawing();
    SG::tDrawOptions options;
    ASSERT_TRUE(drawing->Draw(options));

    // Without a main manifold a pipe-run end in the storey above the house connection opens
    // the valve's line, and the house connection feeds that pipe-run end.
    std::vector<std::string> garden;
    for (const auto& chain : drawing->getExtraChains())
        if (chain && chain->name.Find("Garten") == 0)
            garden.push_back(chain->name.str() + ": " + describe(*chain));
    EXPECT_EQ(garden, (std::vector<std::string>{
                          "Gartenventilverteiler: S_Auslaufventil_5LU PipeRunEnd",
                          "Gartenventile_Hausanschluss: HouseConnection PipeRunEnd"}));

    // Hand-computed. The row runs left from the house connection's point: the filter with
    // pressure reducer (200 long) centred 100 + 5 x 25 = 225 out, the garden branch 150 beyond
    // its outlet (475), the meter (200 long) centred 150 beyond that (625): 725 wide. Strand
    // 0's left width 300 + 500 + (725 + 300) for the row + (400 + 300) for the heater's
    // component puts its axis at 4837.5, the house connection's point 500 left of it, the
    // heater's 725 + 300 + 200 further. The valve stands at 7537.5 on strand 1's left side:
    // strand 0's warm riser, 50 right of its cold one, widens it by 50. The pipe-run end takes
    // the house connection's cold branch level (T0 - 25 = 4275) less 2.5 x 50 and stands 500
    // right of the valve.
    EXPECT_EQ(blocks("SVGW_TEKomponenteN_V1_Koerper"), (std::vector<Point3d>{{3112.5, 1600, 0}}));
    const Point3d end(8037.5, 4150, 0);
    EXPECT_EQ(blocks("SIA410_FILTER_DRV"), (std::vector<Point3d>{{4112.5, 1600, 0}}));
    EXPECT_EQ(blocks("SIA410_HWZ_L"), (std::vector<Point3d>{{3712.5, 1600, 0}}));
    EXPECT_EQ(blocks("S_Auslaufventil_5LU"), (std::vector<Point3d>{{7537.5, 4600, 0}}));
    // The branch leaves the row 150 beyond the filter's outlet, its drain valve 200 up, and
    // rises to 115 below the pipe-run end, across to it and up to its point; the valve's line
    // runs from there.
    EXPECT_TRUE(covered({4012.5, 1600, 0}, {3862.5, 1600, 0}, "TWK"));
    EXPECT_EQ(blocks("S_VALVE_W_DRAIN"), (std::vector<Point3d>{{3862.5, 1800, 0}}));
    EXPECT_TRUE(covered({3862.5, 2000, 0}, {3862.5, 4035, 0}, "TWK"));
    EXPECT_TRUE(covered({3862.5, 4035, 0}, {end.x, 4035, 0}, "TWK"));
    EXPECT_TRUE(covered({end.x, 4035, 0}, end, "TWK"));
    EXPECT_TRUE(covered(end, {7537.5, end.y, 0}, "TWK"));

    checkWithIndependentReader(db(), "tvx_sanitary_garden.dxf", true);
}

TEST_F(SgSanitarySchemeTest, AWaterHeaterBesideTheMainManifoldGetsASocketWithoutStoppingTheDraw)
{
    ASSERT_TRUE(loadSanitaryBlock("S_VALVE_W_DRAIN"));
    // The central heater stands between the manifold and the house connection: the manifold
    // gives it a socket of its own ahead of the two strand sockets.
    m_doc.getSymbol({0, 0, 0, 0}).setBlockName("S_MainManifold");
    m_doc.getSymbol({0, 0, 0, 1}).setBlockName("WWB_Direkt");
    m_doc.getSymbol({0, 0, 0, 2}).setBlockName("HouseConnection");
    CSgDrawing* drawing = m_doc.getDrawing();
    SG::tDrawOptions options;
    ASSERT_TRUE(drawing->Draw(options));

    // Sockets 500 apart from the manifold's point: the heater's, then strand 0's and strand 1's,
    // each with its drain valve 200 above the header.
    const Point3d m = m_doc.getSymbol({0, 0, 0, 0}).drawState.insertionPoint;
    const double floor0 = 1600;
    ASSERT_EQ(m.y, floor0);
    std::vector<Point3d> valves = blocks("S_VALVE_W_DRAIN");
    std::sort(valves.begin(), valves.end(),
              [](const Point3d& a, const Point3d& b) { return a.x < b.x; });
    EXPECT_EQ(valves,
              (std::vector<Point3d>{{m.x, 1800, 0}, {m.x + 500, 1800, 0}, {m.x + 1000, 1800, 0}}));
    // The heater's socket pipe leaves its valve upwards in cold water.
    EXPECT_TRUE(covered({m.x, 2000, 0}, {m.x, 3850, 0}, "TWK"));
    // The strand sockets still reach their strands at the basement main under the ceiling
    // (3850) lowered by 170 and 85 per socket before them: the heater's socket no longer
    // breaks off the cold chains that follow it.
    EXPECT_TRUE(covered({m.x + 500, 2000, 0}, {m.x + 500, 3595, 0}, "TWK"));
    EXPECT_TRUE(covered({m.x + 1000, 2000, 0}, {m.x + 1000, 3510, 0}, "TWK"));

    checkWithIndependentReader(db(), "tvx_sanitary_manifold_heater.dxf", true);
}

TEST_F(SgSanitarySchemeTest, AWaterHeatersSocketPipeEndsOnTheHeatersColdInlet)
{
    ASSERT_TRUE(loadSanitaryBlock("S_VALVE_W_DRAIN"));
    // Hand-computed. The manifold is 1000 wide (three sockets 500 apart: the heater's and one
    // per strand), the heater 400, the house connection's row 1284: strand 0's left width is
    // 300 + 500 + (1000 + 300) + (400 + 300) + (1284 + 300), its axis at 2312.5 + 4384 =
    // 6696.5. Outwards from the axis: 500, then each symbol with its own extents and 300
    // between them. The heater's cold inlet KW1 lies 100 left of its point, at the end of its
    // inlet line 100 below the body. The socket's pipe rises to its chain's level, the
    // basement's cold branch under the ceiling (1500 + 2800 - 25 - 100 = 4175) lowered by 85,
    // and runs across to KW1's x; the inlet line reaches up to it from the body (1600).
    struct Row {
        const char* name;
        int manifoldSlot, heaterSlot, supply;
        double manifold, heater, socket;
    } rows[] = {
        // Further out than the manifold the heater comes first: its socket on the point.
        {"heater outside", 0, 1, 0, 5196.5, 4696.5, 5196.5},
        // Between the manifold and the strand its socket comes after the strands' sockets.
        {"heater inside", 1, 0, 0, 4496.5, 5996.5, 5496.5},
        // Fed from its supply chain the heater's cold chain runs through the manifold.
        {"supply chain", 0, 1, 1, 5196.5, 4696.5, 5196.5},
    };
    const double level = 4090;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        buildHouse();
        m_doc.settings.ConnectToSupplyChain = row.supply;
        m_doc.getSymbol({0, 0, 0, row.manifoldSlot}).setBlockName("S_MainManifold");
        m_doc.getSymbol({0, 0, 0, row.heaterSlot}).setBlockName("WWB_Direkt");
        m_doc.getSymbol({0, 0, 0, 2}).setBlockName("HouseConnection");
        SG::tDrawOptions options;
        ASSERT_TRUE(m_doc.getDrawing()->Draw(options));
        SG::tSymbol& heater = m_doc.getSymbol({0, 0, 0, row.heaterSlot});
        ASSERT_TRUE(m_doc.getSymbol({0, 0, 0, row.manifoldSlot})
                        .drawState.insertionPoint.isEqualTo(Point3d(row.manifold, 1600, 0)));
        ASSERT_TRUE(heater.drawState.insertionPoint.isEqualTo(Point3d(row.heater, 1600, 0)));
        const double kw = row.heater - 100;

        const std::vector<Point3d> valves = blocks("S_VALVE_W_DRAIN");
        EXPECT_NE(std::find(valves.begin(), valves.end(), Point3d(row.socket, 1800, 0)),
                  valves.end());
        EXPECT_TRUE(covered({row.socket, 2000, 0}, {row.socket, level, 0}, "TWK"));
        EXPECT_TRUE(covered({row.socket, level, 0}, {kw, level, 0}, "TWK"));
        EXPECT_TRUE(covered({kw, 1600, 0}, {kw, level, 0}, "TWK"));
        // The heater's own inlet line is what reaches the pipe: its end at KW1 moved up, and
        // nothing of it stands above the pipe or is left below the body.
        auto* inlet = SgDraw::getDrawData<SgDraw::tHeaterConn>(heater);
        ASSERT_NE(inlet, nullptr);
        host::db::ObjectPtr<host::db::Line> line(inlet->lines[0]);
        ASSERT_TRUE(line);
        EXPECT_DOUBLE_EQ(line->start().x, kw);
        EXPECT_DOUBLE_EQ(line->end().x, kw);
        for (const SchemeSegment& s : segments()) {
            if (s.layer.find("TWK") == std::string::npos)
                continue;
            for (const Point3d& p : {s.a, s.b}) {
                EXPECT_FALSE(p.x == kw && (p.y > level || p.y < 1600)) << p.y;
                EXPECT_FALSE(p.x == row.socket && p.y > level) << p.y;
            }
        }
        // Warm water leaves the heater's top straight for the strands, not through the
        // cold-water manifold.
        for (const SchemeSegment& s : segments()) {
            const bool warm = s.layer.find("TWW") != std::string::npos;
            EXPECT_FALSE(warm && s.a.x == row.socket && s.b.x == row.socket) << s.a.y;
        }
    }
    checkWithIndependentReader(db(), "tvx_sanitary_heater_socket.dxf", true);
}

TEST_F(SgSanitarySchemeTest, AWaterMeterAtTheEndOfABranchStandsClearOfTheValveBeforeIt)
{
    ASSERT_TRUE(loadSanitaryBlock("S_WWZ"));
    // A Swiss basement whose strand side holds, from the strand outwards, a valve and a water
    // meter, then the house connection and the heater: the valve and the meter have no riser
    // chains of their own there, so the cold branch runs from the riser through the valve and
    // ends at the meter.
    m_doc.EditionName = "Quelmark";
    placeSide(0, 0, 0, {"S_VALVE", "S_WWZ", "HouseConnection", "WWB_Direkt"});
    CSgDrawing* drawing = m_doc.getDrawing();
    SG::tDrawOptions options;
    ASSERT_TRUE(drawing->Draw(options));

    std::vector<std::string> cold;
    for (const auto& chain : drawing->getExtraChains())
        if (chain && chain->medium == 8)
            cold.push_back(describe(*chain));
    EXPECT_NE(std::find(cold.begin(), cold.end(), "| S_VALVE S_WWZ"), cold.end());

    // Hand-computed. The branch lies at the basement's cold level F0 - 125 = 1475. The valve
    // (its block 200 either side of its point) is set on it at its laid-out x; the meter moves
    // from its own laid-out place to 200 beyond the valve's outer end, on the branch: its
    // point at valve - 200 - 200, lying on the pipe, its inlet 150 towards the valve. The
    // pipe joins the valve's outlet to the meter's inlet and ends there.
    const double level = 1475;
    const SG::tSymbol& valve = m_doc.getSymbol({0, 0, 0, 0});
    const SG::tSymbol& meter = m_doc.getSymbol({0, 0, 0, 1});
    const double v = valve.drawState.insertionPoint.x;
    const std::vector<Point3d> valves = blocks("S_VALVE");
    EXPECT_NE(std::find(valves.begin(), valves.end(), Point3d(v, level, 0)), valves.end());
    const Point3d placed(v - 400, level, 0);
    EXPECT_EQ(blocks("S_WWZ"), std::vector<Point3d>{placed});
    EXPECT_TRUE(meter.drawState.insertionPoint.isEqualTo(placed));
    for (ObjectId id : modelSpace())
        if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
            host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
            if (block && block->name() == "S_WWZ") {
                EXPECT_DOUBLE_EQ(ref->rotation(), 0.0) << "lying on the pipe";
            }
        }
    host::geom::Extents3d valveBox;
    ASSERT_TRUE(getBlockReferenceExtents(
        SgDraw::getDrawData<SgDraw::tArmature>(const_cast<SG::tSymbol&>(valve))
            ->findMedium(8)
            ->blockId,
        valveBox));
    EXPECT_DOUBLE_EQ(valveBox.minPoint().x - placed.x, 200) << "the meter's clearance";
    EXPECT_TRUE(hasLine({v - 200, level, 0}, {v - 250, level, 0}, "TWK"));
    for (const SchemeSegment& s : segments())
        for (const Point3d& p : {s.a, s.b})
            EXPECT_FALSE(p.y == level && p.x < v - 250 && s.layer.find("TWK") != std::string::npos)
                << "nothing runs on beyond the meter: " << p.x;
    // The branch comes from the cold riser, 120 right of the strand's warm riser on its axis.
    const SG::tStrangLane& riser = m_doc.getStrangData(0).getLane(8);
    ASSERT_FALSE(riser.run.empty());
    EXPECT_TRUE(covered({riser.run.front().m_start.x, level, 0}, {v + 200, level, 0}, "TWK"));

    checkWithIndependentReader(db(), "tvx_sanitary_meter_end.dxf", true);
}

TEST_F(SgSanitarySchemeTest, AHeaterBesideTheMainManifoldTakesItsColdWaterAsTheSettingSays)
{
    ASSERT_TRUE(loadSanitaryBlock("S_VALVE_W_DRAIN"));
    ASSERT_TRUE(loadSanitaryBlock("S_WWZ"));
    ASSERT_FALSE(BlockDefLoad(CString((kSanitarySymbols / "S_WC.dxf").string().c_str()),
                              "S_Auslaufventil_5LU")
                     .isNull());
    // The basement: the main manifold, the heater and the house connection on the left of
    // strand 0; a water meter, a valve and a garden valve on its right.
    struct Row {
        const char* name;
        int supply;
        bool swiss;
        std::vector<std::string> chains; // the basement's cold chains in the order added
    } rows[] = {
        // The manifold feeds the heater by a chain of its own, routed above; the meter and
        // valve get theirs with the strand's sides: cold only, as nothing behind them takes
        // warm water.
        {"own chain",
         0,
         false,
         {"8/-1: S_MainManifold HouseConnection", "8/1: S_MainManifold WWB_Direkt",
          "8/-1: | S_WWZ S_VALVE"}},
        // From the supply chain: the meter and the valve of the heater's storey strand get
        // their chains first; the heater's cold chain runs from it through the manifold to
        // the strand, routed above, the garden valve (and the meter and valve, which have
        // chains of their own) passed over.
        {"supply chain",
         1,
         false,
         {"8/-1: S_MainManifold HouseConnection", "8/-1: | S_WWZ S_VALVE",
          "8/1: WWB_Direkt S_MainManifold ! -S_WWZ -S_VALVE -S_Auslaufventil_5LU !"}},
        // Swiss documents keep the manifold's own chain to the heater; the basement side's
        // cold chain is routed above, the garden valve gets its branch from the house
        // connection.
        {"Swiss",
         1,
         true,
         {"8/-1: S_MainManifold HouseConnection", "8/1: S_MainManifold WWB_Direkt",
          "8/-1: PipeRunEnd S_Auslaufventil_5LU", "8/-1: HouseConnection PipeRunEnd",
          "8/1: | S_WWZ S_VALVE"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        buildHouse();
        m_doc.settings.ConnectToSupplyChain = row.supply;
        if (row.swiss)
            m_doc.EditionName = "Quelmark";
        placeSide(0, 0, 0, {"S_MainManifold", "WWB_Direkt", "HouseConnection"});
        placeSide(0, 0, 1, {"S_WWZ", "S_VALVE", "S_Auslaufventil_5LU"});
        CSgDrawing* drawing = m_doc.getDrawing();
        SG::tDrawOptions options;
        ASSERT_TRUE(drawing->Draw(options));
        std::vector<std::string> basement;
        for (const auto& chain : drawing->getExtraChains()) {
            if (!chain)
                continue;
            const std::string text = describe(*chain);
            if (text.find("S_Waschtisch") != std::string::npos ||
                text.find("S_Dusche") != std::string::npos)
                continue;
            basement.push_back(std::to_string(chain->medium) + "/" +
                               std::to_string(chain->routing[0]) + ": " + text);
        }
        EXPECT_EQ(basement, row.chains);
    }
}

TEST_F(SgSanitarySchemeTest, CirculationRunsFromTheHeaterUpEveryStrandAndLoopsBackAtItsTop)
{
    for (int j = 0; j < 2; ++j)
        m_doc.getStrangData(j).MaxPipeType = 32;
    auto* drawing = dynamic_cast<CSgDrawingSanitary*>(m_doc.getDrawing());
    ASSERT_NE(drawing, nullptr);
    SG::tDrawOptions options;
    ASSERT_TRUE(drawing->Draw(options));

    // The warm chains of the washbasin's and the shower's sides end on their strands: each
    // such side asks for the loop back to the circulation riser.
    for (int i = 1; i < 4; ++i)
        for (int j = 0; j < 2; ++j) {
            const auto found = drawing->loopSides.find({i, j, 1});
            ASSERT_NE(found, drawing->loopSides.end()) << i << " " << j;
            EXPECT_EQ(found->second, 1);
        }
    // The heater serves circulation: its component with the circulation point.
    EXPECT_EQ(blocks("X_TEZKomponenteN_V2_Koerper"), (std::vector<Point3d>{{3112.5, 1600, 0}}));
    EXPECT_TRUE(blocks("X_TEKomponenteN_V2_Koerper").empty());

    // Hand-computed as in the house above: storeys from y 1500, 3000 high, floors at F = 1600
    // + 3000 i. Media warm, circulation, cold: the warm riser on the strand's first axis
    // (5396.5 and 8096.5), circulation 120 (TraceDistTW) and cold 240 right of it.
    const double warm[] = {5396.5, 8096.5};
    const double loop[] = {5516.5, 8216.5};
    // The heater's circulation inlet (100 left of its middle, 800 up) rises to the basement
    // main 50 under the warm main (3950), which runs to both strands' circulation risers.
    EXPECT_TRUE(covered({3012.5, 2400, 0}, {3012.5, 3900, 0}, "TWZ"));
    EXPECT_TRUE(covered({3012.5, 3900, 0}, {loop[1], 3900, 0}, "TWZ"));
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        // The warm riser ends at the top storey's warm branch (F3 - 25 = 10575); the
        // circulation riser rises from the main to the loop 150 below that end, where a line
        // joins the two.
        EXPECT_TRUE(covered({warm[j], 3950, 0}, {warm[j], 10575, 0}, "TWW"));
        EXPECT_TRUE(covered({loop[j], 3900, 0}, {loop[j], 10425, 0}, "TWZ"));
        EXPECT_TRUE(covered({warm[j], 10425, 0}, {loop[j], 10425, 0}, "TWZ"));
    }
    // No circulation above the loops, and none in the storeys' branches: the consumers take
    // warm water only.
    for (const SchemeSegment& seg : segments()) {
        if (seg.layer.find("TWZ") == std::string::npos)
            continue;
        EXPECT_LE(std::max(seg.a.y, seg.b.y), 10425 + 1e-6) << seg.a.x << "," << seg.a.y;
        if (std::abs(seg.a.y - seg.b.y) < 1e-6) {
            EXPECT_TRUE(std::abs(seg.a.y - 3900) < 1e-6 || std::abs(seg.a.y - 10425) < 1e-6)
                << seg.a.x << "," << seg.a.y;
        }
    }
    // Each strand's circulation has its regulating valve.
    const std::vector<Point3d> valves = blocks("S_CONTROLVALVE_THST");
    EXPECT_EQ(valves.size(), 2u);
    // The valve is set into its pipe: no circulation line runs on through it (one valve sits
    // in strand 1's riser, the other in the main).
    for (const Point3d& valve : valves)
        for (const SchemeSegment& seg : segments()) {
            if (seg.layer.find("TWZ") == std::string::npos)
                continue;
            const host::geom::Vector3d d = seg.b - seg.a;
            const double t = (valve - seg.a).dotProduct(d) / d.dotProduct(d);
            EXPECT_FALSE(t > 0 && t < 1 && (seg.a + d * t).distanceTo(valve) < 1e-6)
                << "valve " << valve.x << "," << valve.y << " under " << seg.a.x << "," << seg.a.y
                << " - " << seg.b.x << "," << seg.b.y;
        }
    EXPECT_EQ(openEnds(), "") << "the open pipe ends";

    checkWithIndependentReader(db(), "tvx_sanitary_circulation.dxf", true);
}

TEST_F(SgSanitarySchemeTest, AnExplodedHeaterKeepsItsBodyAsItsDrawnEntity)
{
    ASSERT_TRUE(m_doc.getDrawing()->Draw(SG::tDrawOptions()));
    // The heater's component is exploded and its reference erased; the body nested in it,
    // which carries the heater's connection points, is what stands for the heater now.
    const SG::tSymbol& heater = m_doc.getSymbol({0, 0, 0, 1});
    host::db::ObjectPtr<host::db::BlockReference> body(heater.drawState.entityId);
    ASSERT_TRUE(body) << "the heater has a drawn entity";
    host::db::ObjectPtr<host::db::BlockTableRecord> block(body->blockTableRecord());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->name(), "X_TEKomponenteN_V2_Koerper");
    EXPECT_TRUE(body->position().isEqualTo(Point3d(3112.5, 1600, 0)));
    const std::vector<ObjectId> space = modelSpace();
    EXPECT_NE(std::find(space.begin(), space.end(), heater.drawState.entityId), space.end());
    ConnTypes::AttrArray points;
    EXPECT_EQ(
        CConnEngine::getInstance()->getConnections(heater.drawState.entityId, 127, false, points),
        2)
        << "cold and warm";
}

TEST_F(SgSanitarySchemeTest, ALoopedOutletTakesTheColdWaterOnToTheConsumerBeforeIt)
{
    // Storey 2 of strand 0 gets an outlet valve after its washbasin and WC, connected through a
    // connector box; its cold water is looped (by the scheme's default) or not.
    ASSERT_FALSE(
        BlockDefLoad(CString((kSanitarySymbols / "S_461.dxf").string().c_str()), "S_461").isNull());
    connectThroughBoxes({"S_461"});

    // Hand-computed. With cold and warm water only the cold riser stands 120 right of the
    // warm one (5396.5): 5516.5. Storey 2's floor F = 7600, its cold branch F - 125 = 7475.
    // The washbasin (cold point 6146.5) and the WC (6996.5) stand as in the house above, the
    // outlet 250 + 300 + 195 right of the WC at 7741.5; its box, 20 long and turned along the
    // pipe, has its ends at 7741.5 and 7761.5.
    const double f = 7600, cold = 7475, riser = 5516.5;
    const double basin = 6146.5, wc = 6996.5, outlet = 7741.5;
    for (int looped : {1, 0}) {
        SCOPED_TRACE(looped);
        buildHouse();
        m_doc.settings.LoopConnection = looped;
        placeSide(2, 0, 1, {"S_Waschtisch", "S_WC", "S_461"});
        CSgDrawing* drawing = m_doc.getDrawing();
        ASSERT_TRUE(drawing->Draw(SG::tDrawOptions()));
        std::vector<std::string> chains;
        for (const auto& chain : drawing->getExtraChains())
            if (chain && chain->medium == 8 && describe(*chain).find("S_461") != std::string::npos)
                chains.push_back(describe(*chain) + " [" + chain->name.str() + "/" +
                                 std::to_string(chain->branchDepth) + "]");
        const SG::tSymbol& valve = m_doc.getSymbol({2, 0, 1, 2});
        ASSERT_TRUE(valve.drawState.insertionPoint.isEqualTo(Point3d(outlet, f, 0)));
        EXPECT_EQ(openEnds(), "") << "the open pipe ends";
        if (looped == 1) {
            // The outlet and the WC form a chain of their own; the branch passes the WC over.
            EXPECT_EQ(chains, (std::vector<std::string>{"S_461 S_WC [LoopLastSymbol/1]",
                                                        "| S_Waschtisch -S_WC S_461 [/0]"}));
            EXPECT_EQ(valve.drawState.mediumMask & 0x7000, 0x7000);
            // The branch runs past the WC to the box's far end; from its near end the loop,
            // 40 above the branch, takes the water back to the WC.
            EXPECT_TRUE(covered({riser, cold, 0}, {outlet + 20, cold, 0}, "TWK"));
            EXPECT_TRUE(covered({outlet + 20, cold, 0}, {outlet + 20, f, 0}, "TWK"));
            EXPECT_TRUE(covered({outlet, f, 0}, {outlet, cold + 40, 0}, "TWK"));
            EXPECT_TRUE(covered({outlet, cold + 40, 0}, {wc, cold + 40, 0}, "TWK"));
            EXPECT_TRUE(covered({wc, cold + 40, 0}, {wc, f, 0}, "TWK"));
            EXPECT_FALSE(covered({wc, cold, 0}, {wc, cold + 40, 0}, "TWK"))
                << "the WC is not fed from the branch";
        } else {
            EXPECT_EQ(chains, std::vector<std::string>{"| S_Waschtisch S_WC S_461 [/0]"});
            EXPECT_EQ(valve.drawState.mediumMask & 0x7000, 0);
            EXPECT_TRUE(covered({wc, cold, 0}, {wc, f, 0}, "TWK"));
            EXPECT_FALSE(covered({outlet, f, 0}, {outlet, cold + 40, 0}, "TWK") &&
                         covered({outlet + 20, f, 0}, {outlet + 20, cold, 0}, "TWK"))
                << "one pipe reaches the outlet";
        }
        EXPECT_TRUE(covered({basin, cold, 0}, {basin, f, 0}, "TWK"));
    }
    checkWithIndependentReader(db(), "tvx_sanitary_looped_outlet.dxf", true);
}

TEST_F(SgSanitarySchemeTest, AControlValveOnAStoreyTakesTheCirculationToTheLastWarmConsumer)
{
    ASSERT_TRUE(loadSanitaryBlock("S_CONTROLVALVE_THST"));
    ASSERT_TRUE(loadSanitaryBlock("S_CONTROLVALVE_STAT"));
    // The washbasins connect through connector boxes: the one that ends a loop gets its box
    // turned along the pipe, warm water at one end, circulation at the other.
    connectThroughBoxes({"S_Waschtisch"});
    for (int j = 0; j < 2; ++j)
        m_doc.getStrangData(j).MaxPipeType = 32;
    // Storey 2 of strand 0: a control valve between the riser and the washbasin and WC.
    placeSide(2, 0, 1, {"S_CONTROLVALVE_THST", "S_Waschtisch", "S_WC"});
    auto* drawing = dynamic_cast<CSgDrawingSanitary*>(m_doc.getDrawing());
    ASSERT_NE(drawing, nullptr);
    ASSERT_TRUE(drawing->Draw(SG::tDrawOptions()));

    // The valve's riser chain keeps the storey's circulation as its own chain, which ends at
    // the washbasin, the last warm consumer: the loop is split there.
    SG::tSymbol& valve = m_doc.getSymbol({2, 0, 1, 0});
    const SG::tSymbol& basin = m_doc.getSymbol({2, 0, 1, 1});
    std::vector<std::string> circulation;
    for (const auto& chain : drawing->getExtraChains())
        if (chain && chain->medium == 32)
            circulation.push_back(describe(*chain));
    EXPECT_EQ(circulation, std::vector<std::string>{"| S_CONTROLVALVE_THST"});
    auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(valve);
    ASSERT_NE(armature, nullptr);
    const SgDraw::tArmature::tMedium* record = armature->findMedium(32);
    ASSERT_TRUE(record && record->subChain);
    EXPECT_EQ(describe(*record->subChain), "! S_CONTROLVALVE_THST S_Waschtisch");
    EXPECT_NE(basin.drawState.mediumMask & 0x8000, 0) << "the loop ends at the washbasin";
    const auto side = drawing->loopSides.find({2, 0, 1});
    ASSERT_NE(side, drawing->loopSides.end());
    EXPECT_EQ(side->second, 0) << "the loop was split on this side";

    // Hand-computed. Strand 0's warm riser on its first axis (5396.5), circulation 120 and
    // cold 240 right of it. Storey 2's floor F = 7600: warm branch F - 25 = 7575. The valve
    // stands at its laid-out x 6096.5, lowered by the circulation's lane offset 50 to 7550, as
    // the storey valve of the settings, 0.4 x its 200 either side: inlet 6016.5, outlet
    // 6176.5; the outlet's stub runs 200 - 50 = 150 on to 6326.5. From there the valve's own
    // chain drops to the circulation branch 50 under the warm one (7525) and runs to the
    // washbasin's box: the washbasin (6946.5) has its warm point 50 right of it, the box 20
    // long from there, circulation leaving at its far end 7016.5.
    const double f = 7600, level = 7525, loop = 5516.5;
    ASSERT_TRUE(valve.drawState.insertionPoint.isEqualTo(Point3d(6096.5, f, 0)));
    ASSERT_TRUE(basin.drawState.insertionPoint.isEqualTo(Point3d(6946.5, f, 0)));
    EXPECT_EQ(blocks(m_doc.settings.StoreyCircValveType == 0 ? "S_CONTROLVALVE_THST"
                                                             : "S_CONTROLVALVE_STAT")
                  .back(),
              Point3d(6096.5, 7550, 0));
    EXPECT_TRUE(covered({loop, 4000, 0}, {loop, 7550, 0}, "TWZ"));
    EXPECT_TRUE(covered({loop, 7550, 0}, {6016.5, 7550, 0}, "TWZ"));
    EXPECT_TRUE(covered({6176.5, 7550, 0}, {6326.5, 7550, 0}, "TWZ"));
    EXPECT_TRUE(covered({6326.5, 7550, 0}, {6326.5, level, 0}, "TWZ"));
    EXPECT_TRUE(covered({6326.5, level, 0}, {7016.5, level, 0}, "TWZ"));
    EXPECT_TRUE(covered({7016.5, level, 0}, {7016.5, f, 0}, "TWZ"));
    EXPECT_TRUE(covered({5396.5, 7575, 0}, {6996.5, 7575, 0}, "TWW"));
    EXPECT_TRUE(covered({6996.5, 7575, 0}, {6996.5, f, 0}, "TWW"));
    // No circulation leaves the valve's inlet side downwards.
    EXPECT_FALSE(covered({6016.5, 7550, 0}, {6016.5, level, 0}, "TWZ"));
    EXPECT_EQ(openEnds(), "") << "the open pipe ends";

    checkWithIndependentReader(db(), "tvx_sanitary_storey_valve.dxf", true);
}

TEST_F(SgSanitarySchemeTest, ABasementManifoldFeedsItsStrandsConsumersAndTakesTheCirculationBack)
{
    // Cold, warm and circulation on both strands; under the basement ceiling of strand 1, on
    // its outer side away from the house connection, a pipe-run manifold.
    for (int j = 0; j < 2; ++j)
        m_doc.getStrangData(j).MaxPipeType = 32;
    m_doc.getSymbol({0, 1, 1, 0}).setBlockName("S_PipeRunManifold");
    auto* drawing = dynamic_cast<CSgDrawingSanitary*>(m_doc.getDrawing());
    ASSERT_NE(drawing, nullptr);
    ASSERT_TRUE(drawing->Draw(SG::tDrawOptions()));

    // The manifold feeds the showers of its strand with cold and warm water itself, one chain
    // per medium gathered from all storeys.
    SG::tSymbol& manifold = m_doc.getSymbol({0, 1, 1, 0});
    auto* runs = SgDraw::getDrawData<SgDraw::tArmature>(manifold);
    ASSERT_NE(runs, nullptr);
    for (int medium : {8, 16}) {
        SCOPED_TRACE(medium);
        const SgDraw::tArmature::tMedium* record = runs->findMedium(medium);
        ASSERT_TRUE(record && record->subChain);
        // Drawn, the chain starts at the manifold, whose bar feeds each consumer.
        EXPECT_EQ(describe(*record->subChain), "S_PipeRunManifold S_Dusche S_Dusche S_Dusche");
    }
    // So no warm chain ends on strand 1, and its riser needs no loop at its top: the heater's
    // circulation runs on past strand 1's riser to the manifold, which takes it back.
    for (const auto& [side, value] : drawing->loopSides)
        EXPECT_FALSE(std::get<1>(side) == 1 && value == 1)
            << std::get<0>(side) << " " << std::get<2>(side);
    const auto& loops = drawing->getChainList(32);
    ASSERT_FALSE(loops.empty());
    EXPECT_EQ(describe(*loops.front()), "WWB_Direkt -HouseConnection | ! S_PipeRunManifold");
    // Strand 0 keeps its loops on every storey.
    for (int i = 1; i < 4; ++i) {
        const auto found = drawing->loopSides.find({i, 0, 1});
        ASSERT_NE(found, drawing->loopSides.end()) << i;
        EXPECT_EQ(found->second, 1);
    }

    // Drawn. Hand-computed as in the house with circulation above: the basement mains under
    // the ceiling, warm 3950, circulation 3900 and cold 3850, strand 0's risers at 5396.5
    // (warm), 5516.5 (circulation) and 5636.5 (cold). The manifold's laid-out point lies 60
    // right of strand 1's cold axis (8336.5). The mains pass strand 1, whose consumers the
    // manifold feeds, and reach the manifold.
    const double x = 8396.5;
    // Each medium's bar, three outlets ("VV_L03" on the right side) turned half round, stands
    // 100 above its main, warm water's 30 to the left; the main rises 100 before the bar's
    // feed and runs into it.
    EXPECT_EQ(blocks("VV_L03"), (std::vector<Point3d>{{x, 3950, 0}, {x - 30, 4050, 0}}));
    EXPECT_TRUE(covered({5636.5, 3850, 0}, {x - 100, 3850, 0}, "TWK"));
    EXPECT_TRUE(covered({x - 100, 3850, 0}, {x - 100, 3950, 0}, "TWK"));
    EXPECT_TRUE(covered({x - 100, 3950, 0}, {x, 3950, 0}, "TWK"));
    EXPECT_TRUE(covered({5396.5, 3950, 0}, {x - 130, 3950, 0}, "TWW"));
    EXPECT_TRUE(covered({x - 130, 3950, 0}, {x - 130, 4050, 0}, "TWW"));
    EXPECT_TRUE(covered({x - 130, 4050, 0}, {x - 30, 4050, 0}, "TWW"));
    // The circulation main runs on under the warm one to 200 before the warm bar's feed and
    // joins the warm main there.
    EXPECT_TRUE(covered({5516.5, 3900, 0}, {x - 230, 3900, 0}, "TWZ"));
    EXPECT_TRUE(covered({x - 230, 3900, 0}, {x - 230, 3950, 0}, "TWZ"));
    EXPECT_FALSE(covered({x - 230, 3900, 0}, {x, 3900, 0}, "TWZ"));
    // Strand 1 needs no risers of its own.
    EXPECT_FALSE(covered({8336.5, 3850, 0}, {8336.5, 4475, 0}, "TWK"));
    EXPECT_FALSE(covered({8096.5, 3950, 0}, {8096.5, 4575, 0}, "TWW"));
    // The bar's points nearest to each shower feed it (turned half round, the bar's far end
    // lies 200 right of its feed and its outlets 50 apart 50 below it): storey 1 from the far
    // end, storeys 2 and 3 from the outlets 100 and 50 short of it. Each pipe rises to the
    // storey's branch (F - 125 cold, F - 25 warm) and runs to the shower's point (8826.5 cold,
    // 8926.5 warm).
    auto F = [](int i) { return 1600.0 + 3000 * i; };
    struct Feed {
        int storey;
        Point3d cold;
        Point3d warm;
    } feeds[] = {{1, {x + 200, 3950, 0}, {x + 170, 4050, 0}},
                 {2, {x + 150, 3900, 0}, {x + 120, 4000, 0}},
                 {3, {x + 100, 3900, 0}, {x + 70, 4000, 0}}};
    for (const Feed& feed : feeds) {
        SCOPED_TRACE(feed.storey);
        const double c = F(feed.storey) - 125, w = F(feed.storey) - 25;
        EXPECT_TRUE(covered(feed.cold, {feed.cold.x, c, 0}, "TWK"));
        EXPECT_TRUE(covered({feed.cold.x, c, 0}, {8826.5, c, 0}, "TWK"));
        EXPECT_TRUE(covered({8826.5, c, 0}, {8826.5, F(feed.storey), 0}, "TWK"));
        EXPECT_TRUE(covered(feed.warm, {feed.warm.x, w, 0}, "TWW"));
        EXPECT_TRUE(covered({feed.warm.x, w, 0}, {8926.5, w, 0}, "TWW"));
        EXPECT_TRUE(covered({8926.5, w, 0}, {8926.5, F(feed.storey), 0}, "TWW"));
    }
    EXPECT_EQ(openEnds(), "") << "the open pipe ends";
    checkWithIndependentReader(db(), "tvx_sanitary_basement_manifold.dxf", true);
}

TEST_F(SgSanitarySchemeTest, AStoreyValveTakesTheCirculationUpAPipeRunToTheStoreyAbove)
{
    ASSERT_TRUE(loadSanitaryBlock("S_CONTROLVALVE_THST"));
    ASSERT_TRUE(loadSanitaryBlock("S_CONTROLVALVE_STAT"));
    connectThroughBoxes({"S_Waschtisch"});
    for (int j = 0; j < 2; ++j)
        m_doc.getStrangData(j).MaxPipeType = 32;
    // Storey 1 of strand 0: a control valve and the start of a pipe run, which ends in storey 2
    // before that storey's washbasin and WC.
    placeSide(1, 0, 1, {"S_CONTROLVALVE_THST", "PipeRunStart"});
    placeSide(2, 0, 1, {"PipeRunEnd", "S_Waschtisch", "S_WC"});
    auto* drawing = dynamic_cast<CSgDrawingSanitary*>(m_doc.getDrawing());
    ASSERT_NE(drawing, nullptr);
    ASSERT_TRUE(drawing->Draw(SG::tDrawOptions()));

    // The pipe run carries every medium up; in storey 2 each runs on from the pipe-run end,
    // the circulation to the washbasin, the last warm consumer, where its loop ends.
    std::vector<std::string> chains;
    for (const auto& chain : drawing->getExtraChains())
        if (chain && chain->entities.GetSize() > 0 && !chain->entities[0].strang)
            chains.push_back(std::to_string(chain->medium) + " " + describe(*chain) + " [" +
                             chain->name.str() + "]");
    EXPECT_EQ(chains,
              (std::vector<std::string>{
                  "8 PipeRunEnd S_Waschtisch S_WC []", "8 PipeRunStart PipeRunEnd [Nebenstrang]",
                  "16 PipeRunEnd S_Waschtisch []", "16 PipeRunStart PipeRunEnd [Nebenstrang]",
                  "32 PipeRunEnd S_Waschtisch []", "32 PipeRunStart PipeRunEnd [Nebenstrang]"}));
    const SG::tSymbol& basin = m_doc.getSymbol({2, 0, 1, 1});
    EXPECT_NE(basin.drawState.mediumMask & 0x8000, 0) << "the loop ends at the washbasin";
    const auto side = drawing->loopSides.find({2, 0, 1});
    ASSERT_NE(side, drawing->loopSides.end());
    EXPECT_EQ(side->second, 0) << "the loop was split at the pipe-run end";

    // Hand-computed as in the storey valve's scheme above, one storey lower: storey 1's floor
    // F1 = 4600, its branches warm 4575, circulation 4525, cold 4475; the valve at 6096.5,
    // lowered to 4550, its outlet's stub on to 6326.5. The pipe run's start and end stand one
    // above the other at 6696.5; each medium's run rises on the start's point moved right by
    // its lane offset (warm 0, circulation 50, cold 100) from its storey-1 branch to its
    // storey-2 branch (F2 = 7600: warm 7575, circulation 7525, cold 7475). The washbasin
    // stands 550 right of the pipe-run end (its points: cold 7196.5, warm 7296.5, the warm
    // box's far end 7316.5), the WC 800 further (8046.5).
    EXPECT_DOUBLE_EQ(m_doc.getSymbol({1, 0, 1, 1}).drawState.insertionPoint.x, 6696.5);
    EXPECT_DOUBLE_EQ(m_doc.getSymbol({2, 0, 1, 0}).drawState.insertionPoint.x, 6696.5);
    ASSERT_TRUE(basin.drawState.insertionPoint.isEqualTo(Point3d(7246.5, 7600, 0)));
    EXPECT_EQ(blocks(m_doc.settings.StoreyCircValveType == 0 ? "S_CONTROLVALVE_THST"
                                                             : "S_CONTROLVALVE_STAT")
                  .back(),
              Point3d(6096.5, 4550, 0));
    struct Run {
        const char* medium;
        double riser, x, low, high, consumer;
    } runs[] = {{"TWW", 5396.5, 6696.5, 4575, 7575, 7296.5},
                {"TWK", 5636.5, 6796.5, 4475, 7475, 7196.5}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.medium);
        EXPECT_TRUE(covered({run.riser, run.low, 0}, {run.x, run.low, 0}, run.medium));
        EXPECT_TRUE(covered({run.x, run.low, 0}, {run.x, run.high, 0}, run.medium));
        EXPECT_TRUE(covered({run.x, run.high, 0}, {run.consumer, run.high, 0}, run.medium));
        EXPECT_TRUE(covered({run.consumer, run.high, 0}, {run.consumer, 7600, 0}, run.medium));
    }
    EXPECT_TRUE(covered({7196.5, 7475, 0}, {8046.5, 7475, 0}, "TWK"));
    EXPECT_TRUE(covered({8046.5, 7475, 0}, {8046.5, 7600, 0}, "TWK"));
    // The circulation: from its riser through the valve, down to its branch, along it to the
    // pipe run, up the run and on to the washbasin's box.
    EXPECT_TRUE(covered({5516.5, 4550, 0}, {6016.5, 4550, 0}, "TWZ"));
    EXPECT_TRUE(covered({6176.5, 4550, 0}, {6326.5, 4550, 0}, "TWZ"));
    EXPECT_TRUE(covered({6326.5, 4550, 0}, {6326.5, 4525, 0}, "TWZ"));
    EXPECT_TRUE(covered({6326.5, 4525, 0}, {6746.5, 4525, 0}, "TWZ"));
    EXPECT_TRUE(covered({6746.5, 4525, 0}, {6746.5, 7525, 0}, "TWZ"));
    EXPECT_TRUE(covered({6746.5, 7525, 0}, {7316.5, 7525, 0}, "TWZ"));
    EXPECT_TRUE(covered({7316.5, 7525, 0}, {7316.5, 7600, 0}, "TWZ"));
    EXPECT_FALSE(covered({7316.5, 7525, 0}, {8046.5, 7525, 0}, "TWZ"))
        << "no circulation at the WC";
    EXPECT_EQ(openEnds(), "") << "the open pipe ends";

    // Where each medium turns up into the pipe run and at its top, the fittings pass sets a bend
    // into the corner: both pipes end 20 (the fitting scale) short of it, on the bend's legs.
    const std::vector<Point3d> bends = blocks("FIT_R90");
    const struct Corner {
        double x, y;
    } corners[] = {{6696.5, 4575}, {6696.5, 7575}, {6746.5, 4525},
                   {6746.5, 7525}, {6796.5, 4475}, {6796.5, 7475}};
    for (const Corner& corner : corners)
        EXPECT_EQ(std::count_if(bends.begin(), bends.end(),
                                [&](const Point3d& p) {
                                    return p.isEqualTo(Point3d(corner.x, corner.y, 0));
                                }),
                  1)
            << corner.x << "," << corner.y;
    EXPECT_TRUE(hasLine({6696.5, 4595, 0}, {6696.5, 7555, 0}, "TWW"));
    EXPECT_TRUE(hasLine({6796.5, 4495, 0}, {6796.5, 7455, 0}, "TWK"));
    EXPECT_TRUE(hasLine({6816.5, 7475, 0}, {7176.5, 7475, 0}, "TWK"));
    checkWithIndependentReader(db(), "tvx_sanitary_pipe_run.dxf", true);

    // Without the bend at the cold run's top both pipe ends there lie open: the report marks
    // them.
    for (ObjectId id : modelSpace())
        if (host::db::ObjectPtr<host::db::BlockReference> ref(id, host::db::OpenMode::ForWrite);
            ref && ref->position().isEqualTo(Point3d(6796.5, 7475, 0))) {
            host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
            if (block && block->name() == "FIT_R90") {
                ASSERT_TRUE(ref->erase().ok());
            }
        }
    EXPECT_EQ(drawing->reportOpenPipeEnds(), 2);
    std::vector<Point3d> marks = blocks("Error");
    std::sort(marks.begin(), marks.end(),
              [](const Point3d& a, const Point3d& b) { return a.x < b.x; });
    EXPECT_EQ(marks, (std::vector<Point3d>{{6796.5, 7455, 0}, {6816.5, 7475, 0}}));
}

TEST_F(SgSanitarySchemeTest, ATeeBehindAStoreyValveLeavesNoStubOpen)
{
    ASSERT_TRUE(loadSanitaryBlock("S_CONTROLVALVE_THST"));
    ASSERT_TRUE(loadSanitaryBlock("S_CONTROLVALVE_STAT"));
    connectThroughBoxes({"S_Waschtisch"});
    for (int j = 0; j < 2; ++j)
        m_doc.getStrangData(j).MaxPipeType = 32;
    // Storey 2 of strand 0: a control valve, then a tee branching to the right before the
    // washbasin and the WC. Neither fixture is a tap a tee branches to, so the tee opens no
    // branch in any medium and the branches run on through its place.
    placeSide(2, 0, 1, {"S_CONTROLVALVE_THST", "TPeace", "S_Waschtisch", "S_WC"});
    m_doc.getSymbol({2, 0, 1, 1}).setConnMode(5);
    auto* drawing = dynamic_cast<CSgDrawingSanitary*>(m_doc.getDrawing());
    ASSERT_NE(drawing, nullptr);
    ASSERT_TRUE(drawing->Draw(SG::tDrawOptions()));

    // The cold and warm side chains (never finished) and the valve's circulation sub-chain all
    // pass over the tee.
    std::vector<std::string> chains;
    for (const auto& chain : drawing->getExtraChains())
        if (chain && describe(*chain).find("TPeace") != std::string::npos)
            chains.push_back(std::to_string(chain->medium) + " " + describe(*chain));
    EXPECT_EQ(chains,
              (std::vector<std::string>{"8 | -S_CONTROLVALVE_THST -TPeace5 S_Waschtisch S_WC",
                                        "16 | -S_CONTROLVALVE_THST -TPeace5 S_Waschtisch"}));
    SG::tSymbol& valve = m_doc.getSymbol({2, 0, 1, 0});
    auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(valve);
    ASSERT_NE(armature, nullptr);
    const SgDraw::tArmature::tMedium* record = armature->findMedium(32);
    ASSERT_TRUE(record && record->subChain);
    EXPECT_EQ(describe(*record->subChain), "! S_CONTROLVALVE_THST -TPeace5 S_Waschtisch");

    // Hand-computed as in the storey valve's scheme above (storey 2, F = 7600): the valve at
    // 6096.5, the tee laid out 500 right of it (6596.5), the washbasin 650 further (7246.5:
    // cold point 7196.5, warm 7296.5, the circulation box's far end 7316.5), the WC at 8046.5.
    const double f = 7600;
    ASSERT_TRUE(
        m_doc.getSymbol({2, 0, 1, 1}).drawState.insertionPoint.isEqualTo(Point3d(6596.5, f, 0)));
    ASSERT_TRUE(
        m_doc.getSymbol({2, 0, 1, 2}).drawState.insertionPoint.isEqualTo(Point3d(7246.5, f, 0)));
    EXPECT_TRUE(covered({5636.5, 7475, 0}, {8046.5, 7475, 0}, "TWK"));
    EXPECT_TRUE(covered({7196.5, 7475, 0}, {7196.5, f, 0}, "TWK"));
    EXPECT_TRUE(covered({8046.5, 7475, 0}, {8046.5, f, 0}, "TWK"));
    EXPECT_TRUE(covered({5396.5, 7575, 0}, {7296.5, 7575, 0}, "TWW"));
    EXPECT_TRUE(covered({7296.5, 7575, 0}, {7296.5, f, 0}, "TWW"));
    EXPECT_TRUE(covered({5516.5, 7550, 0}, {6016.5, 7550, 0}, "TWZ"));
    EXPECT_TRUE(covered({6176.5, 7550, 0}, {6326.5, 7550, 0}, "TWZ"));
    EXPECT_TRUE(covered({6326.5, 7525, 0}, {7316.5, 7525, 0}, "TWZ"));
    EXPECT_TRUE(covered({7316.5, 7525, 0}, {7316.5, f, 0}, "TWZ"));
    // No stub rises at the tee's place (cold, warm and circulation lanes 0, 70 and 140 on).
    for (const SchemeSegment& s : segments())
        for (const double x : {6596.5, 6666.5, 6736.5})
            EXPECT_FALSE(std::abs(s.a.x - x) < 1e-6 && std::abs(s.b.x - x) < 1e-6)
                << s.layer << " " << s.a.y << ".." << s.b.y;
    EXPECT_EQ(openEnds(), "") << "the open pipe ends";
    checkWithIndependentReader(db(), "tvx_sanitary_tee_behind_valve.dxf", true);
}

TEST_F(SgSanitarySchemeTest, AWashbasinWithItsOwnHeightKeepsItsWaterScaleAndLayer)
{
    // The washbasin of storey 2 carries its own record, which gives it a mounting height of
    // 800; everything else (its media, scale and layer) still comes from its block.
    m_doc.getSymbol({2, 0, 1, 0}).getOwnProps().Height = 800;
    ASSERT_TRUE(m_doc.getDrawing()->Draw(SG::tDrawOptions()));

    // Hand-computed as in the four-storey house: the washbasins at x 6196.5 on their floors
    // (F = 1600 + 3000 i), their cold points 50 left and warm points 50 right, the branches
    // at F - 125 (cold) and F - 25 (warm). Storey 2's washbasin stands 800 above its floor and
    // its connection lines reach down from there.
    std::vector<ObjectId> basins;
    for (ObjectId id : modelSpace())
        if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
            host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
            if (block && block->name() == "S_Waschtisch")
                basins.push_back(id);
        }
    ASSERT_EQ(basins.size(), 3u);
    host::db::ObjectPtr<host::db::BlockReference> low(basins[0]);
    host::db::ObjectPtr<host::db::BlockReference> raised(basins[1]);
    ASSERT_TRUE(low && raised);
    EXPECT_TRUE(low->position().isEqualTo(Point3d(6196.5, 4600, 0)));
    EXPECT_TRUE(raised->position().isEqualTo(Point3d(6196.5, 8400, 0)));
    EXPECT_DOUBLE_EQ(raised->scaleFactors().sx, low->scaleFactors().sx) << "its symbol factor";
    EXPECT_EQ(raised->layer(), low->layer()) << "its layer component";
    EXPECT_TRUE(covered({6146.5, 8400, 0}, {6146.5, 7475, 0}, "TWK"));
    EXPECT_TRUE(covered({6246.5, 8400, 0}, {6246.5, 7575, 0}, "TWW")) << "its warm water";
    EXPECT_TRUE(covered({5396.5, 7575, 0}, {6246.5, 7575, 0}, "TWW"));
    EXPECT_EQ(openEnds(), "") << "the open pipe ends";
    checkWithIndependentReader(db(), "tvx_sanitary_own_height.dxf", true);
}

TEST_F(SgSanitarySchemeTest, AVentBlockMissingFromTheLibraryIsNamedOnceAndTheSchemeIsDrawn)
{
    // The user names a vent for strand 0 whose block the symbol library does not hold.
    m_doc.getStrangData(0).VentBlockName = "S_Rohrbelueftung_X";
    const std::size_t before = ed().commandLine().transcript().size();
    ASSERT_TRUE(m_doc.getDrawing()->Draw(SG::tDrawOptions()));
    const auto& lines = ed().commandLine().transcript();
    const std::vector<std::string> told(lines.begin() + static_cast<std::ptrdiff_t>(before),
                                        lines.end());
    // Both risers ask for it (the loader says each time that it has no such file); the scheme's
    // report names it once, in these words, when the draw ends.
    EXPECT_EQ(std::count(told.begin(), told.end(), "Block nicht gefunden: S_Rohrbelueftung_X"), 1)
        << testing::PrintToString(told);
    const auto zoom = std::find(told.begin(), told.end(), "Command: _ZOOM");
    ASSERT_NE(zoom, told.begin());
    EXPECT_EQ(*(zoom - 1), "Block nicht gefunden: S_Rohrbelueftung_X")
        << "the last line of the draw, before the view moves to the scheme";

    // The rest is drawn: the risers of strand 0 reach two thirds up the top occupied storey
    // (10500 + 2000) where the vent would stand; strand 1 ends at its top branch as before.
    EXPECT_TRUE(covered({5516.5, 3850, 0}, {5516.5, 12500, 0}, "TWK"));
    EXPECT_TRUE(covered({5396.5, 3950, 0}, {5396.5, 12500, 0}, "TWW"));
    EXPECT_TRUE(covered({8166.5, 3850, 0}, {8166.5, 10475, 0}, "TWK"));
    EXPECT_FALSE(covered({8166.5, 10475, 0}, {8166.5, 12500, 0}, "TWK"));
    EXPECT_TRUE(blocks("S_Rohrbelueftung_X").empty());
    // Without their vent the two risers end open, and the report marks both ends in the order
    // the risers were drawn: cold water first.
    EXPECT_EQ(openEnds(), "5516.500000,12500.000000 5396.500000,12500.000000");
    checkWithIndependentReader(db(), "tvx_sanitary_missing_vent.dxf", true);
}

TEST_F(SgSanitarySchemeTest, MeasuringASymbolLeavesNothingInThePipeRegister)
{
    // The house connection is measured by drawing it and erasing it again. The pipes that
    // measuring draw registered went with it: a connection that the real drawing creates later
    // may take the address of a measured one, and a register still holding it would count the
    // new one as drawn (a tee then loses its stub and branch, depending on the heap).
    auto* drawing = dynamic_cast<CSgDrawingSanitary*>(m_doc.getDrawing());
    ASSERT_NE(drawing, nullptr);
    ASSERT_TRUE(drawing->Draw(SG::tDrawOptions()));
    ASSERT_FALSE(drawing->connectionPipes.empty());
    int gone = 0;
    for (const auto& [conn, pipe] : drawing->connectionPipes)
        if (!pipe.isNull() && pipe.isErased())
            ++gone;
    EXPECT_EQ(gone, 0) << "registered pipes that are no longer in the drawing";

    // Measured on its own, the house connection adds nothing to the register and changes
    // nothing in it.
    SG::tSymbol& house = m_doc.getSymbol({0, 0, 0, 0});
    const auto before = drawing->connectionPipes;
    drawing->clearExtentsCache();
    house.drawState.entityId = ObjectId();
    ASSERT_EQ(drawing->measureSymbol(house), 1);
    EXPECT_TRUE(drawing->connectionPipes == before);
}

TEST_F(SgSanitarySchemeTest, ATeeOnAStoreysSideChainFeedsItsBranchFromItsStub)
{
    ASSERT_TRUE(loadSanitaryBlock("S_87"));
    // Storey 2 of strand 0: a tee branching both ways, a flow heater and a washbasin. Towards
    // the riser the tee reaches nothing; towards the outside its branch takes the flow heater
    // (a tap a tee branches to) and stops at the washbasin, which the side's cold chain feeds
    // past the tee. The flow heater heats the washbasin's warm water.
    placeSide(2, 0, 1, {"TPeace", "S_87", "S_Waschtisch"});
    m_doc.getSymbol({2, 0, 1, 0}).setConnMode(4);
    auto* drawing = dynamic_cast<CSgDrawingSanitary*>(m_doc.getDrawing());
    ASSERT_NE(drawing, nullptr);
    ASSERT_TRUE(drawing->Draw(SG::tDrawOptions()));

    // The side's cold chain is never finished, yet its tee keeps its branch.
    std::vector<std::string> chains;
    for (const auto& chain : drawing->getExtraChains())
        if (chain && describe(*chain).find("TPeace") != std::string::npos)
            chains.push_back(std::to_string(chain->medium) + " " + describe(*chain));
    EXPECT_EQ(chains, (std::vector<std::string>{"16 ! -TPeace4 S_87 S_Waschtisch",
                                                "8 | TPeace4 S_Waschtisch"}));
    auto* tee = SgDraw::getDrawData<SgDraw::tTPeace>(m_doc.getSymbol({2, 0, 1, 0}));
    ASSERT_NE(tee, nullptr);
    SgDraw::tTPeace::tMedium* cold = tee->getMedium(8);
    ASSERT_NE(cold, nullptr);
    EXPECT_EQ(cold->left, nullptr);
    ASSERT_NE(cold->right, nullptr);
    EXPECT_EQ(describe(*cold->right), "TPeace4 S_87");

    // Hand-computed as in the four-storey house (storey 2: F = 7600, cold branch F - 125 =
    // 7475, warm F - 25 = 7575; strand 0's cold riser at 5516.5, its warm one at 5396.5). The
    // tee stands 200 + 300 right of the second axis (5846.5), the flow heater 550 further
    // (6396.5, cold point 75 left and warm point 75 right of it, 100 below its floor), the
    // washbasin 700 further (7096.5, cold point 7046.5, warm 7146.5).
    const double f = 7600;
    ASSERT_TRUE(
        m_doc.getSymbol({2, 0, 1, 0}).drawState.insertionPoint.isEqualTo(Point3d(5846.5, f, 0)));
    ASSERT_TRUE(
        m_doc.getSymbol({2, 0, 1, 1}).drawState.insertionPoint.isEqualTo(Point3d(6396.5, f, 0)));
    ASSERT_TRUE(
        m_doc.getSymbol({2, 0, 1, 2}).drawState.insertionPoint.isEqualTo(Point3d(7096.5, f, 0)));
    // The cold branch runs from the riser past the tee to the washbasin.
    EXPECT_TRUE(covered({5516.5, 7475, 0}, {7046.5, 7475, 0}, "TWK"));
    EXPECT_TRUE(covered({7046.5, 7475, 0}, {7046.5, f, 0}, "TWK"));
    // The tee's stub rises 70 and its branch runs on at the stub's top to the flow heater.
    EXPECT_TRUE(covered({5846.5, 7475, 0}, {5846.5, 7545, 0}, "TWK"));
    EXPECT_TRUE(covered({5846.5, 7545, 0}, {6321.5, 7545, 0}, "TWK"));
    EXPECT_TRUE(covered({6321.5, 7545, 0}, {6321.5, 7500, 0}, "TWK"));
    // The flow heater's warm water goes down to the warm branch and on to the washbasin; no
    // warm water of the riser reaches this storey.
    EXPECT_TRUE(covered({6471.5, 7500, 0}, {6471.5, 7575, 0}, "TWW"));
    EXPECT_TRUE(covered({6471.5, 7575, 0}, {7146.5, 7575, 0}, "TWW"));
    EXPECT_TRUE(covered({7146.5, 7575, 0}, {7146.5, f, 0}, "TWW"));
    EXPECT_FALSE(covered({5396.5, 7575, 0}, {5846.5, 7575, 0}, "TWW"));
    EXPECT_EQ(openEnds(), "") << "the open pipe ends";
    checkWithIndependentReader(db(), "tvx_sanitary_tee_branch.dxf", true);
}
