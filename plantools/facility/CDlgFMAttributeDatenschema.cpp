/*
 * Lets the user edit the attribute definitions of a component group in a grid, stores them as a
 * group file and assigns a group to drawing objects. Cell texts, edits and row changes pass
 * through onGridNotify, which works on the static list behind fmGroupEditorList. loadSelectedGroup
 * fills that list from the file of the group picked in the combo box, and writeGroup writes it
 * back. m_modified records unsaved edits, so that a change of group can ask first. Because the
 * list outlives the dialog, it is cleared on opening and again on closing.
 */
#include "plantools/facility/CDlgFMAttributeDatenschema.h"

#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/facility/FmDbUtils.h"
#include "plantools/facility/FmGroupFile.h"

#include "platform/basekit/CDynContextMenu.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/FilePaths.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/Controls.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace plantools::facility {

namespace {

using plantools::app::translate;

// Replaces the first %s of the translated message by hand instead of through printf, so percent
// signs in a group name stay plain text. A translation without %s comes back unchanged.
CString groupEditorFormat(const char* format, const CString& text)
{
    std::string out = translate(format).str();
    const std::size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, text.str());
    return CString(out);
}

bool fmGroupEditorMakeFolder()
{
    // Success is read from the error code, because create_directories also returns false when the
    // folder already exists.
    std::error_code ec;
    std::filesystem::create_directories(basekit::toSlashes(fmGroupFolder()).str(), ec);
    return !ec;
}

// Adds the categories and items of `from` that `into` does not have yet.
void groupEditorMergeInfo(basekit::CNode& into, const basekit::CNode& from)
{
    for (int c = 0; c < from.GetChildCount(); ++c) {
        const basekit::CNode* category = from.GetChild(c);
        // Categories are matched by name. A new one is copied as a whole without a check for
        // repeated item names, which is why showMenu skips repeats. A known one only gains what it
        // lacks: with x present and x, y offered, y is added and the earlier x stays.
        basekit::CNode* mine = into.GetChild(category->GetName());
        if (!mine) {
            into.AddChild(new basekit::CNode(*category));
            continue;
        }
        for (int i = 0; i < category->GetChildCount(); ++i)
            if (!mine->GetChild(category->GetChild(i)->GetName()))
                mine->AddChild(new basekit::CNode(*category->GetChild(i)));
    }
}

} // namespace

// One list for the whole module, created on first use. Loading a group and closing the dialog both
// clear it, so pointers to its records must not be kept across either.
CFMAttributList& fmGroupEditorList()
{
    static CFMAttributList list;
    return list;
}

// Outlives the dialog, so the next one can open on the group that was selected last.
CString& fmLastGroupName()
{
    static CString name;
    return name;
}

// True lets showMenu append a picked reference to the content, false lets it replace the content.
// The choice outlives the dialog.
bool& fmGroupEditorAddMode()
{
    static bool addMode = true;
    return addMode;
}

// The dialog recognises a new group by comparing names with this text. Since it depends on the
// language, compare with this function and not with a literal.
CString fmNewGroupText()
{
    return translate("< neu >");
}

CDlgFMAttributeDatenschema::CDlgFMAttributeDatenschema(CWnd* parent)
    : FmGridDialog(kTemplateId, "DlgFMAttributeDatenschema", kGrid, kHint, parent)
{
    using mfc::ControlKind;
    AddControl(kGroupLabel, "BauteilgruppeText", ControlKind::Static,
               translate("Bauteilgruppe:").GetString());
    AddControl(kGroupCombo, "Bauteilgruppe", ControlKind::Combo);
    AddControl(kAssign, "Zuweisen", ControlKind::Button, translate("Zuweisen <").GetString());
    AddControl(kSave, "Speichern", ControlKind::Button, translate("Speichern").GetString());
    setClickHandler(kSave, [this] { save(); });
    setClickHandler(kAssign, [this] { assign(); });
    // This handler serves a choice made by the user. Code that calls SetCurSel must call
    // loadSelectedGroup itself, since setting the selection sends no selection message.
    setSelectionHandler(kGroupCombo, [this] { loadSelectedGroup(); });
}

