// Architecture walls: geometry, cleanup, floor and roof lines, openings and connections.
#include "platform/archlink/AecDbWall.h"

#include "platform/archlink/AecDbOpening.h"
#include "platform/host/db/ArchWall.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/XRecord.h"
#include "platform/host/geom/Tol.h"

#include <algorithm>
#include <array>
#include <cmath>

using host::db::ArchWall;
using host::db::Database;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::ResultBuffer;
using host::db::TypedValue;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Rejects NaN and both infinities. The setters below pass every incoming measure through this or
// wallPositive before they store it.
bool wallFinite(double v)
{
    return std::isfinite(v);
}

// The finite test is needed beside the sign test because positive infinity is also greater than 0.
// Zero is refused, so a width or height that passes can be halved or divided by.
bool wallPositive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

// Drops the height so that distances and directions taken from the result are measured in the plan
// alone; `p` is a copy, so the caller's point keeps its z.
Point3d wallPlan(Point3d p)
{
    p.z = 0.0;
    return p;
}

// The host wall is given three justifications, so kBaseline goes over as Center, which agrees with
// centerCurve leaving the base line unshifted for it. The way back in readBare cannot tell the two
// apart; writeFields therefore keeps the exact type in its first group.
ArchWall::Justify wallHostJustify(int type)
{
    switch (type) {
    case AecDbWall::kLeft:
        return ArchWall::Justify::Left;
    case AecDbWall::kRight:
        return ArchWall::Justify::Right;
    default:
        return ArchWall::Justify::Center;
    }
}

// Writes a presence flag first, so a missing line costs a single group of 0. Otherwise type,
// anchor count and four groups per anchor follow. wallReadCutLine takes them back in this very
// order, and a change to one must be made in the other.
void wallWriteCutLine(ResultBuffer& out, const std::optional<AecWallCutLine>& line)
{
    out.emplace_back(1070, line ? 1 : 0);
    if (!line)
        return;
    out.emplace_back(1070, line->type());
    out.emplace_back(1071, line->numAnchors());
    for (const AecWallCutLineAnchor& a : line->anchors()) {
        out.emplace_back(1040, a.distOffset());
        out.emplace_back(1070, a.distOffsetType());
        out.emplace_back(1040, a.heightOffset());
        out.emplace_back(1070, a.heightOffsetType());
    }
}

// On false the caller's `line` keeps what it held, so the result has to be tested before the line
// is used.
bool wallCopyLine(const std::optional<AecWallCutLine>& kept, AecWallCutLine& line)
{
    if (!kept)
        return false;
    line = *kept;
    return true;
}

// A line with fewer than two anchors is refused and the one kept before stays. The reader accepts
// no count below 2 either, so a shorter line could be written but not read again.
bool wallTakeLine(std::optional<AecWallCutLine>& kept, const AecWallCutLine& line)
{
    if (line.numAnchors() < 2)
        return false;
    kept = line;
    return true;
}

// Gives nullopt both for a wall without such a line and for damaged groups. The caller tells the
// two apart by asking the cursor whether it is still ok.
std::optional<AecWallCutLine> wallReadCutLine(archlink::kept::Cursor& in)
{
    if (in.integer(1070, 0, 1) == 0)
        return std::nullopt;
    AecWallCutLine line(static_cast<int>(in.integer(1070)));
    // The lower bound of 2 guarantees that the first two anchors exist when they are indexed
    // below; the upper bound keeps a damaged count from driving the loop.
    const std::int64_t count = in.integer(1071, 2, 100000);
    std::vector<AecWallCutLineAnchor> anchors;
    for (std::int64_t i = 0; i < count && in.ok(); ++i) {
        const double dist = in.real();
        const int distType = static_cast<int>(in.integer(1070, 0, 2));
        const double height = in.real();
        const int heightType = static_cast<int>(in.integer(1070, 0, 2));
        anchors.emplace_back(dist, distType, height, heightType);
    }
    if (!in.ok())
        return std::nullopt;
    // A new line already has its two end anchors, so the first two read replace those and the rest
    // are inserted behind them. With four anchors read, 0 and 1 are set, then 2 and 3 are inserted
    // at the end, which keeps their order.
    for (int i = 0; i < 2; ++i)
        line.setAnchorAt(i, anchors[static_cast<std::size_t>(i)]);
    for (std::size_t i = 2; i < anchors.size(); ++i)
        line.insertAnchorAt(static_cast<int>(i), anchors[i]);
    return line;
}

} // namespace

// ---- floor and roof lines

AecWallCutLineAnchor::AecWallCutLineAnchor(double distOffset, int distOffsetType, double height,
                                           int heightOffsetType)
    : m_dist(distOffset), m_distType(distOffsetType), m_height(height),
      m_heightType(heightOffsetType)
{
}

// Changes the height part alone; the place along the wall belongs to setDistOffset. Both values
// are checked before either is stored, so a refused call leaves the anchor whole. The range test
// depends on kFromLineLevel and kFromWallBottom being the lowest and highest height types.
bool AecWallCutLineAnchor::set(double height, int heightOffsetType)
{
    if (!wallFinite(height) || heightOffsetType < kFromLineLevel ||
        heightOffsetType > kFromWallBottom)
        return false;
    m_height = height;
    m_heightType = heightOffsetType;
    return true;
}

