// The index of a drawing's pre-wall bodies, plan lines and architecture walls, and of the numbers
// its pre-walls carry.
#include "bathsuite/walls/WallBodies.h"

#include "bathsuite/walls/CInstwand.h"

#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/DbObject.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SortentsTable.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/editor/Selection.h"
#include "platform/host/geom/Tol.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace bathsuite::walls {
namespace {

using host::db::ObjectId;
using host::geom::Extents3d;

// The kinds of entity the index keeps, as bits of a query's kinds.
enum Kind : std::uint8_t { kPolyline = 1, kLine = 2, kArchWall = 4 };

std::uint8_t kindOf(const host::db::DbObject& object)
{
    const char* name = object.dxfName();
    if (std::strcmp(name, "POLYLINE") == 0)
        return kPolyline;
    if (std::strcmp(name, "LINE") == 0)
        return kLine;
    if (std::strcmp(name, "AEC_WALL") == 0)
        return kArchWall;
    return 0;
}

bool meetsInPlan(const Extents3d& a, const Extents3d& b)
{
    return a.minPoint().x <= b.maxPoint().x && b.minPoint().x <= a.maxPoint().x &&
           a.minPoint().y <= b.maxPoint().y && b.minPoint().y <= a.maxPoint().y;
}

// The plan cells of the index's grid: a query near a wall looks at the entities of the cells
// around it, not at every entity of the drawing.
constexpr double kCellSize = 2048.0;
// An entity over more cells than this, or beyond the grid's reach, is looked at by every query.
constexpr long kMostCellsPerEntity = 64;
constexpr double kGridReach = 1e12;
// A query over more cells than this goes through every entity instead.
constexpr long kMostCellsPerQuery = 4096;

struct CellRange {
    long x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    long count() const { return x1 < x0 || y1 < y0 ? 0 : (x1 - x0 + 1) * (y1 - y0 + 1); }
};

std::optional<CellRange> cellsOf(const Extents3d& box)
{
    const auto& lo = box.minPoint();
    const auto& hi = box.maxPoint();
    for (const double v : {lo.x, lo.y, hi.x, hi.y})
        if (!std::isfinite(v) || std::abs(v) > kGridReach)
            return std::nullopt;
    CellRange r;
    r.x0 = static_cast<long>(std::floor(lo.x / kCellSize));
    r.y0 = static_cast<long>(std::floor(lo.y / kCellSize));
    r.x1 = static_cast<long>(std::floor(hi.x / kCellSize));
    r.y1 = static_cast<long>(std::floor(hi.y / kCellSize));
    return r;
}

std::uint64_t cellKey(long x, long y)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
           static_cast<std::uint32_t>(y);
}

// The polylines, plan lines and architecture walls of one drawing, each with its owner, its
// place among its owner's entities, its layer and its extents, laid into a grid of plan cells; a
// record is read again from its entity only after the entity or one of its vertices changed.
// Whether a layer lies on a mask is kept per layer until the layer's name changes. For the
// pre-wall bodies the index also counts the wall numbers they carry, so that a new wall finds
// the lowest free number without reading every wall's layer.
//
// An index lives as long as its drawing or the module, whichever goes first: a drawing that
// goes away says goodbye, and an index still registered when the module unloads takes itself off
// its drawing, which must not call into an unloaded module. Only the index of the drawing last
// asked holds records.
class EntityIndex final : public host::db::DatabaseReactor {
public:
    explicit EntityIndex(host::db::Database& db) : m_db(db) { db.addReactor(this); }
    ~EntityIndex() override { m_db.removeReactor(this); }
    EntityIndex(const EntityIndex&) = delete;
    EntityIndex& operator=(const EntityIndex&) = delete;

    static EntityIndex& of(host::db::Database& db);
    void goodbye(const host::db::Database& db) override;

