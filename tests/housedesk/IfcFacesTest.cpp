// Faces of representations, extrusions, curve sets, composite curves and face surfaces on small
// entity tables written for each case.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "platform/host/geom/Curve3d.h"
#include "platform/modeler/Modeler.h"
#include "tests/housedesk/IfcTestTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace housedesk::ifc {
namespace {

using host::geom::CompositeCurve3d;
using host::geom::Curve3d;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

std::unique_ptr<CIfcImporter> ifcFacesImporter(const std::string& entities)
{
    return ifcTestImporter(entities);
}

// Points are compared index by index, so the start corner and the sense of turning are part of
// what is expected. The ASSERT on the sizes leaves only this helper, not the calling test, and
// keeps the loop from reading past the shorter list.
void ifcFacesExpectPoints(const std::vector<Point3d>& actual, const std::vector<Point3d>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-6) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-6) << i;
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-6) << i;
    }
}

// A 2000 × 1000 rectangle profile at (1000, 500), extruded 3000 along #9 (set per case), and a
// clipping of it by a half space (#30), clipped once more (#31).
const std::string kIfcFacesExtrusion = "#1=IFCCARTESIANPOINT((1000.,500.))\n"
                                       "#2=IFCAXIS2PLACEMENT2D(#1,$)\n"
                                       "#3=IFCRECTANGLEPROFILEDEF(.AREA.,$,#2,2000.,1000.)\n"
                                       "#4=IFCCARTESIANPOINT((0.,0.,0.))\n"
                                       "#5=IFCAXIS2PLACEMENT3D(#4,$,$)\n"
                                       "#10=IFCEXTRUDEDAREASOLID(#3,#5,#9,3000.)\n"
                                       "#20=IFCPLANE(#5)\n"
                                       "#21=IFCHALFSPACESOLID(#20,.F.)\n"
                                       "#30=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.,#10,#21)\n"
                                       "#31=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.,#30,#21)\n";

} // namespace

