// Copying entities with what they own, and the host's copy and clipboard commands.
#include "platform/host/editor/CopyCommands.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/PolygonMesh.h"
#include "platform/host/db/Polyline2d.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/host/geom/Extents3d.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host::editor {

using host::db::Database;
using host::db::Entity;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Matrix3d;
using host::geom::Point3d;

namespace {

// An entity as it was copied, with copies of what it owns.
struct ClipItem {
    std::unique_ptr<Entity> entity;
    std::vector<std::unique_ptr<Entity>> subs;
};

// The copies refer to the layers, blocks and styles of the drawing they came from, so they are
// pasted into that drawing only (known by its serial number, which no later drawing reuses).
struct Clipboard {
    std::vector<ClipItem> items;
    Point3d base;
    std::uint64_t source = 0;
};

Clipboard& clipboard()
{
    static Clipboard board;
    return board;
}

std::unique_ptr<Entity> detachedCopy(const Entity& entity)
{
    std::unique_ptr<host::db::DbObject> copy = entity.clone();
    return std::unique_ptr<Entity>(static_cast<Entity*>(copy.release()));
}

// A copy of the entity and of its live sub-entities, in their order.
std::optional<ClipItem> snapshotOf(ObjectId id)
{
    ObjectPtr<Entity> entity(id);
    if (!entity)
        return std::nullopt;
    ClipItem item{detachedCopy(*entity.get()), {}};
    if (const auto* complex = dynamic_cast<const host::db::ComplexEntity*>(entity.get()))
        for (ObjectId subId : complex->subEntityIds()) {
            ObjectPtr<Entity> sub(subId);
            if (sub && !subId.isErased())
                item.subs.push_back(detachedCopy(*sub.get()));
        }
    return item;
}

// The sub-entity handed to the owner of its kind; false when the owner takes none of that kind.
tvx::Status appendSub(Entity& owner, std::unique_ptr<Entity> sub)
{
    if (auto* mesh = dynamic_cast<host::db::PolyFaceMesh*>(&owner)) {
        if (auto* vertex = dynamic_cast<host::db::Vertex*>(sub.get())) {
            (void)sub.release();
            auto added = mesh->appendSubEntity(std::unique_ptr<host::db::Vertex>(vertex));
            return added ? tvx::success() : tvx::Status(added.error());
        }
    } else if (auto* grid = dynamic_cast<host::db::PolygonMesh*>(&owner)) {
        if (auto* vertex = dynamic_cast<host::db::Vertex*>(sub.get())) {
            (void)sub.release();
            auto added = grid->appendVertex(std::unique_ptr<host::db::Vertex>(vertex));
            return added ? tvx::success() : tvx::Status(added.error());
        }
    } else if (auto* line2d = dynamic_cast<host::db::Polyline2d*>(&owner)) {
        if (auto* vertex = dynamic_cast<host::db::Vertex*>(sub.get())) {
            (void)sub.release();
            auto added = line2d->appendVertex(std::unique_ptr<host::db::Vertex>(vertex));
            return added ? tvx::success() : tvx::Status(added.error());
        }
    } else if (auto* line3d = dynamic_cast<host::db::Polyline3d*>(&owner)) {
        if (auto* vertex = dynamic_cast<host::db::Vertex*>(sub.get())) {
            (void)sub.release();
            auto added = line3d->appendVertex(std::unique_ptr<host::db::Vertex>(vertex));
            return added ? tvx::success() : tvx::Status(added.error());
        }
    } else if (auto* reference = dynamic_cast<host::db::BlockReference*>(&owner)) {
        if (auto* attribute = dynamic_cast<host::db::Attribute*>(sub.get())) {
            (void)sub.release();
            auto added =
                reference->appendAttribute(std::unique_ptr<host::db::Attribute>(attribute));
            return added ? tvx::success() : tvx::Status(added.error());
        }
    }
    return tvx::Error{0, "a " + std::string(sub->dxfName()) + " cannot be owned by a " +
                             owner.dxfName()};
}

// The item's copy appended as it is, then placed by the transform, so that the owner moves what
// it owns as it always does.
tvx::Result<ObjectId> appendItem(Database& db, const ClipItem& item, const Matrix3d& m)
{
    auto added = db.appendToModelSpace(detachedCopy(*item.entity));
    if (!added)
        return added.error();
    ObjectPtr<Entity> copy(*added, OpenMode::ForWrite);
    if (!copy)
        return tvx::Error{0, "the copy does not open"};
    for (const auto& sub : item.subs)
        if (tvx::Status st = appendSub(*copy.get(), detachedCopy(*sub)); !st) {
            (void)copy->erase();
            return st.error();
        }
    if (tvx::Status st = copy->transformBy(m); !st) {
        (void)copy->erase();
        return st.error();
    }
    return *added;
}

// Places a copy of every item by the transform; the number of copies that failed is reported.
void pasteItems(Editor& ed, Database& db, const std::vector<ClipItem>& items, const Matrix3d& m)
{
    for (const ClipItem& item : items)
        if (auto added = appendItem(db, item, m); !added)
            ed.commandLine().printLine("Cannot copy a " + std::string(item.entity->dxfName()) +
                                       ": " + added.error().message);
}

std::vector<ClipItem> snapshotsOf(const std::vector<ObjectId>& ids)
{
    std::vector<ClipItem> items;
    for (ObjectId id : ids)
        if (auto item = snapshotOf(id))
            items.push_back(std::move(*item));
    return items;
}

// COPY: the objects, a base point, then second points until Enter; each second point places one
// copy of every object. Enter at the first second point takes the base point as the
// displacement.
void copyCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto ids = commandObjectsToEdit(ed, *db);
    if (!ids)
        return;
    auto base = ed.getPoint("Specify base point: ");
    if (!base.ok())
        return;
    const std::vector<ClipItem> items = snapshotsOf(*ids);
    const Point3d from = ed.ucsToWorld(base.value);
    auto second =
        ed.getPoint("Specify second point or <use first point as displacement>: ", base.value);
    if (second.status == PromptStatus::None) {
        pasteItems(ed, *db, items, Matrix3d::translation(from.asVector()));
        return;
    }
    while (second.ok()) {
        pasteItems(ed, *db, items, Matrix3d::translation(ed.ucsToWorld(second.value) - from));
        ed.initGet(0, "Exit");
        second = ed.getPoint("Specify second point or [Exit] <Exit>: ", base.value);
    }
}

