// The host's editor: the command loop, prompts, keywords, coordinates.
#include "platform/host/editor/Editor.h"

#include "platform/host/app/Application.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/editor/CopyCommands.h"
#include "platform/host/editor/TempGraphics.h"
#include "platform/host/editor/internal/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace host::editor {

using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string trimmed(std::string_view s)
{
    return std::string(text::trim(s));
}

using text::upper;

constexpr const char* kNulInput = "Invalid input: the line holds a NUL byte.";

// The object snaps a user may type at a point prompt, as overrides for the next point.
std::optional<int> osnapOverride(std::string_view input)
{
    // The whole word has to match after one leading underscore is dropped: "_endp" becomes "ENDP"
    // and gives kOsnapEnd, while "ENDPO" gives nothing and readPoint goes on to treat it as other
    // input.
    std::string u = upper(input);
    if (!u.empty() && u.front() == '_')
        u.erase(0, 1);
    static const std::pair<const char*, int> kNames[] = {
        {"END", kOsnapEnd},     {"ENDP", kOsnapEnd},     {"ENDPOINT", kOsnapEnd},
        {"MID", kOsnapMid},     {"MIDPOINT", kOsnapMid}, {"CEN", kOsnapCen},
        {"CENTER", kOsnapCen},  {"INS", kOsnapIns},      {"INSERT", kOsnapIns},
        {"PER", kOsnapPer},     {"PERPEND", kOsnapPer},  {"NEA", kOsnapNea},
        {"NEAREST", kOsnapNea}, {"INT", kOsnapInt},      {"INTERSECTION", kOsnapInt},
    };
    for (const auto& [name, mode] : kNames)
        if (u == name)
            return mode;
    return std::nullopt;
}

} // namespace

Editor::Editor() = default;

// Puts the editor's state back to that of a new one, but leaves m_hooks alone, so the drawing
// hooks stay installed. The reactors are only forgotten, not deleted.
void Editor::reset()
{
    m_commandLine.clear();
    m_commandStack = CommandStack();
    m_sysVars = SysVars();
    m_lisp = LispFunctions();
    m_reactors.clear();
    m_activeCommands.clear();
    m_failedCommands = 0;
    m_repeat.clear();
    m_lastCommandEnded = false;
    m_lastFailure.clear();
    m_cancelled = false;
    m_userCancelled = false;
    m_commandFailed = false;
    m_partlyFailed = false;
    m_initGetBits = 0;
    m_keywords = {};
    m_lastInput.clear();
    // The two matrices are reset together because the conversions rely on one being the inverse of
    // the other.
    m_ucs = Matrix3d();
    m_worldToUcs = Matrix3d();
    clearClipboard();
}

// --- commands ---------------------------------------------------------------------------------

std::string Editor::activeCommandName() const
{
    // The innermost command is the last on the stack: while a transparent command runs inside
    // another, its name is the one given.
    return m_activeCommands.empty() ? std::string() : m_activeCommands.back();
}

// The list holds plain pointers and does not own them; runCommand calls through them, so a reactor
// must be removed before it is destroyed. Null is ignored, and so is a second registration, which
// would otherwise have the reactor told twice of one event.
void Editor::addReactor(EditorReactor* reactor)
{
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.push_back(reactor);
}

