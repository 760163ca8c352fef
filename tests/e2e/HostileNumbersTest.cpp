// Every typed number of the sweeps' rows replaced by hostile values: how the harness finds and
// replaces the numbers and judges a run, a sample of it over every table in the normal run, and
// the whole of it (`make hostile-numbers`), which prints its figures and keeps every finding.
#include "tests/e2e/HostileNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace e2e::hostile {
namespace {

namespace fs = std::filesystem;

// Returns a reference into the list of hostileValues(), not a copy, so the cases below can keep
// the address of what they get. A name that is not in the list throws, which fails the test at
// once instead of testing some other value.
const HostileValue& valueNamed(const std::string& name)
{
    // One side of the comparison is a std::string, so the characters are compared, not the
    // pointers.
    for (const HostileValue& v : hostileValues())
        if (name == v.name)
            return v;
    throw std::logic_error("no hostile value " + name);
}

// ---------------------------------------------------------------------------------------------
// Finding and replacing numbers.

TEST(HostileNumbers, FindsEveryTypedNumberAndNothingElse)
{
    const std::string script = "# 12 is a comment\n"
                               "LINE\n"
                               "0,10000\n"
                               " 1.5e3 , -2 , 7 \n"
                               "\n"
                               "ROTATE\n"
                               "30\n"
                               "#dialog Heizkörper | Bauhöhe [mm]=500 | Typ=22 K | @describe=1 | "
                               "Abstand = 0.25 | Zeichnen <\n"
                               "#desktop DlgKanal | Breite=400 | bnGerader\n"
                               "#desktop press bnDachAssistent\n"
                               "(tvxsetvar \"SYMBOLE_MULTIPLE\" 0)(foo \"7 8\" -3.5)\n"
                               "#select W 0,0 10,10\n"
                               "#drag 5,5\n"
                               "#file C:/plan2.dxf\n"
                               "##12\n"
                               "OG1\n"
                               "1,2,3,4\n"
                               "0x10\n";
    struct Expected {
        SlotKind kind;
        std::size_t line;
        std::string original;
    };
    // In script order, as findSlots promises, since the loop below compares by index. The
    // originals carry no blanks: " 1.5e3 , -2 , 7 " gives "1.5e3", "-2" and "7".
    const std::vector<Expected> expected = {
        {SlotKind::Coordinate, 2, "0"},     {SlotKind::Coordinate, 2, "10000"},
        {SlotKind::Coordinate, 3, "1.5e3"}, {SlotKind::Coordinate, 3, "-2"},
        {SlotKind::Coordinate, 3, "7"},     {SlotKind::Answer, 6, "30"},
        {SlotKind::DialogField, 7, "500"},  {SlotKind::DialogField, 7, "0.25"},
        {SlotKind::DialogField, 8, "400"},  {SlotKind::Setting, 10, "0"},
        {SlotKind::Setting, 10, "-3.5"},
    };
    const std::vector<Slot> slots = findSlots(script);
    // Must stop the test on a mismatch, because the loop indexes `expected` with the positions of
    // `slots`.
    ASSERT_EQ(slots.size(), expected.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slots[i].kind, expected[i].kind);
        EXPECT_EQ(slots[i].line, expected[i].line);
        EXPECT_EQ(slots[i].original, expected[i].original);
    }
}

TEST(HostileNumbers, ReplacesOneNumberAndKeepsTheRestOfTheScript)
{
    // The slots by index: 0 and 1 are "0" and "10000", 2 and 3 are "1.5e3" and "-2", 4 and 5 are
    // the fields A and B, 6 is the 400 of the LISP call and 7 is the final 30. The cases below
    // name them by these indices.
    const std::string script = "LINE\n0,10000\n1.5e3,-2\n\n#dialog D | A=500 | B=2 | OK\n"
                               "(tvxsetvar \"X\" 400)\n30\n";
    const std::vector<Slot> slots = findSlots(script);
    ASSERT_EQ(slots.size(), 8u);
    const struct {
        std::size_t slot;
        const char* value;
        const char* line; // the changed line
        std::size_t index;
    } cases[] = {
        {1, "1e300", "0,1e300", 1},
        {2, "nan", "nan,-2", 2},
        {3, "minusinf", "1.5e3,-inf", 2},
        // An empty answer and a word stand for the whole point.
        {3, "empty", "", 2},
        {0, "word", "Wort", 1},
        {4, "2147483648", "#dialog D | A=2147483648 | B=2 | OK", 4},
        {5, "empty", "#dialog D | A=500 | B= | OK", 4},
        {5, "word", "#dialog D | A=500 | B=Wort | OK", 4},
        {6, "1e-300", "(tvxsetvar \"X\" 1e-300)", 5},
        {6, "empty", "(tvxsetvar \"X\")", 5},
        {6, "word", "(tvxsetvar \"X\" \"Wort\")", 5},
        {7, "minus1e300", "-1e300", 6},
        {7, "empty", "", 6},
    };
    // Each case starts again from the untouched script, so the replacements never add up and the
    // slot positions found once stay valid.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " in slot " + std::to_string(c.slot));
        std::vector<std::string> lines;
        // An emptied answer still leaves its newline, so getline returns it as an empty line.
        // Emptying the final 30 therefore still gives seven lines, the last of them "".
        std::istringstream in(replaceSlot(script, slots[c.slot], valueNamed(c.value)));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        ASSERT_EQ(lines.size(), 7u) << "the lines keep their numbers, so refusals name them";
        EXPECT_EQ(lines[c.index], c.line);
        // Walks the untouched script alongside the changed one: outside the changed line the two
        // must agree character for character.
        std::istringstream original(script);
        std::size_t k = 0;
        for (std::string line; std::getline(original, line); ++k) {
            if (k != c.index) {
                EXPECT_EQ(lines[k], line);
            }
        }
    }
}

