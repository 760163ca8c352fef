// The drainage net analysis and the automatic connection of roof drains.
#include "plantools/drainage/NetAnalysis.h"

#include "plantools/drainage/CDgView.h"
#include "plantools/drainage/DgPointMap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace DG {

namespace {

// Clamps the projection of p to the segment and compares the nearest point with p under the
// library's point tolerance. For a (0,0), b (10,0) and p (12,0), t is 1.2, clamped to 1, so p is
// compared with (10,0) and fails. A segment without length gives t 0, which leaves a plain
// comparison with a.
bool dgnaOnSegment(const Point2d& p, const Point2d& a, const Point2d& b)
{
    const host::geom::Vector2d d = b - a;
    const double len2 = d.dotProduct(d);
    double t = len2 > 0.0 ? (p - a).dotProduct(d) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return p.isEqualTo(a + d * t);
}

// Index of the first segment of the line that holds the point, or -1.
int dgnaFirstSegmentOn(const PointList& coord, const Point2d& p, std::size_t from = 0)
{
    // Writing the bound as i + 1 keeps an empty list from wrapping the unsigned size. `from` lets
    // splitPipeline go on searching behind a segment it has rejected.
    for (std::size_t i = from; i + 1 < coord.size(); ++i)
        if (dgnaOnSegment(p, coord[i], coord[i + 1]))
            return static_cast<int>(i);
    return -1;
}

// Compares the cosine of the angle, without its sign, with the vector tolerance, so it does not
// matter which way either vector points. Vectors without length have no direction to normalise and
// count as not perpendicular.
bool dgnaPerpendicular(host::geom::Vector2d a, host::geom::Vector2d b)
{
    if (a.isZeroLength() || b.isZeroLength())
        return false;
    return std::fabs(a.normal().dotProduct(b.normal())) <= host::geom::Tol::global().equalVector();
}

// The end segment of a line pointing out of the given end (1 start, 3 end).
host::geom::Vector2d dgnaEndSegment(const tPipeline& pipe, int end)
{
    // Both differences run from the inner neighbour to the end vertex. Any end other than
    // kConnStart is taken as the far end.
    const PointList& c = pipe.coord;
    if (c.size() < 2)
        return {};
    return end == kConnStart ? c[0] - c[1] : c[c.size() - 1] - c[c.size() - 2];
}

} // namespace

// The pipelines of all four nets, binned by the cells their segments cover, so that the pipes
// through a point are found without a pass over all of them. A segment covering very many
// cells is kept apart and tried for every point instead.
struct tNetAnalysis::tMaps {
    // One pipeline with at least two vertices. Slots without a registered pipeline stay in the
    // grid, because connectSymbol searches by net and not by registration.
    struct tSlot {
        tPipeline* pipe;
        int net;           // drainage type * 2 + net type
        int listIndex;     // place in its net
        int regIndex;      // place among the registered pipelines, -1 when not registered
        std::size_t first; // its first vertex in coords
        std::size_t count; // its number of vertices
    };
    // The vertices of every slot's pipeline, slot by slot: the passes over all pipelines read
    // them here, in order, and not from pipelines spread through memory.
    std::vector<Point2d> coords;
    tPointMap<tSymbol*> symbols;
    tPointMap<tPipeline*> vertices;
    tPointMap<tTPeace*> tPieces;

    // Links, oversized and stamp all refer to slots by index, so the order must not change once
    // buildGrid has run.
    std::vector<tSlot> slots;
    struct tLink {
        std::size_t slot;
        std::size_t next;
    };
    // Ends a chain of links and also marks a cell that holds none. Chains use indices into links,
    // so they survive that vector's growth.
    static constexpr std::size_t kNoLink = tCellTable::kNone;
    tCellTable cells; // cell to its newest link
    // When the cells that the pipelines cover are few enough to count them all, their newest
    // links row by row instead: nearby cells then lie side by side in memory.
    std::vector<std::size_t> denseCells;
    // First cell and size of the dense rectangle. With zero columns and rows isDense fails for
    // every cell and all lookups go to the cell table.
    std::int64_t denseX = 0, denseY = 0, denseColumns = 0, denseRows = 0;
    // The rectangle around every pipeline vertex and symbol of the document.
    Point2d low, high;
    std::vector<tLink> links;
    // Slots with at least one segment too large to bin. Their shorter segments are still binned,
    // so a slot can turn up both here and in a cell.
    std::vector<std::size_t> oversized;
    double cell = 1.0;
    // A slot whose stamp equals stampValue has already been taken in the current candidatesAt
    // call. Raising stampValue thus forgets all marks without touching the vector.
    std::vector<unsigned> stamp;
    unsigned stampValue = 0;

