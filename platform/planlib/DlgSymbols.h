// DlgSymbols and CDlgSymbols: the symbol page and the functions modules lend it.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/basekit/CNode.h"
#include "platform/mfc/CString.h"

class CWnd;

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
};

} // namespace planlib

namespace DlgSymbols {

// A null function takes the lent one back.
void SetShowSymbolOptionsFunc(planlib::ShowSymbolOptionsFunc fn);
void SetTarvexPasteToCommandLineFunc(planlib::PasteToCommandLineFunc fn);
planlib::ShowSymbolOptionsFunc GetShowSymbolOptionsFunc();
planlib::PasteToCommandLineFunc GetTarvexPasteToCommandLineFunc();

// The description of the symbol chosen last, as a new tree the caller owns; null while none
// is chosen (the page offers no symbols yet, so always null for now).
basekit::CNode* GetSymbolProps();

} // namespace DlgSymbols

using planlib::CDlgSymbols;
