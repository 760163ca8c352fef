/*
 * Matches the components of the drawing with an Excel database and moves values both ways.
 * loadAndCompare fills m_database, m_drawing and m_pairs; the status combo picks one of them,
 * onStatusChange puts its groups into the group combo, and refreshLists puts their entries into a
 * list box. Combo and list items carry raw pointers into these lists, and the type behind a
 * pointer depends on the status and on whether a single group is chosen. The controls must
 * therefore be emptied or refilled whenever the objects behind them go away. A finished import or
 * export compares again.
 */
#include "plantools/facility/CFmDbMatchDlg.h"

#include "plantools/app/CApp.h"
#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/facility/CDlgFMAttributeDatenschema.h"
#include "plantools/facility/FmDbUtils.h"

#include "platform/basekit/CDynContextMenu.h"
#include "platform/basekit/DialogEx.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/ViewUtil.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/CWaitCursor.h"
#include "platform/mfc/Controls.h"
#include "platform/win/WinShell.h"

#include <cstdio>
#include <filesystem>

namespace plantools::facility {

namespace {

using plantools::app::translate;

constexpr const char* kFmDbAllGroups = "Alle Gruppen";
constexpr const char* kFmDbNewDatabase = "Neue Datenbank";
constexpr const char* kFmDbFilter = "Excel-Strukturdateien (*.xls;*.xlsx)|*.xls; *.xlsx||";
constexpr const char* kFmDbExportFilter = "Excel-Strukturdateien (*.xls;*.xlsx;)|*.xls; *.xlsx;||";
// The trailing blank belongs to the prefix: setControlValue cuts off exactly this many characters,
// and the rest must be the bare item text.
constexpr const char* kFmDbDoubleClick = "DOPPELKLICK ";

// Translates first and fills in afterwards, so the lookup sees the unchanged key. Only the first
// "%s" is replaced, and the inserted text is not searched again, so a "%s" inside a file name
// stays as it is.
std::string fmDbPageFormat(const char* format, const std::string& text)
{
    std::string out = translate(format).str();
    if (const std::size_t at = out.find("%s"); at != std::string::npos)
        out.replace(at, 2, text);
    return out;
}

// Each value takes the first "%i" still left, so a translation must keep the placeholders in the
// order of the arguments. With 3 and 5, "%i neu, %i alt" becomes "3 neu, 5 alt". A value that
// finds no placeholder is dropped, which lets a text with a single "%i" be used with a dummy
// second value.
std::string fmDbPageFormatCounts(const char* format, int first, int second)
{
    std::string out = translate(format).str();
    for (int value : {first, second})
        if (const std::size_t at = out.find("%i"); at != std::string::npos)
            out.replace(at, 2, std::to_string(value));
    return out;
}

// The part after the last separator.
CString fmDbFileName(const CString& path)
{
    const std::string& text = path.str();
    // Both kinds of slash count as separators. "C:\daten\tueren.xlsx" gives "tueren.xlsx", a path
    // without a separator comes back whole, and one that ends in a separator gives an empty name.
    const std::size_t at = text.find_last_of("\\/");
    return CString(at == std::string::npos ? text : text.substr(at + 1));
}

// A chosen name without any "." gets ".xlsx".
CString fmDbWithExtension(const CString& path)
{
    // Only the file name is searched, so a dot in a folder does not count: "C:\v1.2\bauteile"
    // becomes "C:\v1.2\bauteile.xlsx". Any dot in the name itself is enough to leave it alone, so
    // "bauteile.v2" stays unchanged.
    return fmDbFileName(path).str().find('.') == std::string::npos ? path + ".xlsx" : path;
}

// Makes the given objects the current selection of the editor. Objects that yield no entity name
// are skipped.
void fmDbSelectFirst(const std::vector<host::db::ObjectId>& ids)
{
    host::db::ads_name selection = {0, 0};
    bool made = false;
    for (host::db::ObjectId id : ids) {
        host::db::ads_name entity = {0, 0};
        if (host::db::acdbGetAdsName(entity, id) != 0)
            continue;
        // The first successful call gets no set and creates one in `selection`; later calls add to
        // that same set. `made` changes only on success, so a failed first add leaves the creation
        // to the next entity.
        if (host::editor::acedSSAdd(entity, made ? selection : nullptr, selection) ==
            host::db::RTNORM)
            made = true;
    }
    // Without a single added entity, null is passed instead of the zeroed name, which does not
    // denote a set.
    host::editor::acedSSSetFirst(made ? selection : nullptr, nullptr);
    // The editor has a limited number of selection sets, so a set that was created has to be
    // released here.
    if (made)
        host::editor::acedSSFree(selection);
}

} // namespace

// Returns an empty string when there is no application object. Callers hand the characters to a
// file chooser by pointer and so must keep the returned string in a variable until the chooser has
// closed.
CString fmDbDocumentsFolder()
{
    // The stand-in shell knows no personal folder: the program folder it is.
    plantools::app::CApp* app = plantools::app::application();
    return app ? app->getProgramFolder() : CString();
}

// Creates the controls before the handlers that refer to them by id. "GruppeErstellen" and
// "IdAngeben" share editScheme, because a missing file and a missing ID are both dealt with in the
// scheme editor; refreshLists decides which of the two buttons is shown.
CFmDbMatchDlg::CFmDbMatchDlg(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgFmDbMatch");
    using mfc::ControlKind;
    AddControl(kDatabaseMenu, "Datenbankmenue", ControlKind::Button, "...");
    AddControl(kCompare, "Vergleich", ControlKind::Button,
               translate("Vergleich Zeichnung <> DB").GetString());
    AddControl(kCreateGroup, "GruppeErstellen", ControlKind::Button,
               translate("Bauteilgruppe erstellen...").GetString());
    AddControl(kGiveId, "IdAngeben", ControlKind::Button, translate("ID angeben ...").GetString());
    AddControl(kGroupMenu, "Gruppenmenue", ControlKind::Button, "...");
    AddControl(kList, "Liste", ControlKind::ListBox);
    AddControl(kPairs, "Paare", ControlKind::ListBox);
    AddControl(kAssign, "Zuweisen", ControlKind::Button, translate("Zuweisen <").GetString());
    AddControl(kExport, "BauteileNachDatenbank", ControlKind::Button,
               translate("Bauteile -> Datenbank").GetString());
    AddControl(kImport, "DatenbankNachBauteile", ControlKind::Button,
               translate("Datenbank -> Bauteile").GetString());
    AddControl(kGroupCombo, "Gruppe", ControlKind::Combo);
    AddControl(kStatusCombo, "Status", ControlKind::Combo);
    AddControl(kDatabaseName, "Datenbank", ControlKind::Edit);
    setClickHandler(kAssign, [this] { onAssign(); });
    setSelectionHandler(kGroupCombo, [this] { onGroupChange(); });
    setSelectionHandler(kStatusCombo, [this] { onStatusChange(); });
    setClickHandler(kExport, [this] { onExport(); });
    setClickHandler(kImport, [this] { onImport(); });
    setClickHandler(kDatabaseMenu, [this] { onDatabaseMenu(); });
    setClickHandler(kCompare, [this] { onCompare(); });
    setClickHandler(kCreateGroup, [this] { editScheme(); });
    setClickHandler(kGiveId, [this] { editScheme(); });
    setClickHandler(kGroupMenu, [this] { onGroupMenu(); });
}

CFmDbMatchDlg::~CFmDbMatchDlg() = default;

int CFmDbMatchDlg::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CFmDbMatchDlg>(page, parent);
}