    // Kept from one use to the next, so that neither a pipe end nor a rebuild allocates anew.
    tPointMap<int> counts;
    // Working lists shared by connectPipeline and connectSymbol. Neither may call the other while
    // it is still reading them.
    std::vector<std::size_t> candidates;
    std::vector<int> order;

    // The maps hold plain pointers to pipelines, symbols and T-pieces, so rebuild empties them
    // before it deletes the T-pieces. The cell size is left alone because buildGrid sets it before
    // its first use.
    void clear()
    {
        symbols.clear();
        vertices.clear();
        tPieces.clear();
        slots.clear();
        coords.clear();
        cells.clear();
        denseCells.clear();
        denseColumns = denseRows = 0;
        links.clear();
        oversized.clear();
        stamp.clear();
        stampValue = 0;
    }

    // Cell number of a coordinate. floor and not a plain cast, so that with cell 1 the value -0.5
    // falls in cell -1 and does not share cell 0 with 0.5.
    std::int64_t quantise(double v) const
    {
        const double q = std::floor(v / cell);
        // The negated test also catches a NaN, whose conversion to an integer would be undefined.
        // The limit of 4e18 on both sides also keeps the difference of two cell numbers, at most
        // 8e18, within 64 bits.
        if (!(q > -4e18))
            return static_cast<std::int64_t>(-4e18);
        return static_cast<std::int64_t>(std::min(q, 4e18));
    }

    // Needs slots, coords and the low and high corners filled in. Picks the cell size, decides
    // between dense cells and the table, then enters each segment in the cells its bounding box
    // covers.
    void buildGrid()
    {
        double total = 0.0;
        std::size_t segments = 0;
        // Capping each length at 1e9 keeps a stray far point from driving the sum to infinity.
        // Segments of 1000, 2000 and 3000 give cells 2000 wide; the lower bound of 1e-3 keeps
        // later divisions by the cell size sound.
        for (const tSlot& s : slots)
            for (std::size_t i = s.first + 1; i < s.first + s.count; ++i, ++segments)
                total += std::min(coords[i].distanceTo(coords[i - 1]), 1e9);
        // Cells about as wide as an average segment: few cells per segment, few segments per
        // cell.
        cell = segments > 0 && total > 0.0 ? std::max(total / double(segments), 1e-3) : 1.0;
        const double tol = host::geom::Tol::global().equalPoint();
        // With no points at all, low is still above high and the dense array is not set up.
        if (segments > 0 && high.x >= low.x && high.y >= low.y) {
            const std::int64_t x0 = quantise(low.x - tol), x1 = quantise(high.x + tol);
            const std::int64_t y0 = quantise(low.y - tol), y1 = quantise(high.y + tol);
            // Counted in double because the product of two wide ranges could overflow an integer.
            // The limit grows with the net: 100 segments allow 464 dense cells, and beyond that
            // the table is used.
            const double count = (double(x1) - double(x0) + 1.0) * (double(y1) - double(y0) + 1.0);
            if (count <= 4.0 * double(segments) + 64.0) {
                denseX = x0;
                denseY = y0;
                denseColumns = x1 - x0 + 1;
                denseRows = y1 - y0 + 1;
                denseCells.assign(std::size_t(denseColumns * denseRows), kNoLink);
            }
        }
        for (std::size_t s = 0; s < slots.size(); ++s) {
            const Point2d* c = coords.data() + slots[s].first;
            for (std::size_t i = 1; i < slots[s].count; ++i) {
                // The box is widened by the point tolerance on each side. A point just across a
                // cell border from a segment it touches then still finds that segment, although
                // candidatesAt looks into a single cell.
                const std::int64_t x0 = quantise(std::min(c[i - 1].x, c[i].x) - tol);
                const std::int64_t x1 = quantise(std::max(c[i - 1].x, c[i].x) + tol);
                const std::int64_t y0 = quantise(std::min(c[i - 1].y, c[i].y) - tol);
                const std::int64_t y1 = quantise(std::max(c[i - 1].y, c[i].y) + tol);
                // The two span tests come first, so the product is formed from small numbers only.
                // A box of 20 by 20 cells makes 400 and is set apart, while 65 by 3 makes 195 and
                // is binned.
                if (x1 - x0 > 64 || y1 - y0 > 64 || (x1 - x0 + 1) * (y1 - y0 + 1) > 256) {
                    // Slots are handled one after another, so a repeated entry could only be the
                    // last one.
                    if (oversized.empty() || oversized.back() != s)
                        oversized.push_back(s);
                    continue;
                }
                for (std::int64_t x = x0; x <= x1; ++x)
                    for (std::int64_t y = y0; y <= y1; ++y) {
                        std::size_t& head = headAt(x, y);
                        // For the same reason, a slot already entered in this cell owns its newest
                        // link, and looking at the head is enough to avoid a duplicate.
                        if (head != kNoLink && links[head].slot == s)
                            continue; // an earlier segment of the same line
                        // The new link points to the former head and then takes its place. `head`
                        // refers into the cell storage and not into links, so the push_back does
                        // not invalidate it.
                        links.push_back({s, head});
                        head = links.size() - 1;
                    }
            }
        }
        stamp.assign(slots.size(), 0);
        stampValue = 0;
    }

