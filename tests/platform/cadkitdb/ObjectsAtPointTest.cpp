// Entities found at a point: tolerance, class, coordinate system and selection filters.
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Matrix3d.h"

#include <gtest/gtest.h>

namespace db = host::db;
using db::ObjectId;
using host::geom::Point3d;

namespace {

// The base class is constructed first, so the drawing exists when the constructor body inserts
// into it. The circle has centre (5,5) and radius 5 and touches the line at (5,0), giving one
// point with two hits; the point entity lies apart from both.
struct Drawing : TestDrawing {
    ObjectId line, circle, point;
    Drawing()
    {
        line = ObjektEinfuegen(new db::Line({0, 0, 0}, {10, 0, 0}));
        circle = ObjektEinfuegen(
            new db::Circle({5, 5, 0}, host::geom::Vector3d::kZAxis, 5.0)); // touches (5,0)
        point = ObjektEinfuegen(new db::PointEnt({20, 0, 0}));
    }
};

} // namespace

// Distance is measured in space, so z counts: a point 0.5 above the line is missed with a
// tolerance of 0.1. Tolerance 0 still finds an entity the point lies on exactly, and hits keep the
// order of the list.
TEST(ObjectsAtPoint, FindsWhatLiesWithinTheTolerance)
{
    Drawing d;
    std::vector<ObjectId> all = {d.line, d.circle, d.point};
    struct Row {
        const char* what;
        Point3d at;
        double tol;
        std::vector<ObjectId> found;
    };
    const Row rows[] = {
        {"on the line only", {2, 0, 0}, 0.0, {d.line}},
        {"where line and circle touch", {5, 0, 0}, 0.0, {d.line, d.circle}},
        {"just off the line", {2, 0.001, 0}, 0.0, {}},
        {"off the line within the tolerance", {2, 0.001, 0}, 0.01, {d.line}},
        {"above the line in z", {2, 0, 0.5}, 0.1, {}},
        {"at the point entity", {20, 0, 0}, 0.0, {d.point}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(FilterObjectsAtPoint(all, row.at, row.tol), row.found);
    }
    EXPECT_EQ(FilterSingleObjectAtPoint(all, {5, 0, 0}, "AcDbCircle"), d.circle);
    // Line and circle are both curves through (5,0); with nothing else to choose between them, the
    // first in the list is returned.
    EXPECT_EQ(FilterSingleObjectAtPoint(all, {5, 0, 0}, "AcDbCurve"), d.line);
    EXPECT_TRUE(FilterSingleObjectAtPoint(all, {2, 0, 0}, "AcDbCircle").isNull());
}

// The second argument selects the coordinate system: 0 takes the point in the current UCS, 1 in
// world coordinates.
TEST(ObjectsAtPoint, ModelSpaceSearchInUserOrWorldCoordinates)
{
    Drawing d;
    auto& ed = host::editor::editor();
    ed.setUcs(host::geom::Matrix3d::translation({0, -5, 0})); // UCS origin at world (0,-5)
    EXPECT_EQ(FindSingleObjectAtPoint({2, 5, 0}, 0, "AcDbLine"), d.line); // UCS (2,5) = world (2,0)
    // The same numbers read as world coordinates lie 5 above the line, so nothing is found.
    EXPECT_TRUE(FindSingleObjectAtPoint({2, 5, 0}, 1, "AcDbLine").isNull());
    EXPECT_EQ(FindSingleObjectAtPoint({2, 0, 0}, 1, "", 0), d.line);

    // Code -4 carries the grouping operators and code 0 the entity type, and "<OR" needs its
    // closing "OR>". The circle also passes through (5,0) but is neither type, so the filter drops
    // it; without the filter there are two hits.
    RESBUFCLASS filter;
    filter.Add(-4, "<OR");
    filter.Add(0, "LINE");
    filter.Add(0, "LWPOLYLINE");
    filter.Add(-4, "OR>");
    EXPECT_EQ(CollectObjectsAtPoint({5, 0, 0}, 1, 0, &filter), std::vector<ObjectId>{d.line});
    EXPECT_EQ(CollectObjectsAtPoint({5, 0, 0}, 1, 0).size(), 2u);
    // The editor is shared by the whole program, so the UCS is put back before other tests use it.
    ed.setUcs(host::geom::Matrix3d::kIdentity);
}

TEST(ObjectsAtPoint, APickPrefersTheLineOverTheFillAndSkipsHiddenLayers)
{
    TestDrawing d;
    {
        // Both layers are made first, as the entities below are assigned to them by name.
        db::ObjectPtr<db::SymbolTable> layers(d.database.layerTableId(), db::OpenMode::ForWrite);
        for (const char* name : {"ACHSE", "FUELLUNG"})
            ASSERT_TRUE(layers->add(std::make_unique<db::LayerTableRecord>(name)).ok());
    }
    // A pipe's fill made before the axis through it, as a straight is drawn.
    auto hatch = std::make_unique<db::Hatch>();
    // The loop is a 10 by 10 rectangle around the axis, with one bulge per vertex; a bulge of 0
    // gives a straight edge.
    db::HatchLoop loop;
    loop.type = db::kHatchLoopPolyline | db::kHatchLoopExternal;
    loop.vertices = {{0, -5}, {10, -5}, {10, 5}, {0, 5}};
    loop.bulges = {0.0, 0.0, 0.0, 0.0};
    ASSERT_TRUE(hatch->appendLoop(loop).ok());
    ASSERT_TRUE(hatch->setLayer("FUELLUNG").ok());
    // Inserted before the axis, so taking the first hit would return the fill. The pick has to
    // rank the line above it.
    const ObjectId fill = ObjektEinfuegen(hatch.release());
    auto* line = new db::Line({0, 0, 0}, {10, 0, 0});
    ASSERT_TRUE(line->setLayer("ACHSE").ok());
    const ObjectId axis = ObjektEinfuegen(line);

    EXPECT_EQ(FindSingleObjectAtPoint({4, 0, 0}, 1, ""), axis);
    // The fill also comes first in this list, and the line is still preferred.
    EXPECT_EQ(FilterSingleObjectAtPoint({fill, axis}, {4, 0, 0}, "AcDbEntity"), axis);
    // Off the axis only the fill is there.
    EXPECT_EQ(FindSingleObjectAtPoint({4, 2, 0}, 1, ""), fill);

    // The layer is opened inside the lambda and closed on return, so the new flags are in force
    // for the next search.
    auto setLayer = [&](const char* name, bool off, bool frozen) {
        db::ObjectPtr<db::LayerTableRecord> layer(d.database.findLayer(name),
                                                  db::OpenMode::ForWrite);
        layer->setIsOff(off);
        layer->setIsFrozen(frozen);
    };
    // Frozen and off are tried one after the other: with the axis frozen the same point yields the
    // fill, and with the fill's layer off as well nothing is left to pick.
    setLayer("ACHSE", false, true);
    EXPECT_EQ(FindSingleObjectAtPoint({4, 0, 0}, 1, ""), fill);
    setLayer("FUELLUNG", true, false);
    EXPECT_TRUE(FindSingleObjectAtPoint({4, 0, 0}, 1, "").isNull());
    // A list handed over is searched as it is.
    EXPECT_EQ(FilterSingleObjectAtPoint({fill, axis}, {4, 0, 0}, ""), axis);
}
