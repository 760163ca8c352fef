// Bodies of imported elements built into the importer's drawing: extrusions, faces stitched into
// solids or kept as meshes, breps that do not close, and the measures of walls and openings taken
// from their swept solids.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "housedesk/ifc/IfcGeometryOps.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/geom/Curve3d.h"
#include "platform/modeler/DbSolid.h"
#include "platform/modeler/Modeler.h"
#include "tests/housedesk/IfcTestTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace housedesk::ifc {
namespace {

using host::db::ObjectPtr;

// The undirected edges of a mesh's faces (hidden ones included) with how often each is used: in a
// closed mesh every edge is used by two faces.
std::map<std::pair<int, int>, int> ifcBodiesMeshEdges(const host::db::PolyFaceMesh& mesh)
{
    std::map<std::pair<int, int>, int> edges;
    for (const auto& face : mesh.faces()) {
        std::vector<int> corners;
        for (const std::int16_t index : face)
            if (index != 0)
                corners.push_back(std::abs(index));
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const int a = corners[i];
            const int b = corners[(i + 1) % corners.size()];
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    return edges;
}

double ifcBodiesVolume(ObjectId id)
{
    modeler::Solid3d solid;
    return modeler::readSolid(id, solid) ? solid.volume() : 0.0;
}

int ifcBodiesColour(ObjectId id)
{
    ObjectPtr<host::db::Entity> entity(id);
    return entity ? entity->colorIndex() : -1;
}

// A prism over a hexagon (a concave one when `notch` pulls a corner in) from z 0 to 1000: two
// six-corner faces and six sides, in file units.
std::vector<IfcObjFace> ifcBodiesHexagonPrism(double notch)
{
    const std::vector<Point3d> ring = {Point3d(0, 0, 0),       Point3d(2000, 0, 0),
                                       Point3d(3000, 1000, 0), Point3d(2000, 2000, 0),
                                       Point3d(0, 2000, 0),    Point3d(notch, 1000, 0)};
    std::vector<IfcObjFace> faces;
    IfcObjFace bottom;
    IfcObjFace top;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        bottom.points.push_back(ring[ring.size() - 1 - i]);
        top.points.push_back(ring[i] + Vector3d(0, 0, 1000));
    }
    faces.push_back(bottom);
    faces.push_back(top);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Point3d& a = ring[i];
        const Point3d& b = ring[(i + 1) % ring.size()];
        faces.push_back({{a, b, b + Vector3d(0, 0, 1000), a + Vector3d(0, 0, 1000)}});
    }
    return faces;
}

// A wall 5000 long and 240 thick given by its profile (#3, 240 along X, 5000 along Y) extruded
// 2800 up, an opening 1000 wide and 300 deep extruded 2000 up (#13) or along X (#14), and a proxy
// whose body is a mapped extrusion of a closed outline.
const std::string kIfcBodiesTable =
    "#1=IFCCARTESIANPOINT((0.,0.))\n"
    "#2=IFCAXIS2PLACEMENT2D(#1,$)\n"
    "#3=IFCRECTANGLEPROFILEDEF(.AREA.,$,#2,240.,5000.)\n"
    "#4=IFCCARTESIANPOINT((0.,0.,0.))\n"
    "#5=IFCDIRECTION((0.,0.,1.))\n"
    "#6=IFCAXIS2PLACEMENT3D(#4,$,$)\n"
    "#7=IFCDIRECTION((1.,0.,0.))\n"
    "#10=IFCEXTRUDEDAREASOLID(#3,#6,#5,2800.)\n"
    "#11=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#10))\n"
    "#12=IFCPRODUCTDEFINITIONSHAPE($,$,(#11))\n"
    "#20=IFCRECTANGLEPROFILEDEF(.AREA.,$,#2,1000.,300.)\n"
    "#21=IFCEXTRUDEDAREASOLID(#20,#6,#5,2000.)\n"
    "#22=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#21))\n"
    "#23=IFCPRODUCTDEFINITIONSHAPE($,$,(#22))\n"
    "#24=IFCEXTRUDEDAREASOLID(#20,#6,#7,2000.)\n"
    "#25=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#24))\n"
    "#26=IFCPRODUCTDEFINITIONSHAPE($,$,(#25))\n"
    "#30=IFCCARTESIANPOINT((0.,0.))\n"
    "#31=IFCCARTESIANPOINT((2.,0.))\n"
    "#32=IFCCARTESIANPOINT((2.,1.))\n"
    "#33=IFCCARTESIANPOINT((0.,1.))\n"
    "#34=IFCPOLYLINE((#30,#31,#32,#33,#30))\n"
    "#35=IFCARBITRARYCLOSEDPROFILEDEF(.AREA.,$,#34)\n"
    "#36=IFCEXTRUDEDAREASOLID(#35,#6,#5,0.5)\n"
    "#37=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#36))\n"
    "#38=IFCREPRESENTATIONMAP(#6,#37)\n"
    "#39=IFCCARTESIANPOINT((10.,0.,0.))\n"
    "#40=IFCCARTESIANTRANSFORMATIONOPERATOR3D($,$,#39,1.,$)\n"
    "#41=IFCMAPPEDITEM(#38,#40)\n"
    "#42=IFCSHAPEREPRESENTATION($,'Body','MappedRepresentation',(#41))\n"
    "#43=IFCPRODUCTDEFINITIONSHAPE($,$,(#42))\n"
    "#44=IFCLOCALPLACEMENT($,#6)\n"
    "#45=IFCBUILDINGELEMENTPROXY('g',$,'Kiste',$,$,#44,#43,$,$)\n";

} // namespace

