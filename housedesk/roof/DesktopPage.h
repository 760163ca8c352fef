// The desktop of housedesk: the drawing-mode page, north arrow, building navigator and IFC import
// on the assistant page, and the module's application information with its layer components.
#pragma once

#include "platform/mfc/CString.h"

namespace housedesk::roof {

// Adds the controls and the application information of the application.
void buildHousedeskDesktop(const CString& appName);
// Takes them away again; the result of removing the application information.
bool removeHousedeskDesktop(const CString& appName);

} // namespace housedesk::roof
