// CTranslationManager: the process's one register of translation modules and languages.
#include "platform/basekit/CTranslationManager.h"

namespace basekit {

CTranslationManager& CTranslationManager::GetInstance()
{
    static CTranslationManager instance;
    return instance;
}

CTranslationModule* CTranslationManager::AddModule(const CString& name, const CString& folder)
{
    if (CTranslationModule* known = GetModule(name))
        return known;
    m_modules.push_back(std::make_unique<CTranslationModule>(*this, name, folder));
    return m_modules.back().get();
}

CTranslationModule* CTranslationManager::GetModule(const CString& name) const
{
    for (const auto& module : m_modules)
        if (module->GetName() == name)
            return module.get();
    return nullptr;
}

void CTranslationManager::SetLanguage(const CString& language)
{
    if (m_uiLanguage.IsEmpty())
        m_uiLanguage = language;
    m_language = language;
}

void CTranslationManager::ResetLanguage()
{
    m_language = m_uiLanguage;
}

void CTranslationManager::SetPrintLanguage(const CString& language)
{
    m_printLanguage = language;
}

CString CTranslationManager::GetActualPrintLanguage() const
{
    return m_printLanguage.IsEmpty() ? m_uiLanguage : m_printLanguage;
}

CString CTranslationManager::GetDataText(const CString& text,
                                         const CTranslationModule* module) const
{
    return module ? module->TranslateText(text) : CTranslationModule::StripContext(text);
}

void CTranslationManager::Clear()
{
    m_modules.clear();
    m_language = CString();
    m_uiLanguage = CString();
    m_printLanguage = CString();
}

} // namespace basekit
