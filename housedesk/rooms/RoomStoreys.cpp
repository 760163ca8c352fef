// The storeys of a capture from its storey outlines, and the correction of contours that lie at
// the wrong height in stacked drawings.
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/SharedOperations.h"
#include "housedesk/rooms/RoomAnalysis.h"
#include "housedesk/rooms/RoomCapture.h"
#include "housedesk/rooms/RoomGeometry.h"
#include "housedesk/rooms/WallRoofGeometry.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <cfloat>
#include <cmath>
#include <map>

namespace housedesk::rooms {

using building::CContour;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// Without a store the result is DBL_MAX. Every ordinary level lies below that, so addStoreyOutline
// then marks each new storey with ground = 1.
double roomStoreysGroundHeight()
{
    TARVEXVARS* store = app::vars();
    return store ? store->getDouble("ERDGESCHOSSHOEHE", 2, DBL_MAX) : DBL_MAX;
}

// An entity that can't be opened gives an empty name, the same as having no layer name to work
// with.
CString roomStoreysLayerOf(ObjectId id)
{
    host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForRead);
    return entity ? CString(entity->layer().c_str()) : CString();
}

std::optional<tvxGeschossRecord> roomStoreysRecord(const CString& key)
{
    if (key.IsEmpty())
        return std::nullopt;
    return tvxGeschossManager::instance().getAtDictkuerzel(key);
}

} // namespace

// The number of the storey found at the ground height, or 0 when no storey is found there. It is
// the zero point for the `level` of each storey.
int getGroundFloorNumber()
{
    const double ground = roomStoreysGroundHeight();
    const auto storey = tvxGeschossManager::instance().getGeschossDatenFromAbsolut(ground);
    return storey ? storey->number : 0;
}

int CRoomAnalysis::addStoreyOutline(const CContour& outline, std::vector<int>& section, int nested)
{
    tvxDbContourArea area;
    if (!area.open(outline.areaId()))
        return -1;
    const tvxFlaecheMitPunkten shape = area.flaeche();
    // Side-by-side drawings need the reference point, so an outline without one is reported and
    // dropped before any storey is changed.
    if (drawingMode == 0 && !area.hasRefPoint()) {
        report(app::translate("Geschossumriss erfordert einen Referenzpunkt, wenn "
                              "\"Geschosse nebeneinander\" eingestellt ist."),
               0, outline.areaId(), shape.getCenterPoint(true));
        return -1;
    }
    CString storeyKey = building::getStoreyIdFromLayer(roomStoreysLayerOf(outline.areaId()));
    const double ground = roomStoreysGroundHeight();
    double level = 0.0;
    // The height is divided by the drawing unit before the lookup: with a unit of 0.001, an
    // outline at z = 2.8 is looked up at 2800.
    if (drawingMode == 1) {
        // Stacked drawings: the outline's height, not its layer, names the storey.
        const double e = outlineElevation(shape) / drawingUnit;
        const auto atHeight = tvxGeschossManager::instance().getGeschossDatenFromAbsolut(e);
        storeyKey = atHeight ? atHeight->getDictkuerzel() : CString();
        level = e;
    } else {
        level = storeyElevation(storeyKey);
    }
    // Empty when no storey was found at the outline's height (stacked) or when the layer gave no
    // key.
    if (storeyKey.IsEmpty())
        return -1;

    // Only the storeys listed in this section are searched. A storey with the same key in another
    // section is left alone, and this section gets its own entry.
    for (std::size_t k = 0; k < section.size(); ++k) {
        tGeschossInfo& storey = storeys[static_cast<std::size_t>(section[k])];
        if (storey.storeyKey.CompareNoCase(storeyKey) != 0)
            continue;
        tUmrissInfo& added = storey.appendOutline(storey.outlines.growLength);
        added.outline = shape;
        added.nested = nested;
        if (drawingMode == 0 && area.hasRefPoint()) {
            const Point3d ref = area.getRefPoint();
            // The first reference point found is the one the storey keeps. A later one that
            // differs is reported at both places, but its outline stays appended.
            if (!storey.hasRefPoint()) {
                storey.refPoint = ref;
            } else if (!(storey.refPoint == ref)) {
                const CString text =
                    app::translate("Unterschiedliche Referenzpunkte innerhalb eines Geschosses.");
                report(text, 0, outline.areaId(), ref);
                report(text, 0, ObjectId(), storey.refPoint);
            }
        }
        return static_cast<int>(k);
    }

    // The record is looked up before anything is appended, so an unknown key leaves `storeys` and
    // `section` as they were.
    const auto record = roomStoreysRecord(storeyKey);
    if (!record)
        return -1;
    // Taken before the append, so it is the index of the new storey, and that index is what
    // `section` stores.
    const int n = static_cast<int>(storeys.size());
    storeys.items.emplace_back();
    tGeschossInfo& storey = storeys.items.back();
    tUmrissInfo& first = storey.appendOutline(4);
    first.outline = shape;
    first.nested = nested;
    storey.storeyKey = record->getDictkuerzel();
    storey.refPoint = area.hasRefPoint() ? area.getRefPoint() : Point3d(-1, -1, -1);
    // Signs are dropped and the sizes scaled to drawing units: with a unit of 0.001, a height of
    // 2800 and a slab of 200 become 2.8 and 0.2, which leaves a clear height of 2.6.
    storey.storeyHeight = std::abs(record->height) * drawingUnit;
    storey.slabThickness = std::abs(record->slabThickness) * drawingUnit;
    storey.thirdLength = std::abs(record->floorBuildUp) * drawingUnit;
    storey.clearHeight = storey.storeyHeight - storey.slabThickness;
    storey.name = record->getBezeichnung();
    // Relative to the ground floor: if that has number 1, storey 3 gets level 2 and storey 0 gets
    // level -1.
    storey.level = record->number - getGroundFloorNumber();
    storey.ground = level < ground || std::abs(level - ground) <= drawingUnit ? 1 : 0;

    // The section lists its storeys by number; an equal number goes after the one there.
    std::size_t insertAt = 0;
    // Searches from the back for the last storey whose number is not greater. With 1, 2, 4 listed,
    // a new 2 stops at the old 2 and goes in at position 2, before the 4. If there is none, or the
    // section is empty, it goes to the front. Testing before the decrement keeps the unsigned
    // index from wrapping.
    for (std::size_t k = section.size(); k-- > 0;) {
        const auto listed =
            roomStoreysRecord(storeys[static_cast<std::size_t>(section[k])].storeyKey);
        if (!listed)
            continue;
        if (listed->number <= record->number) {
            insertAt = k + 1;
            break;
        }
    }
    section.insert(section.begin() + static_cast<std::ptrdiff_t>(insertAt), n);
    return n;
}

