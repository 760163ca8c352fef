// bootdeck's command group "TARVEX-HM", its LISP functions and its exports for the maker's
// libraries.
#include "bootdeck/BootState.h"

#include "bootdeck/CModuleManager.h"
#include "bootdeck/LispVars.h"
#include "bootdeck/ModuleNames.h"
#include "bootdeck/Translate.h"

#include "shared/DelayLoad.h"

#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CRegUtil.h"
#include "platform/basekit/Edition.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/Application.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/win/WinModule.h"

#include <functional>

namespace bootdeck {
namespace {

// onUnloadApp removes this group by the same text written out there, so the two must change
// together or the commands stay registered after the unload.
constexpr const char* kGroup = "TARVEX-HM";

void listTvxVars()
{
    host::editor::Editor& ed = host::editor::editor();
    ed.initGet(host::editor::kAcceptOther, "*");
    auto pattern = ed.getString(translate("Welche Werte sollen gelistet werden (*): ").str(), true);
    if (pattern.status == host::editor::PromptStatus::Cancel)
        return;
    // When the answer comes back as a keyword, its text is in lastInput() and not in the returned
    // value, so the status decides which one to read. The second prompt follows the same rule.
    CString what = pattern.status == host::editor::PromptStatus::Keyword ? CString(ed.lastInput())
                                                                         : CString(pattern.value);
    if (what.IsEmpty())
        what = "*";
    const CString screen = translate("Bildschirm");
    ed.initGet(0, screen.str());
    auto output =
        ed.getString(translate("Ausgabe Datei oder 'Enter' für Bildschirm: ").str(), false);
    if (output.status == host::editor::PromptStatus::Cancel)
        return;
    const CString target = output.status == host::editor::PromptStatus::Keyword
                               ? CString(ed.lastInput())
                               : CString(output.value);
    // The lock is taken after both prompts, so it is not held while the user is typing. It covers
    // the whole listing. If the lock or the store is not there, the command ends without a listing
    // and without being marked as failed.
    host::app::DocumentLock lock(host::app::documentManager().curDocument());
    // A listing that could not be written has said why; the command has failed.
    if (lock.ok() && state().store && state().store->listVars(what, 1, target) == 0)
        ed.failCommand({});
}

// The chosen edition is stored where the next start reads it; a cancelled choice stores nothing.
void editionSel()
{
    const CString file = Edition::GetEditionFileName(folderOf(DllModule::eModuleData));
    CString lastChoice;
    // Gives "LastQxEditionSel19", to which the workspace suffix is added before ShowSelection gets
    // it.
    lastChoice.Format("LastQxEditionSel%s", "19");
    if (!Edition::ShowSelection(file, Edition::AddWorkspaceSuffix(lastChoice)))
        return;
    // The stored form carries the version number, as the start-up reads it back.
    CString text;
    // Version name "TARVEX", edition "Professional" and number 19 give "TARVEX:Professional19",
    // the same form as kDefaultEditionText. Changing the layout here means changing that default
    // and its reader too.
    text.Format("%s:%s%u", Edition::GetVersionName().GetString(),
                Edition::GetEditionName().GetString(), Edition::GetVersionNr());
    CRegUtil::WriteENVtoCU(Edition::AddWorkspaceSuffix("QXEdition19"), text);
}

void newCatalogsDlg()
{
    // Static, so it spans calls: the first call passes 1 and later ones 0. It is cleared only
    // after the dialog call has returned, so a call that throws leaves the next one still marked
    // as the first.
    static bool first = true;
    using ShowDialogFn = void (*)(void* frame, int first);
    static shared::DelayImport<ShowDialogFn> showDialog(catalogkit(),
                                                        "liveAnnouncement_showDialog");
    showDialog.get()(nullptr, first ? 1 : 0);
    first = false;
}

void printText(const CString& text)
{
    // The text goes in as an argument and not as the format, so a percent sign in a variable's
    // value is printed as it stands.
    host::editor::acutPrintf("%s", text.GetString());
}

} // namespace

// onInitApp calls this after the module table is built and before the modules load.
// deliverAnnouncement sends "NewCatalogsDlg" to the host as typed input, so that name must stay
// the same in both places.
void registerCommands()
{
    auto& stack = host::editor::editor().commandStack();
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"InitWS", &setFrameTitle},
        {"UnloadModules",
         [] {
             // The entries hold the library handles, so unloading has to come before the table is
             // cleared.
             unloadModules();
             getModuleManager().clearModules();
         }},
        {"ListTvxVars", &listTvxVars},
        {"NewInitTvxVars", &TARVEXVARS::newInit},
        {"EraseTvxVars", &TARVEXVARS::erase},
        {"EditionSel", &editionSel},
        {"NewCatalogsDlg", &newCatalogsDlg},
    };
    // Each command uses one name as both its global and its local name. The comparison goes
    // through std::string because comparing two const char* would compare addresses; only "InitWS"
    // gets the no-history flag.
    for (const auto& [name, handler] : commands)
        stack.addCommand(kGroup, name, name,
                         std::string(name) == "InitWS" ? host::editor::kCmdNoHistory : 0, handler);
}

