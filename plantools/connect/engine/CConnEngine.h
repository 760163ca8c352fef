// CConnEngine: the module's one object that knows how components, boxes and pipes connect.
#pragma once

#include "plantools/connect/engine/ConnTypes.h"
#include "plantools/connect/engine/IdTable.h"
#include "plantools/connect/engine/PointIndex.h"
#include "plantools/connect/engine/PointKey.h"
#include "plantools/connect/engine/SpatialGrid.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class ConnEngineServices;
struct FrameworkConnection;
struct tPipeRun;

namespace RigidConn {
class tConnection;
}

namespace plantools::connect {
class ConnRunIndex;
}

namespace host::db {
class Attribute;
class Database;
} // namespace host::db

// Created on first use, destroyed at module unload. Runs on the host's user-interface thread
// only; its state is shared by every command, so a caller resets it before relying on it.
class CConnEngine {
public:
    CConnEngine();
    CConnEngine(const CConnEngine&) = delete;
    CConnEngine& operator=(const CConnEngine&) = delete;

    static CConnEngine* getInstance();
    // The module's static clean-up at unload; a later getInstance builds a fresh engine.
    static void destroyInstance();

    // The module's services; not owned. Without them the engine works on defaults.
    void setServices(ConnEngineServices* services) { m_services = services; }
    // The services every engine made by getInstance starts with; the module sets them when it
    // is mapped and clears them when it ends.
    static void setModuleServices(ConnEngineServices* services);
    ConnEngineServices* services() const { return m_services; }

    // Media and filters.
    ConnTypes::EPipeType getMediumTypeOfLayer(const std::string& name) const;
    ConnTypes::EPipeType getAttributeMedium(const host::db::Attribute& attribute) const;
    ConnTypes::EPipeType getAttributeMedium(const std::string& tag, const std::string& text) const;
    static bool matchesMedium(int mask, ConnTypes::EPipeType medium, bool allowGeneric,
                              bool ringAsCold);
    std::string getMediumName(ConnTypes::EPipeType medium) const;
    ConnTypes::EPipeType getMediumType(const std::string& name) const;

    // Lifetime of a run.
    void reset(int mode, int readSettings);
    void resetDefaults() { reset(0, 1); }
    void recordCreated(host::db::ObjectId id);
    std::vector<host::db::ObjectId>& takeCreatedIds(bool take);

    // Point index of the drawing's pipe ends and connection attributes.
    void indexDrawingPoints(host::db::Database* database = nullptr);
    int findPipeEndAtPoint(const host::geom::Point3d& point, host::db::ObjectId& pipeId) const;
    int findAttributeAtPoint(const host::geom::Point3d& point, host::db::ObjectId& attributeId,
                             host::db::ObjectId& ownerId) const;
    // Block name of an indexed block reference; empty when it is not in the index.
    std::string indexedBlockName(host::db::ObjectId blockReferenceId) const;

    // Media per object and per attribute.
    int getObjectMediumMask(host::db::ObjectId id);
    bool hasOnlyGenericPoints(host::db::ObjectId id);
    int collectMediumMask(const std::vector<host::db::ObjectId>& ids);
    void resolveGenericMedia(const std::vector<host::db::ObjectId>& ids);

    // Reading points: an attribute of a block reference, a framework connection.
    std::optional<ConnTypes::tAttrData> readAttributePoint(host::db::ObjectId attributeId);
    ConnTypes::tAttrData readFrameworkPoint(const FrameworkConnection& connection) const;

    // Connection points of components: collected by medium, free, used, nearest.
    int getConnections(host::db::ObjectId id, int mask, bool allowGeneric,
                       ConnTypes::AttrArray& points);
    int getFreeConnections(host::db::ObjectId id, int mask, bool allowGeneric,
                           ConnTypes::AttrArray& points);
    void setConnectionUsed(const ConnTypes::tAttrData& point, int used);
    void freeConnectionAtPipe(host::db::ObjectId id, host::db::ObjectId pipeId);
    int findConnectionByTag(host::db::ObjectId id, const std::string& tag,
                            ConnTypes::tAttrData& point);
    static int findNearestConnection(const ConnTypes::AttrArray& points,
                                     const host::geom::Point3d& point);
    static bool findConnectionNearestToCurve(const ConnTypes::AttrArray& points,
                                             host::db::ObjectId curveId, int& index,
                                             host::geom::Point3d& pointOnCurve);

