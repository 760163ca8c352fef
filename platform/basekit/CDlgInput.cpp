#include "platform/basekit/CDlgInput.h"

#include "platform/mfc/Controls.h"

namespace basekit {

CDlgInput::CDlgInput(const CString& caption, const CString& initialText, CWnd* parent)
    : CDialogExt(kTemplateId, parent), m_caption(caption), m_text(initialText)
{
    setDialogName("DlgEingabe");
    AddControl(kText, "Text", mfc::ControlKind::Edit);
}

BOOL CDlgInput::OnInitDialog()
{
    CDialogExt::OnInitDialog();
    SetWindowText(m_caption.GetString());
    SetDlgItemText(kText, m_text.GetString());
    return TRUE;
}

void CDlgInput::OnOK()
{
    GetDlgItemText(kText, m_text);
    EndDialog(IDOK);
}

} // namespace basekit
