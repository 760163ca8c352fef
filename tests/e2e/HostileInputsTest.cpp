// Hostile files as a user opens them in cadhost, rebuilt by tests/fixtures/make-hostile-inputs.py:
// workbooks chosen as the FM database on the matching page, a drainage document loaded into the
// drainage generator and drawn, a medium table of a copied installation read by the radiator
// dialog. Each is refused with a message naming what is too large (the workbook of runs nested a
// million deep is read), the run ends without a signal and the file is as it was. The time and
// peak memory of each run are printed for the record; the limits they are held to are the
// reader's bounds, tested in their own tests. Drawings whose angles are huge (an arc starting at
// 1e15 degrees made into a slide, a symbol turned 1e20 degrees mirrored) end at once; each such
// run is stopped by a generous watchdog when it does not, so that a hang fails the test instead of
// holding up the whole run.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/ConnectionRecords.h"
#include "tests/support/Prerequisites.h"
#include "tests/support/PythonChecker.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Point3d.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The hostile inputs of that name, made in the folder; false (and the test failed) without
// Python.
bool makeHostileInputs(const fs::path& folder, const std::vector<std::string>& names)
{
    const fs::path maker = fs::path(TVX_SOURCE_DIR) / "tests/fixtures/make-hostile-inputs.py";
    if (const auto python = tvxtest::havePython(); !python) {
        ADD_FAILURE() << python.message();
        return false;
    }
    std::vector<std::string> args{folder.string()};
    args.insert(args.end(), names.begin(), names.end());
    const tvxtest::PythonRun made = tvxtest::runPythonChecker(maker, args);
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return made.exitCode == 0;
}

void printCost(const std::string& what, const e2e::CadhostResult& run)
{
    std::printf("%s: %.1f s, %ld MB peak\n", what.c_str(), run.seconds, run.peakKilobytes / 1024);
}

} // namespace

TEST(HostileInputs, WorkbooksChosenAsTheFmDatabaseAreRefusedOrReadWithoutRunningAway)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const struct {
        const char* file;
        const char* said; // the refusal the page shows; none: the workbook is taken
    } cases[] = {
        {"fm-deep-runs.xlsx", nullptr},
        {"fm-one-part-for-400-sheets.xlsx",
         "Der Teil \"xl/worksheets/sheet1.xml\" wird mehrfach verwendet."},
        {"fm-parts-past-the-total.xlsx",
         "Die Teile der Arbeitsmappe sind entpackt zusammen größer als 256 MB"},
        {"fm-12-million-texts.xlsx", "Die Arbeitsmappe hat mehr als 4000000 Texte."},
        // One shared text would be copied into each cell that names it.
        {"fm-60-mb-text-for-1000-cells.xlsx",
         "Die Texte der Zellen sind zusammen größer als 128 MB."},
        {"fm-1-mb-text-for-4000-cells.xlsx",
         "Die Texte der Zellen sind zusammen größer als 128 MB."},
        {"fm-60-mb-of-empty-cells.xlsx", "Der Teil \"xl/worksheets/sheet1.xml\" hat mehr als "
                                         "3000000 Elemente und Attribute."},
    };
    std::vector<std::string> names;
    for (const auto& c : cases)
        names.push_back(c.file);
    if (!makeHostileInputs(folder.path(), names))
        FAIL() << "no Python to make the hostile inputs";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = folder / c.file;
        const std::string before = e2e::readText(file);
        const std::string script = "#dialog Kontextmenü | select\n#file " + file.string() +
                                   "\n#desktop DlgFmDbMatch | Datenbankmenue\n"
                                   "#desktop show DlgFmDbMatch\n";
        const e2e::CadhostResult run = e2e::runCadhostFresh(
            folder, home, script,
            {"-i", e2e::examplePath("connect.dxf").string(), "-o", (folder / "out.dxf").string()});
        printCost(c.file, run);
        EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
        const std::string refused =
            "Die Datenbank \"" + std::string(c.file) + "\" konnte nicht gelesen werden";
        if (c.said) {
            EXPECT_TRUE(run.hasLine(refused)) << run.transcript;
            EXPECT_TRUE(run.hasLine(file.string())) << "the file is named\n" << run.transcript;
            EXPECT_TRUE(run.hasLine(c.said)) << run.transcript;
        } else {
            EXPECT_FALSE(run.hasLine(refused)) << run.transcript;
            EXPECT_TRUE(run.hasLine("Datenbank (edit) = " + std::string(c.file))) << run.transcript;
        }
        EXPECT_EQ(e2e::readText(file), before);
    }
}