// Two rows typing the same number at the same prompt run it once when deduplicated; a value the
// row types already is no new run.
TEST(HostileNumbers, DeduplicatesTheSameNumberAtTheSamePrompt)
{
    tables::ScriptedRow a, b;
    a.table = b.table = "T";
    a.name = "A";
    b.name = "B";
    a.command = "CIRCLE\n0,0\n300\n";
    b.command = "CIRCLE\n0,0\n300\nLINE\n0,0\n5,0\n\n";
    const std::vector<tables::ScriptedRow> rows{a, b};
    // "0,0": x and y each take the 11 numbers less the 0 they hold, and the empty answer and the
    // word replace the point once: 10 + 10 + 2; "300": all 13 values; "5,0": 13 + 10.
    EXPECT_EQ(mutationsOf({a}, false).size(), 22u + 13u);
    // Without deduplication A gives 35 runs and B gives 35 for its circle, 22 for the line's "0,0"
    // and 23 for its "5,0". In "5,0" the 5 takes all 11 numbers, the 0 takes the 10 that differ
    // from it, and the empty answer and the word replace the point once each.
    EXPECT_EQ(mutationsOf(rows, false).size(), 35u + 35u + 22u + 23u);
    // B's circle is typed at A's prompts: only its line runs.
    EXPECT_EQ(mutationsOf(rows, true).size(), 35u + 22u + 23u);
}

// ---------------------------------------------------------------------------------------------
// Reading a drawing strictly.

TEST(HostileNumbers, StrictReadFindsEveryValueThatIsNoFiniteNumber)
{
    // Head and tail make a complete small drawing around the groups of a case, which land inside
    // the LINE entity. In DXF a group is two lines, the code and then its value, so a case must
    // hold an even number of lines or the rest would be read out of step.
    const std::string head = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n";
    const std::string tail = "  0\nENDSEC\n  0\nEOF\n";
    const struct {
        const char* groups;
        bool clean;
    } cases[] = {
        {" 10\n1e300\n 20\n-0.5\n 62\n  7\n1040\n+3\n", true},
        {" 10\nnan\n", false},
        {" 20\n-inf\n", false},
        {" 40\ninf\n", false},
        {"1040\n-nan\n", false},
        {" 50\n1e999\n", false}, // beyond a double: no finite number either
        {"210\n\n", false},      // a real left empty
        {" 62\n1.5\n", false},   // a colour is whole
        {"370\nabc\n", false},
        {"1000\nnan\n 1\ninf\n", true}, // texts may say anything
        {" 10\n1.0 \n", true},          // blanks around a number are no fault
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.groups);
        // A bad value is a problem but no failure to read: `read` stays true as long as the groups
        // pair up to EOF. The two are therefore checked apart.
        const StrictRead read = readGroupsStrictlyFromText(head + c.groups + tail);
        EXPECT_TRUE(read.read);
        EXPECT_EQ(read.problems.empty(), c.clean)
            << (read.problems.empty() ? "" : read.problems.front());
    }
    EXPECT_FALSE(readGroupsStrictlyFromText(head).read) << "a drawing cut short";
    // Here the group code itself is no number, which must be reported as a problem as well.
    EXPECT_FALSE(readGroupsStrictlyFromText(head + "abc\n1\n" + tail).problems.empty());
    EXPECT_FALSE(readGroupsStrictly("/nonexistent/hostile.dxf").read);
}

