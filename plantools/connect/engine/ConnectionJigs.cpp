// The connection jigs: the polyline drawn vertex by vertex and the dragged U-line.
#include "plantools/connect/engine/ConnectionJigs.h"

#include "plantools/connect/engine/ConnectionShapes.h"
#include "plantools/connect/engine/internal/ConnectSettings.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <climits>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point2d;
using host::geom::Point3d;

using namespace plantools::connect::detail;

namespace {

// LASTPOINT is kept in user coordinates, so that relative input counts from the last vertex.
void setLastPoint(const Point3d& world)
{
    host::db::ads_point in = {world.x, world.y, world.z};
    host::db::ads_point out = {world.x, world.y, world.z};
    // The two buffers tell acedTrans which systems to convert between, 0 for world and 1 for the
    // user's. The fourth argument, 0, has the triple treated as a point and not as a displacement,
    // so the origin of the user system counts too.
    host::db::resbuf from{};
    host::db::resbuf to{};
    from.restype = host::db::RTSHORT;
    from.resval.rint = 0;
    to.restype = host::db::RTSHORT;
    to.resval.rint = 1;
    // A failed conversion leaves LASTPOINT as it was, since world values there would misplace the
    // next relative input.
    if (host::editor::acedTrans(in, &from, &to, 0, out) != host::db::RTNORM)
        return;
    host::editor::editor().sysVars().setInternal("LASTPOINT", Point3d(out[0], out[1], out[2]));
}

void erase(ObjectId id)
{
    ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
    if (entity)
        (void)entity->erase();
}

// Takes ownership of the entity. The id is null when there is no working database, the entity is
// null or the append fails, so callers need to test only the id.
ObjectId addToModelSpace(std::unique_ptr<host::db::Entity> entity)
{
    host::db::Database* database = host::db::workingDatabase();
    if (!database || !entity)
        return {};
    auto added = database->appendToModelSpace(std::move(entity));
    return added ? *added : ObjectId();
}

} // namespace

CPLineJig::CPLineJig() : m_preview(std::make_unique<host::db::LwPolyline>())
{
    m_points.reserve(8);
}

CPLineJig::~CPLineJig()
{
    m_points.clear();
}

host::editor::Jig::DragStatus CPLineJig::sampler()
{
    // The host's controls 131 (3D points, Enter accepted, ortho) restrict no answer the script
    // can give.
    setUserInputControls(0);
    Point3d point;
    const DragStatus status = acquirePoint(point);
    // The movable vertex stands third from the end, before E at height and E: index 2 of the
    // initial five points, 3 after one vertex is given. The subtraction is unsigned and relies on
    // run() refusing fewer than five points.
    const std::size_t movable = m_points.size() - 3;
    if (status == kNull) {
        // Enter ends the line without another vertex, so the movable one collapses onto E at
        // height and does not stay where the cursor was. The repeat this leaves is dropped in
        // drawConnectionPolyline.
        m_points[movable] = m_points[movable + 1];
        update();
        return kNull;
    }
    if (status != kNormal)
        return status;
    // The cursor gives the user's coordinates, which a storey made current lifts onto its floor;
    // the line's corners are kept in the world's.
    point = host::editor::editor().ucsToWorld(point);
    // Compared after the height is applied, so with the height kept, a cursor move that changes
    // only z counts as no change.
    if (keepHeightOf(point) == m_current)
        return kNoChange;
    m_current = keepHeightOf(point);
    m_points[movable] = m_current;
    return kNormal;
}

Point3d CPLineJig::keepHeightOf(const Point3d& point) const
{
    return m_keepHeight ? Point3d(point.x, point.y, m_height) : point;
}

// Rebuilds the preview from all the points on each call. Only x and y go in, so the vertical legs
// at S and E show no length here; the heights survive in m_points alone.
bool CPLineJig::update()
{
    m_preview = std::make_unique<host::db::LwPolyline>();
    for (unsigned i = 0; i < m_points.size(); ++i)
        m_preview->addVertexAt(i, Point2d(m_points[i].x, m_points[i].y));
    return true;
}

host::db::Entity* CPLineJig::entity() const
{
    return m_preview.get();
}

