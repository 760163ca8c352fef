// The application object of plantools.
#include "plantools/app/CApp.h"

#include "plantools/app/CEditorReactor.h"
#include "plantools/app/CommandTable.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/NamedServices.h"
#include "plantools/app/SettingsDefinitions.h"
#include "plantools/app/XDataNames.h"

#include "platform/basekit/CDllModule.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/CDesktopManager.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/host/app/AcRx.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

namespace plantools::app {
namespace {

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

CString appRegistryPath(const CString& suitePath, const CString& appName)
{
    return suitePath + appName + "\\";
}

CApp::CApp(HINSTANCE instance)
    : TvxReactorAppArx(kAppName, instance, settingsStore(), translationModule())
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
    for (host::app::Document* document : host::app::documentManager().documents()) {
        // The lock goes with the scope, also when the clean-up throws.
        host::app::DocumentLock lock(document);
        onDocumentCleanup(document);
    }
    if (void (*unloadTools)() = drawingToolHooks().unload)
        unloadTools();
    if (host::editor::Editor* editor = hostEditor())
        editor->removeReactor(&CEditorReactor::getInstance());
    // The store must not call the drawing definitions once the module's code is gone.
    if (TARVEXVARS* store = settingsStore())
        store->RemoveDwgInitFunc(&definePlantoolsVariables2);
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
    unregisterNamedServices();
    return TvxReactorAppArx::unRegisterServices();
}

int CApp::initApp()
{
    return initAppResult(TvxReactorAppArx::initApp());
}

void CApp::registerCommands()
{
    const CString group = translate(kCommandGroupSource);
    host::editor::CommandStack* stack = hostCommandStack();
    if (!stack)
        return;
    m_commandGroup = group;
    addCommandTable(*stack, group);
}

void CApp::removeCommands()
{
    host::editor::CommandStack* stack = hostCommandStack();
    if (!stack)
        return;
    const CString group = translate(kCommandGroupSource);
    stack->removeGroup(group.str());
    if (!m_commandGroup.IsEmpty() && m_commandGroup != group)
        stack->removeGroup(m_commandGroup.str());
    m_commandGroup.Empty();
}

void CApp::buildDesktop()
{
    if (DesktopItemsFunc addItems = toolDesktopItems())
        addItems();
}

bool CApp::removeDesktop()
{
    CDesktopManager::GetDesktopManager()->RemoveControls(moduleInstance());
    return true;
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
}

void CApp::defineVariables3(TARVEXVARS* store)
{
    definePlantoolsVariables3(store);
}

void CApp::onDocumentCleanup(host::app::Document* document)
{
    if (!document)
        return;
    if (void (*cleanup)(host::db::Database*) = drawingToolHooks().cleanupDatabase)
        cleanup(document->database());
}

} // namespace plantools::app
