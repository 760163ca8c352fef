// How far block references expand, from the knowledge kept per block definition.
#include "platform/host/db/BlockExpansion.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/internal/BlockCache.h"

namespace host::db {

namespace {

// Points into the CommandExpansion that opened the share, so it must be cleared before that object
// goes; null outside a command.
thread_local ExpansionBudget* tCommandBudget = nullptr;
thread_local std::uint64_t tCommandSerial = 0;
// Only grows, while tCommandSerial falls back to 0 between commands, so a later command on this
// thread gets a new number.
thread_local std::uint64_t tCommandsStarted = 0;

} // namespace

CommandExpansion::CommandExpansion()
{
    // An inner scope leaves m_opened false, so its destructor cannot end the outer command's
    // share.
    if (tCommandBudget)
        return;
    tCommandBudget = &m_budget;
    tCommandSerial = ++tCommandsStarted;
    m_opened = true;
}

CommandExpansion::~CommandExpansion()
{
    if (!m_opened)
        return;
    tCommandBudget = nullptr;
    tCommandSerial = 0;
}

ExpansionBudget* CommandExpansion::current()
{
    return tCommandBudget;
}

std::uint64_t CommandExpansion::serial()
{
    return tCommandSerial;
}

std::uint64_t expandedObjects(ObjectId block)
{
    internal::BlockCache* cache = internal::blockCacheOf(block);
    return cache ? cache->stats(block).expanded : 0;
}

std::uint64_t expandedObjects(const BlockReference& reference)
{
    std::uint64_t objects = expandedObjects(reference.blockTableRecord());
    // Stopping at kEndlessExpansion keeps the count from wrapping to 0, which would let an endless
    // block pass as free.
    for (ObjectId id : reference.attributeIds())
        if (!id.isErased() && objects < kEndlessExpansion)
            ++objects;
    return objects;
}

std::uint64_t explodedObjects(const BlockReference& reference)
{
    const auto* block = cast<BlockTableRecord>(reference.blockTableRecord().object());
    return block ? block->allEntityIds().size() : 0;
}

geom::Extents3d blockBox(ObjectId block)
{
    internal::BlockCache* cache = internal::blockCacheOf(block);
    return cache ? cache->stats(block, true).box : geom::Extents3d();
}

geom::Extents3d placedBlockBox(const BlockReference& reference)
{
    geom::Extents3d box = blockBox(reference.blockTableRecord());
    if (!box.isEmpty())
        box.transformBy(reference.blockTransform());
    return box;
}

bool takeBlockLook(ObjectId block)
{
    const auto* record = cast<BlockTableRecord>(block.object());
    // Outside a command each call gets a fresh budget, so looks add up only within one.
    WalkExpansion expansion;
    return expansion->takeObjects(record ? record->allEntityIds().size() : 0);
}

std::string expansionBoundText()
{
    return "block references expand to more than " + std::to_string(kMostExpandedObjects) +
           " objects";
}

bool ExpansionBudget::takeObjects(std::uint64_t objects)
{
    // Compared before subtracting, as the unsigned m_left would wrap. With 300 left, a request for
    // 400 is refused and takes nothing; a later 200 still fits, leaving 100, but m_exceeded stays
    // true.
    if (objects > m_left) {
        m_exceeded = true;
        return false;
    }
    m_left -= objects;
    return true;
}

} // namespace host::db
