// Flat roof outline recognition: rectangles within 3 degrees, L-shapes of square corners, circles
// within 3 per cent, scheme rows.
#include "plantools/drainage/RoofOutline.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Tol.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

constexpr double kOutlineRightAngleSlack = 0.05235987755982988; // 3 degrees

bool outlineNearlySquare(const Vector3d& a, const Vector3d& b)
{
    return std::fabs(a.angleTo(b) - std::numbers::pi / 2) <= kOutlineRightAngleSlack;
}

bool outlineSameLength(double a, double b)
{
    return std::fabs(a - b) <= host::geom::Tol::global().equalPoint();
}

void outlineRectangle(DrainSizingState& s, const std::vector<Point3d>& p, const Matrix3d& m)
{
    const Vector3d a = p[1] - p[0];
    const Vector3d b = p[3] - p[0];
    const Vector3d c = p[1] - p[2];
    const Vector3d d = p[3] - p[2];
    if (a.isZeroLength() || b.isZeroLength())
        return;
    if (!outlineNearlySquare(a, b) || !outlineNearlySquare(c, d) || !outlineNearlySquare(a, c) ||
        !outlineNearlySquare(b, d))
        return;
    s.roofSide1 = a.transformedBy(m);
    s.roofSide2 = b.transformedBy(m);
}

void outlineLShape(DrainSizingState& s, std::vector<Point3d> p, const Matrix3d& m)
{
    const std::size_t n = p.size();
    const auto edge = [&](std::size_t i) { return p[(i + 1) % n] - p[i]; };
    for (std::size_t i = 0; i < n; ++i)
        if (edge(i).isZeroLength() || !edge(i).isPerpendicularTo(edge((i + 1) % n)))
            return;
    std::size_t k = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (edge(i).length() > edge(k).length() &&
            !outlineSameLength(edge(i).length(), edge(k).length()))
            k = i;
    const double longest = edge(k).length();
    const double after = edge((k + 1) % n).length();
    const double before = edge((k + n - 1) % n).length();
    if (outlineSameLength(after, before))
        return;
    // The long strip runs along the longest edge; the arm of the L leaves at its shorter end.
    if (after < before)
        std::reverse(p.begin(), p.end());
    bool accepted = outlineSameLength((p[1] - p[0]).length(), longest);
    for (std::size_t turn = 0; !accepted && turn < n; ++turn) {
        std::rotate(p.rbegin(), p.rbegin() + 1, p.rend());
        const double first = (p[1] - p[0]).length();
        if ((first > longest || outlineSameLength(first, longest)) &&
            (p[5] - p[0]).length() < (p[2] - p[1]).length())
            accepted = true;
    }
    if (!accepted)
        return;
    s.lOrigin1 = p[0].transformedBy(m);
    s.roofSide1 = (p[5] - p[0]).transformedBy(m);
    s.roofSide2 = (p[1] - p[0]).transformedBy(m);
    s.lOrigin2 = p[3].transformedBy(m);
    s.roofSide3 = (p[2] - p[3]).transformedBy(m);
    s.roofSide4 = (p[4] - p[3]).transformedBy(m);
}

// The centre of the circle through three points of the XY plane; false when they lie on a line.
bool outlineCircumcentre(const Point3d& a, const Point3d& b, const Point3d& c, Point3d& centre)
{
    const double d = 2.0 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    const double scale = std::max({(b - a).lengthSqrd(), (c - a).lengthSqrd(), 1e-300});
    if (std::fabs(d) <= 1e-12 * scale)
        return false;
    const double a2 = a.x * a.x + a.y * a.y;
    const double b2 = b.x * b.x + b.y * b.y;
    const double c2 = c.x * c.x + c.y * c.y;
    centre = Point3d((a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
                     (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d, a.z);
    return true;
}

void outlineCircle(DrainSizingState& s, const std::vector<Point3d>& p, const Matrix3d& m)
{
    Point3d c;
    if (!outlineCircumcentre(p[0], p[1], p[2], c))
        return;
    const auto plan = [&](const Point3d& q) { return Vector3d(q.x - c.x, q.y - c.y, 0.0); };
    const double r = plan(p[0]).length();
    if (!(r > 0.0))
        return;
    for (const Point3d& q : p)
        if (std::fabs((plan(q).length() - r) / r) > 0.03)
            return;
    // The angle of each vertex from the first, counter-clockwise.
    const auto turn = [&](const Point3d& q) {
        const Vector3d v0 = plan(p[0]);
        const Vector3d v = plan(q);
        return std::atan2(v0.x * v.y - v0.y * v.x, v0.x * v.x + v0.y * v.y);
    };
    if (!(turn(p[1]) > 0.0))
        return;
    for (std::size_t i = 1; i < p.size(); ++i)
        if (std::fabs(turn(p[i]) - turn(p[i - 1])) <= 1e-12)
            return;
    const Point3d centre = c.transformedBy(m);
    s.circleCentre = Vector3d(centre.x, centre.y, centre.z);
    s.circleCaptured = true;
}

} // namespace

void captureRoofOutline(DrainSizingState& state, const std::vector<Point3d>& p,
                        const Matrix3d& blockTransform, bool schemeDrawing)
{
    const std::size_t n = p.size();
    if (n == 2) {
        if (schemeDrawing) {
            state.roofSide1 = (p[1] - p[0]).transformedBy(blockTransform);
            state.roofSide2 = Vector3d();
        }
        return;
    }
    if (schemeDrawing)
        return;
    if (n == 4)
        outlineRectangle(state, p, blockTransform);
    else if (n == 6)
        outlineLShape(state, p, blockTransform);
    else if (n >= 8)
        outlineCircle(state, p, blockTransform);
}

void readFlatRoofOutline(DrainSizingState& state, host::db::ObjectId blockReference,
                         const RESBUFCLASS& list)
{
    const auto& items = list.Items();
    const auto* type = items.size() > 1 ? std::get_if<std::string>(&items[1].value) : nullptr;
    if (!type || *type != "FLACHDACH")
        return;
    Matrix3d transform;
    host::db::ObjectId block;
    {
        host::db::ObjectPtr<host::db::BlockReference> ref(blockReference);
        if (!ref)
            return;
        transform = ref->blockTransform();
        block = ref->blockTableRecord();
    }
    host::db::ObjectId first;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> record(block);
        if (!record)
            return;
        // The first object that is there, without copying the block's list of them.
        for (host::db::ObjectId id : record->allEntityIds())
            if (!id.isErased()) {
                first = id;
                break;
            }
        if (first.isNull())
            return;
    }
    host::db::ObjectPtr<host::db::LwPolyline> outline(first);
    if (!outline)
        return;
    std::vector<Point3d> vertices;
    for (unsigned k = 0; k < outline->numVerts(); ++k)
        vertices.push_back(outline->getPoint3dAt(k));
    outline.close();
    captureRoofOutline(state, vertices, transform, roofDrainDrawingType() == 1);
}
