// The application object of bathsuite.
#include "bathsuite/app/CApp.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"

#include "platform/basekit/CRegUtil.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/host/app/AcRx.h"
#include "platform/host/editor/CommandStack.h"

namespace bathsuite::app {
namespace {

host::editor::CommandStack* hostCommandStack()
{
    return static_cast<host::editor::CommandStack*>(
        host::app::acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS"));
}

} // namespace

int montaroModeFromRegistry(const CString& registryPath, int editionDefault)
{
    return CRegUtil::GetProfileIntCurUser(registryPath + "Dialogs", kMontaroValue, editionDefault);
}

CApp::CApp(HINSTANCE instance, const shared::ApplicationParts& parts)
    : TvxReactorAppArx(kAppName, instance, settingsStore(), translationModule()), m_parts(parts)
{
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
    if (const int base = TvxReactorAppArx::registerServices(); base != 0)
        return base;
    if (m_parts.registerServices)
        m_parts.registerServices();
    return 0;
}

int CApp::unRegisterServices()
{
    if (m_parts.unregisterServices)
        m_parts.unregisterServices();
    return TvxReactorAppArx::unRegisterServices();
}

void CApp::registerCommands()
{
    if (host::editor::CommandStack* stack = hostCommandStack())
        m_commandGroup.add(*stack, m_parts.commands);
}

void CApp::removeCommands()
{
    if (host::editor::CommandStack* stack = hostCommandStack())
        m_commandGroup.remove(*stack);
}

void CApp::buildDesktop()
{
    if (m_parts.buildDesktop)
        m_parts.buildDesktop(getAppName());
}

bool CApp::removeDesktop()
{
    return m_parts.removeDesktop ? m_parts.removeDesktop(getAppName()) : true;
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
    if (m_parts.commandWillStart)
        m_parts.commandWillStart(globalName);
}

void CApp::onCommandEnded(const CString& globalName)
{
    if (m_parts.commandEnded)
        m_parts.commandEnded(globalName);
}

} // namespace bathsuite::app
