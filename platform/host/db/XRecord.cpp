// Xrecord contents.
#include "platform/host/db/XRecord.h"

#include "platform/host/db/ErrorStatus.h"

namespace host::db {

tvx::Status XRecord::setData(ResultBuffer data)
{
    // The whole list is checked before the write check and the move, so one bad code leaves the
    // old data untouched; an empty list passes.
    for (const TypedValue& v : data)
        if (v.code() < 0 || v.code() >= 1000)
            return dbError(ErrorStatus::InvalidInput, "group code " + std::to_string(v.code()) +
                                                          " is not allowed in an xrecord");
    assertWriteEnabled();
    m_data = std::move(data);
    return tvx::success();
}

} // namespace host::db
