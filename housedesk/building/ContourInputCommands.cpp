// Point and rectangle input of contour areas, the roof-point heights and the five commands.
#include "housedesk/building/ContourInputCommands.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/BuildingCommands.h"
#include "housedesk/building/ContourInput.h"
#include "housedesk/building/ContourLayers.h"
#include "housedesk/building/SharedOperations.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Line3d.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Plane.h"

#include <algorithm>
#include <cmath>

namespace housedesk::building {
namespace {

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

constexpr int kContourKeyword = static_cast<int>(host::editor::PromptStatus::Keyword);
constexpr int kContourRubberColour = 4;

void contourAdsPoint(const Point3d& p, host::db::ads_point out)
{
    toAdsPoint(p, out);
}

Point3d contourPointOf(const host::db::ads_point p)
{
    return fromAdsPoint(p);
}

// The keyword the user typed, by its internal name.
CString contourKeyword(const TvxKeyWordManager& keyWords)
{
    char input[512] = {};
    host::editor::acedGetInput(input, sizeof input);
    return keyWords.getInternalKeyWord(input);
}

// Before any input the contour layers of the storey are shown; while storeys are stacked the
// other storeys are hidden.
void contourShowLayers(bool atElevation)
{
    if (getDrawingMode() == 1 && atElevation)
        isolateStoreyContourLayers();
    else
        showStoreyContourLayers();
}

// The reference point of a storey outline. Enter or cancel leaves it out: the grips can add it
// later, and a script that has no point to give must not be held here.
void contourAskReferencePoint(ObjectId outline, const Point3d& first)
{
    host::db::ads_point picked = {0, 0, 0};
    host::db::ads_point base = {0, 0, 0};
    contourAdsPoint(KoordtransWCS_UCS(first), base);
    if (host::editor::acedGetPoint(base, app::translate("\nReferenzpunkt angeben: ").GetString(),
                                   picked) != host::db::RTNORM) {
        host::editor::acutPrintf(
            "\n%s\n",
            app::translate("Ein Referenzpunkt ist für die automatische Raumerfassung notwendig.")
                .GetString());
        return;
    }
    Point3d reference = KoordtransUCS_WCS(contourPointOf(picked));
    reference.z = first.z;
    tvxDbContourArea area;
    if (area.open(outline)) {
        area.setRefPoint(reference);
        area.write();
    }
}

// The point moved along the world Z axis onto the plane of the first three points; nothing when
// the plane is vertical or the points make none.
std::optional<Point3d> contourOntoRoofPlane(const std::vector<Point3d>& points, const Point3d& p)
{
    const Vector3d normal = (points[1] - points[0]).crossProduct(points[2] - points[0]);
    if (normal.isZeroLength())
        return std::nullopt;
    const host::geom::Plane plane(points[0], normal);
    return plane.intersectWith(host::geom::Line3d(p, Vector3d(0, 0, 1)));
}

void contourReportCrossing()
{
    host::editor::acutPrintf(
        "\n%s\n",
        app::translate("Die Kontur überschneidet sich selbst und wird nicht erzeugt.").GetString());
}

ObjectId contourFinish(int type, const std::vector<Point3d>& points, ObjectId wall)
{
    const ObjectId id = CContourInput::instance().createContourArea(type, points);
    if (!id.isNull() && !wall.isNull())
        adoptLayerKey(wall, id);
    return id;
}

} // namespace

double getCurrentStoreyElevation()
{
    if (getDrawingMode() != 1)
        return 0.0;
    const auto heights = tvxGeschossManager::instance().getCurGeschossHoehenMM();
    return heights ? (*heights)[0] : 0.0;
}

int filterIdsByClass(std::vector<ObjectId>& ids, const CString& className, const CString& dxfName)
{
    for (std::size_t i = ids.size(); i-- > 0;) {
        host::db::ObjectPtr<host::db::Entity> entity(ids[i]);
        if (!entity)
            continue;
        bool keep = false;
        if (!className.IsEmpty()) {
            if (className == tvxDbContourArea::kClassName) {
                tvxDbContourArea area;
                keep = area.open(ids[i]);
            } else {
                keep = className == CString(entity->className());
            }
        }
        if (!keep && !dxfName.IsEmpty()) {
            if (dxfName == "AEC_WALL") {
                AecDbWall wall;
                keep = wall.open(ids[i]);
            } else {
                keep = dxfName == CString(entity->dxfName());
            }
        }
        if (!keep)
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return static_cast<int>(ids.size());
}

void toAdsPoint(const Point3d& p, host::db::ads_point out)
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

Point3d fromAdsPoint(const host::db::ads_point p)
{
    return {p[0], p[1], p[2]};
}

std::vector<ObjectId> idsOfSelection(const host::db::ads_name set)
{
    std::vector<ObjectId> ids;
    int length = 0;
    host::editor::acedSSLength(set, &length);
    for (int i = 0; i < length; ++i) {
        host::db::ads_name name = {0, 0};
        ObjectId id;
        if (host::editor::acedSSName(set, i, name) == host::db::RTNORM &&
            host::db::acdbGetObjectId(id, name) == 0)
            ids.push_back(id);
    }
    return ids;
}

std::vector<ObjectId> selectCrossingAt(const Point3d& picked)
{
    host::db::ads_point corner = {0, 0, 0};
    toAdsPoint(picked, corner);
    host::db::ads_name set = {0, 0};
    if (host::editor::acedSSGet("_C", corner, corner, nullptr, set) != host::db::RTNORM)
        return {};
    std::vector<ObjectId> ids = idsOfSelection(set);
    host::editor::acedSSFree(set);
    return ids;
}

namespace {

// The storey (dictionary key) of an entity's layer; empty when its layer names none.
CString storeyOfEntity(ObjectId id)
{
    const host::db::ObjectPtr<host::db::Entity> entity(id);
    return entity ? getStoreyIdFromLayer(CString(entity->layer().c_str())) : CString();
}

// Whether the point (world) lies in plan within a storey outline of the storey.
bool insideStoreyOutline(const CString& storey, const Point3d& point)
{
    std::vector<ObjectId> all;
    std::vector<ObjectId> outlines;
    std::vector<ObjectId> rooms;
    std::vector<ObjectId> shafts;
    CContourInput::collectContours(all, outlines, rooms, shafts);
    return std::any_of(outlines.begin(), outlines.end(), [&](ObjectId id) {
        tvxDbContourArea area;
        return storeyOfEntity(id).CompareNoCase(storey) == 0 && area.open(id) &&
               area.flaeche().isPointInside(point, true, true, true);
    });
}

} // namespace

bool findWallAtPoint(const Point3d& picked, double& elevation, ObjectId& wall)
{
    std::vector<ObjectId> ids = selectCrossingAt(picked);
    if (filterIdsByClass(ids, CString(), "AEC_WALL") == 0)
        return false;
    // The wall tells the storey where the storey drawings lie apart. Where a planner draws them
    // over one another, the walls of several storeys lie under the point: the current storey's
    // wall is the one, and inside the current storey's outline another storey's wall tells
    // nothing, so that a room drawn upstairs over the ground floor's walls stays upstairs.
    const CString current = tvxGeschossManager::instance().getActDictkuerzel();
    auto chosen = std::find_if(ids.begin(), ids.end(), [&](ObjectId id) {
        return storeyOfEntity(id).CompareNoCase(current) == 0;
    });
    if (chosen == ids.end()) {
        if (!current.IsEmpty() && insideStoreyOutline(current, KoordtransUCS_WCS(picked)))
            return false;
        chosen = ids.begin();
    }
    AecDbWall found;
    if (!found.open(*chosen))
        return false;
    elevation = found.startPoint().z;
    wall = *chosen;
    return true;
}

bool contourCrossesItself(const std::vector<Point3d>& points)
{
    const std::size_t n = points.size();
    if (n < 4)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const host::geom::LineSeg3d a(points[i], points[(i + 1) % n]);
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue; // the closing edge shares the first corner
            const host::geom::LineSeg3d b(points[j], points[(j + 1) % n]);
            if (a.intersectWith(b))
                return true;
        }
    }
    return false;
}

