// The pipe tools' environment: the module's services, with fallbacks for a bare process.
#include "plantools/app/PipeEnvironment.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/host/app/UiDriver.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/win/WinUi.h"

#include <string>

namespace plantools::pipes2d {

namespace {

// Gives the pipe tools one replaceable set of callbacks and binds it to the module's settings
// store, folders, translation, message boxes and file dialog. The set is built on first use; after
// that the free functions fetch a callback from it, test it and call it, or return a neutral
// result. Folder lookups without an application object give an empty string.
std::string moduleFolder(int kind)
{
    plantools::app::CApp* app = plantools::app::application();
    if (!app)
        return {};
    std::string folder = app->Get(kind).str();
    // Only a non-empty folder gets the separator: "data" becomes "data/", while an empty one stays
    // empty instead of turning into the root "/".
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

// The folder and settings callbacks ask the module at each call and keep no copy, so the
// environment may be built before the application object exists.
PipeEnvironment moduleEnvironment()
{
    PipeEnvironment env;
    env.settings = [] { return plantools::app::settingsStore(); };
    env.standardDataFolder = [] { return moduleFolder(6); };
    env.dataFolder = [] { return moduleFolder(9); };
    env.userDataFolder = [] { return moduleFolder(7); };
    env.translate = [](const std::string& text) {
        return plantools::app::translate(text.c_str()).str();
    };
    env.errorBox = [](const std::string& text) {
        // MB_OK with the exclamation icon.
        host::app::uiDriver().messageBox("TARVEX", text, 0x30u);
    };
    env.stopBox = [](const std::string& text) {
        // MB_OK with the stop icon.
        host::app::uiDriver().messageBox("TARVEX", text, 0x10u);
    };
    env.openFileDialog = [](const FileDialogRequest& request) -> std::optional<std::string> {
        CFileDialog dialog(TRUE, request.defaultExtension.c_str(), request.initialPath.c_str(),
                           OFN_HIDEREADONLY, request.filter.c_str());
        // The dialog only borrows this pointer; the request outlives DoModal, so the text stays
        // valid while the dialog is open.
        dialog.m_ofn.lpstrTitle = request.title.c_str();
        if (dialog.DoModal() != IDOK)
            return std::nullopt;
        return dialog.GetPathName().str();
    };
    return env;
}

} // namespace

PipeEnvironment& pipeEnvironment()
{
    static PipeEnvironment env = moduleEnvironment();
    return env;
}

TARVEXVARS* pipeSettings()
{
    // Calling an empty std::function throws, hence the test before the call here and in the
    // functions below.
    auto& f = pipeEnvironment().settings;
    return f ? f() : nullptr;
}

std::string pipeStandardDataFolder()
{
    auto& f = pipeEnvironment().standardDataFolder;
    return f ? f() : std::string();
}

std::string pipeDataFolder()
{
    auto& f = pipeEnvironment().dataFolder;
    return f ? f() : std::string();
}

std::string pipeUserDataFolder()
{
    auto& f = pipeEnvironment().userDataFolder;
    return f ? f() : std::string();
}

std::string pipeTranslate(const std::string& text)
{
    auto& f = pipeEnvironment().translate;
    return f ? f(text) : text;
}

void pipeErrorBox(const std::string& text)
{
    if (auto& f = pipeEnvironment().errorBox)
        f(text);
}

void pipeStopBox(const std::string& text)
{
    if (auto& f = pipeEnvironment().stopBox)
        f(text);
    else
        pipeErrorBox(text);
}

} // namespace plantools::pipes2d
