// LoadTarvexLib: loads one of the maker's libraries by full path or by name.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

#include <vector>

namespace basekit {

// The places a library name is looked for, beside a module in `folder` (ending in "/"), in
// order: the folder itself, "..\Common Files\Dll\", "..\..\Common Files\Dll\",
// "..\..\..\Common Files\Dll\" and "Tools\" below it.
std::vector<CString> libraryCandidates(const CString& folder, const CString& name);

// Loads `name` from the first candidate beside `ownerFolder` that exists; a name without an
// extension is also tried with the maker's suffix "_140x64.dll". A full path is loaded as it
// is. Null when nothing loads (the last error and the log say why).
HMODULE loadTarvexLibFrom(const CString& nameOrPath, const CString& ownerFolder);

} // namespace basekit

// The candidates lie beside the owner module (`owner` null: beside the base library).
HMODULE LoadTarvexLib(const CString& nameOrPath, HINSTANCE owner);
