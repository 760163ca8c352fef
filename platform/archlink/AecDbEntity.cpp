// Opening, writing and appending the plain entities that keep architecture objects.
#include "platform/archlink/AecDbEntity.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/XRecord.h"

#include <cmath>
#include <typeinfo>

using host::db::Database;
using host::db::Entity;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::db::ResultBuffer;
using host::db::TypedValue;

namespace archlink::kept {

// The first mismatch is final: `m_ok` stays false, the position no longer moves and each later
// call gives null. Callers can therefore read all their fields and test `ok` once at the end. The
// pointer refers into the caller's buffer, which has to outlive it.
const TypedValue* Cursor::take(int code)
{
    if (!m_ok || m_pos >= m_in.size() || m_in[m_pos].code() != code) {
        m_ok = false;
        return nullptr;
    }
    return &m_in[m_pos++];
}

double Cursor::real(int code)
{
    const TypedValue* v = take(code);
    const double d = v ? v->asDouble() : 0.0;
    if (!std::isfinite(d)) {
        m_ok = false;
        return 0.0;
    }
    return d;
}

std::int64_t Cursor::integer(int code)
{
    const TypedValue* v = take(code);
    return v ? v->asInt() : 0;
}

std::int64_t Cursor::integer(int code, std::int64_t lo, std::int64_t hi)
{
    // A missing group arrives as 0 with the walk already unsound; a number out of range ends it
    // here, and the caller gets `lo`, a value that is at least within its range.
    const std::int64_t n = integer(code);
    if (n < lo || n > hi) {
        m_ok = false;
        return lo;
    }
    return n;
}

host::geom::Point3d Cursor::point(int code)
{
    const TypedValue* v = take(code);
    const host::geom::Point3d p = v ? v->asPoint() : host::geom::Point3d();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        m_ok = false;
        return {};
    }
    return p;
}

std::string Cursor::text(int code)
{
    const TypedValue* v = take(code);
    return v ? v->asString() : std::string();
}

ObjectId Cursor::id(Database* db, int code)
{
    const TypedValue* v = take(code);
    // The group is consumed even without a drawing, so the fields after it stay in step. A null
    // handle gives a null id but leaves the walk sound.
    if (!v || !db)
        return {};
    const host::db::Handle h = v->asHandle();
    return h.isNull() ? ObjectId() : db->getObjectId(h);
}

ObjectId Cursor::optionalId(Database* db)
{
    // A flag of 0 means no handle group follows, so none may be taken. A flag such as 2 comes back
    // as 0 too, but with the walk unsound.
    if (integer(1070, 0, 1) == 0)
        return {};
    return id(db);
}

void putOptionalId(ResultBuffer& out, ObjectId id)
{
    // A null id writes the single group 1070 = 0; any other writes 1070 = 1 and then its 1005
    // handle, the form `optionalId` reads.
    out.emplace_back(1070, id.isNull() ? 0 : 1);
    if (!id.isNull())
        out.emplace_back(1005, id.handle());
}

TypedValue handleOf(int code, ObjectId id)
{
    // One group is written in either case, so the number of groups does not depend on the id.
    return TypedValue(code, id.isNull() ? host::db::Handle() : id.handle());
}

ObjectId subDictionary(ObjectId parent, const char* key, bool create)
{
    // The parent is opened for writing whenever `create` is set, even if the key turns out to
    // exist.
    host::db::ObjectPtr<host::db::Dictionary> dict(parent,
                                                   create ? OpenMode::ForWrite : OpenMode::ForRead);
    if (!dict)
        return {};
    ObjectId found = dict->getAt(key);
    if (!found.isNull() || !create)
        return found;
    auto made = dict->setAt(key, std::make_unique<host::db::Dictionary>());
    return made ? *made : ObjectId();
}

ObjectId namedDictionary(Database* db, const char* name, bool create)
{
    return db ? subDictionary(db->namedObjectsDictionaryId(), name, create) : ObjectId();
}

