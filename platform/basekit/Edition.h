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

    // The file that lists the editions to choose from, in the given data folder.
    static CString GetEditionFileName(const CString& folder);
    // Lets the user choose an edition from the edition file, the last choice (the text
    // stored as `lastChoiceValue` under the registry key of the current user) preselected.
    // OK makes the chosen edition the process's edition and stores it as the last choice;
    // true then. Cancel, or an edition file that cannot be read (the user is told), leaves
    // everything as it was; false.
    static bool ShowSelection(const CString& editionFile, const CString& lastChoiceValue);

    static constexpr const char* kRegistryKey = "Software\\TARVEX";
    static constexpr const char* kEditionFileName = "Editionen.infx";
};

} // namespace basekit

using basekit::Edition;
