// Bodies of imported elements: extrusions, faces stitched into solids or kept as polyface meshes,
// sculpted solids, the solids of a representation, curtain-wall bodies, and the measures of walls
// and openings taken from their swept solids.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "housedesk/ifc/IfcGeometryOps.h"
#include "housedesk/ifc/IfcLengthScale.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/geom/Curve3d.h"
#include "platform/modeler/DbSolid.h"
#include "platform/modeler/Modeler.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

namespace housedesk::ifc {

namespace {

using host::db::ObjectPtr;
using host::db::OpenMode;

// Mapped representations nested deeper than this are taken for a loop in the file.
constexpr int kBodiesMaxMapping = 64;
// More faces than this are not stitched into one solid: a body of that many faces comes from a
// file that means harm, or is better kept as the mesh it is.
constexpr std::size_t kBodiesMaxStitchedFaces = 50000;

// The match is case-sensitive and may lie anywhere in the text. Passing the opening bracket with
// the name keeps a longer type name that begins the same way from matching.
bool bodiesContains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

void bodiesSetColour(ObjectId id, int colour)
{
    ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite);
    if (entity)
        entity->setColorIndex(colour);
}

void bodiesErase(ObjectId id)
{
    ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite);
    if (entity)
        entity->erase();
}

// The region with its holes, placed by the matrix.
std::unique_ptr<modeler::Region>
bodiesPlacedRegion(const modeler::Region& region,
                   const std::vector<std::unique_ptr<modeler::Region>>& voids, const Matrix3d& m)
{
    std::vector<std::vector<Point3d>> holes;
    for (const auto& hole : voids)
        holes.push_back(hole->stretchPoints());
    // The loops are taken in the profile's own coordinates and the matrix is applied to the
    // finished region, so outline and holes move together.
    std::unique_ptr<modeler::Region> placed =
        modeler::Region::fromLoops(region.stretchPoints(), holes);
    // If the region cannot be built with its holes, the outline alone is tried: the element then
    // stands with its holes filled instead of being lost.
    if (!placed && !holes.empty())
        placed = modeler::Region::fromLoops(region.stretchPoints());
    if (placed)
        placed->transformBy(m);
    return placed;
}

// The key of a mesh corner: corners equal to six decimals are one vertex.
std::string bodiesCornerKey(const Point3d& p)
{
    char key[128];
    // %f prints six decimals, so 1.0000001 and 1.0 both give "1.000000" and share a vertex in
    // meshFromFaces.
    std::snprintf(key, sizeof key, "%f,%f,%f", p.x, p.y, p.z);
    return key;
}

