// Block definitions copied from block files, and block references with their attributes.
#include "platform/cadkitarx/BlockInsert.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockCopyPlan.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ComplexEntity.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/LinetypeTableRecord.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/editor/CopyCommands.h"
#include "platform/host/editor/Editor.h"

#include <filesystem>
#include <map>
#include <set>

namespace db = host::db;
using db::ObjectId;
using db::ObjectPtr;
using db::OpenMode;

namespace {

// Each message is framed by newlines so it stands on lines of its own; the text may itself hold
// line breaks, as the list of repairs does.
void report(const std::string& text)
{
    host::editor::editor().commandLine().print("\n" + text + "\n");
}

// The type is checked while `copy` still owns the clone, so a clone of another type is destroyed
// on return and the caller gets null. Ownership passes on with release() after that check has
// succeeded.
template <typename T> std::unique_ptr<T> cloneAs(const db::DbObject& object)
{
    std::unique_ptr<db::DbObject> copy = object.clone();
    if (!dynamic_cast<T*>(copy.get()))
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(copy.release()));
}

// Copies what entities of another drawing refer to into the target drawing: layers, linetypes
// and styles by name, blocks as `prepare` settled them.
class BlockCopier {
public:
    explicit BlockCopier(db::Database& target) : m_target(target) {}

    // Settles and makes the blocks that `entities` refer to, for copying them into the block
    // named `into` (made for them, or the target's; empty for an anonymous one): each source
    // block is the target's of its name, or a copy, under a free name where its own would make
    // `into` insert itself (named in `renamed`). False, with the reason in `error` and nothing
    // changed, when a block cannot be settled (one that inserts itself) or made.
    bool prepare(const std::vector<ObjectId>& entities, const std::string& into,
                 std::vector<std::pair<std::string, std::string>>& renamed, std::string& error)
    {
        auto plan = db::planBlockCopy(m_target, entities, into);
        if (!plan) {
            error = plan.error().message;
            return false;
        }
        // A plan can come back without an error and still name a block that inserts itself. No
        // block has been made yet at this point, so there is nothing to drop.
        if (!plan->insertsItself.empty()) {
            error = "der Block '" + plan->insertsItself + "' fügt sich selbst ein";
            return false;
        }
        // Source blocks that the plan matched to a block of the target are mapped straight to it;
        // entries with a null target are passed over here.
        for (const auto& [source, target] : plan->blocks)
            if (!target.isNull())
                m_copied[source] = target;
        // The blocks are made empty in this first pass and filled in the second. If A inserts B
        // and A comes first in the plan, filling A at once would find no entry for B in
        // `m_copied`, and copyEntity would fail.
        for (const auto& [source, name] : plan->copies) {
            ObjectPtr<db::BlockTableRecord> src(source);
            const host::geom::Point3d origin = src ? src->origin() : host::geom::Point3d();
            src.close();
            const ObjectId made = addBlock(name, origin);
            if (made.isNull()) {
                error = "Block '" + name + "' kann nicht angelegt werden";
                // Takes out the blocks made in earlier rounds. `m_copied` keeps their ids, so
                // after a false answer this copier must not be used to copy entities; the callers
                // return at once.
                dropMade();
                return false;
            }
            m_copied[source] = made;
        }
        // By now every planned block has an id in `m_copied`, so the order in which they are
        // filled does not matter. A source block that cannot be opened gives an empty copy, while
        // an entity that fails to copy ends the whole preparation.
        for (const auto& [source, name] : plan->copies) {
            ObjectPtr<db::BlockTableRecord> src(source);
            const std::vector<ObjectId> parts = src ? src->entityIds() : std::vector<ObjectId>{};
            src.close();
            for (ObjectId id : parts)
                if (!copyEntity(id, m_copied[source])) {
                    error = "ein Objekt des Blocks '" + name + "' kann nicht kopiert werden";
                    dropMade();
                    return false;
                }
        }
        // Handed out on success alone, so callers never announce a new name for a block that was
        // dropped again.
        renamed = plan->renamed;
        return true;
    }