    // The live entities of the kinds in model and paper space on the layers of the mask (a
    // wildcard pattern), in their spaces' order, model space first.
    std::vector<WallBody> entities(std::uint8_t kinds, const CString& mask, const Extents3d* near)
    {
        settle();
        const std::string pattern = mask.str();
        std::unordered_map<ObjectId, bool>& onMask = m_onMask[pattern];
        std::vector<std::pair<std::pair<int, std::uint64_t>, std::size_t>> found;
        auto consider = [&](std::size_t i) {
            const Record& r = m_records[i];
            if ((r.kind & kinds) == 0 || r.erased || r.rank < 0)
                return;
            if (!layerOnMask(onMask, pattern, r.layer))
                return;
            if (near != nullptr && r.extents && !meetsInPlan(*r.extents, *near))
                return;
            found.push_back({{r.rank, r.order}, i});
        };
        const std::optional<CellRange> cells = near ? cellsOf(*near) : std::nullopt;
        if (cells && cells->count() <= kMostCellsPerQuery) {
            if (++m_stamp == 0) {
                for (Record& r : m_records)
                    r.stamp = 0;
                m_stamp = 1;
            }
            auto once = [&](std::size_t i) {
                if (m_records[i].stamp != m_stamp) {
                    m_records[i].stamp = m_stamp;
                    consider(i);
                }
            };
            for (long x = cells->x0; x <= cells->x1; ++x)
                for (long y = cells->y0; y <= cells->y1; ++y)
                    if (auto it = m_cells.find(cellKey(x, y)); it != m_cells.end())
                        for (const std::uint32_t i : it->second)
                            once(i);
            for (const std::uint32_t i : m_wide)
                once(i);
        } else {
            for (std::size_t i = 0; i < m_records.size(); ++i)
                consider(i);
        }
        std::sort(found.begin(), found.end());
        std::vector<WallBody> out;
        out.reserve(found.size());
        for (const auto& [key, i] : found)
            out.push_back({m_records[i].id, m_records[i].extents});
        return out;
    }

    // The lowest number from 1 up that no polyline on the layers of the mask carries, as
    // `number` gives it for a polyline whose layer name does not give it alone; the layer's
    // planning type gives it otherwise. `generation` tells when layer names decompose anew.
    int freeNumber(const CString& mask, std::uint64_t generation, int (*number)(ObjectId))
    {
        settle();
        if (mask.str() != m_numbers.mask || generation != m_numbers.generation) {
            m_numbers = Numbers();
            m_numbers.mask = mask.str();
            m_numbers.generation = generation;
            m_numbers.valid = true;
            m_planningTypes.clear();
            m_numberDirty.clear();
            m_fromObject.clear();
            for (Record& r : m_records) {
                r.counted = 0;
                r.numberDirty = false;
                r.numberFromObject = false;
            }
            for (std::size_t i = 0; i < m_records.size(); ++i)
                markNumberDirty(i);
        }
        std::unordered_map<ObjectId, bool>& onMask = m_onMask[m_numbers.mask];
        for (const std::size_t i : std::exchange(m_numberDirty, {})) {
            Record& r = m_records[i];
            r.numberDirty = false;
            uncount(r);
            const bool listed = std::exchange(r.numberFromObject, false);
            if ((r.kind & kPolyline) == 0 || r.erased || r.rank < 0 ||
                !layerOnMask(onMask, m_numbers.mask, r.layer))
                continue;
            if (const std::optional<int> byLayer = numberOfLayer(r.layer)) {
                count(r, *byLayer);
            } else {
                // Read from the body itself at each asking: its own records may change unseen.
                r.numberFromObject = true;
                if (!listed)
                    m_fromObject.push_back(i);
            }
        }
        std::vector<int> extra;
        std::erase_if(m_fromObject, [&](std::size_t i) { return !m_records[i].numberFromObject; });
        for (const std::size_t i : m_fromObject)
            extra.push_back(number(m_records[i].id));
        int free = lowestCounted();
        if (!extra.empty()) {
            // The bodies numbered by their own records fill what the layers leave free.
            std::sort(extra.begin(), extra.end());
            for (const int n : extra)
                if (n == free)
                    free = lowestCounted(free + 1, extra);
        }
        return free;
    }

    void objectAppended(const host::db::Database&, const host::db::DbObject& object) override
    {
        if (!m_built)
            return;
        if (const std::uint8_t kind = kindOf(object)) {
            // Appended to its owner's end, or put back there by redo.
            const std::size_t i = recordOf(object.objectId(), kind);
            m_records[i].order = m_nextOrder++;
            markStale(i);
        } else {
            noteOther(object);
        }
    }
    void objectModified(const host::db::Database&, const host::db::DbObject& object) override
    {
        if (!m_built)
            return;
        if (const std::uint8_t kind = kindOf(object))
            markStale(recordOf(object.objectId(), kind));
        else
            noteOther(object);
    }
    void objectErased(const host::db::Database&, const host::db::DbObject& object, bool) override
    {
        objectModified(m_db, object);
    }

private:
    struct Record {
        ObjectId id;
        ObjectId owner;
        ObjectId layer;
        std::uint64_t order = 0;
        std::optional<Extents3d> extents;
        std::uint32_t stamp = 0;
        int rank = -1; // 0 model space, 1 paper space, -1 elsewhere or no entity to read
        // The wall number the record is counted under, 0 for none.
        int counted = 0;
        // Where the record lies in the grid.
        CellRange cells;
        std::uint8_t kind = 0;
        bool wide = false;
        bool erased = false;
        bool stale = false;
        bool numberDirty = false;
        bool numberFromObject = false;
    };

