// The building navigator.
#include "housedesk/building/GebaeudeNavigatorDlg.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/DlgRoomData.h"
#include "housedesk/building/GebaeudeStruktur.h"

#include "platform/basekit/DialogEx.h"
#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Database.h"
#include "platform/mfc/CDataExchange.h"

#include <memory>

namespace housedesk::building {
namespace {

// Runs the navigator tree as a view of the records that CGebaeudeStruktur manages. A tree item
// carries no object of its own, just a record handle, which recordOfItem turns back into an id
// when a notification arrives. The user's actions then mark, zoom, rename or edit through that id,
// and the item text is built again from the record afterwards. Filling the tree clears the
// outdated flag, and DoDataExchange refills it when the flag is set while values go to the
// controls. One file-wide pointer leads other code to the dialog through instance().
constexpr UINT kNavigatorInitFlags = 15001u << 16;

// Set at the end of the dialog's initialisation and reset by its destructor; it does not own the
// dialog.
CGebaeudeNavigatorDlg* g_gebaeudeNavigator = nullptr;

// A lock on the current drawing for the time of one notification.
struct NavigatorLock {
    // The lock lasts as long as the struct, so a handler keeps its NavigatorLock as a local until
    // it returns.
    host::app::DocumentLock lock{host::app::documentManager().curDocument()};
    bool ok() const { return lock.ok(); }
};

// Finds the kind first, because the record object must be of the class that fits it. Null comes
// back for a null id, an id without a record kind or a record that does not open.
std::unique_ptr<tvxGTecBaseRecord> navigatorOpenRecord(host::db::ObjectId id)
{
    tvxGTecKind kind;
    if (id.isNull() || !tvxGTecKindOf(id, kind))
        return nullptr;
    std::unique_ptr<tvxGTecBaseRecord> record = tvxGTecMakeRecord(kind);
    if (!record || !record->open(id))
        return nullptr;
    return record;
}

// Reads the room data of the label, lets `change` alter it and writes it back; false when the
// label holds no room data.
template <typename Change> bool navigatorChangeLabel(host::db::ObjectId label, Change change)
{
    // The whole data set is read, changed in one place and written back, so the fields that the
    // change does not touch keep their values.
    CRoomData data;
    if (label.isNull() || !data.readFromLabel(label))
        return false;
    change(data);
    return data.writeToLabel(label);
}

} // namespace

CGebaeudeNavigatorDlg::CGebaeudeNavigatorDlg(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgGebaeudeTree");
    EnableResizing();
    using mfc::ControlKind;
    AddControl(kIdTree, "Baum", ControlKind::Tree);
    AddControl(kIdHighlight, "AuswahlHervorheben", ControlKind::CheckBox, "Auswahl hervorheben");
    AddControl(kIdZoom, "AusschnittZoomen", ControlKind::CheckBox, "Ausschnitt zoomen");
    AddControl(kIdSeparator, "Trennlinie", ControlKind::Static);
    setSelectionHandler(kIdTree, [this] { onSelectionChanged(); });
    setClickHandler(kIdHighlight, [this] { onCheckBox(); });
    setClickHandler(kIdZoom, [this] { onCheckBox(); });
}

CGebaeudeNavigatorDlg::~CGebaeudeNavigatorDlg()
{
    // A newer dialog may have registered itself in the meantime, and its pointer must survive the
    // end of this one.
    if (g_gebaeudeNavigator == this)
        g_gebaeudeNavigator = nullptr;
}

// On success the dialog is handed out through the page pointer and is not deleted here; on failure
// it is deleted at once, the page is null and the result is 0.
int CGebaeudeNavigatorDlg::CreateWnd(CWnd*& page, CWnd* parent)
{
    app::ModuleResourceScope resources;
    auto* made = new CGebaeudeNavigatorDlg(nullptr);
    if (!made->Create(kTemplateId, parent)) {
        delete made;
        page = nullptr;
        return 0;
    }
    page = made;
    return 1;
}

CGebaeudeNavigatorDlg* CGebaeudeNavigatorDlg::instance()
{
    // The object can exist without a window, before creation or after the window is gone, so the
    // pointer alone is not enough.
    return g_gebaeudeNavigator && g_gebaeudeNavigator->GetSafeHwnd() ? g_gebaeudeNavigator
                                                                     : nullptr;
}

BOOL CGebaeudeNavigatorDlg::OnInitDialog()
{
    // The tree is bound before the base initialisation fills the controls.
    if (CWnd* tree = GetDlgItem(kIdTree))
        m_tree.attach(*tree);
    DialogEx::OnInitDialog(this, kNavigatorInitFlags, app::translationModule());
    AdjustControlWidths({kIdHighlight, kIdZoom});
    g_gebaeudeNavigator = this;
    // The structure may have been captured before the window was first shown.
    rebuildTree();
    return TRUE;
}

void CGebaeudeNavigatorDlg::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdTree, m_tree);
    // Refilling happens just on the way to the controls. The handlers call UpdateData(TRUE), and a
    // refill there would drop the selection they are about to read.
    if (!dx->m_bSaveAndValidate && CGebaeudeStruktur::instance().isTreeOutdated())
        rebuildTree();
    DDX_Check(dx, kIdHighlight, m_highlight);
    DDX_Check(dx, kIdZoom, m_zoom);
}

