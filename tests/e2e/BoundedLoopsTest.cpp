// Counts, steps and reaches that a typed value, a setting, a drawing or a file chooses, each
// bounded before its loop runs, as a new user meets them in cadhost: STROMPFAD's number of paths
// and their spacing from its palette and from the configuration file, the roof drains a design
// with a vast facade asks for (also saved in a drawing read in a later session), the searches for
// the pipe's edge of ROHR's "TSeite" (one a whole double away) and "ANschluss", after ZOOMMSTAB
// 1e-7 and in a drawing whose view is a ten-thousandth of a millimetre high, scheme files beyond
// what the scheme generator's dialogs allow. Each run has a few seconds of processor time: one that
// would loop for ever is ended by the system and fails its test. Ordinary values beside them
// show what still works.
#include "tests/e2e/CadhostRun.h"

#include "plantools/drainage/RoofDrainXData.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::BlockReference;
using host::db::BlockTableRecord;
using host::db::Line;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

// Processor time a run may take: starting the suite and the commands of these scripts take a
// few seconds; a loop that the bounds failed to stop would take minutes.
const long kCpuSeconds = static_cast<long>(40 * e2e::kInstrumentedTime);

e2e::CadhostResult runCapped(const e2e::TempFolder& folder, const std::string& script,
                             const std::vector<std::string>& args)
{
    const fs::path home = folder / "home";
    fs::create_directories(home);
    return e2e::runCadhostFreshCapped(folder, home, script, args, kCpuSeconds);
}

// The positions of the references to blocks whose name begins with `prefix`.
std::vector<Point3d> referencesNamed(const fs::path& drawing, const std::string& prefix)
{
    std::vector<Point3d> out;
    auto db = e2e::readDrawing(drawing);
    EXPECT_TRUE(db) << drawing;
    if (!db)
        return out;
    ObjectPtr<BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<BlockReference> ref(id); ref && ref->blockName().rfind(prefix, 0) == 0)
            out.push_back(ref->position());
    std::sort(out.begin(), out.end(), [](const Point3d& a, const Point3d& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    return out;
}

std::size_t modelSpaceCount(const fs::path& drawing)
{
    auto db = e2e::readDrawing(drawing);
    if (!db)
        return 0;
    ObjectPtr<BlockTableRecord> space(db->modelSpaceId());
    return space->entityIds().size();
}

bool hasLineBetween(const fs::path& drawing, const Point3d& a, const Point3d& b)
{
    auto db = e2e::readDrawing(drawing);
    if (!db)
        return false;
    ObjectPtr<BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<Line> line(id); line)
            if ((line->start().distanceTo(a) < 1e-6 && line->end().distanceTo(b) < 1e-6) ||
                (line->start().distanceTo(b) < 1e-6 && line->end().distanceTo(a) < 1e-6))
                return true;
    return false;
}

// ---- STROMPFAD ----------------------------------------------------------------------------------

