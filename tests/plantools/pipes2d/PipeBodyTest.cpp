// Tests of straight pipe bodies: end lines and break symbols by flag, nozzles on another pipe,
// insulation, the edge-pair fill and the gap cut.
#include "plantools/app/FrameworkComponents.h"
#include "plantools/pipes2d/CPipeContext.h"
#include "plantools/pipes2d/PipeDrawingOps.h"
#include "platform/cadkitdb/Groups.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/Group.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Selection.h"
#include "platform/host/geom/Matrix3d.h"
#include "tests/TestAngles.h"
#include "tests/plantools/pipes2d/PipeTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace host::db;
using host::geom::Point3d;

namespace {

class PipeBody : public PipeTestHost {
protected:
    PipeBody() : PipeTestHost("pipes2d_body") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PipeTestHost::SetUp());
        m_db = workingDatabase();
        m_ctx = std::make_unique<CPipeContext>();
        m_ctx->prepareFill();
        m_pipe.dn = 100;
        m_pipe.outerDiameter = 114.3;
    }
    void TearDown() override
    {
        m_ctx.reset();
        PipeTestHost::TearDown();
    }

    // The members of the last pipe group made.
    std::vector<ObjectId> lastGroup() const
    {
        ObjectPtr<Dictionary> dict(m_db->groupDictionaryId());
        std::vector<ObjectId> members;
        std::uint64_t newest = 0;
        for (const auto& [name, id] : dict->entries()) {
            ObjectPtr<Group> group(id);
            if (!group || name.rfind("vxd_pipe_", 0) != 0)
                continue;
            const auto ids = group->allEntityIds();
            if (!ids.empty() && ids.front().handle().value > newest) {
                newest = ids.front().handle().value;
                members = ids;
            }
        }
        return members;
    }

    struct Counts {
        int edges = 0, ends = 0, arcs = 0, hatches = 0;
    };
    Counts count(const std::vector<ObjectId>& ids) const
    {
        Counts c;
        for (ObjectId id : ids) {
            if (ObjectPtr<Line> l(id); l)
                (l->hasXData("TARVEX") ? c.edges : c.ends)++;
            else if (ObjectPtr<Arc>(id))
                ++c.arcs;
            else if (ObjectPtr<Hatch>(id))
                ++c.hatches;
        }
        return c;
    }

    Database* m_db = nullptr;
    std::unique_ptr<CPipeContext> m_ctx;
    tRohrDaten m_pipe;
};

TEST_F(PipeBody, FlagsChooseEndLinesAndBreakSymbols)
{
    struct Row {
        int flags;
        int ends, arcs; // lines without the mark (axis and end lines) and break arcs
    } rows[] = {
        {0, 3, 0},          // both end lines and the axis
        {0x20 | 0x1, 1, 3}, // break at p; the end line at q only bounds the fill
        {0x10, 2, 3},       // break at q, end line at p
        {0x30, 1, 6},       // breaks at both ends
        {0x1 | 0x2 | 0x40, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "flags " << r.flags);
        ASSERT_EQ(m_ctx->drawPipeBody({0, 0, 0}, {500, 0, 0}, m_pipe, -r.flags), 1);
        const Counts c = count(lastGroup());
        EXPECT_EQ(c.edges, 2);
        EXPECT_EQ(c.ends, r.ends);
        EXPECT_EQ(c.arcs, r.arcs);
        EXPECT_EQ(c.hatches, 1);
    }
}

