// Mounting plans: a paper-space layout per installation wall, made from a sheet of the template
// drawing, whose viewports show the wall from the directions their properties name, only the
// wall's own layers thawed, with position labels and dimensions; and the commands around them.
#include "bathsuite/outputs/WallOutputs.h"

#include "bathsuite/app/CApp.h"
#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/outputs/PositionLabels.h"
#include "bathsuite/outputs/PositionNumbers.h"
#include "bathsuite/outputs/SawList.h"
#include "bathsuite/outputs/WallDimensions.h"
#include "bathsuite/walls/CInstwand.h"
#include "bathsuite/walls/WallBodies.h"
#include "platform/basekit/CDlgStringSelect.h"
#include "platform/basekit/CDllModule.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Layout.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/AcEd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <unordered_set>
#include <utility>

namespace bathsuite::outputs {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Extents3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

constexpr const char* kPropsKey = "VIEWPORT_IW_PROPS";
constexpr int kSaveObject = 4;
constexpr const char* kTemplateName = "IwMontageVorlagen.dwt";
// The layer of the problem markers of fittings and connections.
constexpr const char* kReportLayer = "Report";

void say(const CString& text)
{
    host::editor::acutPrintf("\n%s\n", text.GetString());
}

// Why the last layout could not be made, for the message that names the wall.
CString& lastLayoutFailure()
{
    static CString reason;
    return reason;
}

// The template in the user's data folder; a user who never made an own one gets the shipped one.
CString templatePath()
{
    const CString own = getUserDataFolder() + kTemplateName;
    std::error_code ec;
    if (!getUserDataFolder().IsEmpty() && std::filesystem::exists(own.str(), ec))
        return own;
    app::CApp* app = app::application();
    const CString shipped = app != nullptr ? app->Get(DllModule::eModuleData) : CString();
    return shipped.IsEmpty() ? own : shipped + kTemplateName;
}

// The wall's frame: world X to Z x n, world Y to -n, world Z to Z (for a horizontal n).
host::geom::Matrix3d wallFrame(const Vector3d& facing)
{
    const Vector3d n = facing.isZeroLength() ? Vector3d(0, -1, 0) : facing.normal();
    Vector3d x = Vector3d::kZAxis.crossProduct(n);
    x = x.isZeroLength() ? Vector3d::kXAxis : x.normal();
    const Vector3d y = -n;
    const Vector3d z = x.crossProduct(y).normal();
    return host::geom::Matrix3d::alignCoordSys(Point3d::kOrigin, x, y, z);
}

std::vector<CString> layerNamesOf(host::db::Database& db)
{
    std::vector<CString> names;
    ObjectPtr<host::db::SymbolTable> table(db.layerTableId());
    if (!table)
        return names;
    for (ObjectId id : table->liveRecordIds())
        if (ObjectPtr<host::db::LayerTableRecord> layer(id); layer)
            names.emplace_back(layer->name());
    return names;
}

// Polylines or block references on wall-body or frame-element layers.
host::db::resbuf* wallSelectionFilter()
{
    const CString bodies = FrameworkHelpers::ComposeLayerMaskFor("A", "VWÄNDE", "");
    const CString elements = FrameworkHelpers::ComposeLayerMaskFor("S", "BEFEST", "");
    return host::db::acutBuildList(host::db::RTDXF0, "POLYLINE,LWPOLYLINE,INSERT", 8,
                                   (bodies + "," + elements).GetString(), 0);
}

// A wall's number as the user counts it, from its body's layer: its system and its number there
// ("Installationswand 1-2": system 1, wall 2).
std::pair<long, long> wallNumber(ObjectId body)
{
    LayerNameParts keys;
    if (!tvxFrameworkManager::instance().deComposeLayername(tvxLayerUtil::getLayername(body), keys))
        return {0, 0};
    return {
        std::strtol(frame3d::partOf(keys, frame3d::LayerPart::Anlage).GetString(), nullptr, 10),
        std::strtol(frame3d::partOf(keys, frame3d::LayerPart::Planart).GetString(), nullptr, 10)};
}

// The distinct wall bodies of the selected entities, in the order of the walls' numbers: a
// window or ALL finds them in the drawing's order, which the user does not see, and each wall's
// template is asked in turn, so that a script's answers go to the walls as he counts them.
std::vector<ObjectId> selectedWallBodies()
{
    bool answered = false;
    const std::vector<ObjectId> picked =
        wallOutputSelection(nullptr, wallSelectionFilter(), answered);
    std::vector<ObjectId> bodies;
    std::unordered_set<ObjectId> seen;
    for (ObjectId id : picked) {
        const ObjectId body = walls::getWallBodyId(id);
        if (!body.isNull() && seen.insert(body).second)
            bodies.push_back(body);
    }
    std::stable_sort(bodies.begin(), bodies.end(),
                     [](ObjectId a, ObjectId b) { return wallNumber(a) < wallNumber(b); });
    return bodies;
}

// Position labels into every viewport of the layout whose properties ask for them.
void relabelLayout(ObjectId layout, walls::CInstwand& wall)
{
    for (ObjectId vp : host::db::layoutViewports(layout)) {
        Vector3d direction;
        bool positions = false;
        bool dimensions = false;
        readViewportProps(vp, direction, positions, dimensions);
        if (positions)
            labelProfilePositions(vp, wall);
    }
}

// The renumbering erases the labels of every wall: the mounting plans of the walls not in hand
// get theirs again, so that no existing plan is left without labels.
void relabelOtherMountingPlans(const std::unordered_set<ObjectId>& handled)
{
    for (const walls::WallBody& body : walls::wallBodies(nullptr)) {
        if (handled.count(body.id))
            continue;
        std::unique_ptr<walls::CInstwand> wall = walls::getInstwandFromEntity(body.id, true, 0);
        if (!wall)
            continue;
        const ObjectId layout = getIwLayout(wall->getDisplayName(), false);
        if (!layout.isNull())
            relabelLayout(layout, *wall);
    }
}

// The distinct wall bodies of the selection; when there are any, the positions are numbered
// again first.
std::vector<ObjectId> renumberedWallBodies()
{
    std::vector<ObjectId> bodies = selectedWallBodies();
    if (!bodies.empty())
        positionComponent();
    return bodies;
}

// `plan` for the wall of each body (true when it took care of the wall's mounting plan); then the
// plans of the other walls are labelled again.
template <typename Plan> void planWalls(const std::vector<ObjectId>& bodies, Plan plan)
{
    if (bodies.empty())
        return;
    std::unordered_set<ObjectId> handled;
    for (ObjectId body : bodies)
        if (std::unique_ptr<walls::CInstwand> wall = walls::getInstwandFromEntity(body, true, 0);
            wall && plan(*wall))
            handled.insert(body);
    relabelOtherMountingPlans(handled);
}

// The template's frame and title block lie on the format layer of a new drawing; the drawing's
// title blocks are looked for on its own format layer, which follows its active storey and
// system: the copies go there.
void moveOntoFormatLayer(const host::db::IdMap& map)
{
    tvxFrameworkManager& framework = tvxFrameworkManager::instance();
    CString formatLayer;
    for (const auto& [original, copy] : map) {
        if (!host::db::cast<host::db::Entity>(copy.object()))
            continue;
        LayerNameParts keys;
        if (!framework.deComposeLayername(tvxLayerUtil::getLayername(copy), keys) ||
            frame3d::partOf(keys, frame3d::LayerPart::Komponente) != "@FORMAT")
            continue;
        if (formatLayer.IsEmpty())
            formatLayer =
                FrameworkHelpers::GetLayerNameFor("", "@FORMAT", frame3d::kNoMedium, true);
        if (formatLayer.IsEmpty())
            return;
        tvxLayerUtil::setLayername(copy, formatLayer);
    }
}

// The dimensions of a view reach beyond the wall (the storey's height, a depth measured to the
// room corner) and are drawn on the sheet where the viewport shows their points: a viewport
// that dimensions the wall is fitted to those points too, so that they stay on the sheet.
// `body` is measured in the frame `unsquare` takes the world into; the dimensions' points are
// taken there too.
Extents3d dimensionedExtents(const Extents3d& body, ObjectId bodyId, const Vector3d& viewDir,
                             const host::geom::Matrix3d& unsquare)
{
    Extents3d all = body;
    for (const PlannedDimension& d : planWallDimensions(bodyId, viewDir)) {
        all.addPoint(d.first.transformedBy(unsquare));
        all.addPoint(d.second.transformedBy(unsquare));
    }
    return grownExtents(all);
}

// The turn about the Z axis that takes the plan's axes onto the ones a wall seen along `facing`
// runs nearest to: less than half a quarter turn either way, none for a wall along the world's
// axes or a view from above.
host::geom::Matrix3d squareToPlan(const Vector3d& facing)
{
    if (std::hypot(facing.x, facing.y) < 1e-12)
        return host::geom::Matrix3d();
    const double quarter = std::numbers::pi / 2.0;
    const double angle = std::atan2(facing.y, facing.x);
    const double off = angle - quarter * std::round(angle / quarter);
    if (std::abs(off) < 1e-12)
        return host::geom::Matrix3d();
    return host::geom::Matrix3d::rotation(off, Vector3d::kZAxis, Point3d::kOrigin);
}

} // namespace

