// CDlgTrasse: the desktop page that edits the route definition of the active trade in a grid.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/deskshell/CDesktopButton.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/gridlib/CTvxGridCtrl.h"

namespace plantools::connect {

class CDlgTrasse : public CModelessDialog, public deskshell::IDesktopMessageTarget {
public:
    static constexpr UINT kTemplateId = 3060;
    enum : int { kGrid = 1718, kSave = 1832, kLoad = 1707, kHint = -1 };

    explicit CDlgTrasse(CWnd* parent = nullptr);
    ~CDlgTrasse() override;

    // Desktop page factory.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}
    BOOL DestroyWindow() override;
    LRESULT OnDesktopMessage(UINT msg, WPARAM wParam, LPARAM lParam, const CString& text) override;
    // The grid ("Grid") takes what a user does in it: see CTvxGridCtrl::applyInput.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    CTvxGridCtrl& grid() { return m_grid; }
    void onGridNotify(GridNotification& n);
    void onLoad();
    void onSave();

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void showMediumMenu(int row);

    CTvxGridCtrl m_grid;
    CDesktopButton m_save;
    CDesktopButton m_load;
};

} // namespace plantools::connect
