// The drawing output's joins and symbols worked on lines in a drawing of their own: chamfered
// corners, slanted junctions onto the side of a pipe and at T-pieces, the chain of a pipe's drawn
// lines, the relief and service-opening symbols cut into a vertical pipe, and a drawing again
// taking the place of the last one.
#include "plantools/drainage/DgDrawer.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"

#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/geom/LineSeg3d.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

using host::db::ObjectId;
using P = host::geom::Point3d;

ObjectId dgdLine(const P& a, const P& b)
{
    tLineSeg seg(a, b);
    return seg.Draw();
}

tLineSeg dgdRead(ObjectId id)
{
    tLineSeg seg;
    EXPECT_TRUE(seg.Read(id));
    return seg;
}

void expectLine(ObjectId id, const P& a, const P& b, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_FALSE(id.isNull());
    const tLineSeg seg = dgdRead(id);
    expectNearPoint(seg.m_start, a, 1e-6);
    expectNearPoint(seg.m_end, b, 1e-6);
}

// The lines of the model space.
std::vector<tLineSeg> dgdLines(host::db::Database& db)
{
    std::vector<tLineSeg> out;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::Line> line(id); line)
            out.emplace_back(line->start(), line->end());
    return out;
}

// A drawer with drawing unit 1 and legs of 100, on no document.
CDgDrawer dgdDrawer(CDgFiler* document = nullptr)
{
    CDgDrawer drawer(document);
    drawer.unit = 1.0;
    drawer.offset = 100.0;
    drawer.symbolScale = {1, 1, 1};
    drawer.endSymbolScale = {25, 25, 25};
    return drawer;
}

// A pipe whose drawn lines are given, its flow leaving at `flowEnd`.
void dgdDrawnPipe(DG::tPipeline& pipe, std::vector<ObjectId> lines, int flowEnd)
{
    pipe.pipeType = DG::kCollectingPipe;
    pipe.getDraw()->drawnSegments = std::move(lines);
    pipe.getDraw()->flowLink.end = flowEnd;
}

} // namespace

TEST(DgJoins, CornersOfEightyToHundredDegreesGetAChamferAndOthersStayPlain)
{
    const double deg = std::numbers::pi / 180;
    struct Case {
        const char* name;
        double turnDegrees; // angle between the two directions
        double secondLength;
        bool secondReversed;
        bool chamfered;
        double beyond = 0; // radians added to the turn
    };
    // The bounds are widened by 1e-10 radians: half of that past them still joins, twice not.
    for (const Case& c :
         {Case{"right angle", 90, 1000, false, true},
          Case{"right angle, second drawn backwards", 90, 1000, true, true},
          Case{"exactly 80 degrees", 80, 1000, false, true},
          Case{"exactly 100 degrees", 100, 1000, false, true},
          Case{"80 degrees less 0.5e-10", 80, 1000, false, true, -0.5e-10},
          Case{"80 degrees less 2e-10", 80, 1000, false, false, -2e-10},
          Case{"100 degrees and 0.5e-10", 100, 1000, false, true, 0.5e-10},
          Case{"100 degrees and 2e-10", 100, 1000, false, false, 2e-10},
          Case{"79 degrees", 79, 1000, false, false}, Case{"120 degrees", 120, 1000, false, false},
          Case{"second leg shorter than 110", 90, 109, false, false},
          Case{"second leg 110", 90, 110, false, true}}) {
        SCOPED_TRACE(c.name);
        TestDrawing drawing;
        CDgDrawer drawer = dgdDrawer();
        const P corner(1000, 0, 0);
        const double turn = c.turnDegrees * deg + c.beyond;
        const P far(1000 + c.secondLength * std::cos(turn), c.secondLength * std::sin(turn), 0);
        const ObjectId a = dgdLine(P(0, 0, 0), corner);
        const ObjectId b = c.secondReversed ? dgdLine(far, corner) : dgdLine(corner, far);
        tLineSeg first = dgdRead(a);
        tLineSeg second = dgdRead(b);
        const ObjectId chamfer = drawer.connectCorner(first, second, 100);
        if (!c.chamfered) {
            EXPECT_TRUE(chamfer.isNull());
            expectLine(a, P(0, 0, 0), corner, "first kept");
            EXPECT_EQ(dgdLines(drawing.database).size(), 2u);
            continue;
        }
        // 100 back from the corner on the first leg, 100 on along the second.
        const P p1(900, 0, 0);
        const P p2(1000 + 100 * std::cos(turn), 100 * std::sin(turn), 0);
        expectLine(chamfer, p1, p2, "chamfer");
        expectLine(a, P(0, 0, 0), p1, "first shortened");
        if (c.secondReversed)
            expectLine(b, far, p2, "second shortened, its direction kept");
        else
            expectLine(b, p2, far, "second shortened");
        ASSERT_EQ(drawer.usedPoints.size(), 2u);
        expectNearPoint(drawer.usedPoints[0], p1);
        expectNearPoint(drawer.usedPoints[1], p2);
    }
}

