// The commands that work on the profile blocks of an inserted frame: changing a profile's length,
// measuring between profiles and drawing single profiles, angle connectors and parallel
// connectors by hand.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <string>

namespace bathsuite::construction {

// The centre line of a profile block (from 20 mm above its insertion point along its z axis, as
// long as its x scale) and its z axis; false for a null or unreadable reference or a profile of
// no length.
bool getBlockRefAxis(host::db::ObjectId blockRef, host::geom::LineSeg3d& axis,
                     host::geom::Vector3d& zAxis);

// Six decimals without trailing zeros or a trailing point: 1250.5 -> "1250.5", 1200 -> "1200".
std::string formatNumber(double value);

// The point of the axis nearest to the line of sight through the pick (a world point).
host::geom::Point3d axisPointAtPick(const host::geom::LineSeg3d& axis,
                                    const host::geom::Point3d& pickWorld);

// How often the profile is measured again after a length change before the change is given up:
// a target that the moving end cannot reach must not hold the command forever.
inline constexpr int kMaxLengthRounds = 10;

// Lengthens or shortens the profile so that the end nearest to `pickWorld` stops at the face of
// the second profile (whole millimetres); the other end stays. Returns true when the profile was
// changed. A target the end cannot reach within kMaxLengthRounds leaves the profile as it was.
bool extendProfileTo(host::db::ObjectId profile, host::db::ObjectId target,
                     const host::geom::Point3d& pickWorld);

void changeProfileLengthCommand();
void measureDistanceCommand();
void drawProfileCommand();
void drawConnectorCommand();
void drawDoubleConnectorCommand();

} // namespace bathsuite::construction
