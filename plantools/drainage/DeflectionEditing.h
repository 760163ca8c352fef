// EDITUMLENKUNG: a right-angle change of direction of a pipe drawn as lines reshaped into one
// 90 degree bend, two 45 degree bends, or two 45 degree bends with a pipe between them.
#pragma once

#include "platform/host/geom/Vector3d.h"

namespace DG {

// The forms a deflection takes.
enum DeflectionForm { kBend90 = 0, kTwoBends45 = 1, kTwoBends45WithPipe = 2 };

// How far from the corner the chamfer of the form starts on each line, in drawing units: the
// fittings' size twice and the chamfer allowance, within 100 mm at most for two bends and at
// least 200 mm for two bends with a pipe; 0 for the 90 degree bend.
double deflectionChamferLength(int form, double fitScale, double chamferAllowance, double unit);

// Whether two directions make a deflection: 90 degrees apart within 5 degrees.
bool isDeflection(const host::geom::Vector3d& a, const host::geom::Vector3d& b);

} // namespace DG

namespace plantools::drainage {
void editUmlenkungCommand();
} // namespace plantools::drainage
