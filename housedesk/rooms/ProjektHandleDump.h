// The text form of the project tree's key-to-handle map kept in the drawing (GM_HANDLE_DUMP):
// "key:handle;" for each pair.
#pragma once

#include "platform/mfc/CString.h"

#include <map>
#include <string>

namespace housedesk::rooms {

// Pairs of "key:value" tokens parted by ';'. A token whose first ':' is missing or first is
// skipped; reading stops at the first empty token; a later pair with the same key wins.
void parseProjektHandleDump(const std::string& text, std::map<CString, CString>& pairs);
std::string formatProjektHandleDump(const std::map<CString, CString>& pairs);

} // namespace housedesk::rooms
