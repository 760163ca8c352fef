// The plan index of a drawing's model space: a uniform grid of the entities' plan boxes, told of
// every change by the database and brought up to date at the next search.
#include "platform/host/editor/PlanIndex.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/host/editor/EntityGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace host::editor {

namespace {

using host::db::ObjectId;
using host::geom::Point3d;

// Finds the model-space entities whose plan boxes meet a rectangle, so that a search near a point
// need not look at each entity. Every drawing has its own PlanIndex, made at the first search and
// destroyed when the database says goodbye. Notifications only mark slots or set stale flags;
// meeting() calls update() first, which computes the marked boxes again and may choose a new cell
// size. Entities are known by slot, their position in m_items, and the grid cells and the list of
// large items hold slot numbers. The answer is a coarse one, on which callers make their exact
// tests.
struct IndexBox {
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    // Edges count: boxes spanning 0 to 1 and 1 to 2 on an axis meet there.
    bool meets(const IndexBox& o) const
    {
        return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
};

// An entity that covers more cells than this is kept in one list that every search looks at.
constexpr std::int64_t kMostCells = 64;

// A slot is never freed or given to another entity; an erased entity just stops being entered, so
// it regains its old place in the order if it comes back. An entered item is either on m_large or
// in the cells of its range, not both, and m_entered counts the two kinds together. leave(),
// place() and resize() must keep this true.
class PlanIndex final : public host::db::DatabaseReactor {
public:
    explicit PlanIndex(host::db::Database& db) : m_db(db), m_modelSpace(db.modelSpaceId())
    {
        // This only hands out slots, in the block's order, and marks them; the boxes are computed
        // by the first search.
        if (host::db::ObjectPtr<host::db::BlockTableRecord> space(m_modelSpace); space)
            for (ObjectId id : space->allEntityIds())
                markDirty(slotFor(id));
        m_db.addReactor(this);
    }
    ~PlanIndex() override
    {
        // After goodbye() the database is on its way out and must not be called any more.
        if (!m_gone)
            m_db.removeReactor(this);
    }
    PlanIndex(const PlanIndex&) = delete;
    PlanIndex& operator=(const PlanIndex&) = delete;

    std::vector<ObjectId> meeting(const IndexBox& box)
    {
        // Has to come first: until then boxes and cells may still describe entities as they were
        // before the latest changes.
        update();
        std::vector<std::uint32_t> found;
        std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // A box over more cells than there are entities is cheaper to test against each.
        const bool gridded =
            m_cell > 0.0 && cellRange(box, x0, y0, x1, y1) &&
            cellCount(x0, y0, x1, y1) <= static_cast<double>(std::max(kMostCells, m_entered));
        if (gridded) {
            // An entity that covers several cells is met once in each. Its stamp shows that this
            // search has already seen it, with no marks to clear afterwards. Items start at 0 and
            // the first search uses 1, so a new item never looks seen.
            ++m_stamp;
            const auto take = [&](std::uint32_t slot) {
                Item& item = m_items[slot];
                if (item.stamp == m_stamp)
                    return;
                item.stamp = m_stamp;
                // Sharing a cell is only a hint: the cell may reach beyond either box, and two
                // cells can have the same key.
                if (item.box.meets(box))
                    found.push_back(slot);
            };
            for (std::int64_t x = x0; x <= x1; ++x)
                for (std::int64_t y = y0; y <= y1; ++y)
                    if (auto cell = m_cells.find(key(x, y)); cell != m_cells.end())
                        for (std::uint32_t slot : cell->second)
                            take(slot);
            for (std::uint32_t slot : m_large)
                take(slot);
        } else {
            // This path also serves while no cell size has been chosen yet and when the box lies
            // too far out for cell numbers.
            for (std::uint32_t slot = 0; slot < m_items.size(); ++slot)
                if (m_items[slot].entered && m_items[slot].box.meets(box))
                    found.push_back(slot);
        }
        // Slots follow the order in which the entities came into model space.
        std::sort(found.begin(), found.end(), [this](std::uint32_t a, std::uint32_t b) {
            return m_items[a].order < m_items[b].order;
        });
        std::vector<ObjectId> out;
        out.reserve(found.size());
        for (std::uint32_t slot : found)
            if (!m_items[slot].id.isErased())
                out.push_back(m_items[slot].id);
        return out;
    }

