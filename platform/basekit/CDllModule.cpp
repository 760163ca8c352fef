// CDllModule: a module's identity (its file) and the folders of the suite it answers from it.
#include "platform/basekit/CDllModule.h"

#include "platform/basekit/FilePaths.h"
#include "platform/win/WinModule.h"
#include "platform/win/WinPaths.h"

#include <chrono>
#include <ctime>
#include <filesystem>

namespace basekit {
namespace {

namespace fs = std::filesystem;

CString moduleKey(const CString& fileName)
{
    const int underscore = fileName.Find('_');
    return underscore > 0 ? fileName.Left(underscore) : CFilePath(fileName).GetShortFileName();
}

} // namespace

const char* const CDllModule::kBaseLibraryName = "basekit_140x64.dll";

CString CDllModule::FindRootFolder(const CString& modulePath)
{
    std::error_code ec;
    fs::path folder = fs::path(toSlashes(modulePath).str()).parent_path();
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        if (fs::exists(at / kBaseLibraryName, ec))
            return CDirPath(CString(at.string())).Get();
        if (at == at.parent_path())
            break;
    }
    const std::string own = win::moduleFileName(
        win::moduleFromAddress(reinterpret_cast<const void*>(&CDllModule::FindRootFolder)));
    return CFilePath(CString(own)).GetDir();
}

bool CDllModule::Init(HINSTANCE instance)
{
    const std::string path = win::moduleFileName(instance);
    if (path.empty())
        return false;
    m_instance = instance;
    return InitFromFile(CString(path));
}

bool CDllModule::InitFromFile(const CString& modulePath)
{
    if (modulePath.IsEmpty())
        return false;
    m_path = toSlashes(modulePath);
    m_root = FindRootFolder(m_path);
    return true;
}

CString CDllModule::Get(int kind) const
{
    if (m_path.IsEmpty())
        return CString();
    const CFilePath file(m_path);
    const CDirPath root(m_root);
    switch (kind) {
    case DllModule::eFileName:
        return file.GetFileName();
    case DllModule::eBaseName:
        return file.GetShortFileName();
    case DllModule::eModuleFolder:
    case DllModule::eRootFolder:
    case DllModule::eCommonBase:
        return root.Get();
    case DllModule::eOwnFolder:
        return file.GetDir();
    case DllModule::eStdData:
    case DllModule::eTemplates:
        return CDirPath(root ^ "Data").Get();
    case DllModule::eUserData:
        return CDirPath(CDirPath(CString(win::localAppDataFolder())) ^ "TARVEX" ^
                        moduleKey(file.GetFileName()))
            .Get();
    case DllModule::eModuleData:
        return CDirPath(root ^ "Data" ^ moduleKey(file.GetFileName())).Get();
    default:
        return CString();
    }
}

CString GetRevisionFile(HINSTANCE instance, int)
{
    const std::string path = win::moduleFileName(instance);
    if (path.empty())
        return CString();
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    if (ec)
        return CString(path);
    const auto system = std::chrono::file_clock::to_sys(written);
    const std::time_t t = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return CString(path + " (" + stamp + ")");
}

} // namespace basekit
