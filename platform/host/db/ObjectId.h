// The in-memory id of a database object: stable for the database's life, null by default.
#pragma once

#include "platform/host/db/Handle.h"

#include <compare>
#include <cstddef>
#include <functional>

namespace host::db {

class Database;
class DbObject;

namespace detail {

// One per handle in a database; the id points here, so an id stays valid while its object is
// replaced (undo) and can be made before the object exists (forward references in a file).
struct IdSlot {
    Database* database = nullptr;
    DbObject* object = nullptr;
    Handle handle;
};

} // namespace detail

class ObjectId {
public:
    constexpr ObjectId() = default;
    explicit ObjectId(detail::IdSlot* slot) : m_slot(slot) {}

    bool isNull() const { return m_slot == nullptr; }
    // Not null and its object exists.
    bool isValid() const { return m_slot != nullptr && m_slot->object != nullptr; }
    bool isErased() const;
    Handle handle() const { return m_slot ? m_slot->handle : Handle(); }
    Database* database() const { return m_slot ? m_slot->database : nullptr; }
    // The object without opening it; for the database's own bookkeeping and fast readers.
    DbObject* object() const { return m_slot ? m_slot->object : nullptr; }

    auto operator<=>(const ObjectId&) const = default;
    bool operator==(const ObjectId&) const = default;
    std::size_t hash() const { return std::hash<const void*>()(m_slot); }

    static const ObjectId kNull;

private:
    detail::IdSlot* m_slot = nullptr;
};

inline constexpr ObjectId ObjectId::kNull{};

} // namespace host::db

template <> struct std::hash<host::db::ObjectId> {
    std::size_t operator()(const host::db::ObjectId& id) const noexcept { return id.hash(); }
};
