// getPunktRichtungsaenderung: a vertical plane along a wall that a route has to follow, and the
// standard distance from the wall.
#pragma once

#include "platform/host/geom/Plane.h"
#include "platform/host/geom/Point3d.h"

namespace host::db {
class Entity;
}

namespace frame3dui {

// Which side of the wall face the plane lies on, seen from the base point.
enum class WallSide : int {
    InFront = 0, // between the wall and the base point, the standard distance off the wall
    Behind = 1,  // beyond the wall face, the standard distance off it
    On = 2,      // the wall face itself
};

// The plane along a wall face (a line) at the side and distance: vertical, through the face
// moved by `distance` towards (in front) or away from (behind) the base point. Nothing for a
// face without length in plan.
std::optional<host::geom::Plane> wallPlane(const host::geom::Point3d& faceStart,
                                           const host::geom::Point3d& faceEnd,
                                           const host::geom::Point3d& base, WallSide side,
                                           double distance);

} // namespace frame3dui

// Returns the standard distance of a wall; the largest double when there is none.
using StdDistCallback = double (*)();

// Asks for a wall face (a line in the plan, picked with "\nWand wählen: ") and gives the plane
// along it on the side of the base point's view (0 in front, 1 behind, 2 on it); the distance of
// sides 0 and 1 comes from the callback. `point` becomes the base point's foot on the plane.
// False when the pick is cancelled, hits no line, or no distance is given. `direction` and
// `entity` are accepted as callers pass them.
bool getPunktRichtungsaenderung(host::geom::Plane& plane, host::geom::Point3d& point,
                                const host::geom::Point3d& base,
                                const host::geom::Vector3d& direction, int side,
                                host::db::Entity* entity, StdDistCallback distance);

// The framework's dialog "StandardDist" for the standard distance ("Abstand"), kept in the
// settings variable STD_DIST (save type 3); OK writes it, Cancel leaves it.
void standardDistDialog();
