// The record of one drawn rigid connection and its stored form.
#include "plantools/connect/engine/tConnection.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Database.h"

#include <cstdint>

namespace {

// A handle text of the working drawing; null when it names nothing there.
host::db::ObjectId idOfHandleText(const std::string& text)
{
    host::db::Database* db = host::db::workingDatabase();
    std::optional<host::db::Handle> handle = host::db::Handle::fromString(text);
    if (!db || !handle)
        return {};
    host::db::ObjectId id = db->getObjectId(*handle);
    // A text that parses but names no entity in this drawing ends up as the same null id as an
    // unreadable text, so callers have one case to test.
    return id.isValid() ? id : host::db::ObjectId();
}

} // namespace

namespace RigidConn {

tConnection::tConnection()
{
    m_version = 1;
    m_entities.reserve(8);
}

// Reads in the order toResbuf writes: the count, one handle text per entity, the pipe's handle
// text, then the gap points.
int tConnection::fromResbuf(RESBUFCLASS& list)
{
    if (list.IsEmpty() || list.AtEnd())
        return 0;
    // A record with a stored version above zero starts with the 1070 that toResbuf writes; one
    // without starts with 5003.
    const int wanted = m_storedVersion > 0 ? 1070 : 5003;
    if (list.CurrentCode() != wanted)
        return 0;
    // A count below zero comes only from a damaged record; it holds no entities then.
    const int count = static_cast<std::int16_t>(list.GetInt() & 0xFFFF);
    // Every slot starts null and keeps its place, so an entity that can't be resolved leaves a
    // null id in the list. A stored 65535 becomes -1 as a 16-bit value and gives an empty list.
    m_entities.assign(count > 0 ? count : 0, host::db::ObjectId());
    for (auto& entity : m_entities) {
        if (list.NextIf(1000))
            entity = idOfHandleText(list.GetString());
    }
    m_pipe = {};
    if (list.NextIf(1000))
        m_pipe = idOfHandleText(list.GetString());
    if (list.NextIf(10)) {
        m_restorePointA = list.GetPoint();
        m_restorePointB = host::geom::Point3d();
        if (list.NextIf(10))
            m_restorePointB = list.GetPoint();
    }
    return 1;
}

int tConnection::toResbuf(RESBUFCLASS& list)
{
    list.Add(1070, static_cast<int>(static_cast<std::int16_t>(m_entities.size())));
    for (const auto& entity : m_entities)
        list.Add(1000, entity.handle().toString());
    // Written even when there is no pipe, because the reader takes the text after the last entity
    // as the pipe. Three entities give one 1070 and four 1000 entries.
    list.Add(1000, m_pipe.handle().toString());
    const host::geom::Point3d origin;
    // Both points at the origin mean no gap; if either differs, both are written as a pair.
    if (m_restorePointA != origin || m_restorePointB != origin) {
        list.Add(10, m_restorePointA);
        list.Add(10, m_restorePointB);
    }
    return 1;
}

int tConnection::load(TARVEXVARS& settings, host::db::ObjectId attributeId)
{
    return settings.get("Connection", *this, 4, attributeId);
}

int tConnection::store(TARVEXVARS& settings, host::db::ObjectId attributeId)
{
    return settings.set("Connection", *this, 4, attributeId);
}

// Entities and gap points stay at their defaults, so a fresh target has nothing drawn and no gap
// to close.
tConnection targetOf(const ConnTypes::tPipeData& pipe)
{
    tConnection target;
    target.m_medium = pipe.medium;
    target.m_pipe = pipe.pipeId;
    target.m_layer = pipe.layerId;
    target.m_targetPoint = pipe.point;
    target.m_mediumDimension = pipe.mediumDimension;
    return target;
}

} // namespace RigidConn