    bool isDense(std::int64_t x, std::int64_t y) const
    {
        return x >= denseX && y >= denseY && x - denseX < denseColumns && y - denseY < denseRows;
    }
    // The cell's head for writing; buildGrid relies on a cell new to the table starting at
    // kNoLink. In the dense array, with 10 columns, the cell two rows up and three columns right
    // of the first has index 23.
    std::size_t& headAt(std::int64_t x, std::int64_t y)
    {
        if (isDense(x, y))
            return denseCells[std::size_t((y - denseY) * denseColumns + (x - denseX))];
        return cells.at(x, y);
    }
    // The reading counterpart of headAt. It must choose between array and table by the same test,
    // or links entered by one would not be found by the other.
    std::size_t headOf(std::int64_t x, std::int64_t y) const
    {
        if (isDense(x, y))
            return denseCells[std::size_t((y - denseY) * denseColumns + (x - denseX))];
        return cells.find(x, y);
    }

    // The slots of every pipeline with a segment that may hold the point, each once.
    void candidatesAt(const Point2d& p, std::vector<std::size_t>& out)
    {
        out.clear();
        // When the counter wraps to 0, old stamps could match again by chance. All are reset and
        // counting restarts at 1, so that 0 keeps meaning not taken.
        if (++stampValue == 0) {
            std::fill(stamp.begin(), stamp.end(), 0u);
            stampValue = 1;
        }
        auto take = [&](std::size_t s) {
            if (stamp[s] != stampValue) {
                stamp[s] = stampValue;
                out.push_back(s);
            }
        };
        // The result is only a preselection in grid order: callers sort it and test the segments
        // exactly.
        for (std::size_t l = headOf(quantise(p.x), quantise(p.y)); l != kNoLink; l = links[l].next)
            take(links[l].slot);
        for (std::size_t s : oversized)
            take(s);
    }
};

tNetAnalysis::tNetAnalysis(CDgFiler* document) : m_doc(document), m_maps(std::make_unique<tMaps>())
{
    m_pipelines.reserve(8);
    m_tPieces.reserve(8);
    m_outlets.reserve(8);
}

// Defined here because the unique_ptr to tMaps needs the complete type to delete it.
tNetAnalysis::~tNetAnalysis() = default;

// Takes a point in screen coordinates. A single roof is returned without testing its bounds, and a
// point outside every roof falls back to the first, so null means that the document has no roofs.
// The pointer leads into the roofs vector and does not survive its reallocation.
tRoof* tNetAnalysis::roofAt(const Gdiplus::Point& p) const
{
    std::vector<tRoof>& roofs = m_doc->roofs;
    if (roofs.empty())
        return nullptr;
    if (roofs.size() == 1)
        return &roofs.front();
    for (tRoof& roof : roofs)
        if (roof.getDraw()->getBounds().Contains(p.X, p.Y))
            return &roof;
    return &roofs.front();
}

