// CModuleManager: the table of libraries bootdeck loads at start-up, in load order, and its loader.
#include "bootdeck/CModuleManager.h"

#include "bootdeck/BootState.h"
#include "bootdeck/ModuleNames.h"
#include "bootdeck/Translate.h"

#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CDynSplashWnd.h"
#include "platform/basekit/FilePaths.h"
#include "platform/basekit/LoadTarvexLib.h"
#include "platform/host/app/Application.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/editor/AcEd.h"
#include "platform/win/WinModule.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace bootdeck {
namespace {

// Holds the one table of modules, which carries a start from its list of files to the loaded
// libraries and back. buildModuleTable fills it through addModule, loadModules walks it forwards
// and notes in each entry the handle and whether the suite holds a reference of its own, and
// unloadModules walks it backwards and gives back just those references. The order of the entries
// is therefore the load order. Both walks also set loadingDone in the shared boot state.
std::unique_ptr<CModuleManager> g_manager;

// Entry name -> German display name, built once per process.
const std::unordered_map<std::string, CString>& moduleDisplayNames()
{
    // The texts are translated at the first call and keep that language for the rest of the
    // process.
    static const std::unordered_map<std::string, CString> names = [] {
        const std::pair<const char*, const char*> rows[] = {
            {"frame3dui19", "Basismodul"},
            {"pipe3dui19", "Rohrleitungsbau"},
            {"duct3dui19", "3D-Luftkanalkonstruktion"},
            {"cable3dui19", "3D-Elektrotrassen"},
            {"archui19", "Architektur-Modul"},
            {"steelui19", "Stahlbau-Modul"},
            {"bathsuite19", "Badplanungs-Modul"},
            {"heatui19", "Heizungspipenet"},
            {"waterui19", "Trinkwasserberechnung"},
            {"drainui19", "Abwasserberechnung"},
            {"sewerui19", "Kanalnetzberechnung"},
            {"fuellineui19", "Gaspipenetberechnung"},
            {"plantools19", "Planungs-Modul"},
            {"fixingui19", "Befestigungs-Modul"},
            {"surfaceui19", "Flächentemperierung"},
            {"housedesk19", "Gebäude-Manager"},
        };
        std::unordered_map<std::string, CString> map(10);
        for (auto [name, display] : rows)
            map.emplace(name, translate(display));
        return map;
    }();
    return names;
}

// The first candidate that exists wins, the sibling of the common base before its subfolder. The
// fallback path may not exist; addModule then drops the entries under it.
CString systemLibraryFolder()
{
    const CDirPath common(folderOf(DllModule::eCommonBase));
    for (const char* sub : {"..\\Common Files\\tvxSysDll\\", "Common Files\\tvxSysDll\\"}) {
        const CDirPath folder(common ^ sub);
        if (folder.Exists())
            return folder.Get();
    }
    // Without an installed common-files folder, the one beside the suite's root is meant.
    return CDirPath(common ^ "..\\Common Files\\tvxSysDll\\").Get();
}

CString extensionOf(const CString& path)
{
    return CFilePath(path).GetFileExt();
}

} // namespace

// Slashes are unified before the test for an absolute path, and an absolute path is stored in that
// form.
CModule::CModule(const CString& moduleName, const CString& modulePath) : name(moduleName)
{
    // A relative path is completed against the folder modules are installed from.
    path = basekit::isAbsolutePath(basekit::toSlashes(modulePath))
               ? basekit::toSlashes(modulePath)
               : (CDirPath(folderOf(DllModule::eModuleFolder)) ^ modulePath).Get();
}

CModuleManager::~CModuleManager()
{
    clearModules();
}

// The first match in load order wins. The table keeps ownership of the entry, and the pointer
// stays good when entries are swapped but not after clearModules.
CModule* CModuleManager::findModule(const CString& moduleName) const
{
    for (int i = 0; i < GetSize(); ++i)
        if (matchesModuleName(GetAt(i)->name, moduleName))
            return GetAt(i);
    return nullptr;
}

// An unknown name gives 0, just like a disabled module.
int CModuleManager::isModuleEnabled(const CString& moduleName) const
{
    const CModule* module = findModule(moduleName);
    return module ? module->enabled : 0;
}

// A file that does not exist is passed over silently, so the specs may name modules that are not
// installed. A known name is enabled again and keeps the path it was first added with; position
// and reload matter only for such an entry, since a new one is simply appended.
void CModuleManager::addModule(const CString& moduleName, const CString& path, int position,
                               int reload)
{
    if (!CFilePath(path).Exists())
        return;
    if (CModule* module = findModule(moduleName)) {
        module->enabled = 1;
        const int index = Find(module);
        // The entry trades places with the last one, the others stay: with A B C D, naming B gives
        // A D C B.
        if (position > 0 && index != GetUpperBound())
            Swap(index, GetUpperBound());
        if (reload == 1) {
            // The host lets go first, while the suite's own reference, if it has one, still keeps
            // the library mapped. With the handle cleared, the next loadModules takes the module
            // up afresh.
            host::app::moduleManager().unloadModule(module->path.str());
            if (module->instance && module->ownReference)
                FreeLibrary(module->instance);
            module->ownReference = false;
            module->instance = nullptr;
        }
        return;
    }
    Add(new CModule(moduleName, path));
}

// The array holds plain pointers that it owns, so the entries are deleted before the size goes to
// 0.
void CModuleManager::clearModules()
{
    for (int i = 0; i < GetSize(); ++i)
        delete GetAt(i);
    SetSize(0);
}

CModuleManager& getModuleManager()
{
    if (!g_manager)
        g_manager = std::make_unique<CModuleManager>();
    return *g_manager;
}

