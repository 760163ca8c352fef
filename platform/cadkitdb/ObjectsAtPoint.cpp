// Finding the entities that lie at a point.
#include "platform/cadkitdb/ObjectsAtPoint.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Curve.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/PlanIndex.h"
#include "platform/host/editor/Selection.h"
#include "platform/host/geom/Tol.h"

namespace db = host::db;
using db::ObjectId;
using host::geom::Point3d;

namespace {

double effective(double tolerance)
{
    return tolerance > 0.0 ? tolerance : host::geom::Tol::global().equalPoint();
}

bool liesAt(const db::Entity& entity, const Point3d& p, double tol)
{
    if (const auto* curve = dynamic_cast<const db::Curve*>(&entity))
        return curve->getClosestPointTo(p).distanceTo(p) <= tol;
    if (const auto* ref = dynamic_cast<const db::BlockReference*>(&entity))
        return ref->position().distanceTo(p) <= tol;
    if (const auto* text = dynamic_cast<const db::Text*>(&entity))
        return text->position().distanceTo(p) <= tol;
    if (const auto* point = dynamic_cast<const db::PointEnt*>(&entity))
        return point->position().distanceTo(p) <= tol;
    if (const auto* mtext = dynamic_cast<const db::MText*>(&entity))
        return mtext->location().distanceTo(p) <= tol;
    auto ext = entity.getGeomExtents();
    return ext && ext->contains(p, host::geom::Tol(tol, host::geom::Tol::global().equalVector()));
}

bool ofClass(const db::Entity& entity, const CString& className)
{
    if (className.IsEmpty() || className == "AcDbEntity")
        return true;
    if (className == "AcDbCurve")
        return dynamic_cast<const db::Curve*>(&entity) != nullptr;
    return className == entity.className();
}

Point3d toWorld(const Point3d& point, int coordSys)
{
    return coordSys == 0 ? host::editor::editor().ucsToWorld(point) : point;
}

// The entities of model space that may lie within the tolerance of the point, in the order
// model space holds them: the host's plan index spares a walk over the whole drawing.
std::vector<ObjectId> modelSpaceNear(const Point3d& point, double tolerance)
{
    db::Database* database = db::workingDatabase();
    if (!database)
        return {};
    const host::geom::Vector3d reach(tolerance, tolerance, 0.0);
    return host::editor::modelSpaceEntitiesMeeting(*database, point - reach, point + reach);
}

bool layerShown(const db::Entity& entity)
{
    db::ObjectPtr<db::LayerTableRecord> layer(entity.layerId());
    return !layer || (!layer->isOff() && !layer->isFrozen());
}

// The first curve of the list at the point, else the first other entity there. An entity whose
// extents merely hold the point (a fill over a pipe) must not hide the line drawn through it.
// Where storeys drawn over one another each have one there, the one a pick takes: the first of
// another storey does not stand for the storey worked on.
ObjectId singleAtPoint(const std::vector<ObjectId>& ids, const Point3d& point,
                       const CString& className, double tolerance, bool shownOnly)
{
    const double tol = effective(tolerance);
    std::vector<ObjectId> curves;
    std::vector<ObjectId> others;
    for (ObjectId id : ids) {
        db::ObjectPtr<db::Entity> entity(id);
        if (!entity || !ofClass(*entity, className) || (shownOnly && !layerShown(*entity)) ||
            !liesAt(*entity, point, tol))
            continue;
        (dynamic_cast<const db::Curve*>(entity.get()) ? curves : others).push_back(id);
    }
    return host::editor::chosenAt(curves.empty() ? others : curves, point);
}

} // namespace

std::vector<ObjectId> FilterObjectsAtPoint(const std::vector<ObjectId>& ids, const Point3d& point,
                                           double tolerance, int /*mode*/)
{
    std::vector<ObjectId> out;
    double tol = effective(tolerance);
    for (ObjectId id : ids) {
        db::ObjectPtr<db::Entity> entity(id);
        if (entity && liesAt(*entity, point, tol))
            out.push_back(id);
    }
    return out;
}

ObjectId FilterSingleObjectAtPoint(const std::vector<ObjectId>& ids, const Point3d& point,
                                   const CString& className, double tolerance)
{
    return singleAtPoint(ids, point, className, tolerance, false);
}

ObjectId FindSingleObjectAtPoint(const Point3d& point, int coordSys, const CString& className,
                                 double tolerance)
{
    const Point3d world = toWorld(point, coordSys);
    return singleAtPoint(modelSpaceNear(world, effective(tolerance)), world, className, tolerance,
                         true);
}

std::vector<ObjectId> CollectObjectsAtPoint(const Point3d& point, int coordSys, double tolerance,
                                            const RESBUFCLASS* filter)
{
    std::optional<host::editor::SelectionFilter> selection;
    if (filter && !filter->IsEmpty()) {
        auto parsed = host::editor::SelectionFilter::fromGroups(filter->ToResultBuffer());
        if (!parsed)
            return {};
        selection = std::move(*parsed);
    }
    std::vector<ObjectId> out;
    const Point3d world = toWorld(point, coordSys);
    for (ObjectId id :
         FilterObjectsAtPoint(modelSpaceNear(world, effective(tolerance)), world, tolerance)) {
        db::ObjectPtr<db::Entity> entity(id);
        if (entity && (!selection || selection->matches(*entity)))
            out.push_back(id);
    }
    return out;
}