// Runs the analysis from the start. The order matters: registration fills the symbol map and the
// pipeline list, the slots refer to that list, the grid is built from the slots, and connecting
// needs the grid and the T-pieces. Outlets and flow links are dropped as well, so placeOutlets has
// to run after the last rebuild.
int tNetAnalysis::rebuild()
{
    m_maps->clear();
    m_pipelines.clear();
    m_tPieces.clear();
    m_outlets.clear();

    // Every pipeline's connections are made afresh, also those of a pipeline that is skipped for
    // want of a roof: a record left from the last run may point to a T-piece or an outlet that
    // was just deleted. So may its flow link, which the next walk sets again. The same pass
    // finds the rectangle around all points, which frames the point maps.
    std::size_t symbols = 0, vertices = 0;
    Point2d& low = m_maps->low;
    Point2d& high = m_maps->high;
    // Starting from the opposite extremes lets the first point set both corners.
    low = Point2d(DBL_MAX, DBL_MAX);
    high = Point2d(-DBL_MAX, -DBL_MAX);
    auto widen = [&](const Point2d& p) {
        low.x = std::min(low.x, p.x);
        low.y = std::min(low.y, p.y);
        high.x = std::max(high.x, p.x);
        high.y = std::max(high.y, p.y);
    };
    for (tSystem& system : m_doc->systems)
        for (tNet& net : system.nets)
            for (auto& e : net.entities)
                if (tPipeline* pipe = asPipeline(e.get())) {
                    pipe->getDraw()->conns.clear();
                    pipe->getDraw()->flowLink = tEntityConn();
                    vertices += pipe->coord.size();
                    for (const Point2d& v : pipe->coord)
                        widen(v);
                } else if (tSymbol* symbol = asSymbol(e.get())) {
                    ++symbols;
                    widen(symbol->pos);
                }
    m_maps->symbols.reserve(symbols);
    m_maps->symbols.frame(low, high, symbols);
    m_maps->vertices.reserve(vertices);
    m_maps->vertices.frame(low, high, vertices);
    m_maps->coords.reserve(vertices);

    for (tSystem& system : m_doc->systems)
        for (tNet& net : system.nets)
            for (auto& e : net.entities)
                if (e)
                    registerEntity(*e);

    // The registered pipelines were met in this same order, so each is the next one to come.
    std::size_t registered = 0;
    for (int d = 0; d < 2; ++d)
        for (int n = 0; n < 2; ++n) {
            const std::vector<std::unique_ptr<tEntity>>& list = m_doc->systems[d].nets[n].entities;
            for (std::size_t i = 0; i < list.size(); ++i) {
                tPipeline* pipe = asPipeline(list[i].get());
                if (!pipe || pipe->coord.size() < 2)
                    continue;
                int regIndex = -1;
                // A pipeline that was not registered does not match the next expected one, so it
                // keeps -1 and the counter waits. With A, B and C in the nets and only A and C
                // registered, they get 0, -1 and 1.
                if (registered < m_pipelines.size() && m_pipelines[registered] == pipe)
                    regIndex = static_cast<int>(registered++);
                // The list index stays usable only while the net's entity list is unchanged, so an
                // added pipeline calls for a rebuild before the next lookup.
                m_maps->slots.push_back({pipe, d * 2 + n, static_cast<int>(i), regIndex,
                                         m_maps->coords.size(), pipe->coord.size()});
                m_maps->coords.insert(m_maps->coords.end(), pipe->coord.begin(), pipe->coord.end());
            }
        }
    m_maps->buildGrid();

    findTPieces();

    // Unregistered pipelines are connected too; they find partners but are not offered as partners
    // to other pipe ends.
    for (int d = 0; d < 2; ++d)
        for (int n = 0; n < 2; ++n) {
            const std::vector<std::unique_ptr<tEntity>>& list = m_doc->systems[d].nets[n].entities;
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (tSymbol* symbol = asSymbol(list[i].get()))
                    connectSymbol(*symbol, d * 2 + n);
                else if (tPipeline* pipe = asPipeline(list[i].get()))
                    connectPipeline(*pipe);
            }
        }
    return 1;
}

// Assigns the roof and enters the entity in the maps; without a roof it stays out of them.
// Pipelines join m_pipelines in the order of the nets, on which the slot numbering in rebuild
// relies.
void tNetAnalysis::registerEntity(tEntity& entity)
{
    if (tSymbol* symbol = asSymbol(&entity)) {
        tSymbol::tDraw* d = symbol->getDraw();
        const Gdiplus::Rect& r = d->screenRect;
        d->roof = roofAt(Gdiplus::Point(r.X + r.Width / 2, r.Y + r.Height / 2));
        if (!d->roof)
            return;
        // The symbol's own side is end 1. The other side is emptied, and connectDrains later reads
        // an end of 0 there as not connected.
        d->conn.set(1, symbol, d->conn.pos);
        d->conn.link(0, nullptr);
        m_maps->symbols.setAt(symbol->pos, symbol);
    } else if (tPipeline* pipe = asPipeline(&entity)) {
        tPipeline::tDraw* d = pipe->getDraw();
        // Without screen points the roof set earlier is kept. The pipelines made by splitPipeline
        // and connectDrains are given a roof for this reason.
        if (!d->screenPoints.empty())
            d->roof = roofAt(d->screenPoints[d->screenPoints.size() / 2]);
        if (!d->roof)
            return;
        for (const Point2d& v : pipe->coord)
            m_maps->vertices.setAt(v, pipe);
        // A single vertex has no segment, so such a pipeline goes into the vertex map but not into
        // the list the slots refer to.
        if (pipe->coord.size() > 1)
            m_pipelines.push_back(pipe);
        d->conns.clear();
    }
}