void Editor::removeReactor(EditorReactor* reactor)
{
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

// Only marks the failure; the handler keeps running until it returns by itself. runCommand reads
// the flag afterwards, rolls the drawing back through its hook and counts the failure, so the
// count must not also be raised here while a command is active.
void Editor::failCommand(std::string_view message)
{
    if (!message.empty())
        m_commandLine.printError(message);
    // Outside any command (a palette's or page's button) there is nothing to undo, but the
    // run still went wrong: it counts as a failed step of its own.
    if (m_activeCommands.empty())
        ++m_failedCommands;
    else
        m_commandFailed = true;
}

// For a command that did some of its work: runCommand closes its undo step as usual, so the
// changes stay, and tells the reactors it ended, yet still counts a failure. If failCommand is
// called as well, the full failure wins.
void Editor::failPartly(std::string_view message)
{
    if (!message.empty())
        m_commandLine.printError(message);
    // As in failCommand, with no command active there is no later step that would turn the flag
    // into a count.
    if (m_activeCommands.empty())
        ++m_failedCommands;
    else
        m_partlyFailed = true;
}

void Editor::cancel(std::string_view reason)
{
    // The first reason stands: a later call, for instance from a prompt that fails while the
    // command is already unwinding, prints nothing more.
    if (m_cancelled)
        return;
    m_commandLine.flush();
    std::string line = "*Cancel*";
    if (!reason.empty())
        line += " (" + std::string(reason) + ")";
    m_commandLine.printError(line);
    m_cancelled = true;
    // Separates this from the user's Escape: runCommand counts a cancel with this flag off as a
    // failed command.
    m_userCancelled = false;
}

// The one way a command runs, whether typed, repeated, transparent or passed from code. A command
// started inside another shares its flags and undo step: it is pushed, announced and run, then
// returns with the flags set for its caller to see. Undo, failure counting and the closing
// notification belong to the outermost command.
void Editor::runCommand(const Command& command)
{
    // All the command's walks over block references take from one share of the bound; a command
    // run from within this one shares it.
    const host::db::CommandExpansion expansion;
    // Must be read before the push below, after which the stack is no longer empty.
    const bool outer = m_activeCommands.empty();
    if (outer) {
        m_cancelled = false;
        m_userCancelled = false;
        m_commandFailed = false;
        m_partlyFailed = false;
        // A cancel request left from before this command would otherwise end it at its first
        // prompt.
        host::app::uiDriver().discardCancelRequest();
        if (m_hooks.commandStarting)
            m_hooks.commandStarting(command.flags);
        // The same flag is tested again at the end, so that a command which opened no undo step
        // does not close one or roll one back.
        if (m_hooks.beginCommandUndo && !(command.flags & kCmdNoUndoMarker))
            m_hooks.beginCommandUndo();
        if (m_hooks.watchChanges && !(command.flags & kCmdNoUndoMarker))
            m_hooks.watchChanges();
    }
    m_activeCommands.push_back(command.globalName);
    // Reactors may remove themselves while being told.
    auto notify = [&](auto member) {
        // Iterating over a copy keeps the loop valid when a reactor changes the list. The search
        // in the live list skips a reactor that an earlier one has just removed, as it may no
        // longer exist; one added meanwhile hears only later events.
        std::vector<EditorReactor*> reactors = m_reactors;
        for (EditorReactor* r : reactors)
            if (std::find(m_reactors.begin(), m_reactors.end(), r) != m_reactors.end())
                (r->*member)(command.globalName);
    };
    notify(&EditorReactor::commandWillStart);
    // A copy: the handler may remove its own group.
    std::function<void()> handler = command.handler;
    const std::string name = command.globalName;
    // An exception stops here and becomes a failed command, so the stack is still popped, the
    // drawing rolled back and the command loop goes on.
    try {
        handler();
    } catch (const std::exception& e) {
        m_commandLine.printError("Command " + name + " failed: " + e.what());
        m_commandFailed = true;
    } catch (...) {
        m_commandLine.printError("Command " + name + " failed.");
        m_commandFailed = true;
    }
    m_commandLine.flush();
    // Catches a cancel request that came after the command's last prompt, which nextToken had no
    // chance to see.
    if (host::app::uiDriver().takeCancelRequest()) {
        m_cancelled = true;
        m_userCancelled = false;
    }
    // From here on an outermost command no longer counts as active: a failCommand call from a
    // reactor told of the end is counted at once instead of setting a flag that is cleared below.
    m_activeCommands.pop_back();
    if (!outer)
        return;
    // No drawing keeps a number that is no finite number: a command that left one (a value
    // typed or a setting whose use overflows) is refused whole, also where it was cancelled.
    bool refusedWhole = false;
    // The hook describes what it found, and an empty text means nothing was wrong. This has to
    // come before the undo step is closed, while the command can still be taken back.
    if (m_hooks.nonFiniteChange && !(command.flags & kCmdNoUndoMarker))
        if (const std::string what = m_hooks.nonFiniteChange(); !what.empty()) {
            m_commandLine.printError(name + " refused: " + what + "; the drawing is unchanged.");
            m_commandFailed = true;
            refusedWhole = true;
        }
    Command told{command.group, name, name, command.flags, {}};
    // runRepeats goes on only when this is true. A command that failed in part still counts as
    // ended here.
    m_lastCommandEnded = !m_cancelled && !m_commandFailed;
    // A refused command is taken back whole and a failed one through the ordinary rollback. A
    // command that was merely cancelled reaches the last branch: its undo step is closed and what
    // it had done so far stays in the drawing.
    if (refusedWhole && m_hooks.rollbackWholeCommand)
        m_hooks.rollbackWholeCommand();
    else if (m_commandFailed && m_hooks.rollbackCommand && !(command.flags & kCmdNoUndoMarker))
        m_hooks.rollbackCommand();
    else if (m_hooks.endCommandUndo && !(command.flags & kCmdNoUndoMarker))
        m_hooks.endCommandUndo();
    m_lastFailure.clear();
    // The user's own Escape is no failure: the count stays as it was and m_lastFailure stays
    // empty, so runInput does not skip the input that follows.
    if (m_cancelled && m_userCancelled && !m_commandFailed) {
        notify(&EditorReactor::commandCancelled);
    } else if (m_cancelled || m_commandFailed) {
        ++m_failedCommands;
        // When a command was both cancelled and failed, the text says "failed" although the
        // reactors are told it was cancelled.
        m_lastFailure = name + (m_commandFailed ? " failed" : " was cancelled");
        if (m_cancelled)
            notify(&EditorReactor::commandCancelled);
        else
            notify(&EditorReactor::commandFailed);
    } else if (m_partlyFailed) {
        ++m_failedCommands;
        m_lastFailure = name + " failed in part";
        notify(&EditorReactor::commandEnded);
    } else {
        notify(&EditorReactor::commandEnded);
    }
    // Cleared once more because a cancel flag left standing would make nextToken refuse prompts
    // made outside a command.
    m_cancelled = false;
    m_userCancelled = false;
    m_commandFailed = false;
    m_partlyFailed = false;
    m_initGetBits = 0;
    m_keywords = {};
}

// Tries the line as a LISP call, then as a command, then as a system variable, so a command hides
// a variable of the same name. LISP calls and variables are wrapped in a temporary Command and go
// through runCommand, which gives them the same undo, failure and notification handling.
void Editor::runCommandLine(const std::string& typed)
{
    const std::string input = trimmed(typed);
    if (input.empty())
        return;
    if (input.find('\0') != std::string::npos) {
        m_commandLine.printError(kNulInput);
        ++m_failedCommands;
        // No command ran that could set this, and without it runInput would take the answers meant
        // for the refused line as commands.
        m_lastFailure = "the line before was refused";
        return;
    }
    if (input.front() == '(') {
        Command lisp{"", input, input, kCmdModal, [this, input] {
                         auto call = LispFunctions::parseCall(input);
                         if (!call) {
                             failCommand("; error: " + call.error().message);
                             return;
                         }
                         const LispFunctions::Definition* def = m_lisp.find(call->name);
                         // The function may be defined while its module can no longer be found;
                         // both cases are reported as an undefined function, and no message is
                         // sent.
                         const host::app::LoadedModule* module =
                             def ? host::app::moduleManager().findByHandle(def->module) : nullptr;
                         if (!def || !module) {
                             failCommand("; error: no function definition: " + upper(call->name));
                             return;
                         }
                         // The code and arguments have to be in place before the message goes out,
                         // since the message carries only the module's handle. The result is
                         // fetched from m_lisp afterwards.
                         m_lisp.beginCall(def->code, call->args);
                         auto ret = host::app::moduleManager().sendMessage(
                             *module, host::app::AppMsg::InvokeSubr, module->handle);
                         // A cancel has already been recorded, so no function error is added to
                         // it.
                         if (m_cancelled)
                             return;
                         if (ret != host::app::AppRet::Ok) {
                             failCommand("; error: " + def->name + " failed");
                             return;
                         }
                         // A function that set no result prints as an empty list.
                         m_commandLine.printLine(LispFunctions::format(
                             m_lisp.hasResult() ? m_lisp.result() : LispList{}));
                     }};
        runCommand(lisp);
        return;
    }
    if (const Command* cmd = m_commandStack.lookupTyped(input)) {
        runCommand(*cmd);
        return;
    }
    // Prefixes are dropped only for the variable lookup; the command lookup above gets the text as
    // typed. "'_CLAYER" is looked up as "CLAYER".
    std::string bare = input;
    while (!bare.empty() && (bare.front() == '_' || bare.front() == '.' || bare.front() == '\''))
        bare.erase(0, 1);
    if (const SysVarDef* def = m_sysVars.definition(bare)) {
        Command setvar{"", def->name, def->name, kCmdModal, [this, def] {
                           auto value = m_sysVars.get(def->name);
                           // A read-only variable is shown without a prompt, so it takes no answer
                           // from the input.
                           if (def->readOnly) {
                               m_commandLine.printLine(def->name + " = " + SysVars::format(*value) +
                                                       " (read only)");
                               return;
                           }
                           auto in = readInput("Enter new value for " + def->name + " <" +
                                               SysVars::format(*value) + ">: ");
                           // Nothing means the prompt was cancelled and the flag is already set;
                           // an empty answer, Enter, keeps the present value.
                           if (!in)
                               return;
                           if (in->empty())
                               return;
                           // A text that does not parse and a value that set() refuses end in one
                           // status, so both fail the command with their own message.
                           auto parsed = m_sysVars.parse(def->name, *in);
                           tvx::Status st = parsed ? m_sysVars.set(def->name, *parsed)
                                                   : tvx::Status(parsed.error());
                           if (!st)
                               failCommand(st.error().message);
                       }};
        runCommand(setvar);
        return;
    }
    m_commandLine.printError("Unknown command \"" + upper(bare) + "\".");
    ++m_failedCommands;
    m_lastFailure = "\"" + upper(bare) + "\" is no command";
}

// Decides where input resumes after a failure: runInput skips lines until one passes this test.
// Only the first word counts, so "CLAYER 0" starts a command by its variable name. The order and
// prefixes follow runCommandLine and must change along with it.
bool Editor::startsCommand(std::string_view line) const
{
    const std::string input = trimmed(line);
    if (input.empty())
        return false;
    if (input.front() == '(')
        return true;
    const std::string word = input.substr(0, input.find_first_of(" \t"));
    if (m_commandStack.lookupTyped(word))
        return true;
    std::string_view bare = word;
    while (!bare.empty() && (bare.front() == '_' || bare.front() == '.' || bare.front() == '\''))
        bare.remove_prefix(1);
    return !bare.empty() && m_sysVars.definition(std::string(bare)) != nullptr;
}

// Reads and runs lines until the input ends or the application is asked to close. After each line
// come the repeats, then the skipping of leftover answers, then pending events, so that timers and
// posted work finish before the next line is read.
void Editor::runInput()
{
    for (;;) {
        if (host::app::application().closeRequested())
            return;
        auto input = m_commandLine.nextInput("Command: ");
        if (!input)
            return;
        // A space ends a command name as Enter does: "._MULTIPLE ._FILLET" is two answers, the
        // second read by the command the first starts. A LISP expression keeps its spaces.
        std::string line = trimmed(*input);
        if (!line.empty() && line.front() != '(') {
            const size_t space = line.find_first_of(" \t");
            if (space != std::string::npos) {
                m_commandLine.unread(trimmed(line.substr(space)));
                line.erase(space);
            }
        }
        // An empty line returns from runCommandLine without touching this, so an old failure left
        // here would cause input to be skipped again.
        m_lastFailure.clear();
        runCommandLine(line);
        // Runs before the failure test, so that a failed repeat also has its leftover answers
        // skipped.
        runRepeats();
        // What the script typed for the command that went wrong must not run as commands.
        if (!m_lastFailure.empty())
            m_commandLine.skipAnswers([this](std::string_view next) { return startsCommand(next); },
                                      m_lastFailure);
        if (!host::app::eventLoop().runUntilIdle())
            m_commandLine.printLine("A timer kept firing; the host stopped waiting for it.");
    }
}

// Runs the command named by m_repeat again and again while it ends normally and input is left. An
// Escape, a failure, a cancel or a close request stops it.
void Editor::runRepeats()
{
    while (!m_repeat.empty() && !host::app::application().closeRequested()) {
        // Looked up anew on each pass, since the run before may have removed the command; the copy
        // made below keeps the one in use independent of the command stack.
        const Command* cmd = m_commandStack.lookupTyped(m_repeat);
        if (!cmd || !m_commandLine.hasInput())
            break;
        const std::size_t readBefore = m_commandLine.linesRead();
        Command copy = *cmd;
        runCommand(copy);
        // A run that read nothing would repeat for ever.
        if (!m_lastCommandEnded || m_commandLine.linesRead() == readBefore)
            break;
        if (!host::app::eventLoop().runUntilIdle())
            m_commandLine.printLine("A timer kept firing; the host stopped waiting for it.");
    }
    // Cleared however the loop ended, so the next typed line does not start the repeats again.
    m_repeat.clear();
}

// Runs a command from code: the first token is its name, the rest are the answers its prompts will
// read. An unknown name only returns Error; it is not counted as a failed command.
PromptStatus Editor::commandS(std::vector<CommandLine::Token> tokens)
{
    if (tokens.empty())
        return PromptStatus::Error;
    const std::string name = tokens.front().text;
    const Command* cmd = m_commandStack.lookupTyped(name);
    if (!cmd) {
        m_commandLine.printLine("Unknown command \"" + upper(name) + "\".");
        return PromptStatus::Error;
    }
    // With CMDECHO at 0 nothing of the call is echoed; a variable that cannot be read counts as 1.
    const bool echo = m_sysVars.getInt("CMDECHO").value_or(1) != 0;
    m_commandLine.setCodeEcho(echo);
    if (echo)
        m_commandLine.printLine("Command: " + name);
    tokens.erase(tokens.begin());
    m_commandLine.beginCodeInput(std::move(tokens));
    // Inside another command the flags are shared, and runCommand resets them only for an
    // outermost one. They are saved here and put back below, so a failed inner command is reported
    // by the status alone and does not fail its caller.
    const bool outerCancelled = m_cancelled;
    const bool outerFailed = m_commandFailed;
    const bool nested = commandActive();
    // Without an outer command runCommand has cleared the flags by the time it returns; a risen
    // count is then the trace that the command went wrong.
    const int failedBefore = m_failedCommands;
    m_cancelled = false;
    Command copy = *cmd;
    runCommand(copy);
    PromptStatus status = PromptStatus::Normal;
    if (nested) {
        if (m_cancelled)
            status = PromptStatus::Cancel;
        else if (m_commandFailed)
            status = PromptStatus::Error;
        m_cancelled = outerCancelled;
        m_commandFailed = outerFailed;
    } else if (m_failedCommands != failedBefore) {
        status = PromptStatus::Cancel;
    }
    m_commandLine.endCodeInput();
    // Echo is switched back on whatever CMDECHO said, so the setting holds for this call alone.
    m_commandLine.setCodeEcho(true);
    return status;
}

// --- prompts ----------------------------------------------------------------------------------

void Editor::initGet(int bits, std::string_view keywords)
{
    // Bits and keywords serve one prompt: endPrompt clears both, so a command has to call this
    // again before each prompt that needs them.
    m_initGetBits = bits;
    m_keywords = {};
    std::string word;
    bool global = false;
    auto flush = [&] {
        if (word.empty())
            return;
        // The first underscore switches to the global names for good: "Ja Nein _Yes No" gives the
        // local list Ja, Nein and the global list Yes, No. The two lists are paired by position,
        // so their order must agree.
        if (word.front() == '_') {
            global = true;
            word.erase(0, 1);
        }
        if (!word.empty())
            (global ? m_keywords.global : m_keywords.local).push_back(word);
        word.clear();
    };
    for (char c : keywords) {
        if (std::isspace(static_cast<unsigned char>(c)))
            flush();
        else
            word += c;
    }
    flush();
}

// Users type the local word and commands receive the global one: with "Ja Nein _Yes No", both "j"
// and "_yes" return "Yes". Upper and lower case do not matter in what is typed.
std::optional<std::string> Editor::matchKeyword(std::string_view input) const
{
    if (input.empty())
        return std::nullopt;
    auto matchIn = [](const std::vector<std::string>& list, std::string_view in) -> int {
        // Exact matches are sought through the whole list first, so a keyword typed in full is not
        // taken for the abbreviation of a longer one standing before it.
        const std::string u = upper(in);
        for (size_t i = 0; i < list.size(); ++i)
            if (upper(list[i]) == u)
                return static_cast<int>(i);
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string& k = list[i];
            std::string capitals;
            size_t leading = 0;
            // The leading capitals are the shortest abbreviation allowed. For "LType" that is two
            // letters: "LT" and "LTY" match, "L" does not.
            while (leading < k.size() && std::isupper(static_cast<unsigned char>(k[leading])))
                ++leading;
            for (char c : k)
                if (std::isupper(static_cast<unsigned char>(c)))
                    capitals += c;
            // A keyword such as "eXit" has no leading capital, so one letter is enough: "E"
            // matches as its beginning and "X" as its capitals. Where several keywords fit, the
            // first in the list wins.
            const size_t needed = std::max<size_t>(leading, 1);
            // A lone "_" arrives here as empty text; the test for capitals keeps it from matching
            // a keyword written without any.
            if (!capitals.empty() && u == capitals)
                return static_cast<int>(i);
            if (u.size() >= needed && u.size() <= k.size() && upper(k).compare(0, u.size(), u) == 0)
                return static_cast<int>(i);
        }
        return -1;
    };
    const auto& globals = m_keywords.global;
    if (input.front() == '_') {
        // The underscore asks for the global names; when initGet got none, the local words stand
        // in for them.
        std::string_view rest = input.substr(1);
        int i = matchIn(globals.empty() ? m_keywords.local : globals, rest);
        if (i < 0)
            return std::nullopt;
        return globals.empty() ? m_keywords.local[i] : globals[i];
    }
    int i = matchIn(m_keywords.local, input);
    if (i < 0)
        return std::nullopt;
    // The global list may be shorter than the local one; a word without a partner is returned as
    // it is.
    if (static_cast<size_t>(i) < globals.size())
        return globals[i];
    return m_keywords.local[i];
}

