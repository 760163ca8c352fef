// CMemPtr: owns one object with a virtual destructor and deletes it when it ends.
#pragma once

#include <type_traits>
#include <utility>

template <typename T> class CMemPtr {
    static_assert(std::has_virtual_destructor_v<T>,
                  "CMemPtr holds objects with a virtual destructor");

public:
    CMemPtr() = default;
    explicit CMemPtr(T* object) : m_ptr(object) {}
    ~CMemPtr() { reset(); }

    // One owner only: a copy would delete the object twice.
    CMemPtr(const CMemPtr&) = delete;
    CMemPtr& operator=(const CMemPtr&) = delete;
    CMemPtr(CMemPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    CMemPtr& operator=(CMemPtr&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_ptr, nullptr));
        return *this;
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator==(const CMemPtr& other) const { return m_ptr == other.m_ptr; }

    // Deletes the held object and takes `object` in its place.
    void reset(T* object = nullptr)
    {
        T* old = std::exchange(m_ptr, object);
        delete old;
    }
    // Gives the object up without deleting it.
    T* release() { return std::exchange(m_ptr, nullptr); }

private:
    T* m_ptr = nullptr;
};