    // A new block definition holding the entities of `sourceBlock` (a file's model space, whose
    // blocks `prepare` settled for it); null on failure, the blocks made for it taken out again.
    ObjectId copyBlock(ObjectId sourceBlock, const std::string& name,
                       const host::geom::Point3d& origin)
    {
        ObjectPtr<db::BlockTableRecord> src(sourceBlock);
        if (!src)
            return {};
        // The ids are taken as a list of their own, so the source block can be closed before its
        // entities are opened one by one.
        const std::vector<ObjectId> parts = src->entityIds();
        src.close();
        const ObjectId made = addBlock(name, origin);
        if (made.isNull()) {
            // `m_made` still lists the nested blocks that `prepare` made, so a refused name takes
            // those out as well and leaves no orphaned definitions.
            dropMade();
            return {};
        }
        for (ObjectId id : parts)
            if (!copyEntity(id, made)) {
                m_made.push_back(made);
                dropMade();
                return {};
            }
        return made;
    }

    // Copies one entity into a block of the target (a space or a definition); the copy's id,
    // null when it could not be copied or there was nothing to copy.
    ObjectId copyEntityInto(ObjectId sourceId, ObjectId targetBlock)
    {
        ObjectId made;
        return copyEntity(sourceId, targetBlock, &made) ? made : ObjectId();
    }

    // Copies one entity into a block of the target; `made` receives the copy's id.
    bool copyEntity(ObjectId sourceId, ObjectId targetBlock, ObjectId* made = nullptr)
    {
        ObjectPtr<db::Entity> src(sourceId);
        if (!src)
            return true; // nothing to copy
        auto copy = cloneAs<db::Entity>(*src);
        if (!copy)
            return false;
        // The clone still carries ids of the source drawing, which mean nothing in the target.
        // Each one has to be exchanged for a target id before the clone is appended.
        copy->setLayer(layer(src->layerId()));
        copy->setLinetype(linetype(src->linetypeId()));
        // The style id is read from the clone, which still holds the source's value; style() looks
        // up its name in the source drawing and answers the target's style.
        if (auto* text = dynamic_cast<db::Text*>(copy.get()))
            text->setTextStyle(style(text->textStyle()));
        if (auto* mtext = dynamic_cast<db::MText*>(copy.get()))
            mtext->setTextStyle(style(mtext->textStyle()));
        std::vector<ObjectId> attributes;
        if (auto* ref = dynamic_cast<db::BlockReference*>(copy.get())) {
            // Works only for blocks that `prepare` settled, so `prepare` must have run over these
            // entities first. An unsettled block fails the copy rather than leaving a reference to
            // a block of the other drawing.
            ObjectId nested = block(ref->blockTableRecord());
            if (nested.isNull())
                return false;
            ref->setBlockTableRecord(nested);
            // The attribute ids come from the source reference and are noted while it is open;
            // they are worked through further down, once the copy has an id.
            attributes = dynamic_cast<const db::BlockReference&>(*src).attributeIds();
        }
        registerApplications(*copy);
        src.close();

        ObjectPtr<db::BlockTableRecord> target(targetBlock, OpenMode::ForWrite);
        if (!target)
            return false;
        // Ownership moves to the block here and `copy` is empty afterwards, so the later steps
        // reach the new entity through its id in `added`.
        auto added = target->appendEntity(std::move(copy));
        if (!added)
            return false;
        target.close();
        // Filled before the vertices and attributes are copied, so `made` can hold an id although
        // the answer turns out false. Callers have to go by the return value.
        if (made)
            *made = *added;
        if (!copyVertices(sourceId, *added))
            return false;
        if (attributes.empty())
            return true;

        // The attributes are appended once the reference is part of the target drawing. One that
        // cannot be opened or appended is left out, and the reference still counts as copied.
        ObjectPtr<db::BlockReference> ref(*added, OpenMode::ForWrite);
        for (ObjectId attId : attributes) {
            ObjectPtr<db::Attribute> att(attId);
            if (!att)
                continue;
            auto attCopy = cloneAs<db::Attribute>(*att);
            attCopy->setLayer(layer(att->layerId()));
            attCopy->setLinetype(linetype(att->linetypeId()));
            attCopy->setTextStyle(style(att->textStyle()));
            if (ref)
                (void)ref->appendAttribute(std::move(attCopy));
        }
        return true;
    }

private:
    // A copied polyline or mesh owns no vertices or faces yet: copies of the source's join it in
    // its new drawing, on the layers found there. A reference's attributes are copied apart.
    bool copyVertices(ObjectId sourceId, ObjectId copyId)
    {
        // The copies are gathered first and the source is closed at the end of the inner scope,
        // before the new entity is opened for writing.
        std::vector<std::unique_ptr<db::Entity>> vertices;
        {
            ObjectPtr<db::ComplexEntity> source(sourceId);
            // A source that is no complex entity has nothing to bring along, which counts as
            // success. References are turned away here because copyEntity copies their attributes
            // itself; taking them here too would double them.
            if (!source || source->isKindOf<db::BlockReference>())
                return true;
            for (ObjectId id : source->subEntityIds()) {
                ObjectPtr<db::Entity> vertex(id);
                if (!vertex || vertex->isErased())
                    continue;
                auto copy = cloneAs<db::Entity>(*vertex);
                if (!copy)
                    return false;
                copy->setLayer(layer(vertex->layerId()));
                copy->setLinetype(linetype(vertex->linetypeId()));
                vertices.push_back(std::move(copy));
            }
        }
        if (vertices.empty())
            return true;
        ObjectPtr<db::Entity> copy(copyId, OpenMode::ForWrite);
        if (!copy)
            return false;
        // The order of the source is kept, since it gives a polyline its course. A refusal midway
        // answers false with the earlier vertices already appended.
        for (auto& vertex : vertices)
            if (!host::editor::appendOwnedCopy(*copy.get(), std::move(vertex)))
                return false;
        return true;
    }

