// Edition: which edition of the suite runs: version name, edition name, version number.
#pragma once

#include "platform/mfc/CString.h"

namespace basekit {

// The process's edition, read from its text "<version name>:<edition name><number>", for
// example "TARVEX:Professional19": version name "TARVEX", edition name "Professional",
// version number 19.
class Edition {
public:
    // Reads the text stored as `valueName` under "Software\TARVEX" of the current user,
    // else of the machine; false (edition unchanged) when there is none or it is malformed.
    static bool LoadFromRegistry(const CString& valueName);
    // False, and the edition unchanged, for a text not of the form above.
    static bool ReadFromString(const CString& text);

    static CString GetVersionName();
    static CString GetEditionName();
    static unsigned GetVersionNr();
    // Whether the running edition has this edition name (any case).
    static bool Is(const CString& editionName);

    // The workspace this process runs in: the environment variable "TARVEX_WORKSPACE";
    // empty for none.
    static CString GetWorkspaceName();
    // `name` followed by "_" and the workspace name, or `name` without a workspace.
    static CString AddWorkspaceSuffix(const CString& name);

    static constexpr const char* kRegistryKey = "Software\\TARVEX";
};

} // namespace basekit

using basekit::Edition;
