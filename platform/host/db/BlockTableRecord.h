// A block definition (or model/paper space): origin, entities in order, flags.
#pragma once

#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/geom/Point3d.h"

#include <memory>
#include <vector>

namespace host::db {

class Entity;

inline constexpr const char* kModelSpace = "*Model_Space";
inline constexpr const char* kPaperSpace = "*Paper_Space";

class BlockTableRecord : public SymbolTableRecord {
public:
    BlockTableRecord() = default;
    explicit BlockTableRecord(std::string name) : SymbolTableRecord(std::move(name)) {}

    const char* className() const override { return "AcDbBlockTableRecord"; }
    const char* dxfName() const override { return "BLOCK_RECORD"; }

    const geom::Point3d& origin() const { return m_origin; }
    void setOrigin(const geom::Point3d& p)
    {
        assertWriteEnabled();
        m_origin = p;
    }
    const std::string& comments() const { return m_comments; }
    void setComments(std::string text)
    {
        assertWriteEnabled();
        m_comments = std::move(text);
    }
    // Drawing units of the block (4 = millimetres).
    int insertUnits() const { return m_insertUnits; }
    void setBlockInsertUnits(int units)
    {
        assertWriteEnabled();
        m_insertUnits = static_cast<std::int16_t>(units);
    }
    bool isAnonymous() const;
    bool isLayout() const;
    bool hasAttributeDefinitions() const;
    bool explodable() const { return m_explodable; }
    void setExplodable(bool on)
    {
        assertWriteEnabled();
        m_explodable = on;
    }
    // The layout object of model or paper space, if a reader found one.
    ObjectId layoutId() const { return m_layout; }
    void setLayoutId(ObjectId id)
    {
        assertWriteEnabled();
        m_layout = id;
    }
    // Handles of the file's BLOCK and ENDBLK marks, given out when the record is added.
    Handle beginHandle() const { return m_beginHandle; }
    Handle endHandle() const { return m_endHandle; }
    void setMarkHandles(Handle begin, Handle end);

    // Appends an entity owned by this block; the block must be in a database. Unset layer and
    // linetype become "0" and "ByLayer".
    tvx::Result<ObjectId> appendEntity(std::unique_ptr<Entity> entity, Handle handle = Handle());
    // Every entity in drawing order, erased ones included (skip them with isErased()).
    const std::vector<ObjectId>& allEntityIds() const { return m_entities; }
    std::vector<ObjectId> entityIds() const;

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }
    void onAppended() override;

private:
    friend class Database;

    // Taking back an entity's addition takes it out of the list; false when it was not there.
    bool forgetEntity(ObjectId id);

    std::vector<ObjectId> m_entities;
    geom::Point3d m_origin;
    std::string m_comments;
    ObjectId m_layout;
    Handle m_beginHandle;
    Handle m_endHandle;
    std::int16_t m_insertUnits = 0;
    bool m_explodable = true;
};

} // namespace host::db
