// The scheme converter's graph: sections cut into entities, one graph per plant from its first
// component, the nodes' connection points and storeys.
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/converter/CScConverter.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/namedvalues/CQxRnModuleExports.h"

#include <algorithm>
#include <vector>

using SC::tGraphNode;
using SC::tvxNetAnlage;
using SC::tvxNetAnschluss;
using SC::tvxNetBauteil;
using SC::tvxNetTeilstrecke;

namespace {

// The vector runs from start to end with the pipe's full length, not normalised; a line that
// cannot be opened gives the zero vector.
host::geom::Vector3d scPipeDirection(const tvxNetBauteil& pipe)
{
    host::db::ObjectPtr<host::db::Line> line(pipe.id);
    return line ? line->end() - line->start() : host::geom::Vector3d(0, 0, 0);
}

// The name kept on the component spares opening the block; without one the drawing is read, and a
// block that cannot be opened gives an empty name.
CString scBlockName(const tvxNetBauteil& component)
{
    if (component.blockName)
        return *component.blockName;
    host::db::ObjectPtr<host::db::BlockReference> ref(component.id);
    return ref ? CString(ref->blockName()) : CString();
}

// The questions on a component's kind whose answers the component keeps.
enum : unsigned { kAskedBranch = 1u, kAskedEnd = 2u, kAskedBend = 4u };

// Each question has one bit in `askedKinds` (answered in this pass) and the same bit in `kinds`
// (the answer). After the branch question `askedKinds` is 1; the end question, 2, is then still
// open, and once asked leaves 3. A new pass number clears only `askedKinds`: an old answer bit is
// not read before its question is asked again.
template <typename Ask>
bool scKnownKind(const tvxNetBauteil& component, std::uint32_t pass, unsigned question, Ask ask)
{
    if (component.kindsPass != pass) {
        component.kindsPass = pass;
        component.askedKinds = 0;
    }
    if ((component.askedKinds & question) == 0) {
        component.askedKinds |= question;
        if (ask())
            component.kinds |= question;
        else
            component.kinds &= ~question;
    }
    return (component.kinds & question) != 0;
}

} // namespace

// Without a calculation module the answer is no for every component, so the graph then gets no
// branches below its root.
bool CScConverter::isBranchComponent(const tvxNetBauteil& component) const
{
    return scKnownKind(component, m_kindsPass, kAskedBranch, [&] {
        return m_calcModule && m_calcModule->isComponentOfKind(component.key, 3) != 0;
    });
}

// The module is asked first. If it does not say yes, or there is none, a component also counts as
// an end when its medium mask lacks the generic point bit.
bool CScConverter::isEndComponent(const tvxNetBauteil& component) const
{
    return scKnownKind(component, m_kindsPass, kAskedEnd, [&] {
        if (m_calcModule && m_calcModule->isComponentOfKind(component.key, 1) != 0)
            return true;
        CConnEngine* engine = CConnEngine::getInstance();
        return (engine->getObjectMediumMask(component.id) & ConnTypes::kGenericPoint) == 0;
    });
}

// Both must hold, the module's kind and the block name's beginning; the name is looked up only
// after the module has said yes.
bool CScConverter::isBend(const tvxNetBauteil& component) const
{
    return scKnownKind(component, m_kindsPass, kAskedBend, [&] {
        return m_calcModule && m_calcModule->isComponentOfKind(component.key, 2) != 0 &&
               scBlockName(component).Left(5) == "FIT_R";
    });
}

// Level pipes in a row share one entity, and a bend behind a pipe joins that pipe's list; other
// blocks stand alone. For level, level, bend, level, riser, level the result is three entities:
// the first four components, the riser, and the last pipe.
void CScConverter::buildSectionEntities(tvxNetTeilstrecke& section)
{
    section.entities.clear();
    // No component opens more than one entity, so this is room enough for the whole section.
    section.entities.reserve(section.components.size());
    host::geom::Vector3d last(0, 0, 0);
    const host::geom::Vector3d z(0, 0, 1);
    for (tvxNetBauteil* component : section.components) {
        SC::tEntity* current = section.entities.empty() ? nullptr : section.entities.back();
        bool fresh = true;
        if (current && current->kind == tvxNetBauteil::kPipe) {
            if (component->kind == tvxNetBauteil::kPipe) {
                const host::geom::Vector3d dir = scPipeDirection(*component);
                // Both the new pipe and the one before it must lie level. Two rising pipes in a
                // row therefore become two entities, even when they run in the same direction.
                fresh = !(dir.isPerpendicularTo(z, m_tolerance) &&
                          last.isPerpendicularTo(z, m_tolerance));
                last = dir;
            } else if (component->kind == tvxNetBauteil::kBlock) {
                // A bend leaves `last` as it is, so the pipe behind it is compared with the pipe
                // before it. A bend that follows a block entity opens a block entity of its own.
                fresh = !isBend(*component);
            }
        } else if (component->kind == tvxNetBauteil::kPipe) {
            last = scPipeDirection(*component);
        }
        if (fresh) {
            // A record of an earlier pass: emptied, its list of pipes keeps its buffer.
            current = &m_net.entityRecords.next();
            current->kind = -1;
            current->block = nullptr;
            current->pipes.clear();
            section.entities.push_back(current);
        }
        if (current->kind == -1) {
            current->kind = component->kind;
            if (component->kind == tvxNetBauteil::kBlock) {
                // A fresh block in a record of an earlier pass.
                current->block = &m_net.blockRecords.next();
                *current->block = SC::tBlock();
                current->block->component = component;
            }
        }
        if (current->kind == tvxNetBauteil::kPipe)
            current->pipes.push_back(component);
    }
}

