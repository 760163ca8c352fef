// The flat station: placing a chosen station, connecting it to the user's pipes, keeping what
// the placement made so that the station can be removed again as a whole.
#include "plantools/equipment/FlatStation.h"

#include "plantools/app/DrawingUtils.h"
#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/engine/BreakPoints.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/tConnection.h"
#include "plantools/connect/symbols/SymbolOps.h"
#include "plantools/equipment/FlatStationData.h"
#include "plantools/equipment/StationPipes.h"
#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Curve.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/planlib/CDlgWohnungsstation.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <utility>

namespace FlatStation {

using ConnTypes::EPipeType;
using ConnTypes::tAttrData;
using ConnTypes::tPipeData;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

constexpr int kRedrawHide = 2;
constexpr int kRedrawUnhighlight = 4;

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// acedRedraw works on ads names, so the ID is converted first; a null ID or a failed conversion
// leaves the display alone.
void redraw(ObjectId id, int mode)
{
    host::db::ads_name name = {0, 0};
    if (!id.isNull() && host::db::acdbGetAdsName(name, id) == 0)
        host::editor::acedRedraw(name, mode);
}

bool isLineOrPolyline(ObjectId id)
{
    return ObjectPtr<host::db::Line>(id) || ObjectPtr<host::db::LwPolyline>(id);
}

// A line or polyline of the list lies at the point.
bool curveAtPoint(const CArrayEx<ObjectId>& ids, const Point3d& point)
{
    // With `false` the closest point stays on the curve itself and not on its extension. A point
    // beyond the end of a line therefore does not count as lying on it.
    for (int i = 0; i < ids.GetSize(); ++i) {
        if (!isLineOrPolyline(ids[i]))
            continue;
        ObjectPtr<host::db::Curve> curve(ids[i]);
        if (curve && curve->getClosestPointTo(point, false).isEqualTo(point))
            return true;
    }
    return false;
}

void storeHandles(TARVEXVARS* store, const char* key, const std::vector<ObjectId>& ids,
                  ObjectId station)
{
    // Nothing is written for an empty list. The handles are kept with the station itself, where
    // removeFlatStation reads them back under the same keys.
    if (!store || ids.empty())
        return;
    plantools::app::IdArray list;
    for (const ObjectId& id : ids)
        list.Add(id);
    CString text;
    plantools::app::idsToHandleList(list, text);
    store->make_set(key, text, 4, station);
}

} // namespace

// The start parameters for the station dialog. The text "NoFilter" leaves the catalogue filter out
// altogether.
std::unique_ptr<basekit::CNode> makeStationParam(const CString& filter, int drawingType)
{
    auto param = std::make_unique<basekit::CNode>("Param");
    if (filter != "NoFilter")
        param->AddLeaf("CatFilter", filter);
    param->AddLeaf("ZTyp", drawingType);
    return param;
}

// `mirrored` tells the caller whether it still has to mirror the block itself. For a mirrored
// station "WS_L.dwg" becomes "WS_R.dwg" and the flag is cleared, as that file is already the other
// hand. A name without "_L.dwg" stays and the flag remains set. A missing leaf gives an empty
// name.
CString stationBlockFile(const basekit::CNode& station, bool threeD, bool& mirrored)
{
    const basekit::CLeaf* leaf = station.GetLeaf(CString(threeD ? "BlockFile3D" : "BlockFile2D"));
    std::string file = leaf ? leaf->GetValue().str() : std::string();
    mirrored = station.GetIntLeafValue(nullptr, "Mirror") == 1;
    if (mirrored) {
        // Converting to upper case keeps the length, so the position found there is valid in the
        // original text, whose other letters keep their case.
        const std::size_t at = upper(file).find("_L.DWG");
        if (at != std::string::npos) {
            file.replace(at, 6, "_R.dwg");
            mirrored = false;
        }
    }
    return CString(file.c_str());
}

// Flow and cold water in the mask give flow, return, cold water, warm water. Return or warm water
// alone brings nothing. askStationPipes relies on this order: return directly after flow, and cold
// water before warm water and circulation.
std::vector<EPipeType> stationPipeMedia(int mask)
{
    // Each medium in the order the pipes are asked for, with the bit of the mask that brings it:
    // flow brings return, cold water brings warm water.
    static constexpr std::pair<int, EPipeType> kMedia[] = {
        {ConnTypes::kFlow, ConnTypes::kFlow},
        {ConnTypes::kFlow, ConnTypes::kReturn},
        {ConnTypes::kColdWater, ConnTypes::kColdWater},
        {ConnTypes::kColdWater, ConnTypes::kWarmWater},
        {ConnTypes::kCirculation, ConnTypes::kCirculation},
    };
    std::vector<EPipeType> media;
    media.reserve(std::size(kMedia));
    for (const auto& [bit, medium] : kMedia)
        if (mask & bit)
            media.push_back(medium);
    return media;
}

