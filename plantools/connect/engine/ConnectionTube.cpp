// The connection tube: a sampled cubic curve from the first line's far end round the corner.
#include "plantools/connect/engine/ConnectionTube.h"

#include "plantools/app/BendGeometry.h"
#include "plantools/connect/engine/PipeRuns.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/geom/Matrix3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

constexpr double kTagHeight = 10.0;

// Lines and fittings ("FIT_*") standing at the point, and circles centred on it.
void collectAt(const Point3d& point, std::vector<ObjectId>& erase)
{
    auto add = [&erase](ObjectId id) {
        if (std::find(erase.begin(), erase.end(), id) == erase.end())
            erase.push_back(id);
    };
    for (const ObjectId id : CollectObjectsAtPoint(point, 1, 0.0)) {
        if (ObjectPtr<host::db::Line>(id))
            add(id);
        else if (ObjectPtr<host::db::BlockReference> reference(id);
                 reference && reference->blockName().rfind("FIT_", 0) == 0)
            add(id);
    }
    host::db::Database* database = host::db::workingDatabase();
    ObjectPtr<host::db::BlockTableRecord> model(database ? database->modelSpaceId() : ObjectId());
    if (!model)
        return;
    for (const ObjectId id : model->entityIds())
        if (ObjectPtr<host::db::Circle> circle(id); circle && circle->center().isEqualTo(point))
            add(id);
}

std::unique_ptr<host::db::AttributeDefinition> tubeEnd(const Point3d& at, const char* tag)
{
    auto definition = std::make_unique<host::db::AttributeDefinition>(at, "", tag, "", kTagHeight);
    definition->setInvisible(true);
    definition->setNormal(Vector3d::kZAxis);
    return definition;
}

} // namespace

ObjectId defineConnectionTubeBlock(host::db::Database& database, const std::string& name,
                                   const std::vector<Point3d>& curve, const Point3d& start,
                                   const Point3d& end)
{
    ObjectPtr<host::db::SymbolTable> blocks(database.blockTableId(), OpenMode::ForWrite);
    if (!blocks)
        return {};
    auto added = blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
    blocks.close();
    if (!added)
        return {};
    ObjectPtr<host::db::BlockTableRecord> block(*added, OpenMode::ForWrite);
    if (!block)
        return {};
    auto polyline = std::make_unique<host::db::Polyline3d>();
    (void)polyline->setLayer("0");
    auto polylineId = block->appendEntity(std::move(polyline));
    for (const char* tag : {"P1", "P2"}) {
        auto definition = tubeEnd(tag[1] == '1' ? start : end, tag);
        (void)definition->setLayer("0");
        (void)block->appendEntity(std::move(definition));
    }
    block.close();
    if (polylineId) {
        ObjectPtr<host::db::Polyline3d> open(*polylineId, OpenMode::ForWrite);
        for (const Point3d& point : curve)
            if (open)
                (void)open->appendVertex(
                    std::make_unique<host::db::Vertex>(point, host::db::kVertex3dPolyline));
    }
    return *added;
}

std::string connectionTubeBlockName(double firstLeg, double secondLeg)
{
    char name[64];
    // Legs are lengths of drawn lines, as long as a file makes them: bounded to an int's range
    // (no number: 0) before they are cut to whole units. A leg reckoned a hair short of a whole
    // length (as it is on lines turned in the drawing) is cut to that length, not one below.
    const auto whole = [](double v) {
        if (std::isnan(v))
            return 0;
        const double bounded = std::clamp(v, -2147483647.0, 2147483647.0);
        return static_cast<int>(bounded + (bounded < 0 ? -1e-6 : 1e-6));
    };
    std::snprintf(name, sizeof name, "S_TUBE_%i_%i", whole(firstLeg), whole(secondLeg));
    return name;
}

ObjectId insertConnectionTube(const tPipeRun& run)
{
    if (run.ids.size() < 2)
        return {};
    std::vector<Point3d> corner;
    std::vector<Point3d> nearEnds;
    if (!cornerPointsOfTwoLines(run.ids[0], run.ids[1], corner, nearEnds) || corner.size() != 3)
        return {};
    const Point3d a = corner[0];
    const Point3d b = corner[1];
    const Point3d c = corner[2];

    std::vector<ObjectId> erase{run.ids[0]};
    for (const Point3d& near : nearEnds)
        collectAt(near, erase);
    std::erase(erase, run.ids[1]);

    const double o = b.distanceTo(a);
    // A second leg as long as the first takes the whole bend, though it be reckoned a hair
    // shorter (as on lines turned in the drawing).
    const Point3d tubeEndPoint =
        c.distanceTo(b) >= o * (1.0 - 1e-9) ? b + (c - b).normal() * o : b + (c - b) * 0.5;
    const double t = tubeEndPoint.distanceTo(b);
    const Vector3d xAxis = (a - b).normal();
    const Vector3d zAxis = xAxis.crossProduct(tubeEndPoint - b).normal();
    if (o <= 0.0 || t <= 0.0 || zAxis.length() <= 0.0)
        return {};
    bool secondStartsAtCorner = true;
    {
        ObjectPtr<host::db::Line> second(run.ids[1]);
        if (!second)
            return {};
        secondStartsAtCorner = second->start().distanceTo(b) <= second->end().distanceTo(b);
    }

    // The plane through A spanned by A - B and C' - B, and its map into the XY plane.
    const Matrix3d toWorld = Matrix3d::alignCoordSys(a, xAxis, zAxis.crossProduct(xAxis), zAxis);
    const std::optional<Matrix3d> inverse = toWorld.inverse();
    if (!inverse)
        return {};
    const Matrix3d toPlane = *inverse;

    host::db::Database* database = host::db::workingDatabase();
    if (!database)
        return {};
    const std::string name = connectionTubeBlockName(o, t);
    if (database->findBlock(name).isNull()) {
        std::vector<Point3d> curve;
        sampleHermiteCurve({a, tubeEndPoint},
                           {(b - a).normal() * t, (tubeEndPoint - b).normal() * o}, curve);
        for (Point3d& point : curve)
            point.transformBy(toPlane);
        if (defineConnectionTubeBlock(*database, name, curve, a.transformedBy(toPlane),
                                      tubeEndPoint.transformedBy(toPlane))
                .isNull())
            return {};
    }

    const CString layer = FrameworkHelpers::GetLayerNameFor("", "SYMBOLE", "$OHNE$", true);
    auto reference =
        std::make_unique<host::db::BlockReference>(Point3d::kOrigin, database->findBlock(name));
    if (!layer.IsEmpty())
        (void)reference->setLayer(std::string_view(layer.GetString()));
    (void)reference->transformBy(toWorld);
    auto added = database->appendToModelSpace(std::move(reference));
    if (!added)
        return {};
    // The second line gives up its corner only now that the tube stands in for it: a tube that
    // could not be placed leaves the connection as it was, without a gap.
    {
        ObjectPtr<host::db::Line> second(run.ids[1], OpenMode::ForWrite);
        if (!second) {
            ObjectPtr<host::db::Entity> tube(*added, OpenMode::ForWrite);
            if (tube)
                (void)tube->erase();
            return {};
        }
        if (secondStartsAtCorner)
            second->setStartPoint(tubeEndPoint);
        else
            second->setEndPoint(tubeEndPoint);
    }
    AttributeEinfuegen(*added);
    for (const ObjectId id : erase) {
        ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite);
        if (entity)
            (void)entity->erase();
    }
    return *added;
}
