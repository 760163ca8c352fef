// The symbol toolbars' open state and its place in the user's registry.
#include "platform/planlib/CSymbolToolbarManager.h"

#include "platform/basekit/CRegUtil.h"

namespace planlib {
namespace {

// Indexed by the value of SymbolToolbar, like m_open; reordering one without the other would swap
// the stored states.
const char* const kValueNames[2] = {"Symbole", "Benutzersymbole"};

CString registryKey()
{
    return CRegUtil::getRegistryKey() + "\\Symbolleisten";
}

} // namespace

CSymbolToolbarManager& CSymbolToolbarManager::GetInstance()
{
    static CSymbolToolbarManager manager;
    return manager;
}

void CSymbolToolbarManager::RestoreToolbars()
{
    // A value not yet stored reads as 0, so that toolbar starts closed.
    for (int i = 0; i < 2; ++i)
        m_open[i] = CRegUtil::GetProfileIntCurUser(registryKey(), kValueNames[i], 0) != 0;
    m_shown = true;
}

void CSymbolToolbarManager::StoreToolbars() const
{
    for (int i = 0; i < 2; ++i)
        CRegUtil::WriteProfileIntCurUser(registryKey(), kValueNames[i], m_open[i] ? 1 : 0);
}

void CSymbolToolbarManager::ShowToolbars(int show)
{
    // m_open is left alone, so showing again brings back exactly the toolbars that were open.
    m_shown = show != 0;
}

void CSymbolToolbarManager::OpenToolbar(SymbolToolbar toolbar)
{
    m_open[static_cast<int>(toolbar)] = true;
    // Lifts a hide for both toolbars: if the user toolbar was open but hidden, opening the symbols
    // toolbar shows it again too.
    m_shown = true;
}

} // namespace planlib

namespace SymbolToolbars {

void OnOpenToolbar(CString)
{
    CSymbolToolbarManager::GetInstance().OpenToolbar(planlib::SymbolToolbar::Symbols);
}

void OnOpenUserToolbar(CString)
{
    CSymbolToolbarManager::GetInstance().OpenToolbar(planlib::SymbolToolbar::User);
}

} // namespace SymbolToolbars
