// The panelling list's text, print data and text export: one block per board with its rest,
// the board kind in the headings, turned parts with their cut size, a second prepare without
// cleanup, and exports that are refused or fail saying so.
#include "tests/bathsuite/construction/ConstructionTestDrawing.h"

#include "bathsuite/outputs/BoardOptimiser.h"
#include "bathsuite/outputs/PanellingPrint.h"

#include "platform/basekit/CDataTree.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPrintInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

using bathsuite::outputs::makePanellingText;
using bathsuite::outputs::tBeplankungsliste;
using bathsuite::outputs::tFlaechenStueck;
using bathsuite::outputs::tGrundPlatte;
using bathsuite::outputs::tPlatte;

// Reads in binary mode, so line ends arrive as they were written. A file that cannot be opened
// gives an empty string, which then fails the searches in the text.
std::string panellingPrintRead(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The piece is an index into the list's pieces; the text takes the name after "in" from there.
// Width and height are the size as cut from the board.
tPlatte panellingPrintPart(int piece, int width, int height)
{
    tPlatte part;
    part.piece = piece;
    part.width = width;
    part.height = height;
    return part;
}

} // namespace

class PanellingPrint : public ConstructionTestDrawing {
protected:
    PanellingPrint() : ConstructionTestDrawing("bathsuite_panelling_print") {}
    void SetUp() override
    {
        // If the base set-up fails, this returns at once. GoogleTest then skips the test body but
        // still calls TearDown.
        ASSERT_NO_FATAL_FAILURE(ConstructionTestDrawing::SetUp());
        bathsuite::outputs::setPanellingDataFolder(TVX_SOURCE_DIR "/data/Data/");
        // The Stavik line: boards of 1000 x 1500 laid out.
        m_montaro = std::exchange(bathsuite::app::montaroModeRef(), 0);
        setBoardType(0);
    }
    void TearDown() override
    {
        // The print data outlives a single test, so it is emptied here even when a test stopped
        // before its own cleanup.
        bathsuite::outputs::panellingPrintCleanup(nullptr, nullptr);
        bathsuite::outputs::setPanellingDataFolder(CString());
        bathsuite::app::montaroModeRef() = m_montaro;
        ConstructionTestDrawing::TearDown();
    }
    int m_montaro = 0;
    // The type picks the board name in the headings: 0 gives GKFI-Platte and 1 gives
    // Aqua-KS-Platte. SetUp sets 0 before each test, so a test that changes it does not affect the
    // next one here.
    void setBoardType(int type)
    {
        bathsuite::app::vars()->make_set("IW_VERKLEIDUNGSPLATTE_TYP", type,
                                         bathsuite::app::kSaveAnyLevel);
    }
};

TEST_F(PanellingPrint, EachBoardIsOneBlockWithItsRestAndItsParts)
{
    tBeplankungsliste list;
    list.pieces.resize(2);
    list.pieces[0].name = "Installationswand 01: Frontfläche";
    list.pieces[1].name = "Installationswand 01: Öffnung-Innen Vertikal";
    list.boards.resize(2);
    // A board has 1.0 x 1.5 = 1.50 m². These parts take 0.60 and 0.30, which leaves the 0.60 of
    // the first heading; the single part of the second board takes it all.
    list.boards[0].parts = {panellingPrintPart(0, 600, 1000), panellingPrintPart(1, 300, 1000)};
    // Filled completely.
    list.boards[1].parts = {panellingPrintPart(0, 1000, 1500)};
    setBoardType(0);
    makePanellingText(list);
    ASSERT_EQ(list.lines.size(), 2u);
    EXPECT_EQ(list.lines[0],
              "GKFI-Platte Nr. 1 (Rest: 0.60 m²)\n"
              "   600 x 1000 mm - in Installationswand 01: Frontfläche\n"
              "   300 x 1000 mm - in Installationswand 01: Öffnung-Innen Vertikal\n");
    EXPECT_EQ(list.lines[1], "GKFI-Platte Nr. 2 (Rest: 0.00 m²)\n"
                             "   1000 x 1500 mm - in Installationswand 01: Frontfläche\n");

    // A wet-area board; a part turned to fit shows the size it was cut in.
    setBoardType(1);
    // At 1200 the piece is wider than the board's 1000, so it fits only when turned and is listed
    // as 400 x 1200. It takes 0.48 of the 1.50 m².
    list.pieces = {tFlaechenStueck(0, 1200, 400)};
    list.pieces[0].name = "W: Frontfläche";
    list.boards.clear();
    bathsuite::outputs::CMinPlattenVerschnitt(1000, 1500, false).run(list.pieces, list.boards);
    // The same list is used again: the text is built anew, so the two blocks of the first call are
    // replaced by one.
    makePanellingText(list);
    ASSERT_EQ(list.lines.size(), 1u);
    EXPECT_EQ(list.lines[0], "Aqua-KS-Platte Nr. 1 (Rest: 1.02 m²)\n"
                             "   400 x 1200 mm - in W: Frontfläche\n");
}

