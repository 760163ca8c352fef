// The converter's engine: the run's set-up (calculation module, drawing unit, symbol folder,
// mapping file), the media of each net type, the mapping of 3D block names to 2D symbols, the
// shipped mapping files, and the net read through the calculation module.
#include "plantools/converter/CScConverter.h"

#include "plantools/converter/CScConfig.h"
#include "platform/frame3d/CHmWrapper.h"
#include "tests/plantools/converter/ConverterFixture.h"

#include <gtest/gtest.h>

namespace {

class CScConverterTest : public ConverterFixture {
protected:
    CScConverter& engine(int netType)
    {
        m_config.startNew(netType);
        CScConverter& engine = *m_config.getEngine();
        engine.setStandardDataFolder(CString(dataFolder().string() + "/"));
        return engine;
    }
    // A heating mapping file beside the heating symbols, and one symbol file.
    void heatingData()
    {
        writeFile("Symbol Toolbars/Heizung/Converter_Heating.inf",
                  "<Converter>\n<Mapping>\n"
                  "<Symbol>\nBlockName3d=Pumpe_3D\nBlockName2d=H_PUMP_ALT\n</Symbol>\n"
                  "<Symbol>\nBlockName3d=Pumpe_3D\nBlockName2d=H_PUMP2\nExplode#i=1\n</Symbol>\n"
                  "<Symbol>\nBlockName3d=Gleich_3D\nBlockName2d=Gleich_3D\n</Symbol>\n"
                  "<Symbol>\nBlockName2d=Ohne3d\n</Symbol>\n"
                  "<Symbol>\nBlockName3d=Ventil_3D\n</Symbol>\n"
                  "</Mapping>\n</Converter>\n");
        writeFile("Symbol Toolbars/Heizung/Symbols/Heizkessel_V.dxf", "0\nEOF\n");
    }

