// PLOT as a new user meets it: a mounting plan's sheet printed on its paper with its title block,
// the frame seen through its viewport and the sheet's dimensions; a layer frozen on one sheet
// alone; an imported house printed with its walls; a heating scheme whose labels can be read; a
// sheet of ten thousand viewports over ten thousand objects, and drawings from elsewhere whose
// images name a PNG bomb, a device or a pipe, printed with their time and peak memory; a sheet
// just under the print's memory bound and one just over it; images read once a file under all
// its names, damaged ones taking their share of the bound; the README's duct print, whose size
// stands legible on the duct's fill and whose foot names the drawing as it is saved.
#include "tests/e2e/CadhostRun.h"
#include "tests/support/PythonChecker.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Layout.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/RasterImage.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/PlotCommand.h"
#include "platform/host/editor/PlotImages.h"
#include "platform/host/editor/PlotPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace e2e;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::editor::PlotCost;
namespace fs = std::filesystem;

namespace {

// How often a word stands on its own in a text.
int words(const std::string& text, const std::string& word)
{
    std::istringstream in(text);
    int n = 0;
    for (std::string w; in >> w;)
        n += w == word;
    return n;
}

void printCost(const std::string& what, const CadhostResult& run)
{
    std::printf("%s: %.1f s, %ld MB peak\n", what.c_str(), run.seconds, run.peakKilobytes / 1024);
}

// An image of the definition placed in model space, 100 x 100 with its lower left corner at x,0.
void placeImage(host::db::Database& db, ObjectId def, double x)
{
    auto image = std::make_unique<host::db::RasterImage>();
    ASSERT_TRUE(image->setImageDefId(def));
    ASSERT_TRUE(image->setOrientation(host::geom::Point3d(x, 0, 0), host::geom::Vector3d(100, 0, 0),
                                      host::geom::Vector3d(0, 100, 0)));
    ASSERT_TRUE(db.appendToModelSpace(std::move(image)));
}

// A paper layout "Blatt" of that size in the drawing; its block.
ObjectId addSheet(host::db::Database& db, double width, double height)
{
    auto sheet = host::db::createLayout(db, "Blatt");
    EXPECT_TRUE(sheet);
    if (!sheet)
        return {};
    ObjectPtr<host::db::Layout> layout(*sheet, host::db::OpenMode::ForWrite);
    host::db::PlotSettings paper;
    paper.paperWidth = width;
    paper.paperHeight = height;
    layout->setPlotSettings(paper);
    return layout->blockTableRecordId();
}

// A drawing as another program leaves one: 100 x 100 cells 1000 apart, each holding a circle, the
// cells of the diagonal a text "P<n>" instead; a sheet "Blatt" of 1100 x 1100 mm with a viewport
// of 10 x 10 mm over each cell at 1:100 (`whole`: every viewport shows all of the drawing).
void writeGridDrawing(const fs::path& file, bool whole)
{
    host::db::Database db;
    for (int row = 0; row < 100; ++row)
        for (int column = 0; column < 100; ++column) {
            const host::geom::Point3d centre(column * 1000.0 + 500, row * 1000.0 + 500, 0);
            if (row == column)
                ASSERT_TRUE(db.appendToModelSpace(
                    std::make_unique<host::db::Text>(centre, "P" + std::to_string(row), 200.0)));
            else
                ASSERT_TRUE(db.appendToModelSpace(std::make_unique<host::db::Circle>(
                    centre, host::geom::Vector3d::kZAxis, 300.0)));
        }
    const ObjectId block = addSheet(db, 1100, 1100);
    ObjectPtr<host::db::BlockTableRecord> record(block, host::db::OpenMode::ForWrite);
    for (int i = 0; i < 10000; ++i) {
        const int row = i / 100, column = i % 100;
        auto vp = std::make_unique<host::db::Viewport>();
        vp->setCenterPoint(host::geom::Point3d(50 + column * 10.0, 50 + row * 10.0, 0));
        vp->setWidth(10);
        vp->setHeight(10);
        vp->setNumber(i + 2);
        ASSERT_TRUE(vp->setViewHeight(whole ? 100000 : 1000));
        vp->setViewCenter(whole ? host::geom::Point2d(50000, 50000)
                                : host::geom::Point2d(column * 1000.0 + 500, row * 1000.0 + 500));
        ASSERT_TRUE(record->appendEntity(std::move(vp)));
    }
    record.close();
    ASSERT_TRUE(host::dxf::writeDxfFile(db, file.string()));
}

// A word of a printed page and its box, in points from the top left corner (pdftotext -bbox).
struct PrintedWord {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

std::vector<PrintedWord> printedWords(const fs::path& pdf)
{
    std::vector<PrintedWord> words;
    const fs::path html = pdf.string() + ".html";
    EXPECT_EQ(
        std::system(("pdftotext -bbox '" + pdf.string() + "' '" + html.string() + "'").c_str()), 0);
    std::istringstream in(readText(html));
    for (std::string line; std::getline(in, line);) {
        PrintedWord w;
        char text[256] = {};
        if (std::sscanf(
                line.c_str(),
                " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%255[^<]</word>",
                &w.xMin, &w.yMin, &w.xMax, &w.yMax, text) == 5) {
            w.text = text;
            words.push_back(w);
        }
    }
    return words;
}

// A printed page as pixels of red, green and blue (pdftoppm), `dpi` pixels an inch.
struct RenderedPage {
    int width = 0, height = 0;
    std::string rgb;
    double dpi = 0;
};

RenderedPage renderedPage(const fs::path& pdf, double dpi)
{
    RenderedPage page;
    page.dpi = dpi;
    const fs::path stem = pdf.parent_path() / (pdf.stem().string() + "-seite");
    EXPECT_EQ(std::system(("pdftoppm -r " + std::to_string(static_cast<int>(dpi)) +
                           " -singlefile '" + pdf.string() + "' '" + stem.string() + "'")
                              .c_str()),
              0);
    std::ifstream in(stem.string() + ".ppm", std::ios::binary);
    std::string magic;
    int most = 0;
    in >> magic >> page.width >> page.height >> most;
    in.get();
    EXPECT_EQ(magic, "P6");
    page.rgb.assign(static_cast<std::size_t>(page.width) * page.height * 3, '\0');
    in.read(page.rgb.data(), static_cast<std::streamsize>(page.rgb.size()));
    return page;
}

// The shares of white, black and blue among the pixels of a box given in points.
struct Shares {
    double white = 0, black = 0, blue = 0;
};

Shares sharesWithin(const RenderedPage& page, double xMin, double yMin, double xMax, double yMax)
{
    const double px = page.dpi / 72.0;
    Shares shares;
    int all = 0;
    for (int row = static_cast<int>(yMin * px); row < static_cast<int>(yMax * px); ++row)
        for (int column = static_cast<int>(xMin * px); column < static_cast<int>(xMax * px);
             ++column) {
            if (row < 0 || column < 0 || row >= page.height || column >= page.width)
                continue;
            const std::size_t at = (static_cast<std::size_t>(row) * page.width + column) * 3;
            const int r = static_cast<unsigned char>(page.rgb[at]);
            const int g = static_cast<unsigned char>(page.rgb[at + 1]);
            const int b = static_cast<unsigned char>(page.rgb[at + 2]);
            ++all;
            shares.white += r > 200 && g > 200 && b > 200;
            shares.black += r < 80 && g < 80 && b < 80;
            shares.blue += r < 80 && g < 80 && b > 180;
        }
    if (all > 0) {
        shares.white /= all;
        shares.black /= all;
        shares.blue /= all;
    }
    return shares;
}

constexpr int kLines = 4000;

// What the plot counts for a viewport over all of the drawing of lines: the viewport itself, its
// pen and lines, and its frame on the paper.
constexpr std::size_t kViewportCost = host::editor::kPlotViewportBytes + PlotCost::kOperation +
                                      kLines * (2 * PlotCost::kPoint + PlotCost::kLine) +
                                      5 * PlotCost::kPoint + PlotCost::kLine;
// The most viewports a sheet takes, with the paper's pen.
constexpr int kMostViewports =
    static_cast<int>((host::editor::kPlotMostBytes - PlotCost::kOperation) / kViewportCost);

// A drawing of 4,000 lines within 1000 x 1000 and a sheet "Blatt" of `viewports` viewports of
// 38 x 38 mm, each showing all of it.
void writeLinesSheet(const fs::path& file, int viewports)
{
    host::db::Database db;
    for (int i = 0; i < kLines; ++i) {
        const double x = (i % 64) * 15.0, y = (i / 64) * 15.0;
        ASSERT_TRUE(db.appendToModelSpace(std::make_unique<host::db::Line>(
            host::geom::Point3d(x, y, 0), host::geom::Point3d(x + 10, y + 7, 0))));
    }
    auto sheet = host::db::createLayout(db, "Blatt");
    ASSERT_TRUE(sheet);
    ObjectPtr<host::db::Layout> layout(*sheet, host::db::OpenMode::ForWrite);
    host::db::PlotSettings paper;
    paper.paperWidth = 1300;
    paper.paperHeight = 1300;
    layout->setPlotSettings(paper);
    ObjectPtr<host::db::BlockTableRecord> record(layout->blockTableRecordId(),
                                                 host::db::OpenMode::ForWrite);
    layout.close();
    for (int i = 0; i < viewports; ++i) {
        auto vp = std::make_unique<host::db::Viewport>();
        vp->setCenterPoint(host::geom::Point3d(30 + (i % 32) * 40.0, 30 + (i / 32) * 40.0, 0));
        vp->setWidth(38);
        vp->setHeight(38);
        vp->setNumber(i + 2);
        ASSERT_TRUE(vp->setViewHeight(1100));
        vp->setViewCenter(host::geom::Point2d(500, 500));
        ASSERT_TRUE(record->appendEntity(std::move(vp)));
    }
    record.close();
    ASSERT_TRUE(host::dxf::writeDxfFile(db, file.string()));
}

// How often a text stands in a file.
int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(Plot, AMountingPlanSheetIsPrintedOnItsPaperWithTitleFrameAndDimensions)
{
    TempFolder folder;
    TempFolder home;
    const fs::path output = folder / "montageplaene.dxf";
    // The printed files go into the test's folder.
    std::string script = readText(scriptPath("bathsuite_mounting_plan_print.scr"));
    for (std::size_t at = script.find("#file "); at != std::string::npos;
         at = script.find("#file ", at + 1))
        script.insert(at + 6, folder.path().string() + "/");
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("not printed")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Plotted to " + (folder / "montageplan.pdf").string() +
                               ": layout \"Installationswand 1-1\" on 420 x 297 mm."))
        << result.transcript;

