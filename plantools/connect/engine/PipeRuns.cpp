// Pipe runs traced over the point index, open pipe ends, and blocks cut into pipes.
#include "plantools/connect/engine/PipeRuns.h"

#include "plantools/app/BlocksInPipes.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/CConnSettings.h"
#include "plantools/connect/engine/ConnEngineServices.h"
#include "plantools/connect/engine/SpatialGrid.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Curve.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline2d.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/geom/Matrix3d.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

using namespace ConnTypes;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using plantools::connect::PlanBox;
using plantools::connect::reachFor;
using plantools::connect::SpatialGrid;

namespace {

bool startsWithText(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0;
}

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The names of blocks at which a run ends, whatever stands behind them.
bool isRunEndBlockName(const std::string& name)
{
    for (const char* prefix : {"FIT_T", "FIT_KT", "V_HK_", "FBHVVL"})
        if (startsWithText(name, prefix))
            return true;
    const std::string big = upper(name);
    for (const char* prefix : {"X_THERME", "X_KESSEL", "VV_"})
        if (startsWithText(big, prefix))
            return true;
    static constexpr std::array<const char*, 22> kExact = {
        "H_1105",      "H_WTe",       "H_PUMPE",     "H_PUMP2",     "H_1320",      "H_STRV",
        "H_DIFFREG_A", "H_DIFFREG_B", "H_MISCHER_A", "H_MISCHER_B", "S_VALVE_HAE", "S_460",
        "S_12",        "G_GZE",       "G_GZZ",       "G_GS",        "G_AH_GS",     "G_AEH_GS",
        "G_DRG",       "G_DRG_GS",    "G_HAE_TRF",   "FIT_DA45"};
    for (const char* exact : kExact)
        if (name == exact)
            return true;
    for (const char* anyCase : {"DOSE", "PEX_STARR", "H_426", "G_NWW", "S_491", "S_4212"})
        if (big == anyCase)
            return true;
    return false;
}

// The answer per block name lasts as long as the module: block names keep their meaning.
std::unordered_map<std::string, bool>& runEndCache()
{
    static std::unordered_map<std::string, bool> cache;
    return cache;
}

// Room for items each written once before it is read. A vector would first fill it with
// default values: one more pass over memory as large as the items.
template <typename T> class Unfilled {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    Unfilled() = default;
    explicit Unfilled(std::size_t n)
        : m_items(n ? static_cast<T*>(::operator new(n * sizeof(T))) : nullptr), m_size(n)
    {
    }
    T* data() const { return m_items.get(); }
    std::size_t size() const { return m_size; }
    const T* begin() const { return m_items.get(); }
    const T* end() const { return m_items.get() + m_size; }
    const T& operator[](std::size_t k) const { return m_items.get()[k]; }

private:
    struct Free {
        void operator()(T* items) const { ::operator delete(items); }
    };
    std::unique_ptr<T, Free> m_items;
    std::size_t m_size = 0;
};

// Deals items with keys from lo to hi out, bucket after bucket, by the leading bits of a key's
// distance from lo (a key outside the range goes to the nearest end): a power of two of
// buckets, about one per few dozen of the `expected` items, so that each bucket fits the cache.
// `each` calls its argument with every item's key and the item, in the same order both times
// (the buckets' counts, then the deal); `room` is asked for room for all the items, into which
// they are dealt. Returns each bucket's first place, then the end of the last.
template <typename T, typename Each, typename Room>
std::vector<std::uint32_t> dealByKey(std::uint64_t lo, std::uint64_t hi, std::size_t expected,
                                     Each each, Room room)
{
    hi = std::max(hi, lo);
    const int bits = std::clamp(static_cast<int>(std::bit_width(expected / 32)), 8, 16);
    const int span = static_cast<int>(std::bit_width(hi - lo));
    const int shift = std::max(span - bits, 0);
    auto bucketOf = [&](std::uint64_t key) { return (std::clamp(key, lo, hi) - lo) >> shift; };
    std::vector<std::uint32_t> places((std::size_t(1) << bits) + 1, 0);
    each([&](std::uint64_t key, const T&) { ++places[bucketOf(key) + 1]; });
    for (std::size_t b = 1; b < places.size(); ++b)
        places[b] += places[b - 1];
    T* out = room(static_cast<std::size_t>(places.back()));
    std::vector<std::uint32_t> next(places.begin(), places.end() - 1);
    each([&](std::uint64_t key, const T& item) {
        std::construct_at(out + next[bucketOf(key)]++, item);
    });
    return places;
}

// Sorts [first, last) by a 64-bit key, using scratch (as long) for the items on their way; items
// with equal keys end in no particular order. A few thousand items are sorted where they lie.
// More are dealt out to buckets, each of which is then sorted where it lies, in the cache: the
// cost per item so stays the same however many there are, where a comparison sort over the whole
// array, or a radix sort's several passes, would each time jump through an array far larger than
// the caches. A bucket still large, where many points share a column, is dealt out again by the
// next bits.
template <typename T, typename KeyOf> void sortByKey(T* first, T* last, T* scratch, KeyOf keyOf)
{
    const std::size_t n = static_cast<std::size_t>(last - first);
    if (n < 2048) {
        std::sort(first, last, [&](const T& a, const T& b) { return keyOf(a) < keyOf(b); });
        return;
    }
    std::uint64_t lo = ~std::uint64_t(0);
    std::uint64_t hi = 0;
    for (const T* item = first; item != last; ++item) {
        const std::uint64_t key = keyOf(*item);
        lo = std::min(lo, key);
        hi = std::max(hi, key);
    }
    if (lo == hi)
        return;
    const std::vector<std::uint32_t> places = dealByKey<T>(
        lo, hi, n,
        [&](auto put) {
            for (const T* item = first; item != last; ++item)
                put(keyOf(*item), *item);
        },
        [&](std::size_t) { return scratch; });
    for (std::size_t b = 0; b + 1 < places.size(); ++b) {
        // The bucket's own stretch of the items serves as its scratch; it is copied there once
        // sorted, while still in the cache.
        T* from = scratch + places[b];
        T* to = scratch + places[b + 1];
        sortByKey(from, to, first + places[b], keyOf);
        std::copy(from, to, first + places[b]);
    }
}

// An item with its sort key.
template <typename T> struct Keyed {
    std::uint64_t key;
    T item;
};

// Hands the items to `take` in runs sorted by key, the runs in the order of their keys, without
// ever sorting the whole array: the items are dealt out as sortByKey deals them, and each bucket
// is sorted and taken while it is in the cache. Returns the items, with their keys, in that
// order. The keys lie from lo to hi (a key outside goes with the nearest end), which the caller
// knows, so that the items are not gone over for it; `expected` is about as many items as there
// are. `each` calls its argument with every item's key and the item, in the same order each
// time; it is called twice (the buckets' counts, the deal), which costs less than keeping the
// keys.
template <typename T, typename Each, typename Take>
Unfilled<Keyed<T>> inKeyOrder(std::uint64_t lo, std::uint64_t hi, std::size_t expected, Each each,
                              Take take)
{
    Unfilled<Keyed<T>> dealt;
    const std::vector<std::uint32_t> places = dealByKey<Keyed<T>>(
        lo, hi, expected,
        [&](auto put) {
            each([&](std::uint64_t key, const T& item) { put(key, Keyed<T>{key, item}); });
        },
        [&](std::size_t n) {
            dealt = Unfilled<Keyed<T>>(n);
            return dealt.data();
        });
    std::vector<Keyed<T>> spare;
    for (std::size_t b = 0; b + 1 < places.size(); ++b) {
        Keyed<T>* from = dealt.data() + places[b];
        Keyed<T>* to = dealt.data() + places[b + 1];
        if (from == to)
            continue;
        spare.resize(std::max(spare.size(), static_cast<std::size_t>(to - from)));
        sortByKey(from, to, spare.data(), [](const Keyed<T>& k) { return k.key; });
        take(static_cast<const Keyed<T>*>(from), static_cast<const Keyed<T>*>(to));
    }
    return dealt;
}

// Points binned by square cells of the plan and laid out cell by cell, the cells in the order
// of their columns, and in a column of their rows, each point beside its cell's key and its tag.
// A search for the points near many others, made in the cells' order, then walks the points in
// order: it keeps its place in each of the three columns a point's neighbours can lie in and
// moves it forward from one point to the next, where a table probed by hash would send every
// look-up to a random place of a large array. A cell is at least twice the reach: the points
// within reach of a point lie in at most four cells.
class PointCells {
public:
    struct Item {
        Point3d point;
        std::uint32_t tag = 0;   // whose point it is, as the table's maker counts
        std::uint32_t place = 0; // the point's place in the point index, as setAll() gives it
    };

