// The reader's points, placements, operators, curves, profiles, shapes and products, on small
// entity tables written for each case.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcReaderTypes.h"
#include "housedesk/ifc/IfcStepReader.h"
#include "tests/housedesk/IfcTestTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace housedesk::ifc {
namespace {

using host::geom::CircArcCurve3d;
using host::geom::CompositeCurve3d;
using host::geom::Curve3d;
using host::geom::Matrix3d;
using host::geom::Plane;
using host::geom::Point3d;
using host::geom::Polyline3d;
using host::geom::Vector3d;

// An importer holding the entities given (one per line, each without its semicolon).
void geomReadersLoad(CIfcImporter& importer, const std::string& entities)
{
    ifcTestLoad(importer, entities);
}

// Compares the coordinates one by one within 0.05, so the tables can give rounded figures: a point
// at 45 degrees on a radius of 1000 lies at 707.107 and is written 707.1. EXPECT rather than
// ASSERT lets a failure report all three coordinates, each marked with the text in what.
void geomReadersExpectPoint(const Point3d& actual, double x, double y, double z,
                            const std::string& what)
{
    EXPECT_NEAR(actual.x, x, 0.05) << what;
    EXPECT_NEAR(actual.y, y, 0.05) << what;
    EXPECT_NEAR(actual.z, z, 0.05) << what;
}

// Splits the matrix into origin and axes and checks them apart, because they need different
// tolerances: 0.05 is fine for a position, but in a unit axis it would let through a tilt of
// almost three degrees.
void geomReadersExpectAxes(const Matrix3d& m, const Point3d& origin, const Vector3d& x,
                           const Vector3d& y, const Vector3d& z, const std::string& what)
{
    Point3d o;
    Vector3d ax;
    Vector3d ay;
    Vector3d az;
    m.getCoordSystem(o, ax, ay, az);
    geomReadersExpectPoint(o, origin.x, origin.y, origin.z, what + " origin");
    // All three axes are compared, not just two, so a left-handed frame fails as well. The
    // expected axes must have length 1, which also shows that the reader normalises directions of
    // other lengths.
    EXPECT_TRUE(ax.isEqualTo(x, host::geom::Tol(1e-9, 1e-9))) << what << " X";
    EXPECT_TRUE(ay.isEqualTo(y, host::geom::Tol(1e-9, 1e-9))) << what << " Y";
    EXPECT_TRUE(az.isEqualTo(z, host::geom::Tol(1e-9, 1e-9))) << what << " Z";
}

// Gives the vertices of a polyline, or an empty list for a curve of another kind. The kind test
// has to come before the static_cast, which checks nothing itself. Callers assert the size before
// they index, so a wrong kind shows as a failed size check. The list is the caller's own and stays
// good after the curve is replaced.
std::vector<Point3d> geomReadersPoints(const Curve3d& curve)
{
    if (curve.kind() != Curve3d::Kind::kPolyline)
        return {};
    return static_cast<const Polyline3d&>(curve).points();
}

// One placement and the frame it must give. The axes are the expected result and so are written
// with length 1, even where the entity's own direction is longer.
struct GeomPlacementRow {
    const char* name;
    const char* entities; // #1 is the placement
    Point3d origin;
    Vector3d x;
    Vector3d y;
    Vector3d z;
};

// Each placement goes through the step reader and through the importer's own reader, and both must
// give the same frame.
TEST(IfcGeometryReaders, AxisPlacementsGiveUnitPerpendicularAxes)
{
    // Z comes from Axis, X from RefDirection with its part along Z taken away, and Y is Z x X. For
    // the leaning row, Axis (0,0,3) becomes (0,0,1), and (1,0,1) less its Z part is (1,0,0). With
    // Axis along X and no RefDirection, the usual X would be parallel to Z, so X is expected at
    // (0,0,1) and Y at (1,0,0) x (0,0,1) = (0,-1,0). In 3D, a RefDirection that is a point or
    // names nothing counts as unset and is no reason to refuse.
    const GeomPlacementRow rows[] = {
        {"2D without RefDirection",
         "#1=IFCAXIS2PLACEMENT2D(#2,$)\n#2=IFCCARTESIANPOINT((5.,7.))",
         {5, 7, 0},
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1}},
        {"2D RefDirection (0,1)",
         "#1=IFCAXIS2PLACEMENT2D(#2,#3)\n#2=IFCCARTESIANPOINT((0.,0.))\n#3=IFCDIRECTION((0.,1.))",
         {0, 0, 0},
         {0, 1, 0},
         {-1, 0, 0},
         {0, 0, 1}},
        {"2D RefDirection of length 2",
         "#1=IFCAXIS2PLACEMENT2D(#2,#3)\n#2=IFCCARTESIANPOINT((0.,0.))\n#3=IFCDIRECTION((2.,0.))",
         {0, 0, 0},
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1}},
        {"3D Axis $ and RefDirection (0,1,0)",
         "#1=IFCAXIS2PLACEMENT3D(#2,$,#3)\n#2=IFCCARTESIANPOINT((1.,2.,3.))\n"
         "#3=IFCDIRECTION((0.,1.,0.))",
         {1, 2, 3},
         {0, 1, 0},
         {-1, 0, 0},
         {0, 0, 1}},
        {"3D RefDirection of length 2",
         "#1=IFCAXIS2PLACEMENT3D(#2,$,#3)\n#2=IFCCARTESIANPOINT((0.,0.,0.))\n"
         "#3=IFCDIRECTION((2.,0.,0.))",
         {0, 0, 0},
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1}},
        {"3D RefDirection leaning out of the XY plane",
         "#1=IFCAXIS2PLACEMENT3D(#2,#4,#3)\n#2=IFCCARTESIANPOINT((0.,0.,0.))\n"
         "#3=IFCDIRECTION((1.,0.,1.))\n#4=IFCDIRECTION((0.,0.,3.))",
         {0, 0, 0},
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1}},
        {"3D RefDirection that is no direction",
         "#1=IFCAXIS2PLACEMENT3D(#2,$,#2)\n#2=IFCCARTESIANPOINT((0.,0.,0.))",
         {0, 0, 0},
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1}},
        {"3D RefDirection naming nothing",
         "#1=IFCAXIS2PLACEMENT3D(#2,$,#9)\n#2=IFCCARTESIANPOINT((0.,0.,0.))",
         {0, 0, 0},
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1}},
        {"3D Axis along X without RefDirection",
         "#1=IFCAXIS2PLACEMENT3D(#2,#3,$)\n#2=IFCCARTESIANPOINT((0.,0.,0.))\n"
         "#3=IFCDIRECTION((1.,0.,0.))",
         {0, 0, 0},
         {0, 0, 1},
         {0, -1, 0},
         {1, 0, 0}},
    };
    for (const auto& row : rows) {
        // The rows use the same entity numbers again, so each needs an importer of its own.
        CIfcImporter importer;
        geomReadersLoad(importer, row.entities);
        Matrix3d m;
        const std::string text = importer.getEntityText("#1");
        // The type name in the entity's text picks the reader, as the row has no field for it. The
        // opening bracket ties the match to the end of the type name.
        const bool ok = text.find("2D(") != std::string::npos
                            ? importer.reader().readAxis2Placement2d("#1", m)
                            : importer.reader().readAxis2Placement3d("#1", m);
        // A refused placement ends the whole test here, since m would then hold nothing worth
        // comparing; the rows after it do not run.
        ASSERT_TRUE(ok) << row.name;
        geomReadersExpectAxes(m, row.origin, row.x, row.y, row.z, row.name);
        // The importer's own reader gives the same frame.
        Matrix3d own;
        // axisPlacementOf takes 2D and 3D placements alike, so no choice by type is needed here.
        ASSERT_TRUE(importer.axisPlacementOf("#1", own)) << row.name;
        geomReadersExpectAxes(own, row.origin, row.x, row.y, row.z,
                              std::string(row.name) + " (importer)");
    }
}

