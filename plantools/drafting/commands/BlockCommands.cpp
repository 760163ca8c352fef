// Block commands that keep pipes right: move, rotate, mirror, copy, scale, exchange, delete and
// explode components that sit in pipe runs.
#include "plantools/drafting/commands/BlockCommands.h"

#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/ConnectedObjects.h"
#include "plantools/connect/engine/PipeRuns.h"
#include "plantools/connect/symbols/SymbolOps.h"
#include "plantools/drafting/LineUtils.h"

#include "platform/cadkitarx/CAdsCollect.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Selection.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Tol.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using host::db::Entity;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::editor::Editor;
using host::editor::PromptStatus;
using host::geom::Point3d;

namespace plantools::drafting {
namespace {

using plantools::app::translate;

constexpr const char* kNotEditable =
    "Das gewählte Bauteil lässt sich mit dieser Funktion nicht bearbeiten.";

void blockCmdNotEditable()
{
    AfxMessageBox(translate(kNotEditable), MB_OK);
}

// A token that carries entities for a command's selection prompt; its text stays empty.
host::editor::CommandLine::Token blockCmdObjects(const std::vector<ObjectId>& ids)
{
    return {"", ids};
}

// A token that carries typed input. An empty text acts as Enter, and a single backslash hands the
// prompt to the user.
host::editor::CommandLine::Token blockCmdText(const std::string& text)
{
    return {text, {}};
}

// Brings an erased entity back, as the host's delete toggle does.
void blockCmdUnerase(ObjectId id)
{
    // The third argument lets an erased entity be opened; erase(false) then takes the erase mark
    // off.
    if (ObjectPtr<Entity> e(id, OpenMode::ForWrite, true); e)
        (void)e->erase(false);
}

// Gives an empty name when the entity cannot be opened, which hasMediumLayer answers with false.
std::string blockCmdLayerOf(ObjectId id)
{
    ObjectPtr<Entity> e(id);
    return e ? e->layer() : std::string();
}

// The block (and its attributes) onto the layer.
void blockCmdPutOnLayer(ObjectId id, const CString& layer)
{
    // The attribute ids are gathered while the block is open, and the attributes are opened only
    // after it has closed.
    std::vector<ObjectId> attributes;
    if (ObjectPtr<Entity> e(id, OpenMode::ForWrite); e) {
        // When the block does not take the layer, its attributes keep theirs too, so the two do
        // not part.
        if (!e->setLayer(layer.str()))
            return;
        if (auto* reference = dynamic_cast<host::db::BlockReference*>(e.get()))
            attributes = reference->attributeIds();
    }
    for (ObjectId attribute : attributes)
        if (ObjectPtr<Entity> a(attribute, OpenMode::ForWrite); a)
            (void)a->setLayer(layer.str());
}

// A block cut into a pipe goes to the symbol layer of that pipe's trade, storey and medium
// when its own layer carries a medium.
void blockCmdSymbolLayer(ObjectId block, const std::string& pipeLayer)
{
    // An empty pipe layer means that no cut pipe reported one; the block then keeps its layer.
    if (pipeLayer.empty() || !hasMediumLayer(CString(blockCmdLayerOf(block))))
        return;
    const CString symbolLayer =
        FrameworkHelpers::SetComponentInLayerName(CString(pipeLayer), "SYMBOLE");
    if (!symbolLayer.IsEmpty())
        blockCmdPutOnLayer(block, symbolLayer);
}

// Cuts the pipes under the block again; the layer of the pipe cut nearest to it.
std::string blockCmdBreakPipes(ObjectId block, ObjectId pipe = ObjectId())
{
    // Stays empty when the cut reports no pipe layer; callers read that as nothing to take a layer
    // from.
    std::string pipeLayer;
    (void)breakPipesAtBlock(block, pipe, pipeLayer);
    return pipeLayer;
}

// Moves the reference square to the user's plane until its insertion point lies `height` above
// that plane; true when it had to move.
bool blockCmdKeepHeight(ObjectId reference, double height)
{
    Editor& ed = host::editor::editor();
    ObjectPtr<host::db::BlockReference> block(reference, OpenMode::ForWrite);
    if (!block)
        return false;
    const Point3d placed = ed.worldToUcs(block->position());
    // A difference within the host's point tolerance counts as none, so the block is not touched
    // and the result is false.
    if (std::abs(placed.z - height) <= host::geom::Tol::global().equalPoint())
        return false;
    // The shift is the difference of two world points, so the user system's origin cancels out and
    // a tilted plane works too. With placed.z = 0 and height = 200 the block moves 200 along that
    // plane's normal.
    const Point3d raised(placed.x, placed.y, height);
    return block
        ->transformBy(
            host::geom::Matrix3d::translation(ed.ucsToWorld(raised) - ed.ucsToWorld(placed)))
        .ok();
}

TARVEXVARS* blockCmdSettings()
{
    return plantools::app::settingsStore();
}

// The host's highlight of one entity (mode 3) and its end (mode 4).
void blockCmdHighlight(ObjectId id, bool on)
{
    host::db::ads_name name{};
    // The call returns 0 on success; an entity without a name is passed over.
    if (host::db::acdbGetAdsName(name, id) == 0)
        (void)host::editor::acedRedraw(name, on ? 3 : 4);
}

// Model-space entities in the order they were made.
std::vector<ObjectId> blockCmdModelEntities(host::db::Database& db)
{
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    return space ? space->entityIds() : std::vector<ObjectId>{};
}

// The entities made after `last` (all of them for a null one), erased ones left out.
std::vector<ObjectId> blockCmdMadeAfter(host::db::Database& db, ObjectId last)
{
    const std::vector<ObjectId> all = blockCmdModelEntities(db);
    // When `last` is no longer listed the search ends at the end of the list and nothing is
    // returned; only a null `last` means everything.
    auto from = last.isNull() ? all.begin() : std::find(all.begin(), all.end(), last);
    // Steps over `last` itself, which was there before the command ran.
    if (from != all.end() && !last.isNull())
        ++from;
    std::vector<ObjectId> made;
    for (auto it = from; it != all.end(); ++it)
        if (!it->isErased())
            made.push_back(*it);
    return made;
}

// Asks a yes/no keyword prompt; the internal name of the answer, "" for Enter, nothing for
// a cancel or another answer.
std::optional<CString> blockCmdAskKeyword(const char* source)
{
    Editor& ed = host::editor::editor();
    TvxKeyWordManager keyWords;
    keyWords.init(translate(source));
    ed.initGet(0, keyWords.getKeyWordList().str());
    auto answer = ed.getKword(keyWords.getPrompt().str());
    // Enter is kept apart from a cancel, so that a caller can go on with its default.
    if (answer.status == PromptStatus::None)
        return CString();
    if (!answer.ok() && answer.status != PromptStatus::Keyword)
        return std::nullopt;
    // Turns the user's word back into its internal name, so callers compare with one fixed word
    // whatever language the prompt is shown in.
    const CString internal = keyWords.getInternalKeyWord(CString(answer.value));
    if (internal.IsEmpty())
        return std::nullopt;
    return internal;
}

// MOVEBLOCK and ROTBLOCK: the pipe is closed where the block was, the host moves or turns it
// with the user, and the pipes are cut where it now lies.
void moveOrRotateBlock(bool rotate)
{
    Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    auto pick = host::editor::selectEntity(ed, *db, "Select object: ");
    if (!pick.ok())
        return;
    const ObjectId id = pick.value.id;
    CConnEngine* engine = CConnEngine::getInstance();
    Point3d reference;
    // Done before the pipe is touched, so an object without a connected position is refused with
    // the drawing unchanged. A null engine is allowed for.
    if (!getConnectedObjectPosition(id, reference, engine ? engine->services() : nullptr)) {
        blockCmdNotEditable();
        return;
    }
    // Only the pipe is to close: the block comes back at once.
    if (LineUtils::removeBlockFromPipe(id, true))
        blockCmdUnerase(id);
    GETSETVAR echo("CMDECHO", 5003);
    echo.set(1);
    // The base point lies on the plane the user works on, as the point the user gives does: the
    // block moves in the plan and keeps its height above that plane (a radiator 200 above its
    // storey's floor stays there).
    Point3d base = ed.worldToUcs(reference);
    base.z = 0.0;
    // The empty text ends the object selection, the base point follows, and the backslash waits
    // for the user's target point or angle.
    const PromptStatus status = ed.commandS(
        {blockCmdText(rotate ? "._ROTATE" : "._MOVE"), blockCmdObjects({id}), blockCmdText(""),
         blockCmdText(Editor::formatPoint(base)), blockCmdText("\\")});
    // Runs after a cancelled command as well: the pipe was closed above, so it has to be opened
    // again where the block still stands.
    const std::string pipeLayer = blockCmdBreakPipes(id);
    // The layer changes only after a completed move or turn.
    if (status == PromptStatus::Normal)
        blockCmdSymbolLayer(id, pipeLayer);
}

// The host's copy prompts as the host words them.
std::string blockCmdHostPrompt(const char* source)
{
    return "\n" + std::string(translate(source).str()) + ": ";
}

// True for single-line and multi-line text, with the turn in radians in `rotation`; otherwise
// `rotation` is left as it was. The DXF name test passes over other kinds of entity that open as
// Text, such as attribute definitions.
bool blockCmdIsText(ObjectId id, double& rotation)
{
    if (ObjectPtr<host::db::Text> text(id); text && std::string(text->dxfName()) == "TEXT") {
        rotation = text->rotation();
        return true;
    }
    if (ObjectPtr<host::db::MText> mtext(id); mtext) {
        rotation = mtext->rotation();
        return true;
    }
    return false;
}

// Expects an id that blockCmdIsText accepted, since it does not test the DXF name again.
void blockCmdSetTextRotation(ObjectId id, double rotation)
{
    if (ObjectPtr<host::db::Text> text(id, OpenMode::ForWrite); text)
        text->setRotation(rotation);
    else if (ObjectPtr<host::db::MText> mtext(id, OpenMode::ForWrite); mtext)
        mtext->setRotation(rotation);
}

} // namespace

// True only when the layer manager is active, the name splits into its parts and the medium part
// is filled. The block commands use it to decide whether a block may change to a pipe's symbol
// layer.
bool hasMediumLayer(const CString& layer)
{
    if (layer.IsEmpty() || !FrameworkHelpers::IsLayerMgrActive())
        return false;
    frame3d::LayerNameParts parts;
    if (!frame3d::tvxFrameworkManager::instance().deComposeLayername(layer, parts))
        return false;
    return !frame3d::partOf(parts, frame3d::LayerPart::Medium).IsEmpty();
}

void moveBlockCommand()
{
    moveOrRotateBlock(false);
}

void rotBlockCommand()
{
    moveOrRotateBlock(true);
}

// Collects all answers first and touches the drawing only after the last one, so a cancel at a
// prompt changes nothing. The host does the mirroring; afterwards each resulting block is fitted
// into the pipes again.
void mirrorBlockCommand()
{
    Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    auto chosen = host::editor::selectObjects(ed, *db);
    if (!chosen.ok())
        return;
    auto first = ed.getPoint(translate("\nErster Punkt der Spiegelachse: ").str());
    if (!first.ok())
        return;
    auto second = ed.getPoint(translate(" Zweiter Punkt: ").str(), first.value);
    if (!second.ok())
        return;
    const auto answer = blockCmdAskKeyword("\nAlte Objekte löschen? <N>: |CMD|<Ja|Ja><Nein|Nein>");
    if (!answer)
        return;
    // Enter gives an empty string, which is not "Ja", so the old objects stay, as the prompt's
    // default says.
    const bool eraseOld = *answer == "Ja";
    // Blocks that leave their place close their pipes there first, as every block command does.
    if (eraseOld)
        for (ObjectId id : chosen.value)
            if (ObjectPtr<host::db::BlockReference>(id))
                (void)LineUtils::removeBlockFromPipe(id, false);
    // Attributes are no entities of the space here, so the last entity is the last one listed.
    const std::vector<ObjectId> before = blockCmdModelEntities(*db);
    // The mark for finding the results: entities listed after this one were added by the mirror.
    // In an empty space it is null, and everything found later counts as new.
    const ObjectId last = before.empty() ? ObjectId() : before.back();
    {
        GETSETVAR mirrText("MIRRTEXT", 5003);
        // With MIRRTEXT at 1 the host mirrors texts as well instead of keeping them readable.
        mirrText.set(1);
        if (ed.commandS({blockCmdText("._MIRROR"), blockCmdObjects(chosen.value), blockCmdText(""),
                         blockCmdText(Editor::formatPoint(first.value)),
                         blockCmdText(Editor::formatPoint(second.value)),
                         blockCmdText(eraseOld ? "_Yes" : "_No")}) != PromptStatus::Normal)
            return;
    }
    // The mirrored objects are the ones made by the mirror; a host that mirrors in place when
    // the old objects go leaves them under their own ids. Erased originals are never finished.
    std::vector<ObjectId> finish = blockCmdMadeAfter(*db, last);
    if (eraseOld)
        for (ObjectId id : chosen.value)
            if (!id.isErased() && std::find(finish.begin(), finish.end(), id) == finish.end())
                finish.push_back(id);
    TARVEXVARS* settings = blockCmdSettings();
    for (ObjectId id : finish) {
        // Lines, texts and other mirrored objects need no pipe work.
        if (!ObjectPtr<host::db::BlockReference>(id))
            continue;
        swapColdHotConnections(id);
        const std::string pipeLayer = blockCmdBreakPipes(id);
        // A block whose layer has no medium keeps its layer and gets no mirror mark.
        if (hasMediumLayer(CString(blockCmdLayerOf(id)))) {
            blockCmdSymbolLayer(id, pipeLayer);
            if (settings)
                settings->make_set("SYMBOL_GESPIEGELT", 1, 4, id);
        }
    }
}

// Copies one block by inserting its definition anew with the same layer, scale and, unless the
// user wants to be asked, the same turn. Each copy is then raised to the source's height and cut
// into the pipe it lies on.
void copyBlockCommand()
{
    Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    TARVEXVARS* settings = blockCmdSettings();
    if (!db)
        return;
    int askRotation = settings ? settings->getInt("COPYBLOCKDREHUNG", 2, 0) : 0;
    bool multiple = false;
    host::editor::PromptResult<host::editor::EntityPick> pick;
    // A keyword changes an option and brings the prompt back; a pick, Enter or a cancel leaves the
    // loop.
    for (;;) {
        TvxKeyWordManager keyWords;
        keyWords.init(translate("\nMehrfach/Drehung neu abfragen/<Objekt wählen>: "
                                "|CMD|<Mehrfach|Mehrfach><Drehung|Drehung>"));
        ed.initGet(0, keyWords.getKeyWordList().str());
        pick = host::editor::selectEntity(ed, *db, keyWords.getPrompt().str());
        if (pick.status != PromptStatus::Keyword)
            break;
        const CString key = keyWords.getInternalKeyWord(CString(pick.keyword));
        if (key == "Mehrfach") {
            multiple = true;
        } else if (key == "Drehung") {
            const auto answer = blockCmdAskKeyword(
                askRotation == 1 ? "Drehung neu abfragen <Ja>/Nein: |CMD|<Ja|Ja><Nein|Nein>"
                                 : "Drehung neu abfragen Ja/<Nein>: |CMD|<Ja|Ja><Nein|Nein>");
            askRotation = answer && *answer == "Ja" ? 1 : 0;
        } else {
            return;
        }
    }
    // A cancel drops a changed rotation option. Any other ending stores it, even when no object
    // was picked, so the store comes before the test for a valid pick.
    if (pick.status == PromptStatus::Cancel)
        return;
    if (settings)
        settings->make_set("COPYBLOCKDREHUNG", askRotation, 1);
    if (!pick.ok())
        return;
    const ObjectId id = pick.value.id;
    bool hasInsertionPoint = false;
    {
        host::db::ads_name name{};
        host::db::acdbGetAdsName(name, id);
        host::db::resbuf* chain = host::db::acdbEntGet(name);
        const host::db::ResultBuffer groups = host::db::resbufToResultBuffer(chain);
        // The chain belongs to this function and is released once its contents have been
        // converted.
        host::db::acutRelRb(chain);
        // Group code 10 holds an entity's main point; an object without one cannot be copied by an
        // insertion point.
        hasInsertionPoint =
            std::any_of(groups.begin(), groups.end(), [](const auto& g) { return g.code() == 10; });
    }
    if (!hasInsertionPoint) {
        blockCmdNotEditable();
        return;
    }
    ObjectId definition;
    CString layer;
    host::geom::Scale3d scale;
    double rotation = 0.0;
    double aboveThePlane = 0.0;
    {
        // Lines and circles have a group 10 too, so the type is tested separately. All values are
        // read here and the block is closed before the first insertion.
        ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference) {
            host::editor::acutPrintf("%s",
                                     translate("\nGewähltes Element ist kein Block.").GetString());
            return;
        }
        definition = reference->blockTableRecord();
        layer = reference->layer().c_str();
        scale = reference->scaleFactors();
        rotation = reference->rotation();
        // Height above the user's plane, not world z, so it also holds in a raised or tilted user
        // system.
        aboveThePlane = ed.worldToUcs(reference->position()).z;
    }
    // The source's layer name, kept apart from the variable that is handed to the inserter on each
    // pass.
    const CString blockLayer = layer;
    // Runs once, or with "Mehrfach" again and again until the inserter returns no block.
    do {
        CTarvexInsert inserter;
        // The copy keeps the block's own turn in the drawing, whatever the user's system.
        const double keptRotation = worldAngleToUcs(rotation);
        // No point is handed over, so the user places the copy; a null rotation leaves the turn to
        // the user as well.
        const ObjectId copy = inserter.insert(definition, false, layer, nullptr,
                                              askRotation == 1 ? nullptr : &keptRotation, scale);
        if (copy.isNull())
            return;
        // The point given places the copy in the plan; it hangs as high above the plane the
        // user works on as the block copied (a radiator 200 above its storey's floor).
        const bool lifted = blockCmdKeepHeight(copy, aboveThePlane);
        // The pipe that the inserter noted belongs to the place before the lift. Once the copy has
        // been raised it no longer applies, and a null id is passed in its place.
        const std::string pipeLayer =
            blockCmdBreakPipes(copy, lifted ? ObjectId() : inserter.pipeId());
        if (!pipeLayer.empty() && hasMediumLayer(blockLayer))
            blockCmdSymbolLayer(copy, pipeLayer);
    } while (multiple);
}

