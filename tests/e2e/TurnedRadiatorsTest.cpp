// A heating plan of two storeys with radiators turned 0, 90, 180 and 270 degrees, drawn by a new
// user and joined to its mains by flexible lines or by the rigid connection, then fitted and
// turned into its riser scheme: every radiator a consumer of the calculated net and drawn with
// its branches in its storey's band; flexible lines leaving the connector boxes; flow and return
// never on one line and never joined by a tee. The rigid flow and return of a radiator across two
// mains on an upper storey as a case of its own.
#include "tests/e2e/CadhostRun.h"

#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartRecords.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/geom/LineSeg3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace e2e;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

namespace fs = std::filesystem;

// What the converting run types after the plan and its connections: the fittings on a pipe of
// each medium, the drawing saved and the converter's "Berechnen" and "Erstellen".
const char* const kFitAndConvert = "FITTINGS\n"
                                   "5000,2500\n"
                                   "5000,2600\n"
                                   "\n"
                                   "#save\n"
                                   "SchemeConverter\n"
                                   "#dialog DlgSchemeConverter | Berechnen\n"
                                   "#dialog DlgSchemeConverter | Erstellen\n";

// A drawing's pipes and blocks as a fitter reads them: the medium of each pipe from its layer.
struct TurnedPlan {
    struct Pipe {
        std::string medium;
        std::string layer;
        std::vector<Point3d> points; // a line's ends, a polyline's vertices
    };
    struct Block {
        std::string name;
        std::string layer;
        Point3d at;
        double rotation = 0.0;
        std::map<std::string, Point3d> points;
    };
    std::vector<Pipe> pipes;
    std::vector<Block> blocks;

    explicit TurnedPlan(host::db::Database& db)
    {
        ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
        for (const ObjectId id : space->entityIds()) {
            if (ObjectPtr<host::db::Line> line(id); line) {
                pipes.push_back(
                    {mediumOf(line->layer(), db), line->layer(), {line->start(), line->end()}});
            } else if (ObjectPtr<host::db::Polyline3d> poly(id); poly) {
                Pipe pipe{mediumOf(poly->layer(), db), poly->layer(), {}};
                for (const ObjectId vertexId : poly->vertexIds())
                    if (ObjectPtr<host::db::Vertex> vertex(vertexId); vertex)
                        pipe.points.push_back(vertex->position());
                pipes.push_back(pipe);
            } else if (ObjectPtr<host::db::BlockReference> ref(id); ref) {
                Block block{ref->blockName(), ref->layer(), ref->position(), ref->rotation(), {}};
                for (const ObjectId a : ref->attributeIds())
                    if (ObjectPtr<host::db::Attribute> attribute(a); attribute)
                        block.points[attribute->tag()] = attribute->position();
                blocks.push_back(block);
            }
        }
    }
    static std::string mediumOf(const std::string& layer, host::db::Database& db)
    {
        LayerNameParts parts;
        if (!tvxFrameworkManager::instance().deComposeLayername(CString(layer), parts, &db))
            return {};
        return frame3d::partOf(parts, frame3d::LayerPart::Medium).str();
    }
    std::vector<const Block*> named(const std::string& prefix) const
    {
        std::vector<const Block*> out;
        for (const Block& block : blocks)
            if (block.name.rfind(prefix, 0) == 0)
                out.push_back(&block);
        return out;
    }
    // Whether a straight pipe of the medium covers the stretch from `from` to `to`.
    bool hasPipeAlong(const std::string& medium, const Point3d& from, const Point3d& to) const
    {
        for (const Pipe& pipe : pipes) {
            const host::geom::LineSeg3d course(pipe.points.front(), pipe.points.back());
            if (pipe.medium == medium && pipe.points.size() == 2 &&
                course.distanceTo(from) < 0.01 && course.distanceTo(to) < 0.01)
                return true;
        }
        return false;
    }
    // The pipe whose first point is the point.
    const Pipe* startingAt(const Point3d& p) const
    {
        for (const Pipe& pipe : pipes)
            if (pipe.points.front().distanceTo(p) < 0.01)
                return &pipe;
        return nullptr;
    }
};

