// Record names and the records every drawing keeps.
#include "platform/host/db/SymbolTableRecord.h"

#include "platform/host/db/ErrorStatus.h"
#include "platform/host/db/SymbolTable.h"

namespace host::db {

// Decides which table records belong to every drawing and uses that to refuse erasing or renaming
// them. The answer depends on the owning table's kind as well as the name, so a record outside a
// symbol table is not standard. A rename goes through the owning table first, and the record's own
// name changes once the table has accepted it.
bool SymbolTableRecord::isStandardRecord() const
{
    const auto* table = cast<SymbolTable>(ownerId().object());
    if (!table)
        return false;
    std::string key = upperKey(m_name);
    switch (table->kind()) {
    case TableKind::Block:
        return key == "*MODEL_SPACE" || key == "*PAPER_SPACE";
    case TableKind::Layer:
        return key == "0";
    case TableKind::Linetype:
        return key == "BYLAYER" || key == "BYBLOCK" || key == "CONTINUOUS";
    case TableKind::TextStyle:
        return key == "STANDARD";
    case TableKind::RegApp:
        return key == "ACAD";
    }
    return false;
}

// Un-erasing passes straight through, since the standard test applies when erasing is true.
tvx::Status SymbolTableRecord::canErase(bool erasing) const
{
    if (erasing && isStandardRecord())
        return dbError(ErrorStatus::CannotBeErased, quoted(m_name) + " belongs to every drawing");
    return tvx::success();
}

tvx::Status SymbolTableRecord::setName(std::string name)
{
    // Comparing upper-case keys lets a standard record change its letter case: "Standard" may
    // become "STANDARD", but not "Notes".
    if (isStandardRecord() && upperKey(name) != upperKey(m_name))
        return dbError(ErrorStatus::CannotRename, quoted(m_name) + " belongs to every drawing");
    if (auto* table = cast<SymbolTable>(ownerId().object())) {
        // The table needs the old name to find its index entry, so this must run before m_name is
        // overwritten. A refusal returns with the record's name unchanged.
        if (tvx::Status s = table->rename(objectId(), m_name, name); !s)
            return s;
    } else if (name.empty()) {
        return dbError(ErrorStatus::InvalidKey, "empty name");
    }
    assertWriteEnabled();
    m_name = std::move(name);
    return tvx::success();
}

} // namespace host::db
