// The symbol page and the functions lent to it.
#include "platform/planlib/DlgSymbols.h"

namespace planlib {
namespace {

ShowSymbolOptionsFunc g_showOptions = nullptr;
PasteToCommandLineFunc g_paste = nullptr;

} // namespace

CDlgSymbols::CDlgSymbols() : CModelessDialog(kTemplateId)
{
    setDialogName("DlgSymbols");
}

int CDlgSymbols::CreateWnd(CWnd*& page, CWnd* parent)
{
    page = nullptr;
    auto* dlg = new CDlgSymbols;
    if (!dlg->Create(kTemplateId, parent)) {
        delete dlg;
        return 0;
    }
    page = dlg;
    return 1;
}

BOOL CDlgSymbols::OnInitDialog()
{
    SetWindowText("Symbole");
    return CModelessDialog::OnInitDialog();
}

} // namespace planlib

namespace DlgSymbols {

void SetShowSymbolOptionsFunc(planlib::ShowSymbolOptionsFunc fn)
{
    planlib::g_showOptions = fn;
}

void SetTarvexPasteToCommandLineFunc(planlib::PasteToCommandLineFunc fn)
{
    planlib::g_paste = fn;
}

planlib::ShowSymbolOptionsFunc GetShowSymbolOptionsFunc()
{
    return planlib::g_showOptions;
}

planlib::PasteToCommandLineFunc GetTarvexPasteToCommandLineFunc()
{
    return planlib::g_paste;
}

basekit::CNode* GetSymbolProps()
{
    return nullptr;
}

} // namespace DlgSymbols