// Every read here must return false. The table mixes missing arguments, empty arguments,
// references to the wrong type, a direction of no length and a loop of parents; several entities
// are broken only through the one they refer to, such as #2, which stands on the one-coordinate
// point #1.
TEST(IfcGeometryReaders, MalformedArgumentsAreRefusedWithoutACrash)
{
    CIfcImporter importer;
    geomReadersLoad(importer, "#1=IFCCARTESIANPOINT((1.))\n"
                              "#2=IFCAXIS2PLACEMENT3D(#1,$,$)\n"
                              "#3=IFCAXIS2PLACEMENT2D(#4)\n"
                              "#4=IFCCARTESIANPOINT((0.,0.))\n"
                              "#5=IFCAXIS2PLACEMENT2D(#4,#1)\n"
                              "#6=IFCLOCALPLACEMENT($,#3)\n"
                              "#7=IFCVECTOR(#8,2.)\n"
                              "#8=IFCDIRECTION((0.,0.,0.))\n"
                              "#9=IFCCARTESIANTRANSFORMATIONOPERATOR3D($,$,#4,1.)\n"
                              "#10=IFCAXIS2PLACEMENT3D(,$,$)\n"
                              "#11=IFCPOLYLINE((#4,#1))\n"
                              "#12=IFCCIRCLE(#2,1000.)\n"
                              "#13=IFCTRIMMEDCURVE(#12,(),(#4),.T.,.CARTESIAN.)\n"
                              "#14=IFCLOCALPLACEMENT(#15,#16)\n"
                              "#15=IFCLOCALPLACEMENT(#14,#16)\n"
                              "#16=IFCAXIS2PLACEMENT3D(#4,$,$)\n"
                              "#17=IFCCOMPOSITECURVE((#18),.F.)\n"
                              "#18=IFCCOMPOSITECURVESEGMENT(.CONTINUOUS.,.T.)\n"
                              "#19=IFCDOOR('g',$,'n',$,$,#14,$)");
    const IfcStepReader& reader = importer.reader();
    // Starts at a value no entity in the table holds, so the comparison after the two refused
    // reads shows that readPoint3d leaves its output alone when it fails.
    Point3d point(9, 9, 9);
    Matrix3d m;
    Matrix3d a;
    Vector3d v;
    std::unique_ptr<Curve3d> curve;
    EXPECT_FALSE(reader.readPoint3d("#1", point));
    EXPECT_FALSE(reader.readPoint3d("", point));
    EXPECT_EQ(point, Point3d(9, 9, 9));
    EXPECT_FALSE(reader.readAxis2Placement3d("#2", m));
    EXPECT_FALSE(reader.readAxis2Placement3d("", m));
    // The location argument is empty, with nothing before the first comma, which is different from
    // a reference that leads to a bad point as in #2.
    EXPECT_FALSE(reader.readAxis2Placement3d("#10", m));
    // #3 has one argument only. An unset RefDirection has to be written as $; leaving the argument
    // out altogether is refused.
    EXPECT_FALSE(reader.readAxis2Placement2d("#3", m));
    // The RefDirection names a point. The 2D reader refuses this, while the 3D reader falls back
    // on the default X axis for the same mistake, as the placement rows above expect. Keep the two
    // apart when changing either.
    EXPECT_FALSE(reader.readAxis2Placement2d("#5", m));
    EXPECT_FALSE(reader.readLocalPlacement("#6", m, a));  // a 2D relative placement
    // #14 has #15 as parent and #15 has #14, so a walk up the parents that did not notice the loop
    // would never end.
    EXPECT_FALSE(reader.readLocalPlacement("#14", m, a)); // parents in a loop
    // The vector's direction is (0,0,0), which cannot be brought to length 1, so the magnitude of
    // 2 has nothing to act along.
    EXPECT_FALSE(reader.readVectorValue("#7", v));
    // The operator has four arguments; the ones that are read elsewhere in these tests have five,
    // with a $ for the unset last axis.
    EXPECT_FALSE(reader.readTransformationOperator("#9", m));
    EXPECT_FALSE(reader.readDirection("", v));
    EXPECT_FALSE(reader.readCurve("#11", curve));
    EXPECT_FALSE(reader.readCurve("#12", curve)); // placed on a point of one coordinate
    EXPECT_FALSE(reader.readCurve("#13", curve));
    // The only segment of the composite curve, #18, has no parent curve argument, so nothing is
    // left to build the curve from.
    EXPECT_FALSE(reader.readCurve("#17", curve));
    EXPECT_FALSE(reader.readCurve("", curve));
    // The same pointer went through all the refused curve reads above, so still being null shows
    // that none of them left a partly built curve behind.
    EXPECT_EQ(curve, nullptr);
    std::string g, n, p, r;
    double h = 0.0;
    double w = 0.0;
    EXPECT_FALSE(reader.readDoor("#19", g, n, p, r, h, w));
    // The importer's own readers meet the same broken entities from here on and must refuse them
    // too, the loop of parents included.
    EXPECT_FALSE(importer.readLocalPlacementChain("#14", m));
    EXPECT_FALSE(importer.axisPlacementOf("#10", m));
    EXPECT_FALSE(importer.axisPlacementOf("#2", m));
    EXPECT_FALSE(importer.readTransformationOperator("#9", m));
    EXPECT_FALSE(importer.vectorOf("#7", v));
}

