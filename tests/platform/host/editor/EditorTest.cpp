// Tests of the editor: commands from the command line, prompts, keywords, cancel on missing input.
#include "platform/host/editor/Editor.h"

#include "platform/host/app/EventLoop.h"
#include "platform/host/app/UiDriver.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace host::editor;
using host::geom::Point3d;

namespace {

// Drives an editor without a user: answers are queued as a script, commands are registered as
// lambdas, and runInput() or a direct prompt call consumes the queue in order. What happened is
// then read from prompt results, the failure count, the undo hooks and the transcript, which this
// helper searches for a piece of text. The event loop and the UI driver are shared between tests,
// so tests that touch them restore them afterwards. The last test covers the parsing and
// formatting of Lisp calls.
bool hasLine(const Editor& ed, const std::string& text)
{
    for (const auto& l : const_cast<Editor&>(ed).commandLine().transcript())
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(Editor, KeywordsMatchByAbbreviationAndGlobalName)
{
    struct Row {
        const char* keywords;
        const char* input;
        const char* expected;
    };
    // Names after the underscore are the global ones and pair by position with those before it, so
    // "j" picks Ja and yields Yes. The capitals mark the shortest abbreviation: "x" is enough for
    // eXit, while "L" fits neither LType nor LWeight.
    const Row rows[] = {
        {"Ja Nein _Yes No", "j", "Yes"},     {"Ja Nein _Yes No", "NEIN", "No"},
        {"Ja Nein _Yes No", "_no", "No"},    {"Ja Nein _Yes No", "x", nullptr},
        {"LType LWeight", "LT", "LType"},    {"LType LWeight", "L", nullptr}, // needs the capitals
        {"LType LWeight", "lwe", "LWeight"}, {"eXit Undo", "x", "eXit"},
        {"Bogen Linie", "li", "Linie"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.keywords) + " / " + row.input);
        Editor ed;
        ed.commandLine().appendScript({row.input}, "t");
        // The keywords must be set before the prompt that uses them.
        ed.initGet(0, row.keywords);
        auto r = ed.getKword("Option: ");
        if (!row.expected) {
            EXPECT_EQ(r.status, PromptStatus::Cancel);
            continue;
        }
        ASSERT_EQ(r.status, PromptStatus::Normal);
        EXPECT_EQ(r.value, row.expected);
        // The last input is the full global keyword, not the letters typed.
        EXPECT_EQ(ed.lastInput(), row.expected);
    }
}

TEST(Editor, PromptsReadTheirTypesAndRestrictions)
{
    Editor ed;
    // Each prompt takes the next answer, so adding or removing one shifts everything after it. The
    // second getAngle call takes two, 0,0 and 0,1.
    ed.commandLine().appendScript({"1,2", "3,4,5", "", "10", "4,3", "90", "0,0", "0,1", "2.5", "-3",
                                   "Ein Text", "Rechts", "0"},
                                  "t");
    EXPECT_EQ(ed.getPoint("P: ").value, Point3d(1, 2, 0));
    EXPECT_EQ(ed.getPoint("P: ").value, Point3d(3, 4, 5));
    EXPECT_EQ(*ed.sysVars().getPoint("LASTPOINT"), Point3d(3, 4, 5));
    // An empty answer is reported as None, which is distinct from Cancel.
    EXPECT_EQ(ed.getPoint("P: ").status, PromptStatus::None);
    EXPECT_DOUBLE_EQ(ed.getDist("D: ").value, 10.0);
    // Given a base point, a typed point counts as a distance from it: 4,3 from the origin is 5.
    EXPECT_DOUBLE_EQ(ed.getDist("D: ", Point3d(0, 0, 0)).value, 5.0); // 3-4-5 triangle
    // Angles are typed in degrees and returned in radians.
    EXPECT_NEAR(ed.getAngle("A: ").value, M_PI / 2, 1e-12);
    EXPECT_NEAR(ed.getAngle("A: ").value, M_PI / 2, 1e-12); // from two points
    EXPECT_DOUBLE_EQ(ed.getReal("R: ").value, 2.5);
    EXPECT_EQ(ed.getInt("I: ").value, -3);
    EXPECT_EQ(ed.getString("S: ", true).value, "Ein Text");
    ed.initGet(0, "Links Rechts");
    auto kw = ed.getPoint("P [Links/Rechts]: ");
    EXPECT_EQ(kw.status, PromptStatus::Keyword);
    EXPECT_EQ(kw.keyword, "Rechts");
    // The zero is refused with a message and, coming from a script, ends the prompt as Cancel.
    ed.initGet(kNoZero, "");
    EXPECT_EQ(ed.getInt("I: ").status, PromptStatus::Cancel);
    EXPECT_TRUE(hasLine(ed, "Value must be nonzero."));
}

TEST(Editor, MalformedOrMissingInputCancelsTheCommandWithAReason)
{
    struct Row {
        std::vector<std::string> script;
        const char* expectedLine;
    };
    // The strings with a NUL byte are built with an explicit length. Without it they would stop at
    // the NUL, leaving "1,2" and "PT", which are a valid point and a known command.
    const Row rows[] = {
        {{"PT", "10,x"}, "Invalid point: \"10,x\""},
        {{"PT", "1,2,3,4"}, "Invalid point"},
        {{"PT"}, "*Cancel* (no answer in the script for \"Specify point:\")"},
        {{"NOSUCH"}, "Unknown command \"NOSUCH\""},
        // strtod would read these as 16,32 and 1,2: a typed point is decimal and whole.
        {{"PT", "0x10,0x20"}, "Invalid point: \"0x10,0x20\""},
        {{"PT", std::string("1,2\0,3", 6)}, "Invalid input: the line holds a NUL byte."},
        {{std::string("PT\0X", 4)}, "Invalid input: the line holds a NUL byte."},
        // What echoes the input shows its control bytes escaped.
        {{"PT", "1,\x1b[2J"}, "Invalid point: \"1,\\x1b[2J\""},
        {{"NO\x01SUCH"}, "Unknown command \"NO\\x01SUCH\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expectedLine);
        Editor ed;
        int points = 0, after = 0;
        ed.commandStack().addCommand("T", "PT", "", 0, [&] {
            if (ed.getPoint("Specify point: ").ok())
                ++points;
            // A command that keeps asking after a cancel gets cancel again.
            if (ed.getPoint("Again: ").status == PromptStatus::Cancel)
                ++after;
        });
        ed.commandLine().appendScript(row.script, "t");
        ed.runInput();
        EXPECT_EQ(points, 0);
        // The count is one in every row, whether the prompt failed or, as with NOSUCH, no command
        // was started.
        EXPECT_EQ(ed.failedCommands(), 1);
        EXPECT_TRUE(hasLine(ed, row.expectedLine));
    }
}

TEST(Editor, PointsAndNumbersAreDecimal)
{
    struct Row {
        const char* text;
        std::optional<Point3d> point;
    };
    // Blanks around a number, a sign, a bare leading point and an exponent are accepted, and a
    // missing z is 0. Hexadecimal, inf, nan, values too large for a double such as 1e999, empty
    // parts and a single coordinate give no point.
    const Row rows[] = {
        {"1.5, -2", Point3d(1.5, -2, 0)}, {" 1e3,2,3 ", Point3d(1000, 2, 3)},
        {"+1,.5", Point3d(1, 0.5, 0)},    {"0x10,0x20", std::nullopt},
        {"0X1p4,1", std::nullopt},        {"inf,1", std::nullopt},
        {"1,nan", std::nullopt},          {"1e999,1", std::nullopt},
        {"1,,2", std::nullopt},           {"1,2,", std::nullopt},
        {"+-1,2", std::nullopt},          {"1", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Editor::parsePoint(row.text), row.point);
    }
    EXPECT_EQ(Editor::parseReal("2.5"), 2.5);
    EXPECT_EQ(Editor::parseReal("0x10"), std::nullopt);
    // The literal is split because "\01" would be read as one octal escape. The length 3 keeps the
    // NUL and the 1 after it in the view.
    EXPECT_EQ(Editor::parseReal(std::string_view("7\0"
                                                 "1",
                                                 3)),
              std::nullopt);
}

TEST(Editor, CommandFromCodeRunsWithItsTokensAndOnlyFailuresRollBack)
{
    Editor ed;
    std::vector<std::string> log;
    DrawingHooks hooks;
    hooks.beginCommandUndo = [&] { log.push_back("begin"); };
    hooks.endCommandUndo = [&] { log.push_back("end"); };
    hooks.rollbackCommand = [&] { log.push_back("rollback"); };
    ed.setDrawingHooks(hooks);
    std::vector<Point3d> got;
    // TWO stores each point as it arrives and leaves at the first failed prompt, so a run with one
    // answer still adds one point.
    ed.commandStack().addCommand("T", "TWO", "", 0, [&] {
        for (int i = 0; i < 2; ++i) {
            auto p = ed.getPoint("P: ");
            if (!p.ok())
                return;
            got.push_back(p.value);
        }
    });
    ed.commandStack().addCommand("T", "OUTER", "", 0, [&] {
        EXPECT_EQ(
            ed.commandS({{"_TWO", {}}, {"1,1", {}}, {Editor::formatPoint(Point3d(0.1, 2, 3)), {}}}),
            PromptStatus::Normal);
        // Only one point is supplied, so the second prompt of TWO cancels. 5,5 has been stored by
        // then and becomes got[2].
        EXPECT_EQ(ed.commandS({{"_TWO", {}}, {"5,5", {}}}), PromptStatus::Cancel);
        EXPECT_EQ(ed.commandS({{"_NOPE", {}}}), PromptStatus::Error);
        EXPECT_FALSE(ed.cancelled()); // the outer command goes on
    });
    ed.commandStack().addCommand("T", "BAD", "", 0, [&] { ed.failCommand("Geht nicht."); });
    // The last TWO gets 7,7 and then finds the script empty, which cancels it.
    ed.commandLine().appendScript({"OUTER", "BAD", "TWO", "7,7"}, "t");
    ed.runInput();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1], Point3d(0.1, 2, 3)); // full precision through the token text
    EXPECT_EQ(got[3], Point3d(7, 7, 0));
    // A cancelled command keeps what it did, as Escape does; a failed one is taken back.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end", "begin", "rollback", "begin", "end"}));
    // BAD and the last TWO count. The cancelled and unknown commands called inside OUTER do not,
    // and they add no undo entries of their own to the log either.
    EXPECT_EQ(ed.failedCommands(), 2);
}

