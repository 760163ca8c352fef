// The scheme converter's graph and layout records (namespace SC): the entities a pipe section is
// cut into, the nodes of a plant's graph with their connection points, and the pipe runs,
// storey rows, media lanes and branch-line chains the layout places them in.
#pragma once

#include "plantools/SchemeGenerator/SgTeePlacement.h"
#include "plantools/connect/engine/ConnTypes.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <climits>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace SC {

struct tvxNetAnschluss;
struct tvxNetBauteil;
struct tvxNetTeilstrecke;
struct tGraphNode;
struct tPipeRun;

inline constexpr int kNoStorey = INT_MAX;
inline constexpr double kMaxDouble = 1.7976931348623157e308;
inline constexpr double kMinDouble = 2.2250738585072014e-308;

// A tee of the plan ("FIT_T", its angled kinds, and "FIT_TF", which a flexible connection sets
// onto its pipe): no symbol of its own in the scheme, where the branch line meets the stub; its
// height sets the row's branch line.
inline bool isTeeFitting(const CString& blockName)
{
    return blockName.Left(5) == "FIT_T";
}

// Records made a block at a time and kept from one graph building to the next: a pass takes
// them again from the first, so that converting a large net a second time allocates nothing
// per record, and the records lie side by side instead of scattered over the heap. A record
// keeps its address until the arena is destroyed; one handed out again is as the last pass
// left it, for the caller to reset.
template <typename T> class tArena {
public:
    T& next()
    {
        if (m_used / kBlockSize >= m_blocks.size())
            m_blocks.push_back(std::make_unique<T[]>(kBlockSize));
        T& record = (*this)[m_used];
        ++m_used;
        return record;
    }
    // Hands the records out again from the first.
    void reuse() { m_used = 0; }
    std::size_t size() const { return m_used; }
    T& operator[](std::size_t i) const { return m_blocks[i / kBlockSize][i % kBlockSize]; }

private:
    static constexpr std::size_t kBlockSize = 256;
    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::size_t m_used = 0;
};

// A connection point of a node.
struct tAttribute {
    ConnTypes::tAttrData data;
    host::geom::LineSeg3d line; // the stub drawn for it
    int drawn = 0;
    tvxNetAnschluss* connection = nullptr;
    // The stub's line in the scheme drawing; null until one is drawn.
    host::db::ObjectId lineId;
    // The connector box placed at the point, with its two ends; shared by copies of the record.
    std::shared_ptr<SgDraw::tTeePlacement> tee;
};

// A placed block of the net.
struct tBlock {
    tvxNetBauteil* component = nullptr;
    CString name;
    CString name2d;
    CString layer;
    host::db::ObjectId drawnId;
    host::geom::Extents3d extents; // relative to the insertion point
    host::geom::Point3d position;  // in the scheme
    std::vector<tAttribute> attributes;
};

// One way from a node to a child node.
struct tGraphConn {
    tGraphNode* node = nullptr;
    tvxNetAnschluss* start = nullptr;
    tvxNetAnschluss* end = nullptr;
    std::vector<tvxNetTeilstrecke*> sections;
};

struct tGraphNode : tBlock {
    std::vector<tGraphConn> connections;
    int storey = kNoStorey;
    // Its place in the graph's `nodes`: the walks mark what they have seen by it.
    std::size_t index = 0;
    // Not 0 for a component in the main that the scheme draws in its run's lane of this
    // medium, turned along the lane, instead of in its storey row.
    int laneMedium = 0;

    // Makes the node a fresh one of that component and place; the buffers of its lists are kept.
    void reset(tvxNetBauteil* of, std::size_t at);
    const tAttribute* attributeWithTag(const std::string& tag) const;
    const tAttribute* attributeOfMedium(int medium) const;
    // Among the attributes of a matching medium that have an attribute or a position off the
    // origin, the one nearest to `point`; `side` -1 any, 1 only undrawn ones, 0 only drawn ones.
    tAttribute* nearestAttribute(int medium, bool allowGeneric, const host::geom::Point3d& point,
                                 int side);
    bool hasMedium(int mask) const;
};

// A run of pipe, or a single block, of a pipe section.
struct tEntity {
    int kind = -1; // -1 empty, 0 pipe entity, 1 block entity
    // Only for a block entity; a record of the net's `blockRecords`, apart from the entities so
    // that a pipe entity stays small.
    tBlock* block = nullptr;
    std::vector<tvxNetBauteil*> pipes;
};

