/*
 * Draws the slide on WM_PAINT once one is set; other messages just return 0.
 */
#include "platform/planlib/CSymbolButton.h"

namespace planlib {

LRESULT CSymbolButton::WindowProc(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (message == WM_PAINT && !m_slide.IsEmpty())
        GetDC()->drawImage(clientRect(), m_slide);
    return 0;
}

} // namespace planlib
