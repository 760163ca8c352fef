// Tidying and inspecting a drawing: report markers removed, an entity's raw data printed.
#pragma once

#include "platform/host/db/TypedValue.h"

#include <string>

namespace plantools::drafting {

void removeMarkerCommand(); // REMOVEMARKER
void entGetCommand();       // EntGet

// The groups as the command line shows a list: "((0 . \"LINE\") (10 0.0 0.0 0.0) ...)".
std::string entityDataText(const host::db::ResultBuffer& groups);

} // namespace plantools::drafting