CDlgFMAttributeDatenschema::~CDlgFMAttributeDatenschema() = default;

BOOL CDlgFMAttributeDatenschema::OnInitDialog()
{
    FmGridDialog::OnInitDialog();
    SetWindowText(translate("Bauteilgruppen bearbeiten").GetString());
    m_caption = GetWindowText();
    colourGrid();
    // The static list may still hold records from an earlier use, so it is emptied before the grid
    // shows anything.
    fmGroupEditorList().clearRecords();
    fillGroupCombo();

    // The information of all objects in the drawing is merged once into one tree of categories and
    // items, which showMenu offers. Later changes to the objects do not reach it while the dialog
    // is open.
    m_productInfo = std::make_unique<basekit::CNode>(CString("Produktinformationen"));
    for (host::db::ObjectId id : plantools::app::selectObjectIds("_X", nullptr))
        if (auto info = CFmDbUtils::getEntInfoNode(id, false, true, true, false))
            groupEditorMergeInfo(*m_productInfo, *info);

    setUpGrid();
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kGroupCombo));
    // Without an initial group the user may switch groups, starting with the last one or, if that
    // is not listed, entry 0. With an initial group the dialog is bound to it: an unlisted name is
    // added to the combo box, and both the combo box and the assign button are locked.
    if (m_initialGroup.IsEmpty()) {
        int at = combo->FindStringExact(-1, fmLastGroupName().GetString());
        combo->SetCurSel(at < 0 ? 0 : at);
        loadSelectedGroup();
    } else {
        int at = combo->FindStringExact(-1, m_initialGroup.GetString());
        if (at < 0)
            at = combo->AddString(m_initialGroup.GetString());
        combo->SetCurSel(at);
        loadSelectedGroup();
        GetDlgItem(kGroupCombo)->EnableWindow(FALSE);
        GetDlgItem(kAssign)->EnableWindow(FALSE);
    }
    return TRUE;
}

// Discards the selection along with the entries, so callers must select again afterwards. The
// new-group entry is added even when there are no group files, so the combo box is not left empty
// and entry 0 can serve as a fallback.
void CDlgFMAttributeDatenschema::fillGroupCombo()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kGroupCombo));
    combo->ResetContent();
    for (const CString& name : fmGroupFileNames())
        combo->AddString(name.GetString());
    combo->AddString(fmNewGroupText().GetString());
}

void CDlgFMAttributeDatenschema::setUpGrid()
{
    // Runs on each group load, and so enables the buttons again after the deletion of the last row
    // disabled them. Assigning stays locked when the dialog was opened for a given group.
    GetDlgItem(kSave)->EnableWindow(TRUE);
    GetDlgItem(kAssign)->EnableWindow(m_initialGroup.IsEmpty() ? TRUE : FALSE);
    // The columns are created just once. Their order fixes the column numbers used in onGridNotify
    // and showMenu: 0 key, 1 counter, 2 identifier, 3 content, 4 fixed.
    if (m_grid.GetColumnCount() == 0) {
        m_grid.InsertColumn(translate("Schlüssel"), 0, 10, 0x4000000);
        m_grid.InsertColumn(translate("Zähler\nj/n"), 0, 2, 1024);
        m_grid.InsertColumn(translate("ID\nj/n"), 0, 2, 0);
        m_grid.InsertColumn(translate("Standardwert"), 0, 10, 0x4000200);
        m_grid.InsertColumn(translate("Fix\nj/n"), 0, 2, 0);
    }
    m_grid.RedrawAll();
}