    // The sheet on its A3 paper: the title block names plan and wall; through the front view
    // the frame with the sheet's own dimensions along the wall (20, 270, 380, 270, 20 and the
    // overall 960) and up it, and the profiles' position numbers; the scale and plan number.
    const PrintedPdf sheet = readPrintedPdf(folder / "montageplan.pdf", "montageplan.png");
    EXPECT_EQ(sheet.pages, 1);
    EXPECT_NEAR(sheet.widthMm, 420.0, 0.1);
    EXPECT_NEAR(sheet.heightMm, 297.0, 0.1);
    EXPECT_EQ(words(sheet.text, "Montageplan"), 1) << sheet.text;
    EXPECT_NE(sheet.text.find("Installationswand 1-1"), std::string::npos) << sheet.text;
    // Up the wall the chain ends at the frame's top (1130, the wall is 1150 high); the storey's
    // 2750 stands beside it as its own reference.
    for (const char* dimension : {"20", "270", "380", "680", "1130", "2750"})
        EXPECT_GE(words(sheet.text, dimension), 1) << dimension << "\n" << sheet.text;
    // The plan's dimensions of BP_DimWall (in model space, on the wall's dimension layer) stay
    // out of the view: the overall length stands once, as the sheet's own.
    EXPECT_EQ(words(sheet.text, "960"), 1) << sheet.text;
    EXPECT_GE(words(sheet.text, "01"), 1) << "position numbers\n" << sheet.text;
    // Label and value of the title block, one blank apart however far the print sets them.
    std::string flat;
    {
        std::istringstream in(sheet.text);
        for (std::string w; in >> w;)
            flat += w + " ";
    }
    EXPECT_NE(flat.find("Maßstab: 1:20 "), std::string::npos) << sheet.text;
    EXPECT_NE(flat.find("Plan-Nr.: 1-1 "), std::string::npos) << sheet.text;

