// A second framework module that calls another module's named service through hostlink.
#include "platform/basekit/CNode.h"
#include "platform/frame3dui/TvxAppArx.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/hostlink/CTvxArx.h"

#include <cstring>

namespace {

TARVEXVARS* g_store = nullptr;
basekit::CTranslationModule* g_translation = nullptr;

class CApp : public TvxAppArx {
public:
    CApp() : TvxAppArx("callermodule19", nullptr, g_store, g_translation) {}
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

// Calls `service` with the text; the reply's "Echo" leaf goes to `echo`, its code is returned.
__attribute__((visibility("default"))) int callService(const char* service, const char* text,
                                                       char* echo, int size)
{
    basekit::CNode request("Request");
    request.AddLeaf("Text", text);
    auto reply = CTvxArx::callWrapperHandler(service, &request);
    const CString answer = reply->GetStringLeafValue(nullptr, "Echo");
    std::strncpy(echo, answer.GetString(), static_cast<std::size_t>(size) - 1);
    echo[size - 1] = '\0';
    return reply->GetIntLeafValue(nullptr, hostlink::kRetCodeLeaf, -999);
}
}
