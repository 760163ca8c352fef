// The scheme converter's pipes in the scheme drawing: a branch line per storey row and medium with
// the stubs to the symbols' points (through connector boxes where a point asks for one), a riser
// per medium lane with the start symbol of the plant's first run, ties between the runs, and the
// fittings on the drawn lines.
#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/fittings/CFittingsContext.h"
#include "plantools/converter/CScConfig.h"
#include "plantools/converter/CScConverter.h"
#include "plantools/equipment/RadiatorDrawData.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <algorithm>
#include <array>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

constexpr double kThreeQuarterTurn = 4.71238898038469;
// How far a start symbol stands below the lowest branch line it feeds: room for the start
// symbol and a pump in the lane between them.
constexpr double kStartBelowLowest = 600.0;

// The end a stub leaves from: a connection point itself, or the nearer end of its connector box.
struct tStubEnd {
    ConnTypes::tAttrData* data = nullptr;
    SC::tAttribute* point = nullptr;
    SgDraw::tTeePlacement::tEnd* box = nullptr;

    Point3d lineStart() const { return box ? box->points[0] : point->line.startPoint(); }
    Point3d lineEnd() const { return box ? box->points[1] : point->line.endPoint(); }
    // Whether a stub was drawn from it: a line id for a point, a handle value for a box end.
    bool hasLine() const { return box ? box->link != 0 : !point->lineId.isNull(); }
    void setLine(const Point3d& from, const Point3d& to) const
    {
        if (box) {
            box->points[0] = from;
            box->points[1] = to;
        } else {
            point->line = host::geom::LineSeg3d(from, to);
        }
    }
    void setLineId(ObjectId id) const
    {
        if (box)
            box->link = static_cast<std::int64_t>(id.handle().value);
        else
            point->lineId = id;
    }
    void markDrawn() const
    {
        if (box)
            box->used = 1;
        else
            point->drawn = 1;
    }
};

tStubEnd scNearestEnd(SC::tAttribute& attribute, const Point3d& point, int side)
{
    tStubEnd end;
    if (attribute.tee) {
        SG::tAttrConn* nearer = SgDraw::findNearestConnector(*attribute.tee, point, side);
        if (!nearer)
            return end;
        end.box = static_cast<SgDraw::tTeePlacement::tEnd*>(nearer);
        end.data = &end.box->data;
        return end;
    }
    if (side != -1 && attribute.drawn == side)
        return end;
    end.point = &attribute;
    end.data = &attribute.data;
    return end;
}

} // namespace

ObjectId CScConverter::addSideLine(const Point3d& from, const Point3d& to)
{
    if (!m_sideDrawing || from.isEqualTo(to, m_tolerance))
        return {};
    auto line = std::make_unique<host::db::Line>(from, to);
    if (!m_currentLayer.isNull())
        line->setLayer(m_currentLayer);
    host::db::ObjectPtr<host::db::BlockTableRecord> space(m_sideDrawing->modelSpaceId(),
                                                          host::db::OpenMode::ForWrite);
    if (!space)
        return {};
    const auto appended = space->appendEntity(std::move(line));
    return appended ? *appended : ObjectId();
}

void CScConverter::drawRunsAndChains()
{
    buildChains();
    drawChains();
    for (auto& plant : m_net.plants)
        drawStartSymbols(*plant);
    // The sheet reaches beyond the symbols and risers by a margin on either side.
    if (!m_symbolBounds.isEmpty()) {
        const double margin = 500.0 * m_drawingUnit + 312.5 * m_drawingUnit;
        m_sheetExtents.addPoint(m_symbolBounds.minPoint() - host::geom::Vector3d(margin, 0, 0));
        m_sheetExtents.addPoint(m_symbolBounds.maxPoint() + host::geom::Vector3d(margin, 0, 0));
    }
}

