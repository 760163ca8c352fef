// The connection-set page: the sets of a manufacturer's library and the positions they fit.
#include "platform/netlib/CAnschlussSetDlg.h"

#include "platform/matlib/MatData.h"
#include "platform/mfc/Controls.h"

namespace {

constexpr int kAnschlussPositionWidth = 4;

// The part of "<library>\<rest>" before the first "\", and the part after it.
CString anschlussHead(const CString& text)
{
    const int at = text.Find('\\');
    return at < 0 ? text : text.Left(at);
}

CString anschlussTail(const CString& text)
{
    const int at = text.Find('\\');
    return at < 0 ? CString() : text.Mid(at + 1);
}

} // namespace

CAnschlussSetDlg::CAnschlussSetDlg() : CModelessDialog(IDD)
{
    setDialogName("Anbindeset");
}

CAnschlussSetDlg::~CAnschlussSetDlg() = default;

BOOL CAnschlussSetDlg::Create(CWnd* parent)
{
    if (GetSafeHwnd() != nullptr)
        return FALSE;
    return CModelessDialog::Create(IDD, parent);
}

CString CAnschlussSetDlg::libraryName() const
{
    return anschlussHead(m_dataPath);
}

void CAnschlussSetDlg::readSets()
{
    m_sets.clear();
    m_positions.clear();
    const matlib::MatData* library = matlib::findMatData(libraryName());
    if (!library)
        return;
    const matlib::Table* table =
        matlib::findTableOf(*library, "Anbindesets", anschlussTail(m_dataPath).str());
    if (!table)
        return;
    for (int row = matlib::firstRow(*table); row >= 0; row = matlib::nextRow(*table, row)) {
        CString name;
        if (matlib::readText(*table, row, 0, 0, name) != matlib::kOk || name.IsEmpty())
            continue;
        std::vector<CString> positions;
        CString position;
        for (int k = 0; matlib::readText(*table, row, k, 1, position) == matlib::kOk; ++k)
            if (!position.IsEmpty())
                positions.push_back(position.Left(kAnschlussPositionWidth));
        m_sets.push_back(name);
        m_positions.push_back(std::move(positions));
    }
}

std::vector<CString> CAnschlussSetDlg::positionsOf(const CString& setName) const
{
    for (std::size_t k = 0; k < m_sets.size(); ++k)
        if (m_sets[k] == setName)
            return m_positions[k];
    return {};
}

BOOL CAnschlussSetDlg::OnInitDialog()
{
    AddControl(kSetList, "Anbindeset", mfc::ControlKind::Combo);
    AddControl(kPositionList, "Anschlusslage", mfc::ControlKind::Combo);
    setSelectionHandler(kSetList, [this] { onSetChosen(); });
    setSelectionHandler(kPositionList, [this] { onPositionChosen(); });
    readSets();
    auto* sets = static_cast<CComboBox*>(GetDlgItem(kSetList));
    for (const CString& name : m_sets)
        sets->AddString(name.GetString());
    Setup(m_setText, 1);
    return TRUE;
}

void CAnschlussSetDlg::Setup(const CString& setText, int showPositions)
{
    m_setText = setText;
    auto* sets = static_cast<CComboBox*>(GetDlgItem(kSetList));
    if (sets == nullptr)
        return;
    // A text of another library chooses no set of this one.
    const bool ours = anschlussHead(setText).CompareNoCase(libraryName().GetString()) == 0;
    const int index = ours ? sets->FindStringExact(-1, anschlussTail(setText).GetString()) : -1;
    sets->SetCurSel(index);
    if (showPositions)
        fillPositions();
}

void CAnschlussSetDlg::Reset()
{
    m_sets.clear();
    m_positions.clear();
    m_setText = CString();
}

void CAnschlussSetDlg::fillPositions()
{
    auto* sets = static_cast<CComboBox*>(GetDlgItem(kSetList));
    auto* list = static_cast<CComboBox*>(GetDlgItem(kPositionList));
    if (sets == nullptr || list == nullptr)
        return;
    list->ResetContent();
    const int chosen = sets->GetCurSel();
    if (chosen >= 0)
        for (const CString& position : m_positions[static_cast<std::size_t>(chosen)])
            list->AddString(position.GetString());
    // A set that does not fit the current position offers its first one instead.
    int index = list->FindStringExact(-1, m_position.GetString());
    if (index < 0 && list->GetCount() > 0) {
        index = 0;
        list->GetLBText(0, m_position);
    }
    list->SetCurSel(index);
    if (index < 0)
        list->SetWindowText(m_position.GetString());
}

void CAnschlussSetDlg::onSetChosen()
{
    auto* sets = static_cast<CComboBox*>(GetDlgItem(kSetList));
    const int chosen = sets->GetCurSel();
    if (chosen < 0)
        return;
    m_setText = libraryName() + "\\" + m_sets[static_cast<std::size_t>(chosen)];
    fillPositions();
}

void CAnschlussSetDlg::onPositionChosen()
{
    auto* list = static_cast<CComboBox*>(GetDlgItem(kPositionList));
    if (const int chosen = list->GetCurSel(); chosen >= 0)
        list->GetLBText(chosen, m_position);
    else // a position typed in
        m_position = list->GetWindowText().Left(kAnschlussPositionWidth);
}
