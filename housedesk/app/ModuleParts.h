// ModuleParts: what the application object runs of the features that build on it, handed over by
// the module's roof: the command table, the features' services, the desktop and the reactions to
// host commands.
#pragma once

#include "platform/mfc/CString.h"

#include <span>

namespace housedesk::app {

using CommandHandler = void (*)();

struct CommandEntry {
    const char* globalName;
    const char* localName;
    int flags; // 0 modal, 2 pick-first set, 0x200000 the application's context
    CommandHandler handler;
};

inline constexpr const char* kCommandGroup = "TARVEX-GM";

// Null members do nothing; a missing desktop counts as removed.
struct ModuleParts {
    // All commands in the order of registration.
    std::span<const CommandEntry> commands;
    void (*registerServices)() = nullptr;
    void (*unregisterServices)() = nullptr;
    void (*buildDesktop)(const CString& appName) = nullptr;
    bool (*removeDesktop)(const CString& appName) = nullptr;
    void (*commandWillStart)(const CString& globalName) = nullptr;
    void (*commandEnded)(const CString& globalName) = nullptr;
};

} // namespace housedesk::app
