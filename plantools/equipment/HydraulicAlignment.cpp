// Pipes of a medium at a point, and hydraulic blocks aligned to them by their connection points.
#include "plantools/equipment/HydraulicAlignment.h"

#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/LayerMedia.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Selection.h"
#include "platform/host/geom/Line3d.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Plane.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace Hydraulics {
namespace {

// An empty result stands for a point the engine does not find. The callers need P1 and P2 and give
// up without them, whereas a missing P3 only makes alignBlockToLine fall back to another side.
std::optional<Point3d> pointOf(ObjectId block, const char* tag)
{
    ConnTypes::tAttrData point;
    if (!CConnEngine::getInstance()->findConnectionByTag(block, tag, point))
        return std::nullopt;
    return point.position;
}

// An entity that cannot be opened gives an empty name, so callers need no check of their own for a
// failed open.
CString layerNameOf(ObjectId entity)
{
    ObjectPtr<host::db::Entity> object(entity);
    return object ? CString(object->layer()) : CString();
}

// The medium dictionary key of a framework layer name; empty when it carries none.
CString mediumKeyOf(const CString& layerName)
{
    if (!FrameworkHelpers::IsLayerMgrActive())
        return {};
    frame3d::LayerNameParts parts;
    // A name that does not split into framework parts counts as carrying no medium, just like any
    // name while the layer manager is inactive.
    if (!tvxFrameworkManager::instance().deComposeLayername(layerName, parts))
        return {};
    return frame3d::partOf(parts, frame3d::LayerPart::Medium);
}

// Opens the block for writing itself. The operations below therefore copy position and normal
// inside small scopes, which end their own read access before this call.
bool transformBlock(ObjectId block, const Matrix3d& m)
{
    ObjectPtr<host::db::BlockReference> reference(block, OpenMode::ForWrite);
    return reference && reference->transformBy(m).ok();
}

} // namespace

// Narrows the list to the lines through the point once, then tries the media in order, so a line
// of the second medium counts only when none of the first is there. An empty medium is skipped;
// callers pass an empty second one to ask for a single medium. The last resort, a line without a
// flow or return medium, applies to them too.
ObjectId findLineAtPoint(const Point3d& point, const std::vector<ObjectId>& lines,
                         const CString& firstMedium, const CString& secondMedium)
{
    const std::vector<ObjectId> here = FilterObjectsAtPoint(lines, point);
    for (const CString& medium : {firstMedium, secondMedium}) {
        if (medium.IsEmpty())
            continue;
        std::vector<ObjectId> ofMedium;
        for (const ObjectId& line : here)
            if (layerBelongsToMedium(layerNameOf(line), medium))
                ofMedium.push_back(line);
        if (!ofMedium.empty())
            return host::editor::chosenAt(ofMedium, point);
    }
    if (here.empty())
        return {};
    // One line is picked before its medium is looked at, and only this pick is tested below.
    const ObjectId line = host::editor::chosenAt(here, point);
    CString key;
    // A layer that yields no medium key is accepted, so a plain line can serve as a pipe.
    if (!getMediumKeyOfLayer(layerNameOf(line), key))
        return line;
    // Reached when neither wanted medium was found here: a search for "VL" alone that meets an
    // "RL" line gives null and not the wrong pipe.
    for (const char* pipeMedium : {"VL", "RL", "VLK", "RLK"})
        if (key.CompareNoCase(pipeMedium) == 0)
            return {};
    return line;
}

bool layerBelongsToMedium(const CString& layerName, const CString& mediumKey)
{
    const CString layerMedium = mediumKeyOf(layerName);
    if (layerMedium.IsEmpty())
        return false;
    // Both keys go through the medium table and the keys of the entries found are compared, not
    // the raw texts. A key the table does not know makes the answer false, even when both texts
    // are alike.
    const auto wanted = tvxMedienManager::instance().getAtDictkuerzel(mediumKey);
    const auto carried = tvxMedienManager::instance().getAtDictkuerzel(layerMedium);
    return wanted && carried && wanted->getDictkuerzel() == carried->getDictkuerzel();
}

int getEntityMediumBit(ObjectId entity)
{
    const CString key = mediumKeyOf(layerNameOf(entity));
    if (key.IsEmpty())
        return 0;
    return static_cast<int>(CConnEngine::getInstance()->getMediumType(key.str()));
}

ObjectId layerOfLineWithMedium(ObjectId a, ObjectId b, int bit)
{
    // Line b is taken without a test of its own: when neither line has the bit, its layer is still
    // the one returned.
    const ObjectId chosen = getEntityMediumBit(a) == bit ? a : b;
    ObjectPtr<host::db::Entity> line(chosen);
    return line ? line->layerId() : ObjectId();
}

