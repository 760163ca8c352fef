// Fuzz target: an IFC file cut into entities and every face, extrusion, curve-set, composite-curve,
// profile-curve and face-surface reader of the import run on every entity.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "platform/host/geom/Curve3d.h"
#include "platform/modeler/Modeler.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using host::geom::CompositeCurve3d;
    using host::geom::Matrix3d;
    housedesk::ifc::CIfcImporter importer;
    std::string message;
    (void)importer.loadText(std::string_view(reinterpret_cast<const char*>(data), size), message);
    for (const auto& entity : importer.entities()) {
        const std::string text(entity);
        const std::string ref = housedesk::ifc::getRefOfText(text);
        std::vector<housedesk::ifc::IfcObjFace> faces;
        std::vector<housedesk::ifc::IfcObjFace> inner;
        Matrix3d matrix;
        (void)importer.collectBodyFaces({ref}, matrix, faces);
        for (const char* type : {"Brep", "SweptSolid", "Clipping", "Other"})
            (void)importer.itemFaces(type, ref, Matrix3d(), faces, inner);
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
        }
    }
    return 0;
}
