// CObject and its run-time class information, with the small macros that declare it.
#pragma once

#include "platform/win/WinTypes.h"

class CObject;

// What a class knows about itself at run time: its name, its base, and how to create one
// (for classes declared with dynamic creation).
struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new object, or null for a class without dynamic creation.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    // True for this class and for every class derived from `base`.
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* cls) const;

    static CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// The class-information macros keep the names the suite's classes are written with. The
// CRuntimeClass records are constants: nothing runs at start-up to set them up.
#define RUNTIME_CLASS(cls) (&cls::class##cls)

#define DECLARE_DYNAMIC(cls)                                                                       \
public:                                                                                            \
    static CRuntimeClass class##cls;                                                               \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(cls)                                                                     \
    DECLARE_DYNAMIC(cls)                                                                           \
    static CObject* CreateObject();

#define TVX_IMPLEMENT_RUNTIMECLASS(cls, base, create)                                              \
    CRuntimeClass cls::class##cls = {#cls, static_cast<int>(sizeof(cls)), 0xFFFF, create,          \
                                     RUNTIME_CLASS(base)};                                         \
    CRuntimeClass* cls::GetRuntimeClass() const                                                    \
    {                                                                                              \
        return RUNTIME_CLASS(cls);                                                                 \
    }

#define IMPLEMENT_DYNAMIC(cls, base) TVX_IMPLEMENT_RUNTIMECLASS(cls, base, nullptr)

#define IMPLEMENT_DYNCREATE(cls, base)                                                             \
    CObject* cls::CreateObject()                                                                   \
    {                                                                                              \
        return new cls;                                                                            \
    }                                                                                              \
    TVX_IMPLEMENT_RUNTIMECLASS(cls, base, &cls::CreateObject)

// The base of objects that receive commands: dialogs, windows, documents.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
};