// References from getModuleManager are invalid after this; its next call makes a new, empty table.
void deleteModuleManager()
{
    g_manager.reset();
}

// Needs the edition record filled, as its module list picks the UI modules. The maker libraries
// are added first and so load before them. The table is not emptied here: on a second call, known
// names take addModule's path for existing entries.
void buildModuleTable()
{
    CModuleManager& table = getModuleManager();
    const int major = host::app::application().releaseMajorVersion();
    table.arxSuffix = arxSuffixFor(folderOf(DllModule::eFileName), ownBaseName());
    table.arxSuffix2 = table.arxSuffix;
    table.dllSuffix = "_140x64.dll";

    ModuleFolders folders;
    folders.moduleFolder = folderOf(DllModule::eModuleFolder);
    folders.rootFolder = folderOf(DllModule::eRootFolder);
    folders.sysLibFolder = systemLibraryFolder();
    folders.arxSuffix = table.arxSuffix;
    folders.arxSuffix2 = table.arxSuffix2;
    // This suffix follows the host's release, whereas the arx suffix comes from bootdeck's own
    // file name.
    folders.dbxSuffix = dbxSuffixFor(major);
    folders.dllSuffix = table.dllSuffix;
    for (const ModuleSpec& spec : makerLibrarySpecs(folders))
        table.addModule(spec.name, spec.path, spec.position, spec.reload);
    for (const ModuleSpec& spec : uiModuleSpecs(state().edition.moduleList, folders))
        table.addModule(spec.name, spec.path, spec.position, spec.reload);
}

// False means that frame3d or frame3dui did not load: the walk stops there and loadingDone stays
// false. Any other failure is reported on the command line and the walk goes on.
bool loadModules()
{
    state().loadingDone = false;
    const auto& displayNames = moduleDisplayNames();
    CModuleManager& table = getModuleManager();
    for (int i = 0; i < table.GetSize(); ++i) {
        CModule& module = *table[i];
        if (!module.enabled)
            continue;
        // GetModuleHandleW adds no reference, so a library found this way is marked as not owned
        // and is never freed on the suite's account.
        module.instance = GetModuleHandleW(module.path);
        module.ownReference = false;
        if (module.instance) {
            module.entryPoint = reinterpret_cast<AcrxEntryPointFn>(
                GetProcAddress(module.instance, "acrxEntryPoint"));
            if (module.entryPoint)
                module.entryPoint(14, nullptr);
            continue;
        }
        // The lookup takes the exact name, digits included. A module without a row is still
        // loaded, only the splash text stays as it was.
        const auto display = displayNames.find(module.name.str());
        if (display != displayNames.end()) {
            CString text;
            // The translation serves as the format string, so it must keep exactly one %s.
            text.Format(translate("%s wird geladen...").GetString(), display->second.GetString());
            CDynSplashWnd::GetInstance().SetText(text);
        }
        host::editor::acutPrintf("\n");
        host::editor::acutPrintf(translate("%s wird geladen...").GetString(),
                                 trimTrailingDigits(module.name).GetString());

        // The loader starts no module itself: a module's initialisation is the host's business.
        module.instance = LoadTarvexLib(module.path, state().instance);
        module.ownReference = module.instance != nullptr;
        module.entryPoint = module.instance ? reinterpret_cast<AcrxEntryPointFn>(
                                                  GetProcAddress(module.instance, "acrxEntryPoint"))
                                            : nullptr;
        if (!module.instance) {
            host::editor::acutPrintf(translate("\nFehler beim Laden des Moduls: %s\n").GetString(),
                                     CFilePath(module.path).GetFileName().GetString());
            if (matchesModuleName(module.name, "frame3d") ||
                matchesModuleName(module.name, "frame3dui"))
                return false;
        }
    }
    host::editor::acutPrintf("\n");
    state().loadingDone = true;
    return true;
}

// Goes backwards, so that a module leaves before those loaded ahead of it. loadingDone ends true
// here too, so it does not tell that modules are loaded.
void unloadModules()
{
    state().loadingDone = false;
    CModuleManager& table = getModuleManager();
    for (int i = table.GetUpperBound(); i >= 0; --i) {
        CModule& module = *table[i];
        const CString ext = extensionOf(module.path);
        if (ext.CompareNoCase("arx") == 0) {
            if (matchesModuleName(module.name, "cadkitarx") ||
                matchesModuleName(module.name, "hostlink"))
                continue;
            // The handle is asked for again because the library may have left the process since it
            // was loaded.
            module.instance = GetModuleHandleW(module.path);
            if (!module.instance)
                continue;
            const bool hostLoaded = host::app::moduleManager().isLoaded(module.path.str());
            // A module the host does not hold counts as unloaded. If the host refuses, the entry
            // keeps its handle and its reference.
            const bool unloaded =
                !hostLoaded || host::app::moduleManager().unloadModule(module.path.str()).ok();
            if (!unloaded)
                continue;
            // Only the reference the suite took goes; the host's went with its unload, and
            // other holders keep theirs.
            if (module.ownReference)
                FreeLibrary(module.instance);
            module.ownReference = false;
            module.instance = nullptr;
        } else if (ext.CompareNoCase("dll") == 0 &&
                   basekit::toSlashes(module.path).Find("/pipenet ") >= 0) {
            // Only DLLs below a folder whose name starts with "pipenet" and a space are released:
            // "/pipenet 2/a.dll" would match, "/pipenet/a.dll" would not. Other DLLs stay loaded.
            if (module.instance && module.ownReference)
                FreeLibrary(module.instance);
            module.ownReference = false;
            module.instance = nullptr;
        }
    }
    state().loadingDone = true;
}

} // namespace bootdeck
