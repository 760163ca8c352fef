// Lazily bound imports of the maker's libraries, and the two hooks that serve them.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinModule.h"

#include <type_traits>

namespace shared {

// Notifications as the hooks receive them.
enum DelayLoadNotification : unsigned {
    kDliStartProcessing = 0,
    kDliNotePreLoadLibrary = 1,
    kDliNotePreGetProcAddress = 2,
    kDliFailLoadLib = 3,
    kDliFailGetProc = 4,
    kDliNoteEndProcessing = 5,
};

struct DelayLoadInfo {
    const char* library = nullptr;
    const char* function = nullptr; // null when imported by ordinal
    unsigned ordinal = 0;
    HMODULE module = nullptr;
    DWORD lastError = 0;
};

// Stands for a library that could not be loaded: every function looked up in it is missing.
HMODULE substituteModule();

// Before a library is loaded: a module to use instead of a search, or null to let the
// mechanism load it by name.
FARPROC delayLoadNotifyHook(unsigned notification, DelayLoadInfo* info);
// After a failure: one "DLL Error" box per library load; the failed import resolves to a
// function that takes nothing and returns 0.
FARPROC delayLoadFailureHook(unsigned notification, DelayLoadInfo* info);

// True for the zero function the failure hook hands out for an import that cannot be bound.
bool isZeroFunction(FARPROC proc);

// A function of the import's own type that does nothing and returns zero: a failed import is
// called through this, since calling the untyped zero function through another type is undefined.
template <typename Fn> struct TypedZeroFunction;
template <typename R, typename... Args> struct TypedZeroFunction<R (*)(Args...)> {
    static R call(Args...)
    {
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

// One library imported lazily: loaded on the first call of one of its functions.
class DelayLoadedLibrary {
public:
    explicit DelayLoadedLibrary(const char* name) : m_name(name) {}
    const char* name() const { return m_name; }
    // The function, bound on first use; the zero function when the library or function is missing.
    FARPROC resolve(const char* function, unsigned ordinal = 0);
    // Forgets the binding (the library was unloaded); the next call loads it again.
    void reset() { m_module = nullptr; }

private:
    const char* m_name;
    HMODULE m_module = nullptr;
};

// A function of a lazily imported library, typed and bound on its first call.
template <typename Fn> class DelayImport {
public:
    DelayImport(DelayLoadedLibrary& library, const char* function)
        : m_library(library), m_function(function)
    {
    }
    Fn get()
    {
        if (!m_proc)
            m_proc = m_library.resolve(m_function);
        if (isZeroFunction(m_proc))
            return &TypedZeroFunction<Fn>::call;
        return reinterpret_cast<Fn>(m_proc);
    }
    void reset() { m_proc = nullptr; }

private:
    DelayLoadedLibrary& m_library;
    const char* m_function;
    FARPROC m_proc = nullptr;
};

} // namespace shared