// A polygon of more than four corners cut into triangles in its own plane, convex or not (ear
// clipping); the triangles index the polygon's corners.
std::vector<std::array<int, 3>> bodiesTriangles(const std::vector<Point3d>& polygon)
{
    const int n = static_cast<int>(polygon.size());
    Vector3d normal;
    // Summing over the edges gives a normal that holds for concave outlines too and whose side
    // follows the order of the corners. For the unit square (0,0), (1,0), (1,1), (0,1) at z = 0
    // the third edge adds (1 - 0) * (1 + 1) = 2 to z and the others add 0: twice the area,
    // pointing up.
    for (int i = 0; i < n; ++i) {
        const Point3d& a = polygon[static_cast<std::size_t>(i)];
        const Point3d& b = polygon[static_cast<std::size_t>((i + 1) % n)];
        normal += Vector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x),
                           (a.x - b.x) * (a.y + b.y));
    }
    // With v as normal x u the flat outline runs anticlockwise whichever way the polygon faces,
    // which the sign tests below depend on. A polygon without area has no normal to normalise and
    // falls back to the world X and Y axes.
    const Vector3d u = normal.isZeroLength() ? Vector3d::kXAxis : normal.perpVector().normal();
    const Vector3d v = normal.isZeroLength() ? Vector3d::kYAxis : normal.normal().crossProduct(u);
    struct Uv {
        double x;
        double y;
    };
    std::vector<Uv> flat;
    for (const Point3d& p : polygon)
        flat.push_back(
            {(p - Point3d::kOrigin).dotProduct(u), (p - Point3d::kOrigin).dotProduct(v)});
    // Twice the signed area of the triangle o, a, b: positive when the path turns left. For (0,0),
    // (1,0), (0,1) it is 1; corners in one line give 0.
    auto cross = [&](int o, int a, int b) {
        const Uv& po = flat[static_cast<std::size_t>(o)];
        const Uv& pa = flat[static_cast<std::size_t>(a)];
        const Uv& pb = flat[static_cast<std::size_t>(b)];
        return (pa.x - po.x) * (pb.y - po.y) - (pa.y - po.y) * (pb.x - po.x);
    };
    // Indices of the corners not yet cut off, kept in outline order so that neighbours in this
    // list are neighbours in what remains of the polygon.
    std::vector<int> left;
    for (int i = 0; i < n; ++i)
        left.push_back(i);
    std::vector<std::array<int, 3>> triangles;
    // Each round cuts off one ear, so n corners end as n - 2 triangles: an L of six corners gives
    // four. The polygon must have at least three corners, as the last triangle is taken without a
    // test.
    while (left.size() > 3) {
        const std::size_t m = left.size();
        bool clipped = false;
        for (std::size_t i = 0; i < m && !clipped; ++i) {
            const int a = left[(i + m - 1) % m];
            const int b = left[i];
            const int c = left[(i + 1) % m];
            // A corner lying in line with its neighbours gives 0 and is passed over as well, since
            // its triangle would have no area.
            if (cross(a, b, c) <= 0)
                continue; // a reflex corner (the outline runs anticlockwise in this frame)
            bool inside = false;
            for (const int p : left) {
                if (p == a || p == b || p == c)
                    continue;
                // The >= counts a corner lying on the triangle's edge as inside, so an ear that
                // another corner touches is refused. The corners of the triangle itself were
                // skipped above, as they would fail it at once.
                if (cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0) {
                    inside = true;
                    break;
                }
            }
            if (inside)
                continue;
            // The order a, b, c keeps the direction of the outline. meshFromFaces needs this: it
            // knows an outline edge by its second index being the first plus one.
            triangles.push_back({a, b, c});
            left.erase(left.begin() + static_cast<long>(i));
            clipped = true;
        }
        // Without an ear the list would no longer shrink and the loop would not end, so the
        // function finishes here.
        if (!clipped) {
            // A polygon that crosses itself has no ear left: the rest is fanned out.
            for (std::size_t i = 1; i + 1 < left.size(); ++i)
                triangles.push_back({left[0], left[i], left[i + 1]});
            return triangles;
        }
    }
    triangles.push_back({left[0], left[1], left[2]});
    return triangles;
}

// The face surfaces of a brep and their outlines, placed by the matrix; false when a face gave no
// surface (the outlines are there all the same).
bool bodiesPlacedFaceSurfaces(CIfcImporter& importer, std::string_view item, const Matrix3d& m,
                              std::vector<std::unique_ptr<modeler::Surface>>& surfaces,
                              std::vector<std::vector<Point3d>>& bounds)
{
    // What was read is placed even when the result is false, because the callers go on to use the
    // outlines, and facetedBrepSolid the surfaces too.
    const bool read = importer.readFaceSurfaces(item, surfaces, bounds);
    for (auto& surface : surfaces)
        surface->transformBy(m);
    for (auto& bound : bounds)
        for (Point3d& p : bound)
            p.transformBy(m);
    return read;
}

// The pointers own nothing: the vector of surfaces has to outlive their use.
std::vector<const modeler::Surface*>
bodiesPointers(const std::vector<std::unique_ptr<modeler::Surface>>& surfaces)
{
    std::vector<const modeler::Surface*> pointers;
    for (const auto& surface : surfaces)
        pointers.push_back(surface.get());
    return pointers;
}

// An extruded area solid read as its placed profile.
struct BodiesProfile {
    std::unique_ptr<modeler::Region> region;
    // The two lines give the plan's measures: their lengths become the width and depth of an
    // opening, or the length and thickness of a wall, and one of them is moved out as the axis.
    std::unique_ptr<Polyline3d> line1;
    std::unique_ptr<Polyline3d> line2;
    std::vector<std::unique_ptr<modeler::Region>> voids;
    Matrix3d position;
    // Users of this struct turn the direction by the product's placement alone, not by position as
    // well.
    Vector3d direction;
    // In the units of the file: it is divided by m_lengthScale where a solid is made, but goes
    // undivided into the height of a wall or opening. It starts at -1.0, which is no length.
    double depth = -1.0;
};

