// The drawing database: owns its objects, hands out ids and handles, keeps the standard tables,
// the modified flag, the undo journal and database reactors.
#pragma once

#include "platform/Result.h"
#include "platform/host/db/DbObject.h"
#include "platform/host/db/KeptFileData.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Point2d.h"
#include "platform/host/geom/Point3d.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host::db {

class Entity;
enum class TableKind;
namespace internal {
class BlockCache;
}

// Told about every object of one database.
class DatabaseReactor {
public:
    virtual ~DatabaseReactor() = default;
    virtual void objectAppended(const Database& /*db*/, const DbObject& /*object*/) {}
    virtual void objectModified(const Database& /*db*/, const DbObject& /*object*/) {}
    virtual void objectErased(const Database& /*db*/, const DbObject& /*object*/, bool /*erasing*/)
    {
    }
    // The database is about to be destroyed; the reactor is no longer registered with it once
    // this returns.
    virtual void goodbye(const Database& /*db*/) {}
};

// Bits of the modified flag (the host's DBMOD).
inline constexpr int kDbmodEntities = 1;
inline constexpr int kDbmodVariables = 4;
inline constexpr int kDbmodWindow = 8;
inline constexpr int kDbmodView = 16;

// A model-space view as a drawing keeps it: its centre, its height and its width over its height,
// in drawing units.
struct DrawingView {
    geom::Point2d center;
    double height = 0.0;
    double aspect = 0.0;
    bool operator==(const DrawingView&) const = default;
};

// The width over the height of the host's view: a landscape sheet's.
inline constexpr double kViewAspect = 420.0 / 297.0;

class Database {
public:
    // With defaults: the standard tables and records, model and paper space, the named-object
    // dictionary with "ACAD_GROUP". Without: empty, for a reader that adds them from a file and
    // then calls completeDefaults().
    explicit Database(bool buildDefaults = true);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Distinguishes databases in ids that leave the process's type system (ads_name).
    std::uint64_t serialNumber() const { return m_serial; }

    // ---- ids and handles
    // The id of the object with this handle; null when there is none.
    ObjectId getObjectId(Handle handle) const;
    // The id for a handle, made now when unknown, so references can be resolved before the
    // referenced object is read. Null for the null handle.
    ObjectId idForHandle(Handle handle);
    // The next handle to be given out; never set below a handle in use.
    Handle handseed() const { return Handle(m_nextHandle); }
    void setHandseed(Handle seed);
    // A fresh handle for something that is not an object of its own (block begin and end marks).
    Handle allocateHandle();
    // Tells the database that a handle read from a file is taken.
    void noteHandle(Handle handle);
    // The ids of all resident objects (erased ones included), by rising handle. Walks what
    // exists, however sparse the handles are.
    std::vector<ObjectId> objectIds() const;
    // How many objects are resident, erased ones included.
    std::size_t objectCount() const;

    // Takes ownership and makes the object resident with the given handle (a fresh one when
    // null). Fails for a handle already taken by another object.
    tvx::Result<ObjectId> addObject(std::unique_ptr<DbObject> object, ObjectId owner,
                                    Handle handle = Handle());

    // ---- opening
    tvx::Result<DbObject*> openObject(ObjectId id, OpenMode mode, bool openErased = false);
    void closeObject(DbObject* object, OpenMode mode);

    // ---- standard objects
    ObjectId tableId(TableKind kind) const;
    ObjectId blockTableId() const;
    ObjectId layerTableId() const;
    ObjectId linetypeTableId() const;
    ObjectId textStyleTableId() const;
    ObjectId regAppTableId() const;
    ObjectId namedObjectsDictionaryId() const { return m_namedObjects; }
    ObjectId modelSpaceId() const;
    ObjectId paperSpaceId() const;
    ObjectId layerZeroId() const { return findLayer("0"); }
    ObjectId byLayerLinetypeId() const { return findLinetype("ByLayer"); }
    ObjectId byBlockLinetypeId() const { return findLinetype("ByBlock"); }
    ObjectId continuousLinetypeId() const { return findLinetype("Continuous"); }
    ObjectId standardTextStyleId() const { return findTextStyle("Standard"); }
    // The "ACAD_GROUP" dictionary.
    ObjectId groupDictionaryId() const;
    // Adds each standard object that is missing; keeps what exists.
    void completeDefaults();

