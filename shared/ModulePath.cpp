// Paths of the deliverable that holds this code, and loading the maker's libraries beside it.
#include "shared/ModulePath.h"

#include "platform/basekit/FilePaths.h"
#include "platform/basekit/LoadTarvexLib.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace shared {
namespace {

// The longest module path, terminator included, that the loader hands out (the long-path
// limit of the platform the suite is made for).
constexpr std::size_t kLongestPath = 32768;

} // namespace

HINSTANCE ownInstance()
{
    return win::moduleFromAddress(reinterpret_cast<const void*>(&ownInstance));
}

CString getModuleFilePath(HINSTANCE instance)
{
    // A path that fills the buffer may have been cut: the buffer grows until the whole path
    // fits, up to the longest path the file system takes.
    std::vector<char> buffer(260);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(instance, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return CString();
        if (length < buffer.size())
            break;
        if (buffer.size() >= kLongestPath)
            return CString();
        buffer.resize(std::min(buffer.size() * 2, kLongestPath));
    }
    // The form the file system writes: "." and ".." resolved. Links stay, so a module reached
    // through a linked folder keeps that folder as its own.
    return CString(std::filesystem::path(buffer.data()).lexically_normal().string());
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