// The counterpart of set for the place along the wall, with the same all-or-nothing storing. A
// negative distance is accepted and puts the anchor before the point it is measured from, or
// beyond the end for kFromEnd.
bool AecWallCutLineAnchor::setDistOffset(double distOffset, int distOffsetType)
{
    if (!wallFinite(distOffset) || distOffsetType < kFromStart || distOffsetType > kFromMiddle)
        return false;
    m_dist = distOffset;
    m_distType = distOffsetType;
    return true;
}

// A new line runs level over the whole wall: one anchor at distance 0 from the start, one at
// distance 0 from the end, both at the line's own level. Because the second is measured from the
// end, it follows when the wall's length changes.
AecWallCutLine::AecWallCutLine(int type)
    : m_type(type), m_anchors{AecWallCutLineAnchor(0.0, AecWallCutLineAnchor::kFromStart, 0.0,
                                                   AecWallCutLineAnchor::kFromLineLevel),
                              AecWallCutLineAnchor(0.0, AecWallCutLineAnchor::kFromEnd, 0.0,
                                                   AecWallCutLineAnchor::kFromLineLevel)}
{
}

bool AecWallCutLine::getAnchorAt(int index, AecWallCutLineAnchor& anchor) const
{
    if (index < 0 || index >= numAnchors())
        return false;
    anchor = m_anchors[static_cast<std::size_t>(index)];
    return true;
}

bool AecWallCutLine::setAnchorAt(int index, const AecWallCutLineAnchor& anchor)
{
    if (index < 0 || index >= numAnchors())
        return false;
    m_anchors[static_cast<std::size_t>(index)] = anchor;
    return true;
}

// An index equal to the number of anchors is valid here and appends, unlike in the other anchor
// methods, where it is out of range.
bool AecWallCutLine::insertAnchorAt(int index, const AecWallCutLineAnchor& anchor)
{
    if (index < 0 || index > numAnchors())
        return false;
    m_anchors.insert(m_anchors.begin() + index, anchor);
    return true;
}

// The last two anchors cannot be removed, which keeps every line acceptable to wallTakeLine and to
// the reader.
bool AecWallCutLine::removeAnchorAt(int index)
{
    if (index < 0 || index >= numAnchors() || numAnchors() <= 2)
        return false;
    m_anchors.erase(m_anchors.begin() + index);
    return true;
}

// Turns an anchor's relative offsets into a distance from the wall's start and a height above the
// wall's base. On false neither output is touched. The anchor stores no absolute values, so the
// result changes with the wall's length, level and base height.
bool AecWallCutLine::calculateAnchorPositionAt(int index, int calculationType,
                                               const AecDbWall& wall, double& position,
                                               double& height) const
{
    if (index < 0 || index >= numAnchors() ||
        (calculationType != kFloorLine && calculationType != kRoofLine))
        return false;
    const AecWallCutLineAnchor& a = m_anchors[static_cast<std::size_t>(index)];
    const double length = wall.length();
    // For a wall 5 long, an offset of 1 from the end gives position 4, and an offset of -1 from
    // the middle gives 1.5. The result is not clamped to the wall.
    switch (a.distOffsetType()) {
    case AecWallCutLineAnchor::kFromEnd:
        position = length - a.distOffset();
        break;
    case AecWallCutLineAnchor::kFromMiddle:
        position = length / 2.0 + a.distOffset();
        break;
    default:
        position = a.distOffset();
        break;
    }
    // An absolute height is made relative by taking off the wall's level: 3.0 on a wall standing
    // at 1.0 gives 2.0. An offset from the line's level starts at the wall's top for a roof line
    // and at its base for a floor line, so 0.5 on a wall 2.8 high gives 3.3 or 0.5.
    switch (a.heightOffsetType()) {
    case AecWallCutLineAnchor::kFromZero:
        height = a.heightOffset() - wall.startPoint().z;
        break;
    case AecWallCutLineAnchor::kFromWallBottom:
        height = a.heightOffset();
        break;
    default:
        height = a.heightOffset() + (calculationType == kRoofLine ? wall.baseHeight() : 0.0);
        break;
    }
    return true;
}

// ---- the wall

bool AecDbWall::set(const Point3d& start, const Point3d& end, const Vector3d& normal)
{
    // A normal pointing straight down passes as well as one pointing up. The ends are compared in
    // the plan, so two points one above the other are refused as a wall without length.
    if (!normal.isParallelTo(Vector3d(0.0, 0.0, 1.0)) ||
        wallPlan(start).distanceTo(wallPlan(end)) <= host::geom::Tol::global().equalPoint())
        return false;
    // A wall stands on the level of its start.
    m_start = start;
    // The end's own height is dropped: a start at z 3 and an end at z 5 give a wall lying wholly
    // at z 3.
    m_end = Point3d(end.x, end.y, start.z);
    return true;
}

// The arc is cleared after the ends have been accepted, so a refused line leaves an arced wall as
// it was.
bool AecDbWall::set(const LineSeg3d& line, const Vector3d& normal)
{
    if (!set(line.startPoint(), line.endPoint(), normal))
        return false;
    m_arc.reset();
    return true;
}

// The arc has to lie flat and be open, with a real radius and sweep. Its end points then pass
// through the point version of set, which also refuses an arc whose ends meet. Nothing is stored
// until all these tests have passed.
bool AecDbWall::set(const host::geom::CircArc3d& arc, const Vector3d& normal)
{
    if (!normal.isParallelTo(Vector3d(0.0, 0.0, 1.0)) ||
        !arc.normal().isParallelTo(Vector3d(0.0, 0.0, 1.0)) || !wallPositive(arc.radius()) ||
        std::fabs(arc.sweep()) <= 1e-9 || arc.isClosed())
        return false;
    if (!set(arc.startPoint(), arc.endPoint(), normal))
        return false;
    m_arc = arc;
    return true;
}