// The palette refuses 2,000,000 paths and a spacing of 1e300 as they are typed and keeps its 10
// at 3.75; STROMPFAD with a count set beyond the bound draws nothing and fails, naming it. An
// ordinary row and one of the bound's 1000 paths are drawn at the spacing × the scale (1:50).
TEST(BoundedLoops, StrompfadRefusesCountsBeyondItsBoundFromThePaletteAndTheSettings)
{
    e2e::TempFolder folder;
    const fs::path refused = folder / "refused.dxf";
    const e2e::CadhostResult palette =
        runCapped(folder,
                  "#desktop DlgStrompfad | Anzahl=2000000\n"
                  "#desktop DlgStrompfad | Anzahl=10 | Abstand=1e300\n"
                  "(tvxgetvar \"STROMPFAD_ANZAHL\")\n"
                  "(tvxgetvar \"STROMPFAD_ABSTAND\")\n"
                  "(tvxsetvar \"STROMPFAD_ANZAHL\" 2000000)\n"
                  "STROMPFAD\n0,5000\n0,6000\n",
                  {"-o", refused.string()});
    EXPECT_NE(palette.status, 128 + SIGXCPU) << palette.transcript;
    EXPECT_TRUE(palette.hasLine("Geben Sie eine ganze Zahl zwischen 0 und 1000 ein."))
        << palette.transcript;
    EXPECT_TRUE(palette.hasLine("Geben Sie eine Zahl zwischen -1000 und 1000 ein."));
    EXPECT_TRUE(palette.hasLine("(tvxgetvar \"STROMPFAD_ANZAHL\")\n10\n")) << palette.transcript;
    EXPECT_TRUE(palette.hasLine("(tvxgetvar \"STROMPFAD_ABSTAND\")\n3.75"));
    EXPECT_TRUE(palette.hasLine("Die Anzahl der Strompfade 2000000 liegt nicht zwischen 0 und "
                                "1000; es wird nichts gezeichnet."))
        << palette.transcript;
    EXPECT_EQ(palette.status, 1) << "the refused STROMPFAD failed";
    EXPECT_EQ(modelSpaceCount(refused), 0u);
    EXPECT_EQ(e2e::independentCheck(refused), "");

    e2e::TempFolder drawn;
    const fs::path out = drawn / "paths.dxf";
    const e2e::CadhostResult ordinary =
        runCapped(drawn,
                  "#desktop DlgStrompfad | Anzahl=3 | Abstand=4 | Klemme2\n"
                  "#desktop press DlgStrompfad\n0,5000\n0,6000\n"
                  "#desktop DlgStrompfad | Anzahl=1000 | Abstand=1\n"
                  "#desktop press DlgStrompfad\n0,0\n0,100\n",
                  {"-o", out.string()});
    ASSERT_EQ(ordinary.status, 0) << ordinary.transcript << ordinary.errors;
    const std::vector<Point3d> terminals = referencesNamed(out, "KL2");
    ASSERT_EQ(terminals.size(), 1003u);
    // 4 mm × 50 apart at y 5000; the thousand 1 mm × 50 apart at y 0, each with its line.
    std::vector<Point3d> row;
    for (const Point3d& p : terminals)
        if (p.y == 5000)
            row.push_back(p);
    ASSERT_EQ(row.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(row[static_cast<std::size_t>(i)].x, 200.0 * i, 1e-9) << i;
    EXPECT_NEAR(terminals.back().x, 999 * 50.0, 1e-6);
    EXPECT_TRUE(hasLineBetween(out, {49950, 0, 0}, {49950, 100, 0}));
    EXPECT_EQ(e2e::independentCheck(out), "");
}

// A configuration line in the user's configuration file (as a hand or another program may write
// it), "STROMPFAD_ANZAHL" of type I and 3,000,000, or "STROMPFAD_ABSTAND" of type D and 1e300:
// nothing typed, STROMPFAD refuses at once, naming the bound, and the drawing stays as it was.
TEST(BoundedLoops, StrompfadRefusesACountOrSpacingFromTheConfigurationFile)
{
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"STROMPFAD_ANZAHL\t1\tI:3000000\n",
         "Die Anzahl der Strompfade 3000000 liegt nicht zwischen 0 und 1000; es wird nichts "
         "gezeichnet."},
        {"STROMPFAD_ABSTAND\t1\tD:1e300\n",
         "Der Abstand der Strompfade 1e+300 liegt nicht zwischen -1000 und 1000; es wird nichts "
         "gezeichnet."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        e2e::TempFolder folder;
        const fs::path home = folder / "home";
        fs::create_directories(home / ".local" / "share" / "TARVEX");
        std::ofstream(home / ".local" / "share" / "TARVEX" / "Professional.cfg", std::ios::binary)
            << "# TARVEX\n"
            << c.line;
        const fs::path out = folder / "config.dxf";
        const e2e::CadhostResult refused = e2e::runCadhostFreshCapped(
            folder, home, "LINE\n0,0\n1000,0\n\nSTROMPFAD\n0,5000\n0,6000\n", {"-o", out.string()},
            kCpuSeconds);
        EXPECT_EQ(refused.status, 1) << refused.transcript << refused.errors;
        EXPECT_TRUE(refused.hasLine(c.message)) << refused.transcript;
        EXPECT_EQ(modelSpaceCount(out), 1u) << "the line alone";
        EXPECT_EQ(e2e::independentCheck(out), "");
    }
}

