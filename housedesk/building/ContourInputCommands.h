// The five contour input commands and what their point input needs beside the contour maker:
// the storey elevation, the wall under a picked point, a class filter for selections and the
// test of an outline that crosses itself.
#pragma once

#include "platform/host/db/Ads.h"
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

// A point between the geometry and the host's prompt form.
void toAdsPoint(const host::geom::Point3d& p, host::db::ads_point out);
host::geom::Point3d fromAdsPoint(const host::db::ads_point p);
// The objects of a selection set (the set stays the caller's).
std::vector<host::db::ObjectId> idsOfSelection(const host::db::ads_name set);

// The entities crossing the point (user coordinates), as a crossing window of no size selects
// them.
std::vector<host::db::ObjectId> selectCrossingAt(const host::geom::Point3d& picked);

// An architecture wall under the picked point (user coordinates): true, its start point's Z and
// its id; false and nothing changed when there is none. A wall of the current storey comes
// first; another storey's counts only outside the current storey's outlines.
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
