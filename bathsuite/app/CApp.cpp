// The application object of bathsuite.
#include "bathsuite/app/CApp.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"

#include "platform/basekit/CRegUtil.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/CHmWrapper.h"

namespace bathsuite::app {
// Sets up the application object and settles the product line at start: the constructor composes
// the module's registry key, reads the user's stored line from below it and writes it to the
// module-wide switch, which variable group 1 then takes its cladding from.
int montaroModeFromRegistry(const CString& registryPath, int editionDefault)
{
    return CRegUtil::GetProfileIntCurUser(registryPath + "Dialogs", kMontaroValue, editionDefault);
}

CApp::CApp(HINSTANCE instance, const shared::ApplicationParts& parts)
    : PartsApplication(parts, shared::CommandGroup("@CmdGrp@TARVEX_BADPLANUNG", true),
                       &defineBathsuiteVariables2, kAppName, instance, settingsStore(),
                       translationModule())
{
    m_registryPath = CHmWrapper::getHmRegpath() + getAppName() + "\\";
    // The switch's present value is the default here, so the edition's line must be in it before
    // construction.
    montaroModeRef() = montaroModeFromRegistry(m_registryPath, montaroMode());
}

CApp::~CApp() = default;

void CApp::defineVariables1(TARVEXVARS* store)
{
    defineBathsuiteVariables1(store, montaroMode());
}

void CApp::defineVariables3(TARVEXVARS* store)
{
    defineBathsuiteVariables3(store);
}

} // namespace bathsuite::app
