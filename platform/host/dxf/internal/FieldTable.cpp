// Value handling shared by the field tables.
#include "platform/host/dxf/internal/FieldTable.h"

#include "platform/host/geom/Ocs.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>

namespace host::dxf::detail {

double radiansFromDegrees(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

namespace {

// The degrees nearest the plain conversion that read back as exactly these radians.
std::optional<double> exactDegrees(double radians)
{
    const double plain = radians * 180.0 / std::numbers::pi;
    if (!std::isfinite(plain) || radiansFromDegrees(plain) == radians)
        return plain;
    double below = plain;
    double above = plain;
    for (int step = 0; step < 8; ++step) {
        below = std::nextafter(below, -INFINITY);
        above = std::nextafter(above, INFINITY);
        if (radiansFromDegrees(below) == radians)
            return below;
        if (radiansFromDegrees(above) == radians)
            return above;
    }
    return std::nullopt;
}

// `v` moved by `steps` units in the last place.
double nudged(double v, int steps)
{
    for (; steps > 0; --steps)
        v = std::nextafter(v, INFINITY);
    for (; steps < 0; ++steps)
        v = std::nextafter(v, -INFINITY);
    return v;
}

} // namespace

geom::Point3d ocsForWorld(const geom::Point3d& world, const geom::Vector3d& normal)
{
    return geom::wcsToOcs(world, normal);
}

geom::Point3d worldForOcs(const geom::Point3d& ocs, const geom::Vector3d& normal)
{
    const geom::Point3d plain = geom::ocsToWcs(ocs, normal);
    if (ocsForWorld(plain, normal) == ocs ||
        !(std::isfinite(plain.x) && std::isfinite(plain.y) && std::isfinite(plain.z)))
        return plain;
    // A tilted normal rounds: look a few units in the last place around, nearest first.
    constexpr int kReach = 2;
    for (int distance = 1; distance <= 3 * kReach; ++distance)
        for (int dx = -kReach; dx <= kReach; ++dx)
            for (int dy = -kReach; dy <= kReach; ++dy)
                for (int dz = -kReach; dz <= kReach; ++dz) {
                    if (std::abs(dx) + std::abs(dy) + std::abs(dz) != distance)
                        continue;
                    const geom::Point3d p(nudged(plain.x, dx), nudged(plain.y, dy),
                                          nudged(plain.z, dz));
                    if (ocsForWorld(p, normal) == ocs)
                        return p;
                }
    return plain;
}

double degreesForRadians(double radians)
{
    if (std::optional<double> exact = exactDegrees(radians))
        return *exact;
    // No degrees value reads back as these radians. Take the degrees whose reading is nearest,
    // in the form a later save of that reading chooses too, so saves stay repeatable.
    const double plain = radians * 180.0 / std::numbers::pi;
    return exactDegrees(radiansFromDegrees(plain)).value_or(plain);
}

bool sameValue(FieldKind kind, const FieldValue& a, const FieldValue& b)
{
    switch (kind) {
    case FieldKind::Real:
    case FieldKind::Angle:
        return a.real == b.real;
    case FieldKind::Int:
        return a.integer == b.integer;
    case FieldKind::Text:
        return a.text == b.text;
    case FieldKind::Point:
    case FieldKind::Normal:
        return a.point == b.point;
    case FieldKind::Point2:
        return a.point.x == b.point.x && a.point.y == b.point.y;
    }
    return false;
}

void writeFieldValue(GroupWriter& w, int code, FieldKind kind, const FieldValue& value)
{
    switch (kind) {
    case FieldKind::Real:
        w.writeDouble(code, value.real);
        break;
    case FieldKind::Angle:
        w.writeDouble(code, degreesForRadians(value.real));
        break;
    case FieldKind::Int:
        w.writeInt(code, value.integer);
        break;
    case FieldKind::Text:
        w.writeString(code, value.text);
        break;
    case FieldKind::Point:
    case FieldKind::Normal:
        w.writePoint(code, value.point.x, value.point.y, value.point.z);
        break;
    case FieldKind::Point2:
        w.writePoint2d(code, value.point.x, value.point.y);
        break;
    }
}

} // namespace host::dxf::detail