// Gives a unit vector in the plan in every case. A wall whose ends coincide gets the x axis, so
// that callers need no test of their own before they build a normal from it.
Vector3d AecDbWall::direction() const
{
    const Vector3d d = wallPlan(m_end) - wallPlan(m_start);
    return d.isZeroLength() ? Vector3d(1.0, 0.0, 0.0) : d.normal();
}

// Measured in the plan between the two end points.
double AecDbWall::length() const
{
    return wallPlan(m_start).distanceTo(wallPlan(m_end));
}

// For a wall from (0,0) to (10,0) of width 0.2, `left` is (0,1). With kLeft the shift is -0.1 and
// the middle runs at y = -0.1; with kRight it runs at y = 0.1. The other justifications leave it
// on the base line. The wall's height z is kept.
LineSeg3d AecDbWall::centerCurve() const
{
    const Vector3d along = (wallPlan(m_end) - wallPlan(m_start)).normal();
    const Vector3d left(-along.y, along.x, 0.0);
    // From the base line to the middle: half a width to the right when the base line is the left
    // face, to the left when it is the right face.
    double shift = 0.0;
    if (m_justification == kLeft)
        shift = -m_width / 2.0;
    else if (m_justification == kRight)
        shift = m_width / 2.0;
    return {m_start + left * shift, m_end + left * shift};
}

// This is the line WallConnectionQuery measures from, so the flag decides which points of two
// walls must come together to count as a joint.
LineSeg3d AecDbWall::cleanupLine() const
{
    return m_useJustificationLine ? baseline() : centerCurve();
}

bool AecDbWall::setInstanceWidth(double width)
{
    if (!wallPositive(width))
        return false;
    m_width = width;
    return true;
}

bool AecDbWall::setBaseHeight(double height)
{
    if (!wallPositive(height))
        return false;
    m_height = height;
    return true;
}

// Works as a range test, so kLeft must stay the lowest and kBaseline the highest type; readFields
// checks kept values against the same two bounds.
bool AecDbWall::setJustificationType(int type)
{
    if (type < kLeft || type > kBaseline)
        return false;
    m_justification = type;
    return true;
}

// Zero is allowed here, unlike for width and height: the connection query raises it to the point
// tolerance, so ends that coincide still join.
bool AecDbWall::setCleanupRadius(double radius)
{
    if (!wallFinite(radius) || radius < 0.0)
        return false;
    m_cleanupRadius = radius;
    return true;
}

// An override for that end wins over the wall's own radius. With a radius of 0.5 and an override
// of 0.1 at the start, the start gives 0.1 and the end 0.5.
double AecDbWall::cleanupRadiusAt(int jointLocation) const
{
    for (const AecWallCleanupRadiusOverride& o : m_overrides)
        if (o.jointLocation() == jointLocation)
            return o.cleanupRadius();
    return m_cleanupRadius;
}

// Keeps at most one override per joint by replacing the one already there. The list therefore
// never grows past two, the largest count readFields accepts.
bool AecDbWall::addWallStyleOverride(const AecWallCleanupRadiusOverride& override)
{
    if ((override.jointLocation() != AecWallCleanupRadiusOverride::kStart &&
         override.jointLocation() != AecWallCleanupRadiusOverride::kEnd) ||
        !wallFinite(override.cleanupRadius()) || override.cleanupRadius() < 0.0)
        return false;
    for (AecWallCleanupRadiusOverride& o : m_overrides)
        if (o.jointLocation() == override.jointLocation()) {
            o = override;
            return true;
        }
    m_overrides.push_back(override);
    return true;
}

bool AecDbWall::getWallStyleOverrideAt(int index, AecWallCleanupRadiusOverride& override) const
{
    if (index < 0 || index >= wallStyleOverrideCount())
        return false;
    override = m_overrides[static_cast<std::size_t>(index)];
    return true;
}

// Later overrides move down by one, so an index fetched before the removal may then name another
// override.
bool AecDbWall::removeWallStyleOverrideAt(int index)
{
    if (index < 0 || index >= wallStyleOverrideCount())
        return false;
    m_overrides.erase(m_overrides.begin() + index);
    return true;
}

bool AecDbWall::roofLine(AecWallCutLine& line) const
{
    return wallCopyLine(m_roofLine, line);
}

bool AecDbWall::setRoofLine(const AecWallCutLine& line)
{
    return wallTakeLine(m_roofLine, line);
}

bool AecDbWall::floorLine(AecWallCutLine& line) const
{
    return wallCopyLine(m_floorLine, line);
}

bool AecDbWall::setFloorLine(const AecWallCutLine& line)
{
    return wallTakeLine(m_floorLine, line);
}

// The wall holds no list of its openings. They are found by going through the block the wall lies
// in and picking those whose anchor refers back to this wall. A wall without a record, or one
// whose block cannot be opened, gives an empty list.
std::vector<ObjectId> AecDbWall::getOpeningsFor(bool /*nested*/) const
{
    std::vector<ObjectId> openings;
    ObjectPtr<host::db::Entity> self(m_id);
    if (!self)
        return openings;
    ObjectPtr<host::db::BlockTableRecord> block(self->ownerId());
    if (!block)
        return openings;
    // The ids are copied so that the wall and its block can be closed before the loop opens the
    // block's entities one after another, the wall itself among them.
    const std::vector<ObjectId> ids = block->entityIds();
    self.close();
    block.close();
    for (const ObjectId id : ids) {
        AecDbOpeningBase opening;
        if (opening.open(id) && opening.anchor() && opening.anchor()->referenceId() == m_id)
            openings.push_back(id);
    }
    return openings;
}

