// The pointer, the keyboard, mouse capture and cursors: the Win32 functions. Headless there is no
// pointer or keyboard, so what a user does is set by scripts and tests (win::setKeyDown,
// SetCursorPos).
#pragma once

#include "platform/win/WinTypes.h"

enum : UINT {
    WM_PAINT = 0x000F,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_USER = 0x0400,
};

enum : int { VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_ESCAPE = 0x1B, VK_DELETE = 0x2E };

// A message of the thread's queue.
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt{};
};
enum : UINT { PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001 };

// The first waiting message of the thread whose number lies in [filterMin, filterMax] (both 0:
// any), taken from the queue with PM_REMOVE; FALSE when none waits. Headless only the keyboard
// messages a script queued (win::postKeyMessage, the directive "#key") wait.
BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);

// The codes of a scroll message.
enum : int {
    SB_LINEUP = 0,
    SB_LINELEFT = 0,
    SB_LINEDOWN = 1,
    SB_LINERIGHT = 1,
    SB_PAGEUP = 2,
    SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_LEFT = 6,
    SB_BOTTOM = 7,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8
};

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

// Screen coordinates.
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
// The high bit is set while the key is down.
short GetKeyState(int virtualKey);

// The cursor of a module's resource id: the same handle for every load of it.
HCURSOR LoadCursor(HINSTANCE instance, int resourceId);
// Returns the cursor that was shown.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// The window that gets the mouse until it is released; returns the one that had it.
HWND SetCapture(HWND window);
HWND GetCapture();
BOOL ReleaseCapture();

namespace win {

void setKeyDown(int virtualKey, bool down);
// Queues a key-down and a key-up message of the key for the thread's message queue.
void postKeyPress(int virtualKey);
// The resource id a cursor was loaded from; 0 for none.
int cursorResourceId(HCURSOR cursor);

} // namespace win
