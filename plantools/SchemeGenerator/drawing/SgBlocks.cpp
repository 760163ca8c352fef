// Symbol and label blocks of the scheme: their files, the layers their content goes to, the
// explode that takes a symbol's connection lines from its block, the entities of a composite
// symbol handed to its parts with their text records, and the section colours.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgSymbolXData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"

#include "plantools/connect/engine/CConnEngine.h"
#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/win/WinModule.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

using host::db::ObjectId;
using host::geom::Extents3d;
using host::geom::Point3d;

namespace {

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// A layer named after a medium ("TWK", "VL"): not "0", no framework name, no fittings layer.
bool isMediumLayerName(const std::string& name)
{
    if (name.empty() || name == "0" || name.find('_') != std::string::npos)
        return false;
    CString upper(name.c_str());
    upper.MakeUpper();
    return upper != "FITTINGS" && upper != "ASHADE";
}

// Gives an empty name when the layer cannot be opened, which isMediumLayerName rejects.
std::string layerName(const ObjectId& layer)
{
    host::db::ObjectPtr<host::db::SymbolTableRecord> record(layer);
    return record ? record->name() : std::string();
}

std::vector<ObjectId> layerIds(const host::db::Database& db)
{
    host::db::ObjectPtr<host::db::SymbolTable> table(db.layerTableId());
    return table ? table->recordIds() : std::vector<ObjectId>();
}

} // namespace

// The user's label folder comes first, then the standard data folder. The standard path is
// returned without a check that the file is there.
CString CSgDrawing::getLabelBlockPath(const CString& name, bool localise) const
{
    CString file;
    file.Format("%s.dwg", name.GetString());
    CString path = labelFolder + file;
    // A user who keeps no label of his own takes the one that comes with the program.
    // Block files are kept as DXF beside their drawing name; either counts as the user's own.
    std::error_code ec;
    const std::string kept = (labelFolder + name).str() + ".dxf";
    // The error code overload makes a failing check count as a missing file instead of throwing.
    // When just the DXF is kept, the path returned still ends in .dwg.
    if (!std::filesystem::exists(path.str(), ec) && !std::filesystem::exists(kept, ec))
        path = schemeDataFolder(DllModule::eStdData) + "Labels/" + file;
    return localise ? basekit::CLocalizer::GetLocalizedFileEx(path) : path;
}

ObjectId CSgDrawing::getTextLayer()
{
    return FrameworkHelpers::GetLayerId(document->getTradeKey(), "TEXTE", "$OHNE$", true);
}

// Gives the block definition's id, loading the file when the drawing does not hold the block yet.
// With adaptLayers the entities inside the definition change layer, which shows in each insert of
// that block. Null comes back for an empty name, without a working database or when loading fails.
ObjectId CSgDrawing::getSymbolBlock(const CString& name, bool adaptLayers)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db || name.IsEmpty())
        return {};
    ObjectId block = db->findBlock(name.str());
    // Decides between the two layer rules below: the plain media layers of a fresh block, or the
    // framework layers of one already present.
    const bool loaded = block.isNull();
    std::vector<ObjectId> layersBefore;
    if (loaded) {
        // The layers have to be listed before the load, because afterwards those the block brought
        // could not be told from the drawing's own.
        layersBefore = layerIds(*db);
        block = BlockDefLoad(symbolFolder + name + ".dwg", name);
        // The draw goes on without the block; the user learns which one is missing.
        if (block.isNull())
            missingBlocks.insert(name.str());
    }
    if (block.isNull() || !adaptLayers)
        return block;

    host::db::ObjectPtr<host::db::BlockTableRecord> record(block);
    if (!record)
        return block;
    // The ids are copied and the record is closed before its entities are opened for writing.
    const std::vector<ObjectId> content = record->entityIds();
    record.close();
    std::vector<ObjectId> leftLayers;
    for (const ObjectId& id : content) {
        host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
        if (!entity)
            continue;
        const std::string current = layerName(entity->layerId());
        CString target;
        if (loaded && isMediumLayerName(current)) {
            // A freshly loaded block brings its media's plain layers: its content moves onto
            // the trade's framework layers of those media.
            const bool nested = std::string(entity->className()) == "AcDbBlockReference";
            const char* component = nested ? "ZEICHNEN" : "SYMBOLE";
            target = FrameworkHelpers::GetLayerNameFor(document->getTradeKey(), component,
                                                       current.c_str(), true);
            // Only a layer the block brought goes again; one the drawing had keeps its own.
            const ObjectId layer = entity->layerId();
            // Each layer is listed once, and only if it was not there before the load. If the
            // drawing already had a layer "TWK", the content still moves away from it, but the
            // layer stays.
            if (!target.IsEmpty() &&
                std::find(layersBefore.begin(), layersBefore.end(), layer) == layersBefore.end() &&
                std::find(leftLayers.begin(), leftLayers.end(), layer) == leftLayers.end())
                leftLayers.push_back(layer);
        } else if (!loaded) {
            // A block the drawing holds already follows the active storey and plan type.
            const CString trade = FrameworkHelpers::DecomposeLayerPart(current.c_str(), 3);
            const CString component = FrameworkHelpers::DecomposeLayerPart(current.c_str(), 5);
            const CString medium = FrameworkHelpers::DecomposeLayerPart(current.c_str(), 6);
            // A layer name without a component part leaves target empty, so the entity keeps its
            // layer.
            if (!component.IsEmpty())
                target = FrameworkHelpers::GetLayerNameFor(trade, component, medium, true);
        }
        if (!target.IsEmpty() && target != CString(current.c_str()))
            entity->setLayer(target.str());
    }
    // The plain layers the block came with are left empty: they go again.
    ElementeLoeschen(leftLayers);
    return block;
}

