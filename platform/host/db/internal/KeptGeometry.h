// Groups a file held for an entity beyond what the model interprets, moved along when the entity
// is transformed: points, directions, lengths and angles the kept data hold.
#pragma once

#include "platform/host/db/DbObject.h"
#include "platform/host/geom/Matrix3d.h"

#include <string>
#include <string_view>

namespace host::db::internal {

enum class KeptKind { Other, Point, Direction, Length, Degrees, Radians };

// What the kept group of a code is; `embedded` is true after an "Embedded Object" mark (101),
// where a type keeps a part of its own under the same codes.
using KeptKindOf = KeptKind (*)(int code, bool embedded);

// Points (x, y, z under code, code + 10, code + 20, in world coordinates) follow m, directions
// follow its linear part and stay unit length, lengths grow by the uniform scale, angles about the
// normal turn with the plane from `normal` to `newNormal`. The entity's proxy graphics (92, 160,
// 310 of its common part) picture the old place and are dropped.
void transformKeptGroups(DbObject& object, const geom::Matrix3d& m, KeptKindOf kindOf,
                         const geom::Vector3d& normal, const geom::Vector3d& newNormal);

// The real number of a kept group's text; 0 when it is none.
double realValue(std::string_view text);

// A real number as DXF text: the shortest form that reads back the same, with ".0" if integral.
std::string realText(double value);

} // namespace host::db::internal
