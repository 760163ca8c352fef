// A temporary linetype highlight of one entity.
#include "plantools/connect/fittings/CLinetypeMarker.h"

#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

// Swaps one entity's linetype for a time through two shared ids: remember must run before
// setLinetype, because a later call would keep the highlight's linetype as the entity's own.
void CLinetypeMarker::remember(host::db::ObjectId entityId)
{
    m_entityId = entityId;
    host::db::ObjectPtr<host::db::Entity> entity(entityId);
    m_linetypeId = entity ? entity->linetypeId() : host::db::ObjectId();
}

void CLinetypeMarker::setLinetype(const std::string& linetypeName)
{
    host::db::ObjectPtr<host::db::Entity> entity(m_entityId, host::db::OpenMode::ForWrite);
    if (entity)
        (void)entity->setLinetype(linetypeName);
}

void CLinetypeMarker::restore()
{
    // Null when remember could not open the entity; both ids are still cleared below.
    if (!m_linetypeId.isNull()) {
        host::db::ObjectPtr<host::db::Entity> entity(m_entityId, host::db::OpenMode::ForWrite);
        if (entity)
            entity->setLinetype(m_linetypeId);
    }
    m_entityId = {};
    m_linetypeId = {};
}
