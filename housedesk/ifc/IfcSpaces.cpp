// Spaces and roofs of the IFC file as room and roof contours: their faces from the body or
// footprint, the property sets of spaces and their declaration for the room-data mapping, the
// slab faces, the storey lookups and the property values the mapping reads.
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/ContourInput.h"
#include "housedesk/ifc/CDlgRoomDataMapping.h"
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "housedesk/ifc/IfcLengthScale.h"

#include "platform/archlink/AecPropertySet.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitdb/tvxFlaecheMitPunkten.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Line3d.h"
#include "platform/host/geom/Plane.h"
#include "platform/modeler/DbSolid.h"
#include "platform/modeler/Modeler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>

namespace housedesk::ifc {

using host::geom::Matrix3d;
using host::geom::Plane;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Points of a face closer than this (file units per millimetre times it) are one.
constexpr double kSpacesClosingPoint = 1e-5;
// Normals that differ by less than this are parallel.
constexpr double kSpacesParallel = 1e-7;
// Faces whose planes lie closer than this (mm) are one plane.
constexpr double kSpacesCoplanarMm = 1e-3;

// The plane of a polygon by the sum of its edge cross products (Newell): it holds for any
// outline, convex or not; nothing for points that span no area.
std::optional<Plane> spacesPolygonPlane(const std::vector<Point3d>& points)
{
    // Fewer than three points span no plane.
    if (points.size() < 3)
        return std::nullopt;
    Vector3d normal(0, 0, 0);
    Point3d centre(0, 0, 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point3d& a = points[i];
        // The modulo joins the last corner to the first. A list that repeats its first point still
        // gives the same normal, because the extra edge has zero length and adds nothing.
        const Point3d& b = points[(i + 1) % points.size()];
        // The sums give a normal twice as long as the area. For the square (0,0), (2,0), (2,2),
        // (0,2) at z = 0 the third edge adds (2 - 0) * (2 + 2) = 8 to z and the others add 0: area
        // 4, normal upwards for a counterclockwise outline.
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
        centre.x += a.x;
        centre.y += a.y;
        centre.z += a.z;
    }
    const double length = normal.length();
    // Written as a negated comparison so that a NaN length is refused too; the second test catches
    // an infinite one.
    if (!(length > 1e-12) || !std::isfinite(length))
        return std::nullopt;
    const double n = static_cast<double>(points.size());
    return Plane(Point3d(centre.x / n, centre.y / n, centre.z / n), normal / length);
}

// The cross product of two unit normals is as long as the sine of the angle between them. Opposite
// normals therefore count as parallel, as on the top and underside of a slab.
bool spacesParallel(const Plane& a, const Plane& b, double tol)
{
    return a.normal().crossProduct(b.normal()).length() <= tol;
}

// `distance` is in the unit of the points: callers working in file units must scale the millimetre
// tolerance first.
bool spacesCoplanar(const Plane& a, const Plane& b, double distance)
{
    return spacesParallel(a, b, 1e-6) && std::abs(a.signedDistanceTo(b.pointOnPlane())) <= distance;
}

// The centre of a polygon: the mean of its corners.
Point3d spacesCentre(const std::vector<Point3d>& points)
{
    Point3d c(0, 0, 0);
    for (const Point3d& p : points) {
        c.x += p.x;
        c.y += p.y;
        c.z += p.z;
    }
    // An empty list divides by 1 and yields the origin instead of NaN.
    const double n = points.empty() ? 1.0 : static_cast<double>(points.size());
    return Point3d(c.x / n, c.y / n, c.z / n);
}

// A closed point list with its repeated first point dropped.
std::vector<Point3d> spacesOpen(std::vector<Point3d> points, double tol)
{
    // The size test keeps a single point from being compared with itself and dropped. One closing
    // point at most is removed.
    if (points.size() > 1 && points.front().distanceTo(points.back()) <= tol)
        points.pop_back();
    return points;
}

bool spacesHasPropertySet(std::string_view text)
{
    // The bracket belongs to the search text: it keeps out longer type names that merely begin
    // with IFCPROPERTYSET.
    return text.find("IFCPROPERTYSET(") != std::string_view::npos;
}

} // namespace

