// The connections in which the user names the pipes, through cadhost on the connection
// examples: manual, flexible line, hose with its tube, single-pipe radiators and pressure pipes.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/ConnectionRecords.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/TarvexVarsContainer.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Handle.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Vertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace e2e;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

namespace fs = std::filesystem;

using ManualSegment = std::pair<Point3d, Point3d>;

bool manualNear(const Point3d& a, const Point3d& b)
{
    return a.distanceTo(b) < 1e-6;
}

struct ManualDrawing {
    std::unique_ptr<host::db::Database> db;
    std::set<std::string> handles;

    explicit ManualDrawing(const fs::path& path) : db(readDrawing(path))
    {
        if (!db)
            return;
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::Entity> entity(id); entity)
                handles.insert(entity->handle().toString());
    }

    // The block reference standing at the point, and its attribute of the tag.
    ObjectId componentAt(const Point3d& at) const
    {
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::BlockReference> reference(id);
                reference && manualNear(reference->position(), at))
                return id;
        return {};
    }
    ObjectId attribute(ObjectId component, const std::string& tag) const
    {
        ObjectPtr<host::db::BlockReference> reference(component);
        if (!reference)
            return {};
        for (ObjectId id : reference->attributeIds())
            if (ObjectPtr<host::db::Attribute> attribute(id); attribute && attribute->tag() == tag)
                return id;
        return {};
    }
    std::optional<RawRecord> record(const char* name, ObjectId id) const
    {
        TARVEXVARS store(db.get());
        RawRecord raw;
        if (id.isNull() || !store.get(name, raw, 4, id))
            return std::nullopt;
        return raw;
    }
    // The handles a "Connection" record names as drawn, then the pipe's.
    std::pair<std::vector<ObjectId>, ObjectId> connection(ObjectId attributeId) const
    {
        std::pair<std::vector<ObjectId>, ObjectId> result;
        auto raw = record("Connection", attributeId);
        if (!raw || raw->items.empty())
            return result;
        const int count = std::get<int>(raw->items[0].value);
        for (int i = 1; i <= count + 1 && i < static_cast<int>(raw->items.size()); ++i) {
            const auto* text =
                std::get_if<std::string>(&raw->items[static_cast<std::size_t>(i)].value);
            auto handle = text ? host::db::Handle::fromString(*text) : std::nullopt;
            const ObjectId id = handle ? db->getObjectId(*handle) : ObjectId();
            if (i <= count)
                result.first.push_back(id);
            else
                result.second = id;
        }
        return result;
    }
    std::vector<ManualSegment> linesOnLayerEnding(const std::string& medium) const
    {
        std::vector<ManualSegment> lines;
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        for (ObjectId id : space->entityIds()) {
            ObjectPtr<host::db::Line> line(id);
            const std::string layer = line ? line->layer() : std::string();
            if (line && layer.size() > medium.size() &&
                layer.compare(layer.size() - medium.size(), medium.size(), medium) == 0 &&
                layer[layer.size() - medium.size() - 1] == '_')
                lines.emplace_back(line->start(), line->end());
        }
        return lines;
    }
    std::vector<ObjectId> added(const ManualDrawing& before) const
    {
        std::vector<ObjectId> ids;
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::Entity> entity(id);
                entity && !before.handles.count(entity->handle().toString()))
                ids.push_back(id);
        return ids;
    }
};

bool hasSegment(const std::vector<ManualSegment>& lines, const Point3d& a, const Point3d& b)
{
    return std::any_of(lines.begin(), lines.end(), [&](const ManualSegment& s) {
        return (manualNear(s.first, a) && manualNear(s.second, b)) ||
               (manualNear(s.first, b) && manualNear(s.second, a));
    });
}

std::optional<ManualSegment> lineOf(ObjectId id)
{
    ObjectPtr<host::db::Line> line(id);
    if (!line)
        return std::nullopt;
    return ManualSegment{line->start(), line->end()};
}

CadhostResult runScript(const TempFolder& folder, const fs::path& input, const fs::path& output,
                        const std::string& script, const std::string& extra = {})
{
    return runCadhost(folder, readText(scriptPath(script)) + extra,
                      {"-i", input.string(), "-o", output.string()});
}

