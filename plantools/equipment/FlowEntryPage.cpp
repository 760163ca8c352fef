// The single page the radiator and the manifold dialog share.
#include "plantools/equipment/FlowEntryPage.h"

#include "plantools/equipment/CDlgHeizkoerperPages.h"

FlowEntryPage::FlowEntryPage(UINT templateId, const char* dialogName, int massFlowId,
                             int heatOutputId, CDialog* owner)
    : CModelessDialog(templateId, owner), m_massFlowId(massFlowId), m_heatOutputId(heatOutputId),
      m_owner(owner)
{
    setDialogName(dialogName);
}

FlowEntryPage::~FlowEntryPage() = default;

// Cancelling the page also ends the owning dialog, so the owner must be given and must outlive the
// page.
void FlowEntryPage::OnCancel()
{
    CModelessDialog::OnCancel();
    m_owner->EndDialog(IDCANCEL);
}

void FlowEntryPage::heatOutputFromMassFlow()
{
    CString text;
    GetDlgItemText(m_massFlowId, text);
    // The raw text is tested first, because UpdateData(TRUE) reads the whole page. An unfinished
    // entry, or a page that does not read, returns with the fields as typed.
    if (radiatorEntryPending(text, true) || !UpdateData(TRUE))
        return;
    computeHeatOutput();
    UpdateData(FALSE);
}

void FlowEntryPage::massFlowFromHeatOutput()
{
    CString text;
    GetDlgItemText(m_heatOutputId, text);
    // The flag is false for a heat output and true for a mass flow.
    if (radiatorEntryPending(text, false) || !UpdateData(TRUE))
        return;
    computeMassFlow();
    UpdateData(FALSE);
}

tvx::Status FlowEntryPage::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    if (!status)
        return status;
    // An edit's change runs what a keystroke would.
    const CWnd* control = findControl(name);
    if (control && control->GetDlgCtrlID() == m_massFlowId)
        heatOutputFromMassFlow();
    else if (control && control->GetDlgCtrlID() == m_heatOutputId)
        massFlowFromHeatOutput();
    // Reports only whether the text was set; a computation that stopped early does not change it.
    return status;
}
