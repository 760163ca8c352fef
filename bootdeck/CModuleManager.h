// CModuleManager: the table of libraries bootdeck loads at start-up, in load order, and its loader.
#pragma once

#include "bootdeck/ModuleList.h"
#include "shared/CArrayEx.h"

#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

namespace bootdeck {

using AcrxEntryPointFn = int (*)(int message, void* appId);

// One entry of the table.
class CModule {
public:
    CModule(const CString& name, const CString& path);

    CString name;
    CString path;
    HINSTANCE instance = nullptr;
    AcrxEntryPointFn entryPoint = nullptr;
    int enabled = 1;
    // Whether `instance` holds a reference the suite took (loaded here, not found loaded).
    bool ownReference = false;
};

// The table owns its entries.
class CModuleManager : public CArrayEx<CModule*, CModule*> {
public:
    ~CModuleManager() override;

    CString arxSuffix;
    CString arxSuffix2;
    CString dllSuffix;

    CModule* findModule(const CString& name) const;
    int isModuleEnabled(const CString& name) const;
    // Adds an installed module (a missing file is skipped without a message); an entry of that
    // name already in the table is enabled, moved to the end for position 1 and unloaded for
    // reload 1.
    void addModule(const CString& name, const CString& path, int position, int reload);
    void clearModules();
};

CModuleManager& getModuleManager();
void deleteModuleManager();

// The edition's table: the maker's libraries, then the edition's modules.
void buildModuleTable();
// Loads every enabled entry in order; false when frame3d or frame3dui did not load.
bool loadModules();
// Unloads the suite's modules, last first; cadkitarx and hostlink stay.
void unloadModules();

} // namespace bootdeck
