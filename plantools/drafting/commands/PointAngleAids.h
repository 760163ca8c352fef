// Input aids for drawing pipes: transparent commands that hand a point to the running command
// (relative to a reference object, relative to a reference point, midway between two points)
// and WINKEL, which sets the snap angle that ortho mode and the next duct run follow.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <optional>
#include <string>

namespace plantools::drafting {

void boCommand();     // BO (transparent)
void bpCommand();     // BP (transparent)
void vmitCommand();   // VMIT (transparent)
void winkelCommand(); // WINKEL

// The point as the host takes typed input: user coordinates with ten decimals, ended by a
// carriage return.
std::string formatSentPoint(const host::geom::Point3d& ucsPoint);

// What BO takes from the object under a pick (user coordinates): the reference point (world)
// and the snap angle; nothing when there is no line or block reference there.
struct BoReference {
    host::geom::Point3d point;
    double angle = 0;
};
std::optional<BoReference> boReference(const host::geom::Point3d& pickUcs);

// The angle (radians, user coordinates) of the first segment of the polyline whose infinite
// line passes through the world point; 0 when none does or the object is no polyline.
double getPolylineSegmentAngle(host::db::ObjectId polyline, const host::geom::Point3d& worldPoint);

// The snap angle WINKEL sets for an angle in radians: axis-parallel angles other than 0 (pi/2,
// pi, 3 pi/2, 2 pi) become 0.
double winkelSnapAngle(double radians);
// The direction angle of a slope in percent, in [0, 2 pi); nothing beyond +-100 %.
std::optional<double> winkelSlopeAngle(double percent);

} // namespace plantools::drafting