TEST(DgJoins, ACornerWhoseChamferPointIsTakenJoinsWithTheDoubleLeg)
{
    // The corner (1000,0): in along x from (0,0), out along y to (1000,1000).
    struct Case {
        const char* name;
        P taken;
        P firstAfter[2];
        P secondAfter[2];
        P join[2];
    };
    for (const Case& c : {
             // The first leg's point is taken: the second leg joins the first 200 before the
             // corner, towards its start, and ends 200 short of the corner.
             Case{"first point taken",
                  P(900, 0, 0),
                  {P(0, 0, 0), P(1000, 0, 0)},
                  {P(1000, 200, 0), P(1000, 1000, 0)},
                  {P(1000, 200, 0), P(800, 0, 0)}},
             // The second leg's point is taken: the first leg joins the second 200 after it.
             Case{"second point taken",
                  P(1000, 100, 0),
                  {P(0, 0, 0), P(800, 0, 0)},
                  {P(1000, 0, 0), P(1000, 1000, 0)},
                  {P(800, 0, 0), P(1000, 200, 0)}},
         }) {
        SCOPED_TRACE(c.name);
        TestDrawing drawing;
        CDgDrawer drawer = dgdDrawer();
        drawer.usedPoints.push_back(c.taken);
        const ObjectId a = dgdLine(P(0, 0, 0), P(1000, 0, 0));
        const ObjectId b = dgdLine(P(1000, 0, 0), P(1000, 1000, 0));
        tLineSeg first = dgdRead(a);
        tLineSeg second = dgdRead(b);
        const ObjectId join = drawer.connectCorner(first, second, 100);
        expectLine(join, c.join[0], c.join[1], "join");
        expectLine(a, c.firstAfter[0], c.firstAfter[1], "first");
        expectLine(b, c.secondAfter[0], c.secondAfter[1], "second");
    }
}

TEST(DgJoins, ABranchEndingOnThePipeSideIsShortenedAndJoinsDownstream)
{
    // The pipe runs from (0,0) to (2000,0); the branch comes down from (500,1000).
    struct Case {
        const char* name;
        P branch[2];
        P pipeEnd;
        P flow;
        std::vector<P> taken;
        bool joined;
        P branchAfter[2];
        P join[2];
    };
    const P none;
    for (const Case& c : {
             Case{"flow towards the end",
                  {P(500, 1000, 0), P(500, 0, 0)},
                  P(2000, 0, 0),
                  P(2000, 0, 0),
                  {},
                  true,
                  {P(500, 1000, 0), P(500, 100, 0)},
                  {P(500, 100, 0), P(600, 0, 0)}},
             Case{"flow towards the start",
                  {P(500, 1000, 0), P(500, 0, 0)},
                  P(2000, 0, 0),
                  P(0, 0, 0),
                  {},
                  true,
                  {P(500, 1000, 0), P(500, 100, 0)},
                  {P(500, 100, 0), P(400, 0, 0)}},
             Case{"branch drawn from the pipe away",
                  {P(500, 0, 0), P(500, 1000, 0)},
                  P(2000, 0, 0),
                  P(2000, 0, 0),
                  {},
                  true,
                  {P(500, 100, 0), P(500, 1000, 0)},
                  {P(500, 100, 0), P(600, 0, 0)}},
             Case{"junction point taken: twice the leg",
                  {P(500, 1000, 0), P(500, 0, 0)},
                  P(2000, 0, 0),
                  P(2000, 0, 0),
                  {P(600, 0, 0)},
                  true,
                  {P(500, 1000, 0), P(500, 200, 0)},
                  {P(500, 200, 0), P(700, 0, 0)}},
             Case{"branch of 100 is too short",
                  {P(500, 100, 0), P(500, 0, 0)},
                  P(2000, 0, 0),
                  P(2000, 0, 0),
                  {},
                  false,
                  {P(500, 100, 0), P(500, 0, 0)},
                  {none, none}},
             Case{"60 degrees is too flat",
                  {P(500 - 1000 * std::cos(std::numbers::pi / 3),
                     1000 * std::sin(std::numbers::pi / 3), 0),
                   P(500, 0, 0)},
                  P(2000, 0, 0),
                  P(2000, 0, 0),
                  {},
                  false,
                  {none, none},
                  {none, none}},
             Case{"branch beside the pipe",
                  {P(2500, 1000, 0), P(2500, 0, 0)},
                  P(2000, 0, 0),
                  P(2000, 0, 0),
                  {},
                  false,
                  {P(2500, 1000, 0), P(2500, 0, 0)},
                  {none, none}},
             // The junction would lie past the pipe's end: the plain junction stays.
             Case{"junction past the pipe's end",
                  {P(500, 1000, 0), P(500, 0, 0)},
                  P(550, 0, 0),
                  P(550, 0, 0),
                  {},
                  false,
                  {P(500, 1000, 0), P(500, 0, 0)},
                  {none, none}},
         }) {
        SCOPED_TRACE(c.name);
        TestDrawing drawing;
        CDgDrawer drawer = dgdDrawer();
        drawer.usedPoints = c.taken;
        const ObjectId pipeLine = dgdLine(P(0, 0, 0), c.pipeEnd);
        const ObjectId branchLine = dgdLine(c.branch[0], c.branch[1]);
        tLineSeg seg = dgdRead(branchLine);
        tLineSeg line = dgdRead(pipeLine);
        const ObjectId join = drawer.connectToLine(seg, line, c.flow, 100);
        expectLine(pipeLine, P(0, 0, 0), c.pipeEnd, "pipe untouched");
        if (!c.joined) {
            EXPECT_TRUE(join.isNull());
            if (c.branchAfter[0] != none)
                expectLine(branchLine, c.branchAfter[0], c.branchAfter[1], "branch kept");
            continue;
        }
        expectLine(join, c.join[0], c.join[1], "join");
        expectLine(branchLine, c.branchAfter[0], c.branchAfter[1], "branch");
    }
}

