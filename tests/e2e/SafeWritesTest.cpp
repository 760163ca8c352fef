// Every file the suite writes for a user, and its own settings and log, as a new user meets a full
// disk, a run killed in the middle of a write, a pipe or link where the file should go, and a log
// folder that is a link to a folder of the user's own reports. Each run is cadhost from a fresh
// user folder; a full disk is a file size limit on the run (RLIMIT_FSIZE binds root as well), a
// run killed halfway is one the system ends in the middle of the write that crosses that limit.
#include "tests/e2e/CadhostRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::CadhostResult;
using e2e::FileSizeLimit;
using e2e::TempFolder;

// What the file held before the run: a comment line, so that it also stands as a settings file.
constexpr const char* kOld = "# the file as it was before the run\n";

// Larger than the log, the registry and the script's own files of the runs below, smaller than
// each writer's new file: the writer is the first write to cross it.
constexpr long kLimit = 1200;

void writeText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string replaced(std::string text, const std::string& key, const std::string& value)
{
    for (std::size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

// The files of a folder but those a run writes there on purpose: its script, and the label tree
// the saw labels are printed from (written whole before the labels).
std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.insert(entry.path().filename().string());
    names.erase("script.scr");
    names.erase("Etiketten.txt");
    return names;
}

void printCost(const std::string& what, const CadhostResult& run)
{
    std::printf("%s: %.2f s, peak %ld KB\n", what.c_str(), run.seconds, run.peakKilobytes);
}

// A writer as a user runs it: the drawing it starts from, the script that makes it write its
// file (`{OUT}` the file), where the file goes and what a failed write says.
struct Writer {
    std::string name;
    bool fromWalls = false; // starts from the framed walls, else from a new drawing
    std::string script;     // {OUT}: the file
    std::string file;       // a name in the run's folder, or "~/..." in the user's home
    std::string said;       // part of what a failed write says, {OUT} the file
    std::string old = kOld; // the file as it was
    long limit = kLimit;    // what the run may write to any one file
};

// The registry as a user may have it: valid, with a value larger than the limit, and without the
// values the suite sets at every start, so that the start writes it.
std::string largeRegistry()
{
    return "TARVEX registry 1\n\n[HKEY_CURRENT_USER\\Software\\Notizen]\n\"Text\"=sz:\"" +
           std::string(3000, 'n') + "\"\n";
}

const std::vector<Writer>& writers()
{
    static const std::vector<Writer> all{
        {"PLOT", true, "#file {OUT}\nPLOT\n", "plan.pdf", "Not plotted: cannot write \"{OUT}\""},
        {"MSLIDE", true, "MSLIDE\n{OUT}\n", "ansicht.svg",
         "No slide written: cannot write \"{OUT}\""},
        {"bill of materials printed", true,
         "TvxDrucken\n#dialog Drucken | Thema=Material-Stückliste | Objekte\nW\n-800,-1100\n"
         "2600,100\n\n#dialog Drucken | Drucken=1 | Datei={OUT} | OK\n",
         "stueckliste.pdf", "Der Druck nach {OUT} ist fehlgeschlagen"},
        {"saw list printed", true,
         "TvxDrucken\n#dialog Drucken | Thema=Sägeliste - sortiert | Objekte\nW\n-800,-1100\n"
         "2600,100\n\n#dialog Drucken | Drucken=1 | Datei={OUT} | OK\n",
         "saegeliste.pdf", "Der Druck nach {OUT} ist fehlgeschlagen"},
        // The label tree (4.4 KB) is written before the labels (33 KB): the limit lets it pass.
        {"saw labels", true, "BP_SawLabels\nW\n-800,-1100\n2600,100\n\n",
         "~/.local/share/TARVEX/labellib/Etiketten.pdf",
         "Die Sägeetiketten konnten nicht gedruckt werden", kOld, 8000},
        {"bill of materials as a workbook", true,
         "TvxDrucken\n#dialog Drucken | Thema=Material-Stückliste | Exportieren=1 | Format=XLS | "
         "Datei={OUT} | OK\nW\n-800,-1100\n2600,100\n\n",
         "stueckliste.xlsx", "kann nicht geschrieben werden"},
        {"variable listing", false, "ListTvxVars\n*\n{OUT}\n", "variablen.txt",
         "Datei '{OUT}' kann nicht geschrieben werden"},
        {"drainage canvas picture", false,
         "EntwGenerator\n#dialog DrainageGenerator | @picture={OUT} | Beenden\n", "canvas.svg",
         "cannot write \"{OUT}\""},
        // A run writes the settings it changed: a label name longer than the limit.
        {"configuration file", false,
         "(tvxsetvar \"HK_LAST_USED_LABEL\" \"" + std::string(1500, 'L') + "\")\n",
         "~/.local/share/TARVEX/Professional.cfg",
         "Konfigurationsdatei '{OUT}' kann nicht geschrieben werden"},
        {"registry", false, "LINE\n0,0\n1000,1000\n\n", "~/.config/tarvex/registry",
         "registry file {OUT} could not be written", largeRegistry()},
    };
    return all;
}

class SafeWrites : public ::testing::Test {
protected:
    // The bathroom's two walls, framed, drawn by a user and saved: what the lists, prints and
    // labels are made from. Made once for all writers.
    static void SetUpTestSuite()
    {
        s_walls = std::make_unique<TempFolder>();
        TempFolder home;
        const fs::path drawing = *s_walls / "baeder.dxf";
        const CadhostResult drawn = e2e::runCadhostFresh(
            *s_walls, home.path(), e2e::readText(e2e::scriptPath("bathroom_framed_walls.scr")),
            {"-i", (fs::path(TVX_SOURCE_DIR) / "examples/bathroom.dxf").string(), "-o",
             drawing.string()});
        ASSERT_EQ(drawn.status, 0) << drawn.transcript << drawn.errors;
    }
    static void TearDownTestSuite() { s_walls.reset(); }

    // The writer's file in this test's folders.
    fs::path fileOf(const Writer& writer) const
    {
        if (writer.file.rfind("~/", 0) == 0)
            return m_home.path() / writer.file.substr(2);
        return m_folder / writer.file;
    }

    std::vector<std::string> argsOf(const Writer& writer) const
    {
        if (!writer.fromWalls)
            return {};
        return {"-i", (*s_walls / "baeder.dxf").string()};
    }

    std::string scriptOf(const Writer& writer) const
    {
        return replaced(writer.script, "{OUT}", fileOf(writer).string());
    }

    std::string saidOf(const Writer& writer) const
    {
        return replaced(writer.said, "{OUT}", fileOf(writer).string());
    }

    static std::unique_ptr<TempFolder> s_walls;
    TempFolder m_folder;
    TempFolder m_home;
};

std::unique_ptr<TempFolder> SafeWrites::s_walls;

// A full disk while a writer writes: the run says what was not written and why and fails; the
// file that was there is there byte for byte, nothing is left beside it.
TEST_F(SafeWrites, AFullDiskKeepsEveryFileAsItWas)
{
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        const fs::path file = fileOf(writer);
        writeText(file, writer.old);
        const std::set<std::string> before = namesIn(file.parent_path());
        const CadhostResult run = e2e::runCadhostFreshLimited(
            m_folder, m_home.path(), scriptOf(writer), argsOf(writer), FileSizeLimit{writer.limit});
        printCost(writer.name + " on a full disk", run);
        EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
        const std::string said = run.transcript + run.errors;
        EXPECT_NE(said.find(saidOf(writer)), std::string::npos) << said;
        EXPECT_NE(said.find(std::strerror(EFBIG)), std::string::npos) << said;
        EXPECT_EQ(e2e::readText(file), writer.old);
        EXPECT_EQ(namesIn(file.parent_path()), before);
    }
}

