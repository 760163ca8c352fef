// Entity and geometry operations that several tools share.
#include "plantools/app/EntityOps.h"

#include "plantools/app/PointOps.h"
#include "plantools/app/TextCase.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/geom/Line3d.h"
#include "platform/host/geom/Plane.h"

#include <cmath>
#include <memory>
#include <optional>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

// Lines no longer than this are not drawn: they would be invisible and break later searches.
constexpr double kMinLineLength = 1e-10;

} // namespace

// Leaves `result` untouched and returns 0 when the host does not snap, so the caller has to test
// the return value first.
int osnapKeepElevation(const Point3d& point, const char* mode, Point3d& result)
{
    host::editor::ads_point in = {point.x, point.y, point.z};
    host::editor::ads_point out = {0.0, 0.0, 0.0};
    if (host::editor::acedOsnap(in, mode, out) != host::editor::RTNORM)
        return 0;
    // The z the host found is dropped: input (1, 2, 5) snapped to (3, 4, 0) gives (3, 4, 5).
    result = Point3d(out[0], out[1], point.z);
    return 1;
}

// The circle lies parallel to the world XY plane and has its own line weight of 0.25 mm and a
// continuous linetype, so only its remaining properties can follow the layer.
ObjectId addCircleOnLayer(const Point3d& centre, double radius, ObjectId layerId)
{
    auto circle = std::make_unique<host::db::Circle>(centre, host::geom::Vector3d::kZAxis, radius);
    circle->setLayer(layerId);
    (void)circle->setLineWeight(25);
    (void)circle->setLinetype("CONTINUOUS");
    // release() ends this function's ownership, so nothing here would delete the circle
    // afterwards; any further property has to be set before this call.
    return ObjektEinfuegen(circle.release(), 0);
}

// Colour 256 makes the line take the colour of its layer.
ObjectId addLineOnLayer(const Point3d& start, const Point3d& end, ObjectId layerId)
{
    if (start.distanceTo(end) <= kMinLineLength)
        return {};
    auto line = std::make_unique<host::db::Line>(start, end);
    line->setLayer(layerId);
    (void)line->setColorIndex(256);
    return ObjektEinfuegen(line.release(), 0);
}

// Draws the line with the look of the template, for instance when a piece of an existing line is
// drawn anew; the template is only read.
ObjectId addLineWithProperties(const Point3d& start, const Point3d& end,
                               const host::db::Entity* templateEntity)
{
    if (start.distanceTo(end) <= kMinLineLength)
        return {};
    auto line = std::make_unique<host::db::Line>(start, end);
    // Without a template the line keeps the properties of a newly made one.
    if (templateEntity)
        line->setPropertiesFrom(*templateEntity);
    return ObjektEinfuegen(line.release(), 0);
}

host::db::Line* appendLineToRecord(host::db::BlockTableRecord& record, const Point3d& start,
                                   const Point3d& end, ObjectId layerId)
{
    if (start.distanceTo(end) <= kMinLineLength)
        return nullptr;
    auto line = std::make_unique<host::db::Line>(start, end);
    line->setLayer(layerId);
    // Taken before the move, since `line` is empty afterwards. The record owns the line once it is
    // appended, and on failure the pointer is not handed out.
    host::db::Line* raw = line.get();
    return record.appendEntity(std::move(line)).ok() ? raw : nullptr;
}

// Works like appendLineToRecord but has no size check: an empty text or a height of zero goes to
// the record as given.
host::db::Text* appendTextToRecord(host::db::BlockTableRecord& record, const std::string& text,
                                   const Point3d& position, double height, double widthFactor,
                                   ObjectId layerId)
{
    auto entity = std::make_unique<host::db::Text>(position, text, height);
    entity->setWidthFactor(widthFactor);
    entity->setLayer(layerId);
    host::db::Text* raw = entity.get();
    return record.appendEntity(std::move(entity)).ok() ? raw : nullptr;
}

ObjectId findAttributeByTag(ObjectId blockReferenceId, const std::string& tag)
{
    ObjectPtr<host::db::BlockReference> reference(blockReferenceId);
    if (!reference)
        return {};
    // Both sides are upper-cased, so "Typ" finds "TYP". With two attributes of the same tag the
    // one earlier in the reference's list wins.
    const std::string wanted = upperText(tag);
    for (ObjectId id : reference->attributeIds()) {
        ObjectPtr<host::db::Attribute> attribute(id);
        if (attribute && upperText(attribute->tag()) == wanted)
            return id;
    }
    return {};
}

