// CApp: the application object of plantools, through which the framework wires the module.
#pragma once

#include "shared/CommandRows.h"

#include "platform/frame3dui/TvxAppArx.h"
#include "platform/mfc/CString.h"

#include <span>

namespace plantools::app {

// The name the module is known by to the framework, its translations and its registry key.
inline constexpr const char* kAppName = "plantools19";

// The host's error code for a failed application start.
inline constexpr int kInitAppFailed = 3;

// The source text of the command group; the group is its translation.
inline constexpr const char* kCommandGroupSource = "@CmdGrp@TARVEX-PLANUNG";

class CApp : public TvxReactorAppArx {
public:
    // The module's command table comes from the module entry, which knows every tool.
    explicit CApp(HINSTANCE instance, std::span<const shared::CommandRow> commands = {});
    ~CApp() override;

    int onLoad() override;
    int onUnload() override;
    int initDwg() override;
    int preQuitMsg() override;
    int registerServices() override;
    int unRegisterServices() override;
    int initApp() override;
    void registerCommands() override;
    void removeCommands() override;
    void buildDesktop() override;
    bool removeDesktop() override;
    void defineVariables1(TARVEXVARS* store) override;
    void defineVariables2(TARVEXVARS* store) override;
    void defineVariables3(TARVEXVARS* store) override;
    void onDocumentCleanup(host::app::Document* document) override;

    // The suite's folders as the framework places them, each a new text ending in a separator;
    // empty while the module's file is unknown. Callers append their own file names.
    // The program folder: "Basis\Support\...", the converters' folders.
    CString getProgramFolder() const;
    // Shipped data: "Fittings\", "GasMeter\", "Hydraulics\", symbol toolbars.
    CString getStandardDataFolder() const;
    // The user's own data: "Labels\", "Tools\", "PrintLayouts\", "Gasverbraucher.dat".
    CString getUserDataFolder() const;
    // "acadiso.lin", "Labels\", "2D-Rohr\".
    CString getDataFolder() const;

    // The module's registry key: the suite's key, the application name and a backslash; empty
    // before onLoad.
    const CString& registryPath() const { return m_registryPath; }

private:
    std::span<const shared::CommandRow> m_commands;
    CString m_registryPath;
    shared::CommandGroup m_commandGroup{kCommandGroupSource, true};
};

// What initApp reports for the base's result: 0 stays 0, every failure becomes kInitAppFailed.
int initAppResult(int baseResult);

// The module's registry key under the suite's key (which ends in a backslash).
CString appRegistryPath(const CString& suitePath, const CString& appName);

// A print layout of the module ("PrintLayouts\\SymbolPartsList.prx"), localised: the user's own
// in the user's data folder, else the shipped one; empty when neither exists or no module runs.
CString printLayoutPath(const CString& relativePath);

} // namespace plantools::app
