// SpatialGrid: items kept by the boxes they cover in the plan, found again by a box.
#pragma once

#include "platform/host/geom/Point3d.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plantools::connect {

// A box in the plan (x and y). Heights take no part: an item above or below the box is found
// with it and left to the caller's exact test.
struct PlanBox {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;

    // The box of the points, widened by the margin on every side.
    static PlanBox of(const host::geom::Point3d& a, const host::geom::Point3d& b,
                      double margin = 0.0);
    static PlanBox around(const host::geom::Point3d& centre, double radius)
    {
        return of(centre, centre, radius);
    }
    bool operator==(const PlanBox&) const = default;
    bool meets(const PlanBox& other) const
    {
        return minX <= other.maxX && other.minX <= maxX && minY <= other.maxY && other.minY <= maxY;
    }
};

// A uniform grid of square cells over the plan. Each item (a small index the caller gives) is
// entered in every cell its box touches; a query gathers the items of the cells the query box
// touches whose own box meets it. The answer is a superset of the items an exact test accepts
// as long as that test only accepts items whose box meets the query box, so a caller walks the
// answer instead of the whole list and gets the same result.
//
// A query on a large drawing touches a few cells and a few boxes far apart in memory: the cells
// sit in one open-addressed table, their items in fixed chunks of one pool, the boxes in one
// array of their own, so that a cell costs about one cache line and nothing is allocated per
// cell.
class SpatialGrid {
public:
    // The side of a cell; a cell of about the typical item's size keeps both the cells per item
    // and the items per cell small.
    explicit SpatialGrid(double cellSize = 1.0);

    // A grid of the points, item k at point k, for queries that look for points within the
    // distance.
    static SpatialGrid ofPoints(const std::vector<host::geom::Point3d>& points, double distance);

    // Enters the item with its box, or moves it there when it is entered already.
    void insert(std::size_t item, const PlanBox& box);
    void erase(std::size_t item);
    bool contains(std::size_t item) const;
    // Whether the item is entered with exactly this box.
    bool holds(std::size_t item, const PlanBox& box) const
    {
        return contains(item) && m_boxes[item] == box;
    }
    double cellSize() const { return m_cell; }
    // One past the largest item ever entered.
    std::size_t itemLimit() const { return m_boxes.size(); }

    // The entered items whose box meets the box, in ascending order, each once.
    std::vector<std::size_t> query(const PlanBox& box) const;

    // Counts every insert and erase, so that a walk over an answer can tell that it is stale.
    std::uint64_t version() const { return m_version; }

private:
    struct CellRange {
        std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // A cell's items; a cell names its newest chunk, the only one that may be partly filled.
    static constexpr std::size_t kChunkItems = 6;
    // No chunk; also the first item too large for a chunk, met by every query instead.
    static constexpr std::uint32_t kNoChunk = 0xFFFFFFFFu;
    struct Chunk {
        std::uint32_t items[kChunkItems];
        std::uint32_t count;
        std::uint32_t next;
    };
    struct Cell {
        std::uint64_t key = 0;
        std::uint32_t head = 0;
        bool used = false;
    };
    enum : std::uint8_t { kPresent = 1, kEverywhere = 2 };

    bool cellRange(const PlanBox& box, CellRange& range) const;
    static std::uint64_t cellKey(std::int64_t x, std::int64_t y);
    // Every bit of both cell numbers stirs every bit of the slot: cell numbers of a drawing are
    // often multiples of one step, which a plain product would leave in its low bits.
    static std::size_t slotOf(std::uint64_t key, std::size_t mask)
    {
        key ^= key >> 33;
        key *= 0xFF51AFD7ED558CCDull;
        key ^= key >> 33;
        key *= 0xC4CEB9FE1A85EC53ull;
        key ^= key >> 33;
        return static_cast<std::size_t>(key) & mask;
    }
    // The table slot of the cell, or the table's size when it has none.
    std::size_t findCell(std::uint64_t key) const;
    std::size_t makeCell(std::uint64_t key);
    // Makes room for this many cells without growing the table again.
    void reserveCells(std::size_t cells);
    std::uint32_t newChunk(std::uint32_t next);
    void enterCells(std::uint32_t item, const CellRange& range);
    void leaveCells(std::uint32_t item, const CellRange& range);

    double m_cell;
    std::vector<Cell> m_cells; // a power of two long, at most half used
    std::size_t m_usedCells = 0;
    std::vector<Chunk> m_chunks;
    std::uint32_t m_freeChunks; // a list through Chunk::next
    std::vector<PlanBox> m_boxes;
    std::vector<std::uint8_t> m_state;
    std::vector<std::size_t> m_everywhere;
    std::size_t m_present = 0;
    std::uint64_t m_version = 0;
};

// A distance widened a little, and at least the host's point tolerance, so that a box of that
// reach around a point holds everything an exact test within the distance accepts.
double reachFor(double distance);

// A cell size for items of these lengths: their mean, at least `smallest`.
double cellSizeFor(const std::vector<double>& lengths, double smallest);

} // namespace plantools::connect