// Two pipe segments of different media on one line, sharing more than half a unit of it.
std::vector<std::string> overlapsOfTwoMedia(const TurnedPlan& plan)
{
    struct Segment {
        const TurnedPlan::Pipe* pipe;
        Point3d a, b;
    };
    std::vector<Segment> segments;
    for (const TurnedPlan::Pipe& pipe : plan.pipes)
        for (std::size_t i = 1; i < pipe.points.size(); ++i)
            if (pipe.points[i - 1].distanceTo(pipe.points[i]) > 0.5 && !pipe.medium.empty())
                segments.push_back({&pipe, pipe.points[i - 1], pipe.points[i]});
    std::vector<std::string> found;
    for (std::size_t i = 0; i < segments.size(); ++i)
        for (std::size_t j = i + 1; j < segments.size(); ++j) {
            const Segment& s = segments[i];
            const Segment& t = segments[j];
            if (s.pipe->medium == t.pipe->medium)
                continue;
            const Vector3d u = (s.b - s.a).normal();
            const double length = s.a.distanceTo(s.b);
            if (u.crossProduct((t.b - t.a).normal()).length() > 1e-6)
                continue;
            const Vector3d w = t.a - s.a;
            if ((w - u * w.dotProduct(u)).length() > 0.5)
                continue;
            const double ta = w.dotProduct(u);
            const double tb = (t.b - s.a).dotProduct(u);
            if (std::min(length, std::max(ta, tb)) - std::max(0.0, std::min(ta, tb)) > 0.5)
                found.push_back(s.pipe->layer + " / " + t.pipe->layer + " at " +
                                std::to_string(s.a.x) + "," + std::to_string(s.a.y) + "," +
                                std::to_string(s.a.z));
        }
    return found;
}

// The tees whose points meet pipes of more than one medium, with those media.
std::vector<std::string> teesJoiningTwoMedia(const TurnedPlan& plan, std::size_t& tees)
{
    std::vector<std::string> found;
    tees = 0;
    for (const TurnedPlan::Block* tee : plan.named("FIT_T")) {
        ++tees;
        std::set<std::string> media;
        for (const auto& [tag, p] : tee->points)
            for (const TurnedPlan::Pipe& pipe : plan.pipes)
                for (const Point3d& q : pipe.points)
                    if (q.distanceTo(p) < 0.5)
                        media.insert(pipe.medium);
        if (media.size() != 1) {
            std::string text = tee->name + " at " + std::to_string(tee->at.x) + "," +
                               std::to_string(tee->at.y) + ":";
            for (const std::string& medium : media)
                text += " " + medium;
            found.push_back(text);
        }
    }
    return found;
}

// The scheme drawing's lines and symbols.
struct ConvertedScheme {
    std::vector<std::pair<Point3d, Point3d>> lines;
    std::vector<TurnedPlan::Block> symbols;

    explicit ConvertedScheme(host::db::Database& db)
    {
        const TurnedPlan read(db);
        symbols = read.blocks;
        for (const TurnedPlan::Pipe& pipe : read.pipes)
            for (std::size_t i = 1; i < pipe.points.size(); ++i)
                lines.emplace_back(pipe.points[i - 1], pipe.points[i]);
    }
    int endsAt(const Point3d& p) const
    {
        int count = 0;
        for (const auto& [a, b] : lines)
            count += (a.distanceTo(p) < 0.5 ? 1 : 0) + (b.distanceTo(p) < 0.5 ? 1 : 0);
        return count;
    }
    // Whether a vertical line at x passes the height y (its ends included).
    bool verticalPasses(double x, double y) const
    {
        for (const auto& [a, b] : lines)
            if (std::abs(a.x - x) < 0.5 && std::abs(b.x - x) < 0.5 &&
                std::min(a.y, b.y) <= y + 0.5 && std::max(a.y, b.y) >= y - 0.5)
                return true;
        return false;
    }
};

