// CMap and CMapStringToString: MFC's hash maps, walked by POSITION.
#pragma once

#include "platform/mfc/CException.h"
#include "platform/mfc/CList.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <unordered_map>

// Keys are hashed with std::hash (CString has one). A walk visits the entries in the order
// they were added; callers of MFC's map must not rely on any order, and this one is stable.
template <typename KEY, typename ARG_KEY, typename VALUE, typename ARG_VALUE>
class CMap : public CObject {
    struct Node {
        Node* prev = nullptr;
        Node* next = nullptr;
        KEY key;
        VALUE value;
    };

public:
    explicit CMap(int blockSize = 10) { (void)blockSize; }
    CMap(const CMap& other) : CObject(other) { copyFrom(other); }
    CMap& operator=(const CMap& other)
    {
        if (&other != this) {
            RemoveAll();
            copyFrom(other);
        }
        return *this;
    }
    ~CMap() override { RemoveAll(); }

    int GetCount() const { return static_cast<int>(m_index.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_index.empty(); }
    void InitHashTable(UINT hashSize, BOOL = TRUE) { m_index.reserve(hashSize); }

    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        auto it = m_index.find(KEY(key));
        if (it == m_index.end())
            return FALSE;
        value = it->second->value;
        return TRUE;
    }
    // The value under `key`, added with a value-initialised value when missing.
    VALUE& operator[](ARG_KEY key) { return find(KEY(key))->value; }
    void SetAt(ARG_KEY key, ARG_VALUE value) { find(KEY(key))->value = value; }
    BOOL RemoveKey(ARG_KEY key)
    {
        auto it = m_index.find(KEY(key));
        if (it == m_index.end())
            return FALSE;
        Node* n = it->second;
        m_index.erase(it);
        unlink(n);
        return TRUE;
    }
    void RemoveAll()
    {
        m_index.clear();
        while (m_head)
            unlink(m_head);
    }

    POSITION GetStartPosition() const { return reinterpret_cast<POSITION>(m_head); }
    // The entry at `pos`; `pos` moves on to the next one (null after the last).
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        if (!pos)
            AfxThrowInvalidArgException();
        const Node* n = reinterpret_cast<const Node*>(pos);
        key = n->key;
        value = n->value;
        pos = reinterpret_cast<POSITION>(n->next);
    }

private:
    Node* find(const KEY& key)
    {
        auto it = m_index.find(key);
        if (it != m_index.end())
            return it->second;
        Node* n = new Node{m_tail, nullptr, key, VALUE()};
        (m_tail ? m_tail->next : m_head) = n;
        m_tail = n;
        m_index.emplace(key, n);
        return n;
    }
    void unlink(Node* n)
    {
        (n->prev ? n->prev->next : m_head) = n->next;
        (n->next ? n->next->prev : m_tail) = n->prev;
        delete n;
    }
    void copyFrom(const CMap& other)
    {
        for (const Node* n = other.m_head; n; n = n->next)
            find(n->key)->value = n->value;
    }

    std::unordered_map<KEY, Node*> m_index;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
};

class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
public:
    explicit CMapStringToString(int blockSize = 10) : CMap(blockSize) {}
};