// The new host wall has no geometry of this wall yet; putGeometry supplies it.
std::unique_ptr<host::db::Entity> AecDbWall::makeEntity() const
{
    return std::make_unique<ArchWall>();
}

// Passes on what the host wall can hold: the straight line between the ends, the width, the height
// and a reduced justification. Everything else, an arc included, goes through writeFields. Sizes
// are checked again here because a wall may arrive without its setters ever having been called.
bool AecDbWall::putGeometry(host::db::Entity& entity) const
{
    auto* wall = host::db::cast<ArchWall>(&entity);
    if (!wall || !wallPositive(m_width) || !wallPositive(m_height) ||
        length() <= host::geom::Tol::global().equalPoint())
        return false;
    wall->set(m_start, m_end, m_width, m_height, wallHostJustify(m_justification));
    return true;
}

// Keeps what the host wall has no place for. The groups carry no names, so readFields recognises
// them by order and code alone: a new field must be added at the same place in both methods, and
// in a way that lets drawings already saved still be read.
void AecDbWall::writeFields(ResultBuffer& out) const
{
    out.emplace_back(1070, m_justification);
    out.emplace_back(1040, m_cleanupRadius);
    // Two switches share one group: 1 for the justification line, 2 for a wall left out of
    // cleanup. Both set gives 3, the upper bound used when reading.
    out.emplace_back(1070, (m_useJustificationLine ? 1 : 0) | (m_dontCleanup ? 2 : 0));
    archlink::kept::putOptionalId(out, m_cleanupGroup);
    archlink::kept::putOptionalId(out, m_style);
    out.emplace_back(1071, wallStyleOverrideCount());
    for (const AecWallCleanupRadiusOverride& o : m_overrides) {
        out.emplace_back(1070, o.jointLocation());
        out.emplace_back(1040, o.cleanupRadius());
    }
    wallWriteCutLine(out, m_roofLine);
    wallWriteCutLine(out, m_floorLine);
    // An arced wall's arc; a wall kept without these groups is straight.
    if (m_arc) {
        out.emplace_back(1070, 1);
        out.emplace_back(1010, m_arc->center());
        out.emplace_back(1011, Point3d(m_arc->refVec().x, m_arc->refVec().y, m_arc->refVec().z));
        out.emplace_back(1040, m_arc->radius());
        out.emplace_back(1040, m_arc->startAng());
        out.emplace_back(1040, m_arc->endAng());
        // The normal is reduced to its sign, since set accepts no arc whose normal is off the
        // vertical.
        out.emplace_back(1040, m_arc->normal().z < 0.0 ? -1.0 : 1.0);
    }
}

// Reads the groups of writeFields into locals first and touches the members only after everything
// has been accepted. A false return thus leaves the wall as it was, never half old and half new.
bool AecDbWall::readFields(const host::db::Entity& entity, const ResultBuffer& in, Database* db)
{
    const auto* wall = host::db::cast<ArchWall>(&entity);
    if (!wall)
        return false;
    archlink::kept::Cursor c(in);
    const int justification = static_cast<int>(c.integer(1070, kLeft, kBaseline));
    const double radius = c.real();
    const std::int64_t flags = c.integer(1070, 0, 3);
    const ObjectId group = c.optionalId(db);
    const ObjectId style = c.optionalId(db);
    const std::int64_t overrides = c.integer(1071, 0, 2);
    std::vector<AecWallCleanupRadiusOverride> list;
    // Testing the cursor in each round stops the loop at the first bad group.
    for (std::int64_t i = 0; i < overrides && c.ok(); ++i) {
        AecWallCleanupRadiusOverride o;
        o.setJointLocation(static_cast<int>(c.integer(1070, 0, 1)));
        o.setCleanupRadius(c.real());
        list.push_back(o);
    }
    std::optional<AecWallCutLine> roof = wallReadCutLine(c);
    std::optional<AecWallCutLine> floor = wallReadCutLine(c);
    std::optional<host::geom::CircArc3d> arc;
    // Kept data may end before this point, which means a straight wall; so does a flag of 0. Once
    // the flag is 1 all seven groups have to be there and usable, or the whole read fails.
    if (c.ok() && !c.atEnd() && c.integer(1070, 0, 1) == 1) {
        const Point3d center = c.point(1010);
        const Point3d ref = c.point(1011);
        const double r = c.real();
        const double a0 = c.real();
        const double a1 = c.real();
        const double up = c.real();
        const Vector3d refVec(ref.x, ref.y, ref.z);
        if (c.ok() && wallPositive(r) && !refVec.isZeroLength())
            arc = host::geom::CircArc3d(center, Vector3d(0.0, 0.0, up < 0.0 ? -1.0 : 1.0),
                                        refVec.normal(), r, a0, a1);
        else
            return false;
    }
    if (!c.ok() || radius < 0.0)
        return false;
    // Position and sizes come from the host entity and not from the kept groups, so a wall moved
    // or resized as a plain host wall is read with its present geometry.
    m_start = wall->start();
    m_end = wall->end();
    m_width = wall->width();
    m_height = wall->height();
    m_justification = justification;
    m_cleanupRadius = radius;
    m_useJustificationLine = (flags & 1) != 0;
    m_dontCleanup = (flags & 2) != 0;
    m_cleanupGroup = group;
    m_style = style;
    m_overrides = std::move(list);
    m_roofLine = std::move(roof);
    m_floorLine = std::move(floor);
    m_arc = std::move(arc);
    return true;
}

