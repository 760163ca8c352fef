// The help topics: pages of the shipped help folder, opened through the shell.
#include "platform/basekit/CHelpManager.h"

#include "platform/host/app/UiDriver.h"
#include "platform/win/WinModule.h"
#include "platform/win/WinShell.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace basekit {

CString CHelpManager::HelpFolder()
{
    // The base library lies in the suite's root folder, which holds the shipped data.
    const std::filesystem::path library(
        win::moduleFileName(win::moduleFromAddress(reinterpret_cast<const void*>(&HelpFolder))));
    return CString((library.parent_path() / "Data" / "Help").string() + "/");
}

CString CHelpManager::TopicFile(unsigned int topic)
{
    char name[16];
    std::snprintf(name, sizeof name, "%08X.html", topic);
    return HelpFolder() + CString(name);
}

bool CHelpManager::OpenHelpTopic(unsigned int topic)
{
    const CString file = TopicFile(topic);
    const auto result = reinterpret_cast<std::uintptr_t>(
        ShellExecuteW(nullptr, "open", file.GetString(), nullptr, nullptr, 1));
    if (result > 32)
        return true;
    char number[16];
    std::snprintf(number, sizeof number, "%08X", topic);
    host::app::uiDriver().print(std::string("Zum Hilfethema ") + number +
                                " ist keine Hilfe vorhanden.");
    return false;
}

} // namespace basekit