void CGebaeudeNavigatorDlg::rebuildTree()
{
    if (!GetSafeHwnd())
        return;
    NavigatorLock lock;
    // fillTree adds items without clearing, so the old ones must go first or entries would appear
    // twice.
    m_tree.DeleteAllItems();
    CGebaeudeStruktur& structure = CGebaeudeStruktur::instance();
    structure.fillTree(m_tree);
    structure.setTreeOutdated(false);
}

host::db::ObjectId CGebaeudeNavigatorDlg::recordOfItem(HTREEITEM item) const
{
    host::db::Database* db = host::db::workingDatabase();
    if (!item || !db)
        return {};
    // Reverses the step in GebaeudeStruktur that stores the record's handle value as item data. No
    // item or no working database gives a null id.
    return db->getObjectId(host::db::Handle(static_cast<std::uint64_t>(m_tree.GetItemData(item))));
}

HTREEITEM CGebaeudeNavigatorDlg::findItemByRecord(HTREEITEM from, host::db::ObjectId record) const
{
    // Depth first: an item, its children, then its next sibling.
    for (HTREEITEM item = from; item; item = m_tree.GetNextSiblingItem(item)) {
        if (recordOfItem(item) == record)
            return item;
        if (HTREEITEM found = findItemByRecord(m_tree.GetChildItem(item), record))
            return found;
    }
    return nullptr;
}

void CGebaeudeNavigatorDlg::refreshItem(host::db::ObjectId record)
{
    // A record may have no item, for example a flat while flats are hidden; then nothing happens.
    HTREEITEM item = findItemByRecord(m_tree.GetRootItem(), record);
    if (!item)
        return;
    if (std::unique_ptr<tvxGTecBaseRecord> rec = navigatorOpenRecord(record))
        m_tree.SetItemText(item, CGebaeudeStruktur::getRoomItemText(*rec));
}

void CGebaeudeNavigatorDlg::onSelectionChanged()
{
    NavigatorLock lock;
    if (!lock.ok())
        return;
    // Brings the check boxes into m_highlight and m_zoom before they are tested below.
    UpdateData(TRUE);
    CGebaeudeStruktur& structure = CGebaeudeStruktur::instance();
    const host::db::ObjectId record = recordOfItem(m_tree.GetSelectedItem());
    if (m_highlight) {
        // A null id clears the record marked last. This must come before the new marking, because
        // just one last handle is remembered.
        structure.markRecord({}, false);
        structure.markRecord(record, true);
    }
    if (m_zoom)
        structure.zoomToRecord(record);
}

void CGebaeudeNavigatorDlg::onCheckBox()
{
    NavigatorLock lock;
    if (!lock.ok())
        return;
    UpdateData(TRUE);
    CGebaeudeStruktur& structure = CGebaeudeStruktur::instance();
    const host::db::ObjectId record = recordOfItem(m_tree.GetSelectedItem());
    // Ticking marks the current selection at once and unticking removes the last marking, without
    // waiting for another selection.
    if (m_highlight)
        structure.markRecord(record, true);
    else
        structure.markRecord({}, false);
    if (m_zoom)
        structure.zoomToRecord(record);
}