// Every prompt gets its answer here, directly or through readInput. Whenever nothing is returned,
// m_cancelled is set, so callers need only pass the cancel on.
std::optional<CommandLine::Token> Editor::nextToken(std::string_view prompt)
{
    // Once cancelled, later prompts return at once and read nothing, so a handler that goes on
    // asking does not use up input meant for the next command.
    if (m_cancelled)
        return std::nullopt;
    for (;;) {
        if (host::app::uiDriver().takeCancelRequest()) {
            m_cancelled = true;
            m_userCancelled = false;
            return std::nullopt;
        }
        // While a command waits for the user, messages posted to windows arrive (a desktop page
        // is disabled while the command runs); answers a command passes from code do not wait.
        if (!m_commandLine.inCodeInput())
            host::app::eventLoop().deliverPosted();
        auto token = m_commandLine.nextToken(prompt);
        // Running out of input in the middle of a command cancels it and counts as a failure,
        // instead of waiting.
        if (!token) {
            cancel("no answer in the script for \"" + trimmed(prompt) + "\"");
            return std::nullopt;
        }
        // The one place where a cancel is marked as the user's own, which runCommand does not
        // count as a failure.
        if (token->escape) {
            m_cancelled = true;
            m_userCancelled = true;
            return std::nullopt;
        }
        // An answer like "'NAME" runs that command within the present one if it is flagged
        // transparent, and then the same prompt is asked again. Otherwise the text is handed on as
        // an ordinary answer. Tokens with a payload are left out of this.
        if (!token->payload.has_value() && !token->text.empty() && token->text.front() == '\'') {
            const Command* cmd = m_commandStack.lookupTyped(token->text);
            if (cmd && (cmd->flags & kCmdTransparent)) {
                Command copy = *cmd;
                runCommand(copy);
                // The cancel flag is shared, so cancelling the transparent command cancels the one
                // waiting at this prompt too.
                if (m_cancelled)
                    return std::nullopt;
                continue;
            }
        }
        // Every later step would read the answer only up to its NUL byte.
        if (token->text.find('\0') != std::string::npos) {
            invalidInput(kNulInput);
            return std::nullopt;
        }
        return token;
    }
}

