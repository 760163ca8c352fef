// The connections in which the user names the pipes: manual, hose, pressure pipe, single-pipe
// radiators, and the pipe prompts they share.
#include "plantools/connect/engine/CConnEngine.h"

#include "plantools/app/DrawingUtils.h"
#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/BreakPoints.h"
#include "plantools/connect/engine/CConnSettings.h"
#include "plantools/connect/engine/ConnEngineServices.h"
#include "plantools/connect/engine/ConnectedObjects.h"
#include "plantools/connect/engine/ConnectionTube.h"
#include "plantools/connect/engine/LayerMedia.h"
#include "plantools/connect/engine/PipeRuns.h"
#include "plantools/connect/engine/internal/ConnectSettings.h"
#include "plantools/connect/engine/tConnection.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Line3d.h"
#include "shared/storeys/StoreyPick.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace ConnTypes;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

constexpr int kHighlight = 3;
constexpr int kUnhighlight = 4;
constexpr int kKeyword = static_cast<int>(host::editor::PromptStatus::Keyword);
// The pick prompts cover the medium bits 0x1 to 0x20000.
constexpr int kPromptedMedia = 19;

// The options of the manual connection, kept for the module's life and refreshed on every run.
CConnSettings& manualSettings()
{
    static CConnSettings settings;
    return settings;
}

// Null ids and ids without an entity name are passed over, so callers need not check them first.
void redraw(ObjectId id, int mode)
{
    host::db::ads_name name = {0, 0};
    if (!id.isNull() && host::db::acdbGetAdsName(name, id) == 0)
        host::editor::acedRedraw(name, mode);
}

// Without services the text is returned as it stands, in German.
std::string translateWith(const CConnEngine& engine, const char* text)
{
    ConnEngineServices* services = engine.services();
    return services ? services->translate(text) : std::string(text);
}

// The services' settings come first, the module's own connection settings second. The result can
// still be null, and callers check it before use.
TARVEXVARS* storeOf(const CConnEngine& engine)
{
    ConnEngineServices* services = engine.services();
    TARVEXVARS* store = services ? services->settings() : nullptr;
    return store ? store : plantools::connect::detail::connectSettings();
}

std::vector<ObjectId> selectComponents(host::db::resbuf* filter)
{
    return plantools::app::selectObjectIds(nullptr, filter);
}

// The last element the user names moves to the end; nothing when the prompt was cancelled.
std::optional<ObjectId> pickLast(const CConnEngine& engine, bool blockOnly)
{
    // There are three outcomes: nothing when the user cancels, a null id when the prompt ends
    // without a pick, and the picked id. connectManual takes a null id as "keep the order of the
    // selection", while connectSinglePipe stops on it.
    const std::string prompt = translateWith(engine, "\nLetztes Element wählen:");
    for (;;) {
        host::db::ads_name name = {0, 0};
        host::db::ads_point point = {0.0, 0.0, 0.0};
        const int status = shared::storeys::entSel(
            prompt.c_str(), name, point, [blockOnly](const host::db::Entity& e) {
                return !blockOnly || dynamic_cast<const host::db::BlockReference*>(&e);
            });
        if (status == host::db::RTCAN)
            return std::nullopt;
        if (status != host::db::RTNORM)
            return ObjectId();
        ObjectId id;
        // A pick that gives no usable id, or no block where one is required, asks again instead of
        // ending the prompt.
        if (host::db::acdbGetObjectId(id, name) != 0)
            continue;
        if (blockOnly && !ObjectPtr<host::db::BlockReference>(id))
            continue;
        return id;
    }
}

void moveToEnd(std::vector<ObjectId>& ids, ObjectId last)
{
    // The callers treat the element at the back as the end of the row and draw its route with
    // trim. Picking B from A, B, C gives A, C, B. A picked element outside the selection is added
    // to it.
    std::erase(ids, last);
    ids.push_back(last);
}

