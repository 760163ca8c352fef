// CLinetypeMarker: an entity shown in another linetype for a while, then given its own back.
#pragma once

#include "platform/host/db/ObjectId.h"

#include <string>

class CLinetypeMarker {
public:
    // Keeps the entity and its current linetype (null when it cannot be opened).
    void remember(host::db::ObjectId entityId);
    // Gives the remembered entity the linetype of that name.
    void setLinetype(const std::string& linetypeName);
    // Gives the remembered entity its kept linetype back and forgets both.
    void restore();

    host::db::ObjectId m_entityId;
    host::db::ObjectId m_linetypeId;
};
