// Opens a database object for the life of a scope and closes it on every exit path.
#pragma once

#include "platform/Result.h"
#include "platform/host/db/ErrorStatus.h"
#include "platform/host/db/ObjectId.h"

#include <utility>

namespace host::db {

enum class OpenMode { ForRead, ForWrite, ForNotify };

// Non-template core, defined with the database.
tvx::Result<DbObject*> openDbObject(ObjectId id, OpenMode mode, bool openErased);
void closeDbObject(DbObject* object, OpenMode mode);

// The checked down-cast, defined with the object.
template <typename T> T* cast(DbObject* object);

// Like a pointer to T while open. Opening fails for a null id, an id without object, an erased
// object (unless openErased) and an object of another class; status() says which.
// Closing an object opened for write tells its reactors when it was changed.
template <typename T> class ObjectPtr {
public:
    ObjectPtr() = default;
    explicit ObjectPtr(ObjectId id, OpenMode mode = OpenMode::ForRead, bool openErased = false)
    {
        openQuietly(id, mode, openErased);
    }
    ~ObjectPtr() { close(); }
    ObjectPtr(const ObjectPtr&) = delete;
    ObjectPtr& operator=(const ObjectPtr&) = delete;
    ObjectPtr(ObjectPtr&& other) noexcept { *this = std::move(other); }
    ObjectPtr& operator=(ObjectPtr&& other) noexcept
    {
        if (this != &other) {
            close();
            m_object = std::exchange(other.m_object, nullptr);
            m_mode = other.m_mode;
            m_status = std::move(other.m_status);
            m_pending = other.m_pending;
        }
        return *this;
    }

    tvx::Status open(ObjectId id, OpenMode mode = OpenMode::ForRead, bool openErased = false)
    {
        openQuietly(id, mode, openErased);
        return status();
    }
    void close()
    {
        if (m_object)
            closeDbObject(m_object, m_mode);
        m_object = nullptr;
    }

    bool ok() const { return m_object != nullptr; }
    explicit operator bool() const { return ok(); }
    const tvx::Status& status() const
    {
        // Most opens are asked only whether they worked (a test of an object's class among
        // them): the messages are made when someone reads them.
        if (m_pending == Pending::NotOpened)
            m_status = dbError(ErrorStatus::NullObjectId, "not opened");
        else if (m_pending == Pending::OtherClass)
            m_status = dbError(ErrorStatus::WrongObjectType, "object is of another class");
        m_pending = Pending::None;
        return m_status;
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    OpenMode mode() const { return m_mode; }

private:
    enum class Pending : unsigned char { None, NotOpened, OtherClass };

    void openQuietly(ObjectId id, OpenMode mode, bool openErased)
    {
        close();
        tvx::Result<DbObject*> opened = openDbObject(id, mode, openErased);
        if (!opened.ok()) {
            m_status = opened.error();
            m_pending = Pending::None;
            return;
        }
        T* typed = cast<T>(*opened);
        if (!typed) {
            closeDbObject(*opened, mode);
            m_pending = Pending::OtherClass;
            return;
        }
        m_object = typed;
        m_mode = mode;
        m_status = tvx::success();
        m_pending = Pending::None;
    }

    T* m_object = nullptr;
    OpenMode m_mode = OpenMode::ForRead;
    // The status of the last open; a pending message replaces it when it is read.
    mutable tvx::Status m_status = tvx::success();
    mutable Pending m_pending = Pending::NotOpened;
};

} // namespace host::db
