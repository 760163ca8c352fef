// What the pipe tools ask of the module: folders, settings, messages and the file dialog.
#pragma once

#include <functional>
#include <optional>
#include <string>

class TARVEXVARS;

namespace plantools::pipes2d {

// An open-file dialog as the material file chooser shows it.
struct FileDialogRequest {
    std::string title;
    std::string filter;           // "desc (*.ext)|*.ext|"
    std::string defaultExtension; // without the dot
    std::string initialPath;
};

// The module fills these from its globals; tests put their own in. Each has a fallback that
// works without a module: no store, no folders, messages on standard error, no file chosen.
struct PipeEnvironment {
    std::function<TARVEXVARS*()> settings;
    // The standard data folder (kind 6) and the data folder (kind 9), ending in "/".
    std::function<std::string()> standardDataFolder;
    std::function<std::string()> dataFolder;
    // The user's own data folder (kind 7), ending in "/".
    std::function<std::string()> userDataFolder;
    // A source text in the user's language.
    std::function<std::string(const std::string&)> translate;
    // An error box with the exclamation icon; the text is translated already.
    std::function<void(const std::string&)> errorBox;
    // The same with the stop icon, for a refusal; without it the error box shows it.
    std::function<void(const std::string&)> stopBox;
    std::function<std::optional<std::string>(const FileDialogRequest&)> openFileDialog;
};

// The process's environment; set up by the module at load, by tests as they need.
PipeEnvironment& pipeEnvironment();

// The settings store or null, a folder, a translated text, an error box: through the
// environment with its fallbacks.
TARVEXVARS* pipeSettings();
std::string pipeStandardDataFolder();
std::string pipeDataFolder();
std::string pipeUserDataFolder();
std::string pipeTranslate(const std::string& text);
void pipeErrorBox(const std::string& text);
void pipeStopBox(const std::string& text);

} // namespace plantools::pipes2d