// The scheme of the plan: each of the eight radiators in front view in its storey's band (EG
// 0 to 3000, OG1 3000 to 6000), a stub at each of its points running to a branch line, and each
// row's flow branch line leaving the flow lane that rises from the start symbol.
void expectEightRadiatorsInTheirBands(const fs::path& scheme)
{
    const auto side = readDrawing(scheme);
    ASSERT_TRUE(side);
    const ConvertedScheme contents(*side);
    int inEG = 0;
    int inOG1 = 0;
    std::set<double> rows;
    for (const TurnedPlan::Block& radiator : contents.symbols) {
        if (radiator.name.rfind("V_HK_", 0) != 0)
            continue;
        inEG += radiator.at.y >= 0 && radiator.at.y + 600 <= 3000 ? 1 : 0;
        inOG1 += radiator.at.y >= 3000 && radiator.at.y + 600 <= 6000 ? 1 : 0;
        ASSERT_EQ(radiator.points.size(), 2u) << radiator.at.x << "," << radiator.at.y;
        for (const auto& [tag, p] : radiator.points) {
            SCOPED_TRACE(tag + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
            EXPECT_EQ(contents.endsAt(p), 1);
            // The stub straight down from the point ends on a branch line: another line meets
            // it there.
            bool stub = false;
            for (const auto& [a, b] : contents.lines)
                if (a.distanceTo(p) < 0.5 && std::abs(a.x - b.x) < 0.5) {
                    stub = true;
                    EXPECT_GE(contents.endsAt(b), 2);
                    if (tag.rfind("VL", 0) == 0)
                        rows.insert(std::round(b.y));
                }
            EXPECT_TRUE(stub);
        }
    }
    EXPECT_EQ(inEG, 4);
    EXPECT_EQ(inOG1, 4);
    const auto start = std::find_if(contents.symbols.begin(), contents.symbols.end(),
                                    [](const auto& s) { return s.name == "H_12"; });
    ASSERT_NE(start, contents.symbols.end());
    // The EG row's flow branch line leaves the lane that starts at the start symbol; the upper
    // row's is tied to it.
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(start->at.y, *rows.begin());
    EXPECT_TRUE(contents.verticalPasses(start->at.x, *rows.begin())) << *rows.begin();
}

// The connector box at a radiator's flow point, turned to the point where its line meets the
// flow main, and that line: it leaves from the box's far point, 20 from the radiator's point
// (the box of FITSCALE 20), and ends at the tee's centre on the main, the vertex before the last
// on the tee's branch point 20 below it.
void expectLineFromTheBox(const TurnedPlan& plan, const Point3d& flowPoint, const Point3d& farPoint,
                          const Point3d& onMain)
{
    SCOPED_TRACE("flow point " + std::to_string(flowPoint.x) + "," + std::to_string(flowPoint.y) +
                 "," + std::to_string(flowPoint.z));
    EXPECT_NEAR(flowPoint.distanceTo(farPoint), 20.0, 1e-3);
    const auto box = std::find_if(plan.blocks.begin(), plan.blocks.end(), [&](const auto& b) {
        return b.name == "Dose" && b.at.distanceTo(flowPoint) < 0.01;
    });
    ASSERT_NE(box, plan.blocks.end());
    ASSERT_EQ(box->points.count("XW2"), 1u);
    EXPECT_LT(box->points.at("XW2").distanceTo(farPoint), 0.01);
    EXPECT_EQ(plan.startingAt(flowPoint), nullptr) << "no line from the radiator's own point";
    const TurnedPlan::Pipe* line = plan.startingAt(farPoint);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->medium, "VL");
    ASSERT_GE(line->points.size(), 3u);
    EXPECT_LT(line->points.back().distanceTo(onMain), 0.01);
    const Point3d branch = onMain - Vector3d(0, 0, 20);
    EXPECT_LT(line->points[line->points.size() - 2].distanceTo(branch), 0.01);
    const auto tee = std::find_if(plan.blocks.begin(), plan.blocks.end(), [&](const auto& b) {
        return b.name == "FIT_TF" && b.at.distanceTo(onMain) < 0.01;
    });
    ASSERT_NE(tee, plan.blocks.end());
    ASSERT_EQ(tee->points.count("P2"), 1u);
    EXPECT_LT(tee->points.at("P2").distanceTo(branch), 0.01);
}

