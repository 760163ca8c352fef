// The drainage net written into the drawing.
#include "plantools/drainage/DgDrawer.h"

#include "plantools/drainage/CDlgDrainageGenerator.h"
#include "plantools/drainage/RoofDrainXData.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"

#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/fittings/CFittingsContext.h"

#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/ViewUtil.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/matlib/MatData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace DG {

namespace {
// Each entity the output wrote, by its handle: a record written before handles were kept has none.
constexpr int kDrawnEntityCode = 1005;
} // namespace

int tDrawing::fromResbuf(RESBUFCLASS& list)
{
    const int code = list.CurrentCode();
    if (code != 10 && code != 5009)
        return 0;
    const Point3d min = list.GetPoint();
    if (!list.Next())
        return 0;
    const Point3d max = list.GetPoint();
    list.Next();
    // A damaged record names no place and nothing to erase.
    for (const double v : {min.x, min.y, min.z, max.x, max.y, max.z})
        if (!std::isfinite(v))
            return 0;
    std::vector<host::db::Handle> handles;
    for (; list.CurrentCode() == kDrawnEntityCode; list.Next()) {
        const auto handle = host::db::Handle::fromString(list.GetString());
        if (!handle || handle->isNull() || handles.size() >= kMaxDrawnEntities)
            return 0;
        handles.push_back(*handle);
    }
    // Empty extents are written with their minimum above their maximum.
    extents = min.x > max.x ? host::geom::Extents3d() : host::geom::Extents3d(min, max);
    written = std::move(handles);
    return 1;
}

int tDrawing::toResbuf(RESBUFCLASS& list)
{
    // Empty extents are kept as the host keeps them: the largest minimum, the smallest maximum.
    const Point3d min = extents.isEmpty() ? Point3d(DBL_MAX, DBL_MAX, DBL_MAX) : extents.minPoint();
    const Point3d max =
        extents.isEmpty() ? Point3d(-DBL_MAX, -DBL_MAX, -DBL_MAX) : extents.maxPoint();
    list.Add(10, min);
    list.Add(10, max);
    for (const host::db::Handle& handle : written)
        list.Add(kDrawnEntityCode, handle.toString());
    return 1;
}

} // namespace DG

namespace {

double planDistance(const Point3d& a, const Point3d& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

TARVEXVARS* dgDrawerStore()
{
    return plantools::app::settingsStore();
}

bool dgDrawerExtentsOf(ObjectId id, host::geom::Extents3d& out)
{
    host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForRead);
    if (!entity.ok())
        return false;
    auto box = entity->getGeomExtents();
    if (!box.ok() || box->isEmpty())
        return false;
    out = *box;
    return true;
}

} // namespace

bool CDgDrawer::draw()
{
    prepare();
    eraseOldDrawing();
    const std::vector<ObjectId> before = modelSpaceEntities();
    for (int system = 0; system < 2; ++system)
        drawSystem(system);
    for (DG::tRoof& roof : document->roofs)
        drawRoof(roof);
    runFittings();
    recordWritten(before);
    saveDrawing();
    zoomToNet();
    return true;
}

void CDgDrawer::prepare()
{
    unit = DG::drawingUnit(dgDrawerStore());
    symbolScale = {unit, unit, unit};
    endSymbolScale = {25 * unit, 25 * unit, 25 * unit};
    if (plantools::app::CApp* app = plantools::app::application())
        symbolFolder = app->getStandardDataFolder() + "Symbol Toolbars/Sanitaer/Symbols/";
    drainageType = 0;
    netType = 0;
    offset = 100 * unit;
    level = 0.0;
    if (const auto storey = tvxGeschossManager::instance().getActSelection())
        if (const std::optional<double> plane = frame3d::storeyPlaneHeight(*storey))
            level = *plane - storey->elevation * unit;
    usedPoints.clear();
    // The connection engine keeps what it learnt of other drawings' blocks.
    CConnEngine::getInstance()->resetDefaults();
    // The drains' material data, which their blocks are loaded from, ready before the first one.
    tvxCatalogManager& catalogs = tvxCatalogManager::instance();
    std::vector<const tvxCatalogInfo*> drainCatalogs;
    catalogs.getCatalogList(drainCatalogs, nullptr, "RS_DEW");
    for (const tvxCatalogInfo* catalog : drainCatalogs)
        (void)catalogs.ensureMMDLoaded(*catalog, "RS_DEW");
}

