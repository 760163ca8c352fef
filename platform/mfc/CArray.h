// CArray and its pointer and string kinds: MFC's growable arrays over std::vector.
#pragma once

#include "platform/mfc/CException.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

#include <algorithm>
#include <vector>

// Indices are ints as in MFC. An index, size or count out of range throws the shared
// CInvalidArgException (catch CException*, call Delete()), as MFC's arrays do.
template <typename TYPE, typename ARG_TYPE = const TYPE&> class CArray : public CObject {
public:
    CArray() = default;

    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_data.empty(); }

    // New elements are value-initialised (zero for numbers and pointers). A growBy of -1
    // keeps the current one; it sets how many elements room is made for at a time.
    void SetSize(int newSize, int growBy = -1)
    {
        if (newSize < 0)
            AfxThrowInvalidArgException();
        if (growBy >= 0)
            m_growBy = growBy;
        m_data.resize(static_cast<std::size_t>(newSize));
    }
    int GetGrowBy() const { return m_growBy; }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    const TYPE& GetAt(int index) const { return m_data[checked(index)]; }
    void SetAt(int index, ARG_TYPE element) { m_data[checked(index)] = element; }
    TYPE& ElementAt(int index) { return m_data[checked(index)]; }
    const TYPE& ElementAt(int index) const { return m_data[checked(index)]; }
    TYPE& operator[](int index) { return ElementAt(index); }
    const TYPE& operator[](int index) const { return GetAt(index); }
    TYPE* GetData() { return m_data.data(); }
    const TYPE* GetData() const { return m_data.data(); }

    // Sets the element, growing the array first when the index lies beyond its end.
    void SetAtGrow(int index, ARG_TYPE element)
    {
        if (index < 0)
            AfxThrowInvalidArgException();
        TYPE copy(element); // growing may move the element the argument refers to
        if (index >= GetSize())
            grow(index + 1);
        m_data[static_cast<std::size_t>(index)] = std::move(copy);
    }
    int Add(ARG_TYPE element)
    {
        TYPE copy(element); // the argument may be an element of this array
        reserveForOneMore();
        m_data.push_back(std::move(copy));
        return GetUpperBound();
    }
    // Returns the index of the first appended element.
    int Append(const CArray& other)
    {
        const int first = GetSize();
        if (&other == this) {
            std::vector<TYPE> copy(m_data);
            m_data.insert(m_data.end(), copy.begin(), copy.end());
        } else {
            m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
        }
        return first;
    }
    void Copy(const CArray& other)
    {
        if (&other != this)
            m_data = other.m_data;
    }

    // Inserting beyond the end first grows the array to the index, as MFC does.
    void InsertAt(int index, ARG_TYPE element, int count = 1)
    {
        if (index < 0 || count < 0)
            AfxThrowInvalidArgException();
        if (count == 0)
            return;
        TYPE copy(element);
        if (index > GetSize())
            grow(index);
        m_data.insert(m_data.begin() + index, static_cast<std::size_t>(count), copy);
    }
    void InsertAt(int startIndex, const CArray* other)
    {
        if (!other || startIndex < 0)
            AfxThrowInvalidArgException();
        if (other->IsEmpty())
            return;
        std::vector<TYPE> copy(other->m_data);
        if (startIndex > GetSize())
            grow(startIndex);
        m_data.insert(m_data.begin() + startIndex, copy.begin(), copy.end());
    }
    void RemoveAt(int index, int count = 1)
    {
        if (index < 0 || count < 0 || index > GetSize() - count)
            AfxThrowInvalidArgException();
        m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
    }

    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

private:
    std::size_t checked(int index) const
    {
        if (index < 0 || index >= GetSize())
            AfxThrowInvalidArgException();
        return static_cast<std::size_t>(index);
    }
    void reserveForOneMore()
    {
        if (m_growBy > 0 && m_data.size() == m_data.capacity())
            m_data.reserve(m_data.size() + static_cast<std::size_t>(m_growBy));
    }
    void grow(int newSize)
    {
        if (m_growBy > 0 && static_cast<std::size_t>(newSize) > m_data.capacity())
            m_data.reserve(static_cast<std::size_t>(newSize + m_growBy));
        m_data.resize(static_cast<std::size_t>(newSize));
    }

    std::vector<TYPE> m_data;
    int m_growBy = 0;
};

using CPtrArray = CArray<void*, void*>;
using CDWordArray = CArray<DWORD, DWORD>;
using CUIntArray = CArray<UINT, UINT>;

class CStringArray : public CArray<CString, const CString&> {};

// A typed view of a pointer array: the elements are stored as void* and handed out as TYPE.
template <typename BASE_CLASS, typename TYPE> class CTypedPtrArray : public BASE_CLASS {
public:
    TYPE GetAt(int index) const { return static_cast<TYPE>(BASE_CLASS::GetAt(index)); }
    TYPE& ElementAt(int index) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(index)); }
    void SetAt(int index, TYPE element) { BASE_CLASS::SetAt(index, element); }
    void SetAtGrow(int index, TYPE element) { BASE_CLASS::SetAtGrow(index, element); }
    int Add(TYPE element) { return BASE_CLASS::Add(element); }
    int Append(const CTypedPtrArray& other) { return BASE_CLASS::Append(other); }
    void Copy(const CTypedPtrArray& other) { BASE_CLASS::Copy(other); }
    void InsertAt(int index, TYPE element, int count = 1)
    {
        BASE_CLASS::InsertAt(index, element, count);
    }
    TYPE& operator[](int index) { return ElementAt(index); }
    TYPE operator[](int index) const { return GetAt(index); }
};
