// The pre-wall in the drawing: its body written from the mesh, its openings in the body's
// record, and the wall read back from a body.
#include "bathsuite/walls/CVorwand.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/WallBodies.h"
#include "bathsuite/walls/WallConstants.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/geom/LineSeg3d.h"
#include "shared/storeys/StoreyPick.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <utility>

namespace bathsuite::walls {
namespace {

using host::db::ObjectId;
using host::geom::Point3d;

// Restores the drawing's current layer on every way out of draw.
class CurrentLayerGuard {
public:
    explicit CurrentLayerGuard(host::db::Database* db) : m_db(db)
    {
        if (m_db != nullptr)
            m_saved = m_db->clayer();
    }
    ~CurrentLayerGuard()
    {
        if (m_db != nullptr && !m_saved.isNull())
            m_db->setClayer(m_saved);
    }
    CurrentLayerGuard(const CurrentLayerGuard&) = delete;
    CurrentLayerGuard& operator=(const CurrentLayerGuard&) = delete;

private:
    host::db::Database* m_db;
    ObjectId m_saved;
};

} // namespace

int netPointVertex(const CNetPoint* point)
{
    return point != nullptr && point->vertex > 0 ? point->vertex : 0;
}

std::size_t openingsXDataStart(const RESBUFCLASS& xdata, int version)
{
    // The openings follow the base groups: after the two texts of a current record, after the
    // type of a record without version.
    const auto& items = xdata.Items();
    std::size_t position = 0;
    int longs = 0;
    int texts = 0;
    for (; position < items.size(); ++position) {
        if (items[position].code == kCodeLong)
            ++longs;
        if (items[position].code == kCodeText)
            ++texts;
        if (version == 0 && longs == 1)
            return position + 1;
        if (version >= 2 && texts == 3)
            return position + 1;
    }
    return position;
}

void readOpeningsXData(const RESBUFCLASS& xdata, std::size_t position, int version,
                       std::vector<int>& vertices, std::vector<int>& kinds,
                       std::vector<double>& recessDepths)
{
    const auto& items = xdata.Items();
    auto codeAt = [&](std::size_t i) { return i < items.size() ? items[i].code : 0; };
    auto intAt = [&](std::size_t i) {
        const int* value = std::get_if<int>(&items[i].value);
        return value != nullptr ? *value : 0;
    };
    std::size_t i = position;
    // One opening: up to four corner vertices, then kind and recess depth; false when the
    // record ends before its recess depth.
    auto readOne = [&]() {
        for (int k = 0; k < 4 && codeAt(i) == kCodeLong; ++k)
            vertices.push_back(intAt(i++));
        if (vertices.size() % 4 == 0 && codeAt(i) == kCodeLong)
            kinds.push_back(intAt(i++));
        if (codeAt(i) != kCodeReal)
            return false;
        const double* depth = std::get_if<double>(&items[i].value);
        recessDepths.push_back(depth != nullptr ? *depth : 0.0);
        ++i;
        return true;
    };
    if (version >= 2) {
        if (codeAt(i) != kCodeShort)
            return;
        const int count = intAt(i++);
        for (int n = 0; n < count; ++n)
            if (!readOne())
                return;
    } else if (version == 0) {
        // Records without a count: openings follow as long as another corner vertex does.
        while (codeAt(i) == kCodeLong)
            if (!readOne())
                return;
    }
}

bool CVorwand::storeXData()
{
    RESBUFCLASS buffer;
    buildXData(buffer);
    buffer.Add(kCodeShort, static_cast<int>(openings.size()));
    for (std::size_t i = 0; i < openings.size(); ++i) {
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t line = 4 * i + k;
            buffer.Add(kCodeLong, line < frontOpeningLines.size()
                                      ? netPointVertex(frontOpeningLines[line].start)
                                      : 0);
        }
        buffer.Add(kCodeLong, openings[i].kind);
        buffer.Add(kCodeReal, openings[i].recessDepth);
    }
    return setXData(buffer);
}

bool CVorwand::draw()
{
    host::db::Database* db = host::db::workingDatabase();
    if (db == nullptr)
        return false;
    const CurrentLayerGuard keepLayer(db);
    CString layer;
    getLayerName(layer, "A", "VWÄNDE", true);
    if (layer.IsEmpty())
        layer = "0";
    const ObjectId layerId = tvxLayerUtil::getLayerId(layer, 7);
    if (!layerId.isNull())
        db->setClayer(layerId);

    collectBuildingOpenings();
    checkOpenings();
    if (!computeGeometry(true))
        return false;
    if (!buildBody())
        return false;

    if (bodyId.isNull()) {
        const ObjectId body = makePNet(net, layer, 256);
        if (body.isNull())
            return false;
        bodyId = body;
    } else if (!openings.empty()) {
        // A body with holes gets a new mesh; its parts follow it.
        const ObjectId body = makePNet(net, layer, 256);
        if (body.isNull())
            return false;
        relinkParts(bodyId, body);
        ElementLoeschen(bodyId);
        bodyId = body;
    } else {
        if (!modifyPNet(bodyId, net))
            return false;
        tvxLayerUtil::setLayername(bodyId, layer);
    }
    storeXData();

    host::db::ObjectPtr<host::db::LayerTableRecord> record(layerId, host::db::OpenMode::ForWrite);
    if (record.ok())
        record->setTransparencyAlphaPercent(kBodyLayerAlphaPercent);
    return true;
}