// For a host wall taken without kept fields. A fresh wall is filled and then assigned as a whole,
// so that style, overrides, cut lines and arc from an earlier read do not linger but return to
// their defaults.
bool AecDbWall::readBare(const host::db::Entity& entity)
{
    const auto* wall = host::db::cast<ArchWall>(&entity);
    if (!wall)
        return false;
    AecDbWall bare;
    bare.m_start = wall->start();
    bare.m_end = wall->end();
    bare.m_width = wall->width();
    bare.m_height = wall->height();
    switch (wall->justify()) {
    case ArchWall::Justify::Left:
        bare.m_justification = kLeft;
        break;
    case ArchWall::Justify::Right:
        bare.m_justification = kRight;
        break;
    default:
        bare.m_justification = kCenter;
        break;
    }
    *this = bare;
    return true;
}

// ---- the outline cleaned up at the joints

namespace {

// The z of the cross product: positive when `b` turns to the left of `a`, and for unit vectors the
// sine of the angle between them.
double wallCross(const Vector3d& a, const Vector3d& b)
{
    return a.x * b.y - a.y * b.x;
}

// The two faces of a wall in the plan: [0] the left one, [1] the right one, from the start's end.
std::array<LineSeg3d, 2> wallFaces(const AecDbWall& wall)
{
    // The faces are wanted in the plan alone, so a wall with no height yet is given 1.0 to make a
    // proper shape. Both ends are flattened for the same reason.
    const ArchWall shape(wallPlan(wall.startPoint()), wallPlan(wall.endPoint()), wall.width(),
                         wall.baseHeight() > 0.0 ? wall.baseHeight() : 1.0,
                         wallHostJustify(wall.justificationType()));
    return shape.faces();
}

// Where along `face` (from its start, in its direction) the line of `other` crosses it; none
// for lines running side by side.
std::optional<double> wallCrossing(const LineSeg3d& face, const LineSeg3d& other)
{
    const Vector3d u = face.endPoint() - face.startPoint();
    const Vector3d v = other.endPoint() - other.startPoint();
    const double denominator = wallCross(u.normal(), v.normal());
    // Walls meeting at less than a degree run on in line: their faces do not cross.
    if (std::fabs(denominator) < 0.0174524)
        return std::nullopt;
    // Solves for the distance along the unit direction of `face`. A face from (0,0) along x and
    // another line from (3,-1) to (3,2) give 9 / 3 = 3. The line is taken as endless both ways, so
    // the result may be negative or longer than the face; that is how a corner comes to lengthen a
    // wall.
    return wallCross(other.startPoint() - face.startPoint(), v) / wallCross(u.normal(), v);
}

} // namespace

