// Folder lists of the host profile: splitting and joining at a separator, the startup folder.
#pragma once

#include "platform/mfc/CString.h"

#include <vector>

namespace bootdeck {

// Cuts `text` at every occurrence of `separator` into `list` (emptied first); a separator at the
// very end adds no empty piece, one at the start adds an empty first piece. 0 pieces for a null
// or empty separator. Returns the number of pieces.
int splitPathList(const CString& text, const char* separator, std::vector<CString>& list);
// The elements with the separator between them; "" for an empty list.
CString joinPathList(const std::vector<CString>& list, const char* separator);

// Whether one element of the ";" list is the folder (compared as folders).
bool pathListHasFolder(const CString& pathList, const CString& folder);
// The support path with the folder put in front; unchanged when it holds the folder already.
CString addFolderInFront(const CString& pathList, const CString& folder);
// The support path with every element containing "\Startup\" replaced by the startup folder, or
// with the startup folder put in front when no element does.
CString withStartupFolder(const CString& pathList, const CString& startupFolder);

} // namespace bootdeck
