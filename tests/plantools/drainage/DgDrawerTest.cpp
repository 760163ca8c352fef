// The drawing output's joins and symbols worked on lines in a drawing of their own: chamfered
// corners, slanted junctions onto the side of a pipe and at T-pieces, the chain of a pipe's drawn
// lines, and the relief and service-opening symbols cut into a vertical pipe.
#include "plantools/drainage/DgDrawer.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include <gtest/gtest.h>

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
    };
    for (const Case& c :
         {Case{"right angle", 90, 1000, false, true},
          Case{"right angle, second drawn backwards", 90, 1000, true, true},
          Case{"exactly 80 degrees", 80, 1000, false, true},
          Case{"exactly 100 degrees", 100, 1000, false, true},
          Case{"79 degrees", 79, 1000, false, false}, Case{"120 degrees", 120, 1000, false, false},
          Case{"second leg shorter than 110", 90, 109, false, false},
          Case{"second leg 110", 90, 110, false, true}}) {
        SCOPED_TRACE(c.name);
        TestDrawing drawing;
        CDgDrawer drawer = dgdDrawer();
        const P corner(1000, 0, 0);
        const P far(1000 + c.secondLength * std::cos(c.turnDegrees * deg),
                    c.secondLength * std::sin(c.turnDegrees * deg), 0);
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
        const P p2(1000 + 100 * std::cos(c.turnDegrees * deg), 100 * std::sin(c.turnDegrees * deg),
                   0);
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