    // 1 when a pipe (or, with a count above 0, an object of `others`) already lies at the point
    // or, for a point through a box of `boxes`, at one of the box's points.
    int isConnectionOccupied(const ConnTypes::tAttrData& point,
                             const std::vector<host::db::ObjectId>& pipes,
                             const std::vector<host::db::ObjectId>& boxes,
                             const std::vector<host::db::ObjectId>& others, int count,
                             double tolerance);
    // The same with the lists' answers at a point given by the caller: whether a pipe of the
    // list lies at the point, and the boxes of the list standing at it, in list order.
    using PipeAtPoint = std::function<bool(const host::geom::Point3d&)>;
    using BoxesAtPoint = std::function<std::vector<host::db::ObjectId>(const host::geom::Point3d&)>;
    int isConnectionOccupied(const ConnTypes::tAttrData& point, const PipeAtPoint& pipeAt,
                             const BoxesAtPoint& boxesAt,
                             const std::vector<host::db::ObjectId>& others, int count,
                             double tolerance);
    // Puts the point to connect to the target first: the nearest one in plain use; in a run the
    // free points of the target's medium first, the nearest of them in front.
    void orderConnectionsForTarget(host::db::ObjectId id, const ConnTypes::tPipeData& target,
                                   ConnTypes::AttrArray& points);
    bool isConnectedObject(host::db::ObjectId id) const;

    // The look-ups of the run that is under way, by which the engine finds boxes standing at a
    // point without walking the drawing; not owned, null outside a run.
    // The box search's window is read with it.
    void setRunIndex(const plantools::connect::ConnRunIndex* index);

    // The connector box of a point: the linked one, in a run one standing at the point, else a
    // new one, which is recorded and linked. Water points put the run's installation type on it.
    host::db::ObjectId getConnectorBox(host::db::ObjectId& boxId, const ConnTypes::tAttrData& point,
                                       double rotation, host::db::ObjectId layerId);
    // Moves the pipes at the object's generic points to its reference point and erases the
    // markers there; 1 when a pipe changed.
    int extendPipesToCentre(host::db::ObjectId id, const std::vector<host::db::ObjectId>& pipes,
                            const std::vector<host::db::ObjectId>& markers);
    // Replaces a manifold by its variant with one more outlet, keeping used outlets used and its
    // supply line attached.
    bool addManifoldSocket(host::db::ObjectId& manifoldId);

    // Rigid connection: the run behind the command that connects placed components to the
    // pipes of their media, and the choice of the point to connect.
    void connectRigid();
    // The point of the list to use: its index, -1 when none is taken, -2 when the user stops.
    int chooseConnection(const ConnTypes::AttrArray& points, int mask);
    // 1 with a free point of the object chosen by the user (or the only one).
    int chooseFreeConnection(host::db::ObjectId id, ConnTypes::tAttrData& point);

    // Rigid route drawing from a connection point to the target's pipe; 1 when drawn. Every
    // entity drawn goes to the created ids.
    int drawRigidConnection(const ConnTypes::tAttrData& point, RigidConn::tConnection& target,
                            int trim, int perpendicular);
    // The object's point for the target's medium, then the route to it; 0 without a point.
    int connectRigidFromObject(host::db::ObjectId id, RigidConn::tConnection& target, int trim);
    // 1 with the object's point to connect to the target's medium.
    int findStartConnection(host::db::ObjectId id, const RigidConn::tConnection& target,
                            ConnTypes::tAttrData& point);
    // The loop-through route through a connector box; 1 when drawn.
    int planRigidRoute(const ConnTypes::tAttrData& point, RigidConn::tConnection& target, int trim);

    // Pipe runs over the point index (built first by the caller): the pipes of a run from
    // component to component, the open pipe ends, and a block cut into a pipe.
    int tracePipeRun(tPipeRun& run);
    int followPipeRun(const host::geom::Point3d& point, tPipeRun& run, bool atEnd);
    // Where a run that arrived at the attribute leaves the component; false when it does not.
    bool findPassThroughConnection(host::db::ObjectId componentId,
                                   host::db::ObjectId arrivalAttributeId, const tPipeRun& run,
                                   host::geom::Point3d& point);
    // Boilers, manifolds, pumps, valves, meters, tees, boxes and the like end a run.
    bool isRunEndBlock(host::db::ObjectId blockReferenceId) const;
    // The pipe ends on the layers where no other line ends and no attribute sits, in the
    // drawing's order: of the drawing as the index took it, whose objects it does not open.
    void findOpenPipeEnds(const std::vector<host::db::ObjectId>& layerIds,
                          std::vector<host::geom::Point3d>& points) const;
    // Takes the device's connection routes away and reports, per connection point of mask 8447,
    // the pipe the route met and where; `joined` 1 where that pipe is a piece of a straight
    // pipe the route had split. False when the device has no such point or no readable
    // connection settings.
    bool tracePipesFromObject(host::db::ObjectId deviceId, std::vector<ConnTypes::tPipeData>& pipes,
                              std::vector<int>& joined);
    // Cuts the pipe under a block placed on it between the block's outer points; 1 when cut.
    int insertBlockIntoPipe(host::db::ObjectId blockId, host::db::ObjectId pipeId,
                            host::db::ObjectId& newId);
    // Whether a two-way block standing along a line goes into it shrunk
    // (`insertBlockIntoPipe`): the line is hardly longer than the spacing of the block's points,
    // and the shrunk points still lie on it, so that the line keeps a piece on either side.
    bool fitsShrunkIntoLine(host::db::ObjectId blockId, host::db::ObjectId lineId);

