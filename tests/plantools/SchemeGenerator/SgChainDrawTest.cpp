// Chain drawing in a drawing: a drinking-water scheme of three storeys and two strands drawn
// with its distribution pipes, the water meter on its riser and the riser levels; the vertical
// chain drawer, the dispatch's error handling and the report of open pipe ends.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgDrawData.h"
#include "plantools/SchemeGenerator/SgDrawing.h"
#include "plantools/SchemeGenerator/SgDrawingTrades.h"

#include "plantools/app/FrameworkComponents.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/fittings/EntityOps.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/platform/host/editor/HostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using host::geom::Point3d;

namespace {

const std::filesystem::path kSymbols =
    std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" / "Symbol Toolbars";

// Builds what the sanitary chain building would for this small scheme: the water meters on
// their risers, then one strand chain per storey and strand that leaves the riser.
class RiserSchemeDrawing : public CSgDrawingSanitary {
public:
    using CSgDrawingSanitary::CSgDrawingSanitary;
    int drawScheme() override
    {
        if (!buildChains)
            return 1;
        for (int i = 0; i < storeyCount; ++i)
            for (int j : drawnStrands) {
                for (SG::tStrangSide& side : getDocument()->getStrang(i, j).sides)
                    if (SG::tSymbol* meter = side.findSymbol(SG::eWaterMeter)) {
                        auto riser = buildTypeChains(side, 8, *meter);
                        finishChain(riser, CString());
                    }
                auto strand = buildStrandChain(i, j, 8, nullptr);
                if (strand && strand->findActiveFrom(0, false) >= 0) {
                    strand->setSkipOfFirstStrang(1);
                    finishChain(strand, CString());
                }
            }
        drawAllChains();
        // The risers up to their branch levels, as the trade draws them.
        for (int j : drawnStrands) {
            const SG::tStrangLane& lane = getDocument()->getStrangData(j).lanes[0];
            const tLineSeg run = lane.getRun();
            if (lane.positions.empty())
                continue;
            const double x = getRiserX(j, 8);
            const host::db::ObjectId riser = addLineOnLayer(
                Point3d(x, run.m_start.y, 0), Point3d(x, run.m_end.y, 0), lane.layerId);
            getDocument()->getStrangData(j).lanes[0].run.front().m_id = riser;
            registerEntityGroup(riser);
        }
        if (strandValves)
            drawStrandValves(getChainList(8));
        // What the chains drew, before the fittings pass trims and splits it.
        drawnLines.clear();
        if (host::db::Database* db = host::db::workingDatabase())
            if (host::db::ObjectPtr<host::db::BlockTableRecord> model(db->modelSpaceId()); model)
                for (host::db::ObjectId id : model->entityIds())
                    if (host::db::ObjectPtr<host::db::Line> line(id); line)
                        drawnLines.emplace_back(line->start(), line->end());
        return 1;
    }
    using CSgDrawing::chainLists;
    using CSgDrawing::extraChains;
    bool buildChains = true;
    bool strandValves = false;
    std::vector<std::pair<Point3d, Point3d>> drawnLines;
};

bool sameLine(const std::pair<Point3d, Point3d>& l, const Point3d& a, const Point3d& b)
{
    return (l.first.isEqualTo(a) && l.second.isEqualTo(b)) ||
           (l.first.isEqualTo(b) && l.second.isEqualTo(a));
}

// Whether the piece lies on the line between its ends.
bool within(const std::pair<Point3d, Point3d>& piece, const std::pair<Point3d, Point3d>& line)
{
    const host::geom::Vector3d d = line.second - line.first;
    const double length = d.length();
    if (length < 1e-9)
        return false;
    for (const Point3d& p : {piece.first, piece.second}) {
        const double t = (p - line.first).dotProduct(d) / (length * length);
        const Point3d foot = line.first + d * t;
        if (t < -1e-9 || t > 1 + 1e-9 || foot.distanceTo(p) > 1e-6)
            return false;
    }
    return true;
}

class SgChainDrawTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        m_store = std::make_unique<TARVEXVARS>(&db());
        m_previous = plantools::app::settingsStore();
        plantools::app::settingsStore() = m_store.get();
        plantools::app::defineFrameworkComponents();
        tvxAnlageRecord system;
        system.dictKey = system.layerKey = system.designation = "A";
        ASSERT_TRUE(tvxAnlagenManager::instance().appendRec(system).ok());
        ASSERT_TRUE(tvxAnlagenManager::instance().setActSelection("A").ok());
        tvxPlanartRecord plan;
        plan.dictKey = plan.layerKey = plan.designation = "S";
        ASSERT_TRUE(tvxPlanartenManager::instance().appendRec(plan).ok());
        ASSERT_TRUE(tvxPlanartenManager::instance().setActSelection("S").ok());
        tvxGewerkRecord trade;
        trade.dictKey = trade.layerKey = trade.designation = "S";
        ASSERT_TRUE(tvxGewerkeManager::instance().appendRec(trade).ok());
        ASSERT_TRUE(
            FrameworkHelpers::appendMedium("ohne Medium", "$OHNE$", "X", 256, -1, "Continuous")
                .ok());
        // The pipes go onto the drawing component's layer of their medium.
        ASSERT_TRUE(
            FrameworkHelpers::appendKomponente("ZEICHNEN", "ZEICHNEN", "ZEICHNEN", 7, 25).ok());
        ASSERT_TRUE(
            FrameworkHelpers::appendMedium("Kaltwasser", "TWK", "TWK", 4, -1, "Continuous").ok());
        // The fittings pass finds its blocks in the drawing.
        const std::filesystem::path data = std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data";
        for (const char* name : {"FIT_R90", "FIT_T", "FIT_KT", "FIT_R90K"})
            ASSERT_FALSE(
                BlockDefLoad(CString((data / "Fittings" / name).string().c_str()), name).isNull());
        for (const char* name : {"S_4102", "S_461", "S_VALVE"})
            ASSERT_FALSE(BlockDefLoad(CString((kSymbols / "Sanitaer" / "Symbols" /
                                               (std::string(name) + ".dxf"))
                                                  .string()
                                                  .c_str()),
                                      name)
                             .isNull())
                << name;
        m_doc.newScheme(CSgFiler::kSanitary);
        for (int i = 0; i < 3; ++i) {
            m_doc.insertStorey(i);
            m_doc.getStorey(i).Height = 3000;
            m_doc.getStorey(i).Bodenaufbau = 100;
            m_doc.getStorey(i).Deckendicke = 200;
        }
        for (int j = 0; j < 2; ++j) {
            m_doc.insertStrang(j);
            m_doc.getStrangData(j).MaxPipeType = 8;
        }
        for (int i = 0; i < 3; ++i)
            m_doc.getSymbol({i, 0, 0, 0}).setBlockName("S_461");
        m_doc.getSymbol({0, 1, 1, 0}).setBlockName("S_4102");
        m_doc.getSymbol({0, 1, 1, 1}).setBlockName("S_461");
        for (int i = 1; i < 3; ++i)
            m_doc.getSymbol({i, 1, 1, 0}).setBlockName("S_461");
    }
    void TearDown() override
    {
        plantools::app::settingsStore() = m_previous;
        m_store.reset();
        HostFixture::TearDown();
    }

    // Saved, read back and checked by the independent reader.
    void saveAndCheck(const char* name)
    {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
        auto saved = host::dxf::writeDxfFile(db(), path);
        ASSERT_TRUE(saved.ok()) << saved.error().message;
        const std::filesystem::path checker =
            std::filesystem::path(TVX_TESTDATA_DIR).parent_path() / "tools" / "dxfcheck.py";
        if (!std::filesystem::exists(checker) || !std::filesystem::exists("/usr/bin/python3"))
            GTEST_SKIP() << "no independent DXF reader here";
        const std::string cmd = "/usr/bin/python3 " + checker.string() + " '" + path.string() +
                                "' > '" + path.string() + ".txt' 2>&1";
        const int rc = std::system(cmd.c_str());
        std::ifstream out(path.string() + ".txt");
        const std::string report((std::istreambuf_iterator<char>(out)), {});
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << report;
    }

    int countBlocks(const std::string& name)
    {
        int n = 0;
        for (host::db::ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
                host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
                n += block->name() == name ? 1 : 0;
            }
        return n;
    }

    // The storey section's level lines (colour 25) are no pipes.
    static bool isPipe(const host::db::Line& line) { return line.colorIndex() != 25; }

    std::vector<std::pair<Point3d, Point3d>> lines()
    {
        std::vector<std::pair<Point3d, Point3d>> out;
        for (host::db::ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::Line> line(id); line && isPipe(*line))
                out.emplace_back(line->start(), line->end());
        return out;
    }

    bool hasLine(const Point3d& a, const Point3d& b)
    {
        for (const auto& [s, e] : lines())
            if ((s.isEqualTo(a) && e.isEqualTo(b)) || (s.isEqualTo(b) && e.isEqualTo(a)))
                return true;
        return false;
    }

    std::unique_ptr<TARVEXVARS> m_store;
    TARVEXVARS* m_previous = nullptr;
    CSgFiler m_doc;
};

} // namespace

