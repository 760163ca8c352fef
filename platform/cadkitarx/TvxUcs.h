// TvxUcs and the user-coordinate helpers: the editor's UCS saved, set and restored.
#pragma once

#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

// Notes the current UCS when made; restore() puts it back, and so does the end of the scope.
class TvxUcs {
public:
    TvxUcs() { save(); }
    ~TvxUcs() { restore(); }
    TvxUcs(const TvxUcs&) = delete;
    TvxUcs& operator=(const TvxUcs&) = delete;

    void save();
    void restore() const;
    // The UCS the keeper puts back (UCS to world), which a caller may still adjust.
    const host::geom::Matrix3d& saved() const { return m_saved; }
    void setSaved(const host::geom::Matrix3d& ucsToWorld) { m_saved = ucsToWorld; }

private:
    host::geom::Matrix3d m_saved;
};

// The world system becomes the UCS.
void SetWCS();
// The UCS with this origin and axes (world coordinates); the y axis is made square to x.
// False when the axes are zero or parallel (the UCS is left as it is).
bool setUCS(const host::geom::Point3d& origin, const host::geom::Vector3d& xAxis,
            const host::geom::Vector3d& yAxis);
// The UCS moved to a new origin (world coordinates), its axes kept.
void SetUCSOrigin(const host::geom::Point3d& origin);
host::geom::Point3d getUCSOrigin();

// The user's system laid into the horizontal plane at the world height z, for a tool that asks
// for points on a drawing plane of its own (a construction height, a roof): the origin taken
// straight up or down onto the plane, the X axis turned as the user's runs in plan. Points the
// user types into it mean in plan what they mean in the user's system.
host::geom::Matrix3d ucsOnPlaneAt(const host::geom::Matrix3d& user, double z);

// An angle given in the current UCS (from its X axis, about its Z axis) as the rotation of an
// upright entity (normal along the world Z axis), and back: rotation 0 lines a block up with the
// user's X axis.
double ucsAngleToWorld(double ucsAngle);
double worldAngleToUcs(double worldAngle);

host::geom::Point3d KoordtransUCS_WCS(const host::geom::Point3d& point);
host::geom::Point3d KoordtransWCS_UCS(const host::geom::Point3d& point);
