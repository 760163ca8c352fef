// cadhost and the files it is given: the script, the input drawing and the file it saves, and
// what it tells on standard output and standard error.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace e2e;

namespace {

namespace fs = std::filesystem;

// A drawing whose line stands on a layer the file does not define: the reader repairs it.
const char* const kRepairedDrawing = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nNICHT_DA\n"
                                     " 10\n0\n 20\n0\n 30\n0\n 11\n10\n 21\n0\n 31\n0\n"
                                     "  0\nENDSEC\n  0\nEOF\n";

// The drawing is read afresh from the disk, so the count tells what cadhost saved, and it takes in
// model space only. A file that cannot be read counts as 0; readDrawing has already recorded a
// test failure by then.
std::size_t entityCount(const fs::path& drawing)
{
    auto db = readDrawing(drawing);
    if (!db)
        return 0;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    return space->entityIds().size();
}

// A clean drawing with one line, made by cadhost.
fs::path makeDrawing(const TempFolder& folder, const std::string& name)
{
    // The empty line at the end of the script ends LINE, which would otherwise go on asking for
    // points. The run uses the same script.scr, stdout.txt and stderr.txt in the folder as the
    // runs that follow it, so its result is checked here, before they are overwritten.
    const fs::path drawing = folder / name;
    auto made = runCadhost(folder, "LINE\n0,0\n10,0\n\n", {"-o", drawing.string()});
    EXPECT_EQ(made.status, 0) << made.transcript << made.errors;
    return drawing;
}

} // namespace

TEST(CadhostFiles, RepairsAreShownAndTheRepairedInputIsNotWrittenBackUnlessSaved)
{
    TempFolder folder;
    const fs::path input = folder / "fremd.dxf";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // cadhost opens the file.
    std::ofstream(input, std::ios::binary) << kRepairedDrawing;

    // The circle drawn is not saved: the run did not do what it was asked, and says so.
    auto run = runCadhost(folder, "CIRCLE\n5,5\n2\n", {"-i", input.string()});
    // Both the repair and the circle succeed, yet the status is 1, because without "-o" or "#save"
    // the drawing has nowhere to go but the repaired input.
    EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine("needed 1 repair(s):\n  ")) << run.transcript;
    EXPECT_TRUE(run.hasLine("NICHT_DA")) << run.transcript;
    EXPECT_TRUE(run.hasLine("not saved back")) << run.transcript;
    EXPECT_NE(run.errors.find("not saved back"), std::string::npos) << run.errors;
    // Compared as raw bytes, so even a rewrite with the same entities would be noticed.
    EXPECT_EQ(readText(input), kRepairedDrawing) << "the input is untouched";

    // The user saves: then it is written, and what he draws after it is saved at the end.
    run = runCadhost(folder, "CIRCLE\n5,5\n2\n#save\nCIRCLE\n9,9\n1\n", {"-i", input.string()});
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    // Three entities: the line of the repaired drawing, the circle drawn before "#save" and the
    // one drawn after it. A count of 2 would mean that the save at the end was left out.
    EXPECT_EQ(entityCount(input), 3u);
}