// Draws one rigid route and keeps its record on the point's attribute, as the rigid connection
// does, so that the point can be connected again later.
int drawAndRecord(CConnEngine& engine, const tAttrData& point, RigidConn::tConnection& target,
                  int trim, std::vector<ObjectId>* drawn = nullptr)
{
    // The target goes in by reference, so what the drawing writes into it, such as the restore
    // points of a loop, is part of the record copied from it below.
    if (!engine.drawRigidConnection(point, target, trim, 0))
        return 0;
    // The entities are put into a copy, because callers use the same target for the next component
    // and its list must not grow from one to the next.
    RigidConn::tConnection record = target;
    record.m_entities = engine.takeCreatedIds(true);
    if (drawn)
        *drawn = record.m_entities;
    TARVEXVARS* store = storeOf(engine);
    // A point without an attribute, or a route that created nothing, leaves no record; the result
    // is still 1, as the route itself was drawn.
    if (store && !point.attributeId.isNull() && !record.m_entities.empty())
        store->set(CString("Connection"), record, 4, point.attributeId);
    return 1;
}

// The tube takes the place of the route lines it replaced in the point's record.
void recordTube(CConnEngine& engine, const tAttrData& point, const RigidConn::tConnection& target,
                const std::vector<ObjectId>& drawn, ObjectId tube)
{
    TARVEXVARS* store = storeOf(engine);
    if (!store || point.attributeId.isNull())
        return;
    RigidConn::tConnection record = target;
    // Lines that can no longer be opened are left out, so the record names only entities that
    // still exist, followed by the tube. It is stored under the same name and attribute as the
    // record drawAndRecord wrote.
    for (const ObjectId id : drawn)
        if (ObjectPtr<host::db::Entity>(id))
            record.m_entities.push_back(id);
    record.m_entities.push_back(tube);
    store->set(CString("Connection"), record, 4, point.attributeId);
}

// Where the last route line of the drawn entities crosses the pipe's line.
std::optional<Point3d> routeCrossing(const std::vector<ObjectId>& drawn, ObjectId pipeId)
{
    ObjectPtr<host::db::Line> pipe(pipeId);
    if (!pipe)
        return std::nullopt;
    const host::geom::Line3d pipeLine(pipe->start(), pipe->end());
    // The search runs backwards, and the first entity that opens as a line and is not the pipe
    // itself decides the result. Dots and symbols among the drawn entities do not open as lines
    // and are skipped.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        ObjectPtr<host::db::Line> line(*it);
        if (!line || *it == pipeId)
            continue;
        const host::geom::Line3d routeLine(line->start(), line->end());
        // Both lines are taken as unbounded, so a route that stops short of the pipe still gives a
        // crossing. Where they do not meet, the foot of the route's end on the pipe is used.
        if (auto crossing = pipeLine.intersectWith(routeLine))
            return crossing;
        return pipeLine.closestPointTo(line->end());
    }
    return std::nullopt;
}

// The radiator's point that is not the given one: the first when the given one is not first.
std::optional<tAttrData> otherPoint(const AttrArray& points, const tAttrData& point)
{
    // Points are told apart by their attribute. Of p, q, r the answer for p is q, and for q or r
    // it is p; fewer than two points have no other.
    if (points.size() < 2)
        return std::nullopt;
    return points[0].attributeId != point.attributeId ? points[0] : points[1];
}

} // namespace

