// The scheme converter's drawing: a copy of the 3D drawing's file beside it, emptied, with the
// nodes' 2D symbols, the storey section and the views, marked as a scheme drawing and saved.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/TimingTrace.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/symbols/SymbolOps.h"
#include "plantools/converter/CScConfig.h"
#include "plantools/converter/CScConverter.h"
#include "plantools/drafting/StoreySection.h"
#include "plantools/equipment/RadiatorDrawData.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/CAdsCollect.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Proxy.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

using host::db::ObjectId;
using host::geom::Point3d;
using plantools::app::translate;

namespace {

namespace fs = std::filesystem;

// The symbol component of a medium: heating and anything unknown on "SYMBOLE", the drinking
// water media on "SYT", waste and rain water on "SYA".
const char* scSymbolComponentOf(int medium)
{
    // Media are compared as whole values, not tested as bits: 8 gives "SYT", but a sum such as 8 +
    // 16 = 24 matches no case and ends at "SYMBOLE".
    switch (medium) {
    case 8:
    case 16:
    case 32:
        return "SYT";
    case 128:
    case 4096:
        return "SYA";
    default:
        return "SYMBOLE";
    }
}

// Two files that both exist are compared by identity on disk, so different spellings of one path
// count as the same file. If either is missing, as the scheme is before its first run, only the
// normalised absolute paths can be compared. The error_code overloads keep file system failures
// from being thrown.
bool scSameFile(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error))
        return fs::equivalent(a, b, error);
    return fs::absolute(a, error).lexically_normal() == fs::absolute(b, error).lexically_normal();
}

void scMessage(const CString& text)
{
    AfxMessageBox(text, MB_OK);
}

} // namespace

// The settings were built on the raw pointer held by m_sideDrawing, so they go before the database
// does. Afterwards the drawing and saving methods find no side drawing and return early.
void CScConverter::releaseSideDrawing()
{
    m_sideSettings.reset();
    m_sideDrawing.reset();
    m_sidePath.Empty();
}

// Finds the file of the working database's document and passes it to the overload that does the
// work. The former side drawing is released first, so a refused call does not leave an old one
// behind for drawScheme to fill.
bool CScConverter::createSideDrawing()
{
    releaseSideDrawing();
    host::db::Database* working = host::db::workingDatabase();
    const host::app::Document* document =
        working ? host::app::documentManager().documentOf(working) : nullptr;
    if (!document || document->fileName().empty()) {
        // A drawing that was never saved has no file to copy.
        scMessage(translate("Die Zeichnung muss gespeichert sein, bevor ihr Schema erstellt "
                            "werden kann."));
        return false;
    }
    // The copy is taken from the file on disk, so it holds the plan as last saved, not as it
    // stands in the open document.
    return createSideDrawing(CString(document->fileName().c_str()));
}