// ---------------------------------------------------------------------------------------------
// Judging a run.

TEST(HostileNumbers, JudgesDrawnRefusedAndFailedRuns)
{
    // Three drawings for the cases: one read without problems, one that was read but holds a nan,
    // and one that was never saved, whose `read` keeps its default of false.
    StrictRead clean;
    clean.read = true;
    StrictRead nan = clean;
    nan.problems.push_back("line 40: group 10 holds \"nan\", no finite number");
    StrictRead none;
    none.problems.push_back("no drawing was saved");
    // Builds a run by hand, with no program started. Times stay 0 and the two bound flags stay
    // false, so a case is judged by its status, its errors and its transcript alone.
    auto run = [](int status, const std::string& errors, const std::string& transcript = "") {
        LimitedRun r;
        r.result.status = status;
        r.result.errors = errors;
        r.result.transcript = transcript;
        return r;
    };
    const HostileValue& big = valueNamed("1e300");
    const HostileValue& word = valueNamed("word");
    const HostileValue& inf = valueNamed("inf");
    // A row that prints nothing unchanged: a nan or inf in a case's transcript then counts against
    // the value, unless the value typed explains it.
    const Baseline nothing = [] { return std::string(); };
    const struct {
        const char* what;
        LimitedRun run;
        const StrictRead* drawing;
        const HostileValue* typed;
        Verdict verdict;
    } cases[] = {
        {"drawn", run(0, ""), &clean, &big, Verdict::Drew},
        {"refused at the changed line",
         run(1, "/tmp/tvx-a/script.scr:5: Requires numeric distance.\n"), &clean, &word,
         Verdict::Refused},
        {"refused later, then skipped",
         run(1, "script.scr:7: Der Wert ist zu groß.\nscript.scr:8: \"0,0\" skipped (X was "
                "cancelled).\n1 command failed.\n"),
         &clean, &big, Verdict::Refused},
        {"only the consequences", run(1, "script.scr:8: \"0,0\" skipped (X was cancelled).\n"),
         &clean, &big, Verdict::Silent},
        {"a reason before the changed line is none of this value's",
         run(1, "script.scr:2: Unknown command \"X\".\n"), &clean, &big, Verdict::Silent},
        {"an exception of the library",
         run(1, "script.scr:5: Command STROMPFAD failed: std::bad_alloc\n"), &clean, &big,
         Verdict::InternalError},
        {"a bare failure", run(1, "script.scr:5: Command ARC failed.\n"), &clean, &big,
         Verdict::InternalError},
        {"aborted", run(128 + 6, "terminate called after throwing"), &none, &big, Verdict::Crashed},
        {"nan saved", run(0, ""), &nan, &big, Verdict::NotFinite},
        {"nothing saved", run(1, "Cannot save the drawing\n"), &none, &big, Verdict::NoDrawing},
        {"nan left out by the save, after a refusal of another command",
         run(1, "script.scr:6: Requires numeric distance.\nSaving /tmp/a.dxf left out what holds a "
                "number that is no finite number, 1 "
                "time(s):\n  LINE 2A\n1 command(s) or step(s) failed.\n"),
         &clean, &big, Verdict::NotFinite},
        {"inf printed", run(0, "", "Fläche: inf m²\n"), &clean, &big, Verdict::PrintedNotFinite},
        {"inf typed and echoed", run(0, "", "Specify point: inf,0\n"), &clean, &inf, Verdict::Drew},
        {"Info is no inf", run(0, "", "Info: 3 Abläufe\n"), &clean, &big, Verdict::Drew},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The changed line is 4 counted from 0, while refusals count from 1, so "script.scr:5"
        // names the changed line and "script.scr:2" a line before it. Comparing the names instead
        // of the enumerators makes a failure print readable verdicts.
        EXPECT_STREQ(verdictName(judgeRun(c.run, *c.drawing, 4, *c.typed, nothing).verdict),
                     verdictName(c.verdict));
    }
    // 137 is 128 + 9, the status of a process ended by SIGKILL, and there is no drawing either.
    // The flag must win over both, or a run stopped at its bound would be taken for a crash or a
    // missing drawing.
    LimitedRun slow = run(137, "");
    slow.overTime = true;
    EXPECT_EQ(judgeRun(slow, none, 4, big, nothing).verdict, Verdict::OverTime);
    // Status 0 and a good drawing do not excuse a run that reached the memory bound.
    LimitedRun large = run(0, "");
    large.overMemory = true;
    EXPECT_EQ(judgeRun(large, clean, 4, big, nothing).verdict, Verdict::OverMemory);
    // A nan the row prints unchanged is not the value's.
    const Baseline printsNan = [] { return std::string("Fläche: nan m²\n"); };
    EXPECT_EQ(judgeRun(run(0, "", "Fläche: nan m²\n"), clean, 4, big, printsNan).verdict,
              Verdict::Drew);
}