// The symbol's entityId afterwards is the nested block with connection points, or null if the
// explosion brought out none; without an explosion it is the reference. The result is null when
// the symbol's draw data is no tHeaterConn, and the reference then stays whole.
SgDraw::tHeaterConn* CSgDrawing::explodeIntoConnection(SG::tSymbol& symbol,
                                                       const ObjectId& reference, bool* exploded)
{
    SG::tSymbolDrawState& state = symbol.drawState;
    auto* connection = SgDraw::getDrawData<SgDraw::tHeaterConn>(symbol);
    // A nested block with connection points that the explosion brings out becomes the
    // symbol's drawn entity: its points stay readable when the reference is gone.
    state.entityId = ObjectId();
    const bool apart = connection && explodeSymbolBlock(reference, *connection, state.entityId);
    if (apart) {
        // The reference is erased after explodeSymbolBlock has returned, since that method still
        // reads its extents.
        moveFromLayerZero(connection->ids, state.layerId);
        ElementLoeschen(reference);
    } else {
        state.entityId = reference;
    }
    if (exploded)
        *exploded = apart;
    return connection;
}

// Fills lines and points by slot: 0 to 2 for TWK, TWW and TWZ, 3 and 4 for VL and RL, 5 for GAS.
// Attribute definitions that mark a connection line are tried first; if not one of them does, the
// lines at the block's upper and lower edge are judged by their layers. The result is 0 when
// nothing could be exploded or the reference cannot be opened, otherwise 1, even if no connection
// was found.
int CSgDrawing::explodeSymbolBlock(const ObjectId& reference, SgDraw::tHeaterConn& connection,
                                   ObjectId& nested)
{
    std::vector<ObjectId>& ids = connection.ids;
    ids.clear();
    if (explodeBlockRef(reference, ids) == 0)
        return 0;
    const double tolerance = 0.1 * unit;
    CConnEngine* engine = CConnEngine::getInstance();

    bool hasConnectionAttributes = false;
    // Runs from the back because entries are erased on the way: an erase at i shifts only entries
    // that were already visited.
    for (int i = static_cast<int>(ids.size()) - 1; i >= 0; --i) {
        const ObjectId id = ids[static_cast<std::size_t>(i)];
        if (host::db::ObjectPtr<host::db::AttributeDefinition> definition(id); definition) {
            const int slot = getConnMediumIndex(
                static_cast<int>(engine->getMediumTypeOfLayer(definition->tag())));
            const Point3d at = definition->position();
            definition.close();
            if (slot < 0)
                continue;
            // A definition counts when a line lies at its point. Without one it stays in the list
            // and in the drawing.
            const ObjectId line = FilterSingleObjectAtPoint(ids, at, "AcDbLine", tolerance);
            if (line.isNull())
                continue;
            connection.lines[static_cast<std::size_t>(slot)] = line;
            connection.points[static_cast<std::size_t>(slot)] = at;
            ElementLoeschen(id);
            ids.erase(ids.begin() + i);
            hasConnectionAttributes = true;
        } else if (nested.isNull()) {
            // As the list is walked from the back, the last block reference with connection points
            // is taken, and later rounds leave it alone.
            host::db::ObjectPtr<host::db::BlockReference> block(id);
            if (!block)
                continue;
            block.close();
            ConnTypes::AttrArray points;
            if (engine->getConnections(id, 127, false, points) > 0)
                nested = id;
        }
    }
    // A single matched definition is enough to skip the search by layers.
    if (hasConnectionAttributes)
        return 1;

    // Without connection attributes the lines that end at the block's top or bottom on the
    // trade's pipe layers are its connections.
    Extents3d box;
    {
        host::db::ObjectPtr<host::db::BlockReference> inserted(reference);
        if (!inserted)
            return 0;
        // Without extents there is no edge to compare with, but the explosion has taken place, so
        // the result is still 1.
        auto fit = inserted->geomExtentsBestFit();
        if (!fit)
            return 1;
        box = *fit;
    }
    std::map<ObjectId, int> slotOfLayer;
    // A layer that does not exist gets no entry, so a null id cannot become a key of the map.
    auto mapLayer = [&](const char* medium, int slot) {
        const ObjectId layer =
            FrameworkHelpers::GetLayerId(document->getTradeKey(), "ZEICHNEN", medium, false);
        if (!layer.isNull())
            slotOfLayer[layer] = slot;
    };
    switch (document->getTrade()) {
    case CSgFiler::kSanitary:
        mapLayer("TWK", 0);
        mapLayer("TWW", 1);
        mapLayer("TWZ", 2);
        break;
    case CSgFiler::kHeating:
        mapLayer("VL", 3);
        mapLayer("RL", 4);
        break;
    case CSgFiler::kGas:
        mapLayer("GAS", 5);
        break;
    default:
        break;
    }
    for (const ObjectId& id : ids) {
        if (host::db::ObjectPtr<host::db::Line> line(id); line) {
            const host::geom::Vector3d along = line->end() - line->start();
            // Lines that lean in x and lines without length are no connections. The tolerance
            // grows with the length: for a line of 500 the x values may differ by 5e-8.
            if (std::abs(along.x) > 1e-10 * std::max(1.0, along.length()) || along.length() < 1e-10)
                continue;
            const double low = std::min(line->start().y, line->end().y);
            const double high = std::max(line->start().y, line->end().y);
            const double x = line->start().x;
            const double z = std::min(line->start().z, line->end().z);
            Point3d candidate;
            // The top is tested first, so a line over the full height of the block connects at its
            // upper end. The point takes the larger z at the top and the smaller z at the bottom.
            if (std::abs(high - box.maxPoint().y) <= 1e-10)
                candidate = Point3d(x, high, std::max(line->start().z, line->end().z));
            else if (std::abs(low - box.minPoint().y) <= 1e-10)
                candidate = Point3d(x, low, z);
            else
                continue;
            auto slot = slotOfLayer.find(line->layerId());
            line.close();
            // A line on any other layer is part of the symbol's picture and no connection of this
            // trade.
            if (slot == slotOfLayer.end())
                continue;
            const std::size_t s = static_cast<std::size_t>(slot->second);
            if (!connection.lines[s].isNull() &&
                FilterSingleObjectAtPoint(ids, candidate, "AcDbLine").isNull())
                continue;
            connection.lines[s] = id;
            connection.points[s] = candidate;
        } else if (host::db::ObjectPtr<host::db::BlockReference> block(id); block) {
            const std::vector<ObjectId> attributes = block->attributeIds();
            block.close();
            // A tag beginning with KW or RL makes this block the nested one, also in place of one
            // found earlier by its connection points. A G_ tag sets the point of the gas slot
            // without a line.
            for (const ObjectId& attributeId : attributes) {
                host::db::ObjectPtr<host::db::Attribute> attribute(attributeId);
                if (!attribute)
                    continue;
                const std::string& tag = attribute->tag();
                if (startsWith(tag, "KW") || startsWith(tag, "RL"))
                    nested = id;
                else if (startsWith(tag, "G_"))
                    connection.points[5] = attribute->position();
            }
        }
    }
    return 1;
}

