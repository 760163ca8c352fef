// The point index of the connection engine.
#include "plantools/connect/engine/PointIndex.h"

#include <algorithm>

namespace plantools::connect {

namespace {

// Keys of neighbouring points are neighbouring numbers: a product with the golden ratio spreads
// them over the slots.
std::size_t homeOf(std::uint32_t key, std::size_t mask)
{
    return static_cast<std::size_t>((std::uint64_t{key} * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

} // namespace

void PointIndex::reset(std::size_t expected)
{
    m_entries.clear();
    m_keys.clear();
    m_entries.reserve(expected);
    m_keys.reserve(expected);
    std::size_t slots = 64;
    while (slots < 2 * expected)
        slots *= 2;
    m_slots.assign(slots, Slot());
}

std::size_t PointIndex::findPlace(const host::geom::Point3d& point, std::uint32_t key,
                                  std::size_t& slot) const
{
    // Points of one key lie in the probe sequence in the order they were entered, so the first
    // match is the entry made first; there is no erasing to break that order.
    const host::geom::Tol& tolerance = pointTolerance();
    const std::size_t mask = m_slots.size() - 1;
    for (slot = homeOf(key, mask); m_slots[slot].place != kEmpty; slot = (slot + 1) & mask) {
        const Slot& probe = m_slots[slot];
        if (probe.key == key && m_entries[probe.place].point.isEqualTo(point, tolerance))
            return probe.place;
    }
    return kEmpty;
}

void PointIndex::set(const host::geom::Point3d& point, host::db::ObjectId id,
                     host::db::ObjectId layer)
{
    setWithKey(Entry{point, id, layer}, hashPointKey(point));
}

void PointIndex::setAll(const std::vector<Entry>& points, std::vector<std::uint32_t>* places)
{
    // The slots of a large drawing's points lie far apart in memory: asked for a few points
    // ahead, their fetches overlap instead of each entry waiting for its own.
    constexpr std::size_t kAhead = 16;
    std::vector<std::uint32_t> keys(points.size());
    for (std::size_t k = 0; k < points.size(); ++k)
        keys[k] = hashPointKey(points[k].point);
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (k + kAhead < points.size() && !m_slots.empty())
            __builtin_prefetch(&m_slots[homeOf(keys[k + kAhead], m_slots.size() - 1)]);
        const std::uint32_t place = setWithKey(points[k], keys[k]);
        if (places)
            places->push_back(place);
    }
}

std::uint32_t PointIndex::setWithKey(const Entry& entry, std::uint32_t key)
{
    if (m_slots.empty())
        reset(0);
    std::size_t slot = 0;
    if (const std::size_t place = findPlace(entry.point, key, slot); place != kEmpty) {
        m_entries[place].id = entry.id;
        m_entries[place].layer = entry.layer;
        return static_cast<std::uint32_t>(place);
    }
    if (2 * (m_entries.size() + 1) > m_slots.size()) {
        grow(2 * m_slots.size());
        slot = homeOf(key, m_slots.size() - 1);
        while (m_slots[slot].place != kEmpty)
            slot = (slot + 1) & (m_slots.size() - 1);
    }
    const auto place = static_cast<std::uint32_t>(m_entries.size());
    m_slots[slot] = Slot{key, place};
    m_entries.push_back(entry);
    m_keys.push_back(key);
    return place | kAppended;
}

const PointIndex::Entry* PointIndex::find(const host::geom::Point3d& point) const
{
    if (m_entries.empty())
        return nullptr;
    std::size_t slot = 0;
    const std::size_t place = findPlace(point, hashPointKey(point), slot);
    return place == kEmpty ? nullptr : &m_entries[place];
}

void PointIndex::grow(std::size_t slots)
{
    // Entered again in the order first entered, which keeps each key's entries in that order.
    m_slots.assign(slots, Slot());
    const std::size_t mask = slots - 1;
    for (std::size_t place = 0; place < m_entries.size(); ++place) {
        std::size_t slot = homeOf(m_keys[place], mask);
        while (m_slots[slot].place != kEmpty)
            slot = (slot + 1) & mask;
        m_slots[slot] = Slot{m_keys[place], static_cast<std::uint32_t>(place)};
    }
}

} // namespace plantools::connect