ObjectId CContourInput::getContourLayerId(int type, host::db::Database* db) const
{
    const CString name = contourLayerName(type, db);
    host::db::Database* target = db != nullptr ? db : host::db::workingDatabase();
    if (name.IsEmpty() || target == nullptr)
        return {};
    return target->findLayer(name.str());
}

bool CContourInput::askPointHeight(double elevation, double& height) const
{
    TARVEXVARS* store = app::vars();
    double unit = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    if (!(unit > 0.0))
        unit = 1.0;
    const double e = std::floor(elevation / unit + 0.5) * unit;
    const double a = std::floor(height / unit + 0.5) * unit;
    height = a;
    app::ModuleResourceScope resources;
    CDlgContourPoint dialog;
    dialog.m_storeyElevation = e;
    dialog.m_absoluteHeight = a;
    dialog.m_relativeHeight = a - e;
    if (dialog.DoModal() != IDOK)
        return false;
    height = dialog.m_absoluteHeight;
    return true;
}

ObjectId CContourInput::inputContour(int type, bool atElevation)
{
    contourShowLayers(atElevation);
    double elevation = getCurrentStoreyElevation();
    ObjectId wall;

    std::vector<Point3d> points; // world coordinates
    std::vector<ObjectId> lines;
    Point3d base; // user coordinates
    bool cancelled = false;
    for (;;) {
        const std::size_t n = points.size();
        host::db::ads_point picked = {0, 0, 0};
        TvxKeyWordManager keyWords(true);
        int status = 0;
        if (n == 0) {
            keyWords.init(app::translate("\nStartpunkt angeben oder [Rechteck]: "
                                         "|CMD|<Rectangle|Rechteck>"),
                          true, nullptr);
            host::editor::acedInitGet(0, keyWords.getKeyWordList().GetString());
            status = host::editor::acedGetPoint(nullptr, keyWords.getPrompt().GetString(), picked);
        } else {
            keyWords.init(n < 3
                              ? app::translate("\nNächsten Punkt angeben oder [Zurück]: "
                                               "|CMD|<Zurück|Zurück>")
                              : app::translate("\nNächsten Punkt angeben oder [Schließen/Zurück]: "
                                               "|CMD|<Schließen|Schließen><Zurück|Zurück>"),
                          true, nullptr);
            host::editor::acedInitGet(0, keyWords.getKeyWordList().GetString());
            host::db::ads_point from = {0, 0, 0};
            contourAdsPoint(base, from);
            status = host::editor::acedGetPoint(from, keyWords.getPrompt().GetString(), picked);
        }
        if (status == kContourKeyword) {
            const CString keyWord = contourKeyword(keyWords);
            if (keyWord == "Rectangle") {
                ElementeLoeschen(lines);
                return inputRectangle(type);
            }
            if (keyWord == "Schließen")
                break;
            if (keyWord == "Zurück") {
                if (!lines.empty()) {
                    ElementLoeschen(lines.back());
                    lines.pop_back();
                }
                if (!points.empty())
                    points.pop_back();
                if (!points.empty())
                    base = KoordtransWCS_UCS(points.back());
            }
            continue;
        }
        if (status != host::db::RTNORM) {
            cancelled = status == host::db::RTCAN;
            break;
        }
        const Point3d ucsPoint = contourPointOf(picked);
        Point3d world = KoordtransUCS_WCS(ucsPoint);
        if (n == 0 && getDrawingMode() == 0)
            findWallAtPoint(ucsPoint, elevation, wall);
        if (atElevation) {
            world.z = elevation;
        } else if (n < 3) {
            std::vector<double>& remembered = m_roofHeights;
            double height = world.z;
            if (!(elevation < world.z)) {
                if (n < remembered.size())
                    height = remembered[n];
                else if (!remembered.empty())
                    height = remembered.back();
            }
            if (!askPointHeight(elevation, height)) {
                cancelled = true;
                break;
            }
            if (n < remembered.size())
                remembered[n] = height;
            else
                remembered.push_back(height);
            world.z = height;
        } else {
            const std::optional<Point3d> onPlane = contourOntoRoofPlane(points, world);
            if (!onPlane)
                continue;
            world = *onPlane;
        }

        const auto same = std::find_if(points.begin(), points.end(),
                                       [&](const Point3d& p) { return p.isEqualTo(world); });
        if (same == points.begin() && n >= 3)
            break;
        if (same != points.end() && same != points.begin()) {
            base = KoordtransWCS_UCS(points.back());
            continue;
        }
        if (!points.empty()) {
            auto* line = new host::db::Line(points.back(), world);
            line->setColorIndex(kContourRubberColour);
            const ObjectId id = ObjektEinfuegen(line);
            if (!id.isNull())
                lines.push_back(id);
        }
        points.push_back(world);
        base = KoordtransWCS_UCS(world);
    }
    ElementeLoeschen(lines);
    if (cancelled || points.size() < 3)
        return {};
    if (contourCrossesItself(points)) {
        contourReportCrossing();
        return {};
    }
    const ObjectId id = contourFinish(type, points, wall);
    if (id.isNull())
        return {};
    if (type == tvxDbContourArea::kStorey && getDrawingMode() == 0)
        contourAskReferencePoint(id, points.front());
    return id;
}