// COPYCLIP and COPYBASE: the objects as they are now onto the clipboard, with the lower corner
// of their extents or the point given as the base a paste is placed by.
void copyToClipboard(Editor& ed, bool askBase)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    std::optional<Point3d> base;
    if (askBase) {
        auto point = ed.getPoint("Specify base point: ");
        if (!point.ok())
            return;
        base = ed.ucsToWorld(point.value);
    }
    auto ids = commandObjects(ed, *db);
    if (!ids)
        return;
    std::vector<ClipItem> items = snapshotsOf(*ids);
    if (items.empty())
        return;
    if (!base) {
        host::geom::Extents3d extents;
        for (ObjectId id : *ids)
            if (ObjectPtr<Entity> entity(id); entity)
                if (auto box = entity->getGeomExtents())
                    extents.addExt(*box);
        base = extents.isEmpty() ? Point3d() : extents.minPoint();
    }
    clipboard().items = std::move(items);
    clipboard().base = *base;
    clipboard().source = db->serialNumber();
}

// PASTECLIP: the clipboard's objects placed with their base at the insertion point.
void pasteClipCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    if (clipboard().items.empty()) {
        ed.commandLine().printLine("Nothing to paste.");
        return;
    }
    if (clipboard().source != db->serialNumber()) {
        ed.commandLine().printLine("The clipboard holds objects of another drawing.");
        return;
    }
    auto at = ed.getPoint("Specify insertion point: ");
    if (!at.ok())
        return;
    pasteItems(ed, *db, clipboard().items,
               Matrix3d::translation(ed.ucsToWorld(at.value) - clipboard().base));
}

} // namespace

tvx::Result<ObjectId> appendTransformedCopy(Database& db, ObjectId source, const Matrix3d& m)
{
    std::optional<ClipItem> item = snapshotOf(source);
    if (!item)
        return tvx::Error{0, "the object does not open"};
    return appendItem(db, *item, m);
}

tvx::Status appendOwnedCopy(Entity& owner, std::unique_ptr<Entity> sub)
{
    return appendSub(owner, std::move(sub));
}

void registerCopyCommands(Editor& editor)
{
    Editor* ed = &editor;
    CommandStack& stack = editor.commandStack();
    auto add = [&](const char* name, void (*fn)(Editor&)) {
        stack.addCommand(kHostCommandGroup, name, name, kCmdUsePickSet, [ed, fn] { fn(*ed); });
    };
    add("COPY", copyCommand);
    add("COPYCLIP", [](Editor& e) { copyToClipboard(e, false); });
    add("COPYBASE", [](Editor& e) { copyToClipboard(e, true); });
    stack.addCommand(kHostCommandGroup, "PASTECLIP", "PASTECLIP", kCmdModal,
                     [ed] { pasteClipCommand(*ed); });
}

void clearClipboard()
{
    clipboard() = Clipboard{};
}

} // namespace host::editor
