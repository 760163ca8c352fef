// The small operations of the hydraulics command: the pipe of a medium at a point, and blocks
// turned, mirrored or stretched so that their connection points "P1", "P2" and "P3" lie along
// that pipe and face the right neighbour.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace Hydraulics {

// The line of the list through the point whose layer belongs to the first medium, else to the
// second; else the first line through the point whose layer carries no flow or return medium
// ("VL", "RL", "VLK", "RLK"); null when none.
host::db::ObjectId findLineAtPoint(const host::geom::Point3d& point,
                                   const std::vector<host::db::ObjectId>& lines,
                                   const CString& firstMedium, const CString& secondMedium);
// Whether the framework layer name carries the medium of that dictionary key; false without the
// layer manager or for a name that is no framework layer.
bool layerBelongsToMedium(const CString& layerName, const CString& mediumKey);
// The connection engine's medium bit of the entity's layer medium; 0 when there is none.
int getEntityMediumBit(host::db::ObjectId entity);
// The layer of line a when its medium bit is `bit`, else that of line b; null when the chosen
// one cannot be opened.
host::db::ObjectId layerOfLineWithMedium(host::db::ObjectId a, host::db::ObjectId b, int bit);

// Each answers success; a block that cannot be opened, or lacks the points it needs, is left as
// it was.
// Turns the block so that its P1 -> P2 runs along the pipe (start to end) through its position;
// its P3 side, else its left, faces the second pipe when one is given and met by the plane
// through the position across the pipe.
bool alignBlockToLine(host::db::ObjectId block, host::db::ObjectId pipe,
                      host::db::ObjectId secondPipe = host::db::ObjectId());
// Rotates the block about its P1 -> P2 axis until its normal is the reference block's.
bool tiltBlockToNormal(host::db::ObjectId block, host::db::ObjectId reference);
// which 1: P1, 2: P2 is to be strictly nearer to the point; otherwise the valve is mirrored
// across its own x axis through its position.
bool mirrorValveTowards(host::db::ObjectId valve, const host::geom::Point3d& point, int which);
// which 1: P1, 0: P2 is to be strictly nearer to the other block's position; otherwise the pump
// is turned by half a turn.
bool turnPumpTowards(host::db::ObjectId pump, host::db::ObjectId other, int which);
// The actuator takes the valve's placement at its own size, upright in a plan.
bool matchMotorToValve(host::db::ObjectId actuator, host::db::ObjectId valve);
// Scales the block about its position so that P1 -> P3 reaches the pipe's infinite line.
bool stretchBlockToLine(host::db::ObjectId block, host::db::ObjectId pipe);

} // namespace Hydraulics
