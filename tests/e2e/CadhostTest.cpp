// cadhost end to end: scripts run against drawings, the drawings read back and checked.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace e2e;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

// What a test compares of a drawing, kept as plain values. The vectors run in parallel:
// lineLayers[i] belongs to lines[i] and polylineClosed[i] to polylines[i], so each pair must be
// filled together.
struct CadhostDrawn {
    std::vector<std::pair<Point3d, Point3d>> lines;
    std::vector<std::string> lineLayers;
    std::vector<std::pair<Point3d, double>> circles;
    std::vector<std::vector<Point3d>> polylines;
    std::vector<bool> polylineClosed;
    // Counts entities of other types too, so a test can tell that nothing is there beyond the
    // lines, circles and polylines it expects.
    size_t total = 0;
};

// Sorts the model-space entities by type. Within each vector they keep the order of the block's
// ids, which the tests rely on when they compare by index.
CadhostDrawn modelSpace(const host::db::Database& db)
{
    CadhostDrawn d;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (auto id : space->entityIds()) {
        ObjectPtr<host::db::Entity> e(id);
        // An id whose entity cannot be opened is passed over before the count, so it does not show
        // up in total either.
        if (!e)
            continue;
        ++d.total;
        // An entity that matches none of the three casts has raised total but leaves no other
        // trace.
        if (auto* l = dynamic_cast<const host::db::Line*>(e.get())) {
            d.lines.emplace_back(l->start(), l->end());
            d.lineLayers.push_back(l->layer());
        } else if (auto* c = dynamic_cast<const host::db::Circle*>(e.get())) {
            d.circles.emplace_back(c->center(), c->radius());
        } else if (auto* p = dynamic_cast<const host::db::LwPolyline*>(e.get())) {
            std::vector<Point3d> pts;
            for (unsigned i = 0; i < p->numVerts(); ++i)
                pts.push_back(p->getPoint3dAt(i));
            d.polylines.push_back(pts);
            d.polylineClosed.push_back(p->isClosed());
        }
    }
    return d;
}

// independentCheck also returns an empty string when its checker is missing, so on such a machine
// this passes without having checked anything.
void expectClean(const std::filesystem::path& dxf)
{
    EXPECT_EQ(independentCheck(dxf), "");
}

} // namespace

TEST(Cadhost, BuiltInCommandsDrawEraseAndUndo)
{
    TempFolder folder;
    auto run = runCadhost(folder, readText(scriptPath("draw_basic.scr")),
                          {"-o", (folder / "out.dxf").string()});
    // Fatal on purpose: after a failed run the drawing may be missing, and the checks below would
    // only hide the transcript that explains it.
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    auto db = readDrawing(folder / "out.dxf");
    ASSERT_TRUE(db);
    CadhostDrawn d = modelSpace(*db);
    // Two lines and one polyline make three, so no entity of another type was left over.
    EXPECT_EQ(d.total, 3u);
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0], std::make_pair(Point3d(0, 0, 0), Point3d(100, 0, 0)));
    EXPECT_EQ(d.lines[1], std::make_pair(Point3d(100, 0, 0), Point3d(100, 100, 0)));
    ASSERT_EQ(d.polylines.size(), 1u);
    // Three vertices are expected, not four: the closing side from 300,100 back to 200,0 is held
    // by the closed flag, not by repeating the first point.
    EXPECT_EQ(d.polylines[0], (std::vector<Point3d>{{200, 0, 0}, {300, 0, 0}, {300, 100, 0}}));
    EXPECT_TRUE(d.polylineClosed[0]);
    EXPECT_TRUE(d.circles.empty()); // one erased by the crossing window, one taken back by U
    expectClean(folder / "out.dxf");
}

