// Fuzz target: an IFC file cut into entities and every face, extrusion, curve-set, composite-curve,
// profile-curve and face-surface reader of the import run on every entity, and on small files
// the body builders too: profiles, extruded items, Boolean results and clippings, element bodies
// and material layers, built into a drawing of their own, and walls made whole with their parts,
// openings, windows and doors.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "platform/host/db/Database.h"
#include "platform/host/geom/Curve3d.h"
#include "platform/modeler/Modeler.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

// The body builders go through the modeller on every entity: only for files of few entities, to
// keep runs short.
constexpr std::size_t kIfcFacesBodyEntities = 200;

// The reading an item's faces get when asked for under a representation type: the order and
// the tests of the importer's own choice.
std::string_view ifcFacesReadingOf(std::string_view type, std::string_view text)
{
    const auto has = [&](std::string_view part) { return text.find(part) != text.npos; };
    if (type == "Brep" || has("IFCFACETEDBREP("))
        return "Brep";
    if (type == "SweptSolid" || has("IFCEXTRUDEDAREASOLID("))
        return "SweptSolid";
    if (type == "Clipping" || has("IFCBOOLEANCLIPPINGRESULT("))
        return "Clipping";
    return type;
}

void ifcFacesBodies(housedesk::ifc::CIfcImporter& importer, const std::string& ref)
{
    using host::geom::Matrix3d;
    using host::geom::Polyline3d;
    std::unique_ptr<modeler::Region> region;
    std::vector<std::unique_ptr<modeler::Region>> voids;
    std::unique_ptr<Polyline3d> line1;
    std::unique_ptr<Polyline3d> line2;
    (void)importer.profileRegion(ref, region, voids, line1, line2);
    Matrix3d position;
    host::geom::Vector3d direction;
    double depth = 0;
    (void)importer.extrudedProfile({ref}, region, line1, line2, voids, position, direction, depth);
    Matrix3d matrix;
    std::string item;
    (void)importer.findExtrudedItem({ref}, matrix, item);
    housedesk::ifc::ObjectId solid;
    int mark = 0;
    (void)importer.makeItemSolid(ref, Matrix3d(), solid, mark);
    (void)importer.elementBody(ref, matrix, true);
    (void)importer.representationSolids("MappedRepresentation", {ref}, Matrix3d());
    std::string style;
    std::vector<std::string> names;
    std::vector<double> thicknesses;
    std::vector<double> offsets;
    importer.materialLayers(ref, style, names, thicknesses, offsets);
    housedesk::ifc::IfcWall wall("", ref, "", "", "", ref, 0);
    wall.makeBody = true;
    (void)importer.wallFromSweptSolid(wall);
    housedesk::ifc::IfcOpening opening("", ref, "", "", "", ref);
    (void)importer.openingFromSweptSolid(opening);
    housedesk::ifc::IfcCurtainWall curtain("", ref, "", "", "", ref);
    bool noBody = false;
    (void)importer.curtainWallBody(curtain, noBody);
    // A wall made whole: prepared with its parts, its openings collected, created and filled.
    const std::string text = importer.getEntityText(ref);
    const std::string_view type = housedesk::ifc::getTypeOfText(text);
    if (type != "IFCWALL" && type != "IFCWALLSTANDARDCASE")
        return;
    std::string globalId, name, placement, representation;
    (void)importer.reader().readProductArgs(text, globalId, name, placement, representation);
    housedesk::ifc::IfcWall made(text, ref, globalId, name, placement, representation, 0);
    if (!importer.prepareWall(made))
        return;
    if (const auto found = importer.elementOpenings().find(ref);
        found != importer.elementOpenings().end())
        made.openingRelations = found->second;
    importer.collectWallOpenings(made);
    const housedesk::ifc::ObjectId host = importer.createHostWall(&made);
    importer.insertCollectedFillings(host, made);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using host::geom::CompositeCurve3d;
    using host::geom::Matrix3d;
    housedesk::ifc::CIfcImporter importer;
    std::string message;
    (void)importer.loadText(std::string_view(reinterpret_cast<const char*>(data), size), message);
    const bool bodies = importer.entities().size() <= kIfcFacesBodyEntities;
    if (bodies) {
        importer.scanStructure();
        importer.setLengthScale();
        importer.attachDatabase(std::make_unique<host::db::Database>());
    }
    for (const auto& entity : importer.entities()) {
        const std::string text(entity);
        const std::string ref = housedesk::ifc::getRefOfText(text);
        std::vector<housedesk::ifc::IfcObjFace> faces;
        std::vector<housedesk::ifc::IfcObjFace> inner;
        Matrix3d matrix;
        (void)importer.collectBodyFaces({ref}, matrix, faces);
        // A representation type names the reading it asks for, and an item's own type takes
        // that reading under any other: a brep asked for as a swept solid is read as a brep.
        // A type whose reading an earlier one has done is not asked again, so that the faces
        // below are the entity's faces, each once, as an import hands them on.
        const std::string itemText = importer.reader().getEntityText(ref);
        std::string_view readAs[4] = {};
        std::size_t read = 0;
        for (const char* type : {"Brep", "SweptSolid", "Clipping", "Other"}) {
            const std::string_view as = ifcFacesReadingOf(type, itemText);
            if (std::find(readAs, readAs + read, as) != readAs + read)
                continue;
            readAs[read++] = as;
            (void)importer.itemFaces(type, ref, Matrix3d(), faces, inner);
        }
        std::vector<std::string> operands;
        (void)importer.findClippedExtrusion(text, operands);
        std::unique_ptr<CompositeCurve3d> outerCurve;
        std::unique_ptr<CompositeCurve3d> innerCurve;
        for (const char* type : {"GeometricCurveSet", "Curve2D"})
            (void)importer.readCurveSet(type, ref, Matrix3d(), outerCurve, innerCurve);
        if (importer.readCompositeCurve({ref}, outerCurve))
            importer.curveToPolygon(*outerCurve, faces);
        // Surfaces go through the modeller: only small bodies, to keep runs short.
        if (faces.size() < 64) {
            std::vector<std::unique_ptr<modeler::Surface>> surfaces;
            std::vector<std::vector<host::geom::Point3d>> bounds;
            (void)importer.readFaceSurfaces(ref, surfaces, bounds);
            (void)importer.solidOrMeshFromFaces(faces, true);
        }
        if (bodies)
            ifcFacesBodies(importer, ref);
    }
    return 0;
}