void CDgDrawer::eraseOldDrawing()
{
    TARVEXVARS* store = dgDrawerStore();
    DG::tDrawing old;
    if (!store || !store->get(DG::kDrainageDrawingVar, old, 0))
        return;
    // Exactly what the last output wrote and is still there; whatever the user or another trade
    // put on the same layers or into the same place stays.
    host::db::Database* db = host::db::workingDatabase();
    std::vector<ObjectId> erase;
    if (db)
        for (const host::db::Handle& handle : old.written) {
            const ObjectId id = db->getObjectId(handle);
            host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForRead);
            if (entity.ok() && !entity->isErased() && entity->ownerId() == db->modelSpaceId())
                erase.push_back(id);
        }
    (void)ElementeLoeschen(erase);
    DG::tDrawing none;
    if (store->make(DG::kDrainageDrawingVar, none, 0) != 2)
        store->set(DG::kDrainageDrawingVar, none, 0);
}

std::vector<ObjectId> CDgDrawer::modelSpaceEntities() const
{
    std::vector<ObjectId> out;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return out;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    if (space.ok())
        out = space->entityIds();
    std::sort(out.begin(), out.end());
    return out;
}

void CDgDrawer::recordWritten(const std::vector<ObjectId>& before)
{
    drawing.written.clear();
    for (ObjectId id : modelSpaceEntities()) {
        if (std::binary_search(before.begin(), before.end(), id))
            continue;
        host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForRead);
        if (entity.ok() && !entity->isErased())
            drawing.written.push_back(id.handle());
    }
}

void CDgDrawer::drawSystem(int system)
{
    drainageType = system;
    for (DG::tNet& net : document->systems[system].nets)
        drawNet(net);
}

ObjectId CDgDrawer::netPipeLayer(int net)
{
    return FrameworkHelpers::GetLayerId("S", "ZEICHNEN", net == DG::kEmergencyNet ? "RWN" : "RW",
                                        true);
}

ObjectId CDgDrawer::symbolLayer()
{
    return FrameworkHelpers::GetLayerId("S", "SYMBOLE", "$OHNE$", true);
}

void CDgDrawer::drawNet(DG::tNet& net)
{
    if (net.isEmpty())
        return;
    netType = net.netType;
    pipeLayer = netPipeLayer(netType);
    for (auto& e : net.entities) {
        if (!e->draw || !e->draw->active)
            continue;
        if (DG::tSymbol* s = DG::asSymbol(e.get()))
            drawSymbol(*s);
        else if (DG::tPipeline* p = DG::asPipeline(e.get()))
            drawPipeline(*p);
    }
    for (auto& e : net.entities)
        if (DG::tPipeline* p = DG::asPipeline(e.get()); p && p->draw && p->draw->active) {
            drawVerticals(*p);
            joinOwnSegments(*p);
        }
    for (auto& e : net.entities)
        if (DG::tPipeline* p = DG::asPipeline(e.get()); p && p->draw && p->draw->active)
            connectPipelineEnds(*p);
    if (!document->settings.roofInfoAvailable)
        writeDrainRecords(net);
}

void CDgDrawer::drawSymbol(DG::tSymbol& symbol)
{
    DG::tSymbol::tDraw* d = symbol.getDraw();
    if (!d->blockRef.isNull())
        return;
    d->layerId = symbolLayer();
    d->insertPoint = Point3d(symbol.pos.x * unit, symbol.pos.y * unit, 0.0);
    if (symbol.isSymbolType(DG::kRoofDrainSymbol))
        drawRoofDrain(symbol);
    addSymbolExtents(symbol);
}

namespace DG {

ObjectId loadDrainBlock(tSymbol& symbol)
{
    const ObjectId known = getBlockDefId(symbol.blockName);
    if (!known.isNull())
        return known;
    if (const auto* drain = dynamic_cast<const tRoofDrain*>(symbol.data.get())) {
        const CString manufacturer = drain->getManufacturerKey();
        if (!manufacturer.IsEmpty())
            (void)matlib::selectMatData(manufacturer);
    }
    if (symbol.fileName.IsEmpty())
        return ObjectId();
    const basekit::CDirPath folder(matlib::dataFolder());
    const CString path = (basekit::CDirPath(folder ^ "3d") ^ symbol.fileName).Get();
    return BlockDefLoad(path, symbol.blockName);
}

} // namespace DG