bool CVorwand::load(int withNeighbours)
{
    RESBUFCLASS xdata;
    if (!loadBase(bodyId, xdata))
        return false;
    // A corner wall's body holds a triangle, not a pre-wall's box.
    if (wallType < 0 || wallType > 4)
        return false;

    const std::size_t position = openingsXDataStart(xdata, xdataVersion);
    std::vector<int> vertices;
    std::vector<int> kinds;
    std::vector<double> recessDepths;
    readOpeningsXData(xdata, position, xdataVersion, vertices, kinds, recessDepths);

    if (!getPNet(bodyId, net))
        return false;
    if (!computeGeometry(false))
        return false;

    openings.clear();
    for (std::size_t i = 0; i + 4 <= vertices.size(); i += 4) {
        Point3d p[4];
        bool valid = true;
        for (std::size_t k = 0; k < 4; ++k) {
            const int v = vertices[i + k];
            valid = valid && v >= 1 && v <= net.vertexCount();
            if (valid)
                p[k] = net.vertex(v).transformedBy(toWall);
        }
        const std::size_t index = i / 4;
        const double recessDepth = index < recessDepths.size() ? recessDepths[index] : 0.0;
        // A record that names vertices the body does not have, or a recess depth that is no
        // number, describes no opening.
        if (!valid || !std::isfinite(recessDepth))
            continue;
        tOpening o;
        o.x = p[0].y;
        o.z = p[0].z;
        o.width = p[3].y - p[0].y;
        o.height = p[1].z - p[0].z;
        o.kind = index < kinds.size() ? kinds[index] : 0;
        o.recessDepth = recessDepth;
        openings.push_back(o);
    }
    checkOpenings();
    if (withNeighbours != 0)
        return connectNeighbours();
    return true;
}

int CVorwand::addOpening(double x, double z, double width, double height, bool redraw,
                         double recessDepth, int kind)
{
    openings.push_back({x, z, width, height, recessDepth, kind, 0});
    if (!checkOpenings())
        return 0;
    if (!redraw)
        return 1;
    if (!draw())
        return 0;
    rebuildAndCheckWeight(app::vars()->getInt("AUTO_KOMPLETT", app::kSaveAnyLevel, INT_MAX));
    return 1;
}

CString layerComponentOf(ObjectId id)
{
    frame3d::LayerNameParts keys;
    if (!tvxFrameworkManager::instance().deComposeLayername(tvxLayerUtil::getLayername(id), keys))
        return {};
    return frame3d::partOf(keys, frame3d::LayerPart::Komponente);
}

ObjectId getWallBodyOfPart(ObjectId id)
{
    {
        host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id, host::db::OpenMode::ForRead);
        if (mesh.ok())
            return id;
    }
    {
        host::db::ObjectPtr<host::db::BlockReference> reference(id, host::db::OpenMode::ForRead);
        if (!reference.ok())
            return {};
    }
    const CString component = layerComponentOf(id);
    if (component != "BEFEST" && component != "BTZUB")
        return {};
    RESBUFCLASS data;
    if (!XData::GetXData(id, app::kAppIwEinricht, data))
        return {};
    for (const auto& item : data.Items()) {
        const auto* text = std::get_if<std::string>(&item.value);
        if (item.code != 1005 || text == nullptr)
            continue;
        const ObjectId body = objIdFromHandleString(CString(*text));
        host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(body, host::db::OpenMode::ForRead);
        return mesh.ok() ? body : ObjectId();
    }
    return {};
}

namespace {

// The bodies on the pre-wall layers; with a window, only those crossing it.
std::vector<ObjectId> preWallBodies(const Point3d* corner1, const Point3d* corner2)
{
    const CString mask = FrameworkHelpers::ComposeLayerMaskFor("A", "VWÄNDE", "");
    if (mask.IsEmpty())
        return {};
    host::db::resbuf* filter =
        host::db::acutBuildList(host::db::RTDXF0, "POLYLINE", 8, mask.GetString(), 0);
    const std::vector<ObjectId> ids =
        corner1 == nullptr ? selectEntities(filter) : selectCrossing(filter, *corner1, *corner2);
    host::db::acutRelRb(filter);
    return ids;
}

} // namespace

bool loadWallAtPoint(CVorwand& wall, const Point3d& point, int withNeighbours)
{
    const double unit = wall.drawingUnit > 0.0 ? wall.drawingUnit : 1.0;
    const Point3d low(point.x - unit, point.y - unit, point.z);
    const Point3d high(point.x + unit, point.y + unit, point.z);
    // A corner wall's body has another outline: read as a pre-wall it gives nonsense.
    std::vector<ObjectId> bodies;
    for (ObjectId id : preWallBodies(&low, &high)) {
        const ObjectId body = getWallBodyOfPart(id);
        const int type = body.isNull() ? -1 : readWallType(body, true);
        if (type >= 0 && type <= 4)
            bodies.push_back(body);
    }
    // The storeys' pre-walls stand one above the other in the plan: the one of the storey
    // worked on is meant.
    const std::optional<std::size_t> chosen = shared::storeys::chooseSelected(bodies, point);
    return chosen && wall.loadFromBody(bodies[*chosen], withNeighbours);
}

