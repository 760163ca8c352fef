// Where the groups of each entity type go among its subclass parts, for entities kept as read
// from files that have no subclass markers.
#include "platform/host/dxf/internal/SubclassMarkers.h"

#include "platform/host/dxf/GroupReader.h"

#include <algorithm>
#include <set>
#include <string>

namespace host::dxf::detail {
namespace {

struct Part {
    const char* marker;
    std::vector<int> codes; // the first code of each value (10 for the point 10/20/30)
};

// The code a group is claimed by: the X code of a point's Y and Z, the normal's X code.
int claimCode(int code)
{
    if (code >= 20 && code <= 28)
        return code - 10;
    if (code >= 30 && code <= 37)
        return code - 20;
    if (code == 220 || code == 230)
        return 210;
    return code;
}

std::int64_t intOf(const db::RawGroups& groups, int code)
{
    for (const db::GroupRef g : groups)
        if (std::int64_t value = 0; g.code == code)
            return GroupReader::parseInt(g.text, value) ? value : 0;
    return 0;
}

// The parts of a dimension by its type (the low three bits of group 70). The insertion point of
// clones (12) belongs to the linear kinds' own part and to the common part of the others.
std::vector<Part> dimensionParts(std::int64_t flags)
{
    std::vector<int> common = {280, 2, 10, 11, 70, 71, 72, 41, 42, 73, 74, 75, 1, 53, 51, 210, 3};
    const std::int64_t kind = flags & 7;
    if (kind != 0 && kind != 1)
        common.push_back(12);
    std::vector<Part> parts = {{"AcDbDimension", common}};
    switch (kind) {
    case 0:
        parts.push_back({"AcDbAlignedDimension", {12, 13, 14, 50, 52}});
        parts.push_back({"AcDbRotatedDimension", {}});
        break;
    case 1:
        parts.push_back({"AcDbAlignedDimension", {12, 13, 14, 50, 52}});
        break;
    case 2:
        parts.push_back({"AcDb2LineAngularDimension", {13, 14, 15, 16}});
        break;
    case 3:
        parts.push_back({"AcDbDiametricDimension", {15, 40}});
        break;
    case 4:
        parts.push_back({"AcDbRadialDimension", {15, 40}});
        break;
    case 5:
        parts.push_back({"AcDb3PointAngularDimension", {13, 14, 15}});
        break;
    case 6:
        parts.push_back({"AcDbOrdinateDimension", {13, 14}});
        break;
    default:
        break;
    }
    return parts;
}

std::vector<Part> vertexParts(KeptPolyline polyline, std::int64_t flags)
{
    if (polyline == KeptPolyline::None)
        polyline = (flags & 64) && !(flags & 128) ? KeptPolyline::Mesh
                   : (flags & 128)                ? KeptPolyline::PolyFace
                   : (flags & 32)                 ? KeptPolyline::Poly3d
                                                  : KeptPolyline::Poly2d;
    switch (polyline) {
    case KeptPolyline::Mesh:
        return {{"AcDbVertex", {}}, {"AcDbPolygonMeshVertex", {}}};
    case KeptPolyline::PolyFace:
        // 128 alone marks a face record, which has no vertex part.
        if ((flags & 192) == 128)
            return {{"AcDbFaceRecord", {}}};
        return {{"AcDbVertex", {}}, {"AcDbPolyFaceMeshVertex", {}}};
    case KeptPolyline::Poly3d:
        return {{"AcDbVertex", {}}, {"AcDb3dPolylineVertex", {}}};
    default:
        return {{"AcDbVertex", {}}, {"AcDb2dVertex", {}}};
    }
}

std::vector<Part> partsOf(std::string_view type, const db::RawGroups& groups, KeptPolyline polyline)
{
    if (type == "DIMENSION")
        return dimensionParts(intOf(groups, 70));
    if (type == "VERTEX")
        return vertexParts(polyline, intOf(groups, 70));
    if (type == "POLYLINE") {
        switch (keptPolylineKind(groups)) {
        case KeptPolyline::Mesh:
            return {{"AcDbPolygonMesh", {}}};
        case KeptPolyline::PolyFace:
            return {{"AcDbPolyFaceMesh", {}}};
        case KeptPolyline::Poly3d:
            return {{"AcDb3dPolyline", {}}};
        default:
            return {{"AcDb2dPolyline", {}}};
        }
    }
    if (type == "3DSOLID")
        return {{"AcDbModelerGeometry", {1, 3, 70}}, {"AcDb3dSolid", {}}};
    // Types whose own groups all sit in one part.
    static const std::pair<std::string_view, const char*> kSingle[] = {
        {"SHAPE", "AcDbShape"},
        {"VIEWPORT", "AcDbViewport"},
        {"SPLINE", "AcDbSpline"},
        {"XLINE", "AcDbXline"},
        {"RAY", "AcDbRay"},
        {"HATCH", "AcDbHatch"},
        {"LEADER", "AcDbLeader"},
        {"TOLERANCE", "AcDbFcf"},
        {"MLINE", "AcDbMline"},
        {"IMAGE", "AcDbRasterImage"},
        {"WIPEOUT", "AcDbWipeout"},
        {"REGION", "AcDbModelerGeometry"},
        {"BODY", "AcDbModelerGeometry"},
        {"OLE2FRAME", "AcDbOle2Frame"},
        {"LINE", "AcDbLine"},
        {"POINT", "AcDbPoint"},
        {"CIRCLE", "AcDbCircle"},
        {"SOLID", "AcDbTrace"},
        {"TRACE", "AcDbTrace"},
        {"3DFACE", "AcDbFace"},
        {"ELLIPSE", "AcDbEllipse"},
        {"LWPOLYLINE", "AcDbPolyline"},
        {"MTEXT", "AcDbMText"},
    };
    for (const auto& [name, marker] : kSingle)
        if (type == name)
            return {{marker, {}}};
    return {};
}

} // namespace

KeptPolyline keptPolylineKind(const db::RawGroups& groups)
{
    const std::int64_t flags = intOf(groups, 70);
    if (flags & 64)
        return KeptPolyline::PolyFace;
    if (flags & 16)
        return KeptPolyline::Mesh;
    if (flags & 8)
        return KeptPolyline::Poly3d;
    return KeptPolyline::Poly2d;
}

bool takesCommonCodesAfterItsMarker(std::string_view type)
{
    static const std::set<std::string_view> kModeled = {
        "LINE",       "CIRCLE",   "ARC",    "ELLIPSE", "POINT",  "TEXT",   "ATTRIB",
        "ATTDEF",     "MTEXT",    "INSERT", "SOLID",   "TRACE",  "3DFACE", "HATCH",
        "LWPOLYLINE", "POLYLINE", "VERTEX", "SEQEND",  "ENDBLK", "BLOCK"};
    return kModeled.count(type) > 0;
}

std::optional<db::RawGroups> withSubclassMarkers(std::string_view type, const db::RawGroups& groups,
                                                 KeptPolyline polyline)
{
    // Groups read after the common marker (see the reader's proxies) come from a file with
    // markers: they are written as they were read.
    if (std::any_of(groups.begin(), groups.end(),
                    [](db::GroupRef g) { return g.code == 100 || g.common; }))
        return std::nullopt;
    const std::vector<Part> parts = partsOf(type, groups, polyline);
    if (parts.empty())
        return std::nullopt;
    // Each group goes to the first part that claims its code, the others to the last part.
    std::vector<size_t> partOf(groups.size(), parts.size() - 1);
    for (size_t i = 0; i < groups.size(); ++i) {
        const int code = claimCode(groups[i].code);
        for (size_t p = 0; p < parts.size(); ++p)
            if (std::find(parts[p].codes.begin(), parts[p].codes.end(), code) !=
                parts[p].codes.end()) {
                partOf[i] = p;
                break;
            }
    }
    db::RawGroups out;
    for (size_t p = 0; p < parts.size(); ++p) {
        out.push_back({100, parts[p].marker});
        for (size_t i = 0; i < groups.size(); ++i)
            if (partOf[i] == p)
                out.push_back(groups[i]);
    }
    return out;
}

} // namespace host::dxf::detail
