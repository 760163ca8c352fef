// Symbol properties read from the symbol files of a trade.
#include "plantools/SchemeGenerator/SgSymbolProps.h"
#include "plantools/SchemeGenerator/SgSymbol.h"

#include "plantools/connect/engine/CConnEngine.h"
#include "platform/planlib/CSymbolFileManager.h"
#include "tests/plantools/SchemeGenerator/SymbolBlocks.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Checks how symbol properties and display names are gathered from symbol files. symbol() and
// symbolFile() compose the text, write() puts it into a temporary folder, and collect() makes the
// folder known to the file manager. loadSymbolProps() then fills a map from the collected files
// and lookupSymbolProps() reads it. Files must therefore be written before they are collected, and
// collected before a map is loaded. The file manager and the connection engine outlive a test, so
// the fixture clears both after each one.
class SgSymbolPropsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        planlib::CSymbolFileManager::GetInstance().Reset();
        CConnEngine::destroyInstance();
    }
    void write(const char* name, const std::string& text)
    {
        // The stream is a temporary, so it is flushed and closed at the end of the statement and
        // the file is complete before collect() reads it.
        std::ofstream(m_dir.path() / name) << text;
    }
    void collect()
    {
        planlib::CSymbolFileManager::GetInstance().CollectFiles(CString(m_dir.path().string()));
    }
    win::test::TempDir m_dir;
};

std::string symbolFile(const char* trade, const char* generator, const std::string& symbols)
{
    std::string text = "<SymbolFile>\n\tTrade=" + std::string(trade) + "\n";
    // Null leaves the line out altogether; the first test shows that such a file still counts when
    // a generator is asked for.
    if (generator)
        text += "\tGenerator=" + std::string(generator) + "\n";
    // Height stands at the pages and Explode at the page, so a symbol that names neither gets its
    // defaults from two levels, 100 and 1.
    return text + "\t<Pages>\n\t\tHeight=100\n\t\t<Page>\n\t\t\tExplode=1\n" + symbols +
           "\t\t</Page>\n\t</Pages>\n</SymbolFile>\n";
}

std::string symbol(const char* block, const std::string& leaves)
{
    return "\t\t\t<Symbol>\n\t\t\t\tBlockName=" + std::string(block) + "\n" + leaves +
           "\t\t\t</Symbol>\n";
}

} // namespace

TEST_F(SgSymbolPropsTest, PropertiesComeFromTheTradesFilesWithTheirDefaults)
{
    write("a.sym", symbolFile("S", nullptr,
                              symbol("S_WC", "\t\t\t\tHeight=400\n\t\t\t\tAttrTags=KW1:WW1\n"
                                             "\t\t\t\tLayerComponent=SYMBOLE\n") +
                                  symbol("S_95", "\t\t\t\tAttrTags=KW1:WW1:P1\n") +
                                  symbol("S_ALT", "\t\t\t\tUseMedium=1\n")));
    // S_ALT is declared a second time here, and the last symbol has no block name: its Height=9
    // must not become an entry of the map.
    write("b.sym", symbolFile("S", "Generator_Sanitary",
                              symbol("S_ALT", "\t\t\t\tUseSymbolFactor=1\n\t\t\t\tExplode=0\n") +
                                  "\t\t\t<Symbol>\n\t\t\t\tHeight=9\n\t\t\t</Symbol>\n"));
    write("c.sym", symbolFile("S", "Generator_Sewerage", symbol("S_NUR_AW", "")));
    write("d.sym", symbolFile("H", nullptr, symbol("H_11", "")));
    collect();

    tSymbolPropsMap map;
    SG::tSymbolProps kept;
    kept.Height = 77;
    map.SetAt("S_VORHER", kept);
    loadSymbolProps(map, "S", "Generator_Sanitary");

    const SG::tSymbolProps wc = lookupSymbolProps(map, "S_WC");
    EXPECT_EQ(wc.Height, 400);
    EXPECT_EQ(wc.Explode, 1) << "the page's default";
    EXPECT_EQ(wc.LayerComponent, "SYMBOLE");
    EXPECT_EQ(wc.mediaMask, 0x8 | 0x10);
    // KW1 and WW1 alone give 0x8 and 0x10, but with P1 beside them the 0x10 drops out and 0x400
    // comes in.
    EXPECT_EQ(lookupSymbolProps(map, "S_95").mediaMask, 0x8 | 0x400) << "no warm water";
    const SG::tSymbolProps later = lookupSymbolProps(map, "S_ALT");
    EXPECT_EQ(later.UseSymbolFactor, 1) << "the later file wins";
    // The later entry replaces the earlier one whole: UseMedium=1 from a.sym does not survive
    // beside UseSymbolFactor=1 from b.sym.
    EXPECT_EQ(later.UseMedium, 0);
    EXPECT_EQ(later.Explode, 0);
    EXPECT_EQ(later.Height, 100) << "the pages' default";
    EXPECT_EQ(lookupSymbolProps(map, "S_VORHER").Height, 77) << "earlier loads stay";
    EXPECT_EQ(lookupSymbolProps(map, "H_11").Height, 0) << "another trade";
    EXPECT_EQ(lookupSymbolProps(map, "S_NUR_AW").Height, 0) << "another generator";
    const SG::tSymbolProps unknown = lookupSymbolProps(map, "S_NIE");
    EXPECT_EQ(unknown.Height, 0);
    EXPECT_TRUE(unknown.LayerComponent.IsEmpty());
    // S_VORHER, S_WC, S_95 and S_ALT. Neither the nameless symbol nor a look-up that found nothing
    // has added an entry.
    EXPECT_EQ(map.GetCount(), 4);
}

