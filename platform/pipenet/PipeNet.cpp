// The pipe network of a trade read from a drawing, and its node tree.
#include "platform/pipenet/PipeNet.h"

#include "platform/basekit/CNode.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Vertex.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace pipenet {

namespace {

using host::geom::Point3d;

const tTrade kTrades[] = {
    {0, "Trinkwasser", {"TWK", "TWW", "TWZ"}},
    {1, "Heizung", {"VL", "RL"}},
    {2, "Gas", {"GAS"}},
    {3, "Abwasser", {"SW", "SWL", "RW"}},
};

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// What the framework's parts of a layer name say: the medium (its place in the trade's list, or
// -1) and the storey key.
struct tLayer {
    int medium = -1;
    std::string storey;
};

struct tComponent {
    host::db::ObjectId id;
    bool pipe = false;
    int medium = -1; // a pipe's medium, its place in the trade's list
    std::uint32_t layer = 0;
    std::string name;    // a block's name
    Point3d at;          // a block's insertion point
    double length = 0.0; // a pipe's length
    std::uint32_t firstPoint = 0;
    std::uint32_t points = 0;
    bool included = false;
};

// The points of all components in cells of the tolerance's size, each cell a list through the
// points: finding the points near one looks at the 27 cells around it.
class PointIndex {
public:
    explicit PointIndex(double cell) : m_cell(cell) {}

    void add(const Point3d& p, std::uint32_t point)
    {
        if (point >= m_next.size())
            m_next.resize(point + 1, kNone);
        std::uint32_t& head = m_heads.try_emplace(keyOf(cellOf(p)), kNone).first->second;
        m_next[point] = head;
        head = point;
    }

    // Calls `visit` with each point entered whose place lies within the cell's size of p.
    template <typename Visit>
    void near(const Point3d& p, const std::vector<Point3d>& places, Visit visit) const
    {
        const auto [x, y, z] = cellOf(p);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto found = m_heads.find(keyOf({x + dx, y + dy, z + dz}));
                    if (found == m_heads.end())
                        continue;
                    for (std::uint32_t q = found->second; q != kNone; q = m_next[q])
                        if (places[q].distanceTo(p) <= m_cell)
                            visit(q);
                }
    }

private:
    using Cell = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
    Cell cellOf(const Point3d& p) const
    {
        // Coordinates beyond what a cell number holds meet in the outermost cells.
        const auto number = [this](double c) {
            const double n = std::floor(c / m_cell);
            return static_cast<std::int64_t>(std::clamp(n, -1e15, 1e15));
        };
        return {number(p.x), number(p.y), number(p.z)};
    }
    static std::uint64_t keyOf(const Cell& cell)
    {
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (const std::int64_t c : {std::get<0>(cell), std::get<1>(cell), std::get<2>(cell)}) {
            h ^= static_cast<std::uint64_t>(c);
            h *= 0x100000001B3ull;
            h ^= h >> 29;
        }
        return h;
    }

    double m_cell;
    std::unordered_map<std::uint64_t, std::uint32_t> m_heads;
    std::vector<std::uint32_t> m_next;
};

std::string numberText(double value)
{
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string pointText(const Point3d& p)
{
    return numberText(p.x) + ":" + numberText(p.y) + ":" + numberText(p.z);
}

std::string keyText(std::uint64_t key)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(key));
    return buffer;
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Fittings and connection pieces carry the net along; they are never a plant's start or a
// consumer.
bool isFitting(const std::string& name)
{
    return startsWith(name, "FIT_") || startsWith(name, "VV_");
}

// Radiators consume; they are no plant's start even when they lie lowest.
bool isRadiator(const std::string& name)
{
    return startsWith(name, "HK_") || name == "Heizkoerper";
}

class NetReader {
public:
    NetReader(host::db::Database& db, const tTrade& trade, double tolerance)
        : m_db(db), m_trade(trade), m_index(tolerance)
    {
    }