    // In extended data, group code 1001 carries the name of the application that the following
    // values belong to. That name has to be registered in the drawing that holds the entity, so it
    // is done before the copy is appended.
    void registerApplications(const db::Entity& entity)
    {
        for (const auto& tv : entity.allXData())
            if (tv.code() == 1001)
                (void)m_target.registerApp(tv.asString());
    }

    // Empty when the record cannot be opened. linetype(), layer() and style() take an empty name
    // as the sign to fall back on the target's default.
    template <typename Record> std::string nameOf(ObjectId id)
    {
        ObjectPtr<Record> record(id);
        return record ? record->name() : std::string();
    }

    // Finds the target's linetype by name, falling back to ByLayer when the source has none that
    // can be opened. An equally named linetype is used even if its pattern differs; otherwise a
    // clone is added to the table.
    ObjectId linetype(ObjectId sourceId)
    {
        std::string name = nameOf<db::LinetypeTableRecord>(sourceId);
        if (name.empty())
            return m_target.byLayerLinetypeId();
        if (ObjectId found = m_target.findLinetype(name); !found.isNull())
            return found;
        ObjectPtr<db::LinetypeTableRecord> src(sourceId);
        return addRecord(m_target.linetypeTableId(), cloneAs<db::SymbolTableRecord>(*src));
    }

    // Works like linetype(), with layer 0 as the fallback. Since a layer refers to a linetype
    // itself, a missing layer may bring in two records: its linetype first, then the layer that
    // points to it.
    ObjectId layer(ObjectId sourceId)
    {
        std::string name = nameOf<db::LayerTableRecord>(sourceId);
        if (name.empty())
            return m_target.layerZeroId();
        if (ObjectId found = m_target.findLayer(name); !found.isNull())
            return found;
        ObjectPtr<db::LayerTableRecord> src(sourceId);
        auto copy = cloneAs<db::LayerTableRecord>(*src);
        ObjectId lt = linetype(src->linetypeId());
        // Without this the cloned layer would keep a linetype id of the source drawing.
        copy->setLinetypeId(lt);
        return addRecord(m_target.layerTableId(), std::move(copy));
    }

    // The same lookup by name for text styles, with the target's standard style as the fallback.
    ObjectId style(ObjectId sourceId)
    {
        std::string name = nameOf<db::TextStyleTableRecord>(sourceId);
        if (name.empty())
            return m_target.standardTextStyleId();
        if (ObjectId found = m_target.findTextStyle(name); !found.isNull())
            return found;
        ObjectPtr<db::TextStyleTableRecord> src(sourceId);
        return addRecord(m_target.textStyleTableId(), cloneAs<db::SymbolTableRecord>(*src));
    }

    // A nested block: as `prepare` settled it; null for one it did not.
    ObjectId block(ObjectId sourceId)
    {
        // Looked up with find, because operator[] would enter a null id for an unknown block.
        const auto it = m_copied.find(sourceId);
        return it != m_copied.end() ? it->second : ObjectId();
    }

