// The host's editor: runs commands from the command line and asks for points, numbers and keywords.
#pragma once

#include "platform/host/editor/CommandLine.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/LispFunctions.h"
#include "platform/host/editor/SysVars.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::editor {

// How a prompt ended, with the codes the host's C interface returns.
enum class PromptStatus : int {
    Normal = 5100,
    None = 5000, // Enter on an empty line
    Error = -5001,
    Cancel = -5002,
    Reject = -5003,
    Keyword = -5005,
};

template <typename T> struct PromptResult {
    PromptStatus status = PromptStatus::Cancel;
    T value{};
    std::string keyword; // the keyword given (global name when the list has one)
    bool ok() const { return status == PromptStatus::Normal; }
};

// Input restrictions of the next prompt, as set by initGet.
enum InitGetBits : int {
    kNoNull = 1,
    kNoZero = 2,
    kNoNegative = 4,
    kNoLimits = 8,
    kTwoD = 64,
    kAcceptOther = 128,
};

// Object snap modes, with the bits OSMODE uses.
enum OsnapMode : int {
    kOsnapEnd = 1,
    kOsnapMid = 2,
    kOsnapCen = 4,
    kOsnapIns = 64,
    kOsnapPer = 128,
    kOsnapNea = 512,
    kOsnapInt = 32,
};

// Told about each command's life, as editor reactors are.
class EditorReactor {
public:
    virtual ~EditorReactor() = default;
    virtual void commandWillStart(const std::string& /*globalName*/) {}
    virtual void commandEnded(const std::string& /*globalName*/) {}
    virtual void commandCancelled(const std::string& /*globalName*/) {}
    virtual void commandFailed(const std::string& /*globalName*/) {}
};

// What the editor needs of the drawing; the document layer provides it.
struct DrawingHooks {
    // A top-level command starts, with its flags (a command without the pick-first flag
    // drops the pick-first set).
    std::function<void(int flags)> commandStarting;
    std::function<void()> beginCommandUndo;
    std::function<void()> endCommandUndo;
    // Takes back everything since beginCommandUndo (a command that failed; a cancelled one keeps
    // what it did, as Escape does).
    std::function<void()> rollbackCommand;
    // Takes back everything since beginCommandUndo, the command's own undo groups too (a command
    // refused whole).
    std::function<void()> rollbackWholeCommand;
    // A top-level command's changes are watched from its start; at its end, what it left that
    // holds a number which is no finite number is named (empty when nothing does), and the
    // command is refused and taken back.
    std::function<void()> watchChanges;
    std::function<std::string()> nonFiniteChange;
    // An object snap of the given mode near a point (world coordinates), within the aperture.
    std::function<std::optional<host::geom::Point3d>(int mode, const host::geom::Point3d& pick,
                                                     const std::optional<host::geom::Point3d>& base,
                                                     double aperture)>
        osnap;
};

class Editor {
public:
    Editor();

    CommandLine& commandLine() { return m_commandLine; }
    CommandStack& commandStack() { return m_commandStack; }
    SysVars& sysVars() { return m_sysVars; }
    LispFunctions& lispFunctions() { return m_lisp; }
    void setDrawingHooks(DrawingHooks hooks) { m_hooks = std::move(hooks); }

    // --- running commands -------------------------------------------------------------------
    // Reads and runs command-line input until it is used up or the host is asked to close.
    void runInput();
    // Runs one line typed at the "Command:" prompt: a command, a LISP expression, a variable name.
    void runCommandLine(const std::string& input);
    // Runs a command from code with its input tokens, as acedCommandS does. The command runs
    // inside the calling command's undo group. Returns Normal, Error (unknown command) or Cancel.
    PromptStatus commandS(std::vector<CommandLine::Token> tokens);
    // Text sent to execute: it runs at the next "Command:" prompt.
    void sendStringToExecute(std::string_view text) { m_commandLine.paste(text); }
    // After the running command, the command typed as `name` runs again and again, each time
    // as a command of its own, until a run of it is cancelled, fails or reads no input (MULTIPLE).
    void repeatCommand(std::string name) { m_repeat = std::move(name); }

    bool commandActive() const { return !m_activeCommands.empty(); }
    std::string activeCommandName() const;
    // Commands that failed, were cancelled or were unknown since the start.
    int failedCommands() const { return m_failedCommands; }
    // A command reports that it could not do its job: it is counted as failed and undone.
    // Reported outside any command, it counts as one failed step, with nothing undone.
    void failCommand(std::string_view message);
    // A command did only part of its job: what it did stays (nothing is undone), but the run
    // counts the command as failed.
    void failPartly(std::string_view message);

    void addReactor(EditorReactor* reactor);
    void removeReactor(EditorReactor* reactor);

