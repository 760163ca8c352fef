// Value handling shared by the field tables.
#include "platform/host/dxf/internal/FieldTable.h"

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

} // namespace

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
