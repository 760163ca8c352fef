// The exports of the framework's user-interface library: host entry and start-up notice.
#include "platform/frame3dui/tvxApplicationManager.h"

#include "platform/host/app/ModuleManager.h"

extern "C" {

// The library itself has no hooks: the modules' application objects do the framework's work.
int acrxEntryPoint(int /*msg*/, void* /*pkt*/)
{
    return static_cast<int>(host::app::AppRet::Ok);
}

int acrxGetApiVersion()
{
    return host::app::kApiVersion;
}

// Called by the start-up once every module of the edition has been loaded.
void OnAutoLoadingDone()
{
    tvxApplicationManager::instance().setAutoLoadingDone();
}
}