// A message posted while a command runs reaches its window while the command waits for the user,
// not only after it; answers from code and timers do not let it in.
TEST(Editor, PostedMessagesArriveWhileACommandWaitsForInput)
{
    // The loop is shared, so leftovers from other tests are dropped here and this test's timer is
    // dropped at the end, before the log it writes to goes away.
    host::app::eventLoop().reset();
    Editor ed;
    std::vector<std::string> log;
    // The message is queued before the prompt and logged before its answer, which shows that
    // waiting for 2,2 let it in. The timer is set at the same time but has to wait until after the
    // command's own entries.
    ed.commandStack().addCommand("T", "ASK", "", 0, [&] {
        host::app::eventLoop().post([&] { log.push_back("posted"); });
        host::app::eventLoop().setTimer(10, [&] { log.push_back("timer"); });
        log.push_back("asking");
        auto p = ed.getPoint("P: ");
        log.push_back(p.ok() ? "answered" : "cancelled");
        host::app::eventLoop().post([&] { log.push_back("from code"); });
        ed.commandS({{"_ONE", {}}, {"1,1", {}}});
    });
    ed.commandStack().addCommand("T", "ONE", "", 0, [&] { (void)ed.getPoint("Q: "); });
    ed.commandLine().appendScript({"ASK", "2,2"}, "t");
    ed.runInput();
    // Guards the range below, which needs five entries; later ones are not compared.
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 5),
              (std::vector<std::string>{"asking", "posted", "answered", "from code", "timer"}));
    host::app::eventLoop().reset();
}