// The checks, the backup, the copy and the reading come first, and the members are set only once
// all have succeeded. When this returns false there is therefore no side drawing, though the
// copied file may already lie on disk.
bool CScConverter::createSideDrawing(const CString& drawingFile)
{
    releaseSideDrawing();
    const fs::path source(drawingFile.str());
    // The scheme lies in the plan's folder and keeps its extension: with the word left
    // untranslated, "Haus.dxf" becomes "Haus Schema.dxf".
    const fs::path target =
        source.parent_path() /
        (source.stem().string() + " " + translate("Schema").str() + source.extension().string());

    // An open scheme drawing with changes of its own would lose them to the new copy.
    for (const host::app::Document* open : host::app::documentManager().documents()) {
        // Documents without a file name or a database cannot be the scheme drawing, and the plan
        // itself may be open and changed, so these are passed over.
        if (open->fileName().empty() || !open->database() || scSameFile(open->fileName(), source))
            continue;
        // A dbmod of 0 means no unsaved changes: a scheme drawing that is open but unchanged does
        // not stop the run.
        if (open->database()->dbmod() != 0 && scSameFile(open->fileName(), target)) {
            CString text;
            text.Format(translate("Die Schemazeichnung \"%s\" ist geöffnet und hat ungesicherte "
                                  "Änderungen.\nBitte speichern oder schließen Sie sie zuerst.")
                            .GetString(),
                        target.string().c_str());
            scMessage(text);
            return false;
        }
    }

    std::error_code error;
    // The scheme drawing of an earlier run is kept before the new copy replaces it.
    if (fs::exists(target, error)) {
        // The extension is replaced, not added to: "Haus Schema.dxf" is kept as "Haus Schema.bak".
        // The name is the same on each run, so there is one backup per scheme, not a series.
        fs::path backup = target;
        backup.replace_extension(".bak");
        // If the backup fails the run ends here, before the existing scheme has been touched.
        if (const tvx::Status kept = host::dxf::copyFileAtomically(target, backup); !kept) {
            scMessage(CString(kept.error().message));
            return false;
        }
        CString said;
        said.Format(
            translate("Die vorhandene Schemazeichnung wurde als \"%s\" gesichert.").GetString(),
            backup.string().c_str());
        host::editor::acutPrintf("\n%s\n", said.GetString());
    }
    // The plan's copy replaces an earlier scheme whole: a copy cut short keeps that one.
    if (const tvx::Status copied = host::dxf::copyFileAtomically(source, target); !copied) {
        scMessage(CString(copied.error().message));
        return false;
    }

    // The copy is read, not the plan, so the database built here is separate from the one the user
    // is working in. Both a failed read and a null database end the run.
    auto read = host::dxf::readDxfFile(target);
    if (!read || !*read)
        return false;
    std::unique_ptr<host::db::Database> side = std::move(*read);
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(side->modelSpaceId());
        if (!space)
            return false;
        // The ids are taken out and the block is closed before anything is erased, so the loop
        // does not walk a list that is changing and model space is not held open meanwhile.
        const std::vector<ObjectId> entities = space->entityIds();
        space.close();
        // Only the entities of model space are erased. Block definitions and viewport records that
        // came with the copy stay, and blockDefinition and setViews rely on that.
        for (ObjectId id : entities) {
            host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
            if (entity)
                (void)entity->erase();
        }
    }
    // The database must move into the member first: the settings take their pointer from
    // m_sideDrawing, and the local variable is null after the move.
    m_sideDrawing = std::move(side);
    m_sideSettings = std::make_unique<TARVEXVARS>(m_sideDrawing.get());
    m_sidePath = CString(target.string().c_str());
    return true;
}

// Needs a successful createSideDrawing before it and does nothing without one. It fills the
// database in memory; writing the file is left to saveSideDrawing.
void CScConverter::drawScheme()
{
    plantools::app::TimingTrace trace("DrawScheme", "DrawScheme");
    trace.start();
    if (!m_sideDrawing || m_sideDrawing->modelSpaceId().isNull())
        return;
    drawSymbols();
    drawRunsAndChains();
    insertFittings();
    drawStoreySection();
    setViews();
    // The mark goes through the settings built on the side drawing, so it is the scheme that is
    // marked and not the plan.
    if (m_sideSettings)
        m_sideSettings->make_set("FR3D_ZEICHNUNGSTYP", 1, 0);
}

// Every failure gives a null id, which drawNodeSymbol takes as "not drawn". A null layer is no
// failure: the reference then simply keeps the layer it was created with.
ObjectId CScConverter::insertSideBlock(ObjectId block, const Point3d& at,
                                       const host::geom::Scale3d& scale, double rotation,
                                       ObjectId layer)
{
    if (block.isNull() || !m_sideDrawing)
        return {};
    auto ref = std::make_unique<host::db::BlockReference>(at, block);
    if (!ref->setScaleFactors(scale))
        return {};
    ref->setRotation(rotation);
    ref->setNormal(host::geom::Vector3d(0, 0, 1));
    if (!layer.isNull())
        ref->setLayer(layer);
    host::db::ObjectPtr<host::db::BlockTableRecord> space(m_sideDrawing->modelSpaceId(),
                                                          host::db::OpenMode::ForWrite);
    if (!space)
        return {};
    // The block takes over the reference here, so from now on it is reached only by its id. On the
    // earlier returns the unique_ptr still owns it and frees it.
    const auto appended = space->appendEntity(std::move(ref));
    // Closed before the attributes are added, so that model space is not held open for writing
    // during that call.
    space.close();
    if (!appended)
        return {};
    AttributeEinfuegen(*appended);
    return *appended;
}

