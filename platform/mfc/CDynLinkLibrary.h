// Extension-module initialisation, the chain of extension libraries and the current resource
// handle.
#pragma once

#include "platform/mfc/CObject.h"
#include "platform/win/WinTypes.h"

#include <string>
#include <vector>

// What an extension module keeps about itself from its library entry on.
struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HMODULE hModule = nullptr;
    HMODULE hResource = nullptr;
};

// Records the module as its own resource module. Fails for a null handle.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// An extension library in the process's chain, from construction (at library attach) to
// destruction (at detach). Resources are looked up along this chain.
class CDynLinkLibrary : public CCmdTarget {
    DECLARE_DYNAMIC(CDynLinkLibrary)

public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state);
    ~CDynLinkLibrary() override;
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

    HMODULE m_hModule;
    HMODULE m_hResource;
};

// The module whose resources dialogs and strings are loaded from. Until a module sets one,
// it is the program itself.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resource);
HINSTANCE AfxGetInstanceHandle();

namespace mfc {

// The extension libraries now in the chain, oldest first.
std::vector<const CDynLinkLibrary*> extensionLibraries();

// Where a module keeps a resource that is a file of its own: beside the module, in the folder
// named as the module with ".res" for its extension, under the kind's folder, named by its id
// ("plantools_2k8x64.res/Bitmaps/2002.png"). Empty for a module that is not loaded.
std::string moduleResourceFile(HINSTANCE module, const char* kind, UINT id, const char* extension);

// Makes a module's resource handle current for a scope and puts the previous one back on
// every exit path. A null module (not yet known) leaves the current handle as it is.
class ResourceHandleScope {
public:
    explicit ResourceHandleScope(HINSTANCE module);
    ~ResourceHandleScope();
    ResourceHandleScope(const ResourceHandleScope&) = delete;
    ResourceHandleScope& operator=(const ResourceHandleScope&) = delete;

private:
    HINSTANCE m_previous;
    bool m_switched;
};

} // namespace mfc
