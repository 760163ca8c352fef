// What is worked out once per block definition and kept while the drawing stays as it is: how
// far its references expand, whether it reaches a cycle, a box that holds it, and the exact boxes
// of its objects under the linear maps its references were measured at. Any change of the drawing
// drops it all (the database counts its changes); the next look works out again what it needs.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Matrix3d.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace host::db {
class Database;
}

namespace host::db::internal {

struct BlockStats {
    // The objects a reference expands into (see expandedObjects), kEndlessExpansion for a block
    // that reaches a cycle.
    std::uint64_t expanded = 0;
    // Inserts itself, directly or through others, or inserts a block that does.
    bool cyclic = false;
    // Holds the block's objects in its own coordinates: each nested block by its own box moved
    // by the reference, so looser than exact where references turn; empty for an empty block.
    // Worked out only when asked for (`boxed`): it measures every object of the definitions.
    geom::Extents3d box;
    bool boxed = false;
};

class BlockCache {
public:
    explicit BlockCache(const Database& db) : m_db(db) {}

    // The stats of a block table record, its box with them when `withBox`; zeros for an id that
    // names none.
    const BlockStats& stats(ObjectId block, bool withBox = false);

    // The exact box of the block's objects after a linear map (no translation), when one was
    // kept for that very map.
    std::optional<geom::Extents3d> exactBox(ObjectId block, const geom::Matrix3d& linear);
    void keepExactBox(ObjectId block, const geom::Matrix3d& linear, const geom::Extents3d& box);
    // Exact boxes not kept cost a visit of each object of their definitions: the visits of one
    // command (outside commands: while the drawing stays as it is) stay within the expansion
    // bound and 16 for each object of the drawing; beyond, a nested block is measured by its box
    // moved, a looser box that is never refused. The boxes have this share of their own, apart
    // from the command's budget of walks: a box that falls back stays right, a pick or a print
    // that found its share taken would not. False when the visits are not left.
    bool takeExactVisits(std::size_t visits);

private:
    struct Key {
        ObjectId block;
        std::array<double, 9> linear;
        bool operator==(const Key& o) const;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    void dropIfChanged();
    void refillExactVisits();
    void work(ObjectId block, bool withBox);
    static Key keyOf(ObjectId block, const geom::Matrix3d& linear);

    const Database& m_db;
    std::uint64_t m_changes = 0;
    bool m_filled = false;
    std::unordered_map<ObjectId, BlockStats> m_stats;
    std::unordered_map<Key, geom::Extents3d, KeyHash> m_exact;
    std::uint64_t m_exactVisitsLeft = 0;
    bool m_grown = false;
    // The command whose share the visits left are (0: none).
    std::uint64_t m_visitsCommand = 0;
};

// The cache of the database the block belongs to; null for a null id.
BlockCache* blockCacheOf(ObjectId block);

} // namespace host::db::internal
