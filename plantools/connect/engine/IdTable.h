// IdTable: a small value per object id, in one open-addressed array.
#pragma once

#include "platform/host/db/ObjectId.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace plantools::connect {

// What a run looks up per object on every change the drawing reports (a line's slot, a
// component's medium mask) sits in one array probed from the id's place: a look-up costs
// about one cache line, where a node-based map costs a division and a walk over nodes spread
// through memory for every id it is asked about, found or not. Clearing and dropping it touch
// one block instead of a node per entry. Nothing walks it: it has no order to keep.
template <typename Value> class IdTable {
public:
    Value* find(host::db::ObjectId id)
    {
        if (id.isNull())
            return m_null ? &*m_null : nullptr;
        const std::size_t slot = slotOf(id);
        return slot == kNone ? nullptr : &m_entries[slot].value;
    }
    const Value* find(host::db::ObjectId id) const { return const_cast<IdTable*>(this)->find(id); }
    bool contains(host::db::ObjectId id) const { return find(id) != nullptr; }
    std::size_t count(host::db::ObjectId id) const { return contains(id) ? 1 : 0; }
    const Value& at(host::db::ObjectId id) const
    {
        if (const Value* value = find(id))
            return *value;
        throw std::out_of_range("IdTable::at: no entry for the id");
    }

    // The entry of the id, made with the value when there is none; whether it was made.
    std::pair<Value*, bool> tryEmplace(host::db::ObjectId id, Value value)
    {
        if (id.isNull()) {
            const bool made = !m_null;
            if (made)
                m_null.emplace(std::move(value));
            return {&*m_null, made};
        }
        if (const std::size_t slot = slotOf(id); slot != kNone)
            return {&m_entries[slot].value, false};
        if (2 * (m_used + 1) > m_entries.size())
            grow();
        const std::size_t mask = m_entries.size() - 1;
        std::size_t slot = home(id, mask);
        while (!m_entries[slot].key.isNull())
            slot = (slot + 1) & mask;
        m_entries[slot] = Entry{id, std::move(value)};
        ++m_used;
        return {&m_entries[slot].value, true};
    }
    Value& operator[](host::db::ObjectId id) { return *tryEmplace(id, Value()).first; }

    void erase(host::db::ObjectId id)
    {
        if (id.isNull()) {
            m_null.reset();
            return;
        }
        std::size_t hole = slotOf(id);
        if (hole == kNone)
            return;
        // The entries after the hole that probed past it move back into it, so that a probe
        // never stops short of an entry.
        const std::size_t mask = m_entries.size() - 1;
        for (std::size_t next = (hole + 1) & mask; !m_entries[next].key.isNull();
             next = (next + 1) & mask) {
            const std::size_t wanted = home(m_entries[next].key, mask);
            const bool between = hole <= next ? (wanted > hole && wanted <= next)
                                              : (wanted > hole || wanted <= next);
            if (!between) {
                m_entries[hole] = std::move(m_entries[next]);
                hole = next;
            }
        }
        m_entries[hole] = Entry();
        --m_used;
    }

    // Keeps the room: the next run of the same drawing fills it again without growing.
    void clear()
    {
        if (m_used > 0)
            std::fill(m_entries.begin(), m_entries.end(), Entry());
        m_used = 0;
        m_null.reset();
    }
    // Room for this many ids without growing.
    void reserve(std::size_t count)
    {
        while (2 * count > m_entries.size())
            grow();
    }
    std::size_t size() const { return m_used + (m_null ? 1 : 0); }
    bool empty() const { return size() == 0; }

private:
    struct Entry {
        host::db::ObjectId key;
        Value value{};
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Ids are addresses of slots the database hands out one after the other, a few to a block
    // of memory, and a run meets its objects mostly in that order: an id's place follows its
    // address, so that the look-ups of one component and of the next fall into the same few
    // cache lines of a large table instead of one line anywhere in it each. Only the address
    // counts, never what it points to: a table may still hold ids of a drawing that is gone.
    static std::size_t home(host::db::ObjectId id, std::size_t mask)
    {
        return static_cast<std::size_t>(static_cast<std::uint64_t>(id.hash()) >> 3) & mask;
    }
    std::size_t slotOf(host::db::ObjectId id) const
    {
        if (m_entries.empty())
            return kNone;
        const std::size_t mask = m_entries.size() - 1;
        for (std::size_t slot = home(id, mask);; slot = (slot + 1) & mask) {
            const host::db::ObjectId& key = m_entries[slot].key;
            if (key == id)
                return slot;
            if (key.isNull())
                return kNone;
        }
    }
    void grow()
    {
        std::vector<Entry> old(m_entries.empty() ? 64 : 2 * m_entries.size());
        old.swap(m_entries);
        const std::size_t mask = m_entries.size() - 1;
        for (Entry& entry : old) {
            if (entry.key.isNull())
                continue;
            std::size_t slot = home(entry.key, mask);
            while (!m_entries[slot].key.isNull())
                slot = (slot + 1) & mask;
            m_entries[slot] = std::move(entry);
        }
    }

    std::vector<Entry> m_entries; // a power of two long, at most half used
    std::size_t m_used = 0;
    std::optional<Value> m_null;
};

} // namespace plantools::connect
