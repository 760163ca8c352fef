// Drawings whose angles are huge, as a user opens them in cadhost: an arc whose start angle is
// 1e15 degrees made into a slide, a symbol reference turned 1e20 degrees mirrored. Both end at
// once; each run is stopped by a generous watchdog when it does not, so that a hang fails the
// test instead of holding up the whole run. Time and peak memory are printed for the record.
#include "tests/e2e/CadhostRun.h"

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

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Far beyond what either command takes; a run that loops on an angle never ends.
constexpr auto kWatchdog = std::chrono::seconds(60);
constexpr long kMostMegabytes = 500;

// runCadhostFresh with a process timeout: the run is killed when it lasts longer than the
// watchdog, and its status then tells of the signal.
CadhostResult runWatched(const TempFolder& folder, const fs::path& home, const std::string& script,
                         const std::vector<std::string>& args)
{
    BackgroundRun run = startCadhostFresh(folder, home, script, args);
    const int pid = run.pid();
    std::atomic<bool> done{false};
    std::thread watchdog([pid, &done] {
        const auto until = std::chrono::steady_clock::now() + kWatchdog;
        while (!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Looked at without reaping it: only a process that still runs is killed.
        siginfo_t info{};
        if (!done && pid > 0 && ::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == 0)
            ::kill(pid, SIGKILL);
    });
    CadhostResult result = run.wait();
    done = true;
    watchdog.join();
    return result;
}

void writeText(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}

} // namespace

// MSLIDE of one arc whose start angle is 1e15 degrees (a file of about a hundred bytes) writes
// the slide with the arc in it.
TEST(AngleLoops, ASlideOfAnArcStartingAtAHugeAngleIsWritten)
{
    TempFolder folder;
    const TempFolder home;
    const fs::path drawing = folder / "huge-arc.dxf";
    writeText(drawing, "0\nSECTION\n2\nENTITIES\n0\nARC\n8\n0\n10\n0\n20\n0\n40\n10\n50\n1e15\n"
                       "51\n90\n0\nENDSEC\n0\nEOF\n");
    const fs::path slide = folder / "huge-arc.svg";
    const CadhostResult run =
        runWatched(folder, home.path(), "ZOOM\nE\nMSLIDE\n" + slide.string() + "\n",
                   {"-i", drawing.string(), "-o", (folder / "out.dxf").string()});
    std::printf("MSLIDE of an arc at 1e15 degrees (%ju bytes): %.1f s, %ld MB peak\n",
                static_cast<std::uintmax_t>(fs::file_size(drawing)), run.seconds,
                run.peakKilobytes / 1024);
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_LT(run.peakKilobytes, kMostMegabytes * 1024);
    const std::string svg = readText(slide);
    EXPECT_NE(svg.find("<path d=\"M "), std::string::npos) << svg;
    EXPECT_EQ(svg.find("nan"), std::string::npos) << svg;
    EXPECT_EQ(independentCheck(folder / "out.dxf"), "");
}

// SymbolSpiegeln on a reference turned 1e20 degrees, picked on its line, mirrors it.
TEST(AngleLoops, ASymbolTurnedAHugeAngleIsMirrored)
{
    TempFolder folder;
    const TempFolder home;
    const fs::path drawing = folder / "huge-turn.dxf";
    writeText(drawing, "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nF\n70\n0\n10\n0\n20\n0\n"
                       "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n0\nENDBLK\n0\nENDSEC\n"
                       "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nF\n10\n100\n20\n100\n"
                       "50\n1e20\n0\nENDSEC\n0\nEOF\n");
    // The pick lies on the reference's line wherever the reader's turn has put it.
    host::geom::Point3d pick;
    {
        auto db = readDrawing(drawing);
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
    const CadhostResult run =
        runWatched(folder, home.path(), "SymbolSpiegeln\n" + std::string(at) + "\n",
                   {"-i", drawing.string(), "-o", out.string()});
    std::printf("SymbolSpiegeln of a reference turned 1e20 degrees: %.1f s, %ld MB peak\n",
                run.seconds, run.peakKilobytes / 1024);
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_LT(run.peakKilobytes, kMostMegabytes * 1024);
    auto db = readDrawing(out);
    ASSERT_TRUE(db);
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    EXPECT_EQ(space->entityIds().size(), 1u) << "the mirrored symbol replaces the original\n"
                                             << run.transcript;
    EXPECT_EQ(independentCheck(out), "");
}
