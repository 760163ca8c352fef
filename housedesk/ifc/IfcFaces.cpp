// Faces, curve sets and profile curves of the file's shape representations.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "housedesk/ifc/IfcGeometryOps.h"
#include "platform/host/geom/Curve3d.h"
#include "platform/modeler/Modeler.h"

#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

namespace housedesk::ifc {

namespace {

using host::geom::CompositeCurve3d;
using host::geom::Curve3d;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Polyline3d;
using host::geom::Vector3d;

// Mapped representations nested deeper than this are taken for a loop in the file.
constexpr int kFacesMaxMapping = 64;
// Clippings nested deeper than this likewise.
constexpr int kFacesMaxClipping = 1024;

// The test finds the part anywhere in the text. Names searched with their opening parenthesis pick
// one kind: "IFCFACEBOUND(" is not found in "IFCFACEOUTERBOUND(". "PROFILEDEF" without one takes
// in the whole family of profiles.
bool facesContains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The points of the curves in order, the last point of every curve but the last one dropped
// (the next curve starts there).
void facesJoinedPoints(const CIfcImporter& importer, const std::vector<const Curve3d*>& curves,
                       std::vector<Point3d>& points)
{
    // Four edges A-B, B-C, C-D, D-A with two points each give A, B, C, D, A: the shared corners
    // come once, but the last curve keeps its end, so a closed outline repeats its first point.
    // That a curve really starts where the one before it ended is not checked here.
    for (std::size_t i = 0; i < curves.size(); ++i) {
        // A fresh list for each curve, so that the point dropped below is one of this curve's own.
        std::vector<Point3d> piece;
        importer.curvePoints(*curves[i], piece);
        if (i + 1 < curves.size() && !piece.empty())
            piece.pop_back();
        points.insert(points.end(), piece.begin(), piece.end());
    }
}

// The pointers are borrowed from the curve: it has to outlive the list and keep its parts while
// the list is in use.
std::vector<const Curve3d*> facesPartsOf(const CompositeCurve3d& curve)
{
    std::vector<const Curve3d*> parts;
    for (const auto& part : curve.curves())
        parts.push_back(part.get());
    return parts;
}

// The length is tested first, since a zero vector has no direction to normalise. Upwards alone
// counts: (0, 0, 5) passes, (0, 0, -1) does not, and itemFaces then adds a second outline.
bool facesIsZAxis(const Vector3d& v)
{
    return v.length() > 0 && v.normal().isEqualTo(Vector3d::kZAxis);
}

} // namespace

// --- Shared operations -------------------------------------------------------------------

bool CIfcImporter::curvePoints(const Curve3d& curve, std::vector<Point3d>& points) const
{
    appendCurvePoints(curve, points);
    // The answer is about the list as it stands after the call, not about what this curve gave:
    // with a list that already held points, true says nothing about the curve.
    return !points.empty();
}

std::unique_ptr<modeler::Region>
CIfcImporter::regionFromPointList(const std::vector<Point3d>& points) const
{
    std::unique_ptr<modeler::Region> region;
    // The result of the call is not looked at; a region that stayed null is how the caller learns
    // of the failure.
    regionFromPoints(points, region);
    return region;
}

bool CIfcImporter::planeSurfaces(const std::vector<const modeler::Region*>& regions,
                                 std::vector<std::unique_ptr<modeler::Surface>>& surfaces)
{
    // Stops at the first region that gives no surface. The surfaces made before it stay in the
    // list, so a caller that wants all or nothing has to cut the list back itself.
    for (const modeler::Region* region : regions) {
        // A null region takes the same way out as a region the modeler cannot turn into a surface.
        std::unique_ptr<modeler::Surface> surface =
            region ? modeler::Surface::fromRegion(*region) : nullptr;
        if (!surface) {
            log("FEHLER", "Erstellung einer PlaneSurface fehlgeschlagen.");
            return false;
        }
        surfaces.push_back(std::move(surface));
    }
    return true;
}

void CIfcImporter::transformCompositeCurve(const Matrix3d& matrix, CompositeCurve3d& curve)
{
    curve.transformBy(matrix);
}

void CIfcImporter::transformFaces(const Matrix3d& matrix, std::vector<IfcObjFace>& faces)
{
    for (IfcObjFace& face : faces)
        for (Point3d& p : face.points)
            p.transformBy(matrix);
}

std::string CIfcImporter::elementEntityText(const IfcBuildingElement& element)
{
    return element.entityText;
}

std::string CIfcImporter::elementPlacementRef(const IfcBuildingElement& element)
{
    return element.objectPlacement;
}

std::string CIfcImporter::elementRepresentationRef(const IfcBuildingElement& element)
{
    return element.representation;
}

std::string CIfcImporter::fillingOpeningRef(const IfcFillingElement& filling)
{
    return filling.openingReference;
}

// --- Profile curves, curve sets and composite curves -------------------------------------

bool CIfcImporter::profileCurves(std::string_view entity, std::unique_ptr<CompositeCurve3d>& outer,
                                 std::unique_ptr<CompositeCurve3d>& inner)
{
    // The text decides between four cases: an arbitrary profile is read from the curves it refers
    // to, a rectangle is built here, another profile definition is refused, and an entity that is
    // no profile is taken for a curve itself. outer and inner are written on success alone; after
    // false they hold what the caller put in.
    const std::string text = m_reader.getEntityText(entity);
    std::vector<std::string> outerList;
    std::vector<std::string> innerList;
    const bool profile = facesContains(text, "PROFILEDEF");
    if (profile && facesContains(text, "ARBITRARY")) {
        std::string outerRef;
        // Argument 3 is the outer curve. "$" is the notation of the file for an argument left out,
        // and a profile without an outline is of no use.
        if (!m_reader.getArgument(outerRef, text, 3) || outerRef == "$")
            return false;
        outerList.push_back(outerRef);
        // A profile with voids must list at least one of them in argument 4, else it is refused as
        // a whole. Without the name "WITHVOIDS(" the inner list stays empty and no inner curve is
        // made.
        if (facesContains(text, "WITHVOIDS(") && m_reader.getArgumentList(innerList, text, 4) == 0)
            return false;
    } else if (profile && facesContains(text, "RECTANGLE")) {
        std::string position;
        std::string xText;
        std::string yText;
        if (!m_reader.getArgument(position, text, 3) || !m_reader.getArgument(xText, text, 4) ||
            !m_reader.getArgument(yText, text, 5))
            return false;
        Matrix3d placement;
        // With "$" for the position the matrix keeps its default value; a position that is given
        // but cannot be read fails the profile.
        if (position != "$" && !axisPlacementOf(position, placement))
            return false;
        Point3d p;
        Vector3d x, y, z;
        placement.getCoordSystem(p, x, y, z);
        // The placement marks the centre of the rectangle, so half of each size goes to either
        // side. Sizes 4 and 2 at the origin with the usual axes give the corners (2, 1), (-2, 1),
        // (-2, -1), (2, -1).
        const Vector3d hx = x * (stepToDouble(xText) / 2);
        const Vector3d hy = y * (stepToDouble(yText) / 2);
        const Point3d corners[] = {p + hx + hy, p - hx + hy, p - hx - hy, p + hx - hy};
        auto rectangle = std::make_unique<CompositeCurve3d>();
        // Four separate edges, the last one from corner 3 back to corner 0 by way of the modulo.
        // facesJoinedPoints counts on this form: it drops the shared ends and gets a closed
        // outline.
        for (int i = 0; i < 4; ++i)
            rectangle->append(std::make_unique<Polyline3d>(
                std::vector<Point3d>{corners[i], corners[(i + 1) % 4]}));
        outer = std::move(rectangle);
        // A rectangle has no void; a curve left in inner from an earlier profile would otherwise
        // be taken for one.
        inner.reset();
        return true;
    } else if (profile) {
        // A profile definition of another kind, such as a circle, ends here instead of being
        // misread as a curve below.
        return false;
    } else {
        // Not a profile: the entity goes into the list by its reference, because
        // readCompositeCurve looks the text up itself.
        outerList.push_back(getRefOfText(text));
    }
    // Read into a local curve first, so that a failure leaves the caller's outer as it was.
    std::unique_ptr<CompositeCurve3d> madeOuter;
    if (!readCompositeCurve(outerList, madeOuter))
        return false;
    std::unique_ptr<CompositeCurve3d> madeInner;
    // A void that cannot be read costs a warning but not the profile: true comes back with inner
    // null, the same as for a profile without voids.
    if (!innerList.empty() && !readCompositeCurve(innerList, madeInner))
        log("WARNUNG",
            "Innere Kontur des Profils " + getRefOfText(text) + " konnte nicht erstellt werden");
    outer = std::move(madeOuter);
    inner = std::move(madeInner);
    return true;
}

bool CIfcImporter::readCurveSet(std::string_view type, std::string_view item,
                                const Matrix3d& matrix, std::unique_ptr<CompositeCurve3d>& outer,
                                std::unique_ptr<CompositeCurve3d>& inner)
{
    // Both kinds end in profileCurves; they differ in how a failure counts. In a set an element
    // that cannot be read is passed over, while a single curve that cannot be read fails the call.
    if (type == "GeometricCurveSet") {
        std::vector<std::string> elements;
        m_reader.getArgumentList(elements, item, 1);
        // An element that can be read replaces the one before it, so the last readable one stays:
        // of A, B and an unreadable C the curves of B come back. If none can be read, the result
        // is still true and outer is what it was before the call, so callers have to test the
        // pointer.
        for (const std::string& element : elements) {
            std::unique_ptr<CompositeCurve3d> o;
            std::unique_ptr<CompositeCurve3d> i;
            if (profileCurves(element, o, i)) {
                outer = std::move(o);
                inner = std::move(i);
            }
        }
    } else if (type == "Curve2D") {
        if (!profileCurves(item, outer, inner))
            return false;
    } else {
        return false;
    }
    // The curves come back already placed by the matrix; applying it once more in the caller would
    // move them twice.
    if (outer)
        transformCompositeCurve(matrix, *outer);
    if (inner)
        transformCompositeCurve(matrix, *inner);
    return true;
}

bool CIfcImporter::readCompositeCurve(const std::vector<std::string>& curves,
                                      std::unique_ptr<CompositeCurve3d>& composite)
{
    // Collected in a local curve and handed over at the end: on each return of false the caller's
    // composite is untouched.
    auto made = std::make_unique<CompositeCurve3d>();
    // Turns the text of one curve into a part of the composite. A text of another kind, or one
    // that yields no curve, adds nothing and raises no error here; the test for an empty composite
    // at the end catches the case where nothing at all was added.
    auto appendRead = [&](std::string_view text) {
        if (facesContains(text, "IFCPOLYLINE(")) {
            std::unique_ptr<Polyline3d> polyline;
            if (polylineOf(text, polyline))
                made->append(std::move(polyline));
        } else if (facesContains(text, "IFCTRIMMEDCURVE(")) {
            std::unique_ptr<Curve3d> trimmed;
            if (trimmedCurveOf(text, trimmed))
                made->append(std::move(trimmed));
        }
    };
    // The parts keep the order of the references and, within a composite curve, the order of its
    // segments. The points are later joined in just this order, so sorting or regrouping them
    // would change the outline.
    for (const std::string& ref : curves) {
        const std::string text = m_reader.getEntityText(ref);
        if (facesContains(text, "IFCCOMPOSITECURVE(")) {
            std::vector<std::string> segments;
            // A composite curve without segments fails the whole list, not just this reference.
            if (m_reader.getArgumentList(segments, text, 1) == 0)
                return false;
            for (const std::string& segment : segments) {
                // A segment does not hold its geometry itself: argument 3 refers to the parent
                // curve. A missing reference or an empty text for it is an error, unlike a parent
                // that is found but gives no curve.
                std::string parentRef;
                if (!m_reader.getArgument(parentRef, segment, 3))
                    return false;
                const std::string parent = m_reader.getEntityText(parentRef);
                if (parent.empty())
                    return false;
                appendRead(parent);
            }
        } else if (facesContains(text, "POLYLINE(") || facesContains(text, "IFCTRIMMEDCURVE(")) {
            appendRead(text);
        } else {
            // A reference to any other kind of entity fails the whole list, even if parts were
            // already added.
            return false;
        }
    }
    if (made->curves().empty())
        return false;
    composite = std::move(made);
    return true;
}

// --- Face surfaces -----------------------------------------------------------------------

bool CIfcImporter::readFaceSurfaces(std::string_view item,
                                    std::vector<std::unique_ptr<modeler::Surface>>& surfaces,
                                    std::vector<std::vector<Point3d>>& outerBounds)
{
    std::vector<std::string> faces;
    if (!m_reader.readFacetedBrep(item, faces))
        return false;
    std::size_t made = 0;
    // The list may already hold the surfaces of other bodies. This mark lets a failure take back
    // the surfaces of this body alone.
    const std::size_t firstSurface = surfaces.size();
    for (const std::string& face : faces) {
        std::unique_ptr<modeler::Surface> surface;
        std::vector<Point3d> bound;
        if (readFaceSurface(face, surface, bound)) {
            surfaces.push_back(std::move(surface));
            ++made;
        }
        // Added for a failed face too, possibly empty, so that the bounds added here match the
        // faces one to one in number and order.
        outerBounds.push_back(std::move(bound));
    }
    // With 3 surfaces in the list and a body of 6 faces of which one fails, the list grows to 8
    // and is cut back to 3. outerBounds keeps its 6 new entries, so after false the two lists no
    // longer run in step. A body read with no faces at all counts as success.
    if (made < faces.size()) {
        // A body with a face that gave no surface cannot be closed: none of its surfaces stays.
        surfaces.resize(firstSurface);
        return false;
    }
    return true;
}

bool CIfcImporter::readFaceSurface(std::string_view face,
                                   std::unique_ptr<modeler::Surface>& surface,
                                   std::vector<Point3d>& outerBound)
{
    std::vector<std::string> bounds;
    if (!m_reader.readFace(face, bounds))
        return false;
    // Outer bounds and holes are gathered apart and combined after the loop, so the order in which
    // the file lists the bounds does not matter.
    std::vector<std::unique_ptr<modeler::Surface>> outers;
    std::vector<std::unique_ptr<modeler::Surface>> inners;
    for (const std::string& bound : bounds) {
        const std::string text = m_reader.getEntityText(bound);
        const bool isOuter = facesContains(text, "IFCFACEOUTERBOUND(");
        if (!isOuter && !facesContains(text, "IFCFACEBOUND("))
            continue;
        std::unique_ptr<Curve3d> curve;
        // A bound whose curve cannot be read is passed over. For a hole this means a face without
        // that hole; for the outer bound the count below fails the face.
        if (!m_reader.readFaceBoundCurve(text, curve))
            continue;
        // The outline is taken before the surface is tried. The caller may therefore get points in
        // outerBound even when the result is false.
        if (isOuter)
            curvePoints(*curve, outerBound);
        std::unique_ptr<modeler::Surface> made;
        if (!surfaceFromCurve(*curve, made))
            continue;
        (isOuter ? outers : inners).push_back(std::move(made));
    }
    // Exactly one outer bound must have given a surface. With none there is nothing to cut the
    // holes from, with two it would be open which of them the holes belong to.
    if (outers.size() != 1)
        return false;
    std::unique_ptr<modeler::Surface> result = std::move(outers.front());
    for (const auto& hole : inners)
        result->subtract(*hole);
    surface = std::move(result);
    return true;
}

// --- Body faces and extrusions -----------------------------------------------------------

bool CIfcImporter::collectBodyFaces(const std::vector<std::string>& representations,
                                    Matrix3d& matrix, std::vector<IfcObjFace>& faces)
{
    // matrix is changed along the way: after the call it also contains the mappings that were
    // followed.
    return collectBodyFacesAt(representations, matrix, faces, 0);
}

bool CIfcImporter::collectBodyFacesAt(const std::vector<std::string>& representations,
                                      Matrix3d& matrix, std::vector<IfcObjFace>& faces, int depth)
{
    // The depth starts at 0 and grows by one with each mapping followed, so depths 0 to 64 are
    // worked through and the call at 65 gives up.
    if (depth > kFacesMaxMapping)
        return false;
    for (const std::string& representation : representations) {
        std::string identifier;
        std::string type;
        // A representation without a readable identifier is skipped, not treated as an error. The
        // type may be missing; it then matches none of the cases below.
        if (!m_reader.getArgument(identifier, representation, 2))
            continue;
        m_reader.getArgument(type, representation, 3);
        if (identifier != "Body")
            continue;
        std::vector<std::string> items;
        m_reader.getArgumentList(items, representation, 4);
        // The result for a single item is not looked at here; whether there are faces at all is
        // decided at the end.
        if (type == "Brep" || type == "SurfaceModel") {
            for (const std::string& item : items)
                readFacetedFaces(m_reader.getEntityText(item), matrix, faces);
        } else if (type == "MappedRepresentation") {
            Matrix3d mapping;
            std::string mapped;
            if (!readMappedItems(items, mapping, mapped))
                return false;
            // The mapping is multiplied on the right, as itemFaces does with an item's position,
            // so the inner frame comes after the outer one. As matrix is a reference,
            // representations later in the list are placed with the mapping included.
            matrix = matrix * mapping;
            if (!collectBodyFacesAt({mapped}, matrix, faces, depth + 1))
                return false;
        } else if (type == "Clipping") {
            // Clippings are not resolved in this walk; itemFaces has a case for them. Faces
            // collected from earlier representations are still in the list after this false.
            return false;
        }
    }
    // Counts the whole list: faces that were there before the call make the result true as well.
    return !faces.empty();
}

bool CIfcImporter::readFacetedFaces(std::string_view item, const Matrix3d& matrix,
                                    std::vector<IfcObjFace>& faces)
{
    if (!facesContains(item, "IFCFACETEDBREP(") &&
        !facesContains(item, "IFCFACEBASEDSURFACEMODEL(") &&
        !facesContains(item, "IFCSHELLBASEDSURFACEMODEL("))
        return false;
    // The three kinds share one walk: argument 1 of the item leads to the shells, argument 1 of a
    // shell to its faces, and argument 1 of a face to its bounds.
    std::vector<std::string> shells;
    m_reader.getArgumentList(shells, item, 1);
    for (const std::string& shell : shells) {
        std::vector<std::string> shellFaces;
        m_reader.getArgumentList(shellFaces, shell, 1);
        for (const std::string& face : shellFaces) {
            std::vector<std::string> bounds;
            m_reader.getArgumentList(bounds, face, 1);
            for (const std::string& bound : bounds) {
                const std::string text = m_reader.getEntityText(bound);
                if (!facesContains(text, "IFCFACEOUTERBOUND("))
                    continue; // holes are not part of the outline
                std::string loop;
                std::string orientation;
                m_reader.getArgument(loop, text, 1);
                m_reader.getArgument(orientation, text, 2);
                std::vector<std::string> pointRefs;
                m_reader.getArgumentList(pointRefs, loop, 1);
                IfcObjFace polygon;
                for (const std::string& ref : pointRefs) {
                    Point3d p;
                    // A point that cannot be read is left out, and the outline simply has one
                    // corner fewer.
                    if (readPoint(ref, p))
                        polygon.points.push_back(p.transformBy(matrix));
                }
                // ".F." is the file's notation for false: the loop runs against the sense of the
                // bound. Turning A, B, C, D into D, C, B, A restores it.
                if (orientation == ".F.")
                    std::reverse(polygon.points.begin(), polygon.points.end());
                // The polygon is added even if none of its points could be read, so a face in the
                // list is no promise of points.
                faces.push_back(std::move(polygon));
            }
        }
    }
    return !faces.empty();
}

bool CIfcImporter::itemFaces(std::string_view type, std::string_view item, const Matrix3d& matrix,
                             std::vector<IfcObjFace>& faces, std::vector<IfcObjFace>& innerFaces)
{
    const std::string text = m_reader.getEntityText(item);
    // Either the type of the representation or the text of the item is enough to choose a case.
    // readFacetedFaces tests the entity name again, so an item of another kind under the type
    // "Brep" yields false there.
    if (type == "Brep" || facesContains(text, "IFCFACETEDBREP("))
        return readFacetedFaces(text, matrix, faces);
    if (type == "SweptSolid" || facesContains(text, "IFCEXTRUDEDAREASOLID(")) {
        std::string profile;
        Matrix3d position;
        Vector3d direction;
        double depth = 0;
        // The type alone does not make an extrusion: an item of another kind under "SweptSolid" is
        // refused here.
        if (!facesContains(text, "IFCEXTRUDEDAREASOLID(") ||
            !readExtrusion(text, profile, position, direction, depth))
            return false;
        const Matrix3d w = matrix * position;
        // The direction is given in the frame of the extrusion. It is turned with the same matrix
        // as the profile, so the test against the Z axis below is made after placing.
        direction.transformBy(w);
        std::unique_ptr<CompositeCurve3d> outer;
        std::unique_ptr<CompositeCurve3d> inner;
        if (!profileCurves(profile, outer, inner))
            return false;
        transformCompositeCurve(w, *outer);
        const std::vector<const Curve3d*> parts = facesPartsOf(*outer);
        IfcObjFace bottom;
        facesJoinedPoints(*this, parts, bottom.points);
        IfcObjFace top;
        // An extrusion straight up gives its bottom outline alone. Otherwise the profile moved by
        // the whole depth is added: with direction (0, 0, -1) and depth 3 the second outline lies
        // 3 lower. The move is made on a copy, since outer must stay alive and in place for the
        // pointers in parts.
        if (!facesIsZAxis(direction)) {
            CompositeCurve3d moved(*outer);
            moved.transformBy(Matrix3d::translation(direction * depth));
            facesJoinedPoints(*this, facesPartsOf(moved), top.points);
        }
        faces.push_back(std::move(bottom));
        if (!top.points.empty())
            faces.push_back(std::move(top));
        // The profile's void (a shaft left out of a room) lies in the bottom's plane.
        if (inner) {
            transformCompositeCurve(w, *inner);
            curveToPolygon(*inner, innerFaces);
        }
        return true;
    }
    if (type == "Clipping" || facesContains(text, "IFCBOOLEANCLIPPINGRESULT(")) {
        std::vector<std::string> operands;
        // After this the list has at least one entry. If the walk found no pair at all, the item
        // itself is put in, and readExtrusion below then decides whether it can be used.
        if (!findClippedExtrusion(text, operands))
            operands.push_back(getRefOfText(text));
        std::string profile;
        Matrix3d position;
        Vector3d direction;
        double depth = 0;
        // The front of the list is the innermost first operand, which after a successful walk is
        // the extrusion itself. The clipping bodies further back are not applied: the outline is
        // that of the extrusion before it is cut.
        if (!readExtrusion(m_reader.getEntityText(operands.front()), profile, position, direction,
                           depth))
            return false;
        const Matrix3d w = matrix * position;
        std::unique_ptr<CompositeCurve3d> outer;
        std::unique_ptr<CompositeCurve3d> inner;
        if (!profileCurves(profile, outer, inner))
            return false;
        transformCompositeCurve(w, *outer);
        // curveToPolygon adds exactly one polygon, empty or not, so the profile is sure to lie at
        // this index.
        const std::size_t first = faces.size();
        curveToPolygon(*outer, faces);
        if (inner) {
            transformCompositeCurve(w, *inner);
            curveToPolygon(*inner, innerFaces);
        }
        if (!facesIsZAxis(direction)) {
            // The profile and the profile moved along the extrusion, as the file gives the
            // direction (in the extrusion's own frame).
            IfcObjFace base = faces[first];
            // Both copies are made before the list is cut back, because that destroys the polygon
            // they come from. Afterwards the unmoved outline comes first and the moved one second.
            IfcObjFace moved = base;
            for (Point3d& p : moved.points)
                p += direction * depth;
            faces.resize(first);
            faces.push_back(std::move(base));
            faces.push_back(std::move(moved));
        }
        return true;
    }
    return false;
}

bool CIfcImporter::findClippedExtrusion(std::string_view item,
                                        std::vector<std::string>& operands) const
{
    // The walk goes from the outermost clipping inwards, but the list starts with the innermost
    // first operand: the pairs are put in front of the list once, at the end, since putting each
    // in front as it is met costs as much again as the list is long.
    std::vector<std::pair<std::string, std::string>> walked;
    // Say clipping C1 has the operands C2 and H1, and C2 has E and H2, with E the extrusion. The
    // walk meets (C2, H1), then (E, H2); the list becomes E, H2, C2, H1. It is written after a
    // failed walk too, so a caller must go by the result and not by the list being filled. An item
    // that is itself an extrusion adds no pair.
    auto finish = [&](bool extrusion) {
        std::vector<std::string> list;
        list.reserve(2 * walked.size() + operands.size());
        for (auto pair = walked.rbegin(); pair != walked.rend(); ++pair) {
            list.push_back(std::move(pair->first));
            list.push_back(std::move(pair->second));
        }
        for (std::string& operand : operands)
            list.push_back(std::move(operand));
        operands = std::move(list);
        return extrusion && !operands.empty();
    };
    // The walk depends on nothing but the current text: a text met again is a cycle, which never
    // reaches an extrusion however long it is followed.
    std::unordered_set<std::string> met;
    std::string current = m_reader.getEntityText(item);
    for (int depth = 0; depth < kFacesMaxClipping; ++depth) {
        // Tested before the operands are read, since an extrusion ends the walk and has no
        // operands to follow.
        if (facesContains(current, "IFCEXTRUDEDAREASOLID("))
            return finish(true);
        std::string first;
        std::string second;
        // The text is noted before its operands are read. A text already noted, or a clipping that
        // lacks one of its two operands, ends the walk as a failure.
        if (!met.insert(current).second || !m_reader.getArgument(first, current, 2) ||
            !m_reader.getArgument(second, current, 3))
            return finish(false);
        // The next text has to be fetched before first is moved into the list, which would leave
        // nothing to look up.
        current = m_reader.getEntityText(first);
        walked.emplace_back(std::move(first), std::move(second));
    }
    return finish(false);
}

bool CIfcImporter::readExtrusion(std::string_view item, std::string& profile, Matrix3d& position,
                                 Vector3d& direction, double& depth) const
{
    if (!facesContains(item, "IFCEXTRUDEDAREASOLID("))
        return false;
    std::string positionRef;
    std::string directionRef;
    std::string depthText;
    Point3d along;
    // Arguments 1 to 4 are profile, position, direction and depth, read in this order until one
    // fails. After false the outputs may be partly filled, so callers must not use them. The
    // direction is read like a point, as its three coordinates.
    if (!m_reader.getArgument(profile, item, 1) || !m_reader.getArgument(positionRef, item, 2) ||
        !axisPlacementOf(positionRef, position) || !m_reader.getArgument(directionRef, item, 3) ||
        !readPoint(directionRef, along) || !m_reader.getArgument(depthText, item, 4))
        return false;
    direction = along.asVector();
    // An extrusion lying flat has no base to stand on.
    if (direction.dotProduct(Vector3d::kZAxis) == 0)
        return false;
    depth = stepToDouble(depthText);
    return true;
}

void CIfcImporter::curveToPolygon(const CompositeCurve3d& curve,
                                  std::vector<IfcObjFace>& faces) const
{
    IfcObjFace polygon;
    facesJoinedPoints(*this, facesPartsOf(curve), polygon.points);
    // Added even when the curve gave no points; itemFaces relies on one polygon per call when it
    // reads the new entry back by its index.
    faces.push_back(std::move(polygon));
}

} // namespace housedesk::ifc
