// The hygiene station in the drawing: its placement with sensors, connections, labels and control
// lines, everything drawn recorded on the station, and its removal as a whole.
#include "plantools/equipment/HygieneStation.h"

#include "plantools/app/CApp.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/engine/BreakPoints.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/ConnectedObjects.h"
#include "plantools/connect/engine/ConnectionShapes.h"
#include "plantools/connect/engine/LayerMedia.h"
#include "plantools/connect/engine/PipeRuns.h"
#include "plantools/connect/engine/tConnection.h"
#include "plantools/drafting/LineUtils.h"
#include "plantools/equipment/CableLabels.h"
#include "plantools/equipment/FlatStation.h"
#include "plantools/equipment/StationPipes.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Curve.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/PlanIndex.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Plane.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

using ConnTypes::AttrArray;
using ConnTypes::tAttrData;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;
using plantools::app::translate;

namespace {

// These two values are passed on to redrawEntity: a circulation line is hidden before it goes out
// of the drawing and shown when it comes back.
constexpr int kRedrawShow = 1;
constexpr int kRedrawHide = 2;
// The drawing type is compared with these two values in different ways: some branches ask for 3D,
// others for "not the scheme". A type that is neither, such as the 0 read without a settings
// store, gets its station at rotation 0 like the scheme, but its sensors are aligned by the branch
// that 3D uses.
constexpr int kDrawingScheme = 1;
constexpr int kDrawing3d = 2;

// The character goes through unsigned char because toupper is undefined for negative values, which
// a plain char yields for umlauts.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Anything that is not a block reference gives an empty name, so a comparison with a block name
// simply fails.
std::string blockNameOf(ObjectId id)
{
    ObjectPtr<host::db::BlockReference> reference(id);
    return reference ? reference->blockName() : std::string();
}

bool contains(const std::vector<ObjectId>& ids, ObjectId id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Falls back when there is no store, and also when the stored value is DBL_MAX, not finite, zero
// or negative. The results are used as scale factors, so a stored 0 with a fallback of 1.0 must
// give 1.0, or everything inserted would shrink to nothing.
double settingDouble(const char* key, double fallback)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    const double value = store ? store->getDouble(key, 2, fallback) : fallback;
    return value == DBL_MAX || !std::isfinite(value) || value <= 0.0 ? fallback : value;
}

// Object ids hold for the current session, handles are saved with the drawing. The lists are
// therefore stored as handles and turned back into ids by idsOfSetting.
CString handlesOf(const std::vector<ObjectId>& ids)
{
    plantools::app::IdArray list;
    for (const ObjectId& id : ids)
        list.Add(id);
    CString text;
    plantools::app::idsToHandleList(list, text);
    return text;
}

// Counterpart of storeIds: reads the handle list kept under the key on the owner. Without a
// settings store the result is empty, which callers treat like an owner with nothing recorded.
std::vector<ObjectId> idsOfSetting(const char* key, ObjectId owner)
{
    std::vector<ObjectId> ids;
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store)
        return ids;
    plantools::app::IdArray list;
    plantools::app::idsFromHandleList(store->getString(key, 4, owner), list);
    for (int i = 0; i < list.GetSize(); ++i)
        ids.push_back(list[i]);
    return ids;
}

// An empty list writes nothing, so an owner without such objects gets no entry, and an entry it
// already has stays as it is.
void storeIds(const char* key, const std::vector<ObjectId>& ids, ObjectId owner)
{
    if (TARVEXVARS* store = plantools::app::settingsStore(); store && !ids.empty())
        store->make_set(key, handlesOf(ids), 4, owner);
}

// The result and the status belong together: false with RTNORM means that something was picked but
// gave no object id, false with another status means that the pick itself did not succeed.
// connectPoint relies on the difference to ask again or to stop.
bool findPickedEntity(const char* prompt, ObjectId& id, Point3d& pickedWorld, int& status)
{
    host::db::ads_name name = {0, 0};
    host::db::ads_point picked = {0.0, 0.0, 0.0};
    status = host::editor::acedEntSel(prompt, name, picked);
    if (status != host::db::RTNORM)
        return false;
    id = plantools::app::getObjectIdFromName(name);
    host::db::ads_point snapped = {0.0, 0.0, 0.0};
    // The pick is moved onto the curve by a nearest snap while it is still in user coordinates,
    // which acedOsnap expects; only then is it converted to world coordinates. If the snap finds
    // nothing, the raw pick is used.
    if (host::editor::acedOsnap(picked, "_NEA", snapped) == host::db::RTNORM)
        std::copy(snapped, snapped + 3, picked);
    plantools::app::ucsToWcs(picked);
    pickedWorld = Point3d(picked[0], picked[1], picked[2]);
    return !id.isNull();
}

// The free points of the object that take the point's medium, the nearest to it first.
bool nearestFreePoint(CConnEngine& engine, ObjectId object, const tAttrData& from, tAttrData& to)
{
    // The generic bit is masked out of the medium, otherwise a point of another medium could match
    // by that bit alone. If nothing fits, "to" keeps its old content and the result is false.
    AttrArray points;
    engine.getFreeConnections(object, from.medium & ~ConnTypes::kGenericPoint, true, points);
    const int index = CConnEngine::findNearestConnection(points, from.position);
    if (index < 0)
        return false;
    to = points[static_cast<std::size_t>(index)];
    return true;
}

// The block references other than `except` with a connection point within `reach` of the point:
// what a line ending there leads to.
std::vector<ObjectId> blocksWithPointAt(CConnEngine& engine, const Point3d& at, double reach,
                                        ObjectId except)
{
    std::vector<ObjectId> found;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return found;
    // The index is asked with a square window in plan, and the points found are then checked by
    // their distance in space. A point in the corner of the window, up to 1.41 times the reach
    // away, is dropped by that second test, as is one at another height.
    const Vector3d corner(reach, reach, 0.0);
    for (const ObjectId& id :
         host::editor::modelSpaceEntitiesMeeting(*db, at - corner, at + corner)) {
        if (id == except || !ObjectPtr<host::db::BlockReference>(id))
            continue;
        AttrArray points;
        engine.getConnections(id, ConnTypes::kAnyMedium, true, points);
        if (std::any_of(points.begin(), points.end(),
                        [&](const tAttrData& p) { return p.position.distanceTo(at) <= reach; }))
            found.push_back(id);
    }
    return found;
}

// Takes an entity out of the drawing for a while, or brings it back unchanged.
void setErased(ObjectId id, bool erased)
{
    // The third argument lets an erased entity be opened too. Without it, the call that brings the
    // entity back could not reach it.
    if (ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite, true); entity)
        (void)entity->erase(erased);
}

} // namespace

