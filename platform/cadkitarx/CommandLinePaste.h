// Pasting command texts onto the host's command line, and the focus hand-over around it.
#pragma once

#include "platform/mfc/CString.h"

class CWnd;

// Queues the text as typed input: it runs at the next "Command:" prompt, after the running
// handler returns (a desktop button never draws itself). The two flags are accepted as callers
// pass them; headless there is no window whose focus they would steer.
void TarvexPasteToCommandLine(const CString& text, int flag1 = 0, int flag2 = 0);

// Hand the input focus to the drawing, so that the user can pick in it, and back to the window.
// Headless nothing is drawn; the hand-over is kept so that it can be seen who waits for the
// focus to come back.
void SwitchToACAD(CWnd* window = nullptr, int flag = 0);
void SwitchFromACAD(CWnd* window = nullptr, int flag = 0);
// The window that handed the focus to the drawing and has not had it back; null when none.
CWnd* GetWindowSwitchedToACAD();