// Returns 1 with the pipe filled in, 0 when the user wants no pipe for this medium, and -1 when
// the prompt was cancelled. choosePipesByMedium goes on to the next medium after 0 but gives up
// all pipes after -1.
int CConnEngine::askPipeForConnection(tPipeData& pipe, const char* prompt, bool checkMedium)
{
    std::string text = prompt ? std::string(prompt) : getPipeChoicePrompt(*this, pipe.medium);
    std::string shown;
    TvxKeyWordManager keyWords;
    if (m_preselectMedium) {
        shown = "\n" + text + ": ";
    } else {
        // The pattern is used as a format string, so a translation must keep its single %s and
        // hold no other conversion. As the text replaces those two characters, a buffer of both
        // lengths plus one always has room for the end mark.
        const std::string pattern =
            translateWith(*this, "\nNicht anbinden/<%s>: |CMD|<Nicht|Nicht>");
        std::vector<char> buffer(pattern.size() + text.size() + 1);
        std::snprintf(buffer.data(), buffer.size(), pattern.c_str(), text.c_str());
        keyWords.init(CString(buffer.data()));
        shown = keyWords.getPrompt().str();
    }

    // A preset pipe answers one prompt without a pick and is then cleared, so the next prompt asks
    // the user again. It replaces the whole structure, the medium included, which is why
    // choosePipesByMedium sets the medium again afterwards.
    if (!m_presetPipe.pipeId.isNull()) {
        host::editor::acutPrintf("%s\n", shown.c_str());
        pipe = m_presetPipe;
        m_presetPipe = tPipeData();
        redraw(pipe.pipeId, kHighlight);
        return 1;
    }

    for (;;) {
        // The keyword list holds for the next input only, so it is set again before every repeated
        // pick.
        if (!m_preselectMedium)
            host::editor::acedInitGet(0, keyWords.getKeyWordList().GetString());
        host::db::ads_name name = {0, 0};
        host::db::ads_point picked = {0.0, 0.0, 0.0};
        const int status =
            shared::storeys::entSel(shown.c_str(), name, picked, [](const host::db::Entity& e) {
                return dynamic_cast<const host::db::Line*>(&e) != nullptr;
            });
        // The typed keyword is fetched but not compared: the list offers just one, and it means
        // that this medium is not connected.
        if (status == kKeyword) {
            char input[512] = {};
            host::editor::acedGetInput(input, sizeof input);
            return 0;
        }
        if (status == host::db::RTNONE || status == host::db::RTERROR)
            return 0;
        if (status != host::db::RTNORM)
            return -1;
        ObjectId id;
        if (host::db::acdbGetObjectId(id, name) != 0)
            continue;
        std::string layer;
        {
            // The routes run along straight pipes only.
            ObjectPtr<host::db::Line> line(id);
            if (!line)
                continue;
            pipe.layerId = line->layerId();
            layer = line->layer();
        }
        CString key;
        const bool hasKey = getMediumKeyOfLayer(CString(layer), key) != 0;
        // With checkMedium a line whose layer names no medium, or another one, is refused and the
        // prompt comes again. Without it any straight line is accepted, and one without a medium
        // key gets the dimension 0.
        if (checkMedium &&
            !(hasKey && matchesMedium(pipe.medium, getMediumType(key.str()), false, true)))
            continue;
        pipe.pipeId = id;
        pipe.mediumDimension = hasKey ? getMediumDimension(key) : 0;
        host::db::ads_point snapped = {picked[0], picked[1], picked[2]};
        // The pick may lie a little beside the line, so it is moved to the nearest point on it. If
        // the snap fails, the raw pick is copied back, as the output may have been touched.
        if (host::editor::acedOsnap(picked, "_NEA", snapped) != host::db::RTNORM)
            std::memcpy(snapped, picked, sizeof snapped);
        // Picks arrive in the user's coordinate system, while the engine compares them with world
        // positions from the database.
        plantools::app::ucsToWcs(snapped);
        pipe.point = Point3d(snapped[0], snapped[1], snapped[2]);
        // The highlight stays on after the return, so that the user sees the pipes named so far;
        // choosePipesByMedium takes it off at the end.
        redraw(id, kHighlight);
        return 1;
    }
}

