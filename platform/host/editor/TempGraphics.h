// Temporary graphics and input-point monitors: what a user would see while picking, recorded.
#pragma once

#include "platform/host/geom/Point3d.h"

#include <string>
#include <vector>

namespace host::editor {

// One vector drawn on the screen (grdraw, a jig's preview), in UCS as the caller gave it.
struct TempVector {
    host::geom::Point3d from;
    host::geom::Point3d to;
    int color = 7;
    bool highlight = false;
};

// What was drawn since the last redraw, in order.
std::vector<TempVector>& temporaryGraphics();
// Redraws taken (modes as given), for callers that check the screen was cleaned.
std::vector<int>& redrawLog();
// The text shown in the status area (grtext box -2); empty until one is shown.
std::string& statusAreaText();
// Writes a text into a screen area: box -2 is the status area (kept in statusAreaText); the
// menu boxes are not shown here. RTNORM (5100), RTERROR (-5001) for a null text.
int acedGrText(int box, const char* text, int highlight);

// One point the user is moving to or picks, as input-point monitors see it.
struct InputPoint {
    host::geom::Point3d raw;      // where the cursor is (UCS)
    host::geom::Point3d computed; // after object snap
    bool picked = false;          // false while dragging
    std::string tooltip;          // a monitor may set it
};

class InputPointMonitor {
public:
    virtual ~InputPointMonitor() = default;
    virtual void monitorInputPoint(InputPoint& point) = 0;
    // Whether the monitor's own graphics are left out of object snaps (they are never drawn here).
    virtual bool excludeFromOsnapCalculation() const { return true; }
};

void addInputPointMonitor(InputPointMonitor* monitor);
void removeInputPointMonitor(InputPointMonitor* monitor);
// Tells every monitor about a point; returns the last tooltip set.
std::string notifyInputPoint(const host::geom::Point3d& raw, const host::geom::Point3d& computed,
                             bool picked);

} // namespace host::editor
