// Facility labels.
#include "plantools/app/FacilityLabels.h"

namespace plantools::app {

void updateFacilityLabel(host::db::ObjectId /*object*/, tvxDbLabel& /*label*/)
{
    // The facility attribute tools that keep these values on objects are not part of this
    // build: no object has any, so every label stays as it is.
}

} // namespace plantools::app
