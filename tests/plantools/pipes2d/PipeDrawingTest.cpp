// In-process drawing tests of 2D pipes: a straight between two flanges, a 90-degree bend, a
// reducer and a bend leaving the plan, each a pipe group of its own, saved and checked.
#include "plantools/pipes2d/CPipeContext.h"
#include "plantools/pipes2d/PipeDrawingOps.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/Groups.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/Group.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Region.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/TestAngles.h"
#include "tests/plantools/pipes2d/PipeTestHost.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sys/wait.h>

using namespace host::db;
using host::geom::Point3d;

namespace {

namespace fs = std::filesystem;

// Draws with the shipped tables into a fresh context for each test. The tests then look at the
// pipe groups the drawing calls leave behind, and at the saved file.
class PipeDrawing : public PipeTestHost {
protected:
    PipeDrawing() : PipeTestHost("pipes2d_drawing") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PipeTestHost::SetUp());
        // Installed before the context is made and the material file opened, as this fixture sets
        // no path on the context itself.
        plantools::pipes2d::pipeEnvironment().standardDataFolder = [] {
            return shippedMaterials().string() + "/";
        };
        m_db = workingDatabase();
        m_ctx = std::make_unique<CPipeContext>();
        ASSERT_EQ(m_ctx->openMaterialFile(), 1);
        // The hatch counts in the tests rely on the fill being prepared before the first drawing
        // call.
        m_ctx->prepareFill();
    }
    void TearDown() override
    {
        m_ctx.reset();
        PipeTestHost::TearDown();
    }

    // The pipe groups of the drawing by name.
    std::map<std::string, std::vector<ObjectId>> pipeGroups() const
    {
        // A snapshot: groups made after the call are not in it. Other entries of the group
        // dictionary are left out by their name prefix, and ids that do not open as a group are
        // skipped.
        std::map<std::string, std::vector<ObjectId>> groups;
        ObjectPtr<Dictionary> dict(m_db->groupDictionaryId());
        for (const auto& [name, id] : dict->entries()) {
            ObjectPtr<Group> group(id);
            if (group && name.rfind("vxd_pipe_", 0) == 0)
                groups[name] = group->allEntityIds();
        }
        return groups;
    }

    // Opening an id as T yields nothing for another class, which is the whole filter. The order of
    // the ids is kept, and the test of the hub's hatch picks by position from it.
    template <typename T> std::vector<ObjectId> ofClass(const std::vector<ObjectId>& ids) const
    {
        std::vector<ObjectId> out;
        for (ObjectId id : ids)
            if (ObjectPtr<T>(id))
                out.push_back(id);
        return out;
    }

    // Saved, read back and checked by the independent reader.
    void saveAndCheck(const char* name)
    {
        const fs::path path = m_dir / name;
        auto saved = host::dxf::writeDxfFile(*m_db, path);
        ASSERT_TRUE(saved.ok()) << saved.error().message;
        std::vector<std::string> warnings;
        auto back = host::dxf::readDxfFile(path, &warnings);
        ASSERT_TRUE(back.ok()) << back.error().message;
        // The first warning is only read when the check fails, so an empty list is never accessed.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        // Reading back with the host's own code would not notice a mistake that writer and reader
        // share; the separate Python check can.
        const tvxtest::PythonRun check = tvxtest::checkDxf({path.string()});
        EXPECT_EQ(check.exitCode, 0) << check.output;
    }

    Database* m_db = nullptr;
    std::unique_ptr<CPipeContext> m_ctx;
};

// Compares by distance, not by single coordinates; a distance equal to the tolerance still counts
// as near.
bool nearDrawing(const Point3d& a, const Point3d& b, double tol = 1e-6)
{
    return a.distanceTo(b) <= tol;
}

