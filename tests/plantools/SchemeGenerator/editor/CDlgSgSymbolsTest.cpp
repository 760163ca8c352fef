// The scheme generator's symbol palette: the pages of the trade's generator file, hidden
// buttons, smaller buttons for a full page, and the recent radiators kept in the user's file.
#include "plantools/SchemeGenerator/editor/CDlgSgSymbols.h"

#include "plantools/SchemeGenerator/SgDataBlocks.h"
#include "plantools/SchemeGenerator/SgSymbol.h"
#include "plantools/SchemeGenerator/editor/CSgSymbolButton.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/planlib/CSymbolFileManager.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Builds the generator file in memory, tabs and line breaks included. The first page has three
// fixed symbols, each covering one case: one with a display name, one with its button hidden, and
// one with a slide name that differs from its block name. The second page holds as many plain
// symbols as the caller asks for.
std::string sgPaletteFile(int symbolsOnSecondPage)
{
    std::string text = "<SymbolFile>\n\tTrade=H\n\tGenerator=Generator_Heating\n\t<Pages>\n"
                       "\t\t<Page>\n\t\t\tDisplayName=Armaturen\n"
                       "\t\t\t<Symbol>\n\t\t\t\tBlockName=H_701\n\t\t\t\tDisplayName=Ventil\n"
                       "\t\t\t</Symbol>\n"
                       "\t\t\t<Symbol>\n\t\t\t\tBlockName=H_731\n\t\t\t\tHideButton=1\n"
                       "\t\t\t</Symbol>\n"
                       "\t\t\t<Symbol>\n\t\t\t\tBlockName=H_PUMP2\n\t\t\t\tSlideName=Pumpe\n"
                       "\t\t\t</Symbol>\n\t\t</Page>\n\t\t<Page>\n\t\t\tDisplayName=Viele\n";
    // Block names are numbered from S0, so a count of 3 gives S0, S1 and S2; a count of 0 leaves
    // the page with its name alone.
    for (int i = 0; i < symbolsOnSecondPage; ++i)
        text += "\t\t\t<Symbol>\n\t\t\t\tBlockName=S" + std::to_string(i) + "\n\t\t\t</Symbol>\n";
    return text + "\t\t</Page>\n\t</Pages>\n</SymbolFile>\n";
}

// Every value but the length is fixed, so two calls with the same length give equal radiators, and
// a different length is enough to make another entry in the recent list.
SG::tSymbol sgPaletteRadiator(int length)
{
    SG::tSymbol symbol;
    symbol.setBlockName("Radiator");
    symbol.type = SG::eRadiator;
    // A reference into the symbol's own data: the assignments below fill the symbol that is
    // returned.
    tRadiatorData& data = *symbol.getRadiatorData();
    setRadiatorText(data.manufacturer, 64, "Kermi");
    setRadiatorText(data.model, 64, "FK");
    setRadiatorText(data.type, 64, "22");
    data.height = 600;
    data.length = length;
    data.depth = 100;
    data.heatOutput = 1000;
    return symbol;
}

// Each test gets its own temporary folder, with the generator file under Data and the recent
// radiators under User. The symbol file manager, however, is one instance for the whole process,
// so it is filled by write() and emptied again in TearDown().
class CDlgSgSymbolsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Only the Data side is created here. The User folder is left out, so a recent file found
        // later also shows that the palette made its own folder.
        std::filesystem::create_directories(m_root.path() / "Data/planlib");
        write(3);
    }
    void TearDown() override
    {
        // The palette goes first, while the manager still holds the files it was opened with; the
        // manager is emptied after that so the next test starts without them.
        m_palette.reset();
        planlib::CSymbolFileManager::GetInstance().Reset();
    }
    void write(int many)
    {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before CollectFiles reads the folder. An existing file is overwritten.
        std::ofstream(m_root.path() / "Data/planlib/Generator_Heating.sym") << sgPaletteFile(many);
        planlib::CSymbolFileManager::GetInstance().CollectFiles(
            CString((m_root.path() / "Data/planlib").string()));
    }
    // Replaces the palette of the fixture and destroys the previous one, so a reference from an
    // earlier call must not be used after the next. Call write() beforehand if the palette is to
    // show a different file.
    CDlgSgSymbols& open()
    {
        m_palette = std::make_unique<CDlgSgSymbols>(nullptr);
        m_palette->setDataFolders(CString((m_root.path() / "Data").string()),
                                  CString((m_root.path() / "User").string()));
        EXPECT_TRUE(m_palette->Create(CDlgSgSymbols::IDD, nullptr));
        // A place 198 wide and 624 high; the layout numbers in the tests follow from this
        // rectangle.
        m_palette->placeIn(CRect(9, 8, 207, 632));
        // Both values match the Trade and Generator lines of the file that write() produces.
        m_palette->setTradeFilter("H", "Generator_Heating");
        return *m_palette;
    }
    std::filesystem::path recentFile() const
    {
        return m_root.path() / "User/planlib/Generator_Heating.inf";
    }

    win::test::TempDir m_root;
    std::unique_ptr<CDlgSgSymbols> m_palette;
};

} // namespace

