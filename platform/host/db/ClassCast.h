// A down-cast for the hot loops over a drawing's objects that remembers the classes it met.
#pragma once

#include "platform/host/db/DbObject.h"

#include <type_traits>
#include <typeinfo>

namespace host::db {
namespace detail {

// The classes last found to be, and not to be, of one class T. A drawing's objects are of a few
// classes, met again and again, while a failing dynamic_cast walks the whole class tree. A class
// is told by its type_info and the name it points to, so that a library unloaded and another
// loaded in its place cannot pass for it.
struct CastMemo {
    struct Entry {
        const std::type_info* type = nullptr;
        const char* name = nullptr;
        bool matches(const std::type_info& other) const
        {
            return type == &other && name == other.name();
        }
    };
    Entry yes[2];
    Entry no[2];
    unsigned char nextYes = 0;
    unsigned char nextNo = 0;
};

template <typename T> CastMemo& castMemo()
{
    thread_local CastMemo memo;
    return memo;
}

} // namespace detail

// As cast<T>: null for null and for an object of another class.
template <typename T> T* memoCast(DbObject* object)
{
    static_assert(std::is_base_of_v<DbObject, T>);
    if (!object)
        return nullptr;
    const std::type_info& type = typeid(*object);
    if (type == typeid(T))
        return static_cast<T*>(object);
    detail::CastMemo& memo = detail::castMemo<T>();
    if (memo.yes[0].matches(type) || memo.yes[1].matches(type))
        return static_cast<T*>(object);
    if (memo.no[0].matches(type) || memo.no[1].matches(type))
        return nullptr;
    T* typed = dynamic_cast<T*>(object);
    detail::CastMemo::Entry& entry =
        typed ? memo.yes[memo.nextYes++ & 1] : memo.no[memo.nextNo++ & 1];
    entry.type = &type;
    entry.name = type.name();
    return typed;
}

template <typename T> const T* memoCast(const DbObject* object)
{
    return memoCast<T>(const_cast<DbObject*>(object));
}

} // namespace host::db
