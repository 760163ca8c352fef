// Paths of the deliverable that holds this code, and loading the maker's libraries beside it.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinModule.h"

namespace shared {

// The instance handle of the deliverable this copy is compiled into.
HINSTANCE ownInstance();

// The module's file path as the file system writes it; empty for no loaded module.
CString getModuleFilePath(HINSTANCE instance);
// That path cut after its last separator (the separator stays).
CString getModuleFileFolder(HINSTANCE instance);
// The first existing of: folder + name; folder + "..\Common Files\Dll\" + name, one, two and three
// levels up; folder + "Tools\" + name. When none exists, the last of them.
CString resolveLibraryPath(const CString& folder, const CString& name);
// Loads `name` from the module's folder + `subfolder`, by resolveLibraryPath. On failure, unless
// `quiet`, an error box names the library and the loader's error code. Null on failure.
HMODULE loadLibraryRelative(const CString& name, HINSTANCE instance, const CString& subfolder,
                            bool quiet);

} // namespace shared
