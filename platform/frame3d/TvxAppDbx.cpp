// The framework's message dispatch: host messages to the application object's hooks.
#include "platform/frame3d/TvxAppDbx.h"

#include "platform/basekit/CTranslationManager.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/DrawingVariables.h"
#include "platform/frame3d/internal/FrameworkStore.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/Database.h"
#include "platform/hostlink/CTvxArx.h"

namespace frame3d {
namespace {

constexpr int kOk = static_cast<int>(host::app::AppRet::Ok);
constexpr int kError = static_cast<int>(host::app::AppRet::Error);

int asResult(int hookResult)
{
    return hookResult == 0 ? kOk : kError;
}

} // namespace

TvxAppDbx::TvxAppDbx(const CString& appName, HINSTANCE instance, TARVEXVARS*& store,
                     basekit::CTranslationModule*& translation)
    : m_appName(appName), m_store(store), m_translation(translation)
{
    m_store = GetTarvexVarsPtr();
    adoptInstance(instance);
}

TvxAppDbx::~TvxAppDbx() = default;

void TvxAppDbx::adoptInstance(HINSTANCE instance)
{
    if (!instance || m_instance)
        return;
    m_instance = instance;
    if (m_module.Init(instance))
        adoptTranslation();
}

void TvxAppDbx::adoptTranslation()
{
    if (m_module.Get(DllModule::eModuleData).IsEmpty())
        return;
    // Asked again at every load: the manager hands back the module it still has, or makes it
    // anew when it was cleared since (the application object outlives an unload while the
    // library stays mapped, and must not translate through a module that is gone).
    m_translation = basekit::CTranslationManager::GetInstance().AddModule(
        m_appName, m_module.Get(DllModule::eModuleData));
}

CString TvxAppDbx::Get(int kind) const
{
    return m_module.Get(kind);
}

int TvxAppDbx::entryPoint(int msg, void* pkt)
{
    using host::app::AppMsg;
    try {
        switch (static_cast<AppMsg>(msg)) {
        case AppMsg::InitApp:
            adoptInstance(static_cast<HINSTANCE>(pkt));
            adoptTranslation();
            return load();
        case AppMsg::UnloadApp:
            return unload();
        case AppMsg::LoadDwg: {
            auto* doc = static_cast<host::app::Document*>(pkt);
            host::db::Database* db = doc ? doc->database() : host::db::workingDatabase();
            internal::ensureFramework(db);
            prepareDrawing(db);
            return asResult(initDwg());
        }
        case AppMsg::UnloadDwg: {
            const int result = exitDwg();
            onDocumentCleanup(static_cast<host::app::Document*>(pkt));
            return asResult(result);
        }
        case AppMsg::InvokeSubr:
            return asResult(invokeSubr());
        case AppMsg::Save:
            return asResult(saveDwg());
        case AppMsg::PreQuit:
            return asResult(preQuitMsg());
        case AppMsg::InitDialog:
            return asResult(initDialog());
        default:
            return kOk;
        }
    } catch (...) {
        return kError;
    }
}

int TvxAppDbx::load()
{
    attachFramework();
    try {
        if (onLoad() != 0 || initApp() != 0) {
            onUnload();
            withdraw();
            return kError;
        }
        // The framework's variables come before the module's, which may read them.
        if (!m_definesDrawingVariables) {
            attachDrawingVariables(m_store);
            m_definesDrawingVariables = true;
        }
        defineVariables1(m_store);
        defineVariables2(m_store);
        defineVariables3(m_store);
        registerClasses();
        registerViews();
        registerCommands();
        registerServices();
    } catch (...) {
        // The host will not keep a module that failed to load: nothing of it may stay behind.
        withdraw();
        throw;
    }
    return kOk;
}

int TvxAppDbx::unload()
{
    try {
        unRegisterServices();
        removeCommands();
        unRegisterViews();
        unRegisterClasses();
        exitApp();
        onUnload();
    } catch (...) {
        withdraw();
        throw;
    }
    withdraw();
    // The hooks have run and the framework has let go of the module: refusing the unload now
    // would leave it loaded but cut off, so the unload always goes ahead.
    return kOk;
}

void TvxAppDbx::withdraw()
{
    // Whatever the module left registered must not outlive its code.
    CTvxArx::removeHandlersOfModule(m_instance);
    if (m_definesDrawingVariables) {
        detachDrawingVariables(m_store);
        m_definesDrawingVariables = false;
    }
    detachFramework();
}

} // namespace frame3d
