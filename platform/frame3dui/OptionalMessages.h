// OptionalMessages: messages the user may switch off, each under its own key.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

class OptionalMessages {
public:
    // Shows `text` with the icon of `kind` (48 exclamation, 64 information, 16 stop) and a
    // check box to not show it again. A ticked box is remembered for the user under the key
    // (below the suite's registry path, key "OptionalMessages"); later calls for that key show
    // nothing and answer IDOK. Returns the button pressed.
    static int ShowMessage(UINT kind, const CString& key, const CString& text);
    // Whether the user switched the message of `key` off.
    static bool IsSwitchedOff(const CString& key);
    // Shows the message of `key` again from now on.
    static void SwitchOn(const CString& key);
};
