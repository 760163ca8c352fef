// Cutting a pre-wall into two walls, across its length or across its height: the second piece
// becomes a wall of its own and takes over the parts beyond the cut.
#include "bathsuite/walls/CVorwand.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/walls/WallUtilities.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/XData.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/CopyCommands.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Line3d.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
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
    // What the second piece keeps: the rest of the length, or of height1 above the cut.
    double rest = 0.0;
    // The least the second piece keeps anywhere: under a sloped or ridged top the upper piece is
    // lowest where the top is.
    double smallestRest = 0.0;
};

// A point of the top line along the wall: its distance from the start and its height.
struct TopPoint {
    double at;
    double height;
};

// The top line of a pre-wall along its length: the start, the ridges its type has, the end.
std::vector<TopPoint> topLine(const CVorwand& wall)
{
    std::vector<TopPoint> line{{0.0, wall.height1}};
    if (wall.wallType == 1 || wall.wallType == 2)
        line.push_back({wall.kink1Position, wall.height3});
    if (wall.wallType == 2)
        line.push_back({wall.kink2Position, wall.height4});
    line.push_back({wall.length, wall.height2});
    return line;
}

double heightAt(const std::vector<TopPoint>& line, double at)
{
    for (std::size_t i = 1; i < line.size(); ++i) {
        const TopPoint& a = line[i - 1];
        const TopPoint& b = line[i];
        if (at <= b.at || i + 1 == line.size()) {
            const double run = b.at - a.at;
            return run > 0.0 ? a.height + (b.height - a.height) * (at - a.at) / run : b.height;
        }
    }
    return line.front().height;
}

// Gives the wall the top line: no ridge makes a plain pre-wall, one ridge the first roof form, two
// the second.
void setTopLine(CVorwand& wall, const std::vector<TopPoint>& line)
{
    const std::size_t ridges = line.size() - 2;
    wall.wallType = static_cast<int>(ridges);
    wall.height1 = line.front().height;
    wall.height2 = line.back().height;
    wall.kink1Position = ridges >= 1 ? line[1].at : 0.0;
    wall.height3 = ridges >= 1 ? line[1].height : wall.height2;
    wall.kink2Position = ridges >= 2 ? line[2].at : 0.0;
    wall.height4 = ridges >= 2 ? line[2].height : wall.height3;
}

// A ridge this close to the cut becomes the piece's end.
constexpr double kAtTheCut = 1e-6;

// Makes the wall the piece of the cut: mode 0 keeps the first `value` millimetres of the length,
// mode 1 the last, mode 2 the lower part up to the height `value`, mode 3 the part above that
// leaves `value` over the start. Each piece keeps the part of the top it had: a cut across the
// length gives each piece the heights of the top at its own ends and the ridges between them,
// measured from its own start; a cut across the height gives the lower piece a level top and
// the upper piece the top as it was. The end a cut across the length makes is square; the other
// ends keep their mitres.
void shapePiece(CVorwand& wall, double value, int mode)
{
    // Openings are measured from the start and from the floor: those of the piece cut away go,
    // and a piece that now starts further along or higher up carries its openings back by as
    // much, so that they stay where they were in the drawing.
    auto keepOpenings = [&wall](double shift, auto position, auto extent, double limit) {
        std::vector<CVorwand::tOpening> kept;
        for (CVorwand::tOpening o : wall.openings) {
            position(o) -= shift;
            if (position(o) + extent(o) > 0.0 && position(o) < limit)
                kept.push_back(o);
        }
        wall.openings.swap(kept);
    };
    auto x = [](CVorwand::tOpening& o) -> double& { return o.x; };
    auto z = [](CVorwand::tOpening& o) -> double& { return o.z; };
    auto width = [](CVorwand::tOpening& o) { return o.width; };
    auto height = [](CVorwand::tOpening& o) { return o.height; };
    const std::vector<TopPoint> top = topLine(wall);
    switch (mode) {
    case 0: {
        keepOpenings(0.0, x, width, value);
        std::vector<TopPoint> kept;
        for (const TopPoint& point : top)
            if (point.at < value - kAtTheCut)
                kept.push_back(point);
        kept.push_back({value, heightAt(top, value)});
        setTopLine(wall, kept);
        wall.length = value;
        // The cut end meets nothing but the other piece: it is square, whatever mitre the old
        // end had.
        wall.endExtension = wall.endAngle = 0.0;
        break;
    }
    case 1: {
        const Vector3d along = wall.endPoint - wall.startPoint;
        const double shift = along.length() - value;
        keepOpenings(shift, x, width, value);
        std::vector<TopPoint> kept{{0.0, heightAt(top, shift)}};
        for (const TopPoint& point : top)
            if (point.at > shift + kAtTheCut)
                kept.push_back({point.at - shift, point.height});
        kept.back().at = value;
        setTopLine(wall, kept);
        wall.length = value;
        wall.startPoint = wall.endPoint - along.normal() * value;
        wall.startExtension = wall.startAngle = 0.0;
        break;
    }
    case 2:
        keepOpenings(0.0, z, height, value);
        // Level, also across the depth: a rising front would reach into the upper piece.
        setTopLine(wall, {{0.0, value}, {wall.length, value}});
        wall.crossSlope = 0.0;
        break;
    case 3: {
        const double shift = wall.height1 - value;
        keepOpenings(shift, z, height, value);
        const double level = wall.startPoint.z + shift;
        wall.startPoint.z = level;
        wall.endPoint.z = level;
        std::vector<TopPoint> raised = top;
        for (TopPoint& point : raised)
            point.height -= shift;
        setTopLine(wall, raised);
        break;
    }
    default:
        return;
    }
    // The checks and the neighbour search read the derived members (full length, bounded top
    // segments), so they follow the new dimensions at once.
    wall.computeGeometry(true);
}

