// The application object of plantools.
#include "plantools/app/CApp.h"
#include "plantools/app/RadiatorServices.h"

#include "plantools/app/CEditorReactor.h"
#include "plantools/app/FrameworkComponents.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/NamedServices.h"
#include "plantools/app/SettingsDefinitions.h"
#include "plantools/app/XDataNames.h"

#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/CDesktopManager.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/frame3dui/tvxApplicationManager.h"
#include "platform/host/app/AcRx.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDynLinkLibrary.h"
#include "platform/planlib/CSymbolFileManager.h"
#include "platform/planlib/CSymbolToolbarManager.h"
#include "platform/planlib/DlgSymbols.h"
#include "platform/win/WinPaths.h"

namespace plantools::app {
namespace {

// The planning areas the module serves, as the framework's command-group keys.
constexpr const char* kSupportedCommandGroups[] = {
    "Planung Heizung 2D",
    "Planung Heizung 3D",
    "Planung Lueftung 2D",
    "Planung Lueftung 3D",
    "Planung Sanitaer 2D",
    "Planung Sanitaer 3D",
    "Planung Elektro 2D",
    "Planung Elektro 3D",
    "Planung Gas 2D",
    "Planung Gas 3D",
    "Planung Kaelte 2D",
    "Planung Kaelte 3D",
    "Konstruktion Luftkanal 2D",
    "Konstruktion Rohrleitungen 2D",
};

// buildDesktop registers the print topic under the translation of this text and removeDesktop
// removes it the same way, so both have to use the one constant.
constexpr const char* kPartsListTopic = "@Druckthema@Stückliste";

// Looked up afresh on each call. The cast is unchecked, so the registry key and the type must be
// changed together; callers test the result for null.
host::editor::Editor* hostEditor()
{
    return static_cast<host::editor::Editor*>(host::app::acrxSysRegistry()->at("AcEditor"));
}

host::editor::CommandStack* hostCommandStack()
{
    return static_cast<host::editor::CommandStack*>(
        host::app::acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS"));
}

} // namespace

int initAppResult(int baseResult)
{
    return baseResult == 0 ? 0 : kInitAppFailed;
}

// Plain joining, with no separator put in between: "Suite\" and "plantools19" give
// "Suite\plantools19\", while a suite path without its backslash would run into the name.
CString appRegistryPath(const CString& suitePath, const CString& appName)
{
    return suitePath + appName + "\\";
}

CString printLayoutPath(const CString& relativePath)
{
    const CApp* app = application();
    if (!app)
        return CString();
    // The order decides which file wins: a layout in the user's folder hides the shipped one of
    // the same relative path.
    for (const CString& folder : {app->getUserDataFolder(), app->getStandardDataFolder()}) {
        // With an empty folder the relative path would be looked up from the process's current
        // directory, so such a folder is passed over.
        if (folder.IsEmpty())
            continue;
        // Localising comes before the test, so it is the localised file that has to exist. Mode 0
        // of _waccess asks only for existence, not for the right to read.
        const CString path = CLocalizer::GetLocalizedFile(folder + relativePath, 0);
        if (!path.IsEmpty() && _waccess(path.GetString(), 0) == 0)
            return path;
    }
    return CString();
}

// The span does not own the command rows. The table behind it must outlive this object, because
// registerCommands reads it long after construction.
CApp::CApp(HINSTANCE instance, std::span<const shared::CommandRow> commands)
    : TvxReactorAppArx(kAppName, instance, settingsStore(), translationModule()),
      m_commands(commands)
{
}

CApp::~CApp() = default;

CString CApp::getProgramFolder() const
{
    return Get(DllModule::eRootFolder);
}

CString CApp::getStandardDataFolder() const
{
    return Get(DllModule::eStdData);
}

CString CApp::getUserDataFolder() const
{
    return Get(DllModule::eUserData);
}

CString CApp::getDataFolder() const
{
    return Get(DllModule::eTemplates);
}

int CApp::onLoad()
{
    // Set before buildDesktop, so that registryPath() is already filled when the tools add their
    // desktop items.
    m_registryPath = appRegistryPath(CHmWrapper::getHmRegpath(), getAppName());
    for (const char* name : {"TARVEX", "TARVEX_PRODUCT", "TVX_GAS_BT"})
        addXdataAppName(name);
    if (host::editor::Editor* editor = hostEditor())
        editor->addReactor(&CEditorReactor::getInstance());
    buildDesktop();
    return 0;
}

int CApp::onUnload()
{
    // The drawings are cleaned up first, while the tools are still loaded; the unload hook follows
    // only after the last document. Swapping the two would run the clean-up hook on tools that
    // have already been shut down.
    for (host::app::Document* document : host::app::documentManager().documents()) {
        // The lock goes with the scope, also when the clean-up throws.
        host::app::DocumentLock lock(document);
        onDocumentCleanup(document);
    }
    if (void (*unloadTools)() = drawingToolHooks().unload)
        unloadTools();
    // The reactor is a static object of this module. If it stayed registered, the editor would go
    // on calling it after the module's code is gone.
    if (host::editor::Editor* editor = hostEditor())
        editor->removeReactor(&CEditorReactor::getInstance());
    // The store must not call the drawing definitions once the module's code is gone.
    if (TARVEXVARS* store = settingsStore())
        store->RemoveDwgInitFunc(&definePlantoolsVariables2);
    // The bool result is dropped: unloading reports 0 even when the application info could not be
    // removed.
    removeDesktop();
    return 0;
}

int CApp::initDwg()
{
    // The base's drawing set-up is not wanted; the tools set up what they keep per drawing.
    if (void (*init)() = drawingToolHooks().initDrawing)
        init();
    return 0;
}

int CApp::preQuitMsg()
{
    return TvxReactorAppArx::preQuitMsg();
}

int CApp::registerServices()
{
    registerNamedServices();
    return TvxReactorAppArx::registerServices();
}

int CApp::unRegisterServices()
{
    // The module's own names go first, then the base's services. The result tells only how the
    // base fared.
    unregisterNamedServices();
    return TvxReactorAppArx::unRegisterServices();
}

int CApp::initApp()
{
    return initAppResult(TvxReactorAppArx::initApp());
}

void CApp::registerCommands()
{
    if (host::editor::CommandStack* stack = hostCommandStack())
        m_commandGroup.add(*stack, m_commands);
}

void CApp::removeCommands()
{
    // Only the stack is passed here, not the rows, so this has to be the same group object that
    // registerCommands filled.
    if (host::editor::CommandStack* stack = hostCommandStack())
        m_commandGroup.remove(*stack);
}

void CApp::buildDesktop()
{
    const HINSTANCE previous = AfxGetResourceHandle();
    // From here until the function returns, MFC looks up resources in this module by default, so
    // the tools' items and the registrations below find its dialogs and strings. Without a module
    // handle the previous setting simply stays.
    if (HINSTANCE own = moduleInstance())
        AfxSetResourceHandle(own);
    // The handle goes back also when a tool's items throw.
    struct RestoreResource {
        HINSTANCE handle;
        ~RestoreResource()
        {
            if (handle)
                AfxSetResourceHandle(handle);
        }
    } restore{previous};

    // The tools supply this function through a hook; with none set, the desktop is built without
    // their items.
    if (DesktopItemsFunc addItems = toolDesktopItems())
        addItems();

    tvxApplicationManager& manager = tvxApplicationManager::instance();
    // The command groups and the print topic below are attached under the same application name,
    // and removeDesktop uses that name to take the entries out again.
    manager.appendAppInfo(getAppName(), translate("Planungs-Modul"), 8.01, 0, configPageFactory(),
                          &defineFrameworkComponents, nullptr, nullptr);
    // Each key goes in untranslated beside its display text, so a changed translation does not
    // alter the key.
    for (const char* key : kSupportedCommandGroups)
        manager.addSupportedCmdGroup(getAppName(), key, AppMan::GetDisplayString(key));
    const PartsListPrinting& printing = partsListPrinting();
    manager.appendPrintthema(getAppName(), translate("Planung"), translate(kPartsListTopic), 0, 1,
                             translate("@Ausgabe-Format@TXT|ASCII-Ausgabe"), printing.prepare,
                             printing.printPages, printing.endPrint, printing.output, 0);
    // removeDesktop undoes these two steps in reverse: first the toolbars, then the symbol files.
    CSymbolFileManager::GetInstance().CollectFiles();
    CSymbolToolbarManager::GetInstance().RestoreToolbars();
}

bool CApp::removeDesktop()
{
    CSymbolToolbarManager& toolbars = CSymbolToolbarManager::GetInstance();
    // Stored before they are hidden; the other way round, the hidden state would be what gets
    // saved.
    toolbars.StoreToolbars();
    toolbars.ShowToolbars(0);
    CSymbolFileManager::GetInstance().Reset();
    // Clears the callback, since a pointer into this module would dangle once its code is
    // unloaded.
    DlgSymbols::SetShowSymbolOptionsFunc(nullptr);
    CDesktopManager::GetDesktopManager()->RemoveControls(moduleInstance());
    tvxApplicationManager& manager = tvxApplicationManager::instance();
    // The text is translated again here, so it matches the registered topic only while translate
    // returns what it returned in buildDesktop.
    manager.removePrintthema(getAppName(), translate(kPartsListTopic));
    return manager.removeAppInfo(getAppName());
}

void CApp::defineVariables1(TARVEXVARS* store)
{
    definePlantoolsVariables1(store, translationModule());
}

void CApp::defineVariables2(TARVEXVARS* store)
{
    // The drawing's settings belong to each drawing: the store runs the definitions for the
    // current drawing now and for every drawing it meets later, until the module unloads.
    if (store)
        store->AddDwgInitFunc(&definePlantoolsVariables2);
    // Runs after the drawing definitions above, so the current drawing's settings exist by the
    // time the selection is loaded. It does not depend on the store: with a null store the load
    // still happens.
    if (auto load = radiatorServiceHandlers().loadCatalogSelection)
        load();
}

void CApp::defineVariables3(TARVEXVARS* store)
{
    definePlantoolsVariables3(store);
}

// Takes no document lock itself; onUnload holds one around its call. The hook receives the
// drawing's database, not the document.
void CApp::onDocumentCleanup(host::app::Document* document)
{
    if (!document)
        return;
    if (void (*cleanup)(host::db::Database*) = drawingToolHooks().cleanupDatabase)
        cleanup(document->database());
}

} // namespace plantools::app
