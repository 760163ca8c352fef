// CDlgEditionSelect: the dialog in which the user chooses the edition the suite starts as.
#include "platform/basekit/CDlgEditionSelect.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <utility>

namespace basekit {

CDlgEditionSelect::CDlgEditionSelect(std::vector<EditionChoice> choices, int selected, CWnd* parent)
    : CDialogExt(kTemplateId, parent), m_choices(std::move(choices)), m_selected(selected)
{
    setDialogName("EditionSel");
    SetWindowText("Edition wählen");
    AddControl(kList, "Editionen", mfc::ControlKind::ListBox);
}

BOOL CDlgEditionSelect::OnInitDialog()
{
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(kList)))
        for (const EditionChoice& choice : m_choices)
            list->AddString(choice.title);
    return CDialogExt::OnInitDialog();
}

void CDlgEditionSelect::DoDataExchange(CDataExchange* dx)
{
    DDX_LBIndex(dx, kList, m_selected);
    if (dx->m_bSaveAndValidate &&
        (m_selected < 0 || m_selected >= static_cast<int>(m_choices.size())))
        dx->Fail("Bitte wählen Sie eine Edition.");
}

} // namespace basekit
