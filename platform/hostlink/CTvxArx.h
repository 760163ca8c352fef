// CTvxArx: the process-wide registry of named services that modules offer each other.
#pragma once

#include "platform/basekit/CNode.h"
#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

#include <memory>
#include <vector>

namespace hostlink {

// A service handler takes the request tree (may be null) and returns a new reply tree, or
// null for "nothing to report"; the caller owns the reply.
using WrapperHandler = basekit::CNode* (*)(basekit::CNode*);

// The leaf that every reply of `callWrapperHandler` carries, and its codes.
inline constexpr const char* kRetCodeLeaf = "RetCode";
inline constexpr const char* kRetMessageLeaf = "RetMessage";
enum RetCode : int {
    kRetOk = 0,
    kRetUnknownService =
        -1, // no handler of that name (never registered, removed, or its module gone)
    kRetHandlerFailed = -2, // the handler threw
    kRetNotAvailable = -3,  // the service is offered, but its tool is not part of this version
};

class CTvxArx {
public:
    // Registers `handler` under `name` (exact spelling); a name in use is taken over by the
    // new handler. The module that holds the handler is remembered, so that the service
    // disappears with it. False for an empty name or a null handler.
    static bool addWrapperHandler(const CString& name, WrapperHandler handler);
    // False when no service of that name was registered.
    static bool removeWrapperHandler(const CString& name);
    // Removes every service whose handler lies in `module`; returns how many went.
    static int removeHandlersOfModule(HMODULE module);

    static bool hasWrapperHandler(const CString& name);
    // Names of the registered services, in registration order.
    static std::vector<CString> wrapperHandlerNames();

    // Calls the service `name` with `request` and returns its reply with the leaf "RetCode":
    // the handler's own code when it set one, else 0; a reply node "Reply" is made when the
    // handler returned none. An unknown service, or one whose module has been unloaded, gives
    // a reply with RetCode -1 and a "RetMessage"; a handler that throws, RetCode -2.
    static std::unique_ptr<basekit::CNode> callWrapperHandler(const CString& name,
                                                              basekit::CNode* request);
};

} // namespace hostlink

using hostlink::CTvxArx;
