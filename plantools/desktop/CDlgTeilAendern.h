// CDlgTeilAendern: the part-change page: which of colour, medium layer, linetype and lineweight
// TEILAENDERN gives the stretch it breaks out, and their values.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/mfc/Controls.h"

#include <string>

namespace plantools::desktop {

class CDlgTeilAendern : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3058;
    enum : int {
        kColourCheck = 1509,
        kLayerCheck = 1520,
        kLinetypeCheck = 1523,
        kLineweightCheck = 1540,
        kColour = 1564,
        kLayer = 1709,
        kLinetype = 1744,
        kLineweight = 1912,
    };

    explicit CDlgTeilAendern(CWnd* parent = nullptr);
    ~CDlgTeilAendern() override;

    // Desktop page factory.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}
    // The colour typed is taken at once.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onLayerChanged();

    CComboBox* m_layers = nullptr;
    CComboBox* m_linetypes = nullptr;
    CComboBox* m_lineweights = nullptr;
    int m_checks[4] = {0, 0, 0, 0};
    int m_colour = 7;
};

} // namespace plantools::desktop