// ---- roof drains ------------------------------------------------------------------------------

// A flat roof of 40 × 10 m from DACHASSISTENT with 1e8 m² of facade draining onto it would want
// some 156,000 drains: the sizing refuses, naming the bound, and "Automatisch zeichnen" stays
// disabled. The design is saved with the roof: read in a fresh session, the same. A roof beside it
// with 400 m² of facade is sized and its two drains placed.
TEST(BoundedLoops, ARoofDesignOfMoreDrainsThanTheBoundIsRefusedAlsoFromASavedDrawing)
{
    e2e::TempFolder folder;
    const fs::path out = folder / "roofs.dxf";
    const std::string sizing = "DACHABLAUF\n"
                               "#dialog Dachablauf | Hersteller=Nordal | Tab=Dachablauf | "
                               "Dachabläufe=Nordal D 100 Druckablauf DN 100 | Auslegung <\n"
                               "20000,0\n"
                               "#dialog Dachablauf | @describe=1 | -\n";
    const e2e::CadhostResult first = runCapped(
        folder,
        "#desktop press bnDachAssistent\n"
        "#dialog DachAssist | Bezeichnung=Fassade | zus. Fassadenfläche=1e8 | Zeichnen <\n"
        "0,0\n40000,0\n40000,10000\n0,10000\nSchließen\n"
        "#dialog DachAssist | Bezeichnung=Halle | zus. Fassadenfläche=400 | Zeichnen <\n"
        "0,20000\n40000,20000\n40000,30000\n0,30000\nSchließen\n"
        "#dialog DachAssist | Beenden\n" +
            sizing +
            "#dialog Dachablauf | Auslegung <\n0,25000\n"
            "#dialog Dachablauf | @describe=1 | Automatisch zeichnen\n"
            "#dialog Dachablauf | Beenden\n",
        {"-o", out.string()});
    ASSERT_EQ(first.status, 0) << first.transcript << first.errors;
    const std::string refusal = "Die Auslegung ergibt mehr als 10000 Abläufe für dieses Objekt; "
                                "so viele werden weder ausgelegt noch gezeichnet. Teilen Sie die "
                                "Fläche auf.";
    EXPECT_TRUE(first.hasLine(refusal)) << first.transcript;
    // Nothing sized: the automatic placement stands disabled.
    EXPECT_TRUE(first.hasLine("Automatisch zeichnen (button) = Automatisch zeichnen [disabled]"))
        << first.transcript;
    // 400 m² of roof and half of 400 m² of facade at 300 l/(s·ha) give 18 l/s; Nordal D 100
    // takes 12 l/s at 55 mm: 1.5 + 0.9 → 2 at least, 1.5 / 0.8 + 0.9 → 2 advised, one in each
    // half of the 40 m side.
    EXPECT_TRUE(first.hasLine("Auslegung2 (static) = Empfohlene Anzahl Abläufe: 2 Stck. (Min. 2 "
                              "Stck.)"))
        << first.transcript;
    const std::vector<Point3d> drains = referencesNamed(out, "DACHABLAUF_");
    ASSERT_EQ(drains.size(), 2u) << first.transcript;
    EXPECT_NEAR(drains[0].x, 10000, 1e-6);
    EXPECT_NEAR(drains[1].x, 30000, 1e-6);
    EXPECT_NEAR(drains[0].y, 25000, 1e-6);
    EXPECT_EQ(e2e::independentCheck(out), "");

    // The drawing received by someone else: the saved design is sized again and refused.
    e2e::TempFolder later;
    const fs::path again = later / "again.dxf";
    const e2e::CadhostResult received = runCapped(later, sizing + "#dialog Dachablauf | Beenden\n",
                                                  {"-i", out.string(), "-o", again.string()});
    ASSERT_EQ(received.status, 0) << received.transcript << received.errors;
    EXPECT_TRUE(received.hasLine(refusal)) << received.transcript;
    EXPECT_TRUE(
        received.hasLine("Automatisch zeichnen (button) = Automatisch zeichnen [disabled]"));
    EXPECT_EQ(referencesNamed(again, "DACHABLAUF_").size(), 2u) << "no drain added";
    EXPECT_EQ(e2e::independentCheck(again), "");
}

