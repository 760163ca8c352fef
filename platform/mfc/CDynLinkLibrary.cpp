// Extension-module initialisation, the chain of extension libraries and the current resource
// handle.
#include "platform/mfc/CDynLinkLibrary.h"

#include "platform/win/WinModule.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace mfc {
namespace {

// One mutex guards all the other fields. `resourceSet` is kept apart from the handle so that a
// null handle set on purpose differs from none set yet.
struct ModuleState {
    std::mutex mutex;
    HINSTANCE resource = nullptr;
    bool resourceSet = false;
    std::vector<const CDynLinkLibrary*> chain;
};

ModuleState& state()
{
    // Built on first use, so a library object constructed during static initialisation already
    // finds it.
    static ModuleState s;
    return s;
}

} // namespace

std::string moduleResourceFile(HINSTANCE module, const char* kind, UINT id, const char* extension)
{
    const std::string file = win::moduleFileName(module);
    if (file.empty())
        return {};
    std::filesystem::path folder(file);
    // Swaps the module's extension: "/x/tool.dll" with "Bitmaps", 7 and ".png" gives
    // "/x/tool.res/Bitmaps/7.png". Whether that file exists is not checked.
    folder.replace_extension(".res");
    return (folder / kind / (std::to_string(id) + extension)).string();
}

std::vector<const CDynLinkLibrary*> extensionLibraries()
{
    std::lock_guard lock(state().mutex);
    // Returns a copy taken under the lock; the pointers in it are not owned and end with their
    // libraries.
    return state().chain;
}

ResourceHandleScope::ResourceHandleScope(HINSTANCE module)
    : m_previous(AfxGetResourceHandle()), m_switched(module != nullptr)
{
    // The previous handle was read in the initialiser list, before this change. Nested scopes must
    // end in reverse order.
    if (m_switched)
        AfxSetResourceHandle(module);
}

ResourceHandleScope::~ResourceHandleScope()
{
    if (m_switched)
        AfxSetResourceHandle(m_previous);
}

} // namespace mfc

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module)
{
    if (!module)
        return FALSE;
    // A repeated call keeps the handles of the first and still succeeds.
    if (!state.bInitialized) {
        state.hModule = module;
        state.hResource = module;
        state.bInitialized = TRUE;
    }
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL)
{
    // The handles stay; clearing the flag lets the next initialisation replace them.
    state.bInitialized = FALSE;
}

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CCmdTarget)

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state)
    : m_hModule(state.hModule), m_hResource(state.hResource)
{
    // The parameter hides the function of the same name, hence the qualified call.
    std::lock_guard lock(mfc::state().mutex);
    mfc::state().chain.push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary()
{
    std::lock_guard lock(mfc::state().mutex);
    std::erase(mfc::state().chain, this);
}

HINSTANCE AfxGetResourceHandle()
{
    auto& s = mfc::state();
    std::lock_guard lock(s.mutex);
    return s.resourceSet ? s.resource : GetModuleHandleW(nullptr);
}

void AfxSetResourceHandle(HINSTANCE resource)
{
    auto& s = mfc::state();
    std::lock_guard lock(s.mutex);
    s.resource = resource;
    s.resourceSet = true;
}

HINSTANCE AfxGetInstanceHandle()
{
    // Not affected by AfxSetResourceHandle.
    return GetModuleHandleW(nullptr);
}