// Puts a T-piece wherever more than two vertices of registered pipelines coincide. Three pipes
// ending at one point count 3 and get one; two pipes joined end to end count 2 and do not, nor
// does an end that touches another pipe between its vertices.
void tNetAnalysis::findTPieces()
{
    // The registered pipelines are the slots with a place among them, in the same order.
    const std::vector<tMaps::tSlot>& slots = m_maps->slots;
    const std::vector<Point2d>& coords = m_maps->coords;
    std::size_t vertices = 0;
    for (const tMaps::tSlot& slot : slots)
        if (slot.regIndex >= 0)
            vertices += slot.count;
    tPointMap<int>& counts = m_maps->counts;
    counts.clear();
    counts.reserve(vertices);
    counts.frame(m_maps->low, m_maps->high, vertices);
    for (const tMaps::tSlot& slot : slots)
        if (slot.regIndex >= 0)
            for (std::size_t i = slot.first; i < slot.first + slot.count; ++i)
                ++counts[coords[i]];
    // The joints are counted beforehand because the map is framed for their number before it is
    // filled.
    const std::size_t joints =
        static_cast<std::size_t>(std::count_if(counts.entries().begin(), counts.entries().end(),
                                               [](const auto& entry) { return entry.value > 2; }));
    m_maps->tPieces.frame(m_maps->low, m_maps->high, joints);
    for (const auto& entry : counts.entries()) {
        if (entry.value <= 2)
            continue;
        auto t = std::make_unique<tTPeace>();
        t->pos = entry.key;
        // The map keeps a plain pointer while m_tPieces owns the object. Moving the unique_ptr
        // does not change the object's address.
        m_maps->tPieces.setAt(entry.key, t.get());
        m_tPieces.push_back(std::move(t));
    }
}

// Connects both ends, trying a symbol first, then a T-piece, then other pipelines. The first two
// end the search, so at a T-piece the pipes are linked through it and not with each other.
void tNetAnalysis::connectPipeline(tPipeline& pipe)
{
    if (pipe.coord.size() < 2)
        return;
    tPipeline::tDraw* d = pipe.getDraw();
    std::vector<std::size_t>& candidates = m_maps->candidates;
    std::vector<int>& order = m_maps->order;
    for (int end : {int(kConnStart), int(kConnEnd)}) {
        const Point2d p = end == kConnStart ? pipe.coord.front() : pipe.coord.back();
        tEntityConn r;
        r.set(end, &pipe, p);
        tSymbol* symbol = nullptr;
        tTPeace* tPiece = nullptr;
        if (m_maps->symbols.lookup(p, symbol)) {
            r.link(1, symbol);
            d->addConnSorted(r);
            continue;
        }
        if (m_maps->tPieces.lookup(p, tPiece)) {
            // The T-piece gets its own record of the pipe and of the end that arrives. walkFrom
            // later uses these records to reach the other branches.
            tEntityConn branch;
            branch.set(1, tPiece, p);
            branch.link(end, &pipe);
            tPiece->getDraw()->conns.push_back(branch);
            r.link(1, tPiece);
            d->addConnSorted(r);
            continue;
        }
        // The registered pipelines through the point, in registration order.
        m_maps->candidatesAt(p, candidates);
        // Sorting by registration index makes the order of connections independent of how the grid
        // happened to be laid out. The pipe itself is left out, since its own end lies on its own
        // segment.
        order.clear();
        for (std::size_t s : candidates) {
            const tMaps::tSlot& slot = m_maps->slots[s];
            if (slot.regIndex >= 0 && slot.pipe != &pipe)
                order.push_back(slot.regIndex);
        }
        std::sort(order.begin(), order.end());
        for (int index : order) {
            tPipeline* q = m_pipelines[std::size_t(index)];
            tEntityConn mine = r;
            // Where two ends meet, only this pipe's side is recorded; the other pipe adds its own
            // when its turn comes.
            if (q->coord.front().isEqualTo(p)) {
                mine.link(kConnStart, q);
            } else if (q->coord.back().isEqualTo(p)) {
                mine.link(kConnEnd, q);
            } else {
                if (dgnaFirstSegmentOn(q->coord, p) < 0)
                    continue;
                // The other pipe is touched along its run, which its own pass over its two ends
                // would not notice. Its side of the junction is therefore recorded here, and
                // splitCollectors looks for these inner records.
                tEntityConn junction;
                junction.set(kConnInner, q, p);
                junction.link(end, &pipe);
                q->getDraw()->addConnSorted(junction);
                mine.link(kConnInner, q);
            }
            d->addConnSorted(mine);
        }
    }
}

