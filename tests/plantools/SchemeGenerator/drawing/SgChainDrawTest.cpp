// Chain drawing in a drawing: a drinking-water scheme of three storeys and two strands drawn
// with its distribution pipes, the water meter on its riser and the riser levels; the vertical
// chain drawer, the dispatch's error handling and the report of open pipe ends.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"

#include "plantools/app/EntityOps.h"
#include "plantools/app/FrameworkComponents.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/plantools/SchemeGenerator/drawing/IndependentReader.h"
#include "tests/platform/host/editor/HostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>

using host::geom::Point3d;

namespace {

const std::filesystem::path kChainSymbols =
    std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" / "Symbol Toolbars";

// Builds what the sanitary chain building would for this small scheme: the water meters on
// their risers, then one strand chain per storey and strand that leaves the riser.
class RiserSchemeDrawing : public CSgDrawingSanitary {
public:
    using CSgDrawingSanitary::CSgDrawingSanitary;
    // The house connection's own armature row is no part of the chains looked at here.
    int drawSymbol(SG::tSymbol& symbol, int flag) override
    {
        return symbol.isType(SG::eHouseConnection) ? 0
                                                   : CSgDrawingSanitary::drawSymbol(symbol, flag);
    }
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
                    // Routed below the floor, as the storey strands' pipe positions say.
                    getChainList(8).back()->setRouting(0);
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
            ASSERT_FALSE(BlockDefLoad(CString((kChainSymbols / "Sanitaer" / "Symbols" /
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
        // The scheme alone: the sheet around it has tests of its own.
        m_doc.settings.DrawSheetFormat = 0;
        for (int i = 0; i < 3; ++i)
            m_doc.getSymbol({i, 0, 0, 0}).setBlockName("S_461");
        m_doc.getSymbol({0, 1, 1, 0}).setBlockName("S_4102");
        m_doc.getSymbol({0, 1, 1, 1}).setBlockName("S_461");
        for (int i = 1; i < 3; ++i)
            m_doc.getSymbol({i, 1, 1, 0}).setBlockName("S_461");
        // A drinking-water document needs its house connection; it stands on a strand of its
        // own without pipes, right of the two strands drawn here.
        m_doc.insertStrang(2);
        m_doc.getStrangData(2).MaxPipeType = 0;
        m_doc.getSymbol({0, 2, 0, 0}).setBlockName("HouseConnection");
    }
    void TearDown() override
    {
        plantools::app::settingsStore() = m_previous;
        m_store.reset();
        HostFixture::TearDown();
    }

    // Saved, read back and checked by the independent reader.
    void saveAndCheck(const char* name) { checkWithIndependentReader(db(), name, false); }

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

    // Erases what a case drew, for the next case of a table.
    void clearModelSpace()
    {
        for (host::db::ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
                entity)
                entity->erase();
    }

    // The storey section's level lines (colour 25) are no pipes.
    // The storey section's lines lie on its own layer.
    static bool isPipe(const host::db::Line& line)
    {
        return line.layer().find("GSCHNITT") == std::string::npos;
    }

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
    // the riser pipe leaves the riser there; its consumer's pipe leaves the stub at the level.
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
        // The meter's consumer chain leaves from the meter's current point, the end of its
        // riser stub: up to the level and along it to the consumer.
        {{5512.5, 1400, 0}, {5512.5, 1575, 0}},
        {{5512.5, 1575, 0}, {6607.5, 1575, 0}},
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
    // storey 0 (base 1500) into storey 1 and carries both storeys' riser sections (1 m + 2 m).
    // Storey 0 has no piece of its own and the crossing piece, trimmed by the fittings at its
    // bend and its tee to 1595..4555, is longer than half the storey (1500): it is cut in the
    // middle at 3075, each half carrying 1.5 m.
    const host::db::ObjectId riser = m_doc.getStrangData(0).lanes[0].run.front().m_id;
    const tDrawnSection* section = drawing.findDrawnSection(riser);
    ASSERT_NE(section, nullptr);
    EXPECT_DOUBLE_EQ(section->section.Length, 1.5);
    EXPECT_EQ(section->medium, 8);
    tLineSeg firstHalf;
    ASSERT_TRUE(firstHalf.Read(riser));
    EXPECT_DOUBLE_EQ(std::min(firstHalf.m_start.y, firstHalf.m_end.y), 1595);
    EXPECT_DOUBLE_EQ(std::max(firstHalf.m_start.y, firstHalf.m_end.y), 3075);
    const tDrawnSection* secondHalf = nullptr;
    for (const tDrawnSection& drawn : drawing.getDrawnSections()) {
        tLineSeg line;
        if (line.Read(drawn.pipe) && line.m_start.x == 3912.5 && line.m_end.x == 3912.5 &&
            std::min(line.m_start.y, line.m_end.y) == 3075 &&
            std::max(line.m_start.y, line.m_end.y) == 4555)
            secondHalf = &drawn;
    }
    ASSERT_NE(secondHalf, nullptr);
    EXPECT_DOUBLE_EQ(secondHalf->section.Length, 1.5);
    EXPECT_EQ(drawing.findEntityGroup(secondHalf->pipe), drawing.findEntityGroup(riser))
        << "the second half stays in the riser's run";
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

TEST_F(SgChainDrawTest, SwissStrandValvesSitOnTheRisersAboveTheirBranches)
{
    m_doc.EditionName = "Quelmark";
    ASSERT_TRUE(m_doc.useSwissVariants());
    RiserSchemeDrawing drawing(&m_doc);
    drawing.strandValves = true;
    SG::tDrawOptions options;
    ASSERT_TRUE(drawing.Draw(options));

    // On the riser d = 53 + c / 2 above the base level, turned upright. The base level of a
    // cold-water riser with more than two branches and plain outlet valves (S_461) beside it
    // is its second branch (4575) for every strand link, which lies below the risers' upper
    // ends (7575): three valves on each riser, one per storey, at the same place.
    const double d = 53 + 6.25 * 25 * 0.75 / 2;
    std::vector<std::pair<Point3d, double>> valves;
    for (host::db::ObjectId id : modelSpace())
        if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
            host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
            if (block->name() == "S_VALVE")
                valves.emplace_back(ref->position(), ref->rotation());
        }
    ASSERT_EQ(valves.size(), 6u);
    for (double x : {3912.5, 4912.5}) {
        const Point3d p(x, 4575 + d, 0);
        EXPECT_EQ(std::count_if(valves.begin(), valves.end(),
                                [&](const auto& v) {
                                    return v.first.isEqualTo(p) &&
                                           std::abs(v.second - std::numbers::pi / 2) < 1e-12;
                                }),
                  3)
            << x;
    }
    // The side pipes stay whole: the valves sit in the risers.
    EXPECT_TRUE(
        std::any_of(drawing.drawnLines.begin(), drawing.drawnLines.end(), [](const auto& l) {
            return sameLine(l, {3912.5, 1575, 0}, {3107.5, 1575, 0});
        }));
    saveAndCheck("tvx_scheme_swiss_valves.dxf");
}

TEST_F(SgChainDrawTest, HeatingStrandValvesOfFlowAndReturnAreLinked)
{
    tvxGewerkRecord trade;
    trade.dictKey = trade.layerKey = trade.designation = "H";
    ASSERT_TRUE(tvxGewerkeManager::instance().appendRec(trade).ok());
    ASSERT_TRUE(tvxGewerkeManager::instance().setActSelection("H").ok());
    ASSERT_TRUE(FrameworkHelpers::appendMedium("Objekt", "OB", "OB", 7, -1, "Continuous").ok());
    const std::filesystem::path heating = kChainSymbols / "Heizung" / "Symbols";
    for (const char* name : {"H_701", "H_STRV", "H_DIFFREG_A", "H_DIFFREG_B"})
        ASSERT_FALSE(
            BlockDefLoad(CString((heating / (std::string(name) + ".dxf")).string().c_str()), name)
                .isNull())
            << name;
    struct Case {
        int valveType;
        const char* flow;
        const char* ret;
        bool line;
    };
    const Case cases[] = {{1, "H_701", "H_STRV", false}, {2, "H_DIFFREG_A", "H_DIFFREG_B", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valveType);
        CSgFiler doc;
        doc.newScheme(CSgFiler::kHeating);
        doc.insertStorey(0);
        doc.getStorey(0).Height = 3000;
        doc.insertStrang(0);
        SG::tStrangData& data = doc.getStrangData(0);
        data.ValveType = c.valveType;
        CSgDrawingHeating drawing(&doc);
        ASSERT_TRUE(drawing.prepare());
        const host::db::ObjectId layer = drawing.getPipeLayer(1, 0, false);
        // Flow riser at x 1000, return riser at 1050, both 0..3000; their side pipes leave
        // them to the left at 1500 and 1400.
        const double xs[] = {1000, 1050};
        const double ys[] = {1500, 1400};
        std::array<host::db::ObjectId, 3> remembered;
        std::vector<host::db::ObjectId> sidePipes;
        for (int lane = 0; lane < 2; ++lane) {
            SG::tStrangLane& riser = data.lanes[lane];
            riser.medium = lane + 1;
            tLineSeg run(Point3d(xs[lane], 0, 0), Point3d(xs[lane], 3000, 0));
            run.m_id = addLineOnLayer(run.m_start, run.m_end, layer);
            riser.run = {run};
            sidePipes.push_back(
                addLineOnLayer(Point3d(0, ys[lane], 0), Point3d(xs[lane], ys[lane], 0), layer));
            drawing.getLaneId(doc.getStrang(0, 0).sides[0], lane + 1, 1) = sidePipes.back();
        }
        for (int medium : {1, 2}) {
            SG::tSymbolChain chain(medium);
            chain.addStrang(&doc.getStrang(0, 0), true);
            drawing.drawStrandValve(chain, remembered);
        }
        const host::db::ObjectId flow = drawing.valveBlocks[{0, 0}];
        const host::db::ObjectId ret = drawing.valveBlocks[{0, 1}];
        ASSERT_FALSE(flow.isNull());
        ASSERT_FALSE(ret.isNull());
        // Set into their side pipes d before the riser, at factor 0.4.
        const double d = 53 + 6.25 * 25 * 0.75 / 2;
        host::db::ObjectPtr<host::db::BlockReference> flowRef(flow);
        host::db::ObjectPtr<host::db::BlockReference> retRef(ret);
        ASSERT_TRUE(flowRef && retRef);
        EXPECT_TRUE(flowRef->position().isEqualTo({1000 - d, 1500, 0}));
        EXPECT_TRUE(retRef->position().isEqualTo({1050 - d, 1400, 0}));
        host::db::ObjectPtr<host::db::BlockTableRecord> flowBlock(flowRef->blockTableRecord());
        host::db::ObjectPtr<host::db::BlockTableRecord> retBlock(retRef->blockTableRecord());
        EXPECT_EQ(flowBlock->name(), c.flow);
        EXPECT_EQ(retBlock->name(), c.ret);
        // Each carries the standard-component record pointing at the other.
        auto pointsAt = [](const host::db::ObjectId& entity, const host::db::ObjectId& target) {
            RESBUFCLASS list;
            if (!XData::GetXData(entity, "TARVEX", list))
                return false;
            bool standard = false;
            bool linked = false;
            for (list.Rewind(); !list.AtEnd(); list.Next()) {
                const cadkitdb::ResbufItem* item = list.Current();
                if (item->code == 1000 &&
                    *item == cadkitdb::ResbufItem{1000, std::string("Standard Bauteile")})
                    standard = true;
                if (item->code == 1005 &&
                    *item == cadkitdb::ResbufItem{1005, target.handle().toString()})
                    linked = true;
            }
            return standard && linked;
        };
        EXPECT_TRUE(pointsAt(flow, ret));
        EXPECT_TRUE(pointsAt(ret, flow));
        // Only the differential regulators are joined by their impulse line, from the flow
        // valve's first point to the return valve's first point on the object layer.
        const host::db::ObjectId objects =
            FrameworkHelpers::GetLayerId("H", "ZEICHNEN", "OB", false);
        int joining = 0;
        for (host::db::ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::Line> line(id); line && line->layerId() == objects)
                ++joining;
        EXPECT_EQ(joining, c.line ? 1 : 0);
        clearModelSpace();
    }
}

TEST_F(SgChainDrawTest, BranchesFromTheMiddleOfARiserLoopAroundTheirValve)
{
    // A riser at x 1000 from 0 to 3000 with side pipes on both sides at 1500: the loop runs
    // 250u right of the riser and 70u up, or down for a basement distribution's cold water
    // before its main manifold.
    struct Case {
        const char* name;
        bool manifoldAfter;
        double offset;
    };
    const Case cases[] = {
        {"Kellerverteiler", true, -70},
        {"Kellerverteiler", false, 70},
        {"Strang", true, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.manifoldAfter ? " before" : " after") +
                     " its manifold");
        CSgFiler doc;
        doc.newScheme(CSgFiler::kSanitary);
        doc.insertStorey(0);
        doc.getStorey(0).Height = 3000;
        doc.insertStrang(0);
        doc.insertStrang(1);
        doc.getSymbol({0, 1, 0, 0}).setBlockName("S_MainManifold");
        CSgDrawingSanitary drawing(&doc);
        ASSERT_TRUE(drawing.prepare());
        const host::db::ObjectId layer = drawing.getPipeLayer(8, 0, false);
        SG::tStrangLane& riser = doc.getStrangData(0).lanes[0];
        riser.medium = 8;
        riser.layerId = layer;
        tLineSeg run(Point3d(1000, 0, 0), Point3d(1000, 3000, 0));
        run.m_id = addLineOnLayer(run.m_start, run.m_end, layer);
        riser.run = {run};
        SG::tStrang& cell = doc.getStrang(0, 0);
        const host::db::ObjectId left = addLineOnLayer({0, 1500, 0}, {1000, 1500, 0}, layer);
        const host::db::ObjectId right = addLineOnLayer({1000, 1500, 0}, {2000, 1500, 0}, layer);
        drawing.getLaneId(cell.sides[0], 8, 1) = left;
        drawing.getLaneId(cell.sides[1], 8, 1) = right;
        SG::tSymbolChain chain(8);
        chain.name = c.name;
        SG::tSymbol* manifold = &doc.getSymbol({0, 1, 0, 0});
        if (!c.manifoldAfter)
            chain.addSymbol(manifold, true);
        chain.addStrang(&cell, true);
        if (c.manifoldAfter)
            chain.addSymbol(manifold, true);
        std::array<host::db::ObjectId, 3> remembered;
        drawing.drawStrandValve(chain, remembered);
        const double y = 1500 + c.offset;
        EXPECT_TRUE(hasLine({1250, 1500, 0}, {1250, y, 0}));
        // The valve (117.1875 wide) sits in the middle of the way back, which it splits.
        const double half = 6.25 * 25 * 0.75 / 2;
        bool valve = false;
        for (host::db::ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref)
                valve = valve || ref->position().isEqualTo({1125, y, 0});
        EXPECT_TRUE(valve);
        const auto drawn = lines();
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const auto& l) {
            return l.first.isEqualTo({1250, y, 0}) && l.second.x > 1125 + half - 10 &&
                   l.second.x < 1125 + half;
        }));
        tLineSeg pipe;
        ASSERT_TRUE(pipe.Read(left));
        EXPECT_TRUE(pipe.m_end.isEqualTo({1250, 1500, 0})) << "the branch ends at the loop";
        ASSERT_TRUE(pipe.Read(right));
        EXPECT_TRUE(pipe.m_start.isEqualTo({1250, 1500, 0}));
        clearModelSpace();
    }
}

