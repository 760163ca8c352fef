// The parts of the features that the application object of housedesk runs: the command table,
// the building services, the desktop and the mirror repair of room labels.
#pragma once

#include "shared/ApplicationParts.h"

namespace housedesk::roof {

shared::ApplicationParts applicationParts();

} // namespace housedesk::roof