// Starts with both combos on their first entry and without comparing anything, so the lists stay
// empty until loadAndCompare runs.
BOOL CFmDbMatchDlg::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    auto* statusCombo = static_cast<CComboBox*>(GetDlgItem(kStatusCombo));
    statusCombo->ResetContent();
    // The order must match the Status enum, because status() returns the index of the selection as
    // it is: 0 only in the database, 1 only in the drawing, 2 in both.
    for (const char* text :
         {"Nur in der DB vorhanden", "Nur in Zeichnung vorhanden", "In Beiden vorhanden"})
        statusCombo->AddString(translate(text).GetString());
    statusCombo->SetCurSel(0);
    auto* groupCombo = static_cast<CComboBox*>(GetDlgItem(kGroupCombo));
    groupCombo->ResetContent();
    groupCombo->AddString(translate(kFmDbAllGroups).GetString());
    groupCombo->SetCurSel(0);
    showDatabaseName();
    return TRUE;
}

// Handles the double-click form for the two list boxes and leaves every other value to the base
// class. "DOPPELKLICK 4711" sent to "Liste" first selects "4711" there and then runs
// onDoubleClick.
tvx::Status CFmDbMatchDlg::setControlValue(const std::string& name, const std::string& value)
{
    const std::size_t prefix = std::string(kFmDbDoubleClick).size();
    CWnd* control = findControl(name);
    if (control && value.compare(0, prefix, kFmDbDoubleClick) == 0 &&
        (control == GetDlgItem(kList) || control == GetDlgItem(kPairs))) {
        // The selection must succeed first, since onDoubleClick works on the currently selected
        // item and would otherwise act on an earlier one.
        if (tvx::Status st = CModelessDialog::setControlValue(name, value.substr(prefix)); !st)
            return st;
        onDoubleClick(control == GetDlgItem(kList) ? kList : kPairs);
        return tvx::success();
    }
    return CModelessDialog::setControlValue(name, value);
}

