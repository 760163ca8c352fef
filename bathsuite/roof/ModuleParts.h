// The parts of the features that the application object of bathsuite runs: the command table,
// the wall services, the desktop and the reactions to copying commands.
#pragma once

#include "bathsuite/app/ModuleParts.h"

namespace bathsuite::roof {

app::ModuleParts moduleParts();

} // namespace bathsuite::roof