// Site at (1000,0,0); building at (0,500,0) turned a quarter (X along world Y); storey 3000 up;
// the element at (10,20,0) on the storey.
constexpr const char* kGeomChainEntities = "#1=IFCCARTESIANPOINT((1000.,0.,0.))\n"
                                           "#2=IFCAXIS2PLACEMENT3D(#1,$,$)\n"
                                           "#3=IFCLOCALPLACEMENT($,#2)\n"
                                           "#4=IFCCARTESIANPOINT((0.,500.,0.))\n"
                                           "#5=IFCDIRECTION((0.,1.,0.))\n"
                                           "#6=IFCAXIS2PLACEMENT3D(#4,$,#5)\n"
                                           "#7=IFCLOCALPLACEMENT(#3,#6)\n"
                                           "#8=IFCCARTESIANPOINT((0.,0.,3000.))\n"
                                           "#9=IFCAXIS2PLACEMENT3D(#8,$,$)\n"
                                           "#10=IFCLOCALPLACEMENT(#7,#9)\n"
                                           "#11=IFCCARTESIANPOINT((10.,20.,0.))\n"
                                           "#12=IFCAXIS2PLACEMENT3D(#11,$,$)\n"
                                           "#13=IFCLOCALPLACEMENT(#10,#12)";

// A local placement has two results: the matrix relative to its parent, and the one composed with
// all its parents up to the root. Both are checked with one point carried through the chain.
TEST(IfcGeometryReaders, LocalPlacementChainsComposeUpToTheSite)
{
    CIfcImporter importer;
    geomReadersLoad(importer, kGeomChainEntities);
    Matrix3d local;
    Matrix3d absolute;
    ASSERT_TRUE(importer.reader().readLocalPlacement("#13", local, absolute));
    // Local (1,0,0): (11,20,0) on the storey, (11,20,3000) in the building, there
    // (0,500,0) + 11 (0,1,0) + 20 (-1,0,0) + 3000 Z = (-20,511,3000), on the site (980,511,3000).
    geomReadersExpectPoint(Point3d(1, 0, 0).transformedBy(local), 11, 20, 0, "local");
    // The building's quarter turn makes the order of the product matter. The element's matrix must
    // act first and the site's last; the other way round, (1,0,0) would go to (1001,0,0),
    // (0,1501,0), (0,1501,3000) and end at (10,1521,3000).
    geomReadersExpectPoint(Point3d(1, 0, 0).transformedBy(absolute), 980, 511, 3000, "absolute");
    Matrix3d chain;
    // The importer walks the chain itself and gives only the absolute matrix, which has to agree
    // with the reader's.
    ASSERT_TRUE(importer.readLocalPlacementChain("#13", chain));
    EXPECT_TRUE(chain.isEqualTo(absolute));
    // The site's own placement has no parent: its absolute matrix is its own.
    ASSERT_TRUE(importer.reader().readLocalPlacement("#3", local, absolute));
    EXPECT_TRUE(absolute.isEqualTo(local));
    geomReadersExpectPoint(Point3d::kOrigin.transformedBy(absolute), 1000, 0, 0, "site");
    ASSERT_TRUE(importer.readLocalPlacementChain("#3", chain));
    EXPECT_TRUE(chain.isEqualTo(local));
}

// One operator with a point before and after the mapping. The point is chosen so that it shows the
// one argument the row is about.
struct GeomOperatorRow {
    const char* name;
    const char* op; // the operator's text, #1 the origin (100,0,0)
    Point3d local;
    Point3d mapped;
};

TEST(IfcGeometryReaders, TransformationOperatorsMoveTurnAndScale)
{
    // The arguments are Axis1, Axis2, the origin, the scale and Axis3. An unset scale counts as 1.
    // At half size, (2,0,0) becomes (1,0,0) and then moves by 100 to (101,0,0). Axis1 is (0,2,0),
    // yet (1,0,0) lands on (100,1,0) and not (100,2,0): the length of an axis is dropped, and only
    // the scale argument changes sizes.
    const GeomOperatorRow rows[] = {
        {"defaults",
         "#9=IFCCARTESIANTRANSFORMATIONOPERATOR3D($,$,#1,1.,$)",
         {1, 0, 0},
         {101, 0, 0}},
        {"no scale", "#9=IFCCARTESIANTRANSFORMATIONOPERATOR3D($,$,#1,$,$)", {1, 0, 0}, {101, 0, 0}},
        {"half size",
         "#9=IFCCARTESIANTRANSFORMATIONOPERATOR3D($,$,#1,0.5,$)",
         {2, 0, 0},
         {101, 0, 0}},
        {"Axis1 of length 2 along Y",
         "#9=IFCCARTESIANTRANSFORMATIONOPERATOR3D(#2,$,#1,1.,$)",
         {1, 0, 0},
         {100, 1, 0}},
        {"Axis2 against Y mirrors",
         "#9=IFCCARTESIANTRANSFORMATIONOPERATOR3D($,#3,#1,1.,$)",
         {0, 1, 0},
         {100, -1, 0}},
    };
    for (const auto& row : rows) {
        CIfcImporter importer;
        // The origin and both directions are loaded for every row, whether its operator refers to
        // them or not, so that the rows need to hold only the operator itself.
        geomReadersLoad(importer, std::string("#1=IFCCARTESIANPOINT((100.,0.,0.))\n"
                                              "#2=IFCDIRECTION((0.,2.,0.))\n"
                                              "#3=IFCDIRECTION((0.,-1.,0.))\n") +
                                      row.op);
        Matrix3d m;
        ASSERT_TRUE(importer.reader().readTransformationOperator("#9", m)) << row.name;
        geomReadersExpectPoint(row.local.transformedBy(m), row.mapped.x, row.mapped.y, row.mapped.z,
                               row.name);
        Matrix3d own;
        ASSERT_TRUE(importer.readTransformationOperator("#9", own)) << row.name;
        EXPECT_TRUE(own.isEqualTo(m)) << row.name;
    }
}