std::string CFmDbMatchDlg::describe() const
{
    std::string out = CModelessDialog::describe();
    for (int id : {kList, kPairs}) {
        const auto* list = static_cast<const CListBox*>(GetDlgItem(id));
        // A hidden list is left out altogether, so the text shows just what the present status
        // displays.
        if (!list->IsWindowVisible())
            continue;
        out += "  " + list->state().name + ":";
        for (int i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetText(i, text);
            out += (i ? " | " : " ") + text.str();
        }
        out += '\n';
    }
    out += "  sichtbar:";
    for (int id : {kAssign, kExport, kImport, kCreateGroup, kGiveId})
        if (GetDlgItem(id)->IsWindowVisible())
            out += " " + GetDlgItem(id)->state().name;
    out += '\n';
    return out;
}

// No selection counts as kOnlyDatabase. The result also tells which type the item data of the
// group combo has, so combo and status must belong together, which onStatusChange ensures by
// refilling the combo.
int CFmDbMatchDlg::status() const
{
    const int s = static_cast<const CComboBox*>(GetDlgItem(kStatusCombo))->GetCurSel();
    return s < 0 ? 0 : s;
}

int CFmDbMatchDlg::chosenGroup() const
{
    const auto* combo = static_cast<const CComboBox*>(GetDlgItem(kGroupCombo));
    int g = combo->GetCurSel();
    // With an empty combo the 0 set here is not below the count of 0, so the result is -1. Callers
    // can thus tell "no entries" (-1) from "all groups" (0) and a single group (above 0).
    if (g < 0)
        g = 0;
    return g < combo->GetCount() ? g : -1;
}

// Gives the stored name of the group and not the combo text, which may have been shortened by
// fmSheetNameOf or carry a suffix such as " (Keine ID)". The result is empty for "Alle Gruppen"
// and for an item without data.
CString CFmDbMatchDlg::chosenGroupName() const
{
    const int g = chosenGroup();
    if (g <= 0)
        return {};
    const DWORD_PTR data = static_cast<const CComboBox*>(GetDlgItem(kGroupCombo))->GetItemData(g);
    if (!data)
        return {};
    // The pointer has to be cast back to the type onStatusChange stored: database groups for
    // kOnlyDatabase, model groups for the other two states.
    if (status() == kOnlyDatabase)
        return reinterpret_cast<const CFmDbDatabaseList*>(data)->name;
    return reinterpret_cast<const CFmDbModelList*>(data)->name;
}

void CFmDbMatchDlg::show(std::initializer_list<int> ids, bool visible)
{
    for (int id : ids)
        GetDlgItem(id)->ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

// Has to be called after each change of m_path, since nothing else updates the field. An empty
// path is shown as "Neue Datenbank".
void CFmDbMatchDlg::showDatabaseName()
{
    SetDlgItemText(kDatabaseName, m_path.IsEmpty() ? translate(kFmDbNewDatabase).GetString()
                                                   : fmDbFileName(m_path).GetString());
}

// Rebuilds the group combo for the chosen status and sets the buttons that suit it. Entry 0 stands
// for all groups and gets no item data; the others point to groups owned by the member lists.
// refreshLists comes last because it reads the new combo and may adjust the buttons for a single
// group.
void CFmDbMatchDlg::onStatusChange()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kGroupCombo));
    const int s = status();
    const CString all = translate(kFmDbAllGroups);
    if (s <= kOnlyDatabase) {
        show({kCreateGroup, kGiveId, kExport, kImport}, false);
        show({kAssign}, true);
        combo->ResetContent();
        combo->AddString(all.GetString());
        for (const auto& group : m_database) {
            CString text = fmSheetNameOf(group->name);
            if (!group->schemaExists)
                text += translate(" (Keine Datei)");
            const int at = combo->AddString(text.GetString());
            // The index returned by AddString is used rather than a running counter, so text and
            // pointer stay together wherever the combo inserts the entry.
            combo->SetItemData(at, reinterpret_cast<DWORD_PTR>(group.get()));
        }
        combo->SetCurSel(0);
    } else if (s == kOnlyDrawing) {
        show({kCreateGroup, kGiveId, kImport, kAssign}, false);
        show({kExport}, true);
        CString remembered;
        // The text must be read before ResetContent removes it. It is the text that is remembered,
        // not the pointer, because after a comparison the old group object may no longer exist.
        if (combo->GetCurSel() >= 0)
            combo->GetLBText(combo->GetCurSel(), remembered);
        combo->ResetContent();
        combo->AddString(all.GetString());
        const CString noGroup = fmNoGroupName();
        for (const auto& group : m_drawing) {
            CString text = fmSheetNameOf(group->name);
            // The missing file is tested first, so a group lacking both file and ID is marked only
            // as having no file. The collective entry for components without a group keeps its
            // plain name.
            if (!group->hasFile)
                text = group->name == noGroup ? noGroup : text + translate(" (Keine Datei)");
            else if (!group->hasId)
                text += translate(" (Keine ID)");
            const int at = combo->AddString(text.GetString());
            combo->SetItemData(at, reinterpret_cast<DWORD_PTR>(group.get()));
        }
        // An empty text would match any entry, so it is not searched for. When nothing is found,
        // the selection goes back to all groups.
        const int again = remembered.IsEmpty() ? -1 : combo->FindString(1, remembered.GetString());
        combo->SetCurSel(again < 0 ? 0 : again);
    } else {
        show({kCreateGroup, kGiveId, kAssign}, false);
        show({kExport, kImport}, true);
        combo->ResetContent();
        combo->AddString(all.GetString());
        for (const auto& group : m_pairs) {
            const int at = combo->AddString(group->name.GetString());
            combo->SetItemData(at, reinterpret_cast<DWORD_PTR>(group.get()));
        }
        combo->SetCurSel(0);
    }
    refreshLists();
}