TEST_F(SgChainDrawTest, GasMetersOnARiserGetTheirStubs)
{
    ASSERT_FALSE(
        BlockDefLoad(CString((kChainSymbols / "Gas" / "Symbols" / "G_GZE.dxf").string().c_str()),
                     "G_GZE")
            .isNull());
    // A meter whose inlet rises (two meters on its side, or the straight form) and one whose
    // inlet stays; the outlet always gets 100u towards its side.
    struct Case {
        int meters;
        int form;
        bool rises;
    };
    const Case cases[] = {{2, 0, true}, {1, 1, true}, {1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.meters << " meters, form " << c.form);
        CSgFiler doc;
        doc.newScheme(CSgFiler::kGas);
        doc.insertStorey(0);
        doc.getStorey(0).Height = 3000;
        doc.insertStrang(0);
        for (int slot = 0; slot < c.meters; ++slot)
            doc.getSymbol({0, 0, 1, slot}).setBlockName("G_GZE");
        SG::tSymbol& meter = doc.getSymbol({0, 0, 1, 0});
        meter.getGasMeterData()->form = c.form;
        meter.Section1.Length = 2.0;
        CSgDrawingGas drawing(&doc);
        ASSERT_TRUE(drawing.prepare());
        meter.drawState.pos = {0, 0, 1, 0};
        meter.drawState.insertionPoint = Point3d(2000, 1810, 0);
        SG::tStrangLane& riser = doc.getStrangData(0).lanes[0];
        riser.medium = 8192;
        riser.run = {tLineSeg(Point3d(1000, 0, 0), Point3d(1000, 3000, 0))};
        SG::tSymbolChain chain(8192);
        chain.riser = 1;
        chain.addStrang(&doc.getStrang(0, 0), true);
        chain.addSymbol(&meter, true);
        drawing.currentMedium = drawing.effectiveMedium = 8192;
        ASSERT_TRUE(drawing.drawRiserChain(chain));

        // The meter block and its points as drawn; the stubs follow from them by hand.
        ASSERT_FALSE(meter.drawState.entityId.isNull()) << "in gas, the block is the entity";
        Point3d p1;
        Point3d p2;
        for (host::db::ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref)
                for (host::db::ObjectId a : ref->attributeIds())
                    if (host::db::ObjectPtr<host::db::Attribute> point(a); point)
                        (point->tag() == "P1" ? p1 : p2) = point->position();
        ASSERT_LT(p1.x, p2.x);
        ASSERT_DOUBLE_EQ(p1.y, 1810);
        // Rising: from 1810 to the next 200u step at or above 1885, 2000.
        const double level = c.rises ? 2000 : 1810;
        EXPECT_EQ(hasLine(p1, {p1.x, 2000, 0}), c.rises);
        EXPECT_TRUE(hasLine(p2, {p2.x + 100, p2.y, 0}));
        // The riser pipe reaches the meter at its inlet, not through the meter's body.
        EXPECT_TRUE(hasLine({1000, level, 0}, {p1.x, level, 0}));
        EXPECT_EQ(lines().size(), c.rises ? 3u : 2u);
        clearModelSpace();
    }
}

