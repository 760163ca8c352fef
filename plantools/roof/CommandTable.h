// The command table of plantools: every command of the module with its flags and the handler of
// the tool behind it, registered in one command group of the host's command stack.
#pragma once

#include "shared/CommandRows.h"

#include <span>

namespace plantools::roof {

// All commands in the order of registration.
std::span<const shared::CommandRow> commandTable();

// The drainage output command: it changes nothing and says where the drainage generator makes
// the outputs.
void entwAusgabeCommand();

} // namespace plantools::roof
