// The command table of bathsuite: the commands of installation walls, frame construction and wall
// outputs with their flags and handlers, registered in one command group of the host.
#pragma once

#include "bathsuite/app/ModuleParts.h"

#include <span>

namespace bathsuite::roof {

// All commands in the order of registration.
std::span<const app::CommandEntry> commandTable();

} // namespace bathsuite::roof