void CScConverter::drawStartSymbols(SC::tvxNetAnlage& plant)
{
    const int netType = m_config ? m_config->getNetType() : -1;
    std::array<ObjectId, 3> starts{};
    // The line drawn for each lane of the run before, which a tie may have to lengthen.
    std::array<ObjectId, 3> before{};
    std::array<ObjectId, 3> drawn{};
    // The lines of the first run's lanes: a node of the main is drawn into one of them.
    std::array<ObjectId, 3> firstLanes{};
    for (std::size_t j = 0; j < plant.runs.size(); ++j) {
        if (j == 1)
            firstLanes = drawn;
        before = drawn;
        drawn = {};
        SC::tPipeRun& run = *plant.runs[j];
        // The lowest branch line that leaves the run's lanes to a consumer: a row of the plant's
        // own storey hangs at its floor, below the storey's middle where the lanes would start.
        // The plant's start itself, drawn in its row, is fed by no branch line.
        double lowest = SC::kMaxDouble;
        for (const auto& chain : plant.graph.chains)
            if (chain->level && chain->level->run == &run &&
                std::any_of(chain->nodes.begin(), chain->nodes.end(),
                            [&](const SC::tGraphNode* node) { return node != plant.graph.root; }))
                lowest = std::min(lowest, chain->height);
        for (std::size_t k = 0; k < m_media.size() && k < starts.size(); ++k) {
            const int medium = m_media[k];
            SC::tLane* lane = run.laneOf(medium);
            if (!lane || !lane->used())
                continue;
            // The plant's storey: its risers start there.
            SC::tPipeRunLevel& ground = run.levelOf(plant.baseStorey, m_drawingUnit);
            const double tie = tieHeight(ground, k);
            m_currentLayer = pipeLayer(lane->medium, ground.storeyKey, true);
            if (starts[k].isNull()) {
                // The start stands in the middle of the plant's storey, or below every branch
                // line of the lanes, so that each is joined to the lane that feeds it.
                const double middle = (ground.top + ground.bottom) / 2;
                lane->lower.y =
                    lowest < middle ? lowest - kStartBelowLowest * m_drawingUnit : middle;
                drawn[k] = addSideLine(lane->lower, lane->upper);
                const double scale = 50.0 * 0.5 * m_drawingUnit;
                ObjectId start;
                switch (netType) {
                case 0:
                case 2:
                    start = insertSideBlock(blockDefinition(netType == 0 ? "S_12" : "G_12"),
                                            lane->lower, {scale, scale, scale}, kThreeQuarterTurn,
                                            symbolLayer(lane->medium, true, ground.storeyKey));
                    starts[k] = start;
                    break;
                case 1:
                    if (medium == 2) {
                        const SC::tLane* flow = run.laneOf(1);
                        const Point3d at = flow ? flow->lower : lane->lower;
                        const double size = m_drawingUnit * at.distanceTo(lane->lower);
                        start = insertSideBlock(blockDefinition("H_12"), at, {size, size, size},
                                                kThreeQuarterTurn,
                                                symbolLayer(0, false, ground.storeyKey, "SYMBOLE"));
                        starts[0] = start;
                        starts[k] = start;
                    }
                    break;
                default:
                    break;
                }
            } else if (j > 0) {
                SC::tLane* previous = plant.runs[j - 1]->laneOf(medium);
                const double fromX = previous ? previous->lower.x : lane->lower.x;
                addSideLine(Point3d(fromX, tie, 0), Point3d(lane->lower.x, tie, 0));
                // A run that stays in the plant's storey (its start, say) may end below the
                // tie: its lane is drawn on to meet it.
                if (previous && previous->used() &&
                    (tie > previous->upper.y || tie < previous->lower.y)) {
                    previous->addHeight(tie);
                    if (host::db::ObjectPtr<host::db::Line> line(before[k],
                                                                 host::db::OpenMode::ForWrite);
                        line) {
                        line->setStartPoint(previous->lower);
                        line->setEndPoint(previous->upper);
                    }
                    m_symbolBounds.addPoint(previous->upper);
                }
                lane->addHeight(tie);
                drawn[k] = addSideLine(lane->lower, lane->upper);
            }
            m_symbolBounds.addPoint(lane->lower);
            m_symbolBounds.addPoint(lane->upper);
        }
    }
    if (plant.runs.size() == 1)
        firstLanes = drawn;
    SC::tGraphNode* root = plant.graph.root;
    if (!root || root->laneMedium == 0)
        return;
    for (std::size_t k = 0; k < m_media.size() && k < firstLanes.size(); ++k)
        if (m_media[k] == root->laneMedium) {
            placeInLane(plant, *root, k, firstLanes[k], netType == 1 ? starts[0] : starts[k]);
            return;
        }
}

