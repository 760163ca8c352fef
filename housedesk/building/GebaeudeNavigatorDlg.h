// CGebaeudeNavigatorDlg: the building navigator, the tree of the building structure (project,
// buildings, sections, storeys, flats, rooms) that the assistant page shows. Selecting an entry
// highlights it in the drawing and can zoom to it; renaming an entry renames its record and, for
// rooms and flats, their room labels; a right click on a room opens its room data.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/host/db/ObjectId.h"
#include "platform/mfc/Controls.h"

#include <string>

namespace housedesk::building {

class CGebaeudeNavigatorDlg : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3019;
    enum : int { kIdHighlight = 1518, kIdTree = 1520, kIdZoom = 1522, kIdSeparator = 1562 };

    explicit CGebaeudeNavigatorDlg(CWnd* parent = nullptr);
    ~CGebaeudeNavigatorDlg() override;

    static int CreateWnd(CWnd*& page, CWnd* parent);
    // The navigator while its window exists; null otherwise.
    static CGebaeudeNavigatorDlg* instance();

    BOOL OnInitDialog() override;
    void OnOK() override {}

    // Refills the tree from the building structure (only while the window exists).
    void rebuildTree();
    // Sets the text of the item of that record again from the record.
    void refreshItem(host::db::ObjectId record);

    // What the user does in the tree beyond selecting ("Baum=<path>"): "@umbenennen=<text>"
    // renames the selected item as label editing does (an empty text cancels the editing); the
    // buttons "@doppelklick" and "@rechtsklick" double-click and right-click the selected item.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    tvx::Status pressButton(const std::string& name) override;
    // The controls, then the tree item by item, indented by level.
    std::string describe() const override;

    // The notifications of the tree, each under a document lock.
    void onSelectionChanged();
    void onCheckBox();
    void onDoubleClick();
    // Label editing ended: `text` null when cancelled.
    void onEndLabelEdit(const CString* text);
    void onRightClick();

    int m_highlight = 1;
    int m_zoom = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    HTREEITEM findItemByRecord(HTREEITEM from, host::db::ObjectId record) const;
    host::db::ObjectId recordOfItem(HTREEITEM item) const;
    void describeItems(HTREEITEM from, int depth, std::string& out) const;

    CTreeCtrl m_tree;
};

} // namespace housedesk::building
