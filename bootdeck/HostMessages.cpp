// The host's messages to bootdeck and the start-up sequence of the suite.
#include "bootdeck/BootState.h"

#include "bootdeck/CModuleManager.h"
#include "bootdeck/HostProfile.h"
#include "bootdeck/Translate.h"

#include "shared/DelayLoad.h"

#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CDynSplashWnd.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CRegUtil.h"
#include "platform/basekit/Edition.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/Application.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/namedvalues/NamedValueStore.h"
#include "platform/win/WinModule.h"
#include "platform/win/WinUi.h"

namespace bootdeck {
namespace {

constexpr int kRetOk = 0;
constexpr int kRetError = 3;

// Announcements wait this long at most for a drawing to show them in.
constexpr unsigned kAnnouncePollMs = 1000;
constexpr int kAnnouncePollLimit = 60;

UINT_PTR g_completeTimer = 0;
UINT_PTR g_quitTimer = 0;
UINT_PTR g_announceTimer = 0;
int g_announcePolls = 0;

void enableCommandLine()
{
    host::app::application().showCommandLineWindow(true);
}
void disableCommandLine()
{
    host::app::application().showCommandLineWindow(false);
}

// Keeps the command-line window disabled for the scope: every way out enables it again.
struct CommandLineOff {
    CommandLineOff() { disableCommandLine(); }
    ~CommandLineOff() { enableCommandLine(); }
};

void doNothing(TARVEXVARS*) {}

void defineOemName(TARVEXVARS* store)
{
    if (store)
        store->make("OEMNAME", CLocalizer::GetVersionName(), 0);
}

// The store's definition functions are this library's code: the store lets go of them before the
// library goes.
void releaseSettingsStore()
{
    BootState& s = state();
    if (s.store) {
        s.store->RemoveCfgInitFunc(&doNothing);
        s.store->RemoveMemInitFunc(&doNothing);
        s.store->RemoveDwgInitFunc(&defineOemName);
        s.store = nullptr;
    }
}

void sendToCurrentDocument(const char* text)
{
    host::editor::editor().sendStringToExecute(text);
}

// An announcement waits for a drawing to be shown in; sending it ends the wait.
bool g_announcementPending = false;

void deliverAnnouncement()
{
    if (g_announceTimer) {
        KillTimer(nullptr, g_announceTimer);
        g_announceTimer = 0;
    }
    g_announcementPending = false;
    sendToCurrentDocument("NewCatalogsDlg\r");
}

void announcePoll(HWND, UINT, UINT_PTR id, DWORD)
{
    if (host::app::documentManager().curDocument()) {
        deliverAnnouncement();
        return;
    }
    // The timer gives up after its bound; the announcement then waits for the next drawing.
    if (++g_announcePolls >= kAnnouncePollLimit) {
        KillTimer(nullptr, id);
        g_announceTimer = 0;
    }
}

void quitHost(HWND, UINT, UINT_PTR id, DWORD)
{
    host::app::Application& app = host::app::application();
    if (!app.windowEnabled() || app.closeRequested())
        return;
    // One request ends the host; asking again on every tick would stack quit commands.
    KillTimer(nullptr, id);
    g_quitTimer = 0;
    const bool hostHasQuit =
        host::editor::editor().commandStack().lookupGlobalCmd("QUIT") != nullptr;
    if (host::app::documentManager().curDocument() && hostHasQuit)
        sendToCurrentDocument("_quit\r");
    else
        app.closeWindow();
}

void completeStartUp(HWND, UINT, UINT_PTR id, DWORD);

} // namespace

// Catalogue announcements come on whatever thread catalogkit reports on; the wait for a drawing
// runs on the user-interface loop's timer and on the drawings' arrival, so no thread sleeps.
extern "C" void announceNewCatalogs()
{
    if (g_announcementPending)
        return;
    g_announcementPending = true;
    g_announcePolls = 0;
    if (host::app::documentManager().curDocument()) {
        deliverAnnouncement();
        return;
    }
    g_announceTimer = SetTimer(nullptr, 0, kAnnouncePollMs, &announcePoll);
}

namespace {

using InitAndYellFn = void (*)(const char* text, void (*callback)());
using AutoLoadingDoneFn = void (*)();

void completeStartUp(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (g_completeTimer != id)
        return;
    g_completeTimer = 0;
    setFrameTitle();
    if (host::db::Database* db = host::db::workingDatabase())
        db->setDbmod(0);

    const CString announcement =
        NamedValueStore::instance().getText("ZIDI_LIVE_ANNOUNCEMENT_CONTENT").value_or(CString());
    static shared::DelayImport<InitAndYellFn> initAndYell(catalogkit(),
                                                          "liveAnnouncement_initAndYellWhenReady");
    initAndYell.get()(announcement.GetString(), &announceNewCatalogs);

    host::app::moduleManager().loadModule("AecCore.crx");

    if (CModule* frame = getModuleManager().findModule("frame3dui"))
        if (frame->instance)
            if (auto done = reinterpret_cast<AutoLoadingDoneFn>(
                    GetProcAddress(frame->instance, "OnAutoLoadingDone")))
                done();
}

} // namespace

bool failStart()
{
    if (CDynSplashWnd::GetInstance().IsVisible())
        CDynSplashWnd::GetInstance().Destroy();
    state().startFailed = 1;
    g_quitTimer = SetTimer(nullptr, 0, 50, &quitHost);
    return true;
}

void setFrameTitle()
{
    const CString& title = state().edition.title;
    if (title.IsEmpty())
        return;
    host::app::application().setWindowTitle(title.str());
}

bool onInitApp()
{
    BootState& s = state();
    if (!s.hostSupported) {
        MessageBoxW(nullptr, translate("Diese AutoCAD-Version wird nicht unterstützt."), "TARVEX",
                    MB_OK | MB_ICONEXCLAMATION);
        return failStart();
    }
    CommandLineOff commandLineOff;
    host::app::Application& app = host::app::application();
    app.setWindowTitle(s.edition.title.str());

    const CDirPath dataFolder(folderOf(DllModule::eModuleData));
    CFilePath icon = dataFolder ^ (Edition::GetEditionName() + ".ico");
    if (!icon.Exists())
        icon.SetShortFileName(Edition::GetVersionName());
    app.setWindowIcon(icon.Get().str());

    if (s.store) {
        s.store->AddCfgInitFunc(&doNothing);
        s.store->AddMemInitFunc(&doNothing);
        s.store->AddDwgInitFunc(&defineOemName);
    }

    CString envKey;
    envKey.Format("Software\\%s\\Env", s.edition.regCompany.GetString());
    CString cfgFile = CRegUtil::GetProfileStringCurUser(envKey, ownBaseName() + "Cfg");
    if (cfgFile.IsEmpty()) {
        const CString appData = CRegUtil::getLocalAppDataPath();
        if (appData.IsEmpty()) {
            MessageBoxW(nullptr, translate("No Local Data Path found"), "TARVEX",
                        MB_OK | MB_ICONERROR);
            return failStart();
        }
        const CDirPath companyFolder(CDirPath(appData) ^ s.edition.regCompany);
        companyFolder.Create();
        cfgFile = (companyFolder ^ (Edition::GetEditionName() + ".cfg")).Get();
    }
    if (s.store) {
        // A configuration file that cannot be read (damaged, a pipe in its place) has been named
        // and is left as it is; this run's settings cannot be kept in it, so the run fails.
        if (s.store->initCfg(cfgFile) == 0)
            host::editor::editor().failPartly({});
        s.store->initMem();
    }

    CDynSplashWnd& splash = CDynSplashWnd::GetInstance();
    const CString splashFile = CLocalizer::GetLocalizedFileEx((dataFolder ^ "Splash.png").Get(), 0,
                                                              1, 0, 1, Edition::GetVersionName());
    const bool haveSplash = CFilePath(splashFile).Exists();
    if (haveSplash) {
        splash.SetImageFile(splashFile);
        splash.SetMinShowTime(3000);
        if (hostRelease() <= 2011)
            splash.Show(true, nullptr);
    }

    buildModuleTable();
    registerCommands();
    setUpHostProfile();

    splash.SetText(translate("Module werden geladen ..."));
    const bool loaded = loadModules();
    if (loaded && hostRelease() >= 2012 && haveSplash)
        splash.Show(true, nullptr);
    splash.SetText("");
    splash.Show(false, nullptr);

    if (!loaded) {
        // The host unmaps a library whose start it refused, without an unload message.
        releaseSettingsStore();
        return false;
    }
    g_completeTimer = SetTimer(nullptr, 0, 100, &completeStartUp);
    return true;
}

void onLoadDwg()
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db || state().startFailed)
        return;
    db->pushDbmod();
    CommandLineOff commandLineOff;
    GETSETVAR("CMDECHO", 5003, 0).set(0);
    GETSETVAR("MENUECHO", 5003, 0).set(3);
    GETSETVAR("CMDDIA", 5003, 0).set(1);
    GETSETVAR("FILEDIA", 5003, 0).set(1);
    GETSETVAR("ATTREQ", 5003, 0).set(0);
    GETSETVAR("FILLETRAD", 5001, 0).set(0.0);
    GETSETVAR("UCSORTHO", 5003, 0).set(1);
    host::editor::acedDefun("tvxgetvar", 0);
    host::editor::acedDefun("tvxsetvar", 1);
    db->popDbmod();
    if (g_announcementPending && host::app::documentManager().curDocument())
        deliverAnnouncement();
}

