// INSERT and WBLOCK: blocks between the drawing, block files and new drawing files.
#include "platform/host/editor/BlockCommands.h"

#include "platform/host/editor/SlideCommand.h"

#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockCopyPlan.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ComplexEntity.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/CopyCommands.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/host/editor/SelectionPrompt.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

namespace host::editor {

using host::db::Database;
using host::db::Entity;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace fs = std::filesystem;

namespace {

std::vector<std::string>& blockSearchPath()
{
    static std::vector<std::string> folders;
    return folders;
}

// A layer of the same name in the target, made when missing (with the source layer's colour).
void ensureLayerLike(Database& target, const Entity& entity)
{
    const std::string name = entity.layer();
    if (name.empty() || !target.findLayer(name).isNull())
        return;
    auto record = std::make_unique<host::db::LayerTableRecord>(name);
    ObjectPtr<host::db::LayerTableRecord> source(entity.layerId());
    if (source)
        record->setColorIndex(source->colorIndex());
    ObjectPtr<host::db::SymbolTable> table(target.layerTableId(), OpenMode::ForWrite);
    if (table)
        table->add(std::move(record));
}

// Metres per unit of the insertion-unit codes (INSUNITS); 0 for unitless and unknown codes.
double metresPerUnit(int units)
{
    switch (units) {
    case 1:
        return 0.0254;
    case 2:
        return 0.3048;
    case 4:
        return 0.001;
    case 5:
        return 0.01;
    case 6:
        return 1.0;
    case 7:
        return 1000.0;
    case 10:
        return 0.9144;
    case 13:
        return 1e-6;
    case 14:
        return 0.1;
    case 15:
        return 10.0;
    case 16:
        return 100.0;
    default:
        return 0.0;
    }
}

// The blocks of another drawing that copied references refer to, and the target's blocks that
// stand for them (see planBlockCopy).
using BlockMap = std::map<ObjectId, ObjectId>;

// Copies entities of one database into a block of another, layers with them; references take
// the blocks the map gives. The copies are moved by `move`.
tvx::Status copyEntities(Database& target, ObjectId targetBlock, const std::vector<ObjectId>& ids,
                         const host::geom::Matrix3d& move, const BlockMap& blocks)
{
    const bool moved = !move.isEqualTo(host::geom::Matrix3d::kIdentity);
    // A copy that stays where it is is taken as it is: what cannot be moved (an entity kept as
    // read) can still be copied.
    const auto copyOf = [&](const Entity& e) -> tvx::Result<std::unique_ptr<Entity>> {
        if (moved)
            return e.getTransformedCopy(move);
        std::unique_ptr<host::db::DbObject> copy = e.clone();
        return std::unique_ptr<Entity>(static_cast<Entity*>(copy.release()));
    };
    for (ObjectId id : ids) {
        ObjectPtr<Entity> e(id);
        if (!e || e->isErased())
            continue;
        ensureLayerLike(target, *e);
        auto copied = copyOf(*e);
        if (!copied)
            return tvx::Status::failure(1, std::string("Cannot copy a ") + e->dxfName() + ": " +
                                               copied.error().message);
        std::unique_ptr<Entity> copy = std::move(*copied);
        if (auto* ref = dynamic_cast<host::db::BlockReference*>(copy.get())) {
            const auto def = blocks.find(ref->blockTableRecord());
            if (def == blocks.end() || def->second.isNull())
                return tvx::Status::failure(2, "Cannot copy the block " + ref->blockName() + ".");
            ref->setBlockTableRecord(def->second);
        }
        copy->setDatabaseDefaults(target);
        // A mesh's or polyline's vertices and a reference's attributes are objects of their own:
        // copied after their owner, or the owner would arrive empty.
        std::vector<std::unique_ptr<Entity>> subs;
        if (const auto* complex = dynamic_cast<const host::db::ComplexEntity*>(e.get()))
            for (ObjectId subId : complex->subEntityIds()) {
                ObjectPtr<Entity> sub(subId);
                if (!sub || sub->isErased())
                    continue;
                ensureLayerLike(target, *sub);
                auto placed = copyOf(*sub);
                if (!placed)
                    return tvx::Status::failure(1, std::string("Cannot copy a ") + sub->dxfName() +
                                                       ": " + placed.error().message);
                (*placed)->setDatabaseDefaults(target);
                subs.push_back(std::move(*placed));
            }
        ObjectPtr<host::db::BlockTableRecord> block(targetBlock, OpenMode::ForWrite);
        if (!block)
            return tvx::Status::failure(3, "No block to copy into.");
        auto added = block->appendEntity(std::move(copy));
        if (!added)
            return added.error();
        block.close();
        if (subs.empty())
            continue;
        ObjectPtr<Entity> owner(*added, OpenMode::ForWrite);
        if (!owner)
            return tvx::Status::failure(3, "The copy does not open.");
        for (auto& sub : subs)
            if (auto st = appendOwnedCopy(*owner.get(), std::move(sub)); !st)
                return st;
    }
    return tvx::success();
}

// A new, empty block of the target; null when the table refuses it.
ObjectId addBlock(Database& target, const std::string& name, const Point3d& origin)
{
    ObjectPtr<host::db::SymbolTable> table(target.blockTableId(), OpenMode::ForWrite);
    auto record = std::make_unique<host::db::BlockTableRecord>(name);
    record->setOrigin(origin);
    auto added =
        table ? table->add(std::move(record)) : tvx::Result<ObjectId>::failure(1, "no block table");
    return added ? *added : ObjectId();
}

// Takes the blocks made for a copy that failed out of the drawing again.
void dropBlocks(const std::vector<ObjectId>& made)
{
    for (ObjectId id : made) {
        ObjectPtr<host::db::BlockTableRecord> block(id, OpenMode::ForWrite);
        if (!block)
            continue;
        for (ObjectId entity : block->entityIds())
            if (ObjectPtr<Entity> e(entity, OpenMode::ForWrite); e)
                (void)e->erase();
        (void)block->erase();
    }
}

// Copies entities of another drawing into `into` of the target, or into a new block of that
// name made for them (with the origin given): the blocks they refer to come along,
// each settled before anything is made, so that no block comes to insert itself. Nothing
// changes when the copy fails. The lines say which blocks were copied under another name.
tvx::Status copyWithBlocks(Database& target, const std::string& into, bool newBlock,
                           const Point3d& origin, const std::vector<ObjectId>& ids,
                           std::vector<std::string>& renamedLines)
{
    auto plan = host::db::planBlockCopy(target, ids, into);
    if (!plan)
        return tvx::Status::failure(4, plan.error().message);
    if (!plan->insertsItself.empty())
        return tvx::Status::failure(5, "the block \"" + plan->insertsItself + "\" inserts itself.");
    BlockMap blocks = plan->blocks;
    std::vector<ObjectId> made;
    for (const auto& [source, name] : plan->copies) {
        ObjectPtr<host::db::BlockTableRecord> record(source);
        const Point3d blockOrigin = record ? record->origin() : Point3d();
        record.close();
        const ObjectId copy = addBlock(target, name, blockOrigin);
        if (copy.isNull()) {
            dropBlocks(made);
            return tvx::Status::failure(3, "Cannot make the block " + name + ".");
        }
        made.push_back(copy);
        blocks[source] = copy;
    }
    ObjectId destination = target.findBlock(into);
    if (newBlock) {
        destination = addBlock(target, into, origin);
        if (destination.isNull()) {
            dropBlocks(made);
            return tvx::Status::failure(3, "Cannot make the block " + into + ".");
        }
    }
    const auto fail = [&](tvx::Status st) {
        if (newBlock)
            made.push_back(destination);
        dropBlocks(made);
        return st;
    };
    for (const auto& [source, name] : plan->copies) {
        ObjectPtr<host::db::BlockTableRecord> record(source);
        const std::vector<ObjectId> parts = record ? record->entityIds() : std::vector<ObjectId>{};
        record.close();
        if (auto st = copyEntities(target, blocks[source], parts, host::geom::Matrix3d(), blocks);
            !st)
            return fail(st);
    }
    if (auto st = copyEntities(target, destination, ids, host::geom::Matrix3d(), blocks); !st)
        return fail(st);
    for (const auto& [own, given] : plan->renamed)
        renamedLines.push_back("Block \"" + own + "\" was copied as block \"" + given +
                               "\": the name \"" + own + "\" is that of the block it goes into.");
    return tvx::success();
}

// The block of that name in the drawing, else read from its block file.
tvx::Result<ObjectId> findOrLoadBlock(Editor& ed, Database& db, const std::string& name)
{
    using R = tvx::Result<ObjectId>;
    const std::string bare = fs::path(name).stem().string();
    if (ObjectId id = db.findBlock(bare); !id.isNull())
        return id;
    std::vector<fs::path> folders;
    if (auto* doc = host::app::documentManager().documentOf(&db); doc && !doc->fileName().empty())
        folders.push_back(fs::path(doc->fileName()).parent_path());
    for (const std::string& f : blockSearchPath())
        folders.push_back(f);
    folders.push_back(fs::current_path());
    auto file = host::dxf::findBlockFile(name, folders);
    if (!file)
        return R::failure(1, "Block \"" + name + "\" not found.");
    std::vector<std::string> repairs;
    auto source = host::dxf::readBlockFile(*file, &repairs);
    if (!source)
        return R::failure(2, "Cannot read " + file->string() + ": " + source.error().message);
    // What the reader left out or mended in the file is said, as for a drawing opened.
    if (!repairs.empty()) {
        ed.commandLine().printLine("Reading " + file->filename().string() + " needed " +
                                   std::to_string(repairs.size()) + " repair(s):");
        for (const std::string& line : repairs)
            ed.commandLine().printLine("  " + line);
    }
    ObjectPtr<host::db::BlockTableRecord> space((*source)->modelSpaceId());
    const std::vector<ObjectId> parts = space ? space->entityIds() : std::vector<ObjectId>{};
    space.close();
    std::vector<std::string> renamed;
    if (auto st = copyWithBlocks(db, bare, true, (*source)->insbase(), parts, renamed); !st)
        return R::failure(st.error().code,
                          "Cannot insert " + file->filename().string() + ": " + st.error().message);
    for (const std::string& line : renamed)
        ed.commandLine().printLine(line);
    return db.findBlock(bare);
}

// Copies entities of the drawing into the model space of a new one, with their blocks.
tvx::Status copyInto(Database& out, const std::vector<ObjectId>& ids)
{
    std::vector<std::string> renamed;
    return copyWithBlocks(out, host::db::kModelSpace, false, Point3d(), ids, renamed);
}

void insertCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto name = ed.getString("Enter block name: ", true);
    if (!name.ok() || name.value.empty())
        return;
    auto block = findOrLoadBlock(ed, *db, name.value);
    if (!block) {
        ed.failCommand(block.error().message);
        return;
    }
    // Scale factors given before the point ("XS", "YS", "ZS") are not asked again.
    std::optional<double> presetX, presetY, presetZ;
    PromptResult<Point3d> at;
    for (;;) {
        ed.initGet(0, "XS YS ZS");
        at = ed.getPoint("Specify insertion point: ");
        if (at.status != PromptStatus::Keyword)
            break;
        const std::string axis = at.keyword;
        ed.initGet(kNoZero, "");
        auto factor = ed.getReal("Specify " + axis.substr(0, 1) + " scale factor <1>: ");
        if (factor.status == PromptStatus::Cancel)
            return;
        const double value = factor.ok() ? factor.value : 1.0;
        (axis == "XS" ? presetX : axis == "YS" ? presetY : presetZ) = value;
    }
    if (!at.ok())
        return;
    double x = presetX.value_or(1.0), y = presetY.value_or(x);
    if (!presetX && !presetY) {
        ed.initGet(kNoZero, "");
        auto sx = ed.getReal("Enter X scale factor <1>: ");
        if (sx.status == PromptStatus::Cancel)
            return;
        x = sx.ok() ? sx.value : 1.0;
        ed.initGet(kNoZero, "");
        auto sy = ed.getReal("Enter Y scale factor <use X scale factor>: ");
        if (sy.status == PromptStatus::Cancel)
            return;
        y = sy.ok() ? sy.value : x;
    }
    const double z = presetZ.value_or(x);
    auto rotation = ed.getAngle("Specify rotation angle <0>: ", at.value);
    if (rotation.status == PromptStatus::Cancel)
        return;