TEST(CadhostFiles, TheFirstFiveRepairsAreShownAndVerboseShowsThemAll)
{
    TempFolder folder;
    const fs::path input = folder / "fremd.dxf";
    // Seven lines, each on a layer of its own that the file does not define: seven repairs.
    std::string drawing = "  0\nSECTION\n  2\nENTITIES\n";
    // The layers are FEHLT_1 to FEHLT_7, so a number in the transcript tells which repair was
    // shown.
    for (int i = 1; i <= 7; ++i)
        drawing += "  0\nLINE\n  8\nFEHLT_" + std::to_string(i) +
                   "\n 10\n0\n 20\n0\n 30\n0\n 11\n10\n 21\n0\n 31\n0\n";
    drawing += "  0\nENDSEC\n  0\nEOF\n";
    std::ofstream(input, std::ios::binary) << drawing;

    // With "-o" the repaired drawing goes to another file, so this run ends with 0 although its
    // script is empty and its input needed repairs.
    auto run = runCadhost(folder, "", {"-i", input.string(), "-o", (folder / "a.dxf").string()});
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine("needed 7 repair(s):")) << run.transcript;
    EXPECT_TRUE(run.hasLine("FEHLT_5")) << run.transcript;
    // Repairs are listed in the order of the file: FEHLT_5 is the last one shown, FEHLT_6 is the
    // first left out, and 7 - 5 gives the "2 more" below.
    EXPECT_FALSE(run.hasLine("FEHLT_6")) << run.transcript;
    EXPECT_TRUE(run.hasLine("... and 2 more.")) << run.transcript;

    // The same input is read again, which works only because the first run left it as it was: had
    // the missing layers been written into it, there would be nothing left to repair.
    run = runCadhost(folder, "",
                     {"--verbose", "-i", input.string(), "-o", (folder / "b.dxf").string()});
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine("FEHLT_7")) << run.transcript;
    EXPECT_FALSE(run.hasLine("more.")) << run.transcript;
}

TEST(CadhostFiles, AFailedRunDoesNotWriteItsInputBackAndACleanOneDoes)
{
    TempFolder folder;
    const fs::path input = makeDrawing(folder, "plan.dxf");
    const std::string before = readText(input);

    // The circle is valid and comes before the unknown command, so there is a real change that a
    // save at the end would have written.
    auto failed = runCadhost(folder, "CIRCLE\n5,5\n2\nNOSUCH\n", {"-i", input.string()});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(readText(input), before);

    auto clean = runCadhost(folder, "CIRCLE\n5,5\n2\n", {"-i", input.string()});
    EXPECT_EQ(clean.status, 0) << clean.transcript << clean.errors;
    // The line from makeDrawing and this run's circle. If the failed run had saved its circle too,
    // there would be 3.
    EXPECT_EQ(entityCount(input), 2u);
}

