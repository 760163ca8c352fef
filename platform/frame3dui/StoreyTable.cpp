// The storey table dialog over the framework's storey records of a drawing.
#include "platform/frame3dui/StoreyTable.h"

#include "platform/basekit/StringTools.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/mfc/Controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace frame3dui {

namespace {

CString shownName(const tvxGeschossRecord& storey)
{
    return storey.designation.IsEmpty() ? storey.dictKey : storey.designation;
}

CString millimetres(double value)
{
    return basekit::trimmedNumber(value, 1).c_str();
}

// A number as the user typed it; a decimal comma counts as a point.
bool parseNumber(const CString& text, double& value)
{
    std::string s = text.GetString();
    for (char& c : s)
        if (c == ',')
            c = '.';
    const char* begin = s.c_str();
    while (std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    if (*begin == '\0')
        return false;
    char* end = nullptr;
    value = std::strtod(begin, &end);
    while (end && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    return end && *end == '\0' && std::isfinite(value);
}

} // namespace

CDlgStoreyTable::CDlgStoreyTable(CWnd* parent, host::db::Database* db)
    : CDialog(0, parent), m_db(db)
{
    setDialogName(kStoreyTableDialogName);
    AddControl(kList, "Geschosse", mfc::ControlKind::ListBox);
    AddControl(kName, "Name", mfc::ControlKind::Edit);
    AddControl(kHeight, "Höhe", mfc::ControlKind::Edit);
    AddControl(kSlab, "Deckendicke", mfc::ControlKind::Edit);
    AddControl(kAdd, "Hinzufügen", mfc::ControlKind::Button, "&Hinzufügen");
    AddControl(kChange, "Ändern", mfc::ControlKind::Button, "Ä&ndern");
    AddControl(kRemove, "Entfernen", mfc::ControlKind::Button, "&Entfernen");
    setSelectionHandler(kList, [this] { showSelected(); });
    setClickHandler(kAdd, [this] { onAdd(); });
    setClickHandler(kChange, [this] { onChange(); });
    setClickHandler(kRemove, [this] { onRemove(); });
}

BOOL CDlgStoreyTable::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText("Geschosstabelle");
    m_storeys.clear();
    m_removed.clear();
    // Listed by number: a gap left by a lost record closes when the table is written.
    std::vector<tvxGeschossRecord> all = tvxGeschossManager::instance().getAll(m_db);
    std::stable_sort(
        all.begin(), all.end(),
        [](const tvxGeschossRecord& a, const tvxGeschossRecord& b) { return a.number < b.number; });
    m_storeys = std::move(all);
    fillList(m_storeys.empty() ? -1 : 0);
    return TRUE;
}

void CDlgStoreyTable::fillList(int select)
{
    auto* list = static_cast<CListBox*>(GetDlgItem(kList));
    list->ResetContent();
    for (const tvxGeschossRecord& storey : m_storeys)
        list->AddString(shownName(storey));
    list->SetCurSel(select);
    showSelected();
}

void CDlgStoreyTable::showSelected()
{
    const int i = static_cast<CListBox*>(GetDlgItem(kList))->GetCurSel();
    if (i < 0 || i >= static_cast<int>(m_storeys.size()))
        return;
    SetDlgItemText(kName, shownName(m_storeys[i]));
    SetDlgItemText(kHeight, millimetres(m_storeys[i].height));
    SetDlgItemText(kSlab, millimetres(m_storeys[i].slabThickness));
}

bool CDlgStoreyTable::readEdits(CString& name, double& height, double& slab, int except) const
{
    GetDlgItemText(kName, name);
    name.Trim();
    if (name.IsEmpty()) {
        AfxMessageBox("Bitte einen Namen für das Geschoss angeben.", MB_ICONWARNING);
        return false;
    }
    for (int i = 0; i < static_cast<int>(m_storeys.size()); ++i)
        if (i != except && shownName(m_storeys[i]).CompareNoCase(name) == 0) {
            CString text;
            text.Format("Ein Geschoss mit dem Namen \"%s\" gibt es bereits.", name.GetString());
            AfxMessageBox(text, MB_ICONWARNING);
            return false;
        }
    CString text;
    GetDlgItemText(kHeight, text);
    if (!parseNumber(text, height) || height <= 0) {
        AfxMessageBox("Die Geschosshöhe muss eine Zahl größer als 0 sein.", MB_ICONWARNING);
        return false;
    }
    GetDlgItemText(kSlab, text);
    if (text.Trim().IsEmpty())
        text = "0";
    if (!parseNumber(text, slab) || slab < 0 || slab >= height) {
        AfxMessageBox("Die Deckendicke muss eine Zahl zwischen 0 und der Geschosshöhe sein.",
                      MB_ICONWARNING);
        return false;
    }
    return true;
}

CString CDlgStoreyTable::freeKey(const CString& name) const
{
    const tvxGeschossManager& manager = tvxGeschossManager::instance();
    auto used = [&](const CString& key) {
        if (manager.getAtDictkuerzel(key, m_db) || manager.getAtLayerkuerzel(key, m_db))
            return true;
        for (const tvxGeschossRecord& storey : m_storeys)
            if (storey.dictKey.CompareNoCase(key) == 0 || storey.layerKey.CompareNoCase(key) == 0)
                return true;
        return false;
    };
    // Layer names carry the key: letters, digits and underscores only.
    std::string key;
    for (const char c : std::string(name.GetString()))
        if (std::isalnum(static_cast<unsigned char>(c)))
            key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (c == ' ' || c == '_')
            key += '_';
    if (key.size() >= 2 && !used(key.c_str()))
        return key.c_str();
    CString made;
    for (int n = 1;; ++n) {
        made.Format("GESCHOSS_%d", n);
        if (!used(made))
            return made;
    }
}

void CDlgStoreyTable::onAdd()
{
    CString name;
    double height = 0;
    double slab = 0;
    if (!readEdits(name, height, slab, -1))
        return;
    tvxGeschossRecord storey;
    storey.dictKey = freeKey(name);
    storey.layerKey = storey.dictKey;
    storey.designation = name;
    storey.height = height;
    storey.slabThickness = slab;
    // Not ticked for the storey section: that is the user's choice in the section's page.
    m_storeys.push_back(storey);
    fillList(static_cast<int>(m_storeys.size()) - 1);
}

void CDlgStoreyTable::onChange()
{
    const int i = static_cast<CListBox*>(GetDlgItem(kList))->GetCurSel();
    if (i < 0 || i >= static_cast<int>(m_storeys.size())) {
        AfxMessageBox("Bitte zuerst ein Geschoss in der Liste wählen.", MB_ICONWARNING);
        return;
    }
    CString name;
    double height = 0;
    double slab = 0;
    if (!readEdits(name, height, slab, i))
        return;
    m_storeys[i].designation = name;
    m_storeys[i].height = height;
    m_storeys[i].slabThickness = slab;
    fillList(i);
}

void CDlgStoreyTable::onRemove()
{
    const int i = static_cast<CListBox*>(GetDlgItem(kList))->GetCurSel();
    if (i < 0 || i >= static_cast<int>(m_storeys.size())) {
        AfxMessageBox("Bitte zuerst ein Geschoss in der Liste wählen.", MB_ICONWARNING);
        return;
    }
    // Layers are named after a storey: a drawing keeps at least one.
    if (m_storeys.size() == 1) {
        AfxMessageBox("Das letzte Geschoss kann nicht entfernt werden.", MB_ICONWARNING);
        return;
    }
    if (tvxGeschossManager::instance().getAtDictkuerzel(m_storeys[i].dictKey, m_db))
        m_removed.push_back(m_storeys[i].dictKey);
    m_storeys.erase(m_storeys.begin() + i);
    fillList(std::min(i, static_cast<int>(m_storeys.size()) - 1));
}

void CDlgStoreyTable::OnOK()
{
    const tvxGeschossManager& manager = tvxGeschossManager::instance();
    // Storeys keep their places: the lowest storey that was stored before keeps its number and
    // elevation (the ground floor stays number 0 at its height when the basement goes), the others
    // are numbered on from it and each stands on the one below.
    const int n = static_cast<int>(m_storeys.size());
    int anchor = 0;
    while (anchor < n && !manager.getAtDictkuerzel(m_storeys[anchor].dictKey, m_db))
        ++anchor;
    if (anchor == n)
        anchor = 0;
    if (n > 0) {
        const int number = m_storeys[anchor].number;
        for (int i = anchor + 1; i < n; ++i)
            m_storeys[i].elevation = m_storeys[i - 1].elevation + m_storeys[i - 1].height;
        for (int i = anchor - 1; i >= 0; --i)
            m_storeys[i].elevation = m_storeys[i + 1].elevation - m_storeys[i].height;
        for (int i = 0; i < n; ++i)
            m_storeys[i].number = number + (i - anchor);
    }
    auto report = [](const tvx::Status& status, const CString& name) {
        if (status)
            return;
        CString text;
        text.Format("Das Geschoss \"%s\" konnte nicht gespeichert werden: %s", name.GetString(),
                    status.error().message.c_str());
        AfxMessageBox(text, MB_ICONERROR);
    };
    for (const CString& key : m_removed)
        report(manager.eraseRec(key, m_db), key);
    for (const tvxGeschossRecord& storey : m_storeys)
        report(manager.getAtDictkuerzel(storey.dictKey, m_db) ? manager.updateRec(storey, m_db)
                                                              : manager.appendRec(storey, m_db),
               shownName(storey));
    // Layers are named after the active storey; when it was removed the lowest takes over.
    if (!manager.getActSelection(m_db) && !m_storeys.empty())
        manager.setActSelection(m_storeys.front().dictKey, m_db);
    EndDialog(IDOK);
}

} // namespace frame3dui

int ShowStoreyTable(CWnd* parent)
{
    frame3dui::CDlgStoreyTable dialog(parent);
    return dialog.DoModal() == IDOK ? 1 : 0;
}