double CScConverter::tieHeight(const SC::tPipeRunLevel& ground, std::size_t k) const
{
    // Under the ceiling of the plant's storey, in drawing units like every height.
    return ground.bottom + (2500.0 - 50.0 * static_cast<double>(k)) * m_drawingUnit;
}

void CScConverter::placeInLane(SC::tvxNetAnlage& plant, SC::tGraphNode& node, std::size_t k,
                               ObjectId line, ObjectId start)
{
    Heizkoerper::tDrawData radiator;
    SC::tLane* lane = plant.runs.empty() ? nullptr : plant.runs.front()->laneOf(node.laneMedium);
    host::db::ObjectPtr<host::db::Line> drawnLane(line);
    if (!lane || !lane->used() || !drawnLane) {
        // No lane to stand in: the symbol where the layout put it, so that nothing is lost.
        drawNodeSymbol(node, 0.0, radiator);
        return;
    }
    const ObjectId laneLayer = drawnLane->layerId();
    drawnLane.close();
    // The stretch of the lane it may take: above the start symbol, below the first branch line
    // or tie that leaves the lane.
    const double gap = 50.0 * m_drawingUnit;
    double from = lane->lower.y;
    host::geom::Extents3d startExtents;
    if (!start.isNull() && getEntityExtents(start, startExtents) && !startExtents.isEmpty())
        from = std::max(from, startExtents.maxPoint().y);
    double to = lane->upper.y;
    SC::tPipeRun* first = plant.runs.front().get();
    for (const auto& chain : plant.graph.chains)
        if (chain->level && chain->level->run == first && chain->medium == node.laneMedium &&
            !chain->nodes.empty() && chain->height > from)
            to = std::min(to, chain->height);
    if (plant.runs.size() > 1) {
        const double tie = tieHeight(first->levelOf(plant.baseStorey, m_drawingUnit), k);
        if (tie > from)
            to = std::min(to, tie);
    }
    // The way on towards the consumers: the point whose net connection leads into the plant's
    // sections, as the way back to the heat source lies on none.
    std::string onward;
    for (const SC::tAttribute& attribute : node.attributes)
        if (attribute.connection && attribute.connection->connected &&
            plant.graph.sectionOfComponent.find(attribute.connection->connected))
            onward = attribute.data.GetTag();
    // Turned a quarter so that its points lie on the lane, the way on upwards.
    const double height = node.position.y;
    node.position = Point3d(lane->lower.x, 0.0, 0.0);
    double rotation = 1.5707963267948966;
    // The trial symbols that measure it are erased again: the sheet keeps none of them.
    const host::geom::Extents3d bounds = m_symbolBounds;
    ObjectId drawn;
    ConnTypes::AttrArray points;
    for (int attempt = 0; attempt < 2; ++attempt) {
        drawn = drawNodeSymbol(node, rotation, radiator);
        if (drawn.isNull())
            return;
        points.clear();
        CConnEngine::getInstance()->getConnections(drawn, 0xFFFFF, true, points);
        const auto up = std::find_if(points.begin(), points.end(), [&](const auto& p) {
            return !onward.empty() && p.GetTag() == onward;
        });
        const bool downwards =
            up != points.end() && std::any_of(points.begin(), points.end(), [&](const auto& p) {
                return p.position.y > up->position.y + m_tolerance.equalPoint();
            });
        if (!downwards || attempt == 1)
            break;
        ElementLoeschen(drawn);
        m_symbolBounds = bounds;
        rotation = kThreeQuarterTurn;
    }
    ElementLoeschen(drawn);
    m_symbolBounds = bounds;
    if (points.size() != 2) {
        // Not a component with a way in and out after all: it stays beside the lane.
        node.position = Point3d(lane->lower.x + m_nodeGap, height, 0.0);
        drawNodeSymbol(node, 0.0, radiator);
        return;
    }
    const double low = std::min(points[0].position.y, points[1].position.y);
    const double high = std::max(points[0].position.y, points[1].position.y);
    // Its own height where its points fit into the stretch, else the stretch's middle.
    double y = height;
    if (y + low < from + gap || y + high > to - gap)
        y = (from + to) / 2 - (low + high) / 2;
    // The points onto the lane, wherever the symbol has them across.
    const double across = lane->lower.x - points[0].position.x;
    node.position = Point3d(lane->lower.x + across, y, 0.0);
    if (drawNodeSymbol(node, rotation, radiator).isNull())
        return;
    // The lane runs into the lower point and on from the upper one.
    m_currentLayer = laneLayer;
    if (host::db::ObjectPtr<host::db::Line> cut(line, host::db::OpenMode::ForWrite); cut)
        cut->setEndPoint(Point3d(lane->lower.x, y + low, 0.0));
    addSideLine(Point3d(lane->lower.x, y + high, 0.0), lane->upper);
}

