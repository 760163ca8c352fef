// The oblique transform of the isometric view: points, entities, sets, and block references
// replaced by references to transformed copies of their definitions.
#include "plantools/app/IsoViews.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Ellipse.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/Polyline2d.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Solid.h"
#include "platform/host/db/Spline.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/geom/Angle.h"
#include "platform/host/geom/Matrix3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>

using host::db::Entity;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Matrix3d;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kStep = kPi / 18.0; // 10 degrees

double degrees(double radians)
{
    return radians * 180.0 / kPi;
}

// The angle less whole turns, inside (-2 pi, 2 pi); 0 for what is within 1e-10 of it.
double reducedAngle(double angle)
{
    // fmod keeps the sign: 450 degrees becomes 90 and -450 becomes -90. Rounding can leave a whole
    // turn just short of 2 pi, which has to count as 0 because `skew` is compared with exactly 0.
    double a = std::fmod(angle, 2.0 * kPi);
    if (std::fabs(a) < 1e-10 || std::fabs(std::fabs(a) - 2.0 * kPi) < 1e-10)
        a = 0.0;
    return a;
}

// Vertices of an arc from `start` to `end` (radians, counter-clockwise) at every part of at most
// 10 degrees, both ends included.
std::vector<double> arcSampleAngles(double start, double end)
{
    // Angles from a drawing may be any size or not finite: at most one full turn is sampled, so
    // the number of parts stays within 36.
    if (!std::isfinite(start))
        start = 0.0;
    // An end that is not finite gives an arc without sweep, which comes out as two equal angles.
    if (!std::isfinite(end))
        end = start;
    // An arc across the zero direction has its end below its start: from 350 to 10 degrees the end
    // becomes 370, a sweep of 20.
    if (end < start)
        end = host::geom::liftInto(end, start, 2.0 * kPi);
    if (end - start > 2.0 * kPi)
        end = start + 2.0 * kPi;
    const double sweep = end - start;
    // The count is rounded down, so the parts come out at 10 degrees or somewhat more once the
    // sweep reaches 10: 20 degrees give 2 parts of 10, 25 give 2 of 12.5, and 5 give 1 of 5. The
    // small addition keeps a sweep of 20 that was computed as a hair less from falling to 1 part.
    const int parts = std::max(1, static_cast<int>(std::floor(sweep / kStep + 1e-10)));
    const double step = sweep / parts;
    std::vector<double> angles;
    // One angle more than there are parts, so that the end is included.
    for (int k = 0; k <= parts; ++k) {
        const double a = start + k * step;
        if (a >= end + 1e-10)
            break;
        angles.push_back(a);
    }
    return angles;
}

// A lightweight polyline in the XY plane at the height of `z` through the points.
std::unique_ptr<host::db::LwPolyline> polylineThrough(const std::vector<Point3d>& points, double z,
                                                      bool closed, const Entity& from)
{
    auto polyline = std::make_unique<host::db::LwPolyline>();
    for (const Point3d& p : points) {
        // Only x and y are taken from a point; the height comes from `z` for the whole polyline.
        polyline->addVertexAt(polyline->numVerts(), Point2d(p.x, p.y));
        (void)polyline->setWidthsAt(polyline->numVerts() - 1, -1.0, -1.0);
    }
    polyline->setElevation(z);
    polyline->setClosed(closed);
    // A polyline of fewer than two vertices keeps default properties here; isoStraightPolyline
    // sets them itself in every case.
    if (polyline->numVerts() > 1)
        polyline->setPropertiesFrom(from);
    return polyline;
}

// The sampled points of an arc, in world coordinates.
std::vector<Point3d> arcPoints(const host::db::Arc& arc)
{
    std::vector<Point3d> points;
    // A parameter the arc cannot evaluate is left out, so the list may be shorter than the sample
    // or empty.
    for (double a : arcSampleAngles(arc.startAngle(), arc.endAngle()))
        if (auto p = arc.getPointAtParam(a))
            points.push_back(*p);
    return points;
}

// The X direction of a text on its plane turned by its rotation.
Vector3d textDirection(const Vector3d& normal, double rotation)
{
    // The rotation is measured in the text's own plane, so the direction is built there and then
    // turned into world axes. With the normal along Z, a rotation of 90 degrees gives (0, 1, 0).
    Vector3d d(std::cos(rotation), std::sin(rotation), 0.0);
    return d.transformBy(Matrix3d::planeToWorld(normal));
}

// Shortens the normal in a variant's name: "N0.000.00-1.00" becomes "N00-1", while decimals such
// as ".71" stay.
std::string withoutZeroDecimals(std::string text)
{
    for (std::size_t at; (at = text.find(".00")) != std::string::npos;)
        text.erase(at, 3);
    return text;
}

