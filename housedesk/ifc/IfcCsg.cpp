// Constructive solid geometry of IFC bodies: Boolean results of two operands and clippings by
// plain and polygonal bounded half spaces, resolved depth first into one solid in the drawing.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcGeometryOps.h"
#include "housedesk/ifc/IfcLengthScale.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Curve3d.h"
#include "platform/modeler/DbSolid.h"
#include "platform/modeler/Modeler.h"

#include <cmath>
#include <map>
#include <set>

namespace housedesk::ifc {

namespace {

// Boolean results nested deeper than this are taken for a loop in the file.
constexpr int kCsgMaxDepth = 256;
// Items one body may visit in all.
constexpr int kCsgMaxItems = 4096;
// How far a polygonal bounded half space reaches along its polygon's normal, beyond its own size
// and its plane's distance: past any building it cuts.
constexpr double kCsgHalfSpaceReach = 100000.0;

const char* const kCsgUnknownHalfSpace =
    "getBooleanClippingResult wurde mit einer bisher unberücksichtigen Instanz aufgerufen. "
    "Siehe \"%s\"";

bool csgContains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

void csgErase(ObjectId id)
{
    host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
    if (entity)
        entity->erase();
}

std::string csgUnknownText(std::string_view id)
{
    std::string text = kCsgUnknownHalfSpace;
    const std::size_t at = text.find("%s");
    text.replace(at, 2, id);
    return text;
}

// Whether the item is a half space the clipping takes: a plain or polygonal bounded one, or
// only the latter. A boxed half space is refused without a word, any other kind with a log line.
bool csgHalfSpaceOfKind(CIfcImporter& importer, const std::string& text, std::string_view item,
                        bool plainToo)
{
    if (csgContains(text, "IFCBOXEDHALFSPACE("))
        return false;
    if ((plainToo && csgContains(text, "IFCHALFSPACESOLID(")) ||
        csgContains(text, "IFCPOLYGONALBOUNDEDHALFSPACE("))
        return true;
    importer.log("FEHLER",
                 csgUnknownText(text.empty() ? item : std::string_view(getRefOfText(text))));
    return false;
}

// The plane moved by the matrix.
Plane csgPlaneBy(const Plane& plane, const Matrix3d& m)
{
    const Point3d origin = plane.pointOnPlane().transformedBy(m);
    Vector3d normal = plane.normal().transformedBy(m);
    return Plane(origin, normal.isZeroLength() ? plane.normal() : normal.normal());
}

} // namespace

// One body's walk: the items it may still visit, and the solids already made of items that
// several results share. A result that uses another twice, over and over, names an operand more
// often than there are atoms; each is made once and copied where it is met again.
// A result that could not be made is not tried again either: one whose union fails, used twice
// by the next and so on, would otherwise be tried once per path to it, 2^n times for n levels.
// Only a failure of the item itself counts, not one cut short by the depth or the budget, which
// depend on where the item was met.
struct CIfcImporter::CsgWalk {
    int budget = kCsgMaxItems;
    bool cutShort = false;
    std::map<std::string, modeler::Solid3d, std::less<>> made;
    std::set<std::string, std::less<>> failed;
    // The results being made, outermost first: one met again among them uses itself, a loop
    // that no depth resolves.
    std::set<std::string, std::less<>> open;
};

bool CIfcImporter::makeItemSolid(std::string_view item, const Matrix3d& placement, ObjectId& solid,
                                 int& halfSpaceMark)
{
    CsgWalk walk;
    return makeItemSolidAt(item, placement, solid, halfSpaceMark, 0, walk);
}

bool CIfcImporter::makeItemSolidAt(std::string_view item, const Matrix3d& placement,
                                   ObjectId& solid, int& halfSpaceMark, int depth, CsgWalk& walk)
{
    solid = ObjectId();
    if (depth > kCsgMaxDepth || --walk.budget < 0) {
        walk.cutShort = true;
        return false;
    }
    if (walk.failed.contains(item))
        return false;
    if (const auto met = walk.made.find(item); met != walk.made.end()) {
        solid = appendToDrawing(met->second);
        return !solid.isNull();
    }
    const std::string text = m_reader.getEntityText(item);
    if (csgContains(text, "IFCHALFSPACESOLID(")) {
        halfSpaceMark = 1;
        return true;
    }
    if (csgContains(text, "IFCPOLYGONALBOUNDEDHALFSPACE(")) {
        ObjectId made;
        boundedHalfSpaceSolid(made, item, placement, halfSpaceMark);
        if (halfSpaceMark == 1)
            return true;
        solid = made;
        return !solid.isNull();
    }
    if (csgContains(text, "IFCEXTRUDEDAREASOLID(")) {
        solid = extrudedSolid(item, placement);
        return !solid.isNull();
    }
    if (csgContains(text, "IFCFACETEDBREP(")) {
        solid = facetedBrepSolid(item, placement);
        return !solid.isNull();
    }
    if (!csgContains(text, "IFCBOOLEANCLIPPINGRESULT(") && !csgContains(text, "IFCBOOLEANRESULT("))
        return false;
    if (!walk.open.emplace(item).second)
        return false;
    const bool cutBefore = walk.cutShort;
    walk.cutShort = false;
    const bool made = makeBooleanResult(text, placement, solid, depth, walk);
    walk.open.erase(walk.open.find(item));
    modeler::Solid3d kept;
    if (made && modeler::readSolid(solid, kept))
        walk.made.emplace(std::string(item), std::move(kept));
    else if (!made && !walk.cutShort)
        walk.failed.emplace(item);
    walk.cutShort = walk.cutShort || cutBefore;
    return made;
}

bool CIfcImporter::makeBooleanResult(std::string_view text, const Matrix3d& placement,
                                     ObjectId& solid, int depth, CsgWalk& walk)
{
    std::string op;
    std::string first;
    std::string second;
    if (!m_reader.getArgument(op, text, 1) || !m_reader.getArgument(first, text, 2) ||
        !m_reader.getArgument(second, text, 3))
        return false;
    ObjectId firstId;
    int firstMark = 0;
    makeItemSolidAt(first, placement, firstId, firstMark, depth + 1, walk);
    modeler::Solid3d probe;
    const bool firstOpen = !firstId.isNull() && modeler::readSolid(firstId, probe);
    ObjectId secondId;
    int secondMark = 0;
    makeItemSolidAt(second, placement, secondId, secondMark, depth + 1, walk);
    const bool secondOpen = !secondId.isNull() && modeler::readSolid(secondId, probe);
    ObjectId result;
    if (firstMark != 1 || !secondOpen) {
        if (secondMark == 1 && firstOpen) {
            clipByHalfSpace(result, second, placement, firstId);
            // A half space that cuts nothing made leaves no solid behind in the drawing.
            if (result.isNull())
                csgErase(firstId);
        } else if (firstOpen && secondOpen) {
            result = booleanByOperator(op, firstId, secondId);
            if (result.isNull()) {
                log("WARNUNG", "Fehler beim Verschneiden von Solids vom CSG Modell aufgetreten.");
                return false;
            }
        } else {
            if (firstOpen)
                csgErase(firstId);
            if (secondOpen)
                csgErase(secondId);
            log("WARNUNG", "Fehler beim Verschneiden von Solids vom CSG Modell aufgetreten. Min. "
                           "einer der Solids ist NULL.");
            return false;
        }
    } else {
        clipByHalfSpace(result, first, placement, secondId);
        if (result.isNull())
            csgErase(secondId);
    }
    solid = result;
    return !solid.isNull();
}

void CIfcImporter::clipByHalfSpace(ObjectId& result, std::string_view item,
                                   const Matrix3d& placement, ObjectId solid)
{
    result = ObjectId();
    const std::string text = m_reader.getEntityText(item);
    modeler::Solid3d body;
    if (csgContains(text, "IFCBOXEDHALFSPACE(") || !modeler::readSolid(solid, body) ||
        !csgHalfSpaceOfKind(*this, text, item, true))
        return;
    Matrix3d matrix = placement;
    ifc::lengthScale(*this, matrix);
    Plane plane;
    bool agreement = false;
    if (!m_reader.readHalfSpace(text, plane, agreement))
        return;
    ifc::lengthScale(*this, plane);
    plane = csgPlaneBy(plane, matrix);
    // With nothing on the side that stays, the solid stays as it was.
    if (sliceSolid(plane, agreement, body) && !modeler::writeSolid(solid, body).ok())
        return;
    result = solid;
}

void CIfcImporter::boundedHalfSpaceSolid(ObjectId& result, std::string_view item,
                                         const Matrix3d& placement, int& halfSpaceMark)
{
    result = ObjectId();
    const std::string text = m_reader.getEntityText(item);
    if (!csgHalfSpaceOfKind(*this, text, item, false))
        return;
    Matrix3d matrix = placement;
    ifc::lengthScale(*this, matrix);
    Plane plane;
    bool agreement = false;
    std::unique_ptr<Curve3d> boundary;
    if (!m_reader.readPolygonalHalfSpace(text, plane, agreement, boundary))
        return;
    ifc::lengthScale(*this, plane);
    ifc::lengthScale(*this, boundary.get());
    plane = csgPlaneBy(plane, matrix);
    // The boundary is taken where the plane is, in the element's placement, before it is
    // measured against the plane.
    boundary->transformBy(matrix);
    std::vector<Point3d> points;
    if (!curveSamplePoints(*boundary, points))
        return;
    const double distance = signedDistanceToPlane(*boundary, plane);
    if ((distance > 0 && !agreement) || (distance < 0 && agreement)) {
        halfSpaceMark = 1;
        return;
    }
    // The material of the half space: the polygon's prism, reaching far both ways along the
    // polygon's normal, on the side of the plane away from which the agreement flag turns.
    std::unique_ptr<modeler::Region> base;
    if (!regionFromPoints(points, base))
        return;
    Extents3d extents;
    for (const Point3d& p : points)
        extents.addPoint(p);
    const double reach = kCsgHalfSpaceReach + (extents.maxPoint() - extents.minPoint()).length() +
                         std::fabs(distance);
    const Vector3d n = base->normal();
    base->transformBy(Matrix3d::translation(n * -reach));
    modeler::Solid3d prism;
    if (!prism.extrude(*base, n * (2 * reach)))
        return;
    modeler::Solid3d behind;
    modeler::Solid3d material;
    if (prism.slice(plane, &behind))
        material = agreement ? behind : prism;
    else if (agreement)
        material = prism; // nothing on the normal's side: all of it is behind the plane
    if (material.isNull())
        return;
    result = appendToDrawing(material);
}

} // namespace housedesk::ifc
