// The uniform grid over the plan by which the connection runs find lines and blocks near a point.
#include "plantools/connect/engine/SpatialGrid.h"

#include "platform/host/geom/Tol.h"

#include <algorithm>
#include <cmath>

namespace plantools::connect {

namespace {

// More cells than this for one box, or cell numbers beyond this, and the box is treated as
// lying everywhere: a query then tests it directly.
constexpr std::int64_t kMostCells = 4096;
constexpr double kFarthestCell = 1.0e9;

} // namespace

PlanBox PlanBox::of(const host::geom::Point3d& a, const host::geom::Point3d& b, double margin)
{
    return {std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin, std::max(a.x, b.x) + margin,
            std::max(a.y, b.y) + margin};
}

SpatialGrid::SpatialGrid(double cellSize)
    : m_cell(cellSize > 0.0 && std::isfinite(cellSize) ? cellSize : 1.0)
{
}

std::uint64_t SpatialGrid::cellKey(std::int64_t x, std::int64_t y)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
           static_cast<std::uint32_t>(y);
}

bool SpatialGrid::cellRange(const PlanBox& box, std::int64_t& x0, std::int64_t& y0,
                            std::int64_t& x1, std::int64_t& y1) const
{
    const double fx0 = std::floor(box.minX / m_cell);
    const double fy0 = std::floor(box.minY / m_cell);
    const double fx1 = std::floor(box.maxX / m_cell);
    const double fy1 = std::floor(box.maxY / m_cell);
    for (const double f : {fx0, fy0, fx1, fy1})
        if (!(std::fabs(f) <= kFarthestCell))
            return false; // also for NaN
    x0 = static_cast<std::int64_t>(fx0);
    y0 = static_cast<std::int64_t>(fy0);
    x1 = static_cast<std::int64_t>(fx1);
    y1 = static_cast<std::int64_t>(fy1);
    return x1 >= x0 && y1 >= y0 && (x1 - x0 + 1) * (y1 - y0 + 1) <= kMostCells;
}

void SpatialGrid::insert(std::size_t item, const PlanBox& box)
{
    erase(item);
    if (item >= m_entries.size())
        m_entries.resize(item + 1);
    Entry& entry = m_entries[item];
    entry.box = box;
    entry.present = true;
    entry.everywhere = !cellRange(box, entry.x0, entry.y0, entry.x1, entry.y1);
    if (entry.everywhere) {
        m_everywhere.push_back(item);
    } else {
        for (std::int64_t x = entry.x0; x <= entry.x1; ++x)
            for (std::int64_t y = entry.y0; y <= entry.y1; ++y)
                m_cells[cellKey(x, y)].push_back(item);
    }
    ++m_present;
    ++m_version;
}

void SpatialGrid::erase(std::size_t item)
{
    if (!contains(item))
        return;
    Entry& entry = m_entries[item];
    if (entry.everywhere) {
        std::erase(m_everywhere, item);
    } else {
        for (std::int64_t x = entry.x0; x <= entry.x1; ++x)
            for (std::int64_t y = entry.y0; y <= entry.y1; ++y) {
                auto cell = m_cells.find(cellKey(x, y));
                if (cell == m_cells.end())
                    continue;
                std::erase(cell->second, item);
                if (cell->second.empty())
                    m_cells.erase(cell);
            }
    }
    entry.present = false;
    --m_present;
    ++m_version;
}

bool SpatialGrid::contains(std::size_t item) const
{
    return item < m_entries.size() && m_entries[item].present;
}

std::vector<std::size_t> SpatialGrid::query(const PlanBox& box) const
{
    std::vector<std::size_t> found;
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // A box wider than the cells allow (an unlimited search) looks at every item.
    if (!cellRange(box, x0, y0, x1, y1) ||
        static_cast<std::size_t>((x1 - x0 + 1) * (y1 - y0 + 1)) > m_present) {
        for (std::size_t item = 0; item < m_entries.size(); ++item)
            if (m_entries[item].present && m_entries[item].box.meets(box))
                found.push_back(item);
        return found;
    }
    for (std::int64_t x = x0; x <= x1; ++x)
        for (std::int64_t y = y0; y <= y1; ++y) {
            auto cell = m_cells.find(cellKey(x, y));
            if (cell == m_cells.end())
                continue;
            for (const std::size_t item : cell->second)
                if (m_entries[item].box.meets(box))
                    found.push_back(item);
        }
    for (const std::size_t item : m_everywhere)
        if (m_entries[item].box.meets(box))
            found.push_back(item);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

double reachFor(double distance)
{
    return std::max(distance, host::geom::Tol::global().equalPoint()) * (1.0 + 1e-9) + 1e-12;
}

double cellSizeFor(const std::vector<double>& lengths, double smallest)
{
    double sum = 0.0;
    std::size_t counted = 0;
    for (const double length : lengths)
        if (std::isfinite(length)) {
            sum += length;
            ++counted;
        }
    const double mean = counted ? sum / static_cast<double>(counted) : 0.0;
    return std::max(mean, smallest > 0.0 ? smallest : 1.0);
}

} // namespace plantools::connect
