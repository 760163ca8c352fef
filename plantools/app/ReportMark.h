// The problem marker: an "Error" block on layer "Report" at a point where a fitting or a
// connection failed (larger) or was doubtful (smaller), sized to the current view.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

// The folder of the application that holds the problem marker block; empty without an
// application.
CString getModuleFolder();

// Inserts the marker into the block table record (model space when null); its id, null when the
// block cannot be loaded or inserted.
host::db::ObjectId insertReportMark(const host::geom::Point3d& point, bool isError,
                                    host::db::ObjectId spaceRecord = {});