// Asks for the cut point until it leaves both pieces large enough; none when the prompt ends
// otherwise.
std::optional<Cut> askCut(const CVorwand& wall)
{
    const host::geom::Line3d back(wall.startPoint, wall.endPoint - wall.startPoint);
    const host::geom::Line3d vertical(wall.startPoint, Vector3d(0.0, 0.0, 1.0));
    for (;;) {
        const CutPointDisplay display;
        CString info;
        info.Format(app::translate("Gesamtlänge/höhe der Installationswand: %.0f/%.0f").GetString(),
                    wall.length, wall.height1);
        host::editor::acutPrintf("%s\n", info.GetString());

        auto& editor = host::editor::editor();
        const Point3d baseUcs = editor.worldToUcs(wall.startPoint);
        const host::db::ads_point base{baseUcs.x, baseUcs.y, baseUcs.z};
        host::db::ads_point picked{};
        CString prompt;
        prompt.Format("\n%s: ", app::translate("Trennpunkt zeigen").GetString());
        if (host::editor::acedGetPoint(base, prompt.GetString(), picked) != host::db::RTNORM)
            return std::nullopt;
        const Point3d point = editor.ucsToWorld(Point3d(picked[0], picked[1], picked[2]));

        const double along = wall.startPoint.distanceTo(back.closestPointTo(point));
        const double up = wall.startPoint.distanceTo(vertical.closestPointTo(point));
        Cut cut;
        cut.horizontal = up > along;
        cut.at = cut.horizontal ? up : along;
        cut.rest = (cut.horizontal ? wall.height1 : wall.length) - cut.at;
        cut.smallestRest = cut.rest;
        if (cut.horizontal)
            for (const TopPoint& point : topLine(wall))
                cut.smallestRest = std::min(cut.smallestRest, point.height - cut.at);
        if (cut.at <= kSmallestPiece || cut.smallestRest <= kSmallestPiece) {
            AfxMessageBox(app::translate("Die Teilung ist zu klein.").GetString(),
                          MB_ICONEXCLAMATION);
            continue;
        }
        return cut;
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
    std::vector<ObjectId> references = selectEntities(filter);
    host::db::acutRelRb(filter);
    // Linked lines and texts go with the piece they stand on too.
    const std::vector<ObjectId> others = linkedOtherParts(firstHandle);
    references.insert(references.end(), others.begin(), others.end());
    for (const ObjectId id : references) {
        CString handle;
        int mark = 0;
        if (!partRecordOf(id, handle, mark) || handle != firstHandle)
            continue;
        Point3d position;
        {
            // A block stands at its insertion point, anything else at the middle of its extents.
            host::db::ObjectPtr<host::db::BlockReference> part(id);
            if (part.ok()) {
                position = part->position();
            } else {
                host::db::ObjectPtr<host::db::Entity> entity(id);
                if (!entity.ok())
                    continue;
                const auto extents = entity->getGeomExtents();
                if (!extents)
                    continue;
                position = extents->minPoint() + (extents->maxPoint() - extents->minPoint()) / 2.0;
            }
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
    shapePiece(*this, value, mode);
    if (connectNeighbours() && check() && draw())
        out = bodyId;
}

namespace {

// The cut changes the drawing in several steps: the copy, the parts handed over, both pieces
// redrawn and neighbours mitred with them. An undo mark before the first lets a cut that cannot
// be finished be taken back whole.
class CutUndoMark {
public:
    CutUndoMark()
    {
        host::editor::acedCommandS(host::db::RTSTR, "_.UNDO", host::db::RTSTR, "_Mark",
                                   host::db::RTNONE);
    }
    void takeBack()
    {
        host::editor::acedCommandS(host::db::RTSTR, "_.UNDO", host::db::RTSTR, "_Back",
                                   host::db::RTNONE);
    }
};

enum class CutResult { Done, Refused, Failed };

// Cuts the wall in two and rebuilds both frames. A piece that fails its checks or its drawing
// takes the whole cut back (the check has said why): Refused. A copy that cannot be made or
// numbered: Failed, the drawing as it was.
CutResult cutInTwo(CVorwand& first, const Cut& cut)
{
    host::db::Database* db = host::db::workingDatabase();
    if (db == nullptr)
        return CutResult::Failed;
    CutUndoMark mark;
    const auto copy =
        host::editor::appendTransformedCopy(*db, first.bodyId, host::geom::Matrix3d());
    if (!copy)
        return CutResult::Failed;
    std::unique_ptr<CInstwand> secondWall = getInstwandFromEntity(*copy, false, 0);
    CVorwand* second = secondWall ? secondWall->asVorwand() : nullptr;
    if (second == nullptr) {
        mark.takeBack();
        return CutResult::Failed;
    }
    // No number left for the second piece: another cut would fare no better.
    if (!second->assignNewNumber()) {
        mark.takeBack();
        return CutResult::Failed;
    }
    second->prefabricated = first.prefabricated;

    handOverParts(first, *second, cut);

    const int firstMode = cut.horizontal ? 2 : 0;
    const int secondMode = cut.horizontal ? 3 : 1;
    // The copy takes the second piece's shape before the first piece looks for its neighbours:
    // standing whole over the first, it would count as its neighbour at both ends, and the rules
    // that depend on free ends would judge the first piece by a drawing that the cut does not
    // leave. Shaping is the same the second time, when the second piece is checked.
    shapePiece(*second, cut.rest, secondMode);
    ObjectId firstOut;
    ObjectId secondOut;
    if (second->draw()) {
        first.cutPart(firstOut, cut.at, firstMode);
        if (!firstOut.isNull())
            second->cutPart(secondOut, cut.rest, secondMode);
    }
    if (firstOut.isNull() || secondOut.isNull()) {
        mark.takeBack();
        return CutResult::Refused;
    }
    first.rebuildAndCheckWeight(2);
    second->rebuildAndCheckWeight(2);
    return CutResult::Done;
}

} // namespace

void cutWallCommand()
{
    ObjectId body;
    while (body.isNull()) {
        host::db::ads_name name{};
        host::db::ads_point point{};
        if (pickWallPart(app::translate("\nInstallationswand wählen: ").GetString(), name, point) !=
            host::db::RTNORM)
            return;
        ObjectId entity;
        std::unique_ptr<CInstwand> picked;
        if (host::db::acdbGetObjectId(entity, name) == 0)
            picked = getInstwandFromEntity(entity, true, 0);
        const CVorwand* wall = picked ? picked->asVorwand() : nullptr;
        if (wall != nullptr && wall->wallType <= 2)
            body = wall->bodyId;
        else
            AfxMessageBox(
                app::translate("Sie haben keine teilbare Installationswand gewählt.").GetString(),
                MB_ICONEXCLAMATION);
    }

    // A cut taken back leaves the wall as it was: it is loaded afresh for the next cut point.
    for (;;) {
        std::unique_ptr<CInstwand> loaded = getInstwandFromEntity(body, true, 0);
        CVorwand* first = loaded ? loaded->asVorwand() : nullptr;
        if (first == nullptr)
            return;
        const std::optional<Cut> cut = askCut(*first);
        if (!cut || cutInTwo(*first, *cut) != CutResult::Refused)
            return;
    }
}

} // namespace bathsuite::walls