namespace HygieneStation {

// Orders the work so that each connection point is followed by the sensors carrying its number.
// With two points and sensors numbered 0, 1, 0 the steps are point 0, sensor 0, sensor 2, point 1,
// sensor 1. A sensor whose number matches no point gets no step.
std::vector<PlacementStep> placementOrder(int pointCount, const HA::SENSORDATAS& sensors)
{
    std::vector<PlacementStep> steps;
    // A station without water points has nothing to connect, so its sensors are placed in list
    // order, whatever their numbers are.
    if (pointCount <= 0) {
        for (std::size_t s = 0; s < sensors.size(); ++s)
            steps.push_back({false, static_cast<int>(s)});
        return steps;
    }
    for (int c = 0; c < pointCount; ++c) {
        steps.push_back({true, c});
        for (std::size_t s = 0; s < sensors.size(); ++s)
            if (sensors[s].number == c)
                steps.push_back({false, static_cast<int>(s)});
    }
    return steps;
}

// Passes the search on to firstCableLabelNotTaken, with membership in the given list as the test,
// so both share one order of labels.
CString firstFreeCableLabel(const std::vector<CString>& taken, bool& exhausted)
{
    return firstCableLabelNotTaken(
        [&taken](const CString& label) {
            return std::find(taken.begin(), taken.end(), label) != taken.end();
        },
        exhausted);
}

// Tries the labels from A0 to Z9, 26 letters with ten digits each, and returns the first one the
// test does not report as taken. The test is a callback, so the caller decides where labels are
// looked up.
CString firstCableLabelNotTaken(const std::function<bool(const CString&)>& taken, bool& exhausted)
{
    exhausted = false;
    for (int i = 0; i < 260; ++i) {
        CString label;
        // The tens give the letter and the ones the digit: i = 37 gives 'A' + 3 and 7, that is
        // "D7".
        label.Format("%c%d", 'A' + i / 10, i % 10);
        if (!taken(label))
            return label;
    }
    // With the 260 labels used up the result is still a usable text, A0, so the caller has to look
    // at the flag to learn that it is a duplicate.
    exhausted = true;
    return "A0";
}

} // namespace HygieneStation

// Reads unit, plan scale and drawing type once. They stay fixed for the life of the placer, so a
// change of the settings takes effect with the next one.
CHygieneStationPlacer::CHygieneStationPlacer(CWnd* dialog, int connection)
    : m_dialog(dialog), m_connection(connection), m_engine(CConnEngine::getInstance())
{
    m_created.reserve(8);
    m_unit = settingDouble("ZEICHNUNGSEINHEIT", 1.0);
    m_scale = settingDouble("MASSSTAB", 1.0);
    TARVEXVARS* store = plantools::app::settingsStore();
    m_drawingType = store ? store->getInt("FR3D_ZEICHNUNGSTYP", 2, 0) : 0;
}

// Rolls back a step that failed half way. The caller notes the size of m_created beforehand, and
// whatever was appended since is erased from the drawing and from the list.
void CHygieneStationPlacer::dropCreatedSince(std::size_t mark)
{
    for (std::size_t i = mark; i < m_created.size(); ++i)
        ElementLoeschen(m_created[i]);
    // The test keeps resize from growing the list: a mark beyond its end would otherwise fill it
    // with null ids.
    if (mark < m_created.size())
        m_created.resize(mark);
}

// Moves what the engine has drawn into m_created, without null ids or duplicates and in the
// engine's order. The order matters, since rerouteCirculation reads the last entry. It is called
// on failure paths too, so that leftovers are recorded on the station and go when it is deleted.
void CHygieneStationPlacer::takeEngineCreated()
{
    for (const ObjectId& id : m_engine->takeCreatedIds(true))
        if (!id.isNull() && !contains(m_created, id))
            m_created.push_back(id);
}

// Inserts the station, then works through the steps of placementOrder, connecting points and
// inserting sensors until one is cancelled. The result is null when no station was inserted or
// when the user had it deleted after a cancel.
ObjectId CHygieneStationPlacer::placeStation(const CString& drawing, const HA::SENSORDATAS& sensors)
{
    plantools::app::SwitchToAcadGuard focus(m_dialog);
    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    // Bit 0x4000 of OSMODE suppresses the running object snaps, so it is cleared; 0x222 adds
    // midpoint, intersection and nearest, with which a sensor can be set exactly on a pipe. Snaps
    // the user has already set stay on.
    osmode.set((osmode.getInt() & ~0x4000) | 0x222);
    GETSETVAR osmode3d("3DOSMODE", host::db::RTSHORT);
    osmode3d.set(osmode3d.getInt() | 1);
    const double symbolFactor = settingDouble("SYMBOLE_FAKTOR", 1.0);
    // The station is inserted at the drawing unit alone, the sensors are symbols and also grow
    // with the plan scale. At scale 50, unit 1 and symbol factor 1 a sensor is inserted at factor
    // 50.
    const double sensorScale = m_scale * m_unit * symbolFactor;
    m_sensorScale = sensorScale;

    const CString layer = FrameworkHelpers::GetLayerNameFor("S", "SYMBOLE", "$OHNE$", true);
    m_sensorLayer = FrameworkHelpers::GetLayerNameFor("S", "SYT", "$OHNE$", true);
    const double noRotation = 0.0;
    CTarvexInsert insert;
    // In 3D no rotation is handed over, in the other drawing types a fixed rotation of 0.
    const ObjectId station = insert.insert(drawing, false, layer, nullptr,
                                           m_drawingType == kDrawing3d ? nullptr : &noRotation,
                                           host::geom::Scale3d{m_unit, m_unit, m_unit});
    if (station.isNull())
        return {};

    // For connection 1 the station and its sensors carry the same cable label. It is chosen once
    // here and kept in m_label, from which insertSensor writes it on every sensor it places.
    if (m_connection == 1 && !sensors.empty()) {
        m_label = nextCableLabel();
        setCableLabel(station, m_label);
    }
    AttrArray points;
    // The points are read once, before anything is connected, because the steps refer to them by
    // index into this list.
    m_engine->getConnections(station, ConnTypes::kAllWater, false, points);
    m_created.clear();
    m_pipes.clear();
    m_splitPieces.clear();
    m_controlPoints.clear();
    // -2 lies outside the numbers that count connection points from 0, so the first sensor is seen
    // as the start of a new number.
    m_lastSensorNumber = -2;
    m_stationPoint = -1;

    bool cancelled = false;
    for (const HygieneStation::PlacementStep& step :
         HygieneStation::placementOrder(static_cast<int>(points.size()), sensors)) {
        if (step.connect) {
            // A new connection number begins: control lines start from a new station point.
            m_stationPoint = -1;
            cancelled = !connectPoint(station, points[static_cast<std::size_t>(step.index)]);
        } else {
            cancelled = insertSensor(station, sensors[static_cast<std::size_t>(step.index)]) < 0;
        }
        if (cancelled)
            break;
    }
    // This runs after a cancel as well, and before the question: deleteStation finds the drawn
    // objects only through the lists that finish stores on the station.
    finish(station);
    if (cancelled &&
        AfxMessageBox(
            translate("Befehl wurde abgebrochen.\nSoll die Hygiene-Station gelöscht werden?")
                .GetString(),
            MB_YESNO | MB_ICONQUESTION) == IDYES) {
        deleteStation(station);
        return {};
    }
    StationPipes::redrawEntity(station, kRedrawShow);
    return station;
}

