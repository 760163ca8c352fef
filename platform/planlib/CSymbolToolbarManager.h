// CSymbolToolbarManager and SymbolToolbars: which symbol toolbars are open, kept for the user.
#pragma once

#include "platform/mfc/CString.h"

namespace planlib {

// Two toolbars: the symbols of the planning library and the user's own symbols. Headless,
// a toolbar is its open and shown state.
enum class SymbolToolbar { Symbols = 0, User = 1 };

class CSymbolToolbarManager {
public:
    static CSymbolToolbarManager& GetInstance();

    // Opens the toolbars the user had open when they were last stored (registry, below the
    // suite's key, "Symbolleisten").
    void RestoreToolbars();
    void StoreToolbars() const;
    // 0 hides every toolbar, 1 shows the open ones again.
    void ShowToolbars(int show);

    void OpenToolbar(SymbolToolbar toolbar);
    bool IsOpen(SymbolToolbar toolbar) const { return m_open[static_cast<int>(toolbar)]; }
    bool IsShown(SymbolToolbar toolbar) const { return IsOpen(toolbar) && m_shown; }

private:
    bool m_open[2] = {false, false};
    bool m_shown = true;
};

} // namespace planlib

// Desktop handlers that open the toolbars; the item name is not used.
namespace SymbolToolbars {
void OnOpenToolbar(CString itemName);
void OnOpenUserToolbar(CString itemName);
} // namespace SymbolToolbars

using planlib::CSymbolToolbarManager;
