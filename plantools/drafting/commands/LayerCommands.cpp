// ELAYER, COPYLAYER, MOVELAYER and DELLAYER: whole layers chosen by a picked object or a name.
#include "plantools/drafting/commands/LayerCommands.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/cadkitarx/CAdsCollect.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/ComplexEntity.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Selection.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <cctype>
#include <optional>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

namespace plantools::drafting {
namespace {

using plantools::app::translate;

// Typed layer names are read into a buffer of this size, blanks allowed.
constexpr std::size_t kLayerNameBuffer = 260;

// The layer of a picked object, or a typed name when the keyword was given; nothing when the
// user cancelled, answered empty or picked nothing usable.
std::optional<std::string> chooseLayer(const char* keywordPrompt, const char* namePrompt)
{
    // Both prompts are translated here, so callers pass the untranslated texts. The object pick is
    // the normal way, and the keyword switches to typing a name.
    TvxKeyWordManager keyWords;
    keyWords.init(translate(keywordPrompt));
    host::editor::acedInitGet(0, keyWords.getKeyWordList().GetString());
    host::db::ads_name picked{};
    host::db::ads_point point{};
    const int status = host::editor::acedEntSel(keyWords.getPrompt().GetString(), picked, point);
    if (status == host::db::RTNORM) {
        ObjectId id;
        if (host::db::acdbGetObjectId(id, picked) != 0)
            return std::nullopt;
        ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            return std::nullopt;
        // The name is copied into the result before the object is closed.
        return entity->layer();
    }
    // A pick that hits nothing ends up here too; there is no second try, and the calling command
    // ends.
    if (status != static_cast<int>(host::editor::PromptStatus::Keyword))
        return std::nullopt;
    char name[kLayerNameBuffer] = {};
    // The first argument 1 lets blanks through, so that a name such as "EG Heizung" can be typed
    // and only Enter ends it.
    if (host::editor::acedGetString(1, translate(namePrompt).GetString(), name, sizeof name) !=
            host::db::RTNORM ||
        name[0] == '\0')
        return std::nullopt;
    return std::string(name);
}

// Checks that the layers exist; a missing one is told in a warning box. Without the document
// lock the check is skipped, as the commands always did.
bool layersExist(host::db::Database& db, std::initializer_list<const std::string*> names)
{
    // Held for the length of this check only; it is released on return, before the caller changes
    // anything.
    host::app::DocumentLock lock(host::app::documentManager().curDocument());
    if (!lock.ok())
        return true;
    // Stops at the first missing name, so one box appears even when both layers are missing.
    for (const std::string* name : names)
        if (db.findLayer(*name).isNull()) {
            AfxMessageBox(translate("Ungültiger Layername.").GetString(), MB_ICONEXCLAMATION);
            return false;
        }
    return true;
}

// The result is dropped because chooseTransfer looks the target up afterwards and gives up if it
// is still not there.
void ensureLayer(host::db::Database& db, const std::string& name)
{
    (void)tvxLayerUtil::addLayer(CString(name.c_str()), CString(), -3, 0, 0, 0, &db);
}

// Puts the object and what it owns (attributes, vertices) on the layer; an object that cannot
// be opened for writing keeps its layer.
void putOnLayer(ObjectId id, ObjectId layer)
{
    ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite);
    if (!entity || entity->isErased())
        return;
    entity->setLayer(layer);
    if (auto* complex = dynamic_cast<host::db::ComplexEntity*>(entity.get())) {
        // The part ids are copied out before the owner is closed, since the pointer to it must not
        // be used afterwards. The owner is closed first so that it is not held open while its
        // parts are written. A part that cannot be opened keeps its layer.
        const std::vector<ObjectId> parts = complex->subEntityIds();
        entity.close();
        for (ObjectId part : parts)
            if (ObjectPtr<host::db::Entity> sub(part, OpenMode::ForWrite); sub)
                sub->setLayer(layer);
    }
}

// May be null when no drawing is open; chooseTransfer, delLayerCommand and elayerCommand each test
// for that.
host::db::Database* commandDrawing()
{
    return host::db::workingDatabase();
}

// The objects of the source layer and the target layer of COPYLAYER and MOVELAYER; no objects
// when the user cancelled, a layer is missing or the source is empty. The target is made when
// it is missing, unless it must exist.
struct LayerTransfer {
    // An empty list is the one sign of failure. With objects in the list the target is a valid
    // layer id, because chooseTransfer returns an empty transfer in all other cases.
    std::vector<ObjectId> ids;
    ObjectId target;
};

// The steps that can fail come before the one that changes the drawing: both prompts, the check of
// the names and the search for objects precede the making of the target layer. A cancel or an
// empty source therefore leaves no new layer behind.
LayerTransfer chooseTransfer(host::db::Database* db, bool targetMustExist)
{
    if (!db)
        return {};
    const auto source =
        chooseLayer("\nQuell-Layer/<Objekt>: |CMD|<Quell-Layer|Quell-Layer>", "\nQuell-Layer: ");
    if (!source)
        return {};
    const auto target =
        chooseLayer("\nZiel-Layer/<Objekt>: |CMD|<Ziel-Layer|Ziel-Layer>", "\nZiel-Layer: ");
    if (!target)
        return {};
    // MOVELAYER demands both layers. COPYLAYER checks the source alone, so a target name not yet
    // in the drawing passes here and the layer is made below.
    const bool exist =
        targetMustExist ? layersExist(*db, {&*source, &*target}) : layersExist(*db, {&*source});
    if (!exist)
        return {};
    LayerTransfer transfer;
    transfer.ids = objectsOnLayer(*db, *source);
    if (transfer.ids.empty())
        return {};
    ensureLayer(*db, *target);
    // Looked up again by name, as ensureLayer hands back no id.
    transfer.target = db->findLayer(*target);
    if (transfer.target.isNull())
        return {};
    return transfer;
}

} // namespace

