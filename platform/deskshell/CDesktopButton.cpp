// CDesktopButton: the push button of desktop pages.
#include "platform/deskshell/CDesktopButton.h"

namespace deskshell {

IMPLEMENT_DYNAMIC(CDesktopButton, CButton)

CDesktopButton::CDesktopButton() = default;
CDesktopButton::~CDesktopButton() = default;

void CDesktopButton::WaitForModalDialog(int wait, int)
{
    m_waiting = wait != 0;
}

} // namespace deskshell