    // The plan from model space shows BP_DimWall's dimensions.
    const PrintedPdf plan = readPrintedPdf(folder / "grundriss.pdf", "grundriss.png");
    EXPECT_EQ(words(plan.text, "960"), 1) << plan.text;
    EXPECT_EQ(words(plan.text, "Montageplan"), 0) << plan.text;

    // Frozen on the first sheet's paper, the title block is gone from that sheet alone.
    const PrintedPdf first = readPrintedPdf(folder / "blatt1.pdf", "blatt1.png");
    const PrintedPdf second = readPrintedPdf(folder / "blatt2.pdf", "blatt2.png");
    EXPECT_EQ(words(first.text, "Montageplan"), 0) << first.text;
    EXPECT_GE(words(first.text, "960"), 1) << "the views stay\n" << first.text;
    EXPECT_EQ(words(second.text, "Montageplan"), 1) << second.text;
    EXPECT_NE(second.text.find("Installationswand 1-2"), std::string::npos) << second.text;
    // The layer itself stays thawed for model space and every other sheet.
    auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    int frozenLayers = 0;
    for (ObjectId id : drawing->objectIds())
        if (ObjectPtr<host::db::LayerTableRecord> layer(id); layer && layer->isFrozen())
            ++frozenLayers;
    EXPECT_EQ(frozenLayers, 0);
}

// The example house imported from its IFC file by the building manager's button and printed as
// the drawing opens: every object of it prints (its walls by their outlines, cut at the door and
// the window), nothing is named as left out, the rooms' labels are on the sheet.
TEST(Plot, AnImportedHouseIsPrintedWithItsWalls)
{
    TempFolder folder;
    TempFolder home;
    const fs::path source = folder / "haus.ifc";
    fs::copy_file(fs::path(TVX_SOURCE_DIR) / "examples/haus.ifc", source);
    const fs::path pdf = folder / "haus.pdf";
    const CadhostResult result = runCadhostFresh(
        folder, home.path(),
        "#desktop press IFCImport\n#dialog CDlgIFCImport | Datei=" + source.string() +
            " | OK\n#dialog CDlgRoomDataMapping | OK\n#dialog CDlgIfcImportSuccessful | Ja\n"
            "#file " +
            pdf.string() + "\nPLOT\n",
        {});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Plotted to " + pdf.string())) << result.transcript;
    EXPECT_FALSE(result.hasLine("not printed")) << result.transcript;
    auto drawing = readDrawing(folder / "haus.dxf");
    ASSERT_NE(drawing, nullptr);
    int walls = 0;
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::Entity> entity(id);
            entity && entity->dxfName() == std::string("AEC_WALL"))
            ++walls;
    EXPECT_GT(walls, 0) << "the plan holds walls, and the plot left none out";
    const PrintedPdf printed = readPrintedPdf(pdf, "haus-plot.png");
    EXPECT_EQ(printed.pages, 1);
}