// Fills pipes with at most one pipe per medium and returns their number; 0 means that none was
// named or the user cancelled. It reads m_collectedMask, so collectMediumMask has to run before
// it.
int CConnEngine::choosePipesByMedium(PipeArray& pipes)
{
    pipes.clear();
    // The preselection switched on or off here holds for these prompts only; a later run that
    // does not read the setting again (the single-pipe connection) starts from the same value.
    struct RestorePreselect {
        int& flag;
        int saved;
        ~RestorePreselect() { flag = saved; }
    } restore{m_preselectMedium, m_preselectMedium};
    const std::string key = tvxMedienManager::instance().getActDictkuerzel().str();
    const EPipeType active = getMediumType(key);
    EPipeType preselected = active;
    // A current medium without a pipe type cannot be preselected, so the user is asked medium by
    // medium instead.
    if (m_preselectMedium && active == kNoMedium) {
        if (key != "$OHNE$")
            host::editor::acutPrintf(
                "%s", translateWith(*this, "\nDas aktuell gewählte Medium kann nicht eindeutig "
                                           "angebunden werden.")
                          .c_str());
        m_preselectMedium = 0;
    }
    // When generic points are all there is, a single prompt is enough, for the current medium or,
    // without one, for the generic kind. Next to other media the generic bit is removed from the
    // mask, so that it brings up no prompt of its own.
    if (!m_preselectMedium && (m_collectedMask & kGenericPoint)) {
        if (m_collectedMask == kGenericPoint) {
            m_preselectMedium = 1;
            preselected = active != kNoMedium ? active : kGenericPoint;
        } else {
            m_collectedMask &= ~kGenericPoint;
        }
    }

    auto finish = [&pipes](int result) {
        for (const tPipeData& pipe : pipes)
            redraw(pipe.pipeId, kUnhighlight);
        return result;
    };
    const int rounds = m_preselectMedium ? 1 : kPromptedMedia;
    for (int bit = 0; bit < rounds; ++bit) {
        // Each round stands for one bit, for example round 3 for 0x8; media whose bit does not
        // match the collected mask are skipped without a prompt.
        const EPipeType medium = m_preselectMedium ? preselected : (EPipeType(1) << bit);
        if (!matchesMedium(medium, m_collectedMask, true, m_preselectMedium != 0))
            continue;
        std::string prompt = getPipeChoicePrompt(*this, medium);
        if (prompt.empty())
            prompt = translateWith(*this, "Anschlussleitung wählen");
        tPipeData pipe;
        pipe.medium = medium;
        const int answer = askPipeForConnection(pipe, prompt.c_str(), false);
        if (answer < 0) {
            // The highlights are removed through the list, so this has to come before the list is
            // cleared.
            finish(0);
            pipes.clear();
            return 0;
        }
        if (answer == 1) {
            pipe.medium = medium;
            pipes.push_back(pipe);
        }
    }
    return finish(static_cast<int>(pipes.size()));
}

// Connects each component to the one pipe in the order given. The component equal to lastId is
// drawn with trim, the others without.
void CConnEngine::connectObjectsRigid(const std::vector<ObjectId>& ids, ObjectId lastId,
                                      const tPipeData& pipe)
{
    RigidConn::tConnection target = RigidConn::targetOf(pipe);
    // In a loop-through run the routes only collect their gaps, and the pipe is split once at the
    // end. Splitting after each component would leave the later ones with a pipe that no longer
    // runs the whole way. Gaps left from an earlier run are dropped first.
    if (m_loopThrough)
        clearPendingBreakPoints();
    for (const ObjectId id : ids) {
        tAttrData point;
        // A component without a point of the pipe's medium is passed over.
        if (findStartConnection(id, target, point))
            drawAndRecord(*this, point, target, id == lastId ? 1 : 0);
    }
    if (m_loopThrough && m_mode != 0) {
        std::vector<ObjectId> pieces;
        splitLineAtBreakPoints(pipe.pipeId, pieces);
    }
}