bool loadWallAtLine(CVorwand& wall, const host::geom::LineSeg3d& line, int side, int face,
                    int withNeighbours)
{
    int a = 2, b = 4;
    if (face == 0)
        a = 1, b = 2;
    else if (face == 1)
        a = 3, b = 4;
    else if (side == 1)
        a = 1, b = 3;
    for (ObjectId id : preWallBodies(nullptr, nullptr)) {
        tNetGeometry body;
        if (!getPNet(id, body) || body.vertexCount() < 4)
            continue;
        const Point3d& p = body.vertex(a);
        const Point3d& q = body.vertex(b);
        const bool same = (p.isEqualTo(line.startPoint()) && q.isEqualTo(line.endPoint())) ||
                          (p.isEqualTo(line.endPoint()) && q.isEqualTo(line.startPoint()));
        if (same)
            return wall.loadFromBody(id, withNeighbours);
    }
    return false;
}

int CVorwand::collectBuildingOpenings()
{
    // Without a placed back line nothing can stand on it.
    if (wallKind != InstWall::VORWAND || startPoint.x == DBL_MAX || endPoint.x == DBL_MAX)
        return 0;
    std::vector<tOpening> own;
    own.swap(openings);
    CString layers;
    for (const CString& mask :
         {FrameworkHelpers::ComposeLayerMaskFor("A", "FENSTER", ""), CString("FRAHMEN"),
          FrameworkHelpers::ComposeLayerMaskFor("A", "TÜREN", ""), CString("TZARGE")}) {
        if (mask.IsEmpty())
            continue;
        if (!layers.IsEmpty())
            layers += ",";
        layers += mask;
    }
    const host::geom::LineSeg3d back(startPoint, endPoint);
    // Only a body reaching the back line can stand on it: the others are not read, so that a
    // row of walls costs each wall the openings near it.
    const host::geom::Extents3d near = planBoxAround(startPoint, endPoint);
    // Where the storeys' plans lie over one another, the windows of the storeys above and below
    // stand on the same line: only those of the wall's own storey pass through it. A body whose
    // layer names no storey (or a drawing that tells none) belongs to the wall when it reaches
    // into the wall's height.
    const CString storey =
        bodyId.isNull() ? shared::storeys::currentStorey() : shared::storeys::storeyOf(bodyId);
    const double wallFloor = startPoint.z;
    const double wallTop = wallFloor + std::max({height1, height2, height3, height4});
    int found = 0;
    for (const WallBody& opening : polylinesOnLayers(layers, &near)) {
        const ObjectId id = opening.id;
        if (!storey.IsEmpty() && shared::storeys::onOtherStorey(id, storey))
            continue;
        const bool ownStorey = !storey.IsEmpty() && !shared::storeys::storeyOf(id).IsEmpty();
        tNetGeometry body;
        if (!getPNet(id, body))
            continue;
        // Numbered from 0 here as the building's bodies number them.
        auto v = [&](int n) { return body.vertex(n + 1); };
        const int count = body.vertexCount();
        std::vector<std::pair<int, int>> candidates;
        if (count == 16)
            candidates = {{3, 7}, {0, 4}};
        else if (count == 32)
            candidates = {{11, 15}, {3, 7}};
        else
            continue;
        for (const auto& [a, b] : candidates) {
            Point3d p = v(a);
            Point3d q = v(b);
            p.z = q.z = startPoint.z;
            if (!back.isOn(p))
                continue;
            tOpening o;
            double bottom = 0.0;
            if (count == 16 && a == 3) {
                bottom = v(3).z;
                o.width = v(3).distanceTo(v(7));
                o.height = v(3).distanceTo(v(11));
            } else if (count == 16) {
                bottom = v(2).z;
                o.width = v(2).distanceTo(v(6));
                o.height = v(2).distanceTo(v(10));
            } else {
                bottom = v(11).z;
                o.width = v(11).distanceTo(v(15));
                o.height = v(11).distanceTo(v(27));
            }
            if (!ownStorey && (bottom >= wallTop || bottom + o.height <= wallFloor))
                break;
            // The sill as high above the wall's floor as the window stands above it: a wall on
            // a storey raised to its elevation measures its openings from there. A door stands
            // on the floor.
            o.z = count == 16 ? bottom - wallFloor : 0.0;
            o.x = std::min(p.distanceTo(startPoint), q.distanceTo(startPoint));
            if (std::abs(o.x) > 10.0 && std::abs(length - o.x) > 10.0) {
                openings.push_back(o);
                found = 1;
            }
            break;
        }
    }
    openings.insert(openings.end(), own.begin(), own.end());
    return found;
}

} // namespace bathsuite::walls
