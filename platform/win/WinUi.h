// Ticks, message boxes and timers: the Win32 functions, served by the host's event loop and UI
// driver.
#pragma once

#include "platform/win/WinTypes.h"

enum : UINT {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONHAND = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_APPLMODAL = 0x0000,
    MB_SYSTEMMODAL = 0x1000,
    MB_TASKMODAL = 0x2000,
    MB_TOPMOST = 0x40000,
};

enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

enum : UINT { WM_TIMER = 0x0113 };

using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD ticks);

// Milliseconds: the host loop's (virtual) time, or a monotonic clock (see win::setTickClock).
DWORD GetTickCount();

// Printed with caption, icon and text by the host and answered from the script or test,
// else with the box's default button.
int MessageBoxW(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type);
inline int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type)
{
    return MessageBoxW(owner, text, caption, type);
}

// A timer on the host's loop that calls `proc` every `elapse` ms until killed. Without a
// window the id is ignored and a new one returned (a thread timer); with a window, setting
// the same id again replaces that timer, as on Windows. Returns 0 without a procedure:
// there are no window messages to carry WM_TIMER here.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

namespace win {

enum class TickClock { HostLoop, Monotonic };
// HostLoop by default: ticks then agree with the timers of a headless run.
void setTickClock(TickClock clock);

} // namespace win
