// The draw pipeline: the previous scheme found and erased, the position asked, storeys and
// strands laid out, the symbols placed along their strands and the scheme's extents kept.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/TimingTrace.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <set>

using host::db::ObjectId;
using host::geom::Extents3d;
using host::geom::Point3d;

namespace {

// The scheme components whose layers a previous scheme may have used.
const char* const kSchemeComponents[] = {"ZEICHNEN", "SYMBOLE",  "SYT",     "SYA",
                                         "SYTG",     "SYHG",     "SYHT",    "SYHTG",
                                         "HEIZKP",   "GSCHNITT", "@FORMAT", "TEXTE"};

// Looks up each listed component and keeps its layer abbreviation without the leading '@'
// characters. A component without a dictionary record adds nothing to the list.
std::vector<CString> schemeLayerAbbreviations()
{
    std::vector<CString> list;
    for (const char* key : kSchemeComponents) {
        auto record = tvxKomponentenManager::instance().getAtDictkuerzel(key);
        if (!record)
            continue;
        CString abbreviation = record->getLayerkuerzel();
        abbreviation.TrimLeft('@');
        // An empty abbreviation must stay out: isSchemeLayer searches for these texts inside layer
        // names, and an empty text is found in any name, so deletePreviousScheme would take
        // entities on foreign layers for parts of the scheme.
        if (!abbreviation.IsEmpty())
            list.push_back(abbreviation);
    }
    return list;
}

// Whether the layer is one of the scheme's: its name holds a component's abbreviation or, with
// `withFittings`, it is the fittings' or the open-end report's layer.
bool isSchemeLayer(const std::string& layer, const std::vector<CString>& abbreviations,
                   bool withFittings)
{
    // The layer name and the abbreviations are both put in upper case, so the match ignores case.
    // It is a substring match: the abbreviation "ab" finds the layer "X_Ab_1".
    CString upper(layer.c_str());
    upper.MakeUpper();
    if (withFittings && (upper == "FITTINGS" || upper == "REPORT"))
        return true;
    return std::any_of(abbreviations.begin(), abbreviations.end(), [&](const CString& a) {
        CString key = a;
        key.MakeUpper();
        return upper.Find(key) >= 0;
    });
}

// Gives an empty list when there is no working database or model space cannot be opened, so
// callers need no check of their own. lastEntity and deletePreviousScheme read the order of the
// list as the order in which entities were added.
std::vector<ObjectId> modelSpaceIds()
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return {};
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    return space ? space->entityIds() : std::vector<ObjectId>();
}

// Moves what the draw added to model space (every id not in `before`) by `frame`, all of it: a
// scheme with one part left behind would no longer join.
void moveDrawnEntities(const std::vector<ObjectId>& before, const host::geom::Matrix3d& frame)
{
    // `before` has to be taken ahead of the first drawing step, because an id missing from it
    // counts as drawn. The set keeps the lookup cheap in a drawing with many entities.
    const std::set<ObjectId> old(before.begin(), before.end());
    for (ObjectId id : modelSpaceIds())
        if (!old.count(id))
            if (host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
                entity)
                (void)entity->transformBy(frame);
}

// Walks model space from its end and answers the first entity that can be opened, or a null id
// when there is none. Draw stores its handle as the mark where the scheme ends.
ObjectId lastEntity()
{
    const std::vector<ObjectId> ids = modelSpaceIds();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        host::db::ObjectPtr<host::db::Entity> entity(*it);
        if (entity)
            return *it;
    }
    return {};
}

// Gives the name of the settings variable that Draw sets to 1 after a finished scheme. For any
// other trade the answer is null and Draw sets nothing.
const char* recalculationFlag(int trade)
{
    switch (trade) {
    case CSgFiler::kSanitary:
        return "TW_NEUERFASSEN";
    case CSgFiler::kHeating:
        return "HZ_NEUERFASSEN";
    case CSgFiler::kGas:
        return "GAS_NEUERFASSEN";
    case CSgFiler::kSewerage:
        return "AW_NEUERFASSEN";
    default:
        return nullptr;
    }
}

} // namespace

