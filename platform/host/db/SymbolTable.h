// A symbol table (blocks, layers, linetypes, text styles, registered applications): records
// by name, case-insensitive, in the order they were added.
#pragma once

#include "platform/host/db/DbObject.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host::db {

class SymbolTableRecord;

enum class TableKind { Block = 0, Layer = 1, Linetype = 2, TextStyle = 3, RegApp = 4 };

// The table's name in files ("BLOCK_RECORD", "LAYER", "LTYPE", "STYLE", "APPID").
const char* tableName(TableKind kind);
// The key names are compared by: upper case (ASCII).
std::string upperKey(std::string_view name);

class SymbolTable : public DbObject {
public:
    explicit SymbolTable(TableKind kind) : m_kind(kind) {}

    const char* className() const override;
    const char* dxfName() const override { return "TABLE"; }
    TableKind kind() const { return m_kind; }

    // Null when there is no live record of that name.
    ObjectId getAt(std::string_view name, bool includeErased = false) const;
    bool has(std::string_view name) const { return !getAt(name).isNull(); }
    // Adds a record (the table must be in a database): the name must be valid and free; a block
    // named "*U" (or "*") gets the next free anonymous name "*U<n>", one named "*D" the next
    // free dimension geometry name "*D<n>".
    tvx::Result<ObjectId> add(std::unique_ptr<SymbolTableRecord> record, Handle handle = Handle());
    // All records in order, erased ones included (check isErased).
    const std::vector<ObjectId>& recordIds() const { return m_records; }
    std::vector<ObjectId> liveRecordIds() const;

    // Checks a name for the table: not empty, at most 255 bytes, none of <>/\":;?*|,=`
    // (a leading '*' is allowed in the block table).
    tvx::Status validateName(std::string_view name) const;
    // Keeps the name index in step when a record is renamed.
    tvx::Status rename(ObjectId record, std::string_view oldName, std::string_view newName);
    // Two records of this table trade names (a layout's block becoming "*Paper_Space").
    tvx::Status swapRecordNames(ObjectId a, ObjectId b);

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    TableKind m_kind;
    std::vector<ObjectId> m_records;
    std::unordered_map<std::string, ObjectId> m_index;
    int m_nextAnonymous = 1;
    int m_nextDimensionBlock = 1;
};

} // namespace host::db
