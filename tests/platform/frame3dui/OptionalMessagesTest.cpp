// Tests of optional messages: shown until the user ticks "do not show again", per key and user.
#include "platform/frame3dui/OptionalMessages.h"

#include "platform/basekit/CRegUtil.h"
#include "platform/host/app/UiDriver.h"
#include "platform/win/WinUi.h"
#include "tests/platform/basekit/OwnRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class OptionalMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CRegUtil::setRegistryKey("TARVEX", "bootdeck");
        ui().reset();
        ui().setPrinter([this](std::string_view line) { m_lines.emplace_back(line); });
    }
    void TearDown() override
    {
        ui().reset();
        ui().setPrinter(nullptr);
    }
    static host::app::UiDriver& ui() { return host::app::uiDriver(); }
    basekit::test::OwnRegistry m_registry;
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
