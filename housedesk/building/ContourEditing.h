// Editing the outline of existing contour areas: the commands that insert a stretch of points and
// remove corners, and the grips of contour areas (corners, edge middles, reference point).
#pragma once

#include "platform/buildrec/tvxDbBaseObject.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace housedesk::building {

// "InsertContourPoints": replaces a stretch of an outline by a path drawn from edge to edge.
void cmdInsertContourPoints();
// "RemoveContourPoints": removes picked corners; an outline of three corners goes as a whole.
void cmdRemoveContourPoints();

// The outline with the stretch between its points `s` and `e` replaced by the path's inner points
// (the path runs from outline point s to outline point e); what the insert command does once
// both ends lie on the outline. Refused (nothing) when s or e is out of range or s equals e.
std::optional<std::vector<host::geom::Point3d>>
replaceContourStretch(const std::vector<host::geom::Point3d>& outline, int s, int e,
                      std::vector<host::geom::Point3d> path);

// The grips of a contour area and what dragging them does; the host's status codes (0 done,
// 3 empty outline, 34 not a contour area, 431 a grip of someone else).
int provideContourGrips(host::db::ObjectId entity, std::vector<tvxGripData>& grips);
int moveContourGrip(host::db::ObjectId entity, std::vector<tvxGripData>& hotGrips,
                    const host::geom::Vector3d& offset);
CString contourGripTooltip(const tvxGripData& grip);

// Sets and takes away the grip providers of the contour-area class.
void registerContourGrips();
void unregisterContourGrips();

} // namespace housedesk::building