    // The cell width for tables of point sets within the extent (that of all the sets, so that
    // they share the cells' order).
    static double cellFor(const PlanBox& extent, double reach)
    {
        double farthest = 1.0;
        for (const double bound : {extent.minX, extent.minY, extent.maxX, extent.maxY})
            if (std::isfinite(bound))
                farthest = std::max(farthest, std::fabs(bound));
        // Cells finer than the coordinates can tell apart would number beyond 32 bits.
        return std::max({2.0 * reach, farthest * 1e-8, 1e-9});
    }

    // The points `each` gives (calling its argument with each item, the same each time), about
    // `expected` of them, which lie within the extent (the plan's extent of all the sets). The
    // points travel with their keys through the sort, and the sorted array is the table:
    // gathering them afterwards by their places would jump through the whole array once per
    // point, and copying them out would pass over it once more.
    template <typename Each>
    PointCells(double cell, const PlanBox& extent, std::size_t expected, Each each)
        : m_perCell(1.0 / cell)
    {
        const auto [lo, hi] = keyRange(extent);
        m_items = inKeyOrder<Item>(
            lo, hi, expected,
            [&](auto give) {
                each([&](const Item& item) {
                    std::uint64_t key = 0;
                    if (cellKey(item.point.x, item.point.y, key))
                        give(key, item);
                });
            },
            [](const auto*, const auto*) {});
    }

    // The points with their cells' keys, cell by cell; a point outside every cell is left out.
    const Unfilled<Keyed<Item>>& items() const { return m_items; }

    // The keys of the first and the last cell of the extent; an empty extent gives a last
    // before the first.
    std::pair<std::uint64_t, std::uint64_t> keyRange(const PlanBox& extent) const
    {
        auto cellAt = [&](double v) {
            // An extent that is no number keeps its NaN through the clamp; it names no cell.
            const double f = std::floor(v * m_perCell);
            if (std::isnan(f))
                return std::int64_t{0};
            return static_cast<std::int64_t>(std::clamp(f, -2.0e9, 2.0e9));
        };
        return {packed(cellAt(extent.minX), cellAt(extent.minY)),
                packed(cellAt(extent.maxX), cellAt(extent.maxY))};
    }

