// The search of the pipe line that a connection point is to be led to.
#pragma once

#include "plantools/connect/engine/ConnTypes.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Tol.h"

#include <optional>
#include <vector>

// The rules of one search. Mode 1 prefers lines onto which the to point projects; mode 0
// takes only lines onto which the from point projects.
struct tPipeSearch {
    host::geom::Point3d from;
    host::geom::Point3d to;
    double largestDistance = 0.0;
    double shortestLength = 0.0; // not checked when 0 or less
    std::optional<host::geom::Vector3d> excludedDirection;
    host::geom::Tol tolerance;
    int mode = 1;
};

// The index of the best line among the candidates (a line that could not be read or is
// excluded is given as nothing); -1 when no line qualifies.
int findNearestPipe(const std::vector<std::optional<host::geom::LineSeg3d>>& lines,
                    const tPipeSearch& search);

// The same over line entities; lines in the exclusion list and entities that are no lines
// take no part.
int findNearestPipe(const std::vector<host::db::ObjectId>& lineIds, const host::geom::Point3d& from,
                    const host::geom::Point3d& to, double largestDistance, double shortestLength,
                    const host::geom::Vector3d* excludedDirection, const host::geom::Tol& tolerance,
                    int mode, const std::vector<host::db::ObjectId>* exclusion);

// The one line of the list, other than the own line, that ends at the point (or, when endsOnly
// is 0, passes through it); null when there is none or more than one. found becomes 1 when at
// least one such line was seen, else 0.
host::db::ObjectId findOtherLineAtPoint(const host::geom::Point3d& point,
                                        host::db::ObjectId ownLine,
                                        const std::vector<host::db::ObjectId>& lineIds, int& found,
                                        int endsOnly);

// The number of points whose medium matches (equal or sharing a bit, without the generic rule)
// and, unless freeKey is -1, whose free flag equals freeKey. lastIndex, when given, receives
// the index of the last counted point, -1 when none was counted.
int countConnectionsOfMedium(const ConnTypes::AttrArray& points, ConnTypes::EPipeType medium,
                             int freeKey, int* lastIndex = nullptr);