void CScConverter::drawSymbols()
{
    // One radiator record for the whole run.
    Heizkoerper::tDrawData radiator;
    for (auto& plant : m_net.plants)
        for (auto& run : plant->runs)
            for (auto& level : run->levels)
                for (SC::tGraphNode* node : level->nodes) {
                    // A node of the main is drawn into its lane with the lanes.
                    if (SC::isTeeFitting(node->name) || node->laneMedium != 0)
                        continue;
                    drawNodeSymbol(*node, 0.0, radiator);
                }
}

// Besides drawing, this writes results back: the node's drawnId, the connection data of its
// attributes, and m_symbolBounds, which grows with each symbol.
ObjectId CScConverter::drawNodeSymbol(SC::tGraphNode& node, double rotation,
                                      Heizkoerper::tDrawData& radiator)
{
    // Cleared first, so that a symbol that cannot be drawn does not keep the id of an earlier run.
    node.drawnId = ObjectId();
    // Radiators are drawn from the data of their 3D object in the working drawing and then moved
    // across. All other nodes become block references placed straight into the side drawing.
    if (node.name.Left(3) == "HK_") {
        if (node.component && radiator.loadFromObject(node.component->id, true)) {
            radiator.view = Heizkoerper::kFrontView;
            // No database is passed here, unlike for the block references below, because the
            // radiator is first drawn outside the side drawing.
            const ObjectId layer = tvxLayerUtil::getLayerId(node.layer, 7);
            const ObjectId drawn =
                radiator.drawRadiator(node.position, 0.0, radiator.connectionSetText, layer);
            if (!drawn.isNull())
                node.drawnId = moveEntityIntoSideDrawing(drawn);
        }
    } else {
        // Where the 3D reference cannot be opened the symbol stands at scale 1.
        host::geom::Scale3d scale{1.0, 1.0, 1.0};
        if (node.component) {
            host::db::ObjectPtr<host::db::BlockReference> ref(node.component->id);
            if (ref)
                scale = ref->scaleFactors();
        }
        // The 2D name goes before the node's own name, which serves only where no 2D name is
        // given.
        const CString name = node.name2d.IsEmpty() ? node.name : node.name2d;
        const ObjectId block = blockDefinition(name);
        const ObjectId layer = tvxLayerUtil::getLayerId(node.layer, 7, m_sideDrawing.get());
        // This symbol stands a quarter turn round (pi / 2 in radians), whatever rotation the
        // caller passed.
        if (name == "G_SD")
            rotation = 1.5707963267948966;
        node.drawnId = insertSideBlock(block, node.position, scale, rotation, layer);
    }
    if (node.drawnId.isNull())
        return {};
    // The connection points are read from the symbol as drawn, so the attributes get their places
    // in the scheme instead of those in the plan. Each point goes to the first attribute of its
    // medium; a point whose medium the node lacks is passed over.
    ConnTypes::AttrArray points;
    CConnEngine::getInstance()->getConnections(node.drawnId, 0xFFFFF, true, points);
    for (const ConnTypes::tAttrData& point : points)
        for (SC::tAttribute& attribute : node.attributes)
            if (attribute.data.medium == point.medium) {
                attribute.data = point;
                break;
            }
    host::geom::Extents3d extents;
    if (getEntityExtents(node.drawnId, extents) && !extents.isEmpty())
        m_symbolBounds.addExt(extents);
    return node.drawnId;
}

// The layer name is put together from storey, trade, component and medium, with the component
// fixed to "ZEICHNEN". The trade comes from the configuration's net type, so without m_config
// there is no layer. With create false, a name that getLayername does not supply ends in a null
// id.
ObjectId CScConverter::pipeLayer(int medium, const CString& storeyKey, bool create)
{
    if (!m_sideDrawing || !m_config)
        return {};
    const std::string mediumName = CConnEngine::getInstance()->getMediumName(medium);
    CSgFiler trade;
    trade.setTrade(m_config->getNetType());
    LayerNameParts parts;
    frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = storeyKey;
    frame3d::partOf(parts, frame3d::LayerPart::Gewerk) = trade.getTradeKey();
    frame3d::partOf(parts, frame3d::LayerPart::Komponente) = "ZEICHNEN";
    frame3d::partOf(parts, frame3d::LayerPart::Medium) = CString(mediumName.c_str());
    const auto name =
        tvxFrameworkManager::instance().getLayername(parts, create, m_sideDrawing.get());
    if (!name)
        return {};
    return tvxLayerUtil::getLayerId(*name, 257, m_sideDrawing.get());
}

