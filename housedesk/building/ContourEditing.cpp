// Inserting and removing outline points of contour areas, and their grips.
#include "housedesk/building/ContourEditing.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/BuildingCommands.h"
#include "housedesk/building/ContourInputCommands.h"
#include "housedesk/building/ContourLayers.h"
#include "housedesk/building/SharedOperations.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxFlaecheMitPunkten.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/frame3dui/OptionalMessages.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/geom/Line3d.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Plane.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

namespace housedesk::building {
namespace {

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;
using Loop = std::vector<Point3d>;

constexpr int kOsmodeEndAndNearest = 513;
constexpr int kOsmodeEnd = 1;
constexpr int kTemporaryLineColour = 4;
constexpr const char* kGripPrefix = "tvxDbContourArea::";
constexpr const char* kCornerGrip = "tvxDbContourArea::MoveContourCornerGrip";
constexpr const char* kEdgeGrip = "tvxDbContourArea::MoveContourEdgeGrip";
constexpr const char* kRefPointGrip = "tvxDbContourArea::RefPoint";
constexpr int kGripColour = 0x00FFFF;
constexpr int kRefPointGripColour = 0x00FF00;

// A point asked for on the command line, in user coordinates; nothing unless one was given.
std::optional<Point3d> askPoint(const char* prompt, const std::optional<Point3d>& baseUcs)
{
    host::db::ads_point base = {0, 0, 0};
    host::db::ads_point picked = {0, 0, 0};
    if (baseUcs)
        toAdsPoint(*baseUcs, base);
    if (host::editor::acedGetPoint(baseUcs ? base : nullptr, app::translate(prompt).GetString(),
                                   picked) != host::db::RTNORM)
        return std::nullopt;
    return fromAdsPoint(picked);
}

// The point snapped to the nearest object; the point itself when nothing is near.
Point3d snapNearest(const Point3d& ucs)
{
    host::db::ads_point in = {0, 0, 0};
    host::db::ads_point out = {0, 0, 0};
    toAdsPoint(ucs, in);
    return host::editor::acedOsnap(in, "_NEA", out) == host::db::RTNORM ? fromAdsPoint(out) : ucs;
}

// The point (world) moved along the view direction onto the area's plane.
std::optional<Point3d> projectOntoArea(const tvxFlaecheMitPunkten& area, const Point3d& p,
                                       const Vector3d& view)
{
    return area.getPlane().intersectWith(host::geom::Line3d(p, view));
}

// The outline edge nearest to `p` and the point of it closest to `p`, with the distance.
struct EdgeHit {
    int edge = -1;
    Point3d closest;
    double distance = 0.0;
};

std::optional<EdgeHit> closestEdge(const tvxFlaecheMitPunkten& area, const Point3d& p)
{
    EdgeHit hit;
    hit.edge = area.getClosestKonturSegTo(p);
    if (hit.edge < 0)
        return std::nullopt;
    const Loop& outline = area.loops().front();
    const std::size_t i = static_cast<std::size_t>(hit.edge);
    const host::geom::LineSeg3d seg(outline[i], outline[(i + 1) % outline.size()]);
    hit.closest = seg.closestPointTo(p);
    hit.distance = p.distanceTo(hit.closest);
    return hit;
}

int indexOf(const Loop& outline, const Point3d& p)
{
    const auto it = std::find(outline.begin(), outline.end(), p);
    return it == outline.end() ? -1 : static_cast<int>(it - outline.begin());
}

void reportCrossingEdit()
{
    host::editor::acutPrintf(
        "\n%s\n",
        app::translate("Die Kontur würde sich selbst überschneiden und bleibt unverändert.")
            .GetString());
}

// The contour areas crossing the point (user coordinates). Where storeys are drawn over one
// another, the areas of several storeys lie under the point: those of the current storey are the
// ones the user means, and only where none of them is there do the others count.
std::vector<ObjectId> contourAreasAt(const Point3d& ucs)
{
    std::vector<ObjectId> ids = selectCrossingAt(ucs);
    if (filterIdsByClass(ids, tvxDbContourArea::kClassName, CString()) == 0)
        return {};
    const CString current = tvxGeschossManager::instance().getActDictkuerzel();
    std::vector<ObjectId> own;
    for (ObjectId id : ids) {
        const host::db::ObjectPtr<host::db::Entity> entity(id);
        if (entity && !current.IsEmpty() &&
            getStoreyIdFromLayer(CString(entity->layer().c_str())).CompareNoCase(current) == 0)
            own.push_back(id);
    }
    return own.empty() ? ids : own;
}

// The first contour area among the entities crossing the point (user coordinates), the current
// storey's first.
std::optional<tvxDbContourArea> contourAreaAt(const Point3d& ucs)
{
    const std::vector<ObjectId> ids = contourAreasAt(ucs);
    tvxDbContourArea area;
    if (ids.empty() || !area.open(ids.front()))
        return std::nullopt;
    return area;
}

// The index of the outline's point that lies in plan at `p`; -1 if none. The picked point lies on
// the current storey's plane, the outline on its own storey's floor.
int indexInPlan(const Loop& outline, const Point3d& p, double unit)
{
    for (std::size_t i = 0; i < outline.size(); ++i)
        if (std::abs(outline[i].x - p.x) < 1e-3 * unit &&
            std::abs(outline[i].y - p.y) < 1e-3 * unit)
            return static_cast<int>(i);
    return -1;
}

// The path the user draws from the picked edge point: each further point moved onto the area;
// the path ends on the edge that a point comes near. Temporary lines show it while it grows.
Loop drawPathFrom(const tvxFlaecheMitPunkten& flaeche, const Point3d& start, const Vector3d& view,
                  double unit)
{
    Loop path{start};
    std::vector<ObjectId> temporary;
    for (;;) {
        const auto picked = askPoint("\nNächsten Punkt angeben: ", KoordtransWCS_UCS(path.back()));
        if (!picked)
            break;
        const auto projected = projectOntoArea(flaeche, KoordtransUCS_WCS(*picked), view);
        const auto hit = projected ? closestEdge(flaeche, *projected) : std::nullopt;
        if (!hit)
            continue;
        if (hit->distance < 5.0 * unit) {
            path.push_back(hit->closest);
            break;
        }
        auto line = std::make_unique<host::db::Line>(path.back(), *projected);
        (void)line->setColorIndex(kTemporaryLineColour);
        const ObjectId id = ObjektEinfuegen(line.release());
        if (!id.isNull())
            temporary.push_back(id);
        path.push_back(*projected);
    }
    (void)ElementeLoeschen(temporary);
    return path;
}

// The current storey's contours shown to be picked, as their input shows them: with the storeys
// stacked, the other storeys' contour layers are hidden, so that a pick on the storey worked on
// takes its contour and not the one of the storey last drawn in above or below it.
void showContoursToEdit()
{
    if (getDrawingMode() == 1)
        isolateStoreyContourLayers();
    else
        showStoreyContourLayers();
}

} // namespace

std::optional<Loop> replaceContourStretch(const Loop& outline, int s, int e, Loop path)
{
    const int n = static_cast<int>(outline.size());
    if (s < 0 || e < 0 || s >= n || e >= n || s == e || path.size() < 2)
        return std::nullopt;
    Loop out = outline;
    const Loop inner(path.begin() + 1, path.end() - 1);
    const auto at = [&out](int i) { return out.begin() + i; };
    if (e > s) {
        out.erase(at(s + 1), at(e));
        out.insert(at(s + 1), inner.begin(), inner.end());
    } else if (tvxFlaecheMitPunkten(path).isPointInside(outline.front(), false, true, true)) {
        // The stretch from s to e runs over the first point: it goes, and e becomes the first.
        out.erase(at(s + 1), out.end());
        out.erase(out.begin(), at(e));
        s -= e;
        out.insert(at(s + 1), inner.begin(), inner.end());
    } else {
        out.erase(at(e + 1), at(s));
        std::reverse(path.begin(), path.end());
        const Loop reversed(path.begin() + 1, path.end() - 1);
        out.insert(at(e + 1), reversed.begin(), reversed.end());
    }
    return out;
}

void cmdInsertContourPoints()
{
    showContoursToEdit();
    GETSETVAR osmode("OSMODE", 5003);
    osmode.set(kOsmodeEndAndNearest);
    const auto picked = askPoint("\nZusätzlichen Punkt auf der Kontur wählen: ", std::nullopt);
    if (!picked)
        return;
    const Point3d snapped = snapNearest(*picked);
    std::optional<tvxDbContourArea> area = contourAreaAt(snapped);
    if (!area)
        return;
    const double unit = getDrawingUnit();
    // The host's views look down in plan: points are moved onto the area along the Z axis.
    const Vector3d view(0, 0, 1);
    const tvxFlaecheMitPunkten flaeche = area->flaeche();

    const auto projected = projectOntoArea(flaeche, KoordtransUCS_WCS(snapped), view);
    const auto first = projected ? closestEdge(flaeche, *projected) : std::nullopt;
    if (!first)
        return;
    const Loop path = drawPathFrom(flaeche, first->closest, view, unit);
    if (path.size() < 3 || !tvxFlaecheMitPunkten(path).isValid())
        return;

    for (const Point3d& end : {path.front(), path.back()})
        if (indexOf(area->outline(), end) < 0)
            (void)area->insertPointOnContour(end);
    const int s = indexOf(area->outline(), path.front());
    const int e = indexOf(area->outline(), path.back());
    const auto replaced = replaceContourStretch(area->outline(), s, e, path);
    if (!replaced)
        return;
    // An outline that would cross itself is no area: the drawing keeps the one it had.
    const std::vector<Loop> holes(area->loops().begin() + 1, area->loops().end());
    area->setContour(*replaced);
    for (const Loop& hole : holes)
        area->addHole(hole);
    if (!area->flaeche().isValid()) {
        reportCrossingEdit();
        return;
    }
    area->write();
}

void cmdRemoveContourPoints()
{
    showContoursToEdit();
    GETSETVAR osmode("OSMODE", 5003);
    osmode.set(kOsmodeEnd);
    while (const auto picked = askPoint("\nKonturpunkt wählen: ", std::nullopt)) {
        const Point3d corner = KoordtransUCS_WCS(*picked);
        const double unit = getDrawingUnit();
        for (ObjectId id : contourAreasAt(snapNearest(*picked))) {
            tvxDbContourArea area;
            if (!area.open(id))
                continue;
            const int index = indexInPlan(area.outline(), corner, unit);
            if (index < 0)
                continue;
            if (area.outline().size() <= 3) {
                (void)ElementLoeschen(id);
                continue;
            }
            tvxDbContourArea edited = area;
            if (!edited.removeContourPoint(index))
                continue;
            if (!edited.flaeche().isValid()) {
                reportCrossingEdit();
                continue;
            }
            edited.write();
        }
    }
}

namespace {

int noHotGripAction(const tvxGripData& /*grip*/)
{
    return 0;
}

// A unit vector along `v`, or one perpendicular to `normal` when `v` has no direction.
Vector3d directionOr(Vector3d v, const Vector3d& normal)
{
    if (!v.isZeroLength())
        v.normalize();
    return v.isUnitLength() ? v : normal.perpVector();
}

tvxGripData makeGrip(const CString& name, const Point3d& at, int type, const Vector3d& direction,
                     const Vector3d& normal)
{
    tvxGripData grip = tvxDbBaseObject::createGrip(name);
    grip.point = at;
    grip.basePoint = at;
    grip.type = type;
    grip.direction = direction;
    grip.normal = normal;
    grip.colour = kGripColour;
    grip.tooltip = &contourGripTooltip;
    grip.hotGrip = &noHotGripAction;
    return grip;
}

CString indexedGripName(const char* base, int i)
{
    CString name;
    name.Format("%s_%i", base, i);
    return name;
}

bool startsWith(const CString& text, const char* prefix)
{
    return text.str().rfind(prefix, 0) == 0;
}

// The number after the first underscore of a grip name; -1 without one.
int gripIndex(const CString& name)
{
    const std::string& text = name.str();
    const std::size_t underscore = text.find('_');
    if (underscore == std::string::npos || underscore + 1 >= text.size())
        return -1;
    char* end = nullptr;
    const long value = std::strtol(text.c_str() + underscore + 1, &end, 10);
    return end == text.c_str() + underscore + 1 || value < 0 || value > 1000000
               ? -1
               : static_cast<int>(value);
}

// The offset moved along the Z axis into the plane of the outline.
Vector3d inPlaneOf(const Vector3d& offset, const Vector3d& normal)
{
    const Vector3d z(0, 0, 1);
    const double along = z.dotProduct(normal);
    if (std::abs(along) < 1e-12)
        return offset;
    return offset - z * (offset.dotProduct(normal) / along);
}

bool isZeroSum(Vector3d a, Vector3d b)
{
    if (a.isZeroLength() || b.isZeroLength())
        return false;
    return (a.normalize() + b.normalize()).isZeroLength();
}

std::optional<Point3d> meet(const Point3d& a1, const Point3d& a2, const Point3d& b,
                            const Vector3d& bDirection)
{
    return host::geom::Line3d(a1, a2 - a1).intersectWith(host::geom::Line3d(b, bDirection));
}

// Moves edge k parallel to itself by v; its corners slide along the neighbouring edges, and
// stop at the far corners of those. False when nothing changed.
bool moveContourEdge(tvxDbContourArea& area, int k, const Vector3d& v, tvxGripData& grip)
{
    const Loop& outline = area.outline();
    const int n = static_cast<int>(outline.size());
    if (n < 3 || k < 0 || k >= n)
        return false;
    const int d = (k + 1) % n;
    const Point3d pStart = outline[static_cast<std::size_t>((k + n - 1) % n)];
    const Point3d corner = outline[static_cast<std::size_t>(k)];
    const Point3d next = outline[static_cast<std::size_t>(d)];
    const Point3d qEnd = outline[static_cast<std::size_t>((d + 1) % n)];
    if (corner == next || pStart == corner || next == qEnd)
        return false;
    const Vector3d along = next - corner;
    auto newK = meet(pStart, corner, corner + v, along);
    auto newD = meet(next, qEnd, corner + v, along);
    if (!newK || !newD)
        return false;
    if (isZeroSum(corner - pStart, *newK - pStart)) {
        newK = pStart;
        newD = meet(next, qEnd, pStart, along);
        if (!newD)
            return false;
    }
    if (isZeroSum(next - qEnd, *newD - qEnd)) {
        newD = qEnd;
        newK = meet(pStart, corner, qEnd, along);
        if (!newK)
            return false;
    }
    (void)area.modifyContourPoint(k, *newK, false);
    if (!area.modifyContourPoint(d, *newD, true)) {
        (void)area.modifyContourPoint(k, corner, false);
        (void)area.modifyContourPoint(d, next, false);
        return false;
    }
    grip.point = *newK + (*newD - *newK) * 0.5;
    return true;
}

} // namespace

CString contourGripTooltip(const tvxGripData& grip)
{
    if (startsWith(grip.name, kCornerGrip))
        return app::translate("Ecke strecken (+Strg = schieben)");
    if (startsWith(grip.name, kEdgeGrip))
        return app::translate("Kante verschieben");
    if (grip.name == kRefPointGrip)
        return app::translate("Referenzpunkt verschieben");
    return CString();
}

int provideContourGrips(ObjectId entity, std::vector<tvxGripData>& grips)
{
    tvxDbContourArea area;
    if (!area.open(entity))
        return tvxDbBaseObject::eInvalidInput;
    const Loop& outline = area.outline();
    if (outline.empty())
        return tvxDbBaseObject::eNotApplicable;
    const int n = static_cast<int>(outline.size());
    const Vector3d normal = area.normal();
    const Vector3d reference = directionOr(n > 1 ? outline[1] - outline[0] : Vector3d(), normal);
    for (int i = 0; i < n; ++i) {
        const Point3d& p = outline[static_cast<std::size_t>(i)];
        const Point3d& q = outline[static_cast<std::size_t>((i + 1) % n)];
        grips.push_back(makeGrip(indexedGripName(kCornerGrip, i), p, 0, reference, normal));
        const Vector3d across = normal.crossProduct(directionOr(q - p, normal));
        grips.push_back(makeGrip(indexedGripName(kEdgeGrip, i), p + (q - p) * 0.5, 2,
                                 directionOr(across, normal), normal));
    }
    if (area.getType() != tvxDbContourArea::kStorey ||
        (!area.hasRefPoint() && getDrawingMode() != 0))
        return tvxDbBaseObject::eOk;
    Point3d at = area.getRefPoint();
    if (!area.hasRefPoint()) {
        (void)OptionalMessages::ShowMessage(
            MB_ICONINFORMATION, "ContourRefPoint",
            app::translate("Bei diesem Geschossumriss muss ein Referenzpunkt ergänzt "
                           "werden.\nIn der Mitte der Kontur finden Sie einen Griffpunkt für den "
                           "Referenzpunkt."));
        at = area.flaeche().getCenterPoint(true);
    }
    if (indexOf(outline, at) >= 0)
        at = at + Vector3d(1, 1, 0) * (100.0 * getDrawingUnit());
    tvxGripData grip = makeGrip(kRefPointGrip, at, 0, reference, normal);
    grip.basePoint = area.getRefPoint();
    grip.colour = kRefPointGripColour;
    grips.push_back(grip);
    return tvxDbBaseObject::eOk;
}

int moveContourGrip(ObjectId entity, std::vector<tvxGripData>& hotGrips, const Vector3d& offset)
{
    tvxDbContourArea area;
    if (!area.open(entity))
        return tvxDbBaseObject::eInvalidInput;
    if (hotGrips.empty())
        return tvxDbBaseObject::eOk;
    tvxGripData& grip = hotGrips.front();
    if (!startsWith(grip.name, kGripPrefix))
        return tvxDbBaseObject::eNotImplemented;
    const Vector3d v = inPlaneOf(offset, area.normal());
    if (v.isZeroLength())
        return tvxDbBaseObject::eOk;
    const int k = gripIndex(grip.name);
    if (startsWith(grip.name, kCornerGrip)) {
        const Point3d moved = grip.point + v;
        if (GetKeyState(VK_CONTROL) & 0x8000) {
            std::vector<Loop> loops = area.loops();
            for (Loop& loop : loops)
                for (Point3d& p : loop)
                    p += v;
            area.setContour(loops.front());
            for (std::size_t i = 1; i < loops.size(); ++i)
                area.addHole(loops[i]);
            if (area.hasRefPoint())
                area.setRefPoint(area.getRefPoint() + v);
            area.write();
        } else if (area.modifyContourPoint(k, moved, true)) {
            area.write();
        }
        grip.point = moved;
        return tvxDbBaseObject::eOk;
    }
    if (startsWith(grip.name, kEdgeGrip)) {
        if (moveContourEdge(area, k, v, grip))
            area.write();
        return tvxDbBaseObject::eOk;
    }
    if (grip.name == kRefPointGrip) {
        Point3d reference = grip.point + v;
        reference.z = area.outline().empty() ? reference.z : area.outline().front().z;
        area.setRefPoint(reference);
        area.write();
        grip.point = reference;
        return tvxDbBaseObject::eOk;
    }
    return tvxDbBaseObject::eNotImplemented;
}

void registerContourGrips()
{
    tvxDbBaseObject::AddFuncGetBaseGripPoints(tvxDbContourArea::kClassName, &provideContourGrips);
    tvxDbBaseObject::AddFuncMoveBaseGripPointsAt(tvxDbContourArea::kClassName, &moveContourGrip);
}

void unregisterContourGrips()
{
    tvxDbBaseObject::AddFuncGetBaseGripPoints(tvxDbContourArea::kClassName, nullptr);
    tvxDbBaseObject::AddFuncMoveBaseGripPointsAt(tvxDbContourArea::kClassName, nullptr);
}

} // namespace housedesk::building