// Follows references over several steps: half space to plane to placement, and mapped item to
// representation map and target operator.
TEST(IfcGeometryReaders, PlanesHalfSpacesAndMappedRepresentations)
{
    CIfcImporter importer;
    geomReadersLoad(importer, "#1=IFCCARTESIANPOINT((0.,0.,2500.))\n"
                              "#2=IFCDIRECTION((0.,0.,-4.))\n"
                              "#3=IFCAXIS2PLACEMENT3D(#1,#2,$)\n"
                              "#4=IFCPLANE(#3)\n"
                              "#5=IFCHALFSPACESOLID(#4,.T.)\n"
                              "#6=IFCCARTESIANPOINT((10.,0.,0.))\n"
                              "#7=IFCAXIS2PLACEMENT3D(#6,$,$)\n"
                              "#8=IFCCARTESIANPOINT((0.,0.))\n"
                              "#9=IFCCARTESIANPOINT((5.,0.))\n"
                              "#10=IFCCARTESIANPOINT((5.,5.))\n"
                              "#11=IFCPOLYLINE((#8,#9,#10,#8))\n"
                              "#12=IFCPOLYGONALBOUNDEDHALFSPACE(#4,.F.,#7,#11)\n"
                              "#13=IFCCARTESIANTRANSFORMATIONOPERATOR3D($,$,#6,1.,$)\n"
                              "#14=IFCREPRESENTATIONMAP(#3,#15)\n"
                              "#15=IFCSHAPEREPRESENTATION(#99,'Body','Brep',(#16))\n"
                              "#17=IFCMAPPEDITEM(#14,#13)\n"
                              "#18=IFCHALFSPACESOLID(#3,.T.)");
    const IfcStepReader& reader = importer.reader();
    Plane plane;
    bool agreement = false;
    ASSERT_TRUE(reader.readHalfSpace("#5", plane, agreement));
    EXPECT_TRUE(agreement);
    geomReadersExpectPoint(plane.pointOnPlane(), 0, 0, 2500, "plane");
    // The placement's axis is (0,0,-4), so the normal must come out with length 1 and still point
    // down.
    EXPECT_TRUE(plane.normal().isEqualTo(Vector3d(0, 0, -1)));
    EXPECT_FALSE(reader.readHalfSpace("#18", plane, agreement)); // no plane as base surface

    std::unique_ptr<Curve3d> boundary;
    // The same plane is read again with .F., so agreement has to be overwritten from true to
    // false.
    ASSERT_TRUE(reader.readPolygonalHalfSpace("#12", plane, agreement, boundary));
    EXPECT_FALSE(agreement);
    const auto points = geomReadersPoints(*boundary);
    ASSERT_EQ(points.size(), 4u);
    // The boundary's third vertex (5,5) is moved by the position at (10,0,0) to (15,5,0). It stays
    // at z 0: the height of 2500 belongs to the base plane and not to the boundary.
    geomReadersExpectPoint(points[2], 15, 5, 0, "boundary moved by its position");

    std::string representation;
    Matrix3d origin;
    Matrix3d target;
    // The map's origin and the item's target come back as two separate matrices, and the
    // representation as a reference only. The read therefore succeeds although the item #16 that
    // #15 lists is not in the table.
    ASSERT_TRUE(reader.readMappedRepresentation("#17", representation, origin, target));
    EXPECT_EQ(representation, "#15");
    geomReadersExpectPoint(Point3d::kOrigin.transformedBy(origin), 0, 0, 2500, "map origin");
    geomReadersExpectPoint(Point3d(1, 0, 0).transformedBy(target), 11, 0, 0, "map target");
}

