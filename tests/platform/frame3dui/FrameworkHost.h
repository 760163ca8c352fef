// A private host with the framework's user-interface library loaded as a module, as the start-up
// loads it: its commands and desktop pages are there, and a new drawing is open.
#pragma once

#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/editor/Editor.h"
#include "tests/platform/host/app/PrivateHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

class FrameworkHost : public PrivateHostFixture {
protected:
    explicit FrameworkHost(const std::string& prefix) : PrivateHostFixture(prefix) {}

    void SetUp() override
    {
        PrivateHostFixture::SetUp();
        ASSERT_TRUE(host::app::moduleManager()
                        .loadModule(std::string(TVX_STAGE_DIR) + "/Basis/frame3dui_2k8x64.arx")
                        .ok());
    }

    host::editor::Editor& ed() { return host::editor::editor(); }

    // Runs script lines through the command line; the number of commands that failed.
    int run(const std::vector<std::string>& lines)
    {
        const int before = ed().failedCommands();
        ed().commandLine().appendScript(lines, "test");
        ed().runInput();
        return ed().failedCommands() - before;
    }

    bool said(const std::string& text) const
    {
        for (const auto& line : host::editor::editor().commandLine().transcript())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The storeys as "key name elevation height", lowest first, with a * on the current one.
    static std::vector<std::string> storeyLines();
};

inline std::vector<std::string> FrameworkHost::storeyLines()
{
    std::vector<tvxGeschossRecord> all = tvxGeschossManager::instance().getAll();
    std::sort(all.begin(), all.end(),
              [](const auto& a, const auto& b) { return a.elevation < b.elevation; });
    const CString current = tvxGeschossManager::instance().getActDictkuerzel();
    std::vector<std::string> lines;
    for (const tvxGeschossRecord& s : all) {
        char text[200];
        std::snprintf(text, sizeof text, "%s%s/%s %s %d %.0f %.0f", s.dictKey == current ? "*" : "",
                      s.dictKey.GetString(), s.layerKey.GetString(), s.designation.GetString(),
                      s.number, s.elevation, s.height);
        lines.emplace_back(text);
    }
    return lines;
}
