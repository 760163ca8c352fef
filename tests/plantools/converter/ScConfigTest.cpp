// The converter configuration: the names of a net type and the record kept in the drawing,
// accepted for its own net type and refused with its reason otherwise.
#include "plantools/converter/CScConfig.h"

#include "plantools/converter/CScConverter.h"

#include "platform/basekit/CNode.h"

#include <gtest/gtest.h>

namespace {

// The table runs one step past each end of the valid range: -1 and 4 get no mapping name, no
// folder and the bare key "ScConfig". Types 0 and 3 share the folder "Sanitaer", so only the
// mapping name and the key tell them apart.
TEST(ScConfigTest, TheNamesOfEachNetType)
{
    struct Case {
        int netType;
        const char* mapping;
        const char* key;
        const char* folder;
    };
    const Case cases[] = {
        {0, "Converter_Sanitary", "ScConfig_S", "Sanitaer"},
        {1, "Converter_Heating", "ScConfig_H", "Heizung"},
        {2, "Converter_Gas", "ScConfig_G", "Gas"},
        {3, "Converter_Sewerage", "ScConfig_A", "Sanitaer"},
        {-1, "", "ScConfig", ""},
        {4, "", "ScConfig", ""},
    };
    for (const Case& c : cases) {
        CScConfig config;
        config.startNew(c.netType);
        EXPECT_EQ(getConverterMappingName(c.netType), c.mapping) << c.netType;
        EXPECT_EQ(getScConfigKey(c.netType), c.key) << c.netType;
        EXPECT_EQ(getNetSymbolFolder(config), c.folder) << c.netType;
    }
}

TEST(ScConfigTest, ANewConfigurationAndItsReset)
{
    CScConfig config;
    EXPECT_EQ(config.getNetType(), -1);
    EXPECT_EQ(config.getFileVersion(), 0);
    EXPECT_FALSE(config.isChanged());
    EXPECT_FALSE(config.hasEngine());
    config.startNew(2);
    // Set on purpose so that the check after reset() has something to clear; a flag still false
    // from construction would prove nothing.
    config.setChanged(true);
    EXPECT_EQ(config.getNetType(), 2);
    config.reset();
    EXPECT_EQ(config.getNetType(), -1);
    EXPECT_FALSE(config.isChanged());
    // The engine is made once and kept.
    CScConverter* engine = config.getEngine();
    EXPECT_NE(engine, nullptr);
    EXPECT_EQ(config.getEngine(), engine);
}

TEST(ScConfigTest, TheRecordReadsBackForItsOwnNetType)
{
    for (int netType = 0; netType < 4; ++netType) {
        CScConfig written;
        written.startNew(netType);
        CString text;
        written.toString(text);
        // ReadFromString hands over a raw pointer that the caller must delete, hence the
        // unique_ptr.
        const std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(text));
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->GetName(), "Root");
        // The default -9 is no value written here, so a missing leaf shows up as -9 and cannot
        // pass for a stored 0.
        EXPECT_EQ(tree->GetIntLeafValue(nullptr, "Version", -9), 0);
        EXPECT_EQ(tree->GetIntLeafValue(nullptr, "NetType", -9), netType);

        // A second, fresh object starts at net type -1, so the type checked below can only have
        // come through fromString.
        CScConfig read;
        EXPECT_TRUE(read.fromString(text, netType)) << text.GetString();
        EXPECT_EQ(read.getNetType(), netType);
        EXPECT_TRUE(read.errorText().IsEmpty());
    }
}

TEST(ScConfigTest, ARecordIsAcceptedOrRefusedWithItsReason)
{
    struct Case {
        const char* record;
        int expected;
        bool accepted;
        const char* error;
    };
    // A missing version passes as version 0, but a missing net type is refused as a mismatch, even
    // for expected type 3. The version 1 record carries the matching net type, so the version
    // alone causes its refusal.
    const Case cases[] = {
        {"<Root>\nVersion#i=0\nNetType#i=2\n</Root>\n", 2, true, ""},
        {"<Root>\nNetType#i=1\n</Root>\n", 1, true, ""},
        {"<Root>\nVersion#i=0\nNetType#i=2\n</Root>\n", 1, false,
         "Diese Datei enthält ein unpassendes Strangschema."},
        {"<Root>\nVersion#i=1\nNetType#i=1\n</Root>\n", 1, false,
         "Dieses Schema wurde mit einer höheren Programmversion erstellt."},
        {"<Root>\nVersion#i=0\n</Root>\n", 3, false,
         "Diese Datei enthält ein unpassendes Strangschema."},
        // Empty and unreadable texts are refused without a reason to show.
        {"", 1, false, ""},
        {"<Root>\nVersion#i=0\n", 1, false, ""},
    };
    for (const Case& c : cases) {
        CScConfig config;
        EXPECT_EQ(config.fromString(c.record, c.expected), c.accepted) << c.record;
        EXPECT_EQ(config.errorText(), c.error) << c.record;
        // A refused record must leave the configuration untouched: with type 2 stored and 1
        // expected, the result is -1, neither of the two.
        EXPECT_EQ(config.getNetType(), c.accepted ? c.expected : -1) << c.record;
    }
    CScConfig config;
    // A null tree is refused like an unreadable text, not dereferenced.
    EXPECT_FALSE(config.fromTree(nullptr, 1));
}

} // namespace