void CDgDrawer::drawRoofDrain(DG::tSymbol& symbol)
{
    DG::tSymbol::tDraw* d = symbol.getDraw();
    // A drain on no roof has no height and is not drawn.
    if (!d->roof)
        return;
    const ObjectId block = DG::loadDrainBlock(symbol);
    if (block.isNull())
        return;
    d->insertPoint.z = d->roof->heights[0] * unit + level;
    d->blockRef =
        TarvexInsert(block, d->insertPoint, 0.0, symbolScale, Vector3d::kZAxis, CString());
    if (d->blockRef.isNull())
        return;
    {
        host::db::ObjectPtr<host::db::Entity> ref(d->blockRef, host::db::OpenMode::ForWrite);
        if (ref.ok())
            ref->setLayer(d->layerId);
    }
    if (auto* drain = dynamic_cast<DG::tRoofDrain*>(symbol.data.get());
        drain && !drain->xData.IsEmpty()) {
        if (host::db::Database* db = host::db::workingDatabase())
            (void)db->registerApp(DG::kDreApp);
        (void)XData::SetXData(d->blockRef, drain->xData);
    }
    // A drain whose outlet leaves its body sideways is turned towards its pipe.
    const Point3d p = d->insertPoint;
    Point3d c;
    if (!drainConnectionPoint(symbol, c) || planDistance(p, c) < unit)
        return;
    DG::tEntityConn& conn = d->conn;
    if (DG::tPipeline* pipe = DG::asPipeline(conn.other)) {
        const DG::PointList& v = pipe->coord;
        if (v.size() < 2 || (conn.otherEnd != DG::kConnStart && conn.otherEnd != DG::kConnEnd))
            return;
        const bool atStart = conn.otherEnd == DG::kConnStart;
        const DG::Point2d& from = atStart ? v[0] : v[v.size() - 1];
        const DG::Point2d& to = atStart ? v[1] : v[v.size() - 2];
        turnDrain(symbol, Vector3d((to.x - from.x) * unit, (to.y - from.y) * unit, 0.0));
        if (!drainConnectionPoint(symbol, c))
            return;
        relinkDrainStub(symbol, *pipe, p, c);
        return;
    }
    // A drain on its own spills over the nearest roof edge.
    const DG::PointList& contour = d->roof->coord;
    double best = DBL_MAX;
    Point3d foot;
    for (std::size_t k = 0; k < contour.size(); ++k) {
        const DG::Point2d& a = contour[k];
        const DG::Point2d& b = contour[(k + 1) % contour.size()];
        const host::geom::LineSeg3d edge(Point3d(a.x * unit, a.y * unit, p.z),
                                         Point3d(b.x * unit, b.y * unit, p.z));
        const Point3d at = edge.closestPointTo(p);
        if (planDistance(at, p) < best) {
            best = planDistance(at, p);
            foot = at;
        }
    }
    if (best == DBL_MAX || best <= 0.0)
        return;
    turnDrain(symbol, foot - p);
    if (!drainConnectionPoint(symbol, c))
        return;
    Vector3d out(c.x - p.x, c.y - p.y, 0.0);
    if (out.isZeroLength())
        return;
    out.normalize();
    const Point3d end = c + out * (50 * unit);
    (void)drawLine(c, end);
    DG::tSymbol outlet(DG::kPipeEndSymbol, netType == DG::kEmergencyNet ? "S_DEW4" : "S_11",
                       DG::Point2d(end.x / unit, end.y / unit));
    (void)insertEndSymbol(outlet, end, out, Vector3d::kZAxis);
}

void CDgDrawer::turnDrain(DG::tSymbol& drain, const Vector3d& direction)
{
    Vector3d plan(direction.x, direction.y, 0.0);
    DG::tSymbol::tDraw* d = drain.getDraw();
    if (plan.isZeroLength() || d->blockRef.isNull())
        return;
    host::db::ObjectPtr<host::db::BlockReference> ref(d->blockRef, host::db::OpenMode::ForWrite);
    if (!ref.ok())
        return;
    const double turn = std::atan2(plan.y, plan.x) - ref->rotation();
    (void)ref->transformBy(host::geom::Matrix3d::rotation(turn, Vector3d::kZAxis, d->insertPoint));
}