    // ---- lookups by name (case-insensitive, erased records skipped); null when absent
    ObjectId findBlock(std::string_view name) const;
    ObjectId findLayer(std::string_view name) const;
    ObjectId findLinetype(std::string_view name) const;
    ObjectId findTextStyle(std::string_view name) const;
    ObjectId findRegApp(std::string_view name) const;
    bool isAppRegistered(std::string_view name) const { return !findRegApp(name).isNull(); }
    // Registers the application when it is not yet (then true) or finds it (false).
    tvx::Result<bool> registerApp(std::string_view name);

    tvx::Result<ObjectId> appendToModelSpace(std::unique_ptr<Entity> entity);
    // The box around everything model space shows (what a zoom to the extents frames); none for
    // a model space with nothing of extent in it.
    std::optional<geom::Extents3d> modelSpaceExtents() const;

    // ---- header values
    double ltscale() const { return m_ltscale; }
    void setLtscale(double value);
    bool mirrtext() const { return m_mirrtext; }
    void setMirrtext(bool value);
    geom::Point3d insbase() const { return m_insbase; }
    void setInsbase(const geom::Point3d& value);
    bool fillmode() const { return m_fillmode; }
    void setFillmode(bool value);
    int insunits() const { return m_insunits; }
    void setInsunits(int value);
    ObjectId clayer() const;
    void setClayer(ObjectId layer);
    ObjectId textstyle() const;
    void setTextstyle(ObjectId style);
    // The model-space view the drawing was saved with, or read with (its "*Active" viewport):
    // none for a drawing that holds none. Kept without counting as a change of the drawing.
    const std::optional<DrawingView>& activeView() const { return m_activeView; }
    void setActiveView(std::optional<DrawingView> view) { m_activeView = view; }
    // The name of the current layout (empty: "Model"); set through the layout manager.
    const std::string& currentLayoutName() const { return m_currentLayout; }
    void setCurrentLayoutName(std::string name) { m_currentLayout = std::move(name); }
    // Header variables nobody here interprets, kept by name ("$ACADVER" style) for writers.
    std::vector<std::pair<std::string, ResultBuffer>>& otherHeaderVariables()
    {
        return m_otherHeader;
    }
    const std::vector<std::pair<std::string, ResultBuffer>>& otherHeaderVariables() const
    {
        return m_otherHeader;
    }
    // Handles of file records this model keeps no object for (viewport, view, UCS and
    // dimension-style tables), by the DXF layer's key, so that every save gives them the same.
    std::vector<std::pair<std::string, Handle>>& fileRecordHandles() { return m_fileRecordHandles; }
    const std::vector<std::pair<std::string, Handle>>& fileRecordHandles() const
    {
        return m_fileRecordHandles;
    }

    // What a file held that this model does not interpret, for writing it back.
    KeptFileData& keptFileData() { return m_kept; }
    const KeptFileData& keptFileData() const { return m_kept; }

    // ---- modified flag
    int dbmod() const { return m_dbmod; }
    void setDbmod(int value) { m_dbmod = value; }
    void markModified(int bits = kDbmodEntities) { m_dbmod |= bits; }
    void pushDbmod() { m_dbmodStack.push_back(m_dbmod); }
    // Restores the value saved by the matching pushDbmod; false when none was saved.
    bool popDbmod();

