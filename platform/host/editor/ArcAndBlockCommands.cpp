// ARC through three points and BLOCK from selected objects, on the current drawing.
#include "platform/host/editor/ArcAndBlockCommands.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Proxy.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/host/geom/Matrix3d.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace host::editor {

using host::db::Database;
using host::db::Entity;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// ARC: start, second and end point; the arc runs through all three.
void arcCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto p1 = ed.getPoint("Specify start point of arc: ");
    if (!p1.ok())
        return;
    auto p2 = ed.getPoint("Specify second point of arc: ", p1.value);
    if (!p2.ok())
        return;
    auto p3 = ed.getPoint("Specify end point of arc: ", p2.value);
    if (!p3.ok())
        return;
    // The circle through three points of the UCS plane (the first point's elevation).
    const double ax = p1.value.x, ay = p1.value.y;
    const double bx = p2.value.x - ax, by = p2.value.y - ay;
    const double cx = p3.value.x - ax, cy = p3.value.y - ay;
    const double scale = std::max({1.0, std::hypot(bx, by), std::hypot(cx, cy)});
    if (!std::isfinite(scale)) {
        ed.failCommand("The points lie further apart than a number holds: no arc.");
        return;
    }
    // Worked out at about unit size: the squares and products of coordinates beyond 1e154 are no
    // finite number. A power of two scales without changing a digit.
    const int k = std::ilogb(scale);
    const double sbx = std::ldexp(bx, -k), sby = std::ldexp(by, -k);
    const double scx = std::ldexp(cx, -k), scy = std::ldexp(cy, -k);
    const double unit = std::ldexp(scale, -k);
    const double d = 2 * (sbx * scy - sby * scx);
    if (std::fabs(d) <= 1e-12 * unit * unit) {
        ed.failCommand("The three points lie on one line: no arc.");
        return;
    }
    const double b2 = sbx * sbx + sby * sby, c2 = scx * scx + scy * scy;
    const Point3d centreUcs(ax + std::ldexp((scy * b2 - sby * c2) / d, k),
                            ay + std::ldexp((sbx * c2 - scx * b2) / d, k), p1.value.z);
    const double radius = std::hypot(ax - centreUcs.x, ay - centreUcs.y);
    if (!std::isfinite(centreUcs.x) || !std::isfinite(centreUcs.y) || !std::isfinite(radius)) {
        ed.failCommand("The arc through these points is larger than a number holds: no arc.");
        return;
    }
    // Counter-clockwise from the first point when the second lies to the left of the chord,
    // else from the third point.
    const bool ccw = d > 0;
    const Point3d from = ccw ? p1.value : p3.value;
    const Point3d to = ccw ? p3.value : p1.value;

    Vector3d xAxis, yAxis, normal;
    Point3d origin;
    ed.ucs().getCoordSystem(origin, xAxis, yAxis, normal);
    normal = normal.normal();
    const Point3d centre = ed.ucsToWorld(centreUcs);
    const Matrix3d toPlane = Matrix3d::worldToPlane(normal);
    auto angleOf = [&](const Point3d& ucsPoint) {
        const Point3d c = centre.transformedBy(toPlane);
        const Point3d p = ed.ucsToWorld(ucsPoint).transformedBy(toPlane);
        return std::atan2(p.y - c.y, p.x - c.x);
    };
    addEntityAsCurrent(
        ed, *db,
        std::make_unique<host::db::Arc>(centre, normal, radius, angleOf(from), angleOf(to)));
}

// The block a reference or a dimension among the objects draws through; null for other objects.
ObjectId drawnThrough(const Database& db, const Entity& entity)
{
    if (const auto* reference = dynamic_cast<const host::db::BlockReference*>(&entity))
        return reference->blockTableRecord();
    if (const auto* proxy = dynamic_cast<const host::db::ProxyEntity*>(&entity))
        if (const std::string name = proxy->dimensionBlockName(); !name.empty())
            return db.findBlock(name);
    return {};
}

// Whether `from` is `block` or inserts it, at any depth: each definition looked at once.
bool reaches(const Database& db, ObjectId from, ObjectId block)
{
    std::vector<ObjectId> pending{from};
    std::unordered_set<ObjectId> seen{from};
    while (!pending.empty()) {
        const ObjectId at = pending.back();
        pending.pop_back();
        if (at == block)
            return true;
        ObjectPtr<host::db::BlockTableRecord> record(at);
        if (!record)
            continue;
        for (ObjectId id : record->allEntityIds()) {
            ObjectPtr<Entity> part(id);
            if (!part || part->isErased())
                continue;
            const ObjectId nested = drawnThrough(db, *part);
            if (!nested.isNull() && seen.insert(nested).second)
                pending.push_back(nested);
        }
    }
    return false;
}