    // A block drawn in other units than the drawing's is scaled to them, as the host does.
    double unitScale = 1.0;
    if (ObjectPtr<host::db::BlockTableRecord> def(*block); def) {
        const double from = metresPerUnit(def->insertUnits()), to = metresPerUnit(db->insunits());
        if (from > 0 && to > 0)
            unitScale = from / to;
    }
    auto ref = std::make_unique<host::db::BlockReference>(ed.ucsToWorld(at.value), *block);
    // The block lies in the user's XY plane, its rotation counted from the user X axis: rotation
    // 0 lines it up with the user's system.
    host::geom::Point3d ucsOrigin;
    host::geom::Vector3d ucsX, ucsY, ucsZ;
    ed.ucs().getCoordSystem(ucsOrigin, ucsX, ucsY, ucsZ);
    ref->setNormal(ucsZ);
    ref->setRotation(ed.ucsAngleInPlane(rotation.ok() ? rotation.value : 0.0, ucsZ));
    if (auto st =
            ref->setScaleFactors(host::geom::Scale3d{x * unitScale, y * unitScale, z * unitScale});
        !st) {
        ed.failCommand(st.error().message);
        return;
    }
    ref->setDatabaseDefaults(*db);
    if (auto layer = ed.sysVars().getString("CLAYER"))
        ref->setLayer(*layer);
    // Attribute values: asked for when ATTREQ is on, else the defaults.
    std::vector<std::unique_ptr<host::db::Attribute>> attributes;
    const bool ask = ed.sysVars().getInt("ATTREQ").value_or(1) != 0;
    const host::geom::Matrix3d xform = ref->blockTransform();
    ObjectPtr<host::db::BlockTableRecord> definition(*block);
    const std::vector<ObjectId> parts =
        definition ? definition->entityIds() : std::vector<ObjectId>{};
    definition.close();
    for (ObjectId part : parts) {
        ObjectPtr<host::db::AttributeDefinition> def(part);
        if (!def || def->isConstant())
            continue;
        auto attribute = std::make_unique<host::db::Attribute>();
        attribute->setAttributeFromBlock(*def, xform);
        if (ask) {
            auto value = ed.getString((def->prompt().empty() ? def->tag() : def->prompt()) + " <" +
                                          def->textString() + ">: ",
                                      true);
            if (!value.ok())
                return;
            if (!value.value.empty())
                attribute->setTextString(value.value);
        }
        attributes.push_back(std::move(attribute));
    }
    auto added = db->appendToModelSpace(std::move(ref));
    if (!added) {
        ed.failCommand("Cannot insert the block: " + added.error().message);
        return;
    }
    ObjectPtr<host::db::BlockReference> placed(*added, OpenMode::ForWrite);
    for (auto& a : attributes)
        placed->appendAttribute(std::move(a));
}

void wblockCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto file = ed.getString("Enter file name: ", true);
    if (!file.ok() || file.value.empty())
        return;
    std::string path = file.value;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (fs::path(path).extension().empty() || fs::path(path).extension() == ".dwg")
        path = fs::path(path).replace_extension(".dxf").string();
    std::error_code ec;
    if (fs::exists(path, ec)) {
        ed.initGet(0, "Yes No");
        auto replace =
            ed.getKword("A drawing with this name already exists. Overwrite it? [Yes/No] <N>: ");
        if (replace.status == PromptStatus::Cancel || !replace.ok() || replace.value != "Yes")
            return;
    }
    auto existing =
        ed.getString("Enter name of existing block or [*] <define new drawing>: ", true);
    if (!existing.ok())
        return;
    Database out(true);
    std::vector<ObjectId> written;
    if (existing.value == "*") {
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        const auto ids = space ? space->entityIds() : std::vector<ObjectId>{};
        space.close();
        if (auto st = copyInto(out, ids); !st) {
            ed.failCommand("Cannot write " + path + ": " + st.error().message);
            return;
        }
        out.setInsbase(db->insbase());
    } else if (!existing.value.empty()) {
        ObjectId block = db->findBlock(existing.value);
        if (block.isNull()) {
            ed.failCommand("Block \"" + existing.value + "\" not found.");
            return;
        }
        ObjectPtr<host::db::BlockTableRecord> def(block);
        const auto ids = def->entityIds();
        const Point3d origin = def->origin();
        def.close();
        if (auto st = copyInto(out, ids); !st) {
            ed.failCommand("Cannot write " + path + ": " + st.error().message);
            return;
        }
        out.setInsbase(origin);
    } else {
        auto base = ed.getPoint("Specify insertion base point: ");
        if (!base.ok())
            return;
        auto ids = selectObjects(ed, *db);
        if (!ids.ok())
            return;
        // The objects leave the drawing for the file: one on a locked layer would stay behind.
        ids.value = withoutLocked(ed, ids.value);
        if (ids.value.empty()) {
            ed.failCommand("No objects selected: no file written.");
            return;
        }
        if (auto st = copyInto(out, ids.value); !st) {
            ed.failCommand("Cannot write " + path + ": " + st.error().message);
            return;
        }
        out.setInsbase(ed.ucsToWorld(base.value));
        written = ids.value;
    }
    if (auto st = host::app::documentManager().writeDatabase(out, path); !st) {
        ed.failCommand("Cannot write " + path + ": " + st.error().message);
        return;
    }
    // The selected objects leave the drawing, as the host's WBLOCK does; OOPS brings them back.
    std::vector<ObjectId> erased;
    for (ObjectId id : written) {
        ObjectPtr<Entity> e(id, OpenMode::ForWrite);
        if (e && e->erase())
            erased.push_back(id);
    }
    if (!written.empty())
        selectionState().lastErased = erased;
}

} // namespace

void setBlockSearchPath(std::vector<std::string> folders)
{
    blockSearchPath() = std::move(folders);
}

void registerBlockCommands(Editor& editor)
{
    Editor* ed = &editor;
    editor.commandStack().addCommand(kHostCommandGroup, "INSERT", "INSERT", kCmdModal,
                                     [ed] { insertCommand(*ed); });
    editor.commandStack().addCommand(kHostCommandGroup, "WBLOCK", "WBLOCK", kCmdModal,
                                     [ed] { wblockCommand(*ed); });
    // A symbol's slide is made next to its block file.
    registerSlideCommand(editor);
}

} // namespace host::editor
