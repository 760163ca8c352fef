/*
 * Lets the user edit the component data of one picked drawing object and stores it with that
 * object. Opening the dialog reads the object's records into m_list and its product information
 * into a node tree; the grid then asks onGridNotify for its cells and sends edits back through it.
 * The chosen tab decides which of the two sources is shown, and the group combo decides under
 * which group the records are stored. setObjectId has to come before DoModal, since OnInitDialog
 * already opens the object.
 */
#include "plantools/facility/CDlgFMAttributeBearbeiten.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/facility/CDlgFMAttributeDatenschema.h"
#include "plantools/facility/FmDbUtils.h"
#include "plantools/facility/FmGroupFile.h"

#include "platform/basekit/CDlgInput.h"
#include "platform/basekit/CDynContextMenu.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/FilePaths.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/Controls.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace plantools::facility {

namespace {

using plantools::app::translate;

// The combo's first entry and the caption share this text. Code that asks for the selected group
// goes by index 0, not by the text.
CString componentEditorNoGroup()
{
    return translate("ohne Bauteilgruppe");
}

// Plain replacement of "%s" from left to right, not printf: "%s - [%s]" with "Bauteildaten" and
// "Pumpen" gives "Bauteildaten - [Pumpen]". A format with a single "%s" leaves b unused.
CString componentEditorFormat(const char* format, const CString& a, const CString& b = {})
{
    std::string out = format;
    for (const CString* arg : {&a, &b}) {
        const std::size_t at = out.find("%s");
        if (at == std::string::npos)
            break;
        out.replace(at, 2, arg->str());
    }
    return CString(out);
}

// The first value of an item's leaf, empty when it is missing.
CString componentEditorLeaf(const basekit::CNode* item, const char* leaf)
{
    const basekit::CLeaf* found = item ? item->GetLeaf(CString(leaf)) : nullptr;
    return found ? found->GetField(1) : CString();
}

} // namespace

int fmRemoveRecords(CFMAttributList& list, int first, int count)
{
    int removed = 0;
    // The index stays at first because the following records move up after each removal. From five
    // records, first 3 and count 4 remove two. A negative first removes nothing.
    while (removed < count && first >= 0 && first < list.GetCount()) {
        POSITION at = list.FindIndex(first);
        // The list holds plain pointers, so the record is deleted before its entry goes.
        delete list.GetAt(at);
        list.RemoveAt(at);
        ++removed;
    }
    return removed;
}

CString fmLabelTemplateText(const CFMAttributList& list)
{
    std::string text;
    POSITION pos = list.GetHeadPosition();
    while (pos) {
        std::string k = list.GetNext(pos)->key.str();
        // Only a key with both brackets is cut: "<Breite>" becomes "Breite" and gives the line
        // "<<Breite: |Breite>>". A plain key is used as it is.
        if (k.find('<') != std::string::npos && k.find('>') != std::string::npos) {
            k = k.substr(k.find('<') + 1);
            k = k.substr(0, k.find('>'));
        }
        // The break goes between lines and not after the last one; writeLabelTemplate counts the
        // breaks and adds one to get the number of lines.
        if (!text.empty())
            text += "\n";
        text += "<<" + k + ": |" + k + ">>";
    }
    return CString(text);
}

CString fmLabelTemplatePath(const CString& name)
{
    const std::string& text = name.str();
    // Separators, a drive colon and ".." could lead out of the label folder. The empty result is
    // the sign of refusal that writeLabelTemplate tests for.
    if (text.empty() || text.find_first_of("\\/:") != std::string::npos ||
        text.find("..") != std::string::npos)
        return {};
    plantools::app::CApp* app = plantools::app::application();
    // The folder is joined without adding a separator, so it has to bring its own at the end.
    CString path = app ? app->getUserDataFolder() : CString();
    path += "Labels\\FM\\";
    path += name;
    path += "_XX.dxf";
    return path;
}