// "#esc" is the user's Escape: the prompt reading it is cancelled, the command ends as cancelled
// (keeping what it did), and the run does not count it as failed, unlike a script that runs out
// of answers. At the command prompt Escape does nothing.
TEST(Editor, EscapeInAScriptCancelsThePromptWithoutFailingTheRun)
{
    Editor ed;
    std::vector<std::string> log;
    DrawingHooks hooks;
    hooks.endCommandUndo = [&] { log.push_back("end"); };
    hooks.rollbackCommand = [&] { log.push_back("rollback"); };
    ed.setDrawingHooks(hooks);
    struct Told : EditorReactor {
        int cancelled = 0;
        void commandCancelled(const std::string&) override { ++cancelled; }
    } told;
    ed.addReactor(&told);
    std::vector<Point3d> got;
    std::vector<PromptStatus> ends;
    // LOOP can end only through a prompt that is not ok, so each run adds exactly one entry to
    // ends.
    ed.commandStack().addCommand("T", "LOOP", "", 0, [&] {
        for (;;) {
            auto p = ed.getPoint("Punkt: ");
            if (!p.ok()) {
                ends.push_back(p.status);
                return;
            }
            got.push_back(p.value);
        }
    });
    // Inside a command called from code, Escape ends that command; the caller goes on.
    ed.commandStack().addCommand("T", "OUTER", "", 0, [&] {
        EXPECT_EQ(ed.commandS({{"_LOOP", {}}, {"3,3", {}}, {"#esc", {}}}), PromptStatus::Cancel);
        auto p = ed.getPoint("Weiter: ");
        EXPECT_TRUE(p.ok());
    });
    // The first #esc meets the command prompt. LOOP then takes two points and an Escape, OUTER
    // uses 4,4 for its own prompt after the inner LOOP was escaped, and the last LOOP finds no
    // answers.
    ed.commandLine().appendScript({"#esc", "LOOP", "1,1", "2,2", "#esc", "OUTER", "4,4", "LOOP"},
                                  "t");
    ed.runInput();
    EXPECT_EQ(got, (std::vector<Point3d>{{1, 1, 0}, {2, 2, 0}, {3, 3, 0}}));
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0], PromptStatus::Cancel);
    EXPECT_TRUE(hasLine(ed, "Punkt: *Cancel*"));
    EXPECT_TRUE(hasLine(ed, "Command: *Cancel*"));
    // Only the last LOOP, which ran out of answers, failed.
    EXPECT_EQ(ed.failedCommands(), 1);
    // LOOP ends by cancel three times, once inside OUTER, but the reactor is told of two.
    EXPECT_EQ(told.cancelled, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"end", "end", "end"}));
    // The reactor is a local declared after the editor and is destroyed before it, so it must be
    // taken out while it still exists.
    ed.removeReactor(&told);
}