// Refills the list box that belongs to the status, limited to one group if one is chosen. Both
// boxes are emptied before m_holders is cleared, because list items may still point to the
// holders.
void CFmDbMatchDlg::refreshLists()
{
    show({kCreateGroup}, false);
    auto* list = static_cast<CListBox*>(GetDlgItem(kList));
    auto* pairs = static_cast<CListBox*>(GetDlgItem(kPairs));
    list->ResetContent();
    pairs->ResetContent();
    m_holders.clear();
    const int g = chosenGroup();
    if (g < 0)
        return;
    const auto* combo = static_cast<const CComboBox*>(GetDlgItem(kGroupCombo));
    // Zero means no filter, so the loops below take every group; otherwise groups are compared by
    // address, which also keeps groups of equal name apart.
    const DWORD_PTR chosen = g > 0 ? combo->GetItemData(g) : 0;
    const int s = status();
    if (s <= kOnlyDatabase) {
        show({kList}, true);
        show({kPairs}, false);
        for (const auto& group : m_database) {
            if (chosen && reinterpret_cast<const CFmDbDatabaseList*>(chosen) != group.get())
                continue;
            for (const auto& entry : group->entries) {
                const int at = list->AddString(entry->id.GetString());
                // With a single group the combo already tells name and schema state, so the entry
                // itself is stored. For all groups each entry needs a holder that carries its
                // group along. onAssign relies on this same distinction when it casts the item
                // data back.
                if (chosen) {
                    list->SetItemData(at, reinterpret_cast<DWORD_PTR>(entry.get()));
                    continue;
                }
                auto holder = std::make_unique<EntryHolder>();
                holder->group = group->name;
                holder->schemaExists = group->schemaExists;
                holder->entry = entry.get();
                list->SetItemData(at, reinterpret_cast<DWORD_PTR>(holder.get()));
                // Moving the unique_ptr does not move the holder, so the address already stored in
                // the list stays valid until m_holders is cleared.
                m_holders.push_back(std::move(holder));
            }
        }
        return;
    }
    const CFmDbModelLists& source = s == kOnlyDrawing ? m_drawing : m_pairs;
    CListBox* target = s == kOnlyDrawing ? list : pairs;
    show({kList}, s == kOnlyDrawing);
    show({kPairs}, s != kOnlyDrawing);
    const CFmDbModelList* one = reinterpret_cast<const CFmDbModelList*>(chosen);
    for (const auto& group : source) {
        if (one && one != group.get())
            continue;
        for (const auto& entry : group->entries) {
            CString text = entry->id;
            // A component without an ID is shown by its handle, for example "#2F4", so that it can
            // still be told apart and found.
            if (text.IsEmpty())
                text = "#" + plantools::app::getHandleString(entry->objectId);
            const int at = target->AddString(text.GetString());
            target->SetItemData(at, reinterpret_cast<DWORD_PTR>(entry.get()));
        }
    }
    // A group chosen earlier may have hidden the export button, so it is shown again before the
    // checks for a single group.
    if (s == kOnlyDrawing)
        show({kExport}, true);
    if (!one)
        return;
    // Export needs both a scheme file and an ID. The button for the first thing missing replaces
    // it: without a file the group must be created, and only with a file can the ID be given.
    if (!one->hasFile) {
        show({kExport, kGiveId}, false);
        show({kCreateGroup}, true);
    } else if (!one->hasId) {
        show({kExport, kCreateGroup}, false);
        show({kGiveId}, true);
    }
}

