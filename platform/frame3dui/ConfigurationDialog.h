// The framework's configuration dialog: one page per application that registered a page factory.
#pragma once

#include "platform/mfc/CWnd.h"

namespace frame3dui {

// The dialog's name, by which scripts and tests answer it.
inline constexpr const char* kConfigurationDialogName = "Konfiguration";

// Shows the pages of the applications in the order they registered, modally; OK applies every
// page that was shown. IDOK or IDCANCEL; IDCANCEL without any page.
INT_PTR showConfigurationDialog(CWnd* parent = nullptr);

// The host's options dialog is starting: the framework's dialog is shown when the user turns to
// it, that is when the next answer names it.
void onHostOptionsDialog();

} // namespace frame3dui
