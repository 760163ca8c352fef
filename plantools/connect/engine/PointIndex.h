// PointIndex: one object id per point of the drawing, points found by key and tolerance.
#pragma once

#include "plantools/connect/engine/PointKey.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plantools::connect {

// The points a drawing's pipes end at (or its attributes sit at), each with the object last
// entered there and that object's layer. A point matches an entry when both have the same point key
// and lie within the module's point tolerance; the entry keeps the point it was first entered with.
// The entries stay in the order they were first entered, which is the order a walk over the index
// reports them. They sit in one array, found through a second array of slots (key and place, probed
// from the key's place): a look-up reads one or two cache lines, and filling the index allocates
// twice, not once per point.
class PointIndex {
public:
    struct Entry {
        host::geom::Point3d point;
        host::db::ObjectId id;
        host::db::ObjectId layer; // as the object had it when entered
    };

    // Empties the index and makes room for this many points without growing.
    void reset(std::size_t expected);

    // Enters the object at the point: a matching entry takes the object and its layer, otherwise
    // the point is appended.
    void set(const host::geom::Point3d& point, host::db::ObjectId id,
             host::db::ObjectId layer = {});

    // Marks a place setAll() reports for a point that was appended.
    static constexpr std::uint32_t kAppended = 0x80000000u;

    // Enters the objects at their points one after the other, as set() does; the slots of the
    // points further on are fetched while the earlier ones are entered. With `places`, appends
    // each point's place in entries(), with kAppended where the point made a new entry.
    void setAll(const std::vector<Entry>& points, std::vector<std::uint32_t>* places = nullptr);

    // The entry matching the point (the first one entered when several match); null when none.
    const Entry* find(const host::geom::Point3d& point) const;

    const std::vector<Entry>& entries() const { return m_entries; }
    std::size_t size() const { return m_entries.size(); }

private:
    struct Slot {
        std::uint32_t key = 0;
        std::uint32_t place = kEmpty; // the entry's place in m_entries
    };
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    std::uint32_t setWithKey(const Entry& entry, std::uint32_t key);
    std::size_t findPlace(const host::geom::Point3d& point, std::uint32_t key,
                          std::size_t& slot) const;
    void grow(std::size_t slots);

    std::vector<Entry> m_entries;
    std::vector<std::uint32_t> m_keys; // beside the entries, for growing without hashing anew
    std::vector<Slot> m_slots;         // a power of two long, at most half used
};

} // namespace plantools::connect
