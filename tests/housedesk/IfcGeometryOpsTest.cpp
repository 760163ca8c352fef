// The import's solid, region and measuring operations and the element classes on solids made for
// each case in a drawing of their own.
#include "housedesk/ifc/IfcGeometryOps.h"
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "housedesk/ifc/IfcLengthScale.h"
#include "housedesk/ifc/IfcReaderTypes.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/modeler/DbSolid.h"
#include "platform/modeler/Modeler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace housedesk::ifc {
namespace {

// The tolerance applies to each coordinate, not to the distance. A failure is reported at these
// lines and not at the caller's, which is why the tests with rows set a trace.
void geomOpsExpectPoint(const Point3d& actual, const Point3d& expected, double tol = 1e-6)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// The solid is stored in the drawing and only its id comes back. If that fails, the failure is
// recorded and the caller goes on with a null id.
ObjectId geomOpsBox(host::db::Database& db, const Point3d& lo, const Point3d& hi)
{
    tvx::Result<ObjectId> id = modeler::appendSolidToModelSpace(db, modeler::Solid3d::box(lo, hi));
    EXPECT_TRUE(id.ok());
    return id.ok() ? *id : ObjectId();
}

// A box of the sizes given, its long side turned by the angle about the world Z axis.
ObjectId geomOpsTurnedBox(host::db::Database& db, double length, double width, double height,
                          double degrees)
{
    // The box is turned while its corner is still at the origin and moved afterwards, so that
    // corner ends at (1000, 2000, 0) for any angle. In the other order the turn would swing the
    // corner away.
    modeler::Solid3d box = modeler::Solid3d::box(Point3d(0, 0, 0), Point3d(length, width, height));
    box.transformBy(Matrix3d::rotation(degrees * std::numbers::pi / 180, Vector3d::kZAxis));
    box.transformBy(Matrix3d::translation(Vector3d(1000, 2000, 0)));
    tvx::Result<ObjectId> id = modeler::appendSolidToModelSpace(db, box);
    EXPECT_TRUE(id.ok());
    return id.ok() ? *id : ObjectId();
}

// The last argument of the pointer makes erased entities open as well, without which this could
// not tell them apart. An id that cannot be opened at all gives false, just like a living entity.
bool geomOpsErased(ObjectId id)
{
    host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForRead, true);
    return entity && entity->isErased();
}

// A solid that cannot be read gives −1, which no expected volume can match.
double geomOpsVolume(ObjectId id)
{
    modeler::Solid3d solid;
    return modeler::readSolid(id, solid) ? solid.volume() : -1.0;
}

} // namespace