// The bounds hold a run that goes astray: a program that loops is stopped at the processor
// bound, one that takes memory at the memory bound, and what each cost is measured.
TEST(HostileNumbers, StopsARunAtItsBounds)
{
    TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    // The processor bound lies well below the wall bound, so a busy loop meets the processor bound
    // first.
    Limits quick;
    quick.cpuSeconds = 0.5;
    quick.wallSeconds = 5;
    // The script's path comes last, as $0 of the shell's command.
    const LimitedRun loop =
        runLimitedProgram("/bin/sh", folder, home, "", {"-c", "while :; do :; done"}, quick);
    EXPECT_TRUE(loop.overTime);
    EXPECT_FALSE(loop.overMemory);
    // The bounds stretch by kInstrumentedTime in an instrumented build, so the expected figures
    // stretch with them. Staying under the stretched wall bound of 5 s shows that it was the
    // processor bound that stopped the loop.
    EXPECT_GE(loop.cpuSeconds, 0.5 * kInstrumentedTime);
    EXPECT_LT(loop.result.seconds, 5 * kInstrumentedTime);
    Limits small;
    small.megabytes = 100;
    // Half as much again as the bound, which an instrumented build widens for its own runs
    // (the program here is not instrumented).
    const int megabytes = static_cast<int>(150 * kInstrumentedMemory);
    // exec puts Python in the shell's place, so the memory belongs to the process that was
    // started. The shift by 20 turns megabytes into bytes: 150 << 20 is 157,286,400. Filling the
    // bytes with 'x' makes the memory resident, and the sleep keeps the process there long enough
    // to be measured.
    const LimitedRun large =
        runLimitedProgram("/bin/sh", folder, home, "",
                          {"-c", "exec /usr/bin/python3 -c \"import time; x = b'x' * (" +
                                     std::to_string(megabytes) + " << 20); time.sleep(20)\""},
                          small);
    EXPECT_TRUE(large.overMemory);
    EXPECT_FALSE(large.overTime);
    // Left alone, the program would sleep for 20 s, so a shorter run shows that it was stopped and
    // did not end by itself.
    EXPECT_LT(large.result.seconds, 20);
}

// ---------------------------------------------------------------------------------------------
// The host's own rows: the commands whose results overflow first.

std::vector<tables::ScriptedRow> hostRows()
{
    // Each script first draws what its command then works on, so that a row needs no input
    // drawing. The empty lines are answers too (Enter) and count as lines, so removing one shifts
    // the answers that follow to other prompts.
    const struct {
        const char* name;
        const char* script;
    } rows[] = {
        {"ROTATE", "LINE\n0,0\n1000,0\n\nROTATE\n500,0\n\n0,0\n30\n"},
        {"SCALE_ELLIPSE", "ELLIPSE\n0,0\n1000,0\n200\nSCALE\n1000,0\n\n0,0\n2\n"},
        {"INSERT_ATTRIBUT", "ATTDEF\n\nNR\nNummer\n1\n0,0\n100\n0\nLINE\n0,0\n500,0\n\n"
                            "BLOCK\nB1\n0,0\nW\n-100,-100\n600,300\n\n"
                            "INSERT\nB1\n1000,1000\n2\n3\n30\n"},
        {"ARC", "ARC\n0,0\n500,500\n1000,0\n"},
        {"ZOOM", "LINE\n0,0\n1000,500\n\nZOOM\nE\nZOOM\nC\n500,250\n800\n"
                 "ZOOM\n0,0\n2000,1000\nZOOMMSTAB\n50\n"},
    };
    std::vector<tables::ScriptedRow> all;
    for (const auto& r : rows) {
        // `prepare` is not filled in, so sampleOf finds no lines to pass over and may pick any
        // number of these scripts, those of the drawing commands included.
        tables::ScriptedRow row;
        row.table = "Host";
        row.name = r.name;
        row.kind = tables::Kind::Host;
        row.command = r.script;
        all.push_back(row);
    }
    return all;
}

// Every row the harness takes: the sweeps' tables and the host's rows.
const std::vector<tables::ScriptedRow>& harnessRows()
{
    // Built on first use and never changed afterwards. The samples keep raw pointers to these
    // rows, so the vector must not grow or be rebuilt while tests run.
    static const std::vector<tables::ScriptedRow> rows = [] {
        std::vector<tables::ScriptedRow> all = tables::allRows();
        std::vector<tables::ScriptedRow> host = hostRows();
        all.insert(all.end(), host.begin(), host.end());
        return all;
    }();
    return rows;
}

