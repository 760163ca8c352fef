// An xrecord: a list of typed values kept in a dictionary.
#pragma once

#include "platform/host/db/DbObject.h"

namespace host::db {

class XRecord : public DbObject {
public:
    XRecord() = default;
    explicit XRecord(ResultBuffer data) : m_data(std::move(data)) {}

    const char* className() const override { return "AcDbXrecord"; }
    const char* dxfName() const override { return "XRECORD"; }

    const ResultBuffer& data() const { return m_data; }
    // Group codes 1000 and above (extended data) and negative ones are refused.
    // For readers restoring a file: other programs also store groups 1000-1071 in xrecords.
    void setDataAsRead(ResultBuffer data)
    {
        assertWriteEnabled();
        m_data = std::move(data);
    }
    tvx::Status setData(ResultBuffer data);
    // Duplicate-record cloning (group 280).
    int cloningFlag() const { return m_cloning; }
    void setCloningFlag(int f)
    {
        assertWriteEnabled();
        m_cloning = static_cast<std::int16_t>(f);
    }

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    ResultBuffer m_data;
    std::int16_t m_cloning = 1;
};

} // namespace host::db
