// The repair of room labels after the host command "MIRROR": the mirrored copies of room labels
// read backwards; the two temperature attributes change places so that the label reads forward.
#pragma once

#include "platform/mfc/CString.h"

namespace housedesk::building {

// Does the repair when `commandName` is exactly "MIRROR"; returns how many labels were repaired.
int repairMirroredRoomLabels(const CString& commandName);

} // namespace housedesk::building