    tNet read()
    {
        collect();
        if (m_pipes == 0) {
            std::string media;
            for (const std::string& medium : m_trade.media)
                media += (media.empty() ? "" : ", ") + medium;
            m_net.failure = "Die Zeichnung hat keine Leitungen der Medien " + media + ".";
            return std::move(m_net);
        }
        include();
        link();
        classify();
        plants();
        write();
        return std::move(m_net);
    }

private:
    // The pipes of the trade's media and every block with attributes, in model-space order.
    void collect()
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(m_db.modelSpaceId());
        if (!space)
            return;
        for (host::db::ObjectId id : space->allEntityIds()) {
            if (id.isErased())
                continue;
            const auto* entity = host::db::cast<host::db::Entity>(id.object());
            if (!entity)
                continue;
            if (const auto* ref = host::db::cast<host::db::BlockReference>(entity)) {
                addBlock(id, *ref);
                continue;
            }
            std::vector<Point3d> ends;
            double length = 0.0;
            if (const auto* line = host::db::cast<host::db::Line>(entity)) {
                ends = {line->start(), line->end()};
                length = line->start().distanceTo(line->end());
            } else if (const auto* poly = host::db::cast<host::db::LwPolyline>(entity)) {
                if (poly->isClosed())
                    continue;
                ends = {poly->startPoint(), poly->endPoint()};
                length = poly->length();
            } else if (const auto* poly3d = host::db::cast<host::db::Polyline3d>(entity)) {
                const std::vector<const host::db::Vertex*> vertices =
                    host::db::shapeVertices(poly3d->subEntityIds());
                if (vertices.size() < 2 || poly3d->isClosed())
                    continue;
                ends = {vertices.front()->position(), vertices.back()->position()};
                for (std::size_t i = 1; i < vertices.size(); ++i)
                    length += vertices[i - 1]->position().distanceTo(vertices[i]->position());
            } else {
                continue;
            }
            const std::uint32_t layer = layerOf(*entity);
            if (m_layers[layer].medium < 0)
                continue;
            tComponent pipe;
            pipe.id = id;
            pipe.pipe = true;
            pipe.medium = m_layers[layer].medium;
            pipe.layer = layer;
            pipe.length = length;
            pipe.included = true;
            addComponent(std::move(pipe), ends);
            ++m_pipes;
        }
    }

    void addBlock(host::db::ObjectId id, const host::db::BlockReference& ref)
    {
        std::vector<Point3d> points;
        for (host::db::ObjectId a : ref.attributeIds()) {
            if (a.isErased())
                continue;
            if (const auto* attribute = host::db::cast<host::db::Attribute>(a.object()))
                points.push_back(attribute->position());
        }
        if (points.empty())
            return;
        tComponent block;
        block.id = id;
        block.layer = layerOf(ref);
        block.name = ref.blockName();
        block.at = ref.position();
        addComponent(std::move(block), points);
    }

    void addComponent(tComponent component, const std::vector<Point3d>& points)
    {
        component.firstPoint = static_cast<std::uint32_t>(m_places.size());
        component.points = static_cast<std::uint32_t>(points.size());
        const auto index = static_cast<std::uint32_t>(m_components.size());
        for (const Point3d& p : points) {
            m_index.add(p, static_cast<std::uint32_t>(m_places.size()));
            m_places.push_back(p);
            m_owner.push_back(index);
        }
        m_components.push_back(std::move(component));
    }

    std::uint32_t layerOf(const host::db::Entity& entity)
    {
        const std::uint64_t handle = entity.layerId().handle().value;
        const auto found = m_layerOfHandle.find(handle);
        if (found != m_layerOfHandle.end())
            return found->second;
        tLayer layer;
        LayerNameParts parts;
        if (tvxFrameworkManager::instance().deComposeLayername(CString(entity.layer()), parts,
                                                               &m_db)) {
            const std::string medium = frame3d::partOf(parts, frame3d::LayerPart::Medium).str();
            for (std::size_t m = 0; m < m_trade.media.size(); ++m)
                if (m_trade.media[m] == medium)
                    layer.medium = static_cast<int>(m);
            layer.storey = frame3d::partOf(parts, frame3d::LayerPart::Geschoss).str();
        }
        const auto index = static_cast<std::uint32_t>(m_layers.size());
        m_layers.push_back(std::move(layer));
        m_layerOfHandle.emplace(handle, index);
        return index;
    }

    // The blocks that meet a pipe of the trade, and the blocks that meet those, and so on.
    void include()
    {
        std::vector<std::uint32_t> queue;
        for (std::uint32_t c = 0; c < m_components.size(); ++c)
            if (m_components[c].included)
                queue.push_back(c);
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const tComponent& component = m_components[queue[next]];
            for (std::uint32_t p = component.firstPoint;
                 p < component.firstPoint + component.points; ++p)
                m_index.near(m_places[p], m_places, [&](std::uint32_t q) {
                    tComponent& other = m_components[m_owner[q]];
                    if (!other.included) {
                        other.included = true;
                        queue.push_back(m_owner[q]);
                    }
                });
        }
    }

    // Each point of a component meets the first other component with a point there, a block
    // before a pipe (a fitting's point, not the pipe beyond it).
    void link()
    {
        m_link.assign(m_places.size(), kNone);
        for (std::uint32_t c = 0; c < m_components.size(); ++c) {
            const tComponent& component = m_components[c];
            if (!component.included)
                continue;
            for (std::uint32_t p = component.firstPoint;
                 p < component.firstPoint + component.points; ++p) {
                std::uint32_t block = kNone;
                std::uint32_t pipe = kNone;
                m_index.near(m_places[p], m_places, [&](std::uint32_t q) {
                    const std::uint32_t other = m_owner[q];
                    if (other == c || !m_components[other].included)
                        return;
                    std::uint32_t& slot = m_components[other].pipe ? pipe : block;
                    slot = std::min(slot, other);
                });
                m_link[p] = block != kNone ? block : pipe;
            }
        }
        // Both directions, as a point met by two others links only one of them.
        std::vector<std::uint32_t> degree(m_components.size() + 1, 0);
        for (std::uint32_t p = 0; p < m_places.size(); ++p)
            if (m_link[p] != kNone) {
                ++degree[m_owner[p]];
                ++degree[m_link[p]];
            }
        m_adjacencyStart.assign(m_components.size() + 1, 0);
        for (std::size_t c = 0; c < m_components.size(); ++c)
            m_adjacencyStart[c + 1] = m_adjacencyStart[c] + degree[c];
        m_adjacency.assign(m_adjacencyStart.back(), kNone);
        std::vector<std::uint32_t> fill(m_adjacencyStart.begin(), m_adjacencyStart.end() - 1);
        for (std::uint32_t p = 0; p < m_places.size(); ++p)
            if (m_link[p] != kNone)
                m_adjacency[fill[m_owner[p]]++] = m_link[p];
        for (std::uint32_t p = 0; p < m_places.size(); ++p)
            if (m_link[p] != kNone)
                m_adjacency[fill[m_link[p]]++] = m_owner[p];
    }

    bool isSupplyPipe(std::uint32_t c) const
    {
        return m_components[c].pipe && m_components[c].medium == 0;
    }

    // Whether the way between two linked components belongs to the supply: a supply pipe on
    // either side, or two blocks that both meet supply pipes (a valve on a pump).
    bool supplyWay(std::uint32_t a, std::uint32_t b) const
    {
        if (isSupplyPipe(a) || isSupplyPipe(b))
            return true;
        return !m_components[a].pipe && !m_components[b].pipe && m_touchesSupply[a] &&
               m_touchesSupply[b];
    }

    void classify()
    {
        const std::size_t n = m_components.size();
        m_touchesSupply.assign(n, 0);
        for (std::uint32_t p = 0; p < m_places.size(); ++p)
            if (m_link[p] != kNone && isSupplyPipe(m_link[p]))
                m_touchesSupply[m_owner[p]] = 1;
        m_supplyLinks.assign(n, 0);
        for (std::uint32_t c = 0; c < n; ++c) {
            const tComponent& component = m_components[c];
            if (!component.included || component.pipe)
                continue;
            for (std::uint32_t p = component.firstPoint;
                 p < component.firstPoint + component.points; ++p)
                if (m_link[p] != kNone && supplyWay(c, m_link[p]))
                    ++m_supplyLinks[c];
        }
    }

    bool isConsumer(std::uint32_t c) const
    {
        const tComponent& component = m_components[c];
        return !component.pipe && m_supplyLinks[c] == 1 && !isFitting(component.name) &&
               m_root[c] == 0;
    }

    // Where each net of supply pipes starts, its ways to the consumers, cut into sections.
    void plants()
    {
        const std::size_t n = m_components.size();
        m_root.assign(n, 0);
        std::vector<std::uint32_t> net(n, kNone);
        std::vector<std::uint32_t> roots;
        bool anyStart = false;
        for (std::uint32_t c = 0; c < n; ++c) {
            if (!m_components[c].included || net[c] != kNone || !isSupplyPipe(c))
                continue;
            // The supply net around this pipe, and the lowest block in it that may start it.
            std::uint32_t start = kNone;
            std::vector<std::uint32_t> queue{c};
            net[c] = c;
            for (std::size_t next = 0; next < queue.size(); ++next) {
                const std::uint32_t a = queue[next];
                const tComponent& component = m_components[a];
                if (!component.pipe && !isFitting(component.name) && !isRadiator(component.name) &&
                    (start == kNone || lower(component, m_components[start])))
                    start = a;
                forSupplyNeighbours(a, [&](std::uint32_t b) {
                    if (net[b] == kNone) {
                        net[b] = c;
                        queue.push_back(b);
                    }
                });
            }
            if (start != kNone) {
                anyStart = true;
                m_root[start] = 1;
                roots.push_back(start);
            }
        }
        if (!anyStart) {
            m_net.failure = "Das Rohrnetz hat keinen Anfang: kein Block (Wärmeerzeuger, Pumpe, "
                            "Zähler) an den Leitungen des Mediums " +
                            m_trade.media.front() + ".";
            return;
        }
        // Kinds once the starts are known: a start is no consumer.
        m_net.kinds.assign(1, kNoKind);
        for (std::uint32_t c = 0; c < n; ++c) {
            if (!m_components[c].included)
                continue;
            std::uint8_t kind = kNoKind;
            if (!m_components[c].pipe) {
                if (m_supplyLinks[c] >= 3)
                    kind = kBranchComponent;
                else if (startsWith(m_components[c].name, "FIT_R"))
                    kind = kBend;
                else if (isConsumer(c))
                    kind = kEndComponent;
            }
            m_key.push_back(c);
            m_net.kinds.push_back(kind);
        }
        m_parent.assign(n, kNone);
        m_below.assign(n, 0);
        m_keyOf.assign(n, 0);
        for (std::size_t k = 0; k < m_key.size(); ++k)
            m_keyOf[m_key[k]] = k + 1;
        for (std::uint32_t root : roots)
            plantFrom(root);
        if (m_net.plants == 0)
            m_net.failure = "Vom Anfang des Rohrnetzes ist kein Verbraucher zu erreichen.";
    }

    static bool lower(const tComponent& a, const tComponent& b)
    {
        return std::tie(a.at.z, a.at.x, a.at.y) < std::tie(b.at.z, b.at.x, b.at.y);
    }

    template <typename Visit> void forSupplyNeighbours(std::uint32_t c, Visit visit) const
    {
        for (std::uint32_t e = m_adjacencyStart[c]; e < m_adjacencyStart[c + 1]; ++e)
            if (supplyWay(c, m_adjacency[e]))
                visit(m_adjacency[e]);
    }

    struct tSection {
        std::uint32_t parent = kNone;
        bool written = false;
        std::vector<std::uint32_t> components;
    };
    struct tPlant {
        std::vector<tSection> sections;
        std::vector<std::vector<std::uint32_t>> flowPaths; // section indices
    };

    void plantFrom(std::uint32_t root)
    {
        // The tree of the supply net from its start: each component reached once, a ring
        // closed by the component met first.
        std::vector<std::uint32_t> order;
        std::vector<std::uint32_t> stack{root};
        m_parent[root] = root;
        std::vector<std::uint32_t> children;
        while (!stack.empty()) {
            const std::uint32_t c = stack.back();
            stack.pop_back();
            order.push_back(c);
            if (c != root && isConsumer(c))
                continue;
            children.clear();
            forSupplyNeighbours(c, [&](std::uint32_t d) {
                if (m_parent[d] == kNone) {
                    m_parent[d] = c;
                    children.push_back(d);
                }
            });
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
        // The consumers below each component.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            if (*it != root && isConsumer(*it))
                ++m_below[*it];
            if (*it != root)
                m_below[m_parent[*it]] += m_below[*it];
        }
        if (m_below[root] == 0)
            return;

        tPlant plant;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> walk{{root, 0}};
        plant.sections.emplace_back();
        while (!walk.empty()) {
            // Plain copies, not a structured binding: the lambda below captures the component.
            const std::uint32_t c = walk.back().first;
            const std::uint32_t s = walk.back().second;
            walk.pop_back();
            plant.sections[s].components.push_back(c);
            if (c != root && isConsumer(c)) {
                flowPathTo(plant, s);
                continue;
            }
            children.clear();
            forSupplyNeighbours(c, [&](std::uint32_t d) {
                if (m_parent[d] == c && d != root && m_below[d] > 0 &&
                    std::find(children.begin(), children.end(), d) == children.end())
                    children.push_back(d);
            });
            // A section ends at a branch component and wherever the way divides.
            const bool ends = m_supplyLinks[c] >= 3 || children.size() != 1;
            for (auto child = children.rbegin(); child != children.rend(); ++child) {
                std::uint32_t section = s;
                if (ends) {
                    section = static_cast<std::uint32_t>(plant.sections.size());
                    plant.sections.emplace_back();
                    plant.sections.back().parent = s;
                }
                walk.emplace_back(*child, section);
            }
        }
        m_net.consumers += m_below[root];
        m_net.sections += plant.sections.size();
        ++m_net.plants;
        m_plants.push_back(std::move(plant));
    }

    // The flow path to a consumer in section s: the sections the consumer's way adds to those
    // written before, so that the tree grows with the net and not with the net times its depth.
    // The first flow path starts at the plant's start.
    static void flowPathTo(tPlant& plant, std::uint32_t s)
    {
        std::vector<std::uint32_t> path;
        for (std::uint32_t at = s; at != kNone && !plant.sections[at].written;
             at = plant.sections[at].parent) {
            plant.sections[at].written = true;
            path.push_back(at);
        }
        std::reverse(path.begin(), path.end());
        plant.flowPaths.push_back(std::move(path));
    }

    void write()
    {
        basekit::CNode root("Rohrnetz");
        basekit::CNode* parts = root.AddChild("Bauteile");
        std::uint64_t connectionKey = 0;
        for (std::size_t k = 0; k < m_key.size(); ++k) {
            const std::uint32_t c = m_key[k];
            const tComponent& component = m_components[c];
            basekit::CNode* part = parts->AddChild("Bt");
            part->AddLeaf("Id", CString(component.id.handle().toString()));
            part->AddLeaf("Ptr", CString(keyText(k + 1)));
            const tLayer& layer = m_layers[component.layer];
            part->AddLeaf("Geschoss", CString(layer.storey));
            if (component.pipe) {
                part->AddLeaf("Medium", CString(m_trade.media[component.medium]));
                part->AddLeaf("Laenge", CString(numberText(component.length)));
            } else {
                part->AddLeaf("Block", CString(component.name));
                part->AddLeaf("Hoehe", CString(numberText(component.at.z)));
            }
            for (std::uint32_t p = component.firstPoint;
                 p < component.firstPoint + component.points; ++p) {
                basekit::CNode* connection = part->AddChild("Ans");
                connection->AddLeaf("Ptr", CString(keyText(++connectionKey)));
                connection->AddLeaf("Pos", CString(pointText(m_places[p])));
                connection->AddLeaf("ConnId",
                                    m_link[p] == kNone
                                        ? CString()
                                        : CString(m_components[m_link[p]].id.handle().toString()));
            }
        }
        m_net.pipes = m_pipes;
        m_net.blocks = m_key.size() - m_pipes;
        if (!m_plants.empty()) {
            basekit::CNode* plants = root.AddChild("Anlagen");
            std::uint64_t plantKey = 0;
            std::uint64_t flowKey = 0;
            std::uint64_t sectionKey = 0;
            for (const tPlant& plant : m_plants) {
                basekit::CNode* node = plants->AddChild("Anl");
                node->AddLeaf("Ptr", CString(keyText(++plantKey)));
                const std::uint64_t firstSection = sectionKey + 1;
                sectionKey += plant.sections.size();
                for (const std::vector<std::uint32_t>& path : plant.flowPaths) {
                    basekit::CNode* flow = node->AddChild("Fl");
                    flow->AddLeaf("Ptr", CString(keyText(++flowKey)));
                    for (std::uint32_t s : path) {
                        basekit::CNode* section = flow->AddChild("Ts");
                        section->AddLeaf("Ptr", CString(keyText(firstSection + s)));
                        for (std::uint32_t c : plant.sections[s].components)
                            section->AddChild("Bt")->AddLeaf("Ptr", CString(keyText(m_keyOf[c])));
                    }
                }
            }
        }
        CString text;
        root.WriteToString(text);
        m_net.tree = text.str();
    }

    host::db::Database& m_db;
    const tTrade& m_trade;
    PointIndex m_index;
    std::vector<tComponent> m_components;
    std::vector<Point3d> m_places;
    std::vector<std::uint32_t> m_owner;
    std::vector<std::uint32_t> m_link;
    std::vector<std::uint32_t> m_adjacencyStart;
    std::vector<std::uint32_t> m_adjacency;
    std::vector<tLayer> m_layers;
    std::unordered_map<std::uint64_t, std::uint32_t> m_layerOfHandle;
    std::vector<char> m_touchesSupply;
    std::vector<std::uint32_t> m_supplyLinks;
    std::vector<char> m_root;
    std::vector<std::uint32_t> m_parent; // in the tree of its plant; the start is its own
    std::vector<std::size_t> m_below;    // the consumers below a component
    std::vector<std::uint32_t> m_key;    // the component of each key - 1
    std::vector<std::uint64_t> m_keyOf;  // the key of each component
    std::vector<tPlant> m_plants;
    std::size_t m_pipes = 0;
    tNet m_net;
};

} // namespace

const tTrade* tradeOf(int netType)
{
    for (const tTrade& trade : kTrades)
        if (trade.netType == netType)
            return &trade;
    return nullptr;
}

tNet readNet(host::db::Database& db, int netType, double tolerance)
{
    const tTrade* trade = tradeOf(netType);
    if (!trade) {
        tNet net;
        net.failure = "Für diese Netzart gibt es keine Berechnung.";
        return net;
    }
    if (!(tolerance > 0.0) || !std::isfinite(tolerance))
        tolerance = 0.5;
    return NetReader(db, *trade, tolerance).read();
}

} // namespace pipenet
