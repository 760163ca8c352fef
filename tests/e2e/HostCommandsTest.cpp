// cadhost as a CAD host: the query and settings palettes' nine buttons pressed by a new user,
// each command answering; a drawing of another program's code page round-tripped in place; its
// dimensions and leaders moved.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Proxy.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

using namespace e2e;

namespace {

namespace fs = std::filesystem;

bool inOrder(const std::string& text, const std::vector<std::string>& parts)
{
    size_t at = 0;
    for (const std::string& part : parts) {
        const size_t found = text.find(part, at);
        if (found == std::string::npos) {
            ADD_FAILURE() << "missing or out of order: " << part;
            return false;
        }
        at = found + part.size();
    }
    return true;
}

// Each button of the query palette ("Abfragen") and of the settings palette ("Einstellungen")
// pressed once, with the answers a user gives its command.
const char* const kPaletteScript = R"(RECTANG
0,0
3000,2000
CIRCLE
1500,1000
500
#desktop DlgAbfragen | Abstand
0,0
3000,2000
#desktop DlgAbfragen | Flaeche
0,0
3000,0
3000,2000
0,2000

#desktop DlgAbfragen | Flaeche
A
O
3000,1000
S
O
2000,1000
X
#desktop DlgAbfragen | IDPunkt
100,200
#desktop DlgAbfragen | Liste
3000,1000

#desktop DlgAbfragen | Status
#desktop DlgAbfragen | Zeit

#dialog Units | @describe= | LUPREC=2 | INSUNITS=4 | OK
#desktop DlgEinstellungen | Einheiten
#dialog Options | @describe= | PICKBOX=5 | OK
#desktop DlgEinstellungen | AuswahlmodiGriffe
#dialog PointStyle | PDMODE=3 | PDSIZE=25 | OK
#desktop DlgEinstellungen | Punktstil
POINT
1500,1000
#desktop DlgAbfragen | Abstand
0,0
3000,2000
)";

} // namespace

