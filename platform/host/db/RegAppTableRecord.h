// A registered application name, required before extended data under that name is stored.
#pragma once

#include "platform/host/db/SymbolTableRecord.h"

namespace host::db {

class RegAppTableRecord : public SymbolTableRecord {
public:
    RegAppTableRecord() = default;
    explicit RegAppTableRecord(std::string name) : SymbolTableRecord(std::move(name)) {}

    const char* className() const override { return "AcDbRegAppTableRecord"; }
    const char* dxfName() const override { return "APPID"; }

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }
};

} // namespace host::db