void CGebaeudeNavigatorDlg::onDoubleClick()
{
    NavigatorLock lock;
    if (!lock.ok())
        return;
    // Zooms whatever the state of the zoom check box.
    CGebaeudeStruktur::instance().zoomToRecord(recordOfItem(m_tree.GetSelectedItem()));
}

// Writes the new name to the record first and then into the room labels that repeat it. Other
// kinds than room and flat have no label to update.
void CGebaeudeNavigatorDlg::onEndLabelEdit(const CString* text)
{
    NavigatorLock lock;
    if (!lock.ok())
        return;
    HTREEITEM item = m_tree.GetSelectedItem();
    std::unique_ptr<tvxGTecBaseRecord> record = navigatorOpenRecord(recordOfItem(item));
    if (!record)
        return;
    if (text) {
        record->setName(*text);
        record->write();
        if (record->kind() == tvxGTecKind::Raum) {
            navigatorChangeLabel(static_cast<tvxGTecRaumRecord&>(*record).labelId,
                                 [&](CRoomData& data) { data.m_roomName = *text; });
        } else if (record->kind() == tvxGTecKind::Wohnung) {
            // The flat's name stands in the label of each of its rooms, so all of them are
            // visited; rooms that do not open are passed over.
            for (host::db::ObjectId roomId : record->getChildIds()) {
                tvxGTecRaumRecord room;
                if (room.open(roomId))
                    navigatorChangeLabel(room.labelId,
                                         [&](CRoomData& data) { data.m_flatName = *text; });
            }
        }
    }
    // Also reached when editing was cancelled; the item then gets its text back from the unchanged
    // record.
    m_tree.SetItemText(item, CGebaeudeStruktur::getRoomItemText(*record));
}

void CGebaeudeNavigatorDlg::onRightClick()
{
    NavigatorLock lock;
    if (!lock.ok())
        return;
    HTREEITEM item = m_tree.GetSelectedItem();
    tvxGTecRaumRecord room;
    if (!room.open(recordOfItem(item)))
        return;
    app::ModuleResourceScope resources;
    CDlgRoomData dialog;
    if (room.labelId.isNull() || !dialog.m_roomData.readFromLabel(room.labelId))
        return;
    // Up to here nothing has been written, so cancelling leaves label, record and item as they
    // were.
    if (dialog.DoModal() != IDOK)
        return;
    dialog.m_roomData.writeToLabel(room.labelId);
    // Name and number are kept in the record as well as in the label, and the item text is made
    // from the record, so the record must follow the label.
    room.setName(dialog.m_roomData.m_roomName);
    room.number = dialog.m_roomData.m_roomNumber;
    room.write();
    m_tree.SetItemText(item, CGebaeudeStruktur::getRoomItemText(room));
}

void CGebaeudeNavigatorDlg::describeItems(HTREEITEM from, int depth, std::string& out) const
{
    for (HTREEITEM item = from; item; item = m_tree.GetNextSiblingItem(item)) {
        // Two blanks per level: describe() starts at depth 2, so root items get four blanks and
        // their children six.
        out +=
            std::string(static_cast<std::size_t>(2 * depth), ' ') + m_tree.GetItemText(item).str();
        out += '\n';
        describeItems(m_tree.GetChildItem(item), depth + 1, out);
    }
}

std::string CGebaeudeNavigatorDlg::describe() const
{
    std::string out = CModelessDialog::describe();
    describeItems(m_tree.GetRootItem(), 2, out);
    return out;
}

tvx::Status CGebaeudeNavigatorDlg::setControlValue(const std::string& name,
                                                   const std::string& value)
{
    if (name != "@umbenennen")
        return CModelessDialog::setControlValue(name, value);
    if (!m_tree.GetSelectedItem())
        return tvx::Status::failure(1, "Im Navigator ist kein Eintrag gewählt.");
    // An empty value stands for a cancelled edit, which onEndLabelEdit takes as a null text.
    if (value.empty()) {
        onEndLabelEdit(nullptr);
    } else {
        const CString text(value.c_str());
        onEndLabelEdit(&text);
    }
    return tvx::success();
}

tvx::Status CGebaeudeNavigatorDlg::pressButton(const std::string& name)
{
    if (name == "@doppelklick") {
        onDoubleClick();
        return tvx::success();
    }
    if (name == "@rechtsklick") {
        onRightClick();
        return tvx::success();
    }
    return CModelessDialog::pressButton(name);
}

} // namespace housedesk::building