    // --- prompts ------------------------------------------------------------------------------
    // Keywords ("Ja Nein _Yes No": local names, then global ones after "_") and restriction bits
    // for the next prompt only.
    void initGet(int bits, std::string_view keywords);
    PromptResult<host::geom::Point3d>
    getPoint(std::string_view prompt,
             const std::optional<host::geom::Point3d>& base = std::nullopt);
    PromptResult<host::geom::Point3d> getCorner(std::string_view prompt,
                                                const host::geom::Point3d& base);
    PromptResult<double> getDist(std::string_view prompt,
                                 const std::optional<host::geom::Point3d>& base = std::nullopt);
    // Radians, counter-clockwise from the X axis; typed in degrees.
    PromptResult<double> getAngle(std::string_view prompt,
                                  const std::optional<host::geom::Point3d>& base = std::nullopt);
    PromptResult<double> getReal(std::string_view prompt);
    PromptResult<int> getInt(std::string_view prompt);
    PromptResult<std::string> getString(std::string_view prompt, bool allowBlanks);
    PromptResult<std::string> getKword(std::string_view prompt);
    // The keyword or other text of the last prompt that ended with Keyword.
    const std::string& lastInput() const { return m_lastInput; }
    // The raw token of the next prompt, for selection prompts that understand objects.
    std::optional<CommandLine::Token> nextToken(std::string_view prompt);
    // Ends a prompt read through nextToken: the keyword of initGet's list that the input names
    // (kept for acedGetInput), nothing when it names none; initGet's list and bits are dropped.
    std::optional<std::string> takeKeyword(std::string_view input);
    // Cancels the running command as Escape does, with a line saying why.
    void cancel(std::string_view reason);
    bool cancelled() const { return m_cancelled; }

    // --- coordinates ----------------------------------------------------------------------------
    // The user coordinate system as a matrix from UCS to world.
    const host::geom::Matrix3d& ucs() const { return m_ucs; }
    void setUcs(const host::geom::Matrix3d& ucsToWorld);
    host::geom::Point3d ucsToWorld(const host::geom::Point3d& p) const;
    host::geom::Point3d worldToUcs(const host::geom::Point3d& p) const;
    // An angle the user gives (from the user X axis, counter-clockwise about the user Z axis) as
    // the rotation of an entity whose normal is `normal`, measured in that entity's plane from
    // its arbitrary-axis X direction: a block placed with rotation 0 lines up with the user X axis.
    double ucsAngleInPlane(double ucsAngle,
                           const host::geom::Vector3d& normal = host::geom::Vector3d::kZAxis) const;
    // The other way: the angle from the user X axis, in the user XY plane, of the direction that
    // a rotation in the plane of `normal` gives.
    double planeAngleInUcs(double planeAngle,
                           const host::geom::Vector3d& normal = host::geom::Vector3d::kZAxis) const;
    // Tolerance for picking objects in drawing units (a pick box relative to the view height).
    double pickTolerance() const;
    // Applies one object snap to a point (UCS in, UCS out); nothing when nothing is near.
    std::optional<host::geom::Point3d> osnap(const host::geom::Point3d& pointUcs, int mode) const;

    // Parses "x,y[,z]"; nothing for anything else.
    static std::optional<host::geom::Point3d> parsePoint(std::string_view text);
    static std::optional<double> parseReal(std::string_view text);
    static std::string formatPoint(const host::geom::Point3d& p);
    static std::string formatReal(double value);

    // Back to a fresh state (tests, a new host run).
    void reset();

private:
    struct Keywords {
        std::vector<std::string> local;
        std::vector<std::string> global;
    };
    // Reads one input for a prompt; applies transparent commands; nothing on cancel.
    std::optional<std::string> readInput(std::string_view prompt);
    std::optional<std::string> matchKeyword(std::string_view input) const;
    void invalidInput(std::string_view message);
    template <typename T> PromptResult<T> endPrompt(PromptStatus status, T value = T{});
    template <typename T>
    PromptResult<T> finishNumber(const std::string& input, int bits, std::optional<T> value,
                                 std::string_view required);
    // The point a distance or angle is measured to; from is set to where it is measured from.
    std::optional<host::geom::Point3d> secondPoint(const std::string& input,
                                                   const std::optional<host::geom::Point3d>& base,
                                                   host::geom::Point3d& from);
    PromptResult<host::geom::Point3d> readPoint(std::string_view prompt,
                                                const std::optional<host::geom::Point3d>& base);
    void runCommand(const Command& command);
    // Runs the command MULTIPLE asked for until a run of it does not end normally.
    void runRepeats();
    // Whether a line typed at "Command:" would start something (a command, a LISP call, a
    // variable) rather than answer a prompt.
    bool startsCommand(std::string_view line) const;

    CommandLine m_commandLine;
    CommandStack m_commandStack;
    SysVars m_sysVars;
    LispFunctions m_lisp;
    DrawingHooks m_hooks;
    std::vector<EditorReactor*> m_reactors;
    std::vector<std::string> m_activeCommands;
    int m_failedCommands = 0;
    // The command MULTIPLE repeats, and whether the last top-level command ended as it should.
    std::string m_repeat;
    bool m_lastCommandEnded = false;
    // Why the last line typed at "Command:" did not end as it should, for the answers standing
    // after it; empty when it did (or the user pressed Escape).
    std::string m_lastFailure;
    bool m_cancelled = false;
    // The cancel came from the user's Escape ("#esc" in a script), not from a fault: the
    // command ends as cancelled without counting as failed.
    bool m_userCancelled = false;
    bool m_commandFailed = false;
    bool m_partlyFailed = false;
    int m_initGetBits = 0;
    Keywords m_keywords;
    std::string m_lastInput;
    host::geom::Matrix3d m_ucs;
    host::geom::Matrix3d m_worldToUcs;
};

Editor& editor();

} // namespace host::editor
