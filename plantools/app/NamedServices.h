// The named services plantools offers other modules through hostlink, and its label function.
#pragma once

#include "platform/hostlink/CTvxArx.h"

#include <span>

namespace plantools::app {

struct NamedService {
    const char* name;
    hostlink::WrapperHandler handler;
};

// In the order of registration.
std::span<const NamedService> namedServices();

// Registers every named service and the facility label function.
void registerNamedServices();
// Removes the label function and every named service: no handler may stay callable once the
// module's code is gone.
void unregisterNamedServices();

// The tool that places blocks into pipes lends its handler here; null leaves the service
// answering that it is not available.
hostlink::WrapperHandler& blockToPipeHandler();

// The scheme generator lends its drawing of a heating scheme from building data here; null
// leaves the service answering that it is not available.
hostlink::WrapperHandler& drawSchemeHandler();

basekit::CNode* insertBlockToPipeService(basekit::CNode* request);
basekit::CNode* drawSchemeService(basekit::CNode* request);

} // namespace plantools::app
