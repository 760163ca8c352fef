// Area profiles as regions with measuring lines, extruded area solids as placed profiles, and the
// extruded item a product's body is built from.
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "housedesk/ifc/IfcGeometryOps.h"
#include "platform/host/geom/Curve3d.h"
#include "platform/modeler/Modeler.h"

#include <string_view>

namespace housedesk::ifc {

namespace {

using host::geom::CompositeCurve3d;

// Mapped representations nested deeper than this are taken for a loop in the file.
constexpr int kProfilesMaxMapping = 64;

bool profilesContains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The corners of a profile curve: a chain gives each of its pieces' points, the point where one
// piece ends and the next begins once, so that the corners of a chain of lines are all kept.
std::vector<Point3d> profilesPoints(const Curve3d& curve)
{
    std::vector<Point3d> points;
    if (curve.kind() != Curve3d::Kind::kComposite) {
        curveSamplePoints(curve, points);
        return points;
    }
    const auto& parts = static_cast<const CompositeCurve3d&>(curve).curves();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::vector<Point3d> piece;
        appendCurvePoints(*parts[i], piece);
        if (i + 1 < parts.size() && !piece.empty())
            piece.pop_back();
        points.insert(points.end(), piece.begin(), piece.end());
    }
    return points;
}

std::unique_ptr<modeler::Region> profilesRegionOf(const Curve3d& curve)
{
    std::unique_ptr<modeler::Region> region;
    regionFromPoints(profilesPoints(curve), region);
    return region;
}

// The outline's long axis at mid-width and the width across it.
void profilesMeasuringLines(const modeler::Region& region, std::unique_ptr<Polyline3d>& line1,
                            std::unique_ptr<Polyline3d>& line2)
{
    LineSeg3d axis;
    LineSeg3d width;
    axisOfRegion(region, axis, width);
    line1 = std::make_unique<Polyline3d>(std::vector<Point3d>{axis.startPoint(), axis.endPoint()});
    line2 =
        std::make_unique<Polyline3d>(std::vector<Point3d>{width.startPoint(), width.endPoint()});
}

// The region of an outline with its measuring lines.
bool profilesOutline(const Curve3d& outline, std::unique_ptr<modeler::Region>& region,
                     std::unique_ptr<Polyline3d>& line1, std::unique_ptr<Polyline3d>& line2)
{
    std::unique_ptr<modeler::Region> made = profilesRegionOf(outline);
    if (!made)
        return false;
    profilesMeasuringLines(*made, line1, line2);
    region = std::move(made);
    return true;
}

} // namespace

bool CIfcImporter::extrudedProfile(const std::vector<std::string>& items,
                                   std::unique_ptr<modeler::Region>& region,
                                   std::unique_ptr<Polyline3d>& line1,
                                   std::unique_ptr<Polyline3d>& line2,
                                   std::vector<std::unique_ptr<modeler::Region>>& voids,
                                   Matrix3d& position, Vector3d& direction, double& depth)
{
    if (items.size() != 1)
        return false;
    std::string sweptArea;
    std::string positionRef;
    std::string directionRef;
    double readDepth = -1.0;
    if (!m_reader.readExtrudedAreaSolid(items.front(), sweptArea, positionRef, directionRef,
                                        readDepth))
        return false;
    // IFC4 leaves the position of an extrusion at its origin unset.
    Matrix3d readPosition;
    if (positionRef != "$" && !m_reader.readAxis2Placement3d(positionRef, readPosition))
        return false;
    Vector3d readDirection = Vector3d::kZAxis;
    if (!m_reader.readDirection(directionRef, readDirection) || readDirection.isZeroLength())
        return false;
    std::unique_ptr<modeler::Region> madeRegion;
    std::unique_ptr<Polyline3d> made1;
    std::unique_ptr<Polyline3d> made2;
    std::vector<std::unique_ptr<modeler::Region>> madeVoids;
    if (!profileRegion(sweptArea, madeRegion, madeVoids, made1, made2))
        return false;
    madeRegion->transformBy(readPosition);
    made1->transformBy(readPosition);
    made2->transformBy(readPosition);
    // The holes lie in the profile's plane as the outline does: they move with it.
    for (auto& hole : madeVoids)
        hole->transformBy(readPosition);
    readDirection.transformBy(readPosition);
    region = std::move(madeRegion);
    line1 = std::move(made1);
    line2 = std::move(made2);
    for (auto& hole : madeVoids)
        voids.push_back(std::move(hole));
    position = readPosition;
    direction = readDirection;
    depth = readDepth;
    return true;
}