// Every drawing written is named on the command line: "#save" to its own file or back to the
// input, and the save at the end; a run whose input is not written back names no file.
TEST(CadhostFiles, EverySaveNamesTheFileWritten)
{
    TempFolder folder;
    const fs::path input = makeDrawing(folder, "plan.dxf");
    const fs::path copy = folder / "kopie.dxf";
    const fs::path output = folder / "ende.dxf";
    // The first "#save" names its file. The second names none and goes to the "-o" file, which
    // takes precedence over the input when both are given.
    auto run = runCadhost(folder, "CIRCLE\n5,5\n2\n#save " + copy.string() + "\n#save\n",
                          {"-i", input.string(), "-o", output.string()});
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    // The output stands here twice: once for the bare "#save" and once for the save at the end of
    // the run.
    const std::vector<std::string> expected = {"Drawing saved to " + copy.string() + ".",
                                               "Drawing saved to " + output.string() + ".",
                                               "Drawing saved to " + output.string() + "."};
    std::vector<std::string> said;
    std::istringstream lines(run.transcript);
    // rfind with position 0 matches at the start of the line only, so the phrase inside another
    // message is not collected. The whole list is compared, so a missing, extra or reordered save
    // fails the test.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Drawing saved to ", 0) == 0)
            said.push_back(line);
    EXPECT_EQ(said, expected) << run.transcript;
    EXPECT_EQ(entityCount(copy), 2u);
    EXPECT_EQ(entityCount(output), 2u);

    // The first run had "-o", so the input still holds the single line. The second run has only
    // "-i", and its failure must keep that file unchanged.
    const std::string before = readText(input);
    run = runCadhost(folder, "CIRCLE\n5,5\n2\nNOSUCH\n", {"-i", input.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.hasLine("Drawing saved to")) << run.transcript;
    EXPECT_TRUE(run.hasLine("The drawing was not saved back to " + input.string() +
                            " because the run failed."))
        << run.transcript;
    EXPECT_EQ(readText(input), before);
}

TEST(CadhostFiles, QuietHidesTheCommandLineButNotTheErrors)
{
    TempFolder folder;
    // LINE succeeds and only FROBNICATE fails, hence the count of 1 in the summary expected below.
    auto run = runCadhost(folder, "LINE\n0,0\n10,0\n\nFROBNICATE\n", {"--quiet"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.transcript, "");
    EXPECT_NE(run.errors.find("Unknown command \"FROBNICATE\""), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("1 command(s) or step(s) failed."), std::string::npos) << run.errors;
    // The prompt of LINE must be gone altogether: the empty transcript shows that it is not on
    // standard output, and this line that it was not moved to standard error.
    EXPECT_EQ(run.errors.find("Specify first point"), std::string::npos) << run.errors;
}

TEST(CadhostFiles, AFolderAsTheScriptIsRefusedAndNothingIsWritten)
{
    TempFolder folder;
    const fs::path input = makeDrawing(folder, "plan.dxf");
    const std::string before = readText(input);
    fs::create_directories(folder / "scripts.scr");
    // runCadhost would append a script file of its own, so the arguments are passed directly and
    // the folder takes the script's place as the last one.
    auto run = runCadhostArgs(folder, {"-i", input.string(), (folder / "scripts.scr").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("is a folder"), std::string::npos) << run.errors;
    EXPECT_EQ(readText(input), before);
}

TEST(CadhostFiles, AReadOnlyTargetIsRefusedAndASymbolicLinkIsSavedThrough)
{
    TempFolder folder;
    const fs::path readOnly = makeDrawing(folder, "gesperrt.dxf");
    const std::string before = readText(readOnly);
    // fs::permissions replaces the whole mode by default, so this takes the write permission away
    // from the owner as well.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    auto refused = runCadhost(folder, "CIRCLE\n5,5\n2\n", {"-o", readOnly.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.errors.find("read-only"), std::string::npos) << refused.errors;
    EXPECT_EQ(readText(readOnly), before);
    // The mode is checked along with the text: a refusal must not leave the file writable.
    EXPECT_EQ(fs::status(readOnly).permissions(), fs::perms::owner_read | fs::perms::group_read);

    const fs::path target = makeDrawing(folder, "ziel.dxf");
    const auto mode = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(target, mode);
    // The link holds a relative name, which is resolved against the folder of the link and so
    // leads to `target`.
    fs::create_symlink("ziel.dxf", folder / "link.dxf");
    auto saved = runCadhost(folder, "CIRCLE\n5,5\n2\n", {"-i", (folder / "link.dxf").string()});
    EXPECT_EQ(saved.status, 0) << saved.transcript << saved.errors;
    // A save that put a new file in place of the given path would turn the link into an ordinary
    // file and leave `target` with one entity. The link, the count and the mode together rule that
    // out.
    EXPECT_TRUE(fs::is_symlink(folder / "link.dxf"));
    EXPECT_EQ(entityCount(target), 2u);
    EXPECT_EQ(fs::status(target).permissions(), mode);
}

TEST(CadhostFiles, HexadecimalPointsAndNulBytesAreRefusedAndControlBytesShownEscaped)
{
    struct Row {
        const char* name;
        std::string script;
        const char* message;
    };
    // The scripts with a NUL byte are built with an explicit length, 12 and 6 bytes, because a
    // std::string made from the bare literal would end at the NUL: "LI\0NE\n" would become "LI".
    const Row rows[] = {
        {"hexadecimal point", "LINE\n0x10,0x20\n", "Invalid point: \"0x10,0x20\""},
        {"NUL byte in a point", std::string("LINE\n1,2\0,3\n", 12),
         "Invalid input: the line holds a NUL byte."},
        {"NUL byte in a command", std::string("LI\0NE\n", 6),
         "Invalid input: the line holds a NUL byte."},
        {"control byte echoed", "FOO\x01\x1b[2J\n", "Unknown command \"FOO\\x01\\x1b[2J\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has a folder of its own, so no output file is carried from one row to the next.
        TempFolder folder;
        auto run = runCadhost(folder, row.script, {"-o", (folder / "out.dxf").string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(row.message), std::string::npos) << run.errors;
        EXPECT_EQ(run.transcript.find('\x1b'), std::string::npos);
        EXPECT_EQ(run.transcript.find('\x01'), std::string::npos);
        // The search is for a character. A string literal holding only a NUL would count as empty
        // text, which is found in every string.
        EXPECT_EQ(run.transcript.find('\0'), std::string::npos);
    }
}

// An output that cannot be written is refused before anything runs, as a new user meets it: the
// suite does not start, the script's own save and print are not made, and the run fails with the
// reason. A read-only folder stops every user but root, for whom the row is not tried.
TEST(CadhostFiles, AnOutputThatCannotBeWrittenIsRefusedBeforeTheScriptRuns)
{
    TempFolder folder;
    std::ofstream(folder / "notiz.txt") << "kein Ordner";
    fs::create_directories(folder / "ordner.dxf");
    fs::create_directories(folder / "gesperrt");
    // Read and execute let the owner list and enter the folder but create nothing in it. The
    // is_empty check at the end still needs the read permission.
    fs::permissions(folder / "gesperrt", fs::perms::owner_read | fs::perms::owner_exec);
    struct Row {
        const char* name;
        fs::path output;
        std::string why;
    };
    const fs::path missing = folder / "fehlt";
    const Row rows[] = {
        {"a folder that does not exist", missing / "plan.dxf",
         "the folder \"" + missing.string() + "\" does not exist"},
        {"a file in the folder's place", folder / "notiz.txt" / "plan.dxf",
         "\"" + (folder / "notiz.txt").string() + "\" is no folder"},
        {"a folder in the output's place", folder / "ordner.dxf", "it is a folder"},
        {"a read-only folder", folder / "gesperrt" / "plan.dxf",
         "the folder \"" + (folder / "gesperrt").string() + "\" takes no new files"},
    };
    // Were the script run, it would save a copy and print the drawing.
    const fs::path copy = folder / "zwischenstand.dxf";
    const fs::path print = folder / "plan.pdf";
    const std::string script =
        "LINE\n0,0\n1000,0\n\n#save " + copy.string() + "\n#file " + print.string() + "\nPLOT\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.output.parent_path() == folder / "gesperrt" && ::geteuid() == 0) {
            std::printf("[  PARTIAL ] root writes into a read-only folder: that row is not "
                        "tried\n");
            continue;
        }
        // All rows share this home folder; creating it again does nothing.
        const fs::path home = folder / "home";
        fs::create_directories(home);
        // This starts cadhost without the registry and folder options that runCadhost adds, so
        // that its own start-up would load the suite from `home`. That makes the missing "wird
        // geladen" below meaningful.
        auto run = runCadhostFresh(folder, home, script, {"-o", row.output.string()});
        EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
        EXPECT_NE(run.errors.find("Cannot save the drawing: cannot write \"" + row.output.string() +
                                  "\": " + row.why),
                  std::string::npos)
            << run.errors;
        EXPECT_NE(run.errors.find("no script was run and nothing was saved"), std::string::npos)
            << run.errors;
        EXPECT_FALSE(run.hasLine("wird geladen")) << "the suite started:\n" << run.transcript;
        EXPECT_FALSE(run.hasLine("LINE")) << run.transcript;
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_FALSE(fs::exists(print));
    }
    // The folder in the output's place must still be a folder, and the read-only one must hold no
    // leftover of an attempted write.
    EXPECT_TRUE(fs::is_directory(folder / "ordner.dxf"));
    EXPECT_TRUE(fs::is_empty(folder / "gesperrt"));
    fs::permissions(folder / "gesperrt", fs::perms::owner_all);
}