// Replaces a target name by its tag in place, RoomNr becoming RNR for example. An unknown name is
// left as it is and returns false.
bool roomDataTagOf(CString& name)
{
    static constexpr std::pair<const char*, const char*> tags[] = {
        {"RoomNr", "RNR"},       {"RoomName", "RNAME"},      {"HeatTemp", "TI"},
        {"CoolTemp", "TIKUEHL"}, {"HeatLoad", "RHEATLOAD+"}, {"CoolLoad", "RCOOLLOAD+"},
    };
    for (const auto& [target, tag] : tags)
        if (name == target) {
            name = tag;
            return true;
        }
    return false;
}

// --- storey lookups --------------------------------------------------------------------------

std::string CIfcImporter::checkWallStorey(double baseElevation, double height,
                                          const std::string& storeyName, const std::string& ref,
                                          host::db::ObjectId hostWall)
{
    // Values that are not finite are answered before the map is touched, since a NaN key would
    // break its ordering.
    if (!std::isfinite(baseElevation) || !std::isfinite(height))
        return storeyName;
    // Rounded to one decimal so that nearly equal bases share a key: 2750.04 becomes 2750.0 and
    // 2750.06 becomes 2750.1.
    const double z = std::floor(baseElevation * 10.0 + 0.5) / 10.0;
    const auto own = m_storeyElevationByName.find(storeyName);
    const auto named = m_storeyNameByElevation.find(z);
    // There is a conflict only if the height is already noted for another storey and the wall
    // starts below its own one. A wall at or above its own storey's elevation keeps that storey.
    if (named != m_storeyNameByElevation.end() && named->second != storeyName &&
        own != m_storeyElevationByName.end() && z < own->second) {
        const std::string other = named->second;
        const double c = own->second;
        const auto otherElevation = m_storeyElevationByName.find(other);
        // A storey without a known elevation is taken to lie at the wall's own height.
        const double f =
            otherElevation != m_storeyElevationByName.end() ? otherElevation->second : z;
        const bool a = std::abs(f - z) > std::abs(c - z);
        const bool b = std::abs(z + height - c) > std::abs(c - z);
        // The wall keeps its storey if its base is nearer to that level than to the other one and
        // its top is farther from it than its base. With levels 0 and 2800, a base at 2700 and
        // height 2500 stays: 2700 > 100 and 2400 > 100. With height 150 the top is only 50 away,
        // so the other storey is returned.
        if (!(a && b)) {
            char text[1024];
            std::snprintf(text, sizeof text,
                          "Z-Koordinate von Wand %s ist bereits dem Geschoss \"%s\" zugeordnet. "
                          "Geschosstabelle prüfen.",
                          ref.c_str(), other.c_str());
            log("WARNUNG", text);
            // The translated text itself is the format string, so each translation has to keep
            // exactly one %s.
            std::snprintf(text, sizeof text,
                          app::translate("Z-Koordinate der Wand ist bereits dem Geschoss \"%s\" "
                                         "zugeordnet. Geschosstabelle prüfen.")
                              .GetString(),
                          other.c_str());
            addReport(text, 1);
            (void)hostWall;
            return other;
        }
    }
    // Notes the height for the storey and replaces an earlier entry, so later walls at this height
    // are measured against the newest one. The conflict branch above returns without changing the
    // entry.
    m_storeyNameByElevation[z] = storeyName;
    return storeyName;
}

