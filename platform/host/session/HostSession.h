// One run of the host: start-up with the stage and the user's folders, modules, the drawing,
// the script, and the orderly end.
#pragma once

#include "platform/Result.h"
#include "platform/host/app/DocumentManager.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host::session {

struct HostOptions {
    std::string stageDir;             // the installed suite's root; modules are looked for here
    std::string registryFile;         // the user's registry file (TVX_REGISTRY_FILE)
    std::string configHome;           // XDG_CONFIG_HOME
    std::string dataHome;             // XDG_DATA_HOME
    std::string stateHome;            // XDG_STATE_HOME (logs)
    std::string homeDir;              // HOME
    std::vector<std::string> modules; // loaded at start, in order
    std::string input;                // drawing to open; empty for a new one
    std::string output;               // where to save; empty: back to the input
    std::string script;               // command script; empty for none, "-" standard input
    bool echo = true;                 // print the command line on standard output
    bool strictAnswers = false;       // an answer of the script that was never used fails the run
};

// Sets the process up as the host: environment, module search path, the command line as the
// place where modules, boxes and dialogs print, the editor tied to the drawings, the built-in
// commands. Safe to call again (a test starting a fresh host); each call starts clean.
void startHost(const HostOptions& options, app::DocumentManager::Reader reader,
               app::DocumentManager::Writer writer);

// Everything cadhost does: start, load the start modules, open or create the drawing, run the
// script, then pre-quit, save, close the drawing and unload the modules. Returns the exit
// status: 0 when every command, directive, load and save went well, 1 otherwise.
int runHost(const HostOptions& options, app::DocumentManager::Reader reader,
            app::DocumentManager::Writer writer);

// Prints what the reader repaired in a drawing it read (the count and the first lines, or every
// line when `all`); a run whose input needed repairs does not write it back unless the script
// saves.
void reportReadRepairs(const std::string& path, const std::vector<std::string>& warnings,
                       bool all = false);

// Prints what a save of the drawing to `path` left out for holding a number that is no finite
// number (the count and the first lines); such a save fails the run.
void reportSaveLeftOut(const std::string& path, const std::vector<std::string>& leftOut);

// The end of a run without saving: pre-quit, drawings closed, modules unloaded.
void stopHost();

// Saves the current drawing (a script's "#save"), with the drawing's variables stored first.
tvx::Status saveCurrentDrawing(const std::string& path);

} // namespace host::session
