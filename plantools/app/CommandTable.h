// The command table of plantools: every command of the module with its flags and handler, and
// their registration in one command group of the host's command stack.
#pragma once

#include "platform/mfc/CString.h"

#include <span>

namespace host::editor {
class CommandStack;
}

namespace plantools::app {

// The host's command flags as the table uses them.
enum CommandFlag : int {
    kModal = 0,
    kTransparent = 1,          // may run inside another command
    kUsePickSet = 2,           // works on the objects selected before the command
    kNoUndoMarker = 0x1000000, // sets no undo mark
};

using CommandHandler = void (*)();

struct CommandEntry {
    const char* name; // global and local name alike
    int flags;
    CommandHandler handler;
};

// The source text of the command group; the group is its translation.
inline constexpr const char* kCommandGroupSource = "@CmdGrp@TARVEX-PLANUNG";

// All commands in the order of registration.
std::span<const CommandEntry> commandTable();

// Adds every command of the table to `group`, each with its handler (a replaced one when set).
void addCommandTable(host::editor::CommandStack& stack, const CString& group);

// Tools that live above the spine give the table their handlers before the commands are added;
// false for a name the table does not hold. A null handler puts the table's own one back.
bool setCommandHandler(const char* name, CommandHandler handler);
// The handler the command is added with; null for a name the table does not hold.
CommandHandler commandHandler(const char* name);

// Handlers shared by several rows of the table, for the tools that replace them.
// A tool whose handler is not part of this build: says so on the command line, changes nothing.
void commandNotAvailable();
// DELBLOCK and DeleteSymbol run this one handler.
void deleteBlockCommand();
// A registered command that does nothing.
void noOperationCommand();

} // namespace plantools::app