// Decides whether an object that belongs to `storey` should move up to the next one, judging by
// its base z and its height.
std::optional<tvxGeschossRecord> CIfcImporter::chooseStorey(double z, double height,
                                                            const tvxGeschossRecord& storey) const
{
    // The table's storeys by height, read once when the table was made: an object's storey is
    // found without reading the table for each object.
    std::vector<tvxGeschossRecord> read;
    if (m_storeysByHeight.empty())
        read = frame3d::storeysByHeight(m_database.get());
    const std::vector<tvxGeschossRecord>& byHeight =
        m_storeysByHeight.empty() ? read : m_storeysByHeight;
    // The binary search needs the list in ascending order of elevation.
    auto at = std::lower_bound(
        byHeight.begin(), byHeight.end(), storey.elevation,
        [](const tvxGeschossRecord& r, double elevation) { return r.elevation < elevation; });
    // Several storeys can share one elevation. The walk goes on to the one with the same key,
    // compared without regard to case, so that the storey after it is the right neighbour.
    while (at != byHeight.end() && at->elevation == storey.elevation &&
           at->dictKey.CompareNoCase(storey.dictKey) != 0)
        ++at;
    // The topmost storey has none above it: what stands on it stays there.
    if (at == byHeight.end() || std::next(at) == byHeight.end())
        return storey;
    const tvxGeschossRecord& above = *std::next(at);
    const double e = storey.elevation;
    const double f = above.elevation;
    // With levels 0 and 2800, a base at 2700 and height 2500 gives the upper storey: it is nearer,
    // and the object reaches above it. At height 80 the top is 2780, below 2800, so the object
    // stays. A base halfway, at 1400, goes up if the object is tall enough.
    if (std::abs(z - f) > std::abs(z - e) || f >= z + height)
        return storey;
    return above;
}

bool CIfcImporter::snapToStoreyElevation(double z, Matrix3d& move) const
{
    // The last elevation is the building's top, no storey a room could stand on.
    if (m_storeyElevations.size() < 2 || !std::isfinite(z))
        return false;
    std::vector<double> sorted;
    // The sorted list leaves out the building's top, so it is one shorter than the full list when
    // it is up to date. Otherwise a local copy is made, because a const method cannot refill the
    // member.
    if (m_sortedStoreyElevations.size() + 1 != m_storeyElevations.size()) {
        // The last entry is dropped before sorting, while it can still be told by its position.
        sorted.assign(m_storeyElevations.begin(), std::prev(m_storeyElevations.end()));
        std::sort(sorted.begin(), sorted.end());
    }
    const std::vector<double>& levels = sorted.empty() ? m_sortedStoreyElevations : sorted;
    // The nearest of the two levels around z, the lower of two equally near ones.
    const auto above = std::lower_bound(levels.begin(), levels.end(), z);
    // Above the highest level there is nothing to find, so that level is the first candidate. With
    // levels 0 and 2800, z = 2650 gives 2800 and a shift of +150, while z = 1400 gives 0 and a
    // shift of -1400.
    double nearest = above != levels.end() ? *above : levels.back();
    if (above != levels.begin() && std::abs(*std::prev(above) - z) <= std::abs(nearest - z))
        nearest = *std::prev(above);
    const Vector3d shift(0, 0, nearest - z);
    // False also means that z already lies on a level. `move` is not written then, so it may be
    // applied only after true.
    if (shift.length() <= 1e-6)
        return false;
    move = Matrix3d::translation(shift);
    return true;
}

std::string CIfcImporter::findPropertyValue(const std::string& property, const std::string& set,
                                            const std::vector<ifcPropertySet>& sets)
{
    // The search stops at the first set of that name; a later set with the same name is not looked
    // at. A missing set, a missing property and an empty value all come back as an empty string.
    const auto found = std::find_if(sets.begin(), sets.end(),
                                    [&set](const ifcPropertySet& s) { return s.name == set; });
    if (found == sets.end())
        return {};
    for (const ifcProperty& p : found->properties)
        if (p.name == property)
            return p.value;
    return {};
}

// --- slab faces and sections -----------------------------------------------------------------