// The points of a 3D polyline in order.
std::vector<Point3d> verticesOf(ObjectId id)
{
    std::vector<Point3d> points;
    if (ObjectPtr<host::db::Polyline3d> polyline(id); polyline)
        for (ObjectId vertexId : polyline->vertexIds())
            if (ObjectPtr<host::db::Vertex> vertex(vertexId); vertex)
                points.push_back(vertex->position());
    return points;
}

// A corner of a connection line bevelled by c: the points c back along each leg and the middle
// point between them.
std::vector<Point3d> bevelled(const Point3d& before, const Point3d& corner, const Point3d& after,
                              double c)
{
    const host::geom::Vector3d a1 = (before - corner).normal();
    const host::geom::Vector3d a2 = (after - corner).normal();
    const Point3d q = corner + a1 * c + a2 * c;
    return {corner + a1 * c, q + (corner - q) / 1.4142135, corner + a2 * c};
}

TEST(ManualConnection, RadiatorToThePickedFlowAndReturnPipes)
{
    TempFolder folder;
    const fs::path out = folder / "manual.dxf";
    const CadhostResult result =
        runScript(folder, examplePath("connect.dxf"), out, "manual_connect.scr");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Nicht anbinden/<Vorlaufleitung wählen>: ")) << result.transcript;
    const ManualDrawing before(examplePath("connect.dxf"));
    const ManualDrawing after(out);
    ASSERT_TRUE(before.db && after.db);

    // The radiator stands square above both pipes: each route runs straight down from its
    // point (flow at the insertion point, return 1000 to the right). As the last element the
    // radiator trims both pipes on the side away from the picks at x 3000.
    const ObjectId radiator = after.componentAt({1500, 800, 0});
    ASSERT_FALSE(radiator.isNull());
    const std::pair<const char*, ManualSegment> expected[] = {
        {"VL", {{1500, 800, 0}, {1500, 300, 0}}},
        {"RL", {{2500, 800, 0}, {2500, 150, 0}}},
    };
    for (const auto& [tag, route] : expected) {
        SCOPED_TRACE(tag);
        const auto [drawn, pipe] = after.connection(after.attribute(radiator, tag));
        ASSERT_EQ(drawn.size(), 1u);
        const std::optional<ManualSegment> line = lineOf(drawn[0]);
        ASSERT_TRUE(line);
        EXPECT_TRUE(manualNear(line->first, route.first) && manualNear(line->second, route.second));
        const std::optional<ManualSegment> trimmed = lineOf(pipe);
        ASSERT_TRUE(trimmed);
        EXPECT_TRUE(manualNear(trimmed->first, route.second));
        EXPECT_TRUE(manualNear(trimmed->second, {9000, route.second.y, 0}));
    }
    auto settings = after.record("ConnSettings", radiator);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->items.size(), 4u);
    EXPECT_EQ(after.added(before).size(), 2u) << "two routes, nothing else";
    // The other radiator and the washbasins are untouched.
    EXPECT_FALSE(after.record("ConnSettings", after.componentAt({5000, 800, 0})));
    checkDrawingAndPicture(out, out.stem().string() + ".png");
}

TEST(ManualConnection, UndoRestoresTheDrawing)
{
    TempFolder folder;
    const fs::path out = folder / "undone.dxf";
    const CadhostResult result =
        runScript(folder, examplePath("connect.dxf"), out, "manual_connect.scr", "U\n");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const ManualDrawing before(examplePath("connect.dxf"));
    const ManualDrawing undone(out);
    ASSERT_TRUE(before.db && undone.db);
    EXPECT_EQ(undone.handles, before.handles);
    EXPECT_TRUE(hasSegment(undone.linesOnLayerEnding("VL"), {0, 300, 0}, {9000, 300, 0}));
    const ObjectId radiator = undone.componentAt({1500, 800, 0});
    EXPECT_FALSE(undone.record("ConnSettings", radiator));
    EXPECT_FALSE(undone.record("Connection", undone.attribute(radiator, "VL")));
}

