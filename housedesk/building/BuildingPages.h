// The small pages of the building manager's assistant page: the north arrow, which shows and sets
// the drawing's north direction NORDWINKEL as a compass rose, and the drawing-mode page, which
// chooses whether the storey drawings lie side by side or stacked at their true heights.
#pragma once

#include "platform/basekit/CModelessDialog.h"

#include <string>

namespace housedesk::building {

class CGebaeudeNordpfeilDlg : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3018;
    enum : int { kIdCompassAngle = 1560 };
    // The radio buttons by direction index 0 (top) to 7 (top left), clockwise; their labels.
    static constexpr int kRadioIds[8] = {1512, 1513, 1508, 1517, 1516, 1519, 1521, 1514};
    static constexpr int kLabelIds[8] = {1500, 1501, 1502, 1503, 1504, 1505, 1506, 1507};

    explicit CGebaeudeNordpfeilDlg(CWnd* parent = nullptr);
    ~CGebaeudeNordpfeilDlg() override;

    // Desktop page factory.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}
    // Typing into the angle box is finished by leaving it (Tab, Return or a click elsewhere):
    // headless, setting its text is the whole of that visit.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    // The compass angle as the box shows it: whole degrees, no trailing zeros or point.
    static CString formatCompassDegrees(double northAngle);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onRadio();
    void onAngleEntered();

    int m_radioIndex = 0;
    double m_northAngle = 0.0;
    CString m_labels[8];
    int m_lastCommandId = 0;
};

class CDlgDrawingMode : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3022;
    enum : int { kIdSideBySide = 1543, kIdStacked = 1544 };

    explicit CDlgDrawingMode(CWnd* parent = nullptr);
    ~CDlgDrawingMode() override;

    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override {}

    int m_mode = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

} // namespace housedesk::building
