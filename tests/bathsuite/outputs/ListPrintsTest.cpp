// The saw-list and bill-of-materials print topics: print data of the listings and the rows,
// prepares without cleanup that print the latest data once, exports that only take their own
// formats (exactly as written) and say so otherwise.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/outputs/ListPrints.h"
#include "bathsuite/outputs/PanellingPrint.h"
#include "bathsuite/outputs/PositionNumbers.h"

#include "platform/basekit/CDataTree.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPrintInfo.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utility>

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
                                                               {"QUANTITY", "2.00"},
                                                               {"UNIT", "Stck"},
                                                               {"TEXT", "Stavik Schiene 5m"},
                                                               {"ITEMNO", "4590500"}};
    EXPECT_EQ(rails.GetValues(), expected);
    EXPECT_EQ(body->GetChild(1)->GetValue("QUANTITY"), "1.00");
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