TEST(ManualConnection, FlexibleLineIsDraggedToTheFlowPipeWithATee)
{
    TempFolder folder;
    // The example, a ground plan as every new drawing (drawing type 0); the script makes the
    // heating flow the active medium.
    const fs::path input = examplePath("connect.dxf");
    const fs::path out = folder / "flexible.dxf";
    const CadhostResult result = runScript(folder, input, out, "flexible_line.scr");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const ManualDrawing before(input);
    const ManualDrawing after(out);
    ASSERT_TRUE(before.db && after.db);

    // From the flow point (5000,800) over the corner (5600,600) to the pipe point nearest the
    // pick (7000,300); the corner bevelled by 50 (both legs are longer than 100). The tee
    // (fitting scale 20) stands at the pipe point turned along the pipe: its branch point P2
    // lies 20 above it, and the vertex before the last is led onto it. The pipe is cut between
    // the tee's run points 20 either side.
    std::vector<Point3d> polyline;
    ObjectId tee;
    for (ObjectId id : after.added(before)) {
        if (ObjectPtr<host::db::Polyline3d> p(id); p) {
            for (ObjectId vertexId : p->vertexIds())
                if (ObjectPtr<host::db::Vertex> vertex(vertexId); vertex)
                    polyline.push_back(vertex->position());
        } else if (ObjectPtr<host::db::BlockReference> reference(id);
                   reference && reference->blockName() == "FIT_TF") {
            tee = id;
        }
    }
    const Point3d p(5000, 800, 0);
    const Point3d corner(5600, 600, 0);
    const Point3d t(7000, 300, 0);
    const host::geom::Vector3d a1 = (p - corner).normal();
    const host::geom::Vector3d a2 = (t - corner).normal();
    const Point3d q = corner + a1 * 50 + a2 * 50;
    const std::vector<Point3d> expected{
        p, corner + a1 * 50, q + (corner - q) / 1.4142135, {7000, 320, 0}, t};
    ASSERT_EQ(polyline.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(manualNear(polyline[i], expected[i]))
            << i << ": " << polyline[i].x << "," << polyline[i].y << "," << polyline[i].z;
    ASSERT_FALSE(tee.isNull());
    {
        ObjectPtr<host::db::BlockReference> reference(tee);
        EXPECT_TRUE(manualNear(reference->position(), t));
        EXPECT_EQ(reference->layer().substr(reference->layer().rfind('_') + 1), "VL");
    }
    const std::vector<ManualSegment> flow = after.linesOnLayerEnding("VL");
    EXPECT_TRUE(hasSegment(flow, {0, 300, 0}, {6980, 300, 0}));
    EXPECT_TRUE(hasSegment(flow, {7020, 300, 0}, {9000, 300, 0}));
    EXPECT_NE(result.transcript.find("2.Bauteil, Dose, Verteiler oder Leitung wählen"),
              std::string::npos);
    checkDrawingAndPicture(out, out.stem().string() + ".png");
}

TEST(ManualConnection, WashbasinByHoseGetsItsTube)
{
    TempFolder folder;
    const fs::path out = folder / "hose.dxf";
    const CadhostResult result =
        runScript(folder, examplePath("connect.dxf"), out, "hose_connect.scr");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const ManualDrawing before(examplePath("connect.dxf"));
    const ManualDrawing after(out);
    ASSERT_TRUE(before.db && after.db);

    // The waste point (2500,5180) is routed straight down to the waste pipe at y 4300, which is
    // trimmed to the route. The tube replaces the bend: its first leg is the route (880 long),
    // its second leg is cut to the same length along the pipe, which now starts at its end.
    const std::vector<ObjectId> added = after.added(before);
    ASSERT_EQ(added.size(), 1u);
    ObjectPtr<host::db::BlockReference> tube(added[0]);
    ASSERT_TRUE(tube);
    EXPECT_EQ(tube->blockName(), "S_TUBE_880_880");
    std::map<std::string, Point3d> ends;
    for (ObjectId id : tube->attributeIds())
        if (ObjectPtr<host::db::Attribute> attribute(id); attribute)
            ends[attribute->tag()] = attribute->position();
    EXPECT_TRUE(manualNear(ends["P1"], {2500, 5180, 0}));
    EXPECT_TRUE(manualNear(ends["P2"], {3380, 4300, 0}));
    tube.close();
    EXPECT_TRUE(hasSegment(after.linesOnLayerEnding("SW"), {3380, 4300, 0}, {9000, 4300, 0}));
    // The waste point's record names the tube in place of the route line it replaced.
    const ObjectId basin = after.componentAt({2500, 5200, 0});
    const auto [drawn, pipe] = after.connection(after.attribute(basin, "SW"));
    EXPECT_EQ(drawn, std::vector<ObjectId>{added[0]});
    EXPECT_FALSE(pipe.isNull());
    checkDrawingAndPicture(out, out.stem().string() + ".png");
}

TEST(ManualConnection, SinglePipeRadiatorsAreLoopedIntoTheFlow)
{
    TempFolder folder;
    const fs::path out = folder / "single.dxf";
    const CadhostResult result =
        runScript(folder, examplePath("connect.dxf"), out, "single_pipe.scr");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const ManualDrawing after(out);
    ASSERT_TRUE(after.db);

    // The first radiator (1500,800) sends both its points to the flow pipe, which is cut
    // between them (1500 to 2500); the last one (5000,800) sends its flow point to the flow
    // pipe and its return point (6000,800) to the return pipe, both trimmed away from the picks.
    const std::vector<ManualSegment> flow = after.linesOnLayerEnding("VL");
    for (const ManualSegment& s : std::vector<ManualSegment>{{{1500, 800, 0}, {1500, 300, 0}},
                                                             {{2500, 800, 0}, {2500, 300, 0}},
                                                             {{5000, 800, 0}, {5000, 300, 0}},
                                                             {{0, 300, 0}, {1500, 300, 0}},
                                                             {{2500, 300, 0}, {5000, 300, 0}}})
        EXPECT_TRUE(hasSegment(flow, s.first, s.second)) << s.first.x << "," << s.first.y;
    EXPECT_EQ(flow.size(), 5u);
    const std::vector<ManualSegment> back = after.linesOnLayerEnding("RL");
    EXPECT_TRUE(hasSegment(back, {6000, 800, 0}, {6000, 150, 0}));
    EXPECT_TRUE(hasSegment(back, {0, 150, 0}, {6000, 150, 0}));
    EXPECT_EQ(back.size(), 2u);
    const ObjectId last = after.componentAt({5000, 800, 0});
    EXPECT_EQ(after.connection(after.attribute(last, "RL")).first.size(), 1u);
    checkDrawingAndPicture(out, out.stem().string() + ".png");
}

TEST(ManualConnection, PressurePipeRoutesLeaveAt45DegreesInA3dDrawing)
{
    TempFolder folder;
    const fs::path out = folder / "pressure.dxf";
    const CadhostResult result =
        runScript(folder, examplePath("connect3d.dxf"), out, "pressure_pipe.scr");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const ManualDrawing after(out);
    ASSERT_TRUE(after.db);

    // Route angle 45 degrees (the pipes run along X). The meeting point lies where the plane
    // through the point at 135 degrees cuts the pipe: flow (1000,800,200) meets y 300 at
    // x 1500, return (2000,800,200) meets y 150 at x 2650. Back 100 at 135 degrees, up to the
    // jump height 300 above the pipe, across at -45 degrees in plan, down onto the pipe.
    const ObjectId radiator = after.componentAt({1000, 800, 200});
    ASSERT_FALSE(radiator.isNull());
    const double b = 100 / std::sqrt(2.0);
    struct Expected {
        const char* tag;
        double x;
        Point3d meeting;
    };
    for (const Expected& e :
         {Expected{"VL", 1000, {1500, 300, 0}}, Expected{"RL", 2000, {2650, 150, 0}}}) {
        SCOPED_TRACE(e.tag);
        const auto [drawn, pipe] = after.connection(after.attribute(radiator, e.tag));
        std::vector<ManualSegment> lines;
        for (ObjectId id : drawn)
            if (auto line = lineOf(id))
                lines.push_back(*line);
        const Point3d corner(e.x - b, 800 + b, 200);
        const std::vector<ManualSegment> expected{
            {{e.x, 800, 200}, corner},
            {corner, {corner.x, corner.y, 300}},
            {{corner.x, corner.y, 300}, {e.meeting.x, e.meeting.y, 300}},
            {{e.meeting.x, e.meeting.y, 300}, e.meeting}};
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(manualNear(lines[i].first, expected[i].first) &&
                        manualNear(lines[i].second, expected[i].second))
                << i;
        const auto trimmed = lineOf(pipe);
        ASSERT_TRUE(trimmed);
        EXPECT_TRUE(manualNear(trimmed->first, e.meeting));
    }
    checkDrawingAndPicture(out, out.stem().string() + ".png");
}

// cadhost as a new user on a fresh home runs the script on the input.
CadhostResult runAsNewUser(const TempFolder& folder, const fs::path& input, const fs::path& output,
                           const std::string& script)
{
    TempFolder home;
    return runCadhostFresh(folder, home.path(), readText(scriptPath(script)),
                           {"-i", input.string(), "-o", output.string()});
}

// A new user opens the ground plan, makes it a 3D drawing with a construction height through
// the settings variables, and connects: the pressure-pipe routes leave at 45 degrees, the
// flexible lines rise to the construction height and come down onto the pipe's tee.
TEST(DrawingType, ConnectionsInAPlanTheUserMadeA3dDrawing)
{
    TempFolder folder;
    const fs::path input = examplePath("connect.dxf");
    const fs::path out = folder / "made3d.dxf";
    const CadhostResult result = runAsNewUser(folder, input, out, "drawing_type_3d.scr");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(result.transcript.find("Ungültiger Variablenname"), std::string::npos)
        << result.transcript;
    const ManualDrawing before(input);
    const ManualDrawing after(out);
    ASSERT_TRUE(before.db && after.db);
    {
        TARVEXVARS store(after.db.get());
        EXPECT_EQ(store.getInt("FR3D_ZEICHNUNGSTYP", 2), 2);
        EXPECT_EQ(store.getDouble("KONSTRUKTIONSHOEHE", 2), 300.0);
    }

    // ANBINDEN_DRUCKROHR: the pipes run along X and the radiator stands at their height, so each
    // route leaves its point at 45 degrees straight onto its pipe (in a plan it would run square
    // to the pipe): flow (1500,800) meets y 300 at x 2000, return (2500,800) meets y 150 at
    // x 3150.
    const ObjectId radiator = after.componentAt({1500, 800, 0});
    ASSERT_FALSE(radiator.isNull());
    struct Route {
        const char* tag;
        Point3d point;
        Point3d meeting;
    };
    for (const Route& r : {Route{"VL", {1500, 800, 0}, {2000, 300, 0}},
                           Route{"RL", {2500, 800, 0}, {3150, 150, 0}}}) {
        SCOPED_TRACE(r.tag);
        const auto [drawn, pipe] = after.connection(after.attribute(radiator, r.tag));
        ASSERT_EQ(drawn.size(), 1u);
        const std::optional<ManualSegment> line = lineOf(drawn[0]);
        ASSERT_TRUE(line);
        EXPECT_TRUE(manualNear(line->first, r.point)) << line->first.x << "," << line->first.y;
        EXPECT_TRUE(manualNear(line->second, r.meeting)) << line->second.x << "," << line->second.y;
        const std::optional<ManualSegment> trimmed = lineOf(pipe);
        ASSERT_TRUE(trimmed);
        EXPECT_TRUE(manualNear(trimmed->first, r.meeting) || manualNear(trimmed->second, r.meeting))
            << "the pipe ends at the route";
    }

    // The flexible lines: from the point up to the construction height 300, to the corner
    // (LEITUNG_FLEXIBEL takes the picked corner as given, at z 0) or straight on
    // (ANBINDEN_FLEXIBEL keeps the height), above the pipe point and down onto it. Every corner
    // is bevelled by 50; the tee (scale 20) stands at the pipe point turned along the pipe with
    // its branch point P2 20 above it, and the vertex before the last is led onto P2.
    std::vector<std::vector<Point3d>> polylines;
    std::vector<Point3d> tees;
    for (ObjectId id : after.added(before)) {
        if (ObjectPtr<host::db::Polyline3d> p(id); p)
            polylines.push_back(verticesOf(id));
        else if (ObjectPtr<host::db::BlockReference> reference(id);
                 reference && reference->blockName() == "FIT_TF")
            tees.push_back(reference->position());
    }
    const auto expectedLine = [](const std::vector<Point3d>& corners) {
        std::vector<Point3d> line{corners.front()};
        for (std::size_t i = 1; i + 1 < corners.size(); ++i)
            for (const Point3d& p : bevelled(corners[i - 1], corners[i], corners[i + 1], 50))
                line.push_back(p);
        line.back() = corners.back() + host::geom::Vector3d(0, 0, 20);
        line.push_back(corners.back());
        return line;
    };
    const std::vector<std::vector<Point3d>> expected{
        expectedLine(
            {{5000, 800, 0}, {5000, 800, 300}, {5600, 600, 0}, {7000, 300, 300}, {7000, 300, 0}}),
        expectedLine({{17000, 800, 0}, {17000, 800, 300}, {8000, 300, 300}, {8000, 300, 0}})};
    ASSERT_EQ(polylines.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(polylines[k].size(), expected[k].size());
        for (std::size_t i = 0; i < expected[k].size(); ++i)
            EXPECT_TRUE(manualNear(polylines[k][i], expected[k][i]))
                << i << ": " << polylines[k][i].x << "," << polylines[k][i].y << ","
                << polylines[k][i].z;
    }
    ASSERT_EQ(tees.size(), 2u);
    EXPECT_TRUE(manualNear(tees[0], {7000, 300, 0}));
    EXPECT_TRUE(manualNear(tees[1], {8000, 300, 0}));
    // The flow pipe: trimmed to the pressure route at x 2000, cut 20 either side of each tee.
    const std::vector<ManualSegment> flow = after.linesOnLayerEnding("VL");
    for (const ManualSegment& s : std::vector<ManualSegment>{{{2000, 300, 0}, {6980, 300, 0}},
                                                             {{7020, 300, 0}, {7980, 300, 0}},
                                                             {{8020, 300, 0}, {9000, 300, 0}}})
        EXPECT_TRUE(hasSegment(flow, s.first, s.second)) << s.first.x << "-" << s.second.x;
    checkDrawingAndPicture(out, out.stem().string() + ".png");
}

// In an isometric drawing at 30 degrees the flexible connections cannot draw: each says so
// before anything is picked, and the drawing stays as it was.
// On an upper storey the corner picked on the storey's working plane stands on its floor (2750),
// not 2750 below it at the world's 0: the line runs from the radiator's flow point down to the
// floor, over the corner and to the tee on the pipe, never below the floor.
TEST(DrawingType, AFlexibleLineOnAnUpperStoreyTakesItsCornerOnTheStoreysFloor)
{
    TempFolder folder;
    TempFolder home;
    const fs::path out = folder / "oben.dxf";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), readText(scriptPath("flexible_line_upper_storey.scr")),
                        {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const ManualDrawing after(out);
    ASSERT_TRUE(after.db);
    std::vector<Point3d> line;
    std::vector<Point3d> tees;
    ObjectPtr<host::db::BlockTableRecord> space(after.db->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        if (ObjectPtr<host::db::Polyline3d>(id))
            line = verticesOf(id);
        else if (ObjectPtr<host::db::BlockReference> tee(id); tee && tee->blockName() == "FIT_TF")
            tees.push_back(tee->position());
    }
    ASSERT_GE(line.size(), 4u);
    ASSERT_EQ(tees.size(), 1u);
    EXPECT_TRUE(manualNear(tees.front(), {7000, 300, 2750}));
    EXPECT_TRUE(manualNear(line.back(), {7000, 300, 2750}));
    for (const Point3d& p : line)
        EXPECT_GE(p.z, 2750 - 1e-6) << p.x << "," << p.y << "," << p.z;
    // The corner, bevelled: the vertex nearest the picked point in the plan lies on the floor.
    const auto nearest =
        std::min_element(line.begin(), line.end(), [](const auto& a, const auto& b) {
            return std::hypot(a.x - 5600, a.y - 600) < std::hypot(b.x - 5600, b.y - 600);
        });
    EXPECT_LT(std::hypot(nearest->x - 5600, nearest->y - 600), 60.0);
    EXPECT_NEAR(nearest->z, 2750, 1e-6);
    EXPECT_EQ(independentCheck(out), "");
}

TEST(DrawingType, FlexibleConnectionsSayWhyTheyCannotRunInAnIsometricDrawing)
{
    TempFolder folder;
    const fs::path input = examplePath("connect.dxf");
    const fs::path out = folder / "iso30.dxf";
    const CadhostResult result = runAsNewUser(folder, input, out, "drawing_type_iso30.scr");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::string message = "(48) Flexible Verbindungen können in diesem Zeichnungstyp "
                                "nicht gezeichnet werden.";
    const std::size_t first = result.transcript.find(message);
    ASSERT_NE(first, std::string::npos) << result.transcript;
    EXPECT_NE(result.transcript.find(message, first + 1), std::string::npos) << result.transcript;
    EXPECT_EQ(result.transcript.find("1.Bauteil"), std::string::npos);
    const ManualDrawing before(input);
    const ManualDrawing after(out);
    ASSERT_TRUE(before.db && after.db);
    EXPECT_TRUE(after.added(before).empty());
    EXPECT_EQ(independentCheck(out), "");
}

} // namespace