    // The counts of the wall numbers the pre-wall bodies' layers give, for one mask.
    struct Numbers {
        bool valid = false;
        std::string mask;
        std::uint64_t generation = 0;
        std::unordered_map<int, int> counts;
        // Every number below it is counted.
        int lowest = 1;
    };

    void count(Record& r, int number)
    {
        if (number <= 0)
            return;
        r.counted = number;
        ++m_numbers.counts[number];
    }
    void uncount(Record& r)
    {
        if (r.counted == 0)
            return;
        if (auto it = m_numbers.counts.find(r.counted);
            it != m_numbers.counts.end() && --it->second == 0) {
            m_numbers.counts.erase(it);
            m_numbers.lowest = std::min(m_numbers.lowest, r.counted);
        }
        r.counted = 0;
    }
    int lowestCounted()
    {
        while (m_numbers.counts.count(m_numbers.lowest) != 0)
            ++m_numbers.lowest;
        return m_numbers.lowest;
    }
    // The lowest number from `from` up that neither the counts nor the sorted list hold.
    int lowestCounted(int from, const std::vector<int>& taken) const
    {
        int n = from;
        while (m_numbers.counts.count(n) != 0 || std::binary_search(taken.begin(), taken.end(), n))
            ++n;
        return n;
    }

    // The number the planning type of the layer's name gives, kept per layer; none when the
    // name gives none and the body must be asked.
    std::optional<int> numberOfLayer(ObjectId layer)
    {
        auto [it, added] = m_planningTypes.try_emplace(layer);
        if (added) {
            host::db::ObjectPtr<host::db::SymbolTableRecord> record(layer);
            it->second = wallNumberOfLayerName(record ? CString(record->name()) : CString());
        }
        return it->second;
    }

    void markStale(std::size_t i)
    {
        if (!m_records[i].stale) {
            m_records[i].stale = true;
            m_stale.push_back(i);
        }
        markNumberDirty(i);
    }
    void markNumberDirty(std::size_t i)
    {
        if (m_numbers.valid && !m_records[i].numberDirty) {
            m_records[i].numberDirty = true;
            m_numberDirty.push_back(i);
        }
    }

    // A vertex moved changes its polyline's extents; a layer renamed may leave the mask and give
    // another number.
    void noteOther(const host::db::DbObject& object)
    {
        if (std::strcmp(object.dxfName(), "VERTEX") == 0) {
            if (auto it = m_byId.find(object.ownerId()); it != m_byId.end())
                markStale(it->second);
            return;
        }
        if (std::strcmp(object.dxfName(), "LAYER") != 0)
            return;
        const auto* layer = dynamic_cast<const host::db::SymbolTableRecord*>(&object);
        const std::string name = layer && !object.isErased() ? layer->name() : std::string();
        auto [it, added] = m_layerNames.try_emplace(object.objectId(), name);
        if (added || it->second == name)
            return;
        it->second = name;
        for (auto& [mask, known] : m_onMask)
            known.erase(object.objectId());
        m_planningTypes.erase(object.objectId());
        for (std::size_t i = 0; i < m_records.size(); ++i)
            if (m_records[i].layer == object.objectId())
                markNumberDirty(i);
    }

    std::size_t recordOf(ObjectId id, std::uint8_t kind)
    {
        auto [it, added] = m_byId.try_emplace(id, m_records.size());
        if (added) {
            m_records.emplace_back();
            m_records.back().id = id;
            m_records.back().kind = kind;
        }
        return it->second;
    }

    // Reads the stale records again and lays them into the grid where they stand now.
    void settle()
    {
        build();
        const std::pair<ObjectId, ObjectId> spaces{m_db.modelSpaceId(), m_db.paperSpaceId()};
        if (spaces != m_spaces) {
            // Another layout is current: every record's rank may have changed.
            m_spaces = spaces;
            for (std::size_t i = 0; i < m_records.size(); ++i)
                markStale(i);
        }
        for (const std::size_t i : std::exchange(m_stale, {}))
            refresh(i);
    }

