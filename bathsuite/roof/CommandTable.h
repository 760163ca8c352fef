// The command table of bathsuite: the commands of installation walls, frame construction and wall
// outputs with their flags and handlers, registered in one command group of the host.
#pragma once

#include "shared/CommandRows.h"

#include <span>

namespace bathsuite::roof {

// All commands in the order of registration.
std::span<const shared::CommandRow> commandTable();

} // namespace bathsuite::roof