    // The cell of the point as a sort key; points outside every cell share the largest.
    std::uint64_t cellKeyOf(const Point3d& p) const
    {
        std::uint64_t key = 0;
        return cellKey(p.x, p.y, key) ? key : ~std::uint64_t(0);
    }

    // Whether the test accepts one of the points (with its tag) of the cells within reach of
    // the point. Fastest when the points asked about come in the order of cellKeyOf.
    template <typename Test> bool any(const Point3d& p, double reach, Test test)
    {
        std::int64_t cx, cy, x0, y0, x1, y1;
        if (!cellOf(p.x, cx) || !cellOf(p.y, cy) || !cellOf(p.x - reach, x0) ||
            !cellOf(p.y - reach, y0) || !cellOf(p.x + reach, x1) || !cellOf(p.y + reach, y1))
            return false;
        const std::size_t size = m_items.size();
        for (std::int64_t x = x0; x <= x1; ++x) {
            // The column's place moves to the first point at or after the row below the
            // point's, which never lies before the last point's when the points come in order.
            const std::size_t column = static_cast<std::size_t>(x - cx + 1);
            std::size_t elsewhere = size;
            std::size_t& at = column < 3 ? m_places[column] : elsewhere;
            const std::uint64_t from = packed(x, cy - 1);
            if (at > 0 && m_items[at - 1].key >= from)
                at = static_cast<std::size_t>(
                    std::lower_bound(
                        m_items.begin(), m_items.end(), from,
                        [](const Keyed<Item>& k, std::uint64_t v) { return k.key < v; }) -
                    m_items.begin());
            while (at < size && m_items[at].key < from)
                ++at;
            const std::uint64_t first = packed(x, y0), last = packed(x, y1);
            for (std::size_t k = at; k < size && m_items[k].key <= last; ++k)
                if (m_items[k].key >= first && test(m_items[k].item.point, m_items[k].item.tag))
                    return true;
        }
        return false;
    }

private:
    bool cellOf(double v, std::int64_t& cell) const
    {
        // By the reciprocal: a product costs a fraction of a quotient, and any rounding moves a
        // point across a cell's border for the tables and the search alike.
        const double f = std::floor(v * m_perCell);
        if (!(std::fabs(f) < 2.0e9))
            return false; // also for NaN; no stored point lies that far out
        cell = static_cast<std::int64_t>(f);
        return true;
    }
    bool cellKey(double x, double y, std::uint64_t& key) const
    {
        std::int64_t cx, cy;
        if (!cellOf(x, cx) || !cellOf(y, cy))
            return false;
        key = packed(cx, cy);
        return true;
    }
    // Offset so that the keys order the cells as their column and row numbers do, also below
    // zero and for the neighbours of the outermost cells.
    static std::uint64_t packed(std::int64_t x, std::int64_t y)
    {
        constexpr std::int64_t kBias = std::int64_t(1) << 31;
        return (static_cast<std::uint64_t>(x + kBias) << 32) |
               static_cast<std::uint64_t>(y + kBias);
    }

    double m_perCell = 1.0;              // cells per unit
    Unfilled<Keyed<Item>> m_items;       // the points cell by cell, with their cells' keys
    std::size_t m_places[3] = {0, 0, 0}; // the search's place in the columns left, at, right
};

bool contains(const std::vector<ObjectId>& ids, ObjectId id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The first line of model space, other than `except`, that starts or ends at the point.
ObjectId lineEndingAt(const Point3d& point, ObjectId except)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return {};
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    if (!space)
        return {};
    for (ObjectId id : space->entityIds()) {
        if (id == except)
            continue;
        ObjectPtr<host::db::Line> line(id);
        if (line && (line->start().isEqualTo(point) || line->end().isEqualTo(point)))
            return id;
    }
    return {};
}

} // namespace

std::vector<ObjectId>* tPipeRun::appendObjectId(ObjectId id, bool atEnd)
{
    if (id.isNull())
        return nullptr;
    if (atEnd)
        ids.push_back(id);
    else
        ids.insert(ids.begin(), id);
    return &ids;
}

bool CConnEngine::isRunEndBlock(ObjectId blockReferenceId) const
{
    const std::string name = indexedBlockName(blockReferenceId);
    // Heating circuits mark their own distributor blocks: only those end a run.
    if (name == "H_701") {
        ObjectPtr<host::db::BlockReference> reference(blockReferenceId);
        return reference && reference->hasXData("TARVEX");
    }
    auto& cache = runEndCache();
    auto found = cache.find(name);
    if (found != cache.end())
        return found->second;
    const bool ends = isRunEndBlockName(name);
    cache.emplace(name, ends);
    return ends;
}

bool CConnEngine::findPassThroughConnection(ObjectId componentId, ObjectId arrivalAttributeId,
                                            const tPipeRun& run, Point3d& point)
{
    AttrArray generic;
    getConnections(componentId, kGenericPoint, false, generic);
    if (generic.size() == 2) {
        if (generic[0].attributeId == arrivalAttributeId) {
            point = generic[1].position;
            return true;
        }
        if (generic[1].attributeId == arrivalAttributeId) {
            point = generic[0].position;
            return true;
        }
        return false;
    }
    if (generic.size() < 3) {
        if (run.kind != 1)
            return false;
        AttrArray flow;
        AttrArray back;
        getConnections(componentId, kFlow, false, flow);
        getConnections(componentId, kReturn, false, back);
        if (flow.empty() || back.empty())
            return false;
        point = back.front().position;
        return true;
    }
    for (const tAttrData& candidate : generic) {
        ObjectId pipe;
        if (candidate.attributeId != arrivalAttributeId &&
            findPipeEndAtPoint(candidate.position, pipe)) {
            point = candidate.position;
            return true;
        }
    }
    return false;
}

