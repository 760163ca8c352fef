// TvxUcs and the user-coordinate helpers over the editor's UCS.
#include "platform/cadkitarx/TvxUcs.h"

#include "platform/host/editor/Editor.h"

using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

// Reads and replaces the editor's current UCS, a matrix from UCS to world. The free functions keep
// no state and ask the editor anew on each call, while a TvxUcs object holds the matrix it noted
// and writes it back when its scope ends. A UCS set by the other functions within that scope is
// therefore undone.
void TvxUcs::save()
{
    m_saved = host::editor::editor().ucs();
}

void TvxUcs::restore() const
{
    host::editor::editor().setUcs(m_saved);
}

void SetWCS()
{
    host::editor::editor().setUcs(Matrix3d::kIdentity);
}

// The given Y only fixes the plane and the side: X (2,0,0) with Y (1,1,0) gives Z (0,0,2), and the
// axes become (1,0,0), (0,1,0), (0,0,1).
bool setUCS(const Point3d& origin, const Vector3d& xAxis, const Vector3d& yAxis)
{
    Vector3d z = xAxis.crossProduct(yAxis);
    // Tested before normal() is called, as a zero vector has no direction.
    if (xAxis.length() == 0.0 || z.length() == 0.0)
        return false;
    Vector3d x = xAxis.normal();
    Vector3d zn = z.normal();
    Vector3d y = zn.crossProduct(x);
    host::editor::editor().setUcs(Matrix3d::alignCoordSys(origin, x, y, zn));
    return true;
}

void SetUCSOrigin(const Point3d& origin)
{
    Point3d o;
    Vector3d x, y, z;
    host::editor::editor().ucs().getCoordSystem(o, x, y, z);
    host::editor::editor().setUcs(Matrix3d::alignCoordSys(origin, x, y, z));
}

Point3d getUCSOrigin()
{
    Point3d o;
    Vector3d x, y, z;
    host::editor::editor().ucs().getCoordSystem(o, x, y, z);
    return o;
}

// Only computes the matrix; the editor's UCS stays as it is. When X stands upright, Y turned by
// -90 degrees in plan replaces it: Y (0,1,0) gives X (1,0,0).
Matrix3d ucsOnPlaneAt(const Matrix3d& user, double z)
{
    Point3d origin;
    Vector3d x, y, zAxis;
    user.getCoordSystem(origin, x, y, zAxis);
    Vector3d inPlan(x.x, x.y, 0.0);
    // A user X axis standing upright has no direction in plan; the Y axis gives it then.
    if (inPlan.length() < 1e-12)
        inPlan = Vector3d(y.y, -y.x, 0.0);
    // Reached only when neither axis has a direction in plan, which two perpendicular axes of
    // nonzero length cannot cause.
    if (inPlan.length() < 1e-12)
        inPlan = Vector3d::kXAxis;
    inPlan = inPlan.normal();
    return Matrix3d::alignCoordSys(Point3d(origin.x, origin.y, z), inPlan,
                                   Vector3d::kZAxis.crossProduct(inPlan), Vector3d::kZAxis);
}

double ucsAngleToWorld(double ucsAngle)
{
    return host::editor::editor().ucsAngleInPlane(ucsAngle, Vector3d::kZAxis);
}

double worldAngleToUcs(double worldAngle)
{
    return host::editor::editor().planeAngleInUcs(worldAngle, Vector3d::kZAxis);
}

Point3d KoordtransUCS_WCS(const Point3d& point)
{
    return host::editor::editor().ucsToWorld(point);
}

Point3d KoordtransWCS_UCS(const Point3d& point)
{
    return host::editor::editor().worldToUcs(point);
}