    // ---- undo journal
    // While recording, the state of every object before its first change in a group is kept,
    // and added objects are noted, so that a group can be taken back exactly.
    void setUndoRecording(bool on);
    bool isUndoRecording() const { return m_undoRecording; }
    // Groups nest; only the outermost pair makes a group.
    void beginUndoGroup();
    void endUndoGroup();
    void undoMark();
    // Takes back the groups after the last mark (all when there is none) and the mark; the count.
    int undoBack();
    // Takes back the last group; false when there is nothing to take back.
    bool undoLast();
    // The serial of the last group or mark begun: whatever is begun later has a larger one.
    std::uint32_t undoSerial() const { return m_undoSerial; }
    // Takes back every group begun after `serial`, and the marks among them; the count of groups
    // that held changes.
    int undoSince(std::uint32_t serial);
    bool hasUndo() const;
    void clearUndo();

    // ---- what is worked out from the drawing and kept while it stays as it is
    // Grows with every change of an object: appended, changed, erased or taken back.
    std::uint64_t changeCount() const { return m_changes; }
    // How far block references expand and what their definitions measure (BlockExpansion.h).
    internal::BlockCache& blockCache() const;

    // ---- reactors
    void addReactor(DatabaseReactor* reactor);
    void removeReactor(DatabaseReactor* reactor);

    // ---- internal hooks used by DbObject
    // Marks the object changed; with keepState, the undo journal also keeps its state before the
    // first change in the group. Without, the caller's change must be one that taking back an
    // entry of the journal undoes on its own (an entity appended to a block).
    void recordChange(DbObject& object, bool keepState = true);
    void notifyErased(DbObject& object, bool erasing);

private:
    struct UndoEntry {
        ObjectId id;
        std::unique_ptr<DbObject> before; // null: the object was added in this group
    };
    struct UndoGroup {
        std::uint32_t serial = 0;
        bool isMark = false;
        std::vector<UndoEntry> entries;
    };

    ObjectId findInTable(TableKind kind, std::string_view name) const;
    detail::IdSlot* slotFor(Handle handle);
    detail::IdSlot* findSlot(std::uint64_t handle) const;
    void indexSlot(detail::IdSlot* slot);
    UndoGroup& currentUndoGroup();
    void undoGroup(UndoGroup& group);
    void fireModified(DbObject& object);
    void buildDefaults();

    std::uint64_t m_serial;
    std::deque<detail::IdSlot> m_slots;
    // Handles are mostly dense from 1 up: a vector indexed by handle holds those, a map the
    // few far-off ones a file may bring.
    std::vector<detail::IdSlot*> m_denseIndex;
    std::unordered_map<std::uint64_t, detail::IdSlot*> m_sparseIndex;
    std::uint64_t m_nextHandle = 1;
    ObjectId m_tables[5];
    ObjectId m_namedObjects;
    ObjectId m_clayer;
    ObjectId m_textstyle;
    std::string m_currentLayout;

    double m_ltscale = 1.0;
    bool m_mirrtext = false;
    bool m_fillmode = true;
    int m_insunits = 4;
    geom::Point3d m_insbase;
    std::optional<DrawingView> m_activeView;
    std::vector<std::pair<std::string, ResultBuffer>> m_otherHeader;
    std::vector<std::pair<std::string, Handle>> m_fileRecordHandles;
    KeptFileData m_kept;

    int m_dbmod = 0;
    std::vector<int> m_dbmodStack;

    bool m_undoRecording = true;
    bool m_undoing = false;
    int m_undoDepth = 0;
    bool m_groupOpen = false;
    std::uint32_t m_undoSerial = 0;
    std::vector<UndoGroup> m_undo;

    std::vector<DatabaseReactor*> m_reactors;

    std::uint64_t m_changes = 0;
    mutable std::unique_ptr<internal::BlockCache> m_blockCache;
};

// The database commands and the ADS functions work on; set by the document manager.
// Owned by nobody here; null when no drawing is open.
Database* workingDatabase();
void setWorkingDatabase(Database* db);

} // namespace host::db
