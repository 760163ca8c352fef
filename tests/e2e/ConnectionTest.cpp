// The connection example through cadhost: components selected in advance and connected rigidly
// to the pipes of their media with one command, read back from the saved drawing.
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

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace e2e;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

namespace {

namespace fs = std::filesystem;

struct Component {
    ObjectId id;
    std::string block;
    double x = 0, y = 0;
    int colour = 0;
    std::map<std::string, ObjectId> points; // attribute tag to attribute
};

// What the saved drawing holds: components by position, the other entities by handle.
struct ConnDrawing {
    std::unique_ptr<host::db::Database> db;
    std::vector<Component> components;
    std::set<std::string> handles; // every model-space entity

    explicit ConnDrawing(const fs::path& path) : db(readDrawing(path))
    {
        if (!db)
            return;
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId(), OpenMode::ForRead);
        for (ObjectId id : space->entityIds()) {
            ObjectPtr<host::db::Entity> entity(id, OpenMode::ForRead);
            handles.insert(entity->handle().toString());
            auto* reference = dynamic_cast<const host::db::BlockReference*>(entity.get());
            if (!reference)
                continue;
            ObjectPtr<host::db::BlockTableRecord> block(reference->blockTableRecord(),
                                                        OpenMode::ForRead);
            if (block->name() != "HK_22" && block->name() != "WT")
                continue;
            Component c{id,
                        block->name(),
                        reference->position().x,
                        reference->position().y,
                        reference->colorIndex(),
                        {}};
            for (ObjectId attributeId : reference->attributeIds()) {
                ObjectPtr<host::db::Attribute> attribute(attributeId, OpenMode::ForRead);
                c.points[attribute->tag()] = attributeId;
            }
            components.push_back(std::move(c));
        }
    }

    const Component* at(double x, double y) const
    {
        for (const Component& c : components)
            if (std::abs(c.x - x) < 1e-6 && std::abs(c.y - y) < 1e-6)
                return &c;
        return nullptr;
    }

    std::optional<RawRecord> record(const char* name, ObjectId id) const
    {
        TARVEXVARS store(db.get());
        RawRecord raw;
        if (!store.get(name, raw, 4, id))
            return std::nullopt;
        return raw;
    }

    ObjectId byHandle(const std::string& text) const
    {
        auto handle = host::db::Handle::fromString(text);
        return handle ? db->getObjectId(*handle) : ObjectId();
    }
};

std::string textOf(const cadkitdb::ResbufItem& item)
{
    const auto* text = std::get_if<std::string>(&item.value);
    return text ? *text : std::string();
}

// The radiators and washbasins of the example, and the medium of the pipe each point goes to.
struct ConnExpected {
    double x, y;
    std::map<std::string, std::string> pipeMedium; // tag to the medium part of the pipe's layer
};
const ConnExpected kConnected[] = {
    {1500, 800, {{"VL", "VL"}, {"RL", "RL"}}},
    {5000, 800, {{"VL", "VL"}, {"RL", "RL"}}},
    {2500, 5200, {{"KWA", "TWK"}, {"WWA", "TWW"}, {"SW", "SW"}}},
    {6500, 5200, {{"KWA", "TWK"}, {"WWA", "TWW"}, {"SW", "SW"}}},
};
constexpr double kFarX = 17000, kFarY = 800;

std::string layerOf(ObjectId id)
{
    ObjectPtr<host::db::Entity> entity(id, OpenMode::ForRead);
    return entity ? entity->layer() : std::string();
}

CadhostResult runExample(const TempFolder& folder, const fs::path& input, const fs::path& output,
                         const std::string& extra = {}, const std::string& script = "connect.scr")
{
    return runCadhost(folder, readText(examplePath(script)) + extra,
                      {"-i", input.string(), "-o", output.string()});
}

using host::geom::Point3d;

// What a connection drew, read from its record: the lines in their order and the blocks.
struct DrawnBlock {
    std::string name;
    Point3d position;
    double rotation = 0.0;
    host::geom::Scale3d scale;
    host::geom::Extents3d extents;
};
struct DrawnRoute {
    std::vector<std::pair<Point3d, Point3d>> lines;
    std::vector<DrawnBlock> blocks;
    ObjectId pipe;
    std::vector<Point3d> restorePoints;
};

