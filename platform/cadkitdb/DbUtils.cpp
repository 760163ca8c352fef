// Small drawing-database operations: handles, blocks, erasing, appending, collecting, texts.
#include "platform/cadkitdb/DbUtils.h"

#include "platform/cadkitdb/internal/VarValue.h"
#include "platform/cadkitdb/internal/WorkingDatabase.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ComplexEntity.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SortentsTable.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/CopyCommands.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

using host::db::BlockReference;
using host::db::BlockTableRecord;
using host::db::Database;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

CString handleStringFromObjId(ObjectId id)
{
    if (id.isNull())
        return {};
    return id.handle().toString();
}

ObjectId objIdFromHandleString(const CString& handle, Database* database)
{
    Database* db = cadkitdb::databaseOrWorking(database);
    auto h = host::db::Handle::fromString(handle.str());
    if (!db || !h || h->isNull())
        return {};
    ObjectId id = db->getObjectId(*h);
    return id.isValid() && !id.isErased() ? id : ObjectId();
}

CString getBlockname(ObjectId id)
{
    if (ObjectPtr<BlockReference> ref(id); ref)
        return ref->blockName();
    if (ObjectPtr<BlockTableRecord> def(id); def)
        return def->name();
    return {};
}

ObjectId getBlockDefId(const CString& name, Database* database)
{
    Database* db = cadkitdb::databaseOrWorking(database);
    if (!db || name.IsEmpty())
        return {};
    return db->findBlock(name.str());
}

int ElementLoeschen(ObjectId id)
{
    ObjectPtr<host::db::DbObject> object(id, OpenMode::ForWrite);
    if (!object)
        return object.status().error().code;
    auto status = object->erase();
    return status ? 0 : status.error().code;
}

bool configureSortents()
{
    return true;
}

ObjectId get_sortents_table_of(ObjectId entity)
{
    host::db::ObjectPtr<host::db::Entity> e(entity);
    if (!e)
        return {};
    const ObjectId block = e->ownerId();
    e.close();
    tvx::Result<ObjectId> table = host::db::sortentsTableOf(block, true);
    return table ? *table : ObjectId();
}

int ElementeLoeschen(const std::vector<ObjectId>& ids)
{
    int first = 0;
    for (ObjectId id : ids) {
        int status = ElementLoeschen(id);
        if (status != 0 && first == 0)
            first = status;
    }
    return first;
}

ObjectId ObjektEinfuegen(host::db::Entity* entity, int /*flag*/)
{
    std::unique_ptr<host::db::Entity> owned(entity);
    Database* db = host::db::workingDatabase();
    if (!owned || !db || owned->isDatabaseResident()) {
        // An entity already in a database belongs to it: not ours to delete.
        if (owned && owned->isDatabaseResident())
            (void)owned.release();
        return {};
    }
    auto added = db->appendToModelSpace(std::move(owned));
    return added ? *added : ObjectId();
}

ObjectId BlockDefEinfuegen(BlockTableRecord* record, Database* database)
{
    std::unique_ptr<BlockTableRecord> owned(record);
    Database* db = cadkitdb::databaseOrWorking(database);
    if (!owned || !db || owned->isDatabaseResident()) {
        if (owned && owned->isDatabaseResident())
            (void)owned.release();
        return {};
    }
    ObjectPtr<host::db::SymbolTable> blocks(db->blockTableId(), OpenMode::ForWrite);
    if (!blocks)
        return {};
    auto added = blocks->add(std::move(owned));
    return added ? *added : ObjectId();
}

ObjectPtr<BlockTableRecord> GetSpaceRecord(const CString& name, OpenMode mode, Database* database)
{
    Database* db = cadkitdb::databaseOrWorking(database);
    ObjectPtr<BlockTableRecord> record;
    if (db && !name.IsEmpty())
        record.open(db->findBlock(name.str()), mode);
    return record;
}