void onUnloadApp()
{
    unloadModules();
    deleteModuleManager();
    host::editor::editor().commandStack().removeGroup("TARVEX-HM");
    releaseSettingsStore();
}

int entryPoint(int message, void*)
{
    switch (message) {
    case 1:
        // A start after an unload that left bootdeck loaded has no attach to take the store.
        if (!attached() || !takeSettingsStore())
            return kRetError;
        return onInitApp() ? kRetOk : kRetError;
    case 2:
        // Settings that could not be saved have been named with the reason; the run failed.
        if (state().store && state().store->save() == 0)
            host::editor::editor().failPartly({});
        onUnloadApp();
        return kRetOk;
    case 3:
        onLoadDwg();
        return kRetOk;
    case 4:
    case 13:
        if (host::db::workingDatabase())
            host::app::documentManager().enableDocumentActivation(true);
        return kRetOk;
    case 5:
        invokeLisp();
        return kRetOk;
    case 9:
        if (state().store && state().store->save() == 0)
            host::editor::editor().failPartly({});
        return kRetOk;
    default:
        return kRetOk;
    }
}

} // namespace bootdeck

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int message, void* appId)
{
    try {
        return bootdeck::entryPoint(message, appId);
    } catch (...) {
        return 3;
    }
}

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion()
{
    return host::app::kApiVersion;
}