// Uses up what initGet set, whether or not a keyword was found, just as a finished prompt does.
std::optional<std::string> Editor::takeKeyword(std::string_view input)
{
    const std::string text = trimmed(input);
    std::optional<std::string> keyword;
    if (!text.empty())
        keyword = matchKeyword(text);
    if (keyword)
        m_lastInput = *keyword;
    m_initGetBits = 0;
    m_keywords = {};
    return keyword;
}

// Nothing means cancelled, an empty string means Enter; the callers treat the two differently.
std::optional<std::string> Editor::readInput(std::string_view prompt)
{
    auto token = nextToken(prompt);
    if (!token)
        return std::nullopt;
    return trimmed(token->text);
}

// A wrong answer is not asked for again: the command is cancelled and counts as failed. Callers
// return PromptStatus::Cancel right after this.
void Editor::invalidInput(std::string_view message)
{
    m_commandLine.printError(message);
    cancel("the script's answer does not fit the prompt");
}

// The common exit of the prompts. A cancel overrides whatever status the caller passes, and for
// PromptStatus::Keyword the word is taken from m_lastInput, which must be set beforehand.
template <typename T> PromptResult<T> Editor::endPrompt(PromptStatus status, T value)
{
    PromptResult<T> r;
    r.status = m_cancelled ? PromptStatus::Cancel : status;
    r.value = std::move(value);
    if (r.status == PromptStatus::Keyword)
        r.keyword = m_lastInput;
    m_initGetBits = 0;
    m_keywords = {};
    return r;
}

