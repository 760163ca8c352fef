// What a module's application object runs of the tools that build on it, handed over by the
// module's roof: the command table, the tools' services, the desktop and the reactions to host
// commands.
#pragma once

#include "shared/CommandRows.h"

#include "platform/mfc/CString.h"

#include <span>

namespace shared {

// Null members do nothing; a missing desktop counts as removed.
struct ApplicationParts {
    // All commands in the order of registration.
    std::span<const CommandRow> commands;
    void (*registerServices)() = nullptr;
    void (*unregisterServices)() = nullptr;
    void (*buildDesktop)(const CString& appName) = nullptr;
    bool (*removeDesktop)(const CString& appName) = nullptr;
    void (*commandWillStart)(const CString& globalName) = nullptr;
    void (*commandEnded)(const CString& globalName) = nullptr;
};

} // namespace shared