    // A new, empty block of the target, remembered until the copy is done; null when refused.
    ObjectId addBlock(const std::string& name, const host::geom::Point3d& origin)
    {
        auto record = std::make_unique<db::BlockTableRecord>();
        if (!record->setName(name))
            return {};
        record->setOrigin(origin);
        ObjectPtr<db::SymbolTable> blocks(m_target.blockTableId(), OpenMode::ForWrite);
        if (!blocks)
            return {};
        auto added = blocks->add(std::move(record));
        if (!added)
            return {};
        // Noted only once the table has accepted the record, so dropMade deals with blocks that
        // really are in the drawing.
        m_made.push_back(*added);
        return *added;
    }

    // Takes the blocks made for a copy that failed out of the drawing again.
    void dropMade()
    {
        // The entities are erased before the block that holds them. Results are ignored: this runs
        // after a failure already, and one stubborn object should not keep the others from being
        // taken out.
        for (ObjectId id : m_made) {
            ObjectPtr<db::BlockTableRecord> made(id, OpenMode::ForWrite);
            if (!made)
                continue;
            for (ObjectId entity : made->entityIds())
                if (ObjectPtr<db::Entity> e(entity, OpenMode::ForWrite); e)
                    (void)e->erase();
            (void)made->erase();
        }
        // Emptying the list makes a second call harmless.
        m_made.clear();
    }

    // A null record, from a clone of an unexpected type, and a refusal by the table both give a
    // null id, which layer(), linetype() and style() pass on to their caller.
    ObjectId addRecord(ObjectId tableId, std::unique_ptr<db::SymbolTableRecord> record)
    {
        if (!record)
            return {};
        ObjectPtr<db::SymbolTable> table(tableId, OpenMode::ForWrite);
        if (!table)
            return {};
        auto added = table->add(std::move(record));
        return added ? *added : ObjectId();
    }

    // Held by reference, so the target database must outlive the copier.
    db::Database& m_target;
    // Source block id to target block id, whether matched or newly made. `prepare` fills it and
    // block() reads it.
    std::map<ObjectId, ObjectId> m_copied;
    // Blocks added by this copier. The list is not emptied when `prepare` succeeds, so that a
    // later failure in copyBlock can still remove the nested blocks.
    std::vector<ObjectId> m_made;
};

// The block name a file or path stands for: the last part of the path, both separators taken,
// without its extension.
std::string baseNameOf(const std::string& path)
{
    // "C:\lib\door.v2.dxf" gives "door.v2", as only the last extension goes. ".dxf" stays whole
    // because its dot is the first character, and "lib/" gives an empty name, which callers have
    // to expect. Dots in folder names do not count, since the folder is cut off first.
    std::size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

} // namespace

ObjectId BlockDefLoad(const CString& file, const CString& name)
{
    return BlockDefLoad(nullptr, file, name);
}

ObjectId BlockDefLoad(db::Database* database, const CString& file, const CString& name)
{
    db::Database* target = database ? database : db::workingDatabase();
    if (!target || file.IsEmpty())
        return {};
    // The file is looked for before the name is checked, so a missing file gives null even when
    // the drawing already has a block of that name.
    auto path = host::dxf::findBlockFile(file.str(), {std::filesystem::current_path()});
    if (!path) {
        report("Blockdatei '" + file.str() + "' nicht gefunden.");
        return {};
    }
    std::string blockName = name.IsEmpty() ? baseNameOf(file.str()) : name.str();
    // "*" asks for a new anonymous block each time, so no existing one is looked up. For other
    // names the existing block is answered before the file is read; a file changed since then does
    // not update it.
    if (blockName != "*")
        if (ObjectId existing = target->findBlock(blockName); !existing.isNull())
            return existing;
    std::vector<std::string> repairs;
    // `source` owns the file's drawing, and the ids gathered from it below are valid only while it
    // lives. It has to stay until copyBlock has finished.
    auto source = host::dxf::readBlockFile(*path, &repairs);
    if (!source) {
        report("Blockdatei '" + path->string() +
               "' kann nicht gelesen werden: " + source.error().message);
        return {};
    }
    // What the reader left out or mended in the file is said, as for a drawing opened.
    if (!repairs.empty()) {
        std::string text = "Blockdatei '" + path->string() + "' brauchte " +
                           std::to_string(repairs.size()) + " Reparatur(en):";
        for (const std::string& line : repairs)
            text += "\n  " + line;
        report(text);
    }
    std::vector<ObjectId> parts;
    if (ObjectPtr<db::BlockTableRecord> space((*source)->modelSpaceId()); space)
        parts = space->entityIds();
    BlockCopier copier(*target);
    std::vector<std::pair<std::string, std::string>> renamed;
    std::string error;
    // An anonymous block has no name that a nested block could clash with, so an empty name is
    // passed for "*".
    if (!copier.prepare(parts, blockName == "*" ? std::string() : blockName, renamed, error)) {
        report("Blockdatei '" + path->string() + "' kann nicht geladen werden: " + error + ".");
        return {};
    }
    // The file's insertion base becomes the base point of the block, the reverse of what
    // BlockToDatabase writes.
    ObjectId made = copier.copyBlock((*source)->modelSpaceId(), blockName == "*" ? "*U" : blockName,
                                     (*source)->insbase());
    if (made.isNull()) {
        report("Block '" + blockName + "' konnte nicht angelegt werden.");
        return {};
    }
    // Told after the block has been made, so that a failed load does not report names that were
    // never used. An example is a file loaded as "door" that holds a block "door" of its own.
    for (const auto& [own, given] : renamed)
        report("Blockdatei '" + path->string() + "': ihr Block '" + own +
               "' heißt wie der Block, " + "den sie anlegt, und wird als Block '" + given +
               "' übernommen.");
    return made;
}

