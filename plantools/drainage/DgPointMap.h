// tPointMap: a map from plane points to values in which two points equal within the global
// point tolerance are one key. Keys are kept in square cells at least as wide as the tolerance,
// and a lookup looks at every cell that a point within the tolerance can lie in (the point's
// cell and, near a border, its neighbours), so two equal points that fall on either side of a
// cell border still find each other. Only the net analysis includes this.
#pragma once

#include "platform/host/geom/Point2d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace DG {

// A map from square cells (two integer indices) to an index. The probed array holds only a
// 32-bit tag of the cell's hash and the cell's place in a second array, where the cells sit in
// the order they were added: eight probe slots share a memory line, so a table of a large net
// stays small enough for the caches, and the cells that nearby points add lie side by side.
class tCellTable {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // The value of the cell, or kNone.
    std::size_t find(std::int64_t x, std::int64_t y) const
    {
        if (m_cells.empty())
            return kNone;
        const std::uint64_t h = hashOf(x, y);
        const std::uint32_t tag = tagOf(h);
        for (std::size_t i = h & m_mask;; i = (i + 1) & m_mask) {
            const tSlot s = m_slots[i];
            if (s.cell == kFree)
                return kNone;
            if (s.tag == tag && m_cells[s.cell].x == x && m_cells[s.cell].y == y)
                return m_cells[s.cell].value;
        }
    }
    // The value of the cell, added as kNone when missing.
    std::size_t& at(std::int64_t x, std::int64_t y)
    {
        if ((m_cells.size() + 1) * 2 > m_slots.size())
            rehash(m_slots.empty() ? 64 : m_slots.size() * 2);
        const std::uint64_t h = hashOf(x, y);
        const std::uint32_t tag = tagOf(h);
        for (std::size_t i = h & m_mask;; i = (i + 1) & m_mask) {
            tSlot& s = m_slots[i];
            if (s.cell == kFree) {
                if (m_cells.size() >= kFree)
                    throw std::length_error("tCellTable: too many cells");
                s = {tag, static_cast<std::uint32_t>(m_cells.size())};
                m_cells.push_back({x, y, kNone});
                return m_cells.back().value;
            }
            if (s.tag == tag && m_cells[s.cell].x == x && m_cells[s.cell].y == y)
                return m_cells[s.cell].value;
        }
    }
    std::size_t size() const { return m_cells.size(); }
    // Empties the table and keeps its memory for the next filling of about the same size.
    void clear()
    {
        m_cells.clear();
        std::fill(m_slots.begin(), m_slots.end(), tSlot{});
    }

private:
    static constexpr std::uint32_t kFree = static_cast<std::uint32_t>(-1);
    struct tSlot {
        std::uint32_t tag = 0;
        std::uint32_t cell = kFree; // place in m_cells
    };
    struct tCell {
        std::int64_t x;
        std::int64_t y;
        std::size_t value;
    };
    static std::uint64_t hashOf(std::int64_t x, std::int64_t y)
    {
        std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(y) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
        h ^= h >> 29;
        return h * 0xBF58476D1CE4E5B9ull;
    }
    // The bits above those that pick the slot.
    static std::uint32_t tagOf(std::uint64_t h) { return static_cast<std::uint32_t>(h >> 32); }
    void rehash(std::size_t size)
    {
        m_slots.assign(size, tSlot{});
        m_mask = size - 1;
        for (std::size_t c = 0; c < m_cells.size(); ++c) {
            const std::uint64_t h = hashOf(m_cells[c].x, m_cells[c].y);
            std::size_t i = h & m_mask;
            while (m_slots[i].cell != kFree)
                i = (i + 1) & m_mask;
            m_slots[i] = {tagOf(h), static_cast<std::uint32_t>(c)};
        }
    }

    std::vector<tSlot> m_slots;
    std::vector<tCell> m_cells;
    std::size_t m_mask = 0;
};