CDlgFMAttributeBearbeiten::CDlgFMAttributeBearbeiten(CWnd* parent)
    : FmGridDialog(kTemplateId, "DlgFMAttributeBearbeiten", kGrid, kHint, parent)
{
    using mfc::ControlKind;
    AddControl(kTabs, "Reiter", ControlKind::ListBox);
    AddControl(kGroupCombo, "Bauteilgruppe", ControlKind::Combo);
    AddControl(kGroupLabel, "BauteilgruppeText", ControlKind::Static,
               translate("Bauteilgruppe:").GetString());
    AddControl(kApply, "Uebernehmen", ControlKind::Button, translate("Übernehmen").GetString());
    AddControl(kLabelTemplate, "Beschrifter", ControlKind::Button,
               translate("Beschrifter erstellen ...").GetString());
    AddControl(kEditGroup, "GruppeBearbeiten", ControlKind::Button,
               translate("Gruppe bearbeiten ...").GetString());
    AddControl(kCreateGroup, "GruppeErstellen", ControlKind::Button,
               translate("Gruppe erstellen ...").GetString());
    setClickHandler(kApply, [this] { apply(); });
    setClickHandler(kLabelTemplate, [this] { writeLabelTemplate(); });
    setClickHandler(kEditGroup, [this] { runGroupEditor(false); });
    setClickHandler(kCreateGroup, [this] { runGroupEditor(true); });
    setSelectionHandler(kGroupCombo, [this] { onGroupChanged(); });
    setSelectionHandler(kTabs, [this] { onTabChanged(); });
    // An empty tree stands in until OnInitDialog has read the object's, so that buildTabs and
    // showMenu can use the pointer without a null test.
    m_productInfo = std::make_unique<basekit::CNode>(CString("Produktinformationen"));
}

// Defined here because the header only declares CNode, and the unique_ptr needs the complete type
// to delete it.
CDlgFMAttributeBearbeiten::~CDlgFMAttributeBearbeiten() = default;

int CDlgFMAttributeBearbeiten::currentTab() const
{
    // With nothing selected the list box answers -1, which counts as tab 0, the object's own data.
    const int at = static_cast<const CListBox*>(GetDlgItem(kTabs))->GetCurSel();
    return at < 0 ? 0 : at;
}

void CDlgFMAttributeBearbeiten::setCaption(const CString& group)
{
    // Built each time from the bare title kept in m_caption, so that group names do not pile up in
    // the window text.
    SetWindowText(componentEditorFormat("%s - [%s]", m_caption, group).GetString());
}

BOOL CDlgFMAttributeBearbeiten::OnInitDialog()
{
    FmGridDialog::OnInitDialog();
    SetWindowText(translate("Bauteildaten").GetString());
    fillGroupCombo();
    // Gives the dialog its first tab even when the object cannot be opened; the tabs are built
    // again below once the product information is there.
    buildTabs();
    // Has to be read after the title is set and before the first setCaption, which puts the group
    // behind it.
    m_caption = GetWindowText();
    colourGrid();

    auto* combo = static_cast<CComboBox*>(GetDlgItem(kGroupCombo));
    if (host::db::ObjectPtr<host::db::DbObject> object(m_objectId); object.ok()) {
        CString group;
        CFmDbUtils::readFmAttribDataFromEntity(object.get(), m_list, group);
        if (!group.IsEmpty()) {
            m_selectedGroup = group;
            // The stored group may have no entry in the combo. The user can then create it in the
            // group editor, after which the combo is filled and searched again; if it is still not
            // found, index 0 is selected.
            int at = combo->FindStringExact(-1, group.GetString());
            if (at < 0 &&
                AfxMessageBox(componentEditorFormat(
                                  translate("Die Bauteilgruppe %s wurde nicht gefunden. Soll sie "
                                            "erstellt werden?")
                                      .GetString(),
                                  group)
                                  .GetString(),
                              MB_YESNO | MB_ICONQUESTION) == IDYES) {
                CDlgFMAttributeDatenschema editor(this);
                editor.setInitialGroupName(group);
                editor.DoModal();
                fillGroupCombo();
                at = combo->FindStringExact(-1, group.GetString());
            }
            combo->SetCurSel(at < 0 ? 0 : at);
            // Index 0 is the entry for no group, so only a higher index counts as a group. A
            // grouped object gets the button to edit its group, an ungrouped one the button to
            // create a group.
            const bool grouped = at > 0;
            setCaption(grouped ? group : componentEditorNoGroup());
            GetDlgItem(kEditGroup)->ShowWindow(grouped ? SW_SHOW : SW_HIDE);
            GetDlgItem(kCreateGroup)->ShowWindow(grouped ? SW_HIDE : SW_SHOW);
        } else {
            combo->SetCurSel(0);
            setCaption(componentEditorNoGroup());
            GetDlgItem(kEditGroup)->ShowWindow(SW_HIDE);
            GetDlgItem(kCreateGroup)->ShowWindow(SW_SHOW);
        }
        // When no node comes back, the empty tree from the constructor stays in place.
        if (auto info = CFmDbUtils::getEntInfoNode(object.get(), false, true, true, true))
            m_productInfo = std::move(info);
        // Must follow the exchange of the tree: it lists the new categories and clears m_category,
        // which points into the tree.
        buildTabs();
    }
    m_groupPath.Empty();
    setUpGrid();
    return TRUE;
}