TEST(IfcFaces, AnExtrusionGivesItsBottomAndWhenSlantedItsTop)
{
    // The profile is centred on (1000, 500), so it covers x 0 to 2000 and y 0 to 1000. The outline
    // starts at the corner with the greatest x and y and runs counter-clockwise seen from above.
    const std::vector<Point3d> bottom = {Point3d(2000, 1000, 0), Point3d(0, 1000, 0),
                                         Point3d(0, 0, 0), Point3d(2000, 0, 0)};
    struct Row {
        const char* name;
        const char* direction;
        std::size_t polygons;
    };
    // The slanted direction has length 1 (0.36 + 0.64), so the depth of 3000 moves the top by 3000
    // × 0.6 = 1800 in x and 3000 × 0.8 = 2400 in z.
    const Row rows[] = {{"vertical", "#9=IFCDIRECTION((0.,0.,1.))", 1},
                        {"slanted", "#9=IFCDIRECTION((0.6,0.,0.8))", 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The row's direction becomes the last entity of the table. #10 names #9 by number, so it
        // may stand after its user.
        auto importer = ifcFacesImporter(kIfcFacesExtrusion + r.direction);
        std::vector<IfcObjFace> faces;
        std::vector<IfcObjFace> inner;
        ASSERT_TRUE(importer->itemFaces("SweptSolid", "#10", Matrix3d(), faces, inner));
        ASSERT_EQ(faces.size(), r.polygons);
        // Each side of the profile gives its start: the polygon closes on its own.
        EXPECT_EQ(faces[0].points.size(), 5u);
        // The fifth point closes the polygon. It is taken off so that the four corners left can be
        // compared with the bottom outline.
        faces[0].points.pop_back();
        ifcFacesExpectPoints(faces[0].points, bottom);
        if (r.polygons == 2) {
            // The top keeps the corner order of the bottom: corner 2 is (0, 0, 0) below and lies
            // at (1800, 0, 2400) above.
            EXPECT_NEAR(faces[1].points[2].x, 1800, 1e-6);
            EXPECT_NEAR(faces[1].points[2].z, 2400, 1e-6);
        }
        // A clipping of a clipping starts from the innermost extrusion's profile.
        std::vector<std::string> operands;
        // The list holds the two operands of each clipping as a pair, innermost first: #30 is #10
        // less #21, then #31 is #30 less #21. The first entry is therefore the extrusion itself.
        ASSERT_TRUE(importer->findClippedExtrusion("#31", operands));
        EXPECT_EQ(operands, (std::vector<std::string>{"#10", "#21", "#30", "#21"}));
        std::vector<IfcObjFace> clipped;
        // The faces of a clipping are those of its extrusion, uncut by the half space: the counts
        // match the unclipped case. They go into a list of their own so that the polygons already
        // in faces are not counted again.
        ASSERT_TRUE(importer->itemFaces("Clipping", "#31", Matrix3d(), clipped, inner));
        ASSERT_EQ(clipped.size(), r.polygons);
        EXPECT_EQ(clipped[0].points.size(), 5u);
    }
    // A direction along x lies in the plane of the profile, so sweeping along it would give a body
    // without height. readExtrusion has to refuse it rather than hand out such values.
    auto flat = ifcFacesImporter(kIfcFacesExtrusion + "#9=IFCDIRECTION((1.,0.,0.))");
    std::string profile;
    Matrix3d position;
    Vector3d direction;
    double depth = 0;
    EXPECT_FALSE(
        flat->readExtrusion(flat->getEntityText("#10"), profile, position, direction, depth))
        << "an extrusion lying flat";
}

TEST(IfcFaces, ClippingsInACycleOrDeepInOneAnotherEndTheirWalk)
{
    // Two clippings that clip each other never reach an extrusion: the walk ends where it meets a
    // clipping again instead of running the cycle round until its depth runs out.
    auto cycle = ifcFacesImporter(kIfcFacesExtrusion + "#9=IFCDIRECTION((0.,0.,1.))\n" +
                                  "#40=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.,#41,#21)\n" +
                                  "#41=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.,#40,#21)");
    std::vector<std::string> operands;
    EXPECT_FALSE(cycle->findClippedExtrusion("#40", operands));
    // The pairs passed before the walk ended stay in the list even though the result is false,
    // again from the inside out: first the operands of #41, then those of #40. A caller has to go
    // by the return value, not by whether the list is empty.
    EXPECT_EQ(operands, (std::vector<std::string>{"#40", "#21", "#41", "#21"}));
    std::vector<IfcObjFace> faces;
    std::vector<IfcObjFace> inner;
    // The failed walk has to reach the caller of itemFaces as well, since without an extrusion
    // there is no profile to take faces from.
    EXPECT_FALSE(cycle->itemFaces("Clipping", "#40", Matrix3d(), faces, inner));
    // 500 clippings each of the one before still start the list with the extrusion, then the
    // pairs from the inside out.
    std::string deep = kIfcFacesExtrusion + "#9=IFCDIRECTION((0.,0.,1.))";
    // #100 clips the extrusion #10 and each later one clips its predecessor, up to #599. That
    // makes 500 clippings with two operands each, hence the 1000 entries expected below.
    for (int i = 100; i < 600; ++i)
        deep += "\n#" + std::to_string(i) + "=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.,#" +
                (i == 100 ? std::string("10") : std::to_string(i - 1)) + ",#21)";
    auto nested = ifcFacesImporter(deep);
    // The four entries of the cycle are still in the list. They are dropped so that size and
    // positions below belong to this walk alone.
    operands.clear();
    ASSERT_TRUE(nested->findClippedExtrusion("#599", operands));
    ASSERT_EQ(operands.size(), 1000u);
    EXPECT_EQ(operands[0], "#10");
    // The pair of clipping #(100 + k) stands at 2k and 2k + 1. Entry 2 is thus the first operand
    // of #101, which is #100, and entry 998 the first operand of #599, which is #598.
    EXPECT_EQ(operands[2], "#100");
    EXPECT_EQ(operands[998], "#598");
    EXPECT_EQ(operands[999], "#21");
    // The same depth has to work through itemFaces too, not only through the bare walk.
    EXPECT_TRUE(nested->itemFaces("Clipping", "#599", Matrix3d(), faces, inner));
}

TEST(IfcFaces, BodyFacesOfBrepsFollowOrientationAndMappings)
{
    // #15 has an outline and a hole, while #16 uses the same outline loop with the orientation
    // .F.. Both representations #20 and #21 hold the same brep, so only their identifiers 'Body'
    // and 'Axis' can make a difference. The context #99 is not defined in the table, and reading
    // the faces does not depend on it.
    const std::string model =
        "#1=IFCCARTESIANPOINT((0.,0.,0.))\n"
        "#2=IFCCARTESIANPOINT((10.,0.,0.))\n"
        "#3=IFCCARTESIANPOINT((10.,10.,0.))\n"
        "#4=IFCCARTESIANPOINT((2.,2.,0.))\n"
        "#5=IFCCARTESIANPOINT((4.,2.,0.))\n"
        "#6=IFCCARTESIANPOINT((4.,4.,0.))\n"
        "#10=IFCPOLYLOOP((#1,#2,#3))\n"
        "#11=IFCPOLYLOOP((#4,#5,#6))\n"
        "#12=IFCFACEOUTERBOUND(#10,.T.)\n"
        "#13=IFCFACEOUTERBOUND(#10,.F.)\n"
        "#14=IFCFACEBOUND(#11,.T.)\n"
        "#15=IFCFACE((#12,#14))\n"
        "#16=IFCFACE((#13))\n"
        "#17=IFCCLOSEDSHELL((#15,#16))\n"
        "#18=IFCFACETEDBREP(#17)\n"
        "#20=IFCSHAPEREPRESENTATION(#99,'Body','Brep',(#18))\n"
        "#21=IFCSHAPEREPRESENTATION(#99,'Axis','Curve2D',(#18))\n"
        // A mapped copy moved by 100 in x, and one whose source is clipped.
        "#30=IFCAXIS2PLACEMENT3D(#1,$,$)\n"
        "#31=IFCREPRESENTATIONMAP(#30,#20)\n"
        "#32=IFCCARTESIANPOINT((100.,0.,0.))\n"
        "#33=IFCCARTESIANTRANSFORMATIONOPERATOR3D($,$,#32,1.,$)\n"
        "#34=IFCMAPPEDITEM(#31,#33)\n"
        "#35=IFCSHAPEREPRESENTATION(#99,'Body','MappedRepresentation',(#34))\n"
        "#40=IFCSHAPEREPRESENTATION(#99,'Body','Clipping',(#18))\n"
        "#41=IFCREPRESENTATIONMAP(#30,#40)\n"
        "#42=IFCMAPPEDITEM(#41,#33)\n"
        "#43=IFCSHAPEREPRESENTATION(#99,'Body','MappedRepresentation',(#42))\n";
    auto importer = ifcFacesImporter(model);
    std::vector<IfcObjFace> faces;
    Matrix3d matrix = Matrix3d::translation(Vector3d(0, 0, 5));
    // The axis representation comes first in the list, which shows that it is passed over and does
    // not end the collection.
    ASSERT_TRUE(importer->collectBodyFaces({"#21", "#20"}, matrix, faces));
    ASSERT_EQ(faces.size(), 2u) << "the hole is no face of its own; the axis is no body";
    // Breps give their loop points without repeating the first one, unlike the extrusion's
    // polygons. The .T. bound keeps the order #1, #2, #3 and the .F. bound gives #3, #2, #1. The
    // matrix lifts all of them by 5.
    ifcFacesExpectPoints(faces[0].points,
                         {Point3d(0, 0, 5), Point3d(10, 0, 5), Point3d(10, 10, 5)});
    ifcFacesExpectPoints(faces[1].points,
                         {Point3d(10, 10, 5), Point3d(10, 0, 5), Point3d(0, 0, 5)});

    faces.clear();
    // The matrix is both input and output, so each call starts from a fresh one. Otherwise the
    // shift of an earlier call or mapping would be added to the next.
    matrix = Matrix3d();
    ASSERT_TRUE(importer->collectBodyFaces({"#35"}, matrix, faces));
    ASSERT_EQ(faces.size(), 2u);
    // The first point of the brep is the origin, so its x shows the shift of 100 from the
    // mapping's target alone.
    EXPECT_NEAR(faces[0].points[0].x, 100, 1e-9);
    EXPECT_NEAR(matrix(0, 3), 100, 1e-9) << "the caller's matrix takes up the mapping";

    faces.clear();
    matrix = Matrix3d();
    EXPECT_FALSE(importer->collectBodyFaces({"#20", "#43"}, matrix, faces))
        << "a clipped mapped body fails the whole collection";
    // The two faces of #20 were collected before #43 failed and are not taken back. After a false
    // result the list may therefore be partly filled.
    EXPECT_EQ(faces.size(), 2u);
}

TEST(IfcFaces, CompositeCurvesAndCurveSets)
{
    // The polyline #4 runs (0, 1000), (0, 0), (1000, 0), and the arc #7 leads from (1000, 0) over
    // a quarter turn back to (0, 1000). Together they close a quarter disc. The segment #17 names
    // #99, which this table does not define.
    const std::string model =
        "#1=IFCCARTESIANPOINT((0.,0.))\n"
        "#2=IFCCARTESIANPOINT((1000.,0.))\n"
        "#3=IFCCARTESIANPOINT((0.,1000.))\n"
        "#4=IFCPOLYLINE((#3,#1,#2))\n"
        "#5=IFCAXIS2PLACEMENT2D(#1,$)\n"
        "#6=IFCCIRCLE(#5,1000.)\n"
        "#7=IFCTRIMMEDCURVE(#6,(IFCPARAMETERVALUE(0.)),(IFCPARAMETERVALUE(90.)),.T.,.PARAMETER.)\n"
        "#8=IFCCOMPOSITECURVESEGMENT(.CONTINUOUS.,.T.,#4)\n"
        "#9=IFCCOMPOSITECURVESEGMENT(.CONTINUOUS.,.T.,#7)\n"
        "#10=IFCCOMPOSITECURVE((#8,#9),.F.)\n"
        "#11=IFCCARTESIANPOINT((5000.,0.))\n"
        "#12=IFCCARTESIANPOINT((6000.,0.))\n"
        "#13=IFCCARTESIANPOINT((6000.,500.))\n"
        "#14=IFCPOLYLINE((#11,#12,#13,#11))\n"
        "#15=IFCPOLYLINE((#1,#2,#3,#1))\n"
        "#16=IFCGEOMETRICCURVESET((#15,#14))\n"
        "#17=IFCCOMPOSITECURVESEGMENT(.CONTINUOUS.,.T.,#99)\n"
        "#18=IFCCOMPOSITECURVE((#8,#17),.F.)\n";
    auto importer = ifcFacesImporter(model);
    std::unique_ptr<CompositeCurve3d> composite;
    ASSERT_TRUE(importer->readCompositeCurve({"#10"}, composite));
    ASSERT_EQ(composite->curves().size(), 2u);
    EXPECT_EQ(composite->curves()[0]->kind(), Curve3d::Kind::kPolyline);
    EXPECT_EQ(composite->curves()[1]->kind(), Curve3d::Kind::kCircArc);
    // One closed polygon: the polyline's points, then the arc's without the joint twice.
    std::vector<IfcObjFace> faces;
    importer->curveToPolygon(*composite, faces);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].points.size(), 5u);
    // The polyline gives 3 points and the arc adds its middle and its end, 5 in all. Point 3 is
    // the middle of the arc at 45°: 1000 × cos 45° = 707.1.
    EXPECT_NEAR(faces[0].points[3].x, 707.1, 0.05);

    struct Row {
        const char* name;
        std::vector<std::string> list;
        bool ok;
    };
    // The reader takes plain curves as well as composite ones. A full circle has no ends to join
    // to a neighbour, so #6 makes the reading fail although #4 before it was readable. An empty
    // list counts as a failure too.
    const Row rows[] = {{"polyline and trimmed circle", {"#4", "#7"}, true},
                        {"a circle stops the reading", {"#4", "#6"}, false},
                        {"a segment without its curve", {"#18"}, false},
                        {"nothing", {}, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<CompositeCurve3d> read;
        EXPECT_EQ(importer->readCompositeCurve(r.list, read), r.ok);
        // The pointer is fresh for each row, so this shows that a failed reading hands out no
        // chain of the segments read so far.
        EXPECT_EQ(read != nullptr, r.ok);
    }

    // A curve set: the last element wins, moved by the matrix.
    std::unique_ptr<CompositeCurve3d> outer;
    std::unique_ptr<CompositeCurve3d> inner;
    // #16 lists #15 before #14, so the curve that wins starts at (5000, 0). The matrix adds the
    // height of 100 that the two-dimensional points do not have.
    ASSERT_TRUE(importer->readCurveSet("GeometricCurveSet", "#16",
                                       Matrix3d::translation(Vector3d(0, 0, 100)), outer, inner));
    Point3d start;
    ASSERT_TRUE(outer && outer->startPoint(start));
    EXPECT_NEAR(start.x, 5000, 1e-9);
    EXPECT_NEAR(start.z, 100, 1e-9);
    EXPECT_EQ(inner, nullptr);
    EXPECT_TRUE(importer->readCurveSet("Curve2D", "#15", Matrix3d(), outer, inner));
    // The same polyline was accepted as "Curve2D" just above, so it is the representation type
    // that decides here and not the item.
    EXPECT_FALSE(importer->readCurveSet("Brep", "#15", Matrix3d(), outer, inner));
}