bool CIfcImporter::findSlabFaces(const std::vector<IfcObjFace>& polygons,
                                 std::vector<IfcObjFace>& faces)
{
    // `faces` may already hold faces of other bodies, so success is measured by growth, not by
    // whether the list is empty.
    const std::size_t before = faces.size();
    std::vector<std::optional<Plane>> planes;
    // Planes keep the index of their polygon; a polygon that spans no area has an empty entry
    // instead of being left out.
    planes.reserve(polygons.size());
    for (const IfcObjFace& polygon : polygons)
        planes.push_back(spacesPolygonPlane(polygon.points));
    const char* noPlane =
        "FlächeMitPunkten kann nicht zur Ebene umgewandelt werden. SlabFace nicht gefunden.";
    const auto isHorizontal = [](const std::optional<Plane>& plane) {
        return plane && std::abs(plane->normal().x) <= kSpacesParallel &&
               std::abs(plane->normal().y) <= kSpacesParallel;
    };
    // A body with no horizontal face (a pitched roof slab) gives the lower of its parallel
    // slanted faces; a body with horizontal faces gives those alone, so that its slanted end
    // faces and the triangles of one face do not each become a contour.
    const bool anyHorizontal = std::any_of(planes.begin(), planes.end(), isHorizontal);
    // Remembered for the fallback at the end, for a body whose horizontal face has no parallel
    // partner.
    std::vector<std::size_t> horizontal;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        if (!planes[i]) {
            log("FEHLER", noPlane);
            continue;
        }
        const Vector3d n = planes[i]->normal();
        // A vertical face is no underside, and skipping it also keeps the division by the normal's
        // z below away from zero.
        if (std::abs(n.z) <= kSpacesParallel) // vertical
            continue;
        if (isHorizontal(planes[i]))
            horizontal.push_back(i);
        else if (anyHorizontal)
            continue;
        // Starting at i + 1 compares each pair of faces once.
        for (std::size_t j = i + 1; j < polygons.size(); ++j) {
            if (!planes[j]) {
                log("FEHLER", noPlane);
                continue;
            }
            if (!spacesParallel(*planes[i], *planes[j], kSpacesParallel))
                continue;
            // A ray up from polygon i meets plane j: i is the lower one. Plane j is not
            // vertical, being parallel to plane i.
            const Point3d c = spacesCentre(polygons[i].points);
            const Vector3d m = planes[j]->normal();
            // The height from c straight up to plane j. For c at z = 0 and plane j at z = 200 with
            // its normal up, the distance is -200 and `up` is 200. With the normal down the
            // distance is +200 and m.z is -1, which again gives 200, so the direction of the
            // normal does not matter.
            const double up = -planes[j]->signedDistanceTo(c) / m.z;
            faces.push_back(up > 0.0 ? polygons[i] : polygons[j]);
        }
    }
    // A horizontal face without a parallel partner found no pair above, so the first such face is
    // taken as it is.
    if (faces.size() == before && !horizontal.empty())
        faces.push_back(polygons[horizontal.front()]);
    return faces.size() > before;
}

// Cuts the solid with the default plane and appends one outline. The remaining loops of the cut
// are not passed on.
bool CIfcImporter::sectionOutline(host::db::ObjectId solid, std::vector<IfcObjFace>& polygons) const
{
    modeler::Solid3d shape;
    if (!modeler::readSolid(solid, shape))
        return false;
    std::vector<std::vector<Point3d>> loops;
    if (!shape.section(Plane(), loops) || loops.empty())
        return false;
    // The outline is the loop that encloses the most.
    std::size_t outer = 0;
    // Starts below zero so that even a loop of area 0 is chosen. Of equally large loops the first
    // one stays.
    double largest = -1.0;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        const double area = std::abs(tvxFlaecheMitPunkten(loops[i]).getArea(false));
        if (area > largest) {
            largest = area;
            outer = i;
        }
    }
    polygons.push_back(IfcObjFace{loops[outer]});
    return true;
}

// --- faces of spaces and roofs ---------------------------------------------------------------