TEST_F(CDlgSgSymbolsTest, ThePagesOfTheGeneratorFileFillThePalette)
{
    CDlgSgSymbols& palette = open();
    ASSERT_EQ(palette.pageCount(), 2);
    EXPECT_EQ(palette.pageText(0), "Armaturen");
    const auto buttons = palette.buttons();
    ASSERT_EQ(buttons.size(), 3u);
    // Ids from 5000; each carries its symbol node; the hidden one keeps its place.
    EXPECT_EQ(buttons[0]->GetDlgCtrlID(), 5000);
    EXPECT_EQ(palette.symbolNodeOfButton(5001)->GetLeaf("BlockName")->GetValue(), "H_731");
    EXPECT_TRUE(buttons[0]->IsWindowVisible());
    EXPECT_FALSE(buttons[1]->IsWindowVisible());
    EXPECT_TRUE(buttons[2]->IsWindowVisible());
    // The first symbol has no SlideName, so its block name gives the slide file; the third has
    // one, and Pumpe is used in place of H_PUMP2.
    EXPECT_NE(buttons[0]->GetSlide().Find("Slides/H_701.sld"), -1) << buttons[0]->GetSlide();
    EXPECT_NE(buttons[2]->GetSlide().Find("Slides/Pumpe.sld"), -1) << buttons[2]->GetSlide();
    EXPECT_EQ(palette.GetTooltip(5000), "Ventil");
    // 36 x 40 buttons in the palette's place, under the page list.
    EXPECT_EQ(buttons[0]->windowRect().Width(), 36);
    EXPECT_EQ(buttons[0]->windowRect().top, 8 + palette.topOffset());
    // The step is 38 per button, 36 plus a gap of 2. Two steps lie between the first and third
    // button because the hidden one still takes up its column.
    EXPECT_EQ(buttons[2]->windowRect().left - buttons[0]->windowRect().left, 2 * 38);
}

TEST_F(CDlgSgSymbolsTest, AFullPageGetsSmallerButtonsButNotBelowTheLimit)
{
    // Five buttons of 36 a row fit the 198 pixels; 150 symbols take 30 rows of 42 below the page
    // list, far more than the 624 pixels: the factor shrinks to 100 x 598 / 1258 = 47.
    write(150);
    CDlgSgSymbols& palette = open();
    palette.SelectPage(1);
    EXPECT_EQ(palette.sizeFactor(), 47);
    int lowest = 0;
    for (CSgSymbolButton* button : palette.buttons())
        lowest = std::max(lowest, static_cast<int>(button->windowRect().bottom));
    // 632 is the bottom edge passed to placeIn(), so the last row has to end inside the palette.
    EXPECT_LE(lowest, 632);

    // So many that a factor of 10 or less would be needed: the layout stays as it is.
    write(1000);
    CDlgSgSymbols& crowded = open();
    crowded.SelectPage(1);
    // 1000 symbols at five a row make 200 rows, 200 x 42 - 2 = 8398 high; 100 x 598 / 8398 gives
    // 7, which is under the limit, so the factor remains 100.
    EXPECT_EQ(crowded.sizeFactor(), 100);
}