TEST(IfcFaces, FaceSurfacesCutTheirHolesAndFailWithTwoOutlines)
{
    // The outline is a square of side 10 and the hole one of side 2. In #16 that small loop is a
    // second outer bound instead of a hole. The shell #19 puts the good face #15 before it, to
    // show what happens to a surface already made.
    const std::string model = "#1=IFCCARTESIANPOINT((0.,0.,0.))\n"
                              "#2=IFCCARTESIANPOINT((10.,0.,0.))\n"
                              "#3=IFCCARTESIANPOINT((10.,10.,0.))\n"
                              "#4=IFCCARTESIANPOINT((0.,10.,0.))\n"
                              "#5=IFCCARTESIANPOINT((2.,2.,0.))\n"
                              "#6=IFCCARTESIANPOINT((4.,2.,0.))\n"
                              "#7=IFCCARTESIANPOINT((4.,4.,0.))\n"
                              "#8=IFCCARTESIANPOINT((2.,4.,0.))\n"
                              "#10=IFCPOLYLOOP((#1,#2,#3,#4))\n"
                              "#11=IFCPOLYLOOP((#5,#6,#7,#8))\n"
                              "#12=IFCFACEOUTERBOUND(#10,.T.)\n"
                              "#13=IFCFACEBOUND(#11,.T.)\n"
                              "#14=IFCFACEOUTERBOUND(#11,.T.)\n"
                              "#15=IFCFACE((#12,#13))\n"
                              "#16=IFCFACE((#12,#14))\n"
                              "#17=IFCCLOSEDSHELL((#15))\n"
                              "#18=IFCFACETEDBREP(#17)\n"
                              "#19=IFCCLOSEDSHELL((#15,#16))\n"
                              "#20=IFCFACETEDBREP(#19)\n";
    auto importer = ifcFacesImporter(model);
    std::vector<std::unique_ptr<modeler::Surface>> surfaces;
    std::vector<std::vector<Point3d>> bounds;
    ASSERT_TRUE(importer->readFaceSurfaces("#18", surfaces, bounds));
    ASSERT_EQ(surfaces.size(), 1u);
    // The hole is cut out of the surface: 10 × 10 less 2 × 2 leaves 96. It shows up again as the
    // second loop, while bounds receives the outline only.
    EXPECT_NEAR(surfaces[0]->area(), 96.0, 1e-6);
    EXPECT_EQ(surfaces[0]->loopCount(), 2);
    ASSERT_EQ(bounds.size(), 1u);
    EXPECT_EQ(bounds[0].size(), 5u) << "the outline's points, closed";

    surfaces.clear();
    bounds.clear();
    EXPECT_FALSE(importer->readFaceSurfaces("#20", surfaces, bounds));
    EXPECT_TRUE(surfaces.empty()) << "a face with two outlines leaves no surface at all";
    // Unlike the surfaces, the outlines gathered on the way stay after the failure. The first of
    // them serves as input for the region below.
    EXPECT_EQ(bounds.size(), 2u);

    // Plane surfaces of regions: a region that gives none is logged.
    std::vector<std::unique_ptr<modeler::Surface>> planes;
    auto region = importer->regionFromPointList(bounds[0]);
    ASSERT_NE(region, nullptr);
    // Two points enclose no area, so the result is null and not an empty region.
    EXPECT_EQ(importer->regionFromPointList({Point3d(0, 0, 0), Point3d(1, 0, 0)}), nullptr);
    EXPECT_TRUE(importer->planeSurfaces({region.get()}, planes));
    // The regions stay owned by the caller, and the planes are added to what the list holds. The
    // valid region of this call still gives its surface although the null one makes the result
    // false, so the two calls leave 2 planes.
    EXPECT_FALSE(importer->planeSurfaces({region.get(), nullptr}, planes));
    EXPECT_EQ(planes.size(), 2u);
    // The last log line is read next, and back() on an empty list is undefined, so this check has
    // to stop the test.
    ASSERT_FALSE(importer->logLines().empty());
    EXPECT_EQ(importer->logLines().back(), "FEHLER: Erstellung einer PlaneSurface fehlgeschlagen.");
}

} // namespace housedesk::ifc