// Draws five separate pieces along one line and checks grouping, outline, bend, flange fill and
// reducer against figures from the shipped tables.
TEST_F(PipeDrawing, StraightBetweenTwoFlangesBendAndReducer)
{
    tRohrDaten pipe;
    ASSERT_EQ(m_ctx->readPipeData(100, pipe), 1);
    tFlanschDaten flange;
    ASSERT_EQ(m_ctx->readFlangeData(100, 16, flange), 1);
    // The block's entities lie on layer "0" whatever layer is current.
    m_db->setClayer(tvxLayerUtil::addLayer("ROHRE", "", -3, 3));
    // The block has to be defined before it is inserted; insertFittingBlock reports an unknown
    // name and inserts nothing.
    ASSERT_EQ(m_ctx->defineFlangeSideBlock("S_FL100_16", flange, 0), 1);
    // The flanges reach into the pipe: 90 degrees at the start, -90 at the end.
    const ObjectId first = m_ctx->insertFittingBlock("S_FL100_16", {0, 0, 0}, 1.0, 90.0);
    const ObjectId second = m_ctx->insertFittingBlock("S_FL100_16", {1000, 0, 0}, 1.0, -90.0);
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    // The DN 100 PN 16 flange is 52 long, so the pipe between the two runs from 0 + 52 to 1000 -
    // 52 = 948.
    ASSERT_EQ(m_ctx->drawPipeBody({52, 0, 0}, {948, 0, 0}, pipe, 0.0), 1);

    tBogenDaten bend;
    ASSERT_EQ(m_ctx->readBendData(100, m_ctx->m_bendType, bend), 1);
    Point3d exit;
    // The run comes from (1500, 0), turns at the corner (2500, 0) and heads for (2500, 1000). The
    // call hands back the end of the bend in exit and leaves its beginning in m_bendEntry.
    ASSERT_EQ(m_ctx->drawBend({1500, 0, 0}, {2500, 0, 0}, {2500, 1000, 0}, bend, 4, exit), 1);

    tReduzierungDaten reducer;
    ASSERT_EQ(m_ctx->readReducerData(100, 80, reducer), 1);
    ASSERT_EQ(m_ctx->defineReducerBlock("S_REDK100_80", reducer, 12), 1);
    const ObjectId red = m_ctx->insertFittingBlock("S_REDK100_80", {3000, 0, 0}, 1.0, -90.0);
    ASSERT_FALSE(red.isNull());

    // Five pieces, five groups, no entity in two of them.
    const auto groups = pipeGroups();
    // The two flanges, the straight, the bend and the reducer each make one group.
    ASSERT_EQ(groups.size(), 5u);
    // Inserting an id a second time fails, which reveals an entity that sits in two groups.
    std::set<ObjectId> seen;
    for (const auto& [name, ids] : groups)
        for (ObjectId id : ids)
            EXPECT_TRUE(seen.insert(id).second) << name;

    // The straight: edges at +-57.15 from 52 to 948, each marked as pipe outline.
    std::vector<ObjectId> straight;
    // Group names carry no hint of the piece, so the straight is found by exclusion: none of the
    // three inserted blocks, at least one line, and no arc, which rules out the bend.
    for (const auto& [name, ids] : groups)
        if (std::find(ids.begin(), ids.end(), first) == ids.end() &&
            std::find(ids.begin(), ids.end(), second) == ids.end() &&
            std::find(ids.begin(), ids.end(), red) == ids.end() && !ofClass<Line>(ids).empty() &&
            ofClass<Arc>(ids).empty())
            straight = ids;
    ASSERT_FALSE(straight.empty());
    int edges = 0;
    for (ObjectId id : ofClass<Line>(straight)) {
        ObjectPtr<Line> l(id);
        // The axis and the end lines are lines too but do not carry the mark; only the two
        // outlines do.
        if (!l->hasXData("TARVEX"))
            continue;
        ++edges;
        const double y = l->start().y;
        // Half of the outer diameter, 114.3 / 2 = 57.15, on either side of the axis. Both edges
        // run from the first point to the second.
        EXPECT_NEAR(std::fabs(y), 57.15, 1e-9);
        EXPECT_NEAR(l->start().x, 52, 1e-9);
        EXPECT_NEAR(l->end().x, 948, 1e-9);
        EXPECT_EQ(l->colorIndex(), 7); // the colour switch is set
    }
    EXPECT_EQ(edges, 2);
    EXPECT_EQ(ofClass<Hatch>(straight).size(), 1u);

    // The bend: entry 152.5 before the corner, centre (2347.5, 152.5), radii Rb -+ D/2.
    EXPECT_TRUE(nearDrawing(exit, {2500, 152.5, 0}));
    // With a bend radius of 152.5 the bend begins that far before the corner, 2500 - 152.5 =
    // 2347.5, and ends that far beyond it.
    EXPECT_TRUE(nearDrawing(m_ctx->m_bendEntry, {2347.5, 0, 0}));
    std::vector<double> radii;
    // The search covers all groups, yet the bend alone contributes arcs: inner edge, axis and
    // outer edge. A stray arc in another piece would break the centre check or the count of three.
    for (const auto& [name, ids] : groups)
        for (ObjectId id : ofClass<Arc>(ids)) {
            ObjectPtr<Arc> arc(id);
            EXPECT_TRUE(nearDrawing(arc->center(), {2347.5, 152.5, 0}));
            radii.push_back(arc->radius());
            // The arcs run counter-clockwise from straight below the centre to its right, a
            // quarter turn from entry to exit.
            EXPECT_TRUE(nearDrawing(arc->startPoint(), {2347.5, 152.5 - arc->radius(), 0}));
            EXPECT_TRUE(nearDrawing(arc->endPoint(), {2347.5 + arc->radius(), 152.5, 0}));
        }
    std::sort(radii.begin(), radii.end());
    ASSERT_EQ(radii.size(), 3u);
    EXPECT_NEAR(radii[0], 152.5 - 57.15, 1e-9);
    EXPECT_NEAR(radii[1], 152.5, 1e-9);
    EXPECT_NEAR(radii[2], 152.5 + 57.15, 1e-9);

    // The flange block: millimetre units, its regions invisible, filled where the insert shows
    // them: the hub's end lies Lf = 52 inside the pipe at the start.
    ObjectPtr<BlockTableRecord> def(getBlockDefId("S_FL100_16"));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->insertUnits(), 4);
    int regions = 0;
    for (ObjectId id : def->entityIds()) {
        ObjectPtr<Entity> e(id);
        // Only an entity that is a region yields loops here. The regions hold the shapes to be
        // filled and stay hidden; what is seen is the hatch made from them beside the insert.
        if (regionLoops(*e, nullptr)) {
            ++regions;
            EXPECT_FALSE(e->isVisible());
            EXPECT_EQ(e->layer(), "0");
        }
    }
    EXPECT_EQ(regions, 3);
    // Entities on layer 0 of a block take on the layer of the insert, so one definition serves
    // whichever layer is current.
    for (ObjectId id : def->entityIds())
        EXPECT_EQ(ObjectPtr<Entity>(id)->layer(), "0");
    def.close();
    for (const auto& [name, ids] : groups) {
        if (std::find(ids.begin(), ids.end(), first) == ids.end())
            continue;
        const auto hatches = ofClass<Hatch>(ids);
        // One hatch for each of the definition's three regions, in the same group as the insert.
        // The third is the hub, so the order in which they are made matters here.
        ASSERT_EQ(hatches.size(), 3u);
        ObjectPtr<Hatch> hub(hatches[2]);
        const auto& loop = hub->loops().front();
        std::vector<Point3d> corners;
        for (const auto& v : loop.vertices)
            corners.push_back({v.x, v.y, 0});
        // Looks for a corner anywhere in the loop, so neither its starting point nor its direction
        // matters.
        auto has = [&](const Point3d& p) {
            return std::any_of(corners.begin(), corners.end(),
                               [&](const Point3d& c) { return nearDrawing(c, p, 1e-6); });
        };
        EXPECT_TRUE(has({52, 57.15, 0}));
        EXPECT_TRUE(has({52, -57.15, 0}));
        // The hub has a half width of 65 at 20 and is down to the pipe's 57.15 at 42, which it
        // keeps for the last 10 up to its end at 52.
        EXPECT_TRUE(has({20, 65, 0}));
        EXPECT_TRUE(has({42, -57.15, 0}));
    }

    // The reducer: its small end 102 along the run, 88.9 wide.
    ObjectPtr<BlockReference> ref(red);
    const host::geom::Matrix3d xform = ref->blockTransform();
    // The rotation by -90 degrees takes (x, y) to (y, -x), so the block's (-44.45, 102) becomes
    // (102, 44.45) and, moved by 3000, (3102, 44.45). The half width is 88.9 / 2.
    EXPECT_TRUE(nearDrawing(Point3d(-44.45, 102, 0).transformedBy(xform), {3102, 44.45, 0}));
    EXPECT_TRUE(nearDrawing(Point3d(44.45, 102, 0).transformedBy(xform), {3102, -44.45, 0}));
    ref.close();

    saveAndCheck("pipes.dxf");
}