// Builds one coordinate system from the block's connection points and one from the pipes, both at
// the block's position, and maps the first onto the second. The position is the fixed point, so
// the block is never moved onto the pipe; it must stand there already. P1 and P2 must be apart,
// since their difference gives the x axis.
bool alignBlockToLine(ObjectId block, ObjectId pipe, ObjectId secondPipe)
{
    const auto p1 = pointOf(block, "P1");
    const auto p2 = pointOf(block, "P2");
    tLineSeg first;
    if (!p1 || !p2 || p1->isEqualTo(*p2) || !first.Read(pipe))
        return false;
    Point3d position;
    Vector3d normal;
    {
        ObjectPtr<host::db::BlockReference> reference(block);
        if (!reference)
            return false;
        position = reference->position();
        normal = reference->normal();
    }
    const Vector3d fromX = (*p2 - *p1).normal();
    Vector3d fromY = Vector3d(fromX).rotateBy(std::numbers::pi / 2, normal);
    // P3 less its part along the P1 to P2 axis gives the side of the third port. With the axis
    // (1,0,0) and P3 at (3,4,0) from the position, across is (0,4,0) and fromY (0,1,0). A P3 on
    // the axis has no side, and the quarter turn above stays.
    if (const auto p3 = pointOf(block, "P3"); p3 && !p3->isEqualTo(position)) {
        const Vector3d towards = *p3 - position;
        const Vector3d across = towards - fromX * towards.dotProduct(fromX);
        if (!across.isZeroLength())
            fromY = across.normal();
    }
    // The block's normal, not x × y: a block that an earlier alignment mirrored is mirrored back.
    const Vector3d fromZ = normal;

    const Vector3d toX = (first.m_end - first.m_start).normal();
    if (toX.isZeroLength())
        return false;
    Vector3d toZ = toX.crossProduct(toX.perpVector()).normal();
    Vector3d toY = Vector3d(toX).rotateBy(-std::numbers::pi / 2, toZ);
    tLineSeg second;
    if (!secondPipe.isNull() && second.Read(secondPipe)) {
        const Vector3d d = second.m_end - second.m_start;
        // Cuts the second pipe with the plane through the position across the first. With toX
        // (1,0,0), the position (30,0,0) and a second pipe from (0,50,0) to (100,50,0), along is
        // 100, t is 0.3 and met is (30,50,0), so toY becomes (0,1,0). t is not limited to 0..1, so
        // a pipe that ends short of the block still gives a side.
        const double along = d.dotProduct(toX);
        // A second pipe square to the first has no single crossing with that plane, and t would be
        // a division by zero.
        if (std::fabs(along) > 1e-12) {
            const double t = (position - second.m_start).dotProduct(toX) / along;
            const Point3d met = second.m_start + d * t;
            // A crossing at the position itself gives no direction to face, so the y and z chosen
            // before stay.
            if (!met.isEqualTo(position)) {
                toY = (met - position).normal();
                toZ = toX.crossProduct(toY).normal();
            }
        }
    }
    Matrix3d m;
    m.setToAlignCoordSys(position, fromX, fromY, fromZ, position, toX, toY, toZ);
    return transformBlock(block, m);
}

bool tiltBlockToNormal(ObjectId block, ObjectId reference)
{
    const auto p1 = pointOf(block, "P1");
    const auto p2 = pointOf(block, "P2");
    Vector3d wanted;
    {
        ObjectPtr<host::db::BlockReference> other(reference);
        if (!other)
            return false;
        wanted = other->normal();
    }
    Vector3d normal;
    Point3d position;
    {
        ObjectPtr<host::db::BlockReference> own(block);
        if (!own)
            return false;
        normal = own->normal();
        position = own->position();
    }
    // A block whose normal already points the right way succeeds even without P1 and P2; they
    // matter only once a turn is due.
    if (normal.isParallelTo(wanted) && normal.dotProduct(wanted) > 0)
        return true;
    if (!p1 || !p2 || p1->isEqualTo(*p2))
        return false;
    const Vector3d axis = (*p2 - *p1).normal();
    // The signed angle between the normals about the axis. With the axis (1,0,0), the normal
    // (0,0,1) and the wanted (0,-1,0), the cross product is (1,0,0) and the dot product 0, so the
    // angle is +90 degrees. Opposite normals give a half turn.
    const double angle =
        std::atan2(axis.dotProduct(normal.crossProduct(wanted)), normal.dotProduct(wanted));
    return transformBlock(block, Matrix3d::rotation(angle, axis, position));
}

