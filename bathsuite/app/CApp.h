// CApp: the application object of bathsuite, through which the framework wires the module.
#pragma once

#include "shared/ApplicationParts.h"

#include "platform/frame3dui/TvxAppArx.h"
#include "platform/mfc/CString.h"

namespace bathsuite::app {

// The name the module is known by to the framework, its translations and its registry key.
inline constexpr const char* kAppName = "bathsuite19";

class CApp : public TvxReactorAppArx {
public:
    // The features' parts come from the roof, which knows them all.
    CApp(HINSTANCE instance, const shared::ApplicationParts& parts);
    ~CApp() override;

    int onLoad() override;
    int onUnload() override;
    int registerServices() override;
    int unRegisterServices() override;
    void registerCommands() override;
    void removeCommands() override;
    void buildDesktop() override;
    bool removeDesktop() override;
    void defineVariables1(TARVEXVARS* store) override;
    void defineVariables2(TARVEXVARS* store) override;
    void defineVariables3(TARVEXVARS* store) override;
    void onCommandWillStart(const CString& globalName) override;
    void onCommandEnded(const CString& globalName) override;

    // The module's registry key: the suite's key, the application name and a backslash.
    const CString& registryPath() const { return m_registryPath; }

private:
    shared::ApplicationParts m_parts;
    CString m_registryPath;
    shared::CommandGroup m_commandGroup{"@CmdGrp@TARVEX_BADPLANUNG", true};
};

// The registry value that keeps the user's last product line, under the module's key.
inline constexpr const char* kMontaroValue = "VorwandDlg_Montaro";
// The product line at start: the edition's default, unless the user's registry value says other.
int montaroModeFromRegistry(const CString& registryPath, int editionDefault);

} // namespace bathsuite::app