    // The three notifications only record that something changed. Many edits between two searches
    // therefore cost one new box for each entity rather than one for each edit.
    void objectAppended(const host::db::Database&, const host::db::DbObject& object) override
    {
        note(object);
    }
    void objectModified(const host::db::Database&, const host::db::DbObject& object) override
    {
        note(object);
    }
    // The flag is not needed, since enter() looks at whether the entity is erased by the time of
    // the search.
    void objectErased(const host::db::Database&, const host::db::DbObject& object, bool) override
    {
        note(object);
    }
    void goodbye(const host::db::Database& db) override;

private:
    struct Item {
        ObjectId id;
        std::uint64_t order = 0;
        IndexBox box;
        // The range of cells that place() put the slot in, meaningful only while the item is
        // entered and not large. leave() walks the same range to take the slot out, so it may not
        // change in between.
        std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        std::uint64_t stamp = 0;
        bool entered = false;
        bool large = false;
        // True while the slot waits on m_dirty, which keeps it from being listed twice.
        bool dirty = false;
    };

    std::uint32_t slotFor(ObjectId id)
    {
        // A new id is given the number of the item about to be pushed, so the push must follow at
        // once. A known id gets its old slot back.
        auto [it, added] = m_slots.try_emplace(id, static_cast<std::uint32_t>(m_items.size()));
        if (added) {
            Item item;
            item.id = id;
            item.order = m_nextOrder++;
            m_items.push_back(item);
        }
        return it->second;
    }

    void markDirty(std::uint32_t slot)
    {
        if (!m_items[slot].dirty) {
            m_items[slot].dirty = true;
            m_dirty.push_back(slot);
        }
    }

    // Sorts a change by who owns the object. Entities of model space get a slot if they have none
    // yet; other objects there are ignored. Changes that can reach many entities only set a flag,
    // which update() turns into marks.
    void note(const host::db::DbObject& object)
    {
        const ObjectId owner = object.ownerId();
        if (owner == m_modelSpace) {
            if (dynamic_cast<const host::db::Entity*>(&object))
                markDirty(slotFor(object.objectId()));
            return;
        }
        if (auto slot = m_slots.find(owner); slot != m_slots.end()) {
            // An attribute of an entity of model space: its reference shows it.
            markDirty(slot->second);
            return;
        }
        // A text's extents depend on its style, and the index does not record which entities use
        // which style, so everything is computed again.
        if (dynamic_cast<const host::db::TextStyleTableRecord*>(&object)) {
            m_allStale = true;
            return;
        }
        // A change of a block that references show (its entities or its base point).
        if (m_shownBlocks.count(owner) || m_shownBlocks.count(object.objectId()))
            m_referencesStale = true;
    }

    // The blocks a reference shows, nested ones included, so that a change of one is noticed;
    // each block once, on a list of its own rather than the call stack (a chain of blocks may be
    // thousands deep).
    void noteShownBlock(ObjectId block)
    {
        std::vector<ObjectId> toNote{block};
        while (!toNote.empty()) {
            const ObjectId next = toNote.back();
            toNote.pop_back();
            if (next.isNull() || !m_shownBlocks.insert(next).second)
                continue;
            host::db::ObjectPtr<host::db::BlockTableRecord> record(next);
            if (!record)
                continue;
            for (ObjectId id : record->allEntityIds())
                if (host::db::ObjectPtr<host::db::BlockReference> inner(id); inner)
                    toNote.push_back(inner->blockTableRecord());
        }
    }

    void update()
    {
        // Turns the flags into marks before the list is worked through. A changed text style marks
        // every slot; a changed block marks the block references and the ids that yield no object.
        if (m_allStale || m_referencesStale) {
            for (std::uint32_t slot = 0; slot < m_items.size(); ++slot)
                if (m_allStale || m_items[slot].id.object() == nullptr ||
                    dynamic_cast<const host::db::BlockReference*>(m_items[slot].id.object()))
                    markDirty(slot);
            m_allStale = false;
            m_referencesStale = false;
        }
        std::vector<std::uint32_t> dirty;
        // Taken away whole, so that a slot marked during the walk would go on the fresh list and
        // not into the vector being iterated.
        dirty.swap(m_dirty);
        for (std::uint32_t slot : dirty) {
            m_items[slot].dirty = false;
            enter(slot);
        }
        // A grid sized for a few entities would hold the many in too few or too many cells:
        // it is sized again whenever the count has doubled, which costs linear time overall.
        if (m_entered >= 16 && m_entered > 2 * m_sizedFor)
            resize();
    }