// ---- the branch tee's edge search ---------------------------------------------------------------

// The heating flow medium and a DN 50 run along x from 0 to 5000: its edges 30.15 beside the
// axis.
const std::string kMainRun = "TvxMedien\nGewerk\nH\nTvxMedien\nMedium\nVL\n"
                             "(tvxsetvar \"ROHR_DNIN\" 50)\n(tvxsetvar \"ROHR_DNOUT\" 50)\n"
                             "ROHR\n0,0\n5000,0\nROhr\n";
// The two tools that search along a ray for the main run's edge, each its own run: a DN 32 tee
// in the plan at 1000,0 down to 1000,-800 ("TSeite"), and "ANschluss" on the main run's axis
// after DN 32 was chosen, which takes DN 50 from the edges it finds.
const std::string kDn32 = "TvxMedien\nGewerk\nH\nTvxMedien\nMedium\nVL\n"
                          "(tvxsetvar \"ROHR_DNIN\" 32)\n(tvxsetvar \"ROHR_DNOUT\" 32)\n";
const std::string kBranch = kDn32 + "ROHR\nTSeite\n1000,0\n\n1000,-800\nROhr\n";
const std::string kTakeOver = kDn32 + "ROHR\nANschluss\n2500,0\n(tvxgetvar \"ROHR_DNIN\")\n";

struct EdgeTool {
    const char* name;
    const std::string& script;
};
const EdgeTool kEdgeTools[] = {{"TSeite", kBranch}, {"ANschluss", kTakeOver}};

// What the tool found: the tee opened the lower edge between 1000 ± 21.2 (DN 32's outer 42.4);
// "ANschluss" took DN 50 and drew nothing.
void expectEdgeFound(const EdgeTool& tool, const e2e::CadhostResult& result, const fs::path& out)
{
    EXPECT_FALSE(result.hasLine("Rohrkante")) << "the edge is found by the ray\n"
                                              << result.transcript;
    if (&tool.script == &kTakeOver) {
        EXPECT_TRUE(result.hasLine("(tvxgetvar \"ROHR_DNIN\")\n50\n")) << result.transcript;
        EXPECT_TRUE(hasLineBetween(out, {0, -30.15, 0}, {5000, -30.15, 0}));
    } else {
        EXPECT_TRUE(hasLineBetween(out, {0, -30.15, 0}, {978.8, -30.15, 0}));
        EXPECT_TRUE(hasLineBetween(out, {1021.2, -30.15, 0}, {5000, -30.15, 0}));
    }
    EXPECT_TRUE(hasLineBetween(out, {0, 30.15, 0}, {5000, 30.15, 0}));
    EXPECT_EQ(e2e::independentCheck(out), "");
}

TEST(BoundedLoops, TheEdgeSearchesAnswerAfterZoomToAScaleOfOneTenMillionth)
{
    for (const EdgeTool& tool : kEdgeTools) {
        SCOPED_TRACE(tool.name);
        e2e::TempFolder folder;
        const fs::path out = folder / "zoomed.dxf";
        const e2e::CadhostResult result =
            runCapped(folder, kMainRun + "ZOOMMSTAB\n1e-7\n" + tool.script, {"-o", out.string()});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        expectEdgeFound(tool, result, out);
    }
}