// Needs the node's layer, which nodeFor has set by then. Each connection of the component takes
// the first engine point at its position, within the tolerance; a connection without such a point
// gets no attribute.
void CScConverter::describeNode(tGraphNode& node, ConnTypes::AttrArray& points)
{
    node.attributes.clear();
    if (!node.component)
        return;
    CConnEngine::getInstance()->getConnections(node.component->id, ConnTypes::kAnyMedium, true,
                                               points);
    for (tvxNetAnschluss& connection : node.component->connections) {
        for (const ConnTypes::tAttrData& point : points) {
            if (point.position.isEqualTo(connection.position, m_tolerance)) {
                SC::tAttribute attribute;
                attribute.data = point;
                // This points into the component's own list of connections, which must not grow or
                // move while the graph is in use.
                attribute.connection = &connection;
                node.attributes.push_back(attribute);
                break;
            }
        }
    }
    int storey = SC::kNoStorey;
    if (storeyOfLayer(node.layer, storey)) {
        node.storey = storey;
        // A branch component may sit at another height than its layer says, so the height of its
        // first connection overrides the layer's storey. If no storey spans that height, the
        // layer's storey stays.
        if (isBranchComponent(*node.component) && !node.component->connections.empty()) {
            int refined = storey;
            if (storeyOfHeight(node.component->connections.front().position.z, refined))
                node.storey = refined;
        }
    } else {
        node.storey = SC::kNoStorey;
    }
}

// Walks the sections with a stack of its own instead of recursion, so a long net cannot exhaust
// the call stack. With a null `parent` the component becomes the root; otherwise the ways found
// are added to the given parent.
void CScConverter::buildGraph(tvxNetAnlage& plant, tvxNetBauteil* component, tGraphNode* parent,
                              tvxNetAnschluss* start)
{
    SC::tGraph& graph = plant.graph;
    struct tTask {
        tvxNetBauteil* component;
        tGraphNode* parent;
        tvxNetAnschluss* start;
    };
    // Each node is described as soon as it is made, in the order made, while it and its
    // component are still in the cache: a walk of its own over all nodes afterwards would read
    // them from memory once more.
    ConnTypes::AttrArray points;
    // Counting starts at the nodes already there, so that a call with a given parent does not
    // describe earlier nodes again.
    std::size_t described = graph.nodeCount();
    const auto made = [&](tGraphNode* node) {
        for (; described < graph.nodeCount(); ++described)
            describeNode(graph.node(described), points);
        return node;
    };
    if (!parent) {
        // The root must be a block with a section and at least one connection; otherwise the graph
        // stays without a root.
        if (!graph.sectionOfComponent.count(component) || !component ||
            component->kind != tvxNetBauteil::kBlock || component->connections.empty())
            return;
        parent = made(graph.nodeFor(component));
        start = &component->connections.front();
        graph.root = parent;
    }
    // Every branch component is walked once: a net with a ring comes back to one it has walked.
    // The graph's own nodes are marked by their place; a parent from elsewhere by its component.
    std::vector<char> walked(graph.sectionOfComponent.size());
    const tvxNetBauteil* walkedElsewhere = nullptr;
    const auto walk = [&](const tGraphNode* node) {
        if (!graph.owns(node))
            return false;
        // The initial size is only an estimate, so the marks grow when a node's index lies beyond
        // it.
        if (node->index >= walked.size())
            walked.resize(graph.nodeCount());
        const bool first = walked[node->index] == 0;
        walked[node->index] = 1;
        return first && node->component != walkedElsewhere;
    };
    std::vector<tTask> below;
    if (parent->component) {
        if (graph.owns(parent))
            walk(parent);
        else
            walkedElsewhere = parent->component;
    }
    std::vector<tTask> tasks{{component, parent, start}};
    const std::size_t sectionCount = m_net.sections.size();
    while (!tasks.empty()) {
        const tTask task = tasks.back();
        tasks.pop_back();
        const auto* found = graph.sectionOfComponent.find(task.component);
        if (!found)
            continue;
        // The count bounds the walk along `next`: a chain of sections that closes on itself ends
        // after as many steps as the net has sections, plus one.
        std::size_t steps = 0;
        for (tvxNetTeilstrecke* section = found->second; section && steps <= sectionCount;
             section = section->next, ++steps) {
            if (section->components.empty())
                continue;
            tvxNetBauteil* last = section->components.back();
            // The parent's own block closes no way of its own.
            if (last->kind != tvxNetBauteil::kBlock || last == task.parent->component)
                continue;
            // Asked before the end question, so a component that is both is treated as a branch.
            // If it is neither, the walk goes on into the next section.
            if (isBranchComponent(*last)) {
                tGraphNode* branch = made(graph.nodeFor(last));
                // The way is recorded before the check for an earlier visit. A ring therefore
                // still shows as a second connection to the same node, and walks over the finished
                // graph must expect cycles.
                task.parent->connections.push_back({branch, task.start, nullptr, {}});
                if (!walk(branch))
                    break;
                const std::size_t way = task.parent->connections.size() - 1;
                below.clear();
                for (tvxNetAnschluss& connection : last->connections) {
                    tvxNetBauteil* next = connection.connected;
                    const auto* of = next ? graph.sectionOfComponent.find(next) : nullptr;
                    if (!of)
                        continue;
                    // The connection leading back into the section just walked is where this way
                    // arrives; the others open new ways from the branch.
                    if (of->second == section)
                        task.parent->connections[way].end = &connection;
                    else
                        below.push_back({next, branch, &connection});
                }
                // The stack gives back the last task first, so the new ones go on in reverse: for
                // connections A, B, C it receives C, B, A, and A is walked first.
                tasks.insert(tasks.end(), below.rbegin(), below.rend());
                break;
            }
            if (isEndComponent(*last)) {
                tGraphNode* end = made(graph.nodeFor(last));
                task.parent->connections.push_back({end, task.start, nullptr, {section}});
                break;
            }
        }
    }
}