// Selection filters read names as wildcard patterns, in which a backquote makes the next character
// literal. "EG-1*" becomes "EG`-1`*" and matches that one layer; unescaped, the star would match
// any ending and a comma would separate alternatives.
std::string exactNamePattern(std::string_view name)
{
    std::string pattern;
    // Twice the length is the worst case, a name in which each character needs a backquote.
    pattern.reserve(name.size() * 2);
    for (char c : name) {
        // The cast is needed because ispunct is undefined for negative values, which the bytes of
        // umlauts have where char is signed.
        if (std::ispunct(static_cast<unsigned char>(c)) || c == ' ')
            pattern += '`';
        pattern += c;
    }
    return pattern;
}

std::vector<ObjectId> objectsOnLayer(const host::db::Database& db, const std::string& layer)
{
    // Group code 8 is the layer name. A filter that cannot be built gives an empty list, which
    // callers cannot tell from a layer without objects.
    auto filter = host::editor::SelectionFilter::fromGroups(
        {host::db::TypedValue(8, exactNamePattern(layer))});
    if (!filter)
        return {};
    return host::editor::selectEntities(db, host::editor::SelectMode::All, {}, &*filter, 0.0);
}

void copyLayerCommand()
{
    // A null drawing, a cancel and an empty source all arrive as an empty list, so this one test
    // covers them.
    const LayerTransfer transfer = chooseTransfer(commandDrawing(), false);
    if (transfer.ids.empty())
        return;
    host::db::ads_name set{};
    // Called with two null names, it makes a new empty selection set. The set has to be freed, so
    // keep the way down to acedSSFree without an early return.
    if (host::editor::acedSSAdd(nullptr, nullptr, set) != host::db::RTNORM)
        return;
    for (ObjectId id : transfer.ids) {
        host::db::ads_name name{};
        if (host::db::acdbGetAdsName(name, id) == 0)
            (void)host::editor::acedSSAdd(name, set, set);
    }
    // The collector has to exist before COPY runs; its ids, read after Collect, are taken as the
    // new copies.
    CAdsCollect collect(1);
    const host::db::ads_point origin = {0.0, 0.0, 0.0};
    // Base point and second point are both the origin, so the copies lie exactly on their
    // originals. The first empty string ends the object selection, the last one the request for
    // further copies.
    host::editor::acedCommandS(host::db::RTSTR, "._COPY", host::db::RTPICKS, set, host::db::RTSTR,
                               "", host::db::RTPOINT, origin, host::db::RTPOINT, origin,
                               host::db::RTSTR, "", host::db::RTNONE);
    host::editor::acedSSFree(set);
    collect.Collect();
    // The copies come into being on the source layer and are moved to the target here; the
    // originals are not touched.
    for (ObjectId made : collect.GetIds())
        putOnLayer(made, transfer.target);
}

void moveLayerCommand()
{
    const LayerTransfer transfer = chooseTransfer(commandDrawing(), true);
    // After a cancel or a failed check the list is empty and the loop does nothing, so no separate
    // test is needed.
    for (ObjectId id : transfer.ids)
        putOnLayer(id, transfer.target);
}

void delLayerCommand()
{
    host::db::Database* db = commandDrawing();
    if (!db)
        return;
    const auto layer = chooseLayer("\nLAyer/<Objekt>: |CMD|<LAyer|LAyer>", "\nLayer: ");
    if (!layer || !layersExist(*db, {&*layer}))
        return;
    // Only the objects are handed over for deletion; nothing here touches the layer's own record
    // in the layer table.
    const std::vector<ObjectId> ids = objectsOnLayer(*db, *layer);
    if (!ids.empty())
        (void)ElementeLoeschen(ids);
}