std::optional<DrawnRoute> routeOf(const ConnDrawing& drawing, const char* recordName,
                                  ObjectId owner)
{
    auto record = drawing.record(recordName, owner);
    if (!record || record->items.empty())
        return std::nullopt;
    const auto& items = record->items;
    const int count = std::get<int>(items[0].value);
    if (static_cast<int>(items.size()) < count + 2)
        return std::nullopt;
    DrawnRoute route;
    for (int i = 1; i <= count; ++i) {
        ObjectPtr<host::db::Entity> entity(drawing.byHandle(textOf(items[i])), OpenMode::ForRead);
        if (auto* line = dynamic_cast<const host::db::Line*>(entity.get()))
            route.lines.emplace_back(line->start(), line->end());
        else if (auto* block = dynamic_cast<const host::db::BlockReference*>(entity.get())) {
            auto extents = block->getGeomExtents();
            route.blocks.push_back({block->blockName(), block->position(), block->rotation(),
                                    block->scaleFactors(),
                                    extents ? *extents : host::geom::Extents3d()});
        }
    }
    route.pipe = drawing.byHandle(textOf(items[count + 1]));
    for (std::size_t i = count + 2; i < items.size(); ++i)
        if (const auto* point = std::get_if<Point3d>(&items[i].value))
            route.restorePoints.push_back(*point);
    return route;
}

bool connNear(const Point3d& a, const Point3d& b)
{
    return a.distanceTo(b) < 1e-6;
}

// The same direction in plan, whatever whole turns lie between the angles.
bool sameAngle(double a, double b)
{
    return std::abs(std::sin(a) - std::sin(b)) < 1e-9 && std::abs(std::cos(a) - std::cos(b)) < 1e-9;
}

void expectLines(const DrawnRoute& route, const std::vector<std::pair<Point3d, Point3d>>& expected)
{
    ASSERT_EQ(route.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_TRUE(connNear(route.lines[i].first, expected[i].first) &&
                    connNear(route.lines[i].second, expected[i].second))
            << route.lines[i].first.x << "," << route.lines[i].first.y << ","
            << route.lines[i].first.z << " - " << route.lines[i].second.x << ","
            << route.lines[i].second.y << "," << route.lines[i].second.z;
    }
}

// The model-space lines on a layer, as start and end.
std::vector<std::pair<Point3d, Point3d>> linesOnLayer(const ConnDrawing& drawing,
                                                      const std::string& layer)
{
    std::vector<std::pair<Point3d, Point3d>> lines;
    ObjectPtr<host::db::BlockTableRecord> space(drawing.db->modelSpaceId(), OpenMode::ForRead);
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::Line> line(id, OpenMode::ForRead);
        if (line && line->layer() == layer)
            lines.emplace_back(line->start(), line->end());
    }
    return lines;
}

// The handles of every entity the connection records of the drawing name as drawn.
std::set<std::string> connectionEntities(const ConnDrawing& drawing)
{
    std::set<std::string> named;
    for (const Component& c : drawing.components)
        for (const auto& [tag, attributeId] : c.points)
            if (auto record = drawing.record("Connection", attributeId)) {
                const auto& items = record->items;
                const int count = items.empty() ? 0 : std::get<int>(items[0].value);
                for (int i = 1; i <= count && i < static_cast<int>(items.size()); ++i)
                    named.insert(textOf(items[i]));
            }
    return named;
}