bool bodiesReadProfile(CIfcImporter& importer, const std::vector<std::string>& items,
                       BodiesProfile& profile)
{
    return importer.extrudedProfile(items, profile.region, profile.line1, profile.line2,
                                    profile.voids, profile.position, profile.direction,
                                    profile.depth);
}

// The type and items of a product's "Body" representation.
bool bodiesBodyItems(const IfcStepReader& reader, const std::string& representation,
                     std::string& type, std::vector<std::string>& items)
{
    std::string name;
    std::string description;
    std::vector<std::string> representations;
    std::string body;
    std::string context;
    std::string identifier;
    // Each step feeds the next, and the first that fails ends the chain: the shape lists its
    // representations, the one called "Body" is picked, and its type and items are read. The
    // remaining strings are filled because the readers ask for them and are then dropped.
    return reader.readProductDefinitionShape(representation, name, description, representations) &&
           reader.findRepresentation(representations, "Body", body) &&
           reader.readShapeRepresentation(body, context, identifier, type, items);
}

// The swept solid of a product's "Body" representation, when that is one.
bool bodiesSweptProfile(CIfcImporter& importer, const std::string& representation,
                        BodiesProfile& profile)
{
    std::string type;
    std::vector<std::string> items;
    // The type has to be exactly "SweptSolid", so a body given through a mapped representation is
    // not measured from its profile.
    return bodiesBodyItems(importer.reader(), representation, type, items) &&
           type == "SweptSolid" && bodiesReadProfile(importer, items, profile);
}

// Appends through the model space the conversion holds open, else opens it for the call.
template <typename Append>
tvx::Result<ObjectId> bodiesAppend(host::db::BlockTableRecord* openSpace,
                                   host::db::Database& database, Append append)
{
    if (openSpace)
        return append(*openSpace);
    // The space opened here stays open until append has returned its result.
    ObjectPtr<host::db::BlockTableRecord> space(database.modelSpaceId(), OpenMode::ForWrite);
    if (!space)
        return space.status().error();
    return append(*space);
}

} // namespace

// A null id stands for no database, a null solid and a failed append alike; the error itself is
// not passed on, so callers test the id.
ObjectId CIfcImporter::appendToDrawing(const modeler::Solid3d& solid)
{
    if (!m_database || solid.isNull())
        return {};
    tvx::Result<ObjectId> id =
        bodiesAppend(m_modelSpace, *m_database, [&](host::db::BlockTableRecord& space) {
            return modeler::appendSolid(space, solid);
        });
    return id.ok() ? *id : ObjectId();
}

// Placing is done in the units of the file and the scale comes afterwards, on the polygon's points
// and on the depth. Both have to be scaled, or the solid would be out of proportion.
ObjectId CIfcImporter::extrudedItemSolid(std::string_view item, const Matrix3d& placement)
{
    std::string profile;
    Matrix3d position;
    Vector3d direction;
    double depth = 0.0;
    if (!readExtrusion(m_reader.getEntityText(item), profile, position, direction, depth))
        return {};
    std::unique_ptr<host::geom::CompositeCurve3d> outer;
    std::unique_ptr<host::geom::CompositeCurve3d> inner;
    if (!profileCurves(profile, outer, inner))
        return {};
    // The profile's own position acts first, then the placement of the product.
    const Matrix3d m = placement * position;
    transformCompositeCurve(m, *outer);
    std::vector<IfcObjFace> polygons;
    curveToPolygon(*outer, polygons);
    ifc::lengthScale(*this, polygons);
    std::unique_ptr<modeler::Region> region;
    // The curve must come out as exactly one polygon, since a single region is extruded.
    if (polygons.size() != 1 || !regionFromPoints(polygons.front().points, region))
        return {};
    // Here the direction is turned by the position too, unlike in extrudedSolid, where the
    // direction from extrudedProfile takes the placement alone.
    direction.transformBy(m);
    if (direction.isZeroLength())
        return {};
    modeler::Solid3d solid;
    // The direction is brought to unit length so that the depth alone sets the height: with
    // m_lengthScale at 1000, a depth of 3000 extrudes 3 units.
    if (!solid.extrude(*region, direction.normal() * (depth / m_lengthScale)))
        return {};
    const ObjectId id = appendToDrawing(solid);
    bodiesSetColour(id, 1);
    return id;
}

