// The layout manager: layouts in the "ACAD_LAYOUT" dictionary, each tied to a block of its own;
// the current paper layout's block is the drawing's "*Paper_Space".
#include "platform/host/db/LayoutManager.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ErrorStatus.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Layout.h"
#include "platform/host/db/LinetypeTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Viewport.h"

#include <algorithm>
#include <map>
#include <set>

namespace host::db {
namespace {

// Ties each sheet to a block through ids in both directions, and makes a sheet current by
// exchanging block names rather than contents. Lookups by layout name go through layoutDictionary,
// which makes a missing dictionary with its first two layouts, so even a lookup can write to the
// drawing. Copying runs through cloneInto and copyBlockDefinition, which call each other for
// nested blocks and find or make layers, linetypes and blocks by name in the target. The active
// viewport is a stored id that is checked again whenever it is used.
bool g_createViewports = true;

// Null stands for an invalid id, an erased object and an object of another class alike, so callers
// need one test.
Layout* layoutObject(ObjectId id)
{
    return cast<Layout>(id.isValid() && !id.isErased() ? id.object() : nullptr);
}

std::vector<Layout*> allLayouts(Database& db)
{
    std::vector<Layout*> out;
    auto* dict = cast<Dictionary>(layoutDictionary(db).object());
    if (!dict)
        return out;
    // The order is the dictionary's, not that of the tabs. Entries whose layout is erased are
    // passed over.
    dict->forEachEntry([&](std::string_view, ObjectId id) {
        if (Layout* layout = layoutObject(id))
            out.push_back(layout);
    });
    return out;
}

// A free name for a further paper-space block ("*Paper_Space0", "*Paper_Space1" ...).
std::string freePaperBlockName(const Database& db)
{
    // The first gap is taken: with 0 and 2 in use the name ends in 1.
    for (int n = 0;; ++n) {
        std::string name = std::string(kPaperSpace) + std::to_string(n);
        if (db.findBlock(name).isNull())
            return name;
    }
}

tvx::Result<ObjectId> addLayout(Database& db, std::string_view name, ObjectId block, int tab)
{
    auto* dict = cast<Dictionary>(layoutDictionary(db).object());
    if (!dict)
        return dbError(ErrorStatus::InvalidInput, "the drawing has no layout dictionary");
    auto layout = std::make_unique<Layout>(std::string(name));
    // Tab and block are set while the layout is still owned here; setAt takes it over.
    layout->setTabOrder(tab);
    layout->setBlockTableRecordId(block);
    dict->assertWriteEnabled();
    auto added = dict->setAt(name, std::move(layout));
    if (!added)
        return added;
    // The link back from the block, which layoutOfBlock reads.
    if (auto* btr = cast<BlockTableRecord>(block.object()))
        btr->setLayoutId(*added);
    return added;
}

// The paper viewport of a new sheet: the whole sheet, looking down on model space.
void addPaperViewport(BlockTableRecord& block, const PlotSettings& plot)
{
    auto vp = std::make_unique<Viewport>();
    // Number 1 marks the sheet's own viewport: layoutViewports puts it first and isWorkingViewport
    // leaves it out.
    vp->setNumber(1);
    vp->setCenterPoint(geom::Point3d(plot.paperWidth / 2, plot.paperHeight / 2, 0));
    vp->setWidth(plot.paperWidth);
    vp->setHeight(plot.paperHeight);
    // The view has the centre and height of the sheet, so one unit shows as one: a sheet of 420 x
    // 297 gets the centre (210, 148.5) and the view height 297.
    vp->setViewCenter(geom::Point2d(plot.paperWidth / 2, plot.paperHeight / 2));
    (void)vp->setViewHeight(plot.paperHeight);
    (void)block.appendEntity(std::move(vp));
}

// Declared ahead because a layer needs its linetype, which ensureLinetype gets through this same
// function.
ObjectId ensureRecordLike(Database& target, TableKind kind, const std::string& name,
                          const DbObject* source);

ObjectId ensureLinetype(Database& target, ObjectId sourceLinetype)
{
    const auto* lt = cast<LinetypeTableRecord>(sourceLinetype.object());
    // An id that leads to no linetype record falls back to ByLayer.
    if (!lt)
        return target.byLayerLinetypeId();
    return ensureRecordLike(target, TableKind::Linetype, lt->name(), lt);
}

// The record of that name in the target; a copy of the source's made when missing.
ObjectId ensureRecordLike(Database& target, TableKind kind, const std::string& name,
                          const DbObject* source)
{
    auto* table = cast<SymbolTable>(target.tableId(kind).object());
    if (!table || name.empty())
        return {};
    // A record of that name in the target wins as it is, even when its properties differ from the
    // source's.
    if (ObjectId found = table->getAt(name); !found.isNull())
        return found;
    std::unique_ptr<SymbolTableRecord> record;
    if (kind == TableKind::Layer) {
        auto layer = std::make_unique<LayerTableRecord>(name);
        if (const auto* from = cast<LayerTableRecord>(source)) {
            (void)layer->setColorIndex(from->colorIndex());
            // The source's linetype id belongs to its own database, so the linetype is found or
            // made in the target and that id is used.
            layer->setLinetypeId(ensureLinetype(target, from->linetypeId()));
        }
        record = std::move(layer);
    } else if (kind == TableKind::Linetype) {
        // Only ensureLinetype asks for this kind, with a record it has already tested, so source
        // is not null here and the cast below holds.
        std::unique_ptr<DbObject> copy = source->clone();
        record.reset(static_cast<LinetypeTableRecord*>(copy.release()));
    } else {
        return {};
    }
    table->assertWriteEnabled();
    auto added = table->add(std::move(record));
    return added ? *added : ObjectId();
}

ObjectId copyBlockDefinition(Database& target, ObjectId sourceBlock, int depth);

// The clone still carries ids of the source database. Layer and linetype are replaced by the
// target's before the copy is appended.
void settleCopy(Database& target, const Entity& source, Entity& copy)
{
    copy.setLayer(
        ensureRecordLike(target, TableKind::Layer, source.layer(), source.layerId().object()));
    const std::string lt = source.linetype();
    if (lt.empty() || lt == "ByLayer" || lt == "BYLAYER")
        copy.setLinetype(target.byLayerLinetypeId());
    else if (lt == "ByBlock" || lt == "BYBLOCK")
        copy.setLinetype(target.byBlockLinetypeId());
    else
        copy.setLinetype(ensureLinetype(target, source.linetypeId()));
    // Extended data needs its applications registered in the target.
    for (const TypedValue& v : source.allXData())
        if (v.code() == 1001)
            (void)target.registerApp(v.asString());
}

// Stops at the first entity whose block cannot be copied or that cannot be appended. Copies made
// until then stay in the block and in the map.
tvx::Status cloneInto(Database& target, ObjectId targetBlock, const std::vector<ObjectId>& sources,
                      IdMap& map, int depth)
{
    for (ObjectId id : sources) {
        ObjectPtr<Entity> e(id);
        if (!e || e->isErased())
            continue;
        std::unique_ptr<DbObject> cloned = e->clone();
        auto* copy = cast<Entity>(cloned.get());
        if (!copy)
            continue;
        settleCopy(target, *e, *copy);
        if (auto* ref = cast<BlockReference>(copy)) {
            // The definition must exist in the target before the reference is appended. In the
            // same database it is found by name and nothing is copied.
            ObjectId def = copyBlockDefinition(target, ref->blockTableRecord(), depth + 1);
            if (def.isNull())
                return tvx::Status::failure(2, "Cannot copy the block " + ref->blockName() + ".");
            ref->setBlockTableRecord(def);
        }
        if (auto* vp = cast<Viewport>(copy)) {
            std::vector<ObjectId> frozen;
            // Frozen layers are ids too, so each is exchanged for the target's layer of the same
            // name; ids that lead to no layer are dropped.
            for (ObjectId layer : vp->frozenLayers())
                if (const auto* rec = cast<LayerTableRecord>(layer.object()))
                    frozen.push_back(ensureRecordLike(target, TableKind::Layer, rec->name(), rec));
            vp->setFrozenLayersAsRead(std::move(frozen));
        }
        // Ownership passes from the general pointer to one of type Entity, as appendEntity takes
        // it. Until here an early exit frees the clone through cloned.
        cloned.release();
        std::unique_ptr<Entity> entity(copy);
        // Opened anew for each entity, so that it is not held open while the next entity's block
        // definition is copied.
        ObjectPtr<BlockTableRecord> block(targetBlock, OpenMode::ForWrite);
        if (!block)
            return tvx::Status::failure(3, "No block to copy into.");
        auto added = block->appendEntity(std::move(entity));
        if (!added)
            return added.error();
        map.emplace_back(id, *added);
        const auto* sourceRef = cast<BlockReference>(e.get());
        if (!sourceRef)
            continue;
        ObjectPtr<BlockReference> made(*added, OpenMode::ForWrite);
        // Attributes are objects with ids of their own: each is cloned, settled and appended to
        // the new reference, and its pair follows the reference's in the map.
        for (ObjectId attId : sourceRef->attributeIds()) {
            ObjectPtr<Attribute> att(attId);
            if (!att || att->isErased())
                continue;
            std::unique_ptr<DbObject> attClone = att->clone();
            auto* attCopy = cast<Attribute>(attClone.get());
            if (!attCopy)
                continue;
            settleCopy(target, *att, *attCopy);
            attClone.release();
            auto appended = made->appendAttribute(std::unique_ptr<Attribute>(attCopy));
            if (appended)
                map.emplace_back(attId, *appended);
        }
    }
    return tvx::success();
}

ObjectId copyBlockDefinition(Database& target, ObjectId sourceBlock, int depth)
{
    // Entities copied directly have depth 0 and the blocks they refer to depth 1, so 16 nested
    // levels are copied. A 17th gives a null id, which cloneInto reports as a failure.
    if (depth > 16)
        return {};
    ObjectPtr<BlockTableRecord> source(sourceBlock);
    if (!source)
        return {};
    const std::string name = source->name();
    // This also ends a cycle: the record is added before its contents, so a block that contains
    // itself finds the record already there.
    if (ObjectId existing = target.findBlock(name); !existing.isNull())
        return existing;
    // Parts and origin are taken out first so that the source record can be closed before the
    // target's table is opened for writing; both may be in one database.
    const std::vector<ObjectId> parts = source->entityIds();
    const geom::Point3d origin = source->origin();
    source.close();
    ObjectId made;
    {
        // The braces close the table before cloneInto runs, as a nested block opens it for writing
        // again.
        ObjectPtr<SymbolTable> table(target.blockTableId(), OpenMode::ForWrite);
        auto record = std::make_unique<BlockTableRecord>(name);
        record->setOrigin(origin);
        auto added = table ? table->add(std::move(record))
                           : tvx::Result<ObjectId>::failure(1, "no block table");
        if (!added)
            return {};
        made = *added;
    }
    IdMap ignored;
    if (!cloneInto(target, made, parts, ignored, depth))
        return {};
    return made;
}

} // namespace

ObjectId layoutDictionary(Database& db)
{
    auto* nod = cast<Dictionary>(db.namedObjectsDictionaryId().object());
    if (!nod)
        return {};
    // An erased dictionary counts as missing and is replaced.
    if (ObjectId found = nod->getAt(kLayoutDictionary); found.isValid() && !found.isErased())
        return found;
    nod->assertWriteEnabled();
    // Entered before the layouts are added: addLayout calls this function again and must find the
    // dictionary, or it would go on making new ones.
    auto made = nod->setAt(kLayoutDictionary, std::make_unique<Dictionary>());
    if (!made)
        return {};
    (void)addLayout(db, kModelLayout, db.modelSpaceId(), 0);
    (void)addLayout(db, "Layout1", db.paperSpaceId(), 1);
    return *made;
}

ObjectId findLayout(Database& db, std::string_view name)
{
    // Both names pass through upperKey, so spellings that differ only in case name the same
    // layout.
    for (Layout* layout : allLayouts(db))
        if (upperKey(layout->layoutName()) == upperKey(name))
            return layout->objectId();
    return {};
}

std::vector<std::string> layoutNames(Database& db)
{
    std::vector<std::string> names;
    for (Layout* layout : allLayouts(db))
        names.push_back(layout->layoutName());
    // Sorted as plain strings, so "Layout10" comes before "Layout2"; the tab order plays no part.
    std::sort(names.begin(), names.end());
    return names;
}

ObjectId layoutOfBlock(ObjectId block)
{
    const auto* btr = cast<BlockTableRecord>(block.isValid() ? block.object() : nullptr);
    // An ordinary block gives a null id, as does an id that is not valid.
    return btr && btr->isLayout() ? btr->layoutId() : ObjectId();
}

void setCreateViewportsInNewLayouts(bool on)
{
    // One setting for all databases, not one for each drawing.
    g_createViewports = on;
}

bool createViewportsInNewLayouts()
{
    return g_createViewports;
}

tvx::Result<ObjectId> createLayout(Database& db, std::string_view name)
{
    if (name.empty())
        return dbError(ErrorStatus::InvalidKey, "a layout needs a name");
    // Name and duplicate are checked before anything is made, so a refusal leaves no block behind.
    if (!findLayout(db, name).isNull())
        return dbError(ErrorStatus::DuplicateKey, quoted(name) + " exists already");
    // The new sheet goes after the highest tab: with tabs 0, 1 and 2 it gets 3.
    int tab = 0;
    for (Layout* layout : allLayouts(db))
        tab = std::max(tab, layout->tabOrder());
    ObjectId block;
    {
        ObjectPtr<SymbolTable> table(db.blockTableId(), OpenMode::ForWrite);
        if (!table)
            return dbError(ErrorStatus::InvalidInput, "the drawing has no block table");
        // The block starts under a numbered name; it becomes the drawing's paper space only when
        // setCurrentLayout exchanges the names.
        auto added = table->add(std::make_unique<BlockTableRecord>(freePaperBlockName(db)));
        if (!added)
            return added;
        block = *added;
    }
    auto layout = addLayout(db, name, block, tab + 1);
    if (!layout)
        return layout;
    if (g_createViewports)
        if (auto* btr = cast<BlockTableRecord>(block.object()))
            addPaperViewport(*btr, layoutObject(*layout)->plotSettings());
    return layout;
}

tvx::Result<ObjectId> cloneLayout(Database& db, ObjectId layoutId, std::string_view newName,
                                  int tabOrder)
{
    const Layout* source = layoutObject(layoutId);
    if (!source || source->isModelLayout())
        return dbError(ErrorStatus::InvalidInput, "no paper layout to clone");
    const PlotSettings plot = source->plotSettings();
    const ObjectId sourceBlock = source->blockTableRecordId();
    const bool creating = g_createViewports;
    // The source's own viewport is copied with its entities, so one made here would give the sheet
    // two of number 1. The setting is put back before the result is tested, on failure too.
    g_createViewports = false;
    auto made = createLayout(db, newName);
    g_createViewports = creating;
    if (!made)
        return made;
    // Makes room at the wanted tab: with sheets at 1, 2 and 3 and tabOrder 2, they move to 1, 3
    // and 4. A tabOrder of at least 1 leaves the model layout at 0.
    for (Layout* layout : allLayouts(db))
        if (layout->objectId() != *made && layout->tabOrder() >= tabOrder)
            layout->setTabOrder(layout->tabOrder() + 1);
    Layout* copy = layoutObject(*made);
    copy->setTabOrder(tabOrder);
    copy->setPlotSettings(plot);
    const auto* from = cast<BlockTableRecord>(sourceBlock.object());
    IdMap map;
    // Source and target are the same database, so layers and blocks are found by name and only the
    // entities are made anew.
    if (from)
        if (auto st = cloneInto(db, copy->blockTableRecordId(), from->entityIds(), map, 0); !st)
            return st.error();
    return made;
}

tvx::Status deleteLayout(Database& db, std::string_view name)
{
    Layout* layout = layoutObject(findLayout(db, name));
    if (!layout)
        return dbError(ErrorStatus::KeyNotFound, quoted(name) + " is no layout");
    if (layout->isModelLayout())
        return dbError(ErrorStatus::CannotBeErased, "the model layout belongs to every drawing");
    Layout* other = nullptr;
    // Without a break the last other paper layout in dictionary order is taken.
    for (Layout* l : allLayouts(db))
        if (l != layout && !l->isModelLayout())
            other = l;
    if (!other)
        return dbError(ErrorStatus::CannotBeErased, "a drawing keeps one paper layout");
    // The drawing's paper space passes to another sheet first.
    if (layout->blockTableRecordId() == db.paperSpaceId()) {
        // Asked before setCurrentLayout, which changes the answer. If the user was in the model,
        // the sheet handed paper space is not left current and the model is set again.
        const bool wasCurrent = currentLayoutName(db) == layout->layoutName();
        if (auto st = setCurrentLayout(db, other->layoutName()); !st)
            return st;
        if (!wasCurrent)
            db.setCurrentLayoutName(kModelLayout);
    } else if (currentLayoutName(db) == layout->layoutName()) {
        db.setCurrentLayoutName(kModelLayout);
    }
    // An exchange of names leaves ids alone, so this is still the block of the layout to be
    // deleted.
    const ObjectId block = layout->blockTableRecordId();
    if (auto* btr = cast<BlockTableRecord>(block.object())) {
        for (ObjectId e : btr->entityIds())
            if (ObjectPtr<Entity> entity(e, OpenMode::ForWrite); entity)
                (void)entity->erase();
    }
    if (auto* dict = cast<Dictionary>(layoutDictionary(db).object())) {
        // The entry goes while the layout can still give its name; the block is erased last, after
        // its entities and its layout.
        dict->assertWriteEnabled();
        dict->remove(layout->layoutName());
    }
    (void)layout->erase();
    if (ObjectPtr<BlockTableRecord> btr(block, OpenMode::ForWrite); btr)
        (void)btr->erase();
    return tvx::success();
}

tvx::Status setCurrentLayout(Database& db, std::string_view name)
{
    Layout* layout = layoutObject(findLayout(db, name));
    if (!layout)
        return dbError(ErrorStatus::KeyNotFound, quoted(name) + " is no layout");
    if (!layout->isModelLayout()) {
        const ObjectId paper = db.paperSpaceId();
        const ObjectId block = layout->blockTableRecordId();
        // Only names change hands: if the wanted sheet has "*Paper_Space0", it becomes
        // "*Paper_Space" and the former sheet's block takes "*Paper_Space0". Entities and layout
        // links stay put. Going to the model skips this, so the last sheet remains the drawing's
        // paper space.
        if (block != paper) {
            auto* table = cast<SymbolTable>(db.blockTableId().object());
            if (!table)
                return dbError(ErrorStatus::InvalidInput, "the drawing has no block table");
            if (auto st = table->swapRecordNames(paper, block); !st)
                return st;
        }
    }
    // The layout's own spelling is stored, not the caller's, because other functions compare this
    // name exactly.
    db.setCurrentLayoutName(layout->layoutName());
    return tvx::success();
}

std::string currentLayoutName(const Database& db)
{
    // An empty name means that no layout was set and counts as the model.
    return db.currentLayoutName().empty() ? std::string(kModelLayout) : db.currentLayoutName();
}

std::vector<ObjectId> layoutViewports(ObjectId layoutId)
{
    std::vector<ObjectId> out;
    const Layout* layout = layoutObject(layoutId);
    const auto* block =
        layout ? cast<BlockTableRecord>(layout->blockTableRecordId().object()) : nullptr;
    if (!block)
        return out;
    for (ObjectId id : block->entityIds())
        if (const auto* vp = cast<Viewport>(id.object())) {
            // The sheet's own viewport goes to the front wherever it stands in the block, since
            // currentViewport looks only there; the others keep their order.
            if (vp->number() == 1)
                out.insert(out.begin(), id);
            else
                out.push_back(id);
        }
    return out;
}

namespace {

// A viewport on the sheet of this layout that is on and shows model space.
bool isWorkingViewport(const Layout& layout, ObjectId id)
{
    // The stored viewport may have been erased or switched off since, or be on another sheet, so
    // all of this is tested at each use.
    const auto* vp = cast<Viewport>(id.object());
    return vp && !vp->isErased() && vp->number() != 1 && vp->isOn() &&
           vp->ownerId() == layout.blockTableRecordId();
}

} // namespace

ObjectId currentViewport(Database& db)
{
    const Layout* layout = layoutObject(findLayout(db, currentLayoutName(db)));
    if (!layout || layout->isModelLayout())
        return {};
    // A stored viewport that no longer qualifies is ignored, not cleared, and the sheet's own
    // viewport answers instead.
    if (isWorkingViewport(*layout, layout->activeViewport()))
        return layout->activeViewport();
    const std::vector<ObjectId> viewports = layoutViewports(findLayout(db, layout->layoutName()));
    if (!viewports.empty())
        if (const auto* vp = cast<Viewport>(viewports.front().object()); vp && vp->number() == 1)
            return viewports.front();
    return {};
}

bool inViewportModelSpace(const Database& db)
{
    // The database is const here and findLayout needs one it may change, so the layout is reached
    // through its block.
    if (currentLayoutName(db) == kModelLayout)
        return false;
    // The current paper layout's block is the drawing's paper space.
    const Layout* layout = layoutObject(layoutOfBlock(db.paperSpaceId()));
    return layout && isWorkingViewport(*layout, layout->activeViewport());
}

tvx::Status setCurrentViewport(Database& db, ObjectId viewport)
{
    const ObjectId layoutId = findLayout(db, currentLayoutName(db));
    const Layout* layout = layoutObject(layoutId);
    if (!layout)
        return dbError(ErrorStatus::KeyNotFound, "the current layout cannot be read");
    if (layout->isModelLayout())
        return dbError(ErrorStatus::InvalidInput, "model space has no viewports of a sheet");
    const auto* vp = cast<Viewport>(viewport.object());
    // Both a null id and the sheet's own viewport mean working on the paper, and both are stored
    // as null.
    const bool paper = viewport.isNull() ||
                       (vp && vp->number() == 1 && vp->ownerId() == layout->blockTableRecordId());
    if (!paper && !isWorkingViewport(*layout, viewport))
        return dbError(ErrorStatus::InvalidInput,
                       "no viewport of the sheet that is on and shows model space");
    const ObjectId active = paper ? ObjectId() : viewport;
    // Nothing is opened for writing when the viewport is already the active one.
    if (layout->activeViewport() == active)
        return tvx::success();
    ObjectPtr<Layout> writable(layoutId, OpenMode::ForWrite);
    if (!writable)
        return dbError(ErrorStatus::InvalidInput, "the current layout cannot be changed");
    writable->setActiveViewport(active);
    return tvx::success();
}

tvx::Status cloneEntitiesInto(Database& target, ObjectId targetBlock,
                              const std::vector<ObjectId>& sources, IdMap& map)
{
    // Pairs are added to what the map already holds, a source id first and its copy second.
    return cloneInto(target, targetBlock, sources, map, 0);
}

} // namespace host::db
