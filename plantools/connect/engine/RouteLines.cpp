// Route lines, circles, node dots and jump symbols of rigid routes.
#include "plantools/connect/engine/RouteLines.h"

#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/ConnectionSettings.h"
#include "plantools/connect/engine/RouteGeometry.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// Passes the id through unchanged, so callers can draw, record and test for success in one
// expression. Null ids are kept out of the engine's list.
ObjectId recorded(CConnEngine& engine, ObjectId id)
{
    if (!id.isNull())
        engine.recordCreated(id);
    return id;
}

} // namespace

ObjectId addRouteLine(CConnEngine& engine, const Point3d& start, const Point3d& end,
                      const host::db::Entity* pipe)
{
    return recorded(engine, addLineWithProperties(start, end, pipe));
}

int addRouteLines(CConnEngine& engine, const std::vector<Point3d>& points,
                  const host::db::Entity* pipe)
{
    int drawn = 0;
    // Each pair of neighbouring points gives one line, so an empty chain or a single point draws
    // nothing. A line that fails is not counted, and the next one still starts at its own point,
    // not at the last one drawn.
    for (std::size_t i = 1; i < points.size(); ++i)
        drawn += addRouteLine(engine, points[i - 1], points[i], pipe).isNull() ? 0 : 1;
    return drawn;
}

int addRouteLinesOnLayer(CConnEngine& engine, const std::vector<Point3d>& points, ObjectId layerId)
{
    int drawn = 0;
    // Like addRouteLines, but the lines take only a layer and need no pipe entity to copy from.
    for (std::size_t i = 1; i < points.size(); ++i)
        drawn +=
            recorded(engine, addLineOnLayer(points[i - 1], points[i], layerId)).isNull() ? 0 : 1;
    return drawn;
}

ObjectId addRouteCircle(CConnEngine& engine, const Point3d& centre, double radius, ObjectId layerId)
{
    return recorded(engine, addCircleOnLayer(centre, radius, layerId));
}

ObjectId addRouteNodeDot(CConnEngine& engine, const Point3d& point, double nodeDiameter,
                         ObjectId layerId)
{
    return recorded(engine, addNodeDot(point, nodeDiameter, layerId));
}

ObjectId addJumpSymbol(CConnEngine& engine, const Point3d& corner, double rotation,
                       ObjectId layerId)
{
    const ConnectionSettingsSnapshot& settings = connectionSettings();
    // The settings are checked before the block is loaded, so a switched-off symbol brings no
    // block definition into the drawing.
    if (!settings.jumpSymbol || settings.jumpSymbolFile.empty())
        return {};
    const ObjectId block = BlockDefLoad(CString(settings.jumpSymbolFile.c_str()));
    if (block.isNull())
        return {};
    // The insert takes the layer by name; if the layer record cannot be opened, the name stays
    // empty and the symbol is still inserted.
    CString layerName;
    if (host::db::ObjectPtr<host::db::LayerTableRecord> layer(layerId); layer)
        layerName = CString(layer->name().c_str());
    const double size = settings.lineSymbolSize;
    return recorded(engine, TarvexInsert(block, corner, rotation, {size, size, 1.0},
                                         host::geom::Vector3d::kZAxis, layerName));
}