// Completes the drawn lines with their fittings and records the result on the station. The
// fittings are appended to m_created, so the list is stored after them; otherwise they would stay
// behind when the station is deleted.
void CHygieneStationPlacer::finish(ObjectId station)
{
    if (!m_created.empty()) {
        m_pipes.insert(m_pipes.end(), m_created.begin(), m_created.end());
        // m_controlLayer is set only after a control line was drawn, so a null id means there is
        // nothing to filter here.
        if (m_connection == 2 && !m_controlLayer.isNull())
            FilterObjectsByLayer(m_pipes, m_controlLayer, 1);
        // The fittings of each medium's lines apart: lines of another medium that cross them
        // are no junction.
        std::vector<ObjectId> layers;
        // Only plain lines contribute a layer. A layer that holds nothing but polylines gets no
        // pass of its own.
        for (const ObjectId& id : m_pipes)
            if (ObjectPtr<host::db::Line> line(id); line && !contains(layers, line->layerId()))
                layers.push_back(line->layerId());
        for (const ObjectId& layer : layers) {
            // The filter changes the list it is given, so every layer starts from a fresh copy of
            // m_pipes.
            std::vector<ObjectId> lines = m_pipes;
            FilterObjectsByLayer(lines, layer, 0);
            StationPipes::insertStationFittings(lines, m_unit, m_created);
        }
        storeIds("ObjIds", m_created, station);
    }
    // The list holds pairs of the old line and the piece cut off it, in the order deleteStation
    // reads them. It is stored apart from "ObjIds" because these are the user's own pipes, which
    // are joined again and not erased.
    storeIds("BrkLineIds", m_splitPieces, station);
}

// Asks for a target until one could be connected, and chooses the way by the kind of object
// picked. False means that the user ended the prompt, which placeStation takes as a cancel of the
// whole command.
bool CHygieneStationPlacer::connectPoint(ObjectId station, const tAttrData& point)
{
    host::db::ads_point marker = {point.position.x, point.position.y, point.position.z};
    plantools::app::wcsToUcs(marker);
    const CString prompt = translate("\nWandscheibe oder Leitung wählen: ");
    for (;;) {
        plantools::app::drawTempArrow(marker, 1, 1);
        ObjectId picked;
        Point3d at;
        int status = 0;
        if (!findPickedEntity(prompt.GetString(), picked, at, status)) {
            // RTNORM here means a pick without an object id and RTERROR a pick into empty space;
            // both only repeat the question. Any other status, such as a cancel, ends the loop.
            if (status == host::db::RTNORM || status == host::db::RTERROR)
                continue;
            return false;
        }
        bool done = false;
        if (ObjectPtr<host::db::Line>(picked)) {
            done = connectToLine(station, point, picked, at);
        } else if (ObjectPtr<host::db::LwPolyline>(picked)) {
            done = connectToPolyline(point, picked, at);
        } else if (ObjectPtr<host::db::Polyline3d>(picked)) {
            done = connect3dPolyline(point, picked, at);
        } else if (ObjectPtr<host::db::BlockReference>(picked)) {
            const std::string name = blockNameOf(picked);
            if (upper(name) == "DOSE") {
                done = connectToBox(point, picked);
            } else if (name == "FIT_R90") {
                std::vector<ObjectId> moved;
                // A picked elbow fitting is taken out and its lines are joined first, so the
                // station can be tied to the line itself. The changed lines go into m_pipes, from
                // which finish works out the fittings anew.
                if (LineUtils::removeBlockJoinLines(picked, true, moved)) {
                    m_pipes.insert(m_pipes.end(), moved.begin(), moved.end());
                    for (const ObjectId& id : moved) {
                        ObjectPtr<host::db::Line> line(id);
                        if (!line)
                            continue;
                        const Vector3d along = line->end() - line->start();
                        // Of the joined lines the first one parallel to the world's X axis is
                        // used. If there is none, the question is asked again.
                        if (!along.isParallelTo(Vector3d::kXAxis))
                            continue;
                        // The pick was made on the fitting, so it is carried over to the nearest
                        // point of the line. The line is closed right after, because connectToLine
                        // may cut it.
                        const Point3d on = line->getClosestPointTo(at, false);
                        line.close();
                        done = connectToLine(station, point, id, on);
                        break;
                    }
                }
            } else if (picked != station) {
                m_engine->reset(1, 0);
                m_engine->m_flexibleLine = m_drawingType == kDrawing3d ? 1 : 0;
                done = !connectToBlock(point, picked, ObjectId()).isNull();
                // The engine is one shared instance, so the flag is put back to 0 at once;
                // otherwise the next route would be flexible too.
                m_engine->m_flexibleLine = 0;
            }
        }
        if (done)
            return true;
    }
}

// Tries two ways. When the line passes the station on both sides, it is cut and led through the
// point by a rigid route. If not, or if no such route can be planned, a connector box is set at
// the point and one of its points is joined to the line.
bool CHygieneStationPlacer::connectToLine(ObjectId station, const tAttrData& point, ObjectId lineId,
                                          const Point3d& picked)
{
    m_engine->reset(1, 1);
    RigidConn::tConnection target;
    Point3d start;
    Point3d end;
    {
        // The line is read and closed within this block, as the engine and the cutting further
        // down work on the same object.
        ObjectPtr<host::db::Line> line(lineId);
        if (!line)
            return false;
        target.m_pipe = lineId;
        target.m_layer = line->layerId();
        start = line->start();
        end = line->end();
    }
    target.m_medium = point.medium;
    target.m_targetPoint = picked;

    Point3d origin;
    Vector3d normal = Vector3d::kXAxis;
    {
        ObjectPtr<host::db::BlockReference> block(station);
        if (!block)
            return false;
        origin = block->position();
        // In the scheme the station's direction is the world's X axis; in the other drawing types
        // it is turned with the block.
        if (m_drawingType != kDrawingScheme)
            normal.rotateBy(block->rotation(), block->normal());
    }
    // a and b are the signed distances of the line's ends from the station's insertion point along
    // that direction. With -300 and 500 the ends lie on opposite sides and the line can be cut;
    // with 200 and 500 it lies on one side, and an end exactly at 0 does not count as passing.
    const double a = (start - origin).dotProduct(normal);
    const double b = (end - origin).dotProduct(normal);
    if ((a < 0.0 && b > 0.0) || (a > 0.0 && b < 0.0)) {
        // The planned break points are kept outside this class until they are cleared. They are
        // emptied before the planning and after it, or points of one route would cut the line of
        // another.
        clearPendingBreakPoints();
        if (m_engine->planRigidRoute(point, target, 0)) {
            std::vector<ObjectId> pieces;
            // After a cut lineId remains as the first piece and pieces[1] is the new one. Both are
            // noted as a pair, so that deleteStation can put the line together again.
            if (splitLineAtBreakPoints(lineId, pieces) > 1) {
                m_pipes.push_back(pieces[1]);
                m_splitPieces.push_back(lineId);
                m_splitPieces.push_back(pieces[1]);
            }
            clearPendingBreakPoints();
            m_pipes.push_back(lineId);
            takeEngineCreated();
            return true;
        }
        clearPendingBreakPoints();
        takeEngineCreated();
    }
    ObjectId box;
    // The box takes the layer of the picked line, so it belongs to the same medium in the drawing.
    m_engine->getConnectorBox(box, point, 0.0, target.m_layer);
    if (box.isNull())
        return false;
    AttrArray boxPoints;
    m_engine->getFreeConnections(box, ConnTypes::kAnyMedium, true, boxPoints);
    int index = -1;
    Point3d onCurve;
    // Of the box's free points the one nearest to the line is joined to it. If that fails, the
    // objects made so far are still taken over, so they are not left unrecorded.
    if (!CConnEngine::findConnectionNearestToCurve(boxPoints, lineId, index, onCurve) ||
        !m_engine->drawRigidConnection(boxPoints[static_cast<std::size_t>(index)], target, 0, 0)) {
        takeEngineCreated();
        return false;
    }
    m_pipes.push_back(lineId);
    takeEngineCreated();
    if (!contains(m_created, box))
        m_created.push_back(box);
    return true;
}

