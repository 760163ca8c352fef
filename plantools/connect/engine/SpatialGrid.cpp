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
// Cell numbers up to this limit fit into 32 bits with their sign, which cellKey relies on, and the
// cell count of the widest range still fits into 64 bits.
constexpr double kFarthestCell = 1.0e9;

} // namespace

PlanBox PlanBox::of(const host::geom::Point3d& a, const host::geom::Point3d& b, double margin)
{
    return {std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin, std::max(a.x, b.x) + margin,
            std::max(a.y, b.y) + margin};
}

// A size that is zero, negative or not finite becomes 1, so the divisions in cellRange are always
// defined.
SpatialGrid::SpatialGrid(double cellSize)
    : m_cell(cellSize > 0.0 && std::isfinite(cellSize) ? cellSize : 1.0), m_freeChunks(kNoChunk)
{
}

SpatialGrid SpatialGrid::ofPoints(const std::vector<host::geom::Point3d>& points, double distance)
{
    // Cells a few times the distance: a query around a point then mostly touches one to four
    // of them. Cells finer than a point's coordinates can tell apart would number beyond what
    // the grid takes and leave every point to every query.
    double farthest = 1.0;
    for (const host::geom::Point3d& p : points)
        for (const double c : {p.x, p.y})
            if (std::isfinite(c))
                farthest = std::max(farthest, std::fabs(c));
    // With coordinates up to 5,000,000 and a distance of 0.001 the cell becomes 0.05, not 0.004,
    // and the highest cell number is 100 million, well inside the limit. A distance of 0 still
    // gives a positive size.
    SpatialGrid grid(std::max(4.0 * distance, farthest * 1e-8));
    grid.reserveCells(points.size());
    grid.m_chunks.reserve(points.size());
    grid.m_boxes.reserve(points.size());
    grid.m_state.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        grid.insert(i, PlanBox::around(points[i], 0.0));
    return grid;
}

std::uint64_t SpatialGrid::cellKey(std::int64_t x, std::int64_t y)
{
    // Going through 32 bits keeps a negative y from spreading its sign bits over the half that
    // holds x.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
           static_cast<std::uint32_t>(y);
}

bool SpatialGrid::cellRange(const PlanBox& box, CellRange& range) const
{
    // Rounding down, not towards zero, keeps cells on both sides of 0 the same width: with cells
    // of 10, a box from -5 to 12 covers the cells -1 to 1.
    const double fx0 = std::floor(box.minX / m_cell);
    const double fy0 = std::floor(box.minY / m_cell);
    const double fx1 = std::floor(box.maxX / m_cell);
    const double fy1 = std::floor(box.maxY / m_cell);
    for (const double f : {fx0, fy0, fx1, fy1})
        if (!(std::fabs(f) <= kFarthestCell))
            return false; // also for NaN
    range = {static_cast<std::int64_t>(fx0), static_cast<std::int64_t>(fy0),
             static_cast<std::int64_t>(fx1), static_cast<std::int64_t>(fy1)};
    return range.x1 >= range.x0 && range.y1 >= range.y0 &&
           (range.x1 - range.x0 + 1) * (range.y1 - range.y0 + 1) <= kMostCells;
}

// The table's size stands for not found, also for an empty table, where it is 0. The search ends
// because makeCell keeps at least half the slots unused, and the mask works because the size is a
// power of two.
std::size_t SpatialGrid::findCell(std::uint64_t key) const
{
    if (m_cells.empty())
        return 0;
    const std::size_t mask = m_cells.size() - 1;
    for (std::size_t slot = slotOf(key, mask);; slot = (slot + 1) & mask) {
        const Cell& cell = m_cells[slot];
        if (!cell.used)
            return m_cells.size();
        if (cell.key == key)
            return slot;
    }
}

