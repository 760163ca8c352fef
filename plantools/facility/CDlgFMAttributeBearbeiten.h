// CDlgFMAttributeBearbeiten: the component data editor ("Bauteildaten") of one drawing object:
// its group, its own FM records and, read-only, its product information.
#pragma once

#include "plantools/facility/FMAttributDefinition.h"
#include "plantools/facility/FmGridDialog.h"

#include "platform/host/db/ObjectId.h"

#include <memory>

namespace basekit {
class CNode;
}

namespace plantools::facility {

class CDlgFMAttributeBearbeiten : public FmGridDialog {
public:
    static constexpr UINT kTemplateId = 3160;
    enum : int {
        kGrid = 2781,
        kHint = 2779,
        kTabs = 2778,
        kGroupCombo = 2777,
        kGroupLabel = 2780,
        kApply = 1929,
        kLabelTemplate = 2782,
        kEditGroup = 1489,
        kCreateGroup = 2783
    };

    explicit CDlgFMAttributeBearbeiten(CWnd* parent = nullptr);
    ~CDlgFMAttributeBearbeiten() override;

    void setObjectId(host::db::ObjectId id) { m_objectId = id; }
    const CFMAttributList& attributes() const { return m_list; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void onGridNotify(GridNotification& n) override;

private:
    void fillGroupCombo();
    void buildTabs();
    void setUpGrid();
    void onGroupChanged();
    void onTabChanged();
    // The group name stored with the object: empty for "ohne Bauteilgruppe".
    CString groupToStore() const;
    void apply();
    void runGroupEditor(bool create);
    void writeLabelTemplate();
    void showMenu(GridNotification& n);
    void setCaption(const CString& group);
    int currentTab() const;

    host::db::ObjectId m_objectId;
    CFMAttributList m_list;
    CFMAttributList m_copy;
    CString m_selectedGroup;
    CString m_groupPath;
    CString m_caption;
    std::unique_ptr<basekit::CNode> m_productInfo;
    const basekit::CNode* m_category = nullptr;
    bool m_productTab = false;
};

// Removes up to `count` records from `first` on; rows past the end are ignored. The number
// removed.
int fmRemoveRecords(CFMAttributList& list, int first, int count);
// The label template's lines for the records: "<<k: |k>>" per key, a reference's name without
// its brackets.
CString fmLabelTemplateText(const CFMAttributList& list);
// The label template's file in the user's "Labels\FM\" folder; empty for a name that would
// leave it.
CString fmLabelTemplatePath(const CString& name);

void fmEditAttributesCommand();

} // namespace plantools::facility