TEST(HostileInputs, ADrainageDocumentOfAMillionPointsIsRefusedAndDrawsNothing)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    if (!makeHostileInputs(folder.path(), {"long-pipe.drainage"}))
        FAIL() << "no Python to make the hostile inputs";
    const fs::path file = folder / "long-pipe.drainage";
    const fs::path out = folder / "drawn.dxf";
    const std::string before = e2e::readText(file);
    const std::string script = "EntwGenerator\n#dialog DrainageGenerator | Laden...\n#file " +
                               file.string() + "\n#dialog DrainageGenerator | Zeichnen <\n";
    const e2e::CadhostResult run = e2e::runCadhostFresh(folder, home, script, {"-o", out.string()});
    printCost("long-pipe.drainage", run);
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine(file.string() + ": Die Dachentwässerung enthält mehr als 1000 Punkte "
                                            "in einer Leitung oder Dachfläche."))
        << run.transcript;
    EXPECT_EQ(e2e::readText(file), before);
    // Nothing of the document reached the drawing.
    EXPECT_EQ(e2e::readText(out).find("1000,1000"), std::string::npos);
}

TEST(HostileInputs, AMediumTableOfAHugeHeatCapacityKeepsTheRadiatorDialogShut)
{
    // The medium table is installation data: a copy of the stage carries the broken one.
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path stage = folder / "stage";
    fs::copy(fs::path(TVX_CADHOST).parent_path(), stage, fs::copy_options::recursive);
    const fs::path table = stage / "Data/Calculation/Wasser.mdd";
    if (!makeHostileInputs(table.parent_path(), {"Wasser.mdd"}))
        FAIL() << "no Python to make the hostile inputs";
    const std::string before = e2e::readText(table);
    const e2e::CadhostResult run = e2e::runCadhostFreshAt(stage / fs::path(TVX_CADHOST).filename(),
                                                          folder, home, "HEIZKOERPER\n", {});
    printCost("Wasser.mdd", run);
    // The dialog does not open, and the run says its command failed: no signal, no hang.
    EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine("Mediendatei '" + table.string() + "' konnte nicht geladen werden!"))
        << run.transcript;
    EXPECT_TRUE(run.hasLine(table.string() + ", Zeile 4: die Wärmekapazität in \"CP 400 4e75\" "
                                             "liegt nicht zwischen 100 und 15000 J/(kg·K)"))
        << run.transcript;
    EXPECT_TRUE(run.hasLine("1 command(s) or step(s) failed.")) << run.transcript;
    EXPECT_EQ(e2e::readText(table), before);
}

TEST(HostileInputs, ADictionaryOfAHugeTranslationIsRefusedAndNothingIsTranslated)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    if (!makeHostileInputs(folder.path(), {"dictionary-30-mb-target.xlsx"}))
        FAIL() << "no Python to make the hostile inputs";
    const fs::path dictionary = folder / "dictionary-30-mb-target.xlsx";
    const std::string before = e2e::readText(dictionary);
    const e2e::CadhostResult run = e2e::runCadhostFresh(
        folder, home,
        "#dialog DlgTranslation | Woerterbuch=" + dictionary.string() +
            " | Automatisch=1 | AlleObjekte=1 | Ueberschreiben=1 | OK\nUEBERSETZUNG\n",
        {"-i", e2e::examplePath("connect.dxf").string()});
    printCost("dictionary-30-mb-target.xlsx", run);
    EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
    EXPECT_TRUE(
        run.hasLine(dictionary.string() + ": Zeile 1: ein Text ist länger als 65536 Zeichen."))
        << run.transcript;
    EXPECT_TRUE(run.hasLine("Ein Fehler ist beim Laden der Wörterbuch-Datei aufgetreten."))
        << run.transcript;
    EXPECT_EQ(e2e::readText(dictionary), before);
}

TEST(HostileInputs, ARoofDrainOfAnotherToolsDataLoadsWithThatDataLeftOutAndNamed)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    if (!makeHostileInputs(folder.path(), {"roof-drain-count-items.drainage"}))
        FAIL() << "no Python to make the hostile inputs";
    const fs::path file = folder / "roof-drain-count-items.drainage";
    const std::string script = "EntwGenerator\n#dialog DrainageGenerator | Laden...\n#file " +
                               file.string() + "\n#dialog DrainageGenerator | @describe=\n";
    const e2e::CadhostResult run = e2e::runCadhostFresh(folder, home, script, {});
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine(file.string() + ": Von 1 Dachabläufen wurden nicht lesbare Daten "
                                            "ausgelassen (zuerst: Count=3)."))
        << run.transcript;
    EXPECT_FALSE(run.hasLine("ungültigen Wert")) << run.transcript;
}