std::size_t SpatialGrid::makeCell(std::uint64_t key)
{
    // Growing comes before the search, since it moves the cells and would make a slot found
    // earlier wrong. With 64 slots and 32 in use, 66 exceeds 64 and the table grows to 256.
    if (2 * (m_usedCells + 1) > m_cells.size())
        reserveCells(2 * (m_usedCells + 1));
    const std::size_t mask = m_cells.size() - 1;
    std::size_t slot = slotOf(key, mask);
    for (; m_cells[slot].used; slot = (slot + 1) & mask)
        if (m_cells[slot].key == key)
            return slot;
    m_cells[slot] = {key, kNoChunk, true};
    ++m_usedCells;
    return slot;
}

void SpatialGrid::reserveCells(std::size_t cells)
{
    std::size_t size = std::max<std::size_t>(64, m_cells.size());
    while (size < 2 * cells)
        size *= 2;
    if (size == m_cells.size())
        return;
    std::vector<Cell> old(size);
    old.swap(m_cells);
    const std::size_t mask = m_cells.size() - 1;
    // A slot depends on the table's size, so each used cell is placed anew. The keys are distinct
    // already and need no comparison.
    for (const Cell& cell : old) {
        if (!cell.used)
            continue;
        std::size_t slot = slotOf(cell.key, mask);
        while (m_cells[slot].used)
            slot = (slot + 1) & mask;
        m_cells[slot] = cell;
    }
}

std::uint32_t SpatialGrid::newChunk(std::uint32_t next)
{
    std::uint32_t chunk = m_freeChunks;
    // Emptied chunks are used again before the vector grows. Growing may move all chunks, so no
    // reference to a chunk may be held across this call.
    if (chunk != kNoChunk) {
        m_freeChunks = m_chunks[chunk].next;
    } else {
        chunk = static_cast<std::uint32_t>(m_chunks.size());
        m_chunks.emplace_back();
    }
    m_chunks[chunk].count = 0;
    m_chunks[chunk].next = next;
    return chunk;
}

void SpatialGrid::enterCells(std::uint32_t item, const CellRange& range)
{
    for (std::int64_t x = range.x0; x <= range.x1; ++x)
        for (std::int64_t y = range.y0; y <= range.y1; ++y) {
            const std::size_t slot = makeCell(cellKey(x, y));
            std::uint32_t head = m_cells[slot].head;
            // Only the newest chunk of a cell may be partly filled; the ones behind it are full. A
            // full head therefore means a new chunk in front of it.
            if (head == kNoChunk || m_chunks[head].count == kChunkItems)
                m_cells[slot].head = head = newChunk(head);
            Chunk& chunk = m_chunks[head];
            chunk.items[chunk.count++] = item;
        }
}

void SpatialGrid::leaveCells(std::uint32_t item, const CellRange& range)
{
    for (std::int64_t x = range.x0; x <= range.x1; ++x)
        for (std::int64_t y = range.y0; y <= range.y1; ++y) {
            const std::size_t slot = findCell(cellKey(x, y));
            if (slot == m_cells.size())
                continue;
            Cell& cell = m_cells[slot];
            // The newest chunk's last item fills the gap: the order within a cell is of no
            // account, the answer is sorted.
            for (std::uint32_t c = cell.head; c != kNoChunk; c = m_chunks[c].next) {
                Chunk& chunk = m_chunks[c];
                std::uint32_t* end = chunk.items + chunk.count;
                std::uint32_t* at = std::find(chunk.items, end, item);
                if (at == end)
                    continue;
                Chunk& head = m_chunks[cell.head];
                *at = head.items[--head.count];
                // An emptied head goes to the free list and the full chunk behind it becomes the
                // head. The cell itself stays in use even without items, because clearing its slot
                // would cut off the search for keys placed after it.
                if (head.count == 0) {
                    const std::uint32_t emptied = cell.head;
                    cell.head = head.next;
                    head.next = m_freeChunks;
                    m_freeChunks = emptied;
                }
                break;
            }
        }
}