// The layer part comes from the component if one is given, otherwise from the medium: 8, 16 and 32
// give "SYT", 128 and 4096 give "SYA", and the rest "SYMBOLE", including the 0 that placeSymbols
// passes. The storey has no influence on the name.
CString CSgDrawing::getSymbolLayer(int medium, bool useMediumName, int /*storey*/,
                                   const CString& component)
{
    CString part = component;
    if (!part.IsEmpty())
        ensureSymbolComponent(part);
    if (part.IsEmpty()) {
        if (medium == 8 || medium == 16 || medium == 32)
            part = "SYT";
        else if (medium == 128 || medium == 4096)
            part = "SYA";
        else
            part = "SYMBOLE";
    }
    // This placeholder stays in the layer name when the caller wants no medium name or the engine
    // has none for the medium.
    CString mediumPart = "$OHNE$";
    if (useMediumName) {
        const std::string name =
            CConnEngine::getInstance()->getMediumName(static_cast<ConnTypes::EPipeType>(medium));
        if (!name.empty())
            mediumPart = name.c_str();
    }
    return FrameworkHelpers::GetLayerNameFor(document->getTradeKey(), part, mediumPart, true);
}

// Needs the insertion point and layer id already set in the symbol's draw state. A given blockName
// replaces the block that is inserted, but scale and explosion still come from the symbol's own
// block. Mirroring applies to side 1, and only on request. If the block is not found, the entity
// id stays as it was.
bool CSgDrawing::insertSymbolBlock(SG::tSymbol& symbol, double rotation, const CString& blockName,
                                   bool mirrorBySide)
{
    const SG::tSymbolProps props = getSymbolProps(symbol);
    const int mirror = mirrorBySide && symbol.drawState.pos.side == 1 ? 1 : 0;
    const CString name = blockName.IsEmpty() ? symbol.BlockName : blockName;
    const ObjectId block = getSymbolBlock(name, props.Explode != 0);
    if (block.isNull())
        return false;
    CString layer;
    if (host::db::ObjectPtr<host::db::SymbolTableRecord> record(symbol.drawState.layerId); record)
        layer = record->name().c_str();
    const ObjectId entity = TarvexInsert(block, symbol.drawState.insertionPoint, rotation,
                                         getSymbolScale(props.UseSymbolFactor, mirror),
                                         host::geom::Vector3d::kZAxis, layer);
    // The id is stored even when the insert failed, so a null id then replaces an earlier one and
    // the symbol does not point to an older entity.
    symbol.drawState.entityId = entity;
    return !entity.isNull();
}

// Answers 0 both for symbols that are passed over (T-pieces, run starts and ends, block class 1,
// no block name) and for an insert that failed.
int CSgDrawing::drawPlainSymbol(SG::tSymbol& symbol, int /*flag*/)
{
    if (symbol.isOneOfTypes({SG::eTPeace, SG::ePipeRunStart, SG::ePipeRunEnd}) ||
        symbol.hasBlockClass(1) || !symbol.hasBlockName())
        return 0;
    return insertSymbolBlock(symbol, 0.0, CString(), false) ? 1 : 0;
}