void CDlgFMAttributeDatenschema::loadSelectedGroup()
{
    // At this point the combo box already shows the new group, while m_currentGroup and the list
    // still belong to the previous one. The edits must therefore be written before either is
    // replaced. The exchange clears the flag whatever the answer is, so the question comes once.
    if (std::exchange(m_modified, false) &&
        AfxMessageBox(translate("Die Bauteildaten wurden verändert. Sollen sie übernommen werden?")
                          .GetString(),
                      MB_YESNO | MB_ICONQUESTION) == IDYES)
        writeGroup(m_currentGroup);
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kGroupCombo));
    int at = combo->GetCurSel();
    // No selection counts as the first entry.
    if (at < 0)
        at = 0;
    CString name;
    combo->GetLBText(at, name);
    m_currentGroup = name;
    fmLastGroupName() = name;

    CFMAttributList& list = fmGroupEditorList();
    list.clearRecords();
    // The setting FMATTRIBUTE names the definition file of FMREORGATTDEF and stays so: the
    // group chosen here is remembered as the group selected last.
    const CString path = fmGroupPath(name);
    // A new group, or a name without a file yet, skips the reading and leaves the list empty. A
    // read error is reported on the command line and does not stop the dialog.
    if (fmIsGroupFileName(name) && !path.IsEmpty() &&
        std::filesystem::exists(basekit::toSlashes(path).str())) {
        const tvx::Status read = readFmtFile(path, list, m_option);
        if (!read)
            host::editor::acutPrintf("\n%s", read.error().message.c_str());
    }
    setUpGrid();
}

// Writes the shared list under the given name, adding the file ending if it is missing. Sets
// m_writeFailed so that OnOK can tell a failed write from a cancelled file dialog.
bool CDlgFMAttributeDatenschema::writeGroup(const CString& name)
{
    CString fileName = name;
    if (!fmIsGroupFileName(fileName)) {
        // Replaces a foreign ending: a name such as "pumps.txt" that is not accepted as a group
        // file becomes "pumps.fmt". A dot in first place is not taken for an ending, so ".abc"
        // becomes ".abc.fmt".
        const std::size_t dot = fileName.str().find_last_of('.');
        if (dot != std::string::npos && dot > 0)
            fileName = CString(fileName.str().substr(0, dot));
        fileName += ".fmt";
    }
    const CString path = fmGroupPath(fileName);
    m_writeFailed = false;
    // The order matters, as each step runs only if the one before it succeeded: the folder must
    // exist before the file can be written.
    if (!path.IsEmpty() && fmGroupEditorMakeFolder() &&
        writeFmtFile(path, fmGroupEditorList(), m_option))
        return true;
    AfxMessageBox(groupEditorFormat("Die Bauteilgruppe %s konnte nicht gespeichert werden.", name)
                      .GetString(),
                  MB_OK | MB_ICONEXCLAMATION);
    m_writeFailed = true;
    return false;
}

bool CDlgFMAttributeDatenschema::save()
{
    m_writeFailed = false;
    CString name = GetDlgItem(kGroupCombo)->GetWindowText();
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kGroupCombo));
    // The selected list entry takes precedence over the window text, which serves only when
    // nothing is selected.
    if (combo->GetCurSel() >= 0)
        combo->GetLBText(combo->GetCurSel(), name);
    if (name == fmNewGroupText()) {
        const CString filter = translate("Bauteilgruppe (*fmt)|*.fmt||");
        const CString initial = translate("Bauteilgruppe");
        CFileDialog dialog(FALSE, "fmt", initial.GetString(),
                           OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.GetString());
        // The dialog structure holds just a pointer to this text, so the string must live until
        // DoModal returns.
        const CString folder = basekit::toSlashes(fmGroupFolder());
        dialog.m_ofn.lpstrInitialDir = folder.GetString();
        if (dialog.DoModal() != IDOK)
            return false;
        // Only the name counts: groups are always kept in the group folder.
        name = dialog.GetFileName();
        if (name.IsEmpty())
            return false;
    }
    m_grid.RedrawAll();
    if (!writeGroup(name))
        return false;
    // Forms the file name by the same rule as writeGroup, so that the search below finds the entry
    // of the file just written.
    if (!fmIsGroupFileName(name)) {
        const std::size_t dot = name.str().find_last_of('.');
        name =
            CString((dot != std::string::npos && dot > 0 ? name.str().substr(0, dot) : name.str()) +
                    ".fmt");
    }
    // Must be cleared before loadSelectedGroup, which would otherwise ask whether to save what has
    // just been saved. The combo box is refilled first so that a new file can be selected.
    m_modified = false;
    fillGroupCombo();
    const int at = combo->FindStringExact(-1, name.GetString());
    combo->SetCurSel(at < 0 ? 0 : at);
    loadSelectedGroup();
    return true;
}

