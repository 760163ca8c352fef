// The named services of the radiator tools that plantools offers to other modules.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

namespace basekit {
class CNode;
}
class TARVEXVARS;

namespace plantools::app {

// Each takes the request tree and returns a new reply tree (the caller owns it) or null.
basekit::CNode* drawRadiatorService(basekit::CNode* request);
basekit::CNode* labelRadiatorService(basekit::CNode* request);
// Leaf "Width": 1000 when all radiators are drawn in one standard size (HK_EQUALSIZE), else 0.
basekit::CNode* getStdRadiatorWidthService(basekit::CNode* request);
basekit::CNode* getRadiatorDataService(basekit::CNode* request);

// The standard radiator width for a store; a store without HK_EQUALSIZE means no standard size.
int standardRadiatorWidth(TARVEXVARS* store);

// The radiator tools lend their handlers here; a null handler leaves its service answering that
// it is not available.
struct RadiatorServiceHandlers {
    basekit::CNode* (*draw)(basekit::CNode*) = nullptr;
    basekit::CNode* (*label)(basekit::CNode*) = nullptr;
    basekit::CNode* (*data)(basekit::CNode*) = nullptr;
    // Reads the drawing's radiator catalogue selection once the settings are defined.
    void (*loadCatalogSelection)() = nullptr;
};
RadiatorServiceHandlers& radiatorServiceHandlers();

// A service whose tool is not part of this build: a line on the command line, no reply.
basekit::CNode* serviceNotAvailable(const char* serviceName);

} // namespace plantools::app