TEST(DgJoins, DrawnChainsGrowAtTheirEndsTurningLinesToRunOn)
{
    TestDrawing drawing;
    DG::tPipeline pipe;
    const ObjectId run = dgdLine(P(0, 0, 0), P(1000, 0, 0));
    pipe.getDraw()->drawnSegments = {run};
    // Before the start a line runs into it, after the end on from it, whichever way drawn.
    const ObjectId up = dgdLine(P(0, 0, 0), P(0, 0, 500));
    const ObjectId down = dgdLine(P(1000, 0, -500), P(1000, 0, 0));
    DG::addDrawnSegment(pipe, DG::kConnStart, up);
    DG::addDrawnSegment(pipe, DG::kConnEnd, down);
    // A line of no length and an inner end add nothing.
    DG::addDrawnSegment(pipe, DG::kConnEnd, dgdLine(P(5, 5, 5), P(5, 5, 5)));
    DG::addDrawnSegment(pipe, DG::kConnInner, dgdLine(P(500, 0, 0), P(500, 0, 300)));
    EXPECT_EQ(pipe.getDraw()->drawnSegments, (std::vector<ObjectId>{up, run, down}));
    expectLine(up, P(0, 0, 500), P(0, 0, 0), "turned into the start");
    expectLine(down, P(1000, 0, 0), P(1000, 0, -500), "turned on from the end");
    EXPECT_TRUE(DG::isDrawnEnd(pipe, P(0, 0, 500)));
    EXPECT_TRUE(DG::isDrawnEnd(pipe, P(1000, 0, -500)));
    EXPECT_FALSE(DG::isDrawnEnd(pipe, P(0, 0, 0)));
    EXPECT_FALSE(DG::isDrawnEnd(DG::tPipeline(), P(0, 0, 0)));
}

TEST(DgJoins, PipeEndsJoinTheirPartnerAtACornerOrOnItsSide)
{
    struct Case {
        const char* name;
        P partner[2];
        P join[2];
        P partnerAfter[2];
    };
    // This pipe runs from (0,0) to its end at (1000,0), where it meets the partner.
    for (const Case& c : {
             // The partner starts there and runs up: the corner is chamfered.
             Case{"corner",
                  {P(1000, 0, 0), P(1000, 1000, 0)},
                  {P(900, 0, 0), P(1000, 100, 0)},
                  {P(1000, 100, 0), P(1000, 1000, 0)}},
             // The partner passes there from (1000,-1000) up to (1000,1000), flowing to its end.
             Case{"side",
                  {P(1000, -1000, 0), P(1000, 1000, 0)},
                  {P(900, 0, 0), P(1000, 100, 0)},
                  {P(1000, -1000, 0), P(1000, 1000, 0)}},
         }) {
        SCOPED_TRACE(c.name);
        TestDrawing drawing;
        CDgDrawer drawer = dgdDrawer();
        DG::tPipeline pipe;
        DG::tPipeline partner;
        pipe.coord = {{0, 0}, {1000, 0}};
        const ObjectId own = dgdLine(P(0, 0, 0), P(1000, 0, 0));
        const ObjectId other = dgdLine(c.partner[0], c.partner[1]);
        dgdDrawnPipe(pipe, {own}, 0);
        dgdDrawnPipe(partner, {other}, DG::kConnEnd);
        DG::tEntityConn mine;
        mine.set(DG::kConnEnd, &pipe, {1000, 0});
        const bool side = c.partner[0].y < 0;
        mine.link(side ? DG::kConnInner : DG::kConnStart, &partner);
        pipe.getDraw()->addConnSorted(mine);
        DG::tEntityConn theirs;
        theirs.set(side ? DG::kConnInner : DG::kConnStart, &partner, {1000, 0});
        theirs.link(DG::kConnEnd, &pipe);
        partner.getDraw()->addConnSorted(theirs);

        drawer.connectPipelineEnds(pipe);
        const ObjectId join = pipe.getDraw()->conns[0].drawnIds[1];
        expectLine(join, c.join[0], c.join[1], "join");
        EXPECT_EQ(partner.getDraw()->conns[0].drawnIds[1], join) << "both sides know the join";
        expectLine(own, P(0, 0, 0), P(900, 0, 0), "this pipe ends before the join");
        expectLine(other, c.partnerAfter[0], c.partnerAfter[1], "partner");
    }

    // A partner whose flow is not known yet is not joined.
    TestDrawing drawing;
    CDgDrawer drawer = dgdDrawer();
    DG::tPipeline pipe;
    DG::tPipeline partner;
    dgdDrawnPipe(pipe, {dgdLine(P(0, 0, 0), P(1000, 0, 0))}, 0);
    dgdDrawnPipe(partner, {dgdLine(P(1000, -1000, 0), P(1000, 1000, 0))}, 0);
    DG::tEntityConn mine;
    mine.set(DG::kConnEnd, &pipe, {1000, 0});
    mine.link(DG::kConnInner, &partner);
    pipe.getDraw()->addConnSorted(mine);
    drawer.connectPipelineEnds(pipe);
    EXPECT_TRUE(pipe.getDraw()->conns[0].drawnIds[1].isNull());
    EXPECT_EQ(dgdLines(drawing.database).size(), 2u);
}