// Why redefining `block` from the objects would make it insert itself, empty when it would not:
// one of them refers to it, or to a block that inserts it.
std::string selfInsertion(const Database& db, const std::vector<ObjectId>& ids, ObjectId block,
                          const std::string& name)
{
    for (ObjectId id : ids) {
        ObjectPtr<Entity> e(id);
        if (!e || e->isErased())
            continue;
        const ObjectId through = drawnThrough(db, *e);
        if (through.isNull() || !reaches(db, through, block))
            continue;
        const std::string refused = "Block \"" + name + "\" not redefined: ";
        if (through == block)
            return refused + "a reference to it among the objects would make it insert itself.";
        ObjectPtr<host::db::BlockTableRecord> nested(through);
        return refused + "\"" + (nested ? nested->name() : std::string()) +
               "\" among the objects inserts it, and it would insert itself.";
    }
    return {};
}

// BLOCK: name, base point and objects; the objects move into the new definition and leave the
// drawing (OOPS brings them back). A block is never made to insert itself.
void blockCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto name = ed.getString("Enter block name: ", true);
    if (!name.ok() || name.value.empty())
        return;
    if (name.value.front() == '*' ||
        name.value.find_first_of("<>/\\\":;?,|=`") != std::string::npos) {
        ed.failCommand("Invalid block name \"" + name.value + "\".");
        return;
    }
    ObjectId existing = db->findBlock(name.value);
    if (!existing.isNull()) {
        ed.initGet(0, "Yes No");
        auto redefine =
            ed.getKword("Block \"" + name.value + "\" already exists. Redefine it? [Yes/No] <N>: ");
        if (!redefine.ok() || redefine.value != "Yes") {
            ed.commandLine().printLine("The block is left as it is.");
            return;
        }
    }
    auto base = ed.getPoint("Specify insertion base point: ");
    if (!base.ok())
        return;
    auto ids = selectObjects(ed, *db);
    if (ids.ok())
        // The objects leave the drawing for the block: one on a locked layer would stay beside
        // its copy in the block.
        ids.value = withoutLocked(ed, ids.value);
    if (!ids.ok() || ids.value.empty()) {
        ed.failCommand("No objects selected: no block made.");
        return;
    }
    if (!existing.isNull())
        if (const std::string why = selfInsertion(*db, ids.value, existing, name.value);
            !why.empty()) {
            ed.failCommand(why);
            return;
        }
    std::vector<std::unique_ptr<Entity>> copies;
    for (ObjectId id : ids.value) {
        ObjectPtr<Entity> e(id);
        if (!e || e->isErased())
            continue;
        std::unique_ptr<host::db::DbObject> copy = e->clone();
        auto* entity = dynamic_cast<Entity*>(copy.get());
        if (!entity)
            continue;
        (void)copy.release();
        copies.emplace_back(entity);
    }
    if (copies.empty()) {
        ed.failCommand("No objects selected: no block made.");
        return;
    }
    ObjectId blockId = existing;
    if (blockId.isNull()) {
        ObjectPtr<host::db::SymbolTable> blocks(db->blockTableId(), OpenMode::ForWrite);
        auto added =
            blocks ? blocks->add(std::make_unique<host::db::BlockTableRecord>(name.value))
                   : tvx::Result<ObjectId>(tvx::Error{1, "The block table cannot be opened."});
        if (!added) {
            ed.failCommand("Cannot make the block: " + added.error().message);
            return;
        }
        blockId = *added;
    }
    ObjectPtr<host::db::BlockTableRecord> block(blockId, OpenMode::ForWrite);
    if (!block) {
        ed.failCommand("Cannot open the block " + name.value + ".");
        return;
    }
    // A redefinition replaces what the block held.
    for (ObjectId old : block->entityIds()) {
        ObjectPtr<Entity> e(old, OpenMode::ForWrite);
        if (e)
            e->erase();
    }
    // The block is defined in the user's coordinate system: inserted with rotation 0 under the
    // same system, it looks as the objects it was made of did.
    if (const std::optional<host::geom::Matrix3d> intoUser = ed.ucs().inverse(); intoUser) {
        block->setOrigin(base.value);
        for (auto& copy : copies)
            (void)copy->transformBy(*intoUser);
    } else {
        block->setOrigin(ed.ucsToWorld(base.value));
    }
    for (auto& copy : copies)
        if (auto appended = block->appendEntity(std::move(copy)); !appended) {
            ed.failCommand("Cannot add an object to the block: " + appended.error().message);
            return;
        }
    block.close();
    std::vector<ObjectId> erased;
    for (ObjectId id : ids.value) {
        ObjectPtr<Entity> e(id, OpenMode::ForWrite);
        if (e && e->erase())
            erased.push_back(id);
    }
    selectionState().lastErased = erased;
}

} // namespace

void registerArcAndBlockCommands(Editor& editor)
{
    Editor* ed = &editor;
    editor.commandStack().addCommand(kHostCommandGroup, "ARC", "ARC", kCmdModal,
                                     [ed] { arcCommand(*ed); });
    editor.commandStack().addCommand(kHostCommandGroup, "BLOCK", "BLOCK", kCmdModal,
                                     [ed] { blockCommand(*ed); });
}

} // namespace host::editor