TEST_F(PipeDrawing, BlockIsBuiltOnceAndMissingBlockIsNotInserted)
{
    tFlanschDaten flange;
    ASSERT_EQ(m_ctx->readFlangeData(50, 16, flange), 1);
    ASSERT_EQ(m_ctx->defineFlangeFrontBlock("V_FL50_16", flange), 1);
    ObjectPtr<BlockTableRecord> def(getBlockDefId("V_FL50_16"));
    const std::size_t count = def->entityIds().size();
    def.close();
    // The second call succeeds as well but must leave the existing definition alone; drawing into
    // it again would raise the entity count.
    ASSERT_EQ(m_ctx->defineFlangeFrontBlock("V_FL50_16", flange), 1);
    def.open(getBlockDefId("V_FL50_16"));
    EXPECT_EQ(def->entityIds().size(), count);
    // The outer circle: Df 165 halved as a whole number, 82.
    bool found = false;
    for (ObjectId id : def->entityIds())
        if (ObjectPtr<Circle> c(id); c && c->radius() == 82.0)
            found = true;
    EXPECT_TRUE(found);
    def.close();

    // A name without a definition is reported, not inserted.
    const ObjectId none = m_ctx->insertFittingBlock("S_KA999", {0, 0, 0}, 1.0, 0.0);
    EXPECT_TRUE(none.isNull());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Der Block 'S_KA999' konnte nicht erstellt werden.");
    EXPECT_TRUE(pipeGroups().empty());
}

