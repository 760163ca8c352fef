// CDlgSymbolFunctions: the desktop page "Symbole-Funktionen": the symbol commands and the
// insertion options (several symbols, mirrored, along a help line, symbol factor).
#pragma once

#include "plantools/connect/symbols/CDlgSymbolEdit.h"
#include "plantools/drafting/CCommandButtonsDialog.h"

#include <span>

class TARVEXVARS;

namespace plantools::connect {

class CDlgSymbolFunctions : public CCommandButtonsDialog {
public:
    static constexpr UINT kTemplateId = 3080;
    enum : int {
        kPartsList = 2002,
        kMultiple = 2047,
        kMirror = 2041,
        kHelpLine = 2011,
        kFactor = 2042,
    };

    // Without a store the process's settings store is used.
    explicit CDlgSymbolFunctions(CWnd* parent = nullptr, TARVEXVARS* store = nullptr);

    static int CreateWnd(CWnd*& page, CWnd* parent);
    static std::span<const SymbolPageButton> buttons();

    BOOL OnInitDialog() override;
    void OnOK() override {}
    // Leaving the factor's edit stores it, as a click on a check box stores the box.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    TARVEXVARS* m_store;
};

} // namespace plantools::connect
