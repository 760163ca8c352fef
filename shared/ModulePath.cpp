// Paths of the deliverable that holds this code, and loading the maker's libraries beside it.
#include "shared/ModulePath.h"

#include "platform/basekit/FilePaths.h"
#include "platform/basekit/LoadTarvexLib.h"
#include "platform/win/WinUi.h"

#include <filesystem>

namespace shared {

HINSTANCE ownInstance()
{
    return win::moduleFromAddress(reinterpret_cast<const void*>(&ownInstance));
}

CString getModuleFilePath(HINSTANCE instance)
{
    char buffer[260] = {};
    const DWORD length = GetModuleFileNameW(instance, buffer, sizeof buffer);
    if (length == 0)
        return CString();
    // The form the file system writes: "." and ".." resolved. Links stay, so a module reached
    // through a linked folder keeps that folder as its own.
    return CString(std::filesystem::path(buffer).lexically_normal().string());
}

CString getModuleFileFolder(HINSTANCE instance)
{
    const CString path = basekit::toSlashes(getModuleFilePath(instance));
    const int slash = path.ReverseFind('/');
    return slash < 0 ? CString() : path.Left(slash + 1);
}

CString resolveLibraryPath(const CString& folder, const CString& name)
{
    const std::vector<CString> candidates = basekit::libraryCandidates(folder, name);
    for (const CString& candidate : candidates)
        if (CFilePath(candidate).Exists())
            return candidate;
    return candidates.back();
}

HMODULE loadLibraryRelative(const CString& name, HINSTANCE instance, const CString& subfolder,
                            bool quiet)
{
    const CString folder = CDirPath(getModuleFileFolder(instance) + subfolder).Get();
    HMODULE module = LoadLibraryW(resolveLibraryPath(folder, name));
    if (!module && !quiet) {
        CString text;
        text.Format("\nError loading module: %s\n%i", name.GetString(),
                    static_cast<int>(GetLastError()));
        MessageBoxW(nullptr, text, CFilePath(getModuleFilePath(instance)).GetFileName(),
                    MB_OK | MB_ICONERROR);
    }
    return module;
}

} // namespace shared
