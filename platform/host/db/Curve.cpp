// What every curve derives from its parameterisation.
#include "platform/host/db/Curve.h"

#include <algorithm>
#include <cmath>

namespace host::db {

std::vector<double> innerParams(const std::vector<double>& params, double lo, double hi)
{
    constexpr double kEps = 1e-12;
    std::vector<double> sorted;
    // Values within kEps of a bound count as the bound and are dropped. With lo 0 and hi 10, the
    // input 7, 3, 3, 0, 10 comes out as 3, 7.
    for (double p : params)
        if (p > lo + kEps && p < hi - kEps)
            sorted.push_back(p);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](double a, double b) { return std::fabs(a - b) <= kEps; }),
                 sorted.end());
    return sorted;
}

geom::Point3d Curve::startPoint() const
{
    tvx::Result<geom::Point3d> p = getPointAtParam(startParam());
    // A curve that cannot evaluate its own start yields the default point, not an error.
    return p ? *p : geom::Point3d();
}

geom::Point3d Curve::endPoint() const
{
    tvx::Result<geom::Point3d> p = getPointAtParam(endParam());
    return p ? *p : geom::Point3d();
}

double Curve::getDistAtParam(double param) const
{
    // Parameters that are not lengths override this; a polygon of 256 steps is the fallback.
    constexpr int kSteps = 256;
    double lo = startParam();
    // A parameter before the start becomes the start and gives length 0, one past the end gives
    // the whole length. The clamp needs endParam() to be no less than startParam().
    double hi = std::clamp(param, lo, endParam());
    double len = 0.0;
    geom::Point3d prev = startPoint();
    for (int i = 1; i <= kSteps; ++i) {
        tvx::Result<geom::Point3d> p = getPointAtParam(lo + (hi - lo) * i / kSteps);
        // A failing point ends the sum, and the length up to there is returned.
        if (!p)
            break;
        len += prev.distanceTo(*p);
        prev = *p;
    }
    return len;
}

} // namespace host::db