ObjectId CPLineJig::run(ObjectId& out)
{
    out = ObjectId();
    if (m_points.size() < 5)
        return out;
    Point3d p = m_points[1];
    // One drag for each vertex. A normal end fixes the point and starts the next drag, a cancel
    // returns the null id with nothing added, and any other status leaves the loop to draw the
    // line.
    for (;;) {
        setLastPoint(p);
        const DragStatus status = drag();
        if (status != kNormal) {
            if (status == kCancel)
                return out;
            break;
        }
        // The movable vertex already holds m_current, so this copy becomes the next movable one.
        // S, Sh, P, Eh, E turns into S, Sh, P, P, Eh, E, and the next drag moves the second P.
        m_points.insert(m_points.end() - 2, m_current);
        p = m_current;
    }
    out = addPolyline3d(m_points, m_layer);
    return out;
}

CULineJig::CULineJig() : m_polyline(std::make_unique<host::db::LwPolyline>())
{
    // The host's controls 130 (3D points, Enter accepted) restrict no answer.
    setUserInputControls(0);
}

CULineJig::~CULineJig() = default;

void CULineJig::setPoints(const Point3d& start, const Point3d& end, ObjectId layerId)
{
    m_start = start;
    m_end = end;
    m_layer = layerId;
}

host::editor::Jig::DragStatus CULineJig::sampler()
{
    Point3d point;
    const DragStatus status = acquirePoint(point);
    if (status != kNormal)
        return status;
    point = host::editor::editor().ucsToWorld(point);
    if (point == m_current)
        return kNoChange;
    m_current = point;
    return kNormal;
}

bool CULineJig::update()
{
    // buildULine works on the polyline the jig holds, which is gone once takePolyline has moved it
    // out. Of the cursor point only the y is used; its x has no effect on the shape.
    if (m_polyline)
        buildULine(m_start, m_end, m_current.y, m_layer, m_polyline);
    return true;
}

host::db::Entity* CULineJig::entity() const
{
    return m_polyline.get();
}

ObjectId runPolylineJig(ObjectId& out, const Point3d& start, const Point3d& end, ObjectId layerId,
                        int keepHeight)
{
    // Stays 0 outside 3D drawings, so the second to fourth points then lie at z 0.
    double height = 0.0;
    if (drawingType() == kThreeD)
        height = settingOr("ZEICHNUNGSEINHEIT", 1.0) * settingOr("KONSTRUKTIONSHOEHE", 0.0);
    CPLineJig jig;
    // The movable vertex starts on top of S at height, so the list has the five points run() needs
    // before the cursor has moved.
    jig.m_points = {start, Point3d(start.x, start.y, height), Point3d(start.x, start.y, height),
                    Point3d(end.x, end.y, height), end};
    jig.m_layer = layerId;
    jig.m_keepHeight = keepHeight;
    jig.m_height = height;
    jig.run(out);
    jig.m_points.clear();
    return out;
}

ObjectId drawConnectionPolyline(ObjectId& out, const Point3d& start, const Point3d& end,
                                ObjectId layerId, int keepHeight)
{
    out = ObjectId();
    ObjectId jigged;
    if (runPolylineJig(jigged, start, end, layerId, keepHeight).isNull())
        return out;
    std::vector<Point3d> points;
    // Drops neighbouring repeats before the corners are bevelled. With S and E at height 0, one
    // vertex P and then Enter give S, S, P, E, E, E, which becomes S, P, E.
    for (const Point3d& point : polyline3dPoints(jigged)) {
        if (points.empty() || !(point == points.back()))
            points.push_back(point);
    }
    bevelPolylineCorners(points, settingOr("ZEICHNUNGSEINHEIT", 1.0));
    const int type = drawingType();
    if (type == kPlan || type == kThreeD) {
        out = addPolyline3d(points, layerId);
    } else {
        std::unique_ptr<host::db::LwPolyline> polyline;
        makeLwPolyline(points, layerId, polyline);
        out = addToModelSpace(std::move(polyline));
    }
    // The jig's polyline goes only once its replacement stands, so nothing is lost on failure.
    if (!out.isNull())
        erase(jigged);
    return out;
}

ObjectId runULineJig(ObjectId& out, const Point3d& start, const Point3d& end, ObjectId layerId,
                     int isometric)
{
    out = ObjectId();
    // Set ahead of the drag because update() hands buildULine no such flag, and the preview is
    // built while dragging.
    setULineIsometric(isometric);
    CULineJig jig;
    jig.setPoints(start, end, layerId);
    if (jig.drag() != host::editor::Jig::kNormal)
        return out;
    out = addToModelSpace(jig.takePolyline());
    return out;
}
