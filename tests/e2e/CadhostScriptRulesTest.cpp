// cadhost's script rules and command line: dialog answers matched by the dialog's name, unused
// answers named with their line, the answers of a command that went wrong skipped and named,
// answers that do not fit failing with their line, every error naming its script line; the
// options read by getopt_long, help and version, a script from standard input.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace e2e;

namespace {

namespace fs = std::filesystem;

// The model-space entities of a saved drawing, by type name.
std::vector<std::string> entityTypes(const fs::path& drawing)
{
    // The list stays empty for a drawing that cannot be read, so a caller comparing it with
    // {"LINE"} reports a mismatch and the test goes on.
    std::vector<std::string> types;
    auto db = readDrawing(drawing);
    if (!db)
        return types;
    // Entities are listed in the order the model-space block gives their ids, so a comparison with
    // a list checks number, types and order at once.
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::Entity> e(id);
        types.emplace_back(e->dxfName());
    }
    return types;
}

// Plain, case-sensitive substring search. It is needed for standard error, because
// CadhostResult::hasLine looks only at the transcript.
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

// The script runs twice in one folder, first as it is and then with --strict-answers; the unused
// answer is reported both times, but fails only the second run.
TEST(CadhostScriptRules, DialogAnswersAreMatchedByNameAndAnUnusedOneIsNamedWithItsLine)
{
    // The first answer is for a dialog that never comes (a room-data mapping of a file without
    // room data): the units dialog still gets its own answer, the run goes on and ends well.
    const char* script = "#dialog Raumdaten | Nr=1.01 | OK\n"
                         "#dialog Units | LUPREC=2 | OK\n"
                         "UNITS\n"
                         "DIST\n"
                         "0,0\n"
                         "3,4\n";
    TempFolder folder;
    auto run = runCadhost(folder, script, {"--no-suite"});
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    // From 0,0 to 3,4 is the root of 9 + 16, which is 5. The two decimals show that LUPREC=2
    // reached the Units dialog, although the Raumdaten answer stands before it in the script.
    EXPECT_TRUE(run.hasLine("Distance = 5.00,")) << run.transcript;
    // The line named is the one the answer stands on, here 1, not the line the script had reached
    // when the run ended.
    const std::string unused = "script.scr:1: the answer for dialog \"Raumdaten\" was not used: "
                               "no such dialog came.";
    EXPECT_TRUE(run.hasLine(unused)) << run.transcript;
    EXPECT_FALSE(run.hasLine("no answer for")) << run.transcript;

    // Asked for, an unused answer fails the run.
    auto strict = runCadhost(folder, script, {"--no-suite", "--strict-answers"});
    EXPECT_EQ(strict.status, 1) << strict.transcript;
    // In the strict run the sentence is looked for on standard error, where the first run had it
    // on standard output.
    EXPECT_TRUE(contains(strict.errors, unused)) << strict.errors;

    // Message box and file answers that nothing took are named the same way.
    struct Row {
        const char* script;
        const char* line;
    };
    for (const Row& row : {Row{"LINE\n0,0\n1,1\n\n#msgbox YES\n",
                               "script.scr:5: the message box answer was not used"},
                           Row{"#file plan.dxf\nLINE\n0,0\n1,1\n\n",
                               "script.scr:1: the file answer \"plan.dxf\" was not used"}}) {
        SCOPED_TRACE(row.line);
        TempFolder each;
        auto r = runCadhost(each, row.script, {"--no-suite"});
        EXPECT_EQ(r.status, 0) << r.transcript << r.errors;
        EXPECT_TRUE(r.hasLine(row.line)) << r.transcript;
        auto failed = runCadhost(each, row.script, {"--no-suite", "--strict-answers"});
        EXPECT_EQ(failed.status, 1) << failed.transcript;
    }
}