namespace {

// The attributes of the block's reference `source` go, placed, to its exploded copy `copy`;
// false when one could not be added. Anything but a block reference has nothing to copy.
bool copyNestedAttributes(ObjectId source, ObjectId copy, const host::geom::Matrix3d& placement)
{
    std::vector<std::unique_ptr<host::db::Attribute>> attributes;
    {
        ObjectPtr<BlockReference> nested(source);
        if (!nested)
            return true;
        for (ObjectId id : nested->attributeIds()) {
            ObjectPtr<host::db::Attribute> attribute(id);
            if (!attribute)
                continue;
            tvx::Result<std::unique_ptr<host::db::Entity>> placed =
                attribute->getTransformedCopy(placement);
            if (!placed)
                return false;
            attributes.emplace_back(static_cast<host::db::Attribute*>(placed->release()));
        }
    }
    if (attributes.empty())
        return true;
    ObjectPtr<BlockReference> reference(copy, OpenMode::ForWrite);
    if (!reference)
        return false;
    for (auto& attribute : attributes)
        if (!reference->appendAttribute(std::move(attribute)))
            return false;
    return true;
}

// The block's polyline or mesh `source` as its copy `copy` holds it before it is placed: the
// copy takes copies of its vertices (and face records) as they are, then moves with them by
// `placement`, so that the owner places what it owns by its own rules (a 2D polyline's plane
// and bulges). False when a vertex could not be added or the move failed. Other entities own
// none and are left as they are.
bool copyVertices(ObjectId source, ObjectId copy, const host::geom::Matrix3d& placement)
{
    std::vector<std::unique_ptr<host::db::Entity>> vertices;
    {
        ObjectPtr<host::db::ComplexEntity> owner(source);
        if (!owner || owner->isKindOf<BlockReference>())
            return true;
        for (ObjectId id : owner->subEntityIds()) {
            ObjectPtr<host::db::Entity> vertex(id);
            if (!vertex || vertex->isErased())
                continue;
            std::unique_ptr<host::db::DbObject> clone = vertex->clone();
            vertices.emplace_back(static_cast<host::db::Entity*>(clone.release()));
        }
    }
    if (vertices.empty())
        return true;
    ObjectPtr<host::db::Entity> made(copy, OpenMode::ForWrite);
    if (!made)
        return false;
    for (auto& vertex : vertices)
        if (!host::editor::appendOwnedCopy(*made.get(), std::move(vertex)))
            return false;
    return made->transformBy(placement).ok();
}

} // namespace

int explodeBlockRef(ObjectId blockRef, std::vector<ObjectId>& ids)
{
    ObjectPtr<BlockReference> ref(blockRef);
    if (!ref)
        return 0;
    // The pieces come from the running command's share of the expansion bound: a tool that
    // explodes reference after reference goes no further than the bound.
    host::db::WalkExpansion expansion;
    if (!expansion->takeExploded(*ref))
        return 0;
    auto pieces = ref->explode();
    ObjectId owner = ref->ownerId();
    const host::geom::Matrix3d placement = ref->blockTransform();
    std::vector<ObjectId> sources;
    if (ObjectPtr<BlockTableRecord> block(ref->blockTableRecord()); block)
        for (ObjectId id : block->entityIds())
            if (ObjectPtr<host::db::Entity>(id).ok())
                sources.push_back(id);
    ref.close();
    if (!pieces)
        return 0;
    ObjectPtr<BlockTableRecord> space(owner, OpenMode::ForWrite);
    if (!space)
        return 0;
    std::vector<ObjectId> added;
    const auto undo = [&added] {
        // All or nothing: what was added already goes again.
        for (ObjectId done : added)
            if (ObjectPtr<host::db::Entity> e(done, OpenMode::ForWrite); e)
                (void)e->erase();
    };
    // A polyline or mesh of the block is copied as it lies there: its vertices join the copy
    // before it is placed (copyVertices).
    if (sources.size() == pieces->size())
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (ObjectPtr<host::db::ComplexEntity> owner(sources[i]);
                owner && !owner->isKindOf<BlockReference>() && !owner->subEntityIds().empty()) {
                std::unique_ptr<host::db::DbObject> clone = owner->clone();
                (*pieces)[i].reset(static_cast<host::db::Entity*>(clone.release()));
            }
    for (auto& piece : *pieces) {
        auto id = space->appendEntity(std::move(piece));
        if (!id) {
            undo();
            return 0;
        }
        added.push_back(*id);
    }
    space.close();
    // A copied nested block reference owns no attributes yet: it takes those of the block's
    // reference, placed, so that its connection points outlive the explosion.
    if (sources.size() == added.size())
        for (std::size_t i = 0; i < added.size(); ++i)
            if (!copyNestedAttributes(sources[i], added[i], placement) ||
                !copyVertices(sources[i], added[i], placement)) {
                undo();
                return 0;
            }
    ids.insert(ids.end(), added.begin(), added.end());
    return 1;
}

