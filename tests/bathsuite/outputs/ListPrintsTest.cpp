// The saw-list and bill-of-materials print topics: print data of the listings and the rows,
// prepares without cleanup that print the latest data once, exports that only take their own
// formats (exactly as written) and say so otherwise.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/outputs/ListPrints.h"
#include "bathsuite/outputs/PanellingPrint.h"
#include "bathsuite/outputs/PositionNumbers.h"

#include "platform/basekit/CDataTree.h"
#include "platform/basekit/CPrintEngine.h"
#include "platform/basekit/CStList.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3dui/PrintDialog.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPrintInfo.h"
#include "tests/platform/win/TempDir.h"
#include "tests/support/Prerequisites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace bathsuite::outputs;
using host::db::ObjectId;

class ListPrints : public WallTestDrawing {
protected:
    ListPrints() : WallTestDrawing("bathsuite_list_prints") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        setPanellingDataFolder(TVX_SOURCE_DIR "/data/Data/");
        m_montaro = std::exchange(bathsuite::app::montaroModeRef(), 0);
        for (const auto& [key, value] : {std::pair{"STL_GANZEWAND", 1},
                                         {"STL_AUSGABE_SCHIENE_TYP", 2},
                                         {"STL_AUSGABE_VERBINDER_TYP", 0},
                                         {"IW_VERKLEIDUNGSPLATTE_TYP", 0}})
            bathsuite::app::vars()->make_set(key, value, bathsuite::app::kSaveAnyLevel);
        auto wall = addWall(0, 0.0);
        for (const double length : {3000.0, 2000.0}) {
            profiles.push_back(addPart(*wall, "S", "BEFEST", "Profil"));
            host::db::ObjectPtr<host::db::BlockReference> reference(profiles.back(),
                                                                    host::db::OpenMode::ForWrite);
            EXPECT_TRUE(reference->setScaleFactors(host::geom::Scale3d{length, 1, 1}).ok());
        }
        addPart(*wall, "S", "BEFEST", "Verbinder");
    }
    void TearDown() override
    {
        cleanupSawList(nullptr, nullptr);
        cleanupStueckliste(nullptr, nullptr);
        setPanellingDataFolder(CString());
        bathsuite::app::montaroModeRef() = m_montaro;
        WallTestDrawing::TearDown();
    }
    // What the command line and the message boxes showed since the last call.
    std::string shown()
    {
        auto& commandLine = host::editor::editor().commandLine();
        commandLine.flush();
        std::string text = takeShown();
        const auto& lines = commandLine.transcript();
        for (std::size_t i = m_seen; i < lines.size(); ++i)
            text += lines[i] + "\n";
        m_seen = lines.size();
        return text;
    }
    std::size_t m_seen = 0;
    static std::string read(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<ObjectId> profiles;
    int m_montaro = 0;
    win::test::TempDir dir;
};

TEST_F(ListPrints, SawListsPrintTheirListingAndOnlyTheLatestPrepare)
{
    CDC dc(2100, 2970);
    CPrintInfo info;
    int pages = -1;
    // Two rails of 3000 and 2000: one stock rail each; the rest of 2000 adds the second note.
    prepareSawListOptimized(&dc, &info, {profiles.front()}, pages);
    prepareSawListOptimized(&dc, &info, {profiles.front()}, pages);
    EXPECT_EQ(pages, 1);
    const CDataTree& data = sawListPrintData(true);
    ASSERT_EQ(data.GetChildCount(), 1);
    const CDataTree* head = data.GetChild(0);
    EXPECT_EQ(head->GetValue("COVERTITLE"), "Sägeliste");
    const CDataTree* body = head->GetChild(0);
    ASSERT_EQ(body->GetChildCount(), 4);
    EXPECT_EQ(body->GetChild(0)->GetValue("TEXT"),
              "5m-Schiene Nr. 1 (Rest: 2000 mm)\n   1x Pos.Nr. 01: 3000 mm\n");
    EXPECT_EQ(renderSawListOptimized(&dc, &info, 1, 1), 1);
    // Two rails of 4000: rests of 1000 only, so the first note alone.
    for (const ObjectId id : profiles) {
        host::db::ObjectPtr<host::db::BlockReference> reference(id, host::db::OpenMode::ForWrite);
        ASSERT_TRUE(reference->setScaleFactors(host::geom::Scale3d{4000, 1, 1}).ok());
    }
    prepareSawListOptimized(&dc, &info, {profiles.front()}, pages);
    ASSERT_EQ(sawListPrintData(true).GetChildCount(), 1);
    EXPECT_EQ(sawListPrintData(true).GetChild(0)->GetChild(0)->GetChildCount(), 3);

    prepareSawListSorted(&dc, &info, {profiles.back()}, pages);
    ASSERT_EQ(sawListPrintData(false).GetChildCount(), 1);
    EXPECT_EQ(sawListPrintData(false).GetChild(0)->GetChild(0)->GetChildCount(), 1);
    // The cleanup of either topic empties both.
    cleanupSawList(&dc, &info);
    EXPECT_EQ(sawListPrintData(true).GetChildCount(), 0);
    EXPECT_EQ(sawListPrintData(false).GetChildCount(), 0);
}

