// CDlgGeschossSchnitt: the storey-section page: a grid of the drawing's storeys whose check
// column says which take part in the section, and the section's length.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/gridlib/CTvxGridCtrl.h"

#include <string>

namespace plantools::desktop {

class CDlgGeschossSchnitt : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3076;
    enum : int {
        kGrid = 1718,
        kLaenge = 2664,
        kZeigen = 2041,
    };

    explicit CDlgGeschossSchnitt(CWnd* parent = nullptr);
    ~CDlgGeschossSchnitt() override;

    // Desktop page factory.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}
    // "Grid" takes what a user does in the grid; the length edit is taken at once.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    const CTvxGridCtrl& grid() const { return m_grid; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onGridNotify(GridNotification& n);

    CTvxGridCtrl m_grid;
};

} // namespace plantools::desktop