namespace {

// Keeps the lengths the calculation would be given per pipe.
class LengthRecordingDrawing : public CSgDrawingSanitary {
public:
    using CSgDrawingSanitary::CSgDrawingSanitary;
    bool writeComponentValue(int medium, double length, const host::db::ObjectId& pipe) override
    {
        written.push_back({medium, length, pipe});
        return true;
    }
    struct Written {
        int medium;
        double length;
        host::db::ObjectId pipe;
    };
    std::vector<Written> written;
};

} // namespace

TEST_F(SgChainDrawTest, RiserPiecesTakeTheSectionsOfTheirStoreys)
{
    // Storeys of 3000 from 1500 up. Cold water within the lowest storey; hot water from storey
    // 0 into storey 1; circulation up into storey 2, beyond the hot water.
    struct Lane {
        int medium;
        double from, to;
    };
    const Lane lanes[] = {{8, 1600, 1700}, {16, 1600, 5000}, {32, 1600, 7400}};
    struct Case {
        double sections[3];
        std::vector<double> cold, hot, circulation;
    };
    const Case cases[] = {
        // Within the lowest storey, whose section has a length: only the short value. Storey 0
        // has no piece of its own and the crossing pieces are at least half a storey long: cut
        // in the middle, each half carrying half of storeys 0 and 1 (3 m); the circulation keeps
        // to the hot water's storeys (3 m, not 6 m).
        {{1, 2, 3}, {0.1 * 0.001}, {1.5, 1.5}, {1.5, 1.5}},
        // Without sections the circulation takes the hot water's drawn length, 3.4 m.
        {{0, 0, 0}, {}, {0, 0}, {1.7, 1.7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sections[0]);
        for (int i = 0; i < 3; ++i)
            m_doc.getStrang(i, 0).Section.Length = c.sections[i];
        LengthRecordingDrawing drawing(&m_doc);
        ASSERT_TRUE(drawing.prepare());
        drawing.layoutScheme();
        ASSERT_DOUBLE_EQ(m_doc.getStorey(1).runtime[kBaseLevel], 4500);
        const host::db::ObjectId layer = drawing.getPipeLayer(8, 0, false);
        std::map<int, host::db::ObjectId> pipes;
        for (int lane = 0; lane < 3; ++lane) {
            SG::tStrangLane& riser = m_doc.getStrangData(0).lanes[lane];
            riser.medium = lanes[lane].medium;
            tLineSeg run(Point3d(3000 + lane * 50, lanes[lane].from, 0),
                         Point3d(3000 + lane * 50, lanes[lane].to, 0));
            run.m_id = addLineOnLayer(run.m_start, run.m_end, layer);
            riser.run = {run};
            drawing.registerEntityGroup(run.m_id);
            pipes[riser.medium] = run.m_id;
        }
        drawing.assignRiserSections();

        std::map<int, std::vector<double>> lengths;
        for (const auto& w : drawing.written)
            lengths[w.medium].push_back(w.length);
        EXPECT_EQ(lengths[8], c.cold);
        ASSERT_EQ(lengths[16].size(), c.hot.size());
        for (std::size_t k = 0; k < c.hot.size(); ++k)
            EXPECT_NEAR(lengths[16][k], c.hot[k], 1e-12);
        ASSERT_EQ(lengths[32].size(), c.circulation.size());
        for (std::size_t k = 0; k < c.circulation.size(); ++k)
            EXPECT_NEAR(lengths[32][k], c.circulation[k], 1e-12);
        tLineSeg half;
        ASSERT_TRUE(half.Read(pipes[16]));
        EXPECT_DOUBLE_EQ(std::max(half.m_start.y, half.m_end.y), 3300);
        ASSERT_TRUE(half.Read(pipes[32]));
        EXPECT_DOUBLE_EQ(std::max(half.m_start.y, half.m_end.y), 4500);
    }
}

TEST_F(SgChainDrawTest, TeeManifoldsBranchTheirConsumersOffWithTees)
{
    ASSERT_FALSE(BlockDefLoad(CString((std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" /
                                       "Fittings" / "FIT_TF.dxf")
                                          .string()
                                          .c_str()),
                              "FIT_TF")
                     .isNull());
    ASSERT_NE(m_store->make_set("FR3D_ZEICHNUNGSTYP", 1, 2), 0) << "a scheme drawing";
    RiserSchemeDrawing drawing(&m_doc);
    ASSERT_TRUE(drawing.prepare());
    drawing.layoutScheme();
    // Three outlet valves of storey 0 on a tee distribution, their connections at their
    // insertion points 1000u apart, 400u above the cold-water level 1575.
    SG::tSymbol& key = m_doc.getSymbol({0, 0, 0, 0});
    key.setBlockName("ConnType_TStueck");
    ASSERT_TRUE(key.isType(SG::eConnType));
    for (int medium : {8, 32}) {
        SCOPED_TRACE(medium);
        SG::tSymbolChain chain(medium);
        chain.drawingMode = 1;
        chain.addSymbol(&key, true).setActive(false);
        std::vector<SG::tSymbol> consumers(3);
        for (int i = 0; i < 3; ++i) {
            SG::tSymbol& c = consumers[static_cast<std::size_t>(i)];
            c.setBlockName("S_461");
            c.slot = i;
            c.drawState.pos = {0, 0, 0, i};
            c.drawState.insertionPoint = Point3d(1000 + 1000 * i, 1975, 0);
            c.drawState.entityId = TarvexInsert("S_461", c.drawState.insertionPoint);
            ASSERT_GT(drawing.getConnections(c.drawState.entityId, 8, 1,
                                             drawing.getConnectionList(c, medium)),
                      0);
            chain.addSymbol(&c, true);
        }
        drawing.currentMedium = drawing.effectiveMedium = medium == 32 ? 8 : medium;
        drawing.currentPipeLayer = drawing.getPipeLayer(8, 0, false);
        ASSERT_GT(drawing.drawVerticalChain(chain), 0);
        std::vector<Point3d> tees;
        for (host::db::ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
                host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
                if (block->name() == "FIT_TF")
                    tees.push_back(ref->position());
            }
        const auto drawn = lines();
        if (medium == 32) {
            // Circulation keeps only its trunk: down, along its level (100u lower, two lane
            // spacings of 50u), up.
            EXPECT_TRUE(tees.empty());
            EXPECT_TRUE(hasLine({1000, 1975, 0}, {1000, 1475, 0}));
            EXPECT_TRUE(hasLine({1000, 1475, 0}, {3000, 1475, 0}));
            EXPECT_TRUE(hasLine({3000, 1475, 0}, {3000, 1975, 0}));
        } else {
            // One tee (1u wide at unit scale) where the middle consumer's line meets the level;
            // the trunk is gone, the outer consumers reach the tee's ends along the level.
            ASSERT_EQ(tees.size(), 1u);
            EXPECT_TRUE(tees[0].isEqualTo({2000, 1575, 0}));
            EXPECT_TRUE(drawn.empty()) << "no trunk lines left";
            std::vector<std::pair<Point3d, Point3d>> runs;
            for (host::db::ObjectId id : modelSpace())
                if (host::db::ObjectPtr<host::db::LwPolyline> run(id); run && run->numVerts() > 1)
                    runs.emplace_back(run->getPoint3dAt(0), run->getPoint3dAt(run->numVerts() - 1));
            ASSERT_EQ(runs.size(), 3u);
            EXPECT_TRUE(runs[0].first.isEqualTo({2000, 1975, 0}));
            EXPECT_TRUE(runs[0].second.isEqualTo({2000, 1576, 0})) << "onto the tee's branch";
            EXPECT_TRUE(runs[1].first.isEqualTo({1000, 1975, 0}));
            EXPECT_TRUE(runs[1].second.isEqualTo({1999, 1575, 0}));
            EXPECT_TRUE(runs[2].first.isEqualTo({2001, 1575, 0}));
            EXPECT_TRUE(runs[2].second.isEqualTo({3000, 1975, 0}));
            saveAndCheck("tvx_scheme_tee_distribution.dxf");
        }
        clearModelSpace();
    }
}

TEST_F(SgChainDrawTest, HotWaterBranchesWithCirculationGetItsReturnBesideThem)
{
    ASSERT_TRUE(
        FrameworkHelpers::appendMedium("Warmwasser", "TWW", "TWW", 1, -1, "Continuous").ok());
    ASSERT_TRUE(
        FrameworkHelpers::appendMedium("Zirkulation", "TWZ", "TWZ", 6, -1, "Continuous").ok());
    // A hot-water branch at 1575 from the risers (hot at 3937.5, circulation at 3962.5) to
    // the consumer's connection at 3107.5: the return runs 100u above it to 100u before the
    // end and drops to the branch. With a count above 1 it is circulation from its own riser,
    // else hot water from the hot-water riser.
    for (int count : {1, 2}) {
        SCOPED_TRACE(count);
        LengthRecordingDrawing drawing(&m_doc);
        ASSERT_TRUE(drawing.prepare());
        drawing.layoutScheme();
        SG::tStrangData& data = m_doc.getStrangData(0);
        data.lanes[1].medium = 16;
        data.lanes[1].run = {tLineSeg(Point3d(3937.5, 1000, 0), Point3d(3937.5, 9000, 0))};
        data.lanes[2].medium = 32;
        data.lanes[2].run = {tLineSeg(Point3d(3962.5, 1000, 0), Point3d(3962.5, 9000, 0))};
        data.lanes[2].positions.clear();
        drawing.currentMedium = 16;
        drawing.currentPipeLayer = drawing.getPipeLayer(16, 0, false);
        SG::tSection section;
        section.Length = 4;
        drawing.drawCirculationReturn(0, 0, count, 1575, Point3d(3107.5, 1575, 0), section);

        EXPECT_TRUE(hasLine({count > 1 ? 3962.5 : 3937.5, 1675, 0}, {3207.5, 1675, 0}));
        EXPECT_TRUE(hasLine({3207.5, 1675, 0}, {3207.5, 1575, 0}));
        const host::db::ObjectId layer = drawing.getPipeLayer(count > 1 ? 32 : 16, 0, false);
        ASSERT_FALSE(layer.isNull());
        for (host::db::ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::Line> line(id); line) {
                EXPECT_EQ(line->layerId(), layer);
            }
        // The along piece carries the section, the drop the short value.
        const int m = count > 1 ? 32 : 16;
        ASSERT_EQ(drawing.written.size(), 2u);
        EXPECT_EQ(drawing.written[0].medium, m);
        EXPECT_DOUBLE_EQ(drawing.written[0].length, 4);
        EXPECT_DOUBLE_EQ(drawing.written[1].length, 0.1 * 0.001);
        // The return's lane branches at 1675; the hot-water riser is interrupted up to it.
        EXPECT_EQ(data.getLane(m).positions.back(), 1675);
        ASSERT_EQ(data.lanes[1].run.size(), 2u);
        EXPECT_DOUBLE_EQ(data.lanes[1].run[0].m_end.y, 1575);
        EXPECT_DOUBLE_EQ(data.lanes[1].run[1].m_start.y, 1675);
        clearModelSpace();
        data.lanes[1].positions.clear();
    }
}

TEST_F(SgChainDrawTest, SwissWaterMetersStandBesideTheirManifold)
{
    m_doc.EditionName = "Quelmark";
    // A distribution block of our own: 200u wide, points at its ends.
    std::vector<std::unique_ptr<host::db::Entity>> parts;
    parts.push_back(std::make_unique<host::db::Line>(Point3d(-100, 0, 0), Point3d(100, 0, 0)));
    auto p1 =
        std::make_unique<host::db::AttributeDefinition>(Point3d(-100, 0, 0), "", "P1", "P1", 10.0);
    auto p2 =
        std::make_unique<host::db::AttributeDefinition>(Point3d(100, 0, 0), "", "P2", "P2", 10.0);
    p1->setInvisible(true);
    p2->setInvisible(true);
    parts.push_back(std::move(p1));
    parts.push_back(std::move(p2));
    defineBlock("ConnType_Reihe", std::move(parts));
    // Cold water: the meter 135u left of the manifold that follows it; hot water: 200u further
    // out on the right side, and the manifold raised by 160u.
    for (int medium : {8, 16}) {
        SCOPED_TRACE(medium);
        m_doc.getSymbol({0, 0, 1, 0}).setBlockName("S_4102");
        m_doc.getSymbol({0, 0, 1, 1}).setBlockName("ConnType_Reihe");
        SG::tSymbol& meter = m_doc.getSymbol({0, 0, 1, 0});
        SG::tSymbol& manifold = m_doc.getSymbol({0, 0, 1, 1});
        RiserSchemeDrawing drawing(&m_doc);
        ASSERT_TRUE(drawing.prepare());
        drawing.layoutScheme();
        meter.drawState.pos = {0, 0, 1, 0};
        manifold.drawState.pos = {0, 0, 1, 1};
        meter.drawState.insertionPoint = Point3d(4500, 2000, 0);
        manifold.drawState.insertionPoint = Point3d(5500, 2000, 0);
        SG::tStrangLane& riser = m_doc.getStrangData(0).getLane(medium);
        riser.medium = medium;
        riser.run = {tLineSeg(Point3d(3912.5, 1000, 0), Point3d(3912.5, 9000, 0))};
        SG::tSymbolChain chain(medium);
        chain.riser = 1;
        chain.addStrang(&m_doc.getStrang(0, 0), true);
        chain.addSymbol(&meter, true);
        chain.addSymbol(&manifold, true);
        drawing.currentMedium = drawing.effectiveMedium = medium;
        ASSERT_TRUE(drawing.drawRiserChain(chain));
        const double o = drawing.getLaneOffset(medium);
        host::geom::Extents3d box;
        host::db::ObjectId manifoldBlock;
        host::db::ObjectId meterBlock;
        for (host::db::ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
                host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
                (block->name() == "S_4102" ? meterBlock : manifoldBlock) = id;
            }
        ASSERT_TRUE(getBlockReferenceExtents(manifoldBlock, box));
        host::db::ObjectPtr<host::db::BlockReference> manifoldRef(manifoldBlock);
        host::db::ObjectPtr<host::db::BlockReference> meterRef(meterBlock);
        ASSERT_TRUE(manifoldRef && meterRef);
        EXPECT_DOUBLE_EQ(manifoldRef->position().y, 2000 - o + (medium == 16 ? 160 : 0));
        EXPECT_DOUBLE_EQ(meterRef->position().x, box.minPoint().x - 135 + (medium == 16 ? 200 : 0));
        EXPECT_DOUBLE_EQ(meterRef->position().y, 2000 - o);
        // No stub below the meter: on cold water, where the manifold is not raised, every pipe
        // runs level.
        if (medium == 8) {
            for (const auto& [a, b] : lines())
                EXPECT_DOUBLE_EQ(a.y, b.y) << "only horizontal pipes";
        }
        clearModelSpace();
        meter.drawState.drawData.reset();
        manifold.drawState.drawData.reset();
    }
}

TEST_F(SgChainDrawTest, HeatMetersLetTheFlowPassAndGiveTheReturnItsLine)
{
    std::vector<std::unique_ptr<host::db::Entity>> parts;
    parts.push_back(std::make_unique<host::db::Line>(Point3d(-100, 0, 0), Point3d(100, 0, 0)));
    for (const char* tag : {"P1", "P2"}) {
        auto point = std::make_unique<host::db::AttributeDefinition>(
            Point3d(tag[1] == '1' ? -100 : 100, 0, 0), "", tag, tag, 10.0);
        point->setInvisible(true);
        parts.push_back(std::move(point));
    }
    defineBlock("H_WMZ", std::move(parts));
    // Flow risers at 1000, return at 1050; the meter at (2000, 1800), its return block 40u
    // (the return's lane offset) lower. The return's offset is under 60u: the pipes reach
    // 100u less the lane's own offset beyond the meter's outer point.
    // The return comes first: its meter block stays and shows where the points lie.
    double outerX = 0;
    for (int medium : {2, 1}) {
        SCOPED_TRACE(medium);
        CSgFiler doc;
        doc.newScheme(CSgFiler::kHeating);
        doc.insertStorey(0);
        doc.getStorey(0).Height = 3000;
        doc.insertStrang(0);
        doc.getSymbol({0, 0, 1, 0}).setBlockName("H_WMZ");
        SG::tSymbol& meter = doc.getSymbol({0, 0, 1, 0});
        ASSERT_TRUE(meter.isType(SG::eHeatMeter));
        CSgDrawingHeating drawing(&doc);
        ASSERT_TRUE(drawing.prepare());
        meter.drawState.pos = {0, 0, 1, 0};
        meter.drawState.insertionPoint = Point3d(2000, 1800, 0);
        SG::tStrangLane& riser = doc.getStrangData(0).getLane(medium);
        riser.medium = medium;
        const double riserX = medium == 1 ? 1000 : 1050;
        riser.run = {tLineSeg(Point3d(riserX, 0, 0), Point3d(riserX, 3000, 0))};
        SG::tSymbolChain chain(medium);
        chain.riser = 1;
        chain.addStrang(&doc.getStrang(0, 0), true);
        chain.addSymbol(&meter, true);
        drawing.currentMedium = drawing.effectiveMedium = medium;
        ASSERT_TRUE(drawing.drawRiserChain(chain));
        const double o = medium == 1 ? 0 : 40;
        ASSERT_DOUBLE_EQ(drawing.getLaneOffset(medium), o);
        // The meter block's points as drawn (its size is the symbol scale's).
        Point3d inner;
        Point3d outer;
        int blocks = 0;
        for (host::db::ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
                ++blocks;
                for (host::db::ObjectId a : ref->attributeIds())
                    if (host::db::ObjectPtr<host::db::Attribute> point(a); point)
                        (point->tag() == "P1" ? inner : outer) = point->position();
            }
        const double y = 1800 - o;
        if (medium == 2) {
            EXPECT_EQ(blocks, 1);
            EXPECT_DOUBLE_EQ(inner.y, y);
            EXPECT_GT(outer.x, inner.x);
            outerX = outer.x;
            EXPECT_TRUE(hasLine({riserX, y, 0}, inner)) << "the return ends at the meter";
            EXPECT_TRUE(hasLine(outer, {outer.x + 60, y, 0})) << "and leaves it 60u beyond";
        } else {
            EXPECT_EQ(blocks, 0) << "the flow's meter block goes";
            EXPECT_TRUE(hasLine({riserX, y, 0}, {outerX + 100, y, 0})) << "the flow passes";
            EXPECT_EQ(lines().size(), 1u);
        }
        clearModelSpace();
    }
}