// Copies the selection and then lets the user turn the copies about the target point. When the
// setting asks for it, the texts among the copies are turned back to their former angles, while
// their new positions stay.
void copyDrehCommand()
{
    Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    auto chosen = host::editor::selectObjects(ed, *db);
    if (!chosen.ok())
        return;
    GETSETVAR echo("CMDECHO", 5003);
    echo.set(1);
    TARVEXVARS* settings = blockCmdSettings();
    const bool keepTexts = settings && settings->getInt("COPYDREHTEXTE", 2, 0) != 0;
    // Takes the first text's angle before the copy as the measure; it stays empty when the setting
    // is off or no text was chosen.
    std::optional<double> notedRotation;
    if (keepTexts)
        for (ObjectId id : chosen.value)
            if (double r = 0.0; blockCmdIsText(id, r)) {
                notedRotation = r;
                break;
            }
    // The points are asked here (as newer hosts want), so the copies' base is known.
    auto base = ed.getPoint(blockCmdHostPrompt("Basispunkt angeben"));
    if (!base.ok())
        return;
    auto second = ed.getPoint(blockCmdHostPrompt("Zweiten Punkt angeben"), base.value);
    if (!second.ok())
        return;
    // Set up before the copy command so that Collect() afterwards finds what the command added.
    CAdsCollect collect(1);
    (void)ed.commandS({blockCmdText("._COPY"), blockCmdObjects(chosen.value), blockCmdText(""),
                       blockCmdText(Editor::formatPoint(base.value)),
                       blockCmdText(Editor::formatPoint(second.value)), blockCmdText("")});
    collect.Collect();
    const std::vector<ObjectId> copies = collect.GetIds();
    if (copies.empty())
        return;
    // The copies turn about the point they were copied to; the backslash leaves the angle to the
    // user.
    if (ed.commandS({blockCmdText("._ROTATE"), blockCmdObjects(copies), blockCmdText(""),
                     blockCmdText(Editor::formatPoint(second.value)), blockCmdText("\\")}) !=
        PromptStatus::Normal)
        return;
    if (!notedRotation)
        return;
    // The angle the user gave is not returned by the host, so it is worked out from the first text
    // among the copies, which must match the first text chosen. Noted at 30 degrees and now at
    // 120, it gives a turn of 90.
    std::optional<double> turned;
    for (ObjectId id : copies)
        if (double r = 0.0; blockCmdIsText(id, r)) {
            turned = r - *notedRotation;
            break;
        }
    if (!turned)
        return;
    // Each text goes back by the same amount, so texts keep their different angles: one that went
    // from 45 to 135 degrees returns to 45.
    for (ObjectId id : copies)
        if (double r = 0.0; blockCmdIsText(id, r))
            blockCmdSetTextRotation(id, r - *turned);
}