void CConnEngine::connectManual()
{
    using host::db::RTDXF0;
    // The filter takes block references and TVXDB* objects, except those named DOSE or beginning
    // with FIT_.
    std::vector<ObjectId> ids = selectComponents(host::db::acutBuildList(
        -4, "<AND", -4, "<OR", RTDXF0, "INSERT", RTDXF0, "TVXDB*", -4, "OR>", -4, "<NOT", -4, "<OR",
        2, "DOSE", 2, "FIT_*", -4, "OR>", -4, "NOT>", -4, "AND>", 0));
    if (ids.empty())
        return;
    const std::optional<ObjectId> last = pickLast(*this, false);
    if (!last)
        return;
    if (!last->isNull())
        moveToEnd(ids, *last);

    // Connected objects are worked on through substitutes with one attribute per connection;
    // the options are kept on the objects themselves.
    const std::vector<ObjectId> components = ids;
    // The substitutes take the place of their objects in ids, while components keeps the originals
    // in the same order. Every return from here on has to erase the substitutes, or they stay in
    // the drawing.
    std::vector<ObjectId> substitutes;
    for (ObjectId& id : ids) {
        if (!isConnectedObject(id) || !m_services)
            continue;
        const ObjectId substitute = makeConnectionSubstitute(*this, *m_services, id);
        // When no substitute can be made, the object itself stays in the list and is connected
        // directly.
        if (substitute.isNull())
            continue;
        substitutes.push_back(substitute);
        id = substitute;
    }
    auto eraseSubstitutes = [&substitutes] {
        for (const ObjectId id : substitutes)
            ElementLoeschen(id);
    };

    reset(1, 1);
    // The mask gathered here decides which media the user is asked for; when it is 0 there is
    // nothing to connect, and the prompts are not shown.
    if (collectMediumMask(ids) == 0) {
        eraseSubstitutes();
        return;
    }
    resolveGenericMedia(ids);
    PipeArray pipes;
    if (choosePipesByMedium(pipes) == 0) {
        eraseSubstitutes();
        return;
    }

    if (m_hose) {
        // A hose run uses the first pipe only; the list cannot be empty here, since a count of 0
        // has returned above.
        const tPipeData& pipe = pipes.front();
        RigidConn::tConnection target = RigidConn::targetOf(pipe);
        // followPipeRun relies on this index, so it is built before the first run is followed.
        indexDrawingPoints();
        for (const ObjectId id : ids) {
            AttrArray points;
            getConnections(id, pipe.medium, true, points);
            if (points.empty())
                continue;
            tPipeRun run;
            run.kind = static_cast<std::uint32_t>(pipe.medium);
            followPipeRun(points.front().position, run, true);
            tAttrData point;
            std::vector<ObjectId> drawn;
            // If pipes already lead away from the component, the tube follows them. Otherwise a
            // route to the pipe is drawn first and then followed like an existing one.
            if (run.ids.empty()) {
                if (findStartConnection(id, target, point))
                    drawAndRecord(*this, point, target, id == ids.back() ? 1 : 0, &drawn);
                // The new route lines are not in the index yet; without building it again the
                // second search would come back empty as well.
                indexDrawingPoints();
                run = tPipeRun();
                run.kind = static_cast<std::uint32_t>(pipe.medium);
                followPipeRun(points.front().position, run, true);
            }
            const ObjectId tube = run.ids.empty() ? ObjectId() : insertConnectionTube(run);
            // The record is rewritten only if this pass drew the route itself; a tube laid along
            // existing pipes leaves the point's record alone.
            if (!tube.isNull() && !drawn.empty())
                recordTube(*this, point, target, drawn, tube);
        }
    } else {
        TARVEXVARS* store = storeOf(*this);
        // The row connection comes on top of the general one: the loop below still runs for the
        // same pipe.
        if (m_drawingType == plantools::connect::detail::kThreeD && pipes.size() == 1)
            connectRowToPipe(pipes.front(), ids);
        if (store)
            manualSettings().readDefaults(*store);
        for (const tPipeData& pipe : pipes)
            connectObjectsRigid(ids, ids.back(), pipe);
        // The options go to the original objects, because the substitutes in ids are erased right
        // after this.
        if (store)
            for (const ObjectId id : components)
                manualSettings().store(*store, id);
    }
    eraseSubstitutes();
}