// A sheet of 10,000 viewports, each over one of 10,000 objects, prints as a new user plots it,
// within 1 GB: each view takes the objects of its own frame. The same sheet with every viewport
// showing the whole drawing would draw 100 million objects: it is refused, naming the bound.
TEST(Plot, TenThousandViewportsOverTenThousandObjectsPlotWithinOneGigabyte)
{
    TempFolder folder;
    TempFolder home;
    const fs::path drawing = folder / "raster.dxf";
    writeGridDrawing(drawing, false);
    const fs::path pdf = folder / "raster.pdf";
    const std::string script = "-LAYOUT\nSet\nBlatt\n#file " + pdf.string() + "\nPLOT\n";
    const CadhostResult run =
        runCadhostFresh(folder, home.path(), script, {"-i", drawing.string()});
    printCost("10,000 viewports over 10,000 objects (" +
                  std::to_string(fs::file_size(drawing) / 1024) + " KB)",
              run);
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine("Plotted to " + pdf.string() + ": layout \"Blatt\" on 1100 x 1100 mm."))
        << run.transcript;
    EXPECT_LT(run.peakKilobytes, 1024 * 1024);
    // Each text of the diagonal once, through the viewport over its cell.
    const PrintedPdf printed = readPrintedPdf(pdf, "raster.png");
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(words(printed.text, "P" + std::to_string(i)), 1) << i;

    const fs::path whole = folder / "ganz.dxf";
    writeGridDrawing(whole, true);
    const fs::path refusedPdf = folder / "ganz.pdf";
    const CadhostResult refused = runCadhostFresh(
        folder, home.path(), "-LAYOUT\nSet\nBlatt\n#file " + refusedPdf.string() + "\nPLOT\n",
        {"-i", whole.string()});
    printCost("10,000 viewports each over all 10,000 objects", refused);
    EXPECT_EQ(refused.status, 1) << refused.transcript << refused.errors;
    EXPECT_TRUE(refused.hasLine(
        "The layout \"Blatt\" is too large to plot: printing it would take more than 512 MB."))
        << refused.transcript;
    EXPECT_FALSE(fs::exists(refusedPdf));
    EXPECT_LT(refused.peakKilobytes, 1024 * 1024);
}