TEST(IfcBodies, AVerticalOpeningIsMeasuredFromItsProfileLinesAndAHorizontalOneIsNot)
{
    auto importer = ifcTestImporter(kIfcBodiesTable);
    IfcOpening upright("", "#90", "o", "", "", "#23");
    // Placed in a wall that runs along world Y: the profile's X still gives the width.
    Matrix3d turned;
    turned.setCoordSystem(Point3d(100, 200, 0), Vector3d::kYAxis, -Vector3d::kXAxis,
                          Vector3d::kZAxis);
    upright.setPlacement(turned);
    ASSERT_TRUE(importer->openingFromSweptSolid(upright));
    EXPECT_NEAR(upright.width, 1000.0, 1e-9);
    EXPECT_NEAR(upright.depth, 300.0, 1e-9);
    EXPECT_NEAR(upright.height, 2000.0, 1e-9);
    Point3d start, end;
    ASSERT_TRUE(upright.bodyAxis && upright.bodyAxis->startPoint(start) &&
                upright.bodyAxis->endPoint(end));
    EXPECT_TRUE(start.isEqualTo(Point3d(100, -300, 0)));
    EXPECT_TRUE(end.isEqualTo(Point3d(100, 700, 0)));

    IfcOpening lying("", "#91", "o", "", "", "#26");
    EXPECT_FALSE(importer->openingFromSweptSolid(lying));
    EXPECT_EQ(lying.width, -1.0);
}