// The order matters: a table's position here decides which numbers and values its sample takes.
// The name "Host" must match the `table` that hostRows() sets, or the host's sample would come out
// empty.
std::vector<std::string> harnessTables()
{
    std::vector<std::string> names = tables::tableNames();
    names.push_back("Host");
    return names;
}

// A row run unchanged, once per row and process: it must draw (a refusal that the row makes
// anyway would hide the value's), and what it prints tells what the values add.
struct RowRun {
    // Stays -1 until a run has filled it in, so an unfilled record is not mistaken for a row that
    // drew.
    int status = -1;
    std::string transcript;
    std::string errors;
};

// The results are kept by row id, so ids must be unique over the tables. The limits are not part
// of the key: a later call with other limits gets the result of the first.
RowRun baselineOf(const tables::ScriptedRow& row, const Limits& limits)
{
    static std::mutex lock;
    static std::map<std::string, RowRun> seen;
    {
        // The lock covers the lookup and, further down, the storing, but not the run between them,
        // so workers do not wait for each other's rows. Two workers that meet a new row at the
        // same moment may both run it, each in its own folder, and the later result is kept.
        const std::lock_guard<std::mutex> hold(lock);
        if (auto it = seen.find(row.id()); it != seen.end())
            return it->second;
    }
    TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const std::string script = tables::bringFiles(row, folder.path(), row.script());
    std::vector<std::string> args{"-o", (folder / "row.dxf").string()};
    // Only a row that starts from an existing drawing names one; the others run without "-i".
    if (!row.input.empty()) {
        args.push_back("-i");
        args.push_back(row.input.string());
    }
    const LimitedRun run = runLimited(folder, home, script, args, limits);
    // Filled by position, so the order must follow the fields of RowRun: status, transcript,
    // errors. The last two are both strings, and swapping them would go unnoticed when compiling.
    const RowRun done{run.result.status, run.result.transcript, run.result.errors};
    const std::lock_guard<std::mutex> hold(lock);
    seen[row.id()] = done;
    return done;
}

// ---------------------------------------------------------------------------------------------
// The sample of the normal run: from each table a few numbers of the rows' own commands (the
// storeys and objects a storey row prepares are the same in every row), the values taken in
// turn across the tables so that every value and every kind of number is tried.

std::vector<Mutation> sampleOf(const std::string& table, std::size_t tableIndex)
{
    constexpr std::size_t kPerTable = 2;
    // The row is kept by pointer, since harnessRows() outlives the sample; the slot is copied,
    // since the vector from findSlots is gone after its loop.
    std::vector<std::pair<const tables::ScriptedRow*, Slot>> candidates;
    for (const tables::ScriptedRow& row : harnessRows()) {
        if (row.table != table)
            continue;
        const std::size_t commandLine =
            static_cast<std::size_t>(std::count(row.prepare.begin(), row.prepare.end(), '\n'));
        for (const Slot& slot : findSlots(row.script()))
            if (slot.line >= commandLine)
                candidates.emplace_back(&row, slot);
    }
    std::vector<Mutation> sample;
    // Returns before the modulo below would divide by zero; the test that asked for the sample
    // reports the empty table.
    if (candidates.empty())
        return sample;
    const std::vector<HostileValue>& values = hostileValues();
    for (std::size_t k = 0; k < kPerTable; ++k) {
        // The large stride spreads the picks over the table's rows. With 100 candidates and table
        // index 3, k = 0 takes candidate 3 and k = 1 takes 7922 % 100 = 22. A table with a single
        // candidate gets it twice, but with different values.
        const auto& [row, slot] = candidates[(k * 7919 + tableIndex) % candidates.size()];
        Mutation m;
        m.row = row;
        m.slot = slot;
        // Consecutive tables continue through the list: table 0 takes values 0 and 1, table 1
        // takes 2 and 3, and table 6 takes 12 and, with 13 values, 0 again. Seven tables are thus
        // enough to try each value once.
        m.value = &values[(tableIndex * kPerTable + k) % values.size()];
        m.script = replaceSlot(row->script(), slot, *m.value);
        sample.push_back(std::move(m));
    }
    return sample;
}

// The parameter is a table's name, so each table is a test of its own that can be filtered and
// fails by itself.
class HostileNumbersSample : public testing::TestWithParam<std::string> {};