int setAttributeText(ObjectId blockReferenceId, const std::string& tag, const std::string& text)
{
    const ObjectId id = findAttributeByTag(blockReferenceId, tag);
    // A tag that was not found arrives here as a null id, which opens nothing; a missing block, a
    // missing tag and an attribute that cannot be written all end in 0.
    ObjectPtr<host::db::Attribute> attribute(id, OpenMode::ForWrite);
    if (!attribute)
        return 0;
    attribute->setTextString(text);
    return 1;
}

ObjectId findBlockRefByName(const std::vector<ObjectId>& ids, const char* text, int contains)
{
    // An empty text is contained in every name and would return the first block of the list, so it
    // counts as not found.
    if (!text || !*text)
        return {};
    // Only the containing search upper-cases the text. With block "XABY", text "ab" is found when
    // `contains` is 1; with block "AB" and `contains` 0, "ab" is not found but "AB" is.
    const std::string wanted = contains ? upperText(text) : std::string(text);
    for (ObjectId id : ids) {
        ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference)
            continue;
        const std::string name = upperText(reference->blockName());
        if (contains ? name.find(wanted) != std::string::npos : name == wanted)
            return id;
    }
    return {};
}

// The names are tried in order of preference, each over the whole list: a block matching `first`
// at the end of the list beats one matching `second` at its start. Null or empty names are passed
// over, so callers may give fewer than three.
ObjectId findBlockRefByNames(const std::vector<ObjectId>& ids, const char* first,
                             const char* second, const char* third)
{
    for (const char* text : {first, second, third}) {
        const ObjectId found = findBlockRefByName(ids, text, 0);
        if (!found.isNull())
            return found;
    }
    return {};
}

// The angle is in radians; it stays as it was when the result is 0.
int getBlockRotation(ObjectId blockReferenceId, double& angle)
{
    ObjectPtr<host::db::BlockReference> reference(blockReferenceId);
    if (!reference)
        return 0;
    angle = reference->rotation();
    return 1;
}

int getEntityExtents(ObjectId entityId, host::geom::Extents3d& extents)
{
    // Reset first, so that after a failure the caller holds default extents and not those of an
    // earlier entity.
    extents = host::geom::Extents3d();
    ObjectPtr<host::db::Entity> entity(entityId);
    if (!entity)
        return 0;
    auto box = entity->getGeomExtents();
    if (!box.ok())
        return 0;
    extents = *box;
    return 1;
}

int rotateBlockReference(ObjectId blockReferenceId, double angle, const Point3d& centre,
                         double& difference)
{
    ObjectPtr<host::db::BlockReference> reference(blockReferenceId, OpenMode::ForWrite);
    if (!reference)
        return 0;
    // Has to be read before setRotation below, or it would be 0. Turning from pi/6 to pi/2 gives
    // pi/3, which moves the attributes by 60 degrees, as rotatePointInPlane takes degrees.
    difference = angle - reference->rotation();
    const double degrees = difference * 180.0 / M_PI;
    for (ObjectId id : reference->attributeIds()) {
        ObjectPtr<host::db::Attribute> attribute(id, OpenMode::ForWrite);
        // The installation type stays readable where it was placed.
        if (!attribute || attribute->tag() == "TYP")
            continue;
        Point3d position = attribute->position();
        plantools::app::rotatePointInPlane(position, centre, degrees, 2);
        // Only the position is set here; the attribute's own rotation is not touched in this
        // function.
        attribute->setPosition(position);
    }
    reference->setRotation(angle);
    return 1;
}

bool intersectLineWithPlane(const Point3d& p1, const Point3d& p2, const Point3d& q1,
                            const Point3d& q2, const Point3d& q3, Point3d& out)
{
    const host::geom::Vector3d direction = p2 - p1;
    // Points that span no plane give no value; together with p1 equal to p2 this is refused before
    // the intersection is tried.
    const std::optional<host::geom::Plane> plane = host::geom::Plane::fromPoints(q1, q2, q3);
    if (direction.isZeroLength() || !plane)
        return false;
    // A line parallel to the plane meets it nowhere or everywhere.
    const std::optional<Point3d> hit = plane->intersectWith(host::geom::Line3d(p1, direction));
    if (!hit)
        return false;
    // Written only on success. The hit may lie beyond the two points: p1 (0, 0, 5) and p2 (0, 0,
    // 4) meet the plane z = 0 in (0, 0, 0).
    out = *hit;
    return true;
}

host::geom::Tol makeVectorTolerance(double value)
{
    // A copy of the global tolerance: only its vector part is replaced, and the global one keeps
    // its value for everyone else.
    host::geom::Tol tol = host::geom::Tol::global();
    tol.setEqualVector(value);
    return tol;
}

// Cannot fail; the constant 1 matches the success value of the other functions here.
int copyPoint(Point3d& destination, const Point3d& source)
{
    destination = source;
    return 1;
}