    // Connecting points, objects, manifolds and pipes with connection lines; each answers the
    // line drawn (also in `out`), null when it drew nothing. Mode 1 lets the user drag the line;
    // mode 0 computes it from the heights.
    host::db::ObjectId connectTwoConnections(host::db::ObjectId& out, const ConnTypes::tAttrData& a,
                                             const ConnTypes::tAttrData& b, double height,
                                             host::db::ObjectId layerId, double x2,
                                             double secondHeight);
    host::db::ObjectId connectObjects(host::db::ObjectId& out, host::db::ObjectId a,
                                      host::db::ObjectId b, int mask, double height,
                                      host::db::ObjectId layerId);
    host::db::ObjectId connectObjectToManifold(host::db::ObjectId& out, host::db::ObjectId manifold,
                                               host::db::ObjectId other, bool manifoldFirst,
                                               int mask, double height, host::db::ObjectId layerId);
    host::db::ObjectId connectBoxesOfTwoPointBlock(host::db::ObjectId& out,
                                                   host::db::ObjectId blockId, int mask,
                                                   double height, host::db::ObjectId layerId);
    // To a pipe, with a tee placed where the line meets it.
    host::db::ObjectId connectObjectToPipe(host::db::ObjectId& out, host::db::ObjectId objectId,
                                           host::db::ObjectId pipeId, int mask,
                                           const host::geom::Point3d& picked,
                                           host::db::ObjectId layerId);
    host::db::ObjectId connectConnectionToPipe(host::db::ObjectId& out,
                                               const ConnTypes::tAttrData& point,
                                               host::db::ObjectId pipeId,
                                               const host::geom::Point3d& picked,
                                               host::db::ObjectId layerId);
    host::db::ObjectId drawConnectionToPipe(host::db::ObjectId& out,
                                            const ConnTypes::tAttrData& point,
                                            host::db::ObjectId pipeId,
                                            const host::geom::Point3d& picked,
                                            host::db::ObjectId layerId);
    // A row of drainage components standing at right angles to the target pipe gets one
    // bevelled branch, which becomes the target; true when drawn.
    bool connectRowToPipe(ConnTypes::tPipeData& target, const std::vector<host::db::ObjectId>& ids);
    // The flexible connection: object to object or to a pipe, again and again, until the user
    // ends it.
    void connectFlexible();

    // The connections in which the user names the pipes: manual (with the hose and
    // pressure-pipe variants), single-pipe radiators, and the pipe prompts they share.
    void connectManual();
    void connectSinglePipe();
    void connectObjectsRigid(const std::vector<host::db::ObjectId>& ids, host::db::ObjectId lastId,
                             const ConnTypes::tPipeData& pipe);
    // The pipes picked, one per medium of the collected mask; 0 when the user cancelled.
    int choosePipesByMedium(ConnTypes::PipeArray& pipes);
    // 1 when a pipe was picked, 0 when declined or nothing picked, -1 when cancelled.
    int askPipeForConnection(ConnTypes::tPipeData& pipe, const char* prompt, bool checkMedium);

    int mode() const { return m_mode; }
    int drawingType() const { return m_drawingType; }
    double fittingScale() const { return m_fittingScale; }
    double drawingUnit() const { return m_drawingUnit; }
    const std::string& installationType() const { return m_installationType; }
    // The installation type written into the water connector boxes the engine places; the
    // scheme drawing sets its own after the defaults were read.
    void setInstallationType(const std::string& text) { m_installationType = text; }
    int collectedMediumMask() const { return m_collectedMask; }
    // The cached medium of an attribute; nothing when it is not cached.
    std::optional<ConnTypes::EPipeType> cachedAttributeMedium(host::db::ObjectId id) const;
    std::optional<int> cachedObjectMask(host::db::ObjectId id) const;
    // Drops the cached medium of an attribute whose text was changed, so that it is read anew.
    void forgetAttributeMedium(host::db::ObjectId id) { m_attributeMedia.erase(id); }