ObjectId putRecord(ObjectId dictionaryId, const std::string& key, const ResultBuffer& data)
{
    host::db::ObjectPtr<host::db::Dictionary> dict(dictionaryId, OpenMode::ForWrite);
    if (!dict)
        return {};
    // A record already under the key is reused and gets the new data, so ids that point to it stay
    // valid.
    ObjectId id = dict->getAt(key);
    if (id.isNull()) {
        auto made = dict->setAt(key, std::make_unique<host::db::XRecord>());
        if (!made)
            return {};
        id = *made;
    }
    // The dictionary is finished with here and is closed before the record in it is opened for
    // writing.
    dict.close();
    host::db::ObjectPtr<host::db::XRecord> record(id, OpenMode::ForWrite);
    if (!record || !record->setData(data).ok())
        return {};
    return id;
}

} // namespace archlink::kept

bool AecDbEntity::putInto(Entity& entity) const
{
    // Geometry goes first because it can refuse unsound data; the extended data are then not
    // touched.
    if (!putGeometry(entity))
        return false;
    ResultBuffer data{TypedValue(1001, appName()), TypedValue(1000, kindText())};
    writeFields(data);
    return entity.setXData(data).ok();
}

bool AecDbEntity::open(ObjectId id)
{
    ObjectPtr<Entity> entity(id);
    if (!entity)
        return false;
    const Entity& kept = *entity;
    const std::unique_ptr<Entity> probe = makeEntity();
    if (!probe)
        return false;
    // `makeEntity` serves only to name the wanted class. Comparing the exact types also refuses an
    // entity of a class derived from it.
    const Entity& wanted = *probe;
    if (typeid(wanted) != typeid(kept))
        return false;
    const ResultBuffer data = kept.xData(appName());
    // Read into this object only when sound: a kept object that is not leaves it as it was.
    if (data.empty()) {
        if (!readBare(kept))
            return false;
    } else {
        // Group 0 is the application name and group 1 the kind text, as `putInto` writes them. For
        // a member the list is 1001, 1000, 1040, 1040, and `readFields` gets just the last two.
        if (data.size() < 2 || data[1].code() != 1000 || data[1].asString() != kindText())
            return false;
        const ResultBuffer fields(data.begin() + 2, data.end());
        if (!readFields(kept, fields, kept.database()))
            return false;
    }
    // Set only after the read has succeeded, so a failed `open` keeps the earlier id and layer.
    m_id = id;
    m_layer = CString(kept.layer().c_str());
    return true;
}

bool AecDbEntity::write() const
{
    ObjectPtr<Entity> entity(m_id, OpenMode::ForWrite);
    // An entity read bare may sit in a drawing that has not met the application yet.
    if (!entity || entity->database() == nullptr || !entity->database()->registerApp(appName()))
        return false;
    // An empty layer leaves the entity on the one it has. A refused layer ends the write before
    // geometry or extended data are changed.
    if (!m_layer.IsEmpty() && entity->layer() != m_layer.str() &&
        !entity->setLayer(m_layer.str()).ok())
        return false;
    return putInto(*entity);
}

Database* AecDbEntity::database() const
{
    ObjectPtr<Entity> entity(m_id);
    return entity ? entity->database() : nullptr;
}

ObjectId AecDbEntity::append(Database* db, const CString& layer)
{
    if (!db)
        db = host::db::workingDatabase();
    if (!db || !db->registerApp(appName()))
        return {};
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId(), OpenMode::ForWrite);
    if (!space)
        return {};
    std::unique_ptr<Entity> fresh = makeEntity();
    // Geometry is filled in before the entity joins model space, so unsound data add nothing to
    // the drawing.
    if (!fresh || !putGeometry(*fresh))
        return {};
    auto appended = space->appendEntity(std::move(fresh));
    // Model space is released before the new entity is opened by its own id.
    space.close();
    if (!appended)
        return {};
    // The extended data need the drawing that registered their application: filled in once
    // the entity is in it. A layer the drawing does not have is refused, and the object with it.
    const CString onLayer = layer.IsEmpty() ? m_layer : layer;
    // `putInto` sets the geometry a second time here, but this is the first point at which the
    // extended data are written.
    ObjectPtr<Entity> made(*appended, OpenMode::ForWrite);
    if (!made || !putInto(*made) || (!onLayer.IsEmpty() && !made->setLayer(onLayer.str()).ok())) {
        // The entity is already in model space, so a failure now has to erase it, or a plain line
        // without its data would remain.
        if (made)
            (void)made->erase();
        return {};
    }
    m_id = *appended;
    // Read back from the entity, so an object appended without a layer name then knows the one it
    // was given.
    m_layer = CString(made->layer().c_str());
    return m_id;
}