TEST(DgJoins, TPieceBranchesJoinTheDownstreamPipeTowardsItsFlow)
{
    // The T-piece at (1000,0); the downstream pipe leaves it along x to (3000,0).
    struct Branch {
        P from;
        P joinFrom;
        P joinTo;
        bool joined;
    };
    struct Case {
        const char* name;
        int crossing;
        int manyBranches;
        std::vector<Branch> branches;
        P downstreamStart;
    };
    const P T(1000, 0, 0);
    for (const Case& c : {
             // Three straight pipes: the side branch slants in 100 downstream; the branch in line
             // with the downstream pipe stays as it is.
             Case{"straight T-piece",
                  0,
                  0,
                  {Branch{P(-1000, 0, 0), P(), P(), false},
                   Branch{P(1000, 1000, 0), P(1000, 100, 0), P(1100, 0, 0), true}},
                  T},
             // A crossing: the first branch is chamfered into the downstream pipe, the second
             // joins it 200 downstream.
             Case{"crossing",
                  1,
                  0,
                  {Branch{P(1000, 1000, 0), P(1000, 100, 0), P(1100, 0, 0), true},
                   Branch{P(1000, -1000, 0), P(1000, -200, 0), P(1200, 0, 0), true}},
                  P(1100, 0, 0)},
             // Many branches: each slants in, the second further down as the first took 100.
             Case{"many branches",
                  1,
                  1,
                  {Branch{P(1000, 1000, 0), P(1000, 100, 0), P(1100, 0, 0), true},
                   Branch{P(1000, -1000, 0), P(1000, -200, 0), P(1200, 0, 0), true},
                   Branch{P(-1000, 0, 0), P(), P(), false}},
                  T},
         }) {
        SCOPED_TRACE(c.name);
        TestDrawing drawing;
        CDgDrawer drawer = dgdDrawer();
        DG::tTPeace tPiece;
        tPiece.pos = {1000, 0};
        tPiece.crossing = c.crossing;
        tPiece.manyBranches = c.manyBranches;
        std::vector<std::unique_ptr<DG::tPipeline>> pipes;
        auto attach = [&](const P& from, const P& to, int pipeEnd) {
            pipes.push_back(std::make_unique<DG::tPipeline>());
            DG::tPipeline& p = *pipes.back();
            dgdDrawnPipe(p, {dgdLine(from, to)}, pipeEnd);
            DG::tEntityConn branch;
            branch.set(1, &tPiece, {1000, 0});
            branch.link(pipeEnd, &p);
            tPiece.getDraw()->conns.push_back(branch);
            DG::tEntityConn back;
            back.set(pipeEnd, &p, {1000, 0});
            back.link(1, &tPiece);
            p.getDraw()->addConnSorted(back);
        };
        attach(T, P(3000, 0, 0), DG::kConnStart);
        tPiece.outflowIndex = 0;
        for (const Branch& b : c.branches)
            attach(b.from, T, DG::kConnEnd);

        drawer.drawTPeace(tPiece);
        expectLine(pipes[0]->getDraw()->drawnSegments[0], c.downstreamStart, P(3000, 0, 0),
                   "downstream");
        for (std::size_t k = 0; k < c.branches.size(); ++k) {
            SCOPED_TRACE(k);
            const Branch& b = c.branches[k];
            DG::tPipeline& p = *pipes[k + 1];
            const ObjectId join = tPiece.getDraw()->conns[k + 1].drawnIds[1];
            if (!b.joined) {
                EXPECT_TRUE(join.isNull());
                expectLine(p.getDraw()->drawnSegments[0], b.from, T, "kept");
                continue;
            }
            expectLine(join, b.joinFrom, b.joinTo, "join");
            EXPECT_EQ(p.getDraw()->conns[0].drawnIds[1], join);
            expectLine(p.getDraw()->drawnSegments[0], b.from, b.joinFrom, "branch shortened");
        }
        EXPECT_FALSE(tPiece.getDraw()->conns[0].drawnIds[1].isNull()) << "outflow joined";
    }
}

namespace {

// The shipped symbol folder of the sanitary toolbars.
CString dgdSymbolFolder()
{
    return CString(
        (std::filesystem::path(TVX_SOURCE_DIR) / "data/Data/Symbol Toolbars/Sanitaer/Symbols")
            .string() +
        "/");
}

struct DgdRef {
    std::string block;
    P at;
};

std::vector<DgdRef> dgdRefs(host::db::Database& db)
{
    std::vector<DgdRef> out;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref)
            out.push_back({ref->blockName(), ref->position()});
    return out;
}

// A roof of 10 m × 10 m at 3000 with its collector 500 below and its ground pipe at -1000.
DG::tRoof dgdRoof()
{
    DG::tRoof roof;
    roof.coord = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};
    roof.heights[0] = 3000;
    roof.heights[1] = 500;
    roof.heights[3] = 1000;
    return roof;
}

} // namespace