TEST(IfcBodies, AWallIsMeasuredAlongTheProfileLineItsAxisMatches)
{
    struct Row {
        const char* name;
        double axisLength; // 0: no axis
        double width;
        double computedAxis;
    };
    const Row rows[] = {
        {"axis as long as the long line", 5000, 240, 5000},
        {"axis as long as the short line", 240, 5000, 240},
        {"no axis: the longer line", 0, 240, 5000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto importer = ifcTestImporter(kIfcBodiesTable);
        IfcWall wall("", "#92", "w", "", "", "#12", 0);
        if (r.axisLength > 0)
            wall.setRepresentationAxis(std::make_unique<Polyline3d>(
                std::vector<Point3d>{Point3d(0, 0, 0), Point3d(0, r.axisLength, 0)}));
        ASSERT_TRUE(importer->wallFromSweptSolid(wall));
        EXPECT_NEAR(wall.width, r.width, 1e-9);
        EXPECT_NEAR(wall.height, 2800.0, 1e-9);
        EXPECT_NEAR(curveLength(wall.bodyAxis.get()), r.computedAxis, 1e-9);
        EXPECT_TRUE(wall.bodySolid.isNull());
    }
    // A wall that is to have a body gets its solid: 240 × 5000 × 2800.
    auto importer = ifcTestImporter(kIfcBodiesTable, true);
    IfcWall wall("", "#92", "w", "", "", "#12", 0);
    wall.makeBody = true;
    ASSERT_TRUE(importer->wallFromSweptSolid(wall));
    EXPECT_NEAR(ifcBodiesVolume(wall.bodySolid), 240.0 * 5000 * 2800, 1e-3);
    // A wall that already has a body is not measured again.
    EXPECT_FALSE(importer->wallFromSweptSolid(wall));
}

TEST(IfcBodies, ASixCornerFaceGivesAClosedMeshWithEachCornerOnce)
{
    for (const double notch : {-1000.0, 1000.0}) {
        SCOPED_TRACE(notch < 0 ? "convex" : "concave");
        auto importer = ifcTestImporter("", true);
        std::vector<IfcObjFace> faces = ifcBodiesHexagonPrism(notch);
        // A corner repeated a hair away (below six decimals) and a closing corner add nothing.
        faces[2].points.front() += Vector3d(1e-8, 0, 0);
        faces[3].points.push_back(faces[3].points.front());
        const ObjectId id = importer->meshFromFaces(faces);
        ObjectPtr<host::db::PolyFaceMesh> mesh(id);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->numVertices(), 12);
        // Each hexagon in four triangles, each side one record.
        EXPECT_EQ(mesh->numFaces(), 4 + 4 + 6);
        for (const auto& [edge, uses] : ifcBodiesMeshEdges(*mesh))
            EXPECT_EQ(uses, 2) << edge.first << "-" << edge.second;
        // The triangles of a hexagon cover it once: their areas add up to its own.
        const auto vertices = mesh->vertexPositions();
        double area = 0;
        for (const auto& face : mesh->faces()) {
            if (face[3] != 0)
                continue;
            const Point3d a = vertices[static_cast<std::size_t>(std::abs(face[0]) - 1)];
            const Point3d b = vertices[static_cast<std::size_t>(std::abs(face[1]) - 1)];
            const Point3d c = vertices[static_cast<std::size_t>(std::abs(face[2]) - 1)];
            if (a.z == 0 && b.z == 0 && c.z == 0)
                area += (b - a).crossProduct(c - a).length() / 2;
        }
        EXPECT_NEAR(area, notch < 0 ? 6e6 : 4e6, 1e-3);
    }
}

TEST(IfcBodies, FacesThatCloseBecomeASolidAndOthersAMeshWhereMeshesAreAllowed)
{
    auto importer = ifcTestImporter("", true);
    const ObjectId solid = importer->solidOrMeshFromFaces(ifcBodiesHexagonPrism(1000), false);
    EXPECT_NEAR(ifcBodiesVolume(solid), 4e9, 1.0);
    std::vector<IfcObjFace> open = ifcBodiesHexagonPrism(1000);
    open.pop_back();
    EXPECT_TRUE(importer->solidOrMeshFromFaces(open, false).isNull());
    const ObjectId mesh = importer->solidOrMeshFromFaces(open, true);
    ObjectPtr<host::db::PolyFaceMesh> made(mesh);
    ASSERT_TRUE(made);
    EXPECT_FALSE(modeler::isSolidEntity(*made));
    EXPECT_TRUE(importer->solidOrMeshFromFaces({}, true).isNull());
}

TEST(IfcBodies, AProxyBodyIsItsMappedExtrusionPlacedInDrawingMillimetres)
{
    // A metre file: the 2 × 1 × 0.5 box moved 10 along X becomes 2000 × 1000 × 500 at 10000.
    auto importer = ifcTestImporter(kIfcBodiesTable + "#50=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.)\n"
                                                      "#51=IFCUNITASSIGNMENT((#50))\n",
                                    true);
    ASSERT_TRUE(importer->readUnitAssignment("#51"));
    EXPECT_TRUE(importer->setLengthScale().empty());
    Matrix3d placement;
    const ObjectId id = importer->elementBody("#45", placement, true);
    modeler::Solid3d solid;
    ASSERT_TRUE(modeler::readSolid(id, solid));
    Extents3d extents;
    ASSERT_TRUE(solid.getExtents(extents));
    EXPECT_TRUE(extents.minPoint().isEqualTo(Point3d(10000, 0, 0), host::geom::Tol(1e-6, 1e-6)));
    EXPECT_TRUE(
        extents.maxPoint().isEqualTo(Point3d(12000, 1000, 500), host::geom::Tol(1e-6, 1e-6)));
    EXPECT_EQ(ifcBodiesColour(id), 1);
    // Without a body representation there is nothing to build.
    EXPECT_TRUE(importer->elementBody("#44", placement, true).isNull());
}