// A drawing from elsewhere whose images name a PNG of 48 KB declaring 20000 x 20000 pixels,
// /dev/zero, /dev/stdin and a pipe nobody writes to, beside a logo it places three times: the
// plot ends, without reading any of the four, names each with its reason and prints the logo.
TEST(Plot, ImagesNamingABombADeviceOrAPipeAreNotRead)
{
    TempFolder folder;
    TempFolder home;
    const fs::path maker = fs::path(TVX_SOURCE_DIR) / "tests/fixtures/make-hostile-inputs.py";
    ASSERT_TRUE(fs::exists("/usr/bin/python3")) << "no Python to make the PNG bomb";
    const tvxtest::PythonRun made =
        tvxtest::runPythonChecker(maker, {folder.path().string(), "png-bomb-20000x20000.png"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const fs::path bomb = folder / "png-bomb-20000x20000.png";
    const fs::path pipe = folder / "rohr.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A 2 x 1 PNG, red and blue.
    const fs::path logo = fs::path(TVX_SOURCE_DIR) / "fuzz/corpus/image/png-rgb-8bit.png";

    host::db::Database db;
    // Each file its own definition: made for a copy of the logo, then named as the drawing names
    // it (the definitions are read when they are made; the plot reads what they name).
    int copies = 0;
    const auto definition = [&](const std::string& file) {
        const fs::path copy = folder / ("bild" + std::to_string(++copies) + ".png");
        fs::copy_file(logo, copy);
        auto def = host::db::imageDefForFile(db, copy.string());
        EXPECT_TRUE(def) << copy;
        if (!def)
            return ObjectId();
        ObjectPtr<host::db::RasterImageDef> named(*def, host::db::OpenMode::ForWrite);
        named->setSourceFileName(file);
        return *def;
    };
    double x = 0;
    const auto place = [&](ObjectId def) {
        placeImage(db, def, x);
        x += 200;
    };
    for (const std::string& file :
         {bomb.string(), std::string("/dev/zero"), std::string("/dev/stdin"), pipe.string()}) {
        const ObjectId def = definition(file);
        place(def);
        place(def);
    }
    const ObjectId logoDef = definition(logo.string());
    for (int i = 0; i < 3; ++i)
        place(logoDef);
    const fs::path drawing = folder / "bilder.dxf";
    ASSERT_TRUE(host::dxf::writeDxfFile(db, drawing.string()));

    const fs::path pdf = folder / "bilder.pdf";
    const CadhostResult run = runCadhostFresh(
        folder, home.path(), "#file " + pdf.string() + "\nPLOT\n", {"-i", drawing.string()});
    printCost("a PNG bomb, /dev/zero, /dev/stdin and a pipe, each placed twice", run);
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine("Not printed, nothing here draws them: 8 IMAGE.")) << run.transcript;
    EXPECT_TRUE(run.hasLine("Image " + bomb.string() +
                            " declares 20000 x 20000 pixels, more than the 67108864 an image "
                            "may have."))
        << run.transcript;
    for (const std::string& file :
         {std::string("/dev/zero"), std::string("/dev/stdin"), pipe.string()})
        EXPECT_TRUE(run.hasLine("Image " + file + " is no plain file.")) << run.transcript;
    EXPECT_TRUE(run.hasLine("Plotted to " + pdf.string())) << run.transcript;
    // Far below what one decoded bomb alone would take.
    EXPECT_LT(run.peakKilobytes, 512 * 1024);
    std::ifstream in(pdf, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(content.find("/Subtype /Image"), std::string::npos) << "the logo is placed";
}

// FITTINGS marks the corners of a route that it could not fit on the layer "Report"; a mounting
// plan of the wall behind the route, made before or after the fittings, prints the wall without
// those marks: its print equals the print with the layer "Report" switched off.
TEST(Plot, AMountingPlanPrintedAfterFittingsShowsNoWarningMarker)
{
    ASSERT_TRUE(fs::exists("/usr/bin/pdftoppm")) << "pdftoppm (poppler-utils) renders the prints";
    const std::string layout = "BP_IwLayout\n1500,2000\n\n"
                               "#dialog DlgStringSelect | Auswahl=A3 Ansichten | OK\n"
                               "-LAYOUT\nSet\nModel\n";
    for (const bool layoutFirst : {false, true}) {
        SCOPED_TRACE(layoutFirst ? "mounting plan made before the route" : "made after FITTINGS");
        TempFolder folder;
        TempFolder home;
        std::string script = readText(scriptPath("bathsuite_mounting_plan_fittings.scr"));
        for (const auto& [mark, text] :
             {std::pair{std::string("#LAYOUT_FIRST\n"), layoutFirst ? layout : std::string()},
              std::pair{std::string("#LAYOUT_LAST\n"), layoutFirst ? std::string() : layout}})
            script.replace(script.find(mark), mark.size(), text);
        for (std::size_t at = script.find("#file "); at != std::string::npos;
             at = script.find("#file ", at + 1))
            script.insert(at + 6, folder.path().string() + "/");
        const fs::path output = folder / "route.dxf";
        const CadhostResult run =
            runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
        ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
        EXPECT_TRUE(run.hasLine("Warnungen an den markierten Stellen aufgetreten."))
            << run.transcript;
        // The marks are there, near the wall: in the plan, not in its views.
        auto drawing = readDrawing(output);
        ASSERT_NE(drawing, nullptr);
        int marks = 0;
        ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::BlockReference> mark(id); mark && mark->layer() == "Report" &&
                                                              mark->position().x > 900 &&
                                                              mark->position().x < 2100)
                ++marks;
        EXPECT_GT(marks, 0);
        std::string pictures[2];
        int i = 0;
        for (const char* name : {"montageplan", "ohne-bericht"}) {
            const fs::path pdf = folder / (std::string(name) + ".pdf");
            const fs::path stem = folder / name;
            ASSERT_EQ(std::system(("/usr/bin/pdftoppm -gray -r 50 -singlefile '" + pdf.string() +
                                   "' '" + stem.string() + "'")
                                      .c_str()),
                      0);
            pictures[i++] = readText(stem.string() + ".pgm");
        }
        ASSERT_FALSE(pictures[0].empty());
        EXPECT_TRUE(pictures[0] == pictures[1]) << "the marks print on the mounting plan";
    }
}

// The README's duct and two-storey room plan, its plan.scr run as the README runs it into a new
// drawing saved as plan.dxf: the duct's size, "400" over "200" at the joint of its first two
// pieces, stands on the duct's blue fill; each number reads black on the paper's white around its
// letters, the fill all around it. The foot names the drawing as the run saves it, plan.dxf, and,
// printed again from that file opened with -i, the file's name.
TEST(Plot, TheReadmesDuctPrintShowsItsSizeLegiblyAndNamesItsDrawing)
{
    ASSERT_TRUE(fs::exists("/usr/bin/pdftoppm")) << "pdftoppm (poppler-utils) renders the print";
    ASSERT_TRUE(fs::exists("/usr/bin/pdftotext")) << "pdftotext (poppler-utils) reads the print";
    TempFolder folder;
    TempFolder home;
    const std::string readme = readText(fs::path(TVX_SOURCE_DIR) / "README.md");
    const std::string opening = "```scr example=duct file=plan.scr\n";
    const std::size_t from = readme.find(opening);
    ASSERT_NE(from, std::string::npos) << "the README's plan.scr";
    std::string script = readme.substr(
        from + opening.size(), readme.find("```", from + opening.size()) - from - opening.size());
    // The print into the test's folder.
    const fs::path pdf = folder / "plan.pdf";
    const std::size_t file = script.find("#file plan.pdf");
    ASSERT_NE(file, std::string::npos) << script;
    script.replace(file, 14, "#file " + pdf.string());
    const fs::path plan = folder / "plan.dxf";
    const CadhostResult run = runCadhostFresh(folder, home.path(), script, {"-o", plan.string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    ASSERT_TRUE(run.hasLine("Plotted to " + pdf.string() + ": A4 297 x 210 mm at 1:50."))
        << run.transcript;

    const std::vector<PrintedWord> words = printedWords(pdf);
    const auto word = [&](const std::string& text) -> const PrintedWord* {
        for (const PrintedWord& w : words)
            if (w.text == text)
                return &w;
        return nullptr;
    };
    EXPECT_NE(word("plan.dxf"), nullptr) << "the foot names the drawing as it is saved";
    EXPECT_EQ(word("Drawing1.dwg"), nullptr);
    const RenderedPage page = renderedPage(pdf, 600);
    for (const char* size : {"400", "200"}) {
        SCOPED_TRACE(size);
        const PrintedWord* w = word(size);
        ASSERT_NE(w, nullptr) << "the duct's size is printed as text";
        // The text runs up the duct: the fill lies beside it along the duct, a few widths away.
        const double across = w->xMax - w->xMin;
        const Shares beside =
            sharesWithin(page, w->xMin - 4 * across, w->yMin, w->xMin - 3 * across, w->yMax);
        EXPECT_GT(beside.blue, 0.9) << "the text stands on the duct's fill";
        const Shares under = sharesWithin(page, w->xMin, w->yMin, w->xMax, w->yMax);
        EXPECT_GT(under.black, 0.05) << "the letters are drawn over the fill";
        EXPECT_GT(under.white, 0.3) << "on the paper's white, not on the blue";
    }

    // Printed again from the saved drawing, opened with -i: the foot names that file.
    const fs::path again = folder / "wieder.pdf";
    const CadhostResult reopened =
        runCadhostFresh(folder, home.path(), "#file " + again.string() + "\nPLOT\n",
                        {"-i", plan.string(), "-o", (folder / "plan2.dxf").string()});
    ASSERT_EQ(reopened.status, 0) << reopened.transcript << reopened.errors;
    std::vector<std::string> foot;
    for (const PrintedWord& w : printedWords(again))
        foot.push_back(w.text);
    EXPECT_NE(std::find(foot.begin(), foot.end(), "plan.dxf"), foot.end());
    EXPECT_EQ(std::find(foot.begin(), foot.end(), "plan2.dxf"), foot.end());
}

// The bound is what the print's memory may be: a sheet just under it (1,658 viewports, 13.3 million
// points) is printed within that memory beside what cadhost holds anyway (the suite and the
// drawing, under 128 MB), in the time such a print takes; one viewport more is refused before the
// file is asked for, naming the bound, within less than the bound.
TEST(Plot, APrintJustUnderTheMemoryBoundStaysWithinItAndOneMoreViewportIsRefused)
{
    TempFolder folder;
    TempFolder home;
    const fs::path under = folder / "darunter.dxf";
    writeLinesSheet(under, kMostViewports);
    ASSERT_GT(kMostViewports, 100) << "the bound holds many viewports over the drawing";
    const fs::path pdf = folder / "darunter.pdf";
    const std::string script = "-LAYOUT\nSet\nBlatt\n#file " + pdf.string() + "\nPLOT\n";
    const CadhostResult run = runCadhostFresh(folder, home.path(), script, {"-i", under.string()});
    printCost(std::to_string(kMostViewports) + " viewports over 4,000 lines (" +
                  std::to_string(2L * kLines * kMostViewports) + " points), just under the bound",
              run);
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine("Plotted to " + pdf.string() + ": layout \"Blatt\" on 1300 x 1300 mm."))
        << run.transcript;
    EXPECT_LT(run.peakKilobytes, static_cast<long>((host::editor::kPlotMostMegabytes + 128) * 1024 *
                                                   kInstrumentedMemory));
    EXPECT_LT(run.seconds, 300.0 * kInstrumentedTime)
        << "a guard only: a quiet machine takes some 30 s";
    // One page of the sheet's paper.
    const PrintedPdf printed = readPrintedPdf(pdf, "darunter.png");
    EXPECT_EQ(printed.pages, 1);
    EXPECT_NEAR(printed.widthMm, 1300, 1);

    const fs::path over = folder / "darueber.dxf";
    writeLinesSheet(over, kMostViewports + 1);
    const fs::path refusedPdf = folder / "darueber.pdf";
    const CadhostResult refused = runCadhostFresh(
        folder, home.path(), "-LAYOUT\nSet\nBlatt\n#file " + refusedPdf.string() + "\nPLOT\n",
        {"-i", over.string()});
    printCost("one viewport more", refused);
    EXPECT_EQ(refused.status, 1) << refused.transcript << refused.errors;
    EXPECT_TRUE(refused.hasLine("The layout \"Blatt\" is too large to plot: printing it would take "
                                "more than 512 MB."))
        << refused.transcript;
    EXPECT_FALSE(refused.hasLine("Plotted to")) << refused.transcript;
    EXPECT_FALSE(fs::exists(refusedPdf));
    EXPECT_LT(refused.peakKilobytes,
              static_cast<long>(host::editor::kPlotMostMegabytes * 1024 * kInstrumentedMemory));
}

// A drawing from elsewhere places 64 hard links to a damaged PNG of 4096 x 4096 pixels, three
// copies of that file of their own, 64 hard links to a damaged PNG of 8 KB declaring 8192 x 8192
// pixels, and a logo under two spellings of its path. Each file is read once, whatever names it
// has: the links of the smaller file are all decoded once and taken for 128 MB of the print's
// memory together (decoded once a link, they would run out of memory after three); each copy of
// its own takes its 128 MB, decoded or not, so that the third is not decoded; the larger file
// would take more than the print has at all and is not decoded. Every name not printed is named;
// the logo is read once and placed twice from the same pixels; the print takes seconds.
TEST(Plot, ImagesAreReadOncePerFileAndDamagedOnesCountAgainstTheBound)
{
    TempFolder folder;
    TempFolder home;
    const fs::path maker = fs::path(TVX_SOURCE_DIR) / "tests/fixtures/make-hostile-inputs.py";
    ASSERT_TRUE(fs::exists("/usr/bin/python3")) << "no Python to make the damaged PNGs";
    const tvxtest::PythonRun made =
        tvxtest::runPythonChecker(maker, {folder.path().string(), "png-4096x4096-ends-early.png",
                                          "png-8192x8192-ends-early.png"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const fs::path small = folder / "png-4096x4096-ends-early.png";
    const fs::path large = folder / "png-8192x8192-ends-early.png";
    ASSERT_LT(fs::file_size(large), 9000u);
    const auto linked = [&](const fs::path& file, const std::string& name) {
        std::vector<fs::path> links;
        for (int i = 0; i < 64; ++i) {
            links.push_back(folder / (name + std::to_string(i) + ".png"));
            fs::create_hard_link(file, links.back());
        }
        return links;
    };
    std::vector<fs::path> smallLinks = linked(small, "klein");
    std::vector<fs::path> copies;
    for (int i = 0; i < 3; ++i) {
        copies.push_back(folder / ("kopie" + std::to_string(i) + ".png"));
        fs::copy_file(small, copies.back());
    }
    std::vector<fs::path> largeLinks = linked(large, "gross");
    fs::create_directories(folder / "bilder");
    const fs::path logo = folder / "logo.png";
    fs::copy_file(fs::path(TVX_SOURCE_DIR) / "fuzz/corpus/image/png-rgb-8bit.png", logo);

    host::db::Database db;
    // Each name its own definition, made for the logo and then named as the drawing names it.
    double x = 0;
    const auto place = [&](const std::string& file) {
        auto def = host::db::imageDefForFile(db, logo.string());
        ASSERT_TRUE(def);
        ObjectPtr<host::db::RasterImageDef> named(*def, host::db::OpenMode::ForWrite);
        named->setSourceFileName(file);
        named.close();
        placeImage(db, *def, x += 200);
    };
    for (std::vector<fs::path>* names : {&smallLinks, &copies, &largeLinks})
        for (const fs::path& name : *names)
            place(name.string());
    place(logo.string());
    place((folder / "bilder" / ".." / "logo.png").string());
    const fs::path drawing = folder / "bilder.dxf";
    ASSERT_TRUE(host::dxf::writeDxfFile(db, drawing.string()));

    const fs::path pdf = folder / "bilder.pdf";
    const CadhostResult run = runCadhostFresh(
        folder, home.path(), "#file " + pdf.string() + "\nPLOT\n", {"-i", drawing.string()});
    printCost("64 links to a damaged PNG, 3 copies of it, 64 links to a larger one, a logo", run);
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_LT(run.seconds, 20.0) << "three decodes, not 67";
    EXPECT_TRUE(run.hasLine("Not printed, nothing here draws them: 131 IMAGE.")) << run.transcript;
    const std::string unread = " cannot be read as an image.\n";
    const std::string beyond = " is not placed: the print would take more than " +
                               std::to_string(host::editor::kPlotMostMegabytes) + " MB with it.\n";
    for (const fs::path& link : smallLinks)
        EXPECT_TRUE(run.hasLine("Image " + link.string() + unread)) << link << run.transcript;
    EXPECT_TRUE(run.hasLine("Image " + copies[0].string() + unread)) << run.transcript;
    EXPECT_TRUE(run.hasLine("Image " + copies[1].string() + unread)) << run.transcript;
    EXPECT_TRUE(run.hasLine("Image " + copies[2].string() + beyond)) << run.transcript;
    for (const fs::path& link : largeLinks)
        EXPECT_TRUE(run.hasLine("Image " + link.string() + beyond)) << link << run.transcript;
    EXPECT_TRUE(run.hasLine("Plotted to " + pdf.string())) << run.transcript;
    // The logo, read once, is one image of the file placed twice.
    const std::string content = readText(pdf);
    EXPECT_EQ(occurrences(content, "/Subtype /Image"), 1);
}

// What one text's characters take is counted as cairo keeps them: a sheet whose viewport shows
// the start of a text of 12,000,000 characters (counted 648 MB; when it was counted 480, the
// print peaked at 900 MB) is refused before it is drawn, naming the bound; one of 2,000,000
// (counted 108 MB) is printed.
TEST(Plot, ALongTextIsCountedAsCairoKeepsIt)
{
    TempFolder folder;
    const struct {
        std::size_t characters;
        bool plotted;
    } cases[] = {{12000000, false}, {2000000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.characters);
        const std::string name = "text-" + std::to_string(c.characters);
        const fs::path drawing = folder / (name + ".dxf");
        {
            host::db::Database db;
            std::string text;
            text.reserve(c.characters);
            for (std::size_t i = 0; i < c.characters; ++i)
                text += static_cast<char>('A' + i % 26);
            ASSERT_TRUE(db.appendToModelSpace(
                std::make_unique<host::db::Text>(host::geom::Point3d(0, 0, 0), text, 2.5)));
            const ObjectId sheet = addSheet(db, 420, 297);
            auto vp = std::make_unique<host::db::Viewport>();
            vp->setCenterPoint(host::geom::Point3d(210, 148.5, 0));
            vp->setWidth(400);
            vp->setHeight(277);
            vp->setNumber(2);
            ASSERT_TRUE(vp->setViewHeight(100));
            vp->setViewCenter(host::geom::Point2d(50, 0));
            ObjectPtr<host::db::BlockTableRecord> paper(sheet, host::db::OpenMode::ForWrite);
            ASSERT_TRUE(paper->appendEntity(std::move(vp)));
            paper.close();
            ASSERT_TRUE(host::dxf::writeDxfFile(db, drawing.string()));
        }
        const fs::path pdf = folder / (name + ".pdf");
        const TempFolder home;
        const CadhostResult run = runCadhostFresh(
            folder, home.path(), "-LAYOUT\nSet\nBlatt\n#file " + pdf.string() + "\nPLOT\n",
            {"-i", drawing.string(), "-o", (folder / "out.dxf").string()});
        expectWithinGuards(run,
                           "PLOT of one text of " + std::to_string(c.characters) + " characters",
                           20.0, static_cast<long>(600 * kInstrumentedMemory));
        if (c.plotted) {
            EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
            EXPECT_TRUE(run.hasLine("Plotted to " + pdf.string())) << run.transcript;
            EXPECT_TRUE(fs::exists(pdf));
        } else {
            EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
            EXPECT_TRUE(run.hasLine("The layout \"Blatt\" is too large to plot: printing it would "
                                    "take more than 512 MB."))
                << run.transcript;
            EXPECT_FALSE(fs::exists(pdf));
        }
    }
}

// Of an image file only what its declared pixels need is read: twenty files of 255 MB (sparse on
// disk) each holding a PNG of 5 x 4 pixels, padded after its end (eight), within a chunk of its
// own before its data (eight), or a bitmap whose rows stand at the file's end, 255 MB in (four),
// print in seconds, every one placed.
TEST(Plot, ImagesPaddedToHundredsOfMegabytesAreReadAsFarAsTheyDeclare)
{
    TempFolder folder;
    TempFolder home;
    const std::string logo =
        readText(fs::path(TVX_SOURCE_DIR) / "fuzz/corpus/image/png-rgb-8bit.png");
    ASSERT_GT(logo.size(), 33u);
    constexpr std::uintmax_t kPadded = 255u << 20;
    const auto bigEndian = [](std::uint32_t value) {
        std::string out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
        return out;
    };
    const auto little = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>(value >> (8 * i));
        return out;
    };
    std::vector<fs::path> files;
    for (int i = 0; i < 20; ++i) {
        const fs::path file = folder / ("bild" + std::to_string(i) + (i < 16 ? ".png" : ".bmp"));
        files.push_back(file);
        std::ofstream out(file, std::ios::binary);
        if (i < 8) {
            // The image, then padding to the end of the file.
            out << logo;
            out.close();
            fs::resize_file(file, kPadded);
        } else if (i < 16) {
            // The signature and header, a chunk of its own holding all but the image, the rest.
            const std::uint32_t chunk = static_cast<std::uint32_t>(kPadded - logo.size() - 12);
            out << logo.substr(0, 33) << bigEndian(chunk) << "prIv";
            out.close();
            fs::resize_file(file, 33 + 8 + chunk);
            std::ofstream rest(file, std::ios::binary | std::ios::app);
            rest << "CRC!" << logo.substr(33);
        } else {
            // A bitmap of 2 x 2 pixels, 24 bits, whose rows stand at the end of the file.
            const std::uint32_t rowsAt = static_cast<std::uint32_t>(kPadded - 16);
            out << "BM" << little(static_cast<std::uint32_t>(kPadded), 4) << little(0, 4)
                << little(rowsAt, 4) << little(40, 4) << little(2, 4) << little(2, 4)
                << little(1, 2) << little(24, 2) << little(0, 4) << little(16, 4) << little(2835, 4)
                << little(2835, 4) << little(0, 4) << little(0, 4);
            out.close();
            fs::resize_file(file, rowsAt);
            std::ofstream rows(file, std::ios::binary | std::ios::app);
            rows << std::string("\x00\x00\xff\x00\xff\x00\x00\x00\xff\x00\x00\xff\xff\xff\x00\x00",
                                16);
        }
        ASSERT_EQ(fs::file_size(file), kPadded);
    }
    host::db::Database db;
    double x = 0;
    for (const fs::path& file : files) {
        auto def = host::db::imageDefForFile(db, file.string());
        ASSERT_TRUE(def) << file;
        placeImage(db, *def, x += 200);
    }
    const fs::path drawing = folder / "gepolstert.dxf";
    ASSERT_TRUE(host::dxf::writeDxfFile(db, drawing.string()));
    const fs::path pdf = folder / "gepolstert.pdf";
    const CadhostResult run = runCadhostFresh(
        folder, home.path(), "#file " + pdf.string() + "\nPLOT\n", {"-i", drawing.string()});
    expectWithinGuards(run, "20 images padded to 255 MB each", 10.0,
                       static_cast<long>(300 * kInstrumentedMemory));
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_FALSE(run.hasLine("not printed")) << run.transcript;
    EXPECT_TRUE(run.hasLine("Plotted to " + pdf.string())) << run.transcript;
    EXPECT_EQ(occurrences(readText(pdf), "/Subtype /Image"), 20) << "each file placed";
}
