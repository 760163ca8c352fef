// Placing the position labels of a wall's profiles.
#include "bathsuite/outputs/PositionLabels.h"

namespace bathsuite::outputs {

using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Distances that miss the limit by rounding alone count as reaching it.
constexpr double kLabelTol = 1e-9;

// The distance from `to` of `point` projected along `normal` onto the plane through `to`.
double labelProjectedDistance(const Point3d& point, const Point3d& to, const Vector3d& normal)
{
    const Vector3d d = point - to;
    return (d - normal * d.dotProduct(normal)).length();
}

} // namespace

Point3d labelCentreOf(const std::vector<Point3d>& vertices)
{
    if (vertices.empty())
        return {};
    Point3d centre = vertices.front();
    for (std::size_t i = 1; i < vertices.size(); ++i)
        centre = centre + (vertices[i] - centre) * 0.5;
    return centre;
}

LabelPlacement placeProfileLabels(const Point3d& centre, const Vector3d& viewDir,
                                  const std::vector<Point3d>& attachments)
{
    LabelPlacement placement;
    const Vector3d v = viewDir.isZeroLength() ? Vector3d(0, 0, -1) : viewDir.normal();
    Vector3d s = Vector3d(0, 0, 1).crossProduct(-v);
    // Looking straight down there is no horizontal axis of the view: take world X.
    s = s.isZeroLength() ? Vector3d(1, 0, 0) : s.normal();
    for (const Point3d& m : attachments) {
        Point3d p = m + v * 500.0;
        p = (m - centre).dotProduct(s) < 0.0 ? p - s * 50.0 : p + s * 50.0;
        const Vector3d outward = m - centre;
        const Vector3d step = outward.isZeroLength() ? Vector3d() : outward.normal() * 10.0;
        const Point3d start = p;
        int steps = 0;
        for (;;) {
            bool clear = true;
            for (std::size_t i = 0; i < placement.points.size() && clear; ++i)
                clear = labelProjectedDistance(p, placement.points[i], v) >= 200.0 - kLabelTol &&
                        labelProjectedDistance(p, attachments[i], v) >= 100.0 - kLabelTol;
            if (clear)
                break;
            if (steps == kMaxLabelSteps) {
                ++placement.stuck;
                break;
            }
            ++steps;
            // From the start each time: adding the step up would let rounding cost a step.
            p = start + step * static_cast<double>(steps);
        }
        placement.points.push_back(p);
    }
    return placement;
}

} // namespace bathsuite::outputs