void CFmDbMatchDlg::onGroupChange()
{
    for (int id : {kAssign, kExport, kImport})
        GetDlgItem(id)->EnableWindow(TRUE);
    show({kCreateGroup, kGiveId}, false);
    refreshLists();
}

void CFmDbMatchDlg::onCompare()
{
    for (int id : {kAssign, kExport, kImport, kCreateGroup, kGiveId})
        GetDlgItem(id)->EnableWindow(TRUE);
    // Passes m_path by reference, so inside loadAndCompare `path` and m_path are then the same
    // string.
    loadAndCompare(m_path);
}

// Reads the workbook into a local list first, so an error can return before any member or control
// has changed. Afterwards drawing and database are compared and the page is rebuilt through
// onStatusChange. With an empty path the database side is simply empty.
void CFmDbMatchDlg::loadAndCompare(const CString& path)
{
    CWaitCursor wait;
    // "_X" without a filter takes the whole drawing, independent of what is visible or selected.
    const std::vector<host::db::ObjectId> ids = plantools::app::selectObjectIds("_X", nullptr);
    CFmDbDatabaseLists read;
    if (!path.IsEmpty()) {
        if (tvx::Status st = readFmDatabase(read, path); !st) {
            AfxMessageBox(fmDbPageFormat("Die Datenbank \"%s\" konnte nicht gelesen werden:\n",
                                         fmDbFileName(path).str())
                              .append(st.error().message)
                              .c_str(),
                          MB_OK | MB_ICONERROR);
            return;
        }
    }
    // Holders and list items point to entries of the old m_database, so they must go before the
    // assignment below destroys those entries.
    m_holders.clear();
    static_cast<CListBox*>(GetDlgItem(kList))->ResetContent();
    static_cast<CListBox*>(GetDlgItem(kPairs))->ResetContent();
    m_database = std::move(read);
    m_path = path;
    showDatabaseName();
    CFmDbUtils::getFmModelEnts(m_drawing, ids);
    CFmDbUtils::compareFmEnts(m_drawing, m_database, m_pairs);
    onStatusChange();
    AfxMessageBox(translate("Vergleich abgeschlossen").GetString(), MB_OK | MB_ICONINFORMATION);
}

// Takes an assigned entry out of m_database, and its group too once that is empty. The list box
// still points to the deleted entry afterwards, so the caller must run refreshLists before reading
// item data again.
void CFmDbMatchDlg::removeDatabaseEntry(const CString& groupName, const CFmDbDatabaseEnt* entry)
{
    auto group = std::find_if(m_database.begin(), m_database.end(),
                              [&](const auto& d) { return d->name == groupName; });
    if (group == m_database.end())
        return;
    auto& entries = (*group)->entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const auto& e) { return e.get() == entry; }),
                  entries.end());
    if (!entries.empty())
        return;
    // The combo must not keep the group that goes away.
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kGroupCombo));
    // Stops before index 0, which is "Alle Gruppen". Going backwards means that a deletion does
    // not shift the indices still to be visited.
    for (int i = combo->GetCount() - 1; i > 0; --i)
        if (combo->GetItemData(i) == reinterpret_cast<DWORD_PTR>(group->get())) {
            const bool selected = combo->GetCurSel() == i;
            combo->DeleteString(static_cast<UINT>(i));
            if (selected)
                combo->SetCurSel(0);
        }
    // Comes last because the loop above compares with the address of this group and the iterator
    // becomes invalid here.
    m_database.erase(group);
}