// Connects a row of radiators to a single heating pipe. On the flow pipe every radiator but the
// last is tied in with both connections and the pipe is cut between them; the last one ends the
// flow, and its other connection goes to the return pipe if one was named.
void CConnEngine::connectSinglePipe()
{
    using host::db::RTDXF0;
    std::vector<ObjectId> radiators = selectComponents(
        host::db::acutBuildList(-4, "<AND", RTDXF0, "INSERT", -4, "<OR", 2, "HK_*", 2, "O_HK_*", 2,
                                "V_HK_*", -4, "OR>", -4, "AND>", 0));
    if (radiators.empty())
        return;
    const std::optional<ObjectId> last = pickLast(*this, true);
    // Here a last radiator is required, as it alone is connected differently; cancelling and
    // ending the prompt without a pick both stop the command.
    if (!last || last->isNull())
        return;
    moveToEnd(radiators, *last);

    reset(0, 1);
    if (collectMediumMask(radiators) == 0)
        return;
    PipeArray pipes;
    if (choosePipesByMedium(pipes) == 0)
        return;

    // The point the last radiator used for the flow. The return branch needs it to take the other
    // one, so it does nothing unless a flow pipe came earlier in the list.
    std::optional<tAttrData> remembered;
    for (const tPipeData& pipe : pipes) {
        RigidConn::tConnection target = RigidConn::targetOf(pipe);
        // The medium is widened to all heating and cooling, because both connections of a radiator
        // go to the same pipe, whatever medium each is marked with.
        target.m_medium = kHeatingCoolingAll;
        if (pipe.medium == kFlow) {
            clearPendingBreakPoints();
            for (const ObjectId radiator : radiators) {
                AttrArray points;
                if (getConnections(radiator, kHeatingCoolingAll, false, points) < 2)
                    continue;
                tAttrData start;
                if (!findStartConnection(radiator, target, start))
                    continue;
                const bool isLast = radiator == radiators.back();
                // Nothing follows the last radiator, so it gets one trimmed route and no gap in
                // the pipe.
                if (isLast) {
                    drawAndRecord(*this, start, target, 1);
                    remembered = start;
                    continue;
                }
                // The pipe is cut between the radiator's two connections, so that the flow
                // runs through the radiator.
                std::vector<ObjectId> firstRoute;
                std::vector<ObjectId> secondRoute;
                drawAndRecord(*this, start, target, 0, &firstRoute);
                const std::optional<tAttrData> other = otherPoint(points, start);
                // Without a second route no gap is noted: the pipe stays whole at this radiator,
                // and the flow is not interrupted.
                if (!other || !drawAndRecord(*this, *other, target, 0, &secondRoute))
                    continue;
                const std::optional<Point3d> first = routeCrossing(firstRoute, pipe.pipeId);
                const std::optional<Point3d> second = routeCrossing(secondRoute, pipe.pipeId);
                if (first && second)
                    addPendingBreakPoints(*first, *second);
            }
            std::vector<ObjectId> pieces;
            // All gaps are cut in one go after the last radiator, since every route before needs
            // the pipe under its original id. With three radiators there are at most two gaps.
            splitLineAtBreakPoints(pipe.pipeId, pieces);
        } else if (pipe.medium == kReturn && remembered) {
            AttrArray points;
            getConnections(radiators.back(), kHeatingCoolingAll, false, points);
            // The connections are read again, and the one not used for the flow is drawn to the
            // return with trim.
            if (const std::optional<tAttrData> other = otherPoint(points, *remembered))
                drawAndRecord(*this, *other, target, 1);
        }
    }
}
