#include "bathsuite/construction/internal/LinkedEntities.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/LinkIndex.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Selection.h"
#include "platform/mfc/CString.h"

#include <optional>

namespace bathsuite::construction::frame {

std::vector<host::db::ObjectId> linkedEntities(const CString& handle,
                                               const host::db::ResultBuffer& filter)
{
    std::vector<host::db::ObjectId> out;
    host::db::Database* db = host::db::workingDatabase();
    auto selection = host::editor::SelectionFilter::fromGroups(filter);
    const std::optional<host::db::Handle> target = host::db::Handle::fromString(handle.GetString());
    if (!db || !selection || !target || target->isNull())
        return out;
    const host::db::ObjectId spaces[] = {db->modelSpaceId(), db->paperSpaceId()};
    for (host::db::ObjectId id : host::db::objectsLinkingTo(*db, *target)) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        if (!entity || (entity->ownerId() != spaces[0] && entity->ownerId() != spaces[1]))
            continue;
        if (selection->matches(*entity))
            out.push_back(id);
    }
    return out;
}

} // namespace bathsuite::construction::frame