TEST(HostCommands, EveryButtonOfTheQueryAndSettingsPalettesAnswers)
{
    TempFolder folder;
    TempFolder home;
    const fs::path out = folder / "abfragen.dxf";
    auto run = runCadhostFresh(folder, home.path(), kPaletteScript, {"-o", out.string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_FALSE(run.hasLine("Unknown command")) << run.transcript;
    EXPECT_FALSE(run.hasLine("nicht verfügbar")) << run.transcript;
    EXPECT_TRUE(
        inOrder(run.transcript,
                {
                    // Abstand: the distance of the rectangle's diagonal, computed by hand.
                    "Command: _DIST",
                    "Distance = 3605.5513,  Angle in XY Plane = 34,  Angle from XY Plane = 0",
                    "Delta X = 3000.0000,  Delta Y = 2000.0000,  Delta Z = 0.0000",
                    // Fläche: the rectangle by its corners, then rectangle less circle.
                    "Command: _AREA",
                    "Area = 6000000.0000, Perimeter = 10000.0000",
                    "Command: _AREA",
                    "Total area = 6000000.0000",
                    "Area = 785398.1634, Circumference = 3141.5927",
                    "Total area = 5214601.8366",
                    // ID-Punkt, Liste, Status, Zeit.
                    "Command: _ID",
                    "X = 100.0000     Y = 200.0000     Z = 0.0000",
                    "Command: _LIST",
                    "LWPOLYLINE     Layer: \"0\"",
                    "area 6000000.0000",
                    "Command: _STATUS",
                    " objects in ",
                    "X = 3000.0000     Y = 2000.0000     Z = 0.0000",
                    "Command: _TIME",
                    "Total editing time:",
                    "Enter option [Display/ON/OFF/Reset]:",
                    // Einheiten, Auswahlmodi/Griffe (the options on the selection tab), Punktstil.
                    "Command: ._UNITS",
                    "Dialog \"Units\" \"Drawing Units\"",
                    "Units: lengths Decimal (1234.57), angles Decimal Degrees (45), insertion in "
                    "Millimeters.",
                    "Command: ._+OPTIONS",
                    "Tab index <0>: 8",
                    "Tab (Tab shown) = 8 (Selection)",
                    "Options: OK",
                    "Command: ._PTYPE",
                    "Point style: x, size 25.00 units.",
                    // The units now set: two decimals.
                    "Distance = 3605.55,  Angle in XY Plane = 34",
                }))
        << run.transcript;

    // The settings are the drawing's, where other programs read them.
    const tvxtest::PythonRun header = tvxtest::runPythonSnippet(
        "import sys, ezdxf\n"
        "h = ezdxf.readfile(sys.argv[1]).header\n"
        "print(h['$LUPREC'], h['$INSUNITS'], h['$PDMODE'], h['$PDSIZE'])\n",
        {out.string()});
    if (header.output.find("No module named") == std::string::npos) {
        EXPECT_EQ(header.output, "2 4 3 25.0\n");
    }
    checkDrawingAndPicture(out, "abfragen.png");
}

// The desktop's buttons and menu entries that paste host commands, pressed and answered as a user
// does: the drafting settings on the snap and grid tab, the text style dialog from the legend
// palette, and the drawing aids' zoom to 1:50.
TEST(HostCommands, TheButtonsThatPasteHostDialogsAndZoomsAnswer)
{
    TempFolder folder;
    TempFolder home;
    const fs::path out = folder / "einstellungen.dxf";
    auto run = runCadhostFresh(folder, home.path(),
                               "#dialog DraftingSettings | GRIDMODE=1 | SNAPANG=0.5 | OK\n"
                               "#desktop press bnZeichnungshilfen\n"
                               "GRIDMODE\n\n"
                               "SNAPANG\n\n"
                               "#dialog TextStyle | Style=NORM | Font=isocp.shx | "
                               "WidthFactor=0.8 | OK\n"
                               "#desktop DlgLegende | TextstilBefehl\n"
                               "#desktop DlgZeichnen | Zeichenhilfen\n"
                               "4-Zoom\n"
                               "m50\n"
                               "VIEWSIZE\n",
                               {"-o", out.string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    // The zoom: a landscape sheet of 297 at 1:50.
    EXPECT_TRUE(
        inOrder(run.transcript,
                {"Command: ._+DSETTINGS", "Tab index <0>: 0", "Drafting Settings: OK",
                 "Enter new value for GRIDMODE <1>: ", "Enter new value for SNAPANG <0.5000>: ",
                 "Command: ._STYLE", "NORM is now the current text style.", "Command: '._ZOOMMSTAB",
                 "View at scale 1:50.", "VIEWSIZE = 14850.0000 (read only)"}))
        << run.transcript;
    // The new style current where other programs read it, its font and width factor as typed
    // and the height a new style has.
    const tvxtest::PythonRun header = tvxtest::runPythonSnippet(
        "import sys, ezdxf\n"
        "d = ezdxf.readfile(sys.argv[1])\n"
        "s = d.styles.get('NORM')\n"
        "print(d.header['$TEXTSTYLE'], s.dxf.font, s.dxf.width, s.dxf.height)\n",
        {out.string()});
    if (header.output.find("No module named") == std::string::npos) {
        EXPECT_EQ(header.output, "NORM isocp.shx 0.8 0.0\n");
    }
    EXPECT_EQ(independentCheck(out), "");
}

namespace {

// A drawing of a Central European program (ANSI_1250) with Polish and Czech texts, a dimension
// with its picture block and a leader.
std::string centralEuropeanDrawing()
{
    auto g = [](std::initializer_list<std::pair<int, const char*>> groups) {
        std::string out;
        for (const auto& [code, value] : groups)
            out += std::to_string(code) + "\n" + value + "\n";
        return out;
    };
    std::string text = g({{0, "SECTION"},
                          {2, "HEADER"},
                          {9, "$ACADVER"},
                          {1, "AC1015"},
                          {9, "$DWGCODEPAGE"},
                          {3, "ANSI_1250"},
                          {9, "$HANDSEED"},
                          {5, "200"},
                          {0, "ENDSEC"},
                          {0, "SECTION"},
                          {2, "TABLES"},
                          {0, "TABLE"},
                          {2, "BLOCK_RECORD"},
                          {5, "1"},
                          {100, "AcDbSymbolTable"},
                          {70, "3"}});
    for (const auto& [handle, name] :
         {std::pair{"20", "*MODEL_SPACE"}, {"21", "*PAPER_SPACE"}, {"22", "*D1"}})
        text += g({{0, "BLOCK_RECORD"},
                   {5, handle},
                   {100, "AcDbSymbolTableRecord"},
                   {100, "AcDbBlockTableRecord"},
                   {2, name}});
    text += g({{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}});
    auto block = [&](const char* handle, const char* name, const std::string& body,
                     const char* end) {
        return g({{0, "BLOCK"},
                  {5, handle},
                  {100, "AcDbEntity"},
                  {8, "0"},
                  {100, "AcDbBlockBegin"},
                  {2, name},
                  {70, name[1] == 'D' ? "1" : "0"},
                  {10, "0.0"},
                  {20, "0.0"},
                  {30, "0.0"},
                  {3, name}}) +
               body +
               g({{0, "ENDBLK"}, {5, end}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockEnd"}});
    };
    text += block("30", "*MODEL_SPACE", "", "31") + block("32", "*PAPER_SPACE", "", "33");
    text += block("34", "*D1",
                  g({{0, "LINE"},
                     {5, "35"},
                     {100, "AcDbEntity"},
                     {8, "0"},
                     {100, "AcDbLine"},
                     {10, "0.0"},
                     {20, "10.0"},
                     {30, "0.0"},
                     {11, "100.0"},
                     {21, "10.0"},
                     {31, "0.0"}}),
                  "36");
    text += g({{0, "ENDSEC"},
               {0, "SECTION"},
               {2, "ENTITIES"},
               {0, "TEXT"},
               {5, "50"},
               {100, "AcDbEntity"},
               {8, "0"},
               {100, "AcDbText"},
               {10, "0.0"},
               {20, "0.0"},
               {30, "0.0"},
               {40, "2.5"},
               {1, "\xA3\xF3\x64\x9F \x8E\x6C\x75\x9D\x6F\x75\xE8\x6B\xFD \x6B\xF9\xF2"},
               {100, "AcDbText"},
               {0, "TEXT"},
               {5, "51"},
               {100, "AcDbEntity"},
               {8, "0"},
               {100, "AcDbText"},
               {10, "0.0"},
               {20, "5.0"},
               {30, "0.0"},
               {40, "2.5"},
               {1, "94\xB0"},
               {100, "AcDbText"},
               {0, "DIMENSION"},
               {5, "52"},
               {100, "AcDbEntity"},
               {8, "0"},
               {100, "AcDbDimension"},
               {2, "*D1"},
               {10, "100.0"},
               {20, "10.0"},
               {30, "0.0"},
               {11, "50.0"},
               {21, "12.0"},
               {31, "0.0"},
               {70, "33"},
               {3, "Standard"},
               {100, "AcDbAlignedDimension"},
               {13, "0.0"},
               {23, "0.0"},
               {33, "0.0"},
               {14, "100.0"},
               {24, "0.0"},
               {34, "0.0"},
               {0, "LEADER"},
               {5, "53"},
               {100, "AcDbEntity"},
               {8, "0"},
               {100, "AcDbLeader"},
               {3, "Standard"},
               {71, "1"},
               {72, "0"},
               {73, "3"},
               {74, "1"},
               {75, "0"},
               {40, "0.0"},
               {41, "0.0"},
               {76, "2"},
               {10, "0.0"},
               {20, "20.0"},
               {30, "0.0"},
               {10, "20.0"},
               {20, "40.0"},
               {30, "0.0"},
               {0, "ENDSEC"},
               {0, "EOF"}});
    return text;
}

} // namespace

TEST(HostCommands, ACentralEuropeanDrawingIsMovedInPlaceAndKeepsItsTexts)
{
    TempFolder folder;
    const fs::path drawing = folder / "plan.dxf";
    const std::string original = centralEuropeanDrawing();
    std::ofstream(drawing, std::ios::binary) << original;

    // Without -o the drawing is written back: reading it needed no repair.
    auto run =
        runCadhost(folder, "MOVE\nALL\n\n0,0\n100,50\n", {"--no-suite", "-i", drawing.string()});
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_FALSE(run.hasLine("repair")) << run.transcript;
    EXPECT_FALSE(run.hasLine("Cannot move")) << run.transcript;
    const std::string saved = readText(drawing);
    EXPECT_NE(saved, original);
    // The texts byte for byte as the file spelled them, the code page kept.
    for (const std::string& bytes :
         {std::string("\n\xA3\xF3\x64\x9F \x8E\x6C\x75\x9D\x6F\x75\xE8\x6B\xFD \x6B\xF9\xF2\n"),
          std::string("\n94\xB0\n"), std::string("\nANSI_1250\n")})
        EXPECT_NE(saved.find(bytes), std::string::npos) << bytes;

    auto db = readDrawing(drawing);
    ASSERT_TRUE(db);
    // The dimension's points, its picture and the leader's vertices went along.
    host::db::ObjectPtr<host::db::ProxyEntity> dim(db->getObjectId(host::db::Handle(0x52)));
    host::db::ObjectPtr<host::db::ProxyEntity> leader(db->getObjectId(host::db::Handle(0x53)));
    ASSERT_TRUE(dim && leader);
    auto has = [](const host::db::RawGroups& groups, int code, const char* value) {
        for (const auto g : groups)
            if (g.code == code && g.text == value)
                return true;
        return false;
    };
    EXPECT_TRUE(has(dim->groups(), 10, "200") && has(dim->groups(), 20, "60"));
    EXPECT_TRUE(has(dim->groups(), 13, "100") && has(dim->groups(), 14, "200"));
    EXPECT_TRUE(has(leader->groups(), 10, "120") && has(leader->groups(), 20, "90"));
    host::db::ObjectPtr<host::db::BlockTableRecord> picture(db->findBlock("*D1"));
    ASSERT_TRUE(picture);
    host::db::ObjectPtr<host::db::Line> line(picture->entityIds().front());
    EXPECT_EQ(line->start(), host::geom::Point3d(100, 60, 0));

    // Another program reads the moved drawing with the same texts.
    const tvxtest::PythonRun read =
        tvxtest::runPythonSnippet("import sys, ezdxf\n"
                                  "d = ezdxf.readfile(sys.argv[1])\n"
                                  "for e in d.modelspace().query('TEXT'):\n"
                                  "    print(e.dxf.text, e.dxf.insert.x)\n",
                                  {drawing.string()});
    if (read.output.find("No module named") == std::string::npos) {
        EXPECT_EQ(read.output, "Łódź Žluťoučký kůň 100.0\n94° 100.0\n");
    }
    EXPECT_EQ(independentCheck(drawing), "");
}

namespace {

// The line of the transcript that begins with `start` (leading blanks aside), or empty.
std::string lineStarting(const std::string& transcript, const std::string& start)
{
    size_t at = 0;
    while (at < transcript.size()) {
        size_t end = transcript.find('\n', at);
        if (end == std::string::npos)
            end = transcript.size();
        const std::string line = transcript.substr(at, end - at);
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line.compare(first, start.size(), start) == 0)
            return line.substr(first);
        at = end + 1;
    }
    return {};
}

} // namespace

// PSLTSCALE and the drawing's creation time are kept with the drawing: set in a new drawing,
// saved and opened again, they are what they were, and the settings palette's linetype factor
// keeps its meaning (multiplied by scale 1:50 and drawing unit 1 with PSLTSCALE 0).
TEST(HostCommands, PsltscaleAndTheCreationTimeHoldAcrossSaveAndReopen)
{
    TempFolder folder;
    TempFolder home;
    const fs::path first = folder / "erste.dxf";
    const auto made = std::time(nullptr);
    const CadhostResult created =
        runCadhostFresh(folder, home.path(), "PSLTSCALE\n0\nTIME\n\n", {"-o", first.string()});
    ASSERT_EQ(created.status, 0) << created.transcript << created.errors;
    const std::string createdLine = lineStarting(created.transcript, "Created:");
    ASSERT_FALSE(createdLine.empty()) << created.transcript;
    EXPECT_EQ(createdLine.find("not recorded"), std::string::npos) << createdLine;
    // The year the drawing was made in, as the local clock shows it.
    char year[8];
    std::strftime(year, sizeof year, "%Y", std::localtime(&made));
    EXPECT_NE(createdLine.find(year), std::string::npos) << createdLine;

    const fs::path second = folder / "zweite.dxf";
    const CadhostResult reopened = runCadhostFresh(
        folder, home.path(),
        "TIME\n\nPSLTSCALE\n\n#desktop DlgEinstellungen | Linientypfaktor=3 | Fuellen\n",
        {"-i", first.string(), "-o", second.string()});
    ASSERT_EQ(reopened.status, 0) << reopened.transcript << reopened.errors;
    EXPECT_EQ(lineStarting(reopened.transcript, "Created:"), createdLine);
    EXPECT_TRUE(reopened.hasLine("Enter new value for PSLTSCALE <0>:")) << reopened.transcript;
    auto db = readDrawing(second);
    ASSERT_TRUE(db);
    EXPECT_DOUBLE_EQ(db->ltscale(), 150.0); // 3 × 50 × 1
    EXPECT_NE(readText(second).find("$PSLTSCALE\n 70\n0\n"), std::string::npos);
}

// A plan of 6000 x 4000 with a circle beyond its right edge, zoomed to its extents and saved: the
// drawing keeps that view and its extents where other programs read them; opened again and saved
// without a zoom it keeps them still. An empty drawing says it has no extents, as others do.
TEST(HostCommands, ADrawingKeepsTheViewItWasSavedInAndItsExtents)
{
    ASSERT_TRUE(tvxtest::ezdxfAvailable())
        << "python3 with ezdxf is needed (scripts/install-deps.sh)";
    TempFolder folder;
    TempFolder home;
    const fs::path plan = folder / "plan.dxf";
    const CadhostResult zoomed = runCadhostFresh(folder, home.path(),
                                                 "RECTANG\n0,0\n6000,4000\n"
                                                 "CIRCLE\n6000,2000\n300\n"
                                                 "ZOOM\nE\n",
                                                 {"-o", plan.string()});
    ASSERT_EQ(zoomed.status, 0) << zoomed.transcript << zoomed.errors;
    expectWithinGuards(zoomed, "a plan zoomed to its extents and saved", 20.0, 300);
    const fs::path again = folder / "wieder.dxf";
    const CadhostResult reopened =
        runCadhostFresh(folder, home.path(), "LINE\n100,100\n200,200\n\n",
                        {"-i", plan.string(), "-o", again.string()});
    ASSERT_EQ(reopened.status, 0) << reopened.transcript << reopened.errors;
    const fs::path empty = folder / "leer.dxf";
    const CadhostResult nothing = runCadhostFresh(folder, home.path(), "", {"-o", empty.string()});
    ASSERT_EQ(nothing.status, 0) << nothing.transcript << nothing.errors;

    const tvxtest::PythonRun read = tvxtest::runPythonSnippet(
        "import sys, ezdxf\n"
        "for f in sys.argv[1:]:\n"
        "    d = ezdxf.readfile(f)\n"
        "    v = d.viewports.get('*Active')[0].dxf\n"
        "    print('view %.4f %.4f %.4f %.6f' % (v.center[0], v.center[1], v.height,"
        " v.aspect_ratio))\n"
        "    print('extents', tuple(d.header['$EXTMIN']), tuple(d.header['$EXTMAX']))\n",
        {plan.string(), again.string(), empty.string()});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    // Extents 0..6300 x 0..4000; the view is as wide as a landscape sheet (420:297), so the width
    // sets the height: 6300 x 297 / 420 = 4455, around the centre (3150, 2000).
    const std::string framed = "view 3150.0000 2000.0000 4455.0000 1.414141\n"
                               "extents (0.0, 0.0, 0.0) (6300.0, 4000.0, 0.0)\n";
    // A new drawing's view is the sheet at the origin, 297 high; it has no extents.
    EXPECT_EQ(read.output, framed + framed +
                               "view 210.0000 148.5000 297.0000 1.414141\n"
                               "extents (1e+20, 1e+20, 1e+20) (-1e+20, -1e+20, -1e+20)\n");
    for (const fs::path& drawing : {plan, again, empty})
        EXPECT_EQ(independentCheck(drawing), "") << drawing;
}

// DIST between points whose deltas are so large (or small) that their squares leave the range of
// numbers: the distance is the right finite figure, as the deltas are.
TEST(HostCommands, DistMeasuresDistancesBeyondTheSquaresRange)
{
    TempFolder folder;
    TempFolder home;
    const CadhostResult run = runCadhostFresh(folder, home.path(),
                                              "LUNITS\n1\n"
                                              "DIST\n-1e200,0\n2e200,4e200\n"
                                              "DIST\n0,0,0\n0,3e-200,4e-200\n"
                                              "DIST\n0,0\nM\n3e300,0\n3e300,4e300\n\n",
                                              {});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(inOrder(run.transcript,
                        {
                            "Distance = 5.0000E+200,  Angle in XY Plane = 53,",
                            "Delta X = 3.0000E+200,  Delta Y = 4.0000E+200,",
                            "Distance = 5.0000E-200,  Angle in XY Plane = 90,",
                            // 3e300 along X, then 4e300 along Y: 7e300 in all.
                            "Distance = 3.0000E+300",
                            "Distance = 7.0000E+300",
                        }))
        << run.transcript;
    EXPECT_FALSE(run.hasLine("= inf")) << run.transcript;
    expectWithinGuards(run, "DIST beyond the squares' range", 20.0, 300);
}