TEST(DgDrawerSymbols, VerticalsOverAGroundPipeBelowTheReliefHeightGetTheirSymbols)
{
    // A vertical from 2500 down to the ground pipe at -1000; the relief height is 500.
    struct Case {
        const char* name;
        int drainageType;
        int serviceOpening;
        int angle;
        double reliefHeight;
        std::vector<std::pair<std::string, double>> symbols; // block, height
        std::vector<std::pair<double, double>> pieces;       // the vertical's pieces, top down
        double groundDepth = 1000;
    };
    for (const Case& c : {
             // The relief transition at 500, the 45 degree opening half way to -1000, at -250;
             // each cut into the vertical 60 above and below it.
             Case{"pressure, 45 degree opening",
                  DG::kPressureDrainage,
                  1,
                  0,
                  500,
                  {{"S_DEW2d", 500}, {"S_DEW6d", -250}},
                  {{2500, 560}, {440, -190}, {-310, -1000}}},
             Case{"pressure, 90 degree opening",
                  DG::kPressureDrainage,
                  1,
                  1,
                  500,
                  {{"S_DEW2d", 500}, {"S_DEW5d", -250}},
                  {{2500, 560}, {440, -190}, {-310, -1000}}},
             Case{"pressure, no opening",
                  DG::kPressureDrainage,
                  0,
                  0,
                  500,
                  {{"S_DEW2d", 500}},
                  {{2500, 560}, {440, -1000}}},
             Case{"gravity: the opening only",
                  DG::kGravityDrainage,
                  1,
                  0,
                  500,
                  {{"S_DEW6d", -250}},
                  {{2500, -190}, {-310, -1000}}},
             // A ground pipe at the relief height leaves no part to run free.
             Case{"ground pipe at the relief height",
                  DG::kPressureDrainage,
                  1,
                  0,
                  0,
                  {},
                  {{2500, -1000}},
                  0},
         }) {
        SCOPED_TRACE(c.name);
        TestDrawing drawing;
        CDgFiler document;
        document.settings.drawServiceOpening = c.serviceOpening;
        document.settings.serviceOpeningAngle = c.angle;
        DG::tRoof roof = dgdRoof();
        roof.heights[2] = c.reliefHeight;
        roof.heights[3] = c.groundDepth;
        CDgDrawer drawer = dgdDrawer(&document);
        drawer.symbolFolder = dgdSymbolFolder();
        drawer.drainageType = c.drainageType;
        drawer.netType = DG::kDrainageNet;
        DG::tPipeline pipe;
        pipe.pipeType = DG::kGroundPipe;
        pipe.getDraw()->roof = &roof;
        const ObjectId vertical = dgdLine(P(1000, 2000, 2500), P(1000, 2000, -1000));
        pipe.getDraw()->drawnSegments = {vertical,
                                         dgdLine(P(1000, 2000, -1000), P(1000, 0, -1000))};
        drawer.drawReliefSymbols(pipe, vertical);

        const std::vector<DgdRef> refs = dgdRefs(drawing.database);
        ASSERT_EQ(refs.size(), c.symbols.size());
        for (std::size_t k = 0; k < refs.size(); ++k) {
            EXPECT_EQ(refs[k].block, c.symbols[k].first);
            expectNearPoint(refs[k].at, P(1000, 2000, c.symbols[k].second));
        }
        // The chain runs down the pieces of the vertical, then along the ground pipe.
        const auto& chain = pipe.getDraw()->drawnSegments;
        ASSERT_EQ(chain.size(), c.pieces.size() + 1);
        for (std::size_t k = 0; k < c.pieces.size(); ++k)
            expectLine(chain[k], P(1000, 2000, c.pieces[k].first),
                       P(1000, 2000, c.pieces[k].second), "piece");
        expectLine(chain.back(), P(1000, 2000, -1000), P(1000, 0, -1000), "ground pipe");
    }
}

namespace {

// A drain block whose rain-water outlet leaves sideways: 240 along x, 100 under the roof.
void dgdDrainBlock(host::db::Database& db, const char* name)
{
    auto block = std::make_unique<host::db::BlockTableRecord>();
    ASSERT_TRUE(block->setName(name));
    ObjectId id;
    {
        host::db::ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(),
                                                          host::db::OpenMode::ForWrite);
        id = *blocks->add(std::move(block));
    }
    host::db::ObjectPtr<host::db::BlockTableRecord> record(id, host::db::OpenMode::ForWrite);
    ASSERT_TRUE(
        record->appendEntity(std::make_unique<host::db::Line>(P(0, 0, 0), P(240, 0, -100))));
    ASSERT_TRUE(record->appendEntity(
        std::make_unique<host::db::AttributeDefinition>(P(240, 0, -100), "", "RW1", "", 1.0)));
}

void dgdLink(DG::tEntityConn& conn, int end, DG::tEntity* self, const DG::Point2d& at, int otherEnd,
             DG::tEntity* other)
{
    conn.set(end, self, at);
    conn.link(otherEnd, other);
}

// A drain at (4000,6000) on the roof with a pipe drawn from it down to y `stubEnd`, where a
// second connecting pipe runs on to the collector at y 4000; all flowing to their ends.
struct DgdDrainNet {
    explicit DgdDrainNet(double stubEnd, int connMode = 0)
    {
        dgdDrainBlock(drawing.database, "DACHABLAUF_T");
        document.settings.roofDrainConnMode = connMode;
        document.roofs.push_back(dgdRoof());
        DG::tRoof* roof = &document.roofs.back();
        DG::tNet& net = document.systems[0].nets[0];
        drain = net.addSymbol();
        drain->symbolType = DG::kRoofDrainSymbol;
        drain->blockName = "DACHABLAUF_T";
        drain->pos = {4000, 6000};
        first = net.addPipeline();
        second = net.addPipeline();
        collector = net.addPipeline();
        first->pipeType = second->pipeType = DG::kConnectingPipe;
        collector->pipeType = DG::kCollectingPipe;
        first->coord = {{4000, 6000}, {4000, stubEnd}};
        second->coord = {{4000, stubEnd}, {4000, 4000}};
        collector->coord = {{2000, 4000}, {10000, 4000}};
        drain->getDraw()->roof = roof;
        for (DG::tPipeline* p : {first, second, collector}) {
            p->getDraw()->roof = roof;
            p->getDraw()->flowLink.end = DG::kConnEnd;
        }
        dgdLink(drain->getDraw()->conn, 1, drain, {4000, 6000}, DG::kConnStart, first);
        DG::tEntityConn conn;
        dgdLink(conn, DG::kConnStart, first, {4000, 6000}, 1, drain);
        first->getDraw()->addConnSorted(conn);
        dgdLink(conn, DG::kConnEnd, first, {4000, stubEnd}, DG::kConnStart, second);
        first->getDraw()->addConnSorted(conn);
        dgdLink(conn, DG::kConnStart, second, {4000, stubEnd}, DG::kConnEnd, first);
        second->getDraw()->addConnSorted(conn);
        dgdLink(conn, DG::kConnEnd, second, {4000, 4000}, DG::kConnInner, collector);
        second->getDraw()->addConnSorted(conn);
        dgdLink(conn, DG::kConnInner, collector, {4000, 4000}, DG::kConnEnd, second);
        collector->getDraw()->addConnSorted(conn);
    }
    TestDrawing drawing;
    CDgFiler document;
    DG::tSymbol* drain = nullptr;
    DG::tPipeline* first = nullptr;
    DG::tPipeline* second = nullptr;
    DG::tPipeline* collector = nullptr;
};

