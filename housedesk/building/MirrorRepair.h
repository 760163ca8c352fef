// The repair of room labels after the host command "MIRROR": the mirrored copies of room labels
// read backwards; the two temperature attributes change places so that the label reads forward.
#pragma once

#include "platform/mfc/CString.h"

namespace housedesk::building {

// Notes, when `commandName` is exactly "MIRROR", where the drawing's handles stand: the copies the
// mirror makes are the labels with handles from there on.
void noteMirrorStart(const CString& commandName);
// Does the repair when `commandName` is exactly "MIRROR"; returns how many labels were repaired.
// Only copies this mirror made are touched: a label mirrored by an earlier command, already
// repaired then, would otherwise be turned back.
int repairMirroredRoomLabels(const CString& commandName);

} // namespace housedesk::building