TEST(ConnectionExample, ConnectsEveryComponentToThePipesOfItsMedia)
{
    TempFolder folder;
    const fs::path out = folder / "connected.dxf";
    const CadhostResult result = runExample(folder, examplePath("connect.dxf"), out);
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("10 selected")) << result.transcript;

    const ConnDrawing before(examplePath("connect.dxf"));
    const ConnDrawing after(out);
    ASSERT_TRUE(before.db && after.db);
    ASSERT_EQ(after.components.size(), 5u);

    for (const ConnExpected& e : kConnected) {
        SCOPED_TRACE(std::to_string(e.x) + "," + std::to_string(e.y));
        const Component* c = after.at(e.x, e.y);
        ASSERT_NE(c, nullptr);
        // The options of the run on the component: drawing type, direction mode, jump, back.
        auto settings = after.record("ConnSettings", c->id);
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->items.size(), 4u);
        for (const auto& [tag, medium] : e.pipeMedium) {
            SCOPED_TRACE(tag);
            ASSERT_TRUE(c->points.count(tag));
            auto connection = after.record("Connection", c->points.at(tag));
            ASSERT_TRUE(connection);
            // 1070 count, the handles of the drawn entities, then the pipe's handle.
            ASSERT_GE(connection->items.size(), 3u);
            const auto& items = connection->items;
            const int count = std::get<int>(items[0].value);
            ASSERT_GE(count, 1);
            ASSERT_GE(static_cast<int>(items.size()), count + 2);
            for (int i = 1; i <= count; ++i) {
                const ObjectId drawn = after.byHandle(textOf(items[i]));
                EXPECT_FALSE(drawn.isNull()) << "entity " << textOf(items[i]);
                EXPECT_FALSE(before.handles.count(textOf(items[i]))) << "a drawn entity is new";
            }
            const ObjectId pipe = after.byHandle(textOf(items[count + 1]));
            ASSERT_FALSE(pipe.isNull());
            const std::string layer = layerOf(pipe);
            EXPECT_EQ(layer.substr(layer.rfind('_') + 1), medium) << layer;
        }
    }

    // The routes, worked out from the drawing: every component stands square above its pipes
    // in plan, so each route runs straight across to the pipe from its point (radiators: the
    // flow point at the insertion point, the return point 1000 to the right; washbasins: cold
    // water 50 left, warm water 50 right, waste 20 below). Cold and warm water go through a
    // connector box turned towards the pipe (-90 degrees), whose size is the fitting scale 20
    // times the drawing unit 1: their routes begin at the box's far edge, 20 below the point.
    struct ExpectedRoute {
        double x, y;
        const char* tag;
        Point3d from, to;
        bool box;
    };
    const ExpectedRoute routes[] = {
        {1500, 800, "VL", {1500, 800, 0}, {1500, 300, 0}, false},
        {1500, 800, "RL", {2500, 800, 0}, {2500, 150, 0}, false},
        {5000, 800, "VL", {5000, 800, 0}, {5000, 300, 0}, false},
        {5000, 800, "RL", {6000, 800, 0}, {6000, 150, 0}, false},
        {2500, 5200, "KWA", {2450, 5180, 0}, {2450, 4700, 0}, true},
        {2500, 5200, "WWA", {2550, 5180, 0}, {2550, 4550, 0}, true},
        {2500, 5200, "SW", {2500, 5180, 0}, {2500, 4300, 0}, false},
        {6500, 5200, "KWA", {6450, 5180, 0}, {6450, 4700, 0}, true},
        {6500, 5200, "WWA", {6550, 5180, 0}, {6550, 4550, 0}, true},
        {6500, 5200, "SW", {6500, 5180, 0}, {6500, 4300, 0}, false},
    };
    for (const ExpectedRoute& r : routes) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y) + " " + r.tag);
        const Component* c = after.at(r.x, r.y);
        ASSERT_TRUE(c && c->points.count(r.tag));
        const std::optional<DrawnRoute> route = routeOf(after, "Connection", c->points.at(r.tag));
        ASSERT_TRUE(route);
        expectLines(*route, {{r.from, r.to}});
        if (!r.box) {
            EXPECT_TRUE(route->blocks.empty());
            continue;
        }
        ASSERT_EQ(route->blocks.size(), 1u);
        const DrawnBlock& box = route->blocks.front();
        EXPECT_EQ(box.name, "Dose");
        // At the connection point, 20 above where the route begins: the box reaches from the
        // point down to the route's start, which is the middle of its edge towards the pipe.
        EXPECT_TRUE(connNear(box.position, r.from + host::geom::Vector3d(0, 20, 0)));
        EXPECT_TRUE(connNear(box.extents.minPoint(), r.from - host::geom::Vector3d(10, 0, 0)));
        EXPECT_TRUE(connNear(box.extents.maxPoint(), r.from + host::geom::Vector3d(10, 20, 0)));
        EXPECT_TRUE(sameAngle(box.rotation, -std::numbers::pi / 2.0)) << box.rotation;
        EXPECT_NEAR(box.scale.sx, 20.0 / 26.25, 1e-12);
    }

    // The radiator without a pipe of its media in reach: the command asked for components or
    // pipes after the selected ones, and the radiator is as it was.
    const std::size_t command = result.transcript.find("Command: ANBINDEN_STARR");
    ASSERT_NE(command, std::string::npos);
    EXPECT_NE(result.transcript.find("Bauteil oder Leitung wählen", command), std::string::npos)
        << result.transcript;
    const Component* far = after.at(kFarX, kFarY);
    const Component* farBefore = before.at(kFarX, kFarY);
    ASSERT_TRUE(far && farBefore);
    EXPECT_FALSE(after.record("ConnSettings", far->id));
    for (const auto& [tag, attributeId] : far->points)
        EXPECT_FALSE(after.record("Connection", attributeId)) << tag;
    EXPECT_EQ(far->colour, farBefore->colour);
    std::set<std::string> added;
    for (const std::string& handle : after.handles)
        if (!before.handles.count(handle))
            added.insert(handle);
    EXPECT_EQ(added, connectionEntities(after))
        << "everything new belongs to a connection: no mark or substitute is left";

    // The independent reader takes the result and draws it.
    checkDrawingAndPicture(out, "connected.png");
}