std::string plannedWith(const char* connections)
{
    return readText(scriptPath("heating_turned_radiators.scr")) +
           readText(scriptPath(connections)) + kFitAndConvert;
}

// A plan drawn, joined, fitted, saved and converted by a new user: the run's calculation finds
// the consumers and leaves nothing out, the plan and its scheme pass the independent reader and
// are drawn as pictures, and the plan is read back. False, with the failure said, when the run
// or its scheme fails.
struct ConvertedRun {
    TempFolder folder;
    TempFolder home;
    fs::path plan;
    fs::path scheme;
    std::unique_ptr<host::db::Database> drawing;

    bool convert(const std::string& script, const std::string& stem, int consumers)
    {
        plan = folder / (stem + ".dxf");
        scheme = folder / (stem + " Schema.dxf");
        const CadhostResult result =
            runCadhostFresh(folder, home.path(), script, {"-o", plan.string()});
        if (result.status != 0) {
            ADD_FAILURE() << result.transcript << result.errors;
            return false;
        }
        EXPECT_TRUE(result.hasLine("Rohrnetz Heizung berechnet: 1 Anlagen, " +
                                   std::to_string(consumers) + " Verbraucher,"))
            << result.transcript;
        EXPECT_FALSE(result.hasLine("fehlt")) << result.transcript;
        EXPECT_FALSE(result.hasLine("nicht zu erreichen")) << result.transcript;
        if (!result.hasLine("Schemazeichnung gespeichert: " + scheme.string())) {
            ADD_FAILURE() << result.transcript;
            return false;
        }
        checkDrawingAndPicture(plan, stem + "-plan.png");
        checkDrawingAndPicture(scheme, stem + "-scheme.png");
        drawing = readDrawing(plan);
        return drawing != nullptr;
    }
};

TEST(TurnedRadiators, JoinedByFlexibleLinesOnBothStoreysTheyAreTheSchemesConsumers)
{
    ConvertedRun run;
    ASSERT_TRUE(run.convert(plannedWith("heating_turned_flexible.scr"), "turned-flexible", 8));
    const TurnedPlan read(*run.drawing);
    // By hand, for the ground floor (the upper storey 3000 higher): each box faces, in plan,
    // the point of the flow main (y 2500, z 150) that the user picked, and its far point lies 20
    // that way from the flow point, 760 above the floor:
    //  0 degrees:   flow point (4610,4920), main at (4610,2500): straight -y, (4610,4900);
    //  90 degrees:  (2080,4110) towards (2600,2500): (520,-1610) of length 1691.892,
    //               20 of it (6.147,-19.032): (2086.147,4090.968);
    //  180 degrees: (6390,80) towards (6390,2500): (6390,100);
    //  270 degrees: (9920,890) towards (9300,2500): (-620,1610) of length 1725.254,
    //               20 of it (-7.187,18.664): (9912.813,908.664).
    struct Turned {
        Point3d flow, far, onMain;
    };
    const Turned turned[] = {
        {{4610, 4920, 760}, {4610, 4900, 760}, {4610, 2500, 150}},
        {{2080, 4110, 760}, {2086.147, 4090.968, 760}, {2600, 2500, 150}},
        {{6390, 80, 760}, {6390, 100, 760}, {6390, 2500, 150}},
        {{9920, 890, 760}, {9912.813, 908.664, 760}, {9300, 2500, 150}},
    };
    for (const double floor : {0.0, 3000.0})
        for (const Turned& t : turned) {
            const Vector3d up(0, 0, floor);
            expectLineFromTheBox(read, t.flow + up, t.far + up, t.onMain + up);
        }
    std::size_t tees = 0;
    EXPECT_EQ(teesJoiningTwoMedia(read, tees), std::vector<std::string>{});
    EXPECT_EQ(tees, 16u) << "a tee for each flexible line";
    expectEightRadiatorsInTheirBands(run.scheme);
}