// Scales each chosen block about its own insertion point, so the blocks keep their places however
// many are chosen.
void blockVariaCommand()
{
    Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    auto factor = ed.getReal(translate("\nFaktor: ").str());
    if (!factor.ok())
        return;
    // Group code 0 with INSERT limits the selection to block references.
    auto filter = host::editor::SelectionFilter::fromGroups({host::db::TypedValue(0, "INSERT")});
    auto chosen = host::editor::selectObjects(ed, *db, "Select objects: ", &*filter);
    if (!chosen.ok())
        return;
    for (ObjectId id : chosen.value) {
        // The gap in the pipe fits the old size, so it is closed before scaling; the block itself
        // stays in the drawing.
        const bool closed = LineUtils::removeBlockFromPipe(id, false);
        {
            // This scope closes the block before the pipes are cut against its new size.
            ObjectPtr<host::db::BlockReference> reference(id, OpenMode::ForWrite);
            if (!reference)
                continue;
            const Point3d at = reference->position();
            (void)reference->transformBy(host::geom::Matrix3d::scaling(factor.value, at));
        }
        // A block without connection points had no pipe closed for it and gets none cut.
        if (closed)
            (void)blockCmdBreakPipes(id);
    }
}

// Replaces chosen blocks of one name by another block. The picks only supply the old name and the
// new block's definition, layer, scale and extended data; which blocks are exchanged is settled by
// the selection that follows.
void blockTauschenCommand()
{
    Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    auto oldPick = host::editor::selectEntity(ed, *db, translate("\nalter Block: ").str());
    if (!oldPick.ok())
        return;
    blockCmdHighlight(oldPick.value.id, true);
    auto newPick = host::editor::selectEntity(ed, *db, translate("\nneuer Block: ").str());
    // Captures by reference and tests the second pick, so it can be called on each way out, before
    // or after that pick succeeded.
    const auto unhighlight = [&] {
        blockCmdHighlight(oldPick.value.id, false);
        if (newPick.ok())
            blockCmdHighlight(newPick.value.id, false);
    };
    if (!newPick.ok()) {
        unhighlight();
        return;
    }
    blockCmdHighlight(newPick.value.id, true);
    const auto keepScale = blockCmdAskKeyword(
        "\nSkalierung der Ursprungsblöcke beibehalten Ja/<Nein>: |CMD|<Ja|Ja><Nein|Nein>");
    if (!keepScale) {
        unhighlight();
        return;
    }
    auto correction = ed.getReal(translate("\nDrehwinkel-Korrektur <0.0>: ").str());
    // Only a cancel stops the command; Enter leaves the correction at 0.
    if (correction.status == PromptStatus::Cancel) {
        unhighlight();
        return;
    }
    // Typed in degrees, used in radians: 90 becomes about 1.5708.
    const double extraRotation =
        correction.ok() ? correction.value * 3.14159265358979323846 / 180.0 : 0.0;
    unhighlight();

    std::string oldName;
    // A pick that is not a block leaves the name empty; the exchange is then skipped and the
    // message for no match appears.
    if (ObjectPtr<host::db::BlockReference> old(oldPick.value.id); old)
        oldName = old->blockName();
    ObjectId newDefinition;
    CString newLayer;
    host::geom::Scale3d newScale;
    host::db::ResultBuffer newXData;
    if (ObjectPtr<host::db::BlockReference> fresh(newPick.value.id); fresh) {
        newDefinition = fresh->blockTableRecord();
        newLayer = fresh->layer().c_str();
        newScale = fresh->scaleFactors();
        newXData = fresh->xData();
    }
    int replaced = 0;
    if (!oldName.empty() && !newDefinition.isNull()) {
        // Both conditions must hold: the entity is a block reference and its name, group code 2,
        // is that of the old block.
        auto filter = host::editor::SelectionFilter::fromGroups(
            {host::db::TypedValue(-4, "<AND"), host::db::TypedValue(0, "INSERT"),
             host::db::TypedValue(2, oldName), host::db::TypedValue(-4, "AND>")});
        auto chosen = host::editor::selectObjects(ed, *db, "Select objects: ", &*filter);
        if (chosen.status == PromptStatus::Cancel)
            return;
        // Opened and closed by hand, not by a guard, so the loop must be left only through its
        // end: a return inside it would leave the group open.
        plantools::app::beginUndoGroup();
        // A selection that ended without objects gives an empty list, which leads to the message
        // for no match.
        for (ObjectId id : chosen.ok() ? chosen.value : std::vector<ObjectId>{}) {
            Point3d at;
            host::geom::Scale3d scale;
            double rotation = 0.0;
            {
                // Place, scale and turn are read first, because the old block is erased before the
                // new one is inserted.
                ObjectPtr<host::db::BlockReference> old(id);
                if (!old)
                    continue;
                at = old->position();
                scale = old->scaleFactors();
                rotation = old->rotation();
            }
            const bool tookOut = LineUtils::removeBlockFromPipe(id, true);
            // A block that sat in no pipe was not handled by the call above and is erased
            // directly.
            if (!tookOut)
                if (ObjectPtr<Entity> old(id, OpenMode::ForWrite); old)
                    (void)old->erase();
            // The new block stands where the old one stood, turned as it was in the drawing.
            const double newRotation = worldAngleToUcs(rotation + extraRotation);
            CTarvexInsert inserter;
            const ObjectId placed =
                inserter.insert(newDefinition, false, newLayer, &at, &newRotation,
                                *keepScale == "Ja" ? scale : newScale);
            (void)ed.commandS({blockCmdText("quedel")});
            ++replaced;
            if (placed.isNull())
                continue;
            // The placed block gets the extended data of the block picked as the new one, not that
            // of the block it replaces.
            if (!newXData.empty())
                if (ObjectPtr<Entity> e(placed, OpenMode::ForWrite); e)
                    (void)e->setXData(newXData);
            // Cuts pipes only where the old block's pipe was closed; elsewhere the new block just
            // takes its place.
            if (tookOut)
                (void)blockCmdBreakPipes(placed);
        }
        plantools::app::endUndoGroup();
    }
    if (replaced > 0) {
        CString text;
        // A translation must keep the single %u, which matches the unsigned argument.
        text.Format(translate("%u Element(e) ersetzt.").GetString(),
                    static_cast<unsigned>(replaced));
        AfxMessageBox(text, MB_OK);
    } else {
        AfxMessageBox(translate("Kein passendes Element gefunden!"), MB_OK);
    }
}