std::optional<Point3d> Editor::parsePoint(std::string_view text)
{
    const auto c = text::parseCoordinates(trimmed(text));
    if (!c)
        return std::nullopt;
    return Point3d((*c)[0], (*c)[1], (*c)[2]);
}

std::optional<double> Editor::parseReal(std::string_view text)
{
    return text::parseDecimal(trimmed(text));
}

std::string Editor::formatReal(double value)
{
    char buf[64];
    // Seventeen significant digits bring a double back exactly when read again, at the price of
    // texts such as 0.10000000000000001 for 0.1.
    std::snprintf(buf, sizeof buf, "%.17g", value);
    return buf;
}

std::string Editor::formatPoint(const Point3d& p)
{
    return formatReal(p.x) + "," + formatReal(p.y) + "," + formatReal(p.z);
}

// Tries the answer as coordinates, then as a keyword, then as an object snap name, and last as
// free text if kAcceptOther allows it. The point returned is in the user coordinate system.
PromptResult<Point3d> Editor::readPoint(std::string_view prompt, const std::optional<Point3d>& base)
{
    // Nonzero once a snap name was typed; the loop then asks the same prompt again for the point
    // to snap from.
    int snap = 0;
    for (;;) {
        auto in = readInput(prompt);
        if (!in)
            return endPrompt<Point3d>(PromptStatus::Cancel);
        if (in->empty()) {
            // After a snap name a point has to follow, so Enter is refused even where the prompt
            // would normally accept it.
            if (snap || (m_initGetBits & kNoNull)) {
                invalidInput("Point or option keyword required.");
                return endPrompt<Point3d>(PromptStatus::Cancel);
            }
            return endPrompt<Point3d>(PromptStatus::None);
        }
        if (auto p = parsePoint(*in)) {
            if (m_initGetBits & kTwoD)
                p->z = 0.0;
            if (snap) {
                auto snapped = osnap(*p, snap);
                if (!snapped) {
                    invalidInput("No " +
                                 std::string(snap == kOsnapEnd ? "endpoint" : "object snap point") +
                                 " found near " + *in + ".");
                    return endPrompt<Point3d>(PromptStatus::Cancel);
                }
                p = snapped;
            }
            // Stored after snapping, so LASTPOINT holds the point the command receives and not the
            // one typed.
            m_sysVars.setInternal("LASTPOINT", *p);
            notifyInputPoint(*p, *p, true);
            return endPrompt(PromptStatus::Normal, *p);
        }
        // Comes before the snap names: where a command offers a keyword "End", typing END chooses
        // the keyword.
        if (auto kw = matchKeyword(*in)) {
            m_lastInput = *kw;
            return endPrompt<Point3d>(PromptStatus::Keyword);
        }
        // One override per point; a second snap name is treated as free text or as an invalid
        // point.
        if (!snap) {
            if (auto mode = osnapOverride(*in)) {
                snap = *mode;
                continue;
            }
        }
        // The raw answer comes back as if it were a keyword, so a command using this bit has to
        // check the text itself.
        if (m_initGetBits & kAcceptOther) {
            m_lastInput = *in;
            return endPrompt<Point3d>(PromptStatus::Keyword);
        }
        invalidInput("Invalid point: \"" + *in + "\". Point or option keyword required.");
        return endPrompt<Point3d>(PromptStatus::Cancel);
    }
    (void)base;
}

