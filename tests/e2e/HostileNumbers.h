// Hostile numbers typed into the sweeps' rows: every number a row's script types (an answer, a
// coordinate of a point, a dialog or palette field, a setting) is replaced in turn by a value a
// user should never get away with, and the run is held to what any run must do: end in time and
// memory, save a drawing that holds only finite numbers, and either draw or say why it refused.
#pragma once

#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/SweepTables.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace e2e::hostile {

// Where a typed number stands.
enum class SlotKind {
    Answer,      // a line that is one number: a distance, an angle, a count, a system variable
    Coordinate,  // one coordinate of a typed point "x,y[,z]"
    DialogField, // "Name=value" of a #dialog or #desktop line
    Setting,     // a number of a LISP call such as (tvxsetvar "NAME" 400)
};
const char* slotKindName(SlotKind kind);

struct Slot {
    SlotKind kind = SlotKind::Answer;
    std::size_t line = 0;  // the script's line, counted from 0
    std::size_t begin = 0; // the number's characters within the line
    std::size_t end = 0;
    std::string original; // the number as the row types it
    // The same number typed at the same prompt: the two lines before it and the line itself. Rows
    // that share it (with the number's place in the line) run the slot once where the harness
    // deduplicates.
    std::string context;
};

// Every typed number of a script, in script order. Comments, file names, pick windows, drags and
// grips (where the cursor stands, not what is typed) hold none.
std::vector<Slot> findSlots(const std::string& script);

// The values each slot takes in turn. An empty answer and a word stand for the whole answer of
// a line (Enter, or a text where a number or a point belongs), for a field's whole value, and for
// a setting's value (none given, or a text).
struct HostileValue {
    const char* name; // for test names and reports: "0", "minus1", "empty", ...
    const char* text; // as typed; "" for the empty answer
    bool word;        // the word in place of the number
};
const std::vector<HostileValue>& hostileValues();

// The script with the slot's number replaced by the value; the same text when the value leaves it
// as it was (the row already types it).
std::string replaceSlot(const std::string& script, const Slot& slot, const HostileValue& value);

// A DXF file read group by group, apart from the host's reader: every value of a group code that
// carries a number must be one, and finite; integers whole. The problems, each with its line; at
// most `most` of them.
struct StrictRead {
    bool read = false; // the file exists and is a text DXF whose groups pair up to EOF
    long groups = 0;
    std::vector<std::string> problems;
};
StrictRead readGroupsStrictly(const std::filesystem::path& dxf, std::size_t most = 10);
StrictRead readGroupsStrictlyFromText(const std::string& text, std::size_t most = 10);

// What a run may cost: its processor time, its wall time (a run that waits on nothing and never
// ends) and its resident memory. The wall bound is a multiple of the processor bound, as the
// machine is shared.
struct Limits {
    double cpuSeconds = 10;
    double wallSeconds = 60;
    long megabytes = 1024;
};

struct LimitedRun {
    CadhostResult result;
    double cpuSeconds = 0;
    bool overTime = false;   // stopped at the processor or the wall bound
    bool overMemory = false; // stopped at the memory bound, or reached it
};

// runCadhostFresh under the limits; the run and everything it started are stopped at a bound.
LimitedRun runLimited(const TempFolder& folder, const std::filesystem::path& home,
                      const std::string& script, const std::vector<std::string>& args,
                      const Limits& limits);
// The same with another program in place of cadhost, given the same arguments.
LimitedRun runLimitedProgram(const std::filesystem::path& program, const TempFolder& folder,
                             const std::filesystem::path& home, const std::string& script,
                             const std::vector<std::string>& args, const Limits& limits);

// How a run ended, as the harness judges it.
enum class Verdict {
    Drew,             // exit status 0
    Refused,          // exit status 1, a reason named at the changed line or after it
    OverTime,         // stopped at the time bound
    OverMemory,       // stopped at the memory bound
    Crashed,          // ended by a signal, or an exit status other than 0 or 1
    InternalError,    // a command failed on an exception of the library, not a reason of its own
    Silent,           // exit status 1 and no reason named
    NoDrawing,        // no saved drawing
    NotFinite,        // the saved drawing holds a number that is no finite number, or none where
                      // one belongs
    PrintedNotFinite, // the command line shows nan or inf that no one typed
    Unsound,          // the independent checker refuses the saved drawing
};
const char* verdictName(Verdict verdict);
inline bool isFinding(Verdict verdict)
{
    return verdict != Verdict::Drew && verdict != Verdict::Refused;
}

struct Judgement {
    Verdict verdict = Verdict::Drew;
    std::string detail; // the reason, the problem found, the refusal seen
};

// What the row prints unchanged, asked for only when a run prints nan or inf: a nan it prints
// anyway is no finding of the value.
using Baseline = std::function<std::string()>;

// Judges a run of a script whose line `changedLine` (from 0) carries the hostile value. `typed`
// is the value typed (nan and inf are then expected on the command line).
Judgement judgeRun(const LimitedRun& run, const StrictRead& drawing, std::size_t changedLine,
                   const HostileValue& typed, const Baseline& baseline);

// One run of the harness: a row, a slot, a value.
struct Mutation {
    const tables::ScriptedRow* row = nullptr;
    Slot slot;
    const HostileValue* value = nullptr;
    std::string script;
    std::string id() const; // table/row/line:column/value
};

// Every mutation of the rows; with `deduplicate`, a slot whose context an earlier row shares is
// run only there.
std::vector<Mutation> mutationsOf(const std::vector<tables::ScriptedRow>& rows, bool deduplicate);

// What one mutation's run came to.
struct Outcome {
    Judgement judgement;
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKilobytes = 0;
    int status = -1;
    std::string transcript; // the run's errors and the tail of its command line
};

// Runs one mutation from a fresh user folder and judges it; with `independent`, a drawing that
// passes is also read by the independent checker, whose complaint is a finding.
Outcome runMutation(const Mutation& mutation, const Limits& limits, const Baseline& baseline,
                    bool independent);

} // namespace e2e::hostile
