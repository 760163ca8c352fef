// Placing the position labels of a wall's profiles.
#include "bathsuite/outputs/PositionLabels.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/outputs/PositionNumbers.h"
#include "bathsuite/walls/CInstwand.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/TarvexDim.h"
#include "platform/frame3d/tvxLabelManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/editor/AcEd.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

namespace bathsuite::outputs {

using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Distances that miss the limit by rounding alone count as reaching it.
constexpr double kLabelTol = 1e-9;

// The distance from `to` of `point` projected along `normal` onto the plane through `to`.
double labelProjectedDistance(const Point3d& point, const Point3d& to, const Vector3d& normal)
{
    const Vector3d d = point - to;
    return (d - normal * d.dotProduct(normal)).length();
}

} // namespace

Point3d labelCentreOf(const std::vector<Point3d>& vertices)
{
    if (vertices.empty())
        return {};
    Point3d centre = vertices.front();
    for (std::size_t i = 1; i < vertices.size(); ++i)
        centre = centre + (vertices[i] - centre) * 0.5;
    return centre;
}

LabelPlacement placeProfileLabels(const Point3d& centre, const Vector3d& viewDir,
                                  const std::vector<Point3d>& attachments)
{
    LabelPlacement placement;
    const Vector3d v = viewDir.isZeroLength() ? Vector3d(0, 0, -1) : viewDir.normal();
    Vector3d s = Vector3d(0, 0, 1).crossProduct(-v);
    // Looking straight down there is no horizontal axis of the view: take world X.
    s = s.isZeroLength() ? Vector3d(1, 0, 0) : s.normal();
    for (const Point3d& m : attachments) {
        Point3d p = m + v * 500.0;
        p = (m - centre).dotProduct(s) < 0.0 ? p - s * 50.0 : p + s * 50.0;
        const Vector3d outward = m - centre;
        const Vector3d step = outward.isZeroLength() ? Vector3d() : outward.normal() * 10.0;
        const Point3d start = p;
        int steps = 0;
        for (;;) {
            bool clear = true;
            for (std::size_t i = 0; i < placement.points.size() && clear; ++i)
                clear = labelProjectedDistance(p, placement.points[i], v) >= 200.0 - kLabelTol &&
                        labelProjectedDistance(p, attachments[i], v) >= 100.0 - kLabelTol;
            if (clear)
                break;
            if (steps == kMaxLabelSteps) {
                ++placement.stuck;
                break;
            }
            ++steps;
            // From the start each time: adding the step up would let rounding cost a step.
            p = start + step * static_cast<double>(steps);
        }
        placement.points.push_back(p);
    }
    return placement;
}

namespace {

// How far the box's nearest point lies from p (0 inside).
double boxDistance(const SheetBox& b, double x, double y)
{
    const double dx = std::max({b.minX - x, 0.0, x - b.maxX});
    const double dy = std::max({b.minY - y, 0.0, y - b.maxY});
    return std::hypot(dx, dy);
}

} // namespace

