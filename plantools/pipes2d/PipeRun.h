// The ROHR command: its entry, its registration and the prompt editing of its loop.
#pragma once

#include "platform/mfc/CString.h"

#include <string>

namespace plantools::pipes2d {

// Takes one keyword's definition out of a keyword prompt: from the "<" that begins with the
// keyword to the first ">" after it. The shown part of the prompt stays.
void removePromptKeyword(std::string& prompt, const std::string& keyword);

// The command entry: a drawing context of its own with the configured material file, then the
// run loop; without a readable material file the command ends silently.
void rohrCommand();

// The module's linetype file "acadiso.lin" in the user's language; empty without a data folder.
CString linetypeFile();

// The EINBAUTEIL command: an inline part set into a drawn pipe between two flanges.
void einbauteilCommand();

} // namespace plantools::pipes2d