bool CIfcImporter::profileRegion(std::string_view profile, std::unique_ptr<modeler::Region>& region,
                                 std::vector<std::unique_ptr<modeler::Region>>& voids,
                                 std::unique_ptr<Polyline3d>& line1,
                                 std::unique_ptr<Polyline3d>& line2)
{
    const std::string text = m_reader.getEntityText(profile);
    if (profilesContains(text, "IFCRECTANGLEPROFILEDEF(")) {
        Matrix3d matrix;
        double xDim = 0.0;
        double yDim = 0.0;
        return m_reader.readRectangleProfile(text, matrix, xDim, yDim) &&
               rectangleRegion(matrix, xDim, yDim, region, line1, line2);
    }
    if (profilesContains(text, "IFCARBITRARYCLOSEDPROFILEDEF(")) {
        std::unique_ptr<Curve3d> outer;
        if (!m_reader.readArbitraryProfile(text, outer))
            return false;
        if (!profilesOutline(*outer, region, line1, line2))
            return false;
        return true;
    }
    if (profilesContains(text, "ARBITRARYPROFILEDEFWITHVOIDS(")) {
        std::unique_ptr<Curve3d> outer;
        std::vector<std::unique_ptr<Curve3d>> inner;
        if (!m_reader.readProfileWithVoids(text, outer, inner))
            return false;
        if (!profilesOutline(*outer, region, line1, line2))
            return false;
        // A hole that gives no region is left out; the profile stands without it.
        for (const auto& curve : inner)
            if (std::unique_ptr<modeler::Region> hole = profilesRegionOf(*curve))
                voids.push_back(std::move(hole));
        return true;
    }
    if (profilesContains(text, "IFCCIRCLEPROFILEDEF"))
        return false;
    log("FEHLER", "Profilart wird noch nicht unterstützt...ggf. mit Löchern? Siehe " +
                      (text.empty() ? std::string(profile) : getRefOfText(text)));
    return false;
}

bool CIfcImporter::findExtrudedItem(const std::vector<std::string>& representations,
                                    Matrix3d& matrix, std::string& item)
{
    return findExtrudedItemAt(representations, matrix, item, 0);
}

bool CIfcImporter::findExtrudedItemAt(const std::vector<std::string>& representations,
                                      Matrix3d& matrix, std::string& item, int depth)
{
    if (depth > kProfilesMaxMapping)
        return false;
    for (const std::string& representation : representations) {
        std::string identifier;
        std::string type;
        if (!m_reader.getArgument(identifier, representation, 2) || identifier != "Body" ||
            !m_reader.getArgument(type, representation, 3))
            continue;
        std::vector<std::string> items;
        m_reader.getArgumentList(items, representation, 4);
        if (type == "SweptSolid") {
            if (items.empty())
                continue;
            item = items.front();
            return true;
        }
        if (type == "MappedRepresentation") {
            Matrix3d mapping;
            std::string mapped;
            if (!readMappedItems(items, mapping, mapped))
                return false;
            matrix = matrix * mapping;
            return findExtrudedItemAt({mapped}, matrix, item, depth + 1);
        }
        if (type == "Clipping") {
            std::vector<std::string> operands;
            if (items.empty() ||
                !findClippedExtrusion(m_reader.getEntityText(items.front()), operands))
                return false;
            if (!profilesContains(m_reader.getEntityText(operands.front()),
                                  "IFCEXTRUDEDAREASOLID("))
                continue;
            item = operands.front();
            const Point3d at = matrixOrigin(matrix);
            addReport(app::translate("Beschneiden des Objekts konnte nicht durchgeführt werden. "
                                     "Ggf. manuell anpassen.")
                          .str(),
                      1, at.x / m_lengthScale, at.y / m_lengthScale, at.z / m_lengthScale);
            log("FEHLER", "Solid ist geclippt, soll aber als AcDb3dSolid erstellt werden. Noch "
                          "nicht implementiert. Solid wird ohne Clipping erstellt.");
            return true;
        }
    }
    return false;
}

} // namespace housedesk::ifc