    // Folds both cell numbers into one key; negative ones wrap round in unsigned arithmetic.
    // Different cells can fall on the same key, which only gives a search a few more slots to
    // test.
    static std::uint64_t key(std::int64_t x, std::int64_t y)
    {
        return (static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^
               static_cast<std::uint64_t>(y);
    }

    // Gives the first and last cell on each axis, both included. With cells of 2, a box from 3 to
    // 9 covers cells 1 to 4. Callers must make sure that m_cell is above 0.
    bool cellRange(const IndexBox& box, std::int64_t& x0, std::int64_t& y0, std::int64_t& x1,
                   std::int64_t& y1) const
    {
        // The limit keeps the conversion to integers in range. The test is written as a negation
        // so that a NaN, which fails every comparison, is refused too.
        const double limit = 1e15;
        const double a = std::floor(box.minX / m_cell), b = std::floor(box.minY / m_cell);
        const double c = std::floor(box.maxX / m_cell), d = std::floor(box.maxY / m_cell);
        if (!(std::abs(a) < limit && std::abs(b) < limit && std::abs(c) < limit &&
              std::abs(d) < limit))
            return false;
        x0 = static_cast<std::int64_t>(a);
        y0 = static_cast<std::int64_t>(b);
        x1 = static_cast<std::int64_t>(c);
        y1 = static_cast<std::int64_t>(d);
        return true;
    }

    // Counted in double because two very long ranges multiplied together would overflow 64 bits.
    // Cells 1 to 4 by 0 to 1 make 8.
    static double cellCount(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
    {
        return (static_cast<double>(x1 - x0) + 1.0) * (static_cast<double>(y1 - y0) + 1.0);
    }

    void leave(std::uint32_t slot)
    {
        Item& item = m_items[slot];
        if (!item.entered)
            return;
        if (item.large) {
            m_large.erase(std::find(m_large.begin(), m_large.end(), slot));
        } else {
            for (std::int64_t x = item.x0; x <= item.x1; ++x)
                for (std::int64_t y = item.y0; y <= item.y1; ++y) {
                    auto cell = m_cells.find(key(x, y));
                    if (cell == m_cells.end())
                        continue;
                    auto& slots = cell->second;
                    slots.erase(std::find(slots.begin(), slots.end(), slot));
                    // Empty cells are removed, or the map would keep growing as entities move
                    // about.
                    if (slots.empty())
                        m_cells.erase(cell);
                }
        }
        item.entered = false;
        --m_entered;
    }

    void place(std::uint32_t slot)
    {
        Item& item = m_items[slot];
        // The order of the tests matters: the first keeps cellRange from dividing by 0, and
        // cellRange fills in the range that the count then reads. Until a cell size is chosen
        // every item is large. An item over exactly 64 cells still goes into the grid.
        item.large = m_cell <= 0.0 || !cellRange(item.box, item.x0, item.y0, item.x1, item.y1) ||
                     cellCount(item.x0, item.y0, item.x1, item.y1) > kMostCells;
        if (item.large) {
            m_large.push_back(slot);
        } else {
            for (std::int64_t x = item.x0; x <= item.x1; ++x)
                for (std::int64_t y = item.y0; y <= item.y1; ++y)
                    m_cells[key(x, y)].push_back(slot);
        }
        item.entered = true;
        ++m_entered;
    }

    // Works the slot out from nothing. An entity that is erased, cannot be opened or has left
    // model space is taken out and stays out until it is marked again.
    void enter(std::uint32_t slot)
    {
        // Must run before the box and range are overwritten, since it finds the old cells by them.
        leave(slot);
        Item& item = m_items[slot];
        host::db::ObjectPtr<host::db::Entity> entity(item.id);
        if (!entity || entity->isErased() || entity->ownerId() != m_modelSpace)
            return;
        host::geom::Extents3d extents;
        // Missing extents do not rule an entity out: its chains or the points added below may
        // still give it a box.
        if (auto geometric = entity->getGeomExtents(); geometric && !geometric->isEmpty())
            extents.addExt(*geometric);
        const auto* reference = dynamic_cast<const host::db::BlockReference*>(entity.get());
        // A reference's chains (attribute definitions among its parts) lie within the box kept
        // for its block: its parts are not expanded here.
        if (reference)
            extents.addExt(host::db::placedBlockBox(*reference));
        else
            for (const PointChain& chain : entityChains(*entity))
                for (const Point3d& p : chain)
                    extents.addPoint(p);
        // The insertion snap finds references and texts at these points, which may lie away from
        // what is drawn. Without them in the box a search there would miss the entity. A circle
        // needs no such case, as its centre lies inside its outline.
        if (reference) {
            extents.addPoint(reference->position());
            noteShownBlock(reference->blockTableRecord());
        } else if (const auto* text = dynamic_cast<const host::db::Text*>(entity.get())) {
            extents.addPoint(text->position());
        } else if (const auto* mtext = dynamic_cast<const host::db::MText*>(entity.get())) {
            extents.addPoint(mtext->location());
        } else if (const auto* point = dynamic_cast<const host::db::PointEnt*>(entity.get())) {
            extents.addPoint(point->position());
        } else if (const auto* arc = dynamic_cast<const host::db::Arc*>(entity.get())) {
            // The centre snap finds an arc at its centre, away from its outline.
            extents.addPoint(arc->center());
        }
        if (extents.isEmpty())
            return;
        const Point3d& lo = extents.minPoint();
        const Point3d& hi = extents.maxPoint();
        // A little room for rounding in the exact tests made on the answer.
        const double margin =
            1e-9 *
            (1.0 + std::max({std::abs(lo.x), std::abs(lo.y), std::abs(hi.x), std::abs(hi.y)}));
        item.box = {lo.x - margin, lo.y - margin, hi.x + margin, hi.y + margin};
        // A box that cannot be computed is stretched over the whole plane, so the entity is
        // offered to every search rather than lost.
        if (!std::isfinite(item.box.minX) || !std::isfinite(item.box.minY) ||
            !std::isfinite(item.box.maxX) || !std::isfinite(item.box.maxY))
            item.box = {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                        std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
        place(slot);
    }

    // The cell of about the mean entity's size keeps both the cells per entity and the entities
    // per cell small.
    void resize()
    {
        // Large items are counted as well, since before the first sizing all entered items are on
        // that list. Boxes with longer sides of 2, 4 and 6 give a cell of 4.
        double sum = 0.0;
        std::size_t counted = 0;
        for (const Item& item : m_items)
            if (item.entered && !item.large) {
                sum += std::max(item.box.maxX - item.box.minX, item.box.maxY - item.box.minY);
                ++counted;
            } else if (item.entered) {
                const double size =
                    std::max(item.box.maxX - item.box.minX, item.box.maxY - item.box.minY);
                // The width of a whole-plane box overflows to infinity, and one such item would
                // spoil the mean.
                if (std::isfinite(size)) {
                    sum += size;
                    ++counted;
                }
            }
        const double mean = counted ? sum / static_cast<double>(counted) : 1.0;
        m_cell = mean > 1e-9 && std::isfinite(mean) ? mean : 1.0;
        m_cells.clear();
        m_large.clear();
        m_entered = 0;
        for (std::uint32_t slot = 0; slot < m_items.size(); ++slot)
            if (m_items[slot].entered) {
                // The grid and the list are already empty, so the flag is cleared by hand instead
                // of through leave(); place() then finds the range for the new cell size.
                m_items[slot].entered = false;
                place(slot);
            }
        // update() compares the count with this: sized at 16 entities, the grid is sized again
        // once a search finds 33 or more.
        m_sizedFor = m_entered;
    }

    host::db::Database& m_db;
    ObjectId m_modelSpace;
    bool m_gone = false;
    std::vector<Item> m_items;
    std::unordered_map<ObjectId, std::uint32_t> m_slots;
    std::uint64_t m_nextOrder = 0;
    std::vector<std::uint32_t> m_dirty;
    bool m_allStale = false;
    bool m_referencesStale = false;
    // Ids are only ever added; a block no longer shown costs at most a needless refresh.
    std::unordered_set<ObjectId> m_shownBlocks;

    // Stays 0 until 16 entities are entered, and the grid is not used before then.
    double m_cell = 0.0;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_cells;
    std::vector<std::uint32_t> m_large;
    std::int64_t m_entered = 0;
    std::int64_t m_sizedFor = 0;
    std::uint64_t m_stamp = 0;
};

// Owns the indexes. Each sits behind a pointer, so its address holds still while the database
// knows it as a reactor.
std::map<const host::db::Database*, std::unique_ptr<PlanIndex>>& planIndexes()
{
    static std::map<const host::db::Database*, std::unique_ptr<PlanIndex>> all;
    return all;
}

void PlanIndex::goodbye(const host::db::Database& db)
{
    // Must be set before the erase below, which runs the destructor. No member may be touched
    // after that erase.
    m_gone = true;
    // Destroys this index; the database no longer tells it anything.
    planIndexes().erase(&db);
}

} // namespace

std::vector<ObjectId> modelSpaceEntitiesMeeting(const host::db::Database& db, const Point3d& min,
                                                const Point3d& max)
{
    // The lookup leaves an empty entry for a drawing not seen before, which is filled just below;
    // the first search therefore bears the cost of building.
    std::unique_ptr<PlanIndex>& index = planIndexes()[&db];
    if (!index)
        index = std::make_unique<PlanIndex>(const_cast<host::db::Database&>(db));
    // The corners may come in any order, and their heights are ignored.
    return index->meeting({std::min(min.x, max.x), std::min(min.y, max.y), std::max(min.x, max.x),
                           std::max(min.y, max.y)});
}

} // namespace host::editor
