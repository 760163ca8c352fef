// DialogEx: the base library's dialog initialisation: the dialog's texts translated, its controls
// filled.
#pragma once

#include "platform/mfc/CDialog.h"

namespace basekit {

class CTranslationModule;

namespace DialogEx {

// Translates the dialog's title and the texts of its labels, buttons, check boxes and radios
// through `module` (null leaves them German), then runs the dialog's base initialisation,
// which moves the members into the controls. Edit contents and list items are data and stay
// as they are. `flags` carries the dialog id in its upper 16 bits (id << 16). FALSE for a
// null dialog.
BOOL OnInitDialog(CDialog* dialog, UINT flags, const CTranslationModule* module);

} // namespace DialogEx

} // namespace basekit

namespace DialogEx = basekit::DialogEx;
