// Taking a picked entity's drawing properties as the current ones, so that what is drawn next
// matches it.
#pragma once

#include "platform/host/db/ObjectId.h"

namespace plantools::app {

// Without the framework's layer manager: CELTYPE to the entity's linetype or "BYLAYER",
// CELWEIGHT to its lineweight when it has one of its own, CECOLOR to its colour number ("256"
// by layer, "0" by block). With the layer manager: the storey, system, trade, plan type, component
// and medium its layer name encodes become the active ones and the desktop page "SelectMedien" is
// refreshed (by layer and by block go to the host by name). In both cases CLAYER becomes its layer.
// The changes stay. Nothing changes, and the result is false, when the entity cannot be read.
bool applyEntityPropsAsCurrent(host::db::ObjectId entity);

} // namespace plantools::app