bool parseViewportProps(const CString& value, Vector3d& direction, bool& positions,
                        bool& dimensions)
{
    positions = false;
    dimensions = false;
    if (value.IsEmpty())
        return false;
    std::vector<std::string> fields;
    std::string text = value.str();
    for (std::size_t start = 0;;) {
        const std::size_t bar = text.find('|', start);
        fields.push_back(text.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    const std::string name = fields[0];
    Vector3d d(0, -1, 0);
    if (name == "TOP")
        d = Vector3d(0, 0, 1);
    else if (name == "FRONT")
        d = Vector3d(0, -1, 0);
    else if (name == "BACK")
        d = Vector3d(0, 1, 0);
    else if (name == "LEFT")
        d = Vector3d(-1, 0, 0);
    else if (name == "RIGHT")
        d = Vector3d(1, 0, 0);
    else if (name == "SW")
        d = Vector3d(-1, -1, 1);
    else if (name == "SO")
        d = Vector3d(1, -1, 1);
    else if (name == "NW")
        d = Vector3d(-1, 1, 1);
    else if (name == "NO")
        d = Vector3d(1, 1, 1);
    direction = d.normal();
    positions = fields.size() > 1 && std::atoi(fields[1].c_str()) > 0;
    dimensions = fields.size() > 2 && std::atoi(fields[2].c_str()) > 0;
    return true;
}

bool readViewportProps(ObjectId viewport, Vector3d& direction, bool& positions, bool& dimensions)
{
    positions = false;
    dimensions = false;
    TARVEXVARS* store = app::vars();
    CString value;
    if (!store || viewport.isNull() || store->get(kPropsKey, value, kSaveObject, viewport) == 0)
        return false;
    return parseViewportProps(value, direction, positions, dimensions);
}

Extents3d grownExtents(const Extents3d& extents)
{
    const Point3d min = extents.minPoint();
    const Point3d max = extents.maxPoint();
    const Point3d grownMax = max + (max - min) * 0.1;
    const Point3d grownMin = min + (min - grownMax) * 0.1;
    return Extents3d(grownMin, grownMax);
}

void fitViewportToExtents(host::db::Viewport& viewport, const Extents3d& extents,
                          const host::geom::Matrix3d& toWorld)
{
    const host::geom::Matrix3d toPlane =
        host::geom::Matrix3d::worldToPlane(viewport.viewDirection()) * toWorld;
    Extents3d seen;
    const Point3d a = extents.minPoint();
    const Point3d b = extents.maxPoint();
    for (int i = 0; i < 8; ++i) {
        Point3d corner((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z);
        corner.transformBy(toPlane);
        seen.addPoint(corner);
    }
    const Point3d lo = seen.minPoint();
    const Point3d hi = seen.maxPoint();
    viewport.setViewCenter(host::geom::Point2d((lo.x + hi.x) / 2, (lo.y + hi.y) / 2));
    const double extW = hi.x - lo.x;
    const double extH = hi.y - lo.y;
    const double vpW = viewport.width();
    const double vpH = viewport.height();
    if (extW <= 0 || extH <= 0 || vpW <= 0 || vpH <= 0) {
        (void)viewport.setViewHeight(std::max(extH, 1.0));
        return;
    }
    const double height = vpW / vpH > extW / extH ? extH : extH * (extW / extH) / (vpW / vpH);
    (void)viewport.setViewHeight(height);
}

double standardViewScale(double needed)
{
    if (!(needed > 0.0) || !std::isfinite(needed))
        return 1.0;
    // Enlargements 10:1, 5:1, 2:1, then 1:1, 1:2, 1:5, and from 1:10 on each decade's 1, 1.5,
    // 2, 2.5, 5 and 7.5.
    for (double decade = 0.1; decade < 1e9; decade *= 10.0)
        for (double step : {1.0, 1.5, 2.0, 2.5, 5.0, 7.5}) {
            const bool fine = step == 1.5 || step == 2.5 || step == 7.5;
            const double scale = step * decade;
            // A fit that misses a scale by rounding alone takes that scale.
            if ((decade >= 10.0 || !fine) && scale >= needed * (1.0 - 1e-9))
                return scale;
        }
    return needed;
}

bool createLayoutFromTemplate(const CString& layoutName, const CString& templateLayoutName,
                              const CString& templateFile)
{
    CString& reason = lastLayoutFailure();
    host::db::Database* db = host::db::workingDatabase();
    if (!db) {
        reason = app::translate("Es ist keine Zeichnung offen.");
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::exists(templateFile.str(), ec)) {
        reason.Format(app::translate("Die Vorlage %s fehlt.").GetString(),
                      templateFile.GetString());
        return false;
    }
    auto side = host::dxf::readDxfFile(templateFile.str());
    if (!side) {
        reason.Format(app::translate("Die Vorlage %s kann nicht gelesen werden.").GetString(),
                      templateFile.GetString());
        return false;
    }
    host::db::Database& source = **side;
    CString chosen = templateLayoutName;
    if (chosen.IsEmpty()) {
        std::vector<CString> names;
        for (const std::string& name : host::db::layoutNames(source))
            if (name != host::db::kModelLayout)
                names.emplace_back(name);
        if (names.empty()) {
            reason = app::translate("Die Vorlage hat kein Blatt.");
            return false;
        }
        CString title;
        title.Format("%s: %s", app::translate("Vorlage wählen").GetString(),
                     layoutName.GetString());
        const int index = CDlgStringSelect::ShowSelection(title, names);
        if (index < 0) {
            reason = app::translate("Die Wahl der Vorlage wurde abgebrochen.");
            return false;
        }
        chosen = names[static_cast<std::size_t>(index)];
    }
    const ObjectId templateLayout = host::db::findLayout(source, chosen.str());
    ObjectPtr<host::db::Layout> from(templateLayout);
    if (!from) {
        reason.Format(app::translate("Die Vorlage hat kein Blatt %s.").GetString(),
                      chosen.GetString());
        return false;
    }
    host::db::setCreateViewportsInNewLayouts(true);
    // The host makes the viewports of a new layout only when a layout of the drawing was current
    // once: a copy of "Layout1" made current and deleted again sees to that.
    if (const ObjectId first = host::db::findLayout(*db, "Layout1"); !first.isNull()) {
        if (host::db::cloneLayout(*db, first, "LayoutTmp", 1)) {
            const std::string current = host::db::currentLayoutName(*db);
            (void)host::db::setCurrentLayout(*db, chosen.str());
            (void)host::db::setCurrentLayout(*db, current);
            (void)host::db::deleteLayout(*db, "LayoutTmp");
        }
    }
    auto made = host::db::createLayout(*db, layoutName.str());
    if (!made) {
        reason = CString(made.error().message);
        return false;
    }
    ObjectId targetBlock;
    {
        ObjectPtr<host::db::Layout> layout(*made, OpenMode::ForWrite);
        layout->copyFrom(*from);
        targetBlock = layout->blockTableRecordId();
    }
    // The template sheet's own paper viewport stays behind: the new layout has its own.
    std::vector<ObjectId> entities;
    if (ObjectPtr<host::db::BlockTableRecord> block(from->blockTableRecordId()); block)
        for (ObjectId id : block->entityIds()) {
            const auto* vp = host::db::cast<host::db::Viewport>(id.object());
            if (!vp || vp->number() != 1)
                entities.push_back(id);
        }
    from.close();
    host::db::IdMap map;
    if (auto copied = host::db::cloneEntitiesInto(*db, targetBlock, entities, map); !copied) {
        reason = CString(copied.error().message);
        (void)host::db::deleteLayout(*db, layoutName.str());
        return false;
    }
    moveOntoFormatLayer(map);
    TARVEXVARS sourceStore(&source);
    TARVEXVARS* store = app::vars();
    for (const auto& [original, copy] : map) {
        CString value;
        if (!store || sourceStore.get(kPropsKey, value, kSaveObject, original) == 0)
            continue;
        store->make(kPropsKey, "", kSaveObject, copy);
        store->set(kPropsKey, value, kSaveObject, 0, copy);
    }
    (void)host::db::setCurrentLayout(*db, layoutName.str());
    return true;
}

ObjectId getIwLayout(const CString& layoutName, bool create)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return {};
    if (ObjectId found = host::db::findLayout(*db, layoutName.str()); !found.isNull() || !create)
        return found;
    lastLayoutFailure().Empty();
    if (!createLayoutFromTemplate(layoutName, CString(), templatePath())) {
        // Without a word the user would not know why a wall got no plan.
        CString text;
        text.Format(app::translate("Kein Montageplan für %s: %s").GetString(),
                    layoutName.GetString(), lastLayoutFailure().GetString());
        say(text);
        return {};
    }
    return host::db::findLayout(*db, layoutName.str());
}

bool setCurrentLayoutId(ObjectId layout)
{
    ObjectPtr<host::db::Layout> open(layout);
    host::db::Database* db = layout.isNull() ? nullptr : layout.database();
    if (!open || !db)
        return false;
    const std::string name = open->layoutName();
    open.close();
    return host::db::setCurrentLayout(*db, name).ok();
}

bool setupWallViewports(ObjectId layout, const Vector3d& viewDir, ObjectId bodyId, int wallNumber)
{
    const std::vector<ObjectId> viewports = host::db::layoutViewports(layout);
    if (viewports.empty())
        return false;
    // The wall is measured square to the plan's axes it runs nearest to: a wall drawn in a wing
    // turned in the plan is framed on its sheet as the same wall drawn along the world's axes,
    // not by the wider box the world's axes would put round it. A wall along the world's axes
    // is measured in them as ever.
    const host::geom::Matrix3d square = squareToPlan(viewDir);
    const host::geom::Matrix3d unsquare = square.inverse().value_or(host::geom::Matrix3d());
    Extents3d bodyExtents;
    {
        ObjectPtr<host::db::Entity> body(bodyId);
        if (!body)
            return false;
        tvx::Result<Extents3d> measured = body->getGeomExtents();
        if (!square.isEqualTo(host::geom::Matrix3d::kIdentity)) {
            // A body is a mesh, whose vertices its copy would not own: they are measured.
            Extents3d squared;
            if (const auto* mesh = dynamic_cast<const host::db::PolyFaceMesh*>(body.get()))
                for (const Point3d& vertex : mesh->vertexPositions())
                    squared.addPoint(vertex.transformedBy(unsquare));
            else if (auto copy = body->getTransformedCopy(unsquare); copy && *copy)
                if (auto reach = (*copy)->getGeomExtents())
                    squared = *reach;
            measured = squared;
        }
        if (!measured || measured->isEmpty())
            return false;
        bodyExtents = *measured;
    }
    const Extents3d extents = grownExtents(bodyExtents);
    host::db::Database* db = layout.database();
    if (!db || db->layerTableId().isNull())
        return false;
    std::vector<ObjectId> frozen;
    std::vector<ObjectId> thawed;
    tvxFrameworkManager& framework = tvxFrameworkManager::instance();
    if (framework.isKeyInLayerMask("P", db) && wallNumber > 0 &&
        tvxPlanartenManager::instance().getAtDictkuerzel(walls::planningTypeKey(wallNumber), db)) {
        for (const CString& name : layerNamesOf(*db)) {
            LayerNameParts keys;
            if (!framework.deComposeLayername(name, keys, db))
                continue;
            const ObjectId id = db->findLayer(name.str());
            const CString& component = frame3d::partOf(keys, frame3d::LayerPart::Komponente);
            // Dimensions drawn for the plan in model space (BP_DimWall, at the plan's text
            // height) stay out of the views: the sheet's own dimensions lie on its paper, where
            // no viewport's frozen layers reach.
            if (frame3d::partOf(keys, frame3d::LayerPart::Gewerk) == "A" || component == "VWÄNDE" ||
                component == "BTZUB" || component == "BEMASSEN") {
                frozen.push_back(id);
                std::erase(thawed, id);
            } else if (std::atoi(frame3d::partOf(keys, frame3d::LayerPart::Planart).GetString()) ==
                       wallNumber) {
                thawed.push_back(id);
            } else {
                frozen.push_back(id);
            }
        }
    }
    // The problem markers other commands leave in the plan (fittings and connections that failed
    // or are doubtful) are their report, not part of the wall: no view of a mounting plan shows
    // them. The layer is made when missing, as the markers make it, so that markers placed after
    // the plan stay out of it as well.
    if (const ObjectId report = tvxLayerUtil::addLayer(kReportLayer, CString(), -3, 7, 0, 0, db);
        !report.isNull()) {
        frozen.push_back(report);
        std::erase(thawed, report);
    }
    ObjectId textLayer;
    if (std::unique_ptr<walls::CInstwand> wall = walls::getInstwandFromEntity(bodyId, true, 0)) {
        CString name;
        wall->getLayerName(name, "S", "TEXTE", true);
        textLayer = tvxLayerUtil::getLayerId(name, 7);
    }
    const host::geom::Matrix3d frame = wallFrame(viewDir);
    double needed = 0.0;
    for (std::size_t i = 1; i < viewports.size(); ++i) {
        std::vector<ObjectId> freeze = frozen;
        std::vector<ObjectId> thaw = thawed;
        Vector3d direction;
        bool positions = false;
        bool dimensions = false;
        const bool hasProps = readViewportProps(viewports[i], direction, positions, dimensions);
        if (!positions && !textLayer.isNull()) {
            freeze.push_back(textLayer);
            std::erase(thaw, textLayer);
        }
        ObjectPtr<host::db::Viewport> vp(viewports[i], OpenMode::ForWrite);
        if (!vp)
            continue;
        vp->freezeLayersInViewport(freeze);
        vp->thawLayersInViewport(thaw);
        // A viewport without properties keeps its own direction rather than none.
        if (hasProps)
            (void)vp->setViewDirection(direction.transformBy(frame));
        vp->setViewTarget(Point3d::kOrigin);
        fitViewportToExtents(*vp,
                             dimensions ? dimensionedExtents(bodyExtents, bodyId,
                                                             vp->viewDirection().normal(), unsquare)
                                        : extents,
                             square);
        vp->setOn(true);
        if (vp->height() > 0.0)
            needed = std::max(needed, vp->viewHeight() / vp->height());
    }
    // A fitter measures every view of the sheet with one scale rule: all views take the usual
    // scale that lets the largest of them fit, which the title block then names.
    const double scale = standardViewScale(needed);
    for (std::size_t i = 1; i < viewports.size() && needed > 0.0; ++i)
        if (ObjectPtr<host::db::Viewport> vp(viewports[i], OpenMode::ForWrite);
            vp && vp->height() > 0.0)
            (void)vp->setViewHeight(scale * vp->height());
    return true;
}

int dimensionLayout(ObjectId layout, walls::CInstwand* wall)
{
    if (!wall)
        return 0;
    ObjectPtr<host::db::Layout> open(layout);
    if (!open)
        return 0;
    const std::string name = open->layoutName();
    const ObjectId block = open->blockTableRecordId();
    open.close();
    if (name == host::db::kModelLayout)
        return 0;
    const std::vector<ObjectId> viewports = host::db::layoutViewports(layout);
    const CString mask = FrameworkHelpers::ComposeLayerMaskFor("S", "BEMASSEN", "");
    bool answered = false;
    const std::vector<ObjectId> dims = wallOutputSelection(
        "_X",
        host::db::acutBuildList(
            host::db::RTDXF0, "DIMENSION", 8,
            (mask.IsEmpty() ? CString("TALVO_BEMASSEN") : mask + ",TALVO_BEMASSEN").GetString(), 0),
        answered);
    for (ObjectId id : dims) {
        ObjectPtr<host::db::Entity> dim(id, OpenMode::ForWrite);
        if (dim && dim->ownerId() == block)
            (void)dim->erase();
    }
    // The dimensions first: the position bubbles keep clear of them as they are drawn.
    std::vector<ObjectId> labelled;
    for (ObjectId vp : viewports) {
        Vector3d direction;
        bool positions = false;
        bool dimensions = false;
        readViewportProps(vp, direction, positions, dimensions);
        if (dimensions)
            (void)dimensionWall(vp, wall->bodyId);
        if (positions)
            labelled.push_back(vp);
    }
    for (ObjectId vp : labelled)
        labelProfilePositions(vp, *wall);
    return 1;
}

void defineIwVpPropsCommand()
{
    ObjectId viewport;
    for (;;) {
        host::db::ads_name picked{};
        host::db::ads_point point{};
        const CString prompt = app::translate("Ansichtsfenster selektieren: ");
        if (host::editor::acedEntSel(prompt.GetString(), picked, point) != host::db::RTNORM)
            return;
        ObjectId id;
        if (host::db::acdbGetObjectId(id, picked) == 0 &&
            host::db::cast<host::db::Viewport>(id.object())) {
            viewport = id;
            break;
        }
        say(app::translate("Sie haben kein Ansichtsfenster selektiert."));
    }
    auto keyword = [](const char* keywords, const char* prompt, CString& answer) {
        host::editor::acedInitGet(0, keywords);
        char text[64] = {};
        const CString shown = app::translate(prompt);
        if (host::editor::acedGetKword(shown.GetString(), text) != host::db::RTNORM)
            return false;
        answer = text;
        return true;
    };
    CString view, positions, dimensions;
    if (!keyword("TOP FRONT BACK LEFT RIGHT SW SO NW NO",
                 "Ansicht: TOP FRONT BACK LEFT RIGHT SW SO NW NO", view) ||
        !keyword("0 1", "Soll das Ansichtsfenster Positionsnummern erhalten? (1=Ja, 0=Nein)",
                 positions) ||
        !keyword("0 1", "Soll im Ansichtsfenster vermaßt werden? (1=Ja, 0=Nein)", dimensions))
        return;
    TARVEXVARS* store = app::vars();
    if (!store)
        return;
    const CString value = view + "|" + positions + "|" + dimensions + "|";
    store->make(kPropsKey, "", kSaveObject, viewport);
    store->set(kPropsKey, value, kSaveObject, 0, viewport);
}

void positionComponentCommand()
{
    if (positionComponent() == 0)
        host::editor::acutPrintf(
            "\n%s\n",
            app::translate("Die Zeichnung hat keine Profile zu nummerieren.").GetString());
}

void iwLayoutCommand()
{
    if (FrameworkHelpers::CheckLayerMask('P') == 0)
        return;
    const std::vector<ObjectId> bodies = renumberedWallBodies();
    // A plan freezes the layers there are when it is prepared: the label and dimension layers of
    // all picked walls are made first, so that no plan shows another picked wall's labels.
    for (ObjectId body : bodies)
        if (std::unique_ptr<walls::CInstwand> wall = walls::getInstwandFromEntity(body, true, 0)) {
            CString layer;
            wall->getLayerName(layer, "S", "TEXTE", true);
            wall->getLayerName(layer, "S", "BEMASSEN", true);
        }
    planWalls(bodies, [](walls::CInstwand& wall) {
        ObjectId layout;
        if (!wall.createLayout(layout) || layout.isNull())
            return false;
        wall.fillTitleBlocks();
        dimensionLayout(layout, &wall);
        return true;
    });
}

void updatePosnrCommand()
{
    planWalls(renumberedWallBodies(), [](walls::CInstwand& wall) {
        const ObjectId layout = getIwLayout(wall.getDisplayName(), false);
        if (layout.isNull())
            return false;
        relabelLayout(layout, wall);
        return true;
    });
}

} // namespace bathsuite::outputs