// Keeps only the entries for which a pipe was chosen and returns their number. A negative answer
// cancels everything: the list is emptied and -1 returned, which differs from 0, a station left
// without any pipe.
int askStationPipes(std::vector<tPipeData>& entries, const PipeQuestion& ask)
{
    std::vector<tPipeData> chosen;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        tPipeData& entry = entries[i];
        const int answer = ask(entry);
        if (answer < 0) {
            entries.clear();
            return -1;
        }
        // A zero answer falls through to the rules below. Refusing flow skips the return too,
        // while refusing only the return drops just that one. Refusing cold water ends the
        // questions, since warm water and circulation come after it.
        if (answer > 0) {
            chosen.push_back(entry);
            continue;
        }
        // A station not connected to a network is not connected to any part of it.
        if (entry.medium == ConnTypes::kFlow && i + 1 < entries.size() &&
            entries[i + 1].medium == ConnTypes::kReturn)
            ++i;
        else if (entry.medium == ConnTypes::kColdWater)
            break;
    }
    entries = std::move(chosen);
    return static_cast<int>(entries.size());
}

// Inserts the station, breaks it up if asked, lets the user pick the pipes, draws the connections
// and records what was made. Until the last step the new entities are listed in `temporaries`, so
// each early return leaves them to that guard. An empty ID means that no station was placed.
ObjectId drawFlatStation(basekit::CNode& station)
{
    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    // Only individual bits are changed, so the user's other snap modes stay in force.
    osmode.set((osmode.getInt() & ~0x4000) | 0x222);
    GETSETVAR osmode3d("3DOSMODE", host::db::RTSHORT);
    osmode3d.set(osmode3d.getInt() | 1);

    TARVEXVARS* store = plantools::app::settingsStore();
    const bool threeD = store && store->getInt("FR3D_ZEICHNUNGSTYP", 2, 0) == 2;
    bool mirrored = false;
    const CString file = stationBlockFile(station, threeD, mirrored);
    if (file.IsEmpty())
        return {};
    // The unit scales the block, so zero, a negative number or the DBL_MAX of an unset value is
    // replaced by 1.
    double unit = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    if (unit <= 0.0 || unit == DBL_MAX)
        unit = 1.0;
    host::db::Database* db = host::db::workingDatabase();
    const CString layer = FrameworkHelpers::GetLayerNameFor(
        tvxGewerkeManager::instance().getActDictkuerzel(db), "SYHT", "$OHNE$", true, db);

    plantools::app::TempEntitiesGuard temporaries;
    const double noRotation = 0.0;
    CTarvexInsert insert;
    // Mirroring is done by a negative x scale: with a unit of 0.001 the factors are -0.001, 0.001,
    // 0.001.
    ObjectId stationId = insert.insert(file, false, layer, nullptr, threeD ? nullptr : &noRotation,
                                       host::geom::Scale3d{mirrored ? -unit : unit, unit, unit});
    if (stationId.isNull())
        return {};
    temporaries.add(stationId);

    ObjectId floorHeating;
    // The exploded parts replace the block only if the station proper, "HS_TE", is found among
    // them. From then on stationId means that part, and the connections and stored data go to it.
    if (station.GetIntLeafValue(nullptr, "Explode") == 1) {
        std::vector<ObjectId> parts;
        if (explodeBlockWithoutAttDefs(stationId, parts)) {
            std::vector<ObjectId> reported;
            ObjectPtr<host::db::Entity> inserted(stationId);
            const ObjectId layerId = inserted ? inserted->layerId() : ObjectId();
            // Lets go of the inserted block after its layer is read, so it is not held open while
            // entities are moved and deleted.
            inserted = ObjectPtr<host::db::Entity>();
            moveEntitiesToTradeLayers(parts, layerId, reported);
            for (const ObjectId& id : reported)
                ElementLoeschen(id);
            const ObjectId core = findBlockRefByName(parts, "HS_TE", 1);
            if (!core.isNull()) {
                floorHeating = findBlockRefByName(parts, "FBH", 1);
                // The parts join the guard before the block is deleted, so cancelling the pipe
                // questions later covers them as well.
                for (const ObjectId& id : parts)
                    temporaries.add(id);
                ElementLoeschen(stationId);
                stationId = core;
                // Must come after the search above, which may leave floorHeating null when the
                // station has no such block.
                passFlatStationFbhData(station, floorHeating);
                if (!floorHeating.isNull())
                    tvxLayerUtil::setLayername(floorHeating, FrameworkHelpers::GetLayerNameFor(
                                                                 "H", "SYMBOLE", "$OHNE$", true));
            } else {
                // The station cannot be found among the parts: they go again, the block stays.
                for (const ObjectId& id : parts)
                    ElementLoeschen(id);
            }
        }
    }
    // Still set only when the block was mirrored by its scale; a station with a "_R" file of its
    // own had the flag cleared.
    if (mirrored)
        swapColdHotConnections(stationId);

    CConnEngine* engine = CConnEngine::getInstance();
    std::vector<tPipeData> entries;
    // Asked after the explosion, because the mask has to come from the entity that is connected in
    // the end.
    for (const EPipeType medium : stationPipeMedia(engine->getObjectMediumMask(stationId))) {
        tPipeData entry;
        entry.medium = medium;
        entries.push_back(entry);
    }
    // All pipes are chosen before the first connection is drawn, so a cancel has no connections to
    // undo.
    if (askStationPipes(entries, [&](tPipeData& entry) {
            return engine->askPipeForConnection(entry, nullptr, true);
        }) < 0)
        return {};
    engine->reset(0, 1);

    std::vector<ObjectId> made;
    std::vector<ObjectId> splitPieces;
    ConnTypes::AttrArray all;
    // The count over all media is needed for the test of the three-point station below; the points
    // for each pipe are fetched again by medium.
    const int pointCount = engine->getConnections(stationId, ConnTypes::kAnyMedium, false, all);
    // Handles one chosen pipe at a time: draw its connections, split the pipe if two of them meet
    // it, then insert the fittings. The candidates and break points start empty for each pipe.
    for (tPipeData& entry : entries) {
        ConnTypes::AttrArray points;
        engine->getConnections(stationId, entry.medium, false, points);
        std::vector<ObjectId> fittingCandidates;
        std::vector<Point3d> breaks;
        for (const tAttrData& point : points) {
            // These exceptions concern heating and cooling points only. At a station with exactly
            // three points, "HSW_FM" and "HRW_FM" are left unconnected. With a floor-heating
            // block, a point already touched by a line of the exploded station needs no further
            // connection.
            if ((point.medium & ConnTypes::kHeatingCoolingAll) != 0) {
                const std::string text = point.GetText();
                if (pointCount == 3 && (text == "HSW_FM" || text == "HRW_FM"))
                    continue;
                if (!floorHeating.isNull() && curveAtPoint(temporaries.ids(), point.position))
                    continue;
            }
            RigidConn::tConnection target = RigidConn::targetOf(entry);
            // A connection that cannot be drawn is passed over, and the station's other points are
            // still tried.
            if (!engine->drawRigidConnection(point, target, 0, 0))
                continue;
            const std::vector<ObjectId> created = engine->takeCreatedIds(true);
            made.insert(made.end(), created.begin(), created.end());
            fittingCandidates.insert(fittingCandidates.end(), created.begin(), created.end());
            // The end of the last line drawn is taken as the place where the connection meets the
            // pipe. If the last entity is no line, no break point is noted.
            if (!created.empty())
                if (ObjectPtr<host::db::Line> last(created.back()); last)
                    breaks.push_back(last->end());
        }
        if (!breaks.empty())
            fittingCandidates.push_back(entry.pipeId);
        // The first two break points are put in order along the pipe: with the start at 0 and
        // breaks at 8 and 3, they become 3 and 8. A single connection leaves the pipe whole.
        if (breaks.size() >= 2) {
            Point3d pipeStart;
            if (ObjectPtr<host::db::Curve> pipe(entry.pipeId); pipe)
                pipeStart = pipe->startPoint();
            if (pipeStart.distanceTo(breaks[1]) < pipeStart.distanceTo(breaks[0]))
                std::swap(breaks[0], breaks[1]);
            // The pending break points are shared state outside this function. Clearing them
            // before and after keeps foreign points out of this split and these points out of the
            // next.
            clearPendingBreakPoints();
            addPendingBreakPoints(breaks[0], breaks[1]);
            std::vector<ObjectId> pieces;
            // Only a real split yields a second piece, which joins the candidates beside the
            // original pipe. The pieces are appended in order, as removeFlatStation later rejoins
            // them two by two.
            if (splitLineAtBreakPoints(entry.pipeId, pieces) > 1) {
                fittingCandidates.push_back(pieces[1]);
                splitPieces.insert(splitPieces.end(), pieces.begin(), pieces.end());
            }
            clearPendingBreakPoints();
        }
        StationPipes::insertStationFittings(fittingCandidates, unit, made);
    }

    // Both lists are stored with the final stationId. They are all that removeFlatStation has to
    // find the connections and the split pipes again.
    storeHandles(store, "ObjIds", made, stationId);
    storeHandles(store, "BrkLineIds", splitPieces, stationId);
    for (const tPipeData& entry : entries)
        redraw(entry.pipeId, kRedrawUnhighlight);
    storeFlatStationData(station, stationId);
    // Emptying the list hands the station and its parts over to the drawing. It has to stay the
    // last step, after everything that may still give up.
    temporaries.ids().RemoveAll();
    return stationId;
}

