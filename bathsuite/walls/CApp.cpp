// The application object of bathsuite.
#include "bathsuite/walls/CApp.h"

#include "bathsuite/walls/CIWProduct.h"
#include "bathsuite/walls/CInstWandModulVariante.h"
#include "bathsuite/walls/CVorwandDlg.h"
#include "bathsuite/walls/CommandTable.h"
#include "bathsuite/walls/CopiedWalls.h"
#include "bathsuite/walls/DesktopPage.h"
#include "bathsuite/walls/ModuleGlobals.h"
#include "bathsuite/walls/SettingsDefinitions.h"
#include "bathsuite/walls/WallService.h"

#include "platform/basekit/CRegUtil.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/host/app/AcRx.h"
#include "platform/host/editor/CommandStack.h"

namespace bathsuite::walls {
namespace {

// Ties the wall tool to the host: load, service, command and variable hooks pass their work on to
// free functions, so the object itself keeps little more than the registry path and the command
// group name. The constructor settles the mode before defineVariables1 hands it to the settings.
// Setup and teardown come in pairs, with onUnload undoing both the desktop and the callback that
// defineVariables2 left in the settings store.
host::editor::CommandStack* hostCommandStack()
{
    return static_cast<host::editor::CommandStack*>(
        host::app::acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS"));
}

} // namespace

// The edition's own mode is only the fallback: a value stored under the current user's "Dialogs"
// key wins.
int montaroModeFromRegistry(const CString& registryPath, int editionDefault)
{
    return CRegUtil::GetProfileIntCurUser(registryPath + "Dialogs", kMontaroValue, editionDefault);
}

CApp::CApp(HINSTANCE instance)
    : TvxReactorAppArx(kAppName, instance, settingsStore(), translationModule())
{
    // The path ends in a backslash because montaroModeFromRegistry appends "Dialogs" to it
    // directly.
    m_registryPath = CHmWrapper::getHmRegpath() + getAppName() + "\\";
    montaroModeRef() = montaroModeFromRegistry(m_registryPath, montaroMode());
}

CApp::~CApp() = default;

int CApp::onLoad()
{
    buildDesktop();
    return 0;
}

int CApp::onUnload()
{
    // The store must not call the drawing definitions once the module's code is gone.
    if (TARVEXVARS* store = settingsStore())
        store->RemoveDwgInitFunc(&defineBathsuiteVariables2);
    removeDesktop();
    return 0;
}

int CApp::registerServices()
{
    // A nonzero base result is passed back at once, before any wall service is registered.
    if (const int base = TvxReactorAppArx::registerServices(); base != 0)
        return base;
    registerWallServices();
    return 0;
}

int CApp::unRegisterServices()
{
    // Teardown runs in the reverse order of registerServices: the wall services go before the base
    // class's own.
    unregisterWallServices();
    // The product data read from the catalogues go with the product class.
    clearProductExtensions();
    clearModulVarianten();
    return TvxReactorAppArx::unRegisterServices();
}

void CApp::registerCommands()
{
    host::editor::CommandStack* stack = hostCommandStack();
    if (!stack)
        return;
    // The translated name is kept because removal needs the exact name the commands were added
    // under.
    m_commandGroup = translate(kCommandGroupSource);
    addCommandTable(*stack, m_commandGroup);
}

void CApp::removeCommands()
{
    host::editor::CommandStack* stack = hostCommandStack();
    if (!stack)
        return;
    // The translation may differ from the one used at registration, so the group is removed under
    // the present name and, if different, under the stored one too.
    const CString group = translate(kCommandGroupSource);
    stack->removeGroup(group.str());
    if (!m_commandGroup.IsEmpty() && m_commandGroup != group)
        stack->removeGroup(m_commandGroup.str());
    m_commandGroup.Empty();
}

void CApp::buildDesktop()
{
    buildBathsuiteDesktop(getAppName());
}

bool CApp::removeDesktop()
{
    // The wall dialog is let go before the desktop it belongs with is taken down.
    releaseVorwandDialog();
    return removeBathsuiteDesktop(getAppName());
}

void CApp::defineVariables1(TARVEXVARS* store)
{
    defineBathsuiteVariables1(store, montaroMode());
}

void CApp::defineVariables2(TARVEXVARS* store)
{
    // The store runs the drawing definitions for the current drawing now and for every drawing
    // it meets later, until the module unloads.
    if (store)
        store->AddDwgInitFunc(&defineBathsuiteVariables2);
}

void CApp::defineVariables3(TARVEXVARS* store)
{
    defineBathsuiteVariables3(store);
}

void CApp::onCommandWillStart(const CString& globalName)
{
    onHostCommandWillStart(globalName);
}

void CApp::onCommandEnded(const CString& globalName)
{
    onHostCommandEnded(globalName);
}

} // namespace bathsuite::walls
