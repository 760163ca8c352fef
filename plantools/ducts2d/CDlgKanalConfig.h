// CDlgKanalConfig: the duct configuration dialog: transition length, leads, bend radius factor,
// inner radius, piece length, flange width, corrugation spacing, the fill colour of inline parts
// and automatic regeneration.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/ControlTable.h"

namespace plantools::ducts2d {

class CDlgKanalConfig : public CDialogExt {
public:
    static constexpr UINT kTemplateId = 3033;
    enum : int {
        kTransitionLength = 1887,
        kLead = 1385,
        kBendRadiusFactor = 1421,
        kInnerRadius = 1682,
        kPieceLength = 1820,
        kFlangeWidth = 1632,
        kFlexPitch = 1634,
        kPartColour = 1555,
        kPartColourLabel = 1914,
        kRegenerate = 1805,
    };

    explicit CDlgKanalConfig(CWnd* parent = nullptr);
    ~CDlgKanalConfig() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    double m_transitionLength = 0.0;
    double m_lead = 0.0;
    double m_bendRadiusFactor = 0.0;
    double m_innerRadius = 0.0;
    double m_pieceLength = 0.0;
    double m_flangeWidth = 0.0;
    double m_flexPitch = 0.0;
    int m_partColour = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    mfc::ControlTable<CDlgKanalConfig> m_controls{*this};
};

// The palette's Konfiguration button: the dialog filled from the settings, run modally, its
// eight values written back on OK.
void runDuctConfiguration(CWnd* parent = nullptr);

} // namespace plantools::ducts2d