void CDlgFMAttributeDatenschema::OnOK()
{
    // A single record without a key keeps the dialog open. Keys may be empty during editing, for
    // instance after a duplicate was rejected, so the check waits until here. An empty list
    // passes.
    POSITION pos = fmGroupEditorList().GetHeadPosition();
    while (pos)
        if (fmGroupEditorList().GetNext(pos)->key.IsEmpty()) {
            AfxMessageBox(
                translate("Fehlende Schlüssel! Bitte die Schlüssel Eingaben prüfen.").GetString(),
                MB_OK | MB_ICONINFORMATION);
            return;
        }
    if (!save() && m_writeFailed)
        return; // not written: the user was told, and the data stay in the editor
    // The new-group text is not a group name, so callers of currentGroupName get an empty string
    // instead.
    if (m_currentGroup == fmNewGroupText())
        m_currentGroup.Empty();
    closeDown();
    EndDialog(IDOK);
}

void CDlgFMAttributeDatenschema::OnCancel()
{
    if (m_currentGroup == fmNewGroupText())
        m_currentGroup.Empty();
    closeDown();
    EndDialog(IDCANCEL);
}

// The list is static and would otherwise keep its records after the dialog has gone. The grid is
// redrawn so that it shows the emptied list.
void CDlgFMAttributeDatenschema::closeDown()
{
    fmGroupEditorList().clearRecords();
    m_grid.RedrawAll();
}