// A trade other than heating and gas takes the sanitary palette.
void CSgDrawing::colourSections()
{
    static const std::vector<int> sanitary = {4, 5, 140, 200, 150};
    static const std::vector<int> heating = {6, 40, 60, 63, 67, 85, 120};
    static const std::vector<int> gas = {3, 4, 5, 6, 200};
    const std::vector<int>& palette = document->getTrade() == CSgFiler::kHeating ? heating
                                      : document->getTrade() == CSgFiler::kGas   ? gas
                                                                                 : sanitary;
    for (std::size_t j = 0; j < drawnSections.size(); ++j) {
        // The colours start again when the palette is used up: with the five sanitary colours the
        // sixth section, j = 5, gets 5 % 5 = 0 and so colour 4 again.
        const int colour = palette[j % palette.size()];
        host::db::ObjectPtr<host::db::Entity> pipe(drawnSections[j].pipe,
                                                   host::db::OpenMode::ForWrite);
        // A pipe that cannot be opened still uses up its colour, so the sections after it keep
        // theirs.
        if (pipe)
            pipe->setColorIndex(colour);
    }
}

// Restricts just the media 16 and 32, and those just for symbols of the trade; everything else
// gives true. Both depend on the same bit, 0x10 = 16, so a symbol that takes medium 16 takes 32 as
// well.
bool CSgDrawing::takesWarmMedia(const SG::tSymbol& symbol, int medium)
{
    if ((medium != 16 && medium != 32) || !document->isTradeSymbol(symbol))
        return true;
    return (getSymbolProps(symbol).mediaMask & 0x10) != 0;
}