bool mirrorValveTowards(ObjectId valve, const Point3d& point, int which)
{
    const auto p1 = pointOf(valve, "P1");
    const auto p2 = pointOf(valve, "P2");
    if (!p1 || !p2)
        return false;
    const double wanted = (which == 1 ? *p1 : *p2).distanceTo(point);
    const double other = (which == 1 ? *p2 : *p1).distanceTo(point);
    // Equal distances do not count as nearer, so the valve is mirrored then too.
    if (wanted < other)
        return true;
    Matrix3d placement;
    {
        ObjectPtr<host::db::BlockReference> reference(valve);
        if (!reference)
            return false;
        placement = reference->blockTransform();
    }
    Point3d origin;
    Vector3d x;
    Vector3d y;
    Vector3d z;
    placement.getCoordSystem(origin, x, y, z);
    // Across its own x axis: the plane through the axis and the normal, y reversed.
    const Vector3d across = y - x.normal() * y.dotProduct(x.normal());
    if (across.isZeroLength())
        return false;
    return transformBlock(valve, Matrix3d::mirroring(host::geom::Plane(origin, across.normal())));
}

bool turnPumpTowards(ObjectId pump, ObjectId other, int which)
{
    const auto p1 = pointOf(pump, "P1");
    const auto p2 = pointOf(pump, "P2");
    Point3d target;
    {
        ObjectPtr<host::db::BlockReference> reference(other);
        if (!reference)
            return false;
        target = reference->position();
    }
    if (!p1 || !p2)
        return false;
    const double wanted = (which == 1 ? *p1 : *p2).distanceTo(target);
    const double away = (which == 1 ? *p2 : *p1).distanceTo(target);
    if (wanted < away)
        return true;
    ObjectPtr<host::db::BlockReference> reference(pump, OpenMode::ForWrite);
    if (!reference)
        return false;
    // Half a turn about the normal through the position: the rotation grows by π and the
    // attributes go along.
    return reference
        ->transformBy(
            Matrix3d::rotation(std::numbers::pi, reference->normal(), reference->position()))
        .ok();
}

bool matchMotorToValve(ObjectId actuator, ObjectId valve)
{
    Matrix3d placement;
    double valveScale = 0.0;
    {
        ObjectPtr<host::db::BlockReference> reference(valve);
        if (!reference)
            return false;
        placement = reference->blockTransform();
        const auto& s = reference->scaleFactors();
        // The largest magnitude is taken as the size, so a mirrored valve with a negative factor
        // still gives a positive one.
        valveScale = std::max({std::fabs(s.sx), std::fabs(s.sy), std::fabs(s.sz)});
    }
    ObjectPtr<host::db::BlockReference> motor(actuator, OpenMode::ForWrite);
    if (!motor || valveScale <= 0.0)
        return false;
    const auto& own = motor->scaleFactors();
    // Worked out before setBlockTransform, which replaces the motor's own scale by the valve's.
    const double ownScale = std::max({std::fabs(own.sx), std::fabs(own.sy), std::fabs(own.sz)});
    if (!motor->setBlockTransform(placement).ok())
        return false;
    Point3d origin;
    Vector3d x;
    Vector3d y;
    Vector3d z;
    placement.getCoordSystem(origin, x, y, z);
    // Swaps the valve's size for the motor's own about their shared origin: a motor of scale 1 on
    // a valve of scale 2 is scaled by 0.5.
    Matrix3d back = Matrix3d::scaling(ownScale / valveScale, origin);
    // Applies only to a motor lying in the plan whose y axis points mainly down, such as
    // (0.2,-0.9); the mirroring turns it up and, being multiplied in front, acts after the
    // scaling.
    if (motor->normal().isParallelTo(Vector3d::kZAxis) && y.y < 0 &&
        std::fabs(y.y) > std::fabs(y.x))
        back.preMultBy(Matrix3d::mirroring(host::geom::Plane(origin, Vector3d::kYAxis)));
    return motor->transformBy(back).ok();
}

bool stretchBlockToLine(ObjectId block, ObjectId pipe)
{
    const auto p1 = pointOf(block, "P1");
    const auto p3 = pointOf(block, "P3");
    tLineSeg line;
    if (!p1 || !p3 || !line.Read(pipe))
        return false;
    const double reach = p1->distanceTo(*p3);
    if (reach <= 0.0)
        return false;
    const host::geom::Line3d infinite(line.m_start, line.m_end);
    const double wanted = p1->distanceTo(infinite.closestPointTo(*p1));
    // A P1 already on the pipe's line would give the factor 0 and shrink the block to nothing.
    if (wanted <= 0.0)
        return false;
    Point3d position;
    {
        ObjectPtr<host::db::BlockReference> reference(block);
        if (!reference)
            return false;
        position = reference->position();
    }
    return transformBlock(block, Matrix3d::scaling(wanted / reach, position));
}

} // namespace Hydraulics
