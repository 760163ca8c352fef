// ModuleParts: what the application object runs of the features that build on it, handed over by
// the module's roof: the command table, the features' services, the desktop and the reactions to
// host commands.
#pragma once

#include "platform/mfc/CString.h"

#include <span>

namespace bathsuite::app {

using CommandHandler = void (*)();

struct CommandEntry {
    const char* name; // global and local name alike
    int flags;        // 0 modal, 2 works on the pick-first set
    CommandHandler handler;
};

// The source text of the command group; the group is its translation.
inline constexpr const char* kCommandGroupSource = "@CmdGrp@TARVEX_BADPLANUNG";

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

} // namespace bathsuite::app
