// The settings of the building manager: their definitions with defaults and save types.
#pragma once

#include "platform/mfc/CString.h"

class TARVEXVARS;

namespace housedesk::app {

// The first group: the room-label block.
void defineHousedeskVariables1(TARVEXVARS* store);
// The second group: wall and opening widths and rounding, the largest wall width, the temperature
// rules, the room-label block of the room search, the north angle and the drawing mode.
void defineHousedeskVariables2(TARVEXVARS* store);

// The default of GM_DRAWING_MODE for a drawing that has none: 1 (storeys stacked at their true
// heights) unless the framework's last assistant profile is the building manager's, in which case
// 1 for a 3D drawing (drawing type 2) and 0 (storeys side by side) for any other.
int defaultDrawingMode(const CString& lastProfile, const CString& translatedProfile,
                       int drawingType);

} // namespace housedesk::app
