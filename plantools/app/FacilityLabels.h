// Labels filled with the facility-management attribute values of the labelled object.
#pragma once

#include "platform/frame3d/tvxLabelManager.h"

namespace plantools::app {

// The label group under which plantools fills facility labels.
inline constexpr const char* kFacilityLabelGroup = "tvxFmLabels";

// Sets each facility attribute of the object as a variable of the label; an object without
// facility attributes leaves the label as it is.
void updateFacilityLabel(host::db::ObjectId object, tvxDbLabel& label);

} // namespace plantools::app
