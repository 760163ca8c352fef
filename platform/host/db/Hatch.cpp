// Hatch pattern, loops and their placement in the hatch's plane.
#include "platform/host/db/Hatch.h"

#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/internal/EntityGeometry.h"
#include "platform/host/db/internal/KeptGeometry.h"

#include <cmath>

namespace host::db {
namespace {

// The kept gradient turns with the hatch: its angle (460, radians) is one about the normal. The
// pixel size (47) is a length.
internal::KeptKind hatchKeptKind(int code, bool)
{
    if (code == 460)
        return internal::KeptKind::Radians;
    return code == 47 ? internal::KeptKind::Length : internal::KeptKind::Other;
}

} // namespace

void Hatch::setPattern(PatternType type, std::string name)
{
    assertWriteEnabled();
    m_patternType = type;
    m_solid = upperKey(name) == "SOLID";
    m_pattern = std::move(name);
}

tvx::Status Hatch::appendLoop(HatchLoop loop)
{
    if (loop.isPolyline()) {
        if (loop.vertices.size() < 2)
            return dbError(ErrorStatus::InvalidInput, "a polyline loop needs two vertices");
        if (!loop.bulges.empty() && loop.bulges.size() != loop.vertices.size())
            return dbError(ErrorStatus::InvalidInput, "one bulge per vertex or none");
    } else if (loop.lineEdges.empty()) {
        return dbError(ErrorStatus::InvalidInput, "a loop needs edges");
    }
    assertWriteEnabled();
    m_loops.push_back(std::move(loop));
    return tvx::success();
}

tvx::Status Hatch::removeLoopAt(unsigned index)
{
    if (index >= m_loops.size())
        return dbError(ErrorStatus::InvalidIndex, "no loop " + std::to_string(index));
    assertWriteEnabled();
    m_loops.erase(m_loops.begin() + index);
    return tvx::success();
}

tvx::Status Hatch::transformBy(const geom::Matrix3d& m)
{
    if (!m.isUniScaledOrtho())
        return dbError(ErrorStatus::CannotScaleNonUniformly,
                       "a hatch cannot be scaled non-uniformly");
    geom::Vector3d normal = internal::transformNormal(m, m_normal);
    geom::Matrix3d toWorld = geom::Matrix3d::planeToWorld(m_normal);
    geom::Matrix3d toPlane = geom::Matrix3d::worldToPlane(normal);
    // Plane coordinates of the old plane to those of the new one.
    geom::Matrix3d inPlane = toPlane * m * toWorld;
    double elevation = geom::Point3d(0, 0, m_elevation).transformedBy(inPlane).z;
    auto move = [&](geom::Point2d& p) {
        p = geom::Point3d(p.x, p.y, m_elevation).transformedBy(inPlane).convert2d();
    };
    bool mirrored = m.det() < 0.0;
    assertWriteEnabled();
    for (HatchLoop& loop : m_loops) {
        for (geom::Point2d& p : loop.vertices)
            move(p);
        if (mirrored)
            for (double& b : loop.bulges)
                b = -b;
        for (auto& [a, b] : loop.lineEdges) {
            move(a);
            move(b);
        }
    }
    for (geom::Point2d& p : m_seeds)
        move(p);
    double scale = internal::uniformScale(m);
    geom::Vector3d patternDirection =
        internal::directionInPlane(m_angle, m_normal).transformedBy(m);
    const geom::Vector3d oldNormal = m_normal;
    m_normal = normal;
    m_elevation = elevation;
    m_angle = internal::angleInPlane(patternDirection, m_normal);
    internal::transformKeptGroups(*this, m, hatchKeptKind, oldNormal, m_normal);
    if (!m_solid)
        m_scale *= scale;
    return tvx::success();
}

tvx::Result<geom::Extents3d> Hatch::getGeomExtents() const
{
    geom::Matrix3d toWorld = geom::Matrix3d::planeToWorld(m_normal);
    geom::Extents3d e;
    auto add = [&](const geom::Point2d& p) {
        e.addPoint(geom::Point3d(p.x, p.y, m_elevation).transformedBy(toWorld));
    };
    for (const HatchLoop& loop : m_loops) {
        for (const geom::Point2d& p : loop.vertices)
            add(p);
        for (std::size_t i = 0; i < loop.bulges.size() && i < loop.vertices.size(); ++i) {
            double b = loop.bulges[i];
            if (std::fabs(b) < 1e-12 || (!loop.closed && i + 1 == loop.vertices.size()))
                continue;
            internal::BulgeArc arc = internal::bulgeArc(
                loop.vertices[i], loop.vertices[(i + 1) % loop.vertices.size()], b);
            geom::Point3d c =
                geom::Point3d(arc.center.x, arc.center.y, m_elevation).transformedBy(toWorld);
            double t0 = arc.sweep > 0 ? arc.startAngle : arc.startAngle + arc.sweep;
            internal::addArcExtents(e, c, geom::Vector3d(arc.radius, 0, 0).transformedBy(toWorld),
                                    geom::Vector3d(0, arc.radius, 0).transformedBy(toWorld), t0,
                                    t0 + std::fabs(arc.sweep));
        }
        for (const auto& [a, b] : loop.lineEdges) {
            add(a);
            add(b);
        }
    }
    if (e.isEmpty())
        return dbError(ErrorStatus::NullExtents, "hatch without loops");
    return e;
}

} // namespace host::db