ObjectId CContourInput::inputRectangle(int type)
{
    contourShowLayers(true);
    const Point3d origin = KoordtransUCS_WCS(Point3d(0, 0, 0));
    const Vector3d xAxis = KoordtransUCS_WCS(Point3d(1, 0, 0)) - origin;
    const Vector3d yAxis = KoordtransUCS_WCS(Point3d(0, 1, 0)) - origin;

    TvxKeyWordManager keyWords(true);
    keyWords.init(app::translate("\nEinen Eckpunkt des Rechtecks zeigen oder [Polylinie]: "
                                 "|CMD|<Polyline|Polylinie>"),
                  true, nullptr);
    host::editor::acedInitGet(0, keyWords.getKeyWordList().GetString());
    host::db::ads_point first = {0, 0, 0};
    const int status = host::editor::acedGetPoint(nullptr, keyWords.getPrompt().GetString(), first);
    if (status == kContourKeyword) {
        if (contourKeyword(keyWords) == "Polyline")
            return inputContour(type, true);
        return {};
    }
    if (status != host::db::RTNORM)
        return {};

    double elevation = getCurrentStoreyElevation();
    ObjectId wall;
    if (getDrawingMode() == 0)
        findWallAtPoint(contourPointOf(first), elevation, wall);

    keyWords.deActivateMe();
    const CString prompt = app::translate(" entgegengesetzten Eckpunkt des Rechtecks zeigen: ");
    host::db::ads_point second = {0, 0, 0};
    const int corner = xAxis.isCodirectionalTo(Vector3d(1, 0, 0))
                           ? host::editor::acedGetCorner(first, prompt.GetString(), second)
                           : host::editor::acedGetPoint(first, prompt.GetString(), second);
    if (corner != host::db::RTNORM)
        return {};

    Point3d c1 = KoordtransUCS_WCS(contourPointOf(first));
    Point3d c2 = KoordtransUCS_WCS(contourPointOf(second));
    c1.z = elevation;
    c2.z = elevation;
    // Each side is the other corner's projection onto the axis line through the first corner.
    const Vector3d ux = xAxis.normal();
    const Vector3d uy = yAxis.normal();
    const Vector3d vX = ux * (c2 - c1).dotProduct(ux);
    const Vector3d vY = uy * (c2 - c1).dotProduct(uy);
    if (vX.isZeroLength() || vY.isZeroLength())
        return {};
    const std::vector<Point3d> points{c1, c1 + vX, c1 + vX + vY, c1 + vY};
    return contourFinish(type, points, wall);
}

void cmdInputStoreyContour()
{
    if (checkBuildingLayerMask() == 0)
        return;
    CContourInput::instance().inputContour(tvxDbContourArea::kStorey, true);
}

void cmdInputRoomContour()
{
    if (checkBuildingLayerMask() == 0)
        return;
    CContourInput& input = CContourInput::instance();
    const ObjectId id = input.inputContour(tvxDbContourArea::kRoom, true);
    if (!id.isNull())
        input.insertRoomLabel(id);
}

void cmdInputRoomRectangle()
{
    if (checkBuildingLayerMask() == 0)
        return;
    CContourInput& input = CContourInput::instance();
    const ObjectId id = input.inputRectangle(tvxDbContourArea::kRoom);
    if (!id.isNull())
        input.insertRoomLabel(id);
}

void cmdInputShaftRectangle()
{
    if (checkBuildingLayerMask() == 0)
        return;
    CContourInput::instance().inputRectangle(tvxDbContourArea::kShaft);
}

void cmdInputRoofContour()
{
    if (checkBuildingLayerMask() == 0)
        return;
    CContourInput::instance().inputContour(tvxDbContourArea::kRoof, false);
}

} // namespace housedesk::building
