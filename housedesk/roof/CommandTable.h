// The command table of housedesk: its 24 commands in the group "TARVEX-GM" with their flags and
// handlers.
#pragma once

#include "housedesk/app/ModuleParts.h"

#include <span>

namespace housedesk::roof {

// All commands in the order of registration.
std::span<const app::CommandEntry> commandTable();

// A command whose tool is not part of this version: says so and changes nothing.
void commandNotAvailable();

} // namespace housedesk::roof
