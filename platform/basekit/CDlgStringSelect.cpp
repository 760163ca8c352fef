// CDlgStringSelect: a list of texts from which the user chooses one.
#include "platform/basekit/CDlgStringSelect.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <utility>

namespace basekit {

CDlgStringSelect::CDlgStringSelect(CString title, std::vector<CString> items, int selected,
                                   CWnd* parent)
    : CDialogExt(kTemplateId, parent), m_items(std::move(items)), m_selected(selected)
{
    setDialogName("DlgStringSelect");
    SetWindowText(title);
    AddControl(kList, "Auswahl", mfc::ControlKind::ListBox);
}

int CDlgStringSelect::ShowSelection(const CString& title, const std::vector<CString>& items,
                                    int selected)
{
    if (items.empty())
        return -1;
    CDlgStringSelect dialog(title, items, selected);
    if (dialog.DoModal() != IDOK)
        return -1;
    return dialog.selected();
}

BOOL CDlgStringSelect::OnInitDialog()
{
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(kList)))
        for (const CString& item : m_items)
            list->AddString(item);
    return CDialogExt::OnInitDialog();
}

void CDlgStringSelect::DoDataExchange(CDataExchange* dx)
{
    DDX_LBIndex(dx, kList, m_selected);
    if (dx->m_bSaveAndValidate &&
        (m_selected < 0 || m_selected >= static_cast<int>(m_items.size())))
        dx->Fail("Bitte wählen Sie einen Eintrag.");
}

} // namespace basekit
