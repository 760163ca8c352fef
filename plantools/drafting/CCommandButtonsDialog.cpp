// The palette base whose buttons each stand for one command.
#include "plantools/drafting/CCommandButtonsDialog.h"

#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/mfc/CDataExchange.h"

namespace plantools::drafting {

// Keeps a list of buttons with one command each and turns a press into a call of OnCommandButton.
// Derived palettes fill the list through AddCommandButton; clicks arrive in OnCmdMsg, and scripted
// presses join them there through pressButton. A derived class may override OnCommandButton to
// change what is done with the command.
CCommandButtonsDialog::CCommandButtonsDialog(UINT templateId, CWnd* parent)
    : CModelessDialog(templateId, parent)
{
    m_buttons.reserve(8);
}

CCommandButtonsDialog::~CCommandButtonsDialog() = default;

// The returned reference points into m_buttons and holds only until another button is added, which
// may move the entries.
CString& CCommandButtonsDialog::AddCommandButton(int controlId, const char* name, int imageIndex,
                                                 const CString& tooltip, const CString& command)
{
    for (tCommandButton& entry : m_buttons)
        if (entry.controlId == controlId) {
            // A known id gets only the new command; its control, image index and tooltip stay, and
            // no second entry arises.
            entry.command = command;
            return entry.command;
        }
    AddControl(controlId, name, mfc::ControlKind::Button, tooltip.GetString());
    // The CButton lives on the heap, so its address stays the same when the vector grows.
    m_buttons.push_back({controlId, imageIndex, tooltip, command, std::make_unique<CButton>()});
    return m_buttons.back().command;
}

BOOL CCommandButtonsDialog::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    BOOL handled = FALSE;
    if (code == 0)
        for (const tCommandButton& entry : m_buttons)
            if (entry.controlId == static_cast<int>(id)) {
                // A copy: the command may add buttons and move the entries.
                const CString command = entry.command;
                OnCommandButton(entry.controlId, command);
                handled = TRUE;
                // Leaving at once matters: if the command added buttons, the loop's iterators may
                // no longer be valid.
                break;
            }
    m_lastCommandId = static_cast<int>(id);
    (void)extra;
    (void)handlerInfo;
    // The palette's own handlers for the id, as the dialog's message map runs them.
    if (code == 0)
        runClickHandler(static_cast<int>(id));
    return handled;
}

tvx::Status CCommandButtonsDialog::pressButton(const std::string& name)
{
    const CWnd* control = findControl(name);
    if (!control || !control->IsWindowEnabled())
        return CModelessDialog::pressButton(name);
    const int id = control->GetDlgCtrlID();
    for (const tCommandButton& entry : m_buttons)
        if (entry.controlId == id) {
            (void)OnCmdMsg(static_cast<UINT>(id), 0, nullptr, nullptr);
            return tvx::success();
        }
    // The control exists and is enabled but has no command entry.
    return CModelessDialog::pressButton(name);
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