// A drawing file whose view is 0.0001 high, as any drawing may be saved, read on a fresh
// machine; the same runs in the view a new drawing has show that nothing else changed.
TEST(BoundedLoops, TheEdgeSearchesAnswerInADrawingWhoseViewIsATenThousandthHigh)
{
    e2e::TempFolder folder;
    const fs::path pipe = folder / "pipe.dxf";
    const e2e::CadhostResult drawn = runCapped(folder, kMainRun, {"-o", pipe.string()});
    ASSERT_EQ(drawn.status, 0) << drawn.transcript << drawn.errors;

    // The active viewport's height (group 40 after the name *Active) set to 0.0001.
    std::string text = e2e::readText(pipe);
    const std::size_t active = text.find("\n*Active");
    ASSERT_NE(active, std::string::npos);
    const std::size_t height = text.find("\n 40\n", active);
    ASSERT_NE(height, std::string::npos);
    const std::size_t value = height + 5;
    text.replace(value, text.find('\n', value) - value, "0.0001");
    const fs::path tiny = folder / "tiny-view.dxf";
    std::ofstream(tiny, std::ios::binary) << text;

    for (const EdgeTool& tool : kEdgeTools)
        for (const fs::path& input : {pipe, tiny}) {
            SCOPED_TRACE(std::string(tool.name) + " in " + input.filename().string());
            e2e::TempFolder later;
            const fs::path out = later / "out.dxf";
            const e2e::CadhostResult result =
                runCapped(later, tool.script, {"-i", input.string(), "-o", out.string()});
            ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
            expectEdgeFound(tool, result, out);
        }
}