int signOf(double v)
{
    return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

// The attribute values of a reference by tag, so that a replacement keeps what was entered.
std::map<std::string, std::string> attributeValues(const host::db::BlockReference& reference)
{
    // With two attributes of one tag the first value is kept, as emplace does not overwrite.
    std::map<std::string, std::string> values;
    for (ObjectId id : reference.attributeIds())
        if (ObjectPtr<host::db::Attribute> attribute(id); attribute)
            values.emplace(attribute->tag(), attribute->textString());
    return values;
}

// Gives the reference attributes for its definition, with the values the old one had.
void fillAttributes(ObjectId reference, const std::map<std::string, std::string>& values)
{
    (void)AttributeEinfuegen(reference);
    // With nothing to carry over, the attributes stay as AttributeEinfuegen made them.
    if (values.empty())
        return;
    ObjectPtr<host::db::BlockReference> ref(reference);
    if (!ref)
        return;
    // The ids are copied and the reference is closed before its attributes are opened for writing.
    const std::vector<ObjectId> ids = ref->attributeIds();
    ref.close();
    for (ObjectId id : ids) {
        ObjectPtr<host::db::Attribute> attribute(id, OpenMode::ForWrite);
        if (!attribute)
            continue;
        // Tags are compared exactly, case included; an attribute the old reference did not have
        // keeps its text.
        if (auto found = values.find(attribute->tag()); found != values.end())
            attribute->setTextString(found->second);
    }
}

// The kinds whose vertices are entities of their own. They cannot go through a plain clone, so
// transformEntities and isoBlockVariantName send them to isoComplexCopyInto.
bool isIsoComplexCurve(const Entity& entity)
{
    return entity.isKindOf<host::db::Polyline2d>() || entity.isKindOf<host::db::Polyline3d>() ||
           entity.isKindOf<host::db::PolyFaceMesh>();
}

// A vertex copy handed to the polyline or mesh of its kind.
bool appendIsoVertex(Entity& owner, std::unique_ptr<host::db::Vertex> vertex)
{
    // The vertex is used up in every case: the owner takes it, or it is deleted here when the kind
    // does not fit.
    if (auto* mesh = dynamic_cast<host::db::PolyFaceMesh*>(&owner))
        return mesh->appendSubEntity(std::move(vertex)).ok();
    if (auto* line2d = dynamic_cast<host::db::Polyline2d*>(&owner))
        return line2d->appendVertex(std::move(vertex)).ok();
    if (auto* line3d = dynamic_cast<host::db::Polyline3d*>(&owner))
        return line3d->appendVertex(std::move(vertex)).ok();
    return false;
}

// A polyline with vertex entities, or a mesh, cannot be copied outside a drawing: the copy and
// its vertices go into the owner first, are placed by `pre` (when given) and then transformed
// where they are. The id of what stands in the owner afterwards, null when nothing could be
// added.
ObjectId isoComplexCopyInto(const Iso::tTransform& transform, const Entity& source,
                            ObjectId ownerId, const Matrix3d* pre)
{
    std::unique_ptr<Entity> shell(static_cast<Entity*>(source.clone().release()));
    ObjectPtr<host::db::BlockTableRecord> owner(ownerId, OpenMode::ForWrite);
    if (!shell || !owner)
        return {};
    // The shell goes into the owner before its vertices, since those are appended to an entity
    // that is already in the drawing.
    auto added = owner->appendEntity(std::move(shell));
    if (!added)
        return {};
    ObjectPtr<Entity> copy(*added, OpenMode::ForWrite);
    if (!copy)
        return {};
    // Valid only because the callers have tested the source with isIsoComplexCurve.
    const auto& complex = static_cast<const host::db::ComplexEntity&>(source);
    for (ObjectId subId : complex.subEntityIds()) {
        if (subId.isErased())
            continue;
        ObjectPtr<host::db::Vertex> sub(subId);
        if (!sub)
            continue;
        std::unique_ptr<host::db::Vertex> vertex(
            static_cast<host::db::Vertex*>(sub->clone().release()));
        sub.close();
        // One refused vertex gives up the whole copy, so that no half curve stays in the owner.
        if (!appendIsoVertex(*copy, std::move(vertex))) {
            (void)copy->erase();
            return {};
        }
    }
    // Has to come before the oblique mapping: `pre` is the turn and mirroring of the block
    // reference, and the two steps cannot be swapped without another result.
    if (pre)
        (void)copy->transformBy(*pre);
    std::unique_ptr<Entity> replacement;
    (void)transform.transformOpenEntity(*copy, replacement);
    // The copy was changed in place and is itself the result, or its kind could not be transformed
    // and it stays as `pre` left it. A replacement comes for a 2D polyline with arcs under a
    // skewed transform.
    if (!replacement)
        return *added;
    (void)copy->erase();
    copy.close();
    auto put = owner->appendEntity(std::move(replacement));
    return put ? *put : ObjectId();
}

} // namespace