void SpatialGrid::insert(std::size_t item, const PlanBox& box)
{
    CellRange range;
    // Chunks hold 32-bit item numbers, so a larger number goes to the list searched by every
    // query, as does a box without a usable cell range.
    const bool inCells = item < kNoChunk && cellRange(box, range);
    if (contains(item)) {
        // A move within the same cells (a line a fitting pulled back a little) only changes the
        // box.
        CellRange old;
        if (inCells && !(m_state[item] & kEverywhere) && cellRange(m_boxes[item], old) &&
            old.x0 == range.x0 && old.y0 == range.y0 && old.x1 == range.x1 && old.y1 == range.y1) {
            m_boxes[item] = box;
            ++m_version;
            return;
        }
        erase(item);
    }
    if (item >= m_boxes.size()) {
        m_boxes.resize(item + 1);
        // Numbers skipped by the growth get state 0 and count as absent until they are inserted
        // themselves.
        m_state.resize(item + 1, 0);
    }
    m_boxes[item] = box;
    m_state[item] = inCells ? kPresent : kPresent | kEverywhere;
    if (inCells)
        enterCells(static_cast<std::uint32_t>(item), range);
    else
        m_everywhere.push_back(item);
    ++m_present;
    ++m_version;
}

void SpatialGrid::erase(std::size_t item)
{
    if (!contains(item))
        return;
    CellRange range;
    // The cells are found again from the stored box, so it must still be the one the item was
    // entered with. The box stays behind afterwards, and the cleared state hides it.
    if (m_state[item] & kEverywhere)
        std::erase(m_everywhere, item);
    else if (cellRange(m_boxes[item], range))
        leaveCells(static_cast<std::uint32_t>(item), range);
    m_state[item] = 0;
    --m_present;
    ++m_version;
}

bool SpatialGrid::contains(std::size_t item) const
{
    return item < m_state.size() && (m_state[item] & kPresent);
}

std::vector<std::size_t> SpatialGrid::query(const PlanBox& box) const
{
    std::vector<std::size_t> found;
    CellRange range;
    // A box wider than the cells allow (an unlimited search) looks at every item.
    if (!cellRange(box, range) || static_cast<std::size_t>((range.x1 - range.x0 + 1) *
                                                           (range.y1 - range.y0 + 1)) > m_present) {
        // Also taken when the box covers more cells than there are items. Going by item number
        // yields a sorted answer without duplicates and includes the items lying everywhere.
        for (std::size_t item = 0; item < m_boxes.size(); ++item)
            if ((m_state[item] & kPresent) && m_boxes[item].meets(box))
                found.push_back(item);
        return found;
    }
    for (std::int64_t x = range.x0; x <= range.x1; ++x)
        for (std::int64_t y = range.y0; y <= range.y1; ++y) {
            const std::size_t slot = findCell(cellKey(x, y));
            if (slot == m_cells.size())
                continue;
            for (std::uint32_t c = m_cells[slot].head; c != kNoChunk; c = m_chunks[c].next) {
                const Chunk& chunk = m_chunks[c];
                // Sharing a cell does not mean touching the box, so each item's own box is tested
                // too.
                for (std::uint32_t k = 0; k < chunk.count; ++k)
                    if (m_boxes[chunk.items[k]].meets(box))
                        found.push_back(chunk.items[k]);
            }
        }
    for (const std::size_t item : m_everywhere)
        if (m_boxes[item].meets(box))
            found.push_back(item);
    // An item entered in several cells is found once in each of them; sorting brings the copies
    // together for unique to remove.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

double reachFor(double distance)
{
    // The small surplus keeps an item lying at exactly the distance from being lost to rounding. A
    // distance of 0 still reaches as far as the global point tolerance.
    return std::max(distance, host::geom::Tol::global().equalPoint()) * (1.0 + 1e-9) + 1e-12;
}

// The mean length keeps a typical line within a few cells. Lengths 2 and 4 with a smallest of 1
// give 3; with no finite length the smallest size decides, or 1 when that is not positive.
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
