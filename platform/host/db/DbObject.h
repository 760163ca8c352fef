// The base of every database object: identity, owner, erase state, extended data and reactors.
#pragma once

#include "platform/Result.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/db/RawGroup.h"
#include "platform/host/db/TypedValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace host::db {

class DbObject;

// Told about one object's changes; add and remove with DbObject::addReactor/removeReactor.
class ObjectReactor {
public:
    virtual ~ObjectReactor() = default;
    virtual void modified(const DbObject& /*object*/) {}
    virtual void erased(const DbObject& /*object*/, bool /*erasing*/) {}
};

class DbObject {
public:
    virtual ~DbObject();

    // Run-time class names: the host's class name ("AcDbLine") and the DXF type ("LINE").
    virtual const char* className() const = 0;
    virtual const char* dxfName() const = 0;

    // A copy of the data (xdata included) that belongs to no database and no owner.
    std::unique_ptr<DbObject> clone() const;

    ObjectId objectId() const { return ObjectId(m_slot); }
    Handle handle() const { return m_slot ? m_slot->handle : Handle(); }
    Database* database() const { return m_slot ? m_slot->database : nullptr; }
    bool isDatabaseResident() const { return m_slot != nullptr; }
    ObjectId ownerId() const { return m_owner; }
    void setOwnerId(ObjectId owner);

    bool isErased() const { return m_erased; }
    // Erasing an erased object (or un-erasing a live one) changes nothing and succeeds.
    tvx::Status erase(bool erasing = true);

    ObjectId extensionDictionary() const
    {
        return m_extras ? m_extras->extensionDictionary : ObjectId();
    }
    // Creates the extension dictionary when there is none; the object must be in a database.
    tvx::Result<ObjectId> createExtensionDictionary();
    // For readers that restore a stored link.
    void setExtensionDictionary(ObjectId id);

    // Extended data. Reading: the sections of the named applications ("" or "*" for all), each
    // starting with its 1001 group. Writing: each 1001 section in groups replaces that
    // application's section only; a 1001 group alone removes it. Every application must be
    // registered in the object's database (or the working database while the object is not in one).
    ResultBuffer xData(std::string_view application = {}) const;
    ResultBuffer xData(const std::vector<std::string>& applications) const;
    tvx::Status setXData(const ResultBuffer& groups);
    bool hasXData(std::string_view application) const;
    // All sections as stored, for writers.
    ResultBuffer allXData() const;
    bool hasAnyXData() const { return m_extras && !m_extras->xdata.empty(); }
    // Takes over all sections of another object unchecked (they were checked when stored);
    // for pieces made from an object (split, explode) and for readers restoring a file.
    void copyXDataFrom(const DbObject& other);
    void setAllXDataUnchecked(ResultBuffer groups);

    // Groups a file held for this object that the model does not interpret (an array's rows
    // and columns, a gradient fill), written back with it. Kept unchecked, as read.
    const RawGroups& keptGroups() const;
    void setKeptGroups(RawGroups groups);

    // Ids of objects told about this one in the file (groups, dictionaries).
    const std::vector<ObjectId>& persistentReactors() const;
    void addPersistentReactor(ObjectId id);
    void removePersistentReactor(ObjectId id);

    // Transient reactors; safe to remove (any of them) while they are being notified.
    void addReactor(ObjectReactor* reactor);
    void removeReactor(ObjectReactor* reactor);
    const std::vector<ObjectReactor*>& reactors() const;

    // Every setter calls this before changing anything: the undo journal keeps the state before
    // the change and the database is marked modified.
    void assertWriteEnabled();

    // A full copy of the data (owner and links included), for staging changes that are then
    // applied whole with restoreFrom or dropped.
    std::unique_ptr<DbObject> snapshot() const { return cloneData(); }
    // Takes over the data of a snapshot of this object (same class); recorded for undo.
    tvx::Status restoreFrom(const DbObject& snapshot);

    template <typename T> bool isKindOf() const { return dynamic_cast<const T*>(this) != nullptr; }

protected:
    DbObject() = default;
    // As assertWriteEnabled, but the journal keeps no copy: for a change that taking back the
    // journal's other entries undoes on its own.
    void assertWriteEnabledWithoutSnapshot();
    // Copies the data, never the identity (id, transient reactors).
    DbObject(const DbObject& other);
    DbObject& operator=(const DbObject& other);

