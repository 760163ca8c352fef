// Pasting command texts onto the host's command line, and the focus hand-over around it.
#pragma once

#include "platform/mfc/CString.h"

class CWnd;

// Queues the text as typed input: it runs at the next "Command:" prompt, after the running
// handler returns (a desktop button never draws itself). The two flags are accepted as callers
// pass them; headless there is no window whose focus they would steer.
void TarvexPasteToCommandLine(const CString& text, int flag1 = 0, int flag2 = 0);

// Hand the input focus to the drawing and back to a window. Headless there is no focus to
// move: the calls are accepted and change nothing.
void SwitchToACAD(CWnd* window = nullptr, int flag = 0);
void SwitchFromACAD(CWnd* window = nullptr, int flag = 0);
