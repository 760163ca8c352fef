// Transformation of the geometric values among an entity's kept file groups.
#include "platform/host/db/internal/KeptGeometry.h"

#include "platform/host/db/internal/EntityGeometry.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace host::db::internal {
namespace {

// The index of the group with `code` among the next two after `at`, or `at` itself when absent.
size_t companion(const RawGroups& groups, size_t at, int code)
{
    for (size_t i = at + 1; i < groups.size() && i <= at + 2; ++i)
        if (groups[i].code == code && groups[i].common == groups[at].common)
            return i;
    // Returning `at` lets the caller test for a missing coordinate by comparing indexes, and go on
    // searching for z from x when y is absent.
    return at;
}

} // namespace

double realValue(std::string_view text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && *begin == ' ')
        ++begin;
    double value = 0.0;
    const auto [p, ec] = std::from_chars(begin, end, value);
    // Text that does not parse, or a number out of range, counts as 0; anything after a number is
    // ignored.
    return ec == std::errc() ? value : 0.0;
}

std::string realText(double value)
{
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec; // 40 characters hold every double's shortest form
    // A whole number gets a decimal part so that it still reads as a real: 5 becomes "5.0", while
    // "0.25" and "1e+30" stay as they are.
    std::string out(buf, end);
    if (std::isfinite(value) && out.find_first_of(".e") == std::string::npos)
        out += ".0";
    return out;
}

void transformKeptGroups(DbObject& object, const geom::Matrix3d& m, KeptKindOf kindOf,
                         const geom::Vector3d& normal, const geom::Vector3d& newNormal)
{
    const RawGroups& before = object.keptGroups();
    if (before.empty())
        return;
    RawGroups groups;
    // The copy leaves out these common groups, so they are gone from the object afterwards,
    // whatever m is.
    for (const GroupRef g : before)
        if (!(g.common && (g.code == 92 || g.code == 160 || g.code == 310)))
            groups.push_back(g);
    const double scale = uniformScale(m);
    constexpr double kDegree = std::numbers::pi / 180.0;
    bool embedded = false;
    for (size_t i = 0; i < groups.size(); ++i) {
        const GroupRef g = groups[i];
        if (g.common)
            continue;
        const int code = g.code;
        if (code == 101) {
            // Stays set for the rest of the list, so kindOf may class the same code differently
            // after group 101.
            embedded = true;
            continue;
        }
        switch (kindOf(code, embedded)) {
        case KeptKind::Point:
        case KeptKind::Direction: {
            const size_t iy = companion(groups, i, code + 10);
            const size_t iz = companion(groups, iy, code + 20);
            // All coordinates are read before the first is written back, since each new one may
            // depend on all three old ones; an absent one counts as 0 and is not added.
            geom::Vector3d v(realValue(g.text), iy != i ? realValue(groups[iy].text) : 0.0,
                             iz != iy ? realValue(groups[iz].text) : 0.0);
            if (kindOf(code, embedded) == KeptKind::Point)
                v = geom::Point3d(v.x, v.y, v.z).transformedBy(m).asVector();
            else
                v = v.transformedBy(m).normal();
            groups.setText(i, realText(v.x));
            if (iy != i)
                groups.setText(iy, realText(v.y));
            if (iz != iy)
                groups.setText(iz, realText(v.z));
            // Continues after the last coordinate found, so that y and z are not classed again as
            // values of their own.
            i = std::max(i, iz);
            break;
        }
        case KeptKind::Length:
            groups.setText(i, realText(realValue(g.text) * scale));
            break;
        case KeptKind::Degrees:
        case KeptKind::Radians: {
            const double unit = kindOf(code, embedded) == KeptKind::Degrees ? kDegree : 1.0;
            // An angle is counted from an axis that depends on the normal, so it is turned as a
            // direction and measured again about the new normal: 350 degrees under a 20 degree
            // turn about that normal gives 10, not 370.
            const geom::Vector3d turned =
                directionInPlane(realValue(g.text) * unit, normal).transformedBy(m);
            groups.setText(i, realText(angleInPlane(turned, newNormal) / unit));
            break;
        }
        case KeptKind::Other:
            break;
        }
    }
    object.setKeptGroups(std::move(groups));
}

} // namespace host::db::internal