    void refresh(std::size_t i)
    {
        Record& r = m_records[i];
        unplace(i);
        r.stale = false;
        r.extents.reset();
        r.rank = -1;
        const host::db::DbObject* object = r.id.object();
        r.erased = object == nullptr || object->isErased();
        host::db::ObjectPtr<host::db::Entity> entity(r.id);
        if (r.erased || !entity)
            return;
        r.owner = entity->ownerId();
        r.layer = entity->layerId();
        r.rank = r.owner == m_spaces.first ? 0 : r.owner == m_spaces.second ? 1 : -1;
        if (auto extents = entity->getGeomExtents(); extents.ok() && !extents->isEmpty())
            r.extents = *extents;
        entity.close();
        if (r.rank >= 0)
            place(i);
        // The layer's name as the index knows it, so that a rename is told from other changes.
        if (!m_layerNames.count(r.layer)) {
            host::db::ObjectPtr<host::db::SymbolTableRecord> layer(r.layer);
            m_layerNames.emplace(r.layer, layer ? layer->name() : std::string());
        }
    }

    void place(std::size_t i)
    {
        Record& r = m_records[i];
        const std::optional<CellRange> cells = r.extents ? cellsOf(*r.extents) : std::nullopt;
        if (!cells || cells->count() > kMostCellsPerEntity) {
            r.wide = true;
            m_wide.push_back(static_cast<std::uint32_t>(i));
            return;
        }
        r.cells = *cells;
        for (long x = cells->x0; x <= cells->x1; ++x)
            for (long y = cells->y0; y <= cells->y1; ++y)
                m_cells[cellKey(x, y)].push_back(static_cast<std::uint32_t>(i));
    }

    void unplace(std::size_t i)
    {
        Record& r = m_records[i];
        auto drop = [&](std::vector<std::uint32_t>& list) {
            if (auto it = std::find(list.begin(), list.end(), i); it != list.end()) {
                *it = list.back();
                list.pop_back();
            }
        };
        if (r.wide)
            drop(m_wide);
        for (long x = r.cells.x0; x <= r.cells.x1; ++x)
            for (long y = r.cells.y0; y <= r.cells.y1; ++y)
                if (auto it = m_cells.find(cellKey(x, y)); it != m_cells.end()) {
                    drop(it->second);
                    if (it->second.empty())
                        m_cells.erase(it);
                }
        r.wide = false;
        r.cells = CellRange();
    }

    static bool layerOnMask(std::unordered_map<ObjectId, bool>& known, const std::string& mask,
                            ObjectId layer)
    {
        auto [it, added] = known.try_emplace(layer, false);
        if (added) {
            host::db::ObjectPtr<host::db::SymbolTableRecord> record(layer);
            it->second = host::editor::wcMatch(record ? record->name() : std::string(), mask);
        }
        return it->second;
    }

    void build()
    {
        if (m_built)
            return;
        m_built = true;
        m_spaces = {m_db.modelSpaceId(), m_db.paperSpaceId()};
        host::db::ObjectPtr<host::db::SymbolTable> blocks(m_db.blockTableId());
        const std::vector<ObjectId> blockIds =
            blocks ? blocks->liveRecordIds() : std::vector<ObjectId>();
        blocks.close();
        for (ObjectId blockId : blockIds) {
            host::db::ObjectPtr<host::db::BlockTableRecord> block(blockId);
            if (!block)
                continue;
            for (ObjectId id : block->allEntityIds())
                if (const host::db::DbObject* object = id.object())
                    if (const std::uint8_t kind = kindOf(*object)) {
                        const std::size_t i = recordOf(id, kind);
                        m_records[i].order = m_nextOrder++;
                        markStale(i);
                    }
        }
    }

    void drop()
    {
        m_built = false;
        m_records.clear();
        m_byId.clear();
        m_onMask.clear();
        m_cells.clear();
        m_wide.clear();
        m_stale.clear();
        m_layerNames.clear();
        m_planningTypes.clear();
        m_numbers = Numbers();
        m_numberDirty.clear();
        m_fromObject.clear();
    }

    host::db::Database& m_db;
    bool m_built = false;
    std::pair<ObjectId, ObjectId> m_spaces;
    std::uint64_t m_nextOrder = 0;
    std::uint32_t m_stamp = 0;
    std::vector<Record> m_records;
    std::unordered_map<ObjectId, std::size_t> m_byId;
    // Records to read again before the next answer.
    std::vector<std::size_t> m_stale;
    // Per plan cell the records lying in it; the wide ones lie in none.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_cells;
    std::vector<std::uint32_t> m_wide;
    // Per layer mask: whether a layer lies on it.
    std::unordered_map<std::string, std::unordered_map<ObjectId, bool>> m_onMask;
    // The names of the layers of the records, as they were when last seen.
    std::unordered_map<ObjectId, std::string> m_layerNames;
    // Per layer the wall number its planning type gives.
    std::unordered_map<ObjectId, std::optional<int>> m_planningTypes;
    Numbers m_numbers;
    // Records whose number is to be counted again, and those numbered by their own records.
    std::vector<std::size_t> m_numberDirty;
    std::vector<std::size_t> m_fromObject;
};