// Measures by a trial: the block is inserted, exploded, its nested block references are united
// into one box, and all of it is erased again. Lines and texts lying directly in the block do not
// count. The result is true even without a nested block, and the extents are then empty.
bool CSgDrawing::getNestedBlockExtents(const CString& name, Extents3d& extents)
{
    extents = Extents3d();
    // Inserted at the origin, so the box is relative to the block's own base point.
    const ObjectId insert =
        TarvexInsert(name, Point3d(), 0.0, {}, host::geom::Vector3d::kZAxis, "0");
    if (insert.isNull())
        return false;
    std::vector<ObjectId> parts;
    if (explodeBlockRef(insert, parts) == 0) {
        ElementLoeschen(insert);
        return false;
    }
    for (const ObjectId& id : parts) {
        host::db::ObjectPtr<host::db::BlockReference> nested(id);
        if (!nested)
            continue;
        if (auto box = nested->getGeomExtents())
            extents.addExt(*box);
    }
    // The explosion leaves the insert in place, so both the insert and its parts have to go.
    ElementLoeschen(insert);
    ElementeLoeschen(parts);
    return true;
}

// A list of parts that fits the drawn blocks is kept with its data. Otherwise it is emptied and
// built anew from the block references of the group, and the new parts carry just a block name and
// an entity id.
bool CSgDrawing::readSubElements(SG::tSymbol& symbol)
{
    if (symbol.hasSubElements() && linkSubElements(symbol))
        return true;
    if (SG::tStrangSide* parts = symbol.getSubElements())
        parts->clear();
    const SG::tSymbolDrawData* group = symbol.drawState.drawData.get();
    if (!group)
        return false;
    for (const ObjectId& id : group->ids) {
        host::db::ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference)
            continue;
        SG::tSymbol part;
        part.setBlockName(reference->blockName().c_str());
        part.drawState.entityId = id;
        symbol.appendSubElement(part);
    }
    return symbol.hasSubElements();
}

void CSgDrawing::writeSymbolXData(SG::tSymbol& symbol)
{
    writeXDataText(symbol.drawState.entityId, symbol.xData);
    if (!symbol.hasSubElements())
        return;
    // Comes before the loop because it sets the entity ids the parts' texts are written to.
    linkSubElements(symbol);
    for (SG::tSymbol& part : symbol.getSubElements()->symbols)
        writeXDataText(part.drawState.entityId, part.xData);
}

