// The extents of a block definition's content.
#include "plantools/app/BlockExtents.h"

#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"

bool getBlockContentExtents(const host::db::ObjectId& block, host::geom::Extents3d& extents)
{
    extents = host::geom::Extents3d();
    host::db::ObjectPtr<host::db::BlockTableRecord> definition(block);
    if (!definition)
        return false;
    for (const host::db::ObjectId& id : definition->entityIds()) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            continue;
        if (auto box = entity->getGeomExtents()) {
            extents.addExt(*box);
            continue;
        }
        const auto* def = dynamic_cast<const host::db::AttributeDefinition*>(entity.get());
        if (!def || def->tag().compare(0, 4, "TVX_") == 0)
            continue;
        // Without a text the tag stands in for it, as many characters wide as the width factor.
        const host::geom::Point3d at = def->position();
        extents.addPoint(at);
        extents.addPoint(
            at + host::geom::Vector3d(def->widthFactor() * static_cast<double>(def->tag().size()),
                                      def->height(), 0));
    }
    return !extents.isEmpty();
}
