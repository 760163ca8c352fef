// Tests of optional messages: shown until the user ticks "do not show again", per key and user.
#include "platform/frame3dui/OptionalMessages.h"

#include "platform/basekit/CRegUtil.h"
#include "platform/host/app/UiDriver.h"
#include "platform/win/WinUi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class OptionalMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("frame3dui_msg_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        setenv("TVX_REGISTRY_FILE", (m_dir / "registry").c_str(), 1);
        CRegUtil::setRegistryKey("TARVEX", "bootdeck");
        ui().reset();
        ui().setPrinter([this](std::string_view line) { m_lines.emplace_back(line); });
    }
    void TearDown() override
    {
        ui().reset();
        ui().setPrinter(nullptr);
        unsetenv("TVX_REGISTRY_FILE");
        fs::remove_all(m_dir);
    }
    static host::app::UiDriver& ui() { return host::app::uiDriver(); }
    fs::path m_dir;
    std::vector<std::string> m_lines;
};

TEST_F(OptionalMessagesTest, TickedMessageStaysSilentForItsKeyOnly)
{
    const CString text = "Die Layerverwaltung ist deaktiviert.";
    EXPECT_EQ(OptionalMessages::ShowMessage(48, "AutoConnectLayerMgr", text), IDOK);
    ASSERT_EQ(m_lines.size(), 1u) << "unticked: shown and shown again";
    EXPECT_EQ(OptionalMessages::ShowMessage(48, "AutoConnectLayerMgr", text), IDOK);
    EXPECT_EQ(m_lines.size(), 2u);

    ui().queueDialogAnswer({"TARVEX", {{"Diese Meldung nicht mehr anzeigen", "1"}}, "OK"});
    OptionalMessages::ShowMessage(48, "AutoConnectLayerMgr", text);
    EXPECT_EQ(m_lines.size(), 3u);
    EXPECT_TRUE(OptionalMessages::IsSwitchedOff("AutoConnectLayerMgr"));

    EXPECT_EQ(OptionalMessages::ShowMessage(48, "AutoConnectLayerMgr", text), IDOK);
    EXPECT_EQ(m_lines.size(), 3u) << "switched off: nothing shown";
    OptionalMessages::ShowMessage(64, "OSB-Platte", "Eine OSB-Platte ist erforderlich.");
    EXPECT_EQ(m_lines.size(), 4u) << "another key is still shown";

    OptionalMessages::SwitchOn("AutoConnectLayerMgr");
    OptionalMessages::ShowMessage(48, "AutoConnectLayerMgr", text);
    EXPECT_EQ(m_lines.size(), 5u);
}

} // namespace