TEST_F(PipeDrawing, BendsLeavingThePlanAndInsulation)
{
    tBogenDaten bend;
    ASSERT_EQ(m_ctx->readBendData(50, "3D", bend), 1); // 60.3, Rb 76
    // Set before the bends are drawn, since it adds the insulation lines and circle checked below.
    m_ctx->m_insulation = 20;
    Point3d out;
    // A bend leaving the plan has no third point in it, so an empty one is passed. The kinds 3 and
    // 5 draw the two views, and the bend ends at its first point.
    ASSERT_EQ(m_ctx->drawBend({0, 0, 0}, {-500, 0, 0}, {}, bend, 3, out), 1);
    EXPECT_TRUE(nearDrawing(out, {0, 0, 0}));
    ASSERT_EQ(m_ctx->drawBend({0, 1000, 0}, {-500, 1000, 0}, {}, bend, 5, out), 1);
    const auto groups = pipeGroups();
    ASSERT_EQ(groups.size(), 2u);
    int halfArcs = 0, circles = 0;
    for (const auto& [name, ids] : groups) {
        for (ObjectId id : ofClass<Arc>(ids)) {
            ObjectPtr<Arc> arc(id);
            if (std::fabs(arc->radius() - 30.15) < 1e-9) {
                ++halfArcs;
                // The outline half faces outwards (+x), the hidden half inwards.
                const bool outline = arc->hasXData("TARVEX");
                // The middle of the arc tells which side it faces. If the end angle is smaller
                // than the start, the arc passes through zero and needs a full turn added: from
                // 270 to 90 degrees the middle is (270 + 450) / 2 = 360, on the +x side, where 180
                // would be the wrong one.
                const Point3d mid =
                    arc->getPointAtParam((arc->startAngle() + (arc->endAngle() < arc->startAngle()
                                                                   ? arc->endAngle() + 2 * ::kPi
                                                                   : arc->endAngle())) /
                                         2)
                        .value();
                EXPECT_EQ(outline, mid.x > 0);
            }
        }
        for (ObjectId id : ofClass<Circle>(ids))
            if (ObjectPtr<Circle>(id)->radius() > 30)
                ++circles;
        // The insulation lines run Rb = 76 inwards at 30.15 + 20 from the axis.
        int isoLines = 0;
        for (ObjectId id : ofClass<Line>(ids)) {
            ObjectPtr<Line> l(id);
            // Subtracting the nearest multiple of 1000 lets one test serve both bends, at y = 0
            // and y = 1000: 1050.15 and 949.85 both come out 50.15 from their axis.
            if (std::fabs(std::fabs(l->start().y - std::round(l->start().y / 1000) * 1000) -
                          50.15) < 1e-9 &&
                std::fabs(l->end().x - -76) < 1e-9)
                ++isoLines;
        }
        EXPECT_EQ(isoLines, 2) << name;
    }
    EXPECT_EQ(halfArcs, 2);
    EXPECT_EQ(circles, 2); // the outline circle and the insulation circle of the bend up
    saveAndCheck("bends.dxf");
}

TEST_F(PipeDrawing, PipeGroupNamesNeverRepeat)
{
    // In both cases the name ends in the second argument, 0 and 7, whatever the first one is.
    EXPECT_EQ(plantools::pipes2d::pipeGroupName(12345, 0), CString("vxd_pipe_0"));
    EXPECT_EQ(plantools::pipes2d::pipeGroupName(65536, 7), CString("vxd_pipe_7"));
    // The same tick and random number would give the same name: a taken one is drawn again.
    std::srand(42);
    const CString a = plantools::pipes2d::makePipeGroupName();
    // The name counts as taken only once a group bears it, so an empty group is enough to occupy
    // it.
    ASSERT_FALSE(CreateGroup({}, a).isNull());
    // The same seed gives the second call the same random number to begin with. If the tick has
    // not moved on either, its first name is the taken one and it must draw another.
    std::srand(42);
    const CString b = plantools::pipes2d::makePipeGroupName();
    EXPECT_NE(a, b);
    EXPECT_EQ(b.str().rfind("vxd_pipe_", 0), 0u);
}

} // namespace
