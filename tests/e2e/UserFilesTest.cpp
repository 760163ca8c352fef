// The user's own files as runs of cadhost share them: a damaged configuration file named and left
// as it is, settings that another run or a hand edit put into the file while a run was open kept
// when it ends, and fourteen runs at once that keep each other's logs and settings.
#include "tests/e2e/CadhostRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

namespace fs = std::filesystem;

// The files of one kind below a folder, found as a user would look for them.
std::vector<fs::path> filesBelow(const fs::path& folder, const std::string& extension)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == extension)
            found.push_back(it->path());
    return found;
}

// The one configuration file of the user's data folder; empty when there is none.
fs::path configurationFile(const fs::path& home)
{
    const auto found = filesBelow(home / ".local" / "share", ".cfg");
    EXPECT_LE(found.size(), 1u);
    return found.empty() ? fs::path() : found.front();
}

// Waits for a file a paused run makes (a minute at most); false when it never came.
bool waitFor(const fs::path& file)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A script step of the test module that holds the run until the test lets it go on.
std::string pause(const fs::path& paused, const fs::path& release)
{
    return "TESTWAITFILE\n" + paused.string() + "\n" + release.string() + "\n";
}

ino_t inodeOf(const fs::path& file)
{
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

} // namespace

TEST(UserFiles, ADamagedConfigurationFailsTheRunAndStaysByteForByte)
{
    struct Case {
        const char* name;
        std::string damage; // what the file holds after the user's first run, to its end
        std::vector<std::string> said;
    };
    std::string binary;
    for (int i = 0; i < 3000; ++i)
        binary += static_cast<char>((i * 37 + 11) % 256);
    const std::vector<Case> cases = {
        {"two lines a program wrote into it",
         "\x01\x7f kaputt\nnoch eine Zeile\n",
         {"Zeile 3: Eintrag nicht lesbar, übersprungen.",
          "Zeile 4: Eintrag nicht lesbar, übersprungen.",
          "ist beschädigt (2 Zeilen nicht lesbar) und bleibt unverändert; die Einstellungen "
          "dieses Laufs werden nicht darin gespeichert."}},
        {"all binary",
         "",
         {"Zeile 1: Eintrag nicht lesbar, übersprungen.", "weitere nicht lesbare Zeilen.",
          "nicht lesbar) und bleibt unverändert; die Einstellungen dieses Laufs werden nicht "
          "darin gespeichert."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TempFolder home;
        // The user's first run keeps a setting in the configuration.
        const CadhostResult first =
            runCadhostFresh(folder, home.path(), "(tvxsetvar \"ANBINDEN_TOLERANZ\" 25.0)\n", {});
        ASSERT_EQ(first.status, 0) << first.transcript << first.errors;
        const fs::path config = configurationFile(home.path());
        ASSERT_FALSE(config.empty());
        const std::string damaged = c.damage.empty() ? binary : readText(config) + c.damage;
        std::ofstream(config, std::ios::binary | std::ios::trunc) << damaged;

        const CadhostResult run = runCadhostFresh(
            folder, home.path(),
            "(tvxgetvar \"ANBINDEN_TOLERANZ\")\n(tvxsetvar \"FITWARNING\" 0)\n", {});
        EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
        expectWithinGuards(run, std::string("damaged configuration, ") + c.name, 20.0, 300);
        for (const std::string& line : c.said)
            EXPECT_TRUE(run.hasLine(line)) << line << "\n" << run.transcript;
        EXPECT_TRUE(run.hasLine("Konfigurationsdatei '" + config.string() + "'")) << run.transcript;
        // What it could read is used; the file is neither written nor moved.
        if (!c.damage.empty()) {
            EXPECT_TRUE(run.hasLine("(tvxgetvar \"ANBINDEN_TOLERANZ\")\n25.0")) << run.transcript;
        }
        EXPECT_EQ(readText(config), damaged);
        EXPECT_EQ(filesBelow(home.path() / ".local" / "share", ".cfg").size(), 1u);
    }
}

TEST(UserFiles, SettingsWrittenWhileARunIsOpenAreKeptWhenItEnds)
{
    TempFolder folder;
    TempFolder home;
    TempFolder signals;
    // The first run changes a setting and stays open.
    BackgroundRun open = startCadhostFresh(folder, home.path(),
                                           "(tvxsetvar \"ANBINDEN_TOLERANZ\" 30.0)\n" +
                                               pause(signals / "open", signals / "weiter"),
                                           {"--module", TVX_TESTMOD});
    ASSERT_TRUE(waitFor(signals / "open")) << open.wait().transcript;

    // Meanwhile a second run changes another setting and ends, and the user adds one by hand.
    TempFolder second;
    const CadhostResult other =
        runCadhostFresh(second, home.path(), "(tvxsetvar \"FITWARNING\" 0)\n", {});
    ASSERT_EQ(other.status, 0) << other.transcript << other.errors;
    const fs::path config = configurationFile(home.path());
    ASSERT_FALSE(config.empty());
    EXPECT_EQ(readText(config), "# TARVEX\nFITWARNING\t1\tI:0\n");
    std::ofstream(config, std::ios::binary | std::ios::app) << "HK_FUELLEN\t1\tI:1\n";

    std::ofstream(signals / "weiter") << "\n";
    const CadhostResult ended = open.wait();
    ASSERT_EQ(ended.status, 0) << ended.transcript << ended.errors;
    expectWithinGuards(other, "the second run", 20.0, 300);
    EXPECT_EQ(readText(config), "# TARVEX\n"
                                "FITWARNING\t1\tI:0\n"
                                "HK_FUELLEN\t1\tI:1\n"
                                "ANBINDEN_TOLERANZ\t1\tD:30\n");

    // A run that changes nothing leaves the file alone; the next run reads all three.
    const std::string before = readText(config);
    const ino_t inode = inodeOf(config);
    TempFolder third;
    const CadhostResult reading =
        runCadhostFresh(third, home.path(),
                        "(tvxgetvar \"FITWARNING\")\n(tvxgetvar \"HK_FUELLEN\")\n(tvxgetvar "
                        "\"ANBINDEN_TOLERANZ\")\n",
                        {});
    ASSERT_EQ(reading.status, 0) << reading.transcript << reading.errors;
    EXPECT_TRUE(reading.hasLine("(tvxgetvar \"FITWARNING\")\n0\n")) << reading.transcript;
    EXPECT_TRUE(reading.hasLine("(tvxgetvar \"HK_FUELLEN\")\n1\n")) << reading.transcript;
    EXPECT_TRUE(reading.hasLine("(tvxgetvar \"ANBINDEN_TOLERANZ\")\n30.0")) << reading.transcript;
    EXPECT_EQ(readText(config), before);
    EXPECT_EQ(inodeOf(config), inode);
}

// Fourteen runs of one user at once, each open until all have started: none loses its log to the
// others' purges, each log holds its run to the end, and each run's setting is in the file.
TEST(UserFiles, FourteenRunsAtOnceKeepEachOthersLogsAndSettings)
{
    TempFolder home;
    TempFolder signals;
    // Settings of the user's configuration, one for each run, with a value no default has.
    const std::vector<std::string> settings = {"FITWARNING",
                                               "TEXTLINIE_KNOTEN",
                                               "TEXTLINIE_STRICH",
                                               "TEXTLINIE_KNOTENMODUS",
                                               "TEXTLINIE_SELECT_MEDIUMS",
                                               "ANBINDEN_KNOTENSETZEN",
                                               "ANBINDEN_SPRUNGSYMBOL",
                                               "ANBINDEN_DURCHSCHLEIFEN",
                                               "HK_EQUALSIZE",
                                               "HK_FILLCOLOR",
                                               "HK_FUELLEN",
                                               "HK_DRAW_VALVE",
                                               "VERTEILER_RESTHOEHE",
                                               "VERTEILER_STUTZENABSTAND"};
    std::vector<std::unique_ptr<TempFolder>> folders;
    std::vector<BackgroundRun> runs;
    std::vector<int> pids;
    for (std::size_t i = 0; i < settings.size(); ++i) {
        folders.push_back(std::make_unique<TempFolder>());
        const fs::path started = signals / ("gestartet-" + std::to_string(i));
        runs.push_back(startCadhostFresh(*folders.back(), home.path(),
                                         "(tvxsetvar \"" + settings[i] + "\" " +
                                             std::to_string(700 + i) + ")\n" +
                                             pause(started, signals / "weiter"),
                                         {"--module", TVX_TESTMOD}));
        pids.push_back(runs.back().pid());
    }
    for (std::size_t i = 0; i < settings.size(); ++i)
        ASSERT_TRUE(waitFor(signals / ("gestartet-" + std::to_string(i)))) << "run " << i;
    std::ofstream(signals / "weiter") << "\n";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const CadhostResult result = runs[i].wait();
        EXPECT_EQ(result.status, 0) << "run " << i << "\n" << result.transcript << result.errors;
        expectWithinGuards(result, "run " + std::to_string(i) + " of 14", 120.0, 300);
    }

    const fs::path state = home.path() / ".local" / "state";
    const std::vector<fs::path> logs = filesBelow(state, ".log");
    EXPECT_EQ(logs.size(), settings.size());
    for (int pid : pids) {
        SCOPED_TRACE("process " + std::to_string(pid));
        const auto own = std::find_if(logs.begin(), logs.end(), [pid](const fs::path& log) {
            const std::string name = log.stem().string();
            return name.substr(name.rfind('_') + 1) == std::to_string(pid);
        });
        ASSERT_NE(own, logs.end());
        const std::string text = readText(*own);
        EXPECT_NE(text.find("start, process " + std::to_string(pid) + "\n"), std::string::npos)
            << text;
        // The last line is the run's end.
        EXPECT_NE(text.rfind("[Stop] \n"), std::string::npos) << text;
        EXPECT_EQ(text.rfind("[Stop] \n") + 8, text.size()) << text;
    }
    const std::string config = readText(configurationFile(home.path()));
    for (std::size_t i = 0; i < settings.size(); ++i)
        EXPECT_NE(config.find(settings[i] + "\t1\tI:" + std::to_string(700 + i) + "\n"),
                  std::string::npos)
            << settings[i] << "\n"
            << config;

    // With the runs ended, the next start keeps the newest nine of theirs beside its own.
    TempFolder last;
    const CadhostResult next = runCadhostFresh(last, home.path(), "", {});
    ASSERT_EQ(next.status, 0) << next.transcript << next.errors;
    EXPECT_EQ(filesBelow(state, ".log").size(), 10u);
}
