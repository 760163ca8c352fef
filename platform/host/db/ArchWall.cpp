// Architecture walls: faces, outline, section, transformation and the definition a file keeps.
#include "platform/host/db/ArchWall.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/internal/EntityGeometry.h"
#include "platform/host/geom/Extents3d.h"

#include <cmath>

namespace host::db {
namespace {

// The kind text that opens a definition, so that another use of the application name is no wall.
constexpr const char* kKind = "AEC_WALL";

// Zero is refused along with negatives, and the finite test is needed because infinity would pass
// the comparison.
bool positive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

bool finite(const geom::Point3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace

// Stores the values unchecked; fromDefinition() tests what it read before it comes here.
ArchWall::ArchWall(const geom::Point3d& start, const geom::Point3d& end, double width,
                   double height, Justify justify)
    : m_start(start), m_end(end), m_width(width), m_height(height), m_justify(justify)
{
}

void ArchWall::set(const geom::Point3d& start, const geom::Point3d& end, double width,
                   double height, Justify justify)
{
    assertWriteEnabled();
    m_start = start;
    m_end = end;
    m_width = width;
    m_height = height;
    m_justify = justify;
}

// Offsets the base line sideways in the plan. For a base line from (0,0) to (10,0) and width 2,
// Center puts the faces at y = 1 and -1, Left at 0 and -2, Right at 2 and 0.
std::array<geom::LineSeg3d, 2> ArchWall::faces() const
{
    geom::Vector3d along = m_end - m_start;
    // Height differences are left out of the direction, so the offset stays level and the width is
    // true in the plan even when the base line slopes.
    along.z = 0.0;
    // Left of the base line in the plan, looking from the start to the end.
    const geom::Vector3d left =
        along.length() > 0.0 ? geom::Vector3d(-along.y, along.x, 0.0).normal() : geom::Vector3d();
    double leftOffset = m_width / 2.0;
    if (m_justify == Justify::Left)
        leftOffset = 0.0;
    else if (m_justify == Justify::Right)
        leftOffset = m_width;
    const geom::Vector3d toLeft = left * leftOffset;
    // The right face lies one full width from the left one, whatever the justification.
    const geom::Vector3d toRight = left * (leftOffset - m_width);
    return {geom::LineSeg3d(m_start + toLeft, m_end + toLeft),
            geom::LineSeg3d(m_start + toRight, m_end + toRight)};
}

// The second face is taken backwards so that the corners run round the wall without crossing;
// sectionAt() joins neighbours in this order.
std::array<geom::Point3d, 4> ArchWall::outline() const
{
    const auto f = faces();
    return {f[0].startPoint(), f[0].endPoint(), f[1].endPoint(), f[1].startPoint()};
}

std::optional<std::array<geom::LineSeg3d, 4>> ArchWall::sectionAt(double z) const
{
    // The start point alone sets the base level, even if the end point lies at another height.
    const double base = m_start.z;
    // The top is left out so that of two stacked walls, 0 to 3 and 3 to 6, a cut at exactly 3
    // meets just the upper one. The tolerance keeps a cut at the base from being lost to rounding.
    if (z < base - geom::Tol::global().equalPoint() || z >= base + m_height)
        return std::nullopt;
    std::array<geom::Point3d, 4> p = outline();
    for (geom::Point3d& corner : p)
        corner.z = z;
    return std::array<geom::LineSeg3d, 4>{geom::LineSeg3d(p[0], p[1]), geom::LineSeg3d(p[1], p[2]),
                                          geom::LineSeg3d(p[2], p[3]), geom::LineSeg3d(p[3], p[0])};
}

tvx::Status ArchWall::subTransformBy(const geom::Matrix3d& m)
{
    assertWriteEnabled();
    const double scale = internal::uniformScale(m);
    // A mirror turns left into right: the faces stay where the image puts them.
    const bool mirrored = internal::mirrors(m);
    m_start.transformBy(m);
    m_end.transformBy(m);
    m_width *= scale;
    m_height *= scale;
    // Left and right are judged along the base line, whose image keeps its direction while the
    // wall's body changes sides. A centred wall is symmetric and needs no swap.
    if (mirrored && m_justify != Justify::Center)
        m_justify = m_justify == Justify::Left ? Justify::Right : Justify::Left;
    return tvx::success();
}

tvx::Result<geom::Extents3d> ArchWall::getGeomExtents() const
{
    geom::Extents3d extents;
    // Each corner is a copy, so it can be added at the base and then raised by the height, giving
    // the box of all eight corners.
    for (geom::Point3d p : outline()) {
        extents.addPoint(p);
        p.z += m_height;
        extents.addPoint(p);
    }
    return extents;
}

// fromDefinition() reads these groups by position, so their order and codes must change in both
// places together.
ResultBuffer ArchWall::definition() const
{
    return {TypedValue(1001, kArchWallApp),
            TypedValue(1000, kKind),
            TypedValue(1010, m_start),
            TypedValue(1011, m_end),
            TypedValue(1041, m_width),
            TypedValue(1040, m_height),
            TypedValue(1070, static_cast<int>(m_justify))};
}

// Groups after the seventh are ignored, so other data may follow the definition.
std::optional<ArchWall> ArchWall::fromDefinition(const ResultBuffer& groups)
{
    // The size test comes first because the tests after it index the groups directly.
    if (groups.size() < 7 || groups[0].code() != 1001 || groups[0].asString() != kArchWallApp ||
        groups[1].code() != 1000 || groups[1].asString() != kKind || groups[2].code() != 1010 ||
        groups[3].code() != 1011 || groups[4].code() != 1041 || groups[5].code() != 1040 ||
        groups[6].code() != 1070)
        return std::nullopt;
    const geom::Point3d start = groups[2].asPoint();
    const geom::Point3d end = groups[3].asPoint();
    const double width = groups[4].asDouble();
    const double height = groups[5].asDouble();
    const std::int64_t justify = groups[6].asInt();
    // The justification is checked against 0 to 2 before the cast, so no value outside the
    // enumeration gets into a wall.
    if (!finite(start) || !finite(end) || !positive(width) || !positive(height) || justify < 0 ||
        justify > 2)
        return std::nullopt;
    // Length is measured in the plan, so a vertical base line is refused too: it would give
    // faces() no direction to offset in.
    geom::Vector3d along = end - start;
    along.z = 0.0;
    if (along.length() <= geom::Tol::global().equalPoint())
        return std::nullopt;
    return ArchWall(start, end, width, height, static_cast<Justify>(justify));
}

void ArchWall::onAppended()
{
    Entity::onAppended();
    // Files keep the definition as extended data: its application must be registered.
    if (Database* db = database())
        (void)db->registerApp(kArchWallApp);
}

} // namespace host::db
