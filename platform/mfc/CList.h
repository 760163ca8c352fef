// CList and its pointer and string kinds: MFC's doubly linked lists walked by POSITION.
#pragma once

#include "platform/mfc/CException.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

#include <cstddef>

// An opaque place in a list or map; null marks the end of a walk.
struct MfcPosition;
using POSITION = MfcPosition*;

// Reaching an element that is not there (an empty list's head, a null POSITION) throws the
// shared CInvalidArgException, as MFC's lists do.
template <typename TYPE, typename ARG_TYPE = const TYPE&> class CList : public CObject {
    struct Node {
        Node* prev = nullptr;
        Node* next = nullptr;
        TYPE data;
    };

public:
    // The block size is how MFC allocates nodes; here every node is its own allocation.
    explicit CList(int blockSize = 10) { (void)blockSize; }
    CList(const CList& other) : CObject(other) { AddTail(&other); }
    CList& operator=(const CList& other)
    {
        if (&other != this) {
            RemoveAll();
            AddTail(&other);
        }
        return *this;
    }
    ~CList() override { RemoveAll(); }

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    TYPE& GetHead() { return nonEmpty(m_head)->data; }
    const TYPE& GetHead() const { return nonEmpty(m_head)->data; }
    TYPE& GetTail() { return nonEmpty(m_tail)->data; }
    const TYPE& GetTail() const { return nonEmpty(m_tail)->data; }

    TYPE RemoveHead()
    {
        Node* n = nonEmpty(m_head);
        TYPE value = std::move(n->data);
        unlink(n);
        return value;
    }
    TYPE RemoveTail()
    {
        Node* n = nonEmpty(m_tail);
        TYPE value = std::move(n->data);
        unlink(n);
        return value;
    }

    POSITION AddHead(ARG_TYPE element) { return toPos(insertBefore(m_head, element)); }
    POSITION AddTail(ARG_TYPE element) { return toPos(insertBefore(nullptr, element)); }
    void AddHead(const CList* other)
    {
        if (!other)
            return;
        const CList copy(*other);
        for (Node* n = copy.m_tail; n; n = n->prev)
            insertBefore(m_head, n->data);
    }
    void AddTail(const CList* other)
    {
        if (!other)
            return;
        const int count = other->m_count; // appending a list to itself copies it once
        Node* n = other->m_head;
        for (int i = 0; i < count; ++i, n = n->next)
            insertBefore(nullptr, n->data);
    }
    void RemoveAll()
    {
        while (m_head)
            unlink(m_head);
    }

    POSITION GetHeadPosition() const { return toPos(m_head); }
    POSITION GetTailPosition() const { return toPos(m_tail); }
    // The element at `pos`; `pos` moves on to the next one (null after the last).
    TYPE& GetNext(POSITION& pos)
    {
        Node* n = node(pos);
        pos = toPos(n->next);
        return n->data;
    }
    const TYPE& GetNext(POSITION& pos) const
    {
        Node* n = node(pos);
        pos = toPos(n->next);
        return n->data;
    }
    TYPE& GetPrev(POSITION& pos)
    {
        Node* n = node(pos);
        pos = toPos(n->prev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& pos) const
    {
        Node* n = node(pos);
        pos = toPos(n->prev);
        return n->data;
    }
    TYPE& GetAt(POSITION pos) { return node(pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return node(pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE element) { node(pos)->data = element; }
    void RemoveAt(POSITION pos) { unlink(node(pos)); }
    POSITION InsertBefore(POSITION pos, ARG_TYPE element)
    {
        return toPos(insertBefore(pos ? node(pos) : m_head, element));
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE element)
    {
        return toPos(insertBefore(pos ? node(pos)->next : nullptr, element));
    }

    // The first element equal to `value` after `startAfter` (from the head when null).
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const
    {
        for (Node* n = startAfter ? node(startAfter)->next : m_head; n; n = n->next)
            if (n->data == value)
                return toPos(n);
        return nullptr;
    }
    // The position of the element at a zero-based index; null when out of range.
    POSITION FindIndex(int index) const
    {
        if (index < 0 || index >= m_count)
            return nullptr;
        Node* n = m_head;
        while (index-- > 0)
            n = n->next;
        return toPos(n);
    }

private:
    static POSITION toPos(Node* n) { return reinterpret_cast<POSITION>(n); }
    static Node* node(POSITION pos)
    {
        if (!pos)
            AfxThrowInvalidArgException();
        return reinterpret_cast<Node*>(pos);
    }
    static Node* nonEmpty(Node* n)
    {
        if (!n)
            AfxThrowInvalidArgException();
        return n;
    }
    Node* insertBefore(Node* next, ARG_TYPE element)
    {
        Node* n = new Node{nullptr, next, TYPE(element)};
        n->prev = next ? next->prev : m_tail;
        (n->prev ? n->prev->next : m_head) = n;
        (next ? next->prev : m_tail) = n;
        ++m_count;
        return n;
    }
    void unlink(Node* n)
    {
        (n->prev ? n->prev->next : m_head) = n->next;
        (n->next ? n->next->prev : m_tail) = n->prev;
        delete n;
        --m_count;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
};

using CPtrList = CList<void*, void*>;

class CStringList : public CList<CString, const CString&> {
public:
    explicit CStringList(int blockSize = 10) : CList(blockSize) {}
};

// A typed view of a pointer list: the elements are stored as void* and handed out as TYPE.
template <typename BASE_CLASS, typename TYPE> class CTypedPtrList : public BASE_CLASS {
public:
    explicit CTypedPtrList(int blockSize = 10) : BASE_CLASS(blockSize) {}

    TYPE GetHead() const { return static_cast<TYPE>(BASE_CLASS::GetHead()); }
    TYPE GetTail() const { return static_cast<TYPE>(BASE_CLASS::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
    POSITION AddHead(TYPE element) { return BASE_CLASS::AddHead(element); }
    POSITION AddTail(TYPE element) { return BASE_CLASS::AddTail(element); }
    TYPE GetNext(POSITION& pos) const { return static_cast<TYPE>(BASE_CLASS::GetNext(pos)); }
    TYPE GetPrev(POSITION& pos) const { return static_cast<TYPE>(BASE_CLASS::GetPrev(pos)); }
    TYPE GetAt(POSITION pos) const { return static_cast<TYPE>(BASE_CLASS::GetAt(pos)); }
    void SetAt(POSITION pos, TYPE element) { BASE_CLASS::SetAt(pos, element); }
    POSITION InsertBefore(POSITION pos, TYPE element)
    {
        return BASE_CLASS::InsertBefore(pos, element);
    }
    POSITION InsertAfter(POSITION pos, TYPE element)
    {
        return BASE_CLASS::InsertAfter(pos, element);
    }
    POSITION Find(TYPE value, POSITION startAfter = nullptr) const
    {
        return BASE_CLASS::Find(value, startAfter);
    }
};