// Places each side's symbols from the strand axis outwards, with x as the outer edge reached so
// far. layoutScheme must have run, since the axes, floor levels and extents come from it. With
// unit 1, axis 1000, spacing 100 and symbols reaching from -50 to 50, the first on the right goes
// to 1000 + 150 + 200 = 1350 and leaves x at 1400; the second goes to 1550.
void CSgDrawing::placeSymbols()
{
    // Turned on by the first symbol of type 56 and not reset for later sides or storeys, so
    // symbols drawn from then on widen the scheme's extents.
    bool extentsFromSymbols = false;
    for (int i = 0; i < storeyCount; ++i) {
        SG::tStorey& storey = document->getStorey(i);
        for (int j = 0; j < storey.strands.GetSize() && j < document->getStrangCount(); ++j) {
            const SG::tStrangData& data = document->strangData(j);
            for (int k = 0; k < 2; ++k) {
                const int direction = k == 0 ? -1 : 1;
                SG::tStrangSide& side = storey.strands[j].sides[k];
                double x = data.axisX[k];
                const SG::tSymbol* previous = nullptr;
                bool first = true;
                for (SG::tSymbol& symbol : side.symbols) {
                    // The symbol's own record, when it has one, gives its height.
                    const SG::tSymbolProps props = getSymbolProps(symbol);
                    const SG::tSymbolProps* own = symbol.findOwnProps();
                    const int height = own ? own->Height : props.Height;
                    SG::tSymbolDrawState& state = symbol.drawState;
                    // Set before the size is tested, so a symbol without extents still gets a
                    // position at the current edge. The height counts from the storey's floor
                    // level, not from its base.
                    state.insertionPoint =
                        Point3d(x, height * unit + storey.runtime[kFloorLevel], 0);
                    // A symbol without size is not drawn and takes no room. It also does not count
                    // as the first symbol or as the neighbour of the next one.
                    if (state.extents.isEmpty())
                        continue;
                    // The spacing from the settings applies unless the pair of neighbours has its
                    // own: a connection after a water meter keeps 250 units, for example. Without
                    // a neighbour `before` is -1, which matches none of the pairs.
                    double gap = symbolDistance;
                    const int type = symbol.getType();
                    const int before = previous ? previous->getType() : -1;
                    if (type == SG::eConnType && (before == 16 || before == 38))
                        gap = 10 * unit;
                    else if (type == SG::eConnType && before == SG::eWaterMeter)
                        gap = 250 * unit;
                    else if (type == SG::eWaterMeter && (before == 16 || before == 38))
                        gap = 10 * unit;
                    else if (type == SG::ePipeRunManifold)
                        gap = 0;
                    // Adds the distance from the insertion point to the edge facing the axis, so
                    // the gap is measured between edges. On the left that edge is the maximum x,
                    // on the right the minimum.
                    gap += k == 0 ? state.extents.maxPoint().x : -state.extents.minPoint().x;
                    x += direction * gap;
                    if (first && symbolDistance < 500 * unit)
                        x += direction * 200 * unit;
                    first = false;
                    previous = &symbol;
                    state.insertionPoint.x = x;
                    // Moves on from the insertion point to the outer edge, where the next gap
                    // starts.
                    x += k == 0 ? state.extents.minPoint().x : state.extents.maxPoint().x;

                    CString layer = getSymbolLayer(0, false, i);
                    if (!props.LayerComponent.IsEmpty())
                        layer = getSymbolLayer(0, false, i, props.LayerComponent);
                    // insertSymbolBlock reads the layer back from this id, so it has to be set
                    // before the symbol is drawn.
                    if (host::db::Database* db = host::db::workingDatabase())
                        state.layerId = layer.IsEmpty() ? ObjectId() : db->findLayer(layer.str());

                    if (drawSymbol(symbol, 0) == 0) {
                        // A symbol that was not drawn still gets a usable point: these types move
                        // 100 units back towards the axis, and type 56 goes 500 units outside the
                        // layout. x is left alone, so the following symbols stand as if this one
                        // had been drawn.
                        if (symbol.isOneOfTypes({1, 15, 16, 34, 38, 54, 55})) {
                            state.insertionPoint.x -= direction * 100 * unit;
                        } else if (type == 56) {
                            state.insertionPoint.x = k == 0
                                                         ? layoutExtents.minPoint().x - 500 * unit
                                                         : layoutExtents.maxPoint().x + 500 * unit;
                            extentsFromSymbols = true;
                        }
                        continue;
                    }
                    if (type == 56)
                        extentsFromSymbols = true;
                    if (extentsFromSymbols) {
                        Extents3d drawn;
                        if (getBlockReferenceExtents(state.entityId, drawn))
                            schemeExtents.extents.addExt(drawn);
                    }
                    writeSymbolXData(symbol);
                }
            }
        }
    }
}

