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
#include "platform/frame3d/tvxLabelManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/editor/AcEd.h"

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

    struct Profile {
        host::db::ObjectId id;
        Point3d middle;
        CString text;
    };
    std::vector<Profile> found;
    found.reserve(profiles.size());
    for (const host::db::ObjectId id : profiles) {
        host::db::ObjectPtr<host::db::BlockReference> profile(id);
        if (!profile.ok())
            continue;
        Profile item{id, {}, {}};
        if (const int number = positionNumberOf(id); number > 0)
            item.text = positionText(number);
        if (auto extents = profile->getGeomExtents())
            item.middle = extents->minPoint() + (extents->maxPoint() - extents->minPoint()) * 0.5;
        else
            item.middle = profile->position();
        found.push_back(item);
    }

    std::vector<Point3d> attachments;
    attachments.reserve(found.size());
    for (const Profile& item : found)
        attachments.push_back(item.middle);
    const Vector3d v = viewDir.isZeroLength() ? Vector3d(0, 0, 1) : viewDir.normal();
    const LabelPlacement placement =
        placeProfileLabels(labelCentreOf(labelBodyVertices(wall.bodyId)), v, attachments);
    Vector3d s = Vector3d(0, 0, 1).crossProduct(-v);
    s = s.isZeroLength() ? Vector3d(1, 0, 0) : s.normal();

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