ObjectId CIfcImporter::extrudedSolid(std::string_view item, const Matrix3d& placement)
{
    const std::string text = m_reader.getEntityText(item);
    if (!bodiesContains(text, "IFCEXTRUDEDAREASOLID("))
        return {};
    BodiesProfile profile;
    // The profile is read through the reference found in the entity's text, or through the item
    // itself when the text yields none.
    if (!bodiesReadProfile(
            *this, {getRefOfText(text).empty() ? std::string(item) : getRefOfText(text)}, profile))
        return {};
    // The scaling stands on the left, so it also scales the shift of the placement: the solid
    // lands in the right spot as well as in the right size.
    const Matrix3d m = Matrix3d::scaling(1.0 / m_lengthScale) * placement;
    std::unique_ptr<modeler::Region> placed = bodiesPlacedRegion(*profile.region, profile.voids, m);
    const double depth = profile.depth;
    Vector3d direction = profile.direction.transformedBy(placement);
    if (!placed || direction.isZeroLength())
        return {};
    modeler::Solid3d solid;
    if (!extrudeRegion(depth / m_lengthScale, direction.normal(), *placed, solid))
        return {};
    return appendToDrawing(solid);
}

// The placement is filled in for the caller as well as used here. Faces come before extrusions:
// once faces are found their result is returned, even a null id, and no extrusion is tried.
ObjectId CIfcImporter::elementBody(std::string_view element, Matrix3d& placement, bool meshAllowed)
{
    const std::string text = m_reader.getEntityText(element);
    std::string placementRef;
    std::string representationRef;
    if (!m_reader.getArgument(placementRef, text, 6) ||
        !m_reader.getArgument(representationRef, text, 7) ||
        !readLocalPlacementChain(placementRef, placement))
        return {};
    std::vector<std::string> representations;
    m_reader.getArgumentList(representations, representationRef, 3);
    // Each search works on its own copy of the placement, so nothing the face search does to its
    // matrix reaches the search for an extrusion or the caller.
    Matrix3d faceMatrix = placement;
    std::vector<IfcObjFace> faces;
    if (collectBodyFaces(representations, faceMatrix, faces))
        return solidOrMeshFromFaces(std::move(faces), meshAllowed);
    Matrix3d itemMatrix = placement;
    std::string item;
    if (!findExtrudedItem(representations, itemMatrix, item))
        return {};
    return extrudedItemSolid(item, itemMatrix);
}

// The faces come in file units and are taken by value because the scaling changes them in place.
// The solid and the mesh that stands in for it are both built from the scaled faces, so callers
// must not scale them beforehand.
ObjectId CIfcImporter::solidOrMeshFromFaces(std::vector<IfcObjFace> faces, bool meshAllowed)
{
    if (faces.empty())
        return {};
    ifc::lengthScale(*this, faces);
    std::vector<std::unique_ptr<modeler::Region>> regions;
    const ObjectId solid = solidFromFaces(faces, regions);
    if (!solid.isNull())
        return solid;
    return meshAllowed ? meshFromFaces(faces) : ObjectId();
}

// Expects faces that are already scaled. The regions are handed back in the caller's vector, which
// owns them; the plain pointers stay good while it grows, because the regions themselves do not
// move.
ObjectId CIfcImporter::solidFromFaces(const std::vector<IfcObjFace>& faces,
                                      std::vector<std::unique_ptr<modeler::Region>>& regions)
{
    if (faces.empty() || faces.size() > kBodiesMaxStitchedFaces)
        return {};
    std::vector<const modeler::Region*> pointers;
    for (const IfcObjFace& face : faces) {
        // A face that yields no region leaves a null entry, so regions and pointers keep the order
        // of the faces.
        regions.push_back(regionFromPointList(face.points));
        pointers.push_back(regions.back().get());
    }
    std::vector<std::unique_ptr<modeler::Surface>> surfaces;
    if (!planeSurfaces(pointers, surfaces))
        return {};
    modeler::Solid3d solid;
    if (!modeler::Solid3d::createFrom(bodiesPointers(surfaces), solid))
        return {};
    return appendToDrawing(solid);
}