int CConnEngine::followPipeRun(const Point3d& point, tPipeRun& run, bool atEnd)
{
    ObjectId pipeId;
    if (!findPipeEndAtPoint(point, pipeId))
        return 0;
    // A closed loop of pipes and components would lead back into the run without end.
    if (contains(run.ids, pipeId))
        return 0;
    Point3d farPoint;
    {
        ObjectPtr<host::db::Curve> curve(pipeId);
        if (!curve)
            return 0;
        const Point3d start = curve->startPoint();
        const Point3d end = curve->endPoint();
        if (start.isEqualTo(point, pointTolerance()))
            farPoint = end;
        else if (end.isEqualTo(point, pointTolerance()))
            farPoint = start;
        else
            return 0;
    }
    run.appendObjectId(pipeId, atEnd);

    ObjectId attributeId;
    ObjectId ownerId;
    if (!findAttributeAtPoint(farPoint, attributeId, ownerId)) {
        const ObjectId next = lineEndingAt(farPoint, pipeId);
        if (next.isNull() || contains(run.ids, next))
            return 0;
        run.appendObjectId(next, atEnd);
        return 1;
    }
    if (ObjectPtr<host::db::Attribute> attribute(attributeId); !attribute)
        return 0;
    Point3d passThrough;
    if (isRunEndBlock(ownerId) ||
        !findPassThroughConnection(ownerId, attributeId, run, passThrough))
        return 1;
    return followPipeRun(passThrough, run, atEnd);
}

int CConnEngine::tracePipeRun(tPipeRun& run)
{
    Point3d ends[2];
    {
        ObjectPtr<host::db::Curve> curve(run.startPipe);
        if (!curve)
            return 0;
        ends[0] = curve->startPoint();
        ends[1] = curve->endPoint();
    }
    run.appendObjectId(run.startPipe, true);
    for (int side = 0; side < 2; ++side) {
        ObjectId attributeId;
        ObjectId ownerId;
        if (!findAttributeAtPoint(ends[side], attributeId, ownerId) || isRunEndBlock(ownerId))
            continue;
        Point3d passThrough;
        if (findPassThroughConnection(ownerId, attributeId, run, passThrough))
            followPipeRun(passThrough, run, side == 1);
    }
    return 1;
}

void CConnEngine::findOpenPipeEnds(const std::vector<ObjectId>& layerIds,
                                   std::vector<Point3d>& points) const
{
    using plantools::connect::PointIndex;
    const host::geom::Tol& tolerance = pointTolerance();
    const double reach = reachFor(tolerance.equalPoint());

    // One cell width for both tables, so that they share the cells' order, from the extent of
    // the points the index took.
    const PlanBox& extent = m_indexedExtent;
    const double cell = PointCells::cellFor(extent, reach);
    PointCells attributeCells(cell, extent, m_attributesAt.size(), [&](auto give) {
        for (const auto& entry : m_attributesAt)
            give(PointCells::Item{entry.first});
    });
    // Every line the index took gives its ends to the table of line ends, tagged with the
    // line's number: also a line whose ends later lines took over in the index, which still
    // ends there.
    PointCells endCells(cell, extent, 2 * m_indexedLines.size(), [&](auto give) {
        for (std::size_t k = 0; k < m_indexedLines.size(); ++k) {
            const IndexedLine& line = m_indexedLines[k];
            const auto number = static_cast<std::uint32_t>(k);
            give(PointCells::Item{line.start, number, line.places[0]});
            give(PointCells::Item{line.end, number, line.places[1]});
        }
    });

    // An end at an attribute's point, or at the end of another line, is no open end. What lies
    // near an entry's point is asked once per entry, in the order of the cells, so that the
    // search walks both tables in order.
    enum Near : char { kUnasked, kTaken, kFree };
    const std::vector<PointIndex::Entry>& ends = m_pipeEnds.entries();
    std::vector<char> near(ends.size(), kUnasked);
    constexpr std::uint32_t kNoLine = ~std::uint32_t(0);
    auto takenNear = [&](const Point3d& point, std::uint32_t pipe) {
        auto atPoint = [&](const Point3d& at, std::uint32_t) {
            return at.isEqualTo(point, tolerance);
        };
        return attributeCells.any(point, reach, atPoint) ||
               endCells.any(point, reach, [&](const Point3d& at, std::uint32_t line) {
                   return line != pipe && at.isEqualTo(point, tolerance);
               });
    };
    // An entry made for a line keeps that line's end as its point, which so lies in the table of
    // line ends, in the cells' order: the table walks itself, asking for the line the entry was
    // made for. Another line that took the entry over ends near it, so is found; an entry a
    // polyline took over has the line's own end at its point, so is no open end either way.
    for (const auto& keyed : endCells.items()) {
        const PointCells::Item& end = keyed.item;
        if (end.place & PointIndex::kAppended)
            near[end.place & ~PointIndex::kAppended] =
                takenNear(end.point, end.tag) ? kTaken : kFree;
    }
    for (const std::uint32_t place : m_lineEntriesOfPolylines)
        near[place] = kTaken;
    // The entries polylines made are asked about cell by cell; every line is another than
    // their pipe.
    struct Query {
        std::uint32_t end;
        Point3d point;
    };
    const auto [lo, hi] = endCells.keyRange(extent);
    (void)inKeyOrder<Query>(
        lo, hi, ends.size() - m_lineEntries,
        [&](auto give) {
            for (std::size_t e = m_lineEntries; e < ends.size(); ++e)
                if (contains(layerIds, ends[e].layer))
                    give(endCells.cellKeyOf(ends[e].point),
                         Query{static_cast<std::uint32_t>(e), ends[e].point});
        },
        [&](const auto* first, const auto* last) {
            for (const auto* keyed = first; keyed != last; ++keyed)
                near[keyed->item.end] = takenNear(keyed->item.point, kNoLine) ? kTaken : kFree;
        });
    // Reported in the drawing's order, the order the index first took their points. A point no
    // cell holds has nothing near.
    for (std::size_t e = 0; e < ends.size(); ++e)
        if (near[e] != kTaken && contains(layerIds, ends[e].layer))
            points.push_back(ends[e].point);
}

