// CDlgRoomDataMapping: the room-data mapping ("Raumangaben"): for each room-data field the
// property set and property of a space that supply its value, edited in a grid, and the text
// form in which the mapping is kept.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/gridlib/CTvxGridCtrl.h"
#include "platform/mfc/CString.h"

#include <map>
#include <string>
#include <vector>

namespace host::db {
class Database;
}

namespace housedesk::ifc {

// One mapping row: the room-data field's key, the label shown, the property set and property
// that supply it (an empty property maps nothing), and the property names the row offers, each
// after a "|" (never stored).
struct tRoomProperty {
    CString key;
    CString label;
    CString propertySet;
    CString property;
    CString choices;
};

class CDlgRoomDataMapping : public CDialogExt {
public:
    static constexpr UINT kTemplateId = 3026;
    enum : int { kGrid = 1718 };

    explicit CDlgRoomDataMapping(CWnd* parent = nullptr);
    ~CDlgRoomDataMapping() override;

    // Replaces the rows with the "Prop" leaves of the mapping text (key, label, property set,
    // property); false for an empty text or one that is no node tree.
    bool ReadMapping(const CString& text);
    // The rows as the mapping text: "Root" with one "Prop" leaf per row.
    void WriteMapping(CString& text, int flags) const;
    // The row of the key (the one added last when a key repeats); null when none.
    const tRoomProperty* FindRoomProperty(const CString& key) const;
    void addRow(const CString& key, const CString& label, const CString& propertySet,
                const CString& property);
    const std::vector<tRoomProperty>& rows() const { return m_rows; }
    // Example values of a property ("set|property"): items "<id|text>" one after the other,
    // shown in the row's context menu. An existing entry is replaced.
    void setExampleValues(const CString& key, const CString& examples);
    bool getExampleValues(const CString& key, CString& examples) const;
    bool hasExampleValues() const { return !m_exampleValues.empty(); }

    BOOL OnInitDialog() override;
    // "Grid" takes what a user does in the grid: see CTvxGridCtrl::applyInput.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    const CTvxGridCtrl& grid() const { return m_grid; }

    // The drawing whose property-set definitions are offered; set before the dialog is shown.
    host::db::Database* m_database = nullptr;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void fill();
    void onGridNotify(GridNotification& n);

    CTvxGridCtrl m_grid;
    std::vector<tRoomProperty> m_rows;
    std::map<CString, std::size_t> m_keyIndex;
    CString m_propertySetChoices;
    std::map<CString, CString> m_propertyLists;
    std::map<CString, CString> m_exampleValues;
};

} // namespace housedesk::ifc