// Tries the trade's own key first and then the shared key "SchemeExtents". False means that
// neither record could be read or that there is no settings store.
bool CSgDrawing::loadSchemeExtents(int trade, SG::tSchemeExtents& record) const
{
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store)
        return false;
    return store->get(getSchemeExtentsKey(trade), record, 0) == 1 ||
           store->get("SchemeExtents", record, 0) == 1;
}

// Draw asks this only after its own load failed. The shared record was tried in that load as well,
// so a hit here comes from another trade's own key.
bool CSgDrawing::hasOtherTradeScheme(int trade) const
{
    for (int other = 0; other < 4; ++other) {
        SG::tSchemeExtents scratch;
        if (other != trade && loadSchemeExtents(other, scratch))
            return true;
    }
    return false;
}

// True means the way is free: there was no scheme, or it has been erased. False means the user
// declined, and then neither the entities nor the stored extents have been changed. The zoom comes
// first so that the user sees what the question is about.
bool CSgDrawing::deletePreviousScheme()
{
    if (schemeExtents.extents.isEmpty())
        return true;
    zoomToScheme();
    const std::vector<CString> abbreviations = schemeLayerAbbreviations();
    const std::vector<ObjectId> ids = modelSpaceIds();

    // Entities added after the scheme was finished are the user's: ask before they go.
    const ObjectId recorded = objIdFromHandleString(schemeExtents.handle);
    const ObjectId last = lastEntity();
    if (!recorded.isNull() && !last.isNull() && recorded != last) {
        // Starts behind the recorded last entity. One later entity on a scheme layer is enough to
        // ask, and the question comes once. If the recorded entity is no longer in the list, the
        // loop does not run and nothing is asked.
        auto it = std::find(ids.begin(), ids.end(), recorded);
        for (it = it == ids.end() ? it : it + 1; it != ids.end(); ++it) {
            host::db::ObjectPtr<host::db::Entity> entity(*it);
            if (!entity || !isSchemeLayer(entity->layer(), abbreviations, false))
                continue;
            const CString question = plantools::app::translate(
                "Das Schema wurde manuell ergänzt.\nAlle Ergänzungen "
                "werden jetzt gelöscht.\nWollen Sie trotzdem fortfahren?");
            if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
            break;
        }
    }

    // The search window is wider than the stored extents, most of all on the right. With unit 1,
    // extents from (2000, 1400) to (9000, 7000) give a window from (1500, 900) to (10000, 7500).
    // An entity must lie in it with both corners, so one that crosses the edge stays.
    const Point3d low =
        schemeExtents.extents.minPoint() - host::geom::Vector3d(500 * unit, 500 * unit, 0);
    const Point3d high =
        schemeExtents.extents.maxPoint() + host::geom::Vector3d(1000 * unit, 500 * unit, 0);
    const Extents3d window(low, high);
    std::vector<ObjectId> erase;
    for (const ObjectId& id : ids) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        if (!entity || !isSchemeLayer(entity->layer(), abbreviations, true))
            continue;
        auto box = entity->getGeomExtents();
        if (box && window.contains(box->minPoint()) && window.contains(box->maxPoint()))
            erase.push_back(id);
    }
    // The heating scheme's radiators are linked to the entities they were drawn as; those go
    // too, wherever they stand.
    if (document->getTrade() == CSgFiler::kHeating)
        for (int i = 0; i < document->getStoreyCount(); ++i) {
            SG::tStorey& storey = document->getStorey(i);
            for (SG::tStrang& cell : storey.strands)
                for (SG::tStrangSide& side : cell.sides)
                    for (const SG::tSymbol& symbol : side.symbols) {
                        // Radiators inside the window are already in the list, so a linked entity
                        // is added only if it is missing there; otherwise it would be erased
                        // twice.
                        if (symbol.Hdl2d.IsEmpty())
                            continue;
                        const ObjectId linked = objIdFromHandleString(symbol.Hdl2d);
                        if (!linked.isNull() &&
                            std::find(erase.begin(), erase.end(), linked) == erase.end())
                            erase.push_back(linked);
                    }
        }
    ElementeLoeschen(erase);

    // The emptied record is stored at once, so a later draw does not look for the erased scheme
    // even if this one stops early. The corner point and its flag are kept, which lets a redraw
    // without a prompt use the same place.
    schemeExtents.extents = Extents3d();
    schemeExtents.handle.Empty();
    storeSchemeExtents();
    return true;
}