TEST_F(ListPrints, TheBillOfMaterialsPrintsOneRowPerArticle)
{
    CDC dc(2100, 2970);
    CPrintInfo info;
    int pages = -1;
    prepareStueckliste(&dc, &info, {profiles.front()}, pages);
    prepareStueckliste(&dc, &info, {profiles.front()}, pages);
    EXPECT_EQ(pages, 1);
    ASSERT_EQ(bomPrintData().GetChildCount(), 1);
    const CDataTree* body = bomPrintData().GetChild(0)->GetChild(0);
    // Rails and the single connector, then what the wall's panelling needs: boards, filler,
    // and with single connectors the screws and mounting sets.
    const char* texts[] = {"Stavik Schiene 5m",          "Stavik Verbinder",
                           "GKFI-Verkleidung 1500x1000", "Spachtelmasse - 5 kg",
                           "Schnellbauschraube",         "Stavik-Befestigungsset"};
    ASSERT_EQ(body->GetChildCount(), static_cast<int>(std::size(texts)));
    for (int i = 0; i < body->GetChildCount(); ++i)
        EXPECT_EQ(body->GetChild(i)->GetValue("TEXT"), texts[i]) << i;
    const CDataTree& rails = *body->GetChild(0);
    const std::vector<std::pair<CString, CString>> expected = {{"POSNO", "1"},
                                                               {"QUANTITY", "2"},
                                                               {"UNIT", "Stck"},
                                                               {"TEXT", "Stavik Schiene 5m"},
                                                               {"ITEMNO", "4590500"}};
    EXPECT_EQ(rails.GetValues(), expected);
    EXPECT_EQ(body->GetChild(1)->GetValue("QUANTITY"), "1");
}

