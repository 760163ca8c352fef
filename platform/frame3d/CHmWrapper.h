// CHmWrapper and HmVersionIs: the suite's registry path and which edition runs.
#pragma once

#include "platform/mfc/CString.h"

// The editions that tools tell apart. The value of the running edition follows from its
// version name: "TARVEX" 0, "AQUATERM" 2, "HYDROLUX" 5, "KALORIX" 6, "KELVORN" 7.
enum EHmVersion : int {
    eHmTarvex = 0,
    eHmAquaterm = 2,
    eHmHydrolux = 5,
    eHmKalorix = 6,
    eHmKelvorn = 7,
};

class CHmWrapper {
public:
    // The running suite's registry key with a closing backslash: "Software\TARVEX\bootdeck\".
    static CString getHmRegpath();
};

// True when the running edition is `version`.
bool HmVersionIs(int version);