TEST_F(CDlgSgSymbolsTest, RecentRadiatorsKeepTheNewestTenInTheUsersFile)
{
    CDlgSgSymbols& palette = open();
    EXPECT_EQ(palette.recentFilePath(), CString(recentFile().string()));
    palette.addRecentRadiator(sgPaletteRadiator(1000));
    ASSERT_TRUE(std::filesystem::exists(recentFile()));
    auto buttons = palette.buttons();
    ASSERT_EQ(buttons.size(), 4u);
    // Manufacturer, model and type stand on the first line, height/length/depth on the second.
    EXPECT_EQ(buttons[3]->GetWindowText(), "Kermi FK 22\n600/1000/100");
    EXPECT_EQ(buttons[3]->GetSlide(), "");
    EXPECT_GT(buttons[3]->windowRect().Width(), 36) << "a row of its own";

    // The same radiator again changes nothing; anything else that is not a radiator neither.
    palette.addRecentRadiator(sgPaletteRadiator(1000));
    SG::tSymbol valve;
    valve.setBlockName("H_701");
    palette.addRecentRadiator(valve);
    EXPECT_EQ(palette.buttons().size(), 4u);

    // Ten more lengths: the first one drops out, the newest comes first.
    for (int length = 1100; length <= 2000; length += 100)
        palette.addRecentRadiator(sgPaletteRadiator(length));
    buttons = palette.buttons();
    // Eleven different lengths have been added, 1000 to 2000. Ten remain after the three buttons
    // of the page: index 3 is the newest, 2000, and index 12 the oldest left, 1100.
    ASSERT_EQ(buttons.size(), 3u + 10u);
    EXPECT_EQ(buttons[3]->GetWindowText(), "Kermi FK 22\n600/2000/100");
    EXPECT_EQ(buttons[12]->GetWindowText(), "Kermi FK 22\n600/1100/100");

    // Only the recent page's buttons can be removed; the file keeps the removal.
    EXPECT_FALSE(palette.removeRecentSymbol(5000));
    // Ids follow the button order, so 5003 is the first recent button, the radiator of length
    // 2000.
    EXPECT_TRUE(palette.removeRecentSymbol(5003));
    EXPECT_EQ(palette.buttons().size(), 12u);
    CDlgSgSymbols& reopened = open();
    ASSERT_EQ(reopened.buttons().size(), 12u);
    // With 2000 removed, 1900 moves to the front; the new palette can know this only from the
    // user's file.
    EXPECT_EQ(reopened.buttons()[3]->GetWindowText(), "Kermi FK 22\n600/1900/100");
}

TEST_F(CDlgSgSymbolsTest, PagesAndSymbolsOfAnotherRegionOrEditionAreNotOffered)
{
    std::ofstream(m_root.path() / "Data/planlib/Generator_Heating.sym")
        << "<SymbolFile>\n\tTrade=H\n\tGenerator=Generator_Heating\n\t<Pages>\n"
           "\t\t<Page>\n\t\t\tDisplayName=Armaturen\n"
           "\t\t\t<Symbol>\n\t\t\t\tBlockName=H_701\n\t\t\t</Symbol>\n"
           "\t\t\t<Symbol>\n\t\t\t\tBlockName=H_SWISS\n\t\t\t\tRegions=CHE\n\t\t\t</Symbol>\n"
           "\t\t\t<Symbol>\n\t\t\t\tBlockName=H_PRO\n\t\t\t\tEditions=Professional\n"
           "\t\t\t</Symbol>\n\t\t</Page>\n"
           "\t\t<Page>\n\t\t\tDisplayName=Schweiz\n\t\t\tRegions=CHE\n"
           "\t\t\t<Symbol>\n\t\t\t\tBlockName=H_731\n\t\t\t</Symbol>\n\t\t</Page>\n"
           "\t</Pages>\n</SymbolFile>\n";
    planlib::CSymbolFileManager::GetInstance().CollectFiles(
        CString((m_root.path() / "Data/planlib").string()));
    // Region and edition are process-wide settings, so the current values are kept here and put
    // back at the end of the test.
    const CString region = basekit::CLocalizer::GetMyRegionsToken();
    const CString edition = basekit::CLocalizer::GetEditionName();
    const CString version = basekit::CLocalizer::GetVersionName();
    // Lists the block names in button order, going from each button's id to its symbol node.
    const auto blocks = [](CDlgSgSymbols& palette) {
        std::vector<std::string> names;
        for (CSgSymbolButton* button : palette.buttons())
            names.push_back(palette.symbolNodeOfButton(button->GetDlgCtrlID())
                                ->GetLeaf("BlockName")
                                ->GetValue()
                                .str());
        return names;
    };

    // Neither CHE nor Professional applies now, which leaves one page with H_701 alone.
    basekit::CLocalizer::changeRegionTo("DEU", false);
    basekit::CLocalizer::SetEditionData("Standard", version);
    CDlgSgSymbols& german = open();
    ASSERT_EQ(german.pageCount(), 1);
    EXPECT_EQ(blocks(german), std::vector<std::string>{"H_701"});

    // Both conditions are met now, so the second page and the two restricted symbols appear, in
    // file order.
    basekit::CLocalizer::changeRegionTo("CHE", false);
    basekit::CLocalizer::SetEditionData("Professional", version);
    CDlgSgSymbols& swiss = open();
    ASSERT_EQ(swiss.pageCount(), 2);
    EXPECT_EQ(swiss.pageText(1), "Schweiz");
    EXPECT_EQ(blocks(swiss), (std::vector<std::string>{"H_701", "H_SWISS", "H_PRO"}));

    basekit::CLocalizer::changeRegionTo(region.IsEmpty() ? CString("DEU") : region, false);
    basekit::CLocalizer::SetEditionData(edition, version);
}
