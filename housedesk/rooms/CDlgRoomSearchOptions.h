// CDlgRoomSearchOptions: the options of the automatic room capture: how wall and opening widths
// are rounded, which room-label block is placed, and the two temperature rules of floors,
// ceilings and components next to other flats.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/ControlTable.h"

namespace housedesk::rooms {

class CDlgRoomSearchOptions : public basekit::CDialogExt {
public:
    enum : int {
        IDD = 3024,
        kStandardWidths = 1523,
        kDrawingWidths = 1524,
        kWallWidths = 1525,
        kOpeningWidths = 1526,
        kRoundTo = 1527,
        kLabelBlock = 1528,
        kChooseLabelBlock = 1529,
        kMixedTemperature = 1550,
        kOppositeFlatHeated = 1554,
    };

    explicit CDlgRoomSearchOptions(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    int wallWidthMode() const { return m_wallWidthMode; }
    const CString& labelBlock() const { return m_labelBlock; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onChooseLabelBlock();

    int m_wallWidthMode = 0;
    int m_roundTo = 1;
    CString m_wallWidths;
    CString m_openingWidths;
    CString m_labelBlock;
    // The setting as it was, stored again unless the user chose another block: the edit shows
    // only the short name, which would lose a folder the setting holds.
    CString m_storedLabelBlock;
    bool m_labelBlockChosen = false;
    int m_mixedTemperature = 1;
    int m_oppositeFlatHeated = 1;
    mfc::ControlTable<CDlgRoomSearchOptions> m_controls{*this};
};

// The label block setting for a chosen file: relative to the module folder when the path holds
// that folder (found without regard to case), else the path as chosen.
CString labelBlockSettingFor(const CString& chosen, const CString& moduleFolder);

// What the assistant page's button does: the dialog run modally on the module's resources.
INT_PTR runRoomSearchOptions();

} // namespace housedesk::rooms
