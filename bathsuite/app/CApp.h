// CApp: the application object of bathsuite, through which the framework wires the module.
#pragma once

#include "shared/PartsApplication.h"

#include "platform/frame3dui/TvxAppArx.h"
#include "platform/mfc/CString.h"

namespace bathsuite::app {

// The name the module is known by to the framework, its translations and its registry key.
inline constexpr const char* kAppName = "bathsuite19";

class CApp : public shared::PartsApplication<TvxReactorAppArx> {
public:
    // The features' parts come from the roof, which knows them all.
    CApp(HINSTANCE instance, const shared::ApplicationParts& parts);
    ~CApp() override;

    void defineVariables1(TARVEXVARS* store) override;
    void defineVariables3(TARVEXVARS* store) override;

    // The module's registry key: the suite's key, the application name and a backslash.
    const CString& registryPath() const { return m_registryPath; }

private:
    CString m_registryPath;
};

// The registry value that keeps the user's last product line, under the module's key.
inline constexpr const char* kMontaroValue = "VorwandDlg_Montaro";
// The product line at start: the edition's default, unless the user's registry value says other.
int montaroModeFromRegistry(const CString& registryPath, int editionDefault);

} // namespace bathsuite::app