// Whether a line runs from a to b.
bool dgdHasLine(const std::vector<tLineSeg>& lines, const P& a, const P& b)
{
    for (const tLineSeg& l : lines)
        if (l.m_start.isEqualTo(a) && l.m_end.isEqualTo(b))
            return true;
    return false;
}

// Whether the lines lying on the segment from a to b reach from a to b without a gap, whether the
// fittings pass joined straight runs into one line or cut them where others join.
bool dgdRuns(const std::vector<tLineSeg>& lines, const P& a, const P& b)
{
    const host::geom::LineSeg3d seg(a, b);
    std::vector<std::pair<double, double>> spans;
    for (const tLineSeg& l : lines)
        if (seg.isOn(l.m_start) && seg.isOn(l.m_end) && !l.m_start.isEqualTo(l.m_end))
            spans.emplace_back(std::minmax(seg.paramOf(l.m_start), seg.paramOf(l.m_end)));
    std::sort(spans.begin(), spans.end());
    double reached = 0.0;
    for (const auto& [from, to] : spans) {
        if (from > reached + 1e-9)
            return false;
        reached = std::max(reached, to);
    }
    return !spans.empty() && reached >= 1.0 - 1e-9;
}

} // namespace

TEST(DgDrawerSymbols, DrainsTurnAlongTheirPipeAndAbsorbTheirOwnStub)
{
    // The drain at (4000,6000) on the roof, its outlet pipe drawn by the user down to the
    // connecting pipe that runs on to the collector at y 4000.
    struct Case {
        const char* name;
        double stubEnd; // y of the first pipe's end
        bool stub;
    };
    for (const Case& c : {Case{"a stub of the outlet's length", 5760, true},
                          Case{"a stub ending within 10 of the outlet", 5750, true},
                          Case{"a pipe reaching past the outlet", 5500, false}}) {
        SCOPED_TRACE(c.name);
        DgdDrainNet net(c.stubEnd);
        host::db::Database& db = net.drawing.database;
        DG::tSymbol* drain = net.drain;
        DG::tPipeline* first = net.first;
        DG::tPipeline* second = net.second;
        CDgDrawer drawer(&net.document);
        ASSERT_TRUE(drawer.draw());

        // Turned a quarter clockwise: the outlet 240 down y from the axis, 100 under the roof.
        const P outlet(4000, 5760, 2900);
        const std::vector<DgdRef> refs = dgdRefs(db);
        ASSERT_FALSE(refs.empty());
        EXPECT_EQ(refs[0].block, "DACHABLAUF_T");
        expectNearPoint(refs[0].at, P(4000, 6000, 3000));
        const std::vector<tLineSeg> lines = dgdLines(db);
        // The drain's vertical from its outlet down to the pipes at 2500.
        EXPECT_TRUE(dgdHasLine(lines, outlet, P(4000, 5760, 2500)));
        // The connecting pipe from under the outlet, 100 short of the collector, slanting in.
        EXPECT_TRUE(dgdRuns(lines, P(4000, 5760, 2500), P(4000, 4100, 2500)));
        EXPECT_TRUE(dgdHasLine(lines, P(4000, 4100, 2500), P(4100, 4000, 2500)));
        if (c.stub) {
            EXPECT_EQ(first->getDraw()->active, 0);
            EXPECT_TRUE(first->getDraw()->drawnSegments.empty());
            EXPECT_EQ(drain->getDraw()->conn.other, second);
            EXPECT_EQ(drain->getDraw()->conn.otherEnd, DG::kConnStart);
            EXPECT_EQ(second->getDraw()->conns[0].other, drain);
        } else {
            EXPECT_EQ(first->getDraw()->active, 1);
            EXPECT_EQ(first->getDraw()->drawnSegments.size(), 1u);
            EXPECT_EQ(drain->getDraw()->conn.other, first);
        }
    }
}

