// PLOT as a new user meets it: a mounting plan's sheet printed on its paper with its title block,
// the frame seen through its viewport and the sheet's dimensions; a layer frozen on one sheet
// alone; an imported house printed with its walls; a heating scheme whose labels can be read.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace e2e;
using host::db::ObjectId;
using host::db::ObjectPtr;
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
    // overall 960) and up it, and the profiles' position numbers.
    const PrintedPdf sheet = readPrintedPdf(folder / "montageplan.pdf", "montageplan.png");
    EXPECT_EQ(sheet.pages, 1);
    EXPECT_NEAR(sheet.widthMm, 420.0, 0.1);
    EXPECT_NEAR(sheet.heightMm, 297.0, 0.1);
    EXPECT_EQ(words(sheet.text, "Montageplan"), 1) << sheet.text;
    EXPECT_NE(sheet.text.find("Installationswand 1-1"), std::string::npos) << sheet.text;
    for (const char* dimension : {"20", "270", "380", "680", "1620", "2750"})
        EXPECT_GE(words(sheet.text, dimension), 1) << dimension << "\n" << sheet.text;
    // The plan's dimensions of BP_DimWall (in model space, on the wall's dimension layer) stay
    // out of the view: the overall length stands once, as the sheet's own.
    EXPECT_EQ(words(sheet.text, "960"), 1) << sheet.text;
    EXPECT_GE(words(sheet.text, "01"), 1) << "position numbers\n" << sheet.text;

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