TEST_F(SgChainDrawTest, ADrinkingWaterSchemeIsPipedAlongItsChains)
{
    for (int i = 0; i < 3; ++i)
        m_doc.getStrang(i, 0).Section.Length = i + 1.0;
    RiserSchemeDrawing drawing(&m_doc);
    SG::tDrawOptions options;
    ASSERT_TRUE(drawing.Draw(options));

    // Hand-computed. Strand 0: left width 300 (outer) + 500 + 300 + 500 = 1600 from
    // x0 = 2000 + 312.5, axis 3912.5; its right side and strand 1's left are 500 each, no lane
    // gap for cold water only: axis 4912.5. S_461 (widened to -195..305, connection at its
    // insertion point) stands 200 + 300 + 305 left of axis 0 at 3107.5, and 200 + 300 + 195 right
    // of axis 1 at 5607.5. In storey 0 the water meter S_4102 (-350..350) is at 4912.5 + 200 +
    // 300 + 350 = 5762.5, its points P1/P2 250 either side; the consumer beyond it at 6112.5 +
    // 300 + 195 = 6607.5. Floors at 1600, 4600, 7600; pipe levels 25 below them.
    // The meter's riser chain runs above (no heater): its stub goes from P1 200 down to 1400,
    // the riser pipe leaves the riser there; its consumer hangs on P2 at the level.
    struct Pipe {
        Point3d a, b;
    };
    const Pipe expected[] = {
        {{3912.5, 1575, 0}, {3107.5, 1575, 0}},
        {{3107.5, 1575, 0}, {3107.5, 1600, 0}},
        {{3912.5, 4575, 0}, {3107.5, 4575, 0}},
        {{3107.5, 4575, 0}, {3107.5, 4600, 0}},
        {{3912.5, 7575, 0}, {3107.5, 7575, 0}},
        {{3107.5, 7575, 0}, {3107.5, 7600, 0}},
        {{5512.5, 1600, 0}, {5512.5, 1400, 0}},
        {{4912.5, 1400, 0}, {5512.5, 1400, 0}},
        {{6012.5, 1600, 0}, {6012.5, 1575, 0}},
        {{6012.5, 1575, 0}, {6607.5, 1575, 0}},
        {{6607.5, 1575, 0}, {6607.5, 1600, 0}},
        {{4912.5, 4575, 0}, {5607.5, 4575, 0}},
        {{5607.5, 4575, 0}, {5607.5, 4600, 0}},
        {{4912.5, 7575, 0}, {5607.5, 7575, 0}},
        {{5607.5, 7575, 0}, {5607.5, 7600, 0}},
        // The risers from the lowest to the highest branch.
        {{3912.5, 1575, 0}, {3912.5, 7575, 0}},
        {{4912.5, 1400, 0}, {4912.5, 7575, 0}},
    };
    auto drawnByChains = [&] {
        for (const Pipe& pipe : expected)
            EXPECT_TRUE(std::any_of(drawing.drawnLines.begin(), drawing.drawnLines.end(),
                                    [&](const auto& l) { return sameLine(l, pipe.a, pipe.b); }))
                << pipe.a.x << "," << pipe.a.y << " - " << pipe.b.x << "," << pipe.b.y;
        EXPECT_EQ(drawing.drawnLines.size(), std::size(expected)) << "nothing else is drawn";
        // The fittings pass then only trims the pipes at their bends and splits them at tees.
        for (const auto& piece : lines())
            EXPECT_TRUE(std::any_of(std::begin(expected), std::end(expected),
                                    [&](const Pipe& p) {
                                        return within(piece, {p.a, p.b});
                                    }))
                << piece.first.x << "," << piece.first.y << " - " << piece.second.x << ","
                << piece.second.y;
        EXPECT_GT(countBlocks("FIT_R90") + countBlocks("FIT_T"), 0);
    };
    drawnByChains();
    EXPECT_EQ(m_doc.getStrangData(0).lanes[0].positions, (std::vector<double>{1575, 4575, 7575}));
    EXPECT_EQ(m_doc.getStrangData(1).lanes[0].positions, (std::vector<double>{1400, 4575, 7575}));
    EXPECT_EQ(countBlocks("S_4102"), 1) << "the meter is drawn once, as the riser's armature";

    // The fittings split strand 0's riser at the tee of storey 1: its first piece runs from
    // storey 0 into storey 1 and carries both storeys' riser sections (1 m + 2 m).
    const host::db::ObjectId riser = m_doc.getStrangData(0).lanes[0].run.front().m_id;
    const tDrawnSection* section = drawing.findDrawnSection(riser);
    ASSERT_NE(section, nullptr);
    EXPECT_DOUBLE_EQ(section->section.Length, 3.0);
    EXPECT_EQ(section->medium, 8);
    EXPECT_EQ(countBlocks("Error"), 0) << "every pipe end meets a pipe or a connection";

    // Every pipe lies on the cold-water pipe layer.
    const host::db::ObjectId layer = drawing.getPipeLayer(8, 0, false);
    ASSERT_FALSE(layer.isNull());
    for (host::db::ObjectId id : modelSpace()) {
        if (host::db::ObjectPtr<host::db::Line> line(id); line && isPipe(*line)) {
            EXPECT_EQ(line->layerId(), layer);
        }
    }

    // Drawn again, the scheme replaces itself.
    const std::size_t pieces = lines().size();
    ASSERT_TRUE(drawing.Draw(options));
    drawnByChains();
    EXPECT_EQ(lines().size(), pieces);
    EXPECT_EQ(countBlocks("S_4102"), 1);
    saveAndCheck("tvx_scheme_chains.dxf");
}