TEST(DgDrawerSymbols, InSideConnectionTheConnectingPipeRunsAtTheOutletHeight)
{
    DgdDrainNet net(5760, 1);
    CDgDrawer drawer(&net.document);
    ASSERT_TRUE(drawer.draw());
    // No drain vertical: the pipe leaves the outlet at 2900. Over the collector it turns down
    // with a chamfer of legs 100 and its vertical slants into the collector 100 downstream.
    const std::vector<tLineSeg> lines = dgdLines(net.drawing.database);
    EXPECT_EQ(net.second->getDraw()->drawnHeight, 2900.0);
    EXPECT_TRUE(dgdHasLine(lines, P(4000, 5760, 2900), P(4000, 4100, 2900)));
    EXPECT_TRUE(dgdHasLine(lines, P(4000, 4100, 2900), P(4000, 4000, 2800)));
    EXPECT_TRUE(dgdHasLine(lines, P(4000, 4000, 2800), P(4000, 4000, 2600)));
    EXPECT_TRUE(dgdHasLine(lines, P(4000, 4000, 2600), P(4100, 4000, 2500)));
    EXPECT_TRUE(dgdRuns(lines, P(2000, 4000, 2500), P(10000, 4000, 2500))) << "the collector";
}

TEST(DgDrawerSymbols, ADrainOnNoPipeSpillsOverTheNearestRoofEdge)
{
    TestDrawing drawing;
    dgdDrainBlock(drawing.database, "DACHABLAUF_T");
    CDgFiler document;
    document.roofs.push_back(dgdRoof());
    DG::tNet& net = document.systems[0].nets[0];
    DG::tSymbol* drain = net.addSymbol();
    drain->symbolType = DG::kRoofDrainSymbol;
    drain->blockName = "DACHABLAUF_T";
    // 1500 from the left edge, 2000 from the bottom.
    drain->pos = {1500, 2000};
    drain->getDraw()->roof = &document.roofs.back();
    drain->getDraw()->conn.set(1, drain, drain->pos);
    CDgDrawer drawer(&document);
    drawer.symbolFolder = dgdSymbolFolder();
    ASSERT_TRUE(drawer.draw());
    // Turned towards (0,2000): the outlet 240 towards the edge at 2900, a pipe of 50 on, and the
    // net's outlet symbol at its end.
    const std::vector<tLineSeg> lines = dgdLines(drawing.database);
    ASSERT_EQ(lines.size(), 1u);
    expectNearPoint(lines[0].m_start, P(1260, 2000, 2900), 1e-6);
    expectNearPoint(lines[0].m_end, P(1210, 2000, 2900), 1e-6);
    const std::vector<DgdRef> refs = dgdRefs(drawing.database);
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[1].block, "S_11");
    expectNearPoint(refs[1].at, P(1210, 2000, 2900), 1e-6);
}

TEST(DgDrawerSymbols, ADrainOverThePipeDropsInAndSlantsDownstream)
{
    // The drain stands on the collector at (4000,4000), away from its ends; it is not turned.
    TestDrawing drawing;
    dgdDrainBlock(drawing.database, "DACHABLAUF_T");
    CDgFiler document;
    document.roofs.push_back(dgdRoof());
    DG::tNet& net = document.systems[0].nets[0];
    DG::tSymbol* drain = net.addSymbol();
    drain->symbolType = DG::kRoofDrainSymbol;
    drain->blockName = "DACHABLAUF_T";
    drain->pos = {4000, 4000};
    DG::tPipeline* collector = net.addPipeline();
    collector->pipeType = DG::kCollectingPipe;
    collector->coord = {{2000, 4000}, {10000, 4000}};
    drain->getDraw()->roof = collector->getDraw()->roof = &document.roofs.back();
    collector->getDraw()->flowLink.end = DG::kConnEnd;
    dgdLink(drain->getDraw()->conn, 1, drain, {4000, 4000}, DG::kConnInner, collector);
    DG::tEntityConn conn;
    dgdLink(conn, DG::kConnInner, collector, {4000, 4000}, 1, drain);
    collector->getDraw()->addConnSorted(conn);
    CDgDrawer drawer(&document);
    ASSERT_TRUE(drawer.draw());
    // The outlet 240 along x at 2900; its vertical stops 100 above the collector at 2500 and
    // slants into it 100 further on, towards the collector's end.
    const std::vector<tLineSeg> lines = dgdLines(drawing.database);
    EXPECT_TRUE(dgdHasLine(lines, P(4240, 4000, 2900), P(4240, 4000, 2600)));
    EXPECT_TRUE(dgdHasLine(lines, P(4240, 4000, 2600), P(4340, 4000, 2500)));
    EXPECT_FALSE(collector->getDraw()->conns[0].drawnIds[0].isNull());
    EXPECT_EQ(drain->getDraw()->conn.drawnIds[0], collector->getDraw()->conns[0].drawnIds[0]);
}