// Gives each drawn block reference of the group to a part, trying three ways in turn: the part at
// the same index if its name fits, the first part of that name, and the first part with the
// mirrored name. True means that every block found a part; a part without a block does not make it
// false.
bool CSgDrawing::linkSubElements(SG::tSymbol& symbol)
{
    const SG::tSymbolDrawData* group = symbol.drawState.drawData.get();
    SG::tStrangSide* parts = symbol.getSubElements();
    if (!group || !parts || parts->symbols.GetSize() == 0)
        return false;
    int unmatched = 0;
    auto firstNamed = [&](const CString& name) -> SG::tSymbol* {
        for (SG::tSymbol& part : parts->symbols)
            if (part.BlockName == name)
                return &part;
        return nullptr;
    };
    for (std::size_t i = 0; i < group->ids.size(); ++i) {
        const ObjectId id = group->ids[i];
        host::db::ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference)
            continue;
        const CString name(reference->blockName().c_str());
        reference.close();
        const int index = static_cast<int>(i);
        // The index counts every entity of the group, not just blocks. With a line and two blocks
        // A drawn, and two parts A, the block at index 1 goes to the second part; the block at
        // index 2 is past the end and goes by name to the first.
        SG::tSymbol* part =
            index < parts->symbols.GetSize() && parts->symbols[index].BlockName == name
                ? &parts->symbols[index]
                : firstNamed(name);
        if (!part) {
            CString mirrored = name;
            // mirrorBlockName works on the copy, so name stays as drawn.
            if (mirrorBlockName(mirrored))
                part = firstNamed(mirrored);
        }
        if (part)
            part->drawState.entityId = id;
        else
            ++unmatched;
    }
    return unmatched == 0;
}