// The printed bill of materials as pdftotext lays out its text: whole pieces counted without
// decimals, lengths, areas, weights and parts of a package with two, and every column's cells one
// under the other whatever their digits.
TEST_F(ListPrints, ThePrintedBillOfMaterialsCountsPiecesWholeInAlignedColumns)
{
    ASSERT_TRUE(tvxtest::haveTool("pdftotext"));
    struct Article {
        double quantity;
        const char* unit;
        const char* number;
        const char* text;
    };
    const Article given[] = {
        {8, "Stck", "4590500", "Stavik Schiene 5m"},
        {18, "Stck", "4590520", "Stavik Gelenk"},
        {3.0 / 7.0, "Stck", "4590610", "Stavik Komplett-Paket für 10 qm"},
        {12.5, "m²", "4590811", "GKFI-Verkleidung 1500x1000"},
        {3.6, "kg", "4590710", "Spachtelmasse"},
        {120, "Stck", "4590720", "Schnellbauschraube"},
    };
    std::vector<std::unique_ptr<CArticle>> articles;
    for (const Article& a : given) {
        auto article = std::make_unique<CArticle>();
        article->position.Format("%d", static_cast<int>(articles.size() + 1));
        article->quantity = a.quantity;
        article->unit = a.unit;
        article->articleNumber = a.number;
        article->text = a.text;
        articles.push_back(std::move(article));
    }
    CDataTree data;
    CDataTree* head = data.AddChild("Head");
    head->AddValue("THEMA", CString("Bad"));
    head->AddValue("ZEICHNUNG", CString("bad.dxf"));
    addBomPrintRows(*head->AddChild("Body"), articles);

    auto engine = CPrintEngine::newInstance(nullptr);
    engine->SetMaskFilePath(TVX_SOURCE_DIR "/data/Data/PrintLayouts/Stueckliste.prx");
    engine->SetDataPtr(&data);
    ASSERT_EQ(engine->WriteTempFile(-1), 1);
    CDC page(frame3dui::kPrintPageWidth, frame3dui::kPrintPageHeight);
    engine->SetEngineDC(&page);
    engine->SetCurPage(0);
    ASSERT_EQ(engine->RenderPage(0, 1), 1);
    const std::filesystem::path pdf = dir.path() / "stueckliste.pdf";
    ASSERT_EQ(frame3dui::writePrintedPagesPdf({page.toSvg()}, pdf.string()), "");
    const std::filesystem::path text = dir.path() / "stueckliste.txt";
    ASSERT_EQ(
        std::system(("pdftotext -layout '" + pdf.string() + "' '" + text.string() + "'").c_str()),
        0);

    // The rows from the column titles on, as written by hand: the cells of each line apart.
    const std::vector<std::vector<std::string>> expected = {
        {"Pos.", "Menge", "Einh.", "Art.-Nr.", "Bezeichnung"},
        {"1", "8", "Stck", "4590500", "Stavik Schiene 5m"},
        {"2", "18", "Stck", "4590520", "Stavik Gelenk"},
        {"3", "0.43", "Stck", "4590610", "Stavik Komplett-Paket für 10 qm"},
        {"4", "12.50", "m²", "4590811", "GKFI-Verkleidung 1500x1000"},
        {"5", "3.60", "kg", "4590710", "Spachtelmasse"},
        {"6", "120", "Stck", "4590720", "Schnellbauschraube"},
    };
    std::vector<std::vector<std::string>> printed;
    std::istringstream lines(read(text));
    for (std::string line; std::getline(lines, line);) {
        if (printed.empty() && line.find("Pos.") == std::string::npos)
            continue;
        std::istringstream words(line);
        std::vector<std::string> cells;
        for (std::string word; words >> word;)
            if (cells.size() < 5)
                cells.push_back(word);
            else
                cells.back() += " " + word;
        if (!cells.empty())
            printed.push_back(cells);
    }
    EXPECT_EQ(printed, expected) << read(text);

    // The columns as the reader places each word: the right edges of the first four columns'
    // cells (right-aligned) and the left edges of the texts lie under their titles'.
    const std::filesystem::path boxes = dir.path() / "stueckliste.html";
    ASSERT_EQ(
        std::system(("pdftotext -bbox '" + pdf.string() + "' '" + boxes.string() + "'").c_str()),
        0);
    std::map<long, std::vector<std::pair<double, double>>> rows; // by baseline: word extents
    std::istringstream words(read(boxes));
    for (std::string line; std::getline(words, line);) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                        &x0, &y0, &x1, &y1) == 4)
            rows[std::lround(y1 * 10)].push_back({x0, x1});
    }
    std::vector<std::vector<std::pair<double, double>>> table;
    for (const auto& [baseline, row] : rows)
        if (row.size() >= 5)
            table.push_back(row);
    ASSERT_EQ(table.size(), expected.size()) << read(boxes);
    for (std::size_t r = 1; r < table.size(); ++r) {
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(table[r][c].second, table[0][c].second, 0.5)
                << "row " << r << ", column " << c << "\n"
                << read(text);
        EXPECT_NEAR(table[r][4].first, table[0][4].first, 0.5) << "row " << r << "\n" << read(text);
    }
}

TEST_F(ListPrints, ExportsTakeOnlyTheirFormatsAsWritten)
{
    keepShownMessages();
    shown();
    int pages = 7;
    const std::filesystem::path saw = dir.path() / "saege.txt";
    EXPECT_EQ(exportSawListSorted("PDF", CString(saw.string()), {profiles.front()}, pages), 0);
    EXPECT_FALSE(std::filesystem::exists(saw));
    EXPECT_EQ(exportSawListSorted("TXT", CString(saw.string()), {profiles.front()}, pages), 1);
    EXPECT_NE(read(saw).find("1x   Pos.Nr. 02: 2000 mm"), std::string::npos) << read(saw);

    const std::filesystem::path lower = dir.path() / "klein.xlsx";
    EXPECT_EQ(exportStuecklisteFormat("xls", CString(lower.string()), {profiles.front()}, pages),
              0);
    EXPECT_FALSE(std::filesystem::exists(lower));
    EXPECT_NE(shown().find("Die Stückliste wird im Format xls nicht ausgegeben"),
              std::string::npos);

    const std::filesystem::path text = dir.path() / "stueckliste.txt";
    EXPECT_EQ(exportStuecklisteFormat("TXT", CString(text.string()), {profiles.front()}, pages), 1);
    EXPECT_NE(read(text).find("1\t2\tStck\t4590500\tStavik Schiene 5m"), std::string::npos)
        << read(text);
    // A target that cannot be written is reported, not passed for success.
    EXPECT_EQ(exportStuecklisteFormat("TXT", CString((dir.path() / "fehlt/x.txt").string()),
                                      {profiles.front()}, pages),
              0);
    EXPECT_NE(shown().find("Die Stückliste wurde nicht geschrieben."), std::string::npos);
    EXPECT_EQ(pages, 7);
}
