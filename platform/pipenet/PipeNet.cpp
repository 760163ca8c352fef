// The pipe network of a trade read from a drawing, and its node tree.
#include "platform/pipenet/PipeNet.h"

#include "platform/basekit/CNode.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Ellipse.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline2d.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Spline.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/geom/LineSeg3d.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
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
// The open ends looked at to tell why a part of the net cannot be reached: each look goes
// through the pipes once.
constexpr std::size_t kExplainedEnds = 8;

// What the framework's parts of a layer name say: the medium (its place in the trade's list, or
// -1) and the storey key.
struct tLayer {
    int medium = -1;
    std::string storey;
};

struct tComponent {
    host::db::ObjectId id;
    bool pipe = false;
    bool straight = false; // a line: its two points are its whole course
    int medium = -1;       // a pipe's medium, its place in the trade's list
    std::uint32_t layer = 0;
    std::string name;    // a block's name
    Point3d at;          // a block's insertion point
    double length = 0.0; // a pipe's length
    std::uint32_t firstPoint = 0;
    std::uint32_t points = 0;
    bool included = false;
};

bool finite(const Point3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The places of the points: points closer than the tolerance are one place. A point looks for a
// place in the cell of the tolerance's size it lies in and the 26 cells around; places stand at
// least the tolerance apart, so a cell holds only the few that fit into it, however many points
// share them. Cells are numbered with doubles, not clamped integers, so that points far out
// keep cells of their own.
class PlaceIndex {
public:
    explicit PlaceIndex(double tolerance) : m_tolerance(tolerance) {}

    // The place of a finite point: the first place within the tolerance, else a new one.
    std::uint32_t enter(const Point3d& p)
    {
        const Cell home = cellOf(p);
        const std::array<double, 3> xs = around(home.x);
        const std::array<double, 3> ys = around(home.y);
        const std::array<double, 3> zs = around(home.z);
        for (const double x : xs)
            for (const double y : ys)
                for (const double z : zs) {
                    const auto found = m_cells.find(Cell{x, y, z});
                    if (found == m_cells.end())
                        continue;
                    for (std::uint32_t q = found->second; q != kNone; q = m_nextInCell[q])
                        if (m_where[q].distanceTo(p) <= m_tolerance)
                            return q;
                }
        const auto place = static_cast<std::uint32_t>(m_where.size());
        m_where.push_back(p);
        m_nextInCell.push_back(kNone);
        const auto [cell, made] = m_cells.try_emplace(home, place);
        if (!made) {
            m_nextInCell[place] = cell->second;
            cell->second = place;
        }
        return place;
    }

    std::size_t size() const { return m_where.size(); }

private:
    struct Cell {
        double x, y, z;
        bool operator==(const Cell& o) const
        {
            return bitsOf(x) == bitsOf(o.x) && bitsOf(y) == bitsOf(o.y) && bitsOf(z) == bitsOf(o.z);
        }
    };
    struct CellHash {
        std::size_t operator()(const Cell& cell) const
        {
            std::uint64_t h = 0xCBF29CE484222325ull;
            for (const double c : {cell.x, cell.y, cell.z}) {
                h ^= bitsOf(c);
                h *= 0x100000001B3ull;
                h ^= h >> 29;
            }
            return static_cast<std::size_t>(h);
        }
    };
    static std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

    Cell cellOf(const Point3d& p) const
    {
        const auto number = [this](double c) {
            const double n = std::floor(c / m_tolerance);
            // Beyond the doubles' range the coordinate numbers its own cell; + 0.0 makes -0 one
            // cell with 0.
            return (std::isfinite(n) ? n : c) + 0.0;
        };
        return {number(p.x), number(p.y), number(p.z)};
    }
    // A cell number and its two neighbours; far out, where adding 1 changes nothing, the next
    // doubles.
    static std::array<double, 3> around(double n)
    {
        const double below = n - 1.0 != n ? n - 1.0 : std::nextafter(n, -HUGE_VAL);
        const double above = n + 1.0 != n ? n + 1.0 : std::nextafter(n, HUGE_VAL);
        return {below, n, above};
    }

    double m_tolerance;
    std::unordered_map<Cell, std::uint32_t, CellHash> m_cells; // the last place entered
    std::vector<Point3d> m_where;                              // each place's first point
    std::vector<std::uint32_t> m_nextInCell;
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
// consumer. The connector box ("Dose") that a rigid connection puts between a pipe and the
// component's point is one of them.
bool isFitting(const std::string& name)
{
    return startsWith(name, "FIT_") || startsWith(name, "VV_") || name == "Dose";
}

// Radiators consume; they are no plant's start even when they lie lowest.
bool isRadiator(const std::string& name)
{
    return startsWith(name, "HK_") || name == "Heizkoerper";
}

class NetReader {
public:
    NetReader(host::db::Database& db, const tTrade& trade, double tolerance)
        : m_db(db), m_trade(trade), m_tolerance(tolerance), m_index(tolerance)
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
        explain();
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
            // A pipe's course: a line's two ends, a polyline's every vertex in order. What else
            // lies on a layer of the trade's media as a curve is no pipe of the net: said why.
            std::vector<Point3d> course;
            double length = 0.0;
            bool straight = false;
            bool closed = false;
            const char* other = nullptr;
            if (const auto* line = host::db::cast<host::db::Line>(entity)) {
                course = {line->start(), line->end()};
                length = line->start().distanceTo(line->end());
                straight = true;
            } else if (const auto* poly = host::db::cast<host::db::LwPolyline>(entity)) {
                closed = poly->isClosed();
                for (unsigned i = 0; i < poly->numVerts(); ++i)
                    course.push_back(poly->getPoint3dAt(i));
                length = poly->length();
            } else if (const auto* poly3d = host::db::cast<host::db::Polyline3d>(entity)) {
                closed = poly3d->isClosed();
                for (const host::db::Vertex* vertex :
                     host::db::shapeVertices(poly3d->subEntityIds()))
                    course.push_back(vertex->position());
                for (std::size_t i = 1; i < course.size(); ++i)
                    length += course[i - 1].distanceTo(course[i]);
            } else if (host::db::cast<host::db::Arc>(entity)) {
                other = "ein Kreisbogen";
            } else if (host::db::cast<host::db::Spline>(entity)) {
                other = "eine Spline";
            } else if (host::db::cast<host::db::Ellipse>(entity)) {
                other = "eine Ellipse";
            } else if (host::db::cast<host::db::Polyline2d>(entity)) {
                other = "eine 2D-Polylinie alter Art";
            } else {
                continue;
            }
            const std::uint32_t layer = layerOf(*entity);
            if (m_layers[layer].medium < 0)
                continue;
            const auto leftOut = [&](const std::string& why) {
                note("Die Leitung " + id.handle().toString() + " auf dem Layer \"" +
                     entity->layer() + "\" " + why + ": sie fehlt im Rohrnetz.");
            };
            if (other) {
                leftOut("ist " + std::string(other) + ", keine Linie oder Polylinie");
                continue;
            }
            // A closed polyline (a node dot on the pipe, an outline) is no pipe.
            if (closed)
                continue;
            if (course.size() < 2) {
                leftOut("hat weniger als zwei Punkte");
                continue;
            }
            // A course that is no number meets nothing and has no length: said, and left out.
            if (!std::all_of(course.begin(), course.end(), finite) || !std::isfinite(length)) {
                leftOut("hat Koordinaten, die keine endlichen Zahlen sind");
                continue;
            }
            tComponent pipe;
            pipe.id = id;
            pipe.pipe = true;
            pipe.straight = straight;
            pipe.medium = m_layers[layer].medium;
            pipe.layer = layer;
            pipe.length = length;
            pipe.included = true;
            addComponent(std::move(pipe), course);
            ++m_pipes;
        }
    }

    void addBlock(host::db::ObjectId id, const host::db::BlockReference& ref)
    {
        std::vector<Point3d> points;
        bool finitePoints = finite(ref.position());
        for (host::db::ObjectId a : ref.attributeIds()) {
            if (a.isErased())
                continue;
            if (const auto* attribute = host::db::cast<host::db::Attribute>(a.object())) {
                points.push_back(attribute->position());
                finitePoints = finitePoints && finite(points.back());
            }
        }
        if (points.empty())
            return;
        if (!finitePoints) {
            note("Der Block \"" + ref.blockName() + "\" " + id.handle().toString() +
                 " auf dem Layer \"" + ref.layer() +
                 "\" hat Punkte, die keine endlichen Zahlen sind: er fehlt im Rohrnetz.");
            return;
        }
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
        for (std::size_t i = 0; i < points.size(); ++i) {
            m_placeOf.push_back(m_index.enter(points[i]));
            m_places.push_back(points[i]);
            m_owner.push_back(index);
            m_inner.push_back(component.pipe && i > 0 && i + 1 < points.size() ? 1 : 0);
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

    void note(std::string text)
    {
        if (m_net.notes.size() < tNet::kNoteLimit)
            m_net.notes.push_back(std::move(text));
        else
            ++m_net.moreNotes;
    }

    // The points at each place, in the order entered.
    void gatherPlaces()
    {
        m_placeStart.assign(m_index.size() + 1, 0);
        for (const std::uint32_t place : m_placeOf)
            ++m_placeStart[place + 1];
        for (std::size_t q = 0; q < m_index.size(); ++q)
            m_placeStart[q + 1] += m_placeStart[q];
        m_pointsAt.assign(m_placeOf.size(), kNone);
        std::vector<std::uint32_t> fill(m_placeStart.begin(), m_placeStart.end() - 1);
        for (std::uint32_t p = 0; p < m_placeOf.size(); ++p)
            m_pointsAt[fill[m_placeOf[p]]++] = p;
    }

    // The blocks that meet a pipe of the trade, and the blocks that meet those, and so on; each
    // place is looked at once, however many points share it.
    void include()
    {
        gatherPlaces();
        std::vector<char> placeSeen(m_index.size(), 0);
        std::vector<std::uint32_t> queue;
        for (std::uint32_t c = 0; c < m_components.size(); ++c)
            if (m_components[c].included)
                queue.push_back(c);
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const tComponent& component = m_components[queue[next]];
            for (std::uint32_t p = component.firstPoint;
                 p < component.firstPoint + component.points; ++p) {
                const std::uint32_t place = m_placeOf[p];
                if (placeSeen[place])
                    continue;
                placeSeen[place] = 1;
                for (std::uint32_t i = m_placeStart[place]; i < m_placeStart[place + 1]; ++i) {
                    tComponent& other = m_components[m_owner[m_pointsAt[i]]];
                    if (!other.included) {
                        other.included = true;
                        queue.push_back(m_owner[m_pointsAt[i]]);
                    }
                }
            }
        }
    }

    // Each point of a component meets the first other component with a point at its place, a
    // block before a pipe (a fitting's point, not the pipe beyond it). A pipe's inner vertex is
    // a place on its course: a block's point there joins it (the branch point of the tee that a
    // flexible line is led onto), another pipe's end does not, as a pipe ending on another
    // one's course joins it only through a tee.
    void link()
    {
        // The two first blocks, pipe ends and inner vertices at each place: whichever component
        // asks, one of them is another.
        struct tFirst {
            std::uint32_t block[2] = {kNone, kNone};
            std::uint32_t end[2] = {kNone, kNone};
            std::uint32_t inner[2] = {kNone, kNone};
        };
        const auto keep = [](std::uint32_t(&two)[2], std::uint32_t c) {
            if (c == two[0] || c == two[1])
                return;
            if (c < two[0]) {
                two[1] = two[0];
                two[0] = c;
            } else if (c < two[1]) {
                two[1] = c;
            }
        };
        std::vector<tFirst> first(m_index.size());
        for (std::uint32_t p = 0; p < m_places.size(); ++p) {
            const std::uint32_t c = m_owner[p];
            if (!m_components[c].included)
                continue;
            tFirst& at = first[m_placeOf[p]];
            keep(!m_components[c].pipe ? at.block : m_inner[p] ? at.inner : at.end, c);
        }
        const auto other = [](const std::uint32_t(&two)[2], std::uint32_t c) {
            return two[0] != c ? two[0] : two[1];
        };
        m_link.assign(m_places.size(), kNone);
        for (std::uint32_t p = 0; p < m_places.size(); ++p) {
            const std::uint32_t c = m_owner[p];
            if (!m_components[c].included)
                continue;
            const tFirst& at = first[m_placeOf[p]];
            std::uint32_t met = other(at.block, c);
            if (met == kNone && !m_inner[p])
                met = other(at.end, c);
            if (met == kNone && !m_components[c].pipe)
                met = other(at.inner, c);
            m_link[p] = met;
        }
        // Both directions, as a point met by two others links only one of them; each way with
        // the place where it is made.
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
        m_adjacencyPlace.assign(m_adjacencyStart.back(), kNone);
        std::vector<std::uint32_t> fill(m_adjacencyStart.begin(), m_adjacencyStart.end() - 1);
        const auto enter = [&](std::uint32_t from, std::uint32_t to, std::uint32_t place) {
            m_adjacencyPlace[fill[from]] = place;
            m_adjacency[fill[from]++] = to;
        };
        for (std::uint32_t p = 0; p < m_places.size(); ++p)
            if (m_link[p] != kNone)
                enter(m_owner[p], m_link[p], m_placeOf[p]);
        for (std::uint32_t p = 0; p < m_places.size(); ++p)
            if (m_link[p] != kNone)
                enter(m_link[p], m_owner[p], m_placeOf[p]);
    }

    bool isSupplyPipe(std::uint32_t c) const
    {
        return m_components[c].pipe && m_components[c].medium == 0;
    }

    // Whether the way between two linked components belongs to the supply: never through a pipe
    // of another medium; else a component on either side that carries the supply (a supply
    // pipe, or a fitting or connector box the supply reaches through such), or two blocks that
    // both meet supply pipes (a valve on a pump).
    bool supplyWay(std::uint32_t a, std::uint32_t b) const
    {
        if ((m_components[a].pipe && !isSupplyPipe(a)) ||
            (m_components[b].pipe && !isSupplyPipe(b)))
            return false;
        if (m_carries[a] || m_carries[b])
            return true;
        return !m_components[a].pipe && !m_components[b].pipe && m_touchesSupply[a] &&
               m_touchesSupply[b];
    }

    void classify()
    {
        const std::size_t n = m_components.size();
        m_touchesSupply.assign(n, 0);
        for (std::uint32_t c = 0; c < n; ++c)
            for (std::uint32_t e = m_adjacencyStart[c]; e < m_adjacencyStart[c + 1]; ++e)
                if (isSupplyPipe(m_adjacency[e]))
                    m_touchesSupply[c] = 1;
        // The supply pipes carry the supply, and so do the fittings and connector boxes it
        // reaches through them: a radiator behind a box is fed through the box.
        m_carries.assign(n, 0);
        std::vector<std::uint32_t> queue;
        for (std::uint32_t c = 0; c < n; ++c)
            if (m_components[c].included && isSupplyPipe(c)) {
                m_carries[c] = 1;
                queue.push_back(c);
            }
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const std::uint32_t c = queue[next];
            for (std::uint32_t e = m_adjacencyStart[c]; e < m_adjacencyStart[c + 1]; ++e) {
                const std::uint32_t d = m_adjacency[e];
                if (!m_carries[d] && !m_components[d].pipe && isFitting(m_components[d].name)) {
                    m_carries[d] = 1;
                    queue.push_back(d);
                }
            }
        }
        // The ways of a block into the supply, counted by place: points that share a place (a
        // box's type field on its connection point) are one way, and so are all that meet the
        // block there (a flexible line begun at a radiator's point inside its connector box
        // feeds the radiator, though the radiator's point meets the box first).
        m_supplyLinks.assign(n, 0);
        std::vector<std::uint32_t> countedFor(m_index.size(), kNone);
        for (std::uint32_t c = 0; c < n; ++c) {
            if (!m_components[c].included || m_components[c].pipe)
                continue;
            for (std::uint32_t e = m_adjacencyStart[c]; e < m_adjacencyStart[c + 1]; ++e) {
                const std::uint32_t place = m_adjacencyPlace[e];
                if (countedFor[place] == c || !supplyWay(c, m_adjacency[e]))
                    continue;
                countedFor[place] = c;
                ++m_supplyLinks[c];
            }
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
        m_netOf.assign(n, kNone);
        m_openEnd.assign(n, kNone);
        std::vector<std::uint32_t> roots;
        bool anyStart = false;
        for (std::uint32_t c = 0; c < n; ++c) {
            if (!m_components[c].included || m_netOf[c] != kNone || !isSupplyPipe(c))
                continue;
            // The supply net around this pipe, the lowest block in it that may start it, and the
            // first open end of its pipes (to tell why a net without a start has none).
            std::uint32_t start = kNone;
            std::vector<std::uint32_t> queue{c};
            m_netOf[c] = c;
            for (std::size_t next = 0; next < queue.size(); ++next) {
                const std::uint32_t a = queue[next];
                const tComponent& component = m_components[a];
                if (!component.pipe && !isFitting(component.name) && !isRadiator(component.name) &&
                    (start == kNone || lower(component, m_components[start])))
                    start = a;
                if (m_openEnd[c] == kNone && component.pipe)
                    for (std::uint32_t p = component.firstPoint;
                         p < component.firstPoint + component.points; ++p)
                        if (m_link[p] == kNone && !m_inner[p]) {
                            m_openEnd[c] = p;
                            break;
                        }
                forSupplyNeighbours(a, [&](std::uint32_t b) {
                    if (m_netOf[b] == kNone) {
                        m_netOf[b] = c;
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
        m_parent.assign(n, kNone);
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
        m_below.assign(n, 0);
        m_keyOf.assign(n, 0);
        m_walked.assign(n, 0);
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
            // A child linked by two points is walked once; each component has one parent, so a
            // mark per component does.
            children.clear();
            forSupplyNeighbours(c, [&](std::uint32_t d) {
                if (m_parent[d] == c && d != root && m_below[d] > 0 && !m_walked[d]) {
                    m_walked[d] = 1;
                    children.push_back(d);
                }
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

    std::string describe(std::uint32_t c) const
    {
        const tComponent& component = m_components[c];
        const std::string& storey = m_layers[component.layer].storey;
        std::string text = component.pipe ? "Die Leitung " + component.id.handle().toString()
                                          : "Der Block \"" + component.name + "\" " +
                                                component.id.handle().toString();
        return storey.empty() ? text : text + " im Geschoss " + storey;
    }

    // The supply pipe whose course (not its ends) passes the point; kNone when none. It looks
    // at every pipe once: it is asked for a bounded number of points.
    std::uint32_t pipeThrough(const Point3d& p, std::uint32_t except) const
    {
        for (std::uint32_t c = 0; c < m_components.size(); ++c) {
            const tComponent& pipe = m_components[c];
            if (c == except || !pipe.included || !isSupplyPipe(c))
                continue;
            const std::uint32_t last = pipe.firstPoint + pipe.points - 1;
            if (m_places[pipe.firstPoint].distanceTo(p) <= m_tolerance ||
                m_places[last].distanceTo(p) <= m_tolerance)
                continue;
            for (std::uint32_t q = pipe.firstPoint; q < last; ++q) {
                // A segment too long for a number gives no parameter; one without length gives
                // its start, a vertex inside the course.
                const host::geom::LineSeg3d segment(m_places[q], m_places[q + 1]);
                const double t = segment.paramOf(p);
                if (t >= 0.0 && t <= 1.0 && segment.evalPoint(t).distanceTo(p) <= m_tolerance)
                    return c;
            }
        }
        return kNone;
    }

    // The radiators and other consumers the net leaves without a way to its start, each with
    // the reason: no supply point, or the net it hangs in has no start, with where that net
    // ends open (on a pipe without a tee, or in the open).
    void explain()
    {
        std::size_t explained = 0;
        for (std::uint32_t c = 0; c < m_components.size(); ++c) {
            const tComponent& component = m_components[c];
            if (!component.included || component.pipe || isFitting(component.name) ||
                m_parent[c] != kNone || m_root[c] != 0)
                continue;
            const bool radiator = isRadiator(component.name);
            if (m_supplyLinks[c] == 0) {
                if (radiator)
                    note(describe(c) + " hat keinen Anschluss an eine Leitung des Mediums " +
                         m_trade.media.front() + ": er fehlt in der Berechnung.");
                continue;
            }
            if (m_supplyLinks[c] != 1 && !radiator)
                continue;
            std::string why = "er hängt an keinem Rohrnetz mit einem Anfang (Wärmeerzeuger, "
                              "Pumpe, Zähler)";
            const std::uint32_t net = m_netOf[c];
            const std::uint32_t open = net != kNone ? m_openEnd[net] : kNone;
            if (open != kNone && explained < kExplainedEnds) {
                ++explained;
                const std::uint32_t pipe = m_owner[open];
                const std::uint32_t through = pipeThrough(m_places[open], pipe);
                if (through != kNone)
                    why += "; die Leitung " + m_components[pipe].id.handle().toString() +
                           " endet auf der Leitung " +
                           m_components[through].id.handle().toString() + " bei " +
                           pointText(m_places[open]) +
                           ", wo kein T-Stück sitzt (FITTINGS setzt es ein)";
                else
                    why += "; die Leitung " + m_components[pipe].id.handle().toString() +
                           " endet offen bei " + pointText(m_places[open]);
            }
            note(describe(c) + " ist vom Anfang des Rohrnetzes nicht zu erreichen: " + why +
                 ". Er fehlt in der Berechnung.");
        }
    }

    // The tree text, written a component and a flow path at a time: a whole tree of nodes for a
    // large net would take many times the memory of its text. The frame around them (the root,
    // "Bauteile", "Anlagen" and each "Anl" with its key) is written as the tree text writes it.
    void write()
    {
        std::string& out = m_net.tree;
        out = "<Rohrnetz>\n\t<Bauteile>\n";
        CString piece;
        std::uint64_t connectionKey = 0;
        for (std::size_t k = 0; k < m_key.size(); ++k) {
            const std::uint32_t c = m_key[k];
            const tComponent& component = m_components[c];
            basekit::CNode part("Bt");
            part.AddLeaf("Id", CString(component.id.handle().toString()));
            part.AddLeaf("Ptr", CString(keyText(k + 1)));
            const tLayer& layer = m_layers[component.layer];
            part.AddLeaf("Geschoss", CString(layer.storey));
            if (component.pipe) {
                part.AddLeaf("Medium", CString(m_trade.media[component.medium]));
                part.AddLeaf("Laenge", CString(numberText(component.length)));
            } else {
                part.AddLeaf("Block", CString(component.name));
                part.AddLeaf("Hoehe", CString(numberText(component.at.z)));
            }
            for (std::uint32_t p = component.firstPoint;
                 p < component.firstPoint + component.points; ++p) {
                // A pipe connects at its ends and where a block joins its course.
                if (m_inner[p] && m_link[p] == kNone)
                    continue;
                basekit::CNode* connection = part.AddChild("Ans");
                connection->AddLeaf("Ptr", CString(keyText(++connectionKey)));
                connection->AddLeaf("Pos", CString(pointText(m_places[p])));
                connection->AddLeaf("ConnId",
                                    m_link[p] == kNone
                                        ? CString()
                                        : CString(m_components[m_link[p]].id.handle().toString()));
            }
            part.WriteToString(piece, false, false, false, 2);
            out += piece.str();
        }
        out += "\t</Bauteile>\n";
        m_net.pipes = m_pipes;
        m_net.blocks = m_key.size() - m_pipes;
        if (!m_plants.empty()) {
            out += "\t<Anlagen>\n";
            std::uint64_t plantKey = 0;
            std::uint64_t flowKey = 0;
            std::uint64_t sectionKey = 0;
            for (const tPlant& plant : m_plants) {
                out += "\t\t<Anl>\n\t\t\tPtr=" + keyText(++plantKey) + "\n";
                const std::uint64_t firstSection = sectionKey + 1;
                sectionKey += plant.sections.size();
                for (const std::vector<std::uint32_t>& path : plant.flowPaths) {
                    basekit::CNode flow("Fl");
                    flow.AddLeaf("Ptr", CString(keyText(++flowKey)));
                    for (std::uint32_t s : path) {
                        basekit::CNode* section = flow.AddChild("Ts");
                        section->AddLeaf("Ptr", CString(keyText(firstSection + s)));
                        for (std::uint32_t c : plant.sections[s].components)
                            section->AddChild("Bt")->AddLeaf("Ptr", CString(keyText(m_keyOf[c])));
                    }
                    flow.WriteToString(piece, false, false, false, 3);
                    out += piece.str();
                }
                out += "\t\t</Anl>\n";
            }
            out += "\t</Anlagen>\n";
        }
        out += "</Rohrnetz>\n";
    }

    host::db::Database& m_db;
    const tTrade& m_trade;
    double m_tolerance;
    PlaceIndex m_index;
    std::vector<tComponent> m_components;
    std::vector<Point3d> m_places;        // every point, by its number
    std::vector<std::uint32_t> m_placeOf; // the place of each point
    std::vector<std::uint32_t> m_owner;
    std::vector<char> m_inner;               // a pipe's vertex between its ends
    std::vector<std::uint32_t> m_placeStart; // the points of each place in m_pointsAt
    std::vector<std::uint32_t> m_pointsAt;
    std::vector<std::uint32_t> m_link;
    std::vector<std::uint32_t> m_adjacencyStart;
    std::vector<std::uint32_t> m_adjacency;
    std::vector<std::uint32_t> m_adjacencyPlace; // where each way of m_adjacency is made
    std::vector<tLayer> m_layers;
    std::unordered_map<std::uint64_t, std::uint32_t> m_layerOfHandle;
    std::vector<char> m_touchesSupply;
    std::vector<char> m_carries;
    std::vector<std::uint32_t> m_supplyLinks;
    std::vector<char> m_root;
    std::vector<std::uint32_t> m_netOf;   // the supply net of a component, by its first pipe
    std::vector<std::uint32_t> m_openEnd; // of each supply net: a point of a pipe meeting nothing
    std::vector<std::uint32_t> m_parent;  // in the tree of its plant; the start is its own
    std::vector<std::size_t> m_below;     // the consumers below a component
    std::vector<char> m_walked;           // taken into a plant's sections
    std::vector<std::uint32_t> m_key;     // the component of each key - 1
    std::vector<std::uint64_t> m_keyOf;   // the key of each component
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
