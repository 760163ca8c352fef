// CDlgELayer: the desktop page whose six choices say what the page's header button gives to
// ELAYER (off, freeze, lock, unlock, erase, make current).
#pragma once

#include "platform/basekit/CModelessDialog.h"

namespace plantools::desktop {

class CDlgELayer : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3018;
    // The choices in tab order: their index is the value of ELAYERMODUS.
    enum : int {
        kAus = 1789,
        kFrieren = 1791,
        kSperren = 1794,
        kEntsperren = 1790,
        kLoeschen = 1792,
        kAktuell = 1788,
    };

    explicit CDlgELayer(CWnd* parent = nullptr);
    ~CDlgELayer() override;

    // Desktop page factory.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

} // namespace plantools::desktop