// Looks first for a pipeline vertex at the symbol, then for a segment through it. The vertex map
// covers all four nets, whereas the segment search is limited to the symbol's own net.
void tNetAnalysis::connectSymbol(tSymbol& symbol, int netIndex)
{
    tEntityConn& conn = symbol.getDraw()->conn;
    const Point2d& p = symbol.pos;
    tPipeline* q = nullptr;
    if (m_maps->vertices.lookup(p, q) && q && !q->coord.empty()) {
        if (p.isEqualTo(q->coord.front()))
            conn.link(kConnStart, q);
        else if (p.isEqualTo(q->coord.back()))
            conn.link(kConnEnd, q);
        conn.pos = p;
        return;
    }
    std::vector<std::size_t>& candidates = m_maps->candidates;
    std::vector<int>& order = m_maps->order;
    m_maps->candidatesAt(p, candidates);
    order.clear();
    for (std::size_t s : candidates)
        if (m_maps->slots[s].net == netIndex)
            order.push_back(m_maps->slots[s].listIndex);
    // Sorted to follow the order of the net. Each pipeline through the symbol gets a junction,
    // while the symbol has a single link, so the last one in that order stays.
    std::sort(order.begin(), order.end());
    const auto& list = m_doc->systems[netIndex / 2].nets[netIndex % 2].entities;
    for (int index : order) {
        tPipeline* pipe = asPipeline(list[std::size_t(index)].get());
        if (dgnaFirstSegmentOn(pipe->coord, p) < 0)
            continue;
        tEntityConn junction;
        junction.set(kConnInner, pipe, p);
        junction.link(1, &symbol);
        pipe->getDraw()->addConnSorted(junction);
        conn.link(kConnInner, pipe);
    }
}

// Cuts collectors where a pipeline of a type below kConnectingPipe joins them along their run. It
// reads the connections of a preceding rebuild and leaves fresh ones behind after each pass that
// split something.
void tNetAnalysis::splitCollectors()
{
    // Each pass splits every collector at most once and adds a pipeline per split, and a pipe
    // end can cause one split only; the bound keeps a point that the tolerance places on a
    // segment but not at its new vertex from splitting forever.
    std::size_t passesLeft = 2;
    // Ten entities in all allow 2 + 20 = 22 passes.
    for (const tSystem& system : m_doc->systems)
        for (const tNet& net : system.nets)
            passesLeft += 2 * net.entities.size();
    bool split = true;
    while (split && passesLeft-- > 0) {
        split = false;
        for (tSystem& system : m_doc->systems)
            for (tNet& net : system.nets)
                for (std::size_t i = 0; i < net.entities.size(); ++i) {
                    tPipeline* pipe = asPipeline(net.entities[i].get());
                    if (!pipe || pipe->pipeType != kCollectingPipe)
                        continue;
                    for (const tEntityConn& c : pipe->getDraw()->conns) {
                        const tPipeline* q = asPipeline(c.other);
                        if (c.end != kConnInner || !q || q->pipeType >= kConnectingPipe)
                            continue;
                        // A copy, because splitPipeline shortens the vector that c refers into.
                        // The loop is left right after the call for the same reason.
                        const tEntityConn junction = c;
                        if (splitPipeline(net, *pipe, junction))
                            split = true;
                        break;
                    }
                }
        // Only after the whole pass, since a rebuild replaces the connections of every pipeline.
        // Further junctions on either part of a cut collector are then found in the next pass.
        if (split)
            rebuild();
    }
}