bool CIfcImporter::spaceFaces(const std::string& spaceId, std::vector<IfcObjFace>& outer,
                              std::vector<IfcObjFace>& inner)
{
    IfcSpaceArgs space;
    const std::string text = getEntityText(spaceId);
    // A space that does not read completely is still used as long as its placement and its
    // representation were found, as nothing else is indispensable here.
    if (!m_reader.readSpace(text, space) &&
        (space.objectPlacement.empty() || space.representation.empty()))
        return false;
    // "$" leaves the kind unset: an element, as the structure scan takes it.
    if (space.compositionType != ".ELEMENT." && space.compositionType != "$")
        return false;
    Matrix3d local;
    Matrix3d absolute;
    if (!m_reader.readLocalPlacement(space.objectPlacement, local, absolute))
        return false;
    std::string name;
    std::string description;
    std::vector<std::string> representations;
    if (!m_reader.readProductDefinitionShape(space.representation, name, description,
                                             representations))
        return false;
    std::string chosen;
    // The body comes first, the footprint only in its absence. A failed search leaves `chosen`
    // untouched, so both can write to the same string.
    if (!m_reader.findRepresentation(representations, "Body", chosen) &&
        !m_reader.findRepresentation(representations, "FootPrint", chosen))
        return false;
    std::string context;
    std::string identifier;
    std::string type;
    std::vector<std::string> items;
    if (!m_reader.readShapeRepresentation(chosen, context, identifier, type, items))
        return false;
    // The other kinds have faces that can be read directly. Clipped and faceted bodies are built
    // as temporary solids below, and their outline is taken from a section.
    if (type != "Clipping" && type != "Brep")
        return representationFaces(representations, absolute, outer, inner);
    // The identity matrix keeps the solids in the space's own coordinates, so the cut is made
    // there. The placement is applied to the outline afterwards.
    const std::vector<ObjectId> solids = representationSolids(type, items, Matrix3d());
    if (solids.empty())
        return false;
    std::vector<IfcObjFace> section;
    // The first solid alone is cut, and the result is tested after the loop below, so that the
    // temporary solids are erased from the drawing even when the cut failed.
    const bool cut = sectionOutline(solids.front(), section);
    for (const ObjectId id : solids)
        if (host::db::ObjectPtr<host::db::Entity> made(id, host::db::OpenMode::ForWrite); made)
            (void)made->erase();
    if (!cut)
        return false;
    // The solids are made in drawing millimetres: the outline goes back into file units.
    for (IfcObjFace& face : section)
        for (Point3d& p : face.points)
            p = Point3d(p.x * m_lengthScale, p.y * m_lengthScale, p.z * m_lengthScale);
    // Follows the conversion to file units, because the placement was read from the file and its
    // offsets are in those units.
    transformFaces(absolute, section);
    outer.insert(outer.end(), section.begin(), section.end());
    return !outer.empty();
}

// Appends the faces of the body and footprint representations to `outer` and `inner`, in file
// units. It returns true only if `outer` has grown, so after success the caller may take a face
// from a list that was empty before.
bool CIfcImporter::representationFaces(const std::vector<std::string>& representations,
                                       const Matrix3d& placement, std::vector<IfcObjFace>& outer,
                                       std::vector<IfcObjFace>& inner)
{
    const std::size_t before = outer.size();
    // The scale is file units per millimetre: in a file in metres it is 0.001, and the tolerance
    // of 1e-3 mm becomes 1e-6.
    const double coplanar = kSpacesCoplanarMm * m_lengthScale;
    std::string context;
    std::string identifier;
    std::string type;
    std::vector<std::string> items;
    for (const std::string& representation : representations) {
        // The list is shared by the rounds of the loop, so the items of the previous
        // representation must go first.
        items.clear();
        if (!m_reader.readShapeRepresentation(representation, context, identifier, type, items))
            continue;
        if (identifier == "Body") {
            for (const std::string& item : items) {
                std::vector<IfcObjFace> itemOuter;
                std::vector<IfcObjFace> itemInner;
                // An item that does not read is passed over, and the others can still supply a
                // contour.
                if (!itemFaces(type, item, placement, itemOuter, itemInner) || itemOuter.empty())
                    continue;
                // One face is the contour itself. Several are the sides of a body, of which
                // findSlabFaces picks the fitting ones. If it finds none, the whole call fails,
                // though faces of earlier items remain in `outer`.
                if (itemOuter.size() == 1)
                    outer.push_back(itemOuter.front());
                else if (!findSlabFaces(itemOuter, outer))
                    return false;
                const std::vector<Point3d> first =
                    spacesOpen(itemOuter.front().points, kSpacesClosingPoint);
                const std::optional<Plane> outerPlane = spacesPolygonPlane(first);
                // Without a plane the holes cannot be compared, so they are dropped; the outer
                // face added above remains.
                if (!outerPlane)
                    continue;
                for (const IfcObjFace& hole : itemInner) {
                    const std::vector<Point3d> points =
                        spacesOpen(hole.points, kSpacesClosingPoint);
                    const std::optional<Plane> holePlane = spacesPolygonPlane(points);
                    if (!holePlane) {
                        log("FEHLER", "Innere Raumkontur kann nicht gefunden werden.");
                        continue;
                    }
                    // Holes are compared with the item's first outer face and kept if they lie in
                    // its plane. The same opening on the opposite side of a body is thus not added
                    // a second time.
                    if (spacesCoplanar(*outerPlane, *holePlane, coplanar))
                        inner.push_back(hole);
                }
            }
        } else if (identifier == "FootPrint" && !items.empty()) {
            std::unique_ptr<host::geom::CompositeCurve3d> outerCurve;
            std::unique_ptr<host::geom::CompositeCurve3d> innerCurve;
            // Only the first item of a footprint is read. Either curve may be missing from the
            // set, hence the separate null tests.
            if (readCurveSet(type, items.front(), placement, outerCurve, innerCurve)) {
                if (outerCurve)
                    curveToPolygon(*outerCurve, outer);
                if (innerCurve)
                    curveToPolygon(*innerCurve, inner);
            }
        }
    }
    return outer.size() > before;
}