// A run killed in the middle of a writer's write (the system ends it as it crosses the limit,
// with no chance to clean up, as SIGKILL would): the file that was there is there byte for byte,
// and no half-written file is left beside it.
TEST_F(SafeWrites, ARunKilledWhileWritingKeepsEveryFileAsItWas)
{
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        const fs::path file = fileOf(writer);
        writeText(file, writer.old);
        const std::set<std::string> before = namesIn(file.parent_path());
        const CadhostResult run =
            e2e::runCadhostFreshLimited(m_folder, m_home.path(), scriptOf(writer), argsOf(writer),
                                        FileSizeLimit{writer.limit, true});
        printCost(writer.name + " killed", run);
        EXPECT_EQ(run.status, 128 + SIGXFSZ) << run.transcript << run.errors;
        EXPECT_EQ(e2e::readText(file), writer.old);
        EXPECT_EQ(namesIn(file.parent_path()), before);
    }
}

// A pipe where the file should go, or a link to one: refused with a message, the run fails, the
// pipe stays a pipe and is neither written to nor waited on.
TEST_F(SafeWrites, APipeOrALinkToOneIsRefused)
{
    for (const Writer& writer : writers()) {
        for (const bool link : {false, true}) {
            SCOPED_TRACE(writer.name + (link ? " through a link" : ""));
            const fs::path file = fileOf(writer);
            fs::remove_all(file);
            fs::create_directories(file.parent_path());
            const fs::path pipe = link ? m_folder / "leser" : file;
            fs::remove(pipe);
            ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
            if (link)
                fs::create_symlink(pipe, file);
            const CadhostResult run =
                e2e::runCadhostFresh(m_folder, m_home.path(), scriptOf(writer), argsOf(writer));
            printCost(writer.name + " to a pipe", run);
            EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
            const std::string said = run.transcript + run.errors;
            // The host's words, or the settings store's own German ones.
            EXPECT_TRUE(said.find("no plain file") != std::string::npos ||
                        said.find("keine gewöhnliche Datei") != std::string::npos)
                << said;
            EXPECT_TRUE(fs::is_fifo(pipe));
            EXPECT_EQ(fs::is_symlink(file), link);
            fs::remove(file);
            fs::remove(pipe);
        }
    }
}

