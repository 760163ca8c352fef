// The scheme converter's graph and layout records: node look-ups, lanes and the levels of runs.
#include "plantools/converter/ScGraph.h"

#include "plantools/SchemeGenerator/SgStrang.h"
#include "plantools/converter/ScNet.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"

#include <algorithm>
#include <stdexcept>

namespace SC {

// The first match in list order wins. The pointer leads into `attributes`, so it holds only until
// that list changes or the node is reset; null means that no point carries the tag.
const tAttribute* tGraphNode::attributeWithTag(const std::string& tag) const
{
    for (const tAttribute& a : attributes)
        if (a.data.GetTag() == tag)
            return &a;
    return nullptr;
}

// Compares the medium as a whole number, where hasMedium tests single bits: asked for 6, this
// passes over a point of medium 2, while hasMedium(6) finds it.
const tAttribute* tGraphNode::attributeOfMedium(int medium) const
{
    for (const tAttribute& a : attributes)
        if (a.data.medium == medium)
            return &a;
    return nullptr;
}

// One pass keeps the smallest distance so far. The comparison is strict, so of two points equally
// far away the earlier one stays, and null comes back when the filters leave nothing.
tAttribute* tGraphNode::nearestAttribute(int medium, bool allowGeneric,
                                         const host::geom::Point3d& point, int side)
{
    tAttribute* best = nullptr;
    double nearest = kMaxDouble;
    for (tAttribute& a : attributes) {
        if (!matchPipeType(a.data.medium, medium, allowGeneric))
            continue;
        // A record with neither an attribute nor a position would otherwise count as a point at
        // the origin and could win for a `point` near it.
        if (a.data.attributeId.isNull() && a.data.position == host::geom::Point3d(0, 0, 0))
            continue;
        // The test drops the state that `side` names: 1 drops points whose `drawn` is 1, and 0
        // drops those still at 0.
        if (side != -1 && a.drawn == side)
            continue;
        const double d = a.data.position.distanceTo(point);
        if (d < nearest) {
            nearest = d;
            best = &a;
        }
    }
    return best;
}

bool tGraphNode::hasMedium(int mask) const
{
    return std::any_of(attributes.begin(), attributes.end(),
                       [mask](const tAttribute& a) { return (a.data.medium & mask) != 0; });
}

// The place is sought from the upper end. In {1, 3, 5} a 4 passes the 5, stops behind the 3 and
// goes in at place 2; a 3 meets its equal and nothing is inserted. Equality is exact, so heights
// that differ by a rounding error both stay.
void tLane::addHeight(double h)
{
    lower.y = std::min(lower.y, h);
    upper.y = std::max(upper.y, h);
    std::size_t at = heights.size();
    while (at > 0 && heights[at - 1] >= h) {
        if (heights[at - 1] == h)
            return;
        --at;
    }
    heights.insert(heights.begin() + static_cast<std::ptrdiff_t>(at), h);
}

// For a number the drawing does not have, the new level keeps kNoStorey, a null run and zero
// heights; levelOf sets the number and the run afterwards.
tPipeRunLevel& tPipeRun::insertLevel(std::size_t index, int storeyNumber, double drawingUnit)
{
    auto level = std::make_unique<tPipeRunLevel>();
    if (const auto storey = frame3d::tvxGeschossManager::instance().getAtNummer(storeyNumber)) {
        level->storeyNumber = storeyNumber;
        level->storeyKey = storey->getDictkuerzel();
        if (const auto points =
                frame3d::tvxGeschossManager::instance().getGeschossPunkte(level->storeyKey)) {
            // The framework's storey points: raw floor, finished floor, ceiling and the top of
            // the storey (the next raw floor); the top closes the storey's range so that the
            // storeys tile the height without gaps.
            level->bottom = (*points)[0].z * drawingUnit;
            level->reference = (*points)[1].z * drawingUnit;
            level->top = (*points)[3].z * drawingUnit;
        }
        level->run = this;
    }
    // An index past the end appends. The levels are held by pointer, so the reference returned
    // stays good when later insertions shift the list.
    index = std::min(index, levels.size());
    levels.insert(levels.begin() + static_cast<std::ptrdiff_t>(index), std::move(level));
    return *levels[index];
}

// Looks for the level and for its place in the same pass, which relies on the rows being in
// ascending order: with -1, 0 and 2 present, a call for 1 ends with `after` at 2, and the new row
// goes in before storey 2.
tPipeRunLevel& tPipeRun::levelOf(int storeyNumber, double drawingUnit)
{
    std::size_t after = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i]->storeyNumber == storeyNumber)
            return *levels[i];
        if (levels[i]->storeyNumber < storeyNumber)
            after = i + 1;
    }
    tPipeRunLevel& level = insertLevel(after, storeyNumber, drawingUnit);
    // A storey the drawing does not know still belongs to this run's row of its number.
    level.storeyNumber = storeyNumber;
    level.run = this;
    return level;
}

// The pointer leads into this run's own array; a medium whose lane number is outside 0 to 2 gives
// null, which callers must expect.
tLane* tPipeRun::laneOf(int medium)
{
    const int lane = SG::getMediumLane(medium);
    return lane >= 0 && lane < 3 ? &lanes[lane] : nullptr;
}

// The components go on naming the source table, so the copy enters those in its own map instead of
// taking their notes away from the source.
tSectionsOfComponents::tSectionsOfComponents(const tSectionsOfComponents& other)
    : m_entries(other.m_entries)
{
    noteEntries(nullptr);
}

tSectionsOfComponents& tSectionsOfComponents::operator=(const tSectionsOfComponents& other)
{
    if (this != &other) {
        m_entries = other.m_entries;
        noteEntries(nullptr);
    }
    return *this;
}