// Connects the point with the nearest free point of the block that takes its medium. A null id
// means that no such point was free or that the engine drew no line; in both cases m_created holds
// what was made on the way.
ObjectId CHygieneStationPlacer::connectToBlock(const tAttrData& point, ObjectId block,
                                               ObjectId layer)
{
    tAttrData other;
    if (!nearestFreePoint(*m_engine, block, point, other)) {
        takeEngineCreated();
        return {};
    }
    ObjectId out;
    m_engine->connectTwoConnections(out, point, other, 0.0, layer, 0.0, 0.0);
    // The new line first, then what the engine made for it (a box of the point): the last
    // object is then the one a re-routed line continues from.
    if (!out.isNull() && !contains(m_created, out))
        m_created.push_back(out);
    takeEngineCreated();
    return out;
}

// Connects the point to a connector box whose points may be in use. If the box carries a
// circulation line, its place goes to the station, and that line is then led on from the station
// to the blocks it served before.
bool CHygieneStationPlacer::connectToBox(const tAttrData& point, ObjectId box)
{
    int kind = -1;
    ObjectId circulation;
    // A point of the box is taken when a line touches it, which the engine sees in a run only.
    m_engine->reset(1, 0);
    if (!checkConnectorBox(box, kind, circulation)) {
        AfxMessageBox(translate("Kein freier Anschluss vorhanden!").GetString(),
                      MB_ICONEXCLAMATION);
        return false;
    }
    // The circulation line leaves its point of the box to the station. While the station is
    // connected it is out of the drawing, or the engine would find the point still taken by it;
    // it comes back unless it is led on from the station.
    if (!circulation.isNull()) {
        // The point is freed while the line still exists, then the line is hidden and erased. Each
        // later exit either keeps it erased after a successful re-route or restores it.
        m_engine->freeConnectionAtPipe(box, circulation);
        StationPipes::redrawEntity(circulation, kRedrawHide);
        setErased(circulation, true);
    }
    // The check above ran in an engine run of its own. The connection starts a fresh one, so it
    // does not work with the state in which the line still touched the box.
    m_engine->reset(1, 0);
    m_engine->m_flexibleLine = 0;
    ObjectId layer;
    if (ObjectPtr<host::db::Entity> entity(box); entity)
        layer = entity->layerId();
    const ObjectId out = connectToBlock(point, box, layer);
    if (out.isNull()) {
        if (!circulation.isNull()) {
            setErased(circulation, false);
            StationPipes::redrawEntity(circulation, kRedrawShow);
        }
        return false;
    }
    // Kind 0 means that the box is connected with single lines, so the new polyline is turned into
    // single lines as well. After a polyline (1) or at an unused box (-1) it stays whole.
    if (kind == 0)
        explodeToLines(out);
    if (!circulation.isNull() && !rerouteCirculation(point, box, circulation)) {
        setErased(circulation, false);
        StationPipes::redrawEntity(circulation, kRedrawShow);
    }
    return true;
}

// Finds the blocks at both ends of the former circulation line, leaving out the box, and connects
// the station to each of them. On false the caller brings the old line back, so nothing of the
// attempt may remain in the drawing.
bool CHygieneStationPlacer::rerouteCirculation(const tAttrData& point, ObjectId box,
                                               ObjectId circulation)
{
    Point3d ends[2];
    ObjectId layer;
    {
        // connectToBox has erased the line by now, so it has to be opened with erased objects
        // allowed to read its ends and layer.
        ObjectPtr<host::db::Curve> curve(circulation, OpenMode::ForRead, true);
        if (!curve)
            return false;
        ends[0] = curve->startPoint();
        ends[1] = curve->endPoint();
        layer = curve->layerId();
    }
    std::vector<ObjectId> targets;
    for (const Point3d& end : ends)
        for (const ObjectId& block : blocksWithPointAt(*m_engine, end, m_unit, box))
            if (!contains(targets, block))
                targets.push_back(block);
    // Without a block at either end there is nothing to lead to; the check of m_created also
    // protects the access to its last entry below.
    if (targets.empty() || m_created.empty())
        return false;
    // The line goes on from the last object drawn: a box the station's point was led through,
    // or else the new connection line, whose free end is the station's point: a line carries no
    // connection points of its own.
    const ObjectId last = m_created.back();
    const ObjectId from = ObjectPtr<host::db::BlockReference>(last) ? last : point.attributeId;
    // Taken after the station's own connection was recorded, so a rollback removes the new
    // circulation lines and leaves that connection alone.
    const std::size_t mark = m_created.size();
    for (const ObjectId& target : targets) {
        ObjectId out;
        m_engine->connectObjects(out, from, target, ConnTypes::kAnyMedium, 0.0, layer);
        if (!out.isNull() && !contains(m_created, out))
            m_created.push_back(out);
        takeEngineCreated();
        // The line is led on to every block or to none.
        if (out.isNull()) {
            dropCreatedSince(mark);
            return false;
        }
    }
    return true;
}

// Joins the point to a polyline where it was picked. In the scheme a lightweight polyline that
// reaches far enough past the point on both sides is replaced by lines through a box at the
// station.
bool CHygieneStationPlacer::connectToPolyline(const tAttrData& point, ObjectId polyline,
                                              const Point3d& picked)
{
    if (m_drawingType == kDrawingScheme && ObjectPtr<host::db::LwPolyline>(polyline)) {
        host::geom::Extents3d extents;
        const double inside = 49.0 * m_unit;
        // The point must lie more than 49 units inside the line's extent in X. With unit 1 and a
        // line from x = 0 to 1000, a point at 500 is looped through, while one at 30 or 960 gets a
        // branch to the picked place.
        if (getEntityExtents(polyline, extents) &&
            point.position.x > extents.minPoint().x + inside &&
            point.position.x < extents.maxPoint().x - inside)
            return loopThroughSchemeLine(point, polyline, extents);
    }
    m_engine->reset(1, 0);
    m_engine->m_flexibleLine = 1;
    ObjectId out;
    m_engine->connectConnectionToPipe(out, point, polyline, picked, ObjectId());
    m_engine->m_flexibleLine = 0;
    if (!out.isNull() && !contains(m_created, out))
        m_created.push_back(out);
    takeEngineCreated();
    return !out.isNull();
}