// One storey row of a pipe run.
struct tPipeRunLevel {
    tPipeRun* run = nullptr;
    std::vector<tGraphNode*> nodes;
    CString storeyKey;
    int storeyNumber = kNoStorey;
    double bottom = 0.0;
    double reference = 0.0;
    double top = 0.0;
};

// The vertical line of one medium at a run's left edge.
struct tLane {
    int medium = 0;
    host::geom::Point3d lower{kMaxDouble, kMaxDouble, 0.0};
    // The highest height starts below every height: a lane in a basement reaches only heights
    // below zero, which the smallest positive number would never give way to.
    host::geom::Point3d upper{kMaxDouble, -kMaxDouble, 0.0};
    std::vector<double> heights; // ascending, without duplicates

    void addHeight(double h);
    bool used() const { return lower.y != kMaxDouble && upper.y != -kMaxDouble; }
};

// A part of the net that rises from the lowest storey: its storey rows and media lanes. The
// engine's storey table is one too, with a level per storey of the drawing.
struct tPipeRun {
    std::vector<std::unique_ptr<tPipeRunLevel>> levels;
    tLane lanes[3];

    // The level of that storey number, inserted in order when missing.
    tPipeRunLevel& levelOf(int storeyNumber, double drawingUnit);
    // A new level at `index` for the storey of that number (its key and heights when the drawing
    // has it, the defaults otherwise).
    tPipeRunLevel& insertLevel(std::size_t index, int storeyNumber, double drawingUnit);
    tLane* laneOf(int medium);
};

// One branch line of a storey row.
struct tGraphNodeChain {
    int medium = 0;
    CString name = "Rigid";
    int state = -1;
    tPipeRunLevel* level = nullptr;
    std::vector<tGraphNode*> nodes;
    double height = kMaxDouble;
};

// The section each component of a plant lies in: the entries in the order they were made, and
// on each component its place among them, so that the graph building finds a component's
// section by that place instead of looking its address up in a hash.
class tSectionsOfComponents {
public:
    using value_type = std::pair<const tvxNetBauteil*, tvxNetTeilstrecke*>;

    tSectionsOfComponents() = default;
    tSectionsOfComponents(const tSectionsOfComponents& other);
    tSectionsOfComponents& operator=(const tSectionsOfComponents& other);
    tSectionsOfComponents(tSectionsOfComponents&& other) noexcept;
    tSectionsOfComponents& operator=(tSectionsOfComponents&& other) noexcept;
    ~tSectionsOfComponents() = default;

    // The component's entry, made (with no section) when missing.
    tvxNetTeilstrecke*& operator[](const tvxNetBauteil* component);
    // The component's entry; null when it has none.
    const value_type* find(const tvxNetBauteil* component) const;
    // The component's section; throws std::out_of_range when it has no entry.
    tvxNetTeilstrecke* at(const tvxNetBauteil* component) const;
    std::size_t count(const tvxNetBauteil* component) const;
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    std::vector<value_type>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<value_type>::const_iterator end() const { return m_entries.end(); }
    void clear();

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t entryOf(const tvxNetBauteil* component) const;
    // Notes the entries' places on their components; `from` is a table whose notes may be
    // taken over (one moved from), else those stay and the entries go into `m_other`.
    void noteEntries(const tSectionsOfComponents* from);

    std::vector<value_type> m_entries;
    // The entries of components whose note names another table (a component in two plants).
    std::unordered_map<const tvxNetBauteil*, std::size_t> m_other;
};

// The graph of one plant.
struct tGraph {
    tGraphNode* root = nullptr;
    tSectionsOfComponents sectionOfComponent;
    // The nodes in the order they were made, kept over the passes: a large net makes tens of
    // thousands, and the walks go through them in order and mark what they have seen by
    // `tGraphNode::index`.
    tArena<tGraphNode> nodes;
    std::vector<std::unique_ptr<tGraphNodeChain>> chains;

    // The component's node, made (with its block and layer name) when missing.
    tGraphNode* nodeFor(tvxNetBauteil* component);
    tGraphNode* findNode(const tvxNetBauteil* component) const;
    std::size_t nodeCount() const { return nodes.size(); }
    tGraphNode& node(std::size_t index) const { return nodes[index]; }
    // True when the node is one this graph made (and so `index` names its place).
    bool owns(const tGraphNode* node) const
    {
        return node && node->index < nodes.size() && &nodes[node->index] == node;
    }
    void clearNodes();

private:
    // The nodes of components whose own note of their node (`tvxNetBauteil::nodeGraph`) names
    // another graph: a component in two plants' graphs, or none at all.
    std::unordered_map<const tvxNetBauteil*, std::size_t> m_otherNodes;
};

} // namespace SC
