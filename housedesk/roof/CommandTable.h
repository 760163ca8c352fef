// The command table of housedesk: its 24 commands in the group "TARVEX-GM" with their flags and
// handlers.
#pragma once

#include "shared/CommandRows.h"

#include <span>

namespace housedesk::roof {

// All commands in the order of registration.
std::span<const shared::CommandRow> commandTable();

} // namespace housedesk::roof
