// Attach and detach of bootdeck: environment, edition, languages, log and the settings store.
#include "bootdeck/BootState.h"

#include "bootdeck/Translate.h"
#include "shared/DelayLoad.h"
#include "shared/ModulePath.h"

#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CLangFilter.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CLogger.h"
#include "platform/basekit/CRegUtil.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/basekit/Edition.h"
#include "platform/basekit/FilePaths.h"
#include "platform/basekit/LoadTarvexLib.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/Application.h"
#include "platform/mfc/CDynLinkLibrary.h"
#include "platform/win/WinPaths.h"

#include <clocale>

#ifndef TVX_BOOTDECK_HOST_RELEASE
#define TVX_BOOTDECK_HOST_RELEASE 2018
#endif

namespace bootdeck {
namespace {

// How many logs of earlier starts stay in the log folder, this start's included.
constexpr int kLogFilesKept = 10;

AFX_EXTENSION_MODULE g_extension{};
CDynLinkLibrary* g_dynLinkLibrary = nullptr;
bool g_attached = false;

bool initExtensionModule(HINSTANCE instance)
{
    if (!state().extensionModuleInitialised) {
        if (!AfxInitExtensionModule(g_extension, instance))
            return false;
        state().extensionModuleInitialised = true;
        g_dynLinkLibrary = new CDynLinkLibrary(g_extension);
    }
    state().instance = instance;
    return true;
}

using GetTarvexVarsFn = TARVEXVARS* (*)();

CString cadkitdbPath()
{
    return (CDirPath(CDirPath(folderOf(DllModule::eRootFolder)) ^ "Enabler") ^ "cadkit_2k8x64.dbx")
        .Get();
}

TARVEXVARS* storeOf(HMODULE db)
{
    auto getStore =
        db ? reinterpret_cast<GetTarvexVarsFn>(GetProcAddress(db, "GetTarvexVarsPtr")) : nullptr;
    return getStore ? getStore() : nullptr;
}

bool attach(HINSTANCE instance)
{
    BootState& s = state();
    if (!initExtensionModule(instance))
        return false;
    std::setlocale(LC_NUMERIC, "C");

    // A debug build of bootdeck in the same process would answer the host's messages twice.
    CString debugPath = shared::getModuleFilePath(instance);
    debugPath.Replace(".arx", "_d.arx");
    if (GetModuleHandleW(debugPath))
        return false;

    if (!GetModuleHandleW("basekit_140x64.dll") && !LoadLibraryW("basekit_140x64.dll") &&
        !shared::loadLibraryRelative("basekit_140x64.dll", instance, "..\\Tools\\", false))
        return false;

    // The identity goes with bootdeck: a suite started again after an unload makes a new one.
    s.module = std::make_unique<CDllModule>();
    s.module->Init(instance);
    s.translation = CTranslationManager::GetInstance().AddModule(ownBaseName(),
                                                                 folderOf(DllModule::eModuleData));
    setTranslationModule(s.translation);

    const CFilePath filterFile = CDirPath(folderOf(DllModule::eModuleData)) ^ "filter.ppx";
    if (!filterFile.Exists())
        return false;

    if (!Edition::LoadFromRegistry(Edition::AddWorkspaceSuffix("QXEdition19")))
        Edition::ReadFromString(kDefaultEditionText);
    const CFilePath launcher =
        CDirPath(folderOf(DllModule::eStdData)) ^ (Edition::GetEditionName() + "_AppLauncher.infx");
    if (!launcher.Exists() || !setUpEdition())
        return false;

    if (!shared::loadLibraryRelative("catalogkit_140x64.dll", instance, "..\\Tools\\", false))
        return false;

    CRegUtil::setRegistryKey(s.edition.regCompany, ownBaseName());
    CLocalizer::SetEditionData(Edition::GetEditionName(), Edition::GetVersionName());
    CLocalizer::instance().init(folderOf(DllModule::eRootFolder));

    CString language, printLanguage;
    CRegUtil::getLanguage(language, true);
    CRegUtil::getPrintLanguage(printLanguage, true);
    CLangFilter::GetInstance().Init(filterFile, CLocalizer::GetEditionName());
    CheckLanguage(language, 0);
    CheckLanguage(printLanguage, 1);
    const CLangFilter& filter = CLangFilter::GetInstance();
    if (!filter.HasRegion(CLocalizer::GetMyRegionsToken()) && filter.HasRegion("DEU"))
        CLocalizer::changeRegionTo("DEU", false);
    CTranslationManager::GetInstance().SetLanguage(language);
    CTranslationManager::GetInstance().SetPrintLanguage(printLanguage);

    // A log per start, in the user's state folder (not the temporary folder, where nobody
    // finds nor cleans it); the last few are kept.
    CLogger::SetLogDir(
        (CDirPath(CString(win::stateFolder())) ^ "TARVEX" ^ CLocalizer::GetEditionName()).Get());
    CLogger::PurgeLogFiles(30);
    CLogger::Start();
    CLogger::KeepNewestLogFiles(kLogFilesKept);
    CLogger::WriteStartup(GetRevisionFile(instance, 1));
    const host::app::Application& app = host::app::application();
    CLogger::Write("HostApp", "%s, %s, %s", app.companyName().c_str(), app.productName().c_str(),
                   app.versionString().c_str());

    for (const char* library : {"gridlib_140x64.dll", "matlib_140x64.dll"})
        if (!shared::loadLibraryRelative(library, instance, "..\\Tools\\", false))
            return false;
    // Charts are optional: their box tells the user, the suite runs without them.
    shared::loadLibraryRelative("chartlib_140x64.dll", instance, "..\\Tools\\", false);

    HMODULE db = LoadTarvexLib(cadkitdbPath(), instance);
    if (!db)
        return false;
    TARVEXVARS* store = storeOf(db);
    if (!store)
        return false;
    s.store = store;
    return true;
}

void detach()
{
    CLogger::Write("Stop", "%s", "");
    CLogger::Stop();
    if (state().extensionModuleInitialised) {
        delete g_dynLinkLibrary;
        g_dynLinkLibrary = nullptr;
        AfxTermExtensionModule(g_extension);
        state().extensionModuleInitialised = false;
    }
}

} // namespace

BootState& state()
{
    static BootState s;
    return s;
}

int hostRelease()
{
    return TVX_BOOTDECK_HOST_RELEASE;
}

shared::DelayLoadedLibrary& catalogkit()
{
    static shared::DelayLoadedLibrary library("catalogkit_140x64.dll");
    return library;
}

bool attached()
{
    return g_attached;
}

bool takeSettingsStore()
{
    if (!state().store)
        state().store = storeOf(GetModuleHandleW(cadkitdbPath()));
    return state().store != nullptr;
}

CString folderOf(int kind)
{
    return state().module ? state().module->Get(kind) : CString();
}

CString ownBaseName()
{
    CString name = folderOf(DllModule::eFileName);
    const int underscore = name.Find('_');
    if (underscore >= 0)
        return name.Left(underscore);
    const int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

bool setUpEdition()
{
    const unsigned versionNr = Edition::GetVersionNr();
    const EditionRow* row = findEditionRow(Edition::GetVersionName(), Edition::GetEditionName());
    state().hostSupported = isHostSupported(hostRelease(), row, versionNr);
    if (!row)
        return false;
    std::optional<tEditionInfo> info = editionInfoFor(*row, versionNr, Edition::GetWorkspaceName());
    if (!info)
        return false;
    state().edition = *info;
    return true;
}

BOOL bootdeckDllMain(HINSTANCE instance, DWORD reason, void*)
{
    switch (reason) {
    case 1:
        g_attached = attach(instance);
        return g_attached ? TRUE : FALSE;
    case 0:
        detach();
        return TRUE;
    default:
        return TRUE;
    }
}

} // namespace bootdeck

// The dynamic loader has no library entry with a result: attach runs when the library is mapped,
// and a failed attach makes the initialisation message fail, so the host's load fails.
namespace {

// Detach runs when bootdeck's own static objects are destroyed: at its unload, or at the end of
// the process before the statics of the libraries that attach started (log, extension modules),
// which the detach still uses. A plain library destructor would run after those at process end.
struct DetachOnUnload {
    ~DetachOnUnload() { bootdeck::bootdeckDllMain(shared::ownInstance(), 0, nullptr); }
};

} // namespace

__attribute__((constructor)) static void bootdeckAttach()
{
    bootdeck::bootdeckDllMain(shared::ownInstance(), 1, nullptr);
    static DetachOnUnload detach;
}
