// One run of the host: start-up, modules, drawing, script, and the orderly end.
#include "platform/host/session/HostSession.h"

#include "platform/host/app/Application.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Database.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/editor/ArcAndBlockCommands.h"
#include "platform/host/editor/AreaCommands.h"
#include "platform/host/editor/BlockCommands.h"
#include "platform/host/editor/CommandUndo.h"
#include "platform/host/editor/CurveCommands.h"
#include "platform/host/editor/DrawingLink.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/host/editor/InquiryCommands.h"
#include "platform/host/editor/MTextCommand.h"
#include "platform/host/editor/ModifyCommands.h"
#include "platform/host/editor/SettingsCommands.h"
#include "platform/host/editor/ShapeCommands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace host::session {

using host::app::application;
using host::app::AppMsg;
using host::app::Document;
using host::app::DocumentManager;
using host::app::documentManager;
using host::app::eventLoop;
using host::app::LoadedModule;
using host::app::ModuleManager;
using host::app::moduleManager;
using host::app::UiDriver;
using host::app::uiDriver;
using host::editor::Editor;
using host::editor::PromptStatus;

namespace {

int g_hostFailures = 0;
// Saves that left something out: each fails the run.
int g_savesLeavingOut = 0;
constexpr std::size_t kRepairLinesShown = 5;
std::string g_defaultOutput;

// Repairs the reader made to the drawing opened with -i; a repaired drawing is not written back
// over its file unless the script saves it.
int g_inputRepairs = 0;
std::string g_inputPath;

void print(std::string_view line)
{
    host::editor::editor().commandLine().printLine(line);
}

// Lines of failures of the run as a whole: they name no script line.
void printError(std::string_view line)
{
    host::editor::editor().commandLine().printRunError(line);
}

// Lines of failures of what the script's lines do (modules, boxes, dialogs): they name the line.
void printStepError(std::string_view line)
{
    host::editor::editor().commandLine().printError(line);
}

// Whether standard output and standard error are one file (a terminal, or "2>&1"): an error
// echoed on the command line then needs no second copy.
bool sameOutputs()
{
    struct stat out = {};
    struct stat err = {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && ::fstat(STDERR_FILENO, &err) == 0 &&
           out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

void writeLine(std::FILE* stream, std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// The name of the script in messages: its path, or "stdin".
std::string scriptName(const std::string& path)
{
    return path == "-" ? std::string("stdin") : path;
}

// The script's lines; "-" reads standard input to its end. A folder or an unreadable file is
// refused before anything runs, with the system's reason.
tvx::Result<std::vector<std::string>> readScript(const std::string& path)
{
    using R = tvx::Result<std::vector<std::string>>;
    std::error_code ec;
    if (path != "-" && std::filesystem::is_directory(path, ec))
        return R::failure(1, "The script " + path + " is a folder, not a file.");
    std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!in)
        return R::failure(1, "Cannot read the script " + path + ": " + std::strerror(errno) + ".");
    std::vector<std::string> lines;
    char* buffer = nullptr;
    size_t capacity = 0;
    for (ssize_t n; (n = ::getline(&buffer, &capacity, in)) > 0;) {
        const size_t length = static_cast<size_t>(n) - (buffer[n - 1] == '\n' ? 1 : 0);
        lines.emplace_back(buffer, length);
    }
    std::free(buffer);
    const bool failed = std::ferror(in) != 0;
    const int error = errno;
    if (in != stdin)
        std::fclose(in);
    if (failed)
        return R::failure(1, "Cannot read the script " + scriptName(path) + ": " +
                                 std::strerror(error) + ".");
    return lines;
}

void setEnv(const char* name, const std::string& value)
{
    if (!value.empty())
        setenv(name, value.c_str(), 1);
}

// ARX: loads and unloads modules by file name, or lists them.
void arxCommand(Editor& ed)
{
    ed.initGet(0, "? Load Unload");
    auto option = ed.getKword("Enter an option [?/Load/Unload]: ");
    if (!option.ok())
        return;
    if (option.value == "?") {
        for (const std::string& m : moduleManager().loadedModules())
            print(m);
        return;
    }
    const bool load = option.value == "Load";
    auto name = ed.getString(
        load ? "Enter module file name to load: " : "Enter module file name to unload: ", true);
    if (!name.ok())
        return;
    tvx::Status st =
        load ? moduleManager().loadModule(name.value) : moduleManager().unloadModule(name.value);
    if (!st)
        ed.failCommand(st.error().message);
    else
        print(std::string(load ? "Loaded " : "Unloaded ") + name.value + ".");
}

// MODULES: what is loaded and which commands each group offers.
void modulesCommand(Editor& ed)
{
    print("Loaded modules:");
    for (const std::string& m : moduleManager().loadedModules())
        print(std::string("  ").append(m));
    print("Command groups:");
    for (const std::string& group : ed.commandStack().groupNames()) {
        std::string line = std::string("  ").append(group).append(":");
        for (const auto* cmd : ed.commandStack().commandsOf(group)) {
            line.append(" ").append(cmd->globalName);
            if (cmd->localName != cmd->globalName)
                line.append("(").append(cmd->localName).append(")");
            if (cmd->flags)
                line.append("[").append(std::to_string(cmd->flags)).append("]");
        }
        print(line);
    }
    print("LISP functions:");
    for (const std::string& f : ed.lispFunctions().names())
        print(std::string("  ").append(f));
}

// The orderly end of a session: modules hear of the quit and finish their timers, `beforeClose`
// runs while the drawings are still open (a script run saves its drawing there), then the
// drawings and the modules go.
void endSession(const std::function<void()>& beforeClose)
{
    moduleManager().broadcast(AppMsg::PreQuit, nullptr);
    eventLoop().runUntilIdle();
    if (beforeClose)
        beforeClose();
    documentManager().closeAll();
    moduleManager().unloadAll();
    eventLoop().reset();
    host::editor::commandUndo().attach(nullptr);
}

} // namespace

tvx::Status saveCurrentDrawing(const std::string& path)
{
    Document* doc = documentManager().curDocument();
    if (!doc)
        return tvx::Status::failure(1, "No drawing is open.");
    const std::string target = !path.empty()              ? path
                               : !g_defaultOutput.empty() ? g_defaultOutput
                                                          : doc->fileName();
    host::editor::storeDrawingVariables(host::editor::editor(), *doc->database());
    tvx::Status saved = documentManager().saveDocument(doc, target);
    // The repaired drawing put in place of its file by the user: it is his drawing now, and
    // the end of the run saves it as it saves any other.
    if (saved && target == g_defaultOutput && g_defaultOutput == g_inputPath)
        g_inputRepairs = 0;
    // Every file the run writes is named where the user reads what happened, the drawing too.
    if (saved)
        print("Drawing saved to " + target + ".");
    return saved;
}

void startHost(const HostOptions& options, DocumentManager::Reader reader,
               DocumentManager::Writer writer)
{
    setEnv("TVX_REGISTRY_FILE", options.registryFile);
    setEnv("XDG_CONFIG_HOME", options.configHome);
    setEnv("XDG_DATA_HOME", options.dataHome);
    setEnv("XDG_STATE_HOME", options.stateHome);
    setEnv("HOME", options.homeDir);
    if (!options.stageDir.empty())
        setEnv("TVX_STAGE_DIR", options.stageDir);

    g_hostFailures = 0;
    g_savesLeavingOut = 0;
    g_inputRepairs = 0;
    g_inputPath = options.input;
    g_defaultOutput = options.output.empty() ? options.input : options.output;
    Editor& ed = host::editor::editor();
    ed.reset();
    eventLoop().reset();
    uiDriver().reset();
    application().reset();
    if (options.echo)
        ed.commandLine().setEcho([](std::string_view line) { writeLine(stdout, line); });
    // Errors reach standard error even when the command line is not shown.
    if (!options.echo || !sameOutputs())
        ed.commandLine().setErrorSink([](std::string_view line) { writeLine(stderr, line); });
    ed.commandLine().setSaveHandler(saveCurrentDrawing);
    uiDriver().setPrinter(print);
    uiDriver().setErrorPrinter(printStepError);
    uiDriver().setAnswerSource([](UiDriver::AnswerKind kind) {
        auto& line = host::editor::editor().commandLine();
        // A message box takes only message-box answers: the dialog answers after it belong to
        // what the script does next.
        if (kind == UiDriver::AnswerKind::MessageBox)
            line.applyLeadingDirectives(host::editor::Directive::Kind::MessageBox);
        else
            line.applyLeadingDirectives();
    });
    ModuleManager& modules = moduleManager();
    std::vector<std::string> searchPath;
    if (!options.stageDir.empty())
        searchPath.push_back(options.stageDir);
    modules.setSearchPath(searchPath);
    modules.setPrinter(print);
    modules.setDrawingPacket([]() -> void* { return documentManager().curDocument(); });
    modules.setUnloadHook([](const LoadedModule& m) {
        Editor& e = host::editor::editor();
        e.lispFunctions().removeModule(m.handle);
        auto left = e.commandStack().removeCommandsOf(m.handle);
        if (!left.empty())
            print("Module " + m.fileName + " left " + std::to_string(left.size()) +
                  " command(s) registered; they were removed with it.");
    });
    ed.commandStack().setOwnerProvider([]() -> const void* {
        const LoadedModule* m = moduleManager().currentModule();
        return m ? m->handle : nullptr;
    });
    host::editor::linkEditorToDrawings(ed);
    host::editor::registerHostCommands(ed);
    host::editor::registerBlockCommands(ed);
    host::editor::registerArcAndBlockCommands(ed);
    host::editor::registerCurveCommands(ed);
    host::editor::registerAreaCommands(ed);
    host::editor::registerShapeCommands(ed);
    host::editor::registerMTextCommand(ed);
    host::editor::registerModifyCommands(ed);
    host::editor::registerInquiryCommands(ed);
    host::editor::registerSettingsCommands(ed);
    if (!options.stageDir.empty())
        host::editor::setBlockSearchPath({options.stageDir});
    ed.commandStack().addCommand(host::editor::kHostCommandGroup, "ARX", "ARX", 0,
                                 [&ed] { arxCommand(ed); });
    ed.commandStack().addCommand(host::editor::kHostCommandGroup, "MODULES", "MODULES", 0,
                                 [&ed] { modulesCommand(ed); });
    // The host's own objects as modules look them up by name.
    application().registryAdd("AcEditor", &ed);
    application().registryAdd("ACAD_REGISTERED_COMMANDS", &ed.commandStack());
    application().registryAdd("AcApDocManager", &documentManager());
    application().registryAdd("DynamicLinker", &moduleManager());
    documentManager().setFileFormat(std::move(reader), std::move(writer));
    documentManager().setActivationHook([](Document* doc) {
        host::editor::drawingActivated(host::editor::editor(), doc ? doc->database() : nullptr);
    });
}

void stopHost()
{
    endSession({});
}

void reportReadRepairs(const std::string& path, const std::vector<std::string>& warnings, bool all)
{
    if (warnings.empty())
        return;
    if (path == g_inputPath)
        g_inputRepairs += static_cast<int>(warnings.size());
    print("Reading " + path + " needed " + std::to_string(warnings.size()) + " repair(s):");
    const std::size_t shown = all ? warnings.size() : std::min(warnings.size(), kRepairLinesShown);
    for (std::size_t i = 0; i < shown; ++i)
        print("  " + warnings[i]);
    if (shown < warnings.size())
        print("  ... and " + std::to_string(warnings.size() - shown) + " more.");
}

void reportSaveLeftOut(const std::string& path, const std::vector<std::string>& leftOut)
{
    if (leftOut.empty())
        return;
    ++g_savesLeavingOut;
    printError("Saving " + path + " left out what holds a number that is no finite number, " +
               std::to_string(leftOut.size()) + " time(s):");
    const std::size_t shown = std::min(leftOut.size(), kRepairLinesShown);
    for (std::size_t i = 0; i < shown; ++i)
        printError("  " + leftOut[i]);
    if (shown < leftOut.size())
        printError("  ... and " + std::to_string(leftOut.size() - shown) + " more.");
}

int runHost(const HostOptions& options, DocumentManager::Reader reader,
            DocumentManager::Writer writer)
{
    startHost(options, std::move(reader), std::move(writer));
    Editor& ed = host::editor::editor();
    int failures = 0;

    std::vector<std::string> lines;
    if (!options.script.empty()) {
        auto read = readScript(options.script);
        if (!read) {
            printError(read.error().message);
            return 1;
        }
        lines = std::move(*read);
    }
    // An output that cannot be written is refused before the work it would keep is done: a
    // long script run for nothing, into a folder that is not there, is what the user meets else.
    if (!options.output.empty()) {
        if (tvx::Status writable = host::dxf::checkWritable(options.output); !writable) {
            printError("Cannot save the drawing: " + writable.error().message + ".");
            printError("The output cannot be written: no script was run and nothing was saved.");
            return 1;
        }
    }

    // A start module that does not load, or a start that closes the host (the suite refusing to
    // start), ends the run before the script: nothing is run and nothing is saved.
    bool started = true;
    for (const std::string& module : options.modules) {
        tvx::Status st = moduleManager().loadModule(module);
        if (!st) {
            printError(st.error().message);
            started = false;
            break;
        }
    }
    if (!eventLoop().runUntilIdle())
        print("A timer kept firing; the host stopped waiting for it.");
    if (started && application().closeRequested()) {
        const std::string& why = uiDriver().lastMessageBoxText();
        printError("The start was given up" + (why.empty() ? std::string() : ": " + why));
        started = false;
    }
    if (!started) {
        printError("The start failed: no script was run and nothing was saved.");
        stopHost();
        return 1;
    }

    // A new drawing goes by the name of its output from the start (in its prints, in STATUS).
    auto opened = options.input.empty() ? documentManager().newDocument(options.output)
                                        : documentManager().openDocument(options.input);
    if (!opened) {
        printError(opened.error().message);
        stopHost();
        return 1;
    }

    ed.commandLine().appendScript(lines, scriptName(options.script));
    ed.runInput();
    if (!eventLoop().runUntilIdle())
        print("A timer kept firing; the host stopped waiting for it.");
    ed.commandLine().endScript();
    const int failedCommands = ed.failedCommands();
    failures += failedCommands + ed.commandLine().failedDirectives() + uiDriver().badAnswers();
    // An answer the script gave for a dialog, box or file chooser that never came: the run went
    // otherwise than the script meant, which fails it only when the user asked for that.
    for (const std::string& unused : uiDriver().unusedAnswers()) {
        if (options.strictAnswers) {
            printError(unused);
            ++failures;
        } else {
            print(unused);
        }
    }

    // Without -o the input is written back only after a run that went well, and a drawing the
    // reader had to repair is never silently put in place of its file: "#save" does that.
    std::string target = g_defaultOutput;
    if (options.output.empty() && !target.empty()) {
        if (failures) {
            print("The drawing was not saved back to " + target + " because the run failed.");
            target.clear();
        } else if (g_inputRepairs) {
            // The user's edits are not where he expects them: the run did not do its work.
            printError("The drawing was not saved back to " + target +
                       " because reading it needed repairs; \"#save\" or -o saves it.");
            target.clear();
            ++failures;
        }
    }
    endSession([&failures, &target] {
        if (target.empty())
            return;
        tvx::Status saved = saveCurrentDrawing(target);
        if (!saved) {
            printError("Cannot save the drawing: " + saved.error().message);
            ++failures;
        }
    });
    // What failed as the modules went (their settings that could not be written) fails the run.
    failures += ed.failedCommands() - failedCommands;
    failures += g_savesLeavingOut;
    if (failures)
        printError(std::to_string(failures) + " command(s) or step(s) failed.");
    return failures ? 1 : 0;
}

} // namespace host::session