bool CIfcImporter::roomPropertySets(const std::string& spaceId, std::vector<ifcPropertySet>& sets)
{
    IfcSpaceArgs space;
    (void)m_reader.readSpace(getEntityText(spaceId), space);
    // An unset "$" and an empty string are treated alike. The result of readSpace is ignored
    // above, so fields that were not read simply count as not given.
    const auto given = [](const std::string& value) { return !value.empty() && value != "$"; };
    // The room number comes from the name, or from the description if the name is unset: name "$"
    // with description "101" gives 101. The room name comes from the long name alone.
    const std::string number = given(space.name)          ? space.name
                               : given(space.description) ? space.description
                                                          : std::string("$");
    const std::string name = given(space.longName) ? space.longName : std::string("$");
    // The set is made only if it will hold at least one property.
    if (number != "$" || name != "$") {
        ifcPropertySet standard;
        standard.name = app::translate("Standard").str();
        if (number != "$") {
            ifcProperty p;
            p.name = app::translate("Raumnummer").str();
            p.value = number;
            standard.addProperty(p);
        }
        if (name != "$") {
            ifcProperty p;
            p.name = app::translate("Raumname").str();
            p.value = name;
            standard.addProperty(p);
        }
        // Added ahead of the file's own sets. findPropertyValue stops at the first set of a name,
        // so this one takes precedence over a file set with the same name.
        sets.push_back(std::move(standard));
    }
    // propertyDefinitions() is called twice and its iterators are compared, so it has to return a
    // reference to the same map both times.
    if (const auto definitions = propertyDefinitions().find(spaceId);
        definitions != propertyDefinitions().end())
        for (const std::string& definition : definitions->second)
            if (std::optional<ifcPropertySet> set = readPropertySet(definition))
                sets.push_back(std::move(*set));
    // Returns true even when no set was found; the caller has to look at `sets` itself.
    return true;
}

