// CDlgFittings: the desktop page with the options of the automatic fittings.
#pragma once

#include "platform/basekit/CModelessDialog.h"

#include <string>

class TARVEXVARS;

namespace plantools::connect {

// The controls edit the fitting settings directly; showing markers redraws them at once.
class CDlgFittings : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3019;
    enum : int {
        kEinsetzen = 1827,
        kEntfernen = 1619,
        kKuerzeste = 1695,
        kKreuzTStuecke = 1519,
        kBoegen = 2043,
        kObjekteWaehlen = 1507,
        kMarkierungen = 1531,
        kWarnungen = 1532,
        kFittingsgroesse = 1629,
    };

    // Without a store the process's settings store is used.
    explicit CDlgFittings(CWnd* parent = nullptr, TARVEXVARS* store = nullptr);
    ~CDlgFittings() override;

    // Desktop page factory.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}
    // Headless, setting the size edit is the whole of the user's visit: it is written at once.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    TARVEXVARS* store() const;
    void onOption(int controlId);
    void onMarkers();

    TARVEXVARS* m_store;
};

// The header of the fittings page: FITTINGS with the option the page chose.
void onFittingsPageHeader(CString itemName);
// The option FITTINGS gets for a FITOPTION value: "_entFernen" for 1, "_Kürzeste" for 2, none
// for any other.
const char* fittingsOption(int fitOption);

} // namespace plantools::connect