void CDlgFMAttributeBearbeiten::fillGroupCombo()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kGroupCombo));
    // This also drops the selection, so each caller has to select an entry afterwards.
    combo->ResetContent();
    const std::vector<CString> names = fmGroupFileNames();
    // Without group files the combo stays wholly empty, even without the entry for no group;
    // groupToStore reads the missing selection as no group.
    if (names.empty())
        return;
    // Added first, because index 0 is taken everywhere as no group.
    combo->AddString(componentEditorNoGroup().GetString());
    for (const CString& name : names)
        combo->AddString(name.GetString());
}

void CDlgFMAttributeBearbeiten::buildTabs()
{
    auto* tabs = static_cast<CListBox*>(GetDlgItem(kTabs));
    tabs->ResetContent();
    tabs->AddString(translate("Eigene Daten").GetString());
    // Tab 0 is the object's own data, so category i sits on tab i + 1; onTabChanged takes the 1
    // off again.
    for (int i = 0; i < m_productInfo->GetChildCount(); ++i)
        tabs->AddString(m_productInfo->GetChild(i)->GetName().GetString());
    tabs->SetCurSel(0);
    // The tab is selected directly here and not through onTabChanged, so the state that goes with
    // it is reset by hand.
    m_productTab = false;
    m_category = nullptr;
}

void CDlgFMAttributeBearbeiten::setUpGrid()
{
    // The old columns go first, since the two views differ in number and meaning of columns.
    // onGridNotify depends on the order set here: 0 key, 1 content and 2 unit for product
    // information; 0 key, 1 counter, 2 ID, 3 name flag and 4 content for the object's own records.
    m_grid.DeleteAllColumns();
    if (currentTab() > 0) {
        GetDlgItem(kGroupCombo)->ShowWindow(SW_HIDE);
        m_grid.InsertColumn(translate("Schlüssel"), 0, 20, 0x8000000);
        m_grid.InsertColumn(translate("Inhalt"), 0, 15, 0x8000200);
        m_grid.InsertColumn(translate("Einheit"), 0, 5, 0x8000000);
    } else {
        GetDlgItem(kGroupCombo)->ShowWindow(SW_SHOW);
        m_grid.InsertColumn(translate("Schlüssel"), 0, 10, 0x4000000);
        m_grid.InsertColumn(translate("Zähler\nj/n"), 0, 4, 1024);
        m_grid.InsertColumn(translate("ID\nj/n"), 0, 2, 4096);
        m_grid.InsertColumn(translate("Bezeichnung\nj/n"), 0, 4, 1024);
        m_grid.InsertColumn(translate("Inhalt"), 0, 10, 0x4000200);
    }
    m_grid.RedrawAll();
}

CString CDlgFMAttributeBearbeiten::groupToStore() const
{
    const auto* combo = static_cast<const CComboBox*>(GetDlgItem(kGroupCombo));
    const int at = combo->GetCurSel();
    // Covers both the missing selection, -1, and the entry for no group, 0.
    if (at <= 0)
        return {};
    CString name;
    combo->GetLBText(at, name);
    return name;
}