void CSgDrawing::zoomToScheme()
{
    if (schemeExtents.extents.isEmpty())
        return;
    const host::geom::Vector3d margin(100 * unit, 100 * unit, 0);
    const Point3d low = schemeExtents.extents.minPoint() - margin;
    const Point3d high = schemeExtents.extents.maxPoint() + margin;
    const host::db::ads_point a = {low.x, low.y, low.z};
    const host::db::ads_point b = {high.x, high.y, high.z};
    host::editor::acedCommandS(host::db::RTSTR, "_ZOOM", host::db::RTSTR, "_W", host::db::RTPOINT,
                               a, host::db::RTPOINT, b, host::db::RTNONE);
}

// Erases the symbol's entity and those of its parts and answers the status of the first erase. The
// ids must be cleared too, since measureSymbol takes a symbol with an entity id for a drawn one
// and measures that entity.
int CSgDrawing::eraseDrawnSymbol(SG::tSymbol& symbol)
{
    SG::tSymbolDrawState& state = symbol.drawState;
    const int status = ElementLoeschen(state.entityId);
    if (SG::tStrangSide* parts = symbol.getSubElements()) {
        std::vector<ObjectId> ids;
        for (SG::tSymbol& part : parts->symbols)
            if (!part.drawState.entityId.isNull())
                ids.push_back(part.drawState.entityId);
        ElementeLoeschen(ids);
        for (SG::tSymbol& part : parts->symbols)
            part.drawState.entityId = ObjectId();
    }
    state.entityId = ObjectId();
    state.insertionPoint = Point3d();
    return status;
}

// Finds a symbol by its main entity or by one of the ids in its draw data. A null id is turned
// away first, because symbols not yet drawn hold null ids and would match.
SG::tSymbol* CSgDrawing::findSymbolByEntity(const ObjectId& entity)
{
    if (entity.isNull())
        return nullptr;
    for (SG::tSymbol* symbol : getSymbols(false)) {
        if (symbol->drawState.entityId == entity)
            return symbol;
        const SG::tSymbolDrawData* data = symbol->drawState.drawData.get();
        if (data && std::find(data->ids.begin(), data->ids.end(), entity) != data->ids.end())
            return symbol;
    }
    return nullptr;
}

// Writes under the trade's key that prepareDrawing set. Extents that were read from the shared key
// are therefore stored under the trade's own key from then on.
void CSgDrawing::storeSchemeExtents()
{
    if (TARVEXVARS* store = plantools::app::settingsStore())
        store->make_set(extentsKey, schemeExtents, 0);
}

void CSgDrawing::reportMissingBlocks() const
{
    if (missingBlocks.empty())
        return;
    const CString text = plantools::app::translate("Block nicht gefunden:");
    for (const std::string& name : missingBlocks)
        host::editor::acutPrintf("\n%s %s\n", text.GetString(), name.c_str());
}

