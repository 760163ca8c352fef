// CDlgAbfragen: the desktop page with the host's inquiry commands (distance, area, point, list,
// status, time) as buttons.
#pragma once

#include "plantools/drafting/CCommandButtonsDialog.h"

namespace plantools::desktop {

class CDlgAbfragen : public CCommandButtonsDialog {
public:
    static constexpr UINT kTemplateId = 3002;

    explicit CDlgAbfragen(CWnd* parent = nullptr);

    // Desktop page factory.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}
};

} // namespace plantools::desktop
