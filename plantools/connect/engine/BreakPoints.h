// The pending gaps that loop-through connections leave in a pipe, and the split of a pipe at them.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Point3d.h"

#include <optional>
#include <utility>
#include <vector>

// One gap to be cut into a pipe: the pipe stops at the first point and goes on at the second.
struct tBreakPair {
    host::geom::Point3d first;
    host::geom::Point3d second;
};

// The module-wide list of gaps collected for one pipe. Connections append to it; the caller
// empties it before a connection or a group of connections to one pipe and then splits the pipe.
std::vector<tBreakPair>& pendingBreakPoints();
void addPendingBreakPoints(const host::geom::Point3d& first, const host::geom::Point3d& second);
void clearPendingBreakPoints();

// The gaps turned to run in the line's direction (start to end) and ordered along it: a gap
// whose first point lies behind the line's start comes before one ahead of it, and of two on
// the same side the one nearer to the start comes first.
std::vector<tBreakPair> orderBreakPairsAlongLine(const host::geom::LineSeg3d& line,
                                                 std::vector<tBreakPair> pairs);

// What a split does to a line: its new end and the pieces added after it.
struct tLineSplit {
    host::geom::Point3d newEnd;
    std::vector<std::pair<host::geom::Point3d, host::geom::Point3d>> pieces;
};

// The split of the line at the gaps; nothing when there is nothing to split (no gap, or one
// gap that the line already starts behind).
std::optional<tLineSplit> planLineSplit(const host::geom::LineSeg3d& line,
                                        const std::vector<tBreakPair>& pairs);

// Splits the pipe line at the pending gaps: the line keeps the piece up to the first gap and
// new lines on its layer take the pieces between and after the gaps. ids receives the line
// followed by the new lines. Returns their number, 0 when nothing had to be split, -1 when no
// gap is pending or the line cannot be opened for writing.
int splitLineAtBreakPoints(host::db::ObjectId lineId, std::vector<host::db::ObjectId>& ids);

// What a loop-through connection does to its pipe: with trim the pipe is cut back to the one
// crossing (its end when the crossing lies from the target point in the pipe's direction,
// else its start); without it the two crossings are ordered along the pipe and, when
// adjustEnds is set, a gap reaching over the pipe's start or end moves that end to the gap's
// far side. Returns the gap for the pending list (the single crossing twice).
tBreakPair cutLoopGap(host::geom::LineSeg3d& pipe, const host::geom::Point3d& first,
                      const std::optional<host::geom::Point3d>& second,
                      const host::geom::Point3d& targetPoint, bool trim, bool adjustEnds);