int CConnEngine::insertBlockIntoPipe(ObjectId blockId, ObjectId pipeId, ObjectId& newId)
{
    Point3d s;
    Point3d e;
    bool isLine = false;
    {
        ObjectPtr<host::db::Curve> curve(pipeId);
        if (!curve)
            return 0;
        s = curve->startPoint();
        e = curve->endPoint();
        isLine = curve->isKindOf<host::db::Line>();
    }
    AttrArray points;
    if (getConnections(blockId, kAnyMedium, true, points) < 2)
        return 0;
    Point3d reference;
    {
        ObjectPtr<host::db::BlockReference> block(blockId);
        if (!block)
            return 0;
        reference = block->position();
    }
    if (ObjectPtr<host::db::LwPolyline> polyline(pipeId); polyline) {
        polyline.close();
        tPipeSegment segment;
        if (getPipeSegmentAtPoint(pipeId, reference, segment)) {
            s = segment.start;
            e = segment.end;
        }
    }

    int i = findNearestConnection(points, s);
    int j = findNearestConnection(points, e);
    if (i == j) {
        ObjectPtr<host::db::BlockReference> block(blockId);
        auto extents = block ? block->getGeomExtents()
                             : tvx::Result<host::geom::Extents3d>(tvx::Error{1, "no block"});
        if (!extents || (!isPointInsideExtents(*extents, s) && !isPointInsideExtents(*extents, e)))
            return 0;
    }
    Point3d a = points[static_cast<std::size_t>(i)].position;
    Point3d b = points[static_cast<std::size_t>(j)].position;
    const double d = a.distanceTo(b);
    const double length = s.distanceTo(e);
    // A block nearly as long as the pipe piece would swallow it: it shrinks to leave pipe on
    // both sides.
    if (d > 0.0 && length / d < kShrinkBelowRatio) {
        {
            ObjectPtr<host::db::BlockReference> block(blockId, OpenMode::ForWrite);
            if (!block || !block->transformBy(host::geom::Matrix3d::scaling(
                              kShrinkFactor * length / d, block->position())))
                return 0;
        }
        if (getConnections(blockId, kAnyMedium, true, points) < 2)
            return 0;
        i = findNearestConnection(points, s);
        j = findNearestConnection(points, e);
        a = points[static_cast<std::size_t>(i)].position;
        b = points[static_cast<std::size_t>(j)].position;
    }

    if (!isLine)
        return cutCurveBetween(pipeId, a, b, newId) ? 1 : 0;
    ObjectPtr<host::db::Line> pipe(pipeId, OpenMode::ForWrite);
    if (!pipe)
        return 0;
    if (length > s.distanceTo(b)) {
        auto piece = std::make_unique<host::db::Line>(b, e);
        piece->setPropertiesFrom(*pipe);
        host::db::Database* db = host::db::workingDatabase();
        auto added = db ? db->appendToModelSpace(std::move(piece))
                        : tvx::Result<ObjectId>(tvx::Error{1, "no drawing"});
        if (added) {
            newId = *added;
            recordCreated(newId);
        }
    }
    pipe->setEndPoint(a);
    return 1;
}

bool CConnEngine::fitsShrunkIntoLine(ObjectId blockId, ObjectId lineId)
{
    Point3d s;
    Point3d e;
    {
        ObjectPtr<host::db::Line> line(lineId);
        if (!line)
            return false;
        s = line->start();
        e = line->end();
    }
    AttrArray points;
    if (getConnections(blockId, kGenericPoint, true, points) != 2)
        return false;
    Point3d at;
    {
        ObjectPtr<host::db::BlockReference> block(blockId);
        if (!block)
            return false;
        at = block->position();
    }
    const double length = s.distanceTo(e);
    const double spacing = points[0].position.distanceTo(points[1].position);
    if (!(spacing > 0.0) || !(length > 0.0) || length / spacing >= kShrinkBelowRatio)
        return false;
    const host::geom::Vector3d along = (e - s) / length;
    const double factor = kShrinkFactor * length / spacing;
    // Turning and scaling a block leaves its points off the line by rounding only.
    const double tolerance = std::max(pointTolerance().equalPoint(), 1e-9 * spacing);
    // Both points on the line before and after the shrink about the insertion point: a block
    // turned across the pipe, or hanging over its end, is broken out of it as it stands.
    for (const tAttrData& point : points)
        for (const Point3d& p : {point.position, at + (point.position - at) * factor}) {
            const host::geom::Vector3d off = p - s;
            const double t = off.dotProduct(along);
            if ((off - along * t).length() > tolerance || t < -tolerance || t > length + tolerance)
                return false;
        }
    return true;
}