// Makes one pipe of two pieces and returns 1, or returns 0 with both left in place. The extended
// piece is written before the other is deleted, so a failed write loses no pipe.
int rejoinSplitPipe(ObjectId firstId, ObjectId secondId)
{
    tLineSeg first;
    tLineSeg second;
    if (!first.Read(firstId) || !second.Read(secondId))
        return 0;
    const host::geom::LineSeg3d a = first.GetLineSeg3d();
    const host::geom::LineSeg3d b = second.GetLineSeg3d();
    // Pieces without length have no direction, and the lengths are tested before the directions
    // are compared. Pieces that do not point the same way are not joined.
    if (a.length() <= 0.0 || b.length() <= 0.0 || !a.direction().isEqualTo(b.direction()))
        return 0;
    // A point of one piece whose foot on the other's line lies on the other piece.
    const auto overlapsOnto = [](const host::geom::LineSeg3d& from,
                                 const host::geom::LineSeg3d& to) {
        // The infinite line through one piece gives the foot of each point; only a foot within the
        // piece itself counts. The test runs both ways, because a short piece may lie between the
        // three test points of a long one.
        const host::geom::Line3d line(to.startPoint(), to.direction());
        for (const Point3d& p : {from.midPoint(), from.startPoint(), from.endPoint()})
            if (to.isOn(line.closestPointTo(p)))
                return true;
        return false;
    };
    if (overlapsOnto(a, b) || overlapsOnto(b, a)) {
        // The pieces overlap: the longer one keeps the whole reach of both, the other goes.
        const bool keepFirst = a.length() >= b.length();
        tLineSeg& kept = keepFirst ? first : second;
        const host::geom::Line3d line(a.startPoint(), a.direction());
        double low = 0.0;
        double high = 0.0;
        bool any = false;
        // All four ends are measured along one line, and the smallest and largest values become
        // the new ends. Pieces from 0 to 6 and from 4 to 10 give 0 to 10; at equal length the
        // first is kept.
        for (const Point3d& p : {a.startPoint(), a.endPoint(), b.startPoint(), b.endPoint()}) {
            const double t = line.paramOf(p);
            low = any ? std::min(low, t) : t;
            high = any ? std::max(high, t) : t;
            any = true;
        }
        kept.m_start = line.evalPoint(low);
        kept.m_end = line.evalPoint(high);
        if (!kept.Write())
            return 0;
        ElementLoeschen(keepFirst ? secondId : firstId);
        return 1;
    }
    // For pieces with a gap, the first one's end facing the second moves to the second one's far
    // end. With 0 to 3 and 8 to 10, edge 1 at 3 is nearest to 9, and the far edge of the second is
    // 10, giving 0 to 10. Edges are numbered 0 and 1, hence the "1 -".
    const int moved = first.GetNearestEdge(b.midPoint());
    const int far = 1 - second.GetNearestEdge(a.midPoint());
    first.SetEdgePoint(moved, second.GetEdgePoint(far));
    if (!first.Write())
        return 0;
    ElementLoeschen(secondId);
    return 1;
}

