// KLAYER, EIGHOLEN and the construction layer of the drawing palette.
#include "plantools/drafting/commands/ConstructionLayer.h"
#include "plantools/drafting/commands/LayerCommands.h"

#include "plantools/app/EntityProps.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"

#include <string>

using host::db::ObjectId;

namespace plantools::drafting {
namespace {

using plantools::app::translate;

// The setting KLAYER holds at most this many characters.
constexpr int kLayerSettingLength = 255;

// Yields an empty string when there is no settings store. Callers take empty as "nothing kept":
// makeCurrent returns at once on an empty name, and so does eraseLayerObjects.
CString setting(const char* name)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    return store ? store->getString(name, 2) : CString();
}

void storeSetting(const char* name, const CString& value)
{
    if (TARVEXVARS* store = plantools::app::settingsStore())
        (void)store->set(name, value, 2);
}

// Makes the layer current, creating it with the colour when it is missing.
void makeCurrent(const CString& name, int colour)
{
    // The lookup also creates the layer, so a null id means that it could not be had; CLAYER is
    // then left as it was.
    if (name.IsEmpty() || tvxLayerUtil::getLayerId(name, colour).isNull())
        return;
    // CLAYER has to keep the new name after this function returns, since that is the whole effect
    // of the call. The CMDECHO and EXPERT objects in klayerCommand are built without the two
    // trailing zeros.
    GETSETVAR clayer("CLAYER", host::db::RTSTR, 0, 0);
    (void)clayer.set(name);
}

CString currentLayerName()
{
    GETSETVAR clayer("CLAYER", host::db::RTSTR, 0, 0);
    return clayer.getString();
}

void eraseLayerObjects(const CString& layer)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db || layer.IsEmpty())
        return;
    // objectsOnLayer escapes the name before filtering, so a layer called "K*" yields its own
    // objects and not those of each layer starting with K.
    const std::vector<ObjectId> ids = objectsOnLayer(*db, layer.str());
    if (!ids.empty())
        (void)ElementeLoeschen(ids);
}

} // namespace

CString constructionLayerName()
{
    return translate("@Layername@Konstruktion");
}

void switchConstructionLayer(bool on)
{
    // The palette buttons call this outside a running command, so the document must be locked
    // before the drawing is changed. klayerCommand runs as a command and takes no lock itself.
    host::app::DocumentLock lock(host::app::documentManager().curDocument());
    if (!lock.ok())
        return;
    if (on) {
        // The current layer must be stored before the switch; in the other order KLAYER_SAVED
        // would hold the construction layer and switching off would lead nowhere.
        storeSetting("KLAYER_SAVED", currentLayerName());
        makeCurrent(constructionLayerName(), 6);
    } else {
        makeCurrent(setting("KLAYER_SAVED"), 7);
    }
}

void eraseConstructionLayer()
{
    host::app::DocumentLock lock(host::app::documentManager().curDocument());
    if (!lock.ok())
        return;
    eraseLayerObjects(constructionLayerName());
}

void klayerCommand()
{
    GETSETVAR cmdecho("CMDECHO", host::db::RTSHORT);
    GETSETVAR expert("EXPERT", host::db::RTSHORT);
    const CString startLayer = currentLayerName();

    TvxKeyWordManager keyWords;
    keyWords.init(translate("\nLöschen/Zurücksetzen/<Setzen>: "
                            "|CMD|<Löschen|Löschen|Löschen><Zurücksetzen|Zurücksetzen|"
                            "Zurücksetzen><Setzen|Setzen|Setzen>"));
    host::editor::acedInitGet(0, keyWords.getKeyWordList().GetString());
    char answer[512] = {};
    const int status =
        host::editor::acedGetKword(keyWords.getPrompt().GetString(), answer, sizeof answer);
    CString action;
    // Enter alone gives RTNONE and stands for the default shown in angle brackets. A cancelled
    // prompt matches neither branch, leaves the action empty and ends the command.
    if (status == host::db::RTNONE)
        action = "Setzen";
    else if (status == host::db::RTNORM)
        action = keyWords.getInternalKeyWord(answer);
    if (action.IsEmpty())
        return;

    // This layer comes from the setting KLAYER and is independent of constructionLayerName, which
    // the palette buttons use. Both ways share KLAYER_SAVED, though, so each overwrites what the
    // other kept.
    CString layer = setting("KLAYER");
    if (layer.GetLength() > kLayerSettingLength)
        layer = CString(layer.str().substr(0, kLayerSettingLength).c_str());
    cmdecho.set(0);
    expert.set(5);
    if (action == "Setzen") {
        if (layer.IsEmpty())
            return;
        // Reached with a layer name at hand only, so an empty KLAYER does not overwrite the layer
        // kept earlier.
        storeSetting("KLAYER_SAVED", startLayer);
        makeCurrent(layer, 7);
    } else if (action == "Zurücksetzen") {
        const CString saved = setting("KLAYER_SAVED");
        if (!saved.IsEmpty())
            makeCurrent(saved, 7);
    } else if (action == "Löschen") {
        eraseLayerObjects(layer);
    }
}

void eigHolenCommand()
{
    host::db::ads_name picked{};
    host::db::ads_point point{};
    if (host::editor::acedEntSel(nullptr, picked, point) != host::db::RTNORM)
        return;
    ObjectId id;
    // A result of 0 means success; a pick that gives no object id ends the command without
    // changing the current properties.
    if (host::db::acdbGetObjectId(id, picked) != 0)
        return;
    (void)plantools::app::applyEntityPropsAsCurrent(id);
}

} // namespace plantools::drafting
