// Drawings whose block references nest and fan out, as a user opens them in cadhost: eight levels
// of blocks each inserting the next ten times (a file of some KB that expands into 10^8 lines),
// and a chain of 2,429 blocks of which every fiftieth inserts the next twice. A sheet over them
// and a slide of them are refused, naming the bound on expanding references; their extents
// (STATUS, ZOOM E) are worked out per block definition. One command's walks share the bound: a
// sheet whose many views show one reference of 911,111 objects, TRIM across such references and
// EXPLODE of many references to a large block are refused or done within it. Each run is held to
// a time and a peak memory far below what expanding them would take.
#include "tests/e2e/CadhostRun.h"
#include "tests/support/NestedBlocksDrawing.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// The guards of every run: a drawing that expanded would take minutes and gigabytes.
constexpr double kMostSeconds = 20.0 * kInstrumentedTime;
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

namespace {

// The guards of the runs that share one command's bound: refused or done in a few seconds, within
// a few hundred MB (more under AddressSanitizer, which keeps shadow memory besides and checks
// every access: TRIM across a hundred references took 24 s there on a loaded machine).
constexpr double kShareSeconds = 10.0 * kInstrumentedTime;
constexpr long kShareMegabytes = static_cast<long>(400 * kInstrumentedMemory);

// A layer of that name, switched off when `off`.
void addLayer(host::db::Database& db, const std::string& name, bool off)
{
    auto layer = std::make_unique<host::db::LayerTableRecord>(name);
    layer->setIsOff(off);
    host::db::ObjectPtr<host::db::SymbolTable> table(db.layerTableId(),
                                                     host::db::OpenMode::ForWrite);
    ASSERT_TRUE(table && table->add(std::move(layer)));
}

// Upright lines from k,0 to k,1 on layer 0, the leaves of tvxtest::addSixLevels.
std::unique_ptr<host::db::Entity> upright(int k)
{
    return std::make_unique<host::db::Line>(host::geom::Point3d(k, 0, 0),
                                            host::geom::Point3d(k, 1, 0));
}

// The lines of a saved drawing's model space as (start x, end x) at y = 0.5, in drawing order.
std::vector<std::pair<double, double>> linesAcross(const fs::path& drawing)
{
    std::vector<std::pair<double, double>> out;
    const auto db = readDrawing(drawing);
    if (!db)
        return out;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::Line> line(id); line && line->start().y == 0.5)
            out.emplace_back(line->start().x, line->end().x);
    return out;
}

} // namespace