void CScConverter::drawChains()
{
    for (auto& plant : m_net.plants)
        for (auto& chain : plant->graph.chains)
            drawChain(*chain);
}

void CScConverter::drawChain(SC::tGraphNodeChain& chain)
{
    m_currentMedium = chain.medium;
    m_currentLayer =
        pipeLayer(chain.medium, chain.level ? chain.level->storeyKey : CString(), true);
    if (chain.state == 0)
        drawChainLine(chain);
}

void CScConverter::drawChainLine(SC::tGraphNodeChain& chain)
{
    if (chain.height == SC::kMaxDouble || !chain.level || !chain.level->run)
        return;
    SC::tLane* lane = chain.level->run->laneOf(chain.medium);
    if (!lane)
        return;
    lane->addHeight(chain.height);
    Point3d pen(lane->lower.x, chain.height, 0);
    for (SC::tGraphNode* node : chain.nodes) {
        Point3d q(node->position.x, chain.height, 0);
        if (!ensureConnectorBox(*node, m_currentMedium))
            return;
        if (!drawStub(*node, q))
            return;
        addSideLine(pen, q);
        pen = q;
    }
}

bool CScConverter::ensureConnectorBox(SC::tGraphNode& node, int medium)
{
    auto found =
        std::find_if(node.attributes.begin(), node.attributes.end(),
                     [medium](const SC::tAttribute& a) { return a.data.medium == medium; });
    if (found == node.attributes.end())
        return false;
    SC::tAttribute& attribute = *found;
    if (attribute.data.viaBox == 0 || attribute.tee)
        return true;
    attribute.tee = std::make_shared<SgDraw::tTeePlacement>();
    SgDraw::initTeeRecord(*attribute.tee);
    const double rotation = attribute.tee->orientation != 0 ? 0.0 : 1.5707963267948966;
    CConnEngine* engine = CConnEngine::getInstance();
    attribute.tee->entity =
        insertConnectorBox(attribute.data.position, rotation, engine->fittingScale());
    if (!attribute.tee->entity.isNull()) {
        ConnTypes::AttrArray points;
        engine->getConnections(attribute.tee->entity, m_currentMedium, false, points);
        if (points.size() == 2) {
            attribute.tee->ends[0].data = points[0];
            attribute.tee->ends[1].data = points[1];
        }
    }
    return true;
}