TEST_F(SgChainDrawTest, VerticalLoopChainsAndFailingChainsOfTheDispatch)
{
    RiserSchemeDrawing drawing(&m_doc);
    drawing.buildChains = false;
    SG::tDrawOptions options;
    ASSERT_TRUE(drawing.Draw(options));
    ASSERT_TRUE(lines().empty());

    auto loop = [&](int storey) {
        auto chain = std::make_unique<SG::tSymbolChain>(8);
        chain->addSymbol(&m_doc.getSymbol({storey, 0, 0, 0}), true);
        chain->addSymbol(&m_doc.getSymbol({storey, 1, 1, 0}), true);
        chain->name = "LoopLastSymbol";
        chain->drawingMode = 1;
        return chain;
    };
    // An empty chain is an invalid argument: it ends its list, the next list is still drawn.
    drawing.chainLists[0].push_back(std::make_unique<SG::tSymbolChain>(8));
    drawing.chainLists[0].push_back(loop(1));
    drawing.extraChains.push_back(loop(2));
    drawing.drawAllChains();
    // One pipe at the level 25 below the floor of storey 2 between the two consumers.
    EXPECT_TRUE(hasLine({3107.5, 7600, 0}, {3107.5, 7575, 0}));
    EXPECT_TRUE(hasLine({3107.5, 7575, 0}, {5607.5, 7575, 0}));
    EXPECT_TRUE(hasLine({5607.5, 7575, 0}, {5607.5, 7600, 0}));
    EXPECT_EQ(lines().size(), 3u) << "storey 1's chain came after the failing one";

    // A vertical chain without a connection-type symbol and another name draws nothing.
    auto other = loop(1);
    other->name = "Verteiler";
    EXPECT_EQ(drawing.drawVerticalChain(*other), 0);
    EXPECT_EQ(lines().size(), 3u);
}

