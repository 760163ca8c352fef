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

    // Shows the button's command as running (wait 1) until it is called with 0; a running
    // command longer than the timeout (ms) no longer shows. Headless the state is kept only.
    void WaitForModalDialog(int wait, int timeoutMs);
    bool IsWaiting() const { return m_waiting; }
    void SetDrawRoundCorners(BOOL round) { m_roundCorners = round != FALSE; }
    bool DrawsRoundCorners() const { return m_roundCorners; }
    // The face's colour; 0 (black, as a colour value) stands for the system's button face.
    void SetBackColor(COLORREF colour) { m_backColour = colour; }
    COLORREF GetBackColor() const { return m_backColour; }

private:
    bool m_waiting = false;
    bool m_roundCorners = true;
    COLORREF m_backColour = 0;
};

} // namespace deskshell

using deskshell::CDesktopButton;
