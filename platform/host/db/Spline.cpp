// Spline geometry: points by de Boor's algorithm (in homogeneous form for a rational spline);
// drawing, extents and nearest points from the curve sampled on every knot span.
#include "platform/host/db/Spline.h"

#include "platform/host/db/internal/EntityGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace host::db {

namespace {

// Checks, stores and evaluates a spline given by control points and knots, or by fit points alone,
// which are then joined by straight pieces. setNurbsData and setFitPoints pass new data through
// definitionProblem before storing it, and evaluation relies on that: knot counts, a range that is
// not empty and weights above 0 are not tested again. Drawing, extents and the nearest-point
// search build on getPointAtParam, with parameters running from startParam to endParam.
bool splineFinitePoint(const geom::Point3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The normal of the plane with normal n after m, for any invertible m: two directions in the
// plane are carried over and crossed.
geom::Vector3d splineMappedNormal(const geom::Matrix3d& m, const geom::Vector3d& n)
{
    const geom::Vector3d u = n.perpVector().normal();
    const geom::Vector3d v = n.normal().crossProduct(u);
    // Mapping n itself goes wrong under uneven scaling, so directions in the plane are mapped
    // instead. Doubling x turns a plane with normal (1,1,0) into one with its normal along
    // (1,2,0), while n would become (2,1,0).
    const geom::Vector3d mapped = u.transformedBy(m).crossProduct(v.transformedBy(m));
    return mapped.length() > 0.0 ? mapped.normal() : n;
}

} // namespace

std::string Spline::definitionProblem(int degree, const std::vector<double>& knots,
                                      const std::vector<geom::Point3d>& controlPoints,
                                      const std::vector<double>& weights,
                                      const std::vector<geom::Point3d>& fitPoints)
{
    if (!std::all_of(fitPoints.begin(), fitPoints.end(), splineFinitePoint))
        return "has a fit point that is not a finite number";
    if (controlPoints.empty()) {
        if (!knots.empty() || !weights.empty())
            return "has knots or weights but no control points";
        if (fitPoints.size() < 2)
            return "has neither control points nor two fit points";
        return {};
    }
    if (degree < 1 || degree > kMaxDegree)
        return "has degree " + std::to_string(degree) + ", outside 1 to " +
               std::to_string(kMaxDegree);
    const size_t order = static_cast<size_t>(degree) + 1;
    if (controlPoints.size() < order)
        return "has " + std::to_string(controlPoints.size()) +
               " control points, fewer than its degree needs";
    if (knots.size() != controlPoints.size() + order)
        return "has " + std::to_string(knots.size()) + " knots for " +
               std::to_string(controlPoints.size()) + " control points of degree " +
               std::to_string(degree);
    if (!std::all_of(controlPoints.begin(), controlPoints.end(), splineFinitePoint))
        return "has a control point that is not a finite number";
    for (size_t k = 0; k < knots.size(); ++k) {
        if (!std::isfinite(knots[k]))
            return "has a knot that is not a finite number";
        if (k > 0 && knots[k] < knots[k - 1])
            return "has knots that decrease";
    }
    // The curve runs from knots[degree] to knots[number of control points]: for 0 0 0 0 1 1 1 1
    // with degree 3 and 4 points, from knots[3] = 0 to knots[4] = 1. getPointAtParam needs a span
    // with length in that range.
    if (!(knots[order - 1] < knots[controlPoints.size()]))
        return "has knots that span nothing";
    if (!weights.empty()) {
        if (weights.size() != controlPoints.size())
            return "has " + std::to_string(weights.size()) + " weights for " +
                   std::to_string(controlPoints.size()) + " control points";
        // Weights above 0 keep the sum that getPointAtParam divides by above 0.
        for (double w : weights)
            if (!std::isfinite(w) || !(w > 0.0))
                return "has a weight that is not a number above 0";
    }
    return {};
}

tvx::Status Spline::setNurbsData(int degree, std::vector<double> knots,
                                 std::vector<geom::Point3d> controlPoints,
                                 std::vector<double> weights)
{
    // The fit points already held are part of the check, so empty control points are accepted only
    // when at least two fit points remain to carry the curve.
    std::string problem = definitionProblem(degree, knots, controlPoints, weights, m_fitPoints);
    if (!problem.empty())
        return dbError(ErrorStatus::InvalidInput, "the spline " + problem);
    assertWriteEnabled();
    m_degree = degree;
    m_knots = std::move(knots);
    m_controlPoints = std::move(controlPoints);
    m_weights = std::move(weights);
    // isRational looks at m_weights, so this must follow the move above. The other flag bits stay
    // as they were.
    m_flags = isRational() ? (m_flags | kRational) : (m_flags & ~kRational);
    return tvx::success();
}

tvx::Status Spline::setDegree(int degree)
{
    // With control points the number of knots is tied to the degree, so changing the degree alone
    // would break the count definitionProblem checks; setNurbsData changes them together.
    if (!m_controlPoints.empty() || degree < 1 || degree > kMaxDegree)
        return dbError(ErrorStatus::InvalidInput, "the spline cannot take that degree");
    assertWriteEnabled();
    m_degree = degree;
    return tvx::success();
}

tvx::Status Spline::setControlPointAt(int index, const geom::Point3d& point)
{
    if (index < 0 || index >= numControlPoints())
        return dbError(ErrorStatus::InvalidIndex, "no control point at that index");
    if (!splineFinitePoint(point))
        return dbError(ErrorStatus::InvalidInput, "a control point must be finite");
    assertWriteEnabled();
    m_controlPoints[static_cast<size_t>(index)] = point;
    m_fitPoints.clear();
    m_startTangent.reset();
    m_endTangent.reset();
    m_fitTolerance.reset();
    return tvx::success();
}

tvx::Status Spline::setFitPoints(std::vector<geom::Point3d> points)
{
    std::string problem = definitionProblem(m_degree, m_knots, m_controlPoints, m_weights, points);
    if (!problem.empty())
        return dbError(ErrorStatus::InvalidInput, "the spline " + problem);
    assertWriteEnabled();
    m_fitPoints = std::move(points);
    return tvx::success();
}

void Spline::setTangents(std::optional<geom::Vector3d> start, std::optional<geom::Vector3d> end)
{
    assertWriteEnabled();
    m_startTangent = start;
    m_endTangent = end;
}

void Spline::setTolerances(std::optional<double> knot, std::optional<double> control,
                           std::optional<double> fit)
{
    assertWriteEnabled();
    m_knotTolerance = knot;
    m_controlTolerance = control;
    m_fitTolerance = fit;
}

void Spline::setNormal(std::optional<geom::Vector3d> normal)
{
    assertWriteEnabled();
    m_normal = normal;
}

double Spline::startParam() const
{
    if (m_controlPoints.empty())
        return 0.0;
    return m_knots[static_cast<size_t>(m_degree)];
}

double Spline::endParam() const
{
    // Each piece between neighbouring fit points takes one unit, so four points give the range 0
    // to 3.
    if (m_controlPoints.empty())
        return m_fitPoints.empty() ? 0.0 : static_cast<double>(m_fitPoints.size() - 1);
    return m_knots[m_controlPoints.size()];
}

tvx::Result<geom::Point3d> Spline::getPointAtParam(double param) const
{
    // An overshoot of up to 1e-12 at either end is let through and then clamped. NaN needs the
    // first test, since the comparisons after it would be false.
    if (!std::isfinite(param) || param < startParam() - 1e-12 || param > endParam() + 1e-12)
        return dbError(ErrorStatus::InvalidInput, "the parameter is off the spline");
    param = std::clamp(param, startParam(), endParam());
    if (m_controlPoints.empty()) {
        if (m_fitPoints.empty())
            return dbError(ErrorStatus::NullExtents, "the spline has no points");
        // At the very end the last piece is used: with four points, param 3.0 gives min(3, 2) = 2
        // and f = 1. The subtraction cannot wrap, because without control points definitionProblem
        // demands two fit points.
        const size_t k = std::min(static_cast<size_t>(param), m_fitPoints.size() - 2);
        const double f = param - static_cast<double>(k);
        return m_fitPoints[k] + (m_fitPoints[k + 1] - m_fitPoints[k]) * f;
    }
    const size_t p = static_cast<size_t>(m_degree);
    const size_t n = m_controlPoints.size();
    // The span k with knots[k] <= param < knots[k + 1]; at the end the last span not empty.
    size_t k = p;
    while (k + 1 < n && m_knots[k + 1] <= param)
        ++k;
    // At the curve's end the walk stops on the last span, which is empty when the end knot repeats
    // inside the range. With degree 1, three control points and knots 0 0 1 1 1, param 1 stops at
    // k = 2 and steps back to k = 1.
    while (k > p && m_knots[k] == m_knots[k + 1])
        --k;
    struct Homogeneous {
        double x, y, z, w;
    };
    std::vector<Homogeneous> d(p + 1);
    // Only the p + 1 control points from k - p to k act on this span. They are multiplied by their
    // weights so that the blending below stays linear for a rational spline too.
    for (size_t j = 0; j <= p; ++j) {
        const geom::Point3d& c = m_controlPoints[j + k - p];
        const double w = isRational() ? m_weights[j + k - p] : 1.0;
        d[j] = {c.x * w, c.y * w, c.z * w, w};
    }
    for (size_t r = 1; r <= p; ++r) {
        // j runs downwards because d[j] needs d[j - 1] from the round before; upwards it would
        // already be overwritten.
        for (size_t j = p; j >= r; --j) {
            const double lo = m_knots[j + k - p];
            // lo is at most knots[k] and the other knot at least knots[k + 1], so the divisor is
            // above 0. For degree 1, knots 0 0 2 2 and param 0.5, alpha is 0.5 / 2 = 0.25, a
            // quarter of the way to the second point.
            const double alpha = (param - lo) / (m_knots[j + 1 + k - r] - lo);
            d[j] = {(1.0 - alpha) * d[j - 1].x + alpha * d[j].x,
                    (1.0 - alpha) * d[j - 1].y + alpha * d[j].y,
                    (1.0 - alpha) * d[j - 1].z + alpha * d[j].z,
                    (1.0 - alpha) * d[j - 1].w + alpha * d[j].w};
        }
    }
    return geom::Point3d(d[p].x / d[p].w, d[p].y / d[p].w, d[p].z / d[p].w);
}

namespace {

// The parameters at which the spline is drawn: `perSpan` on each span that is not empty, the
// end included; evenly over the whole curve when that would be more than `limit`.
std::vector<double> splineDrawParams(const std::vector<double>& knots, size_t degree,
                                     size_t controls, double lo, double hi, int perSpan, int limit)
{
    std::vector<double> out;
    const size_t per = static_cast<size_t>(std::max(1, perSpan));
    size_t spans = 0;
    for (size_t k = degree; k < controls; ++k)
        spans += knots[k] < knots[k + 1] ? 1 : 0;
    // With 16 per span and a limit of 4096, 255 spans give 4081 parameters and fit; 256 would give
    // 4097 and switch to even spacing.
    if (spans * per + 1 > static_cast<size_t>(limit)) {
        for (int i = 0; i < limit; ++i)
            out.push_back(lo + (hi - lo) * i / (limit - 1));
        return out;
    }
    for (size_t k = degree; k < controls; ++k) {
        if (!(knots[k] < knots[k + 1]))
            continue;
        // The end of a span is left out because the next one starts there; the last end is added
        // after the loop. One span from 0 to 1 with per = 4 gives 0, 0.25, 0.5, 0.75, then 1.
        for (size_t i = 0; i < per; ++i)
            out.push_back(knots[k] + (knots[k + 1] - knots[k]) * static_cast<double>(i) /
                                         static_cast<double>(per));
    }
    out.push_back(hi);
    return out;
}

} // namespace

std::vector<geom::Point3d> Spline::drawPoints(int perSpan) const
{
    if (m_controlPoints.empty()) {
        if (m_fitPoints.size() <= static_cast<size_t>(kMaxDrawPoints))
            return m_fitPoints;
        std::vector<geom::Point3d> out;
        for (int i = 0; i < kMaxDrawPoints; ++i)
            out.push_back(*getPointAtParam(endParam() * i / (kMaxDrawPoints - 1)));
        return out;
    }
    std::vector<geom::Point3d> out;
    for (double t : splineDrawParams(m_knots, static_cast<size_t>(m_degree), m_controlPoints.size(),
                                     startParam(), endParam(), perSpan, kMaxDrawPoints))
        if (auto p = getPointAtParam(t))
            out.push_back(*p);
    return out;
}

bool Spline::isClosed() const
{
    if (m_flags & kClosed)
        return true;
    const std::vector<geom::Point3d> ends = {startPoint(), endPoint()};
    return ends[0].isEqualTo(ends[1]) && (m_controlPoints.size() > 2 || m_fitPoints.size() > 2);
}

tvx::Status Spline::subTransformBy(const geom::Matrix3d& m)
{
    assertWriteEnabled();
    for (geom::Point3d& p : m_controlPoints)
        p.transformBy(m);
    for (geom::Point3d& p : m_fitPoints)
        p.transformBy(m);
    // The end tangents are directions: carried over and of unit length again.
    for (std::optional<geom::Vector3d>* t : {&m_startTangent, &m_endTangent})
        if (*t) {
            geom::Vector3d v = t->value().transformedBy(m);
            // A tangent that the map shrinks to nothing keeps its old direction, as a zero vector
            // cannot be made unit length.
            if (v.length() > 0.0)
                *t = v.normal();
        }
    if (m_normal && m_normal->length() > 0.0) {
        m_normal = splineMappedNormal(m, *m_normal);
    } else if (!m_normal) {
        // A missing normal stands for the Z axis and is written only when the map turns the plane:
        // a move leaves it unset, a quarter turn about X stores one along Y.
        const geom::Vector3d z = splineMappedNormal(m, geom::Vector3d::kZAxis);
        if (!z.isEqualTo(geom::Vector3d::kZAxis))
            m_normal = z;
    }
    return tvx::success();
}

tvx::Result<geom::Extents3d> Spline::getGeomExtents() const
{
    const std::vector<geom::Point3d> points = drawPoints();
    if (points.empty())
        return dbError(ErrorStatus::NullExtents, "the spline has no points");
    geom::Extents3d e;
    for (const geom::Point3d& p : points)
        e.addPoint(p);
    return e;
}

namespace {

// The parameter of the spline's point nearest to `point`: the nearest of evenly spread samples,
// then golden-section refinement between its neighbours.
double splineClosestParam(const Spline& spline, const geom::Point3d& point)
{
    const double lo = spline.startParam();
    const double hi = spline.endParam();
    constexpr int kSamples = 512;
    auto dist = [&](double t) {
        auto p = spline.getPointAtParam(t);
        return p ? p->distanceTo(point) : HUGE_VAL;
    };
    double best = lo;
    double bestDist = dist(lo);
    for (int i = 1; i <= kSamples; ++i) {
        const double t = lo + (hi - lo) * i / kSamples;
        const double d = dist(t);
        if (d < bestDist) {
            bestDist = d;
            best = t;
        }
    }
    const double step = (hi - lo) / kSamples;
    // The minimum is sought between the neighbours of the best sample, cut off at the curve's
    // ends. For a range of 0 to 512 the step is 1, and a best sample at 100 gives 99 to 101.
    double a = std::max(lo, best - step);
    double b = std::min(hi, best + step);
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    // Each round keeps g, about 0.618, of the bracket, so 80 rounds leave about 2e-17 of its
    // width, finer than a double resolves.
    for (int i = 0; i < 80; ++i) {
        const double c = b - g * (b - a);
        const double d = a + g * (b - a);
        if (dist(c) < dist(d))
            b = d;
        else
            a = c;
    }
    return (a + b) / 2.0;
}

} // namespace

geom::Point3d Spline::getClosestPointTo(const geom::Point3d& point, bool) const
{
    auto p = getPointAtParam(splineClosestParam(*this, point));
    return p ? *p : point;
}

tvx::Result<double> Spline::getParamAtPoint(const geom::Point3d& point) const
{
    const double t = splineClosestParam(*this, point);
    auto near = getPointAtParam(t);
    // The search gives only a near match, so a thousand times the curve tolerance is allowed
    // before the point counts as off the spline.
    if (!near || near->distanceTo(point) > internal::onCurveTolerance(point) * 1e3)
        return dbError(ErrorStatus::InvalidInput, "point is not on the spline");
    return t;
}

tvx::Result<EntityList> Spline::getSplitCurves(const std::vector<double>&) const
{
    return dbError(ErrorStatus::NotImplemented, "a spline is not split here");
}

} // namespace host::db