void CDlgFMAttributeBearbeiten::onGroupChanged()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kGroupCombo));
    int at = combo->GetCurSel();
    if (at < 0)
        at = 0;
    CString name;
    combo->GetLBText(at, name);
    // m_selectedGroup is what the later schema lookups use, for deleting a row and for resetting a
    // content, so it has to follow the combo.
    m_selectedGroup = at == 0 ? CString() : name;
    setCaption(at == 0 ? componentEditorNoGroup() : name);
    m_groupPath = at == 0 ? CString() : fmGroupPath(name);
    {
        host::db::ObjectPtr<host::db::DbObject> object(m_objectId);
        // The reader takes the group by reference, so it gets a copy and m_selectedGroup keeps the
        // user's choice.
        CString group = m_selectedGroup;
        // The object's own records come first; the group's schema fills the list only when the
        // object does not open or the read reports failure.
        if (!object.ok() || !CFmDbUtils::readFmAttribDataFromEntity(object.get(), m_list, group, 0))
            CFmDbUtils::readFmAttribDataFromSchema(m_list, m_selectedGroup);
    }
    // FMATTRIBUTE names the definition file of FMREORGATTDEF and is left alone here.
    setUpGrid();
    GetDlgItem(kCreateGroup)->ShowWindow(at == 0 ? SW_SHOW : SW_HIDE);
    GetDlgItem(kEditGroup)->ShowWindow(at == 0 ? SW_HIDE : SW_SHOW);
}

void CDlgFMAttributeBearbeiten::onTabChanged()
{
    const int tab = currentTab();
    if (tab > 0) {
        // The group controls act on the object's own records and are hidden while product
        // information is shown.
        GetDlgItem(kEditGroup)->ShowWindow(SW_HIDE);
        GetDlgItem(kCreateGroup)->ShowWindow(SW_HIDE);
        GetDlgItem(kGroupLabel)->ShowWindow(SW_HIDE);
        // Set before setUpGrid, whose redraw asks for cells of this category. A tab without a
        // matching child leaves it null, and the grid then gets no text.
        m_category =
            tab - 1 < m_productInfo->GetChildCount() ? m_productInfo->GetChild(tab - 1) : nullptr;
        m_productTab = true;
        setUpGrid();
        return;
    }
    m_productTab = false;
    m_category = nullptr;
    // Which of the two buttons returns is worked out anew from the combo, as both were hidden on
    // the product tabs.
    const bool grouped = !groupToStore().IsEmpty();
    GetDlgItem(kEditGroup)->ShowWindow(grouped ? SW_SHOW : SW_HIDE);
    GetDlgItem(kCreateGroup)->ShowWindow(grouped ? SW_HIDE : SW_SHOW);
    GetDlgItem(kGroupLabel)->ShowWindow(SW_SHOW);
    setUpGrid();
}

void CDlgFMAttributeBearbeiten::apply()
{
    // Stores the records and leaves the dialog open, so a later cancel does not take them back.
    CFmDbUtils::assignAttributesToEnt(m_list, m_objectId, groupToStore());
}

void CDlgFMAttributeBearbeiten::OnOK()
{
    // The records have to be stored before the list is cleared further down.
    CFmDbUtils::assignAttributesToEnt(m_list, m_objectId, groupToStore());
    // Posted after the store, so that a receiver reading the object finds the new records.
    DesktopUtils::PostMessageW("DlgFMBeschriften", 2025, 0, 0);
    // The columns go before the records, so that the grid has no cells left to ask for when the
    // list is cleared.
    m_grid.DeleteAllColumns();
    m_list.clearRecords();
    EndDialog(IDOK);
}

void CDlgFMAttributeBearbeiten::OnCancel()
{
    // Nothing is stored here, but what apply or the group editor wrote to the object earlier
    // remains.
    m_grid.DeleteAllColumns();
    m_list.clearRecords();
    EndDialog(IDCANCEL);
}

