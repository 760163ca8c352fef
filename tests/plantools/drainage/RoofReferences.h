// The block references of a test drawing's model space and the design list a roof, gutter or
// drain carries under "TARVEX_DRE".
#pragma once

#include "plantools/drainage/RoofDrainXData.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"

#include <vector>

inline std::vector<host::db::ObjectId> modelSpaceReferences(host::db::Database& database)
{
    std::vector<host::db::ObjectId> out;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(database.modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref)
            out.push_back(id);
    return out;
}

inline RESBUFCLASS designListOf(host::db::ObjectId reference)
{
    host::db::ObjectPtr<host::db::BlockReference> ref(reference);
    RESBUFCLASS list;
    list.FromResultBuffer(ref->xData(DG::kDreApp));
    return list;
}
