// SendHoleAbstand: a distance measured in the drawing, put into a page's edit.
#pragma once

#include "platform/win/WinTypes.h"

class CWnd;

// Asks the user for a distance (a number, or two points) and writes it into the edit: rounded
// to a whole number with mode 0, with up to three decimals otherwise. A cancelled prompt, or no
// edit, leaves the edit as it was and gives FALSE.
BOOL SendHoleAbstand(CWnd* edit, int mode);
