// Curtain-wall layouts and structural members kept as plain lines.
#include "platform/archlink/AecDbCurtainWall.h"

#include "platform/host/db/Line.h"

#include <cmath>

using host::db::Database;
using host::db::Line;
using host::db::ResultBuffer;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Shared by the wall's length and height and the member's section: zero, negative, NaN and
// infinite values all fail, so one call covers every bad size.
bool memberPositive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

} // namespace

// ---- curtain walls

bool AecDbCurtainWallLayout::setBaseLine(const Point3d& start, const Point3d& end)
{
    Vector3d along = end - start;
    // Dropping z before measuring makes this the plan length: from (0, 0, 0) to (3, 4, 12) the
    // wall is 5 long, not 13, and its end comes out at z 0.
    along.z = 0.0;
    const double length = along.length();
    if (!std::isfinite(length) || length <= 1e-9)
        return false;
    m_start = start;
    m_direction = along.normal();
    m_length = length;
    return true;
}

bool AecDbCurtainWallLayout::setLength(double length)
{
    if (!memberPositive(length))
        return false;
    m_length = length;
    return true;
}

bool AecDbCurtainWallLayout::transformBy(const host::geom::Matrix3d& matrix)
{
    // Only the direction and the start go through the matrix; length and height stay, so a scaling
    // by 2 moves the start but does not lengthen the wall.
    Vector3d along = m_direction.transformedBy(matrix);
    along.z = 0.0;
    const Point3d start = m_start.transformedBy(matrix);
    if (along.length() <= 1e-12 || !std::isfinite(start.x) || !std::isfinite(start.y) ||
        !std::isfinite(start.z))
        return false;
    m_start = start;
    m_direction = along.normal();
    return true;
}

bool AecDbCurtainWallLayout::setBaseHeight(double height)
{
    if (!memberPositive(height))
        return false;
    m_height = height;
    return true;
}

std::unique_ptr<host::db::Entity> AecDbCurtainWallLayout::makeEntity() const
{
    return std::make_unique<Line>();
}

bool AecDbCurtainWallLayout::putGeometry(host::db::Entity& entity) const
{
    // Both sizes are tested before the first setter runs, so a refusal leaves the line untouched.
    auto* line = host::db::cast<Line>(&entity);
    if (!line || !memberPositive(m_length) || !memberPositive(m_height))
        return false;
    line->setStartPoint(m_start);
    line->setEndPoint(endPoint());
    line->setNormal(Vector3d(0.0, 0.0, 1.0));
    // The thickness is the only place the height is kept, and `readFields` takes it back from
    // there; the upright normal set before it makes the line stand up in z.
    line->setThickness(m_height);
    return true;
}

void AecDbCurtainWallLayout::writeFields(ResultBuffer& out) const
{
    out.emplace_back(1070, baseCurveType());
}

bool AecDbCurtainWallLayout::readFields(const host::db::Entity& entity, const ResultBuffer& in,
                                        Database* /*db*/)
{
    const auto* line = host::db::cast<Line>(&entity);
    if (!line)
        return false;
    archlink::kept::Cursor c(in);
    // With both bounds at `kStraight`, any other curve type makes the cursor unsound and fails the
    // read.
    c.integer(1070, kStraight, kStraight);
    // The checked setters of a scratch object test the line first, so a line without plan length
    // or with a thickness of 0 fails before any member here changes.
    AecDbCurtainWallLayout read;
    if (!c.ok() || !read.setBaseLine(line->start(), line->end()) ||
        !read.setBaseHeight(line->thickness()))
        return false;
    m_start = read.m_start;
    m_direction = read.m_direction;
    m_length = read.m_length;
    m_height = read.m_height;
    return true;
}

// ---- members

bool AecsDbMember::set(const Point3d& start, const Point3d& end)
{
    // The full distance in space counts here, unlike the wall's base line, so an upright column
    // with equal x and y at both ends is accepted.
    if (start.distanceTo(end) <= 1e-9 || !std::isfinite(start.distanceTo(end)))
        return false;
    m_start = start;
    m_end = end;
    return true;
}

bool AecsDbMember::setSection(double width, double depth)
{
    if (!memberPositive(width) || !memberPositive(depth))
        return false;
    m_width = width;
    m_depth = depth;
    return true;
}

host::geom::Extents3d AecsDbMember::bodyExtents() const
{
    // A section of 200 by 300 on an axis 4000 long gives (-100, -150, 0) to (100, 150, 4000).
    return {Point3d(-m_width / 2.0, -m_depth / 2.0, 0.0),
            Point3d(m_width / 2.0, m_depth / 2.0, m_start.distanceTo(m_end))};
}

std::unique_ptr<host::db::Entity> AecsDbMember::makeEntity() const
{
    return std::make_unique<Line>();
}

bool AecsDbMember::putGeometry(host::db::Entity& entity) const
{
    auto* line = host::db::cast<Line>(&entity);
    // A new member has width and depth 0, so it is refused here until `setSection` has succeeded.
    if (!line || !memberPositive(m_width) || !memberPositive(m_depth))
        return false;
    line->setStartPoint(m_start);
    line->setEndPoint(m_end);
    return true;
}

void AecsDbMember::writeFields(ResultBuffer& out) const
{
    // Width goes before depth, as `readFields` expects; both groups have code 1040, so a swap
    // would not be noticed on reading.
    out.emplace_back(1040, m_width);
    out.emplace_back(1040, m_depth);
}

bool AecsDbMember::readFields(const host::db::Entity& entity, const ResultBuffer& in,
                              Database* /*db*/)
{
    const auto* line = host::db::cast<Line>(&entity);
    if (!line)
        return false;
    archlink::kept::Cursor c(in);
    // Separate statements fix the order of the two reads. A missing group yields 0 and is caught
    // by the single `ok` test below.
    const double width = c.real();
    const double depth = c.real();
    AecsDbMember read;
    if (!c.ok() || !read.set(line->start(), line->end()) || !read.setSection(width, depth))
        return false;
    *this = read;
    return true;
}
