// acedFindFile: the host's search for a support file by name.
#pragma once

#include "platform/mfc/CString.h"

// An absolute path is taken when the file exists; a relative name ("\" or "/" as separators)
// is looked for in the folder of the working drawing's file, then in the current folder.
// 5100 with the full path in `found`, -5001 when the file is nowhere (found is left empty).
int acedFindFile(const CString& name, CString& found);