// Deletes one object after another until a pick gives nothing, be it through Enter, a cancel or a
// miss.
void delBlockCommand()
{
    Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    for (;;) {
        auto pick = host::editor::selectEntity(ed, *db, "Select object: ");
        if (!pick.ok())
            return;
        // The call closes the pipe and erases the block in one go. It returns false for an object
        // without connection points, which is then erased like any other entity.
        if (!LineUtils::removeBlockFromPipe(pick.value.id, true))
            if (ObjectPtr<Entity> e(pick.value.id, OpenMode::ForWrite); e)
                (void)e->erase();
    }
}

// Explodes the chosen blocks and the blocks nested in them, level by level, leaving their plain
// entities.
void murSprungCommand()
{
    Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    auto filter = host::editor::SelectionFilter::fromGroups({host::db::TypedValue(0, "INSERT")});
    auto chosen = host::editor::selectObjects(ed, *db, "Select objects: ", &*filter);
    if (!chosen.ok())
        return;
    GETSETVAR echo("CMDECHO", 5003);
    echo.set(0);
    std::vector<ObjectId> set = chosen.value;
    // Index of the first entity not looked at yet. It only moves forward while the list grows, so
    // no id is tried twice. If two blocks come apart into five entities, the second pass starts at
    // index 2 and looks at just those five.
    std::size_t position = 0;
    // Each pass explodes what the last one made, until nothing more comes apart.
    for (;;) {
        std::vector<ObjectId> pass;
        for (; position < set.size(); ++position)
            if (ObjectPtr<host::db::BlockReference>(set[position]))
                pass.push_back(set[position]);
        // The last pass produced no more blocks, so the work is done.
        if (pass.empty())
            return;
        // A new collector for each pass, so that only this explode's results are gathered.
        CAdsCollect collect(1);
        (void)ed.commandS({blockCmdText("._EXPLODE"), blockCmdObjects(pass), blockCmdText("")});
        collect.Collect();
        const std::vector<ObjectId>& made = collect.GetIds();
        // Blocks that the host will not explode yield nothing, and the command ends there.
        if (made.empty())
            return;
        // The ids are copied into the list before the collector that owns them goes out of scope.
        set.insert(set.end(), made.begin(), made.end());
    }
}

} // namespace plantools::drafting