// The indexes by drawing; destroyed, and so taken off their drawings, when the module unloads.
struct EntityIndexes {
    std::unordered_map<std::uint64_t, std::unique_ptr<EntityIndex>> byDatabase;
    EntityIndex* holding = nullptr;

    static EntityIndexes& instance()
    {
        static EntityIndexes indexes;
        return indexes;
    }
};

EntityIndex& EntityIndex::of(host::db::Database& db)
{
    EntityIndexes& indexes = EntityIndexes::instance();
    std::unique_ptr<EntityIndex>& index = indexes.byDatabase[db.serialNumber()];
    if (!index)
        index = std::make_unique<EntityIndex>(db);
    if (indexes.holding != index.get()) {
        if (indexes.holding != nullptr)
            indexes.holding->drop();
        indexes.holding = index.get();
    }
    return *index;
}

void EntityIndex::goodbye(const host::db::Database& db)
{
    EntityIndexes& indexes = EntityIndexes::instance();
    if (indexes.holding == this)
        indexes.holding = nullptr;
    // Destroys this index: nothing of it may be touched after the erase.
    indexes.byDatabase.erase(db.serialNumber());
}

// Whether the space keeps a draw order of its own, which a selection follows.
bool hasDrawOrder(ObjectId space)
{
    const tvx::Result<ObjectId> table = host::db::sortentsTableOf(space, false);
    return table.ok() && !table->isNull();
}

std::vector<WallBody> entitiesOnLayers(std::uint8_t kinds, const char* types, const CString& mask,
                                       const Extents3d* near)
{
    std::vector<WallBody> out;
    host::db::Database* db = host::db::workingDatabase();
    if (mask.IsEmpty() || db == nullptr)
        return out;
    if (!hasDrawOrder(db->modelSpaceId()) && !hasDrawOrder(db->paperSpaceId()))
        return EntityIndex::of(*db).entities(kinds, mask, near);
    // A draw order of its own is rare: the selection follows it.
    for (ObjectId id : selectOnLayers(types, mask)) {
        WallBody body{id, std::nullopt};
        if (host::db::ObjectPtr<host::db::Entity> entity(id); entity)
            if (auto extents = entity->getGeomExtents(); extents.ok() && !extents->isEmpty())
                body.extents = *extents;
        if (near != nullptr && body.extents && !meetsInPlan(*body.extents, *near))
            continue;
        out.push_back(std::move(body));
    }
    return out;
}

CString wallBodyMask()
{
    return FrameworkHelpers::ComposeLayerMaskFor("A", "VWÄNDE", "");
}

} // namespace

std::vector<WallBody> wallBodies(const Extents3d* near)
{
    // Without the component the drawing has no wall layers, so it has no wall bodies.
    const CString mask = wallBodyMask();
    return mask.IsEmpty() ? std::vector<WallBody>() : polylinesOnLayers(mask, near);
}

std::vector<WallBody> polylinesOnLayers(const CString& mask, const Extents3d* near)
{
    return entitiesOnLayers(kPolyline, "POLYLINE", mask, near);
}

std::vector<WallBody> planWallsOnLayers(const CString& mask, const Extents3d* near)
{
    return entitiesOnLayers(kLine | kArchWall, "LINE,AEC_WALL", mask, near);
}

host::geom::Extents3d planBoxAround(const host::geom::Point3d& a, const host::geom::Point3d& b)
{
    Extents3d box;
    box.addPoint(a);
    box.addPoint(b);
    const double margin = 10.0 * host::geom::Tol::global().equalPoint();
    box.expandBy(host::geom::Vector3d(margin, margin, 0.0));
    box.expandBy(host::geom::Vector3d(-margin, -margin, 0.0));
    return box;
}

int findFreeWallNumber()
{
    const CString mask = wallBodyMask();
    host::db::Database* db = host::db::workingDatabase();
    if (mask.IsEmpty() || db == nullptr)
        return 1;
    return EntityIndex::of(*db).freeNumber(mask, FrameworkHelpers::DecompositionGeneration(db),
                                           &getWallNumber);
}

} // namespace bathsuite::walls