// Runs on host message 5. Codes 0 and 1 are the numbers onLoadDwg gives to tvxgetvar and tvxsetvar
// in acedDefun, so a new function needs a matching entry in both places.
void invokeLisp()
{
    auto& lisp = host::editor::editor().lispFunctions();
    if (!state().store)
        return;
    std::optional<host::editor::LispList> result;
    if (lisp.currentCode() == 0)
        result = tvxgetvar(*state().store, lisp.args(), &printText);
    else if (lisp.currentCode() == 1)
        result = tvxsetvar(*state().store, lisp.args(), &printText);
    // An unknown code, or a function that returns nothing, leaves the LISP result unset.
    if (result)
        lisp.setResult(*result);
}

} // namespace bootdeck

namespace {

// The returned pointer refers to the slot's own buffer, so the slot must outlive the caller's use
// of it, and the next assignment to the slot may invalidate it.
const char* keep(CString& slot, const CString& value)
{
    slot = value;
    return slot.GetString();
}

} // namespace

// The texts stay valid while the edition stays as it is, which it does after start-up.

extern "C" __attribute__((visibility("default"))) const char* hmVersion()
{
    static CString text;
    return keep(text, CLocalizer::GetVersionName());
}

extern "C" __attribute__((visibility("default"))) const char* hmRegpath()
{
    return bootdeck::state().edition.regPath.GetString();
}
extern "C" __attribute__((visibility("default"))) const char* hmRegcompany()
{
    return bootdeck::state().edition.regCompany.GetString();
}
extern "C" __attribute__((visibility("default"))) const char* hmOnlineUpdateParam()
{
    return bootdeck::state().edition.onlineUpdateParam.GetString();
}
extern "C" __attribute__((visibility("default"))) bool hmDoneAutoLoading()
{
    return bootdeck::state().loadingDone;
}

extern "C" __attribute__((visibility("default"))) int hmInformationen(const char* name, int)
{
    // The name is tried as given first; only if that module is not enabled does olderModuleName
    // supply a second name to try. A null name skips both lookups and gives 0.
    if (name && bootdeck::getModuleManager().isModuleEnabled(name))
        return 1;
    CString current;
    if (!name || !bootdeck::olderModuleName(name, current))
        return 0;
    return bootdeck::getModuleManager().isModuleEnabled(current) ? 1 : 0;
}

extern "C" __attribute__((visibility("default"))) int isAecAvailable()
{
    // -1 means not yet looked up. After the first call the answer 0 or 1 is kept until the library
    // is unloaded, so a file installed in the meantime goes unnoticed.
    static int cached = -1;
    if (cached >= 0)
        return cached;
    const host::app::Application& app = host::app::application();
    int number = 0;
    // Release 17.0 gives 50 and so "AecArchBase50.dbx", and 16.2 gives 47. A release not listed,
    // such as 17.1, leaves 0 and keeps the unnumbered file name.
    if (app.releaseMajorVersion() == 17 && app.releaseMinorVersion() == 0)
        number = 50;
    else if (app.releaseMajorVersion() == 16)
        number = app.releaseMinorVersion() == 2   ? 47
                 : app.releaseMinorVersion() == 1 ? 45
                 : app.releaseMinorVersion() == 0 ? 40
                                                  : 0;
    CString file = "AecArchBase.dbx";
    if (number)
        file.Format("AecArchBase%d.dbx", number);
    char found[520] = {};
    // A return of 0 from tvx_access counts as found; the path buffer is passed along but not read
    // afterwards.
    cached = tvx_access(file, 0, nullptr, found) == 0 ? 1 : 0;
    return cached;
}