// Keeps the part up to the junction in `pipe` and moves the rest to a new pipeline of the same
// type. With vertices (0,0), (10,0), (20,0) and a junction at (4,0), the pipe becomes (0,0), (4,0)
// and the new one (4,0), (10,0), (20,0). Returns false, with nothing changed, when either part
// would have no segment.
bool tNetAnalysis::splitPipeline(tNet& net, tPipeline& pipe, const tEntityConn& junction)
{
    const Point2d x = junction.pos;
    PointList& v = pipe.coord;
    int i = dgnaFirstSegmentOn(v, x);
    // A segment that starts at the junction is skipped, as the cut belongs at the end of the one
    // before it. A junction on the first vertex finds no other segment and ends the search with
    // -1.
    while (i >= 0 && x.isEqualTo(v[std::size_t(i)]))
        i = dgnaFirstSegmentOn(v, x, std::size_t(i) + 1);
    if (i < 0)
        return false;
    const std::size_t at = std::size_t(i);
    PointList tail;
    // When the junction falls on the segment's far vertex, that vertex already opens the tail, and
    // adding the point again would give a segment without length.
    if (!x.isEqualTo(v[at + 1]))
        tail.push_back(x);
    tail.insert(tail.end(), v.begin() + std::ptrdiff_t(at) + 1, v.end());
    if (tail.size() < 2)
        return false;
    // The net's list may reallocate here, but it holds pointers to the entities, so `pipe` and `v`
    // stay valid.
    tPipeline* added = net.addPipeline();
    added->pipeType = pipe.pipeType;
    added->coord = std::move(tail);
    added->getDraw()->roof = pipe.getDraw()->roof;
    v.resize(at + 1);
    v.push_back(x);
    std::vector<tEntityConn>& conns = pipe.getDraw()->conns;
    // Drops the junction and all records behind it. The rebuild after the pass makes the
    // connections of both parts anew.
    const int index = pipe.getDraw()->findConn(junction.otherEnd, junction.other);
    if (index >= 0) {
        conns[std::size_t(index)].disconnect();
        conns.resize(std::size_t(index));
    }
    return true;
}

// Succeeds only when exactly one end has no connection; a pipe with both ends free or both taken
// returns 0. The free end is stored in flowLink, where placeOutlets reads its position and where
// its nonzero end marks the pipe as reached for walkFrom.
int tPipeline::findFreeEnd()
{
    tDraw* d = getDraw();
    if (coord.empty())
        return 0;
    const bool startFree = d->findConnByEnd(kConnStart) < 0;
    const bool endFree = d->findConnByEnd(kConnEnd) < 0;
    if (startFree == endFree)
        return 0;
    d->flowLink.set(startFree ? kConnStart : kConnEnd, this,
                    startFree ? coord.front() : coord.back());
    return 1;
}

// Gives each fitting pipe with one free end an outlet symbol and walks the net from there. If a
// net has any ground pipe, only ground pipes can get outlets, otherwise only collectors. The
// outlets belong to m_outlets and not to the net's entities, so the next rebuild deletes them.
void tNetAnalysis::placeOutlets()
{
    for (tSystem& system : m_doc->systems)
        for (tNet& net : system.nets) {
            if (net.isEmpty())
                continue;
            const bool withGround =
                std::any_of(net.entities.begin(), net.entities.end(), [](const auto& e) {
                    const tPipeline* p = asPipeline(e.get());
                    return p && p->pipeType == kGroundPipe;
                });
            const int outletKind = withGround ? kGroundPipe : kCollectingPipe;
            for (std::size_t i = 0; i < net.entities.size(); ++i) {
                tPipeline* pipe = asPipeline(net.entities[i].get());
                if (!pipe || pipe->pipeType != outletKind || !pipe->findFreeEnd())
                    continue;
                tPipeline::tDraw* d = pipe->getDraw();
                auto outlet = std::make_unique<tSymbol>(
                    kPipeEndSymbol, net.netType == kEmergencyNet ? "S_DEW4" : "S_11",
                    d->flowLink.pos);
                tSymbol::tDraw* od = outlet->getDraw();
                od->roof = d->roof;
                od->conn.set(1, outlet.get(), d->flowLink.pos);
                od->conn.link(d->flowLink.end, pipe);
                // Pipe and outlet refer to each other. The pipe's record is made from a copy, so
                // flowLink itself keeps just the free end and is not linked to the outlet.
                tEntityConn toOutlet = d->flowLink;
                toOutlet.link(1, outlet.get());
                d->addConnSorted(toOutlet);
                m_outlets.push_back(std::move(outlet));
                walkFrom(*pipe, net.netType);
            }
        }
}

