/*
 * Keeps a process-wide list of live message windows, by which a screen point finds its window, and
 * manages the picture each one paints into. Constructor and destructor maintain the list; moving
 * or redrawing drops the picture, and the next GetDC makes one at the current size.
 */
#include "platform/mfc/MessageWindow.h"

#include "platform/mfc/CWnd.h"

#include <algorithm>
#include <vector>

namespace mfc {
namespace {

// In the order they were made: the newest lies on top.
std::vector<MessageWindow*>& liveWindows()
{
    static std::vector<MessageWindow*> windows;
    return windows;
}

} // namespace

MessageWindow::MessageWindow()
{
    liveWindows().push_back(this);
}

MessageWindow::~MessageWindow()
{
    std::erase(liveWindows(), this);
}

LRESULT MessageWindow::WindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

void MessageWindow::MoveWindow(int x, int y, int width, int height)
{
    m_rect = CRect(x, y, x + width, y + height);
    m_picture.reset();
}

void MessageWindow::RedrawWindow()
{
    // Dropped before WM_PAINT so that painting starts on a new picture; pointers from an earlier
    // GetDC end here.
    m_picture.reset();
    WindowProc(WM_PAINT, 0, 0);
}

CDC* MessageWindow::GetDC()
{
    if (!m_picture)
        m_picture = std::make_unique<CDC>(m_rect.Width(), m_rect.Height());
    return m_picture.get();
}

MessageWindow* MessageWindow::fromPoint(POINT point)
{
    const std::vector<MessageWindow*>& windows = liveWindows();
    const auto found = std::find_if(windows.rbegin(), windows.rend(), [&](MessageWindow* w) {
        return !w->m_rect.IsRectEmpty() && w->m_rect.PtInRect(point);
    });
    return found != windows.rend() ? *found : nullptr;
}

LRESULT SendMessage(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* target = dynamic_cast<MessageWindow*>(window);
    return target ? target->WindowProc(message, wParam, lParam) : 0;
}

CWnd* WindowFromPoint(POINT point)
{
    // A cross-cast between two bases of one object: null if the window found is not also a CWnd.
    return dynamic_cast<CWnd*>(MessageWindow::fromPoint(point));
}

} // namespace mfc
