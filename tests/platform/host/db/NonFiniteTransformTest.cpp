// Transformations whose result would hold a number that is no finite number are refused with the
// entity (and what it owns) unchanged; huge results that are still finite are kept, their
// normals and mirrorings right.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Spline.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/geom/Plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace host::db;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// What a save would write of the entity: equal before and after a refused transform.
std::string saved(const Entity& entity)
{
    Database db;
    auto* model = cast<BlockTableRecord>(db.modelSpaceId().object());
    std::unique_ptr<DbObject> copy = entity.clone();
    (void)model->appendEntity(std::unique_ptr<Entity>(static_cast<Entity*>(copy.release())));
    const std::string text = host::dxf::writeDxfString(db);
    const size_t from = text.find("ENTITIES");
    return text.substr(from, text.find("ENDSEC", from) - from);
}

int code(const tvx::Status& status)
{
    return status.ok() ? 0 : status.error().code;
}

} // namespace

TEST(NonFiniteTransform, HugeButFiniteResultsAreKeptAndOverflowIsRefusedUnchanged)
{
    const Matrix3d huge = Matrix3d::scaling(1e300);
    Line line({0, 0, 0}, {1, 1, 0});
    Circle circle({0, 0, 0}, Vector3d::kZAxis, 1);
    Arc arc({0, 0, 0}, Vector3d::kZAxis, 1, 0, 1);
    Ellipse ellipse({0, 0, 0}, Vector3d::kZAxis, {2, 0, 0}, 0.5);
    Text text({0, 0, 0}, "A", 1.0);
    MText mtext;
    mtext.setContents("B");
    LwPolyline polyline;
    polyline.appendVertex({{0, 0}, 0.5});
    polyline.appendVertex({{1, 0}, 0.0});
    PointEnt point({1, 1, 0});
    Solid solid({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    Spline spline;
    ASSERT_TRUE(spline.setNurbsData(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}));
    Entity* const entities[] = {&line,  &circle,   &arc,   &ellipse, &text,
                                &mtext, &polyline, &point, &solid,   &spline};
    for (Entity* e : entities) {
        SCOPED_TRACE(e->dxfName());
        // 1e300 times a size of about 1 is a double; the normal stays the Z axis exactly.
        ASSERT_TRUE(e->transformBy(huge).ok());
        EXPECT_EQ(host::dxf::nonFiniteGroup(*e), std::nullopt);
        if (const auto* curve = dynamic_cast<const Ellipse*>(e)) {
            EXPECT_EQ(curve->normal(), Vector3d::kZAxis);
            EXPECT_EQ(curve->majorAxis(), Vector3d(2e300, 0, 0));
        }
        // 1e600 is none: refused, the entity as it was.
        const std::string before = saved(*e);
        EXPECT_EQ(code(e->transformBy(huge)), static_cast<int>(ErrorStatus::NotFinite));
        EXPECT_EQ(saved(*e), before);
        // A matrix that is no finite number is refused as well.
        Matrix3d broken;
        broken(0, 3) = std::numeric_limits<double>::quiet_NaN();
        EXPECT_EQ(code(e->transformBy(broken)), static_cast<int>(ErrorStatus::NotFinite));
        EXPECT_EQ(saved(*e), before);
    }
    EXPECT_EQ(circle.radius(), 1e300);
    EXPECT_EQ(circle.normal(), Vector3d::kZAxis);
}

// A mirror scaled near a double's limit (its determinant is none) is still a mirror: the arc
// runs the other way round.
TEST(NonFiniteTransform, AMirrorNearTheLimitStillTurnsTheArc)
{
    for (double scale : {1.0, 1e300}) {
        SCOPED_TRACE(scale);
        Arc arc({0, 0, 0}, Vector3d::kZAxis, 1, 0, M_PI / 2);
        const Matrix3d mirror =
            Matrix3d::scaling(scale) * Matrix3d::mirroring(host::geom::Plane({0, 0, 0}, {1, 0, 0}));
        ASSERT_TRUE(arc.transformBy(mirror).ok());
        EXPECT_EQ(arc.normal(), Vector3d::kZAxis);
        EXPECT_NEAR(arc.startAngle(), M_PI / 2, 1e-12);
        EXPECT_NEAR(arc.endAngle(), M_PI, 1e-12);
        EXPECT_NEAR(arc.radius() / scale, 1.0, 1e-12);
    }
}

// A reference and its attribute move together or not at all, and so do a polyline's vertices.
TEST(NonFiniteTransform, WhatAnEntityOwnsMovesWithItOrNotAtAll)
{
    Database db;
    auto* model = cast<BlockTableRecord>(db.modelSpaceId().object());
    const ObjectId block = *cast<SymbolTable>(db.blockTableId().object())
                                ->add(std::make_unique<BlockTableRecord>("B"));
    (void)cast<BlockTableRecord>(block.object())
        ->appendEntity(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    const ObjectId reference =
        *model->appendEntity(std::make_unique<BlockReference>(Point3d(5, 5, 0), block));
    const ObjectId attribute =
        *cast<BlockReference>(reference.object())
             ->appendAttribute(std::make_unique<Attribute>(Point3d(5, 6, 0), "1", "NR", 2.5));
    auto* ref = cast<BlockReference>(reference.object());
    auto* attrib = cast<Attribute>(attribute.object());

    ASSERT_TRUE(ref->transformBy(Matrix3d::scaling(1e300)).ok());
    EXPECT_EQ(ref->position(), Point3d(5e300, 5e300, 0));
    EXPECT_EQ(attrib->position(), Point3d(5e300, 6e300, 0));
    EXPECT_EQ(attrib->height(), 2.5e300);
    EXPECT_EQ(attrib->normal(), Vector3d::kZAxis);
    EXPECT_EQ(host::dxf::nonFiniteGroup(*ref), std::nullopt);

    // A reference whose attribute stands far out: moved by 1e308 the attribute would lie beyond
    // the range, the reference not. Neither moves.
    const ObjectId far =
        *model->appendEntity(std::make_unique<BlockReference>(Point3d(0, 0, 0), block));
    const ObjectId farAttribute =
        *cast<BlockReference>(far.object())
             ->appendAttribute(std::make_unique<Attribute>(Point3d(0, 1e308, 0), "2", "NR", 2.5));
    const tvx::Status moved =
        cast<BlockReference>(far.object())->transformBy(Matrix3d::translation({0, 1e308, 0}));
    EXPECT_EQ(code(moved), static_cast<int>(ErrorStatus::NotFinite));
    EXPECT_EQ(cast<BlockReference>(far.object())->position(), Point3d(0, 0, 0));
    EXPECT_EQ(cast<Attribute>(farAttribute.object())->position(), Point3d(0, 1e308, 0));

    const ObjectId polylineId = *model->appendEntity(std::make_unique<Polyline3d>());
    auto* owner = cast<Polyline3d>(polylineId.object());
    const ObjectId low = *owner->appendVertex(std::make_unique<Vertex>(Point3d(0, 0, 0)));
    const ObjectId high = *owner->appendVertex(std::make_unique<Vertex>(Point3d(0, 1e308, 0)));
    EXPECT_EQ(code(owner->transformBy(Matrix3d::translation({0, 1e308, 0}))),
              static_cast<int>(ErrorStatus::NotFinite));
    EXPECT_EQ(cast<Vertex>(low.object())->position(), Point3d(0, 0, 0));
    EXPECT_EQ(cast<Vertex>(high.object())->position(), Point3d(0, 1e308, 0));
}
