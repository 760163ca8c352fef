// The symbol edit commands: the symbol factor asked on the command line, and mirroring a placed
// symbol about its own axis.
#pragma once

#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

namespace plantools::connect {

// The mirror axis of a symbol (radians) placed at `position` turned by `rotation` when the user
// picked it at `picked`: a pick beside the symbol's X axis (45 to 135 degrees or 225 to 315
// degrees from it, the ends widened by 1e-10) mirrors about the X axis, any other about the Y
// axis.
double symbolMirrorAxisAngle(double rotation, const host::geom::Point3d& position,
                             const host::geom::Point3d& picked);

// The prompt of SymbolFaktor with the factor at `precision` decimals.
CString symbolFactorPrompt(int precision, double factor);

void symbolFaktorCommand();
void symbolSpiegelnCommand();

} // namespace plantools::connect