ObjectId CIfcImporter::meshFromFaces(const std::vector<IfcObjFace>& faces)
{
    if (!m_database)
        return {};
    // Vertex numbers by corner key, counted from 1: in a face record 0 marks an unused place and a
    // minus sign a hidden edge, so a vertex numbered 0 could not be told apart.
    std::unordered_map<std::string, int> numbers;
    std::vector<Point3d> vertices;
    std::vector<std::array<std::int16_t, 4>> records;
    // Face records hold 16-bit numbers, so a mesh can name 32767 vertices. One that needs more is
    // given up whole, since a wrapped number would point at a wrong vertex.
    constexpr auto kMaxVertices =
        static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max());
    for (const IfcObjFace& face : faces) {
        std::vector<int> corners;
        std::vector<Point3d> points;
        for (const Point3d& p : face.points) {
            // The number is the size before the push plus one: the first corner gets 1 and lands
            // at index 0. A key that is already there keeps its old number.
            const auto [found, added] =
                numbers.emplace(bodiesCornerKey(p), static_cast<int>(vertices.size()) + 1);
            if (added) {
                if (vertices.size() >= kMaxVertices)
                    return {};
                vertices.push_back(p);
            }
            // A corner named again at once (the closing corner among them) is no new corner.
            if (corners.empty() || corners.back() != found->second) {
                corners.push_back(found->second);
                points.push_back(p);
            }
        }
        // An outline numbered 5, 6, 7, 5 becomes 5, 6, 7. Corners and points are shortened
        // together, because the triangles' indices are used for both.
        if (corners.size() > 1 && corners.front() == corners.back()) {
            corners.pop_back();
            points.pop_back();
        }
        // After merging, fewer than three corners enclose no area, and the face is left out
        // without failing the mesh.
        if (corners.size() < 3)
            continue;
        if (corners.size() <= 4) {
            // A triangle leaves the fourth place at 0.
            std::array<std::int16_t, 4> record{0, 0, 0, 0};
            for (std::size_t i = 0; i < corners.size(); ++i)
                record[i] = static_cast<std::int16_t>(corners[i]);
            records.push_back(record);
            continue;
        }
        // A face record holds four corners: a larger face is cut into triangles, the cuts
        // inside it hidden so that it looks as one face.
        const int n = static_cast<int>(corners.size());
        // For a convex pentagon with vertices 1 to 5 the first triangle has the indices 4, 0, 1.
        // The edges 4 to 0 and 0 to 1 follow the outline, 1 to 4 is a cut, so the record is 5, 1,
        // -2, 0: the sign belongs to the edge that starts at that corner.
        for (const auto& t : bodiesTriangles(points)) {
            std::array<std::int16_t, 4> record{0, 0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                const int from = t[static_cast<std::size_t>(k)];
                const int to = t[static_cast<std::size_t>((k + 1) % 3)];
                const bool outline = to == (from + 1) % n;
                const int number = corners[static_cast<std::size_t>(from)];
                record[static_cast<std::size_t>(k)] =
                    static_cast<std::int16_t>(outline ? number : -number);
            }
            records.push_back(record);
        }
    }
    if (records.empty())
        return {};
    // The mesh enters the space empty and gets its vertices and records once it is opened by its
    // id.
    tvx::Result<ObjectId> id =
        bodiesAppend(m_modelSpace, *m_database, [](host::db::BlockTableRecord& space) {
            return space.appendEntity(std::make_unique<host::db::PolyFaceMesh>());
        });
    if (!id.ok())
        return {};
    ObjectPtr<host::db::PolyFaceMesh> open(*id, OpenMode::ForWrite);
    if (!open || !open->setGeometry(vertices, records).ok()) {
        bodiesErase(*id);
        return {};
    }
    return *id;
}

// Polygons that give no region or surface are passed over, and the sculpt is tried with the rest.
// The caller's solid changes on success alone.
bool CIfcImporter::sculptedSolidFromPolygons(const std::vector<std::vector<Point3d>>& polygons,
                                             modeler::Solid3d& solid)
{
    std::vector<std::unique_ptr<modeler::Surface>> surfaces;
    for (const auto& polygon : polygons) {
        std::unique_ptr<modeler::Region> region = regionFromPointList(polygon);
        std::unique_ptr<modeler::Surface> surface =
            region ? modeler::Surface::fromRegion(*region) : nullptr;
        if (surface)
            surfaces.push_back(std::move(surface));
    }
    modeler::Solid3d made;
    if (surfaces.empty() || !modeler::Solid3d::sculpt(bodiesPointers(surfaces), made))
        return false;
    solid = std::move(made);
    return true;
}

