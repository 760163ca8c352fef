// The base of table records: a name and the file's flags.
#pragma once

#include "platform/host/db/DbObject.h"

#include <string>

namespace host::db {

class SymbolTableRecord : public DbObject {
public:
    const std::string& name() const { return m_name; }
    // Renaming a record in a table fails for an invalid or taken name.
    tvx::Status setName(std::string name);
    // The file's flags (group 70) other than those with a property of their own.
    int flags() const { return m_flags; }
    void setFlags(int f)
    {
        assertWriteEnabled();
        m_flags = static_cast<std::int16_t>(f);
    }
    // Layer "0", linetypes "ByLayer", "ByBlock" and "Continuous", text style "Standard",
    // application "ACAD" and model and paper space: every drawing has them, so they can be
    // neither erased nor renamed.
    bool isStandardRecord() const;

protected:
    tvx::Status canErase(bool erasing) const override;
    SymbolTableRecord() = default;
    explicit SymbolTableRecord(std::string name) : m_name(std::move(name)) {}
    SymbolTableRecord(const SymbolTableRecord&) = default;
    SymbolTableRecord& operator=(const SymbolTableRecord&) = default;

private:
    friend class SymbolTable;
    std::string m_name;
    std::int16_t m_flags = 0;
};

} // namespace host::db