// Where a map's keys are known to lie, it can be framed: the frame is cut into blocks, about
// one key to a block, and each block keeps its keys in a list of its own, found by the block's
// place in one array, row by row. Points near each other then find their keys near each other
// in memory, where a hash sends every point to a random place of a large table. A block that
// gathers many keys hands them to the hash, so a crowded spot never makes long lists; so do
// keys outside the frame.
template <typename V> class tPointMap {
public:
    struct tEntry {
        host::geom::Point2d key;
        V value;
        std::size_t next; // the entry added before it to the same cell or block
    };

    // The stored entry equal to `p`, the first added when several are; null when none is.
    tEntry* find(const host::geom::Point2d& p)
    {
        const std::size_t index = findIndex(p);
        return index == kNone ? nullptr : &m_entries[index];
    }
    bool lookup(const host::geom::Point2d& p, V& value)
    {
        const tEntry* e = find(p);
        if (e)
            value = e->value;
        return e != nullptr;
    }
    // The value under the key equal to `p`, added value-initialised when there is none.
    V& operator[](const host::geom::Point2d& p)
    {
        const std::size_t index = findIndex(p);
        if (index != kNone)
            return m_entries[index].value;
        m_entries.push_back({p, V{}, kNone});
        link(m_entries.size() - 1);
        return m_entries.back().value;
    }
    void setAt(const host::geom::Point2d& p, const V& value) { (*this)[p] = value; }
    void reserve(std::size_t keys) { m_entries.reserve(keys); }
    // Frames an empty map for about `keys` keys within the rectangle; a rectangle that is no
    // number or too wide for the blocks to be told apart leaves the map unframed.
    void frame(const host::geom::Point2d& low, const host::geom::Point2d& high, std::size_t keys)
    {
        m_blocks.clear();
        m_blockKeys.clear();
        m_columns = m_rows = 0;
        const double w = high.x - low.x, h = high.y - low.y;
        if (!m_entries.empty() || keys == 0 || !(w >= 0.0 && h >= 0.0) || !std::isfinite(w) ||
            !std::isfinite(h))
            return;
        // About one key per block, never more blocks than twice the keys.
        const double limit = 2.0 * static_cast<double>(keys) + 16.0;
        double size = std::max(
            {std::sqrt(w * h / static_cast<double>(keys)), std::max(w, h) / limit, m_cellSize});
        double columns = 0.0, rows = 0.0;
        for (;;) {
            columns = std::floor(w / size) + 1.0;
            rows = std::floor(h / size) + 1.0;
            if (columns * rows <= limit)
                break;
            size *= 1.25;
        }
        if (!std::isfinite(size))
            return;
        m_origin = low;
        m_blockSize = size;
        m_columns = static_cast<std::int64_t>(columns);
        m_rows = static_cast<std::int64_t>(rows);
        m_blocks.assign(static_cast<std::size_t>(m_columns * m_rows), kNone);
        m_blockKeys.assign(m_blocks.size(), 0);
    }
    // Empties the map; its frame goes too.
    void clear()
    {
        m_cells.clear();
        m_entries.clear();
        m_blocks.clear();
        m_blockKeys.clear();
        m_columns = m_rows = 0;
        m_cellSize = cellSize();
    }
    std::size_t size() const { return m_entries.size(); }
    // The entries in the order they were added.
    const std::vector<tEntry>& entries() const { return m_entries; }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // A block whose keys went to the hash.
    static constexpr std::size_t kCrowded = static_cast<std::size_t>(-2);
    static constexpr std::uint8_t kCrowdedAt = 24;

    struct tCell {
        std::int64_t x;
        std::int64_t y;
        bool operator==(const tCell&) const = default;
    };

    // A thousandth of a millimetre, or the tolerance when that is wider: a cell never is
    // narrower than the tolerance, so a lookup looks at no more than two cells a side.
    static double cellSize() { return std::max(host::geom::Tol::global().equalPoint(), 1e-3); }
    std::int64_t quantise(double v) const
    {
        const double q = std::floor(v / m_cellSize);
        if (!(q > -4e18)) // also a value that is no number
            return static_cast<std::int64_t>(-4e18);
        return static_cast<std::int64_t>(std::min(q, 4e18));
    }
    tCell cellOf(double x, double y) const { return {quantise(x), quantise(y)}; }

    // The block column or row of a coordinate, counted from the frame's origin (no number
    // for no number).
    double blockOf(double v, double origin) const { return std::floor((v - origin) / m_blockSize); }

    void link(std::size_t index)
    {
        tEntry& e = m_entries[index];
        if (!m_blocks.empty()) {
            const double bx = blockOf(e.key.x, m_origin.x), by = blockOf(e.key.y, m_origin.y);
            if (bx >= 0.0 && by >= 0.0 && bx < static_cast<double>(m_columns) &&
                by < static_cast<double>(m_rows)) {
                const std::size_t b =
                    static_cast<std::size_t>(by) * static_cast<std::size_t>(m_columns) +
                    static_cast<std::size_t>(bx);
                if (m_blocks[b] != kCrowded) {
                    e.next = m_blocks[b];
                    m_blocks[b] = index;
                    if (++m_blockKeys[b] >= kCrowdedAt) {
                        for (std::size_t k = m_blocks[b], next; k != kNone; k = next) {
                            next = m_entries[k].next;
                            hashEntry(k);
                        }
                        m_blocks[b] = kCrowded;
                    }
                    return;
                }
            }
        }
        hashEntry(index);
    }
    void hashEntry(std::size_t index)
    {
        tEntry& e = m_entries[index];
        const tCell c = cellOf(e.key.x, e.key.y);
        std::size_t& head = m_cells.at(c.x, c.y);
        e.next = head;
        head = index;
    }

    std::size_t findIndex(const host::geom::Point2d& p) const
    {
        if (m_entries.empty())
            return kNone;
        // Only the cells or blocks that a point within the tolerance can lie in: mostly the
        // point's own.
        const double tol = host::geom::Tol::global().equalPoint();
        std::size_t best = kNone;
        auto walk = [&](std::size_t index) {
            for (; index != kNone; index = m_entries[index].next)
                if (index < best && m_entries[index].key.isEqualTo(p))
                    best = index;
        };
        bool hashed = m_blocks.empty();
        if (!hashed) {
            // The blocks of the frame that the square around the point meets; the hash too when
            // the square reaches out of the frame.
            const double x0 = blockOf(p.x - tol, m_origin.x), x1 = blockOf(p.x + tol, m_origin.x);
            const double y0 = blockOf(p.y - tol, m_origin.y), y1 = blockOf(p.y + tol, m_origin.y);
            const double columns = static_cast<double>(m_columns);
            const double rows = static_cast<double>(m_rows);
            hashed = !(x0 >= 0.0 && y0 >= 0.0 && x1 < columns && y1 < rows);
            if (x1 >= 0.0 && y1 >= 0.0 && x0 < columns && y0 < rows) {
                const std::int64_t bx0 = static_cast<std::int64_t>(std::max(x0, 0.0));
                const std::int64_t bx1 = static_cast<std::int64_t>(std::min(x1, columns - 1.0));
                const std::int64_t by0 = static_cast<std::int64_t>(std::max(y0, 0.0));
                const std::int64_t by1 = static_cast<std::int64_t>(std::min(y1, rows - 1.0));
                for (std::int64_t y = by0; y <= by1; ++y)
                    for (std::int64_t x = bx0; x <= bx1; ++x) {
                        const std::size_t head =
                            m_blocks[static_cast<std::size_t>(y * m_columns + x)];
                        if (head == kCrowded)
                            hashed = true;
                        else
                            walk(head);
                    }
            }
        }
        if (hashed && m_cells.size() > 0) {
            const tCell low = cellOf(p.x - tol, p.y - tol), high = cellOf(p.x + tol, p.y + tol);
            for (std::int64_t x = low.x; x <= high.x; ++x)
                for (std::int64_t y = low.y; y <= high.y; ++y)
                    walk(m_cells.find(x, y));
        }
        return best;
    }

    double m_cellSize = cellSize();
    tCellTable m_cells; // cell to its newest hashed entry
    std::vector<tEntry> m_entries;

    host::geom::Point2d m_origin;
    double m_blockSize = 1.0;
    std::int64_t m_columns = 0;
    std::int64_t m_rows = 0;
    std::vector<std::size_t> m_blocks; // block to its newest entry, kNone or kCrowded
    std::vector<std::uint8_t> m_blockKeys;
};

} // namespace DG