// The matrix already holds the scale, so surfaces and outlines arrive in drawing units. Stitching
// is tried when every face gave its surface; otherwise the outlines are sculpted, which can still
// work because they are there for the faces without a surface.
ObjectId CIfcImporter::facetedBrepSolid(std::string_view item, const Matrix3d& placement)
{
    std::vector<std::unique_ptr<modeler::Surface>> surfaces;
    std::vector<std::vector<Point3d>> bounds;
    const bool read = bodiesPlacedFaceSurfaces(
        *this, item, Matrix3d::scaling(1.0 / m_lengthScale) * placement, surfaces, bounds);
    modeler::Solid3d stitched;
    if (read && modeler::Solid3d::createFrom(bodiesPointers(surfaces), stitched))
        return appendToDrawing(stitched);
    // The faces that do not close stay in the drawing as they are, blue, beside what a sculpt
    // makes of their outlines.
    if (m_database)
        for (const auto& surface : surfaces) {
            tvx::Result<ObjectId> id =
                bodiesAppend(m_modelSpace, *m_database, [&](host::db::BlockTableRecord& space) {
                    return modeler::appendSurface(space, *surface);
                });
            if (id.ok())
                bodiesSetColour(*id, 5);
        }
    modeler::Solid3d sculpted;
    if (bounds.size() > kBodiesMaxStitchedFaces || !sculptedSolidFromPolygons(bounds, sculpted))
        return {};
    return appendToDrawing(sculpted);
}

// Picks the way to build by the representation's type. Items of a list are handled one at a time
// by a call for each; a type not named here, or an item that gives no body, adds nothing to the
// result.
std::vector<ObjectId> CIfcImporter::representationSolids(std::string_view type,
                                                         const std::vector<std::string>& items,
                                                         const Matrix3d& placement, int depth)
{
    std::vector<ObjectId> solids;
    // Ends a mapping that leads back to itself, which would otherwise recurse without end.
    if (depth > kBodiesMaxMapping)
        return solids;
    if (items.size() > 1) {
        for (const std::string& item : items) {
            // The depth is passed on unchanged: going through a list is not nesting, only
            // following a mapping is.
            const std::vector<ObjectId> one = representationSolids(type, {item}, placement, depth);
            if (!one.empty())
                solids.push_back(one.front());
        }
        return solids;
    }
    if (items.empty())
        return solids;
    const std::string& item = items.front();
    ObjectId id;
    if (type == "SweptSolid") {
        id = extrudedSolid(item, placement);
    } else if (type == "Clipping" || type == "CSG") {
        int mark = 0;
        // Whatever makeItemSolid left in the id is discarded when it reports failure.
        if (!makeItemSolid(item, placement, id, mark))
            id = ObjectId();
    } else if (type == "Brep" || type == "SurfaceModel") {
        const std::string text = m_reader.getEntityText(item);
        if (bodiesContains(text, "IFCFACETEDBREP(")) {
            std::vector<std::unique_ptr<modeler::Surface>> surfaces;
            std::vector<std::vector<Point3d>> bounds;
            const bool read = bodiesPlacedFaceSurfaces(
                *this, item, Matrix3d::scaling(1.0 / m_lengthScale) * placement, surfaces, bounds);
            modeler::Solid3d solid;
            // Stitch first, then sculpt, as in facetedBrepSolid, but faces that do not close are
            // not added to the drawing here.
            if ((read && modeler::Solid3d::createFrom(bodiesPointers(surfaces), solid)) ||
                (bounds.size() <= kBodiesMaxStitchedFaces &&
                 sculptedSolidFromPolygons(bounds, solid)))
                id = appendToDrawing(solid);
        } else {
            // Surface models: their faces' outlines stitched, else sculpted.
            std::vector<IfcObjFace> faces;
            if (readFacetedFaces(text, placement, faces)) {
                // These faces were placed without the scale, unlike those of the brep branch, so
                // it is applied now and must be applied just once.
                ifc::lengthScale(*this, faces);
                std::vector<std::unique_ptr<modeler::Region>> regions;
                id = solidFromFaces(faces, regions);
                if (id.isNull() && faces.size() <= kBodiesMaxStitchedFaces) {
                    std::vector<std::vector<Point3d>> polygons;
                    // The points are moved out, as the faces are not needed after this last
                    // attempt.
                    for (IfcObjFace& face : faces)
                        polygons.push_back(std::move(face.points));
                    modeler::Solid3d solid;
                    if (sculptedSolidFromPolygons(polygons, solid))
                        id = appendToDrawing(solid);
                }
            }
        }
    } else if (type == "MappedRepresentation") {
        Matrix3d mapping;
        std::string mapped;
        std::string mappedType;
        std::vector<std::string> mappedItems;
        if (!readMappedItems({item}, mapping, mapped) ||
            !m_reader.getArgument(mappedType, mapped, 3))
            return solids;
        m_reader.getArgumentList(mappedItems, mapped, 4);
        // The mapping acts first and the outer placement after it. The mapped representation
        // brings its own type and items, so it may be of any kind handled here, another mapping
        // included.
        return representationSolids(mappedType, mappedItems, placement * mapping, depth + 1);
    }
    if (!id.isNull())
        solids.push_back(id);
    return solids;
}