TEST(IfcBodies, ABrepThatDoesNotCloseIsLeftAsBlueSurfacesBesideItsSculptedSolid)
{
    // A unit cube in metres whose top face reaches out past the sides: the faces do not stitch,
    // but they still enclose the cube.
    std::string table = "#1=IFCCARTESIANPOINT((0.,0.,0.))\n"
                        "#2=IFCCARTESIANPOINT((1.,0.,0.))\n"
                        "#3=IFCCARTESIANPOINT((1.,1.,0.))\n"
                        "#4=IFCCARTESIANPOINT((0.,1.,0.))\n"
                        "#5=IFCCARTESIANPOINT((0.,0.,1.))\n"
                        "#6=IFCCARTESIANPOINT((1.,0.,1.))\n"
                        "#7=IFCCARTESIANPOINT((1.,1.,1.))\n"
                        "#8=IFCCARTESIANPOINT((0.,1.,1.))\n"
                        "#9=IFCCARTESIANPOINT((-1.,-1.,1.))\n"
                        "#10=IFCCARTESIANPOINT((2.,-1.,1.))\n"
                        "#11=IFCCARTESIANPOINT((2.,2.,1.))\n"
                        "#12=IFCCARTESIANPOINT((-1.,2.,1.))\n";
    const char* loops[] = {"#1,#4,#3,#2", "#9,#10,#11,#12", "#1,#2,#6,#5",
                           "#2,#3,#7,#6", "#3,#4,#8,#7",    "#4,#1,#5,#8"};
    std::string faces;
    for (int i = 0; i < 6; ++i) {
        const int n = 20 + 3 * i;
        table += "#" + std::to_string(n) + "=IFCPOLYLOOP((" + loops[i] + "))\n";
        table +=
            "#" + std::to_string(n + 1) + "=IFCFACEOUTERBOUND(#" + std::to_string(n) + ",.T.)\n";
        table += "#" + std::to_string(n + 2) + "=IFCFACE((#" + std::to_string(n + 1) + "))\n";
        faces += (i ? ",#" : "#") + std::to_string(n + 2);
    }
    table += "#40=IFCCLOSEDSHELL((" + faces + "))\n#41=IFCFACETEDBREP(#40)\n";
    auto importer = ifcTestImporter(table, true);
    ObjectId id;
    int mark = 0;
    ASSERT_TRUE(importer->makeItemSolid("#41", Matrix3d(), id, mark));
    EXPECT_EQ(mark, 0);
    EXPECT_NEAR(ifcBodiesVolume(id), 1.0, 1e-6);
    int blue = 0;
    for (const ObjectId drawn : ifcTestDrawnEntities(*importer))
        if (drawn != id && ifcBodiesColour(drawn) == 5)
            ++blue;
    EXPECT_EQ(blue, 6);
}

TEST(IfcBodies, ACurtainWallIsItsItemsUnitedAndOneOfPartsIsLeftToItsParts)
{
    const std::string table = kIfcBodiesTable +
                              "#60=IFCEXTRUDEDAREASOLID(#20,#6,#5,3000.)\n"
                              "#61=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#60,#21))\n"
                              "#62=IFCPRODUCTDEFINITIONSHAPE($,$,(#61))\n"
                              "#63=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',())\n"
                              "#64=IFCPRODUCTDEFINITIONSHAPE($,$,(#63))\n";
    auto importer = ifcTestImporter(table, true);
    IfcCurtainWall wall("", "#93", "c", "", "", "#62");
    bool noBody = false;
    ASSERT_TRUE(importer->curtainWallBody(wall, noBody));
    EXPECT_FALSE(noBody);
    EXPECT_EQ(wall.bodySolids.size(), 2u);
    EXPECT_NEAR(ifcBodiesVolume(wall.bodySolid), 1000.0 * 300 * 3000, 1e-2);

    IfcCurtainWall empty("", "#94", "c", "", "", "#64");
    EXPECT_FALSE(importer->curtainWallBody(empty, noBody));
    EXPECT_TRUE(noBody);

    IfcCurtainWall ofParts("", "#95", "c", "", "", "#62");
    ofParts.partReferences = {"#96"};
    EXPECT_TRUE(importer->curtainWallBody(ofParts, noBody));
    EXPECT_TRUE(ofParts.bodySolid.isNull());
}

} // namespace housedesk::ifc