TEST_P(HostileNumbersSample, RunsEndInBoundsSaveFiniteDrawingsAndDrawOrRefuse)
{
    const std::vector<std::string> tables = harnessTables();
    // The position in harnessTables() serves as the table index for sampleOf.
    const auto at = std::find(tables.begin(), tables.end(), GetParam());
    ASSERT_NE(at, tables.end());
    const std::vector<Mutation> sample =
        sampleOf(GetParam(), static_cast<std::size_t>(at - tables.begin()));
    // Without this a table whose commands type no number would pass without a single run.
    ASSERT_FALSE(sample.empty()) << GetParam() << " types no number in its rows' commands";
    const Limits limits;
    for (const Mutation& m : sample) {
        SCOPED_TRACE(m.id());
        const RowRun unchanged = baselineOf(*m.row, limits);
        // A row that already fails unchanged says nothing about the value, so the test of this
        // table ends here.
        ASSERT_EQ(unchanged.status, 0) << m.row->id() << " unchanged:\n" << unchanged.errors;
        // The lambda refers to `unchanged`, which lives until the end of this pass of the loop,
        // longer than the call. The final argument asks for the independent checker too.
        const Outcome outcome = runMutation(
            m, limits, [&] { return unchanged.transcript; }, true);
        std::printf("%s (%s %s): %s, %.1f s processor, %ld MB\n", m.id().c_str(),
                    slotKindName(m.slot.kind), m.slot.original.c_str(),
                    verdictName(outcome.judgement.verdict), outcome.cpuSeconds,
                    outcome.peakKilobytes / 1024);
        // Does not stop the test, so the remaining mutations of the sample still run after a
        // finding.
        EXPECT_FALSE(isFinding(outcome.judgement.verdict))
            << verdictName(outcome.judgement.verdict) << ": " << outcome.judgement.detail << "\n"
            << outcome.transcript;
    }
}