TEST_F(SgChainDrawTest, OpenPipeEndsGetAnErrorBlockTurnedAwayFromItsNeighbour)
{
    ASSERT_FALSE(BlockDefLoad(CString((std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" /
                                       "plantools" / "Error")
                                          .string()
                                          .c_str()),
                              "Error")
                     .isNull());
    RiserSchemeDrawing drawing(&m_doc);
    ASSERT_TRUE(drawing.prepare());
    drawing.writeStoreyRecords();
    const host::db::ObjectId layer = drawing.getPipeLayer(8, 0, false);
    ASSERT_FALSE(layer.isNull());
    // A line whose ends touch nothing, a second one starting right above the first's start, a
    // pair that meet, and a line on another layer.
    addLineOnLayer({0, 0, 0}, {1000, 0, 0}, layer);
    addLineOnLayer({0, 10, 0}, {0, 5000, 0}, layer);
    addLineOnLayer({3000, 0, 0}, {4000, 0, 0}, layer);
    addLineOnLayer({4000, 0, 0}, {4000, 1000, 0}, layer);
    addLineOnLayer({8000, 0, 0}, {9000, 0, 0}, host::db::ObjectId());
    EXPECT_EQ(drawing.reportOpenPipeEnds(), 6);
    std::vector<std::pair<Point3d, host::geom::Scale3d>> marks;
    for (host::db::ObjectId id : modelSpace())
        if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref)
            marks.emplace_back(ref->position(), ref->scaleFactors());
    ASSERT_EQ(marks.size(), 6u);
    auto markAt = [&](const Point3d& p) {
        return std::find_if(marks.begin(), marks.end(),
                            [&](const auto& mark) { return mark.first.isEqualTo(p); });
    };
    // The ends come in the order of the connection engine's point index: of the two marks on
    // one vertical the later one is turned upside down.
    const auto below = markAt({0, 0, 0});
    const auto above = markAt({0, 10, 0});
    ASSERT_NE(below, marks.end());
    ASSERT_NE(above, marks.end());
    const auto& later = below < above ? above->second : below->second;
    const auto& earlier = below < above ? below->second : above->second;
    EXPECT_DOUBLE_EQ(earlier.sx, 100.0);
    EXPECT_DOUBLE_EQ(earlier.sy, 100.0);
    EXPECT_DOUBLE_EQ(later.sy, -100.0) << "on one vertical: turned upside down";
    EXPECT_DOUBLE_EQ(later.sx, 100.0);
}