TEST(ConnectionExample, ASecondRunConnectsNothingTwice)
{
    TempFolder folder;
    const fs::path first = folder / "first.dxf";
    const fs::path second = folder / "second.dxf";
    ASSERT_EQ(runExample(folder, examplePath("connect.dxf"), first).status, 0);
    const CadhostResult again = runExample(folder, first, second);
    ASSERT_EQ(again.status, 0) << again.transcript << again.errors;

    const ConnDrawing once(first);
    const ConnDrawing twice(second);
    ASSERT_TRUE(once.db && twice.db);
    EXPECT_EQ(twice.handles, once.handles) << "no entity drawn or erased by the second run";
    // The records still name what the first run drew, so a later re-connection can take the
    // old route away.
    EXPECT_EQ(connectionEntities(twice), connectionEntities(once));
}

TEST(ConnectionExample, UndoTakesTheWholeCommandBack)
{
    TempFolder folder;
    const fs::path out = folder / "undone.dxf";
    const CadhostResult result = runExample(folder, examplePath("connect.dxf"), out, "U\n");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    const ConnDrawing before(examplePath("connect.dxf"));
    const ConnDrawing undone(out);
    ASSERT_TRUE(before.db && undone.db);
    EXPECT_EQ(undone.handles, before.handles);
    for (const Component& c : undone.components) {
        EXPECT_FALSE(undone.record("ConnSettings", c.id));
        for (const auto& [tag, attributeId] : c.points)
            EXPECT_FALSE(undone.record("Connection", attributeId)) << tag;
    }
}