TEST_F(PipeBody, EndLineAtPTakesTheHiddenWeightBehindABreakAtQ)
{
    ASSERT_EQ(m_ctx->drawPipeBody({0, 0, 0}, {0, 500, 0}, m_pipe, -0x10), 1);
    bool found = false;
    for (ObjectId id : lastGroup()) {
        ObjectPtr<Line> l(id);
        if (!l || l->hasXData("TARVEX") || std::fabs(l->start().y) > 1e-9 ||
            std::fabs(l->end().y) > 1e-9)
            continue;
        // Across the pipe at p: from (57.15, 0) to (-57.15, 0).
        EXPECT_NEAR(std::fabs(l->start().x), 57.15, 1e-9);
        EXPECT_EQ(l->lineWeight(), 18);
        EXPECT_EQ(l->colorIndex(), 1); // the axis colour
        found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(PipeBody, NozzleOpensTheOtherPipeAndSitsInItsSaddle)
{
    // A DN 200 pipe along x (edges at y = +-109.55); a DN 100 nozzle upwards from its top edge.
    tRohrDaten main;
    main.dn = 200;
    main.outerDiameter = 219.1;
    ASSERT_EQ(m_ctx->drawPipeBody({-500, 0, 0}, {500, 0, 0}, main, 0.0), 1);
    const auto mainGroup = lastGroup();
    // As the run that drew it left it: its fill behind its outlines, so a pick on the edge
    // finds the edge.
    for (ObjectId id : mainGroup) {
        if (ObjectPtr<Hatch>(id)) {
            ASSERT_TRUE(plantools::pipes2d::moveAboveFill(mainGroup, id));
        }
    }
    ASSERT_EQ(m_ctx->drawPipeBody({0, 109.55, 0}, {0, 600, 0}, m_pipe, 219.1), 1);
    const auto nozzle = lastGroup();

    // The main pipe's top edge now stops at the nozzle's sides; both pieces stay in its group.
    std::vector<std::pair<double, double>> topPieces;
    ObjectPtr<Group> group(GetFirstGroupOfEntity(mainGroup[1])); // the lower edge, not broken
    ASSERT_TRUE(group);
    for (ObjectId id : group->allEntityIds())
        if (ObjectPtr<Line> l(id);
            l && std::fabs(l->start().y - 109.55) < 1e-9 && std::fabs(l->end().y - 109.55) < 1e-9) {
            topPieces.emplace_back(std::min(l->start().x, l->end().x),
                                   std::max(l->start().x, l->end().x));
            EXPECT_TRUE(l->hasXData("TARVEX")); // still marked as a pipe edge
        }
    std::sort(topPieces.begin(), topPieces.end());
    ASSERT_EQ(topPieces.size(), 2u);
    EXPECT_NEAR(topPieces[0].second, -57.15, 1e-6);
    EXPECT_NEAR(topPieces[1].first, 57.15, 1e-6);

    // The saddle arc dips 109.55 - sqrt(109.55^2 - 50^2) = 12.08 (rn 50 on Rm 109.55)
    // below the nozzle's start; it and the end line stay out of the nozzle's group.
    const double depth = 109.55 - std::sqrt(109.55 * 109.55 - 50.0 * 50.0);
    bool saddle = false;
    ObjectPtr<BlockTableRecord> space(m_db->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<Arc> arc(id);
        if (!arc)
            continue;
        const Point3d mid = arc->getPointAtParam((arc->startAngle() + arc->endAngle()) / 2 +
                                                 (arc->endAngle() < arc->startAngle() ? ::kPi : 0))
                                .value();
        if (std::fabs(mid.x) < 1e-6 && std::fabs(mid.y - (109.55 - depth)) < 1e-6) {
            saddle = true;
            EXPECT_EQ(std::find(nozzle.begin(), nozzle.end(), id), nozzle.end());
            EXPECT_EQ(arc->linetype(), std::string("Continuous"));
        }
    }
    EXPECT_TRUE(saddle);
    // The nozzle's axis starts 5 + depth below its start point.
    bool axis = false;
    for (ObjectId id : nozzle)
        if (ObjectPtr<Line> l(id);
            l && std::fabs(l->start().x) < 1e-9 && std::fabs(l->end().x) < 1e-9) {
            EXPECT_NEAR(l->start().y, 109.55 - 5 - depth, 1e-6);
            axis = true;
        }
    EXPECT_TRUE(axis);
}

TEST_F(PipeBody, InsulationRunsBesideThePipe)
{
    m_ctx->m_insulation = 30;
    ASSERT_EQ(m_ctx->drawPipeBody({0, 0, 0}, {400, 0, 0}, m_pipe, 0.0), 1);
    int insulation = 0;
    for (ObjectId id : lastGroup())
        if (ObjectPtr<Line> l(id); l && std::fabs(std::fabs(l->start().y) - 87.15) < 1e-9) {
            ++insulation;
            EXPECT_NEAR(l->start().x, 400, 1e-9); // from q to p
            EXPECT_NEAR(l->end().x, 0, 1e-9);
        }
    EXPECT_EQ(insulation, 2);
}

TEST_F(PipeBody, EdgePairsOfAGroupAreFilledAndAnOddCountIsNot)
{
    using plantools::pipes2d::fillPipeEdgePairs;
    using plantools::pipes2d::pipeEntityXdata;
    auto edge = [&](Point3d a, Point3d b) {
        ADS_LINECLASS line(a, b);
        return line.Make(pipeEntityXdata());
    };
    std::vector<ObjectId> ids{edge({0, 10, 0}, {100, 10, 0}), edge({0, -10, 0}, {100, -10, 0}),
                              edge({200, 10, 0}, {300, 10, 0}), edge({200, -10, 0}, {300, -10, 0})};
    ADS_LINECLASS axis({0, 0, 0}, {300, 0, 0});
    ids.push_back(axis.Make());
    const ObjectId group = CreateGroup(ids, "vxd_pipe_test");
    ASSERT_TRUE(fillPipeEdgePairs(group, "", "SOLID", 1.0, 0.0));
    std::vector<ObjectId> hatches;
    GetGroupObjects(group, "AcDbHatch", hatches);
    ASSERT_EQ(hatches.size(), 2u);
    ObjectPtr<Hatch> first(hatches[0]);
    ASSERT_EQ(first->loops().front().vertices.size(), 4u);
    first.close();
    // The edges stay over the fills: a pick on an edge finds the edge.
    for (const Point3d at : {Point3d(50, 10, 0), Point3d(250, -10, 0)}) {
        const auto found = host::editor::entityAtPoint(*m_db, at, 1e-3);
        ASSERT_TRUE(found.has_value());
        EXPECT_TRUE(ObjectPtr<Line>(*found)) << at.x << "," << at.y;
    }
    // The temporary closing lines are gone again.
    ObjectPtr<BlockTableRecord> space(m_db->modelSpaceId());
    EXPECT_EQ(space->entityIds().size(), 7u);
    space.close();

    const ObjectId odd = CreateGroup({ids[0], ids[1], ids[2]}, "vxd_pipe_odd");
    EXPECT_FALSE(fillPipeEdgePairs(odd, "", "SOLID", 1.0, 0.0));
}

TEST_F(PipeBody, GapCutShortensAndSplitsWithTheMark)
{
    using plantools::pipes2d::cutGapInLine;
    ADS_LINECLASS line({0, 0, 0}, {100, 0, 0});
    const ObjectId id = line.Make(plantools::pipes2d::pipeEntityXdata());
    // Given against the line's direction, the points change roles.
    ASSERT_EQ(cutGapInLine(id, {60, 0, 0}, {40, 0, 0}), 1);
    ObjectPtr<Line> cut(id);
    EXPECT_TRUE(cut->end().isEqualTo({40, 0, 0}));
    cut.close();
    ObjectPtr<BlockTableRecord> space(m_db->modelSpaceId());
    ObjectPtr<Line> rest(space->entityIds().back());
    space.close();
    ASSERT_TRUE(rest);
    EXPECT_TRUE(rest->start().isEqualTo({60, 0, 0}));
    EXPECT_TRUE(rest->end().isEqualTo({100, 0, 0}));
    EXPECT_TRUE(rest->hasXData("TARVEX"));
    rest.close();
    // The second point beyond the end: shortened only; the first point outside: unchanged.
    ASSERT_EQ(cutGapInLine(id, {20, 0, 0}, {50, 0, 0}), 1);
    EXPECT_EQ(cutGapInLine(id, {30, 0, 0}, {35, 0, 0}), 0);
    EXPECT_EQ(cutGapInLine(id, {0, 0, 0}, {5, 0, 0}), 0);
    ObjectPtr<Line> shortened(id);
    EXPECT_TRUE(shortened->end().isEqualTo({20, 0, 0}));
}

TEST_F(PipeBody, GapCutCases)
{
    // A marked line from (0,0) to (100,0); each row cuts a fresh copy.
    struct Row {
        const char* name;
        Point3d p1, p2;
        int result;
        Point3d end;                     // the line's end afterwards
        std::optional<Point3d> restFrom; // where a new line carries on to (100,0)
    } rows[] = {
        {"gap inside", {40, 0, 0}, {60, 0, 0}, 1, {40, 0, 0}, Point3d(60, 0, 0)},
        {"gap given backwards", {60, 0, 0}, {40, 0, 0}, 1, {40, 0, 0}, Point3d(60, 0, 0)},
        {"second point beyond the end", {70, 0, 0}, {130, 0, 0}, 1, {70, 0, 0}, std::nullopt},
        {"second point on the end", {70, 0, 0}, {100, 0, 0}, 1, {70, 0, 0}, std::nullopt},
        {"first point on the start", {0, 0, 0}, {20, 0, 0}, 0, {100, 0, 0}, std::nullopt},
        {"first point beside the line", {40, 1, 0}, {60, 1, 0}, 0, {100, 0, 0}, std::nullopt},
        {"first point beyond the end", {120, 0, 0}, {140, 0, 0}, 0, {100, 0, 0}, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ADS_LINECLASS line({0, 0, 0}, {100, 0, 0});
        const ObjectId id = line.Make(plantools::pipes2d::pipeEntityXdata());
        ObjectPtr<BlockTableRecord> space(m_db->modelSpaceId());
        const std::size_t before = space->entityIds().size();
        space.close();
        EXPECT_EQ(plantools::pipes2d::cutGapInLine(id, r.p1, r.p2), r.result);
        ObjectPtr<Line> cut(id);
        EXPECT_TRUE(cut->start().isEqualTo({0, 0, 0}));
        EXPECT_TRUE(cut->end().isEqualTo(r.end));
        cut.close();
        ObjectPtr<BlockTableRecord> after(m_db->modelSpaceId());
        const std::vector<ObjectId> ids = after->entityIds();
        after.close();
        ASSERT_EQ(ids.size(), before + (r.restFrom ? 1 : 0));
        if (r.restFrom) {
            ObjectPtr<Line> rest(ids.back());
            ASSERT_TRUE(rest);
            EXPECT_TRUE(rest->start().isEqualTo(*r.restFrom));
            EXPECT_TRUE(rest->end().isEqualTo({100, 0, 0}));
            EXPECT_TRUE(rest->hasXData("TARVEX"));
        }
    }
}

TEST_F(PipeBody, CornerBendFollowsARotatedUcs)
{
    // The user system turned by 30 degrees: the bend's arcs lie where the user points are.
    host::editor::editor().setUcs(host::geom::Matrix3d::rotation(::kPi / 6, {0, 0, 1}));
    CPipeContext turned;
    turned.prepareFill();
    EXPECT_NEAR(turned.m_ucsAngle, ::kPi / 6, 1e-12);
    tBogenDaten bend;
    bend.outerDiameter = 114.3;
    bend.bendRadius = 150;
    Point3d out;
    ASSERT_EQ(turned.drawBend({0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, bend, 4, out), 1);
    const auto& ed = host::editor::editor();
    for (ObjectId id : lastGroup()) {
        ObjectPtr<Arc> arc(id);
        if (!arc)
            continue;
        EXPECT_TRUE(arc->center().isEqualTo(ed.ucsToWorld({850, 150, 0})));
        EXPECT_TRUE(arc->startPoint().isEqualTo(ed.ucsToWorld({850, 150 - arc->radius(), 0})));
        EXPECT_TRUE(arc->endPoint().isEqualTo(ed.ucsToWorld({850 + arc->radius(), 150, 0})));
    }
    host::editor::editor().setUcs(host::geom::Matrix3d());
}

} // namespace

namespace {

class PipeFill : public PipeTestHost {
protected:
    PipeFill() : PipeTestHost("pipes2d_fill") {}
};

TEST_F(PipeFill, WithoutColourSwitchHatchesGoToAFrozenLayer)
{
    // The module defines the hatch component in every drawing.
    plantools::app::defineFrameworkComponents();
    ASSERT_TRUE(tvxFrameworkManager::instance().setLayerMgrActive(true).ok());
    define("ROHR_FUELLEN", 0, 5);
    CPipeContext ctx;
    ctx.prepareFill();
    ASSERT_FALSE(ctx.m_hatchLayer.IsEmpty());
    ObjectPtr<LayerTableRecord> layer(workingDatabase()->findLayer(ctx.m_hatchLayer.str()));
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer->isFrozen());
    layer.close();
    tRohrDaten pipe;
    pipe.dn = 50;
    pipe.outerDiameter = 60.3;
    ASSERT_EQ(ctx.drawPipeBody({0, 0, 0}, {300, 0, 0}, pipe, 0.0), 1);
    ObjectPtr<BlockTableRecord> space(workingDatabase()->modelSpaceId());
    int hatches = 0;
    for (ObjectId id : space->entityIds()) {
        if (ObjectPtr<Hatch> hatch(id); hatch) {
            ++hatches;
            EXPECT_EQ(hatch->layer(), ctx.m_hatchLayer.str());
        } else if (ObjectPtr<Line> line(id); line && line->hasXData("TARVEX")) {
            EXPECT_EQ(line->colorIndex(), 256); // the wrapper's default
        }
    }
    EXPECT_EQ(hatches, 1);
}

} // namespace
