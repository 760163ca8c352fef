// cadhost with the suite: the planning tools' page in the framework's configuration dialog,
// reached from the host's options dialog, writes the settings the script reads back.
#include "tests/e2e/CadhostRun.h"

#include <gtest/gtest.h>

using namespace e2e;

TEST(ConfigurationPageSuite, ThePageWritesItsSettingsFromTheOptionsDialog)
{
    TempFolder folder;
    const std::string script = "#dialog Konfiguration | Wandabstand=45 | Fuellen=1 | OK\n"
                               "#dialog Options | OK\n"
                               "OPTIONS\n"
                               "(tvxgetvar \"HK_WANDABSTAND\")\n"
                               "(tvxgetvar \"HK_FUELLEN\")\n";
    const CadhostResult result = runCadhost(folder, script, {});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"HK_WANDABSTAND\")\n45.0\n")) << result.transcript;
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"HK_FUELLEN\")\n1\n")) << result.transcript;
}
