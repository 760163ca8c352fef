// The palette base whose buttons each stand for one command.
#include "plantools/drafting/CCommandButtonsDialog.h"

#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/mfc/CDataExchange.h"

namespace plantools::drafting {

CCommandButtonsDialog::CCommandButtonsDialog(UINT templateId, CWnd* parent)
    : CModelessDialog(templateId, parent)
{
    m_buttons.reserve(8);
}

CCommandButtonsDialog::~CCommandButtonsDialog() = default;

void CCommandButtonsDialog::AddCommandButton(int controlId, const char* name, int imageIndex,
                                             const CString& tooltip, const CString& command)
{
    AddControl(controlId, name, mfc::ControlKind::Button, tooltip.GetString());
    m_buttons.push_back({controlId, imageIndex, tooltip, command, std::make_unique<CButton>()});
    setClickHandler(controlId, [this, controlId] {
        for (const tCommandButton& entry : m_buttons)
            if (entry.controlId == controlId) {
                OnCommandButton(controlId, entry.command);
                return;
            }
    });
}

void CCommandButtonsDialog::OnCommandButton(int, const CString& command)
{
    TarvexPasteToCommandLine(command, 0, 1);
}

void CCommandButtonsDialog::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    for (tCommandButton& entry : m_buttons)
        DDX_Control(dx, entry.controlId, *entry.button);
}

} // namespace plantools::drafting
