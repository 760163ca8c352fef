// Openings kept as upright rectangles, their anchors to walls and their profiles.
#include "platform/archlink/AecDbOpening.h"

#include "platform/archlink/AecDbStyles.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/geom/Ocs.h"

#include <cmath>

using host::db::Database;
using host::db::LwPolyline;
using host::db::LwVertex;
using host::db::ObjectId;
using host::db::ResultBuffer;
using host::db::TypedValue;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Zero, negative, infinite and NaN values all fail here, so one test serves the setters, the
// outline and the reading of kept data.
bool openingPositive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

// The wall's direction and its left in the plan.
void openingWallAxes(const AecDbWall& wall, Vector3d& along, Vector3d& left)
{
    along = wall.endPoint() - wall.startPoint();
    // Dropping z before scaling to unit length makes distances measured with this axis true plan
    // distances, even when the wall's ends differ in height.
    along.z = 0.0;
    along = along.normal();
    // This is the direction turned a quarter counterclockwise: a wall running along (1, 0) has its
    // left at (0, 1).
    left = Vector3d(-along.y, along.x, 0.0);
}

} // namespace

// ---- anchors

AecDbAnchorOpeningBaseToWall::Position
AecDbAnchorOpeningBaseToWall::positionOnWall(const AecDbWall& wall, const Point3d& location)
{
    Vector3d along;
    Vector3d left;
    openingWallAxes(wall, along, left);
    Vector3d d = location - wall.startPoint();
    Position p;
    // The height is taken before z is cleared. For a wall from (0, 0, 0) to (10, 0, 0), the
    // location (3, 2, 1) gives along 3, height 1 and offset 2.
    p.height = d.z;
    d.z = 0.0;
    p.along = d.dotProduct(along);
    p.offset = d.dotProduct(left);
    return p;
}

Point3d AecDbAnchorOpeningBaseToWall::locationOnWall(const AecDbWall& wall,
                                                     const Position& position)
{
    Vector3d along;
    Vector3d left;
    openingWallAxes(wall, along, left);
    // The two axes are square to each other and of unit length, so adding the three parts back
    // restores the location that positionOnWall took apart.
    return wall.startPoint() + along * position.along + left * position.offset +
           Vector3d(0.0, 0.0, position.height);
}

Vector3d AecDbAnchorOpeningBaseToWall::directionOn(const AecDbWall& wall) const
{
    Vector3d along;
    Vector3d left;
    openingWallAxes(wall, along, left);
    // Only the X flip matters here; the Y flip is kept with the anchor but does not change the
    // direction.
    return m_flipX ? -along : along;
}

// ---- openings

std::optional<AecDbOpeningBase::Kind> AecDbOpeningBase::kindOf(ObjectId id)
{
    // A plain base object is used because its takes() accepts every kind, where a derived class
    // would refuse the kinds that are not its own.
    AecDbOpeningBase opening;
    if (!opening.open(id))
        return std::nullopt;
    return opening.kind();
}

const char* AecDbOpeningBase::className() const
{
    switch (m_kind) {
    case kWindow:
        return "AecDbWindow";
    case kWindowAssembly:
        return "AecDbWindowAssembly";
    case kDoor:
        return "AecDbDoor";
    default:
        return "AecDbOpening";
    }
}

bool AecDbOpeningBase::setDirection(const Vector3d& direction)
{
    Vector3d level = direction;
    level.z = 0.0;
    // The test runs on the flattened vector, so (0, 0, 1) is refused while (3, 4, 5) is stored as
    // (0.6, 0.8, 0).
    if (!std::isfinite(level.x) || !std::isfinite(level.y) || level.length() <= 1e-12)
        return false;
    m_direction = level.normal();
    return true;
}

Vector3d AecDbOpeningBase::currentDirection() const
{
    // The wall is opened on each call, so an anchored opening follows a turned wall without being
    // changed itself. Only the direction follows; the location stays as set.
    if (m_anchor) {
        AecDbWall wall;
        if (wall.open(m_anchor->referenceId()))
            return m_anchor->directionOn(wall);
    }
    return m_direction;
}

