// The proxy-free export: framework 3D objects exploded into plain entities in place.
#include "platform/frame3dui/ProxyFreeExport.h"

#include "platform/frame3d/tvxDbObjects.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"

#include <vector>

int convObjToPureAutoCADActiveDrawing()
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return 0;
    std::vector<host::db::ObjectId> ids;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        if (!space.ok())
            return 0;
        ids = space->entityIds();
    }
    int converted = 0;
    int kept = 0;
    for (host::db::ObjectId id : ids) {
        host::db::ObjectPtr<host::db::Entity> object(id, host::db::OpenMode::ForWrite);
        if (!object.ok() || object->isErased() || !frame3d::isTvxDbBaseObject(*object))
            continue;
        tvx::Result<host::db::EntityList> parts = object->explode();
        if (!parts || parts->empty()) {
            ++kept;
            continue;
        }
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId(),
                                                              host::db::OpenMode::ForWrite);
        if (!space.ok())
            break;
        for (auto& part : *parts)
            (void)space->appendEntity(std::move(part));
        (void)object->erase();
        ++converted;
    }
    if (kept)
        host::editor::acutPrintf("\n%d Tarvex3D-Objekte konnten nicht umgewandelt werden.", kept);
    return converted;
}
