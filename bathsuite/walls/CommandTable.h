// The command table of bathsuite: the commands of installation walls, frame construction and wall
// outputs with their flags and handlers, registered in one command group of the host.
#pragma once

#include "platform/mfc/CString.h"

#include <span>

namespace host::editor {
class CommandStack;
}

namespace bathsuite::walls {

using CommandHandler = void (*)();

struct CommandEntry {
    const char* name; // global and local name alike
    int flags;        // 0 modal, 2 works on the pick-first set
    CommandHandler handler;
};

// The source text of the command group; the group is its translation.
inline constexpr const char* kCommandGroupSource = "@CmdGrp@TARVEX_BADPLANUNG";

// All commands in the order of registration.
std::span<const CommandEntry> commandTable();

// Adds every command of the table to `group`.
void addCommandTable(host::editor::CommandStack& stack, const CString& group);

// A command whose tool is not part of this build: says so and changes nothing.
void commandNotAvailable();
// BP_Construct: runs the frame construction's command that the module installed, else says that it
// is not available. The wall base cannot name the construction, which builds on it.
void constructCommand();
void setConstructHandler(CommandHandler handler);

// BP_InsertIwFromFile: takes the oldest parked request of the named service and brings in the
// walls of the drawing file it names.
void insertIwFromFileCommand();

} // namespace bathsuite::walls