// Replaces the polyline by a box at the station's point and connects the blocks at both line ends
// to that box. The polyline is erased as the last step, so any earlier exit leaves it in the
// drawing.
bool CHygieneStationPlacer::loopThroughSchemeLine(const tAttrData& point, ObjectId polyline,
                                                  const host::geom::Extents3d& extents)
{
    Point3d ends[2];
    ObjectId layer;
    {
        ObjectPtr<host::db::Curve> curve(polyline);
        if (!curve)
            return false;
        ends[0] = curve->startPoint();
        ends[1] = curve->endPoint();
        layer = curve->layerId();
    }
    m_engine->resetDefaults();
    // The station's lines run at the height of the line they replace: its lower edge, or its
    // upper one when the line comes up from below.
    const double low = extents.minPoint().y;
    // With extents from y = 100 to 400 and unit 1, an end at y = 100 means that the line comes
    // from below, and the new lines run at 400. With both ends at 400 they run at 100.
    const bool fromBelow =
        std::abs(ends[0].y - low) <= m_unit || std::abs(ends[1].y - low) <= m_unit;
    const double level = fromBelow ? extents.maxPoint().y : low;
    // Noted before the box is made, so that a rollback removes the box together with the lines.
    const std::size_t mark = m_created.size();
    ObjectId box;
    m_engine->getConnectorBox(box, point, 0.0, layer);
    takeEngineCreated();
    if (box.isNull())
        return false;
    if (!contains(m_created, box))
        m_created.push_back(box);
    bool connected = false;
    for (const Point3d& end : ends) {
        const std::vector<ObjectId> blocks = blocksWithPointAt(*m_engine, end, m_unit, box);
        if (blocks.empty())
            continue;
        for (const ObjectId& block : blocks) {
            // The block is tied in by its point at this end of the line, no other.
            AttrArray points;
            m_engine->getConnections(block, ConnTypes::kAnyMedium, true, points);
            // Points within one unit of this end are marked free (0) and the others used (1),
            // which leaves connectObjects only the wanted one. The marks are set again for the
            // other end, so a block touching both ends is tied in by a different point each time.
            for (const tAttrData& p : points)
                m_engine->setConnectionUsed(p, p.position.distanceTo(end) <= m_unit ? 0 : 1);
            ObjectId out;
            m_engine->connectObjects(out, block, box, ConnTypes::kAnyMedium, level, layer);
            if (!out.isNull() && !contains(m_created, out))
                m_created.push_back(out);
            takeEngineCreated();
            connected = !out.isNull();
            if (!connected)
                break;
        }
        if (!connected)
            break;
    }
    // The line stays as it was, and nothing is drawn for it, unless every block at its ends
    // could be tied in.
    if (!connected) {
        dropCreatedSince(mark);
        return false;
    }
    ElementLoeschen(polyline);
    return true;
}

// In the scheme, on a vertical segment or where no segment is found, the polyline is treated like
// any other and gets a branch at the picked point. Otherwise the blocks at its two ends are
// connected directly to the station's point.
bool CHygieneStationPlacer::connect3dPolyline(const tAttrData& point, ObjectId polyline,
                                              const Point3d& picked)
{
    if (m_drawingType == kDrawingScheme)
        return connectToPolyline(point, polyline, picked);
    tPipeSegment segment;
    if (!getPipeSegmentAtPoint(polyline, picked, segment) ||
        (segment.end - segment.start).isParallelTo(Vector3d::kZAxis))
        return connectToPolyline(point, polyline, picked);
    // The objects at the polyline's two ends are tied to the point in its place; the polyline
    // goes only once they are.
    const std::vector<Point3d> vertices = polyline3dPoints(polyline);
    if (vertices.empty())
        return true;
    ObjectId layer;
    if (ObjectPtr<host::db::Entity> entity(polyline); entity)
        layer = entity->layerId();
    std::vector<ObjectId> ends;
    for (const Point3d& end : {vertices.front(), vertices.back()}) {
        const ObjectId block = FindSingleObjectAtPoint(end, 1, "AcDbBlockReference");
        // A block that sits at both ends is listed once, so it is not connected twice.
        if (!block.isNull() && !contains(ends, block))
            ends.push_back(block);
    }
    m_engine->reset(1, 0);
    m_engine->m_flexibleLine = 1;
    bool connected = !ends.empty();
    for (const ObjectId& block : ends) {
        tAttrData other;
        ObjectId out;
        // The height of the pick is handed to the engine as the level of the new line.
        if (nearestFreePoint(*m_engine, block, point, other))
            m_engine->connectTwoConnections(out, point, other, picked.z, layer, 0.0, 0.0);
        takeEngineCreated();
        if (out.isNull()) {
            connected = false;
            break;
        }
        if (!contains(m_created, out))
            m_created.push_back(out);
    }
    m_engine->m_flexibleLine = 0;
    if (connected)
        ElementLoeschen(polyline);
    return true;
}

// Lets the user set one sensor on a pipe, turns it along the pipe, cuts the pipe at it and ties it
// to the station by label or control line. Returns 1, or -1 when the insertion was cancelled; a
// sensor set beside a pipe is erased and asked for again.
int CHygieneStationPlacer::insertSensor(ObjectId station, const HA::SENSORDATA& sensor)
{
    // Sensors with the same number share one station point for their control lines. A change of
    // number resets it, so drawControlLine picks a new one.
    if (sensor.number != m_lastSensorNumber) {
        m_stationPoint = -1;
        m_lastSensorNumber = sensor.number;
    }
    CString prompt;
    prompt.Format(translate("@Sensor@\n%s einsetzen: ").GetString(), sensor.name.GetString());
    const double noRotation = 0.0;
    for (;;) {
        CTarvexInsert insert;
        const ObjectId id =
            insert.insert(sensor.drawing, false, m_sensorLayer, nullptr, &noRotation,
                          host::geom::Scale3d{m_sensorScale, m_sensorScale, m_sensorScale}, nullptr,
                          prompt.GetString());
        if (id.isNull())
            return -1;
        const ObjectId pipe = insert.pipeId();
        if (!isPipeLine(pipe)) {
            ElementLoeschen(id);
            continue;
        }
        m_created.push_back(id);
        // The sensor is turned before the pipe is cut, so the cut is made with its connection
        // points already lying along the pipe.
        alignSensorToPipe(id, pipe);
        ObjectId second;
        // The engine's way of cutting is tried first. If it refuses, the pipe is broken at the
        // block, and the second piece is found as the last entity added to model space since the
        // mark.
        if (!m_engine->insertBlockIntoPipe(id, pipe, second)) {
            std::string layer;
            second = ObjectId();
            const std::size_t mark = StationPipes::modelSpaceMark();
            if (breakPipesAtBlock(id, pipe, layer)) {
                const std::vector<ObjectId> added = StationPipes::modelSpaceSince(mark);
                if (!added.empty())
                    second = added.back();
            }
        }
        // If the cut pipe was drawn for this station, the new piece belongs to the station as well
        // and has to be erased with it. A piece of the user's own pipe is not recorded here.
        if (contains(m_created, pipe) && !second.isNull())
            m_created.push_back(second);
        // Both pieces are noted on the sensor itself. deleteStation recognises a sensor by this
        // entry, and rejoinPipe closes the gap with it.
        storeIds("PipeIds", {pipe, second}, id);
        if (contains(m_pipes, pipe) && !second.isNull())
            m_pipes.push_back(second);
        if (m_connection == 1) {
            setCableLabel(id, m_label);
        } else if (m_connection == 2 && m_drawingType == kDrawingScheme) {
            // drawControlLine appends the route as its last object, so the last entry of m_created
            // gives the layer of the control lines, which finish needs to filter them.
            if (drawControlLine(station, id, sensor, m_stationPoint) && !m_created.empty())
                if (ObjectPtr<host::db::Entity> last(m_created.back()); last)
                    m_controlLayer = last->layerId();
        }
        return 1;
    }
}