bool cutCurveBetween(ObjectId curveId, const Point3d& first, const Point3d& second, ObjectId& newId)
{
    ObjectPtr<host::db::Curve> curve(curveId, OpenMode::ForWrite);
    if (!curve)
        return false;
    auto p1 = curve->getParamAtPoint(first);
    auto p2 = curve->getParamAtPoint(second);
    if (!p1 || !p2)
        return false;
    auto pieces = curve->getSplitCurves({std::min(*p1, *p2), std::max(*p1, *p2)});
    if (!pieces || pieces->empty())
        return false;
    auto& list = *pieces;
    if (list.size() == 3)
        list.erase(list.begin() + 1);
    // The curve keeps its identity with the geometry of the first piece.
    host::db::Entity* head = list.front().get();
    if (auto* line = dynamic_cast<host::db::Line*>(curve.get())) {
        auto* piece = dynamic_cast<host::db::Line*>(head);
        if (!piece)
            return false;
        line->setStartPoint(piece->start());
        line->setEndPoint(piece->end());
    } else if (auto* polyline = dynamic_cast<host::db::LwPolyline*>(curve.get())) {
        auto* piece = dynamic_cast<host::db::LwPolyline*>(head);
        if (!piece)
            return false;
        while (polyline->numVerts() > 0)
            (void)polyline->removeVertexAt(polyline->numVerts() - 1);
        for (const auto& vertex : piece->vertices())
            polyline->appendVertex(vertex);
        polyline->setClosed(false);
    } else if (auto* arc = dynamic_cast<host::db::Arc*>(curve.get())) {
        auto* piece = dynamic_cast<host::db::Arc*>(head);
        if (!piece)
            return false;
        arc->setStartAngle(piece->startAngle());
        arc->setEndAngle(piece->endAngle());
    } else {
        return false;
    }
    host::db::Entity& original = *curve;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return false;
    for (std::size_t k = 1; k < list.size(); ++k) {
        list[k]->setPropertiesFrom(original);
        auto added = db->appendToModelSpace(std::move(list[k]));
        if (added)
            newId = *added;
    }
    return true;
}

bool getPipeSegmentAtPoint(ObjectId pipeId, const Point3d& point, tPipeSegment& segment)
{
    if (ObjectPtr<host::db::Line> line(pipeId); line) {
        segment = {line->start(), line->end()};
        return true;
    }
    std::vector<Point3d> vertices;
    if (ObjectPtr<host::db::LwPolyline> polyline(pipeId); polyline) {
        for (unsigned k = 0; k < polyline->numVerts(); ++k)
            vertices.push_back(polyline->getPoint3dAt(k));
    } else if (ObjectPtr<host::db::Polyline3d> polyline3d(pipeId); polyline3d) {
        for (ObjectId vertexId : polyline3d->vertexIds())
            if (ObjectPtr<host::db::Vertex> vertex(vertexId); vertex)
                vertices.push_back(vertex->position());
    } else {
        return false;
    }
    double best = -1.0;
    for (std::size_t k = 0; k + 1 < vertices.size(); ++k) {
        const Point3d& a = vertices[k];
        const Point3d& b = vertices[k + 1];
        if (a.distanceTo(b) <= 1e-10)
            continue;
        const host::geom::Vector3d dir = b - a;
        const double t = std::clamp((point - a).dotProduct(dir) / dir.dotProduct(dir), 0.0, 1.0);
        const double distance = (a + dir * t).distanceTo(point);
        if (best < 0.0 || distance < best) {
            best = distance;
            segment = {a, b};
        }
        if (distance <= 1e-10)
            break;
    }
    return best >= 0.0;
}

bool isPointInsideExtents(const host::geom::Extents3d& extents, const Point3d& point)
{
    const Point3d& lo = extents.minPoint();
    const Point3d& hi = extents.maxPoint();
    if (!(point.x > lo.x && point.x < hi.x && point.y > lo.y && point.y < hi.y))
        return false;
    constexpr double kFlat = 1e-10;
    return point.z >= lo.z - kFlat && point.z <= hi.z + kFlat;
}

namespace {

// What the re-tracing of a device looks at: lines, polylines, block references and circles.
struct TraceSelection {
    std::vector<ObjectId> ids;

    // The selected objects at the point: curves passing through it, block references standing
    // on it and circles round it.
    std::vector<ObjectId> at(const Point3d& point, double tolerance) const
    {
        std::vector<ObjectId> found;
        for (ObjectId id : ids) {
            ObjectPtr<host::db::Entity> entity(id);
            if (!entity)
                continue;
            bool hit = false;
            if (const auto* circle = dynamic_cast<const host::db::Circle*>(entity.get()))
                hit = circle->center().distanceTo(point) <= tolerance ||
                      circle->getClosestPointTo(point).distanceTo(point) <= tolerance;
            else if (const auto* curve = dynamic_cast<const host::db::Curve*>(entity.get()))
                hit = curve->getClosestPointTo(point).distanceTo(point) <= tolerance;
            else if (const auto* reference =
                         dynamic_cast<const host::db::BlockReference*>(entity.get()))
                hit = reference->position().distanceTo(point) <= tolerance;
            if (hit)
                found.push_back(id);
        }
        return found;
    }
};

template <typename T> std::vector<ObjectId> ofKind(const std::vector<ObjectId>& ids)
{
    std::vector<ObjectId> kept;
    for (ObjectId id : ids)
        if (ObjectPtr<T>(id))
            kept.push_back(id);
    return kept;
}

std::string blockNameOf(ObjectId id)
{
    ObjectPtr<host::db::BlockReference> reference(id);
    return reference ? reference->blockName() : std::string();
}

bool isJumpSymbolName(const std::string& name)
{
    return name == "SOben" || name == "Sprung";
}

// The end of a line opposite the point; nothing when the id is no line.
std::optional<Point3d> otherEnd(ObjectId lineId, const Point3d& point)
{
    ObjectPtr<host::db::Line> line(lineId);
    if (!line)
        return std::nullopt;
    return line->start().distanceTo(point) <= line->end().distanceTo(point) ? line->end()
                                                                            : line->start();
}

bool isLineEnd(ObjectId lineId, const Point3d& point, double tolerance)
{
    ObjectPtr<host::db::Line> line(lineId);
    return line && (line->start().distanceTo(point) <= tolerance ||
                    line->end().distanceTo(point) <= tolerance);
}

} // namespace

