// The named services of the radiator tools.
#include "plantools/app/RadiatorServices.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/editor/AcEd.h"

namespace plantools::app {
namespace {

constexpr int kStandardRadiatorWidth = 1000;

} // namespace

basekit::CNode* serviceNotAvailable(const char* serviceName)
{
    const CString text = translate("@Dienst@Der Dienst ist in dieser Version nicht verfügbar:");
    host::editor::acutPrintf("\n%s %s\n", text.GetString(), serviceName);
    return nullptr;
}

RadiatorServiceHandlers& radiatorServiceHandlers()
{
    static RadiatorServiceHandlers handlers;
    return handlers;
}

basekit::CNode* drawRadiatorService(basekit::CNode* request)
{
    if (!request)
        return nullptr;
    if (auto handler = radiatorServiceHandlers().draw)
        return handler(request);
    return serviceNotAvailable("QXDrawRadiator");
}

basekit::CNode* labelRadiatorService(basekit::CNode* request)
{
    if (auto handler = radiatorServiceHandlers().label)
        return handler(request);
    if (!request)
        return nullptr;
    return serviceNotAvailable("QXLabelRadiator");
}

int standardRadiatorWidth(TARVEXVARS* store)
{
    // The store's own fallback for a missing variable is not zero: ask with 0, so that a
    // store without the setting means "no standard size" instead of a standard width.
    const int equalSize = store ? store->getInt("HK_EQUALSIZE", 2, 0) : 0;
    return equalSize != 0 ? kStandardRadiatorWidth : 0;
}

basekit::CNode* getStdRadiatorWidthService(basekit::CNode* /*request*/)
{
    auto* reply = new basekit::CNode();
    reply->AddLeaf("Width", standardRadiatorWidth(settingsStore()));
    return reply;
}

basekit::CNode* getRadiatorDataService(basekit::CNode* request)
{
    if (auto handler = radiatorServiceHandlers().data)
        return handler(request);
    return serviceNotAvailable("QXGetRadiatorData");
}

} // namespace plantools::app