// Turns the sensor about its insertion point until the direction from P1 to P2 lies along the pipe
// segment. It maps one coordinate frame onto another with the same origin, so the position does
// not change: a sensor drawn along X on a pipe along Y is turned by a quarter.
bool CHygieneStationPlacer::alignSensorToPipe(ObjectId sensor, ObjectId pipe)
{
    tAttrData p1;
    tAttrData p2;
    if (!m_engine->findConnectionByTag(sensor, "P1", p1) ||
        !m_engine->findConnectionByTag(sensor, "P2", p2))
        return false;
    Point3d origin;
    Vector3d normal;
    {
        ObjectPtr<host::db::BlockReference> block(sensor);
        if (!block)
            return false;
        origin = block->position();
        normal = block->normal();
    }
    const Vector3d oldX = (p2.position - p1.position).normal();
    // P1 and P2 in the same place give no direction, and no frame could be built from it. The same
    // holds for a pipe segment of length zero below.
    if (oldX.length() == 0.0)
        return false;
    const Vector3d oldY = Vector3d(oldX).rotateBy(std::numbers::pi / 2.0, normal);
    tPipeSegment segment;
    if (!getPipeSegmentAtPoint(pipe, origin, segment))
        return false;
    Vector3d x = (segment.end - segment.start).normal();
    if (x.length() == 0.0)
        return false;
    // The sensor reads along the user's axes: on a pipe along one of them it faces its positive
    // way, as it faces the world's in world coordinates.
    Point3d userOrigin;
    Vector3d userX, userY, userZ;
    host::editor::editor().ucs().getCoordSystem(userOrigin, userX, userY, userZ);
    userX = userX.normal();
    userY = userY.normal();
    userZ = userZ.normal();
    Vector3d z = Vector3d::kZAxis;
    const auto along = [&x](const Vector3d& axis) { return x.isParallelTo(axis); };
    if (m_drawingType == kDrawingScheme) {
        // A pipe drawn from top to bottom has the direction (0, -1). Its product with the user's Y
        // axis is negative, so it is turned to (0, 1). Slanted pipes are judged by the X axis, so
        // the sensor does not depend on the direction in which the pipe was drawn.
        if (along(userY)) {
            if (x.dotProduct(userY) < 0.0)
                x = -x;
        } else if (x.dotProduct(userX) < 0.0) {
            x = -x;
        }
    } else {
        for (const Vector3d& axis : {userX, userY, userZ})
            if (along(axis) && x.dotProduct(axis) < 0.0)
                x = -x;
        // In space the pipe may run in any direction, so the sensor's Z axis is built
        // perpendicular to it instead of being taken as the world's.
        z = x.crossProduct(x.perpVector()).normal();
    }
    const Vector3d y = Vector3d(x).rotateBy(std::numbers::pi / 2.0, z);
    const std::optional<host::geom::Matrix3d> from =
        host::geom::Matrix3d::alignCoordSys(origin, oldX, oldY, normal).inverse();
    if (!from)
        return false;
    const host::geom::Matrix3d to = host::geom::Matrix3d::alignCoordSys(origin, x, y, z);
    ObjectPtr<host::db::BlockReference> block(sensor, OpenMode::ForWrite);
    // Read from right to left: the inverse takes the sensor out of its present frame, then "to"
    // sets it into the frame of the pipe.
    if (!block || !block->transformBy(to * *from).ok())
        return false;
    // Upright in 3D, it never reads upside down as the user looks along his X axis.
    const double twoPi = 2.0 * std::numbers::pi;
    // The double fmod brings the angle into the range from 0 to below 2 pi, for negative values
    // too: -pi/2 becomes 3 pi/2, which is above pi, and the sensor is turned by half a turn. An
    // angle of exactly pi stays.
    const double userRotation =
        std::fmod(std::fmod(worldAngleToUcs(block->rotation()), twoPi) + twoPi, twoPi);
    if (m_drawingType == kDrawing3d && z.isParallelTo(Vector3d::kZAxis) &&
        userRotation > std::numbers::pi)
        (void)block->transformBy(
            host::geom::Matrix3d::rotation(std::numbers::pi, z, block->position()));
    return true;
}

// Writes the text into the block's KBZ attribute; a block without it is left unchanged and gives
// false.
bool CHygieneStationPlacer::setCableLabel(ObjectId block, const CString& text)
{
    const ObjectId attribute = findAttributeByTag(block, "KBZ");
    ObjectPtr<host::db::Attribute> label(attribute, OpenMode::ForWrite);
    if (!label)
        return false;
    label->setTextString(text.str());
    // The height follows the plan scale, so the text is the same size on paper in every plan: at
    // scale 50 and unit 1 it is 125 units high.
    label->setHeight(m_scale * 2.5 * m_unit);
    return true;
}

// Finds the first label not yet used by a placed block in the current drawing. Without a database
// no label counts as taken and the result is A0; when none is left, A0 is used again and the user
// is told.
CString CHygieneStationPlacer::nextCableLabel()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    host::db::Database* db = host::db::workingDatabase();
    // A labelled block counts as placed only if it has an "ObjIds" entry, so labels on other
    // blocks do not use up a name.
    const auto placed = [store](ObjectId id) {
        return store && !store->getString("ObjIds", 4, id).IsEmpty();
    };
    bool exhausted = false;
    const CString label = HygieneStation::firstCableLabelNotTaken(
        [&](const CString& text) {
            return db && !CableLabels::findLabelled(*db, text.str(), placed).isNull();
        },
        exhausted);
    if (exhausted)
        host::editor::acutPrintf(
            "%s", translate("\nAlle Kabelbezeichnungen von A0 bis Z9 sind vergeben, die "
                            "Station erhält A0.")
                      .GetString());
    return label;
}

// Decides by the layer's medium whether a sensor may sit on the entity. Blocks, null ids and
// layers without a medium key are refused.
bool CHygieneStationPlacer::isPipeLine(ObjectId entity)
{
    if (entity.isNull() || ObjectPtr<host::db::BlockReference>(entity) ||
        !ObjectPtr<host::db::Entity>(entity))
        return false;
    CString key;
    if (!getMediumKeyOfLayer(tvxLayerUtil::getLayername(entity), key))
        return false;
    // These two keys are also the ones handed over for the symbol layers and for the layer of the
    // control lines, so a sensor is not accepted on a line drawn there.
    return key != "$OHNE$" && key != "OB";
}