bool CIfcImporter::roofFaces(const std::string& elementId, const std::string& storeyName,
                             std::vector<IfcObjFace>& outer, std::vector<IfcObjFace>& inner)
{
    const std::string text = getEntityText(elementId);
    std::string placementRef;
    Matrix3d placement;
    // Argument 6 of a building element is its placement, argument 7 its shape. Both the roof and
    // its openings below are read by these positions.
    if (!m_reader.getArgument(placementRef, text, 6) ||
        !readLocalPlacementChain(placementRef, placement))
        return false;
    if (const auto parts = m_elementParts.find(elementId);
        parts != m_elementParts.end() && !parts->second.empty()) {
        // A roof made of slabs: the slabs are converted as the storey's own contents.
        const std::vector<std::string> list = parts->second;
        // Returns with `outer` and `inner` untouched, so true does not promise a face here. The
        // part list was copied first, so it stays intact even if the map changes during the
        // conversion.
        return convertElements(list, storeyName, 0);
    }
    std::string representationRef;
    std::vector<std::string> representations;
    if (!m_reader.getArgument(representationRef, text, 7) ||
        m_reader.getArgumentList(representations, representationRef, 3) <= 0)
        return false;
    if (!representationFaces(representations, placement, outer, inner))
        return false;
    // The openings of the roof (roof windows, hatches) are holes of its contour.
    if (const auto openings = m_elementOpenings.find(elementId);
        openings != m_elementOpenings.end())
        for (const std::string& entry : openings->second) {
            // An entry may be an element that fills an opening, such as a window; the map then
            // leads to the opening. An entry it does not know is taken as the opening itself.
            const auto filled = m_fillingOpening.find(entry);
            const std::string opening = filled != m_fillingOpening.end() ? filled->second : entry;
            std::string openingPlacementRef;
            std::string openingRepresentationRef;
            const std::string openingText = getEntityText(opening);
            Matrix3d openingPlacement;
            std::vector<std::string> openingRepresentations;
            std::vector<IfcObjFace> faces;
            std::vector<IfcObjFace> unused;
            // The opening has a placement of its own, so its faces are read separately from the
            // roof's. Its first face becomes the hole, and an opening that fails at any of these
            // steps is skipped without failing the roof.
            if (m_reader.getArgument(openingPlacementRef, openingText, 6) &&
                m_reader.getArgument(openingRepresentationRef, openingText, 7) &&
                readLocalPlacementChain(openingPlacementRef, openingPlacement) &&
                m_reader.getArgumentList(openingRepresentations, openingRepresentationRef, 3) > 0 &&
                representationFaces(openingRepresentations, openingPlacement, faces, unused))
                inner.push_back(faces.front());
        }
    return true;
}

// --- contours --------------------------------------------------------------------------------

ObjectId CIfcImporter::createContour(int type, const IfcObjFace& outline,
                                     const std::vector<IfcObjFace>& holes)
{
    if (!m_database)
        return {};
    std::vector<Point3d> points = spacesOpen(outline.points, kSpacesClosingPoint);
    // From here on the points are in drawing millimetres, the unit in which the contour is created
    // and the holes are compared.
    ifc::lengthScale(*this, points);
    const building::CContourInput& input = building::CContourInput::instance();
    // The run holds the model space open; a caller without a run has it opened here.
    host::db::ObjectPtr<host::db::BlockTableRecord> space;
    host::db::BlockTableRecord* owner = m_modelSpace;
    if (owner == nullptr) {
        (void)space.open(m_database->modelSpaceId());
        owner = space.get();
    }
    if (owner == nullptr)
        return {};
    const ObjectId contour = input.createContourArea(type, points, owner);
    // If the model space was opened here, `owner` points into it and must not be used after this
    // line.
    space.close();
    if (contour.isNull())
        return {};
    const tvxFlaecheMitPunkten area(points);
    // Outline and holes go through the same calculation, so their planes can be compared. A roof's
    // plane is laid through the first corner, the centre and the last corner; for (0,0), (4,0),
    // (4,2), (0,2) these are (0,0), (2,1) and (0,2). The loop must not be empty.
    const auto planeOf = [type](const std::vector<Point3d>& loop) -> std::optional<Plane> {
        if (type == tvxDbContourArea::kRoof) {
            const Point3d centre = spacesCentre(loop);
            return Plane::fromPoints(loop.front(), centre, loop.back(),
                                     host::geom::Tol(1e-9, 1e-9));
        }
        return spacesPolygonPlane(loop);
    };
    const std::optional<Plane> outlinePlane = planeOf(points);
    for (const IfcObjFace& hole : holes) {
        std::vector<Point3d> holePoints = hole.points;
        ifc::lengthScale(*this, holePoints);
        holePoints = spacesOpen(std::move(holePoints), kSpacesClosingPoint);
        // A hole with fewer than three corners is skipped, as are all holes when the outline has
        // no plane. The contour itself is kept either way.
        if (holePoints.size() < 3 || !outlinePlane)
            continue;
        // Computed from the scaled points, which is why the tolerance below can be used in
        // millimetres without conversion.
        const std::optional<Plane> holePlane = planeOf(holePoints);
        // A hole elsewhere (a ceiling opening modelled higher up) is no hole of this contour.
        if (!holePlane || !spacesCoplanar(*outlinePlane, *holePlane, kSpacesCoplanarMm))
            continue;
        (void)input.addHole(contour, holePoints);
    }
    (void)area;
    return contour;
}

