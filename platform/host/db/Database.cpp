// Object ownership, handles, standard objects, the modified flag, undo journal and reactors.
#include "platform/host/db/Database.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ErrorStatus.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/LinetypeTableRecord.h"
#include "platform/host/db/LinkIndex.h"
#include "platform/host/db/RegAppTableRecord.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/host/db/XRecord.h"
#include "platform/host/db/internal/BlockCache.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <typeinfo>

namespace host::db {

namespace {

// Counts up for each database created, so a serial is not shared with an earlier database that
// lived at the same address. The link index is dropped by this number.
std::atomic<std::uint64_t> gDatabaseSerial{0};
// Not owned; the destructor of the database it points to resets it to null.
Database* gWorkingDatabase = nullptr;

template <typename R> void notifyAll(const std::vector<R*>& live, auto&& call)
{
    // A reactor may remove itself or another one while being told: walk a copy and skip those
    // that are gone. A drawing has a handful of reactors and is told of every change: the copy
    // stays on the stack unless there are many.
    constexpr std::size_t kOnStack = 16;
    // The count is fixed before the first call, so a reactor added while the others are being told
    // hears only of later events.
    const std::size_t count = live.size();
    if (count == 0)
        return;
    R* onStack[kOnStack];
    std::vector<R*> onHeap;
    R* const* copy = onStack;
    if (count <= kOnStack) {
        std::copy(live.begin(), live.end(), onStack);
    } else {
        onHeap = live;
        copy = onHeap.data();
    }
    // The search runs in the live list, not in the copy, which is how a removal made by an earlier
    // call is noticed.
    for (std::size_t i = 0; i < count; ++i)
        if (std::find(live.begin(), live.end(), copy[i]) != live.end())
            call(copy[i]);
}

} // namespace

Database* workingDatabase()
{
    return gWorkingDatabase;
}

void setWorkingDatabase(Database* db)
{
    gWorkingDatabase = db;
}

tvx::Result<DbObject*> openDbObject(ObjectId id, OpenMode mode, bool openErased)
{
    Database* db = id.database();
    // A null id has no database to ask, so it is answered here; the other checks are made by the
    // id's own database.
    if (!db)
        return dbError(ErrorStatus::NullObjectId, "null object id");
    return db->openObject(id, mode, openErased);
}

void closeDbObject(DbObject* object, OpenMode mode)
{
    // An object that is null or not in a database has no open count to give back, so closing it
    // does nothing.
    if (object && object->database())
        object->database()->closeObject(object, mode);
}

Database::Database(bool buildDefaultObjects) : m_serial(++gDatabaseSerial)
{
    if (buildDefaultObjects)
        buildDefaults();
}

Database::~Database()
{
    // A reactor may let go of the database, and remove itself, while it is told.
    const std::vector<DatabaseReactor*> reactors = m_reactors;
    // Reactors are told first, while the objects, tables and undo journal are all still there to
    // be looked at.
    for (DatabaseReactor* reactor : reactors)
        reactor->goodbye(*this);
    m_reactors.clear();
    internal::forgetLinkIndex(m_serial);
    if (gWorkingDatabase == this)
        gWorkingDatabase = nullptr;
    m_undo.clear();
    // Slots own their objects, erased ones included. Each pointer is cleared after its delete, so
    // an id looked up while later objects are destroyed finds no object instead of a freed one.
    for (detail::IdSlot& slot : m_slots) {
        delete slot.object;
        slot.object = nullptr;
    }
}

detail::IdSlot* Database::findSlot(std::uint64_t handle) const
{
    // Handles below the size of the dense index are looked up there and nowhere else. This is
    // correct only because indexSlot moves entries out of the sparse map whenever the dense index
    // grows over them.
    if (handle < m_denseIndex.size())
        return m_denseIndex[handle];
    auto it = m_sparseIndex.find(handle);
    return it == m_sparseIndex.end() ? nullptr : it->second;
}

void Database::indexSlot(detail::IdSlot* slot)
{
    constexpr std::uint64_t kDenseSlack = 4096;
    std::uint64_t h = slot->handle.value;
    // The dense index grows only for handles fairly close to its end; a far-off one goes to the
    // sparse map, so that a single huge handle does not cost a huge vector. From size 0 the limit
    // is 4096: handle 100 grows the index to 101 entries, handle 5000 goes to the map.
    if (h >= m_denseIndex.size() &&
        h < m_denseIndex.size() + m_denseIndex.size() / 2 + kDenseSlack) {
        std::size_t newSize =
            std::max<std::size_t>(h + 1, m_denseIndex.size() + m_denseIndex.size() / 2);
        m_denseIndex.resize(newSize, nullptr);
        // Sparse entries now covered by the dense index must move over, or findSlot would miss
        // them. If the size goes from 4000 to 6000, a slot for handle 5000 leaves the map here.
        for (auto it = m_sparseIndex.begin(); it != m_sparseIndex.end();) {
            if (it->first < newSize) {
                m_denseIndex[it->first] = it->second;
                it = m_sparseIndex.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (h < m_denseIndex.size())
        m_denseIndex[h] = slot;
    else
        m_sparseIndex.emplace(h, slot);
}

ObjectId Database::getObjectId(Handle handle) const
{
    detail::IdSlot* slot = findSlot(handle.value);
    // A slot without an object was only reserved by a reference, so its handle counts as unknown
    // here. idForHandle, in contrast, hands out an id for such a slot.
    if (!slot || !slot->object)
        return ObjectId();
    return ObjectId(slot);
}

ObjectId Database::idForHandle(Handle handle)
{
    if (handle.isNull())
        return ObjectId();
    // Reserves the handle for an object that may be added later: addObject fills this same slot,
    // and the ids given out before then find the object.
    noteHandle(handle);
    return ObjectId(slotFor(handle));
}

detail::IdSlot* Database::slotFor(Handle handle)
{
    if (detail::IdSlot* slot = findSlot(handle.value))
        return slot;
    // Ids and both indexes hold the address of the slot, so m_slots must be a container that does
    // not move its elements when it grows.
    m_slots.push_back(detail::IdSlot{this, nullptr, handle});
    detail::IdSlot* slot = &m_slots.back();
    indexSlot(slot);
    return slot;
}

void Database::setHandseed(Handle seed)
{
    // The seed can only raise the next handle: a value below it is ignored, and one above
    // kMaxHandle is cut to kMaxHandle.
    m_nextHandle = std::max(std::min(seed.value, kMaxHandle), m_nextHandle);
}

Handle Database::allocateHandle()
{
    // Any existing slot is passed over, even one without an object, since a reference already
    // waits for that handle.
    while (findSlot(m_nextHandle))
        ++m_nextHandle;
    // Readers keep handles at most kMaxHandle, so this is never reached by a file; running
    // over would give out handle 0 or handles already taken.
    assert(m_nextHandle <= kMaxHandle && "handle space exhausted");
    return Handle(m_nextHandle++);
}

void Database::noteHandle(Handle handle)
{
    // Keeps the next handle above each one seen: with 16 next, noting 32 makes it 33. Capping
    // before the addition keeps the largest value from wrapping round to 0.
    if (handle.value >= m_nextHandle)
        m_nextHandle = std::min(handle.value, kMaxHandle) + 1;
}

std::vector<ObjectId> Database::objectIds() const
{
    // The dense index is in handle order already; only the few far-off handles need sorting,
    // and all of them lie beyond the dense ones.
    std::vector<ObjectId> ids;
    ids.reserve(m_slots.size());
    for (detail::IdSlot* slot : m_denseIndex)
        if (slot && slot->object)
            ids.emplace_back(slot);
    // Marks where the sparse ids begin; only the part from here on is sorted.
    const std::size_t dense = ids.size();
    for (const auto& [handle, slot] : m_sparseIndex)
        if (slot->object)
            ids.emplace_back(slot);
    std::sort(ids.begin() + static_cast<std::ptrdiff_t>(dense), ids.end(),
              [](ObjectId a, ObjectId b) { return a.handle().value < b.handle().value; });
    return ids;
}

std::size_t Database::objectCount() const
{
    // Erasing sets a flag and leaves the object in its slot, so erased objects are counted too;
    // slots that are merely reserved are not.
    return static_cast<std::size_t>(
        std::count_if(m_slots.begin(), m_slots.end(),
                      [](const detail::IdSlot& slot) { return slot.object != nullptr; }));
}

tvx::Result<ObjectId> Database::addObject(std::unique_ptr<DbObject> object, ObjectId owner,
                                          Handle handle)
{
    // The checks come before release(), so a refused object is still held by the unique_ptr and is
    // destroyed with it.
    if (!object)
        return dbError(ErrorStatus::InvalidInput, "no object to add");
    if (object->isDatabaseResident())
        return dbError(ErrorStatus::AlreadyInDatabase, "object is already in a database");
    if (!owner.isNull() && owner.database() != this)
        return dbError(ErrorStatus::WrongDatabase, "owner belongs to another database");
    if (handle.isNull()) {
        handle = allocateHandle();
    } else {
        detail::IdSlot* existing = findSlot(handle.value);
        // Only a slot that holds an object makes the handle taken. An empty one was reserved by
        // idForHandle and is about to be filled.
        if (existing && existing->object)
            return dbError(ErrorStatus::DuplicateKey, "handle " + handle.toString() + " is taken");
        noteHandle(handle);
    }
    detail::IdSlot* slot = slotFor(handle);
    DbObject* obj = object.release();
    slot->object = obj;
    obj->m_slot = slot;
    obj->m_owner = owner;
    ObjectId id(slot);

    if (m_undoRecording && !m_undoing) {
        UndoGroup& group = currentUndoGroup();
        // An entry without a copy means that the object was added. Stamping the object with the
        // group's serial spares a copy for later changes in the same group, because undoing the
        // addition covers them as well.
        group.entries.push_back(UndoEntry{id, nullptr});
        obj->m_undoSerial = group.serial;
    }
    markModified();
    ++m_changes;

    // Once every table and the root dictionary are known (all but the first few objects of a
    // drawing), nothing here needs the object's class: its checks cost more than the rest.
    const bool tablesKnown = std::none_of(std::begin(m_tables), std::end(m_tables),
                                          [](const ObjectId& t) { return t.isNull(); });
    if (auto* table = tablesKnown ? nullptr : cast<SymbolTable>(obj)) {
        ObjectId& slotId = m_tables[static_cast<int>(table->kind())];
        // The first table of each kind becomes the database's table for that kind; a later one is
        // stored as an object but does not replace it.
        if (slotId.isNull())
            slotId = id;
    } else if (owner.isNull() && m_namedObjects.isNull() && cast<Dictionary>(obj)) {
        m_namedObjects = id;
    }
    // Runs once slot, owner and tables are set, because overrides use them: a block record asks
    // its database for two handles here. Reactors come last and see the finished object.
    obj->onAppended();
    notifyAll(m_reactors, [&](DatabaseReactor* r) { r->objectAppended(*this, *obj); });
    return id;
}

// The host's status of a change refused on a locked layer.
constexpr ErrorStatus kOnLockedLayer = static_cast<ErrorStatus>(61);

tvx::Result<DbObject*> Database::openObject(ObjectId id, OpenMode mode, bool openErased)
{
    if (id.isNull())
        return dbError(ErrorStatus::NullObjectId, "null object id");
    if (id.database() != this)
        return dbError(ErrorStatus::WrongDatabase, "object id of another database");
    DbObject* obj = id.object();
    if (!obj)
        return dbError(ErrorStatus::NullObjectId,
                       "no object with handle " + id.handle().toString());
    if (obj->isErased() && !openErased)
        return dbError(ErrorStatus::WasErased, "object " + id.handle().toString() + " was erased");
    if (mode == OpenMode::ForWrite) {
        // As in the host, an entity on a locked layer cannot be changed.
        if (const auto* entity = cast<Entity>(obj)) {
            // The layer is looked up directly and not opened, so an erased layer that is locked
            // still blocks the change. A null layer or one of another database blocks nothing.
            const ObjectId layerId = entity->layerId();
            const DbObject* layerObject =
                layerId.isNull() || layerId.database() != this ? nullptr : layerId.object();
            const auto* layer = cast<LayerTableRecord>(layerObject);
            if (layer != nullptr && layer->isLocked())
                return dbError(kOnLockedLayer,
                               "object " + id.handle().toString() + " is on a locked layer");
        }
        // Write opens are counted because they may nest; closeObject gives each one back. Opening
        // for read is not counted.
        ++obj->m_writeOpens;
    }
    return obj;
}

void Database::closeObject(DbObject* object, OpenMode mode)
{
    if (mode != OpenMode::ForWrite || object->m_writeOpens == 0)
        return;
    // Only the last close reports, and once for all the changes made. After two write opens the
    // first close goes from 2 to 1 and is silent, the second reaches 0 and fires. The flag is
    // cleared first, so a change made by a reactor is noted afresh.
    if (--object->m_writeOpens == 0 && object->m_modifiedSinceOpen) {
        object->m_modifiedSinceOpen = false;
        fireModified(*object);
    }
}

ObjectId Database::tableId(TableKind kind) const
{
    // Null until a table of that kind has been added.
    return m_tables[static_cast<int>(kind)];
}

ObjectId Database::blockTableId() const
{
    return tableId(TableKind::Block);
}

ObjectId Database::layerTableId() const
{
    return tableId(TableKind::Layer);
}

ObjectId Database::linetypeTableId() const
{
    return tableId(TableKind::Linetype);
}

ObjectId Database::textStyleTableId() const
{
    return tableId(TableKind::TextStyle);
}

ObjectId Database::regAppTableId() const
{
    return tableId(TableKind::RegApp);
}

ObjectId Database::modelSpaceId() const
{
    // Looked up by name on each call, so the result is null when the block table or the record is
    // missing.
    return findBlock(kModelSpace);
}

ObjectId Database::paperSpaceId() const
{
    return findBlock(kPaperSpace);
}

ObjectId Database::groupDictionaryId() const
{
    const auto* nod = cast<Dictionary>(m_namedObjects.object());
    return nod ? nod->getAt("ACAD_GROUP") : ObjectId();
}

ObjectId Database::findInTable(TableKind kind, std::string_view name) const
{
    // Before the table exists its id is null and the cast gives null, so a search in an incomplete
    // database finds nothing and does not fail.
    const auto* table = cast<SymbolTable>(tableId(kind).object());
    return table ? table->getAt(name) : ObjectId();
}

ObjectId Database::findBlock(std::string_view name) const
{
    return findInTable(TableKind::Block, name);
}

ObjectId Database::findLayer(std::string_view name) const
{
    return findInTable(TableKind::Layer, name);
}

ObjectId Database::findLinetype(std::string_view name) const
{
    return findInTable(TableKind::Linetype, name);
}

ObjectId Database::findTextStyle(std::string_view name) const
{
    return findInTable(TableKind::TextStyle, name);
}

ObjectId Database::findRegApp(std::string_view name) const
{
    return findInTable(TableKind::RegApp, name);
}

tvx::Result<bool> Database::registerApp(std::string_view name)
{
    // True means newly added, false that the name was there already. Asking first avoids opening
    // the table for writing, and so a needless change, in the common case.
    if (isAppRegistered(name))
        return false;
    ObjectPtr<SymbolTable> table(regAppTableId(), OpenMode::ForWrite);
    if (!table)
        return table.status().error();
    tvx::Result<ObjectId> id = table->add(std::make_unique<RegAppTableRecord>(std::string(name)));
    if (!id)
        return id.error();
    return true;
}

std::optional<geom::Extents3d> Database::modelSpaceExtents() const
{
    const auto* space = cast<BlockTableRecord>(modelSpaceId().object());
    if (!space)
        return std::nullopt;
    geom::Extents3d all;
    for (ObjectId id : space->entityIds()) {
        const auto* entity = cast<Entity>(id.object());
        if (!entity || entity->isErased())
            continue;
        // An entity that cannot give a box is left out and does not fail the whole measure.
        if (auto box = entity->getGeomExtents())
            all.addExt(*box);
    }
    // Nothing measurable gives no value at all, so that callers do not take an empty box for a
    // real one.
    if (all.isEmpty())
        return std::nullopt;
    return all;
}

tvx::Result<ObjectId> Database::appendToModelSpace(std::unique_ptr<Entity> entity)
{
    ObjectPtr<BlockTableRecord> space(modelSpaceId(), OpenMode::ForWrite);
    if (!space)
        return space.status().error();
    return space->appendEntity(std::move(entity));
}

void Database::buildDefaults()
{
    completeDefaults();
}

void Database::completeDefaults()
{
    // Filling in defaults is not an edit by the user: recording is off so that undo cannot take
    // the tables away, and the modified flag is put back at the end. Only what is missing is
    // added, so this can also run on a drawing that was read from a file.
    bool recording = m_undoRecording;
    int dbmod = m_dbmod;
    m_undoRecording = false;

    // The tables come before the records, since ensureRecord looks its table up and quietly does
    // nothing without one.
    auto ensureTable = [&](TableKind kind) {
        if (tableId(kind).isNull())
            addObject(std::make_unique<SymbolTable>(kind), ObjectId());
    };
    ensureTable(TableKind::Block);
    ensureTable(TableKind::Layer);
    ensureTable(TableKind::TextStyle);
    ensureTable(TableKind::Linetype);
    ensureTable(TableKind::RegApp);
    if (m_namedObjects.isNull())
        addObject(std::make_unique<Dictionary>(), ObjectId());

    // The factory runs only when the name is missing; a record already there keeps its settings.
    auto ensureRecord = [&](TableKind kind, std::string_view name, auto make) {
        auto* table = cast<SymbolTable>(tableId(kind).object());
        if (table && table->getAt(name).isNull())
            table->add(make());
    };
    ensureRecord(TableKind::Linetype, "ByBlock",
                 [] { return std::make_unique<LinetypeTableRecord>("ByBlock"); });
    ensureRecord(TableKind::Linetype, "ByLayer",
                 [] { return std::make_unique<LinetypeTableRecord>("ByLayer"); });
    ensureRecord(TableKind::Linetype, "Continuous", [] {
        auto lt = std::make_unique<LinetypeTableRecord>("Continuous");
        lt->setComments("Solid line");
        return lt;
    });
    ensureRecord(TableKind::Layer, "0", [] { return std::make_unique<LayerTableRecord>("0"); });
    ensureRecord(TableKind::TextStyle, "Standard",
                 [] { return std::make_unique<TextStyleTableRecord>("Standard"); });
    ensureRecord(TableKind::RegApp, "ACAD",
                 [] { return std::make_unique<RegAppTableRecord>("ACAD"); });
    ensureRecord(TableKind::Block, kModelSpace,
                 [] { return std::make_unique<BlockTableRecord>(kModelSpace); });
    ensureRecord(TableKind::Block, kPaperSpace,
                 [] { return std::make_unique<BlockTableRecord>(kPaperSpace); });
    if (auto* nod = cast<Dictionary>(m_namedObjects.object())) {
        // An entry naming no object (a foreign file's dangling handle) is not saved: the groups
        // get their dictionary now, not only when the saved file is read again.
        if (const ObjectId groups = nod->getAt("ACAD_GROUP"); !groups.isNull() && !groups.isValid())
            nod->remove("ACAD_GROUP");
        if (!nod->has("ACAD_GROUP"))
            nod->setAt("ACAD_GROUP", std::make_unique<Dictionary>());
    }

    // Assigned directly, because setUndoRecording(false) would also close a group the caller has
    // open.
    m_undoRecording = recording;
    m_dbmod = dbmod;
}

void Database::setLtscale(double value)
{
    // The value is kept by the database itself and not by an object, so the setter marks the
    // variables as modified and adds nothing to the undo journal. The other variable setters work
    // the same way.
    m_ltscale = value;
    markModified(kDbmodVariables);
}

void Database::setMirrtext(bool value)
{
    m_mirrtext = value;
    markModified(kDbmodVariables);
}

void Database::setInsbase(const geom::Point3d& value)
{
    m_insbase = value;
    markModified(kDbmodVariables);
}

void Database::setFillmode(bool value)
{
    m_fillmode = value;
    markModified(kDbmodVariables);
}

void Database::setInsunits(int value)
{
    m_insunits = value;
    markModified(kDbmodVariables);
}

ObjectId Database::clayer() const
{
    // The stored id is left alone when its layer is unset or erased; layer 0 only stands in, and
    // an un-erased layer is current again.
    if (m_clayer.isValid() && !m_clayer.isErased())
        return m_clayer;
    return layerZeroId();
}

void Database::setClayer(ObjectId layer)
{
    m_clayer = layer;
    markModified(kDbmodVariables);
}

ObjectId Database::textstyle() const
{
    // As with the current layer, the stored style is kept and the standard one stands in while it
    // cannot be used.
    if (m_textstyle.isValid() && !m_textstyle.isErased())
        return m_textstyle;
    return standardTextStyleId();
}

void Database::setTextstyle(ObjectId style)
{
    m_textstyle = style;
    markModified(kDbmodVariables);
}

bool Database::popDbmod()
{
    // With nothing pushed the flag stays as it is.
    if (m_dbmodStack.empty())
        return false;
    m_dbmod = m_dbmodStack.back();
    m_dbmodStack.pop_back();
    return true;
}

void Database::setUndoRecording(bool on)
{
    m_undoRecording = on;
    // Switching off ends the open group and forgets its nesting, but groups already in the journal
    // can still be undone.
    if (!on) {
        m_groupOpen = false;
        m_undoDepth = 0;
    }
}

void Database::beginUndoGroup()
{
    // Groups nest and only the outermost begin makes one: begin, begin, end, end takes the depth
    // through 1, 2, 1, 0 and leaves one group. The depth is counted even without recording, so
    // that each end finds its begin.
    if (m_undoDepth++ == 0 && m_undoRecording) {
        m_undo.push_back(UndoGroup{++m_undoSerial, false, {}});
        m_groupOpen = true;
    }
}

void Database::endUndoGroup()
{
    if (m_undoDepth == 0)
        return;
    if (--m_undoDepth == 0) {
        m_groupOpen = false;
        // A group in which nothing changed is dropped, so that it does not use up an undo step.
        if (!m_undo.empty() && !m_undo.back().isMark && m_undo.back().entries.empty())
            m_undo.pop_back();
    }
}

void Database::undoMark()
{
    // A mark inside a group would cut it in two, so it is ignored there.
    if (!m_undoRecording || m_undoDepth > 0)
        return;
    m_groupOpen = false;
    m_undo.push_back(UndoGroup{++m_undoSerial, true, {}});
}

Database::UndoGroup& Database::currentUndoGroup()
{
    // A change outside any explicit group opens one here, and it collects further changes until a
    // mark, a new group or an undo ends it. The reference returned holds only until the journal
    // next changes.
    if (!m_groupOpen || m_undo.empty() || m_undo.back().isMark) {
        m_undo.push_back(UndoGroup{++m_undoSerial, false, {}});
        m_groupOpen = true;
    }
    return m_undo.back();
}

bool Database::hasUndo() const
{
    // Marks and empty groups have nothing to take back and do not count.
    return std::any_of(m_undo.begin(), m_undo.end(),
                       [](const UndoGroup& g) { return !g.isMark && !g.entries.empty(); });
}

void Database::clearUndo()
{
    // The serial runs on, so that a stamp left on an object cannot match a group made later.
    m_undo.clear();
    m_groupOpen = false;
}

bool Database::undoLast()
{
    // Taking back ends any group still open.
    m_undoDepth = 0;
    m_groupOpen = false;
    // Marks and empty groups on top are thrown away on the way to the last real change.
    while (!m_undo.empty() && (m_undo.back().isMark || m_undo.back().entries.empty()))
        m_undo.pop_back();
    if (m_undo.empty())
        return false;
    undoGroup(m_undo.back());
    m_undo.pop_back();
    return true;
}

int Database::undoBack()
{
    m_undoDepth = 0;
    m_groupOpen = false;
    int count = 0;
    while (!m_undo.empty()) {
        // The mark is used up and ends the run. With a mark followed by groups A and B, B and then
        // A are undone and the result is 2. Without a mark the whole journal is undone.
        if (m_undo.back().isMark) {
            m_undo.pop_back();
            break;
        }
        if (!m_undo.back().entries.empty())
            ++count;
        undoGroup(m_undo.back());
        m_undo.pop_back();
    }
    return count;
}

int Database::undoSince(std::uint32_t serial)
{
    m_undoDepth = 0;
    m_groupOpen = false;
    int count = 0;
    // Serials rise along the journal, so the loop can stop at the first one that is not newer.
    // With serial 5 and groups 4 to 7, groups 7 and 6 are undone. Marks passed on the way are
    // removed but not counted.
    while (!m_undo.empty() && m_undo.back().serial > serial) {
        if (!m_undo.back().isMark) {
            if (!m_undo.back().entries.empty())
                ++count;
            undoGroup(m_undo.back());
        }
        m_undo.pop_back();
    }
    return count;
}

void Database::undoGroup(UndoGroup& group)
{
    // While this is set, addObject and recordChange write no entries, so that undoing does not
    // journal itself.
    m_undoing = true;
    ++m_changes;
    // Backwards, so that what was added last goes first and is found at the end of its block's
    // list.
    for (auto it = group.entries.rbegin(); it != group.entries.rend(); ++it) {
        DbObject* obj = it->id.object();
        if (!obj)
            continue;
        // An added object is only flagged as erased, not deleted: its slot stays filled, old ids
        // still find it, and its handle is not given out again.
        if (!it->before) {
            if (!obj->m_erased) {
                obj->m_erased = true;
                notifyErased(*obj, true);
            }
            // The block keeps no copy of its entity list per group (that would grow with the
            // square of a long command's entities): the added entity leaves the list here.
            if (auto* block = cast<BlockTableRecord>(obj->ownerId().object()))
                if (block->forgetEntity(it->id))
                    fireModified(*block);
            continue;
        }
        // Remembered before the restore, so that reactors hear of an erase or un-erase when that
        // state flips, and of a plain modification otherwise.
        bool wasErased = obj->m_erased;
        obj->restoreData(*it->before);
        if (wasErased != obj->m_erased)
            notifyErased(*obj, obj->m_erased);
        else
            fireModified(*obj);
    }
    markModified();
    m_undoing = false;
}

internal::BlockCache& Database::blockCache() const
{
    // Made on first use, so a database that is never asked for it does not pay for it.
    if (!m_blockCache)
        m_blockCache = std::make_unique<internal::BlockCache>(*this);
    return *m_blockCache;
}

void Database::addReactor(DatabaseReactor* reactor)
{
    // Null and a reactor already in the list are ignored, so that nobody is told twice. The
    // database does not own its reactors.
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.push_back(reactor);
}

void Database::removeReactor(DatabaseReactor* reactor)
{
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

void Database::recordChange(DbObject& object, bool keepState)
{
    markModified();
    ++m_changes;
    object.m_modifiedSinceOpen = true;
    // Must be called before the change is made, because the copy below is of the state to return
    // to. Callers that can undo by other means pass keepState false and still count as modified.
    if (!keepState || !m_undoRecording || m_undoing)
        return;
    UndoGroup& group = currentUndoGroup();
    // The first copy in a group already holds the state from before the group: ten changes to one
    // object cost a single copy.
    if (object.m_undoSerial == group.serial)
        return;
    group.entries.push_back(UndoEntry{object.objectId(), object.cloneData()});
    object.m_undoSerial = group.serial;
}

void Database::notifyErased(DbObject& object, bool erasing)
{
    markModified();
    ++m_changes;
    // The database's reactors hear of it before the object's own.
    notifyAll(m_reactors, [&](DatabaseReactor* r) { r->objectErased(*this, object, erasing); });
    notifyAll(object.reactors(), [&](ObjectReactor* r) { r->erased(object, erasing); });
}

void Database::fireModified(DbObject& object)
{
    // Sends word only; the modified flag and the change counter are set by the callers' own steps.
    notifyAll(m_reactors, [&](DatabaseReactor* r) { r->objectModified(*this, object); });
    notifyAll(object.reactors(), [&](ObjectReactor* r) { r->modified(object); });
}

} // namespace host::db
