// The parts of the features that the application object of bathsuite runs: the command table,
// the wall services, the desktop and the reactions to copying commands.
#pragma once

#include "shared/ApplicationParts.h"

namespace bathsuite::roof {

shared::ApplicationParts applicationParts();

} // namespace bathsuite::roof
