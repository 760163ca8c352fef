// Cutting a pre-wall into two walls, across its length or across its height: the second piece
// becomes a wall of its own and takes over the parts beyond the cut.
#include "bathsuite/walls/CVorwand.h"

#include "bathsuite/walls/ModuleGlobals.h"
#include "bathsuite/walls/WallUtilities.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/XData.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/CopyCommands.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Line3d.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <memory>
#include <optional>
#include <vector>

namespace bathsuite::walls {
namespace {

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

// A piece of this size or less cannot be built.
constexpr double kSmallestPiece = 10.0;

// What the cut point is asked with: the fixings hidden, the accessories' layer current and shown.
// Everything comes back as it was when the scope ends.
class CutPointDisplay {
public:
    CutPointDisplay()
        : m_hideFixings("BEFEST", false), m_showAccessories("BTZUB", true),
          m_currentLayer("CLAYER", host::db::RTSTR)
    {
        const CString layer = FrameworkHelpers::GetLayerNameFor("S", "BTZUB", "", true);
        if (!layer.IsEmpty())
            m_currentLayer.set(layer);
    }

private:
    LayerComponentVisibility m_hideFixings;
    LayerComponentVisibility m_showAccessories;
    GETSETVAR m_currentLayer;
};

struct Cut {
    bool horizontal = false;
    double at = 0.0;
    double rest = 0.0;
};

// Asks for the cut point until it leaves both pieces large enough; none when the prompt ends
// otherwise.
std::optional<Cut> askCut(const CVorwand& wall)
{
    const host::geom::Line3d back(wall.startPoint, wall.endPoint - wall.startPoint);
    const host::geom::Line3d vertical(wall.startPoint, Vector3d(0.0, 0.0, 1.0));
    for (;;) {
        const CutPointDisplay display;
        CString info;
        info.Format(translate("Gesamtlänge/höhe der Installationswand: %.0f/%.0f").GetString(),
                    wall.length, wall.height1);
        host::editor::acutPrintf("%s\n", info.GetString());

        auto& editor = host::editor::editor();
        const Point3d baseUcs = editor.worldToUcs(wall.startPoint);
        const host::db::ads_point base{baseUcs.x, baseUcs.y, baseUcs.z};
        host::db::ads_point picked{};
        CString prompt;
        prompt.Format("\n%s: ", translate("Trennpunkt zeigen").GetString());
        if (host::editor::acedGetPoint(base, prompt.GetString(), picked) != host::db::RTNORM)
            return std::nullopt;
        const Point3d point = editor.ucsToWorld(Point3d(picked[0], picked[1], picked[2]));

        const double along = wall.startPoint.distanceTo(back.closestPointTo(point));
        const double up = wall.startPoint.distanceTo(vertical.closestPointTo(point));
        Cut cut;
        cut.horizontal = up > along;
        cut.at = cut.horizontal ? up : along;
        cut.rest = (cut.horizontal ? wall.height1 : wall.length) - cut.at;
        if (cut.at > kSmallestPiece && cut.rest > kSmallestPiece)
            return cut;
        AfxMessageBox(translate("Die Teilung ist zu klein.").GetString(), MB_ICONEXCLAMATION);
    }
}

// The parts linked to the first wall that lie beyond the cut go to the new wall: their link names
// its body and they move to its fixings layer.
void handOverParts(CVorwand& first, CVorwand& second, const Cut& cut)
{
    const CString firstHandle = handleStringFromObjId(first.bodyId);
    const CString secondHandle = handleStringFromObjId(second.bodyId);
    if (firstHandle.IsEmpty() || secondHandle.IsEmpty())
        return;
    CString fixingsLayer;
    second.getLayerName(fixingsLayer, "S", "BEFEST", true);
    const host::geom::Line3d reference =
        cut.horizontal ? host::geom::Line3d(first.startPoint, Vector3d(0.0, 0.0, 1.0))
                       : host::geom::Line3d(first.startPoint, first.endPoint - first.startPoint);
    host::db::resbuf* filter = host::db::acutBuildList(host::db::RTDXF0, "INSERT", 0);
    const std::vector<ObjectId> references = selectEntities(filter);
    host::db::acutRelRb(filter);
    for (const ObjectId id : references) {
        CString handle;
        int mark = 0;
        if (!partRecordOf(id, handle, mark) || handle != firstHandle)
            continue;
        Point3d position;
        {
            host::db::ObjectPtr<host::db::BlockReference> part(id);
            if (!part.ok())
                continue;
            position = part->position();
        }
        if (first.startPoint.distanceTo(reference.closestPointTo(position)) <= cut.at)
            continue;
        if (relinkPart(id, firstHandle, secondHandle) && !fixingsLayer.IsEmpty())
            tvxLayerUtil::setLayername(id, fixingsLayer);
    }
}

} // namespace

void CVorwand::cutPart(ObjectId& out, double value, int mode)
{
    out = ObjectId();
    // Openings are measured from the start and from the floor: those of the piece cut away go,
    // and a piece that now starts further along or higher up carries its openings back by as
    // much, so that they stay where they were in the drawing.
    auto keepOpenings = [this](double shift, auto position, auto extent, double limit) {
        std::vector<tOpening> kept;
        for (tOpening o : openings) {
            position(o) -= shift;
            if (position(o) + extent(o) > 0.0 && position(o) < limit)
                kept.push_back(o);
        }
        openings.swap(kept);
    };
    auto x = [](tOpening& o) -> double& { return o.x; };
    auto z = [](tOpening& o) -> double& { return o.z; };
    auto width = [](tOpening& o) { return o.width; };
    auto height = [](tOpening& o) { return o.height; };
    switch (mode) {
    case 0:
        keepOpenings(0.0, x, width, value);
        length = value;
        break;
    case 1: {
        const Vector3d along = endPoint - startPoint;
        const double shift = along.length() - value;
        keepOpenings(shift, x, width, value);
        length = value;
        startPoint = endPoint - along.normal() * value;
        break;
    }
    case 2:
        keepOpenings(0.0, z, height, value);
        height1 = height2 = height3 = height4 = value;
        break;
    case 3: {
        const double shift = height1 - value;
        keepOpenings(shift, z, height, value);
        const double level = startPoint.z + shift;
        startPoint.z = level;
        endPoint.z = level;
        height1 = height2 = height3 = height4 = value;
        break;
    }
    default:
        break;
    }
    if (connectNeighbours() && check() && draw())
        out = bodyId;
}

void cutWallCommand()
{
    std::unique_ptr<CInstwand> picked;
    CVorwand* first = nullptr;
    while (first == nullptr) {
        host::db::ads_name name{};
        host::db::ads_point point{};
        if (host::editor::acedEntSel(translate("\nInstallationswand wählen: ").GetString(), name,
                                     point) != host::db::RTNORM)
            return;
        ObjectId entity;
        if (host::db::acdbGetObjectId(entity, name) == 0)
            picked = getInstwandFromEntity(entity, true, 0);
        first = picked ? picked->asVorwand() : nullptr;
        if (first != nullptr && first->wallType > 2)
            first = nullptr;
        if (first == nullptr)
            AfxMessageBox(
                translate("Sie haben keine teilbare Installationswand gewählt.").GetString(),
                MB_ICONEXCLAMATION);
    }

    const std::optional<Cut> cut = askCut(*first);
    if (!cut)
        return;

    host::db::Database* db = host::db::workingDatabase();
    if (db == nullptr)
        return;
    const auto copy =
        host::editor::appendTransformedCopy(*db, first->bodyId, host::geom::Matrix3d());
    if (!copy)
        return;
    std::unique_ptr<CInstwand> secondWall = getInstwandFromEntity(*copy, false, 0);
    CVorwand* second = secondWall ? secondWall->asVorwand() : nullptr;
    if (second == nullptr) {
        ElementLoeschen(*copy);
        return;
    }
    second->assignNewNumber();
    second->prefabricated = first->prefabricated;

    handOverParts(*first, *second, *cut);

    ObjectId out;
    if (cut->horizontal) {
        first->cutPart(out, cut->at, 2);
        second->cutPart(out, cut->rest, 3);
    } else {
        first->cutPart(out, cut->at, 0);
        second->cutPart(out, cut->rest, 1);
    }
    first->rebuildAndCheckWeight(2);
    second->rebuildAndCheckWeight(2);
}

} // namespace bathsuite::walls