// Undoes drawFlatStation for a picked station. The pipes are first extended and rejoined, and only
// then are the station and its recorded connections deleted.
void removeFlatStation()
{
    host::db::ads_name name = {0, 0};
    host::db::ads_point picked = {0.0, 0.0, 0.0};
    ObjectId stationId;
    // A cancelled pick, or an entity that is no block reference, ends the command before anything
    // is changed.
    if (host::editor::acedEntSel(nullptr, name, picked) != host::db::RTNORM ||
        host::db::acdbGetObjectId(stationId, name) != 0 ||
        !ObjectPtr<host::db::BlockReference>(stationId)) {
        return;
    }
    TARVEXVARS* store = plantools::app::settingsStore();
    plantools::app::IdArray removal;
    removal.Add(stationId);
    // The station is already first in the list; the recorded connections are added to it. Without
    // stored settings only the station is removed.
    if (store)
        plantools::app::idsFromHandleList(store->getString("ObjIds", 4, stationId), removal);

    std::vector<ObjectId> removed;
    for (int i = 0; i < removal.GetSize(); ++i)
        removed.push_back(removal[i]);
    // Has to run while the listed entities still exist, as it is told by their IDs what is about
    // to go.
    StationPipes::extendPipesAtFittings(*CConnEngine::getInstance(), removed);

    if (store) {
        plantools::app::IdArray pieces;
        plantools::app::idsFromHandleList(store->getString("BrkLineIds", 4, stationId), pieces);
        // The pieces lie in pairs as drawFlatStation stored them: 0 with 1, 2 with 3. A last one
        // without a partner is left alone.
        for (int i = 0; i + 1 < pieces.GetSize(); i += 2)
            rejoinSplitPipe(pieces[i], pieces[i + 1]);
    }
    for (int i = 0; i < removal.GetSize(); ++i) {
        // Taken off the screen first, since the ID has to be converted while the entity still
        // exists.
        redraw(removal[i], kRedrawHide);
        ElementLoeschen(removal[i]);
    }
}