TEST_F(SgSymbolPropsTest, DisplayNamesComeFromTheSymbolFiles)
{
    write("a.sym",
          symbolFile("H", nullptr, symbol("H_PUMPE", "\t\t\t\tDisplayName=Umwälzpumpe\n")));
    collect();
    SG::tSymbol pump;
    pump.setBlockName("H_PUMPE");
    EXPECT_EQ(pump.getDisplayName(), "Umwälzpumpe");
    pump.setBlockName("H_11");
    // The collected file has no H_11, so the block name itself stands in.
    EXPECT_EQ(pump.getDisplayName(), "H_11");
}

TEST_F(SgSymbolPropsTest, TheShippedDrinkingWaterSymbolsDeclareTheMediaOfTheirPoints)
{
    // With no files collected each mask below would read 0, so the test stops here instead of
    // failing row by row.
    ASSERT_GT(collectShippedSymbolFiles(), 0);
    tSymbolPropsMap map;
    loadSymbolProps(map, "S", "Generator_Sanitary");
    // Cold 0x8, warm 0x10, circulation 0x20. The main manifold distributes cold water alone;
    // the water heater takes its circulation back.
    const std::pair<const char*, int> rows[] = {
        {"S_MainManifold", 0x8}, {"HouseConnection", 0x8}, {"WWB_Direkt", 0x38}, {"S_87", 0x18},
        {"S_Waschtisch", 0x18},  {"S_Dusche", 0x18},       {"S_WC", 0x8},        {"S_461", 0x8},
        {"S_45_Manifold", 0x18}, {"X_TEZ_FWS_HS_V", 0x38},
    };
    for (const auto& [block, mask] : rows)
        EXPECT_EQ(lookupSymbolProps(map, block).mediaMask, mask) << block;
    EXPECT_EQ(lookupSymbolProps(map, "X_TEZ_FWS_HS_V").Explode, 1)
        << "the fresh-water station is drawn exploded";

    // Loads add to a map and keep what it holds, so a fresh one is needed: in the first map
    // S_Waschtisch would still read 0x18.
    tSymbolPropsMap sewerage;
    loadSymbolProps(sewerage, "S", "Generator_Sewerage");
    EXPECT_EQ(lookupSymbolProps(sewerage, "S_Waschtisch").mediaMask, 0)
        << "the drinking-water file serves its own generator";
}
