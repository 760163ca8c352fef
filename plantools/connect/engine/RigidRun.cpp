// One run of the rigid connection.
#include "plantools/connect/engine/RigidRun.h"

#include "plantools/app/DrawingUtils.h"
#include "plantools/app/EntityOps.h"
#include "plantools/app/ReportMark.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/ConnEngineServices.h"
#include "plantools/connect/engine/ConnectedObjects.h"
#include "plantools/connect/engine/LayerMedia.h"
#include "plantools/connect/engine/PipeSearch.h"
#include "plantools/connect/engine/RigidPreparation.h"
#include "plantools/connect/engine/RigidSearch.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/frame3d/tvxLayerPartRecords.h"
#include "platform/frame3dui/OptionalMessages.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "shared/storeys/StoreyPick.h"

#include <algorithm>
#include <cstring>

using namespace ConnTypes;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace plantools::connect {

namespace {

// One degree in radians (pi / 180). It is the direction part of m_tolerance, beside the point
// distance, so it decides when two pieces of pipe count as parallel in closeGap.
constexpr double kVectorTolerance = 0.017453292519943295;
constexpr int kArrowColour = 1;
// Modes for acedRedraw: 3 draws an entity highlighted, 4 takes the highlight off again.
constexpr int kHighlight = 3;
constexpr int kUnhighlight = 4;
constexpr int kPlan = 0;
constexpr int kThreeD = 2;

// rfind with start position 0 can match at the very beginning and nowhere else, so this is a
// prefix test without a scan: "FIT_X" passes for "FIT_", "XFIT_" does not.
bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// A null id, or one without an ads name, is passed over. Callers may therefore hand in
// m_highlighted even when nothing has been highlighted yet.
void redraw(ObjectId id, int mode)
{
    host::db::ads_name name = {0, 0};
    if (!id.isNull() && host::db::acdbGetAdsName(name, id) == 0)
        host::editor::acedRedraw(name, mode);
}

// Gives an empty name when the entity cannot be opened.
std::string layerNameOf(ObjectId id)
{
    ObjectPtr<host::db::Entity> entity(id);
    return entity ? entity->layer() : std::string();
}

} // namespace

// The run refers to the engine without owning it, so the engine must outlive the run. How a route
// looks is left to the callback: it draws from a connection point to the target in the record, and
// a false result means that no route came about.
RigidRun::RigidRun(CConnEngine& engine, RouteDrawer drawRoute)
    : m_engine(engine), m_drawRoute(std::move(drawRoute))
{
}

// The engine holds a plain pointer to the index this object owns. It is taken back here as well as
// in finish(), so that it cannot dangle when the run ends by another way.
RigidRun::~RigidRun()
{
    m_engine.setRunIndex(nullptr);
}

// The verdict is kept per layer, so each layer is opened once however many pipes lie on it. A
// layer switched on or off during the run is therefore not noticed. An entity or layer that cannot
// be opened counts as visible.
bool RigidRun::onHiddenLayer(ObjectId id)
{
    ObjectPtr<host::db::Entity> entity(id);
    if (!entity)
        return false;
    const ObjectId layerId = entity->layerId();
    const auto known = m_hiddenLayers.find(layerId);
    if (known != m_hiddenLayers.end())
        return known->second;
    ObjectPtr<host::db::LayerTableRecord> layer(layerId);
    const bool hidden = layer && (layer->isOff() || layer->isFrozen());
    m_hiddenLayers.emplace(layerId, hidden);
    return hidden;
}

// m_lines and the index have to hold the same lines, so a line is added to both together. Whoever
// takes one out has to do the same, as closeGap does.
void RigidRun::addLine(ObjectId id)
{
    m_lines.push_back(id);
    m_index->addLine(id);
}

// Works in two steps: the box narrows the lines down cheaply, then FilterObjectsAtPoint decides by
// the tolerance. The source of lines is a parameter so that the same test serves all lines or just
// those of one medium.
bool RigidRun::lineAt(const std::function<std::vector<ObjectId>(const PlanBox&)>& linesNear,
                      const Point3d& at) const
{
    const double tolerance = m_tolerance.equalPoint();
    return !FilterObjectsAtPoint(linesNear(PlanBox::around(at, reachFor(tolerance))), at, tolerance)
                .empty();
}

// The index answers with slots, that is positions in m_blocks. The list must therefore not be
// reordered or shortened during the run; a block that drops out is overwritten with a null id in
// its slot.
std::vector<ObjectId> RigidRun::blocksAt(const Point3d& at) const
{
    const double tolerance = m_tolerance.equalPoint();
    std::vector<ObjectId> near;
    for (const std::size_t slot : m_index->blockSlotsNear(PlanBox::around(at, reachFor(tolerance))))
        near.push_back(m_blocks[slot]);
    return FilterObjectsAtPoint(near, at, tolerance);
}

std::string RigidRun::translate(const std::string& text) const
{
    ConnEngineServices* services = m_engine.services();
    return services ? services->translate(text) : text;
}

// Looks a medium's dimension up once per name and answers from the map afterwards.
int RigidRun::mediumDimension(const std::string& name)
{
    auto known = m_mediumDimensions.find(name);
    if (known == m_mediumDimensions.end())
        known = m_mediumDimensions.emplace(name, getMediumDimension(CString(name))).first;
    return known->second;
}

// Compares for equality, not by bits: a point with a combined medium is not handled just because
// one of its parts is. The list belongs to the current component and is emptied by
// connectComponent.
bool RigidRun::isHandled(EPipeType medium) const
{
    return std::find(m_handled.begin(), m_handled.end(), medium) != m_handled.end();
}

// Each pass takes its objects, reads the lines afresh, connects the objects and then cuts the
// pipes they joined. With several objects preselected the first pass does them all; if some points
// stay unconnected, their marks remain and the run goes on with single picks. Otherwise every pass
// handles one object until the prompt is ended.
void RigidRun::run()
{
    if (!start())
        return;
    bool firstPass = true;
    while (!m_stopped) {
        std::vector<ObjectId> objects;
        if (!m_several) {
            // A single preselected object is handled like a picked one, but there is no pick
            // point. Clearing m_picked keeps connectPoint from choosing a pipe end by a point that
            // was not given.
            if (firstPass && m_preselected.size() == 1) {
                objects.push_back(m_preselected.front());
                m_picked = false;
            } else {
                const auto picked = promptForObject();
                if (!picked)
                    break;
                objects.push_back(*picked);
            }
        } else {
            objects = m_preselected;
        }
        firstPass = false;
        // The preselection counts for one pass. The host's own selection is emptied too, so that
        // the objects do not stay selected while the run draws.
        m_preselected.clear();
        host::editor::acedSSSetFirst(nullptr, nullptr);
        // The pass before may have drawn, erased or cut lines, so they are read again. The blocks
        // are not, because their slots in the index must stay as they are.
        collectDrawing();
        for (const ObjectId id : objects) {
            processObject(id);
            if (m_stopped)
                break;
        }
        // Cutting waits until all objects of the pass are done. A pipe that several components
        // join keeps its id until then and is cut once, with all its break points together.
        splitCollectedPipes();
        if (m_several) {
            if (m_unconnected.components.empty())
                break;
            m_several = false;
            // No component is current after the joint pass, so a pipe picked next is ignored until
            // a component has been picked.
            m_component = ObjectId();
        }
    }
    finish();
}

// Prepares all that the passes share. A false result ends the run before anything is drawn. The
// search distance has to be known, and the blocks collected, before the index is built from them.
bool RigidRun::start()
{
    if (!FrameworkHelpers::IsLayerMgrActive()) {
        OptionalMessages::ShowMessage(
            48, "AutoConnectLayerMgr",
            translate("Die Layerverwaltung ist deaktiviert, deswegen\nkönnen die Bauteile nicht "
                      "automatisch angebunden werden."));
        return false;
    }
    OptionalMessages::ShowMessage(
        64, "AutoConnectDescr",
        translate("Sollen mehrere Bauteile gleichzeitig angebunden werden,\nmüssen diese vor dem "
                  "Start des Anbindebefehls selektiert werden.\nAuf diese Weise können ganze "
                  "Geschosse oder Objekte\nin einem Schritt angebunden werden."));
    m_engine.reset(1, 1);

    m_unit = m_engine.drawingUnit();
    // Points count as equal within a tenth of the drawing unit: with a unit of 1.0 that is 0.1,
    // with 0.001 it is 0.0001.
    m_tolerance = host::geom::Tol(m_unit * 0.1, kVectorTolerance);
    std::vector<double> heights;
    for (const auto& storey : tvxGeschossManager::instance().getAll())
        heights.push_back(storey.height);
    m_searchDistance = rigidSearchDistance(m_unit, heights);
    m_activeMedium = m_engine.getMediumType(tvxMedienManager::instance().getActDictkuerzel().str());
    m_activeTrade = m_engine.services() ? m_engine.services()->activeTradeAbbreviation()
                                        : tvxGewerkeManager::instance().getActDictkuerzel().str();
    // The filter needs both the option and a known active medium. Without either, points of every
    // medium are considered.
    m_preselectFilter = m_engine.m_preselectMedium != 0 && m_activeMedium != kNoMedium;
    if (ConnEngineServices* services = m_engine.services()) {
        // The settings are optional. Without them the run keeps the values its members started
        // with.
        if (TARVEXVARS* settings = services->settings()) {
            m_runSettings.readDefaults(*settings);
            settings->get("ANBINDEN_TOLERANZ", m_toleranceSetting, 2);
        }
    }

    host::db::Database* database = host::db::workingDatabase();
    if (!database)
        return false;
    ObjectPtr<host::db::BlockTableRecord> space(database->modelSpaceId());
    if (!space)
        return false;
    // One walk sorts the model space by type, as ObjectPtr opens an object just when it has the
    // type asked for. Lines are left to collectDrawing, since they change from pass to pass.
    for (const ObjectId id : space->entityIds()) {
        if (ObjectPtr<host::db::BlockReference>(id))
            m_blocks.push_back(id);
        else if (ObjectPtr<host::db::Circle>(id))
            m_circles.push_back(id);
    }
    space.close();
    m_index = std::make_unique<ConnRunIndex>(*database, m_searchDistance);
    // The index hands back positions in this very list, so it gets the list after it is complete.
    m_index->setBlocks(m_blocks);
    m_engine.setRunIndex(m_index.get());

    m_preselected = pickFirstSet();
    // Two or more objects start the joint pass, one is taken without a prompt, and none leads
    // straight to the prompt.
    m_several = m_preselected.size() > 1;
    return true;
}

// List and index are emptied first, so if the model space cannot be opened the pass works without
// lines rather than with outdated ones.
void RigidRun::collectDrawing()
{
    m_lines.clear();
    m_index->clearLines();
    host::db::Database* database = host::db::workingDatabase();
    if (!database)
        return;
    ObjectPtr<host::db::BlockTableRecord> space(database->modelSpaceId());
    if (!space)
        return;
    for (const ObjectId id : space->entityIds()) {
        if (ObjectPtr<host::db::Line>(id))
            addLine(id);
    }
}

// Reads the objects selected before the command started. The filter lets through block inserts and
// entities whose type begins with TVXDB, except those named DOSE or beginning with FIT_.
std::vector<ObjectId> RigidRun::pickFirstSet()
{
    using host::db::RTDXF0;
    host::db::resbuf* filter = host::db::acutBuildList(
        -4, "<AND", -4, "<OR", RTDXF0, "INSERT", RTDXF0, "TVXDB*", -4, "OR>", -4, "<NOT", -4, "<OR",
        2, "DOSE", 2, "FIT_*", -4, "OR>", -4, "NOT>", -4, "AND>", 0);
    return plantools::app::selectObjectIds("_I", filter);
}

// Asks until a usable object has been picked. Any answer other than RTNORM gives an empty result,
// which ends the loop in run().
std::optional<ObjectId> RigidRun::promptForObject()
{
    const std::string prompt = translate("\nBauteil oder Leitung wählen: ");
    for (;;) {
        host::db::ads_name name = {0, 0};
        host::db::ads_point point = {0.0, 0.0, 0.0};
        if (shared::storeys::entSel(prompt.c_str(), name, point, [this](const host::db::Entity& e) {
                return dynamic_cast<const host::db::BlockReference*>(&e) ||
                       dynamic_cast<const host::db::Line*>(&e) ||
                       m_engine.isConnectedObject(e.objectId());
            }) != host::db::RTNORM)
            return std::nullopt;
        ObjectId id;
        if (host::db::acdbGetObjectId(id, name) != 0)
            continue;
        const bool wanted = ObjectPtr<host::db::BlockReference>(id) ||
                            ObjectPtr<host::db::Line>(id) || m_engine.isConnectedObject(id);
        if (!wanted)
            continue;
        // The pick is drawn onto the nearest point of the object under it, because the raw click
        // lies somewhere beside the line. If snapping fails the raw point serves.
        host::db::ads_point snapped = {point[0], point[1], point[2]};
        if (host::editor::acedOsnap(point, "_NEA", snapped) != host::db::RTNORM)
            std::memcpy(snapped, point, sizeof snapped);
        // Picks arrive in the user coordinate system while the geometry is stored in world
        // coordinates. m_pickPoint is compared with pipes later, so it is kept in world
        // coordinates.
        plantools::app::ucsToWcs(snapped);
        m_pickPoint = Point3d(snapped[0], snapped[1], snapped[2]);
        m_picked = true;
        return id;
    }
}

// A block or connected object becomes the current component and has its points connected at once.
// A picked line refers instead to the component picked before, whose points and records are still
// held, and moves one of its connections to that line.
void RigidRun::processObject(ObjectId id)
{
    const bool component =
        ObjectPtr<host::db::BlockReference>(id) || m_engine.isConnectedObject(id);
    if (m_several || component) {
        if (!m_several) {
            redraw(m_highlighted, kUnhighlight);
            m_highlighted = ObjectId();
            // The component's own block would be found at its own connection points and make them
            // look occupied. Its slot is set to null, not erased, so that the slots behind it keep
            // their numbers.
            std::replace(m_blocks.begin(), m_blocks.end(), id, ObjectId());
        }
        m_points.clear();
        m_records.clear();
        m_component = id;
    } else if (m_component.isNull()) {
        return;
    }

    // The steps below read blocks and their attributes, so a connected object is represented by a
    // temporary block. It is noted for removal in finish(). If none can be made the object is
    // passed over.
    if (component && m_engine.isConnectedObject(id)) {
        ConnEngineServices* services = m_engine.services();
        const ObjectId substitute =
            services ? makeConnectionSubstitute(m_engine, *services, id) : ObjectId();
        if (substitute.isNull())
            return;
        m_substitutes.push_back(substitute);
        rememberSubstitute(id, substitute);
        m_component = substitute;
    }

    // The points are empty for a new component, but still filled when a line was picked for the
    // current one; then they and their records must survive.
    if (m_points.empty()) {
        const int mask = m_engine.getObjectMediumMask(m_component);
        if (mask == 0 || m_engine.getConnections(m_component, mask, false, m_points) <= 0)
            return;
        // One record per point, at the same index. The two lists have to keep the same length.
        m_records.assign(m_points.size(), RigidConn::tConnection());
    }
    if (component)
        connectComponent();
    else
        reconnectToPickedPipe(id);
}

// Connects the points of m_component one after the other. What is remembered per component, such
// as handled media, excluded pipes and the excluded direction, is set anew here and then shared by
// its connectPoint calls.
void RigidRun::connectComponent()
{
    m_settingsStoredOn = ObjectId();
    {
        ObjectPtr<host::db::BlockReference> reference(m_component);
        m_blockName = reference ? reference->blockName() : std::string();
        m_layerName = reference ? reference->layer() : std::string();
    }
    m_reference = getConnectedObjectPoint(m_component, m_engine.services());
    m_handled.clear();
    m_exclusion.clear();
    m_excluded = excludedSearchDirection(m_engine.drawingType(), m_points);

    tRigidComponent component;
    component.blockName = m_blockName;
    component.reference = m_reference;
    component.excludedDirection = m_excluded;
    component.tolerance = m_tolerance;
    component.drawingUnit = m_unit;
    assignConsumerPoints(m_engine, component, m_points, m_lines);
    markOccupiedPoints(m_engine, m_points, m_lines, m_blocks, m_tolerance.equalPoint());
    if (!m_several) {
        reorderPickedPoints(m_engine, component, m_points, m_lines, m_blocks);
        // Records go by index, so after the points have been reordered they are laid out again.
        // Nothing is lost, as no point has been connected yet.
        m_records.assign(m_points.size(), RigidConn::tConnection());
    }

    // A false result leaves the remaining points of this component alone. Whether the whole run
    // ends as well is told by m_stopped.
    for (std::size_t j = 0; j < m_points.size() && !m_stopped; ++j) {
        if (!connectPoint(j))
            break;
    }
    // The component stays current after a single pick. The highlight shows which one a pipe picked
    // next will be connected to.
    if (!m_several && !m_stopped) {
        redraw(m_component, kHighlight);
        m_highlighted = m_component;
    }
}

// Tries to connect one point: settle its medium, find the lines that may serve, search the
// nearest, choose the target on it and draw. True means go on with the next point, even when
// nothing was drawn; false ends the component.
bool RigidRun::connectPoint(std::size_t j)
{
    tAttrData& point = m_points[j];
    if (!point.free)
        return true;
    // With waste water active, for example, waste water points pass, and so do generic points and
    // pressure lines; a rain water point is left out.
    if (m_preselectFilter && point.medium != m_activeMedium) {
        const bool passes = point.medium == kGenericPoint ||
                            (point.medium == kPressureLine && m_activeMedium == kWasteWater);
        if (!passes)
            return true;
    }
    // In a joint pass these points are left open when the component has others beside them. If it
    // is the component's sole point it is still tried.
    if ((point.medium == kGenericPoint || point.medium == kAllWater) && m_several &&
        m_points.size() > 1)
        return true;
    // On a component with exactly four points the generic bit is dropped from a combined medium,
    // so "generic or X" becomes plain X. A purely generic point is passed over as soon as one of
    // the four is a heating or cooling point.
    if (m_points.size() == 4) {
        if ((point.medium & kGenericPoint) && point.medium != kGenericPoint) {
            point.medium &= ~kGenericPoint;
        } else if (point.medium == kGenericPoint &&
                   std::any_of(m_points.begin(), m_points.end(), [](const tAttrData& other) {
                       return matchPipeType(other.medium, kHeatingCoolingAll, false);
                   })) {
            return true;
        }
    }
    const EPipeType medium = point.medium;
    // Each medium is connected once per component, so a further point of the same medium ends
    // here.
    if (isHandled(medium))
        return true;

    // The point chosen may be another than j, since the engine picks among all points that fit the
    // mask. From here on the geometry comes from the chosen point, while the record stays at index
    // j.
    const int chosenIndex = m_engine.chooseConnection(m_points, chooseMaskFor(medium, !m_several));
    // With -1 there is no point to take, so the medium is set aside and the next is tried. Any
    // other negative value ends the whole run.
    if (chosenIndex == -1) {
        m_handled.push_back(medium);
        return true;
    }
    if (chosenIndex < 0) {
        m_stopped = true;
        return false;
    }
    const std::size_t chosen = static_cast<std::size_t>(chosenIndex);
    const tAttrData chosenPoint = m_points[chosen];

    std::string name = m_engine.getMediumName(chosenPoint.medium);
    bool tradeLPoint = false;
    std::vector<ObjectId> tradeLines;
    // A generic point carries no medium of its own. If the component's layer belongs to trade L,
    // the medium is taken from that layer; with the key $OHNE$ the lines of the whole trade are
    // collected instead.
    if (medium == kGenericPoint) {
        CString trade;
        if (getTradeKeyOfLayer(CString(m_layerName), trade) && trade == CString("L")) {
            tradeLPoint = true;
            CString key;
            if (getMediumKeyOfLayer(CString(m_layerName), key)) {
                name = key.str();
                if (key == CString("$OHNE$"))
                    filterLinesByTrade("L", m_lines, tradeLines);
            }
            m_excluded.reset();
        }
    } else if (medium == kVentilation) {
        m_excluded.reset();
    } else if (medium == kRainWater && startsWith(m_blockName, "NOTDACHABLAUF")) {
        name = "RWN";
    }
    // Comes last on purpose: a pressure line searches among the SW lines whatever name was found
    // above.
    if (chosenPoint.medium == kPressureLine) {
        name = "SW";
        m_excluded.reset();
    }

    // Here the medium alone does not tell which pipe belongs to which point, because the component
    // has more than one connection of it. In single mode the user is then asked for the pipe.
    const bool flatStation = m_points.size() > 4 &&
                             (m_blockName.find("_WOHNSTATION_") != std::string::npos ||
                              m_blockName.find("_FWS_") != std::string::npos) &&
                             countConnectionsOfMedium(m_points, chosenPoint.medium, -1) > 1;
    RigidConn::tConnection& record = m_records[j];
    record.m_medium = chosenPoint.medium;
    record.m_mediumDimension = name.empty() ? 0 : mediumDimension(name);
    // The record starts without a pipe, so leaving early further down does not keep one from an
    // earlier attempt.
    record.m_pipe = ObjectId();

    if (!m_several && (name.empty() || flatStation))
        return askForPipe(j, chosen);
    const auto blocksHere = [this](const Point3d& at) { return blocksAt(at); };
    // This is reached in a joint pass, where nobody is asked. Without a medium name there is
    // nothing to search for, so the point is marked for the user unless some line or block already
    // stands at it.
    if (name.empty()) {
        const auto anyLineAt = [this](const Point3d& at) {
            return lineAt([this](const PlanBox& box) { return m_index->linesNear(box); }, at);
        };
        if (!m_engine.isConnectionOccupied(chosenPoint, anyLineAt, blocksHere, {}, 0,
                                           m_tolerance.equalPoint()))
            markUnconnectedAt(m_component, chosenPoint.position);
        return true;
    }

    // The lines of the point's medium (waste water also takes the collector's), those of the
    // trade's lines for a generic point of the trade; each use asks only for those near it.
    std::vector<CString> media{CString(name)};
    if (chosenPoint.medium == kWasteWater)
        media.push_back("SWG");
    // The trade's lines are returned whole, whatever the box, so callers have to check the
    // distance themselves. If no trade line was found, the search goes by the medium's name.
    const bool byTrade = !tradeLines.empty();
    const auto candidatesNear = [&](const PlanBox& box) {
        return byTrade ? tradeLines : m_index->linesOfMedia(media, box);
    };
    // Saves the search when the drawing has no line of these media at all. The point gets no mark
    // in that case.
    if (!byTrade && !m_index->hasLineOfMedia(media))
        return true;
    const auto candidateAt = [&](const Point3d& at) { return lineAt(candidatesNear, at); };
    // A point that already has a line of its medium or a block at it needs no route. Its medium
    // counts as done, so the component's other points of that medium are passed over too.
    if (m_engine.isConnectionOccupied(chosenPoint, candidateAt, blocksHere, {}, 0,
                                      m_tolerance.equalPoint())) {
        m_handled.push_back(medium);
        return true;
    }

    const double largest =
        pointSearchDistance(m_searchDistance, m_unit, tradeLPoint, chosenPoint.medium);
    const double shortest =
        shortestPipeLength(record.m_mediumDimension, m_unit, m_toleranceSetting);
    // The search starts halfway between the component's reference point and the connection. With
    // the reference at x = 0 and the connection at x = 100 it starts at x = 50, so pipes on the
    // component's side are weighed as well.
    const Point3d from = m_reference + (chosenPoint.position - m_reference) * 0.5;
    // What the planner has hidden is not connected to: a main of the storey below, its layers
    // switched off while the upper storey is worked on, stays out of the search.
    std::vector<ObjectId> reachable = candidatesNear(PlanBox::around(from, reachFor(largest)));
    std::erase_if(reachable, [this](ObjectId id) { return onHiddenLayer(id); });
    // Where the storeys' plans lie over one another, the pipe of the component's own storey is
    // the nearest of those as near.
    if (const CString storey = shared::storeys::storeyOf(m_component); !storey.IsEmpty())
        (void)std::stable_partition(reachable.begin(), reachable.end(), [&](ObjectId id) {
            return shared::storeys::storeyOf(id) == storey;
        });
    const int found =
        findNearestPipe(reachable, from, chosenPoint.position, largest, shortest,
                        m_excluded ? &*m_excluded : nullptr, m_tolerance, 1, &m_exclusion);
    // The medium is not set down as handled, so another point of it may still find a pipe. A mark
    // is set just in a joint pass, and just for media reported in the active trade.
    if (found < 0) {
        if (m_several && isReportedInTrade(m_activeTrade, name))
            markUnconnectedAt(m_component, chosenPoint.position);
        return true;
    }

    // The index refers to the list as filtered and partitioned above; reachable must not change
    // between the search and this line.
    const ObjectId pipeId = reachable[static_cast<std::size_t>(found)];
    tLineSeg pipe;
    if (!pipe.Read(pipeId))
        return true;
    const host::geom::LineSeg3d segment = pipe.GetLineSeg3d();
    record.m_pipe = pipeId;
    {
        ObjectPtr<host::db::Entity> pipeEntity(pipeId);
        record.m_layer = pipeEntity ? pipeEntity->layerId() : ObjectId();
    }
    // The middle of the pipe is the starting value. The pick and then a free pipe end may replace
    // it below.
    record.m_targetPoint = segment.midPoint();

    host::geom::Extents3d extents;
    const bool hasExtents = getEntityExtents(m_component, extents) && !extents.isEmpty();
    // The pick chooses the direction: the target becomes the pipe end on the pick's side of the
    // component. With the component's centre at parameter 0.4 and the pick at 0.7 that is the end
    // point. A pick whose foot lies beyond the pipe changes nothing.
    if (m_picked && record.m_mediumDimension > 0 && segment.length() > 0.0) {
        const Point3d pickFoot = segment.line().closestPointTo(m_pickPoint);
        if (segment.isOn(pickFoot, m_tolerance)) {
            const Point3d centre =
                hasExtents ? extents.minPoint() + (extents.maxPoint() - extents.minPoint()) * 0.5
                           : m_reference;
            const double centreParam = segment.paramOf(centre);
            record.m_targetPoint = segment.paramOf(m_pickPoint) >= centreParam
                                       ? segment.endPoint()
                                       : segment.startPoint();
        }
    }

    // A pipe that ends near the component is led on to the component instead of branching.
    int trim = 0;
    // Measures along the pipe, as parameter times length. With unit 1, a pipe of 5000 and a
    // component covering 300 to 700, the start lies 300 outside and is near, the end lies 4300
    // outside and is far. An end level with the component gives a negative distance and is near
    // too.
    if (segment.length() > 0.0) {
        const double length = segment.length();
        double lowest = segment.paramOf(chosenPoint.position) * length;
        double highest = lowest;
        if (hasExtents) {
            const Point3d corners[2] = {extents.minPoint(), extents.maxPoint()};
            // Taking x, y and z independently from the two extreme points yields all eight corners
            // of the box. Their smallest and largest positions along the pipe are the stretch the
            // component covers.
            for (const Point3d& a : corners)
                for (const Point3d& b : corners)
                    for (const Point3d& c : corners) {
                        const double along = segment.paramOf(Point3d(a.x, b.y, c.z)) * length;
                        lowest = std::min(lowest, along);
                        highest = std::max(highest, along);
                    }
        }
        const double reach = m_unit * 600.0;
        auto isFar = [&](double along) {
            const double outside = along < lowest ? lowest - along : along - highest;
            return outside >= reach;
        };
        const double footAlong = segment.paramOf(chosenPoint.position) * length;
        // The end closer to the connection is tried first, the other one if that is too far away.
        // When both are far the pipe keeps its target and is branched.
        int edge = std::abs(footAlong) <= std::abs(length - footAlong) ? 0 : 1;
        if (isFar(edge == 0 ? 0.0 : length))
            edge = 1 - edge;
        if (!isFar(edge == 0 ? 0.0 : length)) {
            const Point3d end = edge == 0 ? segment.startPoint() : segment.endPoint();
            int seen = 0;
            findOtherLineAtPoint(end, pipeId, candidatesNear(PlanBox::around(end, reachFor(0.0))),
                                 seen, 0);
            const bool blockThere = !blocksAt(end).empty();
            // An end where another line or a block stands is in use and must not be moved. For a
            // free end the target is the opposite one, which tells the route from which side the
            // pipe comes.
            if (!seen && !blockThere) {
                record.m_targetPoint = edge == 0 ? segment.endPoint() : segment.startPoint();
                trim = 1;
            }
        }
    }

    // The break points are gathered in a list shared with the route drawing. Emptying it first
    // makes sure that recordDrawn finds those of this route alone.
    if (m_engine.m_loopThrough)
        clearPendingBreakPoints();
    const int perpendicular =
        tradeLPoint && (m_engine.drawingType() == kPlan || m_engine.drawingType() == kThreeD) ? 1
                                                                                              : 0;
    if (!m_drawRoute(chosenPoint, record, trim, perpendicular)) {
        // A failed route may have left ids in the engine's list. They are taken out here so that
        // they do not end up in the record of the next route.
        m_engine.takeCreatedIds(true);
        if (m_several)
            markUnconnectedAt(m_component, chosenPoint.position);
        return true;
    }
    recordDrawn(record, chosenPoint);
    // The component's next searches pass this pipe over, so that two of its connections do not end
    // on the same one.
    if (chosenPoint.medium == kPressureLine || chosenPoint.medium == kVentilation)
        m_exclusion.push_back(pipeId);
    m_handled.push_back(medium);
    return true;
}

// Lets the user pick the pipe for a point whose medium does not settle it. An arrow shows the
// point meanwhile. The result says whether the component's next points are to be tried.
bool RigidRun::askForPipe(std::size_t j, std::size_t chosen)
{
    const tAttrData chosenPoint = m_points[chosen];
    RigidConn::tConnection& record = m_records[j];
    host::db::ads_point at = {chosenPoint.position.x, chosenPoint.position.y,
                              chosenPoint.position.z};
    plantools::app::wcsToUcs(at);
    plantools::app::drawTempArrow(at, 1, kArrowColour);
    std::string prompt(1, '\n');
    prompt += getPipeChoicePrompt(m_engine, chosenPoint.medium);
    prompt += ": ";
    host::db::ads_name name = {0, 0};
    host::db::ads_point picked = {0.0, 0.0, 0.0};
    bool keepGoing = true;
    if (shared::storeys::entSel(prompt.c_str(), name, picked, [](const host::db::Entity& e) {
            return dynamic_cast<const host::db::Line*>(&e) != nullptr;
        }) == host::db::RTNORM) {
        ObjectId lineId;
        host::db::acdbGetObjectId(lineId, name);
        ObjectPtr<host::db::Line> line(lineId);
        if (line) {
            record.m_pipe = lineId;
            record.m_layer = line->layerId();
            host::db::ads_point world = {picked[0], picked[1], picked[2]};
            plantools::app::ucsToWcs(world);
            // The target is the very spot that was picked, turned into world coordinates.
            record.m_targetPoint = Point3d(world[0], world[1], world[2]);
            // The line is closed before the route is drawn, so that this method does not hold it
            // open while the drawing works on it.
            line.close();
            if (!m_drawRoute(chosenPoint, record, 0, 0)) {
                m_engine.takeCreatedIds(true);
                keepGoing = false;
            } else {
                recordDrawn(record, chosenPoint);
                m_handled.push_back(m_points[j].medium);
            }
        }
    }
    // Redraws the screen, which wipes the temporary arrow.
    host::editor::acedRedraw(nullptr, 1);
    if (!keepGoing)
        return false;
    // Goes on just for components with five or more points and at least two of this medium. Six
    // points with two of the medium continue; a component of four ends after the first question,
    // whether or not a pipe was picked.
    if (m_points.size() < 5 || (chosenPoint.medium & kGenericPoint) ||
        countConnectionsOfMedium(m_points, chosenPoint.medium, -1) < 2)
        return false;
    return true;
}

// Keeps what a successful route has produced: break points, new entities, the stored record and
// the run's options. Finally the point loses its mark.
void RigidRun::recordDrawn(RigidConn::tConnection& record, const tAttrData& point)
{
    // A route that found its point connected already draws nothing; the record of the
    // connection that stands there is kept rather than replaced by an empty one.
    if (m_engine.takeCreatedIds(false).empty()) {
        unmarkUnconnectedAt(point.position);
        return;
    }
    // The pipe is not cut yet; the pairs are collected under its id for splitCollectedPipes. The
    // first pair also goes into the record, so that closeGap can mend the pipe if this route is
    // removed later.
    if (m_engine.m_loopThrough && !pendingBreakPoints().empty()) {
        std::vector<tBreakPair>& pairs = m_breakPoints[record.m_pipe];
        pairs.insert(pairs.end(), pendingBreakPoints().begin(), pendingBreakPoints().end());
        record.m_restorePointA = pendingBreakPoints().front().first;
        record.m_restorePointB = pendingBreakPoints().front().second;
    }
    record.m_entities = m_engine.takeCreatedIds(true);
    for (const ObjectId id : record.m_entities) {
        // New lines are known to the following searches at once, so another component can join
        // them. For this component they are excluded, or its next point would be led to its own
        // fresh pipe.
        if (ObjectPtr<host::db::Line>(id)) {
            addLine(id);
            m_exclusion.push_back(id);
        }
    }
    ConnEngineServices* services = m_engine.services();
    TARVEXVARS* settings = services ? services->settings() : nullptr;
    if (settings) {
        storeRecord(record, point);
        // The run's options stay the same through the run: the component takes them once, with
        // its first drawn connection, not again with every further one.
        const ObjectId place = settingsPlace();
        if (place != m_settingsStoredOn) {
            m_runSettings.store(*settings, place);
            m_settingsStoredOn = place;
        }
    }
    unmarkUnconnectedAt(point.position);
}

// Remembers for whom the substitute stands. The block is erased at the end of the run, so what is
// stored has to go to the object itself, each connection under its own number.
void RigidRun::rememberSubstitute(ObjectId object, ObjectId substitute)
{
    m_substituteOwners[substitute] = object;
    ConnEngineServices* services = m_engine.services();
    if (!services)
        return;
    const auto connections = services->frameworkConnections(object);
    std::vector<ObjectId> attributes;
    {
        ObjectPtr<host::db::BlockReference> reference(substitute);
        if (reference)
            attributes = reference->attributeIds();
    }
    if (!connections)
        return;
    // The substitute holds one attribute per connection it could name, in the connections'
    // order and at their positions.
    std::size_t next = 0;
    for (const ObjectId attributeId : attributes) {
        ObjectPtr<host::db::Attribute> attribute(attributeId);
        if (!attribute)
            continue;
        const Point3d at = attribute->position();
        // Both lists are walked forward together. With connections at A, B and C and attributes at
        // A and C, the attributes get the numbers 1 and 3. An attribute that matches no remaining
        // position ends the assignment for those behind it.
        while (next < connections->size() && (*connections)[next].position != at)
            ++next;
        if (next == connections->size())
            return;
        m_substitutePoints[attributeId] = {object, static_cast<int>(next) + 1};
        ++next;
    }
}

// A point of an ordinary block keeps its record on its attribute, under "Connection". A point of a
// substitute keeps it on the represented object, where the number tells the connections apart, as
// in "Connection3".
std::pair<ObjectId, std::string> RigidRun::recordPlace(const tAttrData& point) const
{
    const auto found = m_substitutePoints.find(point.attributeId);
    if (found == m_substitutePoints.end())
        return {point.attributeId, "Connection"};
    return {found->second.first, "Connection" + std::to_string(found->second.second)};
}

// The options follow the same rule as the records: they go to the represented object, not to its
// temporary block.
ObjectId RigidRun::settingsPlace() const
{
    const auto found = m_substituteOwners.find(m_component);
    return found == m_substituteOwners.end() ? m_component : found->second;
}

// Reads from the place storeRecord writes to. Without settings or a place it gives 0 and leaves
// the record as it was.
int RigidRun::loadRecord(RigidConn::tConnection& record, const tAttrData& point) const
{
    ConnEngineServices* services = m_engine.services();
    TARVEXVARS* settings = services ? services->settings() : nullptr;
    const auto [id, name] = recordPlace(point);
    if (!settings || id.isNull())
        return 0;
    return settings->get(CString(name), record, 4, id);
}

void RigidRun::storeRecord(RigidConn::tConnection& record, const tAttrData& point) const
{
    ConnEngineServices* services = m_engine.services();
    TARVEXVARS* settings = services ? services->settings() : nullptr;
    const auto [id, name] = recordPlace(point);
    if (settings && !id.isNull())
        settings->set(CString(name), record, 4, id);
}

// Connects the current component to the picked line and replaces the route that point had before.
// The new target is worked out from the old lines, then these are removed, then the new route is
// drawn.
void RigidRun::reconnectToPickedPipe(ObjectId lineId)
{
    m_settingsStoredOn = ObjectId();
    const std::string layer = layerNameOf(lineId);
    CString mediumKey;
    const bool hasMedium = getMediumKeyOfLayer(CString(layer), mediumKey) != 0;
    if (FrameworkHelpers::DecomposeLayerPart(CString(layer),
                                             static_cast<int>(frame3d::LayerPart::Komponente)) ==
            CString("GSCHNITT") &&
        mediumKey == CString("$OHNE$"))
        return;
    const EPipeType lineMedium = hasMedium ? m_engine.getMediumType(mediumKey.str()) : kNoMedium;
    const bool componentHasIt =
        lineMedium != kNoMedium && countConnectionsOfMedium(m_points, lineMedium, -1) > 0;
    // No point taken leaves the component as it is; the user may pick again or end the run
    // at the next prompt.
    const int chosenIndex =
        m_engine.chooseConnection(m_points, componentHasIt ? lineMedium : kAnyMedium);
    if (chosenIndex < 0)
        return;
    const tAttrData point = m_points[static_cast<std::size_t>(chosenIndex)];
    // The record is searched by medium first, because connectPoint files it under the index it was
    // working on, which can differ from that of the chosen point. Without a match the point's own
    // index serves.
    auto recordAt =
        std::find_if(m_records.begin(), m_records.end(), [&](const RigidConn::tConnection& record) {
            return record.m_medium == point.medium;
        });
    if (recordAt == m_records.end())
        recordAt = m_records.begin() + chosenIndex;
    RigidConn::tConnection& record = *recordAt;
    record.m_medium = point.medium;
    record.m_mediumDimension = hasMedium ? mediumDimension(mediumKey.str()) : 0;
    ConnEngineServices* services = m_engine.services();
    TARVEXVARS* settings = services ? services->settings() : nullptr;
    // A record without entities may mean that the route was drawn in an earlier run, so the stored
    // one is consulted.
    if (record.m_entities.empty() && settings)
        loadRecord(record, point);

    Point3d target = m_pickPoint;
    ObjectId newPipe = lineId;
    int trim = 0;
    const bool ownLine = std::find(record.m_entities.begin(), record.m_entities.end(), lineId) !=
                         record.m_entities.end();
    if (ownLine) {
        // Only the chamfer piece of a route can be picked: the route then comes to the pipe
        // from the other side.
        const std::optional<Point3d> mirrored = mirroredChamferTarget(record, lineId);
        if (!mirrored)
            return;
        target = *mirrored;
        newPipe = record.m_pipe;
    }

    // A point without a route of its own must be free. With one the test would find that route,
    // which is about to be removed, so it is left out.
    if (record.m_entities.empty()) {
        if (m_engine.isConnectionOccupied(point, m_lines, m_blocks, {}, record.m_mediumDimension,
                                          m_tolerance.equalPoint()))
            return;
    } else {
        // The same pipe was picked again, so the user wants a different course on it, and the side
        // of the pick decides which.
        if (!ownLine && lineId == record.m_pipe) {
            if (const std::optional<Point3d> end = pipeEndBeyondRoute(record))
                target = *end, trim = 1;
        }
        // Has to come after the targets are found, since both helpers read the old lines, and
        // before the record gets its new pipe, since closeGap still needs the old one.
        removeOldRoute(record, point);
    }

    record.m_targetPoint = target;
    record.m_pipe = newPipe;
    {
        ObjectPtr<host::db::Entity> line(newPipe);
        record.m_layer = line ? line->layerId() : ObjectId();
    }
    if (m_engine.m_loopThrough)
        clearPendingBreakPoints();
    CString trade;
    const bool tradeL = getTradeKeyOfLayer(CString(layer), trade) && trade == CString("L");
    const int perpendicular =
        tradeL && (m_engine.drawingType() == kPlan || m_engine.drawingType() == kThreeD) ? 1 : 0;
    if (!m_drawRoute(point, record, trim, perpendicular)) {
        m_engine.takeCreatedIds(true);
        return;
    }
    recordDrawn(record, point);
}

// Gives a target only if the picked piece has the length of a chamfer, within one drawing unit.
std::optional<Point3d> RigidRun::mirroredChamferTarget(const RigidConn::tConnection& record,
                                                       ObjectId lineId) const
{
    tLineSeg piece;
    tLineSeg pipe;
    if (record.m_mediumDimension <= 0 || !piece.Read(lineId) || !pipe.Read(record.m_pipe))
        return std::nullopt;
    const double chamfer = chamferPieceLength(record.m_mediumDimension, m_unit);
    if (std::abs(piece.GetLineSeg3d().length() - chamfer) > m_unit)
        return std::nullopt;
    int meeting = 0;
    for (const ObjectId id : m_lines) {
        tLineSeg line;
        if (id != lineId && line.Read(id) &&
            (line.m_start.isEqualTo(piece.m_end, m_tolerance) ||
             line.m_end.isEqualTo(piece.m_end, m_tolerance)))
            ++meeting;
    }
    if (meeting == 2)
        return std::nullopt;
    const host::geom::Line3d carrier = pipe.GetLine3d();
    const Point3d startFoot = carrier.closestPointTo(piece.m_start);
    const Point3d endFoot = carrier.closestPointTo(piece.m_end);
    // Goes past the foot of the piece's end by as much as the two feet lie apart. With the feet at
    // 100 and 150 along the pipe the target is at 200.
    return endFoot + (endFoot - startFoot);
}

// Gives the end towards which the pipe is to be kept, or nothing if the pick lies on the crossing
// itself or no other line meets the end on the pick's side.
std::optional<Point3d> RigidRun::pipeEndBeyondRoute(const RigidConn::tConnection& record) const
{
    tLineSeg pipe;
    tLineSeg last;
    if (record.m_entities.empty() || !pipe.Read(record.m_pipe))
        return std::nullopt;
    // Looks from the back for the last entity that can still be read as a line; others are
    // skipped.
    for (auto it = record.m_entities.rbegin(); it != record.m_entities.rend(); ++it)
        if (last.Read(*it))
            break;
    if (last.m_id.isNull())
        return std::nullopt;
    const host::geom::LineSeg3d segment = pipe.GetLineSeg3d();
    const double length = segment.length();
    if (length <= 0.0)
        return std::nullopt;
    // Where the route met the pipe, and on which side of it the pick lies.
    const Point3d crossing = segment.line().closestPointTo(last.m_end);
    const double crossingAlong = segment.paramOf(crossing);
    const double pickAlong = segment.paramOf(m_pickPoint);
    if (std::abs(pickAlong - crossingAlong) * length <= m_tolerance.equalPoint())
        return std::nullopt;
    // With the crossing at 0.3 and the pick at 0.8 the end point is examined. If another line
    // meets it, the start point is the result.
    const int edge = pickAlong > crossingAlong ? 1 : 0;
    int found = 0;
    findOtherLineAtPoint(pipe.GetEdgePoint(edge), record.m_pipe, m_lines, found, 1);
    if (!found)
        return std::nullopt;
    return pipe.GetEdgePoint(1 - edge);
}

// Works in a fixed order: read the ends, remove fittings, erase the lines, then mend the pipe.
// Once the lines are erased their ends could no longer be found.
void RigidRun::removeOldRoute(RigidConn::tConnection& record, const tAttrData& point)
{
    // Fittings at the ends of the old lines go first, the pipes at them led on to their centres.
    std::vector<Point3d> ends;
    for (const ObjectId id : record.m_entities) {
        tLineSeg line;
        if (line.Read(id)) {
            ends.push_back(line.m_start);
            ends.push_back(line.m_end);
        }
    }
    for (ObjectId& block : m_blocks) {
        if (block.isNull())
            continue;
        {
            ObjectPtr<host::db::BlockReference> reference(block);
            if (!reference || !startsWith(reference->blockName(), "FIT_"))
                continue;
        }
        const std::vector<ObjectId> one = {block};
        const bool atEnd = std::any_of(ends.begin(), ends.end(), [&](const Point3d& end) {
            return !FilterObjectsAtPoint(one, end, m_tolerance.equalPoint()).empty();
        });
        if (!atEnd)
            continue;
        // The pipes are extended while the fitting still exists, because its centre is where they
        // are led. Its slot is then set to null to keep the numbering of the index.
        m_engine.extendPipesToCentre(block, m_lines, {});
        ElementLoeschen(block);
        block = ObjectId();
    }

    m_engine.setConnectionUsed(point, 0);
    for (const ObjectId id : record.m_entities)
        ElementLoeschen(id);
    record.m_entities.clear();
    // Two equal points mean that the pipe was not cut. They are reset afterwards, so the same gap
    // is not closed a second time.
    if (!record.m_restorePointA.isEqualTo(record.m_restorePointB, m_tolerance))
        closeGap(record);
    record.m_restorePointA = Point3d();
    record.m_restorePointB = Point3d();
    if (!point.attributeId.isNull()) {
        m_engine.connectorBoxLinks().erase(point.attributeId);
        // The emptied record replaces the stored one. Otherwise a later run would load the ids of
        // lines that are gone.
        storeRecord(record, point);
    }
}

// Mends a pipe between the two restore points. If a line ends at each and they are parallel, they
// are joined; otherwise one end of the recorded pipe is moved across the gap.
void RigidRun::closeGap(const RigidConn::tConnection& record)
{
    const Point3d& a = record.m_restorePointA;
    const Point3d& b = record.m_restorePointB;
    auto lineEndingAt = [this](const Point3d& at) {
        for (const ObjectId id : m_lines) {
            tLineSeg line;
            if (line.Read(id) &&
                (line.m_start.isEqualTo(at, m_tolerance) || line.m_end.isEqualTo(at, m_tolerance)))
                return id;
        }
        return ObjectId();
    };
    const ObjectId atA = lineEndingAt(a);
    const ObjectId atB = lineEndingAt(b);
    tLineSeg first;
    tLineSeg second;
    if (!atA.isNull() && !atB.isNull() && atA != atB && first.Read(atA) && second.Read(atB) &&
        first.GetLineSeg3d().direction().isParallelTo(second.GetLineSeg3d().direction(),
                                                      m_tolerance)) {
        // The two pieces of the cut pipe become one line again.
        const Point3d farEnd =
            second.m_start.isEqualTo(b, m_tolerance) ? second.m_end : second.m_start;
        // For a pipe from 0 to 1000 cut between 400 and 600, the piece 0 to 400 gets 1000 as its
        // new end and the piece 600 to 1000 is dropped.
        if (first.m_start.isEqualTo(a, m_tolerance))
            first.m_start = farEnd;
        else
            first.m_end = farEnd;
        // The second piece goes only after the first has been written, so a failed write loses no
        // pipe.
        if (first.Write()) {
            ElementLoeschen(atB);
            std::erase(m_lines, atB);
            m_index->removeLine(atB);
        }
        return;
    }
    tLineSeg pipe;
    if (!pipe.Read(record.m_pipe))
        return;
    // The first end found at the gap is moved to the gap's other side, and the search stops there.
    for (int edge = 0; edge < 2; ++edge) {
        if (pipe.GetEdgePoint(edge).isEqualTo(a, m_tolerance)) {
            pipe.SetEdgePoint(edge, b);
            pipe.Write();
            return;
        }
        if (pipe.GetEdgePoint(edge).isEqualTo(b, m_tolerance)) {
            pipe.SetEdgePoint(edge, a);
            pipe.Write();
            return;
        }
    }
}

// Cuts the pipes at the points collected during the pass. splitLineAtBreakPoints gets its points
// through the shared list, so that is filled anew for each pipe.
void RigidRun::splitCollectedPipes()
{
    if (!m_engine.m_loopThrough)
        return;
    for (const auto& [pipe, pairs] : m_breakPoints) {
        pendingBreakPoints() = pairs;
        std::vector<ObjectId> pieces;
        splitLineAtBreakPoints(pipe, pieces);
        for (const ObjectId id : pieces)
            if (std::find(m_lines.begin(), m_lines.end(), id) == m_lines.end())
                addLine(id);
    }
    m_breakPoints.clear();
    clearPendingBreakPoints();
}

// The mark is drawn first because the list stores its id. If the list does not take the entry, the
// mark is erased again. Gives 1 for a new mark, otherwise 0.
int RigidRun::markUnconnectedAt(ObjectId component, const Point3d& position)
{
    const ObjectId marker = insertReportMark(position, true);
    if (markUnconnected(m_unconnected, component, position, marker)) {
        // The grid knows a mark by a running number that is not reused, while its place in the
        // list can change. m_markIndex leads from number to place and m_markItems back; the three
        // must be changed together.
        m_markGrid.insert(m_nextMark, PlanBox::around(position, 0.0));
        m_markIndex.emplace(m_nextMark, m_markItems.size());
        m_markItems.push_back(m_nextMark++);
        return 1;
    }
    ElementLoeschen(marker);
    return 0;
}

void RigidRun::unmarkUnconnectedAt(const Point3d& position)
{
    // Of the marks standing near, the one earliest in the list at the position goes.
    std::optional<std::size_t> found;
    for (const std::size_t item :
         m_markGrid.query(PlanBox::around(position, reachFor(m_tolerance.equalPoint())))) {
        const auto entry = m_markIndex.find(item);
        if (entry == m_markIndex.end())
            continue;
        const std::size_t index = entry->second;
        // The box of the grid query is just a preselection, so the position is compared once more.
        // The smallest index wins whatever order the grid answers in.
        if ((!found || index < *found) &&
            m_unconnected.positions[index].isEqualTo(position, m_tolerance))
            found = index;
    }
    if (found)
        unmarkAt(*found);
}

void RigidRun::unmarkAt(std::size_t index)
{
    if (!unmarkUnconnected(m_unconnected, static_cast<int>(index)) || index >= m_markItems.size())
        return;
    // The list put its last entry in the place of the one taken: so do the grid's items.
    m_markGrid.erase(m_markItems[index]);
    m_markIndex.erase(m_markItems[index]);
    // With five marks and index 1 taken out, the mark from place 4 now stands at 1 and its number
    // has to point there. If the last one was taken, nothing moves.
    if (index + 1 != m_markItems.size()) {
        m_markItems[index] = m_markItems.back();
        m_markIndex[m_markItems[index]] = index;
    }
    m_markItems.pop_back();
}

// Starts at the end of the list, so that no entry has to be moved into a gap.
void RigidRun::unmarkAll()
{
    while (!m_unconnected.components.empty())
        unmarkAt(m_unconnected.components.size() - 1);
}

// Clears away what was meant for the run alone: marks, highlight and substitutes. The drawn routes
// stay. The index is withdrawn first, so the engine does not consult it during the clearing.
void RigidRun::finish()
{
    m_engine.setRunIndex(nullptr);
    unmarkAll();
    redraw(m_highlighted, kUnhighlight);
    m_highlighted = ObjectId();
    for (const ObjectId id : m_substitutes)
        ElementLoeschen(id);
    m_substitutes.clear();
}

} // namespace plantools::connect