// Compares the height of each contour with that of the storey its layer names, and either flattens
// the contour to the storey height or moves it to another layer. Only stacked drawings are
// corrected; in the other modes the result just reflects the error flag.
bool CRoomAnalysis::correctContours()
{
    if (drawingMode != 1)
        return errorFlag == 0;
    // Storey height per layer in drawing units, filled as the loop meets each layer. It saves
    // repeated lookups and also supplies the candidates when a contour needs another layer.
    std::map<ObjectId, double> layerElevations;
    for (CContour& contour : contours) {
        tvxDbContourArea area;
        if (!area.open(contour.areaId()))
            continue;
        const double c = outlineElevation(area.flaeche());
        host::db::ObjectPtr<host::db::Entity> entity(contour.areaId(), host::db::OpenMode::ForRead);
        if (!entity)
            continue;
        const ObjectId layerId = entity->layerId();
        const CString layerName(entity->layer().c_str());
        // The read access ends here because the same entity is written or opened for writing
        // further down.
        entity.close();
        double d = 0.0;
        if (const auto cached = layerElevations.find(layerId); cached != layerElevations.end()) {
            d = cached->second;
        } else {
            const CString storeyKey = building::getStoreyIdFromLayer(layerName);
            if (storeyKey.IsEmpty()) {
                report(app::translate("Kontur kann keinem Geschoss zugeordnet werden. "
                                      "Layername ist fehlerhaft."),
                       0, contour.areaId());
                continue;
            }
            d = storeyElevation(storeyKey) * drawingUnit;
            layerElevations[layerId] = d;
        }
        if (std::abs(d - c) <= drawingUnit)
            continue;
        if (!area.flaeche().isValid())
            continue;
        const double lift = c - d;
        // Only a contour slightly above its storey is flattened. With a unit of 0.001 and a storey
        // at 2.800, one at 2.850 is brought down, while one at 2.900 or higher, or one below the
        // storey, goes on to the layer search. The 1e-10 test keeps a lift of exactly 100 units
        // out despite rounding.
        if (c > d && lift < 100.0 * drawingUnit && std::abs(lift - 100.0 * drawingUnit) > 1e-10) {
            tvxDbContourArea::Loop points = area.outline();
            for (Point3d& p : points)
                p.z = d;
            // The first loop is the outer outline, already copied above, so the holes start at the
            // second. They are copied before the contour is set and added back afterwards at the
            // new height.
            std::vector<tvxDbContourArea::Loop> holes(area.loops().begin() + 1, area.loops().end());
            for (auto& hole : holes)
                for (Point3d& p : hole)
                    p.z = d;
            area.setContour(points);
            for (const auto& hole : holes)
                area.addHole(hole);
            if (area.write())
                // The capture goes on with this contour: it must stand where the drawing now has
                // it, or it fails the storey test of its own storey.
                contour.moveBy(host::geom::Vector3d(0.0, 0.0, d - c));
            report(app::translate("Z-Koordinate der Kontur wurde korrigiert."), 1,
                   contour.areaId());
            continue;
        }
        // Here the height is taken as right and the layer as wrong. Only layers already entered in
        // the map by this contour or earlier ones can be found.
        const ObjectId other = findLayerByElevation(layerElevations, c, drawingUnit);
        if (other.isNull()) {
            report(app::translate("Kontur liegt in der falschen Höhe"), 0, contour.areaId());
            continue;
        }
        host::db::ObjectPtr<host::db::Entity> moved(contour.areaId(), host::db::OpenMode::ForWrite);
        if (!moved)
            continue;
        moved->setLayer(other);
        // Read back from the entity before it is closed, so that the contour's storey key follows
        // the layer the entity now has.
        const CString newLayer(moved->layer().c_str());
        moved.close();
        contour.setStoreyKey(building::getStoreyIdFromLayer(newLayer));
        report(app::translate("Layer der Kontur wurde korrigiert."), 1, contour.areaId());
    }
    return errorFlag == 0;
}

} // namespace housedesk::rooms