std::vector<ObjectId> CopyEntitiesInto(db::Database& target, ObjectId targetBlock,
                                       const std::vector<ObjectId>& sources)
{
    BlockCopier copier(target);
    std::vector<ObjectId> copies;
    copies.reserve(sources.size());
    std::string into;
    // The name is needed so that a nested block of the same name is renamed instead of making the
    // target block insert itself. If the block cannot be opened, the name stays empty.
    if (ObjectPtr<db::BlockTableRecord> block(targetBlock); block)
        into = block->isAnonymous() ? std::string() : block->name();
    std::vector<std::pair<std::string, std::string>> renamed;
    std::string error;
    if (!copier.prepare(sources, into, renamed, error)) {
        report("Objekte können nicht kopiert werden: " + error + ".");
        // As many null ids as there are sources, so that a caller can still match results to
        // sources by index.
        return std::vector<ObjectId>(sources.size());
    }
    for (const auto& [own, given] : renamed)
        report("Block '" + own + "' wird als Block '" + given + "' übernommen: er heißt wie der " +
               "Block, in den kopiert wird.");
    // Unlike copyBlock, a failure here does not stop the run: the entity gets a null id in its
    // place and the next one is tried.
    for (ObjectId id : sources) {
        ObjectId made;
        if (!copier.copyEntity(id, targetBlock, &made))
            made = ObjectId();
        copies.push_back(made);
    }
    return copies;
}

int AttributeEinfuegen(ObjectId blockRef)
{
    ObjectPtr<db::BlockReference> ref(blockRef, OpenMode::ForWrite);
    if (!ref)
        return 0;
    // Tags are compared through upperKey on both sides, not by their raw spelling; storing and
    // looking up must use the same key. With NR present and definitions NR, TITLE and a constant
    // one, a single attribute is added, for TITLE.
    std::set<std::string> present;
    for (ObjectId id : ref->attributeIds())
        if (ObjectPtr<db::Attribute> att(id); att)
            present.insert(db::upperKey(att->tag()));
    ObjectPtr<db::BlockTableRecord> block(ref->blockTableRecord());
    // What the reference takes of its block comes from the command's share of the bound, as an
    // explode's parts do.
    if (!block || !db::takeBlockLook(ref->blockTableRecord()))
        return 0;
    int added = 0;
    // Carries the definitions' positions from block coordinates to where this reference stands,
    // with its scale and rotation.
    host::geom::Matrix3d transform = ref->blockTransform();
    // The block's list holds its other entities too; those do not open as an attribute definition
    // and are skipped.
    for (ObjectId id : block->entityIds()) {
        ObjectPtr<db::AttributeDefinition> def(id);
        if (!def || def->isConstant() || present.count(db::upperKey(def->tag())))
            continue;
        auto att = std::make_unique<db::Attribute>();
        att->setPropertiesFrom(*def);
        att->setAttributeFromBlock(*def, transform);
        if (ref->appendAttribute(std::move(att)))
            ++added;
    }
    return added;
}

