// LoadTarvexLib: loads one of the maker's libraries by full path or by name.
#include "platform/basekit/LoadTarvexLib.h"

#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CLogger.h"
#include "platform/basekit/FilePaths.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/win/WinModule.h"

namespace basekit {

std::vector<CString> libraryCandidates(const CString& folder, const CString& name)
{
    const CDirPath dir(folder);
    return {
        (dir ^ name).Get(),
        (dir ^ "../Common Files/Dll" ^ name).Get(),
        (dir ^ "../../Common Files/Dll" ^ name).Get(),
        (dir ^ "../../../Common Files/Dll" ^ name).Get(),
        (dir ^ "Tools" ^ name).Get(),
    };
}

HMODULE loadTarvexLibFrom(const CString& nameOrPath, const CString& ownerFolder)
{
    const CString given = toSlashes(nameOrPath);
    if (given.IsEmpty())
        return nullptr;
    if (isAbsolutePath(given)) {
        HMODULE module = LoadLibraryW(given);
        if (!module)
            CLogger::Write("Loader", "%s: %s", given.GetString(), win::lastErrorText().c_str());
        return module;
    }
    std::vector<CString> names{given};
    if (CFilePath(given).GetFileExt().IsEmpty())
        names.push_back(given + "_140x64.dll");
    for (const CString& name : names) {
        for (const CString& candidate : libraryCandidates(ownerFolder, name)) {
            if (!CFilePath(candidate).Exists())
                continue;
            // The first file found is the one meant: a failure to load it is not hidden by
            // an older copy further down the list.
            HMODULE module = LoadLibraryW(candidate);
            if (!module)
                CLogger::Write("Loader", "%s: %s", candidate.GetString(),
                               win::lastErrorText().c_str());
            return module;
        }
    }
    CLogger::Write("Loader", "%s not found beside %s", given.GetString(), ownerFolder.GetString());
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

} // namespace basekit

HMODULE LoadTarvexLib(const CString& nameOrPath, HINSTANCE owner)
{
    if (!owner)
        owner = win::moduleFromAddress(reinterpret_cast<const void*>(&basekit::loadTarvexLibFrom));
    const CString ownerPath(win::moduleFileName(owner));
    HMODULE module = basekit::loadTarvexLibFrom(nameOrPath, basekit::CFilePath(ownerPath).GetDir());
    if (!module)
        return nullptr;
    // An application module (".arx" with a host entry point) is started by the host, as the
    // host's own loader does: it gets the initialisation message and then the open drawing.
    const std::string path = win::moduleFileName(module);
    const CString ext = basekit::CFilePath(CString(path)).GetFileExt();
    if (ext.CompareNoCase("arx") == 0 && GetProcAddress(module, "acrxEntryPoint")) {
        const tvx::Status started = host::app::moduleManager().loadModule(path);
        if (!started.ok()) {
            CLogger::Write("Loader", "%s", started.error().message.c_str());
            FreeLibrary(module);
            return nullptr;
        }
    }
    return module;
}