namespace {

// The list holds pointers, so the returned reference stays valid when more points are added;
// explodeGasMeterBlock relies on this when it keeps inlet and outlet side by side.
SG::tAttrConn& addGasPoint(SgDraw::tArmature::tMedium& record)
{
    auto point = std::make_unique<SG::tAttrConn>();
    point->data.medium = ConnTypes::kGas;
    record.connections.push_back(std::move(point));
    return *record.connections.back();
}

// Erases an exploded attribute definition and takes it out of the list; false when it stays.
bool eraseFromList(std::vector<ObjectId>& ids, std::size_t index)
{
    {
        // Opening for write tests whether the entity can be changed. The inner scope closes it
        // again before it is erased.
        host::db::ObjectPtr<host::db::Entity> entity(ids[index], host::db::OpenMode::ForWrite);
        if (!entity)
            return false;
    }
    ElementLoeschen(ids[index]);
    ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

// Gives an empty name for anything that is not a block reference, so the searches by name pass
// over lines and texts.
std::string blockNameOf(const ObjectId& id)
{
    host::db::ObjectPtr<host::db::BlockReference> reference(id);
    return reference ? reference->blockName() : std::string();
}

// The first block reference of the list whose name contains one of the texts, in their order.
ObjectId findBlockRefByNames(const std::vector<ObjectId>& ids,
                             std::initializer_list<const char*> texts)
{
    // The texts form the outer loop, so an earlier text wins over an earlier place in the list: a
    // G_GZE block is taken even if a G_GZZ block stands before it.
    for (const char* text : texts)
        for (const ObjectId& id : ids)
            if (blockNameOf(id).find(text) != std::string::npos)
                return id;
    return {};
}

} // namespace

// The points come from the block's attribute definitions if it has any, otherwise from the
// connection points of the nested blocks. The result is 0 only when nothing could be exploded;
// meterBody may be null even when it is 1.
int CSgDrawing::explodeGasMeterBlock(const ObjectId& reference, SgDraw::tArmature& armature,
                                     ObjectId& meterBody)
{
    std::vector<ObjectId>& ids = armature.ids;
    if (explodeBlockRef(reference, ids) == 0)
        return 0;
    SgDraw::tArmature::tMedium& gas = *armature.getMedium(ConnTypes::kGas, true);
    // Both points are added before any position is known, inlet first. One for which nothing is
    // found below stays in the record with its initial position.
    SG::tAttrConn& inlet = addGasPoint(gas);
    SG::tAttrConn& outlet = addGasPoint(gas);
    bool attributePoints = false;
    // The loop has no step of its own: after an erase the next entry has moved to index i, so i
    // advances only when the entry stays.
    for (std::size_t i = 0; i < ids.size();) {
        std::string tag;
        Point3d at;
        if (host::db::ObjectPtr<host::db::AttributeDefinition> definition(ids[i]); definition) {
            // Tag and position are copied so that the definition is closed before eraseFromList
            // opens the same entity for writing.
            tag = definition->tag();
            at = definition->position();
        } else {
            ++i;
            continue;
        }
        (tag == "P1" ? inlet : outlet).data.position = at;
        // The tag P1 gives the inlet, any other tag the outlet. A single definition is enough to
        // skip the search in the nested blocks.
        attributePoints = true;
        if (!eraseFromList(ids, i))
            ++i;
    }
    meterBody = findBlockRefByNames(ids, {"G_GZE", "G_GZZ"});
    gas.blockId = meterBody;
    if (attributePoints)
        return 1;

    CConnEngine* engine = CConnEngine::getInstance();
    ConnTypes::AttrArray points;
    // The second connection point of the meter body is the outlet, so at least two are needed.
    if (!meterBody.isNull() &&
        engine->getConnections(meterBody, ConnTypes::kGenericPoint, true, points) > 1)
        outlet.data.position = points[1].position;
    for (const ObjectId& id : ids) {
        const std::string name = blockNameOf(id);
        if (!startsWith(name, "G_AH") && !startsWith(name, "G_AEH"))
            continue;
        ConnTypes::AttrArray shutOff;
        // The inlet is the first connection point of the shut-off block. If several blocks fit,
        // the last one in the list decides.
        if (engine->getConnections(id, ConnTypes::kGenericPoint, true, shutOff) > 0)
            inlet.data.position = shutOff[0].position;
    }
    return 1;
}

// Each attribute definition becomes a gas point whatever its tag, in reverse order of the list.
// shutOff has to come in null: if it is already set, no block is looked for and gas.blockId is not
// set here.
int CSgDrawingGas::explodeGasSymbol(const ObjectId& reference, SgDraw::tArmature& armature,
                                    ObjectId& shutOff)
{
    std::vector<ObjectId>& ids = armature.ids;
    if (explodeBlockRef(reference, ids) == 0)
        return 0;
    SgDraw::tArmature::tMedium& gas = *armature.getMedium(ConnTypes::kGas, true);
    // Counting down keeps the index right after an erase, and an entry that could not be erased is
    // not met a second time.
    for (std::size_t n = ids.size(); n-- > 0;) {
        Point3d at;
        bool definition = false;
        if (host::db::ObjectPtr<host::db::AttributeDefinition> d(ids[n]); d) {
            at = d->position();
            definition = true;
        }
        if (definition) {
            addGasPoint(gas).data.position = at;
            eraseFromList(ids, n);
        } else if (shutOff.isNull() && startsWith(blockNameOf(ids[n]), "G_HAE")) {
            // The first hit from the back is kept, so of several G_HAE blocks the last in the list
            // is the shut-off.
            shutOff = ids[n];
            gas.blockId = shutOff;
        }
    }
    return 1;
}

void translateExtents(Extents3d& extents, const host::geom::Vector3d& by)
{
    // An empty box has no real corners to move and stays empty.
    if (!extents.isEmpty())
        extents = Extents3d(extents.minPoint() + by, extents.maxPoint() + by);
}

// Gives 1 when the component exists or has just been made, and 0 for an empty key, without the
// "SYMBOLE" record to copy from, or when the new record cannot be appended.
int ensureSymbolComponent(const CString& key, host::db::Database* db)
{
    const tvxKomponentenManager& manager = tvxKomponentenManager::instance();
    if (key.IsEmpty())
        return 0;
    if (manager.getAtDictkuerzel(key, db))
        return 1;
    // A symbol file may name a component of its own: it is made like the symbol component.
    std::optional<tvxKomponenteRecord> record = manager.getAtDictkuerzel("SYMBOLE", db);
    if (!record)
        return 0;
    // Copied first because Format overwrites the same field. A designation "Symbole" and the key
    // "PUMPE" give "Symbole (PUMPE)".
    const CString designation = record->designation;
    record->dictKey = key;
    record->layerKey = key;
    record->designation.Format("%s (%s)", designation.GetString(), key.GetString());
    // The copy would otherwise carry over the mark of the symbol component.
    record->inUse = false;
    return manager.appendRec(*record, db).ok() ? 1 : 0;
}
