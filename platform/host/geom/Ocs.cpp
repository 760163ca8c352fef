// The arbitrary-axis rule and point conversions between world and object coordinates.
#include "platform/host/geom/Ocs.h"

namespace host::geom {
namespace {

// A negative zero would be written as "-0" to a file; the plane coordinate is plain zero.
double plain(double v)
{
    return v == 0.0 ? 0.0 : v;
}

} // namespace

OcsAxes ocsAxes(const Vector3d& normal)
{
    Vector3d n = normal.normal();
    if (n.lengthSqrd() == 0.0)
        n = Vector3d::kZAxis;
    // Vector3d::perpVector is the rule's X axis, the one the entities' own geometry uses.
    const Vector3d ax = n.perpVector();
    const Vector3d ay = n.crossProduct(ax).normal();
    return {ax, ay, n};
}

Point3d wcsToOcs(const Point3d& world, const Vector3d& normal)
{
    const OcsAxes a = ocsAxes(normal);
    const Vector3d p(world.x, world.y, world.z);
    return {plain(p.dotProduct(a.x)), plain(p.dotProduct(a.y)), plain(p.dotProduct(a.z))};
}

Point3d ocsToWcs(const Point3d& ocs, const Vector3d& normal)
{
    const OcsAxes a = ocsAxes(normal);
    return {plain(ocs.x * a.x.x + ocs.y * a.y.x + ocs.z * a.z.x),
            plain(ocs.x * a.x.y + ocs.y * a.y.y + ocs.z * a.z.y),
            plain(ocs.x * a.x.z + ocs.y * a.y.z + ocs.z * a.z.z)};
}

} // namespace host::geom