TEST(IfcGeometryOps, RectangleRegionStartsAtTheMiddleOfItsPlusXSide)
{
    std::unique_ptr<modeler::Region> region;
    std::unique_ptr<Polyline3d> xLine;
    std::unique_ptr<Polyline3d> yLine;
    ASSERT_TRUE(rectangleRegion(Matrix3d(), 4, 2, region, xLine, yLine));
    // The middle of the side comes first and the four corners follow counter-clockwise. The start
    // is not repeated at the end.
    const std::vector<Point3d> expected = {Point3d(2, 0, 0), Point3d(2, 1, 0), Point3d(-2, 1, 0),
                                           Point3d(-2, -1, 0), Point3d(2, -1, 0)};
    ASSERT_EQ(region->stretchPoints().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        geomOpsExpectPoint(region->stretchPoints()[i], expected[i]);
    // The extra point lies on a straight side, so it adds nothing to the area of 4 × 2.
    EXPECT_NEAR(region->area(), 8.0, 1e-9);
    geomOpsExpectPoint(xLine->vertexAt(0), Point3d(-2, 0, 0));
    geomOpsExpectPoint(yLine->vertexAt(1), Point3d(0, 1, 0));

    // The longest side moved to mid-width is the axis.
    LineSeg3d axis, width;
    // The longest side lies at y = 1 or y = −1 and moves by half the width, 1, to y = 0. The side
    // split by the starting point still counts with its full 2 as the width.
    ASSERT_TRUE(axisOfRegion(*region, axis, width));
    EXPECT_NEAR(width.length(), 2.0, 1e-9);
    EXPECT_NEAR(axis.length(), 4.0, 1e-9);
    EXPECT_NEAR(axis.startPoint().y, 0.0, 1e-9);
    EXPECT_NEAR(axis.endPoint().y, 0.0, 1e-9);

    EXPECT_FALSE(regionFromPoints({Point3d(0, 0, 0), Point3d(1, 0, 0)}, region));
    // A last point repeating the first adds no side.
    ASSERT_TRUE(regionFromPoints(
        {Point3d(0, 0, 0), Point3d(3, 0, 0), Point3d(3, 1, 0), Point3d(0, 0, 0)}, region));
    // Four points go in and three remain, because the closing point is dropped. A region made from
    // a closed outline thus has the same points as one made from an open outline.
    EXPECT_EQ(region->stretchPoints().size(), 3u);
}

TEST(IfcGeometryOps, MeasuresInTheWallsFrameAlsoWhenTheWallIsTurned)
{
    // The box of the measuring rule: 5000 × 300 × 2800, the axis at mid-width on the bottom.
    double length = 0, width = 0, height = 0;
    std::unique_ptr<Curve3d> axis;
    // With the identity as frame the measures are the plain differences of the corners, such as
    // 5100 − 100 = 5000. The axis lies at y = (200 + 500) / 2 = 350.
    ASSERT_TRUE(measureExtents(Extents3d(Point3d(100, 200, 0), Point3d(5100, 500, 2800)),
                               Matrix3d(), length, width, height, axis));
    EXPECT_DOUBLE_EQ(length, 5000);
    EXPECT_DOUBLE_EQ(width, 300);
    EXPECT_DOUBLE_EQ(height, 2800);
    ASSERT_NE(axis, nullptr);
    Point3d s, e;
    ASSERT_TRUE(axis->startPoint(s) && axis->endPoint(e));
    geomOpsExpectPoint(s, Point3d(100, 350, 0));
    geomOpsExpectPoint(e, Point3d(5100, 350, 0));
    // A width of 1000 or more has no axis.
    axis.reset();
    // The limit itself already counts as too wide: 1000 gives the measures and true, but no axis.
    // Callers must therefore test the axis apart from the result. A width of 0, in the next call,
    // fails altogether.
    EXPECT_TRUE(measureExtents(Extents3d(Point3d(0, 0, 0), Point3d(5000, 1000, 10)), Matrix3d(),
                               length, width, height, axis));
    EXPECT_EQ(axis, nullptr);
    EXPECT_FALSE(measureExtents(Extents3d(Point3d(0, 0, 0), Point3d(5000, 0, 10)), Matrix3d(),
                                length, width, height, axis));

    // The same wall turned by 30°, with and without an axis curve: the same measures, the axis
    // along the wall's middle.
    host::db::Database db;
    const ObjectId turned = geomOpsTurnedBox(db, 5000, 300, 2800, 30);
    // The unit vectors along and across the turned wall; the second is the first turned by a
    // further 90°. Going 150 across, half the width, from the corner (1000, 2000, 0) gives the
    // expected axis start.
    const Vector3d along(std::cos(std::numbers::pi / 6), std::sin(std::numbers::pi / 6), 0);
    const Vector3d across(-along.y, along.x, 0);
    const Point3d start = Point3d(1000, 2000, 0) + across * 150;
    // The given curve runs along a long bottom edge and not along the middle. The measured axis
    // still has to come out at mid-width, so the curve sets the direction and not the position.
    const Polyline3d axisCurve({Point3d(1000, 2000, 0), Point3d(1000, 2000, 0) + along * 5000});
    // The casts give both entries the same pointer type, without which the braced list has no
    // common type for the loop.
    for (const Curve3d* given :
         {static_cast<const Curve3d*>(&axisCurve), static_cast<const Curve3d*>(nullptr)}) {
        SCOPED_TRACE(given ? "with an axis" : "without an axis");
        Matrix3d placement;
        Matrix3d toFrame;
        // The result tells whether the frame came from an axis curve, not whether there is a
        // frame: toFrame is used for measuring in both passes. Both matrices are fresh in each
        // pass because the call writes to them.
        EXPECT_EQ(computeWallFrame(turned, given, placement, toFrame), given != nullptr);
        axis.reset();
        ASSERT_TRUE(measureSolid(turned, toFrame, length, width, height, axis));
        EXPECT_NEAR(length, 5000, 1e-6);
        EXPECT_NEAR(width, 300, 1e-6);
        EXPECT_NEAR(height, 2800, 1e-6);
        ASSERT_NE(axis, nullptr);
        ASSERT_TRUE(axis->startPoint(s) && axis->endPoint(e));
        // The start is fixed in world coordinates, so the axis has been brought back from the
        // wall's frame. The end is checked relative to the start, which tests direction and
        // length.
        geomOpsExpectPoint(s, given ? Point3d(1000, 2000, 0) + across * 150 : start);
        geomOpsExpectPoint(e, s + along * 5000);
    }
    EXPECT_FALSE(measureSolid(ObjectId(), Matrix3d(), length, width, height, axis));
}

TEST(IfcGeometryOps, AWallFrameWithoutAxisTakesTheLongerSideOfTheBoxAsX)
{
    host::db::Database db;
    // This box is 300 along x and 5000 along y, so the longer side is the one that is not along
    // the world X axis.
    const ObjectId wall = geomOpsBox(db, Point3d(10, 20, 0), Point3d(310, 5020, 2500));
    Matrix3d placement;
    Matrix3d toFrame;
    EXPECT_FALSE(computeWallFrame(wall, nullptr, placement, toFrame));
    Point3d o;
    Vector3d x, y, z;
    placement.getCoordSystem(o, x, y, z);
    geomOpsExpectPoint(o, Point3d(10, 20, 0));
    // The axes are added to the origin because the helper compares points. The frame's x is the
    // world's y and the reverse, so the far end of the wall at (10, 5020, 0) lands at (5000, 0, 0)
    // in the frame.
    geomOpsExpectPoint(Point3d::kOrigin + x, Point3d(0, 1, 0));
    geomOpsExpectPoint(Point3d::kOrigin + y, Point3d(1, 0, 0));
    geomOpsExpectPoint(Point3d(10, 5020, 0).transformedBy(toFrame), Point3d(5000, 0, 0));

    // Without a solid the placement's own system is the frame.
    Matrix3d given = Matrix3d::translation(Vector3d(5, 6, 7));
    // The matrix handed in matters only in this case. toFrame is then its inverse and takes the
    // placement's origin (5, 6, 7) to zero.
    EXPECT_FALSE(computeWallFrame(ObjectId(), nullptr, given, toFrame));
    geomOpsExpectPoint(Point3d(5, 6, 7).transformedBy(toFrame), Point3d(0, 0, 0));
}

TEST(IfcGeometryOps, UnionsAndBooleansByTheFilesOperator)
{
    host::db::Database db;
    const ObjectId only = geomOpsBox(db, Point3d(0, 0, 0), Point3d(1, 1, 1));
    // A single solid is its own union: it comes back under the same id and with its volume
    // unchanged.
    EXPECT_EQ(uniteSolids({only}), only);
    EXPECT_NEAR(geomOpsVolume(only), 1.0, 1e-9);
    EXPECT_TRUE(uniteSolids({ObjectId(), only}).isNull()) << "the first cannot be opened";

    const ObjectId a = geomOpsBox(db, Point3d(0, 0, 0), Point3d(10, 10, 10));
    const ObjectId b = geomOpsBox(db, Point3d(10, 0, 0), Point3d(20, 10, 10));
    // A null id after the first is skipped, whereas a null first one gave a null result above. The
    // union lives on under the first id and the other solid is erased, so ids kept to later solids
    // no longer name a living one.
    EXPECT_EQ(uniteSolids({a, ObjectId(), b}), a);
    EXPECT_NEAR(geomOpsVolume(a), 2000.0, 1e-6);
    EXPECT_TRUE(geomOpsErased(b));

    struct Row {
        const char* op;
        double volume; // of the result, −1 when both are gone
    };
    // The two boxes of 1000 share 5 × 5 × 10 = 250. That leaves 750 for the difference, 1750 for
    // the union and 250 for the intersection. The operator must carry its dots as in the file:
    // without them it is as unknown as .XOR..
    const Row rows[] = {{".DIFFERENCE.", 750.0},
                        {".UNION.", 1750.0},
                        {".INTERSECTION.", 250.0},
                        {".XOR.", -1.0},
                        {"DIFFERENCE", -1.0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.op);
        const ObjectId first = geomOpsBox(db, Point3d(0, 0, 0), Point3d(10, 10, 10));
        const ObjectId second = geomOpsBox(db, Point3d(5, 5, 0), Point3d(15, 15, 10));
        const ObjectId result = booleanByOperator(r.op, first, second);
        // The second solid is used up whatever the operator is, even an unknown one.
        EXPECT_TRUE(geomOpsErased(second));
        if (r.volume < 0) {
            EXPECT_TRUE(result.isNull());
            // An operator that is not known erases the first solid too, so after a null result
            // neither id can be used any more.
            EXPECT_TRUE(geomOpsErased(first));
            continue;
        }
        ASSERT_EQ(result, first);
        EXPECT_NEAR(geomOpsVolume(result), r.volume, 1e-6);
        host::db::ObjectPtr<host::db::Entity> entity(result);
        EXPECT_EQ(entity->colorIndex(), 1);
    }
    // Solids that do not meet have no intersection: both go.
    const ObjectId far1 = geomOpsBox(db, Point3d(0, 0, 0), Point3d(1, 1, 1));
    const ObjectId far2 = geomOpsBox(db, Point3d(5, 5, 5), Point3d(6, 6, 6));
    EXPECT_TRUE(booleanByOperator(".INTERSECTION.", far1, far2).isNull());
    EXPECT_TRUE(geomOpsErased(far1) && geomOpsErased(far2));
}

TEST(IfcGeometryOps, SlicesAndExtrusionsKeepTheSideAsked)
{
    const Plane cut(Point3d(0, 0, 1000), Vector3d(0, 0, 1));
    modeler::Solid3d solid = modeler::Solid3d::box(Point3d(0, 0, 0), Point3d(10, 10, 3000));
    // True keeps the side the normal points to, here from 1000 up to 3000, and false the side
    // below the plane. The solid is changed in place, which is why it is built anew before each
    // cut.
    ASSERT_TRUE(sliceSolid(cut, true, solid));
    EXPECT_NEAR(solid.volume(), 100 * 2000.0, 1e-6);
    solid = modeler::Solid3d::box(Point3d(0, 0, 0), Point3d(10, 10, 3000));
    ASSERT_TRUE(sliceSolid(cut, false, solid));
    EXPECT_NEAR(solid.volume(), 100 * 1000.0, 1e-6);
    // Nothing behind the plane: unchanged and false.
    solid = modeler::Solid3d::box(Point3d(0, 0, 2000), Point3d(10, 10, 3000));
    EXPECT_FALSE(sliceSolid(cut, false, solid));
    EXPECT_NEAR(solid.volume(), 100 * 1000.0, 1e-6);

    std::unique_ptr<modeler::Region> square;
    ASSERT_TRUE(regionFromPoints(
        {Point3d(0, 0, 0), Point3d(10, 0, 0), Point3d(10, 10, 0), Point3d(0, 10, 0)}, square));
    modeler::Solid3d made;
    // The volumes fit a body rising 50000 from the region: 49000 of it lies beyond the plane at
    // 1000, and 1000 between region and plane. The flag thus works the other way round from that
    // of sliceSolid: false keeps the part the normal points to.
    ASSERT_TRUE(extrudeAndSlice(*square, cut, false, made));
    EXPECT_NEAR(made.volume(), 100 * 49000.0, 1e-3);
    ASSERT_TRUE(extrudeAndSlice(*square, cut, true, made));
    EXPECT_NEAR(made.volume(), 100 * 1000.0, 1e-6);

    ASSERT_TRUE(extrudeRegion(250, Vector3d(0, 0, 1), *square, made));
    EXPECT_NEAR(made.volume(), 25000.0, 1e-6);
    // The direction lies in the plane of the region, so no volume is swept. The solid still holds
    // the body of the call before, and the check that follows makes sure it is not left there.
    EXPECT_FALSE(extrudeRegion(250, Vector3d(1, 0, 0), *square, made));
    EXPECT_TRUE(made.isNull()) << "a failed extrusion hands out no solid";
}

TEST(IfcGeometryOps, SamplesLengthsAndNearestPoints)
{
    const Polyline3d poly({Point3d(0, 0, 0), Point3d(3, 0, 0), Point3d(3, 4, 0)});
    const host::geom::CircArcCurve3d circle(
        host::geom::CircArc3d(Point3d(0, 0, 0), Vector3d::kZAxis, 1000));
    // The stray point is there to show that curveSamplePoints empties the list, while
    // appendCurvePoints keeps what it finds. The circle's points therefore begin at index 3.
    std::vector<Point3d> points{Point3d(9, 9, 9)};
    ASSERT_TRUE(curveSamplePoints(poly, points));
    EXPECT_EQ(points.size(), 3u) << "emptied first";
    ASSERT_TRUE(appendCurvePoints(circle, points));
    ASSERT_EQ(points.size(), 6u) << "a full circle gives 3 points, after the polyline's";
    geomOpsExpectPoint(points[3], Point3d(1000, 0, 0));
    geomOpsExpectPoint(points[4], Point3d(-1000, 0, 0));
    host::geom::CompositeCurve3d chain;
    // The chain gets a copy, so poly can still be used on its own below.
    chain.append(poly.copy());
    ASSERT_TRUE(curveSamplePoints(chain, points));
    // Inside a composite curve the polyline is no longer given by its 3 vertices: the chain as a
    // whole is sampled at 20 points, the last one being its end.
    EXPECT_EQ(points.size(), 20u);
    geomOpsExpectPoint(points.back(), Point3d(3, 4, 0));
    // An infinite line has no start or end between which to sample.
    EXPECT_FALSE(curveSamplePoints(host::geom::LineCurve3d(host::geom::Line3d()), points));

    EXPECT_DOUBLE_EQ(curveLength(&poly), 7.0);
    EXPECT_DOUBLE_EQ(curveLength(&chain), 7.0);
    // Without a curve the length is −1 and not 0, so an unknown length can be told from an empty
    // one.
    EXPECT_DOUBLE_EQ(curveLength(nullptr), -1.0);

    // The first two points are both at distance 1 from the origin and the last two both at 0.5. In
    // both searches the later one of equal points wins, so the order of the list decides.
    const std::vector<Point3d> tie = {Point3d(1, 0, 0), Point3d(0, 1, 0), Point3d(0, 0.5, 0),
                                      Point3d(0, -0.5, 0)};
    geomOpsExpectPoint(farthestPoint(tie, Point3d::kOrigin), Point3d(0, 1, 0));
    geomOpsExpectPoint(nearestPoint(tie, Point3d::kOrigin), Point3d(0, -0.5, 0));

    const Plane floor(Point3d(0, 0, 0), Vector3d::kZAxis);
    // The distance keeps its sign: a line from the plane down to z = −2 gives −2, neither 0 for
    // its start nor 2.
    EXPECT_DOUBLE_EQ(
        signedDistanceToPlane(Polyline3d({Point3d(0, 0, 0), Point3d(0, 0, -2)}), floor), -2.0);
    EXPECT_DOUBLE_EQ(signedDistanceToPlane(poly, floor), 0.0);

    const Matrix3d from = Matrix3d::translation(Vector3d(1, 2, 3));
    const Matrix3d to = Matrix3d::rotation(std::numbers::pi / 2, Vector3d::kZAxis);
    // The point lies 1 along x from the origin of the first system. The matrix puts it at the same
    // place in the second, whose x axis is the world's y, hence (0, 1, 0).
    geomOpsExpectPoint(Point3d(2, 2, 3).transformedBy(alignMatrix(from, to)), Point3d(0, 1, 0));
    geomOpsExpectPoint(matrixOrigin(from), Point3d(1, 2, 3));
}

TEST(IfcGeometryOps, SurfacesFromCurvesUniteIntoSolids)
{
    modeler::Solid3d box = modeler::Solid3d::box(Point3d(0, 0, 0), Point3d(2, 3, 4));
    std::vector<modeler::Surface> faces = box.explodeFaces();
    std::vector<const modeler::Surface*> pointers;
    // The pointers lead into faces, so that vector must neither change nor go before the solid is
    // made.
    for (const auto& f : faces)
        pointers.push_back(&f);
    modeler::Solid3d made;
    ASSERT_TRUE(solidFromSurfaces(pointers, made));
    EXPECT_NEAR(made.volume(), 24.0, 1e-9);
    EXPECT_FALSE(solidFromSurfaces({}, made));

    std::unique_ptr<modeler::Surface> surface;
    // The polyline does not return to its first point, so the fourth side is closed on the way to
    // the surface: 4 × 4 = 16.
    ASSERT_TRUE(surfaceFromCurve(
        Polyline3d({Point3d(0, 0, 0), Point3d(4, 0, 0), Point3d(4, 4, 0), Point3d(0, 4, 0)}),
        surface));
    EXPECT_NEAR(surface->area(), 16.0, 1e-9);

    std::unique_ptr<modeler::Region> region;
    LineSeg3d axis, width;
    ASSERT_TRUE(regionAndAxisFromCurve(Polyline3d({Point3d(0, 0, 0), Point3d(5000, 0, 0),
                                                   Point3d(5000, 240, 0), Point3d(0, 240, 0)}),
                                       region, axis, width));
    // The two long sides lie at y = 0 and y = 240, so the axis lies between them at y = 120.
    EXPECT_NEAR(width.length(), 240, 1e-9);
    geomOpsExpectPoint(axis.startPoint(), Point3d(0, 120, 0));
    geomOpsExpectPoint(axis.endPoint(), Point3d(5000, 120, 0));
}

TEST(IfcElements, ACurtainWallIsMeasuredFromItsUnitedBody)
{
    struct Row {
        const char* name;
        double thickness;
        bool axis;
    };
    // The second thickness lies above the limit of 1000 for an axis, so that wall is measured but
    // gets none.
    const Row rows[] = {{"200 thick", 200, true}, {"1200 thick", 1200, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The drawing is declared before the wall and so outlives it, since the wall holds ids of
        // solids stored in it.
        host::db::Database db;
        IfcCurtainWall wall("#5=IFCCURTAINWALL(...)", "#5", "gid", "Fassade", "#6", "#7");
        EXPECT_FALSE(wall.createBodySolid()) << "no body solids";
        // The body in two pieces, united first.
        wall.bodySolids.push_back(
            geomOpsBox(db, Point3d(0, 0, 0), Point3d(3000, r.thickness, 3000)));
        // The second half meets the first at x = 3000. The length of 6000 below can only come from
        // the united body, which keeps the id of the first piece.
        wall.bodySolids.push_back(
            geomOpsBox(db, Point3d(3000, 0, 0), Point3d(6000, r.thickness, 3000)));
        ASSERT_TRUE(wall.createBodySolid());
        EXPECT_EQ(wall.bodySolid, wall.bodySolids.front());
        EXPECT_NEAR(wall.length, 6000, 1e-6);
        EXPECT_NEAR(wall.thickness, r.thickness, 1e-6);
        EXPECT_NEAR(wall.height, 3000, 1e-6);
        EXPECT_EQ(wall.measuredAxis != nullptr, r.axis);
        if (r.axis) {
            Point3d s, e;
            ASSERT_TRUE(wall.measuredAxis->startPoint(s) && wall.measuredAxis->endPoint(e));
            geomOpsExpectPoint(s, Point3d(0, 100, 0));
            geomOpsExpectPoint(e, Point3d(6000, 100, 0));
            EXPECT_NEAR(wall.getLength(), 6000, 1e-6);
        }
        // With an axis the reference point is its start, at half the thickness of 200. Without one
        // it is the lower corner of the box.
        geomOpsExpectPoint(wall.referencePoint, r.axis ? Point3d(0, 100, 0) : Point3d(0, 0, 0));
    }
}

TEST(IfcElements, WallsKeepTheirAxesAndTakeTheirSolidsAlongWhenTheyGo)
{
    host::db::Database db;
    // The ids are kept outside the block so that the solids can still be looked up once the wall
    // is gone.
    ObjectId own, partSolid1, partSolid2;
    {
        IfcWall wall("#1=IFCWALL(...)", "#1", "g", "Wand", "#2", "#3", 0);
        // Without an axis the length is −1 while the axis vector is zero, so the two do not agree
        // as a test for a missing axis curve.
        EXPECT_DOUBLE_EQ(wall.getLength(), -1.0);
        EXPECT_EQ(wall.getAxisVector().length(), 0.0);
        wall.setPlacement(Matrix3d::translation(Vector3d(0, 0, 250)));
        // Setting the placement is followed by this call to bring its height of 250 into
        // baseElevation. Setting an axis needs no such call: the elevation below follows the axis
        // at once, first to 100 and then to 0.
        wall.updateBaseElevation();
        EXPECT_DOUBLE_EQ(wall.baseElevation, 250);
        wall.setBodyAxis(std::make_unique<Polyline3d>(
            std::vector<Point3d>{Point3d(0, 0, 100), Point3d(3000, 0, 100)}));
        EXPECT_DOUBLE_EQ(wall.getLength(), 3000);
        EXPECT_DOUBLE_EQ(wall.baseElevation, 100);
        // The representation's axis wins over the body's.
        wall.setRepresentationAxis(std::make_unique<Polyline3d>(
            std::vector<Point3d>{Point3d(0, 0, 0), Point3d(0, 4000, 0)}));
        EXPECT_DOUBLE_EQ(wall.getLength(), 4000);
        EXPECT_DOUBLE_EQ(wall.baseElevation, 0);
        geomOpsExpectPoint(Point3d::kOrigin + wall.getAxisVector(), Point3d(0, 4000, 0));

        own = geomOpsBox(db, Point3d(0, 0, 0), Point3d(1, 1, 1));
        wall.bodySolids.push_back(own);
        // The wall does have a solid here and still returns false. The same call succeeds further
        // down, once the wall has parts, and then takes its own solid as the body.
        EXPECT_FALSE(wall.createBodySolid()) << "a wall without parts is not united here";
        for (ObjectId* solid : {&partSolid1, &partSolid2}) {
            auto part = std::make_unique<IfcWall>("", "#9", "", "", "", "", 1);
            *solid = geomOpsBox(db, Point3d(0, 0, 5), Point3d(1, 1, 6));
            part->bodySolids.push_back(*solid);
            // The part now belongs to the wall, which is what lets its solid go together with the
            // wall at the end of the block.
            wall.parts.push_back(std::move(part));
        }
        EXPECT_EQ(wall.getPart(1), wall.parts[1].get());
        // Indices count from 0, and one past the end or below 0 gives null instead of reading
        // outside the list. The pointers handed out remain owned by the wall.
        EXPECT_EQ(wall.getPart(2), nullptr);
        EXPECT_EQ(wall.getDoor(0), nullptr);
        wall.doors.push_back(
            std::make_unique<IfcDoor>("", "#20", "#21", "", "", "", "", 2100, 1010));
        EXPECT_NE(wall.getDoor(0), nullptr);
        EXPECT_EQ(wall.getDoor(1), nullptr);
        EXPECT_EQ(wall.getDoor(-1), nullptr);
        EXPECT_FALSE(wall.doors[0]->createBodySolid());
        // The constructor takes the height before the width, so 1010 is the width.
        EXPECT_DOUBLE_EQ(wall.doors[0]->width, 1010);
        ASSERT_TRUE(wall.createBodySolid());
        EXPECT_EQ(wall.bodySolid, own);
    }
    // The end of the block destroyed the wall, which erased its own solid and, through the parts
    // it owns, theirs. Code that needs a solid for longer must not leave it with the wall.
    EXPECT_TRUE(geomOpsErased(own));
    EXPECT_TRUE(geomOpsErased(partSolid1));
    EXPECT_TRUE(geomOpsErased(partSolid2));
}

TEST(IfcElements, PropertiesAreDecodedFromTheFilesText)
{
    ifcPropertySet set("'Pset_SpaceCommon'");
    EXPECT_FALSE(set.hasProperties());
    set.addProperty(ifcProperty("'Reference'", "IFCLABEL('R\\X2\\00FC\\X0\\ck')"));
    ASSERT_TRUE(set.hasProperties());
    EXPECT_EQ(set.name, "Pset_SpaceCommon");
    EXPECT_EQ(set.properties[0].name, "Reference");
    // The literal is split because a hex escape takes every hex digit that follows: joined, the c
    // of "ck" would be read as part of \xBC.
    EXPECT_EQ(set.properties[0].value, "R\xC3\xBC"
                                       "ck");
}

} // namespace housedesk::ifc

namespace housedesk::ifc {
namespace {

// An importer of a file in metres: 0.001 file units per millimetre.
std::unique_ptr<CIfcImporter> geomOpsMetreImporter()
{
    auto importer = std::make_unique<CIfcImporter>();
    std::string message;
    EXPECT_TRUE(importer->loadText("DATA;\n#1=IFCUNITASSIGNMENT((#2));\n"
                                   "#2=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.);\nENDSEC;\n",
                                   message))
        << message;
    // The unit has to be read before setLengthScale, which derives the scale from it.
    EXPECT_TRUE(importer->readUnitAssignment("#1"));
    importer->setLengthScale();
    return importer;
}

} // namespace

TEST(IfcLengthScale, MetresBecomeMillimetresAndSolidsKeepTheirLowerCorner)
{
    const auto metres = geomOpsMetreImporter();
    ASSERT_NEAR(metres->lengthScale(), 0.001, 1e-15);
    // An importer without a loaded file leaves lengths as they are, as the unchanged point below
    // shows.
    const CIfcImporter millimetres;

    double value = 2.5;
    // The scale is file units per millimetre, so lengths are divided by it: 2.5 / 0.001 = 2500.
    EXPECT_DOUBLE_EQ(lengthScale(*metres, value), 2500);
    Point3d point(1, 2, 3);
    lengthScale(millimetres, point);
    geomOpsExpectPoint(point, Point3d(1, 2, 3));

    Matrix3d placement = Matrix3d::rotation(std::numbers::pi / 2, Vector3d::kZAxis);
    placement(0, 3) = 3.5;
    placement(2, 3) = 2.8;
    // Only the translation is converted. Scaling the axes as well would turn the placement into
    // one that enlarges whatever is moved by it.
    lengthScale(*metres, placement);
    Point3d o;
    Vector3d x, y, z;
    placement.getCoordSystem(o, x, y, z);
    geomOpsExpectPoint(o, Point3d(3500, 0, 2800));
    geomOpsExpectPoint(Point3d::kOrigin + x, Point3d(0, 1, 0));

    host::db::Database db;
    const ObjectId solid = geomOpsBox(db, Point3d(1, 1, 0), Point3d(2, 2, 3));
    // Despite its name this enlarges the solid here, by 1000. The lower corner (1, 1, 0) stays
    // fixed and is not converted, so the upper one lands at 1 + 1000 = 1001 and 3000. A caller
    // that needs the position converted has to move the solid itself.
    ASSERT_TRUE(lengthScaleEntityDown(*metres, solid));
    modeler::Solid3d scaled;
    Extents3d ext;
    ASSERT_TRUE(modeler::readSolid(solid, scaled) && scaled.getExtents(ext));
    geomOpsExpectPoint(ext.minPoint(), Point3d(1, 1, 0), 1e-6);
    geomOpsExpectPoint(ext.maxPoint(), Point3d(1001, 1001, 3000), 1e-6);
    {
        // The drawn mesh went along.
        host::db::ObjectPtr<host::db::Entity> mesh(solid);
        // The extents come from the entity and not from the solid read above, so both have to
        // agree. The pointer ends with the block, before the entity is scaled again.
        tvx::Result<Extents3d> drawn = mesh->getGeomExtents();
        ASSERT_TRUE(drawn.ok());
        geomOpsExpectPoint(drawn->maxPoint(), Point3d(1001, 1001, 3000), 1e-6);
    }
    // The reverse of the call above, about the same fixed corner, so the solid returns to its
    // first size.
    ASSERT_TRUE(lengthScaleEntityUp(*metres, solid));
    ASSERT_TRUE(modeler::readSolid(solid, scaled) && scaled.getExtents(ext));
    geomOpsExpectPoint(ext.maxPoint(), Point3d(2, 2, 3), 1e-9);

    // A null curve is accepted and nothing happens, so callers need not test for an axis first.
    lengthScale(*metres, static_cast<Curve3d*>(nullptr));
    IfcFaceList faces{{{Point3d(0.5, 0, 0)}}};
    lengthScale(*metres, faces);
    geomOpsExpectPoint(faces[0].points[0], Point3d(500, 0, 0));
}

TEST(IfcLengthScale, ElementsScaleTheirMeasuresAndLeaveUnknownOnesUnknown)
{
    const auto metres = geomOpsMetreImporter();
    IfcWall wall("", "#1", "", "", "", "", 0);
    wall.setPlacement(Matrix3d::translation(Vector3d(1, 2, 0.5)));
    wall.width = 0.24;
    wall.setRepresentationAxis(
        std::make_unique<Polyline3d>(std::vector<Point3d>{Point3d(1, 2, 0.5), Point3d(6, 2, 0.5)}));
    auto part = std::make_unique<IfcWall>("", "#2", "", "", "", "", 1);
    part->height = 2.5;
    wall.parts.push_back(std::move(part));
    // One call converts the placement's reference point, the sizes, the axis and the parts the
    // wall owns. Calling it twice on the same wall would scale it twice.
    lengthScale(*metres, wall);
    geomOpsExpectPoint(wall.referencePoint, Point3d(1000, 2000, 500));
    EXPECT_DOUBLE_EQ(wall.width, 240);
    // −1 marks a size not measured yet. Converted like a length it would become −1000 and no
    // longer be recognised.
    EXPECT_DOUBLE_EQ(wall.height, -1.0) << "not measured yet";
    EXPECT_DOUBLE_EQ(wall.parts[0]->height, 2500);
    EXPECT_NEAR(wall.getLength(), 5000, 1e-9);
    EXPECT_NEAR(wall.baseElevation, 500, 1e-9);

    // Sizes not known stay so; where an element lies is signed: an opening beginning 150 before
    // the wall's start, a window 200 below its axis start are converted like any other place.
    IfcWindow window("", "#3", "#4", "", "", "", "", 1.2, kIfcNoSize);
    window.opening = std::make_unique<IfcOpening>("", "#4", "", "", "", "");
    window.opening->depth = 0.3;
    window.opening->offset = -0.15;
    window.opening->sillHeight = 0.9;
    window.offset = 0.75;
    window.sillHeight = -0.2;
    // The opening owned by the window is converted by the same call and must not be scaled on its
    // own as well.
    lengthScale(*metres, window);
    EXPECT_DOUBLE_EQ(window.height, 1200);
    // The marker has to come through exactly, so it is compared without any tolerance.
    EXPECT_EQ(window.width, kIfcNoSize);
    EXPECT_DOUBLE_EQ(window.depth, -1.0) << "not measured yet";
    EXPECT_DOUBLE_EQ(window.offset, 750);
    // For a position a negative value is a real one: −0.2 becomes −200. The rule that spares
    // negative sizes must therefore not be applied to offset and sillHeight.
    EXPECT_DOUBLE_EQ(window.sillHeight, -200);
    EXPECT_DOUBLE_EQ(window.opening->depth, 300);
    EXPECT_DOUBLE_EQ(window.opening->offset, -150);
    EXPECT_DOUBLE_EQ(window.opening->sillHeight, 900);
}

} // namespace housedesk::ifc