ObjectId CScConverter::insertConnectorBox(const Point3d& point, double rotation,
                                          double fittingScale)
{
    if (!m_sideDrawing)
        return {};
    // Only a box the drawing already defines: the fittings folder is not searched.
    const ObjectId box = m_sideDrawing->findBlock("Dose");
    const double scale = fittingScale / 26.25;
    const ObjectId id = insertSideBlock(box, point, {scale, scale, scale}, 0.0, m_currentLayer);
    if (!id.isNull() && rotation != 0.0) {
        double turned = 0.0;
        rotateBlockReference(id, rotation, point, turned);
    }
    return id;
}

bool CScConverter::drawStub(SC::tGraphNode& node, Point3d& point)
{
    SC::tAttribute* attribute = node.nearestAttribute(m_currentMedium, false, point, -1);
    if (!attribute)
        return false;
    const tStubEnd end = scNearestEnd(*attribute, point, -1);
    if (!end.data || end.data->medium == 0)
        return false;
    const Point3d at = end.data->position;
    if (end.hasLine()) {
        if (m_currentMedium != 128)
            point.x = at.x;
        const host::geom::Vector3d direction = end.lineEnd() - end.lineStart();
        if (direction.isParallelTo(host::geom::Vector3d(0, 1, 0), m_tolerance))
            return true;
    }
    point.x = at.x;
    const Point3d from(at.x, at.y, 0);
    const Point3d to(at.x, point.y, 0);
    end.setLine(from, to);
    // A point that stands on the branch line needs no stub; it is connected all the same.
    if (!from.isEqualTo(to, m_tolerance)) {
        const ObjectId line = addSideLine(from, to);
        if (line.isNull())
            return false;
        end.setLineId(line);
    }
    end.markDrawn();
    CConnEngine::getInstance()->setConnectionUsed(*end.data, 1);
    if (at.z > 0)
        addSideLine(at, from);
    return true;
}

void CScConverter::addPipeLayers(std::vector<ObjectId>& layers, int medium)
{
    for (auto& plant : m_net.plants)
        for (auto& run : plant->runs)
            for (auto& level : run->levels) {
                const ObjectId layer = pipeLayer(medium, level->storeyKey, false);
                if (!layer.isNull() &&
                    std::find(layers.begin(), layers.end(), layer) == layers.end())
                    layers.push_back(layer);
            }
}

void CScConverter::insertFittings()
{
    if (!m_sideDrawing)
        return;
    const std::vector<ObjectId> lines =
        CollectObjectsOfClass("AcDbLine", "*Model_Space", m_sideDrawing.get());
    CFittingsContext context(m_sideDrawing.get(), m_sideSettings.get());
    // The scheme's lines meet only where the converter drew them to: no tidying, crossings of
    // lanes and ties kept free of tees, nothing asked or reported.
    context.m_crossTees = 0;
    context.m_reserveCrossings = 1;
    context.m_bends = 1;
    context.m_selectObjects = 0;
    context.m_tidyLines = 0;
    context.m_printMessages = 0;
    context.m_recordWarnings = 0;
    context.m_drawingUnit = m_drawingUnit;
    context.m_fittingScale = 0.1 * m_drawingUnit;
    context.m_snapTolerance = std::min(context.m_fittingScale, 10.0 * m_drawingUnit);
    std::vector<std::vector<int>> groups;
    switch (m_config ? m_config->getNetType() : -1) {
    case 0:
        groups = {{8}, {16, 32}};
        break;
    case 1:
        groups = {{1}, {2}};
        break;
    case 2:
        groups = {{8192}};
        break;
    case 3:
        groups = {{128, 4096}};
        break;
    default:
        return;
    }
    for (const std::vector<int>& group : groups) {
        std::vector<ObjectId> layers;
        for (int medium : group)
            addPipeLayers(layers, medium);
        context.addLayers(layers);
        if (!context.m_layers.empty())
            context.insertFittingsForIds(lines);
        context.clearLayers();
    }
    context.refreshFittingMarkers(true, false);
}