namespace {

// Far beyond what either command takes; a run that loops on an angle never ends.
constexpr auto kAngleWatchdog = std::chrono::seconds(60);
constexpr long kAngleMostMegabytes = 500;

// runCadhostFresh with a process timeout: the run is killed when it lasts longer than the
// watchdog, and its status then tells of the signal.
e2e::CadhostResult runAngleWatched(const e2e::TempFolder& folder, const fs::path& home,
                                   const std::string& script, const std::vector<std::string>& args)
{
    e2e::BackgroundRun run = e2e::startCadhostFresh(folder, home, script, args);
    const int pid = run.pid();
    std::atomic<bool> done{false};
    std::thread watchdog([pid, &done] {
        const auto until = std::chrono::steady_clock::now() + kAngleWatchdog;
        while (!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Looked at without reaping it: only a process that still runs is killed.
        siginfo_t info{};
        if (!done && pid > 0 && ::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == 0)
            ::kill(pid, SIGKILL);
    });
    e2e::CadhostResult result = run.wait();
    done = true;
    watchdog.join();
    return result;
}

void writeAngleDrawing(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}

} // namespace

// MSLIDE of one arc whose start angle is 1e15 degrees (a file of about a hundred bytes) writes
// the slide with the arc in it.
TEST(HostileInputs, ASlideOfAnArcStartingAtAHugeAngleIsWritten)
{
    e2e::TempFolder folder;
    const e2e::TempFolder home;
    const fs::path drawing = folder / "huge-arc.dxf";
    writeAngleDrawing(drawing,
                      "0\nSECTION\n2\nENTITIES\n0\nARC\n8\n0\n10\n0\n20\n0\n40\n10\n50\n1e15\n"
                      "51\n90\n0\nENDSEC\n0\nEOF\n");
    const fs::path slide = folder / "huge-arc.svg";
    const e2e::CadhostResult run =
        runAngleWatched(folder, home.path(), "ZOOM\nE\nMSLIDE\n" + slide.string() + "\n",
                        {"-i", drawing.string(), "-o", (folder / "out.dxf").string()});
    std::printf("MSLIDE of an arc at 1e15 degrees (%ju bytes): %.1f s, %ld MB peak\n",
                static_cast<std::uintmax_t>(fs::file_size(drawing)), run.seconds,
                run.peakKilobytes / 1024);
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_LT(run.peakKilobytes, kAngleMostMegabytes * 1024);
    const std::string svg = e2e::readText(slide);
    EXPECT_NE(svg.find("<path d=\"M "), std::string::npos) << svg;
    EXPECT_EQ(svg.find("nan"), std::string::npos) << svg;
    EXPECT_EQ(e2e::independentCheck(folder / "out.dxf"), "");
}

// SymbolSpiegeln on a reference turned 1e20 degrees, picked on its line, mirrors it.
TEST(HostileInputs, ASymbolTurnedAHugeAngleIsMirrored)
{
    e2e::TempFolder folder;
    const e2e::TempFolder home;
    const fs::path drawing = folder / "huge-turn.dxf";
    writeAngleDrawing(drawing, "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nF\n70\n0\n10\n0\n20\n0\n"
                               "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n0\nENDBLK\n0\nENDSEC\n"
                               "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nF\n10\n100\n20\n100\n"
                               "50\n1e20\n0\nENDSEC\n0\nEOF\n");
    // The pick lies on the reference's line wherever the reader's turn has put it.
    host::geom::Point3d pick;
    {
        auto db = e2e::readDrawing(drawing);
        ASSERT_TRUE(db);
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        const std::vector<host::db::ObjectId> ids = space->entityIds();
        ASSERT_EQ(ids.size(), 1u);
        host::db::ObjectPtr<host::db::BlockReference> reference(ids.front());
        ASSERT_TRUE(reference);
        pick = host::geom::Point3d(5, 0, 0).transformBy(reference->blockTransform());
    }
    const fs::path out = folder / "out.dxf";
    char at[64];
    std::snprintf(at, sizeof at, "%.9f,%.9f", pick.x, pick.y);
    const e2e::CadhostResult run =
        runAngleWatched(folder, home.path(), "SymbolSpiegeln\n" + std::string(at) + "\n",
                        {"-i", drawing.string(), "-o", out.string()});
    std::printf("SymbolSpiegeln of a reference turned 1e20 degrees: %.1f s, %ld MB peak\n",
                run.seconds, run.peakKilobytes / 1024);
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_LT(run.peakKilobytes, kAngleMostMegabytes * 1024);
    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    EXPECT_EQ(space->entityIds().size(), 1u) << "the mirrored symbol replaces the original\n"
                                             << run.transcript;
    EXPECT_EQ(e2e::independentCheck(out), "");
}
