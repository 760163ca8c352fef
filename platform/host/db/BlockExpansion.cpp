// How far block references expand, from the knowledge kept per block definition.
#include "platform/host/db/BlockExpansion.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/internal/BlockCache.h"

namespace host::db {

std::uint64_t expandedObjects(ObjectId block)
{
    internal::BlockCache* cache = internal::blockCacheOf(block);
    return cache ? cache->stats(block).expanded : 0;
}

std::uint64_t expandedObjects(const BlockReference& reference)
{
    std::uint64_t objects = expandedObjects(reference.blockTableRecord());
    for (ObjectId id : reference.attributeIds())
        if (!id.isErased() && objects < kEndlessExpansion)
            ++objects;
    return objects;
}

geom::Extents3d placedBlockBox(const BlockReference& reference)
{
    internal::BlockCache* cache = internal::blockCacheOf(reference.blockTableRecord());
    if (!cache)
        return {};
    geom::Extents3d box = cache->stats(reference.blockTableRecord(), true).box;
    box.transformBy(reference.blockTransform());
    return box;
}

std::string expansionBoundText()
{
    return "block references expand to more than " + std::to_string(kMostExpandedObjects) +
           " objects";
}

bool ExpansionBudget::takeObjects(std::uint64_t objects)
{
    if (objects > m_left) {
        m_exceeded = true;
        return false;
    }
    m_left -= objects;
    return true;
}

} // namespace host::db