// Works in distances along the wall: every joint found by the query moves the begin or end of a
// face or breaks a gap into it, and the points are built from these distances at the end. `walls`
// must hold the neighbours with their ids, since joints are matched back to walls by id. The
// wall's own faces stay unchanged; all results lie in the plan.
AecDbWall::CleanedOutline AecDbWall::cleanedOutline(const std::vector<AecDbWall>& walls) const
{
    CleanedOutline outline;
    const double along = length();
    const std::array<LineSeg3d, 2> faces = wallFaces(*this);
    // Set at once so that a wall too short to have a direction still returns its plain corners.
    // The order runs round the outline: left start, left end, right end, right start.
    outline.corners = {faces[0].startPoint(), faces[0].endPoint(), faces[1].endPoint(),
                       faces[1].startPoint()};
    if (along <= host::geom::Tol::global().equalPoint())
        return outline;
    const Vector3d u = direction();
    const Vector3d left(-u.y, u.x, 0.0);
    // Per face (left, right): where it begins and ends along the wall, and where it is broken.
    double from[2] = {0.0, 0.0};
    double to[2] = {along, along};
    std::vector<std::pair<double, double>> gaps[2];
    bool joined[2] = {false, false};
    const WallConnectionQuery query(*this, walls);
    for (int i = 0; i < query.count(); ++i) {
        const auto other = std::find_if(walls.begin(), walls.end(), [&](const AecDbWall& w) {
            return w.id() == query.referedId(i);
        });
        if (other == walls.end())
            continue;
        const std::array<LineSeg3d, 2> otherFaces = wallFaces(*other);
        const WallConnectionQuery::ConnectionType here = query.referingType(i);
        const WallConnectionQuery::ConnectionType there = query.referedType(i);
        // The other wall's faces, each with the side of it it faces (its outward normal).
        const Vector3d otherLeft(-other->direction().y, other->direction().x, 0.0);
        const Vector3d normals[2] = {otherLeft, -otherLeft};
        if (here == WallConnectionQuery::START || here == WallConnectionQuery::END) {
            // Take this wall along x from 0 to 10 and another going up from its end, both centred
            // and 0.2 wide. The left face then ends at 9.9 on the other's near face, and the right
            // face goes round the corner to 10.1.
            const int end = here == WallConnectionQuery::START ? 0 : 1;
            // Into this wall from the joint, and into the other one.
            const Vector3d into = end == 0 ? u : -u;
            // The near face is the one whose outward normal points back into this wall. Which of
            // the two that is depends on the direction the other wall was drawn in, so it cannot
            // be fixed by index.
            const int near = normals[0].dotProduct(into) > 0.0 ? 0 : 1;
            for (int f = 0; f < 2; ++f) {
                int face = near;
                // When this wall runs into the middle of another, both faces stop at the near
                // face. The choice between near and far arises only where two ends meet in a
                // corner.
                if (there != WallConnectionQuery::MID) {
                    const Vector3d away = there == WallConnectionQuery::START ? other->direction()
                                                                              : -other->direction();
                    // Walls that continue each other in line form no corner; the face keeps its
                    // length, and without another crossing this end is still closed by an end
                    // line.
                    if (std::fabs(wallCross(away, u)) < 0.0174524)
                        continue;
                    // The face turned to the other wall ends on the other's near face, the one
                    // turned away goes round the corner to its far face.
                    const double side = away.dotProduct(left) > 0.0 ? 1.0 : -1.0;
                    const double faceSide = f == 0 ? 1.0 : -1.0;
                    face = side == faceSide ? near : 1 - near;
                }
                const std::optional<double> at = wallCrossing(faces[f], otherFaces[face]);
                if (!at)
                    continue;
                (end == 0 ? from[f] : to[f]) = *at;
                joined[end] = true;
            }
        } else if (here == WallConnectionQuery::MID) {
            // Another wall meets this one in its middle: the face turned to it is broken where
            // the other's faces reach it (both faces, when the other runs through).
            const Vector3d away =
                there == WallConnectionQuery::START ? other->direction() : -other->direction();
            for (int f = 0; f < 2; ++f) {
                const double faceSide = f == 0 ? 1.0 : -1.0;
                if (there != WallConnectionQuery::MID &&
                    (away.dotProduct(left) > 0.0 ? 1.0 : -1.0) != faceSide)
                    continue;
                // A wall 0.2 wide starting at 4 on this one and going up breaks the left face from
                // 3.9 to 4.1 and leaves the right face whole. The two crossings come in either
                // order, depending on the other wall's direction, and are sorted into begin and
                // end.
                const std::optional<double> a = wallCrossing(faces[f], otherFaces[0]);
                const std::optional<double> b = wallCrossing(faces[f], otherFaces[1]);
                if (a && b)
                    gaps[f].emplace_back(std::min(*a, *b), std::max(*a, *b));
            }
        }
    }
    Point3d ends[2][2]; // [end][face]
    for (int f = 0; f < 2; ++f) {
        const Point3d origin = faces[f].startPoint();
        // Both faces are measured from their own start points along the same direction, so one
        // distance means the same place on either side. A negative `from` puts the point before
        // the wall's start.
        ends[0][f] = origin + u * from[f];
        ends[1][f] = origin + u * to[f];
        // The sweep below needs the gaps by rising begin. It draws the piece before each gap and
        // then moves `at` past it. Taking the larger value merges gaps that overlap: 2 to 4 and 3
        // to 3.5 continue at 4 and not at 3.5.
        std::sort(gaps[f].begin(), gaps[f].end());
        double at = from[f];
        for (const auto& [gapFrom, gapTo] : gaps[f]) {
            if (gapFrom > at)
                outline.faces.emplace_back(origin + u * at, origin + u * std::min(gapFrom, to[f]));
            at = std::max(at, gapTo);
            if (at >= to[f])
                break;
        }
        if (to[f] > at)
            outline.faces.emplace_back(origin + u * at, origin + u * to[f]);
    }
    // An end that met another wall stays open so that the two outlines run into each other; a free
    // end gets its closing line from the left face to the right.
    for (int end = 0; end < 2; ++end)
        if (!joined[end])
            outline.ends.emplace_back(ends[end][0], ends[end][1]);
    outline.corners = {ends[0][0], ends[1][0], ends[1][1], ends[0][1]};
    return outline;
}

// ---- custom geometry

namespace {

// Names the dictionary below the wall's extension dictionary. Writer and reader share it, so
// bodies already in a drawing are found only as long as it stays the same.
constexpr const char* kWallBodies = "AEC_WALL_CUSTOM_GEOMETRY";
// Written as the third group of each body's record and compared exactly on reading; a record with
// any other text is passed over.
constexpr const char* kWallBodyFormat = "TVX-SOLID 1";
// Binary groups of a drawing hold at most 127 bytes each.
constexpr std::size_t kWallBodyChunk = 127;

} // namespace

// Stores the body in the drawing right away and not in this object, so the wall must already have
// a record. An empty solid, a wall that cannot be opened for writing or a failed record gives
// false.
bool AecDbWall::addCustomGeometryComponent(const AecWallCustomGeometryBody& body)
{
    const std::string data = body.body().solid().save();
    if (data.empty() || m_id.isNull())
        return false;
    ObjectId dictionary;
    {
        // Opened for writing because the wall may have to be given an extension dictionary. The
        // block closes the wall again before the dictionaries below it are worked on.
        ObjectPtr<host::db::Entity> wall(m_id, host::db::OpenMode::ForWrite);
        if (!wall)
            return false;
        dictionary = wall->extensionDictionary();
        if (dictionary.isNull()) {
            auto made = wall->createExtensionDictionary();
            if (!made)
                return false;
            dictionary = *made;
        }
    }
    const ObjectId bodies = archlink::kept::subDictionary(dictionary, kWallBodies, true);
    ObjectPtr<host::db::Dictionary> list(bodies);
    if (!list)
        return false;
    // Bodies are numbered "1", "2" and so on. The reader asks for the numbers up to the count of
    // entries, so the keys have to stay without holes for every body to be found.
    const std::string key = std::to_string(list->numEntries() + 1);
    list.close();
    // These three groups must come first and in this order, as the reader looks at them by
    // position. The data follows in pieces: 300 bytes become groups of 127, 127 and 46.
    ResultBuffer groups{TypedValue(70, body.componentId()), TypedValue(71, body.operationType()),
                        TypedValue(1, std::string(kWallBodyFormat))};
    for (std::size_t i = 0; i < data.size(); i += kWallBodyChunk) {
        const std::size_t n = std::min(kWallBodyChunk, data.size() - i);
        groups.emplace_back(310, host::db::BinaryChunk(data.begin() + static_cast<long>(i),
                                                       data.begin() + static_cast<long>(i + n)));
    }
    return !archlink::kept::putRecord(bodies, key, groups).isNull();
}