// Built like pipeLayer, but the component varies: a given one wins, otherwise the medium decides.
// Medium 8 without a component gives "SYT"; with one, the medium counts only for the medium part
// of the name.
ObjectId CScConverter::symbolLayer(int medium, bool withMedium, const CString& storeyKey,
                                   const char* component)
{
    if (!m_sideDrawing || !m_config)
        return {};
    const char* key = component ? component : scSymbolComponentOf(medium);
    // Done before the name is asked for, since getLayername is called here with create false.
    ensureSymbolComponent(key, m_sideDrawing.get());
    CSgFiler trade;
    trade.setTrade(m_config->getNetType());
    LayerNameParts parts;
    frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = storeyKey;
    frame3d::partOf(parts, frame3d::LayerPart::Gewerk) = trade.getTradeKey();
    frame3d::partOf(parts, frame3d::LayerPart::Komponente) = key;
    // A layer without a medium carries the fixed text "$OHNE$" in that part, so the part is not
    // left empty.
    frame3d::partOf(parts, frame3d::LayerPart::Medium) =
        withMedium ? CString(CConnEngine::getInstance()->getMediumName(medium).c_str())
                   : CString("$OHNE$");
    const auto name =
        tvxFrameworkManager::instance().getLayername(parts, false, m_sideDrawing.get());
    if (!name)
        return {};
    return tvxLayerUtil::getLayerId(*name, 256, m_sideDrawing.get());
}

// A definition already in the side drawing wins over the file in the symbol folder, so one that
// came with the plan's copy is used as it is. A null id is passed on by insertSideBlock, and the
// node stays undrawn.
ObjectId CScConverter::blockDefinition(const CString& name)
{
    if (!m_sideDrawing || name.IsEmpty())
        return {};
    const ObjectId found = m_sideDrawing->findBlock(name.str());
    if (!found.isNull())
        return found;
    const auto file = host::dxf::findBlockFile((name + ".dwg").str(), {m_symbolFolder.str()});
    if (!file)
        return {};
    return BlockDefLoad(m_sideDrawing.get(), CString(file->string()), name);
}

// Copies all entities in one call, then deletes the sources, whether or not their copies
// succeeded. With replace, each id becomes that of its copy; one without a copy keeps its old
// value, which is how moveEntityIntoSideDrawing recognises the failure.
void CScConverter::moveIntoSideDrawing(std::vector<ObjectId>& ids, bool replace)
{
    if (!m_sideDrawing || ids.empty())
        return;
    const std::vector<ObjectId> copies =
        CopyEntitiesInto(*m_sideDrawing, m_sideDrawing->modelSpaceId(), ids);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const ObjectId source = ids[i];
        // The list of copies may be shorter than that of the sources; the missing ones count as
        // not copied.
        const ObjectId copy = i < copies.size() ? copies[i] : ObjectId();
        if (replace && !copy.isNull())
            ids[i] = copy;
        ElementLoeschen(source);
    }
}

ObjectId CScConverter::moveEntityIntoSideDrawing(ObjectId id)
{
    std::vector<ObjectId> one{id};
    moveIntoSideDrawing(one, true);
    // An entity that could not be copied is gone from the working drawing all the same.
    return one.front() == id ? ObjectId() : one.front();
}