ObjectId TarvexInsert(const CString& blockName, const host::geom::Point3d& point, double rotation,
                      const host::geom::Scale3d& scale, const host::geom::Vector3d& normal,
                      const CString& layer, const CString& space)
{
    db::Database* target = db::workingDatabase();
    if (!target || blockName.IsEmpty())
        return {};
    std::string base = baseNameOf(blockName.str());
    // For "lib/door.dxf" the full text is tried as a block name, then "door", and the file is
    // loaded last. A block "door" already in the drawing therefore wins over the file.
    ObjectId def = target->findBlock(blockName.str());
    if (def.isNull() && !base.empty())
        def = target->findBlock(base);
    if (def.isNull())
        def = BlockDefLoad(target, blockName, CString());
    // A null definition may be passed on: the overload answers it with a null id.
    return TarvexInsert(def, point, rotation, scale, normal, layer, space);
}

ObjectId TarvexInsert(ObjectId blockDef, const host::geom::Point3d& point, double rotation,
                      const host::geom::Scale3d& scale, const host::geom::Vector3d& normal,
                      const CString& layer, const CString& space)
{
    // The reference goes into the drawing that holds the definition: the working one, or a
    // drawing without a document that a tool fills (a scheme drawing beside the plan).
    db::Database* target = blockDef.isNull() ? nullptr : blockDef.database();
    if (!target)
        return {};
    auto ref = std::make_unique<db::BlockReference>(point, blockDef);
    // The defaults come first, so that the normal, rotation, scale and layer set below override
    // them.
    ref->setDatabaseDefaults(*target);
    ref->setNormal(normal);
    ref->setRotation(rotation);
    if (!ref->setScaleFactors(scale))
        return {};
    if (!layer.IsEmpty()) {
        // The layer is made before the space is opened, so it remains in the drawing even if the
        // insertion fails after this.
        ObjectId layerId = tvxLayerUtil::addLayer(layer, CString(), -3, 7, 0, 0, target);
        if (layerId.isNull())
            return {};
        ref->setLayer(layerId);
    }
    // The space is looked up like any block, so the name of a block definition serves as well. An
    // unknown name gives a null id, nothing opens, and the reference is discarded.
    ObjectPtr<db::BlockTableRecord> spaceRecord(target->findBlock(space.str()), OpenMode::ForWrite);
    if (!spaceRecord)
        return {};
    auto added = spaceRecord->appendEntity(std::move(ref));
    if (!added)
        return {};
    // Closed before AttributeEinfuegen opens the new reference for writing. The number of
    // attributes it adds does not affect the result.
    spaceRecord.close();
    AttributeEinfuegen(*added);
    return *added;
}

namespace {

// The definition of a block name or file: the drawing's block, else the file loaded.
ObjectId resolveBlock(db::Database& target, const CString& block)
{
    // Same order as in TarvexInsert: the text as given, its base name, then the file.
    if (block.IsEmpty())
        return {};
    ObjectId def = target.findBlock(block.str());
    if (def.isNull()) {
        const std::string base = baseNameOf(block.str());
        if (!base.empty())
            def = target.findBlock(base);
    }
    if (def.isNull())
        def = BlockDefLoad(&target, block, CString());
    return def;
}

} // namespace

