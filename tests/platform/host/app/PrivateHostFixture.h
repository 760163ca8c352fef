// A fixture with a host of its own: registry, configuration, data and home folders in a private
// temporary folder, the staged libraries on the module path and one new drawing.
#pragma once

#include "platform/host/app/Application.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/session/HostSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

class PrivateHostFixture : public ::testing::Test {
protected:
    // The folder is named after `prefix` and the process, so that test programs running at the
    // same time keep apart.
    explicit PrivateHostFixture(const std::string& prefix)
        : m_dir(std::filesystem::temp_directory_path() /
                (prefix + "_" + std::to_string(::getpid())))
    {
    }

    void SetUp() override
    {
        for (const char* sub : {"config", "data", "home"})
            std::filesystem::create_directories(m_dir / sub);
        host::session::HostOptions options;
        options.stageDir = TVX_STAGE_DIR;
        options.registryFile = (m_dir / "registry.txt").string();
        options.configHome = (m_dir / "config").string();
        options.dataHome = (m_dir / "data").string();
        options.homeDir = (m_dir / "home").string();
        options.echo = false;
        host::session::startHost(options, nullptr, nullptr);
        ASSERT_TRUE(host::app::documentManager().newDocument().ok());
    }
    void TearDown() override
    {
        // The modules a test left loaded go first, as it left them.
        host::app::moduleManager().unloadAll();
        host::session::stopHost();
        // The main window's state is the ended session's.
        host::app::application().reset();
        std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path m_dir;
};
