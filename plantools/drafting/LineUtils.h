// LineUtils: keeping pipe runs whole while they are edited by hand: joining two lines, chamfering
// a corner, taking a block out of its pipe.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <vector>

namespace ConnTypes {
struct tAttrData;
}

namespace LineUtils {

enum ELineEdge { kStartEdge = 0, kEndEdge = 1 };

// Joins two lines picked at the points (user coordinates): merged or stretched when they lie on
// one straight line, a corner (host fillet or chamfer by the medium's chamfer value) when they
// meet, a connecting line between their closest points when they do not. 0 nothing done,
// 1 joined, 2 a connecting line was drawn (the last connecting line). `quiet` shows no message.
int connectLines(host::db::ObjectId first, const host::geom::Point3d& firstPick,
                 host::db::ObjectId second, const host::geom::Point3d& secondPick, bool quiet);
// The line that the last result 2 drew, and its midpoint (world coordinates); null when none.
host::db::ObjectId lastConnectingLine();
host::geom::Point3d lastConnectingLineMidpoint();

// Cuts the corner that two lines share by a chamfer line `distance` back along both. False when
// they share no end or one is not longer than the distance.
bool chamferLinesAtCorner(host::db::ObjectId first, host::db::ObjectId second, double distance);
// Moves the line's end at `from` (within 1.0) to `to` when the line runs through both points.
bool extendLineToPoint(host::db::ObjectId line, const host::geom::Point3d& from,
                       const host::geom::Point3d& to);
// Runs the host's fillet (`fillet` set) or chamfer on the two picks; a first line that the host
// shortened gets its end points back, so it is only ever extended.
void filletOrChamfer(host::db::ObjectId first, const host::geom::Point3d& firstPick,
                     host::db::ObjectId second, const host::geom::Point3d& secondPick, bool fillet);
// The entity the last host fillet or chamfer made; null when it made none.
host::db::ObjectId lastFilletEntity();

// Closes the pipe under a block: its connection points are joined in pairs, else the line ends
// are pulled to its insertion point. True when the block has connection points.
bool removeBlockFromPipe(host::db::ObjectId blockReference, bool eraseBlock);
// Pulls the line and polyline ends at the block's connection points to its insertion point;
// `moved` receives their ids. True when an end moved.
bool removeBlockJoinLines(host::db::ObjectId blockReference, bool eraseBlock,
                          std::vector<host::db::ObjectId>& moved);
// Swaps two connection records; false (nothing swapped) for an index outside the array.
bool swapAttrData(std::vector<ConnTypes::tAttrData>& points, int first, int second);

} // namespace LineUtils