// Reads the bodies back in the order they were added. A record that is missing, in another form or
// with data that does not load is skipped, so the list can be shorter than the dictionary, and its
// indexes need not match the keys.
std::vector<AecWallCustomGeometryBody> AecDbWall::customGeometryComponents() const
{
    std::vector<AecWallCustomGeometryBody> result;
    ObjectPtr<host::db::Entity> wall(m_id);
    if (!wall)
        return result;
    const ObjectId bodies =
        archlink::kept::subDictionary(wall->extensionDictionary(), kWallBodies, false);
    ObjectPtr<host::db::Dictionary> list(bodies);
    if (!list)
        return result;
    for (std::size_t n = 1; n <= list->numEntries(); ++n) {
        ObjectPtr<host::db::XRecord> record(list->getAt(std::to_string(n)));
        if (!record)
            continue;
        const ResultBuffer& groups = record->data();
        if (groups.size() < 3 || groups[0].code() != 70 || groups[1].code() != 71 ||
            groups[2].code() != 1 || groups[2].asString() != kWallBodyFormat)
            continue;
        // The pieces are joined in the order they stand in the record before the solid is loaded;
        // a piece alone is no complete solid.
        std::string data;
        for (const auto& g : groups)
            if (g.code() == 310) {
                const host::db::BinaryChunk& chunk = g.asBinary();
                data.append(chunk.begin(), chunk.end());
            }
        modeler::Solid3d solid;
        if (!solid.load(data))
            continue;
        AecWallCustomGeometryBody body;
        body.setComponentId(static_cast<int>(groups[0].asInt()));
        body.setOperationType(static_cast<int>(groups[1].asInt()));
        body.setBody(AecModelerBody(solid));
        result.push_back(std::move(body));
    }
    return result;
}

// ---- connections

WallConnectionQuery::WallConnectionQuery(const AecDbWall& wall)
{
    // A wall that takes no part in cleanup has no connections at all; neither has one without a
    // record, since neighbours are sought in the block that owns it.
    if (wall.id().isNull() || wall.dontCleanup())
        return;
    ObjectPtr<host::db::Entity> self(wall.id());
    if (!self)
        return;
    ObjectPtr<host::db::BlockTableRecord> block(self->ownerId());
    if (!block)
        return;
    // Copied so that the wall and the block are closed before collect opens the neighbours.
    const std::vector<ObjectId> ids = block->entityIds();
    self.close();
    block.close();
    collect(wall, ids);
}

// Looks at the given candidates instead of the whole block. Those owned by another block are
// dropped, because coordinates in different blocks cannot be compared; ids that do not open are
// dropped too.
WallConnectionQuery::WallConnectionQuery(const AecDbWall& wall,
                                         const std::vector<ObjectId>& candidates)
{
    if (wall.id().isNull() || wall.dontCleanup())
        return;
    ObjectPtr<host::db::Entity> self(wall.id());
    if (!self)
        return;
    const ObjectId owner = self->ownerId();
    self.close();
    std::vector<ObjectId> ids;
    ids.reserve(candidates.size());
    for (const ObjectId id : candidates) {
        ObjectPtr<host::db::Entity> other(id);
        if (other && other->ownerId() == owner)
            ids.push_back(id);
    }
    collect(wall, ids);
}

// Works on walls already in memory and opens nothing in the drawing. Owners are not compared, so
// the caller has to pass walls of one block. The list may contain `wall` itself, which is skipped
// by its id.
WallConnectionQuery::WallConnectionQuery(const AecDbWall& wall, const std::vector<AecDbWall>& walls)
{
    if (wall.id().isNull() || wall.dontCleanup())
        return;
    std::vector<const AecDbWall*> others;
    others.reserve(walls.size());
    for (const AecDbWall& other : walls)
        others.push_back(&other);
    collect(wall, others);
}

void WallConnectionQuery::collect(const AecDbWall& wall, const std::vector<ObjectId>& ids)
{
    std::vector<AecDbWall> opened;
    opened.reserve(ids.size());
    for (const ObjectId id : ids) {
        AecDbWall other;
        if (id != wall.id() && other.open(id))
            opened.push_back(std::move(other));
    }
    // Pointers are taken after `opened` has reached its final size; taken while it was still being
    // filled, they could be left dangling when the vector grows.
    std::vector<const AecDbWall*> others;
    others.reserve(opened.size());
    for (const AecDbWall& other : opened)
        others.push_back(&other);
    collect(wall, others);
}