// The order matters: the entries come over first, then the notes naming `other` are turned to this
// table, and last `other` drops its map, whose places refer to entries it no longer has.
tSectionsOfComponents::tSectionsOfComponents(tSectionsOfComponents&& other) noexcept
    : m_entries(std::move(other.m_entries))
{
    noteEntries(&other);
    other.clear();
}

tSectionsOfComponents& tSectionsOfComponents::operator=(tSectionsOfComponents&& other) noexcept
{
    if (this != &other) {
        m_entries = std::move(other.m_entries);
        noteEntries(&other);
        other.clear();
    }
    return *this;
}

// A component has room for one note, so an entry is found either by that note or through
// `m_other`. The map is rebuilt from nothing because its old places belong to the entries held
// before.
void tSectionsOfComponents::noteEntries(const tSectionsOfComponents* from)
{
    m_other.clear();
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const tvxNetBauteil* component = m_entries[i].first;
        if (component && (component->sectionTable == nullptr || component->sectionTable == this ||
                          (from && component->sectionTable == from))) {
            component->sectionTable = this;
            component->sectionEntry = i;
        } else {
            m_other.emplace(component, i);
        }
    }
}

// A note is believed only if the table, the range and the component at that place all agree, since
// clear() and assignment leave old notes standing. Otherwise the map decides.
std::size_t tSectionsOfComponents::entryOf(const tvxNetBauteil* component) const
{
    if (component && component->sectionTable == this &&
        component->sectionEntry < m_entries.size() &&
        m_entries[component->sectionEntry].first == component)
        return component->sectionEntry;
    if (m_other.empty())
        return kNone;
    const auto found = m_other.find(component);
    return found == m_other.end() ? kNone : found->second;
}

// The reference leads into the vector of entries: making an entry for another component may move
// it, so it must not be held across such a call.
tvxNetTeilstrecke*& tSectionsOfComponents::operator[](const tvxNetBauteil* component)
{
    std::size_t entry = entryOf(component);
    if (entry == kNone) {
        entry = m_entries.size();
        m_entries.emplace_back(component, nullptr);
        // A note naming this table is one of an entry since cleared; one naming another table
        // stays, and this table finds the component in its own map.
        if (component && (component->sectionTable == nullptr || component->sectionTable == this)) {
            component->sectionTable = this;
            component->sectionEntry = entry;
        } else {
            m_other.emplace(component, entry);
        }
    }
    return m_entries[entry].second;
}

const tSectionsOfComponents::value_type*
tSectionsOfComponents::find(const tvxNetBauteil* component) const
{
    const std::size_t entry = entryOf(component);
    return entry == kNone ? nullptr : &m_entries[entry];
}

tvxNetTeilstrecke* tSectionsOfComponents::at(const tvxNetBauteil* component) const
{
    const std::size_t entry = entryOf(component);
    if (entry == kNone)
        throw std::out_of_range("the component has no section");
    return m_entries[entry].second;
}

std::size_t tSectionsOfComponents::count(const tvxNetBauteil* component) const
{
    return entryOf(component) == kNone ? 0 : 1;
}

// The notes on the components are left as they are; entryOf rejects them because their places no
// longer hold the component.
void tSectionsOfComponents::clear()
{
    m_entries.clear();
    m_other.clear();
}

// The lists are moved out before the assignment, which would otherwise replace their buffers, and
// go back emptied but with their capacity.
void tGraphNode::reset(tvxNetBauteil* of, std::size_t at)
{
    std::vector<tAttribute> keptAttributes = std::move(attributes);
    std::vector<tGraphConn> keptConnections = std::move(connections);
    *this = tGraphNode();
    keptAttributes.clear();
    keptConnections.clear();
    attributes = std::move(keptAttributes);
    connections = std::move(keptConnections);
    component = of;
    index = at;
}

tGraphNode* tGraph::findNode(const tvxNetBauteil* component) const
{
    // After clearNodes a note can name a place since given to another component; comparing the
    // node's component tells such a note from a current one.
    if (component && component->nodeGraph == this && component->nodeIndex < nodes.size()) {
        tGraphNode& node = nodes[component->nodeIndex];
        if (node.component == component)
            return &node;
    }
    if (m_otherNodes.empty())
        return nullptr;
    const auto found = m_otherNodes.find(component);
    return found == m_otherNodes.end() ? nullptr : &nodes[found->second];
}

// The node's index is the arena's size before next() is called. A null component gets a node too,
// without names and entered in the map under null.
tGraphNode* tGraph::nodeFor(tvxNetBauteil* component)
{
    if (tGraphNode* node = findNode(component))
        return node;
    const std::size_t index = nodes.size();
    tGraphNode& made = nodes.next();
    made.reset(component, index);
    if (component && component->blockName && component->layerName) {
        made.name = *component->blockName;
        made.layer = *component->layerName;
    } else if (component) {
        host::db::ObjectPtr<host::db::BlockReference> ref(component->id);
        if (ref) {
            made.name = CString(ref->blockName());
            made.layer = CString(ref->layer());
        }
    }
    // A component noted by another graph keeps that note: this graph finds it in its own map.
    if (component && (component->nodeGraph == nullptr || component->nodeGraph == this)) {
        component->nodeGraph = this;
        component->nodeIndex = index;
    } else {
        m_otherNodes.emplace(component, index);
    }
    return &made;
}

// The root and the chains hold plain pointers to node records that are about to be handed out
// again, so they go together with the nodes. The sections of the components stay.
void tGraph::clearNodes()
{
    root = nullptr;
    m_otherNodes.clear();
    nodes.reuse();
    chains.clear();
}

} // namespace SC