// GoogleTest evaluates the table names while it registers the tests, before any of them runs, so
// harnessTables() must not depend on anything a test sets up.
INSTANTIATE_TEST_SUITE_P(Table, HostileNumbersSample, testing::ValuesIn(harnessTables()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants them unique: tables "A-B" and "A_B" would both
                             // become "A_B" and clash. The cast is needed because isalnum is
                             // undefined for negative char values, such as the bytes of an umlaut.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// ---------------------------------------------------------------------------------------------
// The whole: every row, every number, every value; `make hostile-numbers` runs it.

std::string environment(const char* name, const std::string& fallback)
{
    // A variable that is set but empty counts as not set and gives the fallback.
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

std::string oneLine(std::string text)
{
    // The journal separates its fields by tabs and its entries by newlines, so neither may occur
    // inside a text.
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\t', ' ');
    if (text.size() <= 300)
        return text;
    // Cut before a character, not inside one of UTF-8's multi-byte sequences.
    std::size_t cut = 300;
    // Bytes of the form 10xxxxxx continue a character. If an "ü" (C3 BC) lies at bytes 299 and
    // 300, the cut at 300 meets BC, moves back to C3 and stops, so the whole character is dropped.
    // The index is valid because the text is longer than 300 bytes here.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + "...";
}

std::string fileName(std::string id)
{
    // Slashes and colons go too, so an id becomes a single folder name: "T/A/3:5/1e-300" gives
    // "T_A_3_5_1e-300". Ids that differ only in replaced characters share one folder.
    for (char& c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
            c = '_';
    return id;
}

// GoogleTest passes over names with DISABLED_ unless told to run them too. The test narrows the
// runs by the environment, passes over those the journal already holds, lets worker threads share
// the rest and sums up at the end.
TEST(HostileNumbersWhole, DISABLED_EveryRowEveryNumberEveryValue)
{
    // atoi gives 0 for a text that is no number, and the maximum turns that and negative counts
    // into one worker.
    const int jobs = std::max(1, std::atoi(environment("TVX_HOSTILE_JOBS", "2").c_str()));
    const fs::path out = environment("TVX_HOSTILE_OUT", TVX_BINARY_DIR "/hostile-numbers");
    const bool deduplicate = environment("TVX_HOSTILE_ALL", "0") == "0";
    const bool independent = environment("TVX_HOSTILE_CHECK", "0") != "0";
    const std::string only = environment("TVX_HOSTILE_TABLES", "");
    // Creates `out` as well, which the journal and the summary need.
    fs::create_directories(out / "findings");

    std::vector<tables::ScriptedRow> rows;
    std::set<std::string> tablesTaken;
    for (const tables::ScriptedRow& row : harnessRows()) {
        // Commas around both sides make the name match as a whole: "Door" is not found in
        // ",Doors,Host,". Blanks around the commas of the list would prevent a match.
        if (!only.empty() && ("," + only + ",").find("," + row.table + ",") == std::string::npos)
            continue;
        rows.push_back(row);
        tablesTaken.insert(row.table);
    }
    // From here on `rows` must stay as it is, since mutations carry pointers to their rows.
    // Deduplication sees only the rows taken above, so a number shared with a table left out still
    // runs.
    std::vector<Mutation> mutations = mutationsOf(rows, deduplicate);
    // Only the runs a file lists by id, one a line (the findings of an earlier run, say).
    if (const std::string list = environment("TVX_HOSTILE_IDS", ""); !list.empty()) {
        std::set<std::string> ids;
        std::ifstream in(list);
        // Only the part before the first tab counts, so lines copied from the journal work as well
        // as bare ids. Without a tab, find gives npos and the whole line is taken.
        for (std::string id; std::getline(in, id);)
            ids.insert(id.substr(0, id.find('\t')));
        std::erase_if(mutations, [&](const Mutation& m) { return !ids.count(m.id()); });
    }
    // A trial over some of them, spread evenly.
    if (const std::size_t most =
            std::strtoul(environment("TVX_HOSTILE_MOST", "0").c_str(), nullptr, 10);
        most > 0 && most < mutations.size()) {
        std::vector<Mutation> spread;
        // With 1000 runs and `most` = 4 this takes 0, 250, 500 and 750. Multiplying before
        // dividing keeps the spread even, and as `most` is below the size no index comes twice.
        for (std::size_t k = 0; k < most; ++k)
            spread.push_back(mutations[k * mutations.size() / most]);
        mutations = std::move(spread);
    }
    // Counted from the rows taken, so a list of ids or a trial lowers the runs shown but not the
    // typed numbers.
    std::size_t slots = 0;
    std::map<std::string, std::array<std::size_t, 3>> perTable; // rows, numbers, runs
    for (const tables::ScriptedRow& row : rows) {
        const std::size_t found = findSlots(row.script()).size();
        slots += found;
        ++perTable[row.table][0];
        perTable[row.table][1] += found;
    }
    for (const Mutation& m : mutations)
        ++perTable[m.row->table][2];
    for (const auto& [table, figures] : perTable)
        std::printf("  %-24s %4zu rows %6zu typed numbers %7zu runs\n", table.c_str(), figures[0],
                    figures[1], figures[2]);
    if (const std::string list = environment("TVX_HOSTILE_LIST", "0"); list != "0") {
        // With "ids" each run's id as well, to find again the runs of rows whose lines moved.
        if (list == "ids")
            for (const Mutation& m : mutations)
                std::printf("%s\n", m.id().c_str());
        return;
    }

    // A run stopped half way goes on where it was: the journal holds each run's outcome.
    const fs::path journalPath = out / "journal.tsv";
    std::map<std::string, std::string> done; // id -> verdict
    {
        std::ifstream journal(journalPath);
        for (std::string line; std::getline(journal, line);) {
            const std::size_t tab = line.find('\t');
            // A line without a tab holds no verdict, so its run is not taken as done.
            if (tab == std::string::npos)
                continue;
            // The verdict stands between the first two tabs. If there is no second tab, the length
            // computed from npos is far too large and substr takes the rest of the line. A later
            // entry for the same id replaces the earlier one.
            const std::size_t tab2 = line.find('\t', tab + 1);
            done[line.substr(0, tab)] = line.substr(tab + 1, tab2 - tab - 1);
        }
    }
    // Opened for appending, so earlier entries stay; a completely new start needs the journal
    // removed first.
    std::ofstream journal(journalPath, std::ios::app);
    std::printf("hostile numbers: %zu tables, %zu rows, %zu typed numbers, %zu runs (%zu done "
                "before), %d at a time, into %s\n",
                tablesTaken.size(), rows.size(), slots, mutations.size(), done.size(), jobs,
                out.c_str());
    std::fflush(stdout);

    const Limits limits;
    // Guards what the workers share and change: the counters, the verdicts, the broken rows, the
    // journal and the printed lines.
    std::mutex lock;
    std::atomic<std::size_t> next{0};
    std::size_t finished = 0;
    double processor = 0;
    std::set<std::string> brokenRows;
    std::map<std::string, std::size_t> verdicts;
    // The summary counts earlier runs as well, so a finding in the journal keeps failing this test
    // until its entry is taken out.
    for (const auto& [id, verdict] : done)
        ++verdicts[verdict];
    const auto start = std::chrono::steady_clock::now();
    auto work = [&] {
        // The atomic counter hands each index to one worker only, and a `continue` below also
        // moves on to a fresh index.
        for (std::size_t i = next++; i < mutations.size(); i = next++) {
            const Mutation& m = mutations[i];
            const std::string id = m.id();
            {
                const std::lock_guard<std::mutex> hold(lock);
                if (done.count(id))
                    continue;
            }
            const RowRun unchanged = baselineOf(*m.row, limits);
            if (unchanged.status != 0) {
                const std::lock_guard<std::mutex> hold(lock);
                // insert tells whether the row is new, so it is reported once however many of its
                // mutations come by. Nothing goes into the journal for them, so a later start
                // tries them again.
                if (brokenRows.insert(m.row->id()).second)
                    std::printf("ROW FAILS UNCHANGED %s: %s\n", m.row->id().c_str(),
                                oneLine(unchanged.errors).c_str());
                continue;
            }
            // Runs without the lock, as this is the long part that the workers are meant to do
            // side by side.
            const Outcome outcome = runMutation(
                m, limits, [&] { return unchanged.transcript; }, independent);
            const bool finding = isFinding(outcome.judgement.verdict);
            const std::lock_guard<std::mutex> hold(lock);
            ++finished;
            processor += outcome.cpuSeconds;
            ++verdicts[verdictName(outcome.judgement.verdict)];
            // The fields are id, verdict, status, processor seconds, wall seconds, megabytes, kind
            // of slot, original number and detail. Reading the journal back relies on the first
            // two staying in front.
            journal << id << '\t' << verdictName(outcome.judgement.verdict) << '\t'
                    << outcome.status << '\t' << outcome.cpuSeconds << '\t' << outcome.seconds
                    << '\t' << outcome.peakKilobytes / 1024 << '\t' << slotKindName(m.slot.kind)
                    << '\t' << oneLine(m.slot.original) << '\t' << oneLine(outcome.judgement.detail)
                    << '\n';
            // Written out after each run, so a stop loses only the runs still under way.
            journal.flush();
            if (finding) {
                const fs::path folder = out / "findings" / fileName(id);
                fs::create_directories(folder);
                // Binary mode keeps the line ends as they were run. The stream is a temporary, so
                // the file is closed at the end of the statement.
                std::ofstream(folder / "script.scr", std::ios::binary) << m.script;
                std::ofstream(folder / "outcome.txt", std::ios::binary)
                    << id << "\n"
                    << verdictName(outcome.judgement.verdict) << ": " << outcome.judgement.detail
                    << "\n"
                    << (m.row->input.empty() ? "" : "input: " + m.row->input.string() + "\n")
                    << "status " << outcome.status << ", " << outcome.cpuSeconds << " s processor, "
                    << outcome.seconds << " s wall, " << outcome.peakKilobytes / 1024 << " MB\n\n"
                    << outcome.transcript;
                std::printf("FINDING %s: %s: %s\n", id.c_str(),
                            verdictName(outcome.judgement.verdict),
                            oneLine(outcome.judgement.detail).c_str());
            }
            if (finished % 100 == 0) {
                const double wall =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                std::printf("... %zu of %zu runs this time, %.0f s, %.0f s processor\n", finished,
                            mutations.size() - done.size(), wall, processor);
            }
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j)
        workers.emplace_back(work);
    // The workers refer to locals of this test, so they must end before it does. After the joins
    // the counters are read without the lock.
    for (std::thread& t : workers)
        t.join();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::size_t findings = 0;
    std::ostringstream summary;
    summary << "rows " << rows.size() << " (" << tablesTaken.size() << " tables), typed numbers "
            << slots << ", runs " << mutations.size() << (deduplicate ? " (deduplicated)" : "")
            << ", this time " << finished << " runs in " << wall << " s wall, " << processor
            << " s processor\n";
    for (const auto& [verdict, count] : verdicts) {
        summary << "  " << verdict << ": " << count << "\n";
        // The verdicts are compared by name because those from the journal exist only as text. A
        // name in an old journal that matches neither of these two counts as a finding.
        if (verdict != verdictName(Verdict::Drew) && verdict != verdictName(Verdict::Refused))
            findings += count;
    }
    for (const std::string& row : brokenRows)
        summary << "  row failing unchanged, not run: " << row << "\n";
    summary << "findings " << findings << " (each in " << (out / "findings").string() << ")\n";
    std::ofstream(out / "summary.txt") << summary.str();
    std::printf("%s", summary.str().c_str());
    EXPECT_EQ(findings, 0u) << "see " << journalPath;
    // Rows that fail unchanged hide their values from the harness, so the test fails for them even
    // when there is no finding.
    EXPECT_TRUE(brokenRows.empty());
}

} // namespace
} // namespace e2e::hostile
