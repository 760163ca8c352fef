// The outline hatch of a block: the outline cloned to model space, hatched, and the clone erased.
#include "plantools/drafting/BlockHatch.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitarx/AcDbDrawContext.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/Groups.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline2d.h"
#include "platform/host/db/SortentsTable.h"

#include <cfloat>
#include <climits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using host::db::Entity;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

bool isClosedOutline(const Entity& entity)
{
    if (const auto* lw = dynamic_cast<const host::db::LwPolyline*>(&entity))
        return lw->isClosed();
    if (const auto* poly = dynamic_cast<const host::db::Polyline2d*>(&entity))
        return poly->isClosed();
    return false;
}

// The block transform without distortion: X as the block puts it, Y in its direction with the
// length of X, Z square to both with that length, so that arcs keep their shape.
Matrix3d undistorted(const Matrix3d& m)
{
    const Point3d origin = Point3d::kOrigin.transformedBy(m);
    const Vector3d x = Vector3d::kXAxis.transformedBy(m);
    const Vector3d y = Vector3d::kYAxis.transformedBy(m).normal() * x.length();
    const Vector3d z = x.crossProduct(y).normal() * x.length();
    return Matrix3d::alignCoordSys(origin, x, y, z);
}

// A name no group of the drawing has yet.
CString freeGroupName(host::db::Database* db)
{
    for (int k = 1;; ++k) {
        CString name;
        name.Format("*A%d", k);
        if (!GroupExists(name, db))
            return name;
    }
}

} // namespace

bool hatchBlockOutline(ObjectId blockReferenceId)
{
    TARVEXVARS* settings = plantools::app::settingsStore();
    if (!settings || settings->getInt("KANAL2D_FUELLEN", 2, 1) == 0)
        return false;
    host::db::Database* db = host::db::workingDatabase();
    ObjectPtr<host::db::BlockReference> reference(blockReferenceId);
    if (!db || !reference)
        return false;
    ObjectPtr<host::db::BlockTableRecord> definition(reference->blockTableRecord());
    // Looked over for this reference from the command's share of the bound.
    if (!definition || !host::db::takeBlockLook(reference->blockTableRecord()))
        return false;
    std::unique_ptr<Entity> outline;
    for (ObjectId id : definition->entityIds()) {
        ObjectPtr<Entity> entity(id);
        if (entity && isClosedOutline(*entity)) {
            outline.reset(static_cast<Entity*>(entity->clone().release()));
            break;
        }
    }
    definition.close();
    if (!outline)
        return false;

    TvxUcs ucs;
    SetUCSOrigin(reference->position());
    const Matrix3d placement = reference->blockTransform();
    reference.close();
    if (!outline->transformBy(placement).ok() && !outline->transformBy(undistorted(placement)).ok())
        return false;
    // The fill context chains lines and arcs: the placed outline goes in as its pieces.
    auto pieces = outline->explode();
    if (!pieces || pieces->empty())
        return false;
    std::vector<ObjectId> boundary;
    for (auto& piece : *pieces)
        if (auto id = db->appendToModelSpace(std::move(piece)))
            boundary.push_back(*id);
    CString medium;
    if (auto active = tvxMedienManager::instance().getActSelection(db))
        medium = active->dictKey;
    AcDbDrawContext context;
    context.SetFillPattern(settings->getString("SCHRAFFUR_NAME", 2, "SOLID"),
                           settings->getDouble("SCHRAFFUR_FAKTOR", 2, 1.0),
                           // shown in degrees on the settings page; the hatch takes radians
                           settings->getDouble("SCHRAFFUR_WINKEL", 2, 0.0) * std::numbers::pi /
                               180.0);
    context.SelectFillColor(256);
    context.SetLayer(FrameworkHelpers::GetLayerNameFor(CString(), "SCHRAFF", medium, true, db));
    for (ObjectId id : boundary)
        context.AddHatchElementId(id);
    ObjectId hatch;
    const int filled = context.FillRegion(hatch, 1, 1, 0);
    for (ObjectId id : boundary)
        if (ObjectPtr<Entity> piece(id, OpenMode::ForWrite); piece)
            (void)piece->erase();
    if (!filled)
        return false;
    (void)CreateGroup({blockReferenceId, hatch}, freeGroupName(db), db);
    // The fill is made after the symbol; behind it, the symbol's outline stays visible.
    if (configureSortents())
        if (ObjectPtr<host::db::SortentsTable> order(get_sortents_table_of(hatch),
                                                     OpenMode::ForWrite);
            order)
            (void)order->moveBelow({hatch}, blockReferenceId);
    return true;
}
