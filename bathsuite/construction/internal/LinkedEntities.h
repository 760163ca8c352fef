// The drawing's entities linked to a wall by its handle in their extended data, found through the
// drawing's link index rather than a selection of the whole drawing.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/db/TypedValue.h"

#include <vector>

class CString;

namespace bathsuite::construction::frame {

// The block references in model or paper space whose extended data names the handle and that
// the selection filter groups (0 type, 2 block name, -4 operators) take; by rising handle.
std::vector<host::db::ObjectId> linkedEntities(const CString& handle,
                                               const host::db::ResultBuffer& filter);

} // namespace bathsuite::construction::frame
