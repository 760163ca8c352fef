// Which libraries and modules the suite loads, in load order, with their paths.
#pragma once

#include "platform/mfc/CString.h"

#include <vector>

namespace bootdeck {

// One library to add to the module table.
struct ModuleSpec {
    CString name;
    CString path;
    // 1: the entry goes to the end of the table when it is already there; -1: it stays.
    int position = -1;
    // 1: an entry already in the table is unloaded so that it loads afresh.
    int reload = 0;
};

// The folders and endings the paths are made of.
struct ModuleFolders {
    CString moduleFolder; // relative module paths are completed against it
    CString rootFolder;   // the suite's root
    CString sysLibFolder; // "...\Common Files\tvxSysDll\"
    CString arxSuffix;    // "_2k8x64.arx"
    CString arxSuffix2;   // the same, for archlink
    CString dbxSuffix;    // "_2k8x64.dbx"
    CString dllSuffix;    // "_140x64.dll"
};

// The maker's libraries, loaded before every user-interface module.
std::vector<ModuleSpec> makerLibrarySpecs(const ModuleFolders& folders);
// The user-interface modules of module-list variant 1 to 6; none for any other variant.
std::vector<ModuleSpec> uiModuleSpecs(int variant, const ModuleFolders& folders);

} // namespace bootdeck