bool AecDbOpeningBase::setWidth(double width)
{
    if (!openingPositive(width))
        return false;
    m_width = width;
    return true;
}

bool AecDbOpeningBase::setHeight(double height)
{
    if (!openingPositive(height))
        return false;
    m_height = height;
    return true;
}

double AecDbOpeningBase::frameWidth() const
{
    // Rough dimensions already include the frame, and plain openings and assemblies have no frame
    // style, so these cases add nothing.
    if (m_storingRoughDimensions || (m_kind != kWindow && m_kind != kDoor))
        return 0.0;
    // The style's kind decides which dictionary it must belong to, so a door style set on a window
    // does not open and counts as a frame of zero.
    AecDbOpeningStyle style(m_kind == kWindow ? AecDbOpeningStyle::kWindow
                                              : AecDbOpeningStyle::kDoor);
    return style.open(m_style) ? style.frameWidth() : 0.0;
}

double AecDbOpeningBase::roughWidth() const
{
    // The frame stands on both sides: a width of 0.9 with a frame of 0.05 gives 1.0.
    return m_width + 2.0 * frameWidth();
}

double AecDbOpeningBase::roughHeight() const
{
    return m_height + 2.0 * frameWidth();
}

bool AecDbOpeningBase::getEndPoints(Point3d& first, Point3d& second) const
{
    // A width that was never set is still zero and fails here, leaving both output points
    // untouched.
    if (!openingPositive(m_width))
        return false;
    first = m_location;
    second = m_location + currentDirection() * roughWidth();
    return true;
}

std::vector<Point3d> AecDbOpeningBase::corners() const
{
    Point3d a;
    Point3d b;
    // Only the width is checked on this path. A caller that needs a real height has to test it
    // itself, as putGeometry does.
    if (!getEndPoints(a, b))
        return {};
    const Vector3d up(0.0, 0.0, roughHeight());
    return {a, b, b + up, a + up};
}

host::geom::Extents3d AecDbOpeningBase::extents() const
{
    host::geom::Extents3d e;
    for (const Point3d& p : corners())
        e.addPoint(p);
    return e;
}

AecOpeningProfile AecDbOpeningBase::flatProfile() const
{
    AecOpeningProfile profile;
    const double w = roughWidth();
    const double h = roughHeight();
    // The set dimensions are tested rather than the rough ones, because a frame could make a
    // missing width look valid: width 0 with a frame of 0.05 gives w = 0.1.
    if (!openingPositive(m_width) || !openingPositive(m_height))
        return profile;
    profile.vertices = {{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}};
    profile.isRectangle = true;
    profile.area = w * h;
    profile.perimeter = 2.0 * (w + h);
    return profile;
}

std::unique_ptr<host::db::Entity> AecDbOpeningBase::makeEntity() const
{
    return std::make_unique<LwPolyline>();
}

bool AecDbOpeningBase::putGeometry(host::db::Entity& entity) const
{
    auto* pline = host::db::cast<LwPolyline>(&entity);
    const std::vector<Point3d> c = corners();
    if (!pline || c.empty() || !openingPositive(m_height))
        return false;
    // The upright plane through the opening, seen from the side the direction's left faces.
    const Vector3d n = Vector3d(0.0, 0.0, 1.0).crossProduct(currentDirection()).normal();
    std::vector<LwVertex> vertices;
    // The corner order matters beyond drawing: readFields takes the location from the first vertex
    // and the direction from the first to the second.
    for (const Point3d& p : c) {
        const Point3d o = host::geom::wcsToOcs(p, n);
        vertices.push_back({host::geom::Point2d(o.x, o.y)});
    }
    pline->setNormal(n);
    // All corners lie in one plane with normal n, so they share one OCS z. The vertices hold only
    // x and y, and this single elevation carries the rest.
    pline->setElevation(host::geom::wcsToOcs(c.front(), n).z);
    pline->setVertices(std::move(vertices));
    pline->setClosed(true);
    return true;
}