// A polyline is taken as it is listed, while a poly loop is closed by the reader.
TEST(IfcGeometryReaders, PolylinesAndPolyLoops)
{
    CIfcImporter importer;
    geomReadersLoad(importer, "#1=IFCCARTESIANPOINT((0.,0.,0.))\n"
                              "#2=IFCCARTESIANPOINT((10.,0.,0.))\n"
                              "#3=IFCCARTESIANPOINT((10.,10.))\n"
                              "#4=IFCPOLYLINE((#1,#2,#2,#3))\n"
                              "#5=IFCPOLYLOOP((#1,#2,#3))");
    const IfcStepReader& reader = importer.reader();
    std::unique_ptr<Curve3d> curve;
    ASSERT_TRUE(reader.readCurve("#4", curve));
    auto points = geomReadersPoints(*curve);
    ASSERT_EQ(points.size(), 3u); // the repeated reference is dropped
    geomReadersExpectPoint(points[2], 10, 10, 0, "two coordinates give z 0");

    // The loop names three points and comes back with four, because the first is added again at
    // the end.
    ASSERT_TRUE(reader.readCurve("#5", curve));
    points = geomReadersPoints(*curve);
    ASSERT_EQ(points.size(), 4u);
    const double loop[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        geomReadersExpectPoint(points[static_cast<std::size_t>(i)], loop[i][0], loop[i][1], 0,
                               "A,B,C,A");
    // With the third argument true, the points are turned round before the loop is closed, so it
    // starts and ends at the last point named. Turning the closed ring round instead would give
    // A,C,B,A.
    ASSERT_TRUE(reader.readCurve("#5", curve, true));
    points = geomReadersPoints(*curve);
    ASSERT_EQ(points.size(), 4u);
    const double reversed[4][2] = {{10, 10}, {10, 0}, {0, 0}, {10, 10}};
    for (int i = 0; i < 4; ++i)
        geomReadersExpectPoint(points[static_cast<std::size_t>(i)], reversed[i][0], reversed[i][1],
                               0, "C,B,A,C");
}

// A true result must come with a curve of the expected kind, and a false one must leave the
// pointer alone. The table has each curve type once in a form that can be read, next to variants
// that cannot.
TEST(IfcGeometryReaders, CurveDispatchGivesACurveWheneverItSaysSo)
{
    CIfcImporter importer;
    geomReadersLoad(importer, "#1=IFCCARTESIANPOINT((0.,0.,100.))\n"
                              "#2=IFCAXIS2PLACEMENT3D(#1,$,$)\n"
                              "#3=IFCCIRCLE(#2,500.)\n"
                              "#4=IFCCARTESIANPOINT((0.,0.))\n"
                              "#5=IFCCARTESIANPOINT((5.,0.))\n"
                              "#6=IFCPOLYLINE((#4,#5))\n"
                              "#7=IFCPOLYLOOP((#4,#5,#1))\n"
                              "#8=IFCCOMPOSITECURVESEGMENT(.CONTINUOUS.,.T.,#6)\n"
                              "#9=IFCCOMPOSITECURVESEGMENT(.CONTINUOUS.,.T.,#7)\n"
                              "#10=IFCCOMPOSITECURVESEGMENT(.CONTINUOUS.,.T.,#13)\n"
                              "#11=IFCCOMPOSITECURVE((#8,#9,#10),.F.)\n"
                              "#12=IFCCARTESIANPOINT((5.,5.))\n"
                              "#13=IFCPOLYLINE((#5,#12))\n"
                              "#14=IFCDIRECTION((1.,0.,0.))\n"
                              "#15=IFCVECTOR(#14,1.)\n"
                              "#16=IFCLINE(#4,#15)\n"
                              "#17=IFCELLIPSE(#2,2.,1.)\n"
                              "#18=IFCCOMPOSITECURVE((#9),.F.)\n"
                              "#19=IFCCIRCLE(#2,0.)");
    const IfcStepReader& reader = importer.reader();
    std::unique_ptr<Curve3d> curve;
    // A circle placed in 3D reads like one placed in 2D.
    ASSERT_TRUE(reader.readCurve("#3", curve));
    ASSERT_NE(curve, nullptr);
    // The kind is asserted before each static_cast below, as the cast would go wrong silently on
    // another type of curve.
    ASSERT_EQ(curve->kind(), Curve3d::Kind::kCircArc);
    const auto& circle = static_cast<const CircArcCurve3d&>(*curve).arc();
    EXPECT_TRUE(circle.isClosed());
    EXPECT_DOUBLE_EQ(circle.radius(), 500.0);
    geomReadersExpectPoint(circle.center(), 0, 0, 100, "circle centre");

    ASSERT_TRUE(reader.readCurve("#11", curve));
    ASSERT_EQ(curve->kind(), Curve3d::Kind::kComposite);
    // The segments belong to the composite curve, so the reference to them is good only until the
    // next readCurve replaces the curve.
    const auto& segments = static_cast<const CompositeCurve3d&>(*curve).curves();
    ASSERT_EQ(segments.size(), 2u); // the poly loop segment is left out
    Point3d end;
    // The end comes from the last segment, the polyline from (5,0) to (5,5). This shows that the
    // segment after the one left out is still read.
    ASSERT_TRUE(curve->endPoint(end));
    geomReadersExpectPoint(end, 5, 5, 0, "composite end");

    ASSERT_TRUE(reader.readCurve("#16", curve));
    EXPECT_EQ(curve->kind(), Curve3d::Kind::kLine);
    // Drops the line read just before. Without this the final null check would find that line and
    // say nothing about the three refused reads.
    curve.reset();
    EXPECT_FALSE(reader.readCurve("#17", curve)); // an ellipse is not read
    // Leaving out an unreadable segment is allowed only while another one remains; a composite
    // curve with none left is refused.
    EXPECT_FALSE(reader.readCurve("#18", curve)); // no segment could be read
    EXPECT_FALSE(reader.readCurve("#19", curve)); // a circle without radius
    EXPECT_EQ(curve, nullptr);
}

// One trimmed curve with three points on it. The middle is what tells the two arcs of a circle
// apart, since both have the same start and end. When ok is false the points are not looked at.
struct GeomTrimRow {
    const char* name;
    const char* trimmed; // #20 on the basis curve
    bool ok;
    Point3d start;
    Point3d middle;
    Point3d end;
};

// The circle of radius 1000 about the origin (#3), the one placed at z 50 with its X axis along
// world Y (#6), and the line along +X from the origin (#9; #10 with a vector of length 2).
constexpr const char* kGeomTrimBasis = "#1=IFCCARTESIANPOINT((0.,0.))\n"
                                       "#2=IFCAXIS2PLACEMENT2D(#1,$)\n"
                                       "#3=IFCCIRCLE(#2,1000.)\n"
                                       "#4=IFCCARTESIANPOINT((0.,0.,50.))\n"
                                       "#5=IFCDIRECTION((0.,1.,0.))\n"
                                       "#6=IFCCIRCLE(#7,1000.)\n"
                                       "#7=IFCAXIS2PLACEMENT3D(#4,$,#5)\n"
                                       "#8=IFCVECTOR(#11,1.)\n"
                                       "#9=IFCLINE(#1,#8)\n"
                                       "#10=IFCLINE(#1,#12)\n"
                                       "#11=IFCDIRECTION((1.,0.,0.))\n"
                                       "#12=IFCVECTOR(#11,2.)\n"
                                       "#13=IFCCARTESIANPOINT((1000.,0.))\n"
                                       "#14=IFCCARTESIANPOINT((0.,1000.))\n"
                                       "#15=IFCCARTESIANPOINT((4.,0.,0.))\n"
                                       "#16=IFCCARTESIANPOINT((1.,0.,0.))\n"
                                       "#17=IFCCARTESIANPOINT((1.,1.,0.))\n";

// Brings arcs and trimmed lines into one form: start, middle, end. A curve that is neither an arc
// nor a polyline gives an empty list and fails the caller's size check.
std::vector<Point3d> geomTrimPoints(const Curve3d& curve)
{
    if (curve.kind() == Curve3d::Kind::kCircArc) {
        const auto& arc = static_cast<const CircArcCurve3d&>(curve).arc();
        // The mean of the two angles lies on the arc only if the end angle is counted on from the
        // start. For 270 to 90 degrees that means 270 and 450, with the mean 360 at (1000,0,0);
        // 270 and 90 would give 180, the opposite side.
        return {arc.startPoint(), arc.evalPoint((arc.startAng() + arc.endAng()) / 2.0),
                arc.endPoint()};
    }
    auto points = geomReadersPoints(curve);
    // A trimmed line is expected as a polyline of two points, so its middle is worked out here:
    // from x 1 to x 4 it is 2.5.
    if (points.size() == 2)
        points.insert(points.begin() + 1, points[0] + (points[1] - points[0]) * 0.5);
    return points;
}

// On a circle the sense picks the arc. From (1000,0) to (0,1000) with it, the middle is at 45
// degrees; against it the arc runs from 0 back to -270, with the middle at -135, (-707.1,-707.1).
// On a line the sense sets the direction: both rows by points name x 4 first, but .T. runs from 1
// to 4 along the line and .F. from 4 to 1. Parameters on a line count in vector lengths, so 1 and
// 2 on #10 are x 2 and 4.
const GeomTrimRow kGeomTrimRows[] = {
    {"circle 0 to 90",
     "#20=IFCTRIMMEDCURVE(#3,(IFCPARAMETERVALUE(0.)),(IFCPARAMETERVALUE(90.)),.T.,.PARAMETER.)",
     true,
     {1000, 0, 0},
     {707.1, 707.1, 0},
     {0, 1000, 0}},
    {"circle 270 to 90 with the sense",
     "#20=IFCTRIMMEDCURVE(#3,(IFCPARAMETERVALUE(270.)),(IFCPARAMETERVALUE(90.)),.T.,"
     ".PARAMETER.)",
     true,
     {0, -1000, 0},
     {1000, 0, 0},
     {0, 1000, 0}},
    {"circle 270 to 90 against the sense",
     "#20=IFCTRIMMEDCURVE(#3,(IFCPARAMETERVALUE(270.)),(IFCPARAMETERVALUE(90.)),.F.,"
     ".PARAMETER.)",
     true,
     {0, -1000, 0},
     {-1000, 0, 0},
     {0, 1000, 0}},
    {"circle by points against the sense takes the long way",
     "#20=IFCTRIMMEDCURVE(#3,(#13),(#14),.F.,.CARTESIAN.)",
     true,
     {1000, 0, 0},
     {-707.1, -707.1, 0},
     {0, 1000, 0}},
    {"circle by points with the sense",
     "#20=IFCTRIMMEDCURVE(#3,(#13),(#14),.T.,.CARTESIAN.)",
     true,
     {1000, 0, 0},
     {707.1, 707.1, 0},
     {0, 1000, 0}},
    {"pairs under CARTESIAN take the points",
     "#20=IFCTRIMMEDCURVE(#3,(#14,IFCPARAMETERVALUE(0.)),(#13,IFCPARAMETERVALUE(90.)),.T.,"
     ".CARTESIAN.)",
     true,
     {0, 1000, 0},
     {-707.1, -707.1, 0},
     {1000, 0, 0}},
    {"pairs under PARAMETER take the values",
     "#20=IFCTRIMMEDCURVE(#3,(#14,IFCPARAMETERVALUE(0.)),(#13,IFCPARAMETERVALUE(90.)),.T.,"
     ".PARAMETER.)",
     true,
     {1000, 0, 0},
     {707.1, 707.1, 0},
     {0, 1000, 0}},
    {"angles count from the placement's X axis at its height",
     "#20=IFCTRIMMEDCURVE(#6,(IFCPARAMETERVALUE(0.)),(IFCPARAMETERVALUE(90.)),.T.,.PARAMETER.)",
     true,
     {0, 1000, 50},
     {-707.1, 707.1, 50},
     {-1000, 0, 50}},
    {"same trims", "#20=IFCTRIMMEDCURVE(#3,(#13),(#13),.T.,.CARTESIAN.)", false, {}, {}, {}},
    {"UNSPECIFIED circle",
     "#20=IFCTRIMMEDCURVE(#3,(#13),(#14),.T.,.UNSPECIFIED.)",
     false,
     {},
     {},
     {}},
    {"line by points with the sense",
     "#20=IFCTRIMMEDCURVE(#9,(#15),(#16),.T.,.CARTESIAN.)",
     true,
     {1, 0, 0},
     {2.5, 0, 0},
     {4, 0, 0}},
    {"line by points against the sense",
     "#20=IFCTRIMMEDCURVE(#9,(#15),(#16),.F.,.CARTESIAN.)",
     true,
     {4, 0, 0},
     {2.5, 0, 0},
     {1, 0, 0}},
    {"line by parameters",
     "#20=IFCTRIMMEDCURVE(#9,(IFCPARAMETERVALUE(1.)),(IFCPARAMETERVALUE(4.)),.T.,.PARAMETER.)",
     true,
     {1, 0, 0},
     {2.5, 0, 0},
     {4, 0, 0}},
    {"line by parameters counts in the vector's length",
     "#20=IFCTRIMMEDCURVE(#10,(IFCPARAMETERVALUE(1.)),(IFCPARAMETERVALUE(2.)),.T.,"
     ".PARAMETER.)",
     true,
     {2, 0, 0},
     {3, 0, 0},
     {4, 0, 0}},
    {"line through points off its direction",
     "#20=IFCTRIMMEDCURVE(#9,(#17),(#16),.T.,.CARTESIAN.)",
     false,
     {},
     {},
     {}},
    {"line by the same point twice",
     "#20=IFCTRIMMEDCURVE(#9,(#16),(#16),.T.,.CARTESIAN.)",
     false,
     {},
     {},
     {}},
};

// Also covers the trims that are refused: equal trims, which do not stand for a full circle, a
// trim preference of UNSPECIFIED, and two points whose connection does not run along the basis
// line.
TEST(IfcGeometryReaders, TrimmedCirclesFollowTheSenseAndTrimmedLinesTheirDirection)
{
    for (const auto& row : kGeomTrimRows) {
        CIfcImporter importer;
        geomReadersLoad(importer, std::string(kGeomTrimBasis) + row.trimmed);
        std::unique_ptr<Curve3d> curve;
        // Asserted because the code below dereferences the curve: if a row that should be read
        // were refused, the pointer would be null.
        ASSERT_EQ(importer.reader().readCurve("#20", curve), row.ok) << row.name;
        if (!row.ok) {
            EXPECT_EQ(curve, nullptr) << row.name;
            continue;
        }
        const auto points = geomTrimPoints(*curve);
        ASSERT_EQ(points.size(), 3u) << row.name;
        geomReadersExpectPoint(points[0], row.start.x, row.start.y, row.start.z,
                               std::string(row.name) + " start");
        geomReadersExpectPoint(points[1], row.middle.x, row.middle.y, row.middle.z,
                               std::string(row.name) + " middle");
        geomReadersExpectPoint(points[2], row.end.x, row.end.y, row.end.z,
                               std::string(row.name) + " end");
    }
}

// Goes through the readers in the order a product's shape nests: profiles, faces and solids, then
// the representations that list them, and last the axis curve found through those.
TEST(IfcGeometryReaders, ProfilesFacesAndShapeRepresentations)
{
    CIfcImporter importer;
    geomReadersLoad(importer, "#1=IFCCARTESIANPOINT((0.,0.))\n"
                              "#2=IFCCARTESIANPOINT((4.,0.))\n"
                              "#3=IFCCARTESIANPOINT((4.,2.))\n"
                              "#4=IFCPOLYLINE((#1,#2,#3,#1))\n"
                              "#5=IFCCARTESIANPOINT((100.,50.))\n"
                              "#6=IFCAXIS2PLACEMENT2D(#5,$)\n"
                              "#7=IFCRECTANGLEPROFILEDEF(.AREA.,'R',#6,400.,200.)\n"
                              "#8=IFCARBITRARYCLOSEDPROFILEDEF(.AREA.,'A',#4)\n"
                              "#9=IFCPOLYLOOP((#1,#2,#3))\n"
                              "#10=IFCARBITRARYPROFILEDEFWITHVOIDS(.AREA.,'V',#4,(#4,#9,#20))\n"
                              "#11=IFCFACEOUTERBOUND(#9,.F.)\n"
                              "#12=IFCFACE((#11))\n"
                              "#13=IFCCLOSEDSHELL((#12,#12))\n"
                              "#14=IFCFACETEDBREP(#13)\n"
                              "#15=IFCEXTRUDEDAREASOLID(#7,#16,#17,2800.)\n"
                              "#16=IFCAXIS2PLACEMENT3D(#18,$,$)\n"
                              "#17=IFCDIRECTION((0.,0.,1.))\n"
                              "#18=IFCCARTESIANPOINT((0.,0.,0.))\n"
                              "#19=IFCRECTANGLEPROFILEDEF(.AREA.,'R4',$,400.,200.)\n"
                              "#20=IFCELLIPSE(#6,2.,1.)\n"
                              "#30=IFCSHAPEREPRESENTATION(#99,'Axis','Curve2D',(#4))\n"
                              "#31=IFCSHAPEREPRESENTATION(#99,'Body','SweptSolid',(#15))\n"
                              "#32=IFCSHAPEREPRESENTATION(#99,'Body','Brep',(#14))\n"
                              "#33=IFCPRODUCTDEFINITIONSHAPE($,$,(#30,#31,#32))\n"
                              "#34=IFCSHAPEREPRESENTATION(#99,'Axis','Curve2D',(#4,#9))\n"
                              "#35=IFCPRODUCTDEFINITIONSHAPE($,$,(#34))\n"
                              "#36=IFCSHAPEREPRESENTATION(#99,'Axis','Curve3D',(#4))\n"
                              "#37=IFCPRODUCTDEFINITIONSHAPE($,$,(#36))");
    const IfcStepReader& reader = importer.reader();
    Matrix3d m;
    double x = 0.0;
    double y = 0.0;
    ASSERT_TRUE(reader.readRectangleProfile("#7", m, x, y));
    EXPECT_DOUBLE_EQ(x, 400.0);
    EXPECT_DOUBLE_EQ(y, 200.0);
    geomReadersExpectPoint(Point3d::kOrigin.transformedBy(m), 100, 50, 0, "profile position");
    // The outputs still hold the values from #7, so the identity check shows that an unset
    // position is written as identity and not merely skipped.
    ASSERT_TRUE(reader.readRectangleProfile("#19", m, x, y)); // unset position: at the origin
    EXPECT_TRUE(m.isEqualTo(Matrix3d::kIdentity));

    std::unique_ptr<Curve3d> outer;
    ASSERT_TRUE(reader.readArbitraryProfile("#8", outer));
    // The fourth reference repeats the first and is kept, so the ring stays closed. Only a repeat
    // directly after the same point is dropped, as in the polyline test.
    EXPECT_EQ(geomReadersPoints(*outer).size(), 4u);
    std::vector<std::unique_ptr<Curve3d>> inner;
    ASSERT_TRUE(reader.readProfileWithVoids("#10", outer, inner));
    // The voids are #4, #9 and #20. A poly loop is accepted as a void although it is left out as a
    // segment of a composite curve.
    EXPECT_EQ(inner.size(), 2u); // the ellipse is left out
    // The profile with voids starts with the same arguments as a plain closed one, but the plain
    // reader refuses it by type, so the voids cannot get lost unnoticed.
    EXPECT_FALSE(reader.readArbitraryProfile("#10", outer));

    std::unique_ptr<Curve3d> bound;
    ASSERT_TRUE(reader.readFaceBoundCurve("#11", bound));
    const auto loop = geomReadersPoints(*bound);
    ASSERT_EQ(loop.size(), 4u);
    geomReadersExpectPoint(loop[0], 4, 2, 0, "a bound against its loop runs backwards");
    std::vector<std::string> list;
    ASSERT_TRUE(reader.readFace("#12", list));
    EXPECT_EQ(list, std::vector<std::string>{"#11"});
    ASSERT_TRUE(reader.readFacetedBrep("#14", list));
    // The shell names the same face twice and both references are kept; unlike the points of a
    // polyline, faces are not thinned out. The size of 2 also shows that the list was replaced, as
    // it still held #11 from the face before.
    EXPECT_EQ(list.size(), 2u);

    std::string swept, position, direction;
    double depth = 0.0;
    // The profile, position and direction come back as references for the caller to read in turn;
    // only the depth is a finished value.
    ASSERT_TRUE(reader.readExtrudedAreaSolid("#15", swept, position, direction, depth));
    EXPECT_EQ(swept, "#7");
    EXPECT_EQ(direction, "#17");
    EXPECT_DOUBLE_EQ(depth, 2800.0);

    std::string name, description, found;
    std::vector<std::string> representations;
    ASSERT_TRUE(reader.readProductDefinitionShape("#33", name, description, representations));
    // The search goes by the identifier and not by the type: #31 is a SweptSolid and #32 a Brep,
    // but both are called Body.
    ASSERT_TRUE(reader.findRepresentation(representations, "Body", found));
    EXPECT_EQ(found, "#32"); // the last of two
    EXPECT_FALSE(reader.findRepresentation(representations, "FootPrint", found));
    std::string context, identifier, type;
    ASSERT_TRUE(reader.readShapeRepresentation("#31", context, identifier, type, list));
    EXPECT_EQ(identifier, "Body");
    EXPECT_EQ(type, "SweptSolid");
    EXPECT_EQ(list, std::vector<std::string>{"#15"});

    std::unique_ptr<Curve3d> axis;
    // Finds the representation called Axis among the shape's three and reads its single item. The
    // type must be Curve2D and there must be exactly one item, which the two refused shapes below
    // each break in one way.
    ASSERT_TRUE(reader.readAxisCurve("#33", axis));
    EXPECT_EQ(geomReadersPoints(*axis).size(), 4u);
    // Cleared so that the null check at the end speaks for the refused reads and not for the axis
    // just read.
    axis.reset();
    EXPECT_FALSE(reader.readAxisCurve("#35", axis)); // two items
    EXPECT_FALSE(reader.readAxisCurve("#37", axis)); // not Curve2D
    EXPECT_FALSE(reader.readAxisCurve("$", axis));
    EXPECT_EQ(axis, nullptr);
}

// Products share their leading arguments, from the global id to the representation. Placement and
// representation are handed back as references and not followed, so the table does without #2, #3
// and #4.
TEST(IfcGeometryReaders, ProductsDoorsWindowsSpacesAndFillings)
{
    CIfcImporter importer;
    geomReadersLoad(importer,
                    "#1=IFCDOOR('gd',#2,'Tür',$,$,#3,#4,$,$,0.9)\n"
                    "#5=IFCWINDOW('gw',#2,'Fenster',$,$,#3,#4,$,1.25,1.01)\n"
                    "#6=IFCDOOR('g8',#2,'kurz',$,$,#3,#4,$)\n"
                    "#7=IFCSPACE('gs',#2,'R1','d','t',#3,#4,'Küche',.ELEMENT.,.INTERNAL.,$)\n"
                    "#8=IFCRELFILLSELEMENT('gr',#2,'rel','desc',#9,#1)\n"
                    "#9=IFCOPENINGELEMENT('go',#2,'o',$,$,#3,#4,$)");
    const IfcStepReader& reader = importer.reader();
    std::string g, n, p, r;
    double height = 0.0;
    double width = 0.0;
    ASSERT_TRUE(reader.readDoor("#1", g, n, p, r, height, width));
    // An unset height does not make the read fail. It comes back as the largest finite double, so
    // a caller has to test for that before calculating with it; the width after it is still read.
    EXPECT_EQ(height, 1.7976931348623157e308);
    EXPECT_DOUBLE_EQ(width, 0.9);
    EXPECT_EQ(n, "Tür");
    EXPECT_EQ(p, "#3");
    EXPECT_EQ(r, "#4");
    // A door has the same argument layout as a window here, so only the check of the type name can
    // refuse it.
    EXPECT_FALSE(reader.readWindow("#1", g, n, p, r, height, width));
    ASSERT_TRUE(reader.readWindow("#5", g, n, p, r, height, width));
    EXPECT_DOUBLE_EQ(height, 1.25);
    EXPECT_DOUBLE_EQ(width, 1.01);
    // Emptied so that the joined text below shows only what the failing read itself wrote.
    g = n = p = r = "";
    EXPECT_FALSE(reader.readDoor("#6", g, n, p, r, height, width));
    // #6 ends before the height and width, so the read fails there with the first four values
    // already set. A false result from readDoor does not mean that the outputs are unchanged, as
    // it does for readPoint3d.
    EXPECT_EQ(g + n + p + r, "g8kurz#3#4"); // filled as far as the read got

    IfcSpaceArgs space;
    ASSERT_TRUE(reader.readSpace("#7", space));
    EXPECT_EQ(space.longName, "Küche");
    EXPECT_EQ(space.interiorOrExterior, ".INTERNAL.");
    EXPECT_EQ(space.objectPlacement, "#3");
    // An unset elevation is reported as kIfcNoSize, which keeps it apart from a real elevation of
    // 0.
    EXPECT_EQ(space.elevationWithFlooring, kIfcNoSize);

    std::string owner, description, opening, filling;
    // The opening comes before the element that fills it, so #9 is the hole and #1 the door.
    // Swapping the two outputs would still compile, as both are strings.
    ASSERT_TRUE(reader.readRelFillsElement("#8", g, n, owner, description, opening, filling));
    EXPECT_EQ(opening, "#9");
    EXPECT_EQ(filling, "#1");
    EXPECT_EQ(n, "rel");
    EXPECT_EQ(owner, "#2");
    // Reads just the arguments that products have in common, and so works on an opening element,
    // which has no size arguments.
    ASSERT_TRUE(reader.readProductArgs("#9", g, n, p, r));
    EXPECT_EQ(g, "go");
}

// Numbers are written as short as they go: 10.0 gives 10 with no decimal point, while 2.5 and
// -0.25 keep their decimals. The separator stands only between numbers, so one number has none and
// an empty list gives an empty text.
TEST(IfcGeometryReaders, NumberListsForNames)
{
    const struct {
        std::vector<double> numbers;
        const char* text;
    } rows[] = {{{2.5, 10, 0}, "2.5_10_0"},
                {{100}, "100"},
                {{17.5}, "17.5"},
                {{}, ""},
                {{-0.25, 240}, "-0.25_240"}};
    for (const auto& row : rows)
        EXPECT_EQ(joinNumbers(row.numbers, "_"), row.text);
    EXPECT_EQ(joinNumbers({15, 240}, ", "), "15, 240");
}

} // namespace
} // namespace housedesk::ifc
