// Labels filled with the facility-management attribute values of the labelled object.
#pragma once

#include "platform/frame3d/tvxLabelManager.h"

namespace plantools::app {

// The label group under which plantools fills facility labels.
inline constexpr const char* kFacilityLabelGroup = "tvxFmLabels";

// The facility attribute values of an object, by name; empty when it has none. The facility
// tools set it when the module starts.
using FacilityValuesFn = tvxLabelVars (*)(host::db::ObjectId object);
void setFacilityValuesSource(FacilityValuesFn fn);
FacilityValuesFn facilityValuesSource();

// Sets each facility attribute of the object as a variable of the label; an object without
// facility attributes leaves the label as it is.
void updateFacilityLabel(host::db::ObjectId object, tvxDbLabel& label);

} // namespace plantools::app
