// The named-service registry: handlers by name, with the module each lives in.
#include "platform/hostlink/CTvxArx.h"

#include "platform/win/WinModule.h"

#include <algorithm>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace hostlink {
namespace {

// Keeps one process-wide list of named handlers behind a mutex and calls them on behalf of other
// modules. Registering stores the function pointer together with the module that contains its
// code, and lookups test under the lock whether that module is still loaded. A call copies the
// pointer out, releases the lock, runs the handler and completes what it returns, so the caller
// gets a reply with a return code whether the handler succeeded, threw or was not found.
struct Service {
    std::string name;
    WrapperHandler handler = nullptr;
    HMODULE module = nullptr;
    std::string modulePath; // to tell whether the module is still loaded
};

struct Registry {
    std::mutex mutex;
    std::vector<Service> services;
};

Registry& registry()
{
    static Registry r;
    return r;
}

const void* addressOf(WrapperHandler handler)
{
    return reinterpret_cast<const void*>(handler);
}

// A handler whose library has been unloaded must never be called: its code is gone.
bool stillLoaded(const Service& s)
{
    // An empty path marks a handler in the program itself or one whose module could not be
    // determined; both count as loaded.
    if (s.modulePath.empty())
        return true;
    // RTLD_NOLOAD yields a handle only if the library is already in memory and never loads it. A
    // hit still raises the reference count, so the dlclose below is needed or the library could no
    // longer be unloaded.
    void* handle = ::dlopen(s.modulePath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    ::dlclose(handle);
    return true;
}

std::unique_ptr<basekit::CNode> failureReply(int code, const CString& message)
{
    auto reply = std::make_unique<basekit::CNode>("Reply");
    reply->AddLeaf(kRetCodeLeaf, code);
    reply->AddLeaf(kRetMessageLeaf, message);
    return reply;
}

} // namespace

bool CTvxArx::addWrapperHandler(const CString& name, WrapperHandler handler)
{
    if (name.IsEmpty() || !handler)
        return false;
    Service service{name.str(), handler, win::moduleFromAddress(addressOf(handler)), {}};
    // The program itself never goes away; only libraries need the check.
    void* program = ::dlopen(nullptr, RTLD_NOW);
    if (program)
        ::dlclose(program);
    if (service.module && reinterpret_cast<void*>(service.module) != program)
        service.modulePath = win::moduleFileName(service.module);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = std::find_if(r.services.begin(), r.services.end(),
                           [&](const Service& s) { return s.name == name.str(); });
    // A takeover replaces the entry in place, so the name keeps its position in the listing. The
    // module is replaced too, so removing the old owner's handlers later leaves the new one
    // registered.
    if (it != r.services.end())
        *it = std::move(service);
    else
        r.services.push_back(std::move(service));
    return true;
}

bool CTvxArx::removeWrapperHandler(const CString& name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto before = r.services.size();
    std::erase_if(r.services, [&](const Service& s) { return s.name == name.str(); });
    return r.services.size() != before;
}

int CTvxArx::removeHandlersOfModule(HMODULE module)
{
    // Without this check a null module would match the services whose module is unknown and remove
    // them.
    if (!module)
        return 0;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return static_cast<int>(
        std::erase_if(r.services, [&](const Service& s) { return s.module == module; }));
}

bool CTvxArx::hasWrapperHandler(const CString& name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // An entry whose module is gone counts as absent here but stays in the list; a call to it
    // erases it.
    return std::any_of(r.services.begin(), r.services.end(),
                       [&](const Service& s) { return s.name == name.str() && stillLoaded(s); });
}

std::vector<CString> CTvxArx::wrapperHandlerNames()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<CString> names;
    for (const Service& s : r.services)
        if (stillLoaded(s))
            names.emplace_back(s.name);
    return names;
}

std::unique_ptr<basekit::CNode> CTvxArx::callWrapperHandler(const CString& name,
                                                            basekit::CNode* request)
{
    // Stays null both for an unknown name and for an unloaded module, so both end in the same
    // reply below.
    WrapperHandler handler = nullptr;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = std::find_if(r.services.begin(), r.services.end(),
                               [&](const Service& s) { return s.name == name.str(); });
        if (it != r.services.end()) {
            if (stillLoaded(*it))
                handler = it->handler;
            else
                r.services.erase(it); // its module went without removing it
        }
    }
    if (!handler)
        return failureReply(kRetUnknownService, "Der Dienst \"" + name + "\" ist nicht verfügbar.");
    // The lock is not held during the call: a handler may register or call other services.
    std::unique_ptr<basekit::CNode> reply;
    try {
        reply.reset(handler(request));
    } catch (...) {
        return failureReply(kRetHandlerFailed, "Der Dienst \"" + name + "\" ist fehlgeschlagen.");
    }
    if (!reply)
        reply = std::make_unique<basekit::CNode>("Reply");
    // A code set by the handler is kept: a reply with RetCode -3 passes through unchanged, one
    // without the leaf gets 0.
    if (!reply->GetLeaf(kRetCodeLeaf))
        reply->AddLeaf(kRetCodeLeaf, static_cast<int>(kRetOk));
    return reply;
}

} // namespace hostlink