// The workbook is written by no staging name of its own: a link planted where an earlier release
// put its staging file (<name>.tmp-xlsx) leads nowhere, and the file it points to stays.
TEST_F(SafeWrites, ALinkPlantedBesideAWorkbookIsNotWrittenThrough)
{
    const fs::path book = m_folder / "stueckliste.xlsx";
    const fs::path victim = m_folder / "andere.txt";
    writeText(victim, "a file of the user's\n");
    fs::create_symlink(victim, m_folder / "stueckliste.xlsx.tmp-xlsx");
    const Writer& workbook = writers()[5];
    ASSERT_EQ(workbook.file, "stueckliste.xlsx");
    const CadhostResult run =
        e2e::runCadhostFresh(m_folder, m_home.path(), scriptOf(workbook), argsOf(workbook));
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine("Exportiert: " + book.string())) << run.transcript;
    EXPECT_EQ(e2e::readText(book).substr(0, 2), "PK");
    EXPECT_EQ(e2e::readText(victim), "a file of the user's\n");
}

// The log folder (~/.local/state/TARVEX/<edition>) a link to a folder of the user's own
// reports, some named like the suite's logs: two starts leave every one of them byte for byte.
// In the suite's own folder the purge still keeps the newest ten logs, and only the suite's.
TEST_F(SafeWrites, ALinkedLogFolderLeavesTheUsersFilesAlone)
{
    const CadhostResult first = e2e::runCadhostFresh(m_folder, m_home.path(), "", {});
    ASSERT_EQ(first.status, 0) << first.transcript << first.errors;
    const fs::path state = m_home.path() / ".local/state/TARVEX";
    fs::path logs;
    for (const auto& entry : fs::directory_iterator(state))
        logs = entry.path();
    ASSERT_FALSE(logs.empty());

    // The suite's own folder: twelve old logs of its own and three files of the user's.
    const auto age = [](const fs::path& file, int days) {
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24 * days));
    };
    for (int i = 0; i < 12; ++i) {
        const fs::path old = logs / ("TARVEX_20200101_0000" + std::to_string(10 + i) + "_4" +
                                     std::to_string(i) + ".log");
        writeText(old, "an old run\n");
        age(old, 10 + i);
    }
    for (const char* own : {"notiz.log", "export.log", "TARVEX_bericht.log"}) {
        writeText(logs / own, "the user's\n");
        age(logs / own, 400);
    }
    const CadhostResult purged = e2e::runCadhostFresh(m_folder, m_home.path(), "", {});
    ASSERT_EQ(purged.status, 0) << purged.transcript << purged.errors;
    int suites = 0;
    for (const std::string& name : namesIn(logs))
        suites += name.rfind("TARVEX_2", 0) == 0 ? 1 : 0;
    EXPECT_EQ(suites, 10);
    for (const char* own : {"notiz.log", "export.log", "TARVEX_bericht.log"})
        EXPECT_EQ(e2e::readText(logs / own), "the user's\n") << own;

    // The folder a link to the user's reports, fifteen of them, long untouched.
    const fs::path reports = m_folder / "berichte";
    std::vector<std::pair<fs::path, std::string>> kept;
    for (int i = 0; i < 15; ++i) {
        const std::string name = i < 10 ? "bericht_" + std::to_string(i) + ".log"
                                        : "TARVEX_20190101_0000" + std::to_string(10 + i) + "_" +
                                              std::to_string(i) + ".log";
        const std::string text = "report " + std::to_string(i) + "\n";
        writeText(reports / name, text);
        age(reports / name, 100 + i);
        kept.emplace_back(reports / name, text);
    }
    fs::remove_all(logs);
    fs::create_directory_symlink(reports, logs);
    for (int start = 0; start < 2; ++start) {
        const CadhostResult run = e2e::runCadhostFresh(m_folder, m_home.path(), "", {});
        printCost("a start with the log folder linked", run);
        ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    }
    for (const auto& [file, text] : kept)
        EXPECT_EQ(e2e::readText(file), text) << file;
    EXPECT_TRUE(fs::is_symlink(logs));
}

} // namespace