ObjectId CIfcImporter::createRoomContour(const IfcObjFace& outline,
                                         const std::vector<IfcObjFace>& holes)
{
    return createContour(tvxDbContourArea::kRoom, outline, holes);
}

ObjectId CIfcImporter::createRoofContour(const IfcObjFace& outline,
                                         const std::vector<IfcObjFace>& holes)
{
    return createContour(tvxDbContourArea::kRoof, outline, holes);
}

// --- property sets ---------------------------------------------------------------------------

std::optional<ifcPropertySet> CIfcImporter::readPropertySet(std::string_view entity) const
{
    const std::string text = m_reader.getEntityText(entity);
    if (!spacesHasPropertySet(text))
        return std::nullopt;
    std::string name;
    std::vector<std::string> properties;
    // Argument 3 is the name of the set and argument 5 its properties. An empty list passes here
    // and is sorted out at the end by hasProperties.
    if (!m_reader.getArgument(name, text, 3) || m_reader.getArgumentList(properties, text, 5) < 0)
        return std::nullopt;
    ifcPropertySet set;
    set.name = name;
    std::string propertyName;
    std::string value;
    for (const std::string& ref : properties) {
        const std::string property = m_reader.getEntityText(ref);
        // Only properties with a single value have the argument layout read below; lists,
        // enumerations and other kinds are passed over.
        if (property.find("SINGLEVALUE(") == std::string::npos)
            continue;
        // Both strings are reused from round to round. Without clearing them, a property whose
        // value does not read would take over the value of the one before it.
        propertyName.clear();
        value.clear();
        if (!m_reader.getArgument(propertyName, property, 1))
            continue;
        (void)m_reader.getArgument(value, property, 3);
        set.addProperty(ifcProperty(propertyName, value));
    }
    // A set left without properties counts as not read, so callers do not have to deal with empty
    // ones.
    if (!set.hasProperties())
        return std::nullopt;
    return set;
}

// Creates a definition for each property set of the rooms and collects their values as examples
// for the dialog. Without a database or its dictionary nothing is declared.
void CIfcImporter::declarePropertySets(CDlgRoomDataMapping& dialog)
{
    AecDictPropertySetDef dictionary;
    if (!m_database || !archlink::InitAecDict(dictionary, m_database.get()))
        return;
    for (const auto& [contour, sets] : m_roomPropertySets)
        for (const ifcPropertySet& set : sets) {
            // Built anew for each set of each room, so a set used by several rooms is defined and
            // saved once per room.
            AecDbPropertySetDef definition;
            definition.setName(CString(set.name));
            for (const ifcProperty& property : set.properties) {
                AecPropertyDef def;
                def.setName(CString(property.name));
                (void)definition.addPropertyDef(def);
                // The key joins set and property, as in Standard|Raumnummer, so properties with
                // the same name in different sets keep separate examples.
                const CString key = CString(set.name) + "|" + CString(property.name);
                const CString entry = "<" + CString(property.value) + "|" +
                                      CString(property.value) + "|" + CString(property.value) + ">";
                CString examples;
                (void)dialog.getExampleValues(key, examples);
                // Each different value is added once, however many rooms share it. The angle
                // brackets make the search exact: <10|10|10> is not found within <101|101|101>.
                if (examples.Find(entry) < 0) {
                    examples += entry;
                    dialog.setExampleValues(key, examples);
                }
            }
            (void)definition.save(m_database.get());
        }
}

} // namespace housedesk::ifc