SheetPlacement spreadBubbles(const std::vector<SheetBox>& profiles,
                             const std::vector<SheetBox>& obstacles, const SheetBox& area,
                             double radius)
{
    SheetPlacement placement;
    // Bubbles keep a gap to each other and to what they must not cover; candidates lie on
    // rectangles round the profile growing by half a radius, walked in steps of half a radius,
    // nearest to the profile's middle first.
    const double gap = 0.4 * radius;
    const double step = 0.5 * radius;
    const double reach = std::max(area.maxX - area.minX, area.maxY - area.minY);
    // The nearest ring lies exactly the clearance off its profile, so a place beside an upright
    // standing behind another is that clearance off both: a distance that misses it by rounding
    // alone (the sheet's figures reached through a turned view differ in their last digits)
    // counts as keeping it, or the two bubbles would trade places with the view's turn.
    const double slack = kLabelTol * std::max(1.0, std::isfinite(reach) ? reach : 1.0);
    auto free = [&](double x, double y) {
        if (x - radius < area.minX || x + radius > area.maxX || y - radius < area.minY ||
            y + radius > area.maxY)
            return false;
        for (const SheetBox& b : profiles)
            if (boxDistance(b, x, y) < radius + 0.5 * gap - slack)
                return false;
        for (const SheetBox& b : obstacles)
            if (boxDistance(b, x, y) < radius + 0.5 * gap - slack)
                return false;
        for (const Point3d& c : placement.centres)
            if (std::hypot(c.x - x, c.y - y) < 2.0 * radius + gap - slack)
                return false;
        return true;
    };
    // The rings and the points on a ring's side are counted, not stepped to by adding: a view
    // or a profile of a size far beyond its bubbles (from a file) would otherwise take rings
    // without end, or steps too small to move a coordinate that large. Up to an A0 sheet of
    // bubbles of radius 2 the steps are the half radius as ever.
    static constexpr double kMostSteps = 2048.0;
    const bool measurable = radius > 0.0 && std::isfinite(radius) && std::isfinite(reach);
    const double ringStep = std::max(step, reach / kMostSteps);
    const auto stepsOver = [](double length, double by) {
        return static_cast<int>(std::min(std::floor(length / by + 1e-9), kMostSteps));
    };
    for (const SheetBox& box : profiles) {
        const double mx = 0.5 * (box.minX + box.maxX);
        const double my = 0.5 * (box.minY + box.maxY);
        bool placed = false;
        const double first = radius + 0.5 * gap;
        const bool finiteBox = std::isfinite(box.minX) && std::isfinite(box.maxX) &&
                               std::isfinite(box.minY) && std::isfinite(box.maxY);
        const int rings =
            measurable && finiteBox && first <= reach ? stepsOver(reach - first, ringStep) + 1 : 0;
        for (int r = 0; !placed && r < rings; ++r) {
            const double e = first + r * ringStep;
            // The rectangle of centres e away from the box, its points nearest the middle first.
            const double x0 = box.minX - e, x1 = box.maxX + e, y0 = box.minY - e, y1 = box.maxY + e;
            const double along = std::max(step, std::max(x1 - x0, y1 - y0) / kMostSteps);
            std::vector<std::pair<double, Point3d>> ring;
            for (int i = 0, n = stepsOver(x1 - x0, along); i <= n; ++i) {
                const double x = x0 + i * along;
                ring.push_back({0.0, Point3d(x, y0, 0)});
                ring.push_back({0.0, Point3d(x, y1, 0)});
            }
            for (int i = 1, n = stepsOver(y1 - y0, along); i <= n; ++i) {
                const double y = y0 + i * along;
                if (y >= y1 - 1e-9)
                    break;
                ring.push_back({0.0, Point3d(x0, y, 0)});
                ring.push_back({0.0, Point3d(x1, y, 0)});
            }
            for (auto& [d, p] : ring)
                d = std::hypot(p.x - mx, p.y - my);
            std::stable_sort(ring.begin(), ring.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [d, p] : ring)
                if (free(p.x, p.y)) {
                    placement.centres.push_back(p);
                    placed = true;
                    break;
                }
        }
        if (!placed) {
            // Nowhere free: beside the profile all the same, and said.
            const double aside = measurable ? radius + 0.5 * gap : 0.0;
            placement.centres.push_back(Point3d(box.maxX + aside, my, 0));
            ++placement.stuck;
        }
    }
    return placement;
}