// Replaces a polyline by single lines for its straight segments. Rounded corners are dropped, and
// the neighbouring lines are lengthened until they meet in a sharp corner. Without a straight
// segment it returns false and leaves the polyline as it is.
bool CHygieneStationPlacer::explodeToLines(ObjectId polyline)
{
    std::vector<std::pair<Point3d, Point3d>> segments;
    ObjectId layer;
    if (ObjectPtr<host::db::LwPolyline> lw(polyline); lw) {
        layer = lw->layerId();
        for (unsigned i = 0; i + 1 < lw->numVerts(); ++i)
            if (lw->getBulgeAt(i) == 0.0)
                segments.emplace_back(lw->getPoint3dAt(i), lw->getPoint3dAt(i + 1));
    } else if (ObjectPtr<host::db::Polyline3d> poly(polyline); poly) {
        layer = poly->layerId();
        // The polyline is closed here because polyline3dPoints opens it again by its id.
        poly.close();
        const std::vector<Point3d> points = polyline3dPoints(polyline);
        for (std::size_t i = 0; i + 1 < points.size(); i += 3)
            segments.emplace_back(points[i], points[i + 1]);
    }
    if (segments.empty())
        return false;
    // Neighbouring segments meet where the first one's line comes nearest to the next one's.
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        const host::geom::Line3d a(segments[i].first, segments[i].second - segments[i].first);
        const host::geom::Line3d b(segments[i + 1].first,
                                   segments[i + 1].second - segments[i + 1].first);
        // The point of a's line nearest to b's line.
        const Vector3d u = a.direction();
        const Vector3d v = b.direction();
        const Vector3d w = a.pointOnLine() - b.pointOnLine();
        const double uv = u.dotProduct(v);
        const double denominator = u.dotProduct(u) * v.dotProduct(v) - uv * uv;
        // Parallel neighbours have no single nearest point, and the division would fail, so their
        // ends are left as they are.
        if (std::abs(denominator) > 1e-12) {
            // t is the place on a's line nearest to b's. For a from (0,0) to (90,0) and b from
            // (100,10) upwards, with unit directions, w is (-100,-10), the denominator is 1 and t
            // is 100, so both lines get the corner (100,0).
            const double t =
                (uv * v.dotProduct(w) - v.dotProduct(v) * u.dotProduct(w)) / denominator;
            const Point3d onA = a.pointOnLine() + u * t;
            segments[i].second = onA;
            segments[i + 1].first = onA;
        }
    }
    for (const auto& [start, end] : segments) {
        const ObjectId line = addLineOnLayer(start, end, layer);
        if (!line.isNull())
            m_created.push_back(line);
    }
    ElementLoeschen(polyline);
    // The erased polyline must also leave the list, or its id would be stored on the station. The
    // new lines stand at the end of the list.
    m_created.erase(std::remove(m_created.begin(), m_created.end(), polyline), m_created.end());
    return true;
}

// Tells whether the station can use the box and how the box is connected so far: kind -1 without
// lines, 0 with single lines, 1 with polylines. If several points are taken, the last one at which
// a line was found decides.
bool CHygieneStationPlacer::checkConnectorBox(ObjectId box, int& kind, ObjectId& circulation)
{
    kind = -1;
    circulation = ObjectId();
    AttrArray free;
    AttrArray all;
    m_engine->getFreeConnections(box, ConnTypes::kAllWater, false, free);
    m_engine->getConnections(box, ConnTypes::kAllWater, false, all);
    // As many free points as points at all means that the box is unused; nothing has to be
    // examined and kind stays -1.
    if (free.size() == all.size())
        return true;
    const double reach = m_unit;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!free.empty() && all[i].attributeId == free.front().attributeId)
            continue;
        const Point3d& at = all[i].position;
        if (!FindSingleObjectAtPoint(at, 1, "AcDbLine", reach).isNull()) {
            kind = 0;
            continue;
        }
        ObjectId polyline = FindSingleObjectAtPoint(at, 1, "AcDbPolyline", reach);
        if (polyline.isNull())
            polyline = FindSingleObjectAtPoint(at, 1, "AcDb3dPolyline", reach);
        if (polyline.isNull() || !ObjectPtr<host::db::Curve>(polyline))
            continue;
        kind = 1;
        CString key;
        if (getMediumKeyOfLayer(tvxLayerUtil::getLayername(polyline), key) &&
            (key == "TWR" || key == "ZZ971750"))
            circulation = polyline;
    }
    // A box without a free point is still accepted if it holds a circulation line, because
    // connectToBox frees that line's point for the station.
    return !free.empty() || !circulation.isNull();
}

// Draws a short horizontal stub from the station's control point and a routed line from there to
// the sensor. stationPoint is kept by the caller between calls: a negative value chooses a new
// point near the sensor, otherwise the line starts from the point used last.
bool CHygieneStationPlacer::drawControlLine(ObjectId station, ObjectId sensor,
                                            const HA::SENSORDATA& record, int& stationPoint)
{
    // The list is read anew only when a new point is to be chosen. In between it keeps the
    // positions moved below, which reading it again would lose.
    if (stationPoint < 0)
        m_engine->getFreeConnections(station, ConnTypes::kLayerCodeSt, false, m_controlPoints);
    if (m_controlPoints.empty() || stationPoint >= static_cast<int>(m_controlPoints.size()))
        return false;
    AttrArray sensorPoints;
    m_engine->getFreeConnections(sensor, ConnTypes::kGenericPoint, true, sensorPoints);
    if (sensorPoints.empty())
        return false;
    const Point3d stationRef = getConnectedObjectPoint(station);
    const Point3d sensorRef = getConnectedObjectPoint(sensor);
    if (stationPoint < 0)
        stationPoint = CConnEngine::findNearestConnection(m_controlPoints, sensorRef);
    if (stationPoint < 0)
        return false;
    tAttrData& from = m_controlPoints[static_cast<std::size_t>(stationPoint)];
    const int end = CConnEngine::findNearestConnection(sensorPoints, from.position);

    const ObjectId layer = FrameworkHelpers::GetLayerId("S", "ZEICHNEN", "OB", true);
    plantools::app::CApp* app = plantools::app::application();
    const CString linetypeFile = basekit::CLocalizer::GetLocalizedFileEx(
        (app ? app->getDataFolder() : CString()) + "acadiso.lin");
    const ObjectId linetype = tvxLineTypeUtil::loadLinetype("STEUERLTG", linetypeFile);
    Vector3d away = from.position - stationRef;
    // Only the X part is kept, so the stub leaves to the side: a point left of the station's
    // reference gives -1 and, for kind 2 at unit 1, a stub of 50 to the left. A point straight
    // above or below it goes to the right.
    away.y = 0.0;
    away.z = 0.0;
    if (away.length() == 0.0)
        away = Vector3d::kXAxis;
    away = away.normal();
    away.x *= (record.kind == 2 ? 50.0 : 100.0) * m_unit;
    const Point3d stubEnd = from.position + away;
    const ObjectId stub = addLineOnLayer(from.position, stubEnd, layer);
    // "from" refers into m_controlPoints, so the stub's end becomes the start for this route and
    // for the next sensor with the same number, whose line goes on from there.
    from.position = stubEnd;

    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    // The object snap is off while the engine draws the route, so the given points are not drawn
    // to nearby geometry.
    osmode.set(0);
    m_engine->reset(1, 0);
    setLineColorOverride(ObjectId(), 40);
    ObjectId route;
    m_engine->connectTwoConnections(route, from, sensorPoints[static_cast<std::size_t>(end)], 0.0,
                                    layer, 0.0, 0.0);
    // The override has to be lifted before any return, as it would otherwise colour whatever is
    // drawn next.
    clearLineColorOverride();
    // The returned ids are not used: the stub and the route are recorded by hand below, and taking
    // the ids here keeps them from being handed out by a later call.
    m_engine->takeCreatedIds(true);
    if (route.isNull()) {
        ElementLoeschen(stub);
        return false;
    }
    // The route comes second and so ends up last in m_created, where insertSensor reads its layer.
    for (const ObjectId& id : {stub, route}) {
        if (ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite); entity) {
            if (!linetype.isNull())
                entity->setLinetype(linetype);
            (void)entity->setColorIndex(40);
        }
        if (!id.isNull())
            m_created.push_back(id);
    }
    return true;
}

