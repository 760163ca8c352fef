// CDesktopButton: the push button of desktop pages (the "<" buttons that take a value).
#pragma once

#include "platform/mfc/Controls.h"

namespace deskshell {

// Bound to its page's control with DDX_Control. Headless there is no drawing of the desktop's
// button look, so it is a plain button that shares the control's state.
class CDesktopButton : public CButton {
    DECLARE_DYNAMIC(CDesktopButton)

public:
    CDesktopButton();
    ~CDesktopButton() override;
};

} // namespace deskshell

using deskshell::CDesktopButton;
