// ShellExecuteW over the host's command line: requests are printed and kept, never started.
#include "platform/win/WinShell.h"

#include "platform/host/app/UiDriver.h"
#include "platform/win/WinPaths.h"

#include <cstdint>

namespace win {
namespace {

// Keeps accepted open requests in one process-wide list, which ShellExecuteW appends to and the
// win functions read and empty.
std::vector<ShellRequest>& requests()
{
    static std::vector<ShellRequest> list;
    return list;
}

bool isWebAddress(const std::string& file)
{
    return file.rfind("http://", 0) == 0 || file.rfind("https://", 0) == 0;
}

} // namespace

// The reference is to the live list: later requests show up in it, and clearing empties it.
const std::vector<ShellRequest>& shellRequests()
{
    return requests();
}

void clearShellRequests()
{
    requests().clear();
}

} // namespace win

HINSTANCE ShellExecuteW(HWND, LPCTSTR verb, LPCTSTR file, LPCTSTR, LPCTSTR, int show)
{
    const std::string path = file ? file : "";
    // A web address is accepted unseen; anything else must exist on disk, and a null file counts
    // as not found.
    const bool found = !path.empty() && (win::isWebAddress(path) || _waccess(path.c_str(), 0) == 0);
    if (!found)
        return reinterpret_cast<HINSTANCE>(std::uintptr_t{2});
    win::requests().push_back({verb ? verb : "", path, show});
    host::app::uiDriver().print("Öffnen: " + path);
    return reinterpret_cast<HINSTANCE>(std::uintptr_t{42});
}
