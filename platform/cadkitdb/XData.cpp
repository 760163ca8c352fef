// Extended entity data through result-buffer lists.
#include "platform/cadkitdb/XData.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/DbObject.h"
#include "platform/host/db/ObjectPtr.h"

namespace XData {

bool SetXData(host::db::ObjectId id, const RESBUFCLASS& data)
{
    host::db::ObjectPtr<host::db::DbObject> object(id, host::db::OpenMode::ForWrite);
    return object.ok() && object->setXData(data.ToResultBuffer()).ok();
}

bool GetXData(host::db::ObjectId id, const CString& application, RESBUFCLASS& data)
{
    data.Empty();
    host::db::ObjectPtr<host::db::DbObject> object(id, host::db::OpenMode::ForRead);
    if (!object.ok())
        return false;
    data.FromResultBuffer(object->xData(application.str()));
    data.Rewind();
    return !data.IsEmpty();
}

} // namespace XData