namespace Iso {

// Takes the directions, in radians, that the drawing's X and Y axes get in the view. The values
// derived from them are made in prepare(), which has to be called again after every change here or
// in setPoints.
void tTransform::setAngles(double x, double y)
{
    xAngle = x;
    yAngle = y;
}

// `base` is the point the mapping turns about and `target` is where that point ends up; giving the
// same point twice keeps it in place.
void tTransform::setPoints(const Point3d& base, const Point3d& target)
{
    basePoint = base;
    targetPoint = target;
}

void tTransform::prepare()
{
    // How far the mapped axes are from a right angle. With 45 and 90 degrees it is -45; with 0 and
    // 90 it is 0. At 0 the mapping in the plane is a turn and a shift, so circles stay circles and
    // bulges can be kept.
    skew = reducedAngle(yAngle - xAngle - kPi / 2.0);
    yDirection = Vector3d::kXAxis.rotatedBy(yAngle, Vector3d::kZAxis);
    offset = targetPoint - basePoint;
    // transformSet and transformEntities do nothing until this is set. transformPoint and
    // transformEntity do not test it, so their callers have to prepare first.
    ready = 1;
}

// Splits the point into its X and Y share, lays each along its own view direction and draws the
// height upwards. With base and target at the origin and angles of 45 and 90 degrees, (1, 2, 0)
// becomes (0.707, 2.707, 0).
Point3d tTransform::transformPoint(const Point3d& p) const
{
    // The y distance is left out here and added along yDirection below; left in, it would be
    // turned by xAngle too and the axes would stay at a right angle.
    Point3d q(p.x, basePoint.y, p.z);
    q.rotateBy(xAngle, Vector3d::kZAxis, basePoint);
    q += yDirection * (p.y - basePoint.y);
    q += offset;
    // Height turns into a shift along y, and each result lies at the height of the target. In the
    // example above, a z of 3 raises y from 2.707 to 5.707 and z becomes 0.
    if (q.z != targetPoint.z) {
        q.y += q.z - basePoint.z;
        q.z = targetPoint.z;
    }
    return q;
}

namespace {

// The straight-piece form of an exploded polyline: lines add their ends, arcs their sampled
// points in the order that continues from the previous end.
std::unique_ptr<host::db::LwPolyline> isoStraightPolyline(const host::db::EntityList& pieces,
                                                          const Point3d& first, double elevation,
                                                          bool closed, const Entity& from)
{
    std::vector<Point3d> points;
    // Needed when the first piece is an arc: without the polyline's first point there would be
    // nothing to tell in which direction to run through it.
    Point3d previous = first;
    for (const auto& piece : pieces) {
        if (const auto* line = dynamic_cast<const host::db::Line*>(piece.get())) {
            // The start is added for the first line and after a gap only, so that two joined lines
            // share one vertex.
            if (points.empty() || !line->start().isEqualTo(previous))
                points.push_back(line->start());
            points.push_back(line->end());
            previous = line->end();
        } else if (const auto* arc = dynamic_cast<const host::db::Arc*>(piece.get())) {
            std::vector<Point3d> sampled = arcPoints(*arc);
            if (sampled.empty())
                continue;
            // The samples run counter-clockwise. An arc that the polyline passes clockwise does
            // not begin at the previous end, so its points are turned round.
            if (!sampled.front().isEqualTo(previous))
                std::reverse(sampled.begin(), sampled.end());
            points.insert(points.end(), sampled.begin(), sampled.end());
            previous = points.back();
        }
    }
    auto rebuilt = polylineThrough(points, elevation, closed, from);
    rebuilt->setPropertiesFrom(from);
    return rebuilt;
}

// Returns null when the polyline cannot be exploded; the polyline itself is not changed.
std::unique_ptr<host::db::LwPolyline> rebuiltStraight(const host::db::LwPolyline& polyline)
{
    auto pieces = polyline.explode();
    if (!pieces)
        return nullptr;
    const Point3d first = polyline.numVerts() ? polyline.getPoint3dAt(0) : Point3d();
    return isoStraightPolyline(*pieces, first, polyline.elevation(), polyline.isClosed(), polyline);
}

// The live vertex entities of a polyline or mesh, opened for write one after the other.
template <class Visit> void forEachIsoVertex(const host::db::ComplexEntity& owner, Visit visit)
{
    // Each vertex is closed again before the next one is opened, so `visit` must not keep the
    // reference it is given.
    for (ObjectId id : owner.subEntityIds()) {
        if (id.isErased())
            continue;
        if (ObjectPtr<host::db::Vertex> vertex(id, OpenMode::ForWrite); vertex)
            visit(*vertex);
    }
}

} // namespace

// For an entity the caller owns: it is changed in place, or the pointer is changed to the
// replacement and the old form deleted. When the result is 0 the pointer still holds the entity it
// came with.
int tTransform::transformEntity(std::unique_ptr<Entity>& entity) const
{
    if (!entity)
        return 0;
    std::unique_ptr<Entity> replacement;
    const int done = transformOpenEntity(*entity, replacement);
    if (done && replacement)
        entity = std::move(replacement);
    return done;
}

// Maps the entity by its kind, in place where the kind can hold the result. Otherwise
// `replacement` is filled, and the caller has to put it where the entity stood and remove the
// entity, as isoComplexCopyInto and rotateBlockDefinition do. Arcs, circles and ellipses call
// transformEntity again with a polyline without bulges, so that second call ends in the polyline
// branch. Returns 0 for kinds it does not know.
int tTransform::transformOpenEntity(Entity& entity, std::unique_ptr<Entity>& replacement) const
{
    Entity* e = &entity;
    if (auto* line = dynamic_cast<host::db::Line*>(e)) {
        line->setStartPoint(transformPoint(line->start()));
        line->setEndPoint(transformPoint(line->end()));
        return 1;
    }
    if (auto* reference = dynamic_cast<host::db::BlockReference*>(e)) {
        ObjectId variant;
        // The variant's definition already contains the turn, the normal, the mirroring and the
        // oblique form. The new reference therefore gets only position, properties and the size of
        // the scale; setting the old rotation as well would apply it twice.
        if (!isoBlockVariantName(*reference, variant))
            return 0;
        auto made = std::make_unique<host::db::BlockReference>(
            transformPoint(reference->position()), variant);
        made->setPropertiesFrom(*reference);
        const auto& scale = reference->scaleFactors();
        (void)made->setScaleFactors(
            {std::fabs(scale.sx), std::fabs(scale.sy), std::fabs(scale.sz)});
        replacement = std::move(made);
        return 1;
    }
    if (auto* polyline = dynamic_cast<host::db::LwPolyline*>(e)) {
        bool bulged = false;
        for (unsigned k = 0; k < polyline->numVerts(); ++k)
            bulged = bulged || polyline->getBulgeAt(k) != 0.0;
        std::unique_ptr<host::db::LwPolyline> rebuilt;
        // Under a skew a circular arc becomes part of an ellipse, which a bulge cannot describe,
        // so the arcs are cut into straight pieces first. Without skew the bulges stay valid and
        // the polyline is changed in place.
        if (skew != 0.0 && bulged) {
            rebuilt = rebuiltStraight(*polyline);
            if (!rebuilt)
                return 0;
            // From here the loop works on the straight form; the given polyline stays as it was.
            polyline = rebuilt.get();
        }
        for (unsigned k = 0; k < polyline->numVerts(); ++k) {
            const Point3d mapped = transformPoint(polyline->getPoint3dAt(k));
            (void)polyline->setPointAt(k, Point2d(mapped.x, mapped.y));
        }
        // The vertices carry the old height in their y by now, so the elevation must not keep it
        // too.
        polyline->setElevation(targetPoint.z);
        if (rebuilt)
            replacement = std::move(rebuilt);
        return 1;
    }
    if (auto* polyline = dynamic_cast<host::db::Polyline2d*>(e)) {
        // Taken before the normal is changed below, as the vertices are stored in the plane of the
        // old normal.
        const Matrix3d toWorld = Matrix3d::planeToWorld(polyline->normal());
        bool bulged = false;
        forEachIsoVertex(*polyline,
                         [&](host::db::Vertex& v) { bulged = bulged || v.bulge() != 0.0; });
        if (skew != 0.0 && bulged) {
            // Without arcs the polyline cannot keep its kind outside a drawing: the straight
            // form is a lightweight polyline.
            auto pieces = polyline->explode();
            if (!pieces || pieces->empty())
                return 0;
            Point3d first;
            if (const auto* line = dynamic_cast<const host::db::Line*>(pieces->front().get()))
                first = line->start();
            else if (const auto* arc = dynamic_cast<const host::db::Arc*>(pieces->front().get()))
                first = arc->startPoint();
            auto rebuilt =
                isoStraightPolyline(*pieces, first, first.z, polyline->isClosed(), *polyline);
            std::unique_ptr<Entity> straight = std::move(rebuilt);
            // The straight form is lightweight and has no bulges, so this call goes through the
            // branch above and maps its vertices.
            if (!transformEntity(straight))
                return 0;
            replacement = std::move(straight);
            return 1;
        }
        forEachIsoVertex(*polyline, [&](host::db::Vertex& v) {
            // The height comes from the polyline's elevation, not from the vertex. The point is
            // brought into world axes before it is mapped, because transformPoint works in those.
            const Point3d world =
                Point3d(v.position().x, v.position().y, polyline->elevation()).transformBy(toWorld);
            const Point3d mapped = transformPoint(world);
            v.setPosition(Point3d(mapped.x, mapped.y, targetPoint.z));
        });
        // Normal and elevation change only after the loop, which still reads the old elevation for
        // each vertex.
        polyline->setNormal(Vector3d::kZAxis);
        polyline->setElevation(targetPoint.z);
        return 1;
    }
    if (auto* polyline = dynamic_cast<host::db::Polyline3d*>(e)) {
        forEachIsoVertex(*polyline,
                         [&](host::db::Vertex& v) { v.setPosition(transformPoint(v.position())); });
        return 1;
    }
    if (auto* mesh = dynamic_cast<host::db::PolyFaceMesh*>(e)) {
        // The positions of the mesh vertices; the face records only hold indices.
        int left = mesh->numVertices();
        forEachIsoVertex(*mesh, [&](host::db::Vertex& v) {
            // `left` ends the mapping after as many vertices as the mesh reports, whatever follows
            // them in the list.
            if (left > 0 && !v.isFaceRecord()) {
                v.setPosition(transformPoint(v.position()));
                --left;
            }
        });
        return 1;
    }
    if (auto* vertex = dynamic_cast<host::db::Vertex*>(e)) {
        // A 3D polyline's vertex or a 2D one, on its own.
        vertex->setPosition(transformPoint(vertex->position()));
        return 1;
    }
    if (auto* point = dynamic_cast<host::db::PointEnt*>(e)) {
        point->setPosition(transformPoint(point->position()));
        return 1;
    }
    if (auto* arc = dynamic_cast<host::db::Arc*>(e)) {
        // The arc becomes an open polyline even without skew. It is built at the height of the
        // centre, and transformEntity then maps it; the arc itself is not changed.
        std::unique_ptr<Entity> made =
            polylineThrough(arcPoints(*arc), arc->center().z, false, *arc);
        (void)transformEntity(made);
        replacement = std::move(made);
        return 1;
    }
    if (auto* circle = dynamic_cast<host::db::Circle*>(e)) {
        if (skew == 0.0) {
            circle->setCenter(transformPoint(circle->center()));
            return 1;
        }
        // A full turn of 10-degree steps, so that the closing segment is as long as the others.
        std::vector<Point3d> points;
        // Points at 0 to 350 degrees; the closed flag draws the last piece back to 0.
        for (int k = 0; k < 36; ++k)
            if (auto p = circle->getPointAtParam(k * kStep))
                points.push_back(*p);
        std::unique_ptr<Entity> made = polylineThrough(points, circle->center().z, true, *circle);
        (void)transformEntity(made);
        replacement = std::move(made);
        return 1;
    }
    if (auto* ellipse = dynamic_cast<host::db::Ellipse*>(e)) {
        if (skew == 0.0) {
            ellipse->setCenter(transformPoint(ellipse->center()));
            return 1;
        }
        // Parameters from a drawing may be any size or not finite: at most one full turn is
        // sampled, so the number of parts stays within 36.
        const double start = std::isfinite(ellipse->startParam()) ? ellipse->startParam() : 0.0;
        double sweep = ellipse->endParam() - start;
        // Written as a negation so that a sweep that is not a number also becomes a full turn: any
        // comparison with it is false.
        if (!(sweep <= 2.0 * kPi))
            sweep = 2.0 * kPi;
        const bool closed = sweep > 2.0 * kPi - 1e-10;
        const int parts = std::max(1, static_cast<int>(std::floor(sweep / kStep + 1e-10)));
        std::vector<Point3d> points;
        // On a closed ellipse the last point would repeat the first and is left out: a full turn
        // gives 36 points. An open piece of 90 degrees has 9 parts and 10 points.
        for (int k = 0; k < (closed ? parts : parts + 1); ++k)
            if (auto p = ellipse->getPointAtParam(start + sweep * k / parts))
                points.push_back(*p);
        std::unique_ptr<Entity> made =
            polylineThrough(points, ellipse->center().z, closed, *ellipse);
        (void)transformEntity(made);
        replacement = std::move(made);
        return 1;
    }
    if (auto* text = dynamic_cast<host::db::Text*>(e)) {
        const Vector3d d = textDirection(text->normal(), text->rotation());
        const Point3d at = transformPoint(text->position());
        // The difference of two mapped points leaves only the direction, without the shift. At 45
        // and 90 degrees, horizontal text points to (0.707, 0.707) and gets a rotation of 45
        // degrees.
        const Vector3d mapped = transformPoint(text->position() + d) - at;
        // The new rotation is measured in the XY plane, so the normal has to be Z as well.
        // Direction and position were read above, while the old values still stood.
        text->setNormal(Vector3d::kZAxis);
        text->setRotation(std::atan2(mapped.y, mapped.x));
        text->setPosition(at);
        text->setAlignmentPoint(transformPoint(text->alignmentPoint()));
        return 1;
    }
    if (auto* mtext = dynamic_cast<host::db::MText*>(e)) {
        const Point3d at = transformPoint(mtext->location());
        // Multi-line text gives its direction as a vector, so no angle has to be converted first
        // as for single-line text.
        const Vector3d mapped = transformPoint(mtext->location() + mtext->direction()) - at;
        mtext->setNormal(Vector3d::kZAxis);
        mtext->setLocation(at);
        mtext->setRotation(std::atan2(mapped.y, mapped.x));
        return 1;
    }
    if (auto* spline = dynamic_cast<host::db::Spline*>(e)) {
        // Every control point; the view's mapping is affine, so the curve follows its points.
        // Moving them drops the fit data, as the host does. A spline known by its fit points
        // alone has those mapped instead, or it would stay where it was.
        if (spline->numControlPoints() == 0) {
            std::vector<Point3d> fits = spline->fitPoints();
            for (Point3d& p : fits)
                p = transformPoint(p);
            (void)spline->setFitPoints(std::move(fits));
        }
        for (int k = 0; k < spline->numControlPoints(); ++k)
            (void)spline->setControlPointAt(
                k, transformPoint(spline->controlPoints()[static_cast<size_t>(k)]));
        return 1;
    }
    if (auto* quad = dynamic_cast<host::db::PlanarQuad*>(e)) {
        // Traces and 2D solids: every corner.
        for (int k = 0; k < 4; ++k)
            quad->setPointAt(k, transformPoint(quad->pointAt(k)));
        return 1;
    }
    if (auto* hatch = dynamic_cast<host::db::Hatch*>(e)) {
        // The loops are changed in a copy and exchanged as a whole below.
        std::vector<host::db::HatchLoop> loops = hatch->loops();
        for (host::db::HatchLoop& loop : loops) {
            if (!loop.isPolyline())
                continue;
            for (Point2d& v : loop.vertices) {
                const Point3d mapped = transformPoint(Point3d(v.x, v.y, hatch->elevation()));
                v = Point2d(mapped.x, mapped.y);
            }
        }
        // Removed from the back, so that the remaining indices stay valid; the loops are then
        // appended in their old order.
        while (!hatch->loops().empty())
            (void)hatch->removeLoopAt(static_cast<unsigned>(hatch->loops().size() - 1));
        for (host::db::HatchLoop& loop : loops)
            (void)hatch->appendLoop(std::move(loop));
        return 1;
    }
    return 0;
}

// Transforms a list of owned copies in place. Empty entries are passed over, since
// transformEntities leaves one for each id it could not read or has already handled.
void tTransform::transformSet(host::db::EntityList& entities) const
{
    if (!ready)
        return;
    for (auto& entry : entities) {
        if (!entry)
            continue;
        // The entries are copies already: an entry that cannot be transformed stays as it was.
        if (transformEntity(entry))
            continue;
        host::editor::acutPrintf(
            plantools::app::translate(
                "\nElement %s konnte nicht transformiert werden. Lösen Sie es ggf. vorher "
                "in Ursprung auf!")
                .GetString(),
            entry->dxfName());
    }
}

// Adds transformed copies to model space and leaves the originals alone. The result has one place
// for each id in the same order, null where no copy was made, so added[k] belongs to ids[k].
std::vector<ObjectId> tTransform::transformEntities(const std::vector<ObjectId>& ids) const
{
    std::vector<ObjectId> added(ids.size());
    host::db::Database* db = host::db::workingDatabase();
    if (!db || !ready)
        return added;
    host::db::EntityList copies(ids.size());
    std::vector<std::map<std::string, std::string>> values(ids.size());
    for (std::size_t k = 0; k < ids.size(); ++k) {
        ObjectPtr<Entity> entity(ids[k]);
        if (!entity)
            continue;
        if (isIsoComplexCurve(*entity)) {
            // Goes into the drawing at once and leaves copies[k] empty, so both later steps pass
            // over it. These curves therefore enter model space before all the other copies,
            // whatever their place in `ids`.
            added[k] = isoComplexCopyInto(*this, *entity, db->modelSpaceId(), nullptr);
            continue;
        }
        // Read from the original, since the reference that replaces the clone is a new one without
        // attributes.
        if (auto* reference = dynamic_cast<host::db::BlockReference*>(entity.get()))
            values[k] = attributeValues(*reference);
        copies[k].reset(static_cast<Entity*>(entity->clone().release()));
    }
    transformSet(copies);
    for (std::size_t k = 0; k < copies.size(); ++k) {
        if (!copies[k])
            continue;
        // Asked before the move below, which leaves copies[k] empty.
        const bool isReference = copies[k]->isKindOf<host::db::BlockReference>();
        auto id = db->appendToModelSpace(std::move(copies[k]));
        if (!id)
            continue;
        added[k] = *id;
        // The attributes can be made only now, as fillAttributes works on a reference in the
        // drawing.
        if (isReference)
            fillAttributes(*id, values[k]);
    }
    return added;
}

// Finds or makes the definition that shows the reference's block in the view. Its name is built
// from the source name, the view angle and a suffix for turn, normal and mirroring, so references
// placed alike share one definition. Size is left out of it, because the new reference keeps that
// as its scale.
bool tTransform::isoBlockVariantName(const host::db::BlockReference& reference,
                                     ObjectId& definition) const
{
    host::db::Database* db = host::db::workingDatabase();
    ObjectPtr<host::db::BlockTableRecord> source(reference.blockTableRecord());
    if (!db || !source)
        return false;
    char part[128];
    std::string suffix;
    if (reference.rotation() != 0.0) {
        // Rounded to whole degrees: a quarter turn adds "R90".
        std::snprintf(part, sizeof part, "R%.0f", degrees(reference.rotation()));
        suffix += part;
    }
    const Vector3d normal = reference.normal();
    if (!normal.isEqualTo(Vector3d::kZAxis)) {
        // A component that prints as zero is written without a sign.
        const auto shown = [](double v) { return std::fabs(v) < 0.005 ? 0.0 : v; };
        std::snprintf(part, sizeof part, "N%.2f%.2f%.2f", shown(normal.x), shown(normal.y),
                      shown(normal.z));
        suffix += withoutZeroDecimals(part);
    }
    const auto& scale = reference.scaleFactors();
    if (scale.sx < 0.0 || scale.sy < 0.0 || scale.sz < 0.0) {
        // The signs are written when at least one is negative: scale factors of -2, 2 and 2 add
        // "S-111".
        std::snprintf(part, sizeof part, "S%0.f%0.f%0.f", double(signOf(scale.sx)),
                      double(signOf(scale.sy)), double(signOf(scale.sz)));
        suffix += part;
    }
    char angle[64];
    std::snprintf(angle, sizeof angle, "ISO%.0f", degrees(xAngle));
    // A block "ABC" turned by 90 degrees in a view of 45 becomes "ABC_ISO45R90"; unturned it is
    // "ABC_ISO45".
    const std::string name = source->name() + "_" + angle + suffix;
    // An existing variant is taken as it is, so later changes to the source block do not reach it.
    if (ObjectId found = db->findBlock(name); !found.isNull()) {
        definition = found;
        return true;
    }

    const Point3d base = source->origin();
    Matrix3d m;
    if (!suffix.empty()) {
        double sx = signOf(scale.sx), rotation = reference.rotation();
        // A normal pointing down shows the block from behind: in world axes that is a mirrored X
        // with the turn running the other way.
        if (normal.z < 0.0) {
            sx = -sx;
            rotation = -rotation;
        }
        // Mirroring comes before turning, both about the block's origin. Only the signs of the
        // scale enter, as transformOpenEntity puts the sizes on the new reference.
        m = Matrix3d::rotation(rotation, Vector3d::kZAxis, base) *
            Matrix3d::scaling({sx, double(signOf(scale.sy)), double(signOf(scale.sz))}, base);
    }
    host::db::EntityList collected;
    std::vector<ObjectId> complexSources;
    host::db::WalkExpansion expansion;
    for (ObjectId id : source->entityIds()) {
        ObjectPtr<Entity> entity(id);
        if (!entity)
            continue;
        // Held back until the new definition is in the drawing, because isoComplexCopyInto needs
        // an owner to append to.
        if (isIsoComplexCurve(*entity)) {
            complexSources.push_back(id);
            continue;
        }
        // For a plainly placed block the nested references are dissolved one level, so their
        // pieces are transformed directly. With a suffix they are cloned below, and transformSet
        // gives them variants of their own.
        if (suffix.empty() && entity->isKindOf<host::db::BlockReference>()) {
            // The pieces come from the command's share of the expansion bound; a reference
            // beyond it stays out of the isometric copy.
            if (!expansion->takeExploded(static_cast<const host::db::BlockReference&>(*entity)))
                continue;
            if (auto pieces = entity->explode())
                for (auto& piece : *pieces)
                    collected.push_back(std::move(piece));
            continue;
        }
        std::unique_ptr<Entity> copy(static_cast<Entity*>(entity->clone().release()));
        if (!copy)
            continue;
        if (!suffix.empty())
            (void)copy->transformBy(m);
        collected.push_back(std::move(copy));
    }
    tTransform inner;
    // Base and target are both the block's origin, so the origin stays fixed; moving to the place
    // in the drawing is the task of the new reference's position.
    inner.setPoints(base, base);
    inner.setAngles(xAngle, yAngle);
    inner.prepare();
    inner.transformSet(collected);

    auto made = std::make_unique<host::db::BlockTableRecord>(name);
    made->setOrigin(base);
    made->setComments(source->comments());
    made->setBlockInsertUnits(source->insertUnits());
    made->setExplodable(source->explodable());
    // The source is no longer needed for its settings and is closed before the block table is
    // opened for writing.
    source.close();
    ObjectPtr<host::db::SymbolTable> blocks(db->blockTableId(), OpenMode::ForWrite);
    if (!blocks)
        return false;
    auto added = blocks->add(std::move(made));
    blocks.close();
    if (!added)
        return false;
    ObjectPtr<host::db::BlockTableRecord> record(*added, OpenMode::ForWrite);
    if (!record)
        return false;
    for (auto& entity : collected)
        if (entity)
            (void)record->appendEntity(std::move(entity));
    // Closed before the loop below, since isoComplexCopyInto opens the same record for writing
    // itself.
    record.close();
    for (ObjectId id : complexSources)
        if (ObjectPtr<Entity> entity(id); entity)
            (void)isoComplexCopyInto(inner, *entity, *added, suffix.empty() ? nullptr : &m);
    // Set only here and where an existing variant is found, so the caller's id is not changed by a
    // failure.
    definition = *added;
    return true;
}

namespace {

// Puts the reference's form under the transform in its place: in the block that owns it, else
// in model space; the attribute values go over by tag. The new reference's id, null when it could
// not be made (the old one then stays).
ObjectId isoReplaceReference(ObjectPtr<host::db::BlockReference>& reference,
                             const tTransform& transform)
{
    // The transform works on a clone, so the reference is still whole if no variant can be made.
    std::unique_ptr<Entity> replacement(static_cast<Entity*>(reference->clone().release()));
    if (!replacement || !transform.transformEntity(replacement))
        return {};
    // Values, owner and database are all read while the old reference is open; after the erasing
    // below they are needed but no longer asked for.
    const auto values = attributeValues(*reference);
    const ObjectId owner = reference->ownerId();
    host::db::Database* db = reference->database();
    ObjectId added;
    if (ObjectPtr<host::db::BlockTableRecord> space(owner, OpenMode::ForWrite); space) {
        if (auto id = space->appendEntity(std::move(replacement)))
            added = *id;
    } else if (db) {
        if (auto id = db->appendToModelSpace(std::move(replacement)))
            added = *id;
    }
    // The old reference is erased only once the new one is in the drawing.
    if (added.isNull())
        return {};
    (void)reference->erase();
    reference.close();
    fillAttributes(added, values);
    return added;
}

} // namespace

// Replaces the reference by its form at 45 degrees for X and 90 for Y, at the same insertion
// point. The id is passed both ways: on success it names the new reference and the old one is
// erased; with 0 it is unchanged.
int transformBlockReference(ObjectId& blockReferenceId)
{
    ObjectPtr<host::db::BlockReference> reference(blockReferenceId, OpenMode::ForWrite);
    if (!reference)
        return 0;
    tTransform transform;
    transform.setPoints(reference->position(), reference->position());
    transform.setAngles(kPi / 4.0, kPi / 2.0);
    transform.prepare();
    const ObjectId added = isoReplaceReference(reference, transform);
    if (added.isNull())
        return 0;
    blockReferenceId = added;
    return 1;
}

// Changes the definition itself, so every reference to the block shows the result. Type 3 gives 30
// degrees, negative in the left view, and type 4 gives 45 outside the left view; in all other
// cases the block stays as it is.
void rotateBlockDefinition(const std::string& blockName)
{
    double angle = 0.0;
    if (!isIsometricDrawing())
        return;
    TARVEXVARS* settings = plantools::app::settingsStore();
    const int type = settings ? settings->getInt("FR3D_ZEICHNUNGSTYP", 2, 0) : 0;
    if (type == 3)
        angle = isIsoLeftView() ? -kPi / 6.0 : kPi / 6.0;
    else if (type == 4 && !isIsoLeftView())
        angle = kPi / 4.0;
    else
        return;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    const ObjectId definitionId = db->findBlock(blockName);
    ObjectPtr<host::db::BlockTableRecord> definition(definitionId, OpenMode::ForWrite);
    if (!definition)
        return;
    const Point3d base = definition->origin();
    // A fixed list taken before the editing: replacements appended to the definition during the
    // loop are not visited and so not transformed twice. The definition is closed because it is
    // opened again for each replacement.
    const std::vector<ObjectId> ids = definition->entityIds();
    definition.close();

    tTransform inPlace;
    inPlace.setAngles(angle, kPi / 2.0);
    inPlace.setPoints(Point3d::kOrigin, Point3d::kOrigin);
    inPlace.prepare();
    std::vector<ObjectId> references;
    for (ObjectId id : ids) {
        if (id.isErased())
            continue;
        ObjectPtr<Entity> entity(id, OpenMode::ForWrite);
        if (!entity)
            continue;
        if (auto* line = dynamic_cast<host::db::Line*>(entity.get())) {
            // Each line turns about the point at the block's base x and the height of its own
            // start, so its distance from the base line swings round while its height is kept as
            // the starting level.
            const Point3d pivot(base.x, line->start().y, 0.0);
            if (std::fabs(line->start().x - line->end().x) <= 1e-10) {
                // A line along Y stays along Y, with its length.
                const Vector3d along = line->end() - line->start();
                // With base x 0 and 30 degrees, a line from (10, 0) to (10, 5) goes to (8.66, 5)
                // and (8.66, 10).
                Point3d start = line->start();
                start.rotateBy(angle, Vector3d::kZAxis, pivot);
                line->setStartPoint(start);
                line->setEndPoint(start + along);
            } else {
                (void)line->transformBy(Matrix3d::rotation(angle, Vector3d::kZAxis, pivot));
            }
        } else if (auto* tag = dynamic_cast<host::db::AttributeDefinition*>(entity.get())) {
            (void)tag->transformBy(Matrix3d::rotation(angle, Vector3d::kZAxis,
                                                      Point3d(base.x, tag->position().y, 0.0)));
        } else if (entity->isKindOf<host::db::BlockReference>()) {
            // Handled after the loop, as replacing a reference appends to this definition and
            // erases the old one.
            references.push_back(id);
        } else {
            std::unique_ptr<Entity> replacement;
            (void)inPlace.transformOpenEntity(*entity, replacement);
            // Without a replacement the entity was changed where it is, or its kind is unknown and
            // it stays.
            if (!replacement)
                continue;
            // The straight form of a curve belongs to this definition, in the curve's place.
            (void)entity->erase();
            // Closed before the definition that owns it is opened for writing.
            entity.close();
            if (ObjectPtr<host::db::BlockTableRecord> owner(definitionId, OpenMode::ForWrite);
                owner)
                (void)owner->appendEntity(std::move(replacement));
        }
    }
    for (ObjectId id : references) {
        ObjectPtr<host::db::BlockReference> reference(id, OpenMode::ForWrite);
        if (!reference)
            continue;
        // The insertion point turns about x 0 at its own height: with 30 degrees, (10, 3) goes to
        // (8.66, 8). The position has to be set before isoReplaceReference clones the reference.
        Point3d at = reference->position();
        at.rotateBy(angle, Vector3d::kZAxis, Point3d(0.0, at.y, 0.0));
        reference->setPosition(at);
        tTransform turn;
        turn.setAngles(angle, kPi / 2.0);
        // Base and target are the new position, so the transform changes the form of the nested
        // block and does not move it again.
        turn.setPoints(at, at);
        turn.prepare();
        (void)isoReplaceReference(reference, turn);
    }
}

} // namespace Iso
