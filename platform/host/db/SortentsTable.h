// The draw order of one block (or space): entities sort by a sort handle, their own handle unless
// the table gives them another. Kept in the block's extension dictionary under "ACAD_SORTENTS",
// where other CAD programs look for it.
#pragma once

#include "platform/host/db/DbObject.h"

#include <utility>
#include <vector>

namespace host::db {

class BlockTableRecord;

class SortentsTable : public DbObject {
public:
    const char* className() const override { return "AcDbSortentsTable"; }
    const char* dxfName() const override { return "SORTENTSTABLE"; }

    // The block whose entities the table orders.
    ObjectId blockId() const { return m_block; }
    void setBlockId(ObjectId block)
    {
        assertWriteEnabled();
        m_block = block;
    }

    // Entities with a sort handle of their own, as stored.
    const std::vector<std::pair<ObjectId, Handle>>& entries() const { return m_entries; }
    // For readers restoring a file; kept as read, unknown or erased entities included.
    void setEntriesAsRead(std::vector<std::pair<ObjectId, Handle>> entries)
    {
        assertWriteEnabled();
        m_entries = std::move(entries);
    }
    // The handle an entity sorts by: its entry's, else its own.
    Handle sortHandle(ObjectId entity) const;

    // The block's live entities, bottom first.
    std::vector<ObjectId> drawOrder() const;

    // Moves the entities (those of the block; others are refused) directly above or below the
    // target, or to the top or bottom, keeping their order among themselves.
    tvx::Status moveAbove(const std::vector<ObjectId>& ids, ObjectId target);
    tvx::Status moveBelow(const std::vector<ObjectId>& ids, ObjectId target);
    tvx::Status moveToTop(const std::vector<ObjectId>& ids);
    tvx::Status moveToBottom(const std::vector<ObjectId>& ids);

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    enum class Place { Above, Below, Top, Bottom };
    tvx::Status move(const std::vector<ObjectId>& ids, ObjectId target, Place place);

    ObjectId m_block;
    std::vector<std::pair<ObjectId, Handle>> m_entries;
};

// The live entities of a block, bottom first: by its draw-order table when it has one, else in
// the order they were added.
std::vector<ObjectId> entitiesInDrawOrder(const BlockTableRecord& block);

// The draw-order table of a block, made (with the extension dictionary) when it has none and
// create is set; null when there is none.
tvx::Result<ObjectId> sortentsTableOf(ObjectId block, bool create);

} // namespace host::db
