// The drainage net analysis: connections, T-pieces, collector splits, outlets and flow
// directions, roof membership, points equal within the tolerance, and the automatic connection
// of roof drains.
#include "plantools/drainage/NetAnalysis.h"
#include "plantools/drainage/DgPointMap.h"

#include "plantools/drainage/CDgView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

struct NaPipe {
    int net; // drainage type * 2 + net type
    int kind;
    DG::PointList coord;
};
struct NaSymbol {
    int net;
    DG::Point2d pos;
};

// One roof: every entity belongs to it wherever the canvas put it.
void naBuild(CDgFiler& doc, const std::vector<NaPipe>& pipes, const std::vector<NaSymbol>& drains)
{
    doc.roofs.emplace_back();
    doc.roofs.back().coord = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
    for (const NaPipe& p : pipes) {
        DG::tPipeline* pipe = doc.systems[p.net / 2].nets[p.net % 2].addPipeline();
        pipe->pipeType = p.kind;
        pipe->coord = p.coord;
        pipe->getDraw()->screenPoints = {{0, 0}};
    }
    for (const NaSymbol& s : drains)
        doc.systems[s.net / 2].nets[s.net % 2].append(
            std::make_unique<DG::tSymbol>(DG::kRoofDrainSymbol, "DACHABLAUF_X", s.pos));
}

std::string naNum(double v)
{
    std::ostringstream out;
    out << (std::fabs(v) < 1e-9 ? 0.0 : v);
    return out.str();
}

// Every pipeline as p<i>[<end>><partner> ...]~<downstream end>, partners p<j>.<their end>, T,
// S (a drawn symbol) or the outlet's block name; then every T-piece as T@x,y/<records>
// o<outflow index> with x for a crossing and m for many branches; then the outlets.
std::string naDescribe(CDgFiler& doc, const DG::tNetAnalysis& analysis)
{
    std::map<const DG::tEntity*, int> ids;
    std::vector<DG::tPipeline*> pipes;
    for (DG::tSystem& system : doc.systems)
        for (DG::tNet& net : system.nets)
            for (auto& e : net.entities)
                if (DG::tPipeline* p = DG::asPipeline(e.get())) {
                    ids[p] = static_cast<int>(pipes.size());
                    pipes.push_back(p);
                }
    std::ostringstream out;
    for (DG::tPipeline* p : pipes) {
        out << 'p' << ids[p] << '[';
        bool first = true;
        for (const DG::tEntityConn& c : p->getDraw()->conns) {
            out << (first ? "" : " ") << c.end << '>';
            first = false;
            if (const DG::tSymbol* s = DG::asSymbol(c.other))
                out << (s->isSymbolType(DG::kPipeEndSymbol) ? s->blockName.str() : "S");
            else if (DG::asTPeace(c.other))
                out << 'T';
            else if (c.other)
                out << 'p' << ids[c.other] << '.' << c.otherEnd;
            else
                out << '-';
        }
        out << ']';
        if (p->getDraw()->flowLink.end)
            out << '~' << p->getDraw()->flowLink.end;
        out << ' ';
    }
    for (const auto& t : analysis.tPieces()) {
        out << "T@" << naNum(t->pos.x) << ',' << naNum(t->pos.y) << '/'
            << t->getDraw()->conns.size() << " o" << t->outflowIndex << (t->crossing ? "x" : "")
            << (t->manyBranches ? "m" : "") << ' ';
    }
    for (const auto& s : analysis.outletSymbols())
        out << s->blockName.str() << '@' << naNum(s->pos.x) << ',' << naNum(s->pos.y) << ' ';
    std::string text = out.str();
    if (!text.empty())
        text.pop_back();
    return text;
}

// The full run of the generator's draw validation.
std::string naAnalyse(CDgFiler& doc)
{
    DG::tNetAnalysis analysis(&doc);
    analysis.rebuild();
    analysis.splitCollectors();
    analysis.placeOutlets();
    return naDescribe(doc, analysis);
}