void CDgDrawer::relinkDrainStub(DG::tSymbol& drain, DG::tPipeline& stub, const Point3d& p,
                                const Point3d& c)
{
    DG::tPipeline::tDraw* sd = stub.getDraw();
    if (stub.coord.size() != 2 || !sd->drawnSegments.empty())
        return;
    // The user drew the drain's own outlet as a pipe: its partner takes the drain instead.
    const host::geom::LineSeg3d outlet(Point3d(p.x, p.y, 0.0), Point3d(c.x, c.y, 0.0));
    for (const DG::Point2d& v : stub.coord)
        if (outlet.distanceTo(Point3d(v.x * unit, v.y * unit, 0.0)) > 10 * unit)
            return;
    for (DG::tEntityConn& sc : sd->conns) {
        DG::tPipeline* partner = DG::asPipeline(sc.other);
        if (!partner)
            continue;
        const int back = partner->getDraw()->findConn(sc.end, &stub);
        if (back < 0)
            continue;
        DG::tEntityConn& pc = partner->getDraw()->conns[std::size_t(back)];
        pc.link(DG::kConnStart, &drain);
        drain.getDraw()->conn.link(pc.end, partner);
        break;
    }
    sd->active = 0;
    stub.disconnectAll();
}

bool CDgDrawer::drainConnectionPoint(DG::tSymbol& drain, Point3d& point)
{
    DG::tSymbol::tDraw* d = drain.getDraw();
    if (d->blockRef.isNull())
        return false;
    ConnTypes::AttrArray points;
    if (CConnEngine::getInstance()->getConnections(d->blockRef, ConnTypes::kRainWater, false,
                                                   points) <= 0)
        return false;
    point = points.front().position;
    return true;
}

bool CDgDrawer::pipeHeight(DG::tPipeline& pipe, double& height)
{
    DG::tPipeline::tDraw* d = pipe.getDraw();
    if (d->drawnHeight != DBL_MAX) {
        height = d->drawnHeight;
        return true;
    }
    if (!d->roof)
        return false;
    const int mode = document->settings.roofDrainConnMode;
    height = d->roof->getPipeHeight(netType, pipe.pipeType, mode) * unit + level;
    if (mode == 1 && pipe.pipeType == DG::kConnectingPipe)
        for (DG::tEntityConn& c : d->conns) {
            DG::tSymbol* s = DG::asSymbol(c.other);
            if (!s || !s->isSymbolType(DG::kRoofDrainSymbol))
                continue;
            drawSymbol(*s);
            Point3d at;
            if (drainConnectionPoint(*s, at))
                height = at.z;
        }
    return true;
}

void CDgDrawer::addLineExtents(const Point3d& a, const Point3d& b)
{
    drawing.extents.addPoint(a);
    drawing.extents.addPoint(b);
}

ObjectId CDgDrawer::drawLine(const Point3d& from, const Point3d& to)
{
    if (from.distanceTo(to) <= 1e-9)
        return ObjectId();
    auto line = std::make_unique<host::db::Line>(from, to);
    if (!pipeLayer.isNull())
        line->setLayer(pipeLayer);
    const ObjectId id = ObjektEinfuegen(line.release());
    if (!id.isNull())
        addLineExtents(from, to);
    return id;
}

