// Tag reading, route sizes, connector box angle and node dot of rigid routes.
#include "plantools/connect/engine/RouteGeometry.h"

#include "plantools/connect/engine/ConnTypes.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

tRouteTag readRouteTag(const std::string& tag)
{
    tRouteTag result;
    if (tag.size() >= 8) {
        const std::string text = tag.substr(3, 4);
        char* end = nullptr;
        const double factor = std::strtod(text.c_str(), &end);
        // Tags without a box carry placeholders there ("VL_____K"); they keep the factor 1.
        if (end != text.c_str() && std::isfinite(factor) && factor > 0.0)
            result.boxFactor = factor;
    }
    if (tag.size() >= 8) {
        const char mark = tag[7];
        result.node = mark == 'K' || mark == 'k';
        result.chamfer = mark == 'F' || mark == 'f';
    }
    return result;
}

tRouteQuantities computeRouteQuantities(const ConnectionSettingsSnapshot& settings,
                                        const std::string& tag, int viaBox, int mediumDimension)
{
    const tRouteTag routeTag = readRouteTag(tag);
    const double unit = settings.drawingUnit;
    // The snapshot's fitting scale is already in drawing units.
    const double fittingScale = settings.fitScale;
    tRouteQuantities q;
    q.boxSize = viaBox ? routeTag.boxFactor * fittingScale : 0.0;
    q.chamferLength = routeTag.chamfer ? mediumDimension * settings.chamferFactor * unit : 0.0;
    q.nodeDiameter = routeTag.node ? settings.scale * settings.nodeDiameter * unit : 0.0;
    q.jumpHeight = settings.jump * unit;
    q.backOffset = settings.back * unit;
    q.toleranceLength = settings.tolerance * unit;
    q.fittingLength = 3.0 * fittingScale;
    return q;
}

int getConnectorBoxAngle(const host::geom::Point3d& connectionPoint,
                         const host::geom::Point3d& point, double routeAngle, int back,
                         int directionMode, double toleranceLength, double& angle)
{
    const double dx = point.x - connectionPoint.x;
    const double dy = point.y - connectionPoint.y;
    // The box angle is a plan angle: points above one another give no direction.
    if (std::hypot(dx, dy) < toleranceLength)
        return 0;
    constexpr double kQuarterTurn = std::numbers::pi / 2.0;
    if (directionMode == 0 && back >= 1)
        angle = routeAngle + kQuarterTurn;
    else if (directionMode == 0 && back < 0)
        angle = routeAngle - kQuarterTurn;
    else
        angle = std::atan2(dy, dx);
    return 1;
}

std::unique_ptr<host::db::LwPolyline> createNodeDot(const host::geom::Point3d& point, double width)
{
    auto dot = std::make_unique<host::db::LwPolyline>();
    const double half = width * 0.5;
    dot->addVertexAt(0, {point.x - half, point.y}, 1.0);
    dot->addVertexAt(1, {point.x + half, point.y}, 1.0);
    dot->setClosed(true);
    dot->setConstantWidth(width);
    dot->setElevation(point.z);
    return dot;
}
