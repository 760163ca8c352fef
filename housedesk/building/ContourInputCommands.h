// The five contour input commands and what their point input needs beside the contour maker:
// the storey elevation, the wall under a picked point, a class filter for selections and the
// test of an outline that crosses itself.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace housedesk::building {

// "InputStoreyContour", "InputRoomContour", "InputRoomRectangle", "InputShaftRectangle" and
// "InputRoofContour".
void cmdInputStoreyContour();
void cmdInputRoomContour();
void cmdInputRoomRectangle();
void cmdInputShaftRectangle();
void cmdInputRoofContour();

// The raw floor of the active storey while storeys are stacked at their heights; 0 otherwise.
double getCurrentStoreyElevation();

// The entities crossing the point (user coordinates), as a crossing window of no size selects
// them.
std::vector<host::db::ObjectId> selectCrossingAt(const host::geom::Point3d& picked);

// An architecture wall under the picked point (user coordinates): true, its start point's Z and
// its id; false and nothing changed when there is none.
bool findWallAtPoint(const host::geom::Point3d& picked, double& elevation,
                     host::db::ObjectId& wall);

// Keeps the entries that cannot be opened, whose class is `className` or whose DXF name is
// `dxfName` (either may be empty); the count left.
int filterIdsByClass(std::vector<host::db::ObjectId>& ids, const CString& className,
                     const CString& dxfName);

// Whether any two edges of the closed outline that do not share a corner meet, the closing edge
// included.
bool contourCrossesItself(const std::vector<host::geom::Point3d>& points);

} // namespace housedesk::building
