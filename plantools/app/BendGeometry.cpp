// The corner of two lines and the sampled Hermite curve.
#include "plantools/app/BendGeometry.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Line3d.h"
#include "platform/host/geom/Tol.h"

#include <array>

using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

constexpr int kSamplesPerSegment = 20;
constexpr int kTableSteps = 100;

// The four Hermite basis functions at t = k / 100, built once per process.
struct HermiteBasis {
    std::array<double, kTableSteps + 1> startPoint{};
    std::array<double, kTableSteps + 1> endPoint{};
    std::array<double, kTableSteps + 1> startTangent{};
    std::array<double, kTableSteps + 1> endTangent{};

    // The index is the parameter in hundredths. At k = 50 the point weights are 0.5 and 0.5, the
    // tangent weights 0.125 and -0.125.
    HermiteBasis()
    {
        for (int k = 0; k <= kTableSteps; ++k) {
            const double t = static_cast<double>(k) / kTableSteps;
            const double t2 = t * t;
            const double t3 = t2 * t;
            startPoint[k] = 2.0 * t3 - 3.0 * t2 + 1.0;
            endPoint[k] = 3.0 * t2 - 2.0 * t3;
            startTangent[k] = t3 - 2.0 * t2 + t;
            endTangent[k] = t3 - t2;
        }
    }
};

const HermiteBasis& basis()
{
    static const HermiteBasis table;
    return table;
}

double drawingUnit()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store)
        store = GetTarvexVarsPtr();
    const double unit = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    // The unit serves as a tolerance, so zero, negative, huge and NaN settings all fall back to 1;
    // NaN fails both comparisons.
    return unit > 0.0 && unit < 1e300 ? unit : 1.0;
}

} // namespace

bool cornerPointsOfTwoSegments(const Point3d& firstStart, const Point3d& firstEnd,
                               const Point3d& secondStart, const Point3d& secondEnd,
                               double tolerance, std::vector<Point3d>& corner,
                               std::vector<Point3d>& nearEnds)
{
    // A segment without length has no direction and so defines no line to intersect.
    if (firstStart.isEqualTo(firstEnd) || secondStart.isEqualTo(secondEnd))
        return false;
    // The tolerance given applies to points only; directions keep the global one.
    const host::geom::Tol tol(tolerance, host::geom::Tol::global().equalVector());
    const host::geom::Line3d first(firstStart, firstEnd);
    const host::geom::Line3d second(secondStart, secondEnd);
    const std::optional<Point3d> crossing = first.intersectWith(second, tol);
    if (!crossing)
        return false;
    const Point3d& b = *crossing;
    // On equal distances the start counts as the far end. With the crossing at (0,0), a segment
    // from (1,0) to (10,0) yields (10,0) as far and (1,0) as near.
    auto farAndNear = [&b](const Point3d& start, const Point3d& end) {
        return start.distanceTo(b) >= end.distanceTo(b) ? std::make_pair(start, end)
                                                        : std::make_pair(end, start);
    };
    const auto [firstFar, firstNear] = farAndNear(firstStart, firstEnd);
    const auto [secondFar, secondNear] = farAndNear(secondStart, secondEnd);
    // The corner list is replaced, whereas near ends are appended below, so a caller wanting only
    // this corner's ends passes an empty list. Both stay untouched when the function returns false
    // earlier.
    corner = {firstFar, b, secondFar};
    for (const Point3d& near : {firstNear, secondNear})
        if (!near.isEqualTo(b, tol))
            nearEnds.push_back(near);
    return true;
}

bool cornerPointsOfTwoLines(host::db::ObjectId first, host::db::ObjectId second,
                            std::vector<Point3d>& corner, std::vector<Point3d>& nearEnds)
{
    host::db::ObjectPtr<host::db::Line> a(first);
    host::db::ObjectPtr<host::db::Line> b(second);
    if (!a || !b)
        return false;
    return cornerPointsOfTwoSegments(a->start(), a->end(), b->start(), b->end(), drawingUnit(),
                                     corner, nearEnds);
}

void sampleHermiteCurve(const std::vector<Point3d>& points, const std::vector<Vector3d>& tangents,
                        std::vector<Point3d>& out)
{
    out.clear();
    if (points.empty())
        return;
    const HermiteBasis& h = basis();
    // Written as i + 1 < size so that a single point gives no segment and only the closing point
    // is output.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Point3d& p0 = points[i];
        const Point3d& p1 = points[i + 1];
        // A tangent list shorter than the points is allowed; the missing ones are replaced by a
        // default vector instead of reading past the end.
        const Vector3d m0 = i < tangents.size() ? tangents[i] : Vector3d();
        const Vector3d m1 = i + 1 < tangents.size() ? tangents[i + 1] : Vector3d();
        for (int s = 0; s < kSamplesPerSegment; ++s) {
            // Steps of 4.95 hundredths, truncated to whole hundredths: 0, 4, 9, 14 ... 94.
            const int k = s * 495 / 100;
            // Points are weighted as vectors from the origin. The two point weights add up to 1,
            // so the origin chosen does not affect the curve.
            const Vector3d a = p0 - Point3d::kOrigin;
            const Vector3d b = p1 - Point3d::kOrigin;
            out.push_back(Point3d::kOrigin + a * h.startPoint[k] + b * h.endPoint[k] +
                          m0 * h.startTangent[k] + m1 * h.endTangent[k]);
        }
    }
    // Sampling stops at 94 hundredths, and each inner point appears once, as sample 0 of the
    // following segment. The last point has no following segment and is added here, exactly as
    // given.
    out.push_back(points.back());
}
