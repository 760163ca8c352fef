// Windows that take messages. The stand-in's windows keep their state without a message loop;
// the ones that answer messages (owner-drawn buttons and the dialogs they talk to) derive from
// MessageWindow as well: they have a place on the screen and a picture they paint into.
#pragma once

#include "platform/mfc/CDC.h"
#include "platform/mfc/CRect.h"
#include "platform/win/WinInput.h"

#include <memory>

class CWnd;

namespace mfc {

class MessageWindow {
public:
    MessageWindow();
    virtual ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    // What the window does with a message; 0 when it does nothing with it.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Places the window on the screen; its picture starts again at the new size.
    void MoveWindow(int x, int y, int width, int height);
    CRect windowRect() const { return m_rect; }
    // (0, 0) to the window's size.
    CRect clientRect() const { return CRect(0, 0, m_rect.Width(), m_rect.Height()); }

    // Paints the window again from nothing: the picture is cleared and the window gets WM_PAINT.
    void RedrawWindow();

    // The picture the window paints into, in client coordinates; made on first use.
    CDC* GetDC();
    const CDC* picture() const { return m_picture.get(); }

    // The newest live window whose rectangle holds the screen point; null when none.
    static MessageWindow* fromPoint(POINT point);

private:
    CRect m_rect;
    std::unique_ptr<CDC> m_picture;
};

// Sends a message to a window; 0 for a window that takes none.
LRESULT SendMessage(CWnd* window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// The window under the screen point as a CWnd; null when there is none.
CWnd* WindowFromPoint(POINT point);

} // namespace mfc
