// A module built on the framework that records its hooks, offers a named service and defines a
// layer component: what the framework tests load into the host.
#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/CDesktopManager.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3dui/TvxAppArx.h"
#include "platform/frame3dui/tvxApplicationManager.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/hostlink/CTvxArx.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

TARVEXVARS* g_store = nullptr;
basekit::CTranslationModule* g_translation = nullptr;
std::string g_log;

// The tests make the module fail at one step of its load ("init", "services").
bool failAt(const char* step)
{
    const char* where = std::getenv("TVX_HOOK_FAIL");
    return where && std::string(where) == step;
}

void note(const std::string& hook)
{
    g_log += hook + ";";
}

basekit::CNode* echoService(basekit::CNode* request)
{
    note("echoService");
    auto* reply = new basekit::CNode("Reply");
    reply->AddLeaf("Echo", request ? request->GetStringLeafValue(nullptr, "Text") : CString());
    return reply;
}

void onButton(CString item)
{
    note("pressed " + item.str());
}

void defineComponents()
{
    note("defineComponents");
    FrameworkHelpers::appendKomponente("Prüfteil", "PRUEF", "PRUEF", 3, 25);
}

class CApp : public TvxReactorAppArx {
public:
    CApp() : TvxReactorAppArx("hookmodule19", nullptr, g_store, g_translation) {}

    int onLoad() override
    {
        note("onLoad");
        buildDesktop();
        return 0;
    }
    int onUnload() override
    {
        note("onUnload");
        removeDesktop();
        return 0;
    }
    int initDwg() override
    {
        note("initDwg");
        return 0;
    }
    int exitDwg() override
    {
        note("exitDwg");
        return 0;
    }
    int initDialog() override
    {
        note("initDialog");
        return 0;
    }
    int registerServices() override
    {
        note("registerServices");
        CTvxArx::addWrapperHandler("TestEcho", &echoService);
        if (failAt("services"))
            throw std::runtime_error("services");
        return TvxReactorAppArx::registerServices();
    }
    int unRegisterServices() override
    {
        note("unRegisterServices");
        return TvxReactorAppArx::unRegisterServices();
    }
    int initApp() override
    {
        note(g_translation ? "initApp(translation)" : "initApp");
        return failAt("init") ? 1 : 0;
    }
    int exitApp() override
    {
        note("exitApp");
        return 0;
    }
    void registerCommands() override { note("registerCommands"); }
    void removeCommands() override { note("removeCommands"); }
    void buildDesktop() override
    {
        note("buildDesktop");
        tvxApplicationManager::instance().appendAppInfo(getAppName(), "Prüfmodul", 8.01, 0, nullptr,
                                                        &defineComponents, nullptr, nullptr);
        // Left on the desktop at unload on purpose: the desktop must drop it by itself.
        CDesktopManager::GetDesktopManager()->AddButton(
            "bnPruefen", nullptr, _PlacementInfo(3, "", 1, 0), "Prüfen", nullptr, &onButton);
    }
    bool removeDesktop() override
    {
        note("removeDesktop");
        return tvxApplicationManager::instance().removeAppInfo(getAppName());
    }
    void defineVariables1(TARVEXVARS* store) override
    {
        note(store ? "defineVariables1(store)" : "defineVariables1");
    }
    void defineVariables2(TARVEXVARS*) override { note("defineVariables2"); }
    void defineVariables3(TARVEXVARS*) override { note("defineVariables3"); }
    void onDocumentCleanup(host::app::Document* doc) override
    {
        note(doc ? "onDocumentCleanup(doc)" : "onDocumentCleanup");
    }
    void onCommandWillStart(const CString& name) override
    {
        note("onCommandWillStart " + name.str());
    }
    void onCommandEnded(const CString& name) override { note("onCommandEnded " + name.str()); }
};

CApp g_app;

} // namespace

extern "C" {

__attribute__((visibility("default"))) int acrxEntryPoint(int msg, void* pkt)
{
    return g_app.entryPoint(msg, pkt);
}

__attribute__((visibility("default"))) int acrxGetApiVersion()
{
    return host::app::kApiVersion;
}

__attribute__((visibility("default"))) const char* hookLog()
{
    return g_log.c_str();
}

__attribute__((visibility("default"))) const char* appFolder(int kind)
{
    static CString folder;
    folder = g_app.Get(kind);
    return folder.GetString();
}
}
