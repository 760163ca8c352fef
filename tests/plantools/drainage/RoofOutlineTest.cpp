// Flat roof outlines recognised as rectangles, L-shapes, circles and scheme rows, and the
// outlines that are none of them.
#include "plantools/drainage/RoofOutline.h"

#include "platform/host/geom/Matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

void expectVector(const Vector3d& v, double x, double y, double z = 0.0)
{
    EXPECT_NEAR(v.x, x, 1e-9);
    EXPECT_NEAR(v.y, y, 1e-9);
    EXPECT_NEAR(v.z, z, 1e-9);
}

// A rectangle w × h whose corner at p3 is pulled so that the angle at p0 is off by `degrees`.
std::vector<Point3d> skewedRectangle(double w, double h, double degrees)
{
    const double a = (90.0 - degrees) * std::numbers::pi / 180.0;
    const Vector3d up(h * std::cos(a), h * std::sin(a), 0.0);
    return {Point3d(0, 0, 0), Point3d(w, 0, 0), Point3d(w, 0, 0) + up, Point3d(0, 0, 0) + up};
}

std::vector<Point3d> polygon(int n, double r, const Point3d& c = Point3d(0, 0, 0))
{
    std::vector<Point3d> out;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        out.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a), 0.0);
    }
    return out;
}

bool nothingCaptured(const DrainSizingState& s)
{
    return s.roofSide1.isZeroLength() && s.roofSide2.isZeroLength() && s.roofSide3.isZeroLength() &&
           s.roofSide4.isZeroLength() && s.circleCentre.isZeroLength() && !s.circleCaptured;
}

} // namespace

TEST(RoofOutline, RectanglesWithinThreeDegreesTakenToTheWorld)
{
    // The block placed at (100, 200) and turned a quarter: sides are turned with it.
    const Matrix3d placed = Matrix3d::translation(Vector3d(100, 200, 0)) *
                            Matrix3d::rotation(std::numbers::pi / 2, Vector3d::kZAxis);
    DrainSizingState s;
    s.recCountRoof = 4;
    captureRoofOutline(s, skewedRectangle(20, 5, 0.0), placed, false);
    EXPECT_TRUE(s.hasRectangle());
    expectVector(s.roofSide1, 0, 20);
    expectVector(s.roofSide2, -5, 0);

    DrainSizingState twoDegrees;
    captureRoofOutline(twoDegrees, skewedRectangle(20, 5, 2.0), Matrix3d::kIdentity, false);
    EXPECT_FALSE(twoDegrees.roofSide2.isZeroLength()) << "2 degrees off is still a rectangle";

    // Four degrees off, five or seven corners, a zero side, any of them in a scheme drawing:
    // nothing.
    const std::vector<std::vector<Point3d>> none = {
        skewedRectangle(20, 5, 4.0),
        polygon(5, 10),
        polygon(7, 10),
        {Point3d(0, 0, 0), Point3d(0, 0, 0), Point3d(0, 5, 0), Point3d(0, 5, 0)},
    };
    for (const auto& outline : none) {
        DrainSizingState t;
        captureRoofOutline(t, outline, Matrix3d::kIdentity, false);
        EXPECT_TRUE(nothingCaptured(t)) << outline.size();
    }
    DrainSizingState scheme;
    captureRoofOutline(scheme, skewedRectangle(20, 5, 0.0), Matrix3d::kIdentity, true);
    EXPECT_TRUE(nothingCaptured(scheme));
    // A rectangle needs a count before it is offered for placement.
    DrainSizingState uncounted;
    captureRoofOutline(uncounted, skewedRectangle(20, 5, 0.0), Matrix3d::kIdentity, false);
    EXPECT_FALSE(uncounted.hasRectangle());
}