TEST(DgDrawerSymbols, ATPieceOverTheGroundPipeDropsAndItsBranchesSlantIntoTheDrop)
{
    // Two collectors at 2500 meet at the T-piece (1000,0) from either side, where the ground
    // pipe at -1000 leaves down y: a pressure system whose relief height is 0.
    TestDrawing drawing;
    CDgFiler document;
    document.roofs.push_back(dgdRoof());
    DG::tRoof* roof = &document.roofs.back();
    DG::tNet& net = document.systems[0].nets[0];
    DG::tPipeline* down = net.addPipeline();
    DG::tPipeline* left = net.addPipeline();
    DG::tPipeline* right = net.addPipeline();
    down->pipeType = DG::kGroundPipe;
    left->pipeType = right->pipeType = DG::kCollectingPipe;
    down->coord = {{1000, 0}, {1000, -3000}};
    left->coord = {{0, 0}, {1000, 0}};
    right->coord = {{2000, 0}, {1000, 0}};
    DG::tTPeace tPiece;
    tPiece.pos = {1000, 0};
    for (DG::tPipeline* p : {down, left, right}) {
        p->getDraw()->roof = roof;
        const int end = p == down ? DG::kConnStart : DG::kConnEnd;
        p->getDraw()->flowLink.end = p == down ? DG::kConnEnd : end;
        DG::tEntityConn branch;
        dgdLink(branch, 1, &tPiece, {1000, 0}, end, p);
        tPiece.getDraw()->conns.push_back(branch);
        DG::tEntityConn back;
        dgdLink(back, end, p, {1000, 0}, 1, &tPiece);
        p->getDraw()->addConnSorted(back);
    }
    tPiece.outflowIndex = 0;
    CDgDrawer drawer(&document);
    drawer.symbolFolder = dgdSymbolFolder();
    ASSERT_TRUE(drawer.draw());

    // The drop from 2500 runs first in the ground pipe's chain, cut by the relief transition at
    // 0 and the service opening at -500, and turns along the ground pipe with a chamfer.
    const std::vector<tLineSeg> lines = dgdLines(drawing.database);
    const auto& chain = down->getDraw()->drawnSegments;
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_TRUE(dgdRuns(lines, P(1000, 0, 2500), P(1000, 0, 60))) << "the drop to the relief";
    expectLine(chain[1], P(1000, 0, -60), P(1000, 0, -440), "between the symbols");
    expectLine(chain[2], P(1000, 0, -560), P(1000, 0, -900), "down to the chamfer");
    expectLine(chain[3], P(1000, -100, -1000), P(1000, -3000, -1000), "ground pipe");
    EXPECT_TRUE(dgdHasLine(lines, P(1000, 0, -900), P(1000, -100, -1000)));
    // Each collector stops 100 before the T-piece and slants down into the drop 100 below it;
    // the second finds that point taken and goes 200 back and 200 down.
    EXPECT_TRUE(dgdHasLine(lines, P(900, 0, 2500), P(1000, 0, 2400)));
    EXPECT_TRUE(dgdHasLine(lines, P(1200, 0, 2500), P(1000, 0, 2300)));
    const std::vector<DgdRef> refs = dgdRefs(drawing.database);
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].block, "S_DEW2d");
    expectNearPoint(refs[0].at, P(1000, 0, 0));
    EXPECT_EQ(refs[1].block, "S_DEW6d");
    expectNearPoint(refs[1].at, P(1000, 0, -500));
}

TEST(DgDrawerOutput, ADrawingAgainErasesExactlyWhatTheLastOneWrote)
{
    // A collector at 2500 turning at (10000,4000), drawn; the user then draws lines of his own on
    // the pipe's layer inside the drawn extents and outside them; the net is drawn again from a
    // document read anew.
    TestDrawing drawing;
    struct Store {
        TARVEXVARS vars;
        explicit Store(host::db::Database* db) : vars(db)
        {
            plantools::app::settingsStore() = &vars;
        }
        ~Store() { plantools::app::settingsStore() = nullptr; }
    } settings(&drawing.database);
    TARVEXVARS& store = settings.vars;
    const auto fill = [](CDgFiler& document) {
        document.roofs.push_back(dgdRoof());
        DG::tPipeline* pipe = document.systems[0].nets[0].addPipeline();
        pipe->pipeType = DG::kCollectingPipe;
        pipe->coord = {{2000, 4000}, {10000, 4000}, {10000, 8000}};
        pipe->getDraw()->roof = &document.roofs.back();
        pipe->getDraw()->flowLink.end = DG::kConnEnd;
    };
    CDgFiler first;
    fill(first);
    ASSERT_TRUE(CDgDrawer(&first).draw());
    const std::vector<tLineSeg> drawn = dgdLines(drawing.database);
    ASSERT_EQ(drawn.size(), 3u) << "two legs and the chamfer";
    std::vector<ObjectId> firstIds;
    std::string pipeLayer;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing.database.modelSpaceId());
        firstIds = space->entityIds();
        host::db::ObjectPtr<host::db::Entity> line(firstIds.front());
        pipeLayer = line->layer();
    }
    const auto own = [&](const P& a, const P& b) {
        auto line = std::make_unique<host::db::Line>(a, b);
        line->setLayer(pipeLayer);
        return ObjektEinfuegen(line.release());
    };
    const ObjectId inside = own(P(3000, 5000, 2500), P(4000, 5000, 2500));
    const ObjectId outside = own(P(-5000, 0, 0), P(-4000, 0, 0));

    CDgFiler second;
    fill(second);
    ASSERT_TRUE(CDgDrawer(&second).draw());
    for (ObjectId id : firstIds) {
        host::db::ObjectPtr<host::db::Entity> gone(id);
        EXPECT_FALSE(gone.ok() && !gone->isErased()) << "the first drawing's line is gone";
    }
    for (ObjectId id : {inside, outside}) {
        host::db::ObjectPtr<host::db::Entity> kept(id);
        EXPECT_TRUE(kept.ok() && !kept->isErased()) << "the user's line stays";
    }
    // Each line of the net once, beside the user's two.
    const std::vector<tLineSeg> now = dgdLines(drawing.database);
    ASSERT_EQ(now.size(), 5u);
    for (const tLineSeg& l : drawn)
        EXPECT_TRUE(dgdHasLine(now, l.m_start, l.m_end));
    // The record names the second drawing's three lines and nothing of the user's.
    DG::tDrawing kept;
    ASSERT_TRUE(store.get(DG::kDrainageDrawingVar, kept, 0));
    EXPECT_EQ(kept.written.size(), 3u);
    for (const host::db::Handle& h : kept.written)
        EXPECT_TRUE(h != inside.handle() && h != outside.handle());
}