void CDlgFMAttributeBearbeiten::runGroupEditor(bool create)
{
    // The edits must be on the object first, because onGroupChanged at the end reads the records
    // from there again.
    apply();
    m_copy.clearRecords();
    POSITION pos = m_list.GetHeadPosition();
    while (pos) {
        const CFMAttributDefinition* r = m_list.GetNext(pos);
        // Each record is copied into a new object, since both lists hold plain pointers and m_list
        // is cleared before the copies move over.
        auto* copy = new CFMAttributDefinition;
        // For a new group only the listed fields are taken over; nameFlag and mark, for instance,
        // keep the values of a fresh record. For an existing group the whole record is copied.
        if (create) {
            copy->key = r->key;
            copy->idFlag = r->idFlag;
            copy->name = r->name;
            copy->counter = r->counter;
            copy->fixed = r->fixed;
            copy->content = r->content;
            copy->own = r->own;
        } else {
            *copy = *r;
        }
        m_copy.AddTail(copy);
    }
    CDlgFMAttributeDatenschema editor(this);
    editor.setInitialGroupName(create ? fmNewGroupText() : groupToStore());
    editor.DoModal();
    m_list.clearRecords();
    // Moves the pointers from one list to the other without another copy. m_copy ends empty, so no
    // record belongs to both lists.
    while (!m_copy.IsEmpty())
        m_list.AddTail(m_copy.RemoveHead());
    if (create) {
        // An empty name means that the editor ended without a group, and the combo keeps its
        // selection. Otherwise the combo is filled again, so that the new name can be found and
        // selected.
        if (editor.currentGroupName().IsEmpty()) {
            m_groupPath.Empty();
        } else {
            fillGroupCombo();
            auto* combo = static_cast<CComboBox*>(GetDlgItem(kGroupCombo));
            const int at = combo->FindStringExact(-1, editor.currentGroupName().GetString());
            combo->SetCurSel(at < 0 ? 0 : at);
        }
    }
    // Selecting an entry by code is not enough: this call brings caption, records, columns and
    // buttons in line with the combo for both kinds of edit.
    onGroupChanged();
}