// A failure reported outside any command (a page's button) counts for the run without touching
// the next command.
TEST(Editor, AFailureOutsideACommandCountsAsAStepOfItsOwn)
{
    Editor ed;
    std::vector<std::string> log;
    DrawingHooks hooks;
    hooks.beginCommandUndo = [&] { log.push_back("begin"); };
    hooks.endCommandUndo = [&] { log.push_back("end"); };
    hooks.rollbackCommand = [&] { log.push_back("rollback"); };
    ed.setDrawingHooks(hooks);
    ed.commandStack().addCommand("T", "GOOD", "", 0, [] {});
    // No command is running here, so the count goes up at once and there is no undo step to roll
    // back.
    ed.failCommand("Datei abgelehnt.");
    EXPECT_EQ(ed.failedCommands(), 1);
    ed.commandLine().appendScript({"GOOD"}, "t");
    ed.runInput();
    // Still one after GOOD, whose undo step closes normally: the earlier failure was not charged
    // to it.
    EXPECT_EQ(ed.failedCommands(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end"}));
    ASSERT_FALSE(ed.commandLine().transcript().empty());
    EXPECT_EQ(ed.commandLine().transcript().front(), "Datei abgelehnt.");
}

TEST(Editor, UnansweredDialogCancelsTheRunningCommand)
{
    Editor ed;
    bool reached = false;
    ed.commandStack().addCommand("T", "DLG", "", 0, [&] {
        // No answer is queued for this dialog, so the report cancels the command. The prompt after
        // it then fails too, although 1,1 is still waiting in the script.
        if (!host::app::uiDriver().takeDialogAnswer("Einstellungen"))
            host::app::uiDriver().reportUnanswered("dialog \"Einstellungen\"");
        reached = ed.getPoint("P: ").ok();
    });
    ed.commandLine().appendScript({"DLG", "1,1"}, "t");
    // Routes the driver's messages into this editor's transcript, where the checks look for them.
    host::app::uiDriver().setPrinter([&](std::string_view l) { ed.commandLine().printLine(l); });
    ed.runInput();
    // The printer holds a reference to the local editor and the driver outlives it, so it is
    // cleared before the test ends.
    host::app::uiDriver().setPrinter(nullptr);
    EXPECT_FALSE(reached);
    // DLG cancelled; "1,1", its answer, is skipped rather than run as a command.
    EXPECT_EQ(ed.failedCommands(), 1);
    EXPECT_TRUE(hasLine(ed, "no answer for dialog \"Einstellungen\""));
    // The prefix is the script's label and the position of the entry in it: 1,1 is the second one
    // of "t".
    EXPECT_TRUE(hasLine(ed, "t:2: \"1,1\" skipped (DLG was cancelled)."));
}

TEST(Editor, SystemVariableNameActsAsCommand)
{
    Editor ed;
    // The entry after a variable's name is its new value. 512 is stored, 7 is refused and leaves
    // CMDECHO at 1, and the read-only VIEWSIZE just prints its value without taking an answer.
    ed.commandLine().appendScript({"osmode", "512", "CMDECHO", "7", "VIEWSIZE"}, "t");
    ed.runInput();
    EXPECT_EQ(*ed.sysVars().getInt("OSMODE"), 512);
    EXPECT_EQ(*ed.sysVars().getInt("CMDECHO"), 1);
    EXPECT_TRUE(hasLine(ed, "Requires an integer between 0 and 1."));
    EXPECT_TRUE(hasLine(ed, "VIEWSIZE = 297.0000 (read only)"));
    // The refused 7 is the one failure; showing a read-only variable is not an error.
    EXPECT_EQ(ed.failedCommands(), 1);
}

TEST(Editor, TransparentCommandRunsInsideAPrompt)
{
    Editor ed;
    std::vector<Point3d> got;
    int zooms = 0;
    // The loop does not stop at a failed prompt, so the second prompt of a cancelled run is asked
    // too and must add no point.
    ed.commandStack().addCommand("T", "TWO", "", 0, [&] {
        for (int i = 0; i < 2; ++i)
            if (auto p = ed.getPoint("P: "); p.ok())
                got.push_back(p.value);
    });
    ed.commandStack().addCommand("T", "Z", "", kCmdTransparent, [&] { ++zooms; });
    ed.commandStack().addCommand("T", "M", "", kCmdModal, [&] {});
    // 'Z runs while the second prompt is open, and that prompt then takes 2,2. In the second run
    // 'M names a command without the transparent flag, which cancels TWO.
    ed.commandLine().appendScript({"TWO", "1,1", "'Z", "2,2", "TWO", "'M"}, "t");
    ed.runInput();
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(got, (std::vector<Point3d>{{1, 1, 0}, {2, 2, 0}}));
    EXPECT_EQ(ed.failedCommands(), 1); // a modal command is no answer to a point prompt
}

TEST(LispFunctions, ParsesCallsAndFormatsResults)
{
    auto call = LispFunctions::parseCall(" (tvxsetvar \"KEY\" 2.9 -3 nil T '(1 \"a\")) ");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->name, "tvxsetvar");
    // Lists are flattened into the arguments: five plain values, then a begin mark, 1, "a" and an
    // end mark make nine.
    ASSERT_EQ(call->args.size(), 9u);
    EXPECT_EQ(call->args[0], LispAtom::ofString("KEY"));
    EXPECT_EQ(call->args[1], LispAtom::ofReal(2.9));
    EXPECT_EQ(call->args[2], LispAtom::ofInt(-3));
    EXPECT_EQ(call->args[3], LispAtom::nil());
    EXPECT_EQ(call->args[4], LispAtom::t());
    EXPECT_EQ(call->args[5].kind, LispAtom::Kind::ListBegin);
    // Refused are a missing opening or closing parenthesis, a call nested as an argument, a bare
    // symbol, an unclosed string and text after the call.
    for (const char* bad : {"tvx 1", "(", "(f 1", "(f (g))", "(f x)", "(f \"open)", "(f) x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(LispFunctions::parseCall(bad));
    }
    EXPECT_EQ(LispFunctions::format({}), "nil");
    EXPECT_EQ(LispFunctions::format({LispAtom::ofInt(5)}), "5");
    // A whole real keeps its decimal point, which tells it apart from an integer.
    EXPECT_EQ(LispFunctions::format({LispAtom::ofReal(2.0)}), "2.0");
    // Formatting the parsed arguments rebuilds the list from its marks, without the quote that
    // stood before it.
    EXPECT_EQ(LispFunctions::format(call->args), "\"KEY\" 2.9 -3 nil T (1 \"a\")");
}
