/*
 * Keeps solids in a drawing as polyface meshes that show the shape, each with the solid's saved
 * data in a record of its extension dictionary. Writing triangulates the solid, sets the mesh and
 * then the record; reading uses the record alone and never rebuilds a solid from the mesh. A
 * process-wide cache, keyed by entity and checked against the stored data, spares repeated
 * loading, and a database reactor drops a drawing's entries when it closes. Surfaces get a mesh
 * without a record, so they do not read back as solids.
 */
#include "platform/modeler/DbSolid.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/XRecord.h"
#include "platform/modeler/Modeler.h"

#include <limits>
#include <map>
#include <set>

namespace modeler {

namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

// Written as the record's first group and compared whole by readSolid: changing it makes solids
// stored before unreadable.
constexpr const char* kSolidDataFormat = "TVX-SOLID 1";
// Binary groups of a drawing hold at most 127 bytes each.
constexpr std::size_t kSolidChunkBytes = 127;

tvx::Status solidError(std::string message)
{
    return tvx::Status::failure(1, std::move(message));
}

// One group 1 with the format, then the data in groups 310: 300 bytes become chunks of 127, 127
// and 46. readSolid joins them in the same order.
host::db::ResultBuffer solidRecordData(const std::string& data)
{
    host::db::ResultBuffer groups;
    groups.emplace_back(1, std::string(kSolidDataFormat));
    for (std::size_t i = 0; i < data.size(); i += kSolidChunkBytes) {
        const std::size_t n = std::min(kSolidChunkBytes, data.size() - i);
        groups.emplace_back(310, host::db::BinaryChunk(data.begin() + static_cast<long>(i),
                                                       data.begin() + static_cast<long>(i + n)));
    }
    return groups;
}

// Shapes made from their data by this process, by entity: making a shape from its faces takes
// longer than reading the data, and the import opens the same solid many times. An entry counts
// only while the entity's data is the same.
struct SolidCacheEntry {
    std::string data;
    Solid3d solid;
};
std::map<ObjectId, SolidCacheEntry>& solidCache()
{
    // Made once and never destroyed: a drawing closed at the process's end still finds it.
    static auto* cache = new std::map<ObjectId, SolidCacheEntry>();
    return *cache;
}
constexpr std::size_t kSolidCacheEntries = 4096;

// A drawing's solids leave the cache when the drawing goes: they are of no use after it, and
// they would keep the memory of every drawing an import or a session opened and closed.
class SolidCacheWatch final : public host::db::DatabaseReactor {
public:
    void watch(host::db::Database& db)
    {
        // The insertion succeeds only for a drawing not yet watched, so the reactor is added once
        // however many solids are remembered.
        if (m_watched.insert(&db).second)
            db.addReactor(this);
    }
    void goodbye(const host::db::Database& db) override
    {
        // Taken out so that a later drawing at the same address is watched anew.
        m_watched.erase(&db);
        std::erase_if(solidCache(),
                      [&db](const auto& entry) { return entry.first.database() == &db; });
    }

private:
    std::set<const host::db::Database*> m_watched;
};

SolidCacheWatch& solidCacheWatch()
{
    // Never destroyed, like the cache: drawings still open at the process's end hold a pointer to
    // it.
    static auto* watch = new SolidCacheWatch();
    return *watch;
}

void solidRemember(ObjectId id, std::string data, const Solid3d& solid)
{
    host::db::Database* db = id.database();
    // Without a drawing no goodbye would ever remove the entry, so nothing is kept.
    if (!db)
        return;
    auto& cache = solidCache();
    // A full cache is emptied whole; the cost is only that solids are loaded from their data
    // again.
    if (cache.size() >= kSolidCacheEntries)
        cache.clear();
    solidCacheWatch().watch(*db);
    cache[id] = SolidCacheEntry{std::move(data), solid};
}

ObjectId solidRecordOf(const host::db::Entity& entity)
{
    const ObjectId dictId = entity.extensionDictionary();
    if (dictId.isNull())
        return {};
    ObjectPtr<host::db::Dictionary> dict(dictId);
    return dict ? dict->getAt(kSolidRecordKey) : ObjectId();
}

// Whatever can rule the solid out (no faces, too many vertices, no saved data) is tested before
// the mesh is first changed, so such a solid leaves an existing entity as it was.
tvx::Status solidStore(host::db::PolyFaceMesh& mesh, const Solid3d& solid)
{
    std::vector<Point3d> vertices;
    std::vector<std::array<int, 3>> triangles;
    if (!solid.triangulate(vertices, triangles))
        return solidError("the solid has no faces to show");
    // Face corners are 16-bit and count from 1, so 32767 vertices is the limit: the last, index
    // 32766, becomes 32767.
    if (vertices.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
        return solidError("the solid has more mesh vertices than a polyface mesh holds");
    std::vector<std::array<std::int16_t, 4>> faces;
    faces.reserve(triangles.size());
    // Triangle 0, 1, 2 becomes 1, 2, 3, 0; the last 0 stands for the fourth corner a triangle
    // lacks.
    for (const auto& t : triangles)
        faces.push_back({static_cast<std::int16_t>(t[0] + 1), static_cast<std::int16_t>(t[1] + 1),
                         static_cast<std::int16_t>(t[2] + 1), 0});
    const std::string data = solid.save();
    if (data.empty())
        return solidError("the solid's shape cannot be stored");
    if (tvx::Status s = mesh.setGeometry(vertices, faces); !s.ok())
        return s;
    // Should writing the record fail below, the stored data differs from this entry and readSolid
    // passes over it.
    solidRemember(mesh.objectId(), data, solid);
    ObjectId recordId = solidRecordOf(mesh);
    // A solid stored before keeps its record and only the data is replaced; the dictionary and
    // record are made on the first store.
    if (!recordId.isNull()) {
        ObjectPtr<host::db::XRecord> record(recordId, OpenMode::ForWrite);
        if (!record)
            return record.status();
        return record->setData(solidRecordData(data));
    }
    tvx::Result<ObjectId> dictId = mesh.createExtensionDictionary();
    if (!dictId.ok())
        return dictId.error();
    ObjectPtr<host::db::Dictionary> dict(*dictId, OpenMode::ForWrite);
    if (!dict)
        return dict.status();
    auto record = std::make_unique<host::db::XRecord>();
    if (tvx::Status s = record->setData(solidRecordData(data)); !s.ok())
        return s;
    tvx::Result<ObjectId> added = dict->setAt(kSolidRecordKey, std::move(record));
    if (!added.ok())
        return added.error();
    return tvx::success();
}

} // namespace

tvx::Result<ObjectId> appendSolid(host::db::BlockTableRecord& space, const Solid3d& solid)
{
    if (solid.isNull())
        return solidError("the solid is empty").error();
    // The mesh is appended empty first, because solidStore needs its object id for the cache and
    // its extension dictionary for the record.
    tvx::Result<ObjectId> id = space.appendEntity(std::make_unique<host::db::PolyFaceMesh>());
    if (!id.ok())
        return id;
    ObjectPtr<host::db::PolyFaceMesh> mesh(*id, OpenMode::ForWrite);
    tvx::Status stored = mesh ? solidStore(*mesh, solid) : mesh.status();
    if (!stored.ok()) {
        // Erased so that a failed store leaves no empty mesh in the space.
        if (mesh)
            mesh->erase();
        return stored.error();
    }
    return id;
}

tvx::Result<ObjectId> appendSurface(host::db::BlockTableRecord& space, const Surface& surface)
{
    std::vector<Point3d> vertices;
    std::vector<std::array<int, 3>> triangles;
    // Unlike in appendSolid, the shape is worked out before anything is appended, so a surface
    // that cannot be shown adds no entity.
    if (!surface.triangulate(vertices, triangles))
        return solidError("the surface has no faces to show").error();
    if (vertices.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
        return solidError("the surface has more mesh vertices than a polyface mesh holds").error();
    std::vector<std::array<std::int16_t, 4>> faces;
    faces.reserve(triangles.size());
    for (const auto& t : triangles)
        faces.push_back({static_cast<std::int16_t>(t[0] + 1), static_cast<std::int16_t>(t[1] + 1),
                         static_cast<std::int16_t>(t[2] + 1), 0});
    tvx::Result<ObjectId> id = space.appendEntity(std::make_unique<host::db::PolyFaceMesh>());
    if (!id.ok())
        return id;
    ObjectPtr<host::db::PolyFaceMesh> mesh(*id, OpenMode::ForWrite);
    tvx::Status stored = mesh ? mesh->setGeometry(vertices, faces) : mesh.status();
    if (!stored.ok()) {
        if (mesh)
            mesh->erase();
        return stored.error();
    }
    return id;
}

tvx::Result<ObjectId> appendSolidToModelSpace(host::db::Database& db, const Solid3d& solid)
{
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
    if (!space)
        return space.status().error();
    return appendSolid(*space, solid);
}

bool readSolid(ObjectId id, Solid3d& solid)
{
    ObjectPtr<host::db::PolyFaceMesh> mesh(id);
    if (!mesh)
        return false;
    const ObjectId recordId = solidRecordOf(*mesh);
    ObjectPtr<host::db::XRecord> record(recordId);
    if (!record)
        return false;
    const host::db::ResultBuffer& groups = record->data();
    if (groups.empty() || groups.front().code() != 1 ||
        groups.front().asString() != kSolidDataFormat)
        return false;
    // The data is gathered even when the solid is cached: comparing it is what reveals a record
    // changed by other means than solidStore.
    std::string data;
    for (const auto& g : groups)
        if (g.code() == 310) {
            const host::db::BinaryChunk& chunk = g.asBinary();
            data.append(chunk.begin(), chunk.end());
        }
    const auto cached = solidCache().find(id);
    if (cached != solidCache().end() && cached->second.data == data) {
        solid = cached->second.solid;
        return true;
    }
    if (!solid.load(data))
        return false;
    solidRemember(id, std::move(data), solid);
    return true;
}

tvx::Status writeSolid(ObjectId id, const Solid3d& solid)
{
    if (solid.isNull())
        return solidError("the solid is empty");
    ObjectPtr<host::db::PolyFaceMesh> mesh(id, OpenMode::ForWrite);
    if (!mesh)
        return mesh.status();
    // Only an entity that already has a solid record is rewritten; a plain mesh or a surface is
    // refused, not turned into a solid.
    if (solidRecordOf(*mesh).isNull())
        return solidError("the entity is no solid");
    return solidStore(*mesh, solid);
}

// Counts entries of all drawings in the process, not of one.
std::size_t cachedSolidCount()
{
    return solidCache().size();
}

// Tests only that a record is there, not its content, so readSolid can still fail for an entity
// accepted here.
bool isSolidEntity(const host::db::Entity& entity)
{
    return dynamic_cast<const host::db::PolyFaceMesh*>(&entity) && !solidRecordOf(entity).isNull();
}

} // namespace modeler