TEST(ConnectionExample3d, RoutesGoBackAndJumpAndTheRingLineIsLoopedThroughABox)
{
    TempFolder folder;
    const fs::path out = folder / "connected3d.dxf";
    const CadhostResult result =
        runExample(folder, examplePath("connect3d.dxf"), out, {}, "connect3d.scr");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const ConnDrawing after(out);
    ASSERT_TRUE(after.db);

    // The radiator hangs with its points 200 above the floor pipes (flow at y 300, return at
    // y 150). Back 100 and jump 300 in a 3D drawing: each route goes 100 back from the pipe
    // (+Y, the radiator turned 0), up to 300 above the pipe, across above the pipe and down
    // onto it. The jump symbol stands at the top of the back corner, turned by the route angle
    // less a quarter turn (back of 1 or more), scaled by the line symbol size 50.
    const Component* radiator = after.at(1000, 800);
    ASSERT_TRUE(radiator);
    const std::pair<const char*, double> points[] = {{"VL", 300}, {"RL", 150}};
    for (const auto& [tag, pipeY] : points) {
        SCOPED_TRACE(tag);
        const double x = std::string(tag) == "VL" ? 1000 : 2000;
        ASSERT_TRUE(radiator->points.count(tag));
        const std::optional<DrawnRoute> route =
            routeOf(after, "Connection", radiator->points.at(tag));
        ASSERT_TRUE(route);
        expectLines(*route, {{{x, 800, 200}, {x, 900, 200}},
                             {{x, 900, 200}, {x, 900, 300}},
                             {{x, 900, 300}, {x, pipeY, 300}},
                             {{x, pipeY, 300}, {x, pipeY, 0}}});
        ASSERT_EQ(route->blocks.size(), 1u);
        const DrawnBlock& jump = route->blocks.front();
        EXPECT_EQ(jump.name, "Sprung");
        EXPECT_TRUE(connNear(jump.position, {x, 900, 300}));
        EXPECT_TRUE(sameAngle(jump.rotation, -std::numbers::pi / 2.0)) << jump.rotation;
        EXPECT_EQ(jump.scale, (host::geom::Scale3d{50, 50, 1}));
    }

    // The washbasin beside the ring line (y 500, x 5000 to 8000; a medium without dimension)
    // was picked, then the ring line: its cold-water point 50 left of the basin is looped
    // through a new box at the point, turned along the ring line (0 degrees). The box's inlet
    // (at the point) and its outlet (20 along) are each led straight to the ring line, and the
    // ring line is cut between the two.
    const Component* basin = after.at(6000, 800);
    ASSERT_TRUE(basin && basin->points.count("KWA"));
    const std::optional<DrawnRoute> loop = routeOf(after, "Connection", basin->points.at("KWA"));
    ASSERT_TRUE(loop);
    expectLines(*loop, {{{5950, 800, 0}, {5950, 500, 0}}, {{5970, 800, 0}, {5970, 500, 0}}});
    ASSERT_EQ(loop->blocks.size(), 1u);
    EXPECT_EQ(loop->blocks.front().name, "Dose");
    EXPECT_TRUE(connNear(loop->blocks.front().position, {5950, 800, 0}));
    EXPECT_TRUE(sameAngle(loop->blocks.front().rotation, 0.0));
    ASSERT_EQ(loop->restorePoints.size(), 2u);
    EXPECT_TRUE(connNear(loop->restorePoints[0], {5950, 500, 0}));
    EXPECT_TRUE(connNear(loop->restorePoints[1], {5970, 500, 0}));
    const std::string ring = layerOf(loop->pipe);
    EXPECT_EQ(ring.substr(ring.rfind('_') + 1), "TWR");
    std::vector<std::pair<Point3d, Point3d>> pieces;
    for (const auto& line : linesOnLayer(after, ring))
        if (std::abs(line.first.y - 500) < 1e-6 && std::abs(line.second.y - 500) < 1e-6)
            pieces.push_back(line);
    ASSERT_EQ(pieces.size(), 2u);
    std::sort(pieces.begin(), pieces.end(),
              [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
    EXPECT_TRUE(connNear(pieces[0].first, {5000, 500, 0}) &&
                connNear(pieces[0].second, {5950, 500, 0}));
    EXPECT_TRUE(connNear(pieces[1].first, {5970, 500, 0}) &&
                connNear(pieces[1].second, {8000, 500, 0}));

    EXPECT_EQ(independentCheck(out), "");
}

} // namespace

namespace {

TEST(ConnectionPage, OnTheDesktopWritingItsSettingsAndPastingItsCommands)
{
    TempFolder folder;
    const CadhostResult result = runCadhost(folder,
                                            "#desktop list\n"
                                            "#desktop DlgAnbindenStarr | Knoten=1\n"
                                            "(tvxgetvar \"ANBINDEN_KNOTENSETZEN\")\n"
                                            "#desktop press bnAnbindenDruck\n"
                                            "\n"
                                            "#desktop press bnLeitungFlex\n",
                                            {});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    for (const char* line : {"  expandable DlgAnbindenStarr \"Starr anbinden <\"\n",
                             "  button DlgAnbindenFlex \"Flexibel anbinden <\"\n",
                             "  button bnLeitungFlex \"Flexible Leitung zeichnen <\"\n",
                             "  button bnAnbindenDruck \"Starr anbinden 45° <\"\n",
                             "  button bnAnbindenSchlauch \"Anbinden mit Schlauch <\"\n",
                             "  button bnAnbindenEinrohr \"Einrohranbindung <\"\n",
                             "(tvxgetvar \"ANBINDEN_KNOTENSETZEN\")\n1\n",
                             "Command: ANBINDEN_DRUCKROHR\n", "Command: LEITUNG_FLEXIBEL\n"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(result.hasLine(line)) << result.transcript;
    }
}

} // namespace