// Assigns the selected database entry to a picked component and goes on with the next entry, so
// several can be assigned in a row. It ends when the list is empty, a question is declined or the
// pick does not succeed.
void CFmDbMatchDlg::onAssign()
{
    const int g = chosenGroup();
    if (g < 0 || status() != kOnlyDatabase)
        return;
    auto* list = static_cast<CListBox*>(GetDlgItem(kList));
    const auto* combo = static_cast<const CComboBox*>(GetDlgItem(kGroupCombo));
    for (;;) {
        const int at = list->GetCurSel();
        if (at < 0 || at >= list->GetCount())
            return;
        CString groupName;
        int schemaExists = 1;
        CFmDbDatabaseEnt* entry = nullptr;
        // The group is asked for again on each pass, because removeDatabaseEntry may have switched
        // the combo to all groups and the item data then holds holders instead of entries.
        if (chosenGroup() > 0) {
            const auto* group =
                reinterpret_cast<const CFmDbDatabaseList*>(combo->GetItemData(chosenGroup()));
            // The name is copied, as the group object may be deleted further down while the name
            // is still in use.
            groupName = group->name;
            schemaExists = group->schemaExists;
            entry = reinterpret_cast<CFmDbDatabaseEnt*>(list->GetItemData(at));
        } else {
            const auto* holder = reinterpret_cast<const EntryHolder*>(list->GetItemData(at));
            groupName = holder->group;
            schemaExists = holder->schemaExists;
            entry = holder->entry;
        }
        if (!entry)
            return;
        // At most one question is asked: the ID is looked up only if the schema has a file.
        const char* question = nullptr;
        if (!schemaExists)
            question = "Das Datenschema hat keine zugehörige Datei. Trotzdem zuweisen?";
        else if (CFmDbUtils::FMGetIdKeyFromSchema(groupName).IsEmpty())
            question = "Das Datenschema hat keine ID. Trotzdem zuweisen?";
        if (question &&
            AfxMessageBox(translate(question).GetString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        host::db::ads_name name = {0, 0};
        host::db::ads_point point = {0.0, 0.0, 0.0};
        if (host::editor::acedEntSel(nullptr, name, point) != host::db::RTNORM)
            return;
        host::db::ObjectId picked;
        if (host::db::acdbGetObjectId(picked, name) != 0)
            return;
        if (CFmDbUtils::assignDatabaseValuesToEnt(entry->attributes, picked, groupName)) {
            // The order matters: the entry is deleted first and the list is then rebuilt without
            // it. If the assignment fails, both steps are skipped and the same entry is offered
            // again.
            removeDatabaseEntry(groupName, entry);
            refreshLists();
        }
        const int count = list->GetCount();
        if (count == 0)
            return;
        // The entry after the removed one moves to its index, so keeping the index selects it.
        // After the last one is removed, the new last is taken: of three entries with index 2
        // removed, two remain and index 1 is selected.
        list->SetCurSel(at < count ? at : count - 1);
    }
}

// Writes the database values into the matched components. "Alle Gruppen" covers all pairs whatever
// the status, while a single group is accepted only under kBoth, where its item data points into
// m_pairs.
void CFmDbMatchDlg::onImport()
{
    const int g = chosenGroup();
    if (g < 0 || (g > 0 && status() != kBoth))
        return;
    const auto* combo = static_cast<const CComboBox*>(GetDlgItem(kGroupCombo));
    const auto* one =
        g > 0 ? reinterpret_cast<const CFmDbModelList*>(combo->GetItemData(g)) : nullptr;
    std::string lines;
    for (const auto& group : m_pairs) {
        if (one && one != group.get())
            continue;
        if (group->hasFile && group->hasId)
            for (const auto& entry : group->entries)
                if (entry->database)
                    CFmDbUtils::assignDatabaseValuesToEnt(entry->database->attributes,
                                                          entry->objectId, group->name);
        for (const auto& [field, count] : group->changedFixed) {
            char line[512];
            // One line per field: a field "Breite" with count 3 gives "- Breite (3x)". snprintf
            // cuts a name that is too long for the buffer.
            std::snprintf(line, sizeof line, "- %s (%ix)\n", field.GetString(), count);
            lines += line;
        }
    }
    if (!lines.empty())
        AfxMessageBox(
            fmDbPageFormat(
                "Folgende schreibgeschützte Felder wurden geändert: \n %s Um die Überschreibung "
                "einzelner Felder zu erlauben entfernen Sie die entsprechenden Häkchen (Fix j/n) "
                "in den Tabellen der Bauteilgruppen.",
                lines)
                .c_str(),
            MB_OK | MB_ICONEXCLAMATION);
    for (int id : {kAssign, kExport, kImport})
        GetDlgItem(id)->EnableWindow(TRUE);
    // The components now hold other values, so the lists are rebuilt from the drawing and the
    // workbook.
    loadAndCompare(m_path);
}

// Creates the workbook and remembers its path, but does not compare; the lists keep their contents
// until loadAndCompare runs. If creation fails, the path is cleared and the page shows "Neue
// Datenbank".
bool CFmDbMatchDlg::chooseNewDatabase()
{
    CFileDialog chooser(FALSE, nullptr, translate("Struktur-Datei").GetString(), OFN_HIDEREADONLY,
                        translate(kFmDbFilter).GetString(), this);
    // The chooser keeps only a pointer to the characters, so the folder needs a variable that
    // lives until DoModal returns.
    const CString folder = fmDbDocumentsFolder();
    chooser.m_ofn.lpstrInitialDir = folder.GetString();
    if (chooser.DoModal() != IDOK)
        return false;
    const CString path = fmDbWithExtension(chooser.GetPathName());
    if (tvx::Status st = createFmDatabase(path); !st) {
        m_path.Empty();
        showDatabaseName();
        AfxMessageBox(st.error().message.c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    m_path = path;
    showDatabaseName();
    return true;
}

// Exports the components of the chosen group, or of all groups, and then compares with the same
// workbook. Without a known path the user first creates a workbook or picks an existing one, and
// that choice stays in m_path even if nothing is exported.
void CFmDbMatchDlg::onExport()
{
    CString path = m_path;
    if (path.IsEmpty()) {
        if (AfxMessageBox(translate("Neue Datenbank erstellen?").GetString(),
                          MB_YESNO | MB_ICONQUESTION) == IDYES) {
            CFileDialog chooser(FALSE, nullptr, translate(kFmDbNewDatabase).GetString(),
                                OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                                translate(kFmDbExportFilter).GetString(), this);
            const CString title = translate("Zieldatei auswählen oder eine neue Datei erstellen");
            const CString folder = fmDbDocumentsFolder();
            chooser.m_ofn.lpstrTitle = title.GetString();
            chooser.m_ofn.lpstrInitialDir = folder.GetString();
            if (chooser.DoModal() != IDOK)
                return;
            path = fmDbWithExtension(chooser.GetPathName());
            m_path = path;
            showDatabaseName();
            if (!createFmDatabase(path))
                AfxMessageBox(fmDbPageFormat("Die Formatvorlage \"%s\" konnte nicht geöffnet "
                                             "werden..",
                                             fmDatabaseTemplatePath().str())
                                  .c_str(),
                              MB_OK | MB_ICONERROR);
        } else {
            CFileDialog chooser(TRUE, translate("Excel-Struktur-Datei").GetString(), nullptr,
                                OFN_HIDEREADONLY, translate(kFmDbExportFilter).GetString(), this);
            const CString title = translate("Datenbank laden");
            const CString folder = fmDbDocumentsFolder();
            chooser.m_ofn.lpstrTitle = title.GetString();
            chooser.m_ofn.lpstrInitialDir = folder.GetString();
            if (chooser.DoModal() != IDOK)
                return;
            path = chooser.GetPathName();
            m_path = path;
            showDatabaseName();
        }
    }
    const int g = chosenGroup();
    const int s = status();
    // These pointers refer to groups in m_pairs or m_drawing and are used up before loadAndCompare
    // rebuilds those lists.
    std::vector<const CFmDbModelList*> groups;
    // Under kOnlyDatabase there are no components to export and the combo data has another type,
    // so the list stays empty and the message below appears.
    if (g >= 0 && s != kOnlyDatabase) {
        const auto* combo = static_cast<const CComboBox*>(GetDlgItem(kGroupCombo));
        const auto* one =
            g > 0 ? reinterpret_cast<const CFmDbModelList*>(combo->GetItemData(g)) : nullptr;
        for (const auto& group : s == kBoth ? m_pairs : m_drawing)
            if ((!one || one == group.get()) && group->hasFile && group->hasId)
                groups.push_back(group.get());
    }
    if (groups.empty()) {
        AfxMessageBox(translate("Es wurden keine Bauteile mit gültiger ID gefunden.").GetString(),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    tvx::Result<FmExportCounts> counts = exportFmComponents(path, groups);
    if (!counts) {
        AfxMessageBox(counts.error().message.c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    // Refused groups and components without an ID are reported but do not end the export: the
    // summary and the new comparison still follow.
    for (const CString& refused : counts->refusedGroups)
        AfxMessageBox(fmDbPageFormat("Die Tabelle \"%s\" hat keine Spalte für die ID. Die "
                                     "Bauteilgruppe wurde nicht exportiert.",
                                     refused.str())
                          .c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
    if (counts->skippedWithoutId > 0)
        AfxMessageBox(fmDbPageFormatCounts("%i Bauteil(e) ohne ID wurden nicht exportiert.",
                                           counts->skippedWithoutId, 0)
                          .c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
    AfxMessageBox(fmDbPageFormatCounts("Export abgeschlossen. Es wurden %i Bauteil(e) "
                                       "hinzugefügt und %i aktuallisiert.",
                                       counts->added, counts->updated)
                      .c_str(),
                  MB_OK | MB_ICONINFORMATION);
    loadAndCompare(path);
}

void CFmDbMatchDlg::onDatabaseMenu()
{
    CDynContextMenu menu;
    menu.AddMenuItem("new", translate("Neue Datenbank anlegen"), 0, 0);
    menu.AddMenuItem("select", translate("Andere Datenbank auswählen"), 0, 0);
    if (!m_path.IsEmpty())
        menu.AddMenuItem(
            "open", CString(fmDbPageFormat("\"%s\" öffnen", fmDbFileName(m_path).str())), 0, 0);
    if (!menu.InitMenu(this, 0))
        return;
    // The position is filled in by the call and not needed afterwards; only the key decides. A key
    // that fits none of the branches does nothing.
    CPoint at;
    const CString key = menu.getCommandFromContextMenu(false, at);
    if (key == "new") {
        chooseNewDatabase();
    } else if (key == "select") {
        CFileDialog chooser(TRUE, nullptr, translate("Struktur-Datei").GetString(),
                            OFN_HIDEREADONLY, translate(kFmDbFilter).GetString(), this);
        const CString folder = fmDbDocumentsFolder();
        chooser.m_ofn.lpstrInitialDir = folder.GetString();
        if (chooser.DoModal() == IDOK)
            loadAndCompare(chooser.GetPathName());
    } else if (key == "open") {
        ShellExecuteW(nullptr, "open", m_path.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
    }
}

void CFmDbMatchDlg::onGroupMenu()
{
    const int g = chosenGroup();
    CDynContextMenu menu;
    // Assigning and editing need one particular group, so they are offered only above index 0.
    // Selecting also works for all groups.
    if (g > 0) {
        menu.AddMenuItem("assign", translate("Gruppe zuweisen"), 0, 0);
        menu.AddMenuItem("edit", translate("Gruppe bearbeiten..."), 0, 0);
        menu.AddSeparator(0);
    }
    menu.AddMenuItem("select", translate("Bauteile auswählen"), 0, 0);
    if (!menu.InitMenu(this, 0))
        return;
    CPoint at;
    const CString key = menu.getCommandFromContextMenu(false, at);
    if (key == "edit")
        editScheme();
    else if (key == "assign" && g > 0)
        fmAssignGroupToSelection(chosenGroupName());
    else if (key == "select")
        selectGroupComponents();
}

// Reads the scheme from the drawing itself and not from m_drawing, so it also works before a
// comparison and finds components whatever the status. For all groups, any object with a scheme
// name counts.
void CFmDbMatchDlg::selectGroupComponents()
{
    const int g = chosenGroup();
    if (g < 0)
        return;
    const CString name = chosenGroupName();
    std::vector<host::db::ObjectId> chosen;
    for (host::db::ObjectId id : plantools::app::selectObjectIds("_X", nullptr)) {
        const CString scheme = CFmDbUtils::readFmSchemaFromEntity(id);
        if (g == 0 ? !scheme.IsEmpty() : scheme == name)
            chosen.push_back(id);
    }
    fmDbSelectFirst(chosen);
}

void CFmDbMatchDlg::editScheme()
{
    if (chosenGroup() <= 0)
        return;
    const CString name = chosenGroupName();
    CDlgFMAttributeDatenschema editor;
    // The collective entry for components without a group is not a real scheme, so the editor
    // starts with the text for a new group instead.
    editor.setInitialGroupName(name == fmNoGroupName() ? fmNewGroupText() : name);
    editor.DoModal();
}

// Zooms to the component behind the selected item.
void CFmDbMatchDlg::onDoubleClick(int listId)
{
    const int s = status();
    // Items of "Liste" are model entries only under kOnlyDrawing; under kOnlyDatabase they are
    // database entries or holders, and the cast below would read the wrong type.
    if ((listId == kList && s != kOnlyDrawing) || (listId == kPairs && s != kBoth))
        return;
    const auto* list = static_cast<const CListBox*>(GetDlgItem(listId));
    const int at = list->GetCurSel();
    if (at < 0)
        return;
    const auto* entry = reinterpret_cast<const CFmDbModelEnt*>(list->GetItemData(at));
    if (!entry)
        return;
    host::db::ObjectPtr<host::db::Entity> component(entry->objectId);
    // The list dates from the last comparison and the object may have been erased since, so
    // opening it can fail.
    if (!component.ok())
        return;
    if (auto extents = component->getGeomExtents(); extents.ok())
        ViewUtil::zoomTo(*extents, 1);
}

void CFmDbMatchDlg::highlightGroup(const CString& groupName, bool on)
{
    // Covers both lists that have objects in the drawing, so the result does not depend on the
    // status shown. Entries found only in the database have nothing to highlight.
    for (const CFmDbModelLists* lists : {&m_drawing, &m_pairs})
        for (const auto& group : *lists) {
            if (group->name != groupName)
                continue;
            for (const auto& entry : group->entries) {
                host::db::ads_name name = {0, 0};
                // acedRedraw mode 3 highlights an entity and mode 4 removes the highlight. Only
                // the display changes, not the drawing data.
                if (host::db::acdbGetAdsName(name, entry->objectId) == 0)
                    host::editor::acedRedraw(name, on ? 3 : 4);
            }
        }
}

} // namespace plantools::facility