    // Connector-box links and the used-connection record, by the point's attribute id.
    std::unordered_map<host::db::ObjectId, host::db::ObjectId>& connectorBoxLinks()
    {
        return m_boxLinks;
    }
    plantools::connect::IdTable<int>& usedConnections() { return m_usedConnections; }

    // Flags the commands set around their runs.
    int m_preselectMedium = 0;
    int m_isometric = 0;
    int m_pressurePipe = 0;
    int m_loopThrough = 0;
    int m_hose = 0;
    int m_flexibleLine = 0;
    // The points chosen on the first and second object of a flexible connection.
    ConnTypes::tAttrData m_firstPoint;
    ConnTypes::tAttrData m_secondPoint;
    // A pipe chosen in advance; the pipe prompt takes it instead of asking.
    ConnTypes::tPipeData m_presetPipe;

private:
    // The points of a box or a plain point that have no entry in the used-connection record
    // (mode 0) or are not marked used and touch no pipe (mode 1).
    void appendIfFree(const ConnTypes::tAttrData& point, int mask, bool touchingPipes,
                      ConnTypes::AttrArray& out);

    // The connector box the services find standing at the point.
    host::db::ObjectId findConnectorBoxAt(const host::geom::Point3d& point) const;

    ConnEngineServices* m_services = nullptr;
    const plantools::connect::ConnRunIndex* m_runIndex = nullptr;
    // The box search's drawing unit and fitting scale, read when the run began.
    double m_boxWindowUnit = 1.0;
    double m_boxWindowFitScale = 1.0;
    int m_mode = 0;
    int m_drawingType = 0;
    std::map<std::string, ConnTypes::EPipeType> m_layerCodes;
    std::map<std::string, ConnTypes::EPipeType> m_mediumNames;
    plantools::connect::IdTable<int> m_objectMasks;
    plantools::connect::IdTable<ConnTypes::EPipeType> m_attributeMedia;
    std::unordered_map<host::db::ObjectId, host::db::ObjectId> m_boxLinks;
    plantools::connect::IdTable<int> m_usedConnections;
    int m_collectedMask = 0;
    double m_fittingScale = 20.0;
    double m_drawingUnit = 1.0;
    std::string m_installationType;
    plantools::connect::PointIndex m_pipeEnds;
    // The entries made for lines, which come before those made for polylines, and the places of
    // those of them a polyline's end took over.
    std::size_t m_lineEntries = 0;
    std::vector<std::uint32_t> m_lineEntriesOfPolylines;
    // Every line whose ends the index took, with its ends and their places in the index (as
    // setAll() reports them), in the drawing's order: a line whose ends later lines took over in
    // the index still ends there.
    struct IndexedLine {
        host::geom::Point3d start;
        host::geom::Point3d end;
        std::uint32_t places[2];
    };
    std::vector<IndexedLine> m_indexedLines;
    // The plan's extent of the finite coordinates of the points the index took and of the
    // attributes; an empty extent has its least above its greatest.
    plantools::connect::PlanBox m_indexedExtent;
    PointMap<host::db::ObjectId> m_attributesAt;
    std::unordered_map<host::db::ObjectId, std::string> m_blockNames;
    std::vector<host::db::ObjectId> m_created;
};

// The medium of a framework connection from its calculation type and usage.
ConnTypes::EPipeType getFrameworkConnectionMedium(const CConnEngine& engine,
                                                  const std::string& calculationType,
                                                  const std::string& usage);

// The translated prompt for choosing a pipe of exactly that medium; empty for any other value.
std::string getPipeChoicePrompt(const CConnEngine& engine, ConnTypes::EPipeType medium);

// The nearest pair of points of two arrays; false with -1, -1 when either is empty.
bool findNearestConnectionPair(const ConnTypes::AttrArray& first,
                               const ConnTypes::AttrArray& second, int& firstIndex,
                               int& secondIndex);

bool isBlockReference(host::db::ObjectId id);
// True for a block reference whose block is named as a manifold.
bool isManifoldBlock(host::db::ObjectId blockReferenceId);
// The rotation of the block reference that owns the attribute.
bool getAttributeOwnerRotation(host::db::ObjectId attributeId, double& angle);

// The owner of an attribute; null when it cannot be opened.
host::db::ObjectId getAttributeOwner(host::db::ObjectId attributeId);