TEST_F(SgChainDrawTest, StrandValvesSitInTheSidePipesNearTheirRisers)
{
    RiserSchemeDrawing drawing(&m_doc);
    drawing.strandValves = true;
    SG::tDrawOptions options;
    ASSERT_TRUE(drawing.Draw(options));

    // The valve is c = 6.25 * 25 * 0.75 = 117.1875 wide and sits d = 53 + c / 2 = 111.59375
    // from the riser, S_VALVE scaled down to that width; its two points cut the pipe.
    const double c = 6.25 * 25 * 0.75;
    const double d = 53 + c / 2;
    struct Valve {
        Point3d at, p1, p2;
    };
    std::vector<Valve> valves;
    for (host::db::ObjectId id : modelSpace()) {
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref)
            continue;
        host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
        if (block->name() != "S_VALVE")
            continue;
        Valve valve{ref->position(), {}, {}};
        for (host::db::ObjectId a : ref->attributeIds())
            if (host::db::ObjectPtr<host::db::Attribute> point(a); point)
                (point->tag() == "P1" ? valve.p1 : valve.p2) = point->position();
        valves.push_back(valve);
    }
    ASSERT_EQ(valves.size(), 6u) << "one per strand link of the cold-water chains";
    auto valveAt = [&](const Point3d& p) -> const Valve* {
        for (const Valve& v : valves)
            if (v.at.isEqualTo(p))
                return &v;
        return nullptr;
    };
    auto drawn = [&](const Point3d& a, const Point3d& b) {
        return std::any_of(drawing.drawnLines.begin(), drawing.drawnLines.end(),
                           [&](const auto& l) { return sameLine(l, a, b); });
    };
    auto cutsAt = [&](const Valve& v, double from, double to) {
        const double y = v.at.y;
        EXPECT_LT(v.p2.x - v.p1.x, c);
        EXPECT_GT(v.p2.x - v.p1.x, c * 0.9);
        EXPECT_TRUE(drawn({from, y, 0}, {v.p1.x, y, 0})) << y;
        EXPECT_TRUE(drawn({v.p2.x, y, 0}, {to, y, 0})) << y;
    };
    for (double level : {1575.0, 4575.0, 7575.0}) {
        // Strand 0: the pipe on the left, turned to run left to right, ends at the riser.
        const Valve* v = valveAt({3912.5 - d, level, 0});
        ASSERT_NE(v, nullptr) << level;
        cutsAt(*v, 3107.5, 3912.5);
    }
    for (double level : {1400.0, 4575.0, 7575.0}) {
        // Strand 1: the pipe on the right starts at the riser.
        const Valve* v = valveAt({4912.5 + d, level, 0});
        ASSERT_NE(v, nullptr) << level;
        cutsAt(*v, 4912.5, level == 1400.0 ? 5512.5 : 5607.5);
    }
}