// For each other wall, the ends of this wall are tried first, against the other's ends, then its
// middle, then its body. After that come the other's ends that have not met anything yet. The
// order makes the closest description of a joint win and keeps it from being noted once from each
// side.
void WallConnectionQuery::collect(const AecDbWall& wall,
                                  const std::vector<const AecDbWall*>& others)
{
    const double eps = host::geom::Tol::global().equalPoint();
    const LineSeg3d here(wallPlan(wall.cleanupLine().startPoint()),
                         wallPlan(wall.cleanupLine().endPoint()));
    // Whether `p` lies on `line` between its ends (an end is no middle).
    auto onMiddle = [&](const LineSeg3d& line, const Point3d& p, double radius) {
        // The parameter runs from 0 to 1 over the line, so the tolerance, a length, is divided by
        // the line's length to be compared with it.
        const double t = line.paramOf(p);
        const double slack = eps / line.length();
        return t > slack && t < 1.0 - slack && line.distanceTo(p) <= radius;
    };
    // Where `p` meets `wall` when it lies on or within its body (its faces or its centre line
    // give way by the radius): at an end of it or in its middle; none outside. Architects stop a
    // wall at the face of the one it meets as often as on its axis.
    auto inBody = [&](const AecDbWall& body, const Point3d& p, double radius) {
        const LineSeg3d middle(wallPlan(body.centerCurve().startPoint()),
                               wallPlan(body.centerCurve().endPoint()));
        // The distance is taken from the centre line even when the cleanup line is a face, so both
        // sides of the wall reach equally far. A wall 0.3 wide with radius 0.1 takes in points up
        // to 0.4 from its middle, plus the tolerance.
        const double t = middle.paramOf(p);
        const double slack = eps / middle.length();
        if (t < -slack || t > 1.0 + slack ||
            middle.line().distanceTo(p) > body.width() / 2.0 + radius + eps)
            return NONE;
        return t <= slack ? START : t >= 1.0 - slack ? END : MID;
    };
    auto add = [&](ObjectId other, ConnectionType here, ConnectionType there) {
        for (const Connection& c : m_connections)
            if (c.other == other && c.here == here && c.there == there)
                return;
        m_connections.push_back({other, here, there});
    };
    for (const AecDbWall* pointer : others) {
        const AecDbWall& other = *pointer;
        const ObjectId id = other.id();
        // Walls join within one cleanup group only. Two walls without a group have equal null ids
        // and so belong together.
        if (id == wall.id() || other.dontCleanup() ||
            other.cleanupGroupDefId() != wall.cleanupGroupDefId())
            continue;
        const LineSeg3d there(wallPlan(other.cleanupLine().startPoint()),
                              wallPlan(other.cleanupLine().endPoint()));
        const Point3d hereEnds[2] = {here.startPoint(), here.endPoint()};
        const Point3d thereEnds[2] = {there.startPoint(), there.endPoint()};
        bool thereAtEnd[2] = {false, false};
        for (int a = 0; a < 2; ++a) {
            // The loop index doubles as the joint location, 0 for the start and 1 for the end. The
            // tolerance as lower limit lets touching walls join at a radius of 0.
            const double ra = std::max(wall.cleanupRadiusAt(a), eps);
            bool atEnd = false;
            for (int b = 0; b < 2; ++b) {
                const double rb = std::max(other.cleanupRadiusAt(b), eps);
                // The larger radius decides, so one generous wall is enough: with 0.05 here and
                // 0.3 there, ends 0.2 apart are joined.
                if (hereEnds[a].distanceTo(thereEnds[b]) <= std::max(ra, rb)) {
                    m_connections.push_back({id, a == 0 ? START : END, b == 0 ? START : END});
                    atEnd = thereAtEnd[b] = true;
                }
            }
            // An end that met another end is not tried against the middle, where a large radius
            // could find the same joint a second time.
            if (atEnd)
                continue;
            if (onMiddle(there, hereEnds[a], ra)) {
                m_connections.push_back({id, a == 0 ? START : END, MID});
            } else if (const ConnectionType at = inBody(other, hereEnds[a], ra); at != NONE) {
                add(id, a == 0 ? START : END, at);
                // Marks the other wall's end as used, so the second loop does not report this
                // joint again from the other side.
                if (at != MID)
                    thereAtEnd[at == START ? 0 : 1] = true;
            }
        }
        // Finds walls that run into this one: here the ends of the other are tried against this
        // wall's line and body, with the other wall's radius.
        for (int b = 0; b < 2; ++b) {
            if (thereAtEnd[b])
                continue;
            const double rb = std::max(other.cleanupRadiusAt(b), eps);
            if (onMiddle(here, thereEnds[b], rb))
                m_connections.push_back({id, MID, b == 0 ? START : END});
            else if (const ConnectionType at = inBody(wall, thereEnds[b], rb); at != NONE)
                add(id, at, b == 0 ? START : END);
        }
    }
}

// An index out of range gives a null id, which a caller can test like any other.
ObjectId WallConnectionQuery::referedId(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_connections[static_cast<std::size_t>(index)].other;
}

// How this wall takes part in the joint: by its start, its end or its middle. NONE stands for an
// index out of range and is never stored in a connection.
WallConnectionQuery::ConnectionType WallConnectionQuery::referingType(int index) const
{
    if (index < 0 || index >= count())
        return NONE;
    return m_connections[static_cast<std::size_t>(index)].here;
}

// The same for the other wall; the index is shared with referedId and referingType, so the three
// calls together describe one joint.
WallConnectionQuery::ConnectionType WallConnectionQuery::referedType(int index) const
{
    if (index < 0 || index >= count())
        return NONE;
    return m_connections[static_cast<std::size_t>(index)].there;
}