PromptResult<Point3d> Editor::getPoint(std::string_view prompt, const std::optional<Point3d>& base)
{
    return readPoint(prompt, base);
}

PromptResult<Point3d> Editor::getCorner(std::string_view prompt, const Point3d& base)
{
    return readPoint(prompt, base);
}

template <typename T>
PromptResult<T> Editor::finishNumber(const std::string& input, int bits, std::optional<T> value,
                                     std::string_view required)
{
    // Shared ending of the numeric prompts. The caller passes its own copy of the bits and the
    // parsed value, which is empty when the text was no number. A number is judged by the bits
    // first; keywords are tried only for text that did not parse.
    if (input.empty()) {
        if (bits & kNoNull) {
            invalidInput(required);
            return endPrompt<T>(PromptStatus::Cancel);
        }
        return endPrompt<T>(PromptStatus::None);
    }
    if (value) {
        if ((bits & kNoZero) && *value == T{}) {
            invalidInput("Value must be nonzero.");
            return endPrompt<T>(PromptStatus::Cancel);
        }
        // Zero passes this test in spite of the message; kNoZero is the bit that refuses it.
        if ((bits & kNoNegative) && *value < T{}) {
            invalidInput("Value must be positive.");
            return endPrompt<T>(PromptStatus::Cancel);
        }
        return endPrompt(PromptStatus::Normal, *value);
    }
    if (auto kw = matchKeyword(input)) {
        m_lastInput = *kw;
        return endPrompt<T>(PromptStatus::Keyword);
    }
    if (bits & kAcceptOther) {
        m_lastInput = input;
        return endPrompt<T>(PromptStatus::Keyword);
    }
    invalidInput(required);
    return endPrompt<T>(PromptStatus::Cancel);
}

std::optional<Point3d> Editor::secondPoint(const std::string& input,
                                           const std::optional<Point3d>& base, Point3d& from)
{
    // With a base point the typed point is the far end and the base goes into from. Without one
    // the typed point becomes from and a second prompt asks for the far end.
    auto p = parsePoint(input);
    if (!p)
        return std::nullopt;
    from = base ? *base : *p;
    if (base)
        return p;
    auto second = readInput("Specify second point: ");
    if (!second)
        return std::nullopt;
    auto q = parsePoint(*second);
    // Nothing is returned in this case and the command is already cancelled, so the callers end
    // with Cancel.
    if (!q)
        invalidInput("Invalid point.");
    return q;
}

