// The common part of the architecture objects kept in the drawing. Each object is kept as a plain
// entity any DXF reader shows (an outline, a line) carrying extended data of its own application
// with what the plain entity does not say. An object here is a copy of the kept data: `open`
// reads an entity, `write` puts the data back, `append` makes a new entity in model space.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/db/TypedValue.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <cstdint>
#include <memory>
#include <string>

namespace host::db {
class Database;
class Entity;
} // namespace host::db

class AecDbEntity {
public:
    virtual ~AecDbEntity() = default;

    // Reads the object kept in entity `id`; false (and this object unchanged) when the entity
    // keeps no object of this class or cannot be opened.
    bool open(host::db::ObjectId id);
    // Puts the data back into the entity read or appended last; false without one, or when the
    // data are not sound (the entity is then left as it was).
    bool write() const;
    // Appends a new entity for the object to model space of `db` (the working drawing when none
    // is given) on `layer` (empty: the current layer); its id, null when the data are not sound
    // or the drawing refuses them.
    host::db::ObjectId append(host::db::Database* db = nullptr, const CString& layer = CString());

    host::db::ObjectId id() const { return m_id; }
    // The drawing of the entity read or appended last; null before.
    host::db::Database* database() const;
    // The layer of the entity read last; empty for a new object (then the current layer).
    const CString& layer() const { return m_layer; }
    void setLayer(const CString& layer) { m_layer = layer; }

protected:
    // The application name of the extended data, and the kind text that opens them.
    virtual const char* appName() const = 0;
    virtual const char* kindText() const = 0;
    virtual std::unique_ptr<host::db::Entity> makeEntity() const = 0;
    // Fills the plain entity's geometry; false when the data cannot make one.
    virtual bool putGeometry(host::db::Entity& entity) const = 0;
    // The groups after the kind text.
    virtual void writeFields(host::db::ResultBuffer& out) const = 0;
    // Reads the entity's geometry and the groups after the kind text (`in` starts there); false
    // when they are not sound.
    virtual bool readFields(const host::db::Entity& entity, const host::db::ResultBuffer& in,
                            host::db::Database* db) = 0;
    // Reads a plain entity of the class's kind that carries none of the class's data (made by
    // another program or tool); false when such an entity is no object of this class.
    virtual bool readBare(const host::db::Entity& /*entity*/) { return false; }

    host::db::ObjectId m_id;
    CString m_layer;

private:
    bool putInto(host::db::Entity& entity) const;
};

namespace archlink::kept {

// Walks kept groups in order; a group of another code than asked for, or a number that is not
// finite, makes the walk unsound and every later answer a default.
class Cursor {
public:
    explicit Cursor(const host::db::ResultBuffer& in, std::size_t pos = 0) : m_in(in), m_pos(pos) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos >= m_in.size(); }
    double real(int code = 1040);
    std::int64_t integer(int code = 1070);
    // An integer that must lie within [lo, hi].
    std::int64_t integer(int code, std::int64_t lo, std::int64_t hi);
    host::geom::Point3d point(int code = 1010);
    std::string text(int code = 1000);
    host::db::ObjectId id(host::db::Database* db, int code = 1005);
    // An id kept by `putOptionalId`.
    host::db::ObjectId optionalId(host::db::Database* db);

private:
    const host::db::TypedValue* take(int code);
    const host::db::ResultBuffer& m_in;
    std::size_t m_pos;
    bool m_ok = true;
};

// The handle group of an id (null handle for a null id).
host::db::TypedValue handleOf(int code, host::db::ObjectId id);
// An id that may be null, in extended data: whether there is one, then its handle (a file may
// not point to handle 0).
void putOptionalId(host::db::ResultBuffer& out, host::db::ObjectId id);

// The dictionary `key` of the dictionary `parent`; made when missing and `create` is set. Null
// when there is none or the parent refuses it.
host::db::ObjectId subDictionary(host::db::ObjectId parent, const char* key, bool create);
// The dictionary `name` of the drawing's named objects; made when missing and `create` is set.
// Null when there is none or the drawing refuses it.
host::db::ObjectId namedDictionary(host::db::Database* db, const char* name, bool create);
// Puts `data` into the record `key` of the dictionary `dictionaryId` (made when missing); its
// id, null when refused.
host::db::ObjectId putRecord(host::db::ObjectId dictionaryId, const std::string& key,
                             const host::db::ResultBuffer& data);

} // namespace archlink::kept
