// ShellExecuteW: opening documents, programs and web pages with the program the user chose.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>
#include <vector>

// Headless there is no desktop to open anything on: the request is printed on the command line
// ("Öffnen: <file>") and remembered, and nothing is started. Above 32 when the file exists or
// is a web address; 2 (file not found) otherwise, as Windows answers.
HINSTANCE ShellExecuteW(HWND window, LPCTSTR verb, LPCTSTR file, LPCTSTR parameters, LPCTSTR folder,
                        int show);

namespace win {

struct ShellRequest {
    std::string verb;
    std::string file;
    int show = 0;
};
// The requests this process made, oldest first.
const std::vector<ShellRequest>& shellRequests();
void clearShellRequests();

} // namespace win
