// CDlgEinstellungen: the desktop page of drawing-wide settings: units, selection modes and point
// style through the host's commands, the linetype factor with the drawing's linetype scale,
// fill and quick-text modes, the colour, linetype and lineweight of centre and hidden lines,
// and the fill hatch.
#pragma once

#include "platform/basekit/CModelessDialog.h"

#include <string>
#include <vector>

namespace plantools::desktop {

class CDlgEinstellungen : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3017;
    enum : int {
        kEinheiten = 1454,
        kAuswahl = 1440,
        kPunktstil = 1467,
        kLtFaktor = 1745,
        kFuellen = 1516,
        kQuickText = 1528,
        kAchsenLinientyp = 1724,
        kAchsenStaerke = 1721,
        kAchsenFarbe = 1552,
        kVerdecktLinientyp = 1746,
        kVerdecktStaerke = 1722,
        kVerdecktFarbe = 1559,
        kSchraffur = 1817,
        kSchraffurFaktor = 1818,
        kSchraffurWinkel = 1819,
        kRegenAuto = 1805,
    };

    explicit CDlgEinstellungen(CWnd* parent = nullptr);
    ~CDlgEinstellungen() override;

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
    void showLinetype(int comboId, const char* setting, const char* fallback);
    void storeLinetype(int comboId, const char* setting);
    void showLineWeight(int comboId, const char* setting);
    void storeLineWeight(int comboId, const char* setting);
};

// The drawing's linetype scale for a linetype factor: the factor alone with PSLTSCALE on, else
// scaled by the drawing's scale and unit.
double lineTypeScale(int psltscale, double factor, double scale, double unit);
// The linetype shown for a stored name: the first entry beginning with it, else the fallback,
// else "Continuous"; empty when the list has none of them.
std::string chooseLinetype(const std::vector<std::string>& entries, const std::string& stored,
                           const std::string& fallback);
// The standard lineweights in hundredths of a millimetre, and one shown as "0.25".
const std::vector<int>& standardLineWeights();
std::string lineWeightText(int hundredths);

} // namespace plantools::desktop
