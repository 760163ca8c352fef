// CDlgRoomData: the modal dialog in which the user enters or edits the data of one room: number,
// name (from the room templates), room type, heating and cooling temperature, flat, a deviating
// room height, the flag that keeps the room out of the load calculation and the room-label block.
#pragma once

#include "housedesk/building/RoomData.h"

#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/ControlTable.h"
#include "platform/mfc/Controls.h"

#include <vector>

namespace housedesk::building {

// A combo box whose list may be wider than the box; nothing of its own headless.
class CWideComboBox : public CComboBox {};

class CDlgRoomData : public CDialogExt {
public:
    static constexpr UINT kTemplateId = 3020;
    enum : int {
        kIdGroupRoom = 1536,
        kIdNumber = 1511,
        kIdName = 1549,
        kIdType = 1541,
        kIdHeatTemp = 1510,
        kIdCoolTemp = 1509,
        kIdFlat = 1558,
        kIdClearFlats = 1542,
        kIdGroupExtended = 1537,
        kIdDeviatingHeight = 1538,
        kIdRoomHeight = 1539,
        kIdNotInLoad = 1540,
        kIdLabelBlock = 1528,
        kIdChooseLabelBlock = 1529,
    };

    explicit CDlgRoomData(CWnd* parent = nullptr);
    ~CDlgRoomData() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // An edit change marks the dialog modified, as the controls' change notifications do.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    // The record edited; the caller fills it before DoModal and takes it back after OK.
    CRoomData m_roomData;
    // The label-block text (GM_ROOM_LABEL_BLOCK as chosen) and whether another block was chosen.
    CString m_labelBlock;
    int m_labelBlockChanged = 0;

    // Registry key and value of the flat list.
    static CString dialogsRegistryKey();
    static constexpr const char* kFlatListValue = "Appartments";

    // The number a room without one is offered: the last number given (`lastNumber`), "1" when
    // there is none, and a positive whole number counted on by one.
    static CString proposeRoomNumber(const CString& lastNumber);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onNameTemplate();
    void onRoomType();
    void onDeviatingHeight();
    void onChooseLabelBlock();
    void onClearFlats();
    // Selects the type entry of the catalogue index in the type list; false when not listed.
    bool selectTypeEntry(int catalogIndex);

    CWideComboBox m_nameCombo;
    CWideComboBox m_typeCombo;
    CWideComboBox m_flatCombo;
    mfc::ControlTable<CDlgRoomData> m_controls{*this};
};

// Splits the text at every occurrence of the separator; an empty text gives no items.
std::vector<CString> splitRoomDataList(const CString& text, const CString& separator);

} // namespace housedesk::building
