// Block definitions: entities in order, marks and flags.
#include "platform/host/db/BlockTableRecord.h"

#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/SymbolTable.h"

#include <algorithm>
#include <iterator>
#include <typeinfo>

namespace host::db {

bool BlockTableRecord::isAnonymous() const
{
    return !name().empty() && name()[0] == '*' && !isLayout();
}

bool BlockTableRecord::isLayout() const
{
    std::string key = upperKey(name());
    return key.rfind("*MODEL_SPACE", 0) == 0 || key.rfind("*PAPER_SPACE", 0) == 0;
}

bool BlockTableRecord::hasAttributeDefinitions() const
{
    // Model space holds entities by the hundred thousand: the common kinds are told by their
    // exact type, which costs less than a cast.
    for (ObjectId id : m_entities) {
        const DbObject* object = id.object();
        if (!object)
            continue;
        const std::type_info& type = typeid(*object);
        if (type == typeid(Line) || type == typeid(Circle) || type == typeid(LwPolyline) ||
            type == typeid(BlockReference))
            continue;
        if (cast<AttributeDefinition>(object) && !id.isErased())
            return true;
    }
    return false;
}

void BlockTableRecord::setMarkHandles(Handle begin, Handle end)
{
    assertWriteEnabled();
    m_beginHandle = begin;
    m_endHandle = end;
    if (Database* db = database()) {
        db->noteHandle(begin);
        db->noteHandle(end);
    }
}

void BlockTableRecord::onAppended()
{
    Database* db = database();
    if (m_beginHandle.isNull())
        m_beginHandle = db->allocateHandle();
    if (m_endHandle.isNull())
        m_endHandle = db->allocateHandle();
}

tvx::Result<ObjectId> BlockTableRecord::appendEntity(std::unique_ptr<Entity> entity, Handle handle)
{
    Database* db = database();
    if (!db)
        return dbError(ErrorStatus::NotInDatabase, "block is not in a database");
    if (!entity)
        return dbError(ErrorStatus::InvalidInput, "no entity");
    // No copy of the list for undo: the journal notes the entity as added, and taking that back
    // takes it out of the list again. A copy per undo group would make a long command that adds
    // entities step by step (a route, point after point) grow with the square of its entities.
    assertWriteEnabledWithoutSnapshot();
    tvx::Result<ObjectId> id = db->addObject(std::move(entity), objectId(), handle);
    if (id)
        m_entities.push_back(*id);
    return id;
}

bool BlockTableRecord::forgetEntity(ObjectId id)
{
    // Undo goes backwards, so the entity is nearly always the last one.
    const auto found = std::find(m_entities.rbegin(), m_entities.rend(), id);
    if (found == m_entities.rend())
        return false;
    m_entities.erase(std::next(found).base());
    return true;
}

std::vector<ObjectId> BlockTableRecord::entityIds() const
{
    std::vector<ObjectId> out;
    out.reserve(m_entities.size());
    for (ObjectId id : m_entities)
        if (!id.isErased())
            out.push_back(id);
    return out;
}

} // namespace host::db