PromptResult<double> Editor::getDist(std::string_view prompt, const std::optional<Point3d>& base)
{
    // Copied before reading: a transparent command run at this prompt may have prompts of its own,
    // and endPrompt clears the member.
    const int bits = m_initGetBits;
    auto in = readInput(prompt);
    if (!in)
        return endPrompt<double>(PromptStatus::Cancel);
    // A plain number is the distance itself; a point is measured from the base, or from a first
    // point to a second. From 0,0,0 to 3,4,0 gives 5.
    std::optional<double> value = parseReal(*in);
    Point3d from;
    if (!value && parsePoint(*in)) {
        auto to = secondPoint(*in, base, from);
        if (!to)
            return endPrompt<double>(PromptStatus::Cancel);
        Vector3d d = *to - from;
        // With kTwoD the height is left out: from 0,0,0 to 3,4,12 the result is 5 instead of 13.
        if (bits & kTwoD)
            d.z = 0.0;
        value = d.length();
        // Two finite points can still be so far apart that the length overflows to infinity, which
        // must not reach the command as a distance.
        if (!std::isfinite(*value)) {
            invalidInput("The two points lie further apart than a number holds.");
            return endPrompt<double>(PromptStatus::Cancel);
        }
    }
    return finishNumber(*in, bits, value,
                        "Requires numeric distance, second point, or option keyword.");
}

// Takes degrees and returns radians. A typed angle keeps its sign, so -90 gives minus half pi,
// while an angle shown by points lies from 0 up to a full turn. 450 gives the same result as 90,
// and 360 becomes 0, which kNoZero then refuses.
PromptResult<double> Editor::getAngle(std::string_view prompt, const std::optional<Point3d>& base)
{
    const int bits = m_initGetBits;
    auto in = readInput(prompt);
    if (!in)
        return endPrompt<double>(PromptStatus::Cancel);
    std::optional<double> value;
    // Whole turns go first, exactly: 1e308 degrees times pi would be no finite number, and as
    // radians an angle that large has lost every digit of its turn.
    if (auto deg = parseReal(*in))
        value = std::fmod(*deg, 360.0) / 180.0 * kPi;
    Point3d from;
    if (!value && parsePoint(*in)) {
        auto to = secondPoint(*in, base, from);
        if (!to)
            return endPrompt<double>(PromptStatus::Cancel);
        double a = std::atan2(to->y - from.y, to->x - from.x);
        // atan2 gives negative angles for directions below the X axis; adding a turn makes
        // straight down three halves of pi.
        value = a < 0.0 ? a + 2.0 * kPi : a;
    }
    // A negative angle is an ordinary turn the other way, so kNoNegative is dropped before the
    // common checks.
    return finishNumber(*in, bits & ~kNoNegative, value,
                        "Requires valid numeric angle or second point.");
}

PromptResult<double> Editor::getReal(std::string_view prompt)
{
    const int bits = m_initGetBits;
    auto in = readInput(prompt);
    if (!in)
        return endPrompt<double>(PromptStatus::Cancel);
    return finishNumber(*in, bits, parseReal(*in), "Requires numeric value.");
}

PromptResult<int> Editor::getInt(std::string_view prompt)
{
    const int bits = m_initGetBits;
    auto in = readInput(prompt);
    if (!in)
        return endPrompt<int>(PromptStatus::Cancel);
    std::optional<int> value;
    char* end = nullptr;
    // Text after the digits makes "12abc" no integer, and 32768 is out of range; both leave the
    // value empty, so finishNumber tries them as keywords before refusing them. A number too large
    // for long is clamped by strtol to its limit, which the range test also rejects where long is
    // wider than 16 bits.
    long v = std::strtol(in->c_str(), &end, 10);
    // The host's integers are 16-bit.
    if (!in->empty() && *end == '\0' && v >= -32768 && v <= 32767)
        value = static_cast<int>(v);
    return finishNumber(*in, bits, value, "Requires an integer value.");
}

// Keywords and the initGet bits play no part here: Enter gives an empty string with status Normal,
// not None.
PromptResult<std::string> Editor::getString(std::string_view prompt, bool allowBlanks)
{
    auto token = nextToken(prompt);
    if (!token)
        return endPrompt<std::string>(PromptStatus::Cancel);
    std::string text = token->text;
    // Without blanks, a blank ends the input as Enter would.
    if (!allowBlanks) {
        // Trimmed before the blank is sought, so leading blanks do not end the input: " wall two"
        // gives "wall".
        text = trimmed(text);
        size_t blank = text.find(' ');
        if (blank != std::string::npos)
            text.erase(blank);
    }
    return endPrompt(PromptStatus::Normal, std::move(text));
}

// Unlike the other prompts, a matched keyword comes back as the value with status Normal;
// PromptStatus::Keyword is not used.
PromptResult<std::string> Editor::getKword(std::string_view prompt)
{
    const int bits = m_initGetBits;
    auto in = readInput(prompt);
    if (!in)
        return endPrompt<std::string>(PromptStatus::Cancel);
    if (in->empty()) {
        if (bits & kNoNull) {
            invalidInput("Invalid option keyword.");
            return endPrompt<std::string>(PromptStatus::Cancel);
        }
        return endPrompt<std::string>(PromptStatus::None);
    }
    if (auto kw = matchKeyword(*in)) {
        m_lastInput = *kw;
        return endPrompt(PromptStatus::Normal, *kw);
    }
    if (bits & kAcceptOther) {
        m_lastInput = *in;
        return endPrompt(PromptStatus::Normal, *in);
    }
    invalidInput("Invalid option keyword: \"" + *in + "\".");
    return endPrompt<std::string>(PromptStatus::Cancel);
}

// --- coordinates ------------------------------------------------------------------------------

