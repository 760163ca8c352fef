// getPunktVertikal: a point straight above or below a base point, its height typed, picked or
// taken from the active storey.
#pragma once

#include "platform/host/geom/Plane.h"
#include "platform/host/geom/Point3d.h"

namespace frame3dui {

// Where the height comes from.
enum class VerticalMode : int {
    Manual = 0,       // typed or picked
    UnderCeiling = 1, // the underside of the active storey's suspended ceiling
    AbovePassage = 2, // the passage height above the active storey's finished floor
    StoreyTable = 3,  // typed or picked, or a level of the active storey named by keyword
};

// The finished floor plus this much (mm) is the height a person passes under.
inline constexpr double kPassageHeightMM = 2000.0;

// The height of a storey level keyword ("Rohfußboden", "Fußboden", "Abhangdecke", "Decke",
// "Oberkante") in mm from the levels the storey manager gives ([0] raw floor ... [4] top);
// nothing for any other word.
bool storeyLevelOfKeyword(const char* keyword, const double levels[5], double& heightMM);

} // namespace frame3dui

// Asks for a new height of `base` (world coordinates): a number is the absolute height, a point
// gives its height, Enter keeps the base's. Storey levels are in mm and scaled by the drawing
// unit ("ZEICHNUNGSEINHEIT"). `point` becomes the base at the new height, `plane` the horizontal
// plane through it. False when the input was cancelled or the storey the mode needs is missing.
bool getPunktVertikal(host::geom::Plane& plane, host::geom::Point3d& point,
                      const host::geom::Point3d& base, int mode);