// Reads the catalogue filter and then shows the station dialog again after each action, until it
// returns no answer. `param` carries what the next round of the dialog starts with.
void wohnungsstationCommand()
{
    plantools::app::ModuleResourceGuard resources;
    char filter[512] = {};
    if (host::editor::acedGetString(1, "", filter, sizeof filter) != host::db::RTNORM)
        return;
    TARVEXVARS* store = plantools::app::settingsStore();
    // INT_MAX passes on to the dialog that no drawing type is stored.
    const int drawingType = store ? store->getInt("FR3D_ZEICHNUNGSTYP", 2, INT_MAX) : INT_MAX;
    std::unique_ptr<basekit::CNode> param = makeStationParam(CString(filter), drawingType);
    for (;;) {
        std::unique_ptr<basekit::CNode> answer = planlib::CDlgWohnungsstation::ShowDialog(*param);
        if (!answer)
            return;
        const CString action = answer->GetName();
        if (action == "DrawStation") {
            (void)drawFlatStation(*answer);
        } else if (action == "DeleteStation") {
            removeFlatStation();
        } else if (action == "GetStation") {
            const CString prompt =
                "\n" + plantools::app::translate("Wohnungsstation wählen") + ": ";
            host::db::ads_name name = {0, 0};
            host::db::ads_point picked = {0.0, 0.0, 0.0};
            ObjectId placed;
            if (host::editor::acedEntSel(prompt.GetString(), name, picked) == host::db::RTNORM &&
                host::db::acdbGetObjectId(placed, name) == 0 &&
                ObjectPtr<host::db::BlockReference>(placed) && store) {
                // Rebuilds the parameters from a placed station: a "Param" node holding its
                // "DrawStation" node, which in turn receives the stored station data.
                param = std::make_unique<basekit::CNode>("Param");
                std::unique_ptr<basekit::CNode> drawn(
                    basekit::CNode::ReadFromString(store->getString("DrawStation", 4, placed)));
                // An empty node stands in when the stored one cannot be read, so that the station
                // data still has a parent.
                if (!drawn)
                    drawn = std::make_unique<basekit::CNode>("DrawStation");
                // `param` owns the node from here on; `kept` only points into it and is valid as
                // long as this `param` lives.
                basekit::CNode* kept = param->AddChild(std::move(drawn));
                const CString data = store->getString("WOST_DATEN", 4, placed);
                std::unique_ptr<basekit::CNode> wost(
                    data.IsEmpty() ? nullptr : basekit::CNode::ReadFromString(data));
                if (wost) {
                    kept->AddChild(std::move(wost));
                    // Goes straight back to the dialog, past the reset below. Without station data
                    // the half-built parameters are dropped there instead.
                    continue;
                }
            }
        }
        // After drawing, deleting or an unsuccessful pick the dialog starts afresh with the filter
        // given at the beginning.
        param = makeStationParam(CString(filter), drawingType);
    }
}

} // namespace FlatStation
