// Tests of bootdeck as the host loads it: start-up sequence, drawing set-up, LISP calls, unload.
#include "platform/host/app/Application.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A private home for registry, application data and log, so starts do not see each other.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("bootdeck-test-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        setenv("TVX_REGISTRY_FILE", (m_dir / "registry").c_str(), 1);
        fs::create_directories(m_dir / "data");
        setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        setenv("TMPDIR", m_dir.c_str(), 1);
        unsetenv("TARVEX_WORKSPACE");
        host::editor::editor().commandLine().clear();
    }
    void TearDown() override
    {
        host::app::moduleManager().unloadModule(bootdeckPath(), true);
        host::app::eventLoop().reset();
        fs::remove_all(m_dir);
    }
    static std::string bootdeckPath() { return std::string(TVX_STAGE_DIR) + "/Basis/bootdeck_2k8x64.arx"; }
    static std::string transcript()
    {
        std::string all;
        for (const std::string& line : host::editor::editor().commandLine().transcript())
            all += line + "\n";
        return all;
    }

    fs::path m_dir;
};

TEST_F(StartUp, LoadsSetsTitleAndCompletesAfterTheTimer)
{
    ASSERT_TRUE(host::app::documentManager().newDocument().ok());
    const tvx::Status loaded = host::app::moduleManager().loadModule(bootdeckPath());
    ASSERT_TRUE(loaded.ok()) << loaded.error().message << "\n" << transcript();
    host::app::eventLoop().runUntilIdle();
    EXPECT_EQ(host::app::application().windowTitle(), "TARVEX Planbench Professional");
    EXPECT_FALSE(host::app::application().closeRequested());
    const host::app::LoadedModule* module = host::app::moduleManager().find(bootdeckPath());
    ASSERT_NE(module, nullptr);
    host::app::moduleManager().sendMessage(*module, host::app::AppMsg::LoadDwg, nullptr);
    auto& vars = host::editor::editor().sysVars();
    const std::pair<const char*, int> ints[] = {{"CMDECHO", 0}, {"CMDDIA", 1}, {"FILEDIA", 1}, {"ATTREQ", 0}};
    for (auto [name, value] : ints) {
        SCOPED_TRACE(name);
        if (vars.definition(name)) {
            EXPECT_EQ(vars.getInt(name), value);
        }
    }
    EXPECT_NE(host::editor::editor().lispFunctions().find("tvxgetvar"), nullptr);
    EXPECT_EQ(host::app::documentManager().curDocument()->database()->dbmod(), 0)
        << "setting the drawing up does not modify it";
}

} // namespace
