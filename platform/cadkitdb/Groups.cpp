// Named groups in the "ACAD_GROUP" dictionary, over the host's group objects.
#include "platform/cadkitdb/Groups.h"

#include "platform/cadkitdb/internal/WorkingDatabase.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Group.h"
#include "platform/host/db/ObjectPtr.h"

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

// Keeps named groups as entries of a database's group dictionary and links them to their entities
// by id. Creation resolves the database, tests the name through GroupExists, stores an empty group
// and only then reopens it by its new id to append members. The way back from an entity to its
// group goes through the entity's persistent reactors, not through a walk over the dictionary.
ObjectId CreateGroup(const std::vector<ObjectId>& ids, const CString& name,
                     host::db::Database* database)
{
    host::db::Database* db = cadkitdb::databaseOrWorking(database);
    // Passing the resolved `db` makes the name test look in the same dictionary that is written
    // below.
    if (!db || name.IsEmpty() || GroupExists(name, db))
        return {};
    ObjectPtr<host::db::Dictionary> groups(db->groupDictionaryId(), OpenMode::ForWrite);
    if (!groups)
        return {};
    auto added = groups->setAt(name.str(), std::make_unique<host::db::Group>("", true));
    if (!added)
        return {};
    groups.close();
    ObjectPtr<host::db::Group> group(*added, OpenMode::ForWrite);
    if (!group)
        return {};
    for (ObjectId id : ids) {
        ObjectPtr<host::db::Entity> e(id);
        if (e && !e->isErased())
            (void)group->append(id);
    }
    return *added;
}

bool AppendToGroup(ObjectId groupId, ObjectId entity)
{
    ObjectPtr<host::db::Group> group(groupId, OpenMode::ForWrite);
    ObjectPtr<host::db::Entity> e(entity);
    if (!group || !e)
        return false;
    // The entity was opened only to prove that the id names one; it is closed before the group
    // works on it.
    e.close();
    return group->append(entity).ok();
}

bool GetGroupObjects(ObjectId groupId, const CString& className, std::vector<ObjectId>& ids)
{
    ObjectPtr<host::db::Group> group(groupId);
    if (!group)
        return false;
    const std::string wanted = className.str();
    // Other names must equal the entity's own class name exactly, case included.
    const bool any = wanted.empty() || wanted == "AcDbEntity";
    for (ObjectId id : group->allEntityIds()) {
        ObjectPtr<host::db::Entity> e(id);
        if (e && (any || wanted == e->className()))
            ids.push_back(id);
    }
    return true;
}

ObjectId GetFirstGroupOfEntity(ObjectId entity)
{
    ObjectPtr<host::db::Entity> e(entity);
    if (!e)
        return {};
    const std::vector<ObjectId> reactors = e->persistentReactors();
    e.close();
    // Reactors can be objects of other kinds, which the typed open passes over; `has` then
    // confirms the membership from the group's side.
    for (ObjectId id : reactors) {
        ObjectPtr<host::db::Group> group(id);
        if (group && !group->isErased() && group->has(entity))
            return id;
    }
    return {};
}

bool GroupExists(const CString& name, host::db::Database* database)
{
    host::db::Database* db = cadkitdb::databaseOrWorking(database);
    if (!db)
        return false;
    ObjectPtr<host::db::Dictionary> groups(db->groupDictionaryId());
    if (!groups)
        return false;
    const ObjectId id = groups->getAt(name.str());
    // An erased entry counts as absent, so CreateGroup may take its name again.
    return !id.isNull() && !id.isErased();
}
