// RigidRun: one run of the rigid connection, from the pick-first set or the user's picks to the
// connections drawn and recorded.
#pragma once

#include "plantools/connect/engine/BreakPoints.h"
#include "plantools/connect/engine/CConnSettings.h"
#include "plantools/connect/engine/ConnRunIndex.h"
#include "plantools/connect/engine/ConnTypes.h"
#include "plantools/connect/engine/UnconnectedMarks.h"
#include "plantools/connect/engine/tConnection.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Tol.h"
#include "platform/host/geom/Vector3d.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CConnEngine;

namespace plantools::connect {

// Draws the route from a point to the record's target; 1 when drawn, every entity drawn in the
// engine's created ids. The command passes the engine's rigid route drawing.
using RouteDrawer = std::function<int(const ConnTypes::tAttrData& point,
                                      RigidConn::tConnection& target, int trim, int perpendicular)>;

class RigidRun {
public:
    RigidRun(CConnEngine& engine, RouteDrawer drawRoute);
    ~RigidRun();
    RigidRun(const RigidRun&) = delete;
    RigidRun& operator=(const RigidRun&) = delete;

    // The whole command: start, passes until the user ends or nothing is left, clean-up.
    void run();

    // Marks the component unconnected with a problem marker at the position; 1 when marked.
    int markUnconnectedAt(host::db::ObjectId component, const host::geom::Point3d& position);
    // Takes back the mark at the position, if there is one.
    void unmarkUnconnectedAt(const host::geom::Point3d& position);
    // Takes back every mark, the last one first.
    void unmarkAll();
    const tUnconnectedList& unconnected() const { return m_unconnected; }

private:
    bool start();
    void collectDrawing();
    std::vector<host::db::ObjectId> pickFirstSet();
    // The object the user picks; nothing when the run is to end.
    std::optional<host::db::ObjectId> promptForObject();
    void processObject(host::db::ObjectId id);
    void connectComponent();
    // Connects the j-th point; false when the work on this component ends.
    bool connectPoint(std::size_t j);
    bool askForPipe(std::size_t j, std::size_t chosen);
    void reconnectToPickedPipe(host::db::ObjectId lineId);
    // Takes a point's old route away: the fittings at its ends, its entities and the gap it cut.
    void removeOldRoute(RigidConn::tConnection& record, const ConnTypes::tAttrData& point);
    void closeGap(const RigidConn::tConnection& record);
    // The target on the far side of the pipe when the chamfer piece of the route was picked.
    std::optional<host::geom::Point3d> mirroredChamferTarget(const RigidConn::tConnection& record,
                                                             host::db::ObjectId lineId) const;
    // The opposite pipe end when the pipe was picked past the route towards an end where
    // another line goes on.
    std::optional<host::geom::Point3d>
    pipeEndBeyondRoute(const RigidConn::tConnection& record) const;
    void recordDrawn(RigidConn::tConnection& record, const ConnTypes::tAttrData& point);
    // Remembers which connection of the framework object each attribute of its substitute
    // stands for, so that records go to the object and outlive the substitute.
    void rememberSubstitute(host::db::ObjectId object, host::db::ObjectId substitute);
    // Where a point's record is kept: the point's attribute under "Connection", or, for a
    // point of a framework object, the object under "Connection" with the connection's number.
    std::pair<host::db::ObjectId, std::string> recordPlace(const ConnTypes::tAttrData& point) const;
    // Where the options of the run are kept for the current component: the framework object a
    // substitute stands for, else the component itself.
    host::db::ObjectId settingsPlace() const;
    int loadRecord(RigidConn::tConnection& record, const ConnTypes::tAttrData& point) const;
    void storeRecord(RigidConn::tConnection& record, const ConnTypes::tAttrData& point) const;
    void splitCollectedPipes();
    void finish();

    // The run's lists near a point, from the index: whether one of the lines lies at it, the
    // blocks standing at it in list order.
    bool lineAt(const std::function<std::vector<host::db::ObjectId>(const PlanBox&)>& linesNear,
                const host::geom::Point3d& at) const;
    std::vector<host::db::ObjectId> blocksAt(const host::geom::Point3d& at) const;
    void addLine(host::db::ObjectId id);
    // Whether the entity lies on a layer that is off or frozen; each layer is looked at once a
    // run, as the planner does not switch layers while the command runs.
    bool onHiddenLayer(host::db::ObjectId id);
    // Takes back the mark at the index of the list.
    void unmarkAt(std::size_t index);

    // The medium's dimension from the framework, read once per medium and run: the media
    // stay as they are while the run draws.
    int mediumDimension(const std::string& name);
    std::string translate(const std::string& text) const;
    bool isHandled(ConnTypes::EPipeType medium) const;

    CConnEngine& m_engine;
    RouteDrawer m_drawRoute;

    std::vector<host::db::ObjectId> m_blocks;
    std::vector<host::db::ObjectId> m_circles;
    std::vector<host::db::ObjectId> m_lines;
    std::unique_ptr<ConnRunIndex> m_index;
    host::geom::Tol m_tolerance;
    double m_unit = 1.0;
    double m_searchDistance = 0.0;
    double m_toleranceSetting = 0.0;
    ConnTypes::EPipeType m_activeMedium = ConnTypes::kNoMedium;
    std::string m_activeTrade;
    bool m_preselectFilter = false;
    CConnSettings m_runSettings;
    // The component that holds the run's options already in this pass; null before its first
    // drawn connection.
    host::db::ObjectId m_settingsStoredOn;

    bool m_several = false;
    bool m_stopped = false;
    bool m_picked = false;
    host::geom::Point3d m_pickPoint;
    std::vector<host::db::ObjectId> m_preselected;
    std::vector<host::db::ObjectId> m_substitutes;
    // Substitute to the framework object it stands for; a substitute's attribute to its
    // object and the connection's number (counted from 1).
    std::map<host::db::ObjectId, host::db::ObjectId> m_substituteOwners;
    std::map<host::db::ObjectId, std::pair<host::db::ObjectId, int>> m_substitutePoints;

    // The current component and its points, with one record per point.
    host::db::ObjectId m_component;
    host::db::ObjectId m_highlighted;
    std::string m_blockName;
    std::string m_layerName;
    host::geom::Point3d m_reference;
    ConnTypes::AttrArray m_points;
    std::vector<RigidConn::tConnection> m_records;
    std::vector<ConnTypes::EPipeType> m_handled;
    std::vector<host::db::ObjectId> m_exclusion;
    std::optional<host::geom::Vector3d> m_excluded;

    std::map<std::string, int> m_mediumDimensions;
    std::map<host::db::ObjectId, bool> m_hiddenLayers;
    std::map<host::db::ObjectId, std::vector<tBreakPair>> m_breakPoints;
    tUnconnectedList m_unconnected;
    // The marks' positions, one grid item per entry of the list, in the list's order, and
    // each item's place in the list.
    SpatialGrid m_markGrid{1000.0};
    std::vector<std::size_t> m_markItems;
    std::unordered_map<std::size_t, std::size_t> m_markIndex;
    std::size_t m_nextMark = 0;
};

} // namespace plantools::connect
