// CTranslationManager: the process's one register of translation modules and languages.
#pragma once

#include "platform/basekit/CTranslationModule.h"

#include <memory>
#include <vector>

namespace basekit {

class CTranslationManager {
public:
    // The one manager of the process; it lives in the base library.
    static CTranslationManager& GetInstance();

    // Registers module `name` with its tables under `folder`; a second call for the same
    // name returns the module already registered. The manager owns the module.
    CTranslationModule* AddModule(const CString& name, const CString& folder);
    CTranslationModule* GetModule(const CString& name) const;

    // The language texts are translated into. The first language set is the user-interface
    // language that ResetLanguage returns to after a temporary switch (to the print language,
    // for example).
    void SetLanguage(const CString& language);
    const CString& GetLanguage() const { return m_language; }
    void ResetLanguage();
    void SetPrintLanguage(const CString& language);
    // The print language, or the user-interface language while none is set.
    CString GetActualPrintLanguage() const;

    // A text from a data file, translated through `module`'s tables; without a module only
    // the context is removed.
    CString GetDataText(const CString& text, const CTranslationModule* module) const;

    // Forgets modules and languages (a process that unloads the suite starts afresh).
    void Clear();

private:
    CTranslationManager() = default;

    std::vector<std::unique_ptr<CTranslationModule>> m_modules;
    CString m_language;
    CString m_uiLanguage;
    CString m_printLanguage;
};

} // namespace basekit

using basekit::CTranslationManager;