void CDlgFMAttributeBearbeiten::writeLabelTemplate()
{
    CDlgInput input(translate("Name des Beschrifters"), CString(), this);
    if (input.DoModal() != IDOK || input.text().IsEmpty())
        return;
    const CString path = fmLabelTemplatePath(input.text());
    // An empty path means that the name was refused, not that a folder is missing; folders are
    // created further down.
    if (path.IsEmpty()) {
        AfxMessageBox(translate("Der Name des Beschrifters darf weder \"\\\", \"/\", \":\" noch "
                                "\"..\" enthalten.")
                          .GetString(),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    {
        // Opened only to see that the object is still there. The block closes it again before the
        // label is built.
        host::db::ObjectPtr<host::db::DbObject> object(m_objectId);
        if (!object.ok())
            return;
    }
    const CString text = fmLabelTemplateText(m_list);
    const double height = 1.0;
    // Starts at 1 because the text has one line more than it has breaks; three records give two
    // breaks and three lines.
    int lines = 1;
    for (char c : text.str())
        lines += c == '\n' ? 1 : 0;
    // The MText's height: its lines at the default line spacing.
    const double actualHeight = lines * height * 5.0 / 3.0;
    // The label is built in a database of its own, so nothing is added to the user's drawing.
    host::db::Database label;
    {
        // The block ends the write access to model space before the database is written to the
        // file.
        host::db::ObjectPtr<host::db::BlockTableRecord> space(label.modelSpaceId(),
                                                              host::db::OpenMode::ForWrite);
        auto mtext = std::make_unique<host::db::MText>();
        mtext->setContents(text.str());
        mtext->setTextHeight(height);
        mtext->setLocation({0, 0, 0});
        bool stored = space.ok() && space->appendEntity(std::move(mtext)).ok();
        // Two points mark the top and bottom of the text, a little to its left at x = -0.35. Each
        // is added only if the entity before it was accepted.
        stored = stored && space
                               ->appendEntity(std::make_unique<host::db::PointEnt>(
                                   host::geom::Point3d(-0.35 * height, 0, 0)))
                               .ok();
        // The lower point lies at the text's height below the first: three lines of height 1 give
        // 3 * 5 / 3 = 5, so y = -5.
        stored = stored && space
                               ->appendEntity(std::make_unique<host::db::PointEnt>(
                                   host::geom::Point3d(-0.35 * height, -actualHeight, 0)))
                               .ok();
        (void)stored;
    }
    // The path is put together with backslashes; they are turned into slashes so that parent_path
    // finds the folder on every platform.
    const std::filesystem::path file(basekit::toSlashes(path).str());
    std::error_code ec;
    // A folder that already exists is no error, so ec is set only when the folder cannot be had.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec || !host::dxf::writeDxfFile(label, file).ok())
        AfxMessageBox(
            componentEditorFormat(
                translate("Der Beschrifter %s konnte nicht gespeichert werden.").GetString(),
                input.text())
                .GetString(),
            MB_OK | MB_ICONEXCLAMATION);
}

void CDlgFMAttributeBearbeiten::onGridNotify(GridNotification& n)
{
    // 0 is the answer for whatever is not handled or is refused; the branches below raise it to 1
    // where they take the notification.
    n.answer = 0;
    if (m_productTab) {
        // Product information is shown, never changed.
        if (n.code == GN_GETCELL && m_category && n.row >= 0 &&
            n.row < m_category->GetChildCount()) {
            const basekit::CNode* item = m_category->GetChild(n.row);
            // The columns are those of the product view in setUpGrid. A missing leaf gives an
            // empty cell.
            n.text = n.column == 0   ? item->GetName()
                     : n.column == 1 ? componentEditorLeaf(item, "formattedValue")
                                     : componentEditorLeaf(item, "unitLabel");
            n.answer = 1;
        }
        return;
    }
    CFMAttributDefinition* record = fmRecordAt(m_list, n.row);
    switch (n.code) {
    case GN_GETCELL:
        if (!record)
            return;
        n.answer = 1;
        // Columns that the shared helper gives no text for are filled here: 3 with the name flag,
        // otherwise the content. A content that is a reference is shown as the product value it
        // names, while the record keeps the reference.
        if (std::optional<CString> text = fmCommonCellText(*record, n.column))
            n.text = *text;
        else if (n.column == 3)
            n.text = CString(record->nameFlag ? "1" : "0");
        else
            n.text = fmIsReference(record->content)
                         ? CFmDbUtils::referenceValue(m_productInfo.get(), record->content)
                         : record->content;
        return;
    case GN_SETCELL: {
        if (!record)
            return;
        // Set before the key is checked, so a duplicate also counts as handled; the user has had
        // the message by then.
        n.answer = 1;
        // Text becomes a flag by its number: "1" gives 1, while "0", an empty text or a letter
        // gives 0.
        const int flag = std::atoi(n.text.GetString()) ? 1 : 0;
        switch (n.column) {
        case 0:
            record->own = 1;
            // The content came with the reference, so when a plain key replaces it the content is
            // unlocked and emptied.
            if (fmIsReference(record->key) && !fmIsReference(n.text)) {
                record->fixed = 0;
                record->content.Empty();
            }
            // A single record can only meet its own key, so the search starts with two.
            if (m_list.GetCount() > 1 && fmListHasKey(m_list, n.text)) {
                AfxMessageBox(translate(fmDuplicateKeyMessage()).GetString(),
                              MB_OK | MB_ICONEXCLAMATION);
                // After a duplicate the key is left empty; the earlier key does not come back.
                record->key.Empty();
                return;
            }
            record->key = n.text;
            // A reference as key is also its own content, so the content cell shows the product
            // value at once.
            if (fmIsReference(record->key))
                record->content = record->key;
            return;
        case 1:
            record->counter = flag;
            return;
        case 2:
            // The whole list is handed over and the whole grid redrawn, because setting one
            // record's flag can touch other rows.
            fmSetIdentifier(m_list, record, flag);
            m_grid.RedrawAll();
            return;
        case 3:
            record->nameFlag = flag;
            return;
        default:
            record->content = n.text;
            record->own = 1;
            return;
        }
    }
    case GN_CANEDIT:
        // A fixed content is the product information's.
        n.answer = record && n.column == 4 && record->fixed ? 0 : 1;
        return;
    case GN_CANLEAVEROW:
        n.answer = 1;
        return;
    case GN_INSERTROW: {
        if (n.row < 0)
            return;
        const CFMAttributDefinition* above = fmRecordAt(m_list, n.row - 1);
        if (above && above->name.IsEmpty())
            return;
        // Created only after the checks above, so an early return leaves no record without an
        // owner; from the insertion on it belongs to the list.
        auto* fresh = new CFMAttributDefinition;
        fresh->own = 1;
        // With three records, row 1 puts the new one before the second, while row 3 or higher puts
        // it at the end.
        if (n.row < m_list.GetCount())
            m_list.InsertBefore(m_list.FindIndex(n.row), fresh);
        else
            m_list.AddTail(fresh);
        n.answer = 1;
        return;
    }
    case GN_DELETEROW:
        // Records whose key belongs to the selected group's schema cannot be deleted; the answer
        // stays 0.
        if (!record || CFmDbUtils::FMAttribKeyIsFromSchema(record->key, m_selectedGroup))
            return;
        n.answer = fmRemoveRecords(m_list, n.row, 1) > 0 ? 1 : 0;
        return;
    case GN_CONTEXTMENU:
    case GN_CELLBUTTON:
        // Only the key and the content can take a reference to product information, so the other
        // columns get no menu.
        if (!record || (n.column != 0 && n.column != 4))
            return;
        showMenu(n);
        n.answer = 1;
        return;
    default:
        return;
    }
}

void CDlgFMAttributeBearbeiten::showMenu(GridNotification& n)
{
    CFMAttributDefinition* record = fmRecordAt(m_list, n.row);
    const int categories = m_productInfo->GetChildCount();
    if (categories == 0 || m_productInfo->GetChild(categories - 1)->GetChildCount() == 0)
        return;
    CDynContextMenu menu;
    for (int c = 0; c < categories; ++c) {
        const basekit::CNode* category = m_productInfo->GetChild(c);
        for (int i = 0; i < category->GetChildCount(); ++i) {
            char key[32];
            // Both numbers count from 1, so the third item of the second category has the key
            // "2-3", and 0 is left free to mean no valid choice.
            std::snprintf(key, sizeof key, "%d-%d", c + 1, i + 1);
            menu.AddMenuItem(CString(key),
                             category->GetName() + " > " + category->GetChild(i)->GetName(), 0, 0);
        }
    }
    // mark is set when a reference is picked from this menu, so the reset is offered only for a
    // content cell whose record was changed that way.
    if (n.column == 4 && record->mark)
        menu.AddMenuItem("reset", translate("Zurücksetzen"), 0, 0);
    if (!menu.InitMenu(this, 0))
        return;
    CPoint at;
    const CString chosen = menu.getCommandFromContextMenu(true, at);
    if (chosen.IsEmpty())
        return;
    // Has to be tested before the key is read as a pair of numbers, which "reset" is not.
    if (chosen == "reset") {
        record->content = CFmDbUtils::FMGetValueFromSchema(record->key, m_selectedGroup);
        record->mark = 0;
        m_grid.RedrawAll();
        return;
    }
    const auto [c, i] = fmMenuItemNumbers(chosen);
    // The category is checked before its children are counted, since GetChild(c - 1) needs a valid
    // index.
    if (c <= 0 || i <= 0 || c > categories || i > m_productInfo->GetChild(c - 1)->GetChildCount())
        return;
    const basekit::CNode* item = m_productInfo->GetChild(c - 1)->GetChild(i - 1);
    // The angle brackets mark a reference; fmLabelTemplateText takes them off again for the label.
    const CString reference = "<" + item->GetName() + ">";
    if (n.column == 4) {
        // Only an item with a formatted value has something to show; any other empties the content
        // and leaves mark as it was.
        if (item->GetLeaf(CString("formattedValue"))) {
            record->content = reference;
            record->mark = 1;
        } else {
            record->content.Empty();
        }
    } else if (fmListHasKey(m_list, reference)) {
        // Two records must not share a key, so the message is followed by an empty key and an
        // unlocked content.
        AfxMessageBox(translate(fmDuplicateKeyMessage()).GetString(), MB_OK | MB_ICONEXCLAMATION);
        record->key.Empty();
        record->fixed = 0;
        record->mark = 1;
    } else {
        // Key and content name the same item, and fixed locks the content so that the two cannot
        // drift apart by typing.
        record->key = reference;
        record->content = reference;
        record->fixed = 1;
        record->mark = 1;
    }
    m_grid.RedrawAll();
}

// Picks an object, edits it and then queues the command again. The space at the end of the queued
// text acts as Enter and starts it. A cancelled or empty pick returns before that point and so
// ends the chain.
void fmEditAttributesCommand()
{
    host::db::ads_name name = {0, 0};
    host::db::ads_point point = {0.0, 0.0, 0.0};
    if (host::editor::acedEntSel(nullptr, name, point) != host::db::RTNORM)
        return;
    host::db::ObjectId id;
    // Here 0 means success, unlike the pick above, which is compared with RTNORM.
    if (host::db::acdbGetObjectId(id, name) != 0)
        return;
    {
        // The block destroys the dialog and its records before the next round is queued.
        CDlgFMAttributeBearbeiten dialog;
        dialog.setObjectId(id);
        dialog.DoModal();
    }
    // One object after the other, until the pick is cancelled.
    host::editor::editor().sendStringToExecute("FmEditAttributes ");
}

} // namespace plantools::facility
