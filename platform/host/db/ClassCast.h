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

// As cast<T>: null for null and for an object of another class.
template <typename T> T* memoCast(DbObject* object)
{
    static_assert(std::is_base_of_v<DbObject, T>);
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

template <typename T> const T* memoCast(const DbObject* object)
{
    return memoCast<T>(const_cast<DbObject*>(object));
}

} // namespace host::db
