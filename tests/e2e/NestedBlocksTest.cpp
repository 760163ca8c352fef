// Drawings whose block references nest and fan out, as a user opens them in cadhost: eight levels
// of blocks each inserting the next ten times (a file of some KB that expands into 10^8 lines),
// and a chain of 2,429 blocks of which every fiftieth inserts the next twice. A sheet over them
// and a slide of them are refused, naming the bound on expanding references; their extents
// (STATUS, ZOOM E) are worked out per block definition. Each run is held to a time and a peak
// memory far below what expanding them would take.
#include "tests/e2e/CadhostRun.h"
#include "tests/support/NestedBlocksDrawing.h"

#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// The guards of every run: a drawing that expanded would take minutes and gigabytes.
constexpr double kMostSeconds = 20.0;
constexpr long kMostMegabytes = 500;

// The fanned-out blocks of `levels` levels with a sheet onto them, written as a drawing.
void writeFannedOut(const fs::path& file, int levels)
{
    host::db::Database db;
    ASSERT_FALSE(tvxtest::addFannedOutBlocks(db, levels).isNull());
    ASSERT_TRUE(tvxtest::addSheetOnto(db, tvxtest::fannedOutWidth(levels)));
    ASSERT_TRUE(host::dxf::writeDxfFile(db, file.string()));
}

// A chain of `count` blocks (tvxtest::addBlockChain), written as a drawing.
void writeChain(const fs::path& file, int count = 2429)
{
    host::db::Database db;
    ASSERT_FALSE(tvxtest::addBlockChain(db, count).isNull());
    ASSERT_TRUE(host::dxf::writeDxfFile(db, file.string()));
}

// What a refusal names: the bound on expanding references.
constexpr const char* kBound = "block references expand to more than 1000000 objects.";

} // namespace

// PLOT of a sheet whose viewport looks onto 10^8 lines is refused at once, naming the bound; the
// same sheet over four levels (10,000 lines) is printed.
TEST(NestedBlocks, ASheetOverBlocksNestedEightDeepIsRefusedNamingTheBound)
{
    TempFolder folder;
    for (const int levels : {8, 4}) {
        SCOPED_TRACE(levels);
        const fs::path drawing = folder / ("fanned-" + std::to_string(levels) + ".dxf");
        writeFannedOut(drawing, levels);
        EXPECT_EQ(independentCheck(drawing), "");
        const std::string size = std::to_string(fs::file_size(drawing) / 1024) + " KB";
        const fs::path pdf = folder / ("fanned-" + std::to_string(levels) + ".pdf");
        const TempFolder home;
        const CadhostResult run = runCadhostFresh(
            folder, home.path(), "-LAYOUT\nSet\nBlatt\n#file " + pdf.string() + "\nPLOT\n",
            {"-i", drawing.string(), "-o", (folder / "out.dxf").string()});
        expectWithinGuards(
            run, "PLOT of a sheet over " + std::to_string(levels) + " levels (" + size + ")",
            kMostSeconds, kMostMegabytes);
        if (levels == 8) {
            EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
            EXPECT_TRUE(run.hasLine(std::string("The layout \"Blatt\" is too large to plot: its ") +
                                    kBound))
                << run.transcript;
            EXPECT_FALSE(fs::exists(pdf));
        } else {
            EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
            EXPECT_TRUE(
                run.hasLine("Plotted to " + pdf.string() + ": layout \"Blatt\" on 420 x 297 mm."))
                << run.transcript;
            EXPECT_EQ(readPrintedPdf(pdf, "fanned-4.png").pages, 1);
        }
    }
}

// STATUS and ZOOM E over 10^8 lines and over 2^49 paths through a chain: each extent as worked
// out by hand, within seconds.
TEST(NestedBlocks, StatusAndZoomExtentsOfNestedBlocksAreWorkedOutPerDefinition)
{
    TempFolder folder;
    const fs::path fanned = folder / "fanned-8.dxf";
    writeFannedOut(fanned, 8);
    const fs::path chain = folder / "chain.dxf";
    writeChain(chain);
    // The independent reader's audit follows a chain of blocks level by level on Python's stack
    // (and takes most of a minute over 2,429 of them): the chain's writing is checked on one of
    // 400 blocks.
    const fs::path shorter = folder / "chain-400.dxf";
    writeChain(shorter, 400);
    for (const fs::path& drawing : {fanned, shorter})
        EXPECT_EQ(independentCheck(drawing), "") << drawing;
    const struct {
        fs::path drawing;
        const char* what;
        const char* high; // the upper corner STATUS names
        const char* centre;
    } cases[] = {
        {fanned, "8 levels of 10 references", "X = 192922992.0000     Y = 1.0000",
         "96461496.0000,0.5000"},
        {chain, "a chain of 2,429 blocks", "X = 2429.0000     Y = 49.0000", "1214.5000,24.5000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder home;
        const CadhostResult run =
            runCadhostFresh(folder, home.path(), "STATUS\nZOOM\nE\nVIEWCTR\n",
                            {"-i", c.drawing.string(), "-o", (folder / "out.dxf").string()});
        expectWithinGuards(run,
                           std::string("STATUS and ZOOM E of ") + c.what + " (" +
                               std::to_string(fs::file_size(c.drawing) / 1024) + " KB)",
                           kMostSeconds, kMostMegabytes);
        EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
        EXPECT_TRUE(run.hasLine("Model space uses       X = 0.0000")) << run.transcript;
        EXPECT_TRUE(run.hasLine(c.high)) << run.transcript;
        EXPECT_TRUE(run.hasLine(std::string("VIEWCTR = ") + c.centre)) << run.transcript;
        if (c.drawing == fanned) {
            EXPECT_EQ(independentCheck(folder / "out.dxf"), "");
        }
    }
}

// MSLIDE of 10^7 and 10^8 lines is refused, naming the bound, and no slide is written; five levels
// (100,000 lines) are drawn whole.
TEST(NestedBlocks, ASlideOfBlocksNestedSevenOrEightDeepIsRefusedNamingTheBound)
{
    TempFolder folder;
    for (const int levels : {7, 8, 5}) {
        SCOPED_TRACE(levels);
        const fs::path drawing = folder / ("fanned-" + std::to_string(levels) + ".dxf");
        writeFannedOut(drawing, levels);
        const fs::path slide = folder / ("fanned-" + std::to_string(levels) + ".svg");
        const TempFolder home;
        const CadhostResult run =
            runCadhostFresh(folder, home.path(), "ZOOM\nE\nMSLIDE\n" + slide.string() + "\n",
                            {"-i", drawing.string(), "-o", (folder / "out.dxf").string()});
        expectWithinGuards(run, "MSLIDE of " + std::to_string(levels) + " levels", kMostSeconds,
                           kMostMegabytes);
        if (levels == 5) {
            EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
            const std::string svg = readText(slide);
            std::size_t lines = 0;
            for (std::size_t at = svg.find("<line "); at != std::string::npos;
                 at = svg.find("<line ", at + 1))
                ++lines;
            EXPECT_EQ(lines, 100000u);
        } else {
            EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
            EXPECT_TRUE(run.hasLine(std::string("No slide written: the model space's ") + kBound))
                << run.transcript;
            EXPECT_FALSE(fs::exists(slide));
        }
    }
}
