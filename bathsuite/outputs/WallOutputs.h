// What the installation walls use of the wall outputs: the mounting-plan layout of a wall and
// the output commands. Position numbers, saw labels and wall dimensions are built; the mounting
// plans say on the command line that they are not available and change nothing.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace bathsuite::outputs {

// The paper-space layout of that name; the null id when there is none.
host::db::ObjectId getIwLayout(const CString& layoutName, bool create);
// True when the layout became current.
bool setCurrentLayoutId(host::db::ObjectId layout);
// Prepares the layout's viewports for one wall; true on success.
bool setupWallViewports(host::db::ObjectId layout, const host::geom::Vector3d& viewDir,
                        host::db::ObjectId bodyId, int wallNumber);

// The handlers of the output commands.
void defineIwVpPropsCommand();
void positionComponentCommand();
void iwLayoutCommand();
void sawLabelsCommand();
void dimWallCommand();
void updatePosnrCommand();

// The message every operation above gives.
CString outputsNotAvailableText();

} // namespace bathsuite::outputs
