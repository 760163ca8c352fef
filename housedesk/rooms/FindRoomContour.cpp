// The command FindRoomContour and the room-capture context's search for the room contour around
// a picked point.
#include "housedesk/rooms/FindRoomContour.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/BuildingCommands.h"
#include "housedesk/building/ContourInput.h"
#include "housedesk/building/ContourInputCommands.h"
#include "housedesk/building/SharedOperations.h"
#include "housedesk/rooms/KonturSuche.h"
#include "housedesk/rooms/RoomAnalysis.h"
#include "housedesk/rooms/WallRoofGeometry.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/AcEd.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace housedesk::rooms {

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

struct tFrcBox {
    double x0 = 1.7976931348623157e308;
    double y0 = 1.7976931348623157e308;
    double x1 = -1.7976931348623157e308;
    double y1 = -1.7976931348623157e308;

    void add(const Point3d& p)
    {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    bool meets(const tFrcBox& o) const
    {
        return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
    }
    bool holds(const tFrcBox& o) const
    {
        return x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1;
    }
};

tFrcBox frcBoxOf(const tKantenPaar& element)
{
    tFrcBox box;
    box.add(element.axis.startPoint());
    box.add(element.axis.endPoint());
    return box;
}

} // namespace

bool CRoomAnalysis::findRoomContourAt(const Point3d& point, building::CContour& contour)
{
    if (checkDrawing() == 0 || collectWallElements() == 0)
        return false;
    std::optional<double> floor;
    if (drawingMode == 1) {
        // Stacked storeys: only the walls of the active storey, those standing on its floor and
        // those standing higher within it (on a slab).
        const auto storey = tvxGeschossManager::instance().getActSelection();
        floor = storey ? storey->elevation * drawingUnit : 0.0;
        const tWallBand band = storeyWallBand(*floor, drawingUnit, 10.0 * drawingUnit);
        std::vector<tKantenPaar> kept;
        for (const tKantenPaar& element : walls.items)
            if (band.holds(element.axis.startPoint().z))
                kept.push_back(element);
        walls.items = std::move(kept);
        if (walls.items.empty())
            return false;
    } else {
        // Storeys side by side: where the storey worked on has walls of its own, the room lies
        // between those; the walls of another storey drawn at the same place would cut it up.
        // Walls on no storey's layers (an architect's plan) are taken as they are.
        const CString current = tvxGeschossManager::instance().getActDictkuerzel();
        std::vector<tKantenPaar> own;
        for (const tKantenPaar& element : walls.items) {
            frame3d::LayerNameParts parts;
            if (tvxFrameworkManager::instance().deComposeLayername(
                    tvxLayerUtil::getLayername(element.id), parts) &&
                frame3d::partOf(parts, frame3d::LayerPart::Geschoss).CompareNoCase(current) == 0)
                own.push_back(element);
        }
        if (!own.empty())
            walls.items = std::move(own);
    }

    // The search looks at the walls within a window round the point, widened until the ring it
    // finds lies well inside the window or the window holds every wall: a click costs what the
    // walls near it cost, not what the whole plan does.
    tFrcBox all;
    double widest = 0.0;
    for (const tKantenPaar& element : walls.items) {
        const tFrcBox box = frcBoxOf(element);
        all.add({box.x0, box.y0, 0});
        all.add({box.x1, box.y1, 0});
        widest = std::max(widest, element.width);
    }
    const double margin = 3.0 * widest + 100.0 * drawingUnit;
    double half = 10000.0 * drawingUnit;
    std::vector<Point3d> points;
    ObjectId wallId;
    for (;;) {
        tFrcBox window{point.x - half, point.y - half, point.x + half, point.y + half};
        std::vector<tKantenPaar> near;
        for (const tKantenPaar& element : walls.items)
            if (window.meets(frcBoxOf(element)))
                near.push_back(element);
        const bool whole = window.holds(all);
        points.clear();
        CKonturSuche search(near);
        search.setDrawingUnit(drawingUnit);
        search.setOneStorey(floor.has_value());
        const bool found = !near.empty() && search.find(point, points, wallId);
        if (found) {
            tFrcBox ring;
            for (const Point3d& p : points)
                ring.add(p);
            const tFrcBox inner{window.x0 + margin, window.y0 + margin, window.x1 - margin,
                                window.y1 - margin};
            if (whole || inner.holds(ring))
                break;
        } else if (whole) {
            return false;
        }
        half *= 4.0;
    }

    // A room of stacked storeys lies on its storey's floor, as the room capture wants it, also
    // where its walls stand on a slab above it.
    if (floor)
        for (Point3d& p : points)
            p.z = *floor;
    const ObjectId area = building::CContourInput::instance().createContourArea(1, points);
    if (area.isNull())
        return false;
    building::adoptLayerKey(wallId, area);
    contour = building::CContour();
    contour.load(area);
    return true;
}

void cmdFindRoomContour()
{
    if (building::checkBuildingLayerMask() == 0)
        return;
    CRoomAnalysis context;
    GETSETVAR osmode("OSMODE", 5003);
    osmode.set(0);
    for (;;) {
        host::db::ads_point picked = {0, 0, 0};
        if (host::editor::acedGetPoint(nullptr,
                                       app::translate("\nEinen Punkt im Raum wählen: ").GetString(),
                                       picked) != host::db::RTNORM)
            break;
        const Point3d point = KoordtransUCS_WCS(building::fromAdsPoint(picked));
        host::db::Database* db = host::db::workingDatabase();
        if (db)
            db->beginUndoGroup();
        building::CContour contour;
        if (context.findRoomContourAt(point, contour)) {
            const ObjectId label =
                building::CContourInput::instance().insertRoomLabel(contour.areaId());
            if (!label.isNull())
                building::adoptLayerKey(contour.areaId(), label);
            else
                ElementLoeschen(contour.areaId());
        } else {
            host::editor::acutPrintf(
                "\n%s",
                app::translate("Um den gewählten Punkt wurde kein geschlossener Raum gefunden.")
                    .GetString());
        }
        if (db)
            db->endUndoGroup();
    }
}

} // namespace housedesk::rooms