void Editor::setUcs(const Matrix3d& ucsToWorld)
{
    // A matrix without an inverse is ignored and the former system stays in force, since points
    // could not be converted back from it.
    auto inverse = ucsToWorld.inverse();
    if (!inverse)
        return;
    m_ucs = ucsToWorld;
    // The inverse is kept beside the matrix so that worldToUcs need not compute it for each point;
    // the two must be set together.
    m_worldToUcs = *inverse;
    Point3d origin;
    Vector3d x, y, z;
    m_ucs.getCoordSystem(origin, x, y, z);
    // The system variables mirror the matrix, with the axis directions stored as points.
    m_sysVars.setInternal("UCSORG", origin);
    m_sysVars.setInternal("UCSXDIR", Point3d(x.x, x.y, x.z));
    m_sysVars.setInternal("UCSYDIR", Point3d(y.x, y.y, y.z));
}

Point3d Editor::ucsToWorld(const Point3d& p) const
{
    return p.transformedBy(m_ucs);
}

Point3d Editor::worldToUcs(const Point3d& p) const
{
    return p.transformedBy(m_worldToUcs);
}

namespace {

struct Axes {
    Vector3d x, y, z;
};

// The axes are brought to unit length, so a scaled coordinate system does not distort the
// comparison of directions.
Axes unitAxesOf(const Matrix3d& system)
{
    Point3d origin;
    Axes a;
    system.getCoordSystem(origin, a.x, a.y, a.z);
    return {a.x.normal(), a.y.normal(), a.z.normal()};
}

// The angle of the direction in the plane the frame's X and Y axes span, from its X axis;
// nothing when the direction stands square to that plane.
std::optional<double> angleBetweenAxes(const Vector3d& dir, const Axes& frame)
{
    // The two dot products are the direction's shares along X and Y: a direction along the frame's
    // Y axis gives 0 and 1, hence a quarter turn.
    const double along = dir.dotProduct(frame.x);
    const double across = dir.dotProduct(frame.y);
    // With both shares close to zero atan2 would still return some angle, one that means nothing;
    // the caller chooses a fallback instead.
    if (std::hypot(along, across) < 1e-12)
        return std::nullopt;
    return std::atan2(across, along);
}

// The same angle given in one frame, in the other: where both share their Z axis, a turn by the
// angle between their X axes (none at all when they coincide, so that an angle given in world
// coordinates stays as typed).
double angleInOtherFrame(double angle, const Axes& from, const Axes& to)
{
    if (from.z.isEqualTo(to.z)) {
        // With a user system turned by 30 degrees about the common Z axis, 10 degrees there become
        // 40 in the other frame. The sum is not brought back within one turn.
        const double turn = angleBetweenAxes(from.x, to).value_or(0.0);
        return turn == 0.0 ? angle : angle + turn;
    }
    // Where the planes are tilted against each other, the angle becomes a direction in space,
    // which is then measured by its projection onto the other plane.
    const Vector3d dir = from.x * std::cos(angle) + from.y * std::sin(angle);
    // A direction square to the other plane has no angle in it: the angle stays as given.
    return angleBetweenAxes(dir, to).value_or(angle);
}

} // namespace

// From the user coordinate system into the plane that Matrix3d::planeToWorld sets up for the
// normal.
double Editor::ucsAngleInPlane(double ucsAngle, const Vector3d& normal) const
{
    return angleInOtherFrame(ucsAngle, unitAxesOf(m_ucs),
                             unitAxesOf(Matrix3d::planeToWorld(normal)));
}

// The way back from ucsAngleInPlane. Going there and back restores the direction when both systems
// share their Z axis; between tilted planes each projection may change the angle.
double Editor::planeAngleInUcs(double planeAngle, const Vector3d& normal) const
{
    return angleInOtherFrame(planeAngle, unitAxesOf(Matrix3d::planeToWorld(normal)),
                             unitAxesOf(m_ucs));
}

// The result is in drawing units: with the defaults 297 * 3 / 300 = 2.97, and a PICKBOX of 5 would
// give 4.95.
double Editor::pickTolerance() const
{
    // The pick box (PICKBOX pixels) of a view VIEWSIZE units and SCREENSIZE pixels high: three
    // pixels on a 300-pixel-high view by default, a hundredth of the view height.
    const double viewSize = m_sysVars.getReal("VIEWSIZE").value_or(297.0);
    const double pixels = m_sysVars.getPoint("SCREENSIZE").value_or(Point3d(400, 300, 0)).y;
    const int pickBox = m_sysVars.getInt("PICKBOX").value_or(3);
    // Keeps a zero screen height out of the division; the hundredth used instead equals the
    // default case.
    if (pixels <= 0 || pickBox <= 0)
        return viewSize / 100.0;
    return viewSize * pickBox / pixels;
}

// Takes and returns user coordinates, while the hook searches the drawing in world coordinates.
// Nothing comes back both when no hook is installed and when no snap point is within the
// tolerance; readPoint reports the two alike.
std::optional<Point3d> Editor::osnap(const Point3d& pointUcs, int mode) const
{
    if (!m_hooks.osnap)
        return std::nullopt;
    auto world = m_hooks.osnap(mode, ucsToWorld(pointUcs), std::nullopt, pickTolerance());
    if (!world)
        return std::nullopt;
    return worldToUcs(*world);
}

Editor& editor()
{
    // Created at the first call and shared by all callers, so state left by one user of the editor
    // is seen by the next until reset() is called.
    static Editor instance;
    return instance;
}

} // namespace host::editor