// A sheet's views take from one share of the bound: 200 viewports of 3.5 x 2.5 mm each showing
// one reference nesting six levels into 800,000 texts without characters, and 1,000 viewports
// over one whose 800,000 lines lie on a layer switched off (911,111 objects each, all of them
// counted though they draw nothing), are refused at the second view, naming the bound; one
// viewport over the texts prints.
TEST(NestedBlocks, ASheetWhoseViewsTogetherExpandBeyondTheBoundIsRefused)
{
    TempFolder folder;
    const struct {
        const char* name;
        int viewports;
        bool offLines; // lines on a layer switched off, else texts without characters
        bool plotted;
    } cases[] = {
        {"leere-texte", 200, false, false},
        {"linien-aus", 1000, true, false},
        {"ein-fenster", 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path drawing = folder / (std::string(c.name) + ".dxf");
        {
            host::db::Database db;
            addLayer(db, "AUS", true);
            ASSERT_FALSE(db.findLayer("AUS").isNull());
            const host::db::ObjectId block = tvxtest::addSixLevels(db, "E", [&](int k) {
                std::unique_ptr<host::db::Entity> leaf;
                if (c.offLines) {
                    leaf = upright(k);
                    leaf->setLayer(db.findLayer("AUS"));
                } else {
                    leaf = std::make_unique<host::db::Text>(host::geom::Point3d(k, 0, 0), "", 1.0);
                }
                return leaf;
            });
            ASSERT_TRUE(db.appendToModelSpace(
                std::make_unique<host::db::BlockReference>(host::geom::Point3d(), block)));
            ASSERT_TRUE(tvxtest::addSheetOfViewports(db, c.viewports, 3.5, 2.5,
                                                     host::geom::Point2d(0, 0.5), 2.0));
            ASSERT_TRUE(host::dxf::writeDxfFile(db, drawing.string()));
        }
        EXPECT_EQ(independentCheck(drawing), "");
        const fs::path pdf = folder / (std::string(c.name) + ".pdf");
        const TempFolder home;
        const CadhostResult run = runCadhostFresh(
            folder, home.path(), "-LAYOUT\nSet\nBlatt\n#file " + pdf.string() + "\nPLOT\n",
            {"-i", drawing.string(), "-o", (folder / "out.dxf").string()});
        expectWithinGuards(run,
                           "PLOT of " + std::to_string(c.viewports) + " viewports over " +
                               (c.offLines ? "lines switched off" : "empty texts") + " (" +
                               std::to_string(fs::file_size(drawing) / 1024) + " KB)",
                           kShareSeconds, kShareMegabytes);
        if (c.plotted) {
            EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
            EXPECT_TRUE(run.hasLine("Plotted to " + pdf.string() + ": layout \"Blatt\""))
                << run.transcript;
            EXPECT_EQ(readPrintedPdf(pdf, std::string(c.name) + ".png").pages, 1);
        } else {
            EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
            EXPECT_TRUE(run.hasLine(std::string("The layout \"Blatt\" is too large to plot: its ") +
                                    kBound))
                << run.transcript;
            EXPECT_FALSE(fs::exists(pdf));
        }
        EXPECT_EQ(independentCheck(folder / "out.dxf"), "");
    }
}

// TRIM's cutting edges take from the command's share, each reference followed once: across one
// reference of six levels (800,000 upright lines at every x ending in 0 ... 7, 911,111 objects)
// two picks cut the line between the lines nearest each; across 100 of them (32 KB) the first
// pick is refused before any is followed, and the line stays whole.
TEST(NestedBlocks, TrimAcrossReferencesFollowsEachOnceOrIsRefused)
{
    TempFolder folder;
    for (const int references : {1, 100}) {
        SCOPED_TRACE(references);
        const fs::path drawing = folder / ("kanten-" + std::to_string(references) + ".dxf");
        const double end = references * 1000000.0 + 5;
        {
            host::db::Database db;
            const host::db::ObjectId block = tvxtest::addSixLevels(db, "S", upright);
            for (int i = 0; i < references; ++i)
                ASSERT_TRUE(db.appendToModelSpace(std::make_unique<host::db::BlockReference>(
                    host::geom::Point3d(i * 1000000.0, 0, 0), block)));
            ASSERT_TRUE(db.appendToModelSpace(std::make_unique<host::db::Line>(
                host::geom::Point3d(-5, 0.5, 0), host::geom::Point3d(end, 0.5, 0))));
            ASSERT_TRUE(host::dxf::writeDxfFile(db, drawing.string()));
        }
        const fs::path out = folder / ("getrimmt-" + std::to_string(references) + ".dxf");
        const TempFolder home;
        const CadhostResult run = runCadhostFresh(
            folder, home.path(), "ZOOM\nW\n-10,-10\n20,10\nTRIM\n\n0.5,0.5\n7.5,0.5\n\n",
            {"-i", drawing.string(), "-o", out.string()});
        expectWithinGuards(run,
                           "TRIM across " + std::to_string(references) + " reference(s) (" +
                               std::to_string(fs::file_size(drawing) / 1024) + " KB)",
                           kShareSeconds, kShareMegabytes);
        EXPECT_EQ(independentCheck(out), "");
        const auto lines = linesAcross(out);
        if (references == 1) {
            EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
            EXPECT_EQ(lines, (std::vector<std::pair<double, double>>{{-5, 0}, {1, 7}, {10, end}}));
        } else {
            EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
            EXPECT_TRUE(run.hasLine(std::string("Not trimmed: the cutting edges' ") + kBound))
                << run.transcript;
            EXPECT_EQ(lines, (std::vector<std::pair<double, double>>{{-5, end}}));
        }
    }
}

// EXPLODE takes what it makes from the command's share: 201 references to a block of 5,000 lines
// would make 1,005,000 lines, refused before anything is exploded; 20 of them are exploded into
// their 100,000 lines.
TEST(NestedBlocks, ExplodingReferencesBeyondTheBoundIsRefused)
{
    TempFolder folder;
    const fs::path drawing = folder / "raster.dxf";
    {
        host::db::Database db;
        const host::db::ObjectId block = tvxtest::addNestedBlock(db, "RASTER");
        for (int i = 0; i < 5000; ++i)
            ASSERT_TRUE(tvxtest::appendTo(block, upright(i)));
        for (int i = 0; i < 201; ++i)
            ASSERT_TRUE(db.appendToModelSpace(std::make_unique<host::db::BlockReference>(
                host::geom::Point3d(0, 10.0 * i, 0), block)));
        ASSERT_TRUE(host::dxf::writeDxfFile(db, drawing.string()));
    }
    const struct {
        const char* what;
        const char* select;
        int status;
        std::size_t entities;
    } cases[] = {
        {"all 201", "ALL\n", 1, 201},
        {"20 by a window", "W\n-1,-1\n5000,195\n", 0, 181 + 20 * 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = folder / "zerlegt.dxf";
        const TempFolder home;
        const CadhostResult run =
            runCadhostFresh(folder, home.path(), std::string("EXPLODE\n") + c.select + "\n",
                            {"-i", drawing.string(), "-o", out.string()});
        expectWithinGuards(run, std::string("EXPLODE of ") + c.what + " references", kShareSeconds,
                           kShareMegabytes);
        EXPECT_EQ(run.status, c.status) << run.transcript << run.errors;
        if (c.status == 1) {
            EXPECT_TRUE(run.hasLine(std::string("Nothing exploded: the selected ") + kBound))
                << run.transcript;
        }
        const auto db = readDrawing(out);
        ASSERT_TRUE(db);
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        EXPECT_EQ(space->entityIds().size(), c.entities);
        space.close();
        EXPECT_EQ(independentCheck(out), "");
    }
}

// PURGE of a chain of 8,000 unused blocks, each inserting the next (the file as large as the one
// that once took half a minute, a walk over the drawing for every block taken): every block goes
// in one run, each named, within the guards.
TEST(NestedBlocks, PurgeOfAChainOfUnusedBlocksTakesThemAllWithinTheGuards)
{
    TempFolder folder;
    constexpr int kChain = 8000;
    const fs::path drawing = folder / "kette.dxf";
    {
        host::db::Database db;
        host::db::ObjectId next;
        for (int i = kChain - 1; i >= 0; --i) {
            host::db::ObjectPtr<host::db::SymbolTable> table(db.blockTableId(),
                                                             host::db::OpenMode::ForWrite);
            const auto id =
                table->add(std::make_unique<host::db::BlockTableRecord>("K" + std::to_string(i)));
            ASSERT_TRUE(id);
            table.close();
            host::db::ObjectPtr<host::db::BlockTableRecord> block(*id,
                                                                  host::db::OpenMode::ForWrite);
            if (next.isNull())
                ASSERT_TRUE(block->appendEntity(upright(i)));
            else
                ASSERT_TRUE(block->appendEntity(
                    std::make_unique<host::db::BlockReference>(host::geom::Point3d(), next)));
            next = *id;
        }
        ASSERT_TRUE(host::dxf::writeDxfFile(db, drawing.string()));
    }
    const fs::path out = folder / "bereinigt.dxf";
    const TempFolder home;
    const CadhostResult run = runCadhostFresh(folder, home.path(), "PURGE\n\n\n",
                                              {"-i", drawing.string(), "-o", out.string()});
    expectWithinGuards(run,
                       "PURGE of a chain of " + std::to_string(kChain) + " blocks (" +
                           std::to_string(fs::file_size(drawing) / 1024) + " KB)",
                       kShareSeconds, kShareMegabytes);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.hasLine(std::to_string(kChain) + " block(s) deleted.")) << run.errors;
    EXPECT_TRUE(run.hasLine("Deleting block \"K0\"."));
    EXPECT_TRUE(run.hasLine("Deleting block \"K7999\"."));
    EXPECT_EQ(independentCheck(out), "");
    const auto saved = readDrawing(out);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->findBlock("K0").isNull());
    EXPECT_TRUE(saved->findBlock("K7999").isNull());
}