    CScConfig m_config;
};

TEST_F(CScConverterTest, SetUpTakesTheUnitTheSymbolFolderAndTheMapping)
{
    heatingData();
    publish(1);
    m_store->make_set("ZEICHNUNGSEINHEIT", 0.001, 0);
    CScConverter& converter = engine(1);
    EXPECT_DOUBLE_EQ(converter.drawingUnit(), 1.0);
    EXPECT_DOUBLE_EQ(converter.unitFactor(), 0.001);
    ASSERT_TRUE(converter.setUp());
    EXPECT_DOUBLE_EQ(converter.drawingUnit(), 0.001);
    EXPECT_DOUBLE_EQ(converter.unitFactor(), 1.0);
    EXPECT_DOUBLE_EQ(converter.nodeGap(), 0.3);
    EXPECT_DOUBLE_EQ(converter.tolerance().equalPoint(), 0.0001);
    EXPECT_DOUBLE_EQ(converter.tolerance().equalVector(), 0.017453292519943295);
    EXPECT_EQ(converter.symbolFolder().str(),
              dataFolder().string() + "/Symbol Toolbars/Heizung/Symbols/");
    // Entries without a 3D name are skipped; a later entry of a name replaces the earlier.
    ASSERT_EQ(converter.symbolMapping().size(), 3u);
    EXPECT_EQ(converter.symbolMapping().at("Pumpe_3D").name2d, "H_PUMP2");
    EXPECT_EQ(converter.symbolMapping().at("Pumpe_3D").explode, 1);
    EXPECT_EQ(converter.symbolMapping().at("Ventil_3D").name2d, "");

    m_store->make_set("ZEICHNUNGSEINHEIT", 1.0, 0);
    ASSERT_TRUE(converter.setUp());
    EXPECT_DOUBLE_EQ(converter.nodeGap(), 300.0);
    EXPECT_DOUBLE_EQ(converter.tolerance().equalPoint(), 0.1);
}

TEST_F(CScConverterTest, SetUpFailsWithoutModuleOrMappingFile)
{
    // No calculation module for the net type.
    heatingData();
    EXPECT_FALSE(engine(1).setUp());
    // A module, but no mapping file for gas; an empty mapping is valid.
    publish(2);
    EXPECT_FALSE(engine(2).setUp());
    writeFile("Symbol Toolbars/Gas/Converter_Gas.inf", "<Converter>\n</Converter>\n");
    CScConverter& gas = engine(2);
    EXPECT_TRUE(gas.setUp());
    EXPECT_TRUE(gas.symbolMapping().empty());
    writeFile("Symbol Toolbars/Gas/Converter_Gas.inf", "<Converter>\n<Mapping>\n");
    EXPECT_FALSE(gas.setUp());
}

TEST_F(CScConverterTest, ThreeDimensionalNamesMapToSymbols)
{
    heatingData();
    publish(1);
    CScConverter& converter = engine(1);
    ASSERT_TRUE(converter.setUp());
    const struct {
        const char* name3d;
        bool mapped;
        const char* name2d;
    } cases[] = {
        {"Pumpe_3D", true, "H_PUMP2"},           // by the mapping file
        {"Heizkessel_3D", true, "Heizkessel_V"}, // by the file beside the symbols
        {"Heizkessel_3d", true, "Heizkessel_V"}, // a small d, the file's own spelling
        {"Heizkessel_3Dx", false, ""},           // does not end in D
        {"Pumpe_3D_alt", false, ""},             // nor does this
        {"_3D", false, ""},                      // "_3" at the start
        {"Kessel_3D", false, ""},                // no such symbol file
        {"Gleich_3D", false, "Gleich_3D"},       // a mapping onto itself is none
        {"Ventil_3D", false, ""},                // an entry without 2D name
    };
    for (const auto& c : cases) {
        CString name2d = "vorher";
        EXPECT_EQ(converter.mapTo2dName(c.name3d, name2d), c.mapped) << c.name3d;
        EXPECT_EQ(name2d, c.name2d) << c.name3d;
    }
}

TEST_F(CScConverterTest, TheMediaOfEachNetType)
{
    const bool tarvex = HmVersionIs(eHmTarvex);
    const std::vector<int> sanitary =
        tarvex ? std::vector<int>{16, 32, 8} : std::vector<int>{32, 16, 8};
    const std::vector<int> media[] = {sanitary, {1, 2}, {8192}, {128}};
    for (int netType = 0; netType < 4; ++netType) {
        CScConfig config;
        config.startNew(netType);
        EXPECT_EQ(config.getEngine()->media(), media[netType]) << netType;
    }
}

// Every shipped mapping file loads, and every 2D symbol it names lies in its symbol folder.
TEST_F(CScConverterTest, TheShippedMappingFilesNameShippedSymbols)
{
    for (int netType = 0; netType < 4; ++netType) {
        publish(netType);
        CScConfig config;
        config.startNew(netType);
        CScConverter& converter = *config.getEngine();
        converter.setStandardDataFolder(CString(shippedData().string() + "/"));
        ASSERT_TRUE(converter.setUp()) << netType;
        EXPECT_FALSE(converter.symbolMapping().empty()) << netType;
        for (const auto& [name3d, props] : converter.symbolMapping()) {
            CString name2d;
            EXPECT_TRUE(converter.mapTo2dName(name3d, name2d)) << name3d.GetString();
            EXPECT_TRUE(std::filesystem::exists(
                std::filesystem::path(converter.symbolFolder().str()) / (name2d.str() + ".dxf")))
                << name2d.GetString();
        }
    }
    // The file rule finds a shipped symbol too.
    CScConfig heating;
    heating.startNew(1);
    CScConverter& converter = *heating.getEngine();
    converter.setStandardDataFolder(CString(shippedData().string() + "/"));
    ASSERT_TRUE(converter.setUp());
    CString name2d;
    EXPECT_TRUE(converter.mapTo2dName("X_KESSELKomponente_3D", name2d));
    EXPECT_EQ(name2d, "X_KESSELKomponente_V");
}

TEST_F(CScConverterTest, TheNetComesFromTheCalculationModule)
{
    heatingData();
    publish(1);
    CScConverter& converter = engine(1);
    ASSERT_TRUE(converter.setUp());
    m_module.net = "<N>\n<Bauteile>\n<Bt>\nPtr=1\n</Bt>\n</Bauteile>\n</N>\n";
    ASSERT_TRUE(converter.readNet());
    EXPECT_EQ(converter.net().components.size(), 1u);

    m_module.hasNet = false;
    EXPECT_FALSE(converter.readNet());
    EXPECT_EQ(converter.report().failure, "Das Berechnungsmodul hat kein Rohrnetz geliefert.");
    // A new set-up lets go of the last run's net.
    m_module.hasNet = true;
    ASSERT_TRUE(converter.readNet());
    ASSERT_TRUE(converter.setUp());
    EXPECT_TRUE(converter.net().components.empty());
}

} // namespace