TEST_F(PanellingPrint, ASecondPrepareWithoutCleanupPrintsOneList)
{
    bathsuite::walls::CVorwand wall;
    drawWall(wall, 1000, 2000, 1200);
    CDC dc;
    CPrintInfo info;
    int pages = 0;
    ASSERT_EQ(bathsuite::outputs::panellingPrintPrepare(&dc, &info, {wall.bodyId}, pages), 1);
    EXPECT_EQ(pages, 1);
    // A reference to the one tree that all print calls share. It stays in use below, so the second
    // prepare and the cleanup are seen through it without fetching it again.
    const basekit::CDataTree& data = bathsuite::outputs::panellingPrintData();
    ASSERT_EQ(data.GetChildCount(), 1);
    // The tree holds one list, the list one group, and the group the rows. The count must be above
    // 0, or the comparison after the second prepare would prove nothing.
    const int rows = data.GetChild(0)->GetChild(0)->GetChildCount();
    EXPECT_GT(rows, 0);
    EXPECT_EQ(data.GetChild(0)->GetValue("COVERTITLE"), "Beplankungsliste");
    // Prepare has to start from empty data. If it only added to the tree, a second list, a second
    // group or twice the rows would show up in the three counts below.
    bathsuite::outputs::panellingPrintPrepare(&dc, &info, {wall.bodyId}, pages);
    ASSERT_EQ(data.GetChild(0)->GetChildCount(), 1);
    EXPECT_EQ(data.GetChildCount(), 1);
    EXPECT_EQ(data.GetChild(0)->GetChild(0)->GetChildCount(), rows);

    // The page is painted with the board headings; the cleanup empties the data.
    CDC page(840, 1188);
    // Render is given no walls: it paints what prepare left in the data, so it has to come before
    // the cleanup.
    EXPECT_EQ(bathsuite::outputs::panellingPrintRender(&page, &info, 1, 1), 1);
    EXPECT_NE(page.toSvg().find("GKFI-Platte Nr. 1 (Rest: "), std::string::npos) << page.toSvg();
    bathsuite::outputs::panellingPrintCleanup(&dc, &info);
    EXPECT_EQ(data.GetChildCount(), 0);
}

TEST_F(PanellingPrint, ExportWritesTextOnlyAndSaysWhenItWritesNothing)
{
    bathsuite::walls::CVorwand wall;
    drawWall(wall, 1000, 2000, 1200);
    setBoardType(0);
    auto& commandLine = host::editor::editor().commandLine();
    // Returns what the command line has shown from the given transcript index on. The flush comes
    // first so that output still pending is in the transcript before it is read.
    auto shownSince = [&commandLine](std::size_t from) {
        commandLine.flush();
        std::string shown;
        const auto& lines = commandLine.transcript();
        for (std::size_t i = from; i < lines.size(); ++i)
            shown += lines[i] + "\n";
        return shown;
    };
    // Flushed before the index is taken, so that messages from drawing the wall lie before it and
    // are not counted as the export's.
    commandLine.flush();
    std::size_t from = commandLine.transcript().size();
    const std::filesystem::path folder = m_dir / "export";
    std::filesystem::create_directories(folder);
    // A value the export would hardly produce by itself: finding 7 again after the text export
    // shows that it leaves the page count alone.
    int pages = 7;

    const std::filesystem::path xls = folder / "liste.xls";
    EXPECT_EQ(
        bathsuite::outputs::panellingExport("XLS", CString(xls.string()), {wall.bodyId}, pages), 0);
    EXPECT_FALSE(std::filesystem::exists(xls));
    EXPECT_NE(shownSince(from).find("Die Beplankungsliste wird im Format XLS nicht ausgegeben"),
              std::string::npos);

    const std::filesystem::path txt = folder / "liste.txt";
    // The text is read from this file next, so a failed export ends the test here.
    ASSERT_EQ(
        bathsuite::outputs::panellingExport("TXT", CString(txt.string()), {wall.bodyId}, pages), 1);
    EXPECT_EQ(pages, 7);
    const std::string text = panellingPrintRead(txt);
    EXPECT_NE(text.find("Projekt: "), std::string::npos);
    EXPECT_NE(text.find("GKFI-Platte Nr. 1 (Rest: "), std::string::npos) << text;

    // A file that cannot be written is a failure the user is told of.
    from = commandLine.transcript().size();
    // The folder "fehlt" is not created, so the file cannot be opened for writing. The export has
    // to return 0 and must not create the folder.
    const std::filesystem::path blocked = folder / "fehlt" / "liste.txt";
    EXPECT_EQ(
        bathsuite::outputs::panellingExport("TXT", CString(blocked.string()), {wall.bodyId}, pages),
        0);
    EXPECT_NE(shownSince(from).find("Die Beplankungsliste wurde nicht geschrieben."),
              std::string::npos);
}
