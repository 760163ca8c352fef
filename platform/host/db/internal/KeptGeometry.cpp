// Transformation of the geometric values among an entity's kept file groups.
#include "platform/host/db/internal/KeptGeometry.h"

#include "platform/host/db/internal/EntityGeometry.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace host::db::internal {
namespace {

// The index of the group with `code` among the next two after `at`, or `at` itself when absent.
size_t companion(const std::vector<KeptGroup>& groups, size_t at, int code)
{
    for (size_t i = at + 1; i < groups.size() && i <= at + 2; ++i)
        if (groups[i].group.code == code && groups[i].common == groups[at].common)
            return i;
    return at;
}

} // namespace

double realValue(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && *begin == ' ')
        ++begin;
    double value = 0.0;
    const auto [p, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() ? value : 0.0;
}

std::string realText(double value)
{
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec; // 40 characters hold every double's shortest form
    std::string out(buf, end);
    if (std::isfinite(value) && out.find_first_of(".e") == std::string::npos)
        out += ".0";
    return out;
}

void transformKeptGroups(DbObject& object, const geom::Matrix3d& m, KeptKindOf kindOf,
                         const geom::Vector3d& normal, const geom::Vector3d& newNormal)
{
    const std::vector<KeptGroup>& before = object.keptGroups();
    if (before.empty())
        return;
    std::vector<KeptGroup> groups;
    groups.reserve(before.size());
    for (const KeptGroup& g : before)
        if (!(g.common && (g.group.code == 92 || g.group.code == 160 || g.group.code == 310)))
            groups.push_back(g);
    const double scale = uniformScale(m);
    constexpr double kDegree = std::numbers::pi / 180.0;
    bool embedded = false;
    for (size_t i = 0; i < groups.size(); ++i) {
        KeptGroup& g = groups[i];
        if (g.common)
            continue;
        const int code = g.group.code;
        if (code == 101) {
            embedded = true;
            continue;
        }
        switch (kindOf(code, embedded)) {
        case KeptKind::Point:
        case KeptKind::Direction: {
            const size_t iy = companion(groups, i, code + 10);
            const size_t iz = companion(groups, iy, code + 20);
            geom::Vector3d v(realValue(g.group.text),
                             iy != i ? realValue(groups[iy].group.text) : 0.0,
                             iz != iy ? realValue(groups[iz].group.text) : 0.0);
            if (kindOf(code, embedded) == KeptKind::Point)
                v = geom::Point3d(v.x, v.y, v.z).transformedBy(m).asVector();
            else
                v = v.transformedBy(m).normal();
            g.group.text = realText(v.x);
            if (iy != i)
                groups[iy].group.text = realText(v.y);
            if (iz != iy)
                groups[iz].group.text = realText(v.z);
            i = std::max(i, iz);
            break;
        }
        case KeptKind::Length:
            g.group.text = realText(realValue(g.group.text) * scale);
            break;
        case KeptKind::Degrees:
        case KeptKind::Radians: {
            const double unit = kindOf(code, embedded) == KeptKind::Degrees ? kDegree : 1.0;
            const geom::Vector3d turned =
                directionInPlane(realValue(g.group.text) * unit, normal).transformedBy(m);
            g.group.text = realText(angleInPlane(turned, newNormal) / unit);
            break;
        }
        case KeptKind::Other:
            break;
        }
    }
    object.setKeptGroups(std::move(groups));
}

} // namespace host::db::internal