std::unique_ptr<db::BlockReference>
BlockRefErstellen(const CString& block, const host::geom::Point3d& origin,
                  const host::geom::Vector3d& xAxis, const host::geom::Vector3d& yAxis,
                  const CString& layer, const host::geom::Scale3d& scale, const RESBUFCLASS* xdata)
{
    db::Database* target = db::workingDatabase();
    // A zero factor would flatten the block and leave a transform that cannot be inverted.
    if (!target || scale.sx == 0.0 || scale.sy == 0.0 || scale.sz == 0.0)
        return nullptr;
    // Parallel axes give a zero cross product just as zero axes do. This is checked before the
    // block is resolved, so a bad call loads no file.
    const host::geom::Vector3d normal = xAxis.crossProduct(yAxis);
    if (xAxis.isZeroLength() || yAxis.isZeroLength() || normal.isZeroLength())
        return nullptr;
    const ObjectId def = resolveBlock(*target, block);
    if (def.isNull())
        return nullptr;
    const host::geom::Vector3d x = xAxis.normal();
    const host::geom::Vector3d z = normal.normal();
    // y is rebuilt from z and x, so the three stand at right angles even if the given axes do not.
    // With xAxis (2,0,0) and yAxis (1,1,0) the normal is (0,0,2), and the axes become (1,0,0),
    // (0,1,0), (0,0,1). The lengths given have no effect; size comes from `scale`.
    const host::geom::Vector3d y = z.crossProduct(x);
    host::geom::Point3d blockOrigin;
    if (ObjectPtr<db::BlockTableRecord> record(def); record)
        blockOrigin = record->origin();
    // Read from right to left: the base point moves to zero, the block is scaled, then turned and
    // placed at `origin`. With base (10,0,0), scale 2, origin (100,50,0) and world axes, the block
    // point (13,0,0) becomes (3,0,0), (6,0,0) and finally (106,50,0). Scaling before the shift
    // would move the base point off `origin`.
    const host::geom::Matrix3d transform =
        host::geom::Matrix3d::alignCoordSys(origin, x, y, z) *
        host::geom::Matrix3d::scaling(scale) *
        host::geom::Matrix3d::translation(-blockOrigin.asVector());
    auto ref = std::make_unique<db::BlockReference>(origin, def);
    ref->setDatabaseDefaults(*target);
    if (!ref->setBlockTransform(transform))
        return nullptr;
    // An empty name means layer "0" here, whereas TarvexInsert then leaves the reference on its
    // default layer.
    const CString layerName = layer.IsEmpty() ? CString("0") : layer;
    const ObjectId layerId = tvxLayerUtil::addLayer(layerName, CString(), -3, 7, 0, 0, target);
    if (layerId.isNull())
        return nullptr;
    ref->setLayer(layerId);
    if (xdata && !xdata->IsEmpty()) {
        // The application names are registered before the data is attached, as in
        // registerApplications. Items with code 1001 that hold no string are passed over.
        for (const auto& item : xdata->Items())
            if (item.code == 1001)
                if (const auto* name = std::get_if<std::string>(&item.value))
                    (void)target->registerApp(*name);
        if (!ref->setXData(xdata->ToResultBuffer()))
            return nullptr;
    }
    // The reference is still outside the drawing, but the block definition, layer and application
    // names it uses are already in it. It has no attributes yet: AttributeEinfuegen needs the id
    // that appending gives.
    return ref;
}

ObjectId BlockRefEinfuegen(const CString& block, const host::geom::Point3d& origin,
                           const host::geom::Vector3d& xAxis, const host::geom::Vector3d& yAxis,
                           const CString& layer, const host::geom::Scale3d& scale,
                           const RESBUFCLASS* xdata)
{
    std::unique_ptr<db::BlockReference> ref =
        BlockRefErstellen(block, origin, xAxis, yAxis, layer, scale, xdata);
    db::Database* target = db::workingDatabase();
    if (!ref || !target)
        return {};
    auto added = target->appendToModelSpace(std::move(ref));
    if (!added)
        return {};
    // Possible only now that the reference has an id and can be opened through it.
    AttributeEinfuegen(*added);
    return *added;
}

std::unique_ptr<db::Database> BlockToDatabase(ObjectId blockDef)
{
    ObjectPtr<db::BlockTableRecord> block(blockDef);
    if (!block || block->isLayout())
        return nullptr;
    const std::vector<ObjectId> entities = block->entityIds();
    const host::geom::Point3d origin = block->origin();
    block.close();
    auto written = std::make_unique<db::Database>();
    // The entities keep their coordinates and are not shifted to zero; the insertion base records
    // the base point instead. BlockDefLoad reads it back as the block's origin.
    written->setInsbase(origin);
    BlockCopier copier(*written);
    std::vector<std::pair<std::string, std::string>> renamed;
    std::string error;
    // The name of the model space is passed as the block being filled, so the plan treats it as
    // the destination. The reason for a failure is not reported; the caller sees just null.
    if (!copier.prepare(entities, db::kModelSpace, renamed, error))
        return nullptr;
    // copyEntityInto answers null both for a failure and for nothing to copy. Testing first
    // whether the entity opens tells them apart: one that does not open is skipped, one that opens
    // but fails gives up the whole drawing, which `written` then destroys.
    for (ObjectId id : entities)
        if (ObjectPtr<db::Entity>(id) &&
            copier.copyEntityInto(id, written->modelSpaceId()).isNull())
            return nullptr;
    return written;
}
