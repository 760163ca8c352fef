// CDlgFMAttributeDatenschema: the component group editor ("Bauteilgruppen bearbeiten") and the
// assignment of a group to selected objects.
#pragma once

#include "plantools/facility/FMAttributDefinition.h"
#include "plantools/facility/FmGridDialog.h"

#include <memory>

namespace basekit {
class CNode;
}

namespace plantools::facility {

class CDlgFMAttributeDatenschema : public FmGridDialog {
public:
    static constexpr UINT kTemplateId = 3157;
    enum : int {
        kGrid = 2774,
        kHint = 2779,
        kGroupLabel = 2780,
        kGroupCombo = 2776,
        kAssign = 2775,
        kSave = 2777
    };

    explicit CDlgFMAttributeDatenschema(CWnd* parent = nullptr);
    ~CDlgFMAttributeDatenschema() override;

    // A group file name, or the translation of "< neu >" to start a new group.
    void setInitialGroupName(const CString& name) { m_initialGroup = name; }
    // The group the editor ended on; empty when none.
    const CString& currentGroupName() const { return m_currentGroup; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void onGridNotify(GridNotification& n) override;

private:
    void fillGroupCombo();
    void setUpGrid();
    void loadSelectedGroup();
    // False (and the user told) when the file cannot be written.
    bool writeGroup(const CString& name);
    // False when nothing was saved: the file dialog was cancelled or the file not written.
    bool save();
    void assign();
    void showMenu(GridNotification& n);
    void closeDown();

    CString m_initialGroup;
    CString m_currentGroup;
    CString m_caption;
    int m_option = 0;
    bool m_modified = false;
    bool m_writeFailed = false;
    std::unique_ptr<basekit::CNode> m_productInfo;
};

// The list the editor works on, the group selected last and the add mode of its menu.
CFMAttributList& fmGroupEditorList();
CString& fmLastGroupName();
bool& fmGroupEditorAddMode();
// The text that starts a new group in the group lists.
CString fmNewGroupText();

// Lets the user select objects and makes them members of the group; true when a selection was
// made.
bool fmAssignGroupToSelection(const CString& groupName);

void fmAttrDataSchemeCommand();

} // namespace plantools::facility
