// Value handling shared by the field tables.
#include "platform/host/dxf/internal/FieldTable.h"

#include "platform/host/geom/Ocs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

// Twelve significant digits of `length`, as a number of decimals (none for huge lengths).
int decimalsFor(double length)
{
    // The bias keeps a length that is a power of ten, and the length computed again from a
    // point read back, on the same side of the step.
    // Near the largest double the bias overflows to infinity, which no int holds: such a
    // length has no decimals to keep anyway.
    const double exponent = std::floor(std::log10(length * (1.0 + 1e-9)));
    if (!(exponent < 11.0))
        return 0;
    return std::max(0, 11 - static_cast<int>(exponent));
}

double roundedTo(double v, int decimals)
{
    char text[400];
    const auto written =
        std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
    double out = v;
    if (written.ec == std::errc())
        std::from_chars(text, written.ptr, out);
    return out == 0.0 ? 0.0 : out;
}

} // namespace

geom::Point3d ocsForWorld(const geom::Point3d& world, const geom::Vector3d& normal)
{
    const geom::Point3d plain = geom::wcsToOcs(world, normal);
    // Normals along a world axis give axes of 0 and +-1 only: the conversion is exact.
    const geom::OcsAxes a = geom::ocsAxes(normal);
    bool exact = true;
    for (double c : {a.x.x, a.x.y, a.x.z, a.y.x, a.y.y, a.y.z, a.z.x, a.z.y, a.z.z})
        exact = exact && (c == 0.0 || c == 1.0 || c == -1.0);
    const double length = std::sqrt(plain.x * plain.x + plain.y * plain.y + plain.z * plain.z);
    if (exact || length == 0.0 || !std::isfinite(length))
        return plain;
    // Otherwise a point read back converts to a file point a few units in the last place away.
    // Rounded to twelve significant digits of the point's distance from the origin (which the
    // conversion keeps), that rounding disappears and a second save writes the same text.
    const int decimals = decimalsFor(length);
    return {roundedTo(plain.x, decimals), roundedTo(plain.y, decimals),
            roundedTo(plain.z, decimals)};
}

geom::Point3d worldForOcs(const geom::Point3d& ocs, const geom::Vector3d& normal)
{
    return geom::ocsToWcs(ocs, normal);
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
    case FieldKind::Bulge:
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
    case FieldKind::Bulge:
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
