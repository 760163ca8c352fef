// The scheme converter's layout: the plants' pipe runs with their storey rows, the nodes placed
// in the rows, the media lanes at each run's left edge, and the branch-line chains.
#include "plantools/converter/CScConfig.h"
#include "plantools/converter/CScConverter.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/geom/Matrix3d.h"

#include <algorithm>
#include <unordered_set>

using SC::tGraphNode;

using SC::tvxNetAnlage;

// Turns each plant's graph into scheme coordinates. A depth-first walk from the root files the
// nodes into pipe runs and storey rows, the root may then be moved into a media lane, and lanes
// and rows are given their positions. layout() takes these steps plant by plant and in this order,
// because each reads what the one before left in the plant: the base storey, the runs, the lane
// mark. buildChains() has to come after it, since it reads the rows and the node heights. Nodes
// without a storey are in no row and are counted in m_unplaced instead.
void CScConverter::assignToRuns(tvxNetAnlage& plant, tGraphNode* node, int runIndex)
{
    // The walk keeps its own stack, and visits each node once: a ring in the net ends it.
    struct tVisit {
        // The run is an index into plant.runs; -1 means that the node has yet to be given one.
        tGraphNode* node;
        int run;
    };
    std::vector<tVisit> stack{{node, runIndex}};
    // Stays -1 until a node in or below the base storey needs a run, so a plant without such a
    // node gets no empty run.
    int baseRun = -1;
    // The graph's own nodes are marked by their place, any other node in a set.
    std::vector<char> seenOwn(plant.graph.nodeCount());
    std::unordered_set<const tGraphNode*> seenOther;
    // True on the first call for a node. It also marks the node, so it must be asked once per
    // visit.
    const auto firstVisit = [&](const tGraphNode* n) {
        if (!plant.graph.owns(n))
            return seenOther.insert(n).second;
        const bool first = seenOwn[n->index] == 0;
        seenOwn[n->index] = 1;
        return first;
    };
    // Kept over the nodes: one allocation per walk, not two per node.
    std::vector<std::size_t> order;
    std::vector<tVisit> children;
    while (!stack.empty()) {
        // A copy, because pop_back() ends the life of the stack's own entry, and visit.run is
        // changed below.
        tVisit visit = stack.back();
        stack.pop_back();
        tGraphNode* n = visit.node;
        if (!n || !n->component || !firstVisit(n))
            continue;
        // Find gives a zero-based place, so the text counts from the second character on. The walk
        // ends here: nodes that can be reached only through this one get no place.
        if (n->layer.Find("_TWW") >= 1)
            continue;
        if (n->storey != SC::kNoStorey) {
            // The plant's own storey and those below it keep to the plant's first run; a node
            // above it without a run starts one.
            if (visit.run < 0 && n->storey <= plant.baseStorey) {
                // With base storey 0, nodes in storeys 0 and -1 that arrive with run -1 share this
                // one run, while a node in storey 1 that arrives with -1 opens a run of its own.
                if (baseRun < 0) {
                    plant.runs.push_back(std::make_unique<SC::tPipeRun>());
                    baseRun = static_cast<int>(plant.runs.size()) - 1;
                }
                visit.run = baseRun;
            } else if (visit.run < 0) {
                plant.runs.push_back(std::make_unique<SC::tPipeRun>());
                visit.run = static_cast<int>(plant.runs.size()) - 1;
            }
            SC::tPipeRunLevel& level =
                plant.runs[static_cast<std::size_t>(visit.run)]->levelOf(n->storey, m_drawingUnit);
            // Each node is visited once, so it is in no row yet.
            level.nodes.push_back(n);
        } else {
            // The node gets no row, but the walk goes on to its children with the run it came
            // with.
            noteUnplaced(*n);
        }
        const bool branch = isBranchComponent(*n->component);
        order.resize(n->connections.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Of two outlets, the one that attribute P2 belongs to is followed first; order then reads
        // 1, 0. The order matters because it decides the sequence of the nodes in a row.
        if (branch && n->connections.size() == 2 && n->connections[1].start) {
            const SC::tAttribute* p2 = n->attributeWithTag("P2");
            if (p2 && p2->connection == n->connections[1].start)
                std::swap(order[0], order[1]);
        }
        int run = visit.run;
        children.clear();
        for (std::size_t i : order) {
            tGraphNode* child = n->connections[i].node;
            if (!child)
                continue;
            // A rising outlet of a branch component in the plant's storey starts a new run.
            if (branch && child->component && isBranchComponent(*child->component) &&
                n->storey < child->storey && n->storey <= plant.baseStorey)
                run = -1;
            children.push_back({child, run});
        }
        // Pushed in reverse, so that the first child lies on top of the stack and its whole branch
        // is walked before the second child.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

// The z of the 3D drawing, which layout() uses as the y of the scheme. A node without a component,
// or with neither reference nor connection, lies at 0.
double CScConverter::nodeHeight(const tGraphNode& node, const host::db::BlockReference* ref) const
{
    if (node.component) {
        if (ref)
            return ref->position().z;
        // A reference that does not open: the height of its net connection.
        if (!node.component->connections.empty())
            return node.component->connections.front().position.z;
    }
    return 0.0;
}

// Finds a symbol's size by inserting its block at the origin of a scratch drawing, reading the
// extents and erasing it again. On false the node's extents are as they were, and nothing is
// cached, so the next node of that name tries again.
bool CScConverter::measureSymbol(tGraphNode& node)
{
    const CString key = node.name2d.IsEmpty() ? node.name : node.name2d;
    // The cached extents already contain the scale by m_drawingUnit, so they hold for that unit
    // only.
    const auto cached = m_symbolExtents.find(key);
    if (cached != m_symbolExtents.end()) {
        node.extents = cached->second;
        return true;
    }
    // Made on first need and kept, so that later symbols are loaded into the same scratch drawing.
    if (!m_measureDrawing)
        m_measureDrawing = std::make_unique<host::db::Database>();
    const auto file = host::dxf::findBlockFile((key + ".dwg").str(), {m_symbolFolder.str()});
    if (!file)
        return false;
    const host::db::ObjectId block =
        BlockDefLoad(m_measureDrawing.get(), CString(file->string()), key);
    if (block.isNull())
        return false;
    auto ref = std::make_unique<host::db::BlockReference>();
    ref->setBlockTableRecord(block);
    ref->setPosition(host::geom::Point3d(0, 0, 0));
    (void)ref->setScaleFactors(host::geom::Scale3d{m_drawingUnit, m_drawingUnit, m_drawingUnit});
    host::db::ObjectPtr<host::db::BlockTableRecord> space(m_measureDrawing->modelSpaceId(),
                                                          host::db::OpenMode::ForWrite);
    if (!space)
        return false;
    // The space takes ownership; from here on the reference is reached through its id.
    const auto appended = space->appendEntity(std::move(ref));
    // Closed before the reference is opened for writing below.
    space.close();
    if (!appended)
        return false;
    node.drawnId = *appended;
    bool measured = false;
    {
        host::db::ObjectPtr<host::db::BlockReference> placed(*appended,
                                                             host::db::OpenMode::ForWrite);
        if (placed) {
            if (const auto extents = placed->getGeomExtents()) {
                node.extents = *extents;
                m_symbolExtents[key] = *extents;
                measured = true;
            }
            (void)placed->erase();
        }
    }
    // The measured reference is erased, so its id must not stay behind as the node's drawn entity.
    node.drawnId = host::db::ObjectId();
    return measured;
}

// Sets the extents relative to the node's insertion point, which layout() needs to place symbols
// by their edges. A 2D symbol takes precedence over the 3D reference; where neither can be
// measured, the extents keep their earlier value.
void CScConverter::nodeExtents(tGraphNode& node, const host::db::BlockReference* ref)
{
    // A tee takes no width: the row moves on by the gap alone.
    if (SC::isTeeFitting(node.name)) {
        node.extents =
            host::geom::Extents3d(host::geom::Point3d(0, 0, 0), host::geom::Point3d(0, 0, 0));
        return;
    }
    if (mapTo2dName(node.name, node.name2d)) {
        measureSymbol(node);
        return;
    }
    if (!node.component || !ref)
        return;
    const auto extents = ref->getGeomExtents();
    if (!extents)
        return;
    host::geom::Extents3d e = *extents;
    // From drawing coordinates to the insertion point: a box from x 1000 to 1200 with its
    // reference at 1100 becomes -100 to 100. This must precede the rotation, which turns about the
    // origin.
    e.transformBy(
        host::geom::Matrix3d::translation(host::geom::Point3d(0, 0, 0) - ref->position()));
    // Turns the box back to the unrotated symbol, but only for a rotation in plan; with a tilted
    // normal the box stays as drawn.
    if (ref->rotation() != 0.0 &&
        ref->normal().isParallelTo(host::geom::Vector3d(0, 0, 1), m_tolerance))
        e.transformBy(host::geom::Matrix3d::rotation(-ref->rotation(), ref->normal()));
    node.extents = e;
}

// Counts under the storey part of the layer name, or under the whole layer name when no storey can
// be read from it. The flag in the key keeps the two apart should their texts be equal.
void CScConverter::noteUnplaced(const tGraphNode& node)
{
    LayerNameParts parts;
    if (tvxFrameworkManager::instance().deComposeLayername(node.layer, parts) &&
        !frame3d::partOf(parts, frame3d::LayerPart::Geschoss).IsEmpty())
        ++m_unplaced[{frame3d::partOf(parts, frame3d::LayerPart::Geschoss), false}];
    else
        ++m_unplaced[{node.layer, true}];
}

// Decides whether the root is a component in the main, to be drawn in a lane rather than in its
// row. It needs the runs: the walk starts at the root, so the first run is the root's.
void CScConverter::markLaneNode(tvxNetAnlage& plant)
{
    tGraphNode* root = plant.graph.root;
    if (!root || !root->component || root->storey == SC::kNoStorey || plant.runs.empty() ||
        root->name.Left(3) == "HK_" || root->component->connections.size() != 2 ||
        root->attributes.size() != 2)
        return;
    // Both points of one medium (or generic points, which take the pipe's): a generator with a
    // flow and a return point is no component in the main.
    const int bits = root->attributes[0].data.medium & ~ConnTypes::kGenericPoint;
    if ((root->attributes[1].data.medium & ~ConnTypes::kGenericPoint) != bits)
        return;
    // The first matching medium decides, even when the run has no lane for it; then the root stays
    // in its row. With no bits left after masking, the first entry of m_media is taken.
    for (const int medium : m_media)
        if (bits == 0 || (bits & medium) != 0) {
            if (plant.runs.front()->laneOf(medium))
                root->laneMedium = medium;
            return;
        }
}

// Falls back from the root's storey to the first numbered level of the storey table, and then to
// 0.
int CScConverter::baseStoreyOf(const SC::tvxNetAnlage& plant) const
{
    if (plant.graph.root && plant.graph.root->storey != SC::kNoStorey)
        return plant.graph.root->storey;
    for (const auto& level : m_storeyTable.levels)
        if (level->storeyNumber != SC::kNoStorey)
            return level->storeyNumber;
    return 0;
}

void CScConverter::layout()
{
    m_unplaced.clear();
    for (auto& plant : m_net.plants) {
        plant->runs.clear();
        // Needed before the walk, which compares node storeys with it.
        plant->baseStorey = baseStoreyOf(*plant);
        if (plant->graph.root)
            assignToRuns(*plant, plant->graph.root, -1);
        // Must precede the placing below, which leaves a node with a lane medium out of its row.
        markLaneNode(*plant);
        // Every plant starts at x = 0: two plants stand on top of each other.
        double startX = 0.0;
        for (auto& run : plant->runs) {
            for (std::size_t k = 0; k < m_media.size(); ++k) {
                if (SC::tLane* lane = run->laneOf(m_media[k])) {
                    lane->medium = m_media[k];
                    // The step counts every medium, with or without a lane: at unit 1 the third
                    // one lies at startX + 240 even if the second has none.
                    lane->lower.x = lane->upper.x =
                        startX + 120.0 * m_drawingUnit * static_cast<double>(k);
                }
            }
            // Each node measured and placed in one step, its reference opened once: a walk
            // apiece would read every node and reference of a large net twice from memory.
            double right = SC::kMinDouble;
            for (auto& level : run->levels) {
                double cursor = startX;
                for (tGraphNode* node : level->nodes) {
                    host::db::ObjectPtr<host::db::BlockReference> ref;
                    // Without a component or an openable reference ref stays null, which
                    // nodeExtents and nodeHeight both accept.
                    if (node->component)
                        (void)ref.open(node->component->id);
                    nodeExtents(*node, ref.get());
                    if (node->laneMedium != 0) {
                        // In the lane, not in the row: the drawing sets its height there.
                        const SC::tLane* lane = run->laneOf(node->laneMedium);
                        node->position = host::geom::Point3d(lane ? lane->lower.x : startX,
                                                             nodeHeight(*node, ref.get()), 0.0);
                        continue;
                    }
                    const bool empty = node->extents.isEmpty();
                    // The gap lies between symbol edges, not insertion points. With the cursor at
                    // 0, a gap of 100 and extents from -20 to 30, the node is placed at 120, its
                    // left edge at 100, and the cursor ends at 150.
                    cursor += m_nodeGap - (empty ? 0.0 : node->extents.minPoint().x);
                    node->position.x = cursor;
                    node->position.y = nodeHeight(*node, ref.get());
                    if (node->name == "X_THERME_HSG_3")
                        node->position.y -= 1200.0 * m_drawingUnit;
                    node->position.z = 0.0;
                    cursor += empty ? 0.0 : node->extents.maxPoint().x;
                    right = std::max(right, cursor);
                }
            }
            // The next run starts 500 units right of the widest row of this one: at unit 1, a
            // right edge of 150 gives 650.
            startX = 500.0 * m_drawingUnit + right;
        }
    }
}

// Makes one chain per medium for each storey row and appends it to the plant's graph. Requires a
// finished layout(). A chain points to its level without owning it, so it must not be used once
// the runs are cleared.
void CScConverter::buildChains()
{
    std::vector<int> media;
    double step = 0.0;
    // Without a configuration, or with another net type, no chains are made.
    switch (m_config ? m_config->getNetType() : -1) {
    case 0:
        media = {16, 8};
        step = 50.0;
        break;
    case 1:
        media = {1, 2};
        step = 40.0;
        break;
    case 2:
        media = {8192};
        break;
    case 3:
        media = {128};
        break;
    default:
        return;
    }
    for (auto& plant : m_net.plants) {
        for (auto& run : plant->runs) {
            for (auto& level : run->levels) {
                double offset = 0.0;
                for (int medium : media) {
                    auto chain = std::make_unique<SC::tGraphNodeChain>();
                    chain->medium = medium;
                    chain->state = 0;
                    // Owned by the run, not by the chain.
                    chain->level = level.get();
                    // Height when the row has no tee. At unit 1 and step 50 the first medium lies
                    // 30 below the level's reference and the second 80 below.
                    chain->height =
                        level->reference - 30.0 * m_drawingUnit - offset * m_drawingUnit;
                    for (tGraphNode* node : level->nodes) {
                        if (node->laneMedium != 0)
                            continue;
                        // A tee fixes the height instead of joining the chain, and the last tee in
                        // the row wins. The distance between media is kept: a tee at y 2700 puts
                        // the chains at 2700 and 2650 with step 50.
                        if (SC::isTeeFitting(node->name))
                            chain->height = node->position.y - offset * m_drawingUnit;
                        else if (node->hasMedium(medium))
                            chain->nodes.push_back(node);
                    }
                    // Appended even when no node of the row has the medium.
                    plant->graph.chains.push_back(std::move(chain));
                    offset += step;
                }
            }
        }
    }
}
