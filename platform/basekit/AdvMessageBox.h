// advMessageBox: the base library's message box with own button captions and a check box.
#pragma once

#include "platform/win/WinTypes.h"

namespace basekit {

// Shows `text` with caption `title` and the icon of `style`, as MessageBox does, and waits
// for an answer.
// - Without `buttons` (null or empty) the box has the buttons of `style` (MB_YESNO, ...) and
//   the result is the Windows code of the one pressed (IDYES, ...).
// - `buttons` lists own captions separated by ";" ("1;2;3"): the result is the zero-based
//   index of the one pressed, the first being the default, and kClosedWithoutButton when the
//   answer names no button of the box.
// - With `checkText` and `ticked` the box shows a check box with that text, ticked as
//   `*ticked` says; `*ticked` is the state it was left in.
// Headless the box is printed through the host's UI driver and answered from its queue: the
// message-box answer gives the button (a button number for own captions), else the default
// button; a dialog answer for the box's title sets the check box by its text ("Warnungen
// zeigen=0"), else it keeps its state. The dialog answer's button is not used.
int advMessageBox(LPCTSTR text, LPCTSTR buttons, UINT style, LPCTSTR title, LPCTSTR checkText,
                  BOOL* ticked);
// The box with the buttons of `style` only.
int advMessageBox(LPCTSTR text, LPCTSTR title, UINT style, LPCTSTR checkText = nullptr,
                  BOOL* ticked = nullptr);

constexpr int kClosedWithoutButton = -1;

} // namespace basekit

using basekit::advMessageBox;
