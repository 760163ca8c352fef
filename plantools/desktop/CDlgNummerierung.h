// CDlgNummerierung: the numbering page, whose controls edit the numbering rule of NUMERIEREN
// (tag, column and row parts, prefix, separator) straight in the settings store.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/deskshell/CDesktopButton.h"

#include <string>

namespace plantools::desktop {

class CDlgNummerierung : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3049;
    enum : int {
        kAttribut = 1391,
        kHoleAttribut = 1643,
        kXOhne = 1673,
        kXZahlen = 1677,
        kXBuchstaben = 1672,
        kXStart = 1675,
        kXSchritt = 1674,
        kXToleranz = 1676,
        kYOhne = 1897,
        kYZahlen = 1901,
        kYBuchstaben = 1896,
        kYStart = 1899,
        kYSchritt = 1898,
        kYToleranz = 1900,
        kPraefix = 1770,
        kTrenner = 1885,
    };

    explicit CDlgNummerierung(CWnd* parent = nullptr);
    ~CDlgNummerierung() override;

    // Desktop page factory.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}
    // Headless, setting an edit is the user's whole visit: the value is taken at once.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onKind(int controlId);

    CDesktopButton m_holeAttribut;
};

} // namespace plantools::desktop