TEST(TurnedRadiators, JoinedRigidlyTheyAreTheSameConsumersWithFlowAndReturnApart)
{
    ConvertedRun run;
    ASSERT_TRUE(run.convert(plannedWith("heating_turned_rigid.scr"), "turned-rigid", 8));
    const TurnedPlan read(*run.drawing);
    EXPECT_EQ(overlapsOfTwoMedia(read), std::vector<std::string>{});
    std::size_t tees = 0;
    EXPECT_EQ(teesJoiningTwoMedia(read, tees), std::vector<std::string>{});
    EXPECT_GT(tees, 0u);
    // The radiator turned 90 degrees at the west wall has both points at x 2080 (return at
    // y 4040, flow at y 4110) and the mains across its way: the return runs along x 2080 to the
    // return main at y 2600, the flow goes aside into the room by three fitting sizes (60) and
    // runs along x 2140 to the flow main at y 2500; on each storey, 150 above its floor.
    for (const double z : {150.0, 3150.0}) {
        SCOPED_TRACE(z);
        const auto along = [&](const std::string& medium, double x) {
            return read.hasPipeAlong(medium, {x, 2700, z}, {x, 3900, z});
        };
        EXPECT_TRUE(along("RL", 2080));
        EXPECT_TRUE(along("VL", 2140));
        EXPECT_FALSE(along("VL", 2080));
    }
    expectEightRadiatorsInTheirBands(run.scheme);
}

// On the upper storey (its floor at 3000) the flow main runs along y at x 11500 with the pump in
// it and the return main beside it at x 11480, both on the floor; a radiator turned 180 degrees
// at the south wall has its points at y 80 (flow at x 8590, return at 8660). The rigid
// connection took both routes along y 80 to their mains, the flow's over the return's, and the
// fittings joined them with tees: the radiator was missing from the calculated net.
TEST(TurnedRadiators, RigidFlowAndReturnAcrossTwoMainsOnAnUpperStoreyStayApart)
{
    ConvertedRun run;
    ASSERT_TRUE(run.convert(readText(scriptPath("heating_across_mains_upper_storey.scr")),
                            "across-mains", 1));
    const TurnedPlan read(*run.drawing);
    EXPECT_EQ(overlapsOfTwoMedia(read), std::vector<std::string>{});
    std::size_t tees = 0;
    EXPECT_EQ(teesJoiningTwoMedia(read, tees), std::vector<std::string>{});
    EXPECT_EQ(tees, 0u) << "the mains end where the routes meet them";
    // By hand: the return leaves its box at x 8680 and runs on the floor along y 80 to the
    // return main, whose free end it takes; the flow leaves its box at 8610, goes aside by 60
    // (three fitting sizes, away from the radiator's reference point at y 30) and runs along
    // y 140 to the flow main, whose end it takes, where its bend stands.
    const auto runsAlongY = [&](const std::string& medium, double y) {
        return read.hasPipeAlong(medium, {8800, y, 3000}, {11400, y, 3000});
    };
    EXPECT_TRUE(runsAlongY("RL", 80));
    EXPECT_TRUE(runsAlongY("VL", 140));
    EXPECT_FALSE(runsAlongY("VL", 80));
    const auto bends = read.named("FIT_R");
    EXPECT_TRUE(std::any_of(bends.begin(), bends.end(), [](const TurnedPlan::Block* b) {
        return b->at.distanceTo({11500, 140, 3000}) < 0.01;
    }));
}

} // namespace