TEST(RoofOutline, LShapeSplitsIntoTheStripAlongItsLongestEdgeAndTheArm)
{
    // Edges 12, 4, 8, 6, 4, 10 from the longest one, in either direction and from any vertex.
    const std::vector<Point3d> l = {Point3d(0, 0, 0), Point3d(12, 0, 0), Point3d(12, 4, 0),
                                    Point3d(4, 4, 0), Point3d(4, 10, 0), Point3d(0, 10, 0)};
    std::vector<std::vector<Point3d>> variants;
    for (int turn = 0; turn < 6; ++turn) {
        std::vector<Point3d> v(l.begin() + turn, l.end());
        v.insert(v.end(), l.begin(), l.begin() + turn);
        variants.push_back(v);
        variants.emplace_back(v.rbegin(), v.rend());
    }
    for (const auto& v : variants) {
        DrainSizingState s;
        s.recCountRoof = 4;
        captureRoofOutline(s, v, Matrix3d::kIdentity, false);
        ASSERT_TRUE(s.hasLShape());
        // Part A 12 × 4 at its corner, part B 4 × 6 standing on it; together the L.
        EXPECT_NEAR(s.roofSide1.length() * s.roofSide2.length(), 48.0, 1e-9);
        EXPECT_NEAR(std::max(s.roofSide1.length(), s.roofSide2.length()), 12.0, 1e-9);
        EXPECT_NEAR(s.roofSide3.length() * s.roofSide4.length(), 24.0, 1e-9);
        EXPECT_NEAR(std::max(s.roofSide3.length(), s.roofSide4.length()), 6.0, 1e-9);
        // Both parts lie inside the L: their far corners are (0..12, 0..4) and (0..4, 4..10).
        const Point3d a = s.lOrigin1 + s.roofSide1 + s.roofSide2;
        const Point3d b = s.lOrigin2 + s.roofSide3 + s.roofSide4;
        EXPECT_NEAR(std::min(a.y, s.lOrigin1.y), 0.0, 1e-9);
        EXPECT_NEAR(std::max(a.y, s.lOrigin1.y), 4.0, 1e-9);
        EXPECT_NEAR(std::min(b.y, s.lOrigin2.y), 4.0, 1e-9);
        EXPECT_NEAR(std::max(b.y, s.lOrigin2.y), 10.0, 1e-9);
        EXPECT_NEAR(std::max(b.x, s.lOrigin2.x), 4.0, 1e-9);
    }
    // From the longest edge as given: A at (12, 0) with sides 4 and 12, B at (4, 10).
    DrainSizingState s;
    captureRoofOutline(s, l, Matrix3d::kIdentity, false);
    expectVector(s.lOrigin1 - Point3d::kOrigin, 12, 0);
    expectVector(s.roofSide1, 0, 4);
    expectVector(s.roofSide2, -12, 0);
    expectVector(s.lOrigin2 - Point3d::kOrigin, 4, 10);
    expectVector(s.roofSide3, -4, 0);
    expectVector(s.roofSide4, 0, -6);

    // A slanted corner is no L.
    DrainSizingState slanted;
    captureRoofOutline(slanted,
                       {Point3d(0, 0, 0), Point3d(12, 0, 0), Point3d(12, 4, 0), Point3d(4, 5, 0),
                        Point3d(4, 10, 0), Point3d(0, 10, 0)},
                       Matrix3d::kIdentity, false);
    EXPECT_TRUE(nothingCaptured(slanted));
}

TEST(RoofOutline, CirclesWithinThreePerCentAndSchemeRows)
{
    DrainSizingState s;
    s.recCountRoof = 1;
    captureRoofOutline(s, polygon(100, 1000, Point3d(500, 300, 0)),
                       Matrix3d::translation(Vector3d(10, 20, 0)), false);
    EXPECT_TRUE(s.hasCircle());
    expectVector(s.circleCentre, 510, 320);

    // One vertex after the third pushed out by 5 % of the radius, or by 2 %; clockwise order.
    auto pushed = polygon(100, 1000);
    pushed[10] = Point3d(pushed[10].x * 1.05, pushed[10].y * 1.05, 0.0);
    DrainSizingState origin;
    origin.recCountRoof = 2;
    captureRoofOutline(origin, polygon(100, 1000), Matrix3d::kIdentity, false);
    EXPECT_TRUE(origin.hasCircle()) << "a roof round the world origin is a circle too";
    DrainSizingState out;
    captureRoofOutline(out, pushed, Matrix3d::kIdentity, false);
    EXPECT_TRUE(nothingCaptured(out));
    auto slight = polygon(100, 1000);
    slight[10] = Point3d(slight[10].x * 1.02, slight[10].y * 1.02, 0.0);
    DrainSizingState in;
    captureRoofOutline(in, slight, Matrix3d::kIdentity, false);
    EXPECT_TRUE(in.circleCaptured);
    auto clockwise = polygon(100, 1000, Point3d(1, 1, 0));
    std::reverse(clockwise.begin() + 1, clockwise.end());
    DrainSizingState reversed;
    captureRoofOutline(reversed, clockwise, Matrix3d::kIdentity, false);
    EXPECT_TRUE(nothingCaptured(reversed));
    // A repeated vertex or three points on a line.
    auto repeated = polygon(100, 1000, Point3d(1, 1, 0));
    repeated[50] = repeated[49];
    DrainSizingState twice;
    captureRoofOutline(twice, repeated, Matrix3d::kIdentity, false);
    EXPECT_TRUE(nothingCaptured(twice));

    // Two points: a scheme row in scheme drawings, nothing in others.
    const std::vector<Point3d> line = {Point3d(0, 0, 0), Point3d(8000, 0, 0)};
    DrainSizingState row;
    row.recCountRoof = 3;
    captureRoofOutline(row, line, Matrix3d::kIdentity, true);
    EXPECT_TRUE(row.hasSchemeRow());
    EXPECT_FALSE(row.hasRectangle());
    expectVector(row.roofSide1, 8000, 0);
    DrainSizingState plan;
    captureRoofOutline(plan, line, Matrix3d::kIdentity, false);
    EXPECT_TRUE(nothingCaptured(plan));
}
