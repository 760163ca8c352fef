// SpatialGrid: items kept by the boxes they cover in the plan, found again by a box.
#pragma once

#include "platform/host/geom/Point3d.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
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
class SpatialGrid {
public:
    // The side of a cell; a cell of about the typical item's size keeps both the cells per item
    // and the items per cell small.
    explicit SpatialGrid(double cellSize = 1.0);

    // Enters the item with its box, or moves it there when it is entered already.
    void insert(std::size_t item, const PlanBox& box);
    void erase(std::size_t item);
    bool contains(std::size_t item) const;
    // Whether the item is entered with exactly this box.
    bool holds(std::size_t item, const PlanBox& box) const
    {
        return contains(item) && m_entries[item].box == box;
    }
    double cellSize() const { return m_cell; }
    // One past the largest item ever entered.
    std::size_t itemLimit() const { return m_entries.size(); }

    // The entered items whose box meets the box, in ascending order, each once.
    std::vector<std::size_t> query(const PlanBox& box) const;

    // Counts every insert and erase, so that a walk over an answer can tell that it is stale.
    std::uint64_t version() const { return m_version; }

private:
    struct Entry {
        PlanBox box;
        std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool present = false;
        // Too large, too far out or not finite for the cells: met by every query instead.
        bool everywhere = false;
    };
    bool cellRange(const PlanBox& box, std::int64_t& x0, std::int64_t& y0, std::int64_t& x1,
                   std::int64_t& y1) const;
    static std::uint64_t cellKey(std::int64_t x, std::int64_t y);

    double m_cell;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> m_cells;
    std::vector<Entry> m_entries;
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
