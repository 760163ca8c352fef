// XData: extended entity data of one object read into and written from a result-buffer list.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

class RESBUFCLASS;

namespace XData {

// Writes the list (which begins with a 1001 application name) onto the object; the sections of
// the applications it names replace theirs, the others stay. False when the object does not open
// for write or an application is not registered in its drawing.
bool SetXData(host::db::ObjectId id, const RESBUFCLASS& data);
// The application's section of the object's extended data (1001 name first), cursor at its
// start; false, and `data` empty, when the object does not open or carries none of it.
bool GetXData(host::db::ObjectId id, const CString& application, RESBUFCLASS& data);

} // namespace XData