// Layers without a storey are kept in the cache as kNoStorey, so they too are taken apart only
// once. On false `storey` holds kNoStorey.
bool CScConverter::storeyOfLayer(const CString& layer, int& storey)
{
    storey = SC::kNoStorey;
    const auto cached = m_storeyCache.find(layer);
    if (cached != m_storeyCache.end()) {
        storey = cached->second;
    } else {
        LayerNameParts parts;
        if (tvxFrameworkManager::instance().deComposeLayername(layer, parts)) {
            const CString& key = frame3d::partOf(parts, frame3d::LayerPart::Geschoss);
            if (!key.IsEmpty())
                if (const auto record = tvxGeschossManager::instance().getAtDictkuerzel(key))
                    storey = record->number;
        }
        m_storeyCache[layer] = storey;
    }
    return storey != SC::kNoStorey;
}

// Relies on the table being sorted from the lowest storey up: the first level that begins above z
// ends the search. The top belongs to the next storey: with 0 to 3000 and 3000 to 6000, a z of
// 3000 falls in the second. On false `storey` is left untouched.
bool CScConverter::storeyOfHeight(double z, int& storey) const
{
    for (std::size_t i = 0; i < m_storeyTable.levels.size(); ++i) {
        const SC::tPipeRunLevel& level = *m_storeyTable.levels[i];
        if (level.bottom > z)
            return false;
        if (level.bottom <= z && z < level.top) {
            storey = level.storeyNumber;
            return true;
        }
    }
    return false;
}

// The storey table comes first because describing the nodes looks heights up in it, and a plant's
// sections are all cut before its graph is built.
void CScConverter::buildGraphs()
{
    // A level for each storey record of the drawing, lowest first: storey numbers start below
    // 0 in a house with a basement and need not follow one another.
    m_storeyTable.levels.clear();
    std::vector<int> numbers;
    for (const tvxGeschossRecord& storey : tvxGeschossManager::instance().getAll())
        numbers.push_back(storey.number);
    std::sort(numbers.begin(), numbers.end());
    // Storey records that share a number give one level between them.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (int number : numbers)
        m_storeyTable.insertLevel(m_storeyTable.levels.size(), number, m_drawingUnit);

    // The answers of the last building may be out of date (the module recalculated).
    ++m_kindsPass;
    // The entities are cut again into the records of the last pass: no section may keep one.
    for (const auto& section : m_net.sections)
        section->entities.clear();
    m_net.entityRecords.reuse();
    m_net.blockRecords.reuse();
    for (auto& plant : m_net.plants) {
        // Done before the check below, so a plant without a first component ends up with an empty
        // graph instead of the nodes of the last pass.
        plant->graph.clearNodes();
        for (auto& flowPath : plant->flowPaths)
            for (tvxNetTeilstrecke* section : flowPath->sections)
                buildSectionEntities(*section);
        if (plant->flowPaths.empty() || plant->flowPaths.front()->sections.empty() ||
            plant->flowPaths.front()->sections.front()->components.empty())
            continue;
        buildGraph(*plant, plant->flowPaths.front()->sections.front()->components.front(), nullptr,
                   nullptr);
    }
}