TEST(Cadhost, WholeSessionWithModuleRunsToTheExpectedDrawing)
{
    TempFolder folder;
    auto run = runCadhost(folder, readText(scriptPath("full_session.scr")),
                          {"--module", TVX_TESTMOD, "-o", (folder / "out.dxf").string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    // The line breaks around 6.5 make it stand alone on its line; without them 16.5 or 6.55 would
    // match as well.
    for (const char* line : {"2 Leitungen gelöscht.", "2 Zwischenpunkte.", "1 step(s) undone",
                             "\n6.5\n", "[Testmodul] (32) Weiter?", "Antwort 7", "Options: OK"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(run.hasLine(line)) << run.transcript;
    }
    auto db = readDrawing(folder / "out.dxf");
    ASSERT_TRUE(db);
    CadhostDrawn d = modelSpace(*db);
    ASSERT_EQ(d.lines.size(), 2u);
    // Lines are compared by position, so this one must come before the jig's line in the block.
    EXPECT_EQ(d.lines[0], std::make_pair(Point3d(0, 40, 0), Point3d(100, 40, 0)));
    EXPECT_EQ(d.lines[1], std::make_pair(Point3d(0, 0, 0), Point3d(30, 40, 0))); // the jig's line
    EXPECT_EQ(d.lineLayers[0], "0");
    ASSERT_EQ(d.circles.size(), 2u);
    EXPECT_EQ(d.circles[0],
              std::make_pair(Point3d(50, 10, 0), 5.0)); // inside the window, not a line
    EXPECT_EQ(d.circles[1],
              std::make_pair(Point3d(-50, 0, 0), 5.0)); // "Links" is the global "Left"
    EXPECT_TRUE(d.polylines.empty());                   // taken back to the mark
    // A null id would mean that the layer is not in the saved file. This is looked up in the
    // layers themselves, since the entities checked above need not use it.
    EXPECT_FALSE(db->findLayer("HZ_VL").isNull());
    expectClean(folder / "out.dxf");
}

TEST(Cadhost, ModuleGetsItsMessagesInOrderAndUnloadsCleanly)
{
    TempFolder folder;
    // MODULES runs once before and once after the unload, so the module's command group can be
    // seen in the first listing and missed in the second. The Options answer stands ahead of the
    // command that opens the dialog.
    const std::string script =
        "TESTHELLO\n(tvxtest-add 2 3)\n#dialog Options | OK\nOPTIONS\nMODULES\n"
        "ARX\nUnload\ntvx_testmod.arx\nMODULES\n";
    auto run = runCadhost(folder, script, {"--module", TVX_TESTMOD});
    EXPECT_EQ(run.status, 0) << run.transcript;
    // Initialise, load drawing, the LISP call, initialise dialog, unload: nothing else.
    std::vector<int> messages;
    const std::string tag = "tvx_testmod: message ";
    // Collects the number behind each tag in the order printed. Starting again at p + 1 steps past
    // the last hit, and atoi stops at the first character that is no digit, so "message 14"
    // followed by a line break gives 14.
    for (size_t p = run.transcript.find(tag); p != std::string::npos;
         p = run.transcript.find(tag, p + 1))
        messages.push_back(std::atoi(run.transcript.c_str() + p + tag.size()));
    EXPECT_EQ(messages, (std::vector<int>{1, 3, 5, 14, 2})) << run.transcript;
    EXPECT_TRUE(run.hasLine("Hallo vom Testmodul.")) << run.transcript;
    // The sum of 2 and 3 from the module's LISP function, alone on its line.
    EXPECT_TRUE(run.hasLine("\n5\n")) << run.transcript;
    EXPECT_TRUE(run.hasLine("TVXTEST: TESTBOX TESTERASEHZ TESTHELLO(HALLO)")) << run.transcript;
    // After the unload the group and the LISP function are gone with it.
    const size_t unloaded = run.transcript.find("Unloaded tvx_testmod.arx.");
    // Must be fatal: a search that starts at npos finds nothing, so the two checks below would
    // pass without an unload having taken place.
    ASSERT_NE(unloaded, std::string::npos);
    EXPECT_EQ(run.transcript.find("TVXTEST", unloaded), std::string::npos);
    EXPECT_EQ(run.transcript.find("tvxtest-add", unloaded), std::string::npos);
}

TEST(Cadhost, UnansweredPromptCancelsWithAClearLineAndFailureStatus)
{
    TempFolder folder;
    // The script lacks the empty line that would end LINE, so the command asks for a third point
    // and gets none.
    auto run = runCadhost(folder, "LINE\n0,0\n10,0\n", {"-o", (folder / "out.dxf").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(
        run.hasLine("*Cancel* (no answer in the script for \"Specify next point or [Undo]:\")"))
        << run.transcript;
    auto db = readDrawing(folder / "out.dxf");
    ASSERT_TRUE(db);
    // The segment drawn before the cancel stays, as it does after Escape.
    EXPECT_EQ(modelSpace(*db).lines.size(), 1u);
}

// Each row works on a base drawing of one line and one circle. The run must fail with a clear
// message, and what it saves must still hold just these two.
TEST(Cadhost, BadInputIsReportedAndLeavesTheDrawingAsItWas)
{
    TempFolder folder;
    const auto base = folder / "base.dxf";
    auto made = runCadhost(folder, "LINE\n0,0\n10,0\n\nCIRCLE\n5,5\n2\n", {"-o", base.string()});
    ASSERT_EQ(made.status, 0) << made.transcript;
    struct Row {
        const char* name;
        // A string rather than a pointer, because one row puts its script together from the path
        // in TVX_NOENTRY.
        std::string script;
        std::vector<std::string> args;
        const char* expected;
    };
    // The second point "1,2,3,4" has one coordinate too many. The start point before it was
    // accepted, yet no segment may be drawn, so the count stays at two.
    const Row rows[] = {
        {"unknown command", "FROBNICATE\n", {}, "Unknown command \"FROBNICATE\""},
        {"malformed point", "LINE\n3,oops\n", {}, "Invalid point: \"3,oops\""},
        {"malformed second point", "LINE\n0,0\n1,2,3,4\n", {}, "Invalid point: \"1,2,3,4\""},
        {"missing module by ARX",
         "ARX\nLoad\nno_such_module.arx\n",
         {},
         "Module file not found: no_such_module.arx"},
        {"missing start module",
         "",
         {"--module", "no_such_start.arx"},
         "Module file not found: no_such_start.arx"},
        {"module without entry point",
         std::string("ARX\nLoad\n") + TVX_NOENTRY + "\n",
         {},
         "has no \"acrxEntryPoint\" export; not loaded."},
        {"bad directive", "#wait soon\n", {}, "#wait needs milliseconds"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto out = folder / "out.dxf";
        std::vector<std::string> args = row.args;
        args.insert(args.end(), {"-i", base.string(), "-o", out.string()});
        // All rows share one folder. A drawing left by the row before would break the check that
        // nothing was saved, or be read in place of this run's own.
        std::filesystem::remove(out);
        auto run = runCadhost(folder, row.script, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.hasLine(row.expected)) << run.transcript;
        // The message is expected on standard error as well as in the transcript.
        EXPECT_NE(run.errors.find(row.expected), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("Segmentation"), std::string::npos);
        // Only the row with the missing start module has arguments of its own, so this condition
        // picks out that case.
        if (!row.args.empty()) {
            // A start module that does not load ends the run before the script: nothing saved.
            EXPECT_FALSE(std::filesystem::exists(out));
            EXPECT_FALSE(run.hasLine("Command:")) << run.transcript;
            continue;
        }
        auto db = readDrawing(out);
        ASSERT_TRUE(db);
        CadhostDrawn d = modelSpace(*db);
        EXPECT_EQ(d.total, 2u);
        EXPECT_EQ(d.lines.size(), 1u);
        EXPECT_EQ(d.circles.size(), 1u);
    }
}

// Only what uses solids loads the solid kernel and its eight libraries, only a print cairo and its
// twenty, only a workbook libzip and libxlsxwriter with libcrypto: a start of the suite and a
// script that draws does without them.
TEST(Cadhost, TheSuiteStartsAndDrawsWithoutTheSolidKernelCairoOrTheWorkbookLibraries)
{
    TempFolder folder;
    TempFolder home;
    ::setenv("LD_DEBUG", "files", 1);
    // With LD_DEBUG=files the dynamic loader reports the files it loads on standard error, and the
    // run inherits the variable from the test. It is unset straight afterwards so that processes
    // started later are not flooded with the same report.
    const CadhostResult result = runCadhostFresh(
        folder, home.path(), "_LINE\n0,0\n100,0\n\n(tvxgetvar \"FR3D_ZEICHNUNGSTYP\")\n", {});
    ::unsetenv("LD_DEBUG");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // Finding this module shows that the loader's report arrived; with an empty report all the
    // checks for absent libraries would pass for nothing.
    EXPECT_NE(result.errors.find("housedesk_2k8x64.arx"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("libplatform_modeler.so"), std::string::npos);
    // Absent names are given without a version, and mostly without the ".so", so that they match
    // whatever follows in the real file name.
    EXPECT_EQ(result.errors.find("libplatform_solidkernel.so"), std::string::npos);
    EXPECT_EQ(result.errors.find("libTKernel"), std::string::npos);
    EXPECT_NE(result.errors.find("libplatform_cairoload.so"), std::string::npos);
    // The loader library found above does not trip this: its name has "platform_" between "lib"
    // and "cairo".
    EXPECT_EQ(result.errors.find("libcairo"), std::string::npos);
    EXPECT_EQ(result.errors.find("libzip"), std::string::npos);
    EXPECT_EQ(result.errors.find("libxlsxwriter"), std::string::npos);
    EXPECT_EQ(result.errors.find("libcrypto"), std::string::npos);
}