// "TSeite" on a bare line with the branch point 1e300 below: no pipe edge lies beside the line,
// so after a search over the drawing the user is asked for it; Escape ends the command.
TEST(BoundedLoops, TheTeesEdgeSearchAnswersForABranchAWholeDoubleAway)
{
    e2e::TempFolder folder;
    const fs::path out = folder / "far.dxf";
    const e2e::CadhostResult result = runCapped(folder,
                                                "TvxMedien\nGewerk\nH\nTvxMedien\nMedium\nVL\n"
                                                "LINE\n0,0\n5000,0\n\n"
                                                "ROHR\nTSeite\n1000,0\n\n1000,-1e300\n#esc\n",
                                                {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Rohrkante")) << result.transcript;
    EXPECT_EQ(modelSpaceCount(out), 1u) << "the line alone";
    EXPECT_EQ(e2e::independentCheck(out), "");
}

// ---- scheme files -------------------------------------------------------------------------------

const std::string kSanitaryScheme = "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n"
                                    "#desktop press bnSchemaAssistentS\n#wait 200\n";

// A new drawing of the scheme type, the drinking-water scheme generator opened from its button,
// the file loaded with "Laden...", then the dialog's `button`.
e2e::CadhostResult loadSchemeFile(const e2e::TempFolder& folder, const fs::path& file,
                                  const char* button, const fs::path& out)
{
    return runCapped(folder,
                     kSanitaryScheme + "#file " + file.string() +
                         "\n#dialog DlgSchemeGenerator | Laden\n#dialog DlgSchemeGenerator | " +
                         button + "\n",
                     {"-o", out.string()});
}

std::string exampleScheme()
{
    return e2e::readText(fs::path(TVX_SOURCE_DIR) / "examples/drinking-water-house.scheme");
}

// The x of the washbasin and the WC that stand side by side in the ground floor.
std::pair<double, double> groundFloorPair(const fs::path& drawing)
{
    const std::vector<Point3d> basins = referencesNamed(drawing, "S_Waschtisch");
    const std::vector<Point3d> wcs = referencesNamed(drawing, "S_WC");
    if (basins.empty() || wcs.empty())
        return {0, 0};
    return {basins.front().x, wcs.front().x};
}

// The example's drinking-water scheme with its distance between consumers of 0.3 m, and the same
// file with 1e300: loaded through "Laden...", the distance is held to the options dialog's 5 m
// and said so; the WC then stands 4.7 m further from the washbasin than in the ordinary scheme.
TEST(BoundedLoops, ASchemeFilesSymbolDistanceIsHeldToTheOptionsDialogsRange)
{
    e2e::TempFolder folder;
    const fs::path ordinaryFile = folder / "ordinary.scheme";
    const fs::path farFile = folder / "far.scheme";
    std::string text = exampleScheme();
    std::ofstream(ordinaryFile, std::ios::binary) << text;
    text.replace(text.find("SymbolDist=0.3"), 14, "SymbolDist=1e300");
    std::ofstream(farFile, std::ios::binary) << text;

    std::pair<double, double> pairs[2];
    for (int k = 0; k < 2; ++k) {
        e2e::TempFolder runFolder;
        const fs::path out = runFolder / "scheme.dxf";
        const e2e::CadhostResult result =
            loadSchemeFile(runFolder, k == 0 ? ordinaryFile : farFile, "Zeichnen", out);
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        EXPECT_EQ(result.hasLine("SymbolDist 1e+300 liegt nicht zwischen 0.05 und 5; es gilt 5."),
                  k == 1)
            << result.transcript;
        pairs[k] = groundFloorPair(out);
        EXPECT_EQ(e2e::independentCheck(out), "");
        auto db = e2e::readDrawing(out);
        ASSERT_TRUE(db);
        TARVEXVARS store(db.get());
        CString stored;
        ASSERT_TRUE(store.get("SchemeDefinition_S", stored, 0));
        EXPECT_NE(stored.str().find(k == 0 ? "SymbolDist#d=0.3" : "SymbolDist#d=5\n"),
                  std::string::npos)
            << stored.GetString();
    }
    ASSERT_NE(pairs[0].second, 0.0);
    EXPECT_NEAR((pairs[1].second - pairs[1].first) - (pairs[0].second - pairs[0].first), 4700,
                1e-6);
}

// A scheme file of 99,000 storeys on one strand (the old bound of cells let it through and it drew
// a scheme 297 km high): refused through "Laden..." with the bound, nothing drawn, the canvas
// keeps the new scheme; a file of 200 storeys, the bound, is drawn.
TEST(BoundedLoops, ASchemeFileOfMoreStoreysThanASchemeHasIsRefused)
{
    const auto storeys = [](int count) {
        std::string text = "<Root>\n\tNetType=0\n\tVersion=3\n";
        for (int i = 0; i < count; ++i)
            text += "\t<Storey>\n\t\tHeight=3000\n\t\t<Strang>\n\t\t\t<R>\n\t\t\t\t<0>\n"
                    "\t\t\t\t\tBlockName=S_Waschtisch\n\t\t\t\t</0>\n\t\t\t</R>\n"
                    "\t\t</Strang>\n\t</Storey>\n";
        return text + "\t<StrangData>\n\t\tName=Strang 1\n\t</StrangData>\n</Root>\n";
    };
    e2e::TempFolder folder;
    const fs::path tall = folder / "tall.scheme";
    std::ofstream(tall, std::ios::binary) << storeys(99000);
    const fs::path out = folder / "refused.dxf";
    const e2e::CadhostResult refused = loadSchemeFile(folder, tall, "Beenden", out);
    EXPECT_NE(refused.status, 128 + SIGXCPU) << refused.transcript;
    EXPECT_TRUE(refused.hasLine("Das Strangschema hat 99000 Geschosse; ein Strangschema hat "
                                "höchstens 200 Geschosse. Es wird nicht gelesen."))
        << refused.transcript;
    EXPECT_EQ(referencesNamed(out, "S_Waschtisch").size(), 0u);
    EXPECT_EQ(e2e::independentCheck(out), "");

    e2e::TempFolder bound;
    const fs::path highest = bound / "highest.scheme";
    std::ofstream(highest, std::ios::binary) << storeys(200);
    const fs::path drawn = bound / "drawn.dxf";
    const e2e::CadhostResult result = loadSchemeFile(bound, highest, "Zeichnen", drawn);
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::vector<Point3d> basins = referencesNamed(drawn, "S_Waschtisch");
    ASSERT_EQ(basins.size(), 200u);
    // A storey 3000 high above the other: the top basin 199 storeys above the lowest.
    double lowest = basins.front().y, highestY = basins.front().y;
    for (const Point3d& p : basins) {
        lowest = std::min(lowest, p.y);
        highestY = std::max(highestY, p.y);
    }
    EXPECT_NEAR(highestY - lowest, 199 * 3000.0, 1e-6);
    EXPECT_EQ(e2e::independentCheck(drawn), "");
}

} // namespace