void AecDbOpeningBase::writeFields(ResultBuffer& out) const
{
    // The fields are read back strictly in this order and several share a group code, so any
    // change here needs the same change in readFields. Location and direction are not written,
    // since the outline holds them.
    out.emplace_back(1070, static_cast<int>(m_kind));
    out.emplace_back(1040, m_width);
    out.emplace_back(1040, m_height);
    out.emplace_back(1070, m_storingRoughDimensions ? 1 : 0);
    archlink::kept::putOptionalId(out, m_style);
    out.emplace_back(1070, m_anchor ? 1 : 0);
    if (m_anchor) {
        archlink::kept::putOptionalId(out, m_anchor->referenceId());
        // Both flips share one integer, X as 1 and Y as 2, so an anchor flipped both ways writes
        // 3.
        out.emplace_back(1070, (m_anchor->flipX() ? 1 : 0) | (m_anchor->flipY() ? 2 : 0));
    }
    // Kept last: an opening kept before it existed reads with the Z axis.
    out.emplace_back(1011, Point3d(m_normal.x, m_normal.y, m_normal.z));
}

bool AecDbOpeningBase::setNormal(const Vector3d& normal)
{
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z) ||
        normal.isZeroLength())
        return false;
    // This vector is kept as data only; putGeometry works out the outline's plane from the current
    // direction instead.
    m_normal = normal.normal();
    return true;
}

bool AecDbOpeningBase::readFields(const host::db::Entity& entity, const ResultBuffer& in,
                                  Database* db)
{
    const auto* pline = host::db::cast<LwPolyline>(&entity);
    // An outline that has gained or lost a vertex is no longer read as an opening.
    if (!pline || pline->numVerts() != 4)
        return false;
    archlink::kept::Cursor c(in);
    // The bounds are the first and last enumerators of Kind, so a kind added after kDoor must
    // widen them.
    const auto kind = static_cast<Kind>(c.integer(1070, kOpening, kDoor));
    const double width = c.real();
    const double height = c.real();
    const bool rough = c.integer(1070, 0, 1) != 0;
    const ObjectId style = c.optionalId(db);
    std::optional<AecDbAnchorOpeningBaseToWall> anchor;
    if (c.integer(1070, 0, 1) != 0) {
        anchor.emplace(c.optionalId(db));
        const std::int64_t flips = c.integer(1070, 0, 3);
        anchor->setFlipX((flips & 1) != 0);
        anchor->setFlipY((flips & 2) != 0);
    }
    Vector3d normal(0.0, 0.0, 1.0);
    if (c.ok() && !c.atEnd()) {
        const Point3d n = c.point(1011);
        normal = Vector3d(n.x, n.y, n.z);
        if (normal.isZeroLength())
            return false;
        normal = normal.normal();
    }
    // One test covers all the reads above. It also applies takes(), so a door object refuses the
    // data of a window.
    if (!c.ok() || !takes(kind) || !openingPositive(width) || !openingPositive(height))
        return false;
    // Where it stands comes from the outline, so that moving or turning the outline moves the
    // opening with it.
    const Point3d first = pline->getPoint3dAt(0);
    // Only the direction comes from this edge. The width stays the one in the data, whatever the
    // edge's length.
    Vector3d direction = pline->getPoint3dAt(1) - first;
    direction.z = 0.0;
    if (direction.length() <= 1e-12)
        return false;
    // Members are assigned only after the last refusal, so a failed read leaves the opening as it
    // was.
    m_kind = kind;
    m_location = first;
    m_direction = direction.normal();
    m_width = width;
    m_height = height;
    m_storingRoughDimensions = rough;
    m_style = style;
    m_anchor = anchor;
    m_normal = normal;
    return true;
}