void CDgDrawer::drawPipeline(DG::tPipeline& pipe)
{
    if (pipe.coord.size() < 2)
        return;
    double h = 0.0;
    if (!pipeHeight(pipe, h))
        return;
    DG::tPipeline::tDraw* d = pipe.getDraw();
    std::vector<Point3d> pts;
    for (const DG::Point2d& p : pipe.coord) {
        pts.emplace_back(p.x * unit, p.y * unit, h);
        drawing.extents.addPoint(pts.back());
    }
    // A drain at an end takes the pipe's end onto its connection point.
    double lowest = DBL_MAX;
    for (DG::tEntityConn& c : d->conns) {
        DG::tSymbol* s = DG::asSymbol(c.other);
        if (!s || (c.end != DG::kConnStart && c.end != DG::kConnEnd))
            continue;
        Point3d at(c.pos.x * unit, c.pos.y * unit, h);
        if (!s->isSymbolType(DG::kRoofDrainSymbol) || s->getDraw()->blockRef.isNull())
            continue;
        // Without a rain-water point the connection's own place serves.
        (void)drainConnectionPoint(*s, at);
        Point3d& end = c.end == DG::kConnStart ? pts.front() : pts.back();
        end.x = at.x;
        end.y = at.y;
        lowest = std::min(lowest, at.z);
    }
    if (lowest != DBL_MAX && h > lowest + unit) {
        for (Point3d& p : pts)
            p.z = lowest;
        d->drawnHeight = lowest;
        h = lowest;
    }
    // Segments without the zero-length ones, straight runs merged into one line.
    std::vector<std::pair<Point3d, Point3d>> segs;
    for (std::size_t k = 1; k < pts.size(); ++k)
        if (pts[k - 1].distanceTo(pts[k]) > 1e-9)
            segs.emplace_back(pts[k - 1], pts[k]);
    for (std::size_t k = segs.size(); k-- > 1;) {
        const Vector3d a = (segs[k - 1].second - segs[k - 1].first).normal();
        const Vector3d b = (segs[k].second - segs[k].first).normal();
        if (a.isParallelTo(b)) {
            segs[k - 1].second = segs[k].second;
            segs.erase(segs.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
    d->drawnSegments.clear();
    for (const auto& [a, b] : segs) {
        const ObjectId id = drawLine(a, b);
        if (!id.isNull())
            d->drawnSegments.push_back(id);
    }
    if (d->drawnHeight == DBL_MAX)
        d->drawnHeight = h;
}

void CDgDrawer::drawVerticals(DG::tPipeline& pipe)
{
    DG::tPipeline::tDraw* d = pipe.getDraw();
    double h = 0.0;
    if (d->drawnSegments.empty() || !pipeHeight(pipe, h))
        return;
    const bool ground = pipe.pipeType == DG::kGroundPipe;
    for (std::size_t k = 0; k < d->conns.size(); ++k) {
        DG::tEntityConn& c = d->conns[k];
        if (!c.drawnIds[0].isNull() || !c.other)
            continue;
        const Point3d pos(c.pos.x * unit, c.pos.y * unit, h);
        if (DG::tSymbol* s = DG::asSymbol(c.other)) {
            if (s->isSymbolType(DG::kRoofDrainSymbol)) {
                drawSymbol(*s);
                if (s->getDraw()->blockRef.isNull())
                    continue;
                // A drain block without a rain-water point drains from its insertion point.
                Point3d at = s->getDraw()->insertPoint;
                (void)drainConnectionPoint(*s, at);
                if (!(at.z > h + unit))
                    continue;
                const ObjectId v = drawLine(at, Point3d(at.x, at.y, h));
                if (v.isNull())
                    continue;
                if (c.end == DG::kConnInner) {
                    // Down from a drain over the pipe, the vertical turns into it downstream.
                    DG::setConnDrawnIds(c, v, true, false);
                    tLineSeg vertical;
                    int index = -1;
                    Point3d flow;
                    if (vertical.Read(v) && DG::findTouchingSegment(vertical, pipe, index, flow)) {
                        tLineSeg touched;
                        if (touched.Read(d->drawnSegments[std::size_t(index)]))
                            (void)connectToLine(vertical, touched, flow, offset);
                    }
                } else if (ground) {
                    DG::addDrawnSegment(pipe, c.end, v);
                    DG::setConnDrawnIds(c, v, true, false);
                    if (drainageType == DG::kGravityDrainage)
                        drawReliefSymbols(pipe, v);
                } else {
                    DG::setConnDrawnIds(c, v, true, false);
                }
            } else if (s->isSymbolType(DG::kPipeEndSymbol)) {
                // The outlet points away from the pipe it ends.
                const bool atStart = c.end == DG::kConnStart;
                const DG::Point2d& endPt = atStart ? pipe.coord.front() : pipe.coord.back();
                const DG::Point2d& inner =
                    atStart ? pipe.coord[1] : pipe.coord[pipe.coord.size() - 2];
                Vector3d out((endPt.x - inner.x) * unit, (endPt.y - inner.y) * unit, 0.0);
                if (out.length() <= 0.0)
                    continue;
                out.normalize();
                if (ground) {
                    insertEndSymbol(*s, pos, out, Vector3d::kZAxis);
                } else if (pipe.pipeType == DG::kCollectingPipe && d->roof) {
                    const double g = d->roof->getPipeHeight(netType, DG::kGroundPipe,
                                                            document->settings.roofDrainConnMode) *
                                         unit +
                                     level;
                    const Point3d foot(pos.x, pos.y, g);
                    const ObjectId v = drawLine(pos, foot);
                    DG::addDrawnSegment(pipe, c.end, v);
                    DG::setConnDrawnIds(c, v, true, false);
                    // At the foot of the vertical, pointing down it, seen across the pipe.
                    insertEndSymbol(*s, foot, Vector3d(0, 0, g < h ? -1 : 1),
                                    Vector3d(-out.y, out.x, 0.0));
                    if (!v.isNull())
                        drawReliefSymbols(pipe, v);
                }
            }
        } else if (DG::tTPeace* t = DG::asTPeace(c.other)) {
            DG::tTPeace::tDraw* td = t->getDraw();
            if (t->outflowIndex < 0 || t->outflowIndex >= static_cast<int>(td->conns.size()))
                continue;
            DG::tEntityConn& outflow = td->conns[static_cast<std::size_t>(t->outflowIndex)];
            DG::tPipeline* down = DG::asPipeline(outflow.other);
            double f = 0.0;
            if (!outflow.drawnIds[0].isNull() || !down || !pipeHeight(*down, f))
                continue;
            for (std::size_t b = 0; b < td->conns.size(); ++b) {
                if (static_cast<int>(b) == t->outflowIndex)
                    continue;
                DG::tPipeline* branch = DG::asPipeline(td->conns[b].other);
                double bh = 0.0;
                if (!branch || !pipeHeight(*branch, bh) || std::fabs(bh - f) <= 1e-10)
                    continue;
                const Point3d at(t->pos.x * unit, t->pos.y * unit, f);
                const ObjectId v = drawLine(at, Point3d(at.x, at.y, bh));
                if (v.isNull())
                    break;
                DG::addDrawnSegment(*down, outflow.otherEnd, v);
                for (DG::tEntityConn& tc : td->conns)
                    DG::setConnDrawnIds(tc, v, true, false);
                if (down->pipeType == DG::kGroundPipe)
                    drawReliefSymbols(*down, v);
                break;
            }
        } else if (DG::tPipeline* other = DG::asPipeline(c.other)) {
            if (c.end == DG::kConnInner)
                continue;
            double oh = 0.0;
            if (!pipeHeight(*other, oh) || std::fabs(oh - h) <= 1e-10)
                continue;
            const ObjectId v = drawLine(pos, Point3d(pos.x, pos.y, oh));
            if (v.isNull())
                continue;
            DG::tPipeline& taker = c.otherEnd != DG::kConnInner ? *other : pipe;
            DG::addDrawnSegment(taker, c.otherEnd != DG::kConnInner ? c.otherEnd : c.end, v);
            DG::setConnDrawnIds(c, v, true, false);
            if (ground || other->pipeType == DG::kGroundPipe)
                drawReliefSymbols(taker, v);
        }
    }
}

ObjectId CDgDrawer::loadSymbolBlock(const CString& name)
{
    const ObjectId known = getBlockDefId(name);
    if (!known.isNull())
        return known;
    return BlockDefLoad(symbolFolder + name + ".dwg", name);
}

ObjectId CDgDrawer::insertEndSymbol(DG::tSymbol& symbol, const Point3d& at,
                                    const Vector3d& direction, const Vector3d& normal)
{
    DG::tSymbol::tDraw* d = symbol.getDraw();
    const ObjectId block = loadSymbolBlock(symbol.blockName);
    if (block.isNull())
        return ObjectId();
    // The angle of the direction in the plane of the normal.
    const Vector3d xAxis = normal.perpVector().normal();
    const Vector3d yAxis = normal.crossProduct(xAxis).normal();
    double angle = std::atan2(direction.dotProduct(yAxis), direction.dotProduct(xAxis));
    if (symbol.blockName == "S_DEW4")
        angle += std::numbers::pi / 2;
    d->layerId = symbolLayer();
    d->insertPoint = at;
    d->blockRef = TarvexInsert(block, at, angle, endSymbolScale, normal, CString());
    if (!d->blockRef.isNull()) {
        host::db::ObjectPtr<host::db::Entity> ref(d->blockRef, host::db::OpenMode::ForWrite);
        if (ref.ok())
            ref->setLayer(d->layerId);
    }
    addSymbolExtents(symbol);
    return d->blockRef;
}

void CDgDrawer::drawReliefSymbols(DG::tPipeline& pipe, ObjectId vertical)
{
    const DG::tRoof* roof = pipe.getDraw()->roof;
    tLineSeg line;
    if (!roof || !line.Read(vertical))
        return;
    const double ground =
        roof->getPipeHeight(netType, DG::kGroundPipe, document->settings.roofDrainConnMode) * unit +
        level;
    const double relief = roof->getReliefHeight(netType) * unit + level;
    // Only a ground pipe below the relief height has a part that runs free.
    if (!(ground < relief))
        return;
    const double x = line.m_start.x;
    const double y = line.m_start.y;
    if (drainageType == DG::kPressureDrainage)
        (void)insertReliefSymbol(pipe, DG::kReliefSymbol, "S_DEW2d", Point3d(x, y, relief));
    const int serviceOpening = netType == DG::kEmergencyNet
                                   ? document->settings.drawServiceOpeningEmergency
                                   : document->settings.drawServiceOpening;
    if (serviceOpening)
        (void)insertReliefSymbol(pipe, DG::kServiceOpeningSymbol,
                                 document->settings.serviceOpeningAngle != 0 ? "S_DEW5d"
                                                                             : "S_DEW6d",
                                 Point3d(x, y, (ground + relief) / 2));
}

ObjectId CDgDrawer::insertReliefSymbol(DG::tPipeline& pipe, int symbolType,
                                       const CString& blockName, const Point3d& at)
{
    DG::tSymbol symbol(symbolType, blockName, DG::Point2d(at.x / unit, at.y / unit));
    DG::tSymbol::tDraw* d = symbol.getDraw();
    const ObjectId block = loadSymbolBlock(blockName);
    if (block.isNull())
        return ObjectId();
    d->layerId = symbolLayer();
    d->insertPoint = at;
    // Turned a quarter down in the plane across x: the symbol's axis runs down the vertical.
    d->blockRef =
        TarvexInsert(block, at, -std::numbers::pi / 2, symbolScale, Vector3d::kXAxis, CString());
    if (d->blockRef.isNull())
        return ObjectId();
    {
        host::db::ObjectPtr<host::db::Entity> ref(d->blockRef, host::db::OpenMode::ForWrite);
        if (ref.ok())
            ref->setLayer(d->layerId);
    }
    // The pipe is cut at the symbol's ends; the piece below it follows in the chain.
    std::vector<ObjectId>& segments = pipe.getDraw()->drawnSegments;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        tLineSeg line;
        if (!line.Read(segments[k]) || !line.GetLineSeg3d().isOn(at))
            continue;
        ObjectId piece;
        if (CConnEngine::getInstance()->insertBlockIntoPipe(d->blockRef, segments[k], piece) &&
            !piece.isNull())
            segments.insert(segments.begin() + std::ptrdiff_t(k) + 1, piece);
        break;
    }
    addSymbolExtents(symbol);
    return d->blockRef;
}

void CDgDrawer::runFittings()
{
    CFittingsContext fittings;
    fittings.m_crossTees = 0;
    fittings.m_bends = 1;
    fittings.m_selectObjects = 0;
    fittings.m_tidyLines = 1;
    fittings.m_printMessages = 0;
    fittings.m_recordWarnings = 0;
    fittings.m_snapTolerance = 0.1 * unit;
    for (const char* medium : {"RW", "RWN"}) {
        const ObjectId layer = FrameworkHelpers::GetLayerId("S", "ZEICHNEN", medium, false);
        if (!layer.isNull())
            fittings.addLayer(layer);
    }
    if (fittings.m_layers.empty())
        return;
    fittings.insertFittingsForSelection();
    fittings.refreshFittingMarkers(true, false);
}

void CDgDrawer::addSymbolExtents(DG::tSymbol& symbol)
{
    DG::tSymbol::tDraw* d = symbol.getDraw();
    host::geom::Extents3d box;
    if (d->blockRef.isNull() || !dgDrawerExtentsOf(d->blockRef, box))
        return;
    d->extents = box;
    drawing.extents.addExt(box);
}

void CDgDrawer::writeDrainRecords(DG::tNet& net)
{
    const auto records = DG::netDrainRecords(*document, net, net.netType == DG::kEmergencyNet);
    host::db::Database* db = host::db::workingDatabase();
    for (const DG::DrainRecordOfSymbol& entry : records) {
        auto* symbol = const_cast<DG::tSymbol*>(entry.symbol);
        const ObjectId ref = symbol->draw ? symbol->getDraw()->blockRef : ObjectId();
        if (ref.isNull())
            continue;
        RESBUFCLASS list;
        if (!DG::writeDrainRecordList(list, entry.record))
            continue;
        // The drawing keeps the list without its marker group.
        std::vector<cadkitdb::ResbufItem> items(list.Items());
        if (!items.empty() && items.front().code == -3)
            items.erase(items.begin());
        RESBUFCLASS kept;
        kept.SetItems(std::move(items));
        if (db) {
            (void)db->registerApp("TARVEX");
            (void)db->registerApp(DG::kDrainRecordApp);
        }
        (void)XData::SetXData(ref, kept);
    }
}

void CDgDrawer::drawRoof(DG::tRoof& roof)
{
    if (!document->settings.roofInfoAvailable || roof.coord.empty())
        return;
    const DG::Point2d first = roof.coord.front();
    auto outline = std::make_unique<host::db::LwPolyline>();
    unsigned k = 0;
    for (const DG::Point2d& p : roof.coord)
        outline->addVertexAt(k++,
                             host::geom::Point2d((p.x - first.x) * unit, (p.y - first.y) * unit),
                             0.0, -1.0, -1.0);
    outline->setClosed(true);
    (void)outline->setLayer(std::string_view("0"));
    // The outline's area in square metres.
    double twice = 0.0;
    for (std::size_t i = 0; i < roof.coord.size(); ++i) {
        const DG::Point2d& a = roof.coord[i];
        const DG::Point2d& b = roof.coord[(i + 1) % roof.coord.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    const double area = std::fabs(twice) / 2.0 / 1000000.0;

    const ObjectId block = BlockDefEinfuegen(new host::db::BlockTableRecord("*U"));
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> record(block, host::db::OpenMode::ForWrite);
        if (!record.ok())
            return;
        (void)record->appendEntity(std::move(outline));
    }
    const Point3d at(first.x * unit, first.y * unit, roof.heights[0] * unit + level);
    auto reference = std::make_unique<host::db::BlockReference>(at, block);
    reference->setLayer(FrameworkHelpers::GetLayerId("S", "DACH", "$OHNE$", true));
    const ObjectId ref = ObjektEinfuegen(reference.release());
    if (ref.isNull())
        return;
    DG::FlatRoofListValues values;
    values.name = roof.name.IsEmpty() ? plantools::app::translate("Flachdach") : roof.name;
    values.area = area;
    values.coefficient = roof.abflussbeiwert;
    values.overflowHeight = roof.overflowEdgeHeight;
    values.maxBackwater = roof.storageLevel;
    if (host::db::Database* db = host::db::workingDatabase())
        (void)db->registerApp(DG::kDreApp);
    (void)XData::SetXData(ref, DG::makeFlatRoofList(values));
    host::geom::Extents3d box;
    if (dgDrawerExtentsOf(ref, box))
        drawing.extents.addExt(box);
    if (TARVEXVARS* store = dgDrawerStore()) {
        store->make_set("REGENSPENDE", document->settings.regenspende, 2);
        store->make_set("JAHRHUNDERTREGEN", document->settings.jahrhundertregen, 2);
    }
}

void CDgDrawer::saveDrawing()
{
    TARVEXVARS* store = dgDrawerStore();
    if (!store)
        return;
    if (store->make(DG::kDrainageDrawingVar, drawing, 0) != 2)
        store->set(DG::kDrainageDrawingVar, drawing, 0);
}

void CDgDrawer::zoomToNet()
{
    if (!drawing.extents.isEmpty())
        (void)ViewUtil::zoomTo(drawing.extents);
}
