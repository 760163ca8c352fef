// The host profile: the suite's folders in the host's support path, its drawing templates and the
// version's startup folder.
#pragma once

#include "platform/mfc/CString.h"

namespace bootdeck {

// Whether no element of the support path is bootdeck's data folder.
bool isDataFolderMissing();
// Mode 0: the folder into the support path (in front, only when missing if so asked; alone
// otherwise). Mode 1: the folder as drawing-template folder and, for the template manufacturer's
// edition, its localized "Default.dwt" as default template for new drawings.
void setProfilePath(int mode, const CString& folder, bool onlyIfMissing);
// The current drawing-template folder; false when the profile cannot be read.
bool readTemplateFolder(CString& folder);
// Puts the version's startup folder in place of every "\Startup\" element of the support path,
// or in front of it when there is none.
void setStartupFolder();
// On a profile's first start: the folder settings that point at no existing folder are moved
// from the user's roaming application data to the common one; the print file is cleared.
void relocateAppDataFolders();

// Step of the start-up: the support path, the templates on a first start or over the user
// standards, and the startup folder.
void setUpHostProfile();

} // namespace bootdeck