constexpr int kNaGravity = 2;   // gravity drainage, drainage net
constexpr int kNaEmergency = 3; // gravity drainage, emergency net
constexpr int kNaGround = DG::kGroundPipe;
constexpr int kNaCollector = DG::kCollectingPipe;
constexpr int kNaConnection = DG::kConnectingPipe;

TEST(NetAnalysis, ScenariosFromDrawnEntitiesToOrientedNets)
{
    struct Row {
        const char* name;
        std::vector<NaPipe> pipes;
        std::vector<NaSymbol> drains;
        const char* expected;
    };
    const Row rows[] = {
        {"two pipes end to end: no T-piece, one record each way",
         {{kNaGravity, kNaCollector, {{0, 0}, {10, 0}}},
          {kNaGravity, kNaCollector, {{10, 0}, {20, 0}}}},
         {{kNaGravity, {20, 0}}},
         "p0[1>S_11 3>p1.1]~1 p1[1>p0.3 3>S]~1 S_11@0,0"},
        {"three pipe ends at a point: a T-piece with three records, no pipe-to-pipe records",
         {{kNaGravity, kNaGround, {{10, 0}, {10, -10}}},
          {kNaGravity, kNaCollector, {{0, 0}, {10, 0}}},
          {kNaGravity, kNaCollector, {{20, 0}, {10, 0}}}},
         {{kNaGravity, {0, 0}}, {kNaGravity, {20, 0}}},
         "p0[1>T 3>S_11]~3 p1[1>S 3>T]~3 p2[1>S 3>T]~3 T@10,0/3 o0x S_11@10,-10"},
        {"two ends on an intermediate vertex: a T-piece; the pipe passing through has no record "
         "there and, with both ends free, no outlet",
         {{kNaGravity, kNaCollector, {{0, 0}, {10, 0}, {20, 0}}},
          {kNaGravity, kNaCollector, {{10, 10}, {10, 0}}},
          {kNaGravity, kNaCollector, {{10, -10}, {10, 0}}}},
         {{kNaGravity, {10, 10}}, {kNaGravity, {10, -10}}},
         "p0[] p1[1>S 3>T] p2[1>S 3>T] T@10,0/2 o-1"},
        {"a ground pipe ending on a collector splits it at a T-piece; a connection pipe ending "
         "on it does not",
         {{kNaGravity, kNaCollector, {{0, 0}, {20, 0}}},
          {kNaGravity, kNaGround, {{10, 0}, {10, -10}}},
          {kNaGravity, kNaConnection, {{5, 5}, {5, 0}}}},
         {{kNaGravity, {0, 0}}, {kNaGravity, {20, 0}}, {kNaGravity, {5, 5}}},
         "p0[1>S 2>p2.3 3>T]~3 p1[1>T 3>S_11]~3 p2[1>S 3>p0.2]~3 p3[1>T 3>S]~1 "
         "T@10,0/3 o1x S_11@10,-10"},
        {"a collector split twice takes two passes",
         {{kNaGravity, kNaCollector, {{0, 0}, {30, 0}}},
          {kNaGravity, kNaGround, {{10, 0}, {10, -10}}},
          {kNaGravity, kNaCollector, {{20, 10}, {20, 0}}}},
         {{kNaGravity, {0, 0}}, {kNaGravity, {30, 0}}, {kNaGravity, {20, 10}}},
         "p0[1>S 3>T]~3 p1[1>T 3>S_11]~3 p2[1>S 3>T]~3 p3[1>T 3>T]~1 p4[1>T 3>S]~1 "
         "T@10,0/3 o1x T@20,0/3 o1 S_11@10,-10"},
        {"with a ground pipe only its free end is an outlet, not the collector's",
         {{kNaGravity, kNaGround, {{0, 0}, {0, -10}}},
          {kNaGravity, kNaCollector, {{0, 0}, {10, 0}}}},
         {},
         "p0[1>p1.1 3>S_11]~3 p1[1>p0.1]~1 S_11@0,-10"},
        {"the emergency net's outlet is S_DEW4",
         {{kNaEmergency, kNaCollector, {{0, 0}, {10, 0}}}},
         {{kNaEmergency, {10, 0}}},
         "p0[1>S_DEW4 3>S]~1 S_DEW4@0,0"},
        {"a T-piece on a straight run with one side branch is no crossing; four pipes are many "
         "branches",
         {{kNaGravity, kNaGround, {{10, 0}, {20, 0}}},
          {kNaGravity, kNaCollector, {{0, 0}, {10, 0}}},
          {kNaGravity, kNaCollector, {{10, 10}, {10, 0}}},
          {kNaEmergency, kNaGround, {{50, 0}, {60, 0}}},
          {kNaEmergency, kNaCollector, {{40, 0}, {50, 0}}},
          {kNaEmergency, kNaCollector, {{50, 10}, {50, 0}}},
          {kNaEmergency, kNaCollector, {{50, -10}, {50, 0}}}},
         {{kNaGravity, {0, 0}},
          {kNaGravity, {10, 10}},
          {kNaEmergency, {40, 0}},
          {kNaEmergency, {50, 10}},
          {kNaEmergency, {50, -10}}},
         "p0[1>T 3>S_11]~3 p1[1>S 3>T]~3 p2[1>S 3>T]~3 p3[1>T 3>S_DEW4]~3 p4[1>S 3>T]~3 "
         "p5[1>S 3>T]~3 p6[1>S 3>T]~3 T@10,0/3 o0 T@50,0/4 o0xm S_11@20,0 S_DEW4@60,0"},
        {"a drain between the ends of a collector gets a between-the-ends record",
         {{kNaGravity, kNaCollector, {{0, 0}, {10, 0}}}},
         {{kNaGravity, {5, 0}}, {kNaGravity, {10, 0}}},
         "p0[1>S_11 2>S 3>S]~1 S_11@0,0"},
        {"pipes of different nets meeting at a point are connected",
         {{kNaGravity, kNaCollector, {{0, 0}, {10, 0}}}, {0, kNaCollector, {{10, 0}, {20, 0}}}},
         {{0, {20, 0}}},
         "p0[1>p1.3 3>S]~1 p1[1>S_11 3>p0.1]~1 S_11@0,0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDgFiler doc;
        naBuild(doc, row.pipes, row.drains);
        EXPECT_EQ(naAnalyse(doc), row.expected);
    }
}

TEST(NetAnalysis, SymbolsKnowThePipeTheySitOn)
{
    CDgFiler doc;
    naBuild(doc, {{kNaGravity, kNaCollector, {{0, 0}, {10, 0}, {20, 0}}}},
            {{kNaGravity, {0, 0}},
             {kNaGravity, {20, 0}},
             {kNaGravity, {10, 0}},
             {kNaGravity, {15, 0}},
             {kNaGravity, {50, 50}}});
    DG::tNetAnalysis analysis(&doc);
    EXPECT_EQ(analysis.rebuild(), 1);
    const auto& list = doc.systems[1].nets[0].entities;
    auto connOf = [&](std::size_t i) { return DG::asSymbol(list[i].get())->getDraw()->conn; };
    EXPECT_EQ(connOf(1).otherEnd, 1);
    EXPECT_EQ(connOf(1).other, list[0].get());
    EXPECT_EQ(connOf(2).otherEnd, 3);
    // On an intermediate vertex: found in the vertex map, but neither end.
    EXPECT_EQ(connOf(3).otherEnd, 0);
    EXPECT_TRUE(connOf(3).pos.isEqualTo({10, 0}));
    EXPECT_EQ(connOf(4).otherEnd, 2);
    EXPECT_EQ(connOf(4).other, list[0].get());
    EXPECT_EQ(connOf(5).otherEnd, 0);
    EXPECT_EQ(connOf(5).other, nullptr);
}

TEST(NetAnalysis, RoofMembershipByScreenRectangle)
{
    CDgFiler doc;
    DG::tNetAnalysis analysis(&doc);
    EXPECT_EQ(analysis.roofAt({5, 5}), nullptr);

    // One roof takes everything, also far outside its rectangle.
    doc.roofs.resize(1);
    doc.roofs[0].getDraw()->screenPoints = {{0, 0}, {10, 0}, {10, 10}};
    EXPECT_EQ(analysis.roofAt({500, 500}), &doc.roofs[0]);

    // Two roofs: the bounding box of the screen points decides (an L-shaped roof's empty
    // corner too), right and bottom edges excluded; outside every box, the first roof.
    doc.roofs.resize(2);
    doc.roofs[0].getDraw()->screenPoints = {{0, 0}, {10, 0}, {10, 10}};
    doc.roofs[1].getDraw()->screenPoints = {{20, 0},  {40, 0},  {40, 10},
                                            {30, 10}, {30, 20}, {20, 20}};
    const struct {
        Gdiplus::Point p;
        int roof;
    } cases[] = {{{5, 5}, 0},   {{10, 10}, 0}, {{11, 5}, 0}, {{20, 0}, 1},
                 {{38, 18}, 1}, {{40, 20}, 1}, {{41, 5}, 0}, {{100, 100}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.X << ',' << c.p.Y);
        EXPECT_EQ(analysis.roofAt(c.p), &doc.roofs[std::size_t(c.roof)]);
    }
    // Selected, a roof's box grows by 3 pixels.
    doc.roofs[1].getDraw()->selected = 1;
    EXPECT_EQ(analysis.roofAt({18, 5}), &doc.roofs[1]);
}

TEST(NetAnalysis, EntitiesTakeTheRoofAtTheirScreenPlace)
{
    CDgFiler doc;
    naBuild(doc, {{kNaGravity, kNaCollector, {{0, 0}, {10, 0}}}}, {{kNaGravity, {10, 0}}});
    doc.roofs.emplace_back();
    doc.roofs[0].getDraw()->screenPoints = {{0, 0}, {100, 100}};
    doc.roofs[1].getDraw()->screenPoints = {{200, 0}, {300, 100}};
    const auto& list = doc.systems[1].nets[0].entities;
    DG::tPipeline* pipe = DG::asPipeline(list[0].get());
    DG::tSymbol* drain = DG::asSymbol(list[1].get());
    pipe->getDraw()->screenPoints = {{210, 10}, {220, 10}, {250, 10}};
    drain->getDraw()->screenRect = Gdiplus::Rect(240, 40, 21, 21);
    DG::tNetAnalysis analysis(&doc);
    analysis.rebuild();
    EXPECT_EQ(pipe->getDraw()->roof, &doc.roofs[1]);
    EXPECT_EQ(drain->getDraw()->roof, &doc.roofs[1]);

    // Without screen points a pipeline keeps its roof.
    pipe->getDraw()->screenPoints.clear();
    doc.roofs[1].getDraw()->screenPoints = {{400, 0}, {500, 100}};
    analysis.rebuild();
    EXPECT_EQ(pipe->getDraw()->roof, &doc.roofs[1]);
    EXPECT_EQ(drain->getDraw()->roof, &doc.roofs[0]);
}

TEST(NetAnalysis, NoRoofLeavesEverythingUnconnected)
{
    CDgFiler doc;
    naBuild(doc,
            {{kNaGravity, kNaCollector, {{0, 0}, {10, 0}}},
             {kNaGravity, kNaCollector, {{10, 0}, {20, 0}}}},
            {});
    DG::tNetAnalysis analysis(&doc);
    analysis.rebuild();
    doc.roofs.clear();
    for (auto& e : doc.systems[1].nets[0].entities)
        DG::asPipeline(e.get())->getDraw()->roof = nullptr;
    analysis.rebuild();
    EXPECT_TRUE(analysis.registeredPipelines().empty());
    EXPECT_EQ(naDescribe(doc, analysis), "p0[] p1[]");
}

TEST(NetAnalysis, RebuildDropsRecordsOfTheLastRun)
{
    // A pipeline that lost its roof keeps no record of the T-piece the last run made (and
    // deleted at the start of this one).
    CDgFiler doc;
    naBuild(doc,
            {{kNaGravity, kNaCollector, {{0, 0}, {10, 0}}},
             {kNaGravity, kNaCollector, {{20, 0}, {10, 0}}},
             {kNaGravity, kNaGround, {{10, 0}, {10, -10}}}},
            {});
    DG::tNetAnalysis analysis(&doc);
    analysis.rebuild();
    ASSERT_EQ(analysis.tPieces().size(), 1u);
    analysis.rebuild();
    EXPECT_EQ(naDescribe(doc, analysis), "p0[3>T] p1[3>T] p2[1>T] T@10,0/3 o-1");
    DG::tPipeline* p0 = DG::asPipeline(doc.systems[1].nets[0].entities[0].get());
    p0->getDraw()->screenPoints.clear();
    p0->getDraw()->roof = nullptr;
    doc.roofs.emplace_back(); // a second roof: roofless entities stay roofless
    analysis.rebuild();
    EXPECT_TRUE(analysis.tPieces().empty());
    // Unregistered, it still looks for the registered pipes at its ends.
    EXPECT_EQ(naDescribe(doc, analysis), "p0[3>p1.3 3>p2.1] p1[3>p2.1] p2[1>p1.3]");
}

// The generator validates the net on every draw: the whole run again. The T-pieces and outlets of
// the last run go at its start, and with them every flow link that named one; a second run
// orients the net afresh, also after the user changed it in between.
TEST(NetAnalysis, NoFlowLinkOutlivesTheTPieceOrOutletItNames)
{
    CDgFiler doc;
    naBuild(doc,
            {{kNaGravity, kNaGround, {{10, 0}, {10, -10}}},
             {kNaGravity, kNaCollector, {{0, 0}, {10, 0}}},
             {kNaGravity, kNaCollector, {{20, 0}, {10, 0}}}},
            {});
    DG::tNetAnalysis analysis(&doc);
    const auto run = [&] {
        analysis.rebuild();
        analysis.splitCollectors();
        analysis.placeOutlets();
    };
    // Every flow link names an entity of the document or of this run, or nothing.
    const auto linksAreLive = [&] {
        std::set<const DG::tEntity*> live;
        for (DG::tSystem& system : doc.systems)
            for (DG::tNet& net : system.nets)
                for (auto& e : net.entities)
                    live.insert(e.get());
        for (const auto& t : analysis.tPieces())
            live.insert(t.get());
        for (const auto& s : analysis.outletSymbols())
            live.insert(s.get());
        for (DG::tSystem& system : doc.systems)
            for (DG::tNet& net : system.nets)
                for (auto& e : net.entities)
                    if (DG::tPipeline* p = DG::asPipeline(e.get())) {
                        const DG::tEntityConn& link = p->getDraw()->flowLink;
                        if (link.other && !live.count(link.other))
                            return false;
                    }
        return true;
    };
    run();
    ASSERT_TRUE(linksAreLive());
    const std::string first = naDescribe(doc, analysis);
    EXPECT_EQ(first, "p0[1>T 3>S_11]~3 p1[3>T]~3 p2[3>T]~3 T@10,0/3 o0x S_11@10,-10");

    analysis.rebuild();
    EXPECT_TRUE(linksAreLive()) << "a rebuild alone";
    run();
    EXPECT_TRUE(linksAreLive());
    EXPECT_EQ(naDescribe(doc, analysis), first) << "the second run orients as the first";

    // The ground pipe moved to the left end of the collectors: no T-piece any more, and the
    // left collector now flows to its start.
    DG::asPipeline(doc.systems[1].nets[0].entities[0].get())->coord = {{0, 0}, {0, -10}};
    run();
    EXPECT_TRUE(linksAreLive());
    EXPECT_EQ(naDescribe(doc, analysis), "p0[1>p1.1 3>S_11]~3 p1[1>p0.1 3>p2.3]~1 p2[3>p1.3]~3 "
                                         "S_11@0,-10");
}

TEST(NetAnalysis, EndsEqualWithinTheToleranceMeetAcrossKeyBoundaries)
{
    // Pairs of points 1e-11 apart (the tolerance is 1e-10) on either side of a border: a .5
    // step of 3x + y, and a step of a thousandth of a millimetre on each axis.
    const struct {
        DG::Point2d a, b;
    } pairs[] = {
        {{0.0, 0.5 - 0.4e-11}, {0.0, 0.5 + 0.6e-11}},
        {{100.1666666666666 - 0.2e-11, 0.0}, {100.1666666666666 + 0.2e-11, 0.0}},
        {{0.001 - 0.5e-11, 7.0}, {0.001 + 0.5e-11, 7.0}},
        {{3.0, 0.002 - 0.5e-11}, {3.0, 0.002 + 0.5e-11}},
        {{0.003 - 0.5e-11, 0.004 - 0.5e-11}, {0.003 + 0.5e-11, 0.004 + 0.5e-11}},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(testing::Message() << pair.a.x << ',' << pair.a.y);
        ASSERT_TRUE(pair.a.isEqualTo(pair.b));
        DG::tPointMap<int> map;
        map[pair.a] = 1;
        int value = 0;
        EXPECT_TRUE(map.lookup(pair.b, value));
        EXPECT_EQ(value, 1);
        map[pair.b] = 2;
        EXPECT_EQ(map.size(), 1u);

        // Three pipe ends, two of them at the second point: one T-piece.
        CDgFiler doc;
        naBuild(doc,
                {{kNaGravity, kNaCollector, {{pair.a.x - 10, pair.a.y}, pair.a}},
                 {kNaGravity, kNaCollector, {{pair.b.x + 10, pair.b.y}, pair.b}},
                 {kNaGravity, kNaGround, {pair.b, {pair.b.x, pair.b.y - 10}}}},
                {});
        DG::tNetAnalysis analysis(&doc);
        analysis.rebuild();
        ASSERT_EQ(analysis.tPieces().size(), 1u);
        EXPECT_EQ(analysis.tPieces()[0]->getDraw()->conns.size(), 3u);
    }
}

TEST(NetAnalysis, PointMapKeepsDistinctPointsApart)
{
    DG::tPointMap<int> map;
    map[{0, 0}] = 1;
    map[{0, 1e-9}] = 2;
    map[{1e-3, 0}] = 3;
    EXPECT_EQ(map.size(), 3u);
    int value = 0;
    EXPECT_TRUE(map.lookup({0, 0.5e-10}, value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(map.lookup({0, 5e-10}, value));
    EXPECT_FALSE(map.lookup({1e12, -1e12}, value));
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_FALSE(map.lookup({0, 0}, value));
}

// A framed map answers as an unframed one: for keys inside and outside the frame, on its
// border, equal within the tolerance across the border of two blocks, and in a block so crowded
// that its keys move to the hash.
TEST(NetAnalysis, FramedPointMapAnswersAsAnUnframedOne)
{
    std::vector<DG::Point2d> points;
    for (int i = 0; i < 40; ++i) // one spot, the neighbours 1e-6 apart: a crowded block
        points.push_back({500.0 + 1e-6 * i, 500.0});
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j)
            points.push_back({100.0 * i, 100.0 * j});
    const std::vector<DG::Point2d> near = {{0, 0},
                                           {1000, 1000},
                                           {-0.4e-10, 0},
                                           {1000 + 0.4e-10, 500},
                                           {-1, 500},
                                           {2000, 0},
                                           {500 + 1e-6 * 7 + 0.4e-10, 500},
                                           {100.0 * 3 + 0.4e-10, 100.0 * 7 - 0.4e-10}};
    for (const DG::Point2d& p : near)
        points.push_back(p);
    // Pairs equal within the tolerance on either side of every block border the frame may cut.
    for (int i = 1; i < 20; ++i)
        for (const double at : {1000.0 * i / 20.0, 1000.0 * i / 21.0, 1000.0 * i / 29.0}) {
            points.push_back({at - 0.4e-10, 250.0});
            points.push_back({at + 0.4e-10, 250.0});
            points.push_back({750.0, at + 0.4e-10});
            points.push_back({750.0, at - 0.4e-10});
        }

    DG::tPointMap<int> framed, plain;
    framed.frame({0, 0}, {1000, 1000}, points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "point " << k);
        int inFramed = -1, inPlain = -1;
        EXPECT_EQ(framed.lookup(points[k], inFramed), plain.lookup(points[k], inPlain));
        EXPECT_EQ(inFramed, inPlain);
        framed[points[k]] += static_cast<int>(k);
        plain[points[k]] += static_cast<int>(k);
    }
    ASSERT_EQ(framed.size(), plain.size());
    for (std::size_t e = 0; e < plain.size(); ++e) {
        EXPECT_TRUE(framed.entries()[e].key.isEqualTo(plain.entries()[e].key, {0, 0}));
        EXPECT_EQ(framed.entries()[e].value, plain.entries()[e].value);
    }
    for (const DG::Point2d& p : points) {
        const auto* a = framed.find(p);
        const auto* b = plain.find(p);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a - framed.entries().data(), b - plain.entries().data());
    }
    // The crowded spot's 40 points stay 40 keys; of the grid's 121, (500, 500) is the spot's
    // first; of the points near others only (-1, 500) and (2000, 0) are new; the 114 pairs
    // across borders are a key each, but for the two pairs that cross at (750, 250).
    EXPECT_EQ(plain.size(), 40u + 120u + 2u + 113u);
}

