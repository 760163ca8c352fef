// Points, vectors, matrices, planes, lines and arcs against hand-computed figures.
#include "platform/host/geom/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace host::geom;

namespace {

// Checks the geometry types against figures worked out by hand, mostly as tables of rows run in a
// loop under SCOPED_TRACE, so that a failure names its row. Computed points and vectors go through
// two helpers that compare coordinate by coordinate, while exact and boundary cases use EXPECT_EQ
// or the types' own comparisons. Each test builds its own values; the one state they share is the
// global tolerance, which one test changes and puts back.
void expectGeomPoint(const Point3d& actual, const Point3d& expected, double tol = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// The tolerance is absolute and applies to each coordinate on its own, so it suits figures of
// ordinary size; the unit vector checks tighten it to 1e-15.
void expectVector(const Vector3d& actual, const Vector3d& expected, double tol = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

} // namespace

TEST(Vector3d, ComparesWithDefaultAndCustomTolerance)
{
    struct Row {
        const char* name;
        Vector3d a, b;
        double tol;
        bool equal;
    };
    const Row rows[] = {
        {"identical", {1, 2, 3}, {1, 2, 3}, 1e-10, true},
        {"within default", {1, 0, 0}, {1 + 5e-11, 0, 0}, 1e-10, true},
        {"outside default", {1, 0, 0}, {1 + 2e-10, 0, 0}, 1e-10, false},
        {"within loose", {1, 0, 0}, {1.0005, 0, 0}, 1e-3, true},
        {"outside loose", {1, 0, 0}, {1.002, 0, 0}, 1e-3, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Both tolerances get the row's value. At 1e-10 a difference of 5e-11 is equal and 2e-10
        // is not; at 1e-3 the same holds for 0.0005 and 0.002.
        Tol tol(r.tol, r.tol);
        EXPECT_EQ(r.a.isEqualTo(r.b, tol), r.equal);
    }
    // The global tolerance is what the one-argument form uses.
    Tol saved = Tol::global();
    Tol::global().setEqualVector(1e-3);
    EXPECT_TRUE(Vector3d(1, 0, 0).isEqualTo(Vector3d(1.0005, 0, 0)));
    // The restore must be reached even when the check above fails, which EXPECT allows and ASSERT
    // would not; otherwise later comparisons in this process would run with 1e-3.
    Tol::global() = saved;
    EXPECT_FALSE(Vector3d(1, 0, 0).isEqualTo(Vector3d(1.0005, 0, 0)));
}

TEST(Vector3d, LengthsBeyondTheSquaresRangeAreFiniteAndOrdinaryOnesUnchanged)
{
    struct Row {
        const char* name;
        Vector3d v;
        double length;
        bool exact; // to the last bit, else within four units in the last place
    };
    // Ordinary lengths are the square root of the sum of squares to the last bit, as before.
    const Row rows[] = {
        {"3-4-5", {3, 4, 0}, 5.0, true},
        {"tenths", {0.1, 0.2, 0.3}, std::sqrt(0.1 * 0.1 + 0.2 * 0.2 + 0.3 * 0.3), true},
        {"a plan's diagonal",
         {6000.25, -4000.125, 12.5},
         std::sqrt(6000.25 * 6000.25 + 4000.125 * 4000.125 + 12.5 * 12.5),
         true},
        {"zero", {0, 0, 0}, 0.0, true},
        // Squares that overflow, or fall below the normal range.
        {"just above the squares' range", {3e154, 4e154, 0}, 5e154, false},
        {"huge", {-3e300, 0, 4e300}, 5e300, false},
        {"the largest double", {1.7976931348623157e308, 0, 0}, 1.7976931348623157e308, false},
        {"tiny", {3e-170, 4e-170, 0}, 5e-170, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.exact)
            EXPECT_EQ(r.v.length(), r.length);
        else
            EXPECT_DOUBLE_EQ(r.v.length(), r.length);
    }
    // Distances and unit vectors follow.
    EXPECT_DOUBLE_EQ(Point3d(1e200, 0, 0).distanceTo(Point3d(-2e200, 4e200, 0)), 5e200);
    // The square of 3e300 overflows to infinity and that of 3e-170 drops to zero, so dividing by a
    // length taken straight from the squares would lose the direction. The 3-4-5 proportions must
    // survive as 0.6 and 0.8.
    expectVector(Vector3d(3e300, 4e300, 0).normal(), Vector3d(0.6, 0.8, 0), 1e-15);
    expectVector(Vector3d(0, 3e-170, 4e-170).normal(), Vector3d(0, 0.6, 0.8), 1e-15);
    // Beyond what a double holds the length is infinite, as it truly is.
    EXPECT_TRUE(std::isinf(Vector3d(1.7e308, 1.7e308, 0).length()));
}

TEST(Point3d, EqualPointUsesDistance)
{
    // The first figure is the point tolerance, the second the vector tolerance.
    Tol tol(0.5, 1e-10);
    // Distance of (0.3, 0.4, 0) from the origin is exactly 0.5: on the boundary counts as equal.
    EXPECT_TRUE(Point3d(0.3, 0.4, 0).isEqualTo(Point3d::kOrigin, tol));
    // The distance is about 0.508, so the points differ although each coordinate on its own is
    // within 0.5.
    EXPECT_FALSE(Point3d(0.3, 0.41, 0).isEqualTo(Point3d::kOrigin, tol));
    // Holds only while the global point tolerance stays below 1e-9.
    EXPECT_FALSE(Point3d(0, 0, 1e-9).isEqualTo(Point3d::kOrigin));
}

TEST(Vector3d, ParallelAndPerpendicular)
{
    struct Row {
        const char* name;
        Vector3d a, b;
        bool parallel, perpendicular;
    };
    // A zero vector has no direction and counts as neither parallel nor perpendicular, although
    // its dot and cross products with the other vector are both zero.
    const Row rows[] = {
        {"same direction", {2, 0, 0}, {5, 0, 0}, true, false},
        {"opposite direction", {1, 1, 0}, {-3, -3, 0}, true, false},
        {"right angle", {1, 1, 0}, {-1, 1, 0}, false, true},
        {"oblique", {1, 0, 0}, {1, 1, 0}, false, false},
        {"zero vector", {0, 0, 0}, {1, 0, 0}, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.a.isParallelTo(r.b), r.parallel);
        EXPECT_EQ(r.a.isPerpendicularTo(r.b), r.perpendicular);
    }
}

TEST(Vector3d, PerpVectorFollowsArbitraryAxisRule)
{
    // Near world Z: Y x N; otherwise Z x N (normalised).
    expectVector(Vector3d(0, 0, 1).perpVector(), {1, 0, 0});
    // Y x N is (Nz, 0, -Nx), so turning the normal over also turns the result over.
    expectVector(Vector3d(0, 0, -1).perpVector(), {-1, 0, 0});
    expectVector(Vector3d(1, 0, 0).perpVector(), {0, 1, 0});
    // Z x N is (-Ny, Nx, 0), which gives (-1, 0, 0) here.
    expectVector(Vector3d(0, 1, 0).perpVector(), {-1, 0, 0});
    Vector3d n(1, 2, 3);
    // For (1, 2, 3) the rule gives (-2, 1, 0): its dot product with n is -2 + 2 = 0, and its
    // length of sqrt(5) shows that the result has to be normalised.
    EXPECT_TRUE(n.perpVector().isPerpendicularTo(n));
    EXPECT_TRUE(n.perpVector().isUnitLength());
}

TEST(Vector3d, RotateByAndAngleTo)
{
    // Angles follow the right-hand rule: a quarter turn about Z takes X to Y, and one about X
    // takes Y to Z. The diagonal axis further down is not of unit length, so the axis length must
    // not affect the result.
    expectVector(Vector3d(1, 0, 0).rotatedBy(M_PI / 2, Vector3d::kZAxis), {0, 1, 0});
    expectVector(Vector3d(0, 1, 0).rotatedBy(M_PI / 2, Vector3d(1, 0, 0)), {0, 0, 1});
    // A third turn about the space diagonal permutes the axes: x -> y.
    expectVector(Vector3d(1, 0, 0).rotatedBy(2 * M_PI / 3, Vector3d(1, 1, 1)), {0, 1, 0});

    EXPECT_NEAR(Vector3d(1, 0, 0).angleTo(Vector3d(0, -1, 0)), M_PI / 2, 1e-12);
    EXPECT_NEAR(Vector3d(1, 0, 0).angleTo(Vector3d(-1, 0, 0)), M_PI, 1e-12);
    // Without a reference axis the angle is the smaller one, at most pi. With one it is counted
    // counterclockwise about that axis: from X to -Y is 270 degrees about Z and 90 degrees about
    // -Z.
    EXPECT_NEAR(Vector3d(1, 0, 0).angleTo(Vector3d(0, -1, 0), Vector3d::kZAxis), 1.5 * M_PI, 1e-12);
    EXPECT_NEAR(Vector3d(1, 0, 0).angleTo(Vector3d(0, -1, 0), -Vector3d::kZAxis), 0.5 * M_PI,
                1e-12);
}

TEST(Matrix3d, TransformsPointsAndVectors)
{
    struct Row {
        const char* name;
        Matrix3d m;
        Point3d p;
        Point3d expectedPoint;
        Vector3d expectedVector; // image of (1, 0, 0)
    };
    // Worked per coordinate: scaling gives 1 + 2 * (2 - 1) = 3, the plane mirror gives x = 2 * 1 -
    // 3 = -1, and the point mirror gives 2 - 2 = 0, 2 - 3 = -1 and 2 - 4 = -2.
    const Row rows[] = {
        {"translation", Matrix3d::translation({1, 2, 3}), {1, 1, 1}, {2, 3, 4}, {1, 0, 0}},
        {"rotation about centre",
         Matrix3d::rotation(M_PI / 2, Vector3d::kZAxis, {1, 1, 0}),
         {2, 1, 0},
         {1, 2, 0},
         {0, 1, 0}},
        {"scaling about centre",
         Matrix3d::scaling(2.0, {1, 1, 1}),
         {2, 2, 2},
         {3, 3, 3},
         {2, 0, 0}},
        {"mirror in plane x = 1",
         Matrix3d::mirroring(Plane({1, 0, 0}, {1, 0, 0})),
         {3, 5, 7},
         {-1, 5, 7},
         {-1, 0, 0}},
        {"mirror in point",
         Matrix3d::mirroring(Point3d(1, 1, 1)),
         {2, 3, 4},
         {0, -1, -2},
         {-1, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        expectGeomPoint(r.p.transformedBy(r.m), r.expectedPoint);
        // A vector takes only the linear part of the matrix, which is why the translation row
        // leaves it at (1, 0, 0).
        expectVector(Vector3d::kXAxis.transformedBy(r.m), r.expectedVector);
        std::optional<Matrix3d> inv = r.m.inverse();
        ASSERT_TRUE(inv);
        // Starts from the hand-computed image, not the calculated one, so the inverse is checked
        // independently of the forward step.
        expectGeomPoint(r.expectedPoint.transformedBy(*inv), r.p);
    }
}

TEST(Matrix3d, InverseOfSingularIsAbsent)
{
    // A z factor of 0 makes the determinant 1 * 1 * 0 = 0; points that differ only in z share one
    // image, so there is no way back.
    Matrix3d flat = Matrix3d::scaling(Scale3d{1, 1, 0});
    EXPECT_FALSE(flat.inverse());
    EXPECT_TRUE(flat.isSingular());
}

TEST(Matrix3d, AlignCoordSysMapsFromSystemOntoToSystem)
{
    // From the world onto a system at (10, 0, 0) turned 90 degrees about Z: local (1, 0, 0) lands
    // at (10, 1, 0) and the world X axis becomes world Y.
    Matrix3d m;
    m.setToAlignCoordSys(Point3d::kOrigin, Vector3d::kXAxis, Vector3d::kYAxis, Vector3d::kZAxis,
                         {10, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    expectGeomPoint(Point3d(1, 0, 0).transformedBy(m), {10, 1, 0});
    // Origin plus coordinates times axes: (10, 0, 0) + 2 * (-1, 0, 0) + 5 * (0, 0, 1) = (8, 0, 5).
    expectGeomPoint(Point3d(0, 2, 5).transformedBy(m), {8, 0, 5});

    // And back: from that system onto the world.
    Matrix3d back;
    back.setToAlignCoordSys({10, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, Point3d::kOrigin,
                            Vector3d::kXAxis, Vector3d::kYAxis, Vector3d::kZAxis);
    expectGeomPoint(Point3d(10, 1, 0).transformedBy(back), {1, 0, 0});
}

TEST(Matrix3d, ClassifiesScaling)
{
    struct Row {
        const char* name;
        Matrix3d m;
        bool uniScaledOrtho;
    };
    // The test asks for perpendicular axes of equal length. A mirror passes because handedness
    // does not count; the shear fails because its second axis (1, 1, 0) has a dot product of 1
    // with the first.
    const Row rows[] = {
        {"identity", Matrix3d(), true},
        {"rotation and uniform scale", Matrix3d::rotation(0.3, {1, 2, 3}) * Matrix3d::scaling(2.5),
         true},
        {"mirror", Matrix3d::mirroring(Plane({0, 0, 0}, {0, 1, 0})), true},
        {"non-uniform", Matrix3d::scaling(Scale3d{1, 2, 1}), false},
        {"shear", Matrix3d::alignCoordSys(Point3d::kOrigin, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}),
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.m.isUniScaledOrtho(), r.uniScaledOrtho);
    }
}

TEST(Plane, ThreePointsProjectionAndDistance)
{
    // The normal is (second - first) x (third - first), here X x Y = Z, so the order of the points
    // decides which side is positive.
    Plane p({0, 0, 1}, {1, 0, 1}, {0, 1, 1}); // z = 1, normal +Z
    expectVector(p.normal(), {0, 0, 1});
    EXPECT_DOUBLE_EQ(p.distanceTo({5, 5, 4}), 3.0);
    // Points on the side away from the normal get a negative distance: -1 - 1 = -2.
    EXPECT_DOUBLE_EQ(p.signedDistanceTo({5, 5, -1}), -2.0);
    expectGeomPoint(p.closestPointTo({5, 6, 9}), {5, 6, 1});

    // The plane x + y = 2 through (1, 1, 0): (3, 3, 0) lies sqrt(8) = 2.828... away, foot (1, 1,
    // 0).
    Plane slanted({1, 1, 0}, {1, 1, 0});
    EXPECT_NEAR(slanted.distanceTo({3, 3, 0}), std::sqrt(8.0), 1e-12);
    // The normal has no z part, so the foot keeps z = 7.
    expectGeomPoint(slanted.closestPointTo({3, 3, 7}), {1, 1, 7});

    // Points on one line span no plane, so the result is empty.
    EXPECT_FALSE(Plane::fromPoints({0, 0, 0}, {1, 1, 1}, {2, 2, 2}));
    std::optional<Point3d> hit = p.intersectWith(Line3d({2, 3, 0}, Vector3d(0, 0, 1)));
    ASSERT_TRUE(hit);
    expectGeomPoint(*hit, {2, 3, 1});
    // The line runs parallel to the plane, one unit below it, and never meets it.
    EXPECT_FALSE(p.intersectWith(Line3d({0, 0, 0}, Vector3d(1, 0, 0))));
}

TEST(LineSeg3d, ClosestPointParamAndIntersection)
{
    LineSeg3d seg({0, 0, 0}, {10, 0, 0});
    struct Row {
        const char* name;
        Point3d p;
        double param;
        Point3d closest;
    };
    const Row rows[] = {
        {"inside", {4, 3, 0}, 0.4, {4, 0, 0}},
        {"before start", {-2, 1, 0}, -0.2, {0, 0, 0}},
        {"beyond end", {12, -1, 5}, 1.2, {10, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The parameter is 0 at the start and 1 at the end and is not clamped: x = -2 on a length
        // of 10 gives -0.2. The closest point is held to the ends.
        EXPECT_NEAR(seg.paramOf(r.p), r.param, 1e-12);
        expectGeomPoint(seg.closestPointTo(r.p), r.closest);
    }

    struct Hit {
        const char* name;
        LineSeg3d other;
        std::optional<Point3d> expected;
    };
    // End points belong to the segment, so touching counts as a hit. Either segment falling short
    // is a miss, and the skew pair passes one unit apart in z.
    const Hit hits[] = {
        {"crossing", LineSeg3d({3, -2, 0}, {3, 2, 0}), Point3d(3, 0, 0)},
        {"touching end", LineSeg3d({10, 0, 0}, {10, 5, 0}), Point3d(10, 0, 0)},
        {"short of the segment", LineSeg3d({11, -2, 0}, {11, 2, 0}), std::nullopt},
        {"other too short", LineSeg3d({3, 1, 0}, {3, 2, 0}), std::nullopt},
        {"skew", LineSeg3d({3, -2, 1}, {3, 2, 1}), std::nullopt},
        {"parallel", LineSeg3d({0, 1, 0}, {10, 1, 0}), std::nullopt},
    };
    for (const Hit& h : hits) {
        SCOPED_TRACE(h.name);
        std::optional<Point3d> p = seg.intersectWith(h.other);
        // Stops before a mismatch could dereference an empty optional; past this line, testing p
        // covers the expected value too.
        ASSERT_EQ(p.has_value(), h.expected.has_value());
        if (p) {
            expectGeomPoint(*p, *h.expected);
        }
    }
}

TEST(Line3d, ClosestPointAndIntersection)
{
    Line3d line({1, 1, 0}, Vector3d(1, 1, 0));
    // The offset (1, -1, 0) is perpendicular to the direction (1, 1, 0), so the foot is the line's
    // own base point.
    expectGeomPoint(line.closestPointTo({2, 0, 0}), {1, 1, 0});
    EXPECT_NEAR(line.distanceTo({2, 0, 0}), std::sqrt(2.0), 1e-12);
    std::optional<Point3d> p = line.intersectWith(Line3d({0, 4, 0}, Vector3d(1, 0, 0)));
    ASSERT_TRUE(p);
    expectGeomPoint(*p, {4, 4, 0});
}

TEST(CircArc3d, ThreePointsAndClosestPoint)
{
    // Quarter circle of radius 5 about (1, 1, 0) from (6, 1) through (1+5/sqrt2, 1+5/sqrt2) to (1,
    // 6).
    double h = 5.0 / std::sqrt(2.0);
    std::optional<CircArc3d> arc =
        CircArc3d::fromThreePoints({6, 1, 0}, {1 + h, 1 + h, 0}, {1, 6, 0});
    ASSERT_TRUE(arc);
    expectGeomPoint(arc->center(), {1, 1, 0});
    EXPECT_NEAR(arc->radius(), 5.0, 1e-12);
    EXPECT_NEAR(arc->sweep(), M_PI / 2, 1e-12);
    // Radius times sweep: 5 * pi / 2.
    EXPECT_NEAR(arc->length(), 2.5 * M_PI, 1e-12);
    expectGeomPoint(arc->endPoint(), {1, 6, 0});
    expectGeomPoint(arc->closestPointTo({11, 11, 3}), {1 + h, 1 + h, 0});
    // Beyond the ends the nearer end point is taken.
    expectGeomPoint(arc->closestPointTo({7, -3, 0}), {6, 1, 0});
    // The direction from the centre, (-5, 4), lies at about 141 degrees, past the end at 90. The
    // squared distance to (1, 6) is 26, against 116 to (6, 1).
    expectGeomPoint(arc->closestPointTo({-4, 5, 0}), {1, 6, 0});
    EXPECT_TRUE(arc->isOn({1 + h, 1 + h, 0}));
    // This point is on the full circle, at 225 degrees, but outside the quarter.
    EXPECT_FALSE(arc->isOn({1 - h, 1 - h, 0}));
    EXPECT_FALSE(CircArc3d::fromThreePoints({0, 0, 0}, {1, 0, 0}, {2, 0, 0}));
}

TEST(Extents3d, GrowsAndTransforms)
{
    Extents3d e;
    EXPECT_TRUE(e.isEmpty());
    e.addPoint({1, 2, 3});
    e.addPoint({-1, 5, 0});
    EXPECT_EQ(e.minPoint(), Point3d(-1, 2, 0));
    EXPECT_EQ(e.maxPoint(), Point3d(1, 5, 3));
    // The turn maps (x, y) to (-y, x), so the y range 2 to 5 becomes the x range -5 to -2. Turning
    // just the two stored corners would give a minimum x of -2 and a maximum of -5, so the box has
    // to be gathered anew.
    e.transformBy(Matrix3d::rotation(M_PI / 2, Vector3d::kZAxis));
    expectGeomPoint(e.minPoint(), {-5, -1, 0});
    expectGeomPoint(e.maxPoint(), {-2, 1, 3});
}
