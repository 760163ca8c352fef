// The parts of the features that the application object of housedesk runs: the command table,
// the building services, the desktop and the mirror repair of room labels.
#pragma once

#include "housedesk/app/ModuleParts.h"

namespace housedesk::roof {

app::ModuleParts moduleParts();

} // namespace housedesk::roof