// Runs the whole draw; checks and questions come before the first change to the drawing. False
// means no new scheme was drawn.
bool CSgDrawing::Draw(const SG::tDrawOptions& options)
{
    plantools::app::TimingTrace trace("Draw", "Draw");
    if (!prepare())
        return false;
    if (!checkCombinations(options.mode))
        return false;

    const bool found = loadSchemeExtents(document->getTrade(), schemeExtents);
    // Without a scheme of its own but beside one of another trade, this trade has no known place,
    // so the position is asked even if the options do not want it.
    const bool otherTrade = !found && hasOtherTradeScheme(document->getTrade());
    // The position is asked before anything is erased: a cancelled prompt keeps the old scheme.
    if (options.askInsertionPoint == 1 || otherTrade) {
        host::editor::ads_point picked;
        const CString prompt =
            plantools::app::translate("\nPosition der linken unteren Ecke zeigen: ");
        if (host::editor::acedGetPoint(nullptr, prompt, picked) != host::editor::RTNORM)
            return false;
        if (!otherTrade && !deletePreviousScheme())
            return false;
        // The corner is kept in world coordinates, where the next draw finds it.
        schemeExtents.point =
            host::editor::editor().ucsToWorld(Point3d(picked[0], picked[1], picked[2]));
        schemeExtents.pointFlag = 1;
    } else if (!deletePreviousScheme()) {
        return false;
    }

    // A corner the user gave is in the user's system, and so is the scheme built on it: it is laid
    // out in that system (storeys up its Y axis, strands along its X axis) and moved there once
    // drawn. Without a corner the scheme stands at the generator's own place in the world. While
    // the scheme is built the world system is current, so that every part of it, whichever way
    // it is drawn, lies in the one frame the move takes into place.
    TvxUcs userSystem;
    // The world corner is set aside because the layout works with the local one, and it is put
    // back after the move. With a user origin at (1000, 0) and no rotation, the world corner
    // (1500, 200) becomes (500, 200), and the finished scheme is moved by 1000 in x.
    const Point3d corner = schemeExtents.point;
    std::optional<host::geom::Matrix3d> frame;
    if (schemeExtents.pointFlag) {
        const host::geom::Matrix3d& user = userSystem.saved();
        // If the user's system equals the world system or cannot be inverted, `frame` stays empty
        // and the scheme is laid out at the world corner without a move.
        if (const auto toUser = user.inverse(); toUser && !user.isEqualTo(host::geom::Matrix3d())) {
            const Point3d local = corner.transformedBy(*toUser);
            schemeExtents.point = Point3d(local.x, local.y, 0);
            frame = user;
        }
    }
    SetWCS();
    // Must stay ahead of the drawing steps: moveDrawnEntities moves whatever is missing from this
    // list.
    const std::vector<ObjectId> before = modelSpaceIds();

    // The order matters from here on: placeSymbols needs the axes, levels and extents of
    // layoutScheme, and drawStoreySection reads the same levels and layout box.
    writeStoreyRecords();
    assignStrandMedia();
    layoutScheme();
    placeSymbols();
    drawScheme();
    insertSchemeFittings();
    finishSections();
    if (options.drawLabels == 1)
        drawLabels();
    drawStoreySection();
    reportOpenPipeEnds();
    reportMissingBlocks();
    if (document->settings.DrawSheetFormat != 0 && options.mode == 0)
        if (const tSheetHook& sheet = sheetHook())
            sheet(*this, options);
    linkUsageUnits();

    // The extents move with the entities. Otherwise the final zoom and the erase window of the
    // next draw would lie where the scheme was laid out, not where it stands.
    if (frame) {
        moveDrawnEntities(before, *frame);
        schemeExtents.extents.transformBy(*frame);
        schemeExtents.point = corner;
    }
    // Taken after the last step that can add entities, since the next draw treats whatever follows
    // this handle as added by the user.
    schemeExtents.handle = handleStringFromObjId(lastEntity());
    storeSchemeExtents();
    if (const char* flag = recalculationFlag(document->getTrade()))
        if (TARVEXVARS* store = plantools::app::settingsStore())
            store->make_set(flag, 1, 3);
    zoomToScheme();
    return true;
}