// True means the wall has a body or parts to stand for one. On false, noBody tells a body without
// items from one that could not be read or built; it is set here but not cleared, so the caller
// has to start it at false.
bool CIfcImporter::curtainWallBody(IfcBuildingElement& wall, bool& noBody)
{
    if (!wall.bodySolid.isNull() || !wall.partReferences.empty())
        return true;
    std::string type;
    std::vector<std::string> items;
    if (!bodiesBodyItems(m_reader, wall.representation, type, items))
        return false;
    if (items.empty()) {
        noBody = true;
        return false;
    }
    const std::vector<ObjectId> solids = representationSolids(type, items, wall.placement());
    // The solids are noted on the wall before they are united, so they stay known to it even if
    // the union fails.
    wall.bodySolids.insert(wall.bodySolids.end(), solids.begin(), solids.end());
    // Uniting takes at least two solids; a single one becomes the body as it is.
    const ObjectId united =
        solids.size() >= 2 ? uniteSolids(solids) : (solids.empty() ? ObjectId() : solids.front());
    if (united.isNull())
        return false;
    wall.bodySolid = united;
    return true;
}

namespace {

// The straight step from start to end, not a unit vector. It is zero when an end cannot be had or
// the line closes on itself, so callers test for zero length before comparing directions.
Vector3d bodiesLineDirection(const Polyline3d& line)
{
    Point3d s, e;
    if (!line.startPoint(s) || !line.endPoint(e))
        return {};
    return e - s;
}

} // namespace

// The opening is written to at the very end, so a false result leaves it as it was.
bool CIfcImporter::openingFromSweptSolid(IfcOpening& opening, const Vector3d* wallDirection)
{
    BodiesProfile profile;
    if (!bodiesSweptProfile(*this, opening.representation, profile))
        return false;
    const Vector3d& direction = profile.direction;
    std::unique_ptr<Polyline3d>& line1 = profile.line1;
    std::unique_ptr<Polyline3d>& line2 = profile.line2;
    // Only an opening cut straight down through a floor or across a wall standing upright is
    // measured here; one extruded sideways (a window in a sloped roof) is not.
    const Vector3d up = direction.transformedBy(opening.placement());
    // The unit direction has to equal Z, so an extrusion pointing down is turned away too.
    if (up.isZeroLength() || !up.normal().isEqualTo(Vector3d::kZAxis))
        return false;
    // The line that runs along the X axis of the profile's position is the axis: both are
    // compared in the opening's own frame (the lines already carry the position).
    Point3d o;
    Vector3d x, y, z;
    profile.position.getCoordSystem(o, x, y, z);
    const Vector3d d1 = bodiesLineDirection(*line1);
    const Vector3d d2 = bodiesLineDirection(*line2);
    std::unique_ptr<Polyline3d> axis;
    double width = 0.0;
    double across = 0.0;
    // In a wall, the line that runs along the wall is the opening's axis, whichever axis of its
    // profile it follows: a square profile may well run across the wall along its X axis.
    const auto alongWall = [&](const Vector3d& d) {
        // Without a wall direction this is false for both lines, and the choice falls to the X
        // axis below. The line is turned by the opening's placement first, because the wall's
        // direction is not given in the opening's frame.
        return wallDirection != nullptr && !d.isZeroLength() &&
               d.transformedBy(opening.placement()).isParallelTo(*wallDirection);
    };
    if (alongWall(d1) || alongWall(d2)) {
        const bool first = alongWall(d1);
        // The lengths are taken before the move, which leaves the chosen line empty, and before
        // placing, so they are in file units.
        width = curveLength(first ? line1.get() : line2.get());
        across = curveLength(first ? line2.get() : line1.get());
        axis = std::move(first ? line1 : line2);
    } else if (!d1.isZeroLength() && d1.isParallelTo(x)) {
        // With line1 900 long along X and line2 300 long, the opening gets a width of 900 and a
        // depth of 300; its height comes from the extrusion.
        width = curveLength(line1.get());
        across = curveLength(line2.get());
        axis = std::move(line1);
    } else if (!d2.isZeroLength() && d2.isParallelTo(x)) {
        width = curveLength(line2.get());
        across = curveLength(line1.get());
        axis = std::move(line2);
    } else {
        return false;
    }
    axis->transformBy(opening.placement());
    opening.bodyAxis = std::move(axis);
    opening.width = width;
    opening.depth = across;
    opening.height = profile.depth;
    return true;
}