void CScConverter::drawStoreySection()
{
    if (m_sheetExtents.isEmpty())
        return;
    Point3d low = m_sheetExtents.minPoint();
    Point3d high = m_sheetExtents.maxPoint();
    // Only the sheet's width matters to the section. With both y at 0, corners (100, -50) and
    // (900, 600) of equal z give the start (100, 0) and the length 800.
    low.y = high.y = 0.0;
    // The user chose the storeys of the section by taking them into use; a drawing whose
    // storeys none took (those of a new drawing) shows the storeys the scheme reaches into, or
    // all of them when it reaches into none.
    const std::vector<tvxGeschossRecord> storeys = tvxGeschossManager::instance().getAll();
    std::vector<CString> reached;
    // This also holds for an empty storey list; reached then stays empty and a null pointer is
    // passed on.
    if (std::none_of(storeys.begin(), storeys.end(),
                     [](const tvxGeschossRecord& storey) { return storey.inUse; })) {
        const double bottom = m_sheetExtents.minPoint().y;
        const double top = m_sheetExtents.maxPoint().y;
        // Elevation and height are scaled to drawing units, and a storey counts if its band
        // overlaps the sheet. With a unit of 1000, elevation 3 and height 2.5 span 3000 to 5500: a
        // sheet from 0 to 3000 only touches that band and does not reach it. The height is taken
        // without its sign, so the band always extends upwards.
        for (const tvxGeschossRecord& storey : storeys)
            if (storey.elevation * m_drawingUnit < top &&
                (storey.elevation + std::abs(storey.height)) * m_drawingUnit > bottom)
                reached.push_back(storey.dictKey);
        if (reached.empty())
            for (const tvxGeschossRecord& storey : storeys)
                reached.push_back(storey.dictKey);
    }
    // Set up before the section is drawn, because the entities it gathers are the ones moved
    // across afterwards.
    CAdsCollect collect(1);
    drawGeschossSchnitt(low, low.distanceTo(high), 0, StoreyBands::AtElevations,
                        reached.empty() ? nullptr : &reached);
    collect.Collect();
    std::vector<ObjectId> ids = collect.GetIds();
    // The new ids are not needed any more, so the list is not updated; the sources are deleted all
    // the same.
    moveIntoSideDrawing(ids, false);
}

void CScConverter::setViews()
{
    if (!m_sideDrawing || m_sheetExtents.isEmpty())
        return;
    const Point3d low = m_sheetExtents.minPoint();
    const Point3d high = m_sheetExtents.maxPoint();
    const Point3d centre((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
    // Seventeen significant digits bring a double back unchanged when the text is read again; 0.1,
    // for example, is written as 0.10000000000000001.
    auto number = [](double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", value);
        return std::string(text);
    };
    // The viewports are kept as the file's records: their view centre, direction, target and
    // UCS groups are set in place.
    for (const host::db::KeptTable& table : m_sideDrawing->keptFileData().tables) {
        if (table.name != "VPORT")
            continue;
        for (ObjectId id : table.records) {
            host::db::ObjectPtr<host::db::ProxyObject> record(id, host::db::OpenMode::ForWrite);
            if (!record)
                continue;
            // The groups are changed in a local list and handed back whole by setGroups; without
            // that call the record would keep its old view.
            host::db::RawGroups groups = record->groups();
            for (std::size_t i = 0; i < groups.size(); ++i) {
                // Together the values give a plan view: direction (0, 0, 1), UCS origin at zero, x
                // axis (1, 0, 0) and y axis (0, 1, 0). The view centre is measured from the
                // target, so centre 0, 0 with the target in the middle of the sheet shows the
                // sheet centred. Groups a record lacks are not added.
                switch (groups[i].code) {
                case 12:
                case 22:
                case 16:
                case 26:
                case 110:
                case 120:
                case 130:
                case 112:
                case 132:
                case 121:
                case 131:
                    groups.setText(i, "0.0");
                    break;
                case 36:
                case 111:
                case 122:
                    groups.setText(i, "1.0");
                    break;
                case 17:
                    groups.setText(i, number(centre.x));
                    break;
                case 27:
                    groups.setText(i, number(centre.y));
                    break;
                case 37:
                    groups.setText(i, number(centre.z));
                    break;
                default:
                    break;
                }
            }
            record->setGroups(std::move(groups));
        }
    }
}

// Writes to the path stored by createSideDrawing, so it can be called only after that has
// succeeded. The side drawing stays in memory afterwards.
bool CScConverter::saveSideDrawing()
{
    if (!m_sideDrawing || m_sidePath.IsEmpty())
        return false;
    // The previous scheme drawing was kept when the copy was made; the save replaces the copy.
    return static_cast<bool>(host::dxf::writeDxfFile(*m_sideDrawing, m_sidePath.str()));
}
