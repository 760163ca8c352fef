// The per-definition knowledge of block references, worked out depth first without the call
// stack, and the exact boxes kept by block and linear map.
#include "platform/host/db/internal/BlockCache.h"

#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Proxy.h"

#include <bit>
#include <cstring>
#include <typeinfo>
#include <unordered_set>
#include <vector>

namespace host::db::internal {

namespace {

// Exact boxes kept at most, over all blocks: a block measured under ever new turns keeps no
// more than memory allows; the others are worked out again when asked for.
constexpr std::size_t kMostKeptBoxes = 1 << 16;

std::uint64_t plus(std::uint64_t a, std::uint64_t b)
{
    return a > kEndlessExpansion - b ? kEndlessExpansion : a + b;
}

// A nested block's stats taken into those of the block that places it.
void addPlaced(BlockStats& into, const BlockStats& child, const geom::Matrix3d& placement)
{
    into.expanded = plus(into.expanded, child.expanded);
    into.cyclic = into.cyclic || child.cyclic;
    if (child.box.isEmpty())
        return;
    geom::Extents3d box = child.box;
    box.transformBy(placement);
    into.box.addExt(box);
}

} // namespace

bool BlockCache::Key::operator==(const Key& o) const
{
    return block == o.block && std::memcmp(linear.data(), o.linear.data(), sizeof linear) == 0;
}

std::size_t BlockCache::KeyHash::operator()(const Key& key) const
{
    std::size_t h = key.block.hash();
    for (double v : key.linear)
        h = h * 1099511628211ull ^ std::bit_cast<std::uint64_t>(v);
    return h;
}

BlockCache::Key BlockCache::keyOf(ObjectId block, const geom::Matrix3d& linear)
{
    Key key{block, {}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            key.linear[static_cast<std::size_t>(r * 3 + c)] = linear(r, c);
    return key;
}

void BlockCache::dropIfChanged()
{
    const std::uint64_t command = CommandExpansion::serial();
    if (!m_filled || m_changes != m_db.changeCount()) {
        m_stats.clear();
        m_exact.clear();
        m_changes = m_db.changeCount();
        m_filled = true;
        // Outside a command each state of the drawing has visits of its own; a command that
        // changes the drawing again and again (each change drops the boxes) has one share in all.
        if (command == 0)
            refillExactVisits();
    }
    if (command != 0 && command != m_visitsCommand) {
        m_visitsCommand = command;
        refillExactVisits();
    }
}

void BlockCache::refillExactVisits()
{
    m_exactVisitsLeft = kMostExpandedObjects;
    m_grown = false;
}

const BlockStats& BlockCache::stats(ObjectId block, bool withBox)
{
    dropIfChanged();
    if (auto known = m_stats.find(block);
        known != m_stats.end() && (known->second.boxed || !withBox))
        return known->second;
    work(block, withBox);
    return m_stats[block];
}

void BlockCache::work(ObjectId start, bool withBox)
{
    // Depth first over "block inserts block", on a stack of its own: a chain of blocks thousands
    // deep is a file of a few hundred kilobytes. A block met again on the path closes a cycle.
    struct Frame {
        ObjectId block;
        const std::vector<ObjectId>* entities = nullptr;
        std::size_t next = 0;
        BlockStats stats;
        geom::Matrix3d childPlacement; // of the nested block being worked out
    };
    std::vector<Frame> path;
    std::unordered_set<ObjectId> onPath;
    const auto enter = [&](ObjectId block) {
        const auto* record = cast<BlockTableRecord>(block.object());
        if (!record) {
            m_stats[block] = BlockStats{0, false, {}, true};
            return false;
        }
        path.push_back(
            Frame{block, &record->allEntityIds(), 0, BlockStats{0, false, {}, withBox}, {}});
        onPath.insert(block);
        return true;
    };
    if (!enter(start))
        return;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next == frame.entities->size()) {
            const BlockStats done = frame.stats;
            const ObjectId block = frame.block;
            onPath.erase(block);
            path.pop_back();
            m_stats[block] = done;
            if (!path.empty())
                addPlaced(path.back().stats, done, path.back().childPlacement);
            continue;
        }
        const ObjectId id = (*frame.entities)[frame.next++];
        const DbObject* object = id.isErased() ? nullptr : id.object();
        const auto* entity = cast<Entity>(object);
        if (!entity)
            continue;
        frame.stats.expanded = plus(frame.stats.expanded, 1);
        ObjectId nested;
        geom::Matrix3d placement;
        if (const auto* reference = cast<BlockReference>(entity)) {
            nested = reference->blockTableRecord();
            placement = reference->blockTransform();
            for (ObjectId attributeId : reference->attributeIds()) {
                const auto* attribute = attributeId.isErased() ? nullptr : attributeId.object();
                const auto* text = cast<Entity>(attribute);
                if (!text)
                    continue;
                frame.stats.expanded = plus(frame.stats.expanded, 1);
                if (!withBox)
                    continue;
                if (tvx::Result<geom::Extents3d> box = text->getGeomExtents())
                    frame.stats.box.addExt(*box);
            }
        } else {
            if (withBox)
                if (tvx::Result<geom::Extents3d> box = entity->getGeomExtents())
                    frame.stats.box.addExt(*box);
            // A dimension draws its lines and texts through a block of its own, in place.
            if (const auto* proxy = cast<ProxyEntity>(entity)) {
                const std::string name = proxy->dimensionBlockName();
                if (!name.empty())
                    nested = m_db.findBlock(name);
            }
        }
        if (nested.isNull())
            continue;
        if (onPath.count(nested)) {
            frame.stats.cyclic = true;
            frame.stats.expanded = kEndlessExpansion;
            continue;
        }
        if (auto known = m_stats.find(nested);
            known != m_stats.end() && (known->second.boxed || !withBox)) {
            addPlaced(frame.stats, known->second, placement);
            continue;
        }
        frame.childPlacement = placement;
        enter(nested);
    }
}

std::optional<geom::Extents3d> BlockCache::exactBox(ObjectId block, const geom::Matrix3d& linear)
{
    dropIfChanged();
    if (auto kept = m_exact.find(keyOf(block, linear)); kept != m_exact.end())
        return kept->second;
    return std::nullopt;
}

void BlockCache::keepExactBox(ObjectId block, const geom::Matrix3d& linear,
                              const geom::Extents3d& box)
{
    dropIfChanged();
    if (m_exact.size() < kMostKeptBoxes)
        m_exact.emplace(keyOf(block, linear), box);
}

bool BlockCache::takeExactVisits(std::size_t visits)
{
    dropIfChanged();
    if (visits > m_exactVisitsLeft && !m_grown) {
        // A large drawing has more to measure: 16 visits more for each object it holds.
        m_grown = true;
        m_exactVisitsLeft += 16 * static_cast<std::uint64_t>(m_db.objectCount());
    }
    if (visits > m_exactVisitsLeft)
        return false;
    m_exactVisitsLeft -= visits;
    return true;
}

BlockCache* blockCacheOf(ObjectId block)
{
    Database* db = block.database();
    return db ? &db->blockCache() : nullptr;
}

} // namespace host::db::internal
