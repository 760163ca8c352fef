// The named service "BP_DrawInstallationWall".
#include "bathsuite/walls/WallService.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/walls/CIWProduct.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/hostlink/CTvxArx.h"

namespace bathsuite::walls {

basekit::CNode* drawInstallationWallService(basekit::CNode* request)
{
    CString text;
    if (request)
        request->WriteToString(text, false, false, false, 0, ':');
    // Parked before the command is queued, so the text is in place by the time the host runs the
    // command. A null request takes the same path with an empty text.
    app::parkWallRequest(text);
    TarvexPasteToCommandLine(FmtCmd(kInsertFromFileCommand), 0, 1);
    return nullptr;
}

void registerWallServices()
{
    CTvxArx::addWrapperHandler(kDrawWallService, &drawInstallationWallService);
    registerProductHandlers();
}

void unregisterWallServices()
{
    // The handler goes before the parked requests are cleared, so no late call through the service
    // can park another one after the clearing.
    CTvxArx::removeWrapperHandler(kDrawWallService);
    unregisterProductHandlers();
    app::clearWallRequests();
}

} // namespace bathsuite::walls