void elayerCommand()
{
    host::db::Database* db = commandDrawing();
    if (!db)
        return;
    GETSETVAR cmdecho("CMDECHO", host::db::RTSHORT);
    GETSETVAR expert("EXPERT", host::db::RTSHORT);
    GETSETVAR clayer("CLAYER", host::db::RTSTR, 0, 0);

    TvxKeyWordManager keyWords;
    // The capitals set the shortest accepted abbreviation: "A" means "Aus", while "AKtuell" needs
    // at least "AK".
    keyWords.init(translate("\nAus/Frieren/Sperren/Entsperren/Löschen/AKtuell: "
                            "|CMD|<Aus|Aus><Frieren|Frieren><Sperren|Sperren>"
                            "<Entsperren|Entsperren><Löschen|Löschen><AKtuell|AKtuell>"));
    host::editor::acedInitGet(0, keyWords.getKeyWordList().GetString());
    char answer[512] = {};
    // There is no default here, unlike in KLAYER: Enter ends the command just as a cancel does.
    if (host::editor::acedGetKword(keyWords.getPrompt().GetString(), answer, sizeof answer) !=
        host::db::RTNORM)
        return;
    const CString action = keyWords.getInternalKeyWord(answer);
    if (action.IsEmpty())
        return;
    host::db::ads_name picked{};
    host::db::ads_point point{};
    if (host::editor::acedEntSel(nullptr, picked, point) != host::db::RTNORM)
        return;
    ObjectId pickedId;
    if (host::db::acdbGetObjectId(pickedId, picked) != 0)
        return;
    std::string layerName;
    // The object is open only within this statement. Just its layer name is carried on, so nothing
    // is held open when the layer is changed or the objects are erased.
    if (ObjectPtr<host::db::Entity> entity(pickedId); entity)
        layerName = entity->layer();
    else
        return;
    cmdecho.set(0);
    expert.set(5);
    const ObjectId layerId = db->findLayer(layerName);
    // Compared by id, so the spelling or case of the name plays no part.
    const bool isCurrent = layerId == db->clayer();

    if (action == "Aus" || action == "Frieren" || action == "Sperren" || action == "Entsperren") {
        // Switching off and freezing are refused for the current layer; locking and unlocking it
        // go through.
        if (isCurrent && action == "Aus") {
            AfxMessageBox(
                translate("Der aktuelle Layer kann nicht ausgeschaltet werden!").GetString(),
                MB_ICONEXCLAMATION);
            return;
        }
        if (isCurrent && action == "Frieren") {
            AfxMessageBox(translate("Der aktuelle Layer kann nicht gefroren werden!").GetString(),
                          MB_ICONEXCLAMATION);
            return;
        }
        // On a sheet the layer is frozen in the viewport worked in alone; the other viewports,
        // the other sheets and model space keep it.
        if (action == "Frieren" && host::editor::editor().sysVars().getInt("TILEMODE") == 0) {
            // TILEMODE 0 means that a layout is current. This branch returns in every case, so the
            // frozen state in the layer table, which would hold for the whole drawing, is not
            // touched.
            ObjectPtr<host::db::Viewport> viewport(host::editor::acedGetCurViewportObjectId(),
                                                   OpenMode::ForWrite);
            if (!viewport) {
                host::editor::acutPrintf(
                    translate("\nLayer %s konnte nicht gefroren werden!").GetString(),
                    layerName.c_str());
                return;
            }
            viewport->freezeLayersInViewport({layerId});
            return;
        }
        ObjectPtr<host::db::LayerTableRecord> layer(layerId, OpenMode::ForWrite);
        // The second try is made for freezing alone. With the other three actions a layer that
        // cannot be opened ends the command without a message.
        if (!layer && action == "Frieren") {
            // A layer that cannot be had is tried once more with layer "0" current.
            clayer.set("0");
            layer = ObjectPtr<host::db::LayerTableRecord>(layerId, OpenMode::ForWrite);
            if (!layer) {
                host::editor::acutPrintf(
                    translate("\nLayer %s konnte nicht gefroren werden!").GetString(),
                    layerName.c_str());
                return;
            }
        }
        if (!layer)
            return;
        // The last branch serves two actions: the comparison is true for "Sperren" and false for
        // "Entsperren", so one call both locks and unlocks.
        if (action == "Aus")
            layer->setIsOff(true);
        else if (action == "Frieren")
            layer->setIsFrozen(true);
        else
            layer->setIsLocked(action == "Sperren");
        return;
    }
    if (action == "Löschen") {
        // The list is complete before the first deletion, so erasing does not disturb the search.
        // An object without an entity name is passed over, and the emptied layer stays in the
        // drawing.
        for (ObjectId id : objectsOnLayer(*db, layerName)) {
            host::db::ads_name name{};
            if (host::db::acdbGetAdsName(name, id) == 0)
                (void)host::db::acdbEntDel(name);
        }
        return;
    }
    if (action == "AKtuell")
        clayer.set(CString(layerName.c_str()));
}

} // namespace plantools::drafting