// Copies of a net side by side and one far away (up to the largest coordinate a document
// takes), so that the cells their pipes cover are too many to count one by one and the copies
// side by side crowd one block of the point maps: each copy connects as a net alone does.
TEST(NetAnalysis, NetsFarApartConnectAsEachAlone)
{
    const std::vector<NaPipe> net = {{kNaGravity, kNaGround, {{10, 0}, {10, -10}}},
                                     {kNaGravity, kNaCollector, {{0, 0}, {20, 0}}},
                                     {kNaGravity, kNaConnection, {{5, 5}, {5, 0}}}};
    CDgFiler alone;
    naBuild(alone, net, {{kNaGravity, {5, 5}}});
    // The collector split by its ground pipe (the tail p3 comes last), a T-piece and an outlet
    // at the ground pipe's free end.
    ASSERT_EQ(naAnalyse(alone), "p0[1>T 3>S_11]~3 p1[2>p2.3 3>T]~3 p2[1>S 3>p1.2]~3 p3[1>T]~1 "
                                "T@10,0/3 o0x S_11@10,-10");

    const DG::Point2d far[] = {{3e7, -5e7}, {DG::kMaxDrainageValue - 30, -DG::kMaxDrainageValue}};
    for (const DG::Point2d& away : far) {
        SCOPED_TRACE(testing::Message() << away.x << ',' << away.y);
        std::vector<DG::Point2d> shifts;
        for (int k = 0; k < 5; ++k)
            shifts.push_back({100.0 * k, 0});
        shifts.push_back(away);
        std::vector<NaPipe> pipes;
        std::vector<NaSymbol> drains;
        for (const DG::Point2d& shift : shifts) {
            for (NaPipe p : net) {
                for (DG::Point2d& v : p.coord)
                    v = {v.x + shift.x, v.y + shift.y};
                pipes.push_back(p);
            }
            drains.push_back({kNaGravity, {5 + shift.x, 5 + shift.y}});
        }
        CDgFiler doc;
        naBuild(doc, pipes, drains);
        const int n = static_cast<int>(shifts.size());
        std::ostringstream expected;
        for (int j = 0; j < n; ++j)
            expected << 'p' << 3 * j << "[1>T 3>S_11]~3 p" << 3 * j + 1 << "[2>p" << 3 * j + 2
                     << ".3 3>T]~3 p" << 3 * j + 2 << "[1>S 3>p" << 3 * j + 1 << ".2]~3 ";
        for (int j = 0; j < n; ++j)
            expected << 'p' << 3 * n + j << "[1>T]~1 ";
        for (const DG::Point2d& shift : shifts)
            expected << "T@" << naNum(10 + shift.x) << ',' << naNum(shift.y) << "/3 o0x ";
        for (const DG::Point2d& shift : shifts)
            expected << "S_11@" << naNum(10 + shift.x) << ',' << naNum(shift.y - 10) << ' ';
        std::string text = expected.str();
        text.pop_back();
        EXPECT_EQ(naAnalyse(doc), text);
    }
}

