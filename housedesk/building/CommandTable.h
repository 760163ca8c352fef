// The command table of housedesk: its 24 commands in the group "TARVEX-GM" with their flags and
// handlers.
#pragma once

#include <span>

namespace host::editor {
class CommandStack;
}

namespace housedesk::building {

using CommandHandler = void (*)();

struct CommandEntry {
    const char* globalName;
    const char* localName;
    int flags; // 0 modal, 2 pick-first set, 0x200000 the application's context
    CommandHandler handler;
};

inline constexpr const char* kCommandGroup = "TARVEX-GM";

// All commands in the order of registration.
std::span<const CommandEntry> commandTable();

// Adds every command of the table to the group "TARVEX-GM".
void addCommandTable(host::editor::CommandStack& stack);

// A command whose tool is not part of this version: says so and changes nothing.
void commandNotAvailable();

} // namespace housedesk::building