bool CConnEngine::tracePipesFromObject(ObjectId deviceId, std::vector<tPipeData>& pipes,
                                       std::vector<int>& joined)
{
    pipes.clear();
    joined.clear();
    AttrArray points;
    const int count = getConnections(deviceId, 8447, false, points);
    if (count < 0)
        return true; // no component: nothing to trace
    if (count == 0)
        return false;
    pipes.assign(points.size(), tPipeData());
    joined.assign(points.size(), 0);

    TARVEXVARS* settings = m_services ? m_services->settings() : nullptr;
    if (!settings)
        return false;
    CConnSettings connection;
    if (!connection.load(*settings, deviceId)) {
        if (connectionSettingsUnreadable() != 1)
            return false;
        connection.readDefaults(*settings);
    }
    int segments = 1;
    if (connection.m_drawingType == 2) {
        segments = connection.m_jump != 0 ? 3 : 2;
        if (connection.m_directionMode == 0 && connection.m_back != 0)
            ++segments;
    }

    const double tolerance = 0.1 * m_drawingUnit;
    TraceSelection selection;
    {
        host::db::Database* db = host::db::workingDatabase();
        ObjectPtr<host::db::BlockTableRecord> space(db ? db->modelSpaceId() : ObjectId());
        if (!space)
            return false;
        for (ObjectId id : space->entityIds()) {
            host::db::DbObject* object = id.object();
            if (dynamic_cast<host::db::Line*>(object) ||
                dynamic_cast<host::db::Polyline2d*>(object) ||
                dynamic_cast<host::db::LwPolyline*>(object) ||
                dynamic_cast<host::db::BlockReference*>(object) ||
                dynamic_cast<host::db::Circle*>(object))
                selection.ids.push_back(id);
        }
    }

    for (std::size_t k = 0; k < points.size(); ++k) {
        const tAttrData& point = points[k];
        Point3d position = point.position;
        ObjectId current;
        std::vector<ObjectId> erase;

        if (point.viaBox) {
            // The device stands at each of its own points, even where its insertion point lies
            // elsewhere (a radiator's connections sit beside its body): the box is the one other
            // block reference there.
            auto blocks = ofKind<host::db::BlockReference>(selection.at(position, tolerance));
            if (std::find(blocks.begin(), blocks.end(), deviceId) == blocks.end())
                blocks.push_back(deviceId);
            if (blocks.size() == 2) {
                const ObjectId box = blocks[0] == deviceId ? blocks[1] : blocks[0];
                erase.push_back(box);
                AttrArray boxPoints;
                getConnections(box, 127, point.medium == kWasteWater, boxPoints);
                for (const tAttrData& boxPoint : boxPoints) {
                    const auto lines =
                        ofKind<host::db::Line>(selection.at(boxPoint.position, tolerance));
                    if (!lines.empty()) {
                        current = lines.front();
                        position = boxPoint.position;
                        erase.push_back(current);
                        break;
                    }
                }
            }
        }
        pipes[k].medium = point.medium;
        if (current.isNull()) {
            const auto here = selection.at(position, tolerance);
            auto lines = ofKind<host::db::Line>(here);
            if (lines.empty())
                lines = ofKind<host::db::LwPolyline>(here);
            if (!lines.empty()) {
                current = lines.front();
                erase.push_back(current);
            }
        }

        for (int step = 1; step < segments && !current.isNull(); ++step) {
            const auto next = otherEnd(current, position);
            if (!next)
                break;
            position = *next;
            const auto here = selection.at(position, tolerance);
            const auto lines = ofKind<host::db::Line>(here);
            const auto blocks = ofKind<host::db::BlockReference>(here);
            if (lines.size() == 2) {
                const ObjectId other = lines[0] == current ? lines[1] : lines[0];
                if (isLineEnd(other, position, tolerance)) {
                    current = other;
                    erase.push_back(other);
                }
                if (blocks.size() == 1 && isJumpSymbolName(blockNameOf(blocks[0])))
                    erase.push_back(blocks[0]);
            } else if (blocks.size() == 1) {
                const std::string name = blockNameOf(blocks[0]);
                AttrArray generic;
                getConnections(blocks[0], kGenericPoint, false, generic);
                if (name.rfind("FIT_R", 0) == 0 && generic.size() == 2) {
                    for (ObjectId circle : ofKind<host::db::Circle>(here))
                        erase.push_back(circle);
                    bool moved = false;
                    for (const tAttrData& leg : generic) {
                        for (ObjectId line :
                             ofKind<host::db::Line>(selection.at(leg.position, tolerance))) {
                            if (line == current)
                                continue;
                            current = line;
                            position = leg.position;
                            erase.push_back(line);
                            moved = true;
                            break;
                        }
                        if (moved)
                            break;
                    }
                    erase.push_back(blocks[0]);
                    Point3d centre;
                    if (ObjectPtr<host::db::BlockReference> bend(blocks[0]); bend)
                        centre = bend->position();
                    const auto atCentre =
                        ofKind<host::db::BlockReference>(selection.at(centre, tolerance));
                    for (ObjectId other : atCentre)
                        if (other != blocks[0] && atCentre.size() == 2 &&
                            isJumpSymbolName(blockNameOf(other)))
                            erase.push_back(other);
                } else if (name.rfind("FIT_T", 0) == 0) {
                    if (const auto back = otherEnd(current, position))
                        position = *back;
                    break;
                }
            } else {
                break;
            }
        }

        if (!current.isNull()) {
            const auto far = otherEnd(current, position);
            ObjectId currentLayer;
            if (ObjectPtr<host::db::Entity> pipe(current); pipe)
                currentLayer = pipe->layerId();
            if (far) {
                const Point3d q = *far;
                auto here = selection.at(q, tolerance);
                const auto circles = ofKind<host::db::Circle>(here);
                if (circles.size() == 1)
                    erase.push_back(circles.front());
                std::erase_if(here, [&](ObjectId id) {
                    ObjectPtr<host::db::Entity> entity(id);
                    return !entity || entity->layerId() != currentLayer;
                });
                auto lines = ofKind<host::db::Line>(here);
                const auto blocks = ofKind<host::db::BlockReference>(here);
                if (lines.size() > 1) {
                    std::erase(lines, current);
                    pipes[k].pipeId = lines.front();
                    pipes[k].layerId = currentLayer;
                    pipes[k].point = q;
                    if (lines.size() == 1 && isLineEnd(lines.front(), q, tolerance))
                        joined[k] = 1;
                } else if (blocks.size() == 1) {
                    const ObjectId fitting = blocks.front();
                    Point3d centre;
                    if (ObjectPtr<host::db::BlockReference> block(fitting); block)
                        centre = block->position();
                    AttrArray generic;
                    getConnections(fitting, kGenericPoint, false, generic);
                    for (const tAttrData& leg : generic) {
                        for (ObjectId lineId :
                             ofKind<host::db::Line>(selection.at(leg.position, tolerance))) {
                            ObjectPtr<host::db::Line> line(lineId, OpenMode::ForWrite);
                            if (!line)
                                continue;
                            // The leg's pipe reaches to the fitting's centre again.
                            if (line->start().distanceTo(leg.position) <= tolerance)
                                line->setStartPoint(centre);
                            else if (line->end().distanceTo(leg.position) <= tolerance)
                                line->setEndPoint(centre);
                            if (lineId != current) {
                                pipes[k].pipeId = lineId;
                                pipes[k].layerId = currentLayer;
                                pipes[k].point = centre;
                            }
                        }
                    }
                    if (generic.size() == 2)
                        joined[k] = 1;
                    for (ObjectId id : ofKind<host::db::LwPolyline>(selection.ids)) {
                        ObjectPtr<host::db::LwPolyline> polyline(id);
                        if (polyline && polyline->getClosestPointTo(centre).distanceTo(centre) <=
                                            20.0 * m_drawingUnit)
                            erase.push_back(id);
                    }
                    erase.push_back(fitting);
                }
            }
        }
        std::sort(erase.begin(), erase.end());
        erase.erase(std::unique(erase.begin(), erase.end()), erase.end());
        for (ObjectId id : erase) {
            if (ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite); entity)
                (void)entity->erase();
            std::erase(selection.ids, id);
        }
    }
    return true;
}