// Hands the picked object on only if it is a block reference. A cancelled pick or another kind of
// object ends the command without a change.
void CHygieneStationPlacer::pickAndDeleteStation()
{
    plantools::app::SwitchToAcadGuard focus(m_dialog);
    const CString prompt = translate("\nZeigen Sie eine Hygiene-Station: ");
    host::db::ads_name name = {0, 0};
    host::db::ads_point picked = {0.0, 0.0, 0.0};
    if (host::editor::acedEntSel(prompt.GetString(), name, picked) != host::db::RTNORM)
        return;
    const ObjectId station = plantools::app::getObjectIdFromName(name);
    if (ObjectPtr<host::db::BlockReference>(station))
        deleteStation(station);
}

// Removes the station with everything recorded on it and repairs the pipes it had cut. The order
// matters: the lists are kept on the station and its sensors and the repair needs their positions,
// so nothing recorded is erased until the pipes are closed.
void CHygieneStationPlacer::deleteStation(ObjectId station)
{
    std::vector<ObjectId> removal{station};
    for (const ObjectId& id : idsOfSetting("ObjIds", station))
        if (!contains(removal, id))
            removal.push_back(id);
    std::vector<ObjectId> blocks;
    for (const ObjectId& id : removal)
        if (ObjectPtr<host::db::BlockReference>(id))
            blocks.push_back(id);
    // The pipes are drawn out to their corners while the fittings still exist to show where these
    // are. After that the fittings are dropped from the list, as only the remaining blocks can be
    // sensors.
    StationPipes::extendPipesAtFittings(*m_engine, blocks);
    std::erase_if(blocks,
                  [](const ObjectId& id) { return upper(blockNameOf(id)).rfind("FIT_", 0) == 0; });
    // First the pipes a connection led through the station are closed again (a sensor may sit
    // in either piece), then the parts of each sensor's pipe are joined.
    const std::vector<ObjectId> pieces = idsOfSetting("BrkLineIds", station);
    // The list is read in pairs of old line and cut-off piece, as connectToLine wrote it; a single
    // id left at the end is passed over.
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2)
        FlatStation::rejoinSplitPipe(pieces[i], pieces[i + 1]);
    TARVEXVARS* store = plantools::app::settingsStore();
    for (const ObjectId& block : blocks)
        if (store && !store->getString("PipeIds", 4, block).IsEmpty())
            rejoinPipe(block, idsOfSetting("PipeIds", block));
    for (const ObjectId& id : removal) {
        StationPipes::redrawEntity(id, kRedrawHide);
        ElementLoeschen(id);
    }
}

// Closes the gap a sensor leaves. Two lines in the same direction become one; in other cases the
// near end of each part is moved to the sensor's position, so that they meet there.
bool CHygieneStationPlacer::rejoinPipe(ObjectId sensor, std::vector<ObjectId> pipes)
{
    pipes.erase(std::remove_if(pipes.begin(), pipes.end(),
                               [](const ObjectId& id) { return !ObjectPtr<host::db::Curve>(id); }),
                pipes.end());
    // If a recorded piece no longer exists, lines touching the sensor's connection points take its
    // place. With fewer than two parts there is nothing to join.
    if (pipes.size() < 2) {
        AttrArray points;
        m_engine->getConnections(sensor, ConnTypes::kGenericPoint, true, points);
        for (const tAttrData& point : points) {
            if (pipes.size() >= 2)
                break;
            const ObjectId line = FindSingleObjectAtPoint(point.position, 1, "AcDbLine");
            if (!line.isNull() && !contains(pipes, line))
                pipes.push_back(line);
        }
        if (pipes.size() < 2)
            return false;
    }
    Point3d reference;
    if (!getConnectedObjectPosition(sensor, reference))
        return false;
    tLineSeg first;
    tLineSeg second;
    if (first.Read(pipes[0]) && second.Read(pipes[1])) {
        const host::geom::LineSeg3d a = first.GetLineSeg3d();
        const host::geom::LineSeg3d b = second.GetLineSeg3d();
        // The directions must agree in sign too. Two parts drawn towards each other are not merged
        // but joined by their ends further down.
        if (a.length() > 0.0 && b.length() > 0.0 && a.direction().isEqualTo(b.direction())) {
            const double tolerance = host::geom::Tol::global().equalPoint();
            if (StationPipes::segmentsOverlap(a, b, tolerance)) {
                // Where the parts already cover each other, the shorter one is superfluous and
                // goes; at equal length the second one does.
                ElementLoeschen(a.length() < b.length() ? pipes[0] : pipes[1]);
                return true;
            }
            // For parts from 0 to 100 and from 120 to 300 with the sensor at 110, the first part's
            // end 1 is moved, and the far end of the second is 1 - 0 = 1. The first part then runs
            // from 0 to 300.
            const int moved = first.GetNearestEdge(reference);
            const int far = 1 - second.GetNearestEdge(reference);
            first.SetEdgePoint(moved, second.GetEdgePoint(far));
            // The second part is erased only after the longer first one has been written, so a
            // failed write does not lose a piece of pipe.
            if (!first.Write())
                return false;
            ElementLoeschen(pipes[1]);
            return true;
        }
    }
    // Otherwise each part ends at the sensor's former position again.
    for (int i = 0; i < 2; ++i) {
        const ObjectId id = pipes[static_cast<std::size_t>(i)];
        if (ObjectPtr<host::db::Line> line(id, OpenMode::ForWrite); line) {
            if (line->start().distanceTo(reference) <= line->end().distanceTo(reference))
                line->setStartPoint(reference);
            else
                line->setEndPoint(reference);
            continue;
        }
        ObjectPtr<host::db::LwPolyline> polyline(id, OpenMode::ForWrite);
        if (!polyline || polyline->numVerts() < 2)
            return false;
        const unsigned last = polyline->numVerts() - 1;
        const bool atStart = polyline->getPoint3dAt(0).distanceTo(reference) <=
                             polyline->getPoint3dAt(last).distanceTo(reference);
        // A lightweight polyline keeps its vertices in the plane given by its normal, so the world
        // position is converted before it is set.
        const Point3d local =
            reference.transformedBy(host::geom::Matrix3d::worldToPlane(polyline->normal()));
        if (!polyline->setPointAt(atStart ? 0 : last, {local.x, local.y}).ok())
            return false;
    }
    return true;
}
