// ConnectWalls: the user picks two architecture walls; walls whose lines meet are brought to
// their common point (or given a cleanup radius there), parallel walls are brought to a common
// end and, lying apart, bridged by a filler wall.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/mfc/CString.h"

class AecDbWall;

namespace housedesk::rooms {

// True when the walls were connected; `message` is set only for walls at different heights.
bool connectTwoWalls(host::db::ObjectId a, host::db::ObjectId b, CString& message);
// A cleanup radius of 1.01 times the gap at the end of `w1` that faces `w2`, at most `limit`.
bool addCleanupOverride(host::db::ObjectId w1, host::db::ObjectId w2, double limit);
// A wall between the nearest points of `a` and `b` when they lie at least `leastGap` apart:
// min(0.75 gap, (width a + width b) / 4) wide, on a's layer with a's height.
bool addFillerWall(host::db::ObjectId& out, host::db::ObjectId a, host::db::ObjectId b,
                   double leastGap);
// The line the wall cleans up along.
host::geom::LineSeg3d wallCleanupLine(const AecDbWall& wall);

void cmdConnectWalls();

} // namespace housedesk::rooms