bool comparePointTagsNaturally(const tAttrData& a, const tAttrData& b)
{
    const std::string x = a.GetTag();
    const std::string y = b.GetTag();
    std::size_t i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        const bool dx = std::isdigit(static_cast<unsigned char>(x[i])) != 0;
        const bool dy = std::isdigit(static_cast<unsigned char>(y[j])) != 0;
        if (dx && dy) {
            std::size_t ei = i, ej = j;
            while (ei < x.size() && std::isdigit(static_cast<unsigned char>(x[ei])))
                ++ei;
            while (ej < y.size() && std::isdigit(static_cast<unsigned char>(y[ej])))
                ++ej;
            const std::string nx = x.substr(i, ei - i), ny = y.substr(j, ej - j);
            const std::string tx = nx.substr(std::min(nx.find_first_not_of('0'), nx.size()));
            const std::string ty = ny.substr(std::min(ny.find_first_not_of('0'), ny.size()));
            if (tx.size() != ty.size())
                return tx.size() < ty.size();
            if (tx != ty)
                return tx < ty;
            i = ei;
            j = ej;
            continue;
        }
        if (x[i] != y[j])
            return x[i] < y[j];
        ++i;
        ++j;
    }
    return x.size() - i < y.size() - j;
}

int breakPipesAtBlock(ObjectId blockId, ObjectId pipeId, std::string& pipeLayer)
{
    AttrArray points;
    CConnEngine::getInstance()->getConnections(blockId, kGenericPoint, true, points);
    std::stable_sort(points.begin(), points.end(), &comparePointTagsNaturally);
    std::vector<Point3d> positions;
    positions.reserve(points.size());
    for (const tAttrData& point : points)
        positions.push_back(point.position);
    return breakPipesAtBlockPoints(blockId, pipeId, positions, pipeLayer);
}