namespace {

// The profiles of the wall: references of "Profil" or "_Profil" in model space on the layer.
std::vector<host::db::ObjectId> labelWallProfiles(const CString& fixingLayer)
{
    const std::vector<host::db::ObjectId> all = CollectObjectsOfClass("AcDbBlockReference");
    std::vector<host::db::ObjectId> plain = all;
    std::vector<host::db::ObjectId> underscored = all;
    FilterBlockRefsByName(plain, "Profil", 1);
    FilterBlockRefsByName(underscored, "_Profil", 1);
    // Both lists keep the drawing's order; merged, the profiles stay in it.
    std::vector<host::db::ObjectId> profiles;
    profiles.reserve(plain.size() + underscored.size());
    std::size_t a = 0;
    std::size_t b = 0;
    for (const host::db::ObjectId id : all) {
        if (a < plain.size() && plain[a] == id) {
            profiles.push_back(id);
            ++a;
        } else if (b < underscored.size() && underscored[b] == id) {
            profiles.push_back(id);
            ++b;
        }
    }
    FilterObjectsByLayer(profiles, tvxLayerUtil::getLayerId(fixingLayer, 7));
    return profiles;
}

struct Profile {
    host::db::ObjectId id;
    Point3d middle;
    CString text;
    host::geom::Extents3d extents;
};

std::vector<host::geom::Extents3d> foundBoxes(const std::vector<Profile>& found)
{
    std::vector<host::geom::Extents3d> boxes;
    for (const Profile& p : found)
        boxes.push_back(p.extents);
    return boxes;
}

// A leader on the sheet from a bubble's rim to its profile.
struct Leader {
    Point3d from;
    Point3d to;
};

// The box the model extents take on the sheet.
SheetBox sheetBoxOf(const host::geom::Extents3d& e, const host::geom::Matrix3d& toPaper)
{
    SheetBox box{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
    const Point3d a = e.minPoint();
    const Point3d b = e.maxPoint();
    for (int i = 0; i < 8; ++i) {
        Point3d corner((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z);
        corner.transformBy(toPaper);
        box.minX = std::min(box.minX, corner.x);
        box.minY = std::min(box.minY, corner.y);
        box.maxX = std::max(box.maxX, corner.x);
        box.maxY = std::max(box.maxY, corner.y);
    }
    return box;
}

bool within(const SheetBox& area, const Point3d& p)
{
    return p.x >= area.minX - 1e-6 && p.x <= area.maxX + 1e-6 && p.y >= area.minY - 1e-6 &&
           p.y <= area.maxY + 1e-6;
}

// What the dimensions on `sheet` whose first point lies in `area` cover there: the box of each
// part of their look and the band from their measured points to their line.
std::vector<SheetBox> dimensionObstacles(host::db::ObjectId sheet, const SheetBox& area)
{
    std::vector<SheetBox> obstacles;
    host::db::ObjectPtr<host::db::BlockTableRecord> block(sheet);
    if (!block.ok())
        return obstacles;
    const std::vector<host::db::ObjectId> ids = block->entityIds();
    block.close();
    host::db::Database* db = sheet.database();
    auto add = [&obstacles](const std::vector<Point3d>& points) {
        SheetBox box{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
        for (const Point3d& q : points) {
            box.minX = std::min(box.minX, q.x);
            box.minY = std::min(box.minY, q.y);
            box.maxX = std::max(box.maxX, q.x);
            box.maxY = std::max(box.maxY, q.y);
        }
        obstacles.push_back(box);
    };
    for (host::db::ObjectId id : ids) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        if (!entity.ok())
            continue;
        const std::optional<TarvexDim::AlignedDimData> dim = TarvexDim::readAlignedDim(*entity);
        entity.close();
        if (!dim || !within(area, dim->first))
            continue;
        add({dim->first, dim->second, dim->linePoint, dim->linePoint + (dim->first - dim->second)});
        if (!db || dim->block.empty())
            continue;
        host::db::ObjectPtr<host::db::BlockTableRecord> look(db->findBlock(dim->block));
        if (!look.ok())
            continue;
        for (host::db::ObjectId part : look->entityIds())
            if (host::db::ObjectPtr<host::db::Entity> e(part); e.ok())
                if (auto reach = e->getGeomExtents(); reach && !reach->isEmpty())
                    add({reach->minPoint(), reach->maxPoint()});
    }
    return obstacles;
}

// Moves the label points of a viewport's labels to free places on its sheet (bubbles of the
// frame's size at `scale`) and gives their leaders; the leaders an earlier run drew into this
// viewport are erased first. Nothing for no viewport.
std::vector<Leader> spreadOnSheet(host::db::ObjectId viewport, const CString& textLayer,
                                  int frameShape, double scale, const std::vector<Profile>& found,
                                  LabelPlacement& placement)
{
    const std::vector<host::geom::Extents3d> extents = foundBoxes(found);
    host::db::ObjectPtr<host::db::Viewport> vp(viewport);
    if (viewport.isNull() || !vp.ok() || vp->height() <= 0.0 || vp->viewHeight() <= 0.0)
        return {};
    const host::geom::Matrix3d toPaper = vp->modelToPaper();
    const auto toModel = vp->worldToDisplay().inverse();
    if (!toModel)
        return {};
    const double paperPerModel = vp->height() / vp->viewHeight();
    const Point3d centre = vp->centerPoint();
    const SheetBox area{centre.x - 0.5 * vp->width(), centre.y - 0.5 * vp->height(),
                        centre.x + 0.5 * vp->width(), centre.y + 0.5 * vp->height()};
    const host::db::ObjectId sheet = vp->ownerId();
    const Vector3d view =
        vp->viewDirection().isZeroLength() ? Vector3d(0, 0, 1) : vp->viewDirection().normal();
    vp.close();

    // Leaders of an earlier run: lines on the wall's text layer in this viewport's area.
    const host::db::ObjectId textLayerId = tvxLayerUtil::getLayerId(textLayer, 7);
    if (host::db::ObjectPtr<host::db::BlockTableRecord> block(sheet); block.ok()) {
        const std::vector<host::db::ObjectId> ids = block->entityIds();
        block.close();
        for (host::db::ObjectId id : ids) {
            host::db::ObjectPtr<host::db::Line> line(id, host::db::OpenMode::ForWrite);
            if (line.ok() && line->layerId() == textLayerId && within(area, line->start()) &&
                within(area, line->end()))
                (void)line->erase();
        }
    }

    // Each profile's box as the sheet shows it, measured through the view: the world's box of a
    // profile that runs askew to the world's axes (a wall turned in the plan) is wider on the
    // sheet than the profile and would keep its bubble off.
    std::vector<SheetBox> profiles;
    for (const Profile& item : found) {
        SheetBox box = sheetBoxOf(item.extents, toPaper);
        if (host::db::ObjectPtr<host::db::BlockReference> profile(item.id); profile.ok())
            if (const auto onSheet = profile->geomExtentsBestFit(toPaper);
                onSheet && !onSheet->isEmpty())
                box = {onSheet->minPoint().x, onSheet->minPoint().y, onSheet->maxPoint().x,
                       onSheet->maxPoint().y};
        profiles.push_back(box);
    }
    // The view's dimensions, drawn on the sheet before its bubbles: what they cover is kept
    // free as drawn, each text, line and tick where it stands (a text too wide for its extension
    // lines stands beyond the chain's end or off its line), and the band between the measured
    // points and the dimension line.
    const std::vector<SheetBox> obstacles = dimensionObstacles(sheet, area);
    const double radius = (frameShape == 1 ? 3.0 : 2.0) * scale;
    const SheetPlacement spread = spreadBubbles(profiles, obstacles, area, radius);
    placement.stuck = spread.stuck;
    std::vector<Leader> leaders;
    for (std::size_t i = 0; i < spread.centres.size() && i < placement.points.size(); ++i) {
        const Point3d c = spread.centres[i];
        const SheetBox& box = profiles[i];
        // The leader ends on the profile, at its point nearest the bubble.
        const Point3d to(std::clamp(c.x, box.minX, box.maxX), std::clamp(c.y, box.minY, box.maxY),
                         0.0);
        const Vector3d out = c - to;
        if (out.length() > radius)
            leaders.push_back({c - out.normal() * radius, to});
        else
            leaders.push_back({to, to});
        // Back into the model: the bubble's centre, in front of the profile's middle.
        Point3d middle =
            extents[i].minPoint() + (extents[i].maxPoint() - extents[i].minPoint()) * 0.5;
        Point3d shown = middle;
        shown.transformBy(toPaper);
        Vector3d shift((c.x - shown.x) / paperPerModel, (c.y - shown.y) / paperPerModel, 0.0);
        shift.transformBy(*toModel);
        placement.points[i] = middle + shift + view * 500.0;
    }
    return leaders;
}

void drawLeader(host::db::ObjectId viewport, const Leader& leader, const CString& layer, int colour)
{
    if (leader.from.isEqualTo(leader.to))
        return;
    host::db::ObjectPtr<host::db::Viewport> vp(viewport);
    if (!vp.ok())
        return;
    const host::db::ObjectId sheet = vp->ownerId();
    vp.close();
    auto line = std::make_unique<host::db::Line>(leader.from, leader.to);
    if (!layer.IsEmpty())
        (void)line->setLayer(layer.str());
    (void)line->setColorIndex(colour);
    if (host::db::ObjectPtr<host::db::BlockTableRecord> block(sheet, host::db::OpenMode::ForWrite);
        block.ok())
        (void)block->appendEntity(std::move(line));
}

std::vector<Point3d> labelBodyVertices(host::db::ObjectId body)
{
    host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(body);
    return mesh.ok() ? mesh->vertexPositions() : std::vector<Point3d>();
}

} // namespace

int labelProfilePositions(host::db::ObjectId viewport, walls::CInstwand& wall,
                          const Vector3d& viewDir)
{
    CString fixingLayer;
    wall.getLayerName(fixingLayer, "S", "BEFEST", false);
    const std::vector<host::db::ObjectId> profiles = labelWallProfiles(fixingLayer);

    TARVEXVARS* store = app::vars();
    const int frameShape = store ? store->getInt("POSNR_RAHMEN", app::kSaveAnyLevel) : 0;
    const host::db::ObjectId frame = BlockDefLoad(positionFrameFile(frameShape));
    CString textLayer;
    wall.getLayerName(textLayer, "S", "TEXTE", true);
    const int colour = store ? store->getInt("POS_FARBE_NR", app::kSaveAnyLevel) : 1;
    const PositionTextFormat positionText;
    const double textHeight = store ? store->getDouble("POS_TXT_HOEHE", app::kSaveAnyLevel) : 3.5;

    std::vector<Profile> found;
    found.reserve(profiles.size());
    for (const host::db::ObjectId id : profiles) {
        host::db::ObjectPtr<host::db::BlockReference> profile(id);
        if (!profile.ok())
            continue;
        Profile item{id, {}, {}, {}};
        if (const int number = positionNumberOf(id); number > 0)
            item.text = positionText(number);
        if (auto extents = profile->getGeomExtents()) {
            item.middle = extents->minPoint() + (extents->maxPoint() - extents->minPoint()) * 0.5;
            item.extents = *extents;
        } else {
            item.middle = profile->position();
            item.extents = host::geom::Extents3d(item.middle, item.middle);
        }
        found.push_back(item);
    }

    std::vector<Point3d> attachments;
    attachments.reserve(found.size());
    for (const Profile& item : found)
        attachments.push_back(item.middle);
    const Vector3d v = viewDir.isZeroLength() ? Vector3d(0, 0, 1) : viewDir.normal();
    LabelPlacement placement =
        placeProfileLabels(labelCentreOf(labelBodyVertices(wall.bodyId)), v, attachments);
    Vector3d s = Vector3d(0, 0, 1).crossProduct(-v);
    s = s.isZeroLength() ? Vector3d(1, 0, 0) : s.normal();
    // On a sheet the bubbles are read at the sheet's size: there each goes beside its profile,
    // apart from the others and off every profile, with a leader to it.
    const std::vector<Leader> leaders =
        spreadOnSheet(viewport, textLayer, frameShape, textHeight * 2.0 / 3.0, found, placement);

    int made = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        tvxLabelVars vars;
        if (!found[i].text.IsEmpty())
            vars.emplace_back("POSNR", found[i].text);
        const host::db::ObjectId label = tvxLabelManager::instance().createLabel(
            kProfileLabelGroup, kProfileLabelKind, frame, found[i].id, found[i].middle,
            placement.points[i], s, v, vars, viewport, tvxEntityProps{colour, textLayer}, -1);
        host::db::ObjectPtr<tvxDbLabel> placed(label, host::db::OpenMode::ForWrite);
        if (!placed.ok())
            continue;
        placed->setExtraScale(textHeight * 2.0 / 3.0);
        placed.close();
        if (i < leaders.size())
            drawLeader(viewport, leaders[i], textLayer, colour);
        ++made;
    }
    if (placement.stuck > 0)
        host::editor::acutPrintf(
            "\n%s\n",
            app::translate("Nicht jede Positionsnummer fand einen freien Platz.").GetString());
    return made;
}

void labelProfilePositions(host::db::ObjectId viewport, walls::CInstwand& wall)
{
    Vector3d view(0, 0, 1);
    if (host::db::ObjectPtr<host::db::Viewport> vp(viewport); !viewport.isNull() && vp.ok())
        view = vp->viewDirection().normal();
    labelProfilePositions(viewport, wall, view);
}

} // namespace bathsuite::outputs