void CDlgFMAttributeDatenschema::assign()
{
    // Assignment passes only the group name to the objects, so the group needs a real name first.
    if (m_currentGroup == fmNewGroupText()) {
        AfxMessageBox(translate("Bitte Bauteilgruppe vorher speichern.").GetString(),
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    m_grid.RedrawAll();
    fmAssignGroupToSelection(m_currentGroup);
}

void CDlgFMAttributeDatenschema::onGridNotify(GridNotification& n)
{
    CFMAttributList& list = fmGroupEditorList();
    // Null when the row has no record. The cases that need a record test it, while inserting works
    // without one. The answer starts at 0, so any early return refuses the request.
    CFMAttributDefinition* record = fmRecordAt(list, n.row);
    n.answer = 0;
    switch (n.code) {
    case GN_GETCELL:
        if (!record)
            return;
        n.answer = 1;
        // The columns shared with other grids are answered by fmCommonCellText. What it leaves is
        // the content in column 3 and otherwise the fixed flag.
        if (std::optional<CString> text = fmCommonCellText(*record, n.column))
            n.text = *text;
        else if (n.column == 3)
            n.text = record->content;
        else
            n.text = CString(record->fixed ? "1" : "0");
        return;
    case GN_SETCELL: {
        if (!record)
            return;
        n.answer = 1;
        // Any number other than zero is stored as 1, so "7" gives 1, while empty text gives 0.
        const int flag = std::atoi(n.text.GetString()) ? 1 : 0;
        switch (n.column) {
        case 0:
            if (!record->key.IsEmpty())
                m_modified = true;
            // Keys are unique within a group. A duplicate is reported and the key is emptied,
            // which OnOK will not accept until a new key is entered.
            if (fmListHasKey(list, n.text)) {
                AfxMessageBox(translate(fmDuplicateKeyMessage()).GetString(),
                              MB_OK | MB_ICONEXCLAMATION);
                record->key.Empty();
                return;
            }
            record->key = n.text;
            // A reference as key also supplies the content, and the record becomes fixed.
            // GN_CANEDIT then locks column 4 so that the flag cannot be edited.
            if (fmIsReference(record->key)) {
                record->content = record->key;
                record->fixed = 1;
            }
            return;
        case 1:
            record->counter = flag;
            break;
        case 2:
            // This flag is set through a call that takes the whole list, not just the record, and
            // the entire grid is redrawn after it.
            fmSetIdentifier(list, record, flag);
            m_grid.RedrawAll();
            break;
        case 3:
            record->content = n.text;
            if (fmIsReference(record->content))
                record->fixed = 1;
            break;
        default:
            record->fixed = flag;
            break;
        }
        m_modified = true;
        return;
    }
    case GN_CANEDIT:
        // The switches of a reference key belong to the product information.
        n.answer = record && fmIsReference(record->key) && n.column == 4 ? 0 : 1;
        return;
    case GN_CANLEAVEROW:
        n.answer = 1;
        return;
    case GN_INSERTROW: {
        // The row may equal the count, which means appending. With three records, row 1 inserts
        // before the second one and row 3 goes to the tail.
        if (n.row < 0 || n.row > list.GetCount())
            return;
        const CFMAttributDefinition* above = fmRecordAt(list, n.row - 1);
        if (above && above->name.IsEmpty())
            return;
        auto* fresh = new CFMAttributDefinition;
        POSITION at = n.row < list.GetCount() ? list.FindIndex(n.row) : nullptr;
        if (at)
            list.InsertBefore(at, fresh);
        else
            list.AddTail(fresh);
        GetDlgItem(kSave)->EnableWindow(TRUE);
        GetDlgItem(kAssign)->EnableWindow(m_initialGroup.IsEmpty() ? TRUE : FALSE);
        n.answer = 1;
        return;
    }
    case GN_DELETEROW: {
        // A row past the last one deletes nothing.
        if (!record)
            return;
        // RemoveAt only unlinks the pointer, so the record has to be deleted separately, and after
        // it has left the list.
        list.RemoveAt(list.FindIndex(n.row));
        delete record;
        m_modified = true;
        if (list.IsEmpty()) {
            GetDlgItem(kSave)->EnableWindow(FALSE);
            GetDlgItem(kAssign)->EnableWindow(FALSE);
        }
        n.answer = 1;
        return;
    }
    case GN_CONTEXTMENU:
    case GN_CELLBUTTON:
        if (!record)
            return;
        showMenu(n);
        n.answer = 1;
        return;
    default:
        return;
    }
}

// Offers the collected product information and writes the chosen item into the row as a reference.
// The caller must make sure that the row has a record, because it is used here without a test.
void CDlgFMAttributeDatenschema::showMenu(GridNotification& n)
{
    CFMAttributList& list = fmGroupEditorList();
    CFMAttributDefinition* record = fmRecordAt(list, n.row);
    CString chosen;
    // The loop exists for the mode switch: choosing the other mode stores it and shows the menu
    // again with the new check mark. Choosing the mode already active closes the menu without a
    // change.
    for (;;) {
        CDynContextMenu menu;
        for (int c = 0; c < m_productInfo->GetChildCount(); ++c) {
            const basekit::CNode* category = m_productInfo->GetChild(c);
            int number = 0;
            for (int i = 0; i < category->GetChildCount(); ++i) {
                const CString item = category->GetChild(i)->GetName();
                if (category->GetChild(item) != category->GetChild(i))
                    continue; // the first of a name is kept
                char key[32];
                // The command key holds the category and item numbers, both from 1. Repeated names
                // get no number: with items A, B, A, C in the first category, C becomes "1-3".
                std::snprintf(key, sizeof key, "%d-%d", c + 1, ++number);
                menu.AddMenuItem(CString(key), category->GetName() + " > " + item, 0, 0);
            }
        }
        if (n.column == 3) {
            menu.AddSeparator(0);
            menu.AddMenuItem("ADD_MODE", translate("Hinzufügen"), 0, 0);
            menu.AddMenuItem("REPLACE_MODE", translate("Ersetzen"), 0, 0);
            menu.setMenuItemState(fmGroupEditorAddMode() ? "ADD_MODE" : "REPLACE_MODE",
                                  CDynContextMenu::kChecked, 0);
        }
        if (!menu.InitMenu(this, 0))
            return;
        CPoint at;
        chosen = menu.getCommandFromContextMenu(true, at);
        const bool wantsAdd = chosen == "ADD_MODE";
        if ((wantsAdd || chosen == "REPLACE_MODE")) {
            if (wantsAdd == fmGroupEditorAddMode())
                return;
            fmGroupEditorAddMode() = wantsAdd;
            continue;
        }
        break;
    }
    // A cancelled menu or an unusable command is expected to fail this range test, so nothing is
    // changed.
    const auto [c, i] = fmMenuItemNumbers(chosen);
    if (c <= 0 || i <= 0 || c > m_productInfo->GetChildCount())
        return;
    const basekit::CNode* category = m_productInfo->GetChild(c - 1);
    const basekit::CNode* item = nullptr;
    int number = 0;
    // Counts just as the menu did, skipping repeated names, so that number and item agree. For
    // "1-3" with items A, B, A, C, the third A is passed over and C is found.
    for (int k = 0; k < category->GetChildCount() && !item; ++k) {
        const basekit::CNode* candidate = category->GetChild(k);
        if (category->GetChild(candidate->GetName()) == candidate && ++number == i)
            item = candidate;
    }
    if (!item)
        return;
    const CString reference = "<" + item->GetName() + ">";
    if (n.column == 0) {
        // A reference already used as key is refused in the same way as a typed duplicate, and the
        // fixed flag is cleared with the key.
        if (fmListHasKey(list, reference)) {
            AfxMessageBox(translate(fmDuplicateKeyMessage()).GetString(),
                          MB_OK | MB_ICONEXCLAMATION);
            record->key.Empty();
            record->fixed = 0;
            record->mark = 1;
        } else {
            record->key = reference;
            record->content = reference;
            record->fixed = 1;
        }
    } else if (item->GetLeaf(CString("formattedValue"))) {
        // Appending needs content that already is a reference: "<A>" and a picked B give
        // "<A>+<B>". Plain text is replaced even in add mode.
        if (fmGroupEditorAddMode() && fmIsReference(record->content))
            record->content += "+" + reference;
        else
            record->content = reference;
        record->fixed = 1;
    } else {
        record->content.Empty();
    }
    m_modified = true;
    m_grid.RedrawAll();
}

// Objects already selected when the command starts are offered first, with their number in the
// question. If the user declines or there are none, a new selection is requested and used without
// a further question.
bool fmAssignGroupToSelection(const CString& groupName)
{
    std::vector<host::db::ObjectId> chosen = plantools::app::selectObjectIds("_I", nullptr);
    if (!chosen.empty()) {
        char count[32];
        std::snprintf(count, sizeof count, "%i", static_cast<int>(chosen.size()));
        std::string question =
            translate("Sollen die ausgewählten Bauteile (%i) der Gruppe zugewiesen werden?").str();
        if (const std::size_t at = question.find("%i"); at != std::string::npos)
            question.replace(at, 2, count);
        if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            // Clears the preselection as well, so that the declined objects do not stay selected
            // during the new selection.
            host::editor::acedSSSetFirst(nullptr, nullptr);
            chosen.clear();
        }
    }
    if (chosen.empty())
        chosen = plantools::app::selectObjectIds(nullptr, nullptr);
    for (host::db::ObjectId id : chosen)
        CFmDbUtils::assignFmSchemaToEnt(id, groupName);
    return !chosen.empty();
}

void fmAttrDataSchemeCommand()
{
    // No initial group is set, so the user can switch between groups and assign them.
    CDlgFMAttributeDatenschema dialog;
    dialog.DoModal();
}

} // namespace plantools::facility
