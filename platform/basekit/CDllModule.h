// CDllModule: a module's identity (its file) and the folders of the suite it answers from it.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

namespace DllModule {

// The folder kinds of CDllModule::Get. Folders end in "/".
enum EGetType {
    eFileName = 0,     // own file name without folder: "bootdeck_2k8x64.arx"
    eBaseName = 1,     // own file name without extension: "bootdeck_2k8x64"
    eModuleFolder = 2, // the folder relative module paths are completed against (the root)
    eOwnFolder = 3,    // the folder the module's file lies in
    eRootFolder = 4,   // the suite's root folder
    eCommonBase = 5,   // the folder "..\Common Files\" is reached from (the root)
    eStdData = 6,      // standard data: <root>/Data/
    eUserData = 7,     // the user's data: <local application data>/TARVEX/<module>/
    eModuleData = 8,   // the module's own data: <root>/Data/<module>/
    eTemplates = 9,    // where "Templates\" lies: <root>/Data/
};

} // namespace DllModule

namespace basekit {

// <module> above is the file name up to its first "_" ("bootdeck" for
// "bootdeck_2k8x64.arx"). The suite's root is the nearest folder, from the module's own
// folder upwards, that holds the base library "basekit_140x64.dll"; without one, the base
// library's own folder.
class CDllModule {
public:
    CDllModule() = default;
    // The module behind the instance handle; false when the handle is no loaded module.
    bool Init(HINSTANCE instance);
    // A module known by its file path (the file need not be loaded).
    bool InitFromFile(const CString& modulePath);

    HINSTANCE GetInstance() const { return m_instance; }
    const CString& GetPath() const { return m_path; }
    // The folder or name of a kind; empty for an unknown kind or before Init.
    CString Get(int kind) const;

    // The base library's file name, which marks the suite's root folder.
    static const char* const kBaseLibraryName;
    // The suite root for a module file, by the rule above.
    static CString FindRootFolder(const CString& modulePath);

private:
    HINSTANCE m_instance = nullptr;
    CString m_path;
    CString m_root;
};

// The module's revision text for the log: file path and last write time.
CString GetRevisionFile(HINSTANCE instance, int flags);

} // namespace basekit

using basekit::CDllModule;
using basekit::GetRevisionFile;
