// DlgSymbols and CDlgSymbols: the symbol page and the functions modules lend it.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/basekit/CNode.h"
#include "platform/mfc/CString.h"

class CWnd;
namespace deskshell {
class CDesktopButton;
}

namespace planlib {

// Shows the symbol options as a modal dialog over `parent`; returns its result.
using ShowSymbolOptionsFunc = int (*)(CWnd* parent);
// Pastes a command onto the host's command line (text, two flags).
using PasteToCommandLineFunc = void (*)(const CString& text, int flag1, int flag2);

// The symbol page of the desktop: it needs a module's options dialog and command-line paste,
// which the module lends it while loaded.
class CDlgSymbols : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3300;
    CDlgSymbols();

    // Desktop page factory: makes the page as a child of `parent`.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;

    // "Symbol" chooses the symbol of that block name, as a click on its toolbar button does.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    // "Einfügen" starts the insertion of the chosen symbol: "InsPair" for a pair, else
    // "InsertSymbol". "Optionen" shows the symbol options through the lent function.
    tvx::Status pressButton(const std::string& name) override;
};

} // namespace planlib

namespace DlgSymbols {

// A null function takes the lent one back.
void SetShowSymbolOptionsFunc(planlib::ShowSymbolOptionsFunc fn);
void SetTarvexPasteToCommandLineFunc(planlib::PasteToCommandLineFunc fn);
planlib::ShowSymbolOptionsFunc GetShowSymbolOptionsFunc();
planlib::PasteToCommandLineFunc GetTarvexPasteToCommandLineFunc();

// Chooses the symbol of this name or block name (any case) from the symbol files; a relative
// "SymbolsDir" is taken from the data folder above the symbol files. False when no symbol file
// knows the name (the choice stays as it was).
bool SelectSymbol(const CString& name);
// Forgets the choice.
void ClearSymbol();

// The description of the symbol chosen last, as a new tree the caller owns; null while none
// is chosen.
basekit::CNode* GetSymbolProps();
// The toolbar button of the chosen symbol; null where no toolbar window shows it.
deskshell::CDesktopButton* GetSymbolButton();
// A value of the chosen symbol ("Osnap"); empty when none is chosen or it has none.
CString GetValue(const CString& key);

} // namespace DlgSymbols

using planlib::CDlgSymbols;
