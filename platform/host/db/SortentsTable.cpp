/*
 * Keeps the draw order of a block's entities as pairs of entity and sort handle, an entity without
 * a pair sorting by its own handle. The order runs from bottom to top. Every move goes through
 * move(), which takes the current order from drawOrder(), rearranges it and writes back only the
 * pairs that differ from the default. The free functions find the table through the block's
 * extension dictionary, where sortentsTableOf() can also create it.
 */
#include "platform/host/db/SortentsTable.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ErrorStatus.h"
#include "platform/host/db/ObjectPtr.h"

#include <algorithm>
#include <map>
#include <set>

namespace host::db {

namespace {

constexpr const char* kSortentsKey = "ACAD_SORTENTS";

// The block's live entities ordered by the sort handles a lookup gives; equal sort handles
// (a damaged or foreign table) fall back to the entities' own handles.
template <typename SortOf>
std::vector<ObjectId> orderBy(const BlockTableRecord& block, SortOf sortOf)
{
    std::vector<ObjectId> ids = block.entityIds();
    std::stable_sort(ids.begin(), ids.end(), [&](ObjectId a, ObjectId b) {
        // The fallback on the entities' own handles keeps the result definite when two sort
        // handles are equal: with both at 20, entity 11 comes before entity 12.
        const Handle sa = sortOf(a), sb = sortOf(b);
        return sa != sb ? sa < sb : a.handle() < b.handle();
    });
    return ids;
}

} // namespace

// The first entry of an entity counts if it has several; drawOrder() keeps to the same rule, as
// emplace does not replace a key.
Handle SortentsTable::sortHandle(ObjectId entity) const
{
    for (const auto& [id, sort] : m_entries)
        if (id == entity)
            return sort;
    return entity.handle();
}

std::vector<ObjectId> SortentsTable::drawOrder() const
{
    const auto* block = cast<BlockTableRecord>(m_block.object());
    if (!block)
        return {};
    // A map built once, since sorting asks for handles many times and sortHandle() searches the
    // entries from the start on each call.
    std::map<ObjectId, Handle> sorts;
    for (const auto& [id, sort] : m_entries)
        sorts.emplace(id, sort);
    return orderBy(*block, [&](ObjectId id) {
        const auto it = sorts.find(id);
        return it != sorts.end() ? it->second : id.handle();
    });
}

tvx::Status SortentsTable::moveAbove(const std::vector<ObjectId>& ids, ObjectId target)
{
    return move(ids, target, Place::Above);
}

tvx::Status SortentsTable::moveBelow(const std::vector<ObjectId>& ids, ObjectId target)
{
    return move(ids, target, Place::Below);
}

tvx::Status SortentsTable::moveToTop(const std::vector<ObjectId>& ids)
{
    return move(ids, ObjectId(), Place::Top);
}

tvx::Status SortentsTable::moveToBottom(const std::vector<ObjectId>& ids)
{
    return move(ids, ObjectId(), Place::Bottom);
}

// With entities A, B, C of handles 10, 11, 12, moving A to the top gives the order B, C, A and the
// sort handles 10, 11, 12 in that order. Moving A back to the bottom gives each its own handle
// again, and no entry is left.
tvx::Status SortentsTable::move(const std::vector<ObjectId>& ids, ObjectId target, Place place)
{
    std::vector<ObjectId> order = drawOrder();
    if (order.empty())
        return dbError(ErrorStatus::InvalidInput, "the draw-order table has no block");
    // Sets make the lookups quick and let an id given twice count once. All checks come before the
    // first change, so a refused move leaves the table as it was.
    const std::set<ObjectId> ordered(order.begin(), order.end());
    const std::set<ObjectId> moving(ids.begin(), ids.end());
    for (ObjectId id : moving)
        if (ordered.count(id) == 0)
            return dbError(ErrorStatus::InvalidInput, "entity is not in the table's block");
    const bool relative = place == Place::Above || place == Place::Below;
    // A target that is itself moving would not be in the rest, where its place is looked up below.
    if (relative && (moving.count(target) > 0 || ordered.count(target) == 0))
        return dbError(ErrorStatus::InvalidInput, "invalid target of the draw order");

    std::vector<ObjectId> moved, rest;
    // Walking the current order, not the caller's list, keeps the moved entities in their order
    // among themselves.
    for (ObjectId id : order)
        (moving.count(id) > 0 ? moved : rest).push_back(id);
    // The bottom place needs no branch of its own: it is the beginning.
    auto at = rest.begin();
    if (place == Place::Top)
        at = rest.end();
    else if (relative)
        at = std::find(rest.begin(), rest.end(), target) + (place == Place::Above ? 1 : 0);
    rest.insert(at, moved.begin(), moved.end());

    // The block's own handles, rising, are handed out again in the new order: the sort handles
    // stay a permutation of handles in use, and entities added later still come out on top.
    std::vector<Handle> handles;
    handles.reserve(rest.size());
    for (ObjectId id : rest)
        handles.push_back(id.handle());
    std::sort(handles.begin(), handles.end());
    assertWriteEnabled();
    // Entries of entities not ordered now (erased ones) are kept, so that undoing the erase
    // brings them back where they were.
    std::erase_if(m_entries, [&](const auto& e) { return ordered.count(e.first) > 0; });
    for (size_t i = 0; i < rest.size(); ++i)
        if (rest[i].handle() != handles[i])
            m_entries.emplace_back(rest[i], handles[i]);
    return tvx::success();
}

std::vector<ObjectId> entitiesInDrawOrder(const BlockTableRecord& block)
{
    // A table that is erased or names another block is passed over, and the block's own order is
    // used.
    if (const auto* dict = cast<Dictionary>(block.extensionDictionary().object()))
        if (const auto* table = cast<SortentsTable>(dict->getAt(kSortentsKey).object());
            table && !table->isErased() && table->blockId() == block.objectId())
            return table->drawOrder();
    return block.entityIds();
}

// Without create, a null id returned as success means that there is no table yet; errors are kept
// for a missing block, a broken dictionary or a foreign object under the key. With create, block
// and dictionary are opened for writing, as either may get a new entry.
tvx::Result<ObjectId> sortentsTableOf(ObjectId blockId, bool create)
{
    ObjectPtr<BlockTableRecord> block(blockId, create ? OpenMode::ForWrite : OpenMode::ForRead);
    if (!block)
        return dbError(ErrorStatus::InvalidInput, "no block for a draw-order table");
    ObjectId dictId = block->extensionDictionary();
    if (dictId.isNull()) {
        if (!create)
            return ObjectId();
        tvx::Result<ObjectId> made = block->createExtensionDictionary();
        if (!made)
            return made.error();
        dictId = *made;
    }
    ObjectPtr<Dictionary> dict(dictId, create ? OpenMode::ForWrite : OpenMode::ForRead);
    if (!dict)
        return dbError(ErrorStatus::InvalidInput, "the block's extension dictionary is broken");
    const ObjectId found = dict->getAt(kSortentsKey);
    if (!found.isNull()) {
        if (!cast<SortentsTable>(found.object()))
            return dbError(ErrorStatus::InvalidInput,
                           "\"ACAD_SORTENTS\" of the block is no draw-order table");
        return found;
    }
    if (!create)
        return ObjectId();
    auto table = std::make_unique<SortentsTable>();
    // Must be set before the table is handed over, and entitiesInDrawOrder() ignores a table whose
    // block id does not match.
    table->setBlockId(blockId);
    return dict->setAt(kSortentsKey, std::move(table));
}

} // namespace host::db