TEST(NetAnalysis, ConnectDrainsToTheNearestCollector)
{
    CDgFiler doc;
    naBuild(doc,
            {{kNaGravity, kNaCollector, {{0, 0}, {100, 0}}},
             {kNaGravity, kNaCollector, {{0, 50}, {100, 50}}},
             {kNaGravity, kNaConnection, {{0, 80}, {100, 80}}},
             {kNaEmergency, kNaCollector, {{0, 20}, {100, 20}}}},
            {{kNaGravity, {30, 20}},   // nearer to the first collector
             {kNaGravity, {60, 0}},    // already on a pipe
             {kNaGravity, {150, 10}},  // no foot on a segment
             {kNaGravity, {70, 25}},   // a tie: the first collector found
             {kNaGravity, {40, 79}}}); // connection pipes are no collectors
    doc.actDrainageType = 1;
    doc.actNetType = 0;
    CDgView view(&doc, nullptr);
    const int repaints = view.repaints;
    DG::tNetAnalysis analysis(&doc);
    analysis.rebuild();
    DG::tNetTools tools(&doc, &view);
    tools.connectDrains();

    const auto& list = doc.systems[1].nets[0].entities;
    ASSERT_EQ(list.size(), 11u);
    const struct {
        DG::Point2d from, to;
    } expected[] = {{{30, 20}, {30, 0}}, {{70, 25}, {70, 0}}, {{40, 79}, {40, 50}}};
    for (std::size_t i = 0; i < 3; ++i) {
        const DG::tPipeline* pipe = DG::asPipeline(list[8 + i].get());
        ASSERT_NE(pipe, nullptr);
        EXPECT_EQ(pipe->pipeType, DG::kConnectingPipe);
        ASSERT_EQ(pipe->coord.size(), 2u);
        EXPECT_TRUE(pipe->coord[0].isEqualTo(expected[i].from));
        EXPECT_TRUE(pipe->coord[1].isEqualTo(expected[i].to));
        EXPECT_EQ(DG::asPipeline(list[8 + i].get())->getDraw()->roof, &doc.roofs[0]);
    }
    EXPECT_EQ(doc.modified, 1);
    EXPECT_GT(view.repaints, repaints);

    // After a rebuild the new pipes connect the drains; a second run adds nothing.
    analysis.rebuild();
    tools.connectDrains();
    EXPECT_EQ(list.size(), 11u);
}

TEST(NetAnalysis, NothingToConnectLeavesTheDocumentUnmodified)
{
    CDgFiler doc;
    naBuild(doc, {{kNaGravity, kNaCollector, {{0, 0}, {100, 0}}}}, {{kNaGravity, {150, 10}}});
    doc.actDrainageType = 1;
    DG::tNetTools tools(&doc, nullptr);
    DG::Point2d foot;
    EXPECT_EQ(tools.nearestCollectorPoint({150, 10}, foot), 0);
    EXPECT_EQ(tools.nearestCollectorPoint({100, 10}, foot), 1);
    EXPECT_TRUE(foot.isEqualTo({100, 0}));
    tools.connectDrains();
    EXPECT_EQ(doc.modified, 0);
    EXPECT_EQ(doc.systems[1].nets[0].entities.size(), 2u);
}

} // namespace