std::vector<ObjectId> CollectObjectsOfClass(const CString& className, const CString& space,
                                            Database* database)
{
    std::vector<ObjectId> out;
    Database* db = cadkitdb::databaseOrWorking(database);
    if (!db)
        return out;
    ObjectPtr<BlockTableRecord> block(db->findBlock(space.str()));
    if (!block)
        return out;
    bool any = className.IsEmpty() || className == "AcDbEntity";
    for (ObjectId id : block->entityIds()) {
        ObjectPtr<host::db::Entity> entity(id);
        if (entity && (any || className == entity->className()))
            out.push_back(id);
    }
    return out;
}

namespace {

template <typename Keep> int keepIf(std::vector<ObjectId>& ids, Keep keep)
{
    std::vector<ObjectId> kept;
    for (ObjectId id : ids)
        if (keep(id))
            kept.push_back(id);
    ids = std::move(kept);
    return static_cast<int>(ids.size());
}

} // namespace

int FilterBlockRefsByName(std::vector<ObjectId>& ids, const CString& name, int mode)
{
    std::string wanted = host::db::upperKey(name.str());
    return keepIf(ids, [&](ObjectId id) {
        ObjectPtr<BlockReference> ref(id);
        if (!ref)
            return false;
        std::string block = host::db::upperKey(ref->blockName());
        return mode == 0 ? block.rfind(wanted, 0) == 0 : block == wanted;
    });
}

int FilterObjectsByLayer(std::vector<ObjectId>& ids, ObjectId layer, int mode)
{
    return keepIf(ids, [&](ObjectId id) {
        ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            return false;
        return (entity->layerId() == layer) == (mode == 0);
    });
}

int FilterObjectsByLayer(std::vector<ObjectId>& ids, const CString& layer, int mode)
{
    return keepIf(ids, [&](ObjectId id) {
        ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            return false;
        return (host::db::upperKey(entity->layer()) == host::db::upperKey(layer.str())) ==
               (mode == 0);
    });
}

int FilterObjectsOfClass(std::vector<ObjectId>& ids, const CString& className)
{
    bool any = className.IsEmpty() || className == "AcDbEntity";
    return keepIf(ids, [&](ObjectId id) {
        ObjectPtr<host::db::Entity> entity(id);
        return entity && (any || className == entity->className());
    });
}

CString FmtCmd(const CString& command, const char* option)
{
    CString text = command + "\n";
    if (option && *option)
        text += CString(option) + "\n";
    return text;
}

CString ToString(const host::geom::Point2d& point)
{
    return cadkitdb::formatDouble(point.x) + "," + cadkitdb::formatDouble(point.y);
}

CString ToString(const host::geom::Point3d& point)
{
    return cadkitdb::formatDouble(point.x) + "," + cadkitdb::formatDouble(point.y) + "," +
           cadkitdb::formatDouble(point.z);
}