// Every script puts one failing command before a good LINE. The leftover answers of the first must
// be skipped up to the next command, or they would be taken for commands themselves and add
// failures of their own.
TEST(CadhostScriptRules, TheAnswersOfACommandThatWentWrongAreSkippedAndNamed)
{
    struct Row {
        const char* name;
        const char* script;
        std::vector<const char*> lines; // on standard output, in this order
    };
    const Row rows[] = {
        {"an answer that does not fit cancels the command",
         "CIRCLE\n0,0\nzwei\n100,50\n\nLINE\n0,0\n10,0\n\n",
         {"script.scr:3: Requires numeric distance",
          "script.scr:4: \"100,50\" skipped (CIRCLE was cancelled).",
          "script.scr:5: the empty line (Enter) skipped (CIRCLE was cancelled)."}},
        {"a pick that finds nothing cancels the command",
         "AREA\nO\n500,500\n\n100,50\nLINE\n0,0\n10,0\n\n",
         {"Nothing selected at 500,500.",
          "script.scr:4: the empty line (Enter) skipped (AREA was cancelled).",
          "script.scr:5: \"100,50\" skipped (AREA was cancelled)."}},
        {"an unknown command",
         "FROBNICATE\n1,1\n2,2\nLINE\n0,0\n10,0\n\n",
         {"script.scr:1: Unknown command \"FROBNICATE\".",
          "script.scr:2: \"1,1\" skipped (\"FROBNICATE\" is no command).",
          "script.scr:3: \"2,2\" skipped (\"FROBNICATE\" is no command)."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const fs::path out = folder / "out.dxf";
        auto run = runCadhost(folder, row.script, {"--no-suite", "-o", out.string()});
        // The status is 1 although the script went on to its end and the drawing was saved: one
        // failed command is enough.
        EXPECT_EQ(run.status, 1) << run.transcript;
        // Each search starts where the previous text was found, which checks the order. A text
        // that is missing leaves the position as it was, so the remaining ones are still looked
        // for and reported separately.
        size_t at = 0;
        for (const char* line : row.lines) {
            const size_t found = run.transcript.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "\n" << run.transcript;
            at = found == std::string::npos ? at : found;
        }
        // A skipped point must not have been tried as a command name as well.
        EXPECT_FALSE(run.hasLine("Unknown command \"100,50\"")) << run.transcript;
        EXPECT_FALSE(run.hasLine("Press F1")) << run.transcript;
        // The line after the skipped answers is drawn as the script meant.
        EXPECT_EQ(entityTypes(out), std::vector<std::string>{"LINE"});
        // Only the command that went wrong counts.
        EXPECT_TRUE(contains(run.errors, "1 command(s) or step(s) failed.")) << run.errors;
    }
}

// Each answer has one thing the dialog cannot take: an unknown control, an item not in the list, a
// number out of range or an unknown button. The message must say which, and for a value also what
// would be accepted.
TEST(CadhostScriptRules, AnAnswerThatDoesNotFitItsDialogFailsWithItsLine)
{
    struct Row {
        const char* answer;
        const char* message;
    };
    for (const Row& row : {
             Row{"#dialog Units | LUNIT=4 | OK", "dialog \"Units\": no control \"LUNIT\""},
             Row{"#dialog Units | LUNITS=Zoll | OK",
                 "dialog \"Units\": control \"LUNITS\" has no item \"Zoll\"; it lists 1 "
                 "(Scientific), 2 (Decimal)"},
             Row{"#dialog Units | LUPREC=12 | OK",
                 "dialog \"Units\": control \"LUPREC\" cannot take \"12\": it must lie "
                 "between 0 and 8"},
             Row{"#dialog Units | Weiter", "dialog \"Units\": no button \"Weiter\""},
         }) {
        SCOPED_TRACE(row.answer);
        TempFolder folder;
        auto run =
            runCadhost(folder, std::string("# units\n") + row.answer + "\nUNITS\nDIST\n0,0\n3,4\n",
                       {"--no-suite"});
        EXPECT_EQ(run.status, 1) << run.transcript;
        EXPECT_TRUE(contains(run.errors, std::string("script.scr:2: ") + row.message))
            << run.errors;
        // Nothing of the answer was taken; the script goes on after the command.
        EXPECT_TRUE(run.hasLine("Distance = 5.0000,")) << run.transcript;
    }
}

TEST(CadhostScriptRules, ErrorsNameTheirLineAndAFileThatCannotBeOpenedItsReason)
{
    TempFolder folder;
    auto run = runCadhost(folder, "LINE\n0,0\n10,0\n\nLINE\n0,0\n", {"--no-suite"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.errors, "script.scr:6: *Cancel* (no answer in the script for"))
        << run.errors;
    // Lines about the run as a whole name no line.
    EXPECT_TRUE(contains(run.errors, "\n1 command(s) or step(s) failed.") ||
                run.errors.rfind("1 command(s) or step(s) failed.", 0) == 0)
        << run.errors;

    const fs::path missing = folder / "fehlt.dxf";
    auto open = runCadhost(folder, "LINE\n0,0\n1,1\n\n", {"--no-suite", "-i", missing.string()});
    EXPECT_EQ(open.status, 1);
    EXPECT_TRUE(
        contains(open.errors, "Cannot open " + missing.string() + ": No such file or directory."))
        << open.errors;
    // The search is case-sensitive, so the message expected above, with its capital C, does not
    // match here; this rules out a second report in other words.
    EXPECT_FALSE(contains(open.errors, "cannot open \"")) << open.errors;
}

TEST(CadhostScriptRules, TheCommandLineIsReadAsGetoptReadsIt)
{
    TempFolder folder;
    auto help = runCadhostArgs(folder, {"--help"});
    EXPECT_EQ(help.status, 0);
    // Help that was asked for is a regular result: it goes to standard output alone and the status
    // is 0.
    EXPECT_EQ(help.errors, "");
    for (const char* option :
         {"--input=DRAWING.dxf", "--output=OUT.dxf", "--stage=DIR", "--registry=FILE",
          "--config-home=DIR", "--data-home=DIR", "--state-home=DIR", "--home=DIR", "--module=FILE",
          "--no-suite", "--strict-answers", "--quiet", "--verbose", "--help", "--version",
          "Exit status:", "  0  ", "  1  ", "  2  "})
        EXPECT_TRUE(contains(help.transcript, option)) << option << "\n" << help.transcript;

    auto version = runCadhostArgs(folder, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.transcript, "cadhost 22.0\n");

    // An unknown option, an option without its value and a second script are usage errors. They
    // give status 2, apart from the 1 of a script that failed, and leave standard output empty.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--frobnicate"}, {"--output"}, {"a.scr", "b.scr"}}) {
        // runCadhostArgs is needed here, since runCadhost would add a script of its own to the
        // arguments under test.
        auto refused = runCadhostArgs(folder, wrong);
        EXPECT_EQ(refused.status, 2) << wrong.front();
        EXPECT_TRUE(contains(refused.errors, "Try 'cadhost --help'")) << refused.errors;
        EXPECT_EQ(refused.transcript, "");
    }

    // "--option=value" as well as "--option value".
    const fs::path out = folder / "gleich.dxf";
    auto joined =
        runCadhost(folder, "LINE\n0,0\n1,1\n\n", {"--no-suite", "--output=" + out.string()});
    EXPECT_EQ(joined.status, 0) << joined.errors;
    EXPECT_EQ(entityTypes(out), std::vector<std::string>{"LINE"});
}

TEST(CadhostScriptRules, AScriptIsReadFromStandardInput)
{
    const std::string script = "LINE\n0,0\n10,0\n\nCIRCLE\n5,5\nzwei\n";
    // The piped run gets no script argument at all, while the run redirected from a file names
    // standard input with "-".
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "piped" : "redirected with -");
        TempFolder folder;
        const fs::path out = folder / "aus.dxf";
        std::vector<std::string> args{"--no-suite", "-o", out.string()};
        if (!pipe)
            args.push_back("-");
        auto run = runCadhostWithInput(folder, script, args, pipe);
        EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
        EXPECT_TRUE(run.hasLine("Command: LINE")) << run.transcript;
        // With no script file to name, the error position begins with "stdin" in place of
        // "script.scr".
        EXPECT_TRUE(contains(run.errors, "stdin:7: Requires numeric distance")) << run.errors;
        // The finished line is saved in spite of the later failure, and the cancelled circle
        // leaves nothing behind.
        EXPECT_EQ(entityTypes(out), std::vector<std::string>{"LINE"});
    }
}
