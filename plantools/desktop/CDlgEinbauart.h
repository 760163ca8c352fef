// CDlgEinbauart: the fixed desktop page on which the user chooses the installation type that the
// connections give new potable-water connector boxes, and writes it onto boxes already drawn.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/deskshell/CDesktopButton.h"

namespace plantools::desktop {

class CDlgEinbauart : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3087;
    enum : int {
        kLabel = 2041,
        kEinbauart = 2046,
        kHersteller = 2040,
        kAendern = 2045,
        kLoadTimer = 1024,
    };

    explicit CDlgEinbauart(CWnd* parent = nullptr);
    ~CDlgEinbauart() override;

    // Desktop page factory: makes the page as a child of `parent`.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}
    void OnTimer(UINT_PTR id) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onSelectionChanged();
    void applyToConnectorBoxes();

    CDesktopButton m_hersteller;
    CDesktopButton m_aendern;
    bool m_applying = false;
    bool m_reloading = false;
};

} // namespace plantools::desktop