// Spreads from the outlet pipe through the connections and sets in each pipe reached the flowLink
// to the neighbour it was reached from, that is, towards the outlet. A nonzero end in flowLink
// means already reached, so loops in the net end the walk and the first arrival wins.
void tNetAnalysis::walkFrom(tPipeline& start, int netType)
{
    // Depth first, a pipe's downstream list walked in order before the next one's, as a
    // recursion would, but on a list of our own: a long net must not run out of stack.
    std::vector<tPipeline*> pending{&start};
    std::vector<tPipeline*> reached;
    const tRoof* firstRoof = m_doc->roofs.empty() ? nullptr : &m_doc->roofs.front();
    const int connMode = m_doc->settings.roofDrainConnMode;
    while (!pending.empty()) {
        tPipeline* p = pending.back();
        pending.pop_back();
        reached.clear();
        for (const tEntityConn& c : p->getDraw()->conns) {
            if (tPipeline* q = asPipeline(c.other)) {
                tEntityConn& link = q->getDraw()->flowLink;
                if (link.end == 0) {
                    link.end = c.otherEnd;
                    link.other = p;
                    reached.push_back(q);
                }
            } else if (tTPeace* t = asTPeace(c.other); t && t->outflowIndex < 0) {
                // A T-piece is worked through once, by the first pipe to arrive. That pipe becomes
                // its outflow, and the other branches link to the T-piece instead of to the pipe.
                std::vector<tEntityConn>& branches = t->getDraw()->conns;
                t->outflowIndex = t->getDraw()->findConn(c.end, p);
                const host::geom::Vector2d s0 = dgnaEndSegment(*p, c.end);
                int count = 0;
                for (const tEntityConn& k : branches) {
                    tPipeline* q = asPipeline(k.other);
                    if (!q || q == p)
                        continue;
                    tEntityConn& link = q->getDraw()->flowLink;
                    if (link.end == 0) {
                        link.end = k.otherEnd;
                        link.other = t;
                        reached.push_back(q);
                    }
                    // Counts branches that leave at a right angle to the outflow, or whose
                    // different type lies at another height, read from the document's first roof.
                    // Two side branches opposite each other count 2 and mark a crossing; one
                    // straight on and one to the side count 1 and do not.
                    if (dgnaPerpendicular(dgnaEndSegment(*q, k.otherEnd), s0))
                        ++count;
                    else if (firstRoof && p->pipeType != q->pipeType &&
                             firstRoof->getPipeHeight(netType, p->pipeType, connMode) !=
                                 firstRoof->getPipeHeight(netType, q->pipeType, connMode))
                        ++count;
                }
                if (count > 1)
                    t->crossing = 1;
                if (branches.size() > 3)
                    t->manyBranches = 1;
            }
        }
        // Pushed in reverse because the list is taken from its end: for A and B reached in this
        // order, A is taken next and everything behind it before B.
        pending.insert(pending.end(), reached.rbegin(), reached.rend());
    }
}

// ---- net tools

int tNetTools::nearestCollectorPoint(const Point2d& pos, Point2d& foot) const
{
    // Drops a perpendicular from pos onto each collector segment of the active net and keeps the
    // shortest. On (0,0) to (10,0), pos (4,3) gives 40/100 = 0.4 and the foot (4,0), while pos
    // (12,3) gives a foot at (12,0), off the segment, which is passed over. On a tie the first one
    // stays; without any hit it returns 0 and leaves `foot` untouched.
    double best = DBL_MAX;
    int found = 0;
    for (const auto& e : m_doc->getActiveNet().entities) {
        const tPipeline* pipe = asPipeline(e.get());
        if (!pipe || pipe->pipeType != kCollectingPipe)
            continue;
        for (std::size_t i = 1; i < pipe->coord.size(); ++i) {
            const Point2d& a = pipe->coord[i - 1];
            const host::geom::Vector2d dir = pipe->coord[i] - a;
            const double len2 = dir.dotProduct(dir);
            // Without length there is no direction, and the division below would be by zero.
            if (len2 <= 0.0)
                continue;
            const Point2d f = a + dir * ((pos - a).dotProduct(dir) / len2);
            if (!dgnaOnSegment(f, a, pipe->coord[i]))
                continue;
            const double dist = f.distanceTo(pos);
            if (dist < best) {
                best = dist;
                foot = f;
                found = 1;
            }
        }
    }
    return found;
}

// Adds a connecting pipe from each unconnected symbol of the active net to the nearest collector
// point. The symbol's link is set by a rebuild and not here, so a rebuild must come before another
// call, or the same symbols would be piped again.
void tNetTools::connectDrains()
{
    tNet& net = m_doc->getActiveNet();
    // By index, as addPipeline grows the list during the loop. The new pipes come up at the end
    // and are skipped, not being symbols.
    for (std::size_t i = 0; i < net.entities.size(); ++i) {
        tSymbol* symbol = asSymbol(net.entities[i].get());
        if (!symbol || symbol->getDraw()->conn.otherEnd != 0)
            continue;
        Point2d foot;
        if (!nearestCollectorPoint(symbol->pos, foot))
            continue;
        tPipeline* pipe = net.addPipeline();
        // nearestCollectorPoint accepts collectors only, so a later symbol is not led to a pipe
        // added here.
        pipe->pipeType = kConnectingPipe;
        pipe->coord = {symbol->pos, foot};
        pipe->getDraw()->roof = symbol->getDraw()->roof;
        m_doc->modified = 1;
    }
    if (m_view)
        m_view->invalidateCanvas();
}

} // namespace DG