// True means that the axis, width and height were set. A wall that already has a body or parts is
// left alone.
bool CIfcImporter::wallFromSweptSolid(IfcWall& wall)
{
    if (!wall.bodySolid.isNull() || !wall.partReferences.empty())
        return false;
    BodiesProfile profile;
    if (!bodiesSweptProfile(*this, wall.representation, profile))
        return false;
    // Only a profile standing on the floor and extruded upwards is the wall's plan: one extruded
    // sideways (a gable drawn in its own plane) is measured from its body.
    const Vector3d up = profile.direction.transformedBy(wall.placement());
    if (up.isZeroLength() || !up.isParallelTo(Vector3d::kZAxis))
        return false;
    const double depth = profile.depth;
    std::unique_ptr<Polyline3d>& line1 = profile.line1;
    std::unique_ptr<Polyline3d>& line2 = profile.line2;
    // The body is an extra: if it cannot be made, the wall is still measured below.
    if (wall.makeBody) {
        const Matrix3d m = Matrix3d::scaling(1.0 / m_lengthScale) * wall.placement();
        std::unique_ptr<modeler::Region> placed =
            bodiesPlacedRegion(*profile.region, profile.voids, m);
        const Vector3d along = profile.direction.transformedBy(wall.placement());
        modeler::Solid3d solid;
        if (placed && !along.isZeroLength() &&
            extrudeRegion(depth / m_lengthScale, along.normal(), *placed, solid)) {
            const ObjectId id = appendToDrawing(solid);
            if (!id.isNull())
                wall.bodySolid = id;
        }
    }
    const double h = curveLength(line1.get());
    const double l = curveLength(line2.get());
    bool firstIsAxis = false;
    if (const Curve3d* axis = wall.representationAxis()) {
        const double m = curveLength(axis);
        // The line whose length is nearer to the wall's own axis becomes the body axis. For a wall
        // 300 long and 400 thick with an axis of 300, a line1 of 300 is chosen and the width is
        // 400, where taking the longer line would swap the two.
        firstIsAxis = std::fabs(m - h) <= 0.001 ||
                      (std::fabs(m - l) > 0.001 && std::fabs(m - h) < std::fabs(m - l));
    } else {
        // With no axis to compare, the longer line is taken; at equal lengths it is line2.
        firstIsAxis = h > l;
    }
    if (firstIsAxis) {
        // The width is the length of the line not taken as the axis.
        wall.width = l;
        wall.setBodyAxis(std::move(line1));
    } else {
        wall.width = h;
        wall.setBodyAxis(std::move(line2));
    }
    wall.height = depth;
    return true;
}

// The solids are read into memory and appended anew, so the parts keep their own bodies. Parts
// without a readable body are skipped: the result can be shorter than the list of parts and does
// not match it by index.
std::vector<ObjectId> CIfcImporter::copyPartBodies(const IfcWall& wall)
{
    std::vector<ObjectId> copies;
    for (const auto& part : wall.parts) {
        modeler::Solid3d solid;
        if (part->bodySolid.isNull() || !modeler::readSolid(part->bodySolid, solid))
            continue;
        const ObjectId copy = appendToDrawing(solid);
        if (!copy.isNull())
            copies.push_back(copy);
    }
    return copies;
}

} // namespace housedesk::ifc