    // Each class: a full copy of its data, and taking another's data back (undo).
    virtual std::unique_ptr<DbObject> cloneData() const = 0;
    virtual void restoreData(const DbObject& snapshot) = 0;
    // Whether the object may be erased (or un-erased) now; refusing leaves it as it is.
    virtual tvx::Status canErase(bool /*erasing*/) const { return tvx::success(); }
    // Called after this object was erased or un-erased, for owned sub-objects.
    virtual void onErase(bool /*erasing*/) {}
    // Called once this object was added to a database, to settle defaults that need one.
    virtual void onAppended() {}
    // Called on a fresh copy made by clone(): drop links to objects the copy does not own.
    virtual void onCloned() {}

private:
    friend class Database;

    // What most objects never have, kept apart so that a plain entity stays small.
    struct Extras {
        ObjectId extensionDictionary;
        std::vector<ObjectId> persistentReactors;
        std::vector<ObjectReactor*> reactors;
        std::vector<std::uint8_t> xdata; // encoded groups
        RawGroups kept;
    };

    void resetForCopy();
    Extras& extras();
    void copyDataOf(const DbObject& other);
    ResultBuffer decodedXData() const;
    void storeXData(const ResultBuffer& groups);

    detail::IdSlot* m_slot = nullptr;
    ObjectId m_owner;
    std::unique_ptr<Extras> m_extras;
    std::uint32_t m_undoSerial = 0;
    std::uint16_t m_writeOpens = 0;
    bool m_erased = false;
    bool m_modifiedSinceOpen = false;
};

namespace detail {

// The classes last found to be, and not to be, of one class T. A drawing's objects are of a few
// classes, met again and again, while a failing dynamic_cast walks the whole class tree. A class
// is told by its type_info and the name it points to, so that a library unloaded and another
// loaded in its place cannot pass for it.
struct CastMemo {
    struct Entry {
        const std::type_info* type = nullptr;
        const char* name = nullptr;
    };
    // Room for the classes one loop meets: a run over a drawing sees lines, arcs, circles,
    // block references, attributes, dictionaries and records.
    static constexpr unsigned kYes = 4;
    static constexpr unsigned kNo = 8;
    Entry yes[kYes];
    Entry no[kNo];
    unsigned nextYes = 0;
    unsigned nextNo = 0;

    template <unsigned N> static bool holds(const Entry (&entries)[N], const std::type_info& type)
    {
        const char* name = type.name();
        for (const Entry& entry : entries)
            if (entry.type == &type && entry.name == name)
                return true;
        return false;
    }
};

template <typename T> CastMemo& castMemo()
{
    thread_local CastMemo memo;
    return memo;
}

} // namespace detail

// A checked down-cast; null for null and for an object of another class. The hot loops over a
// drawing's objects cast again and again: the classes already met are answered from a memory.
template <typename T> T* cast(DbObject* object)
{
    if constexpr (!std::is_base_of_v<DbObject, T>) {
        // A cross-cast to an interface: no memory, the classes' layouts differ.
        return dynamic_cast<T*>(object);
    } else {
        if (!object)
            return nullptr;
        const std::type_info& type = typeid(*object);
        // The same class compared by address: names compared letter by letter cost as much as a
        // short cast.
        if (&type == &typeid(T))
            return static_cast<T*>(object);
        detail::CastMemo& memo = detail::castMemo<T>();
        if (detail::CastMemo::holds(memo.yes, type))
            return static_cast<T*>(object);
        if (detail::CastMemo::holds(memo.no, type))
            return nullptr;
        T* typed = dynamic_cast<T*>(object);
        detail::CastMemo::Entry& entry = typed ? memo.yes[memo.nextYes++ % detail::CastMemo::kYes]
                                               : memo.no[memo.nextNo++ % detail::CastMemo::kNo];
        entry.type = &type;
        entry.name = type.name();
        return typed;
    }
}

template <typename T> const T* cast(const DbObject* object)
{
    return cast<T>(const_cast<DbObject*>(object));
}

// The usual clone in a class T (deriving from DbObject).
template <typename T> std::unique_ptr<DbObject> cloneDataOf(const T& object)
{
    return std::unique_ptr<DbObject>(new T(object));
}

template <typename T> void restoreDataOf(T& object, const DbObject& snapshot)
{
    object = static_cast<const T&>(snapshot);
}

} // namespace host::db
