// CDialog: a headless dialog; run modally by the host's dialog driver or kept open modeless.
#include "platform/mfc/CDialog.h"

#include "platform/host/app/UiDriver.h"

#include <cstring>
#include <utility>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId)
{
    m_parent = parent;
}

std::string CDialog::dialogName() const
{
    if (!m_name.empty())
        return m_name;
    const char* cls = GetRuntimeClass()->m_lpszClassName;
    if (std::strcmp(cls, "CDialog") != 0 && std::strcmp(cls, "CPropertyPage") != 0)
        return cls;
    return "Dialog " + std::to_string(m_templateId);
}

INT_PTR CDialog::DoModal()
{
    m_modal = true;
    m_ended = false;
    m_result = IDCANCEL;
    auto& driver = host::app::uiDriver();
    // While it runs, answers naming it are its own, not those of a palette of the same name, and
    // the palettes opened before it stand behind it.
    driver.beginModalDialog([this] { return dialogName(); },
                            [this] { return IsWindowVisible() != FALSE; });
    struct ModalEnd {
        host::app::UiDriver& driver;
        ~ModalEnd() { driver.endModalDialog(); }
    } modalEnd{driver};
    createWindow(m_parent);
    OnInitDialog();

    const std::string name = dialogName();
    while (!m_ended) {
        auto answer = driver.takeDialogAnswer(name);
        if (!answer) {
            driver.reportUnanswered("dialog \"" + name + "\"");
        } else if (applyAnswer(*answer)) {
            continue;
        }
        // Nobody answered, or the answer did not fit: the dialog is cancelled as Escape
        // would, even when OnCancel refuses to end it.
        OnCancel();
        if (!m_ended)
            EndDialog(IDCANCEL);
    }
    DestroyWindow();
    m_modal = false;
    return m_result;
}

bool CDialog::applyAnswer(const host::app::DialogAnswer& answer)
{
    auto& driver = host::app::uiDriver();
    const auto& controls = answer.controls;
    const std::string& button = answer.button;
    // The answer names the dialog it was meant for, or is the script's answer for any dialog.
    host::app::DialogAnswer named = answer;
    named.dialog = dialogName();
    for (const auto& [control, value] : controls) {
        // "@describe" prints what the dialog shows now, control by control.
        if (control == "@describe") {
            std::string text = describe();
            while (!text.empty() && text.back() == '\n')
                text.pop_back();
            driver.print(text);
            continue;
        }
        auto status = control == "@picture" ? writePicture(value) : setControlValue(control, value);
        // The dialog's own checks refused: it stays open for the next answer, and the rest
        // of this one is not applied. The run says so, as a user would see the value stay.
        if (!status && status.error().code == mfc::kRefusedByCheck) {
            driver.print("Dialog \"" + dialogName() + "\": " + control + "=" + value +
                         " refused (" + status.error().message +
                         "); the rest of the answer is not applied.");
            return true;
        }
        if (!status) {
            driver.reportBadAnswer(named, status.error().message, m_modal);
            return false;
        }
        if (m_ended) { // a handler closed the dialog
            if (&control != &controls.back().first || button != "-")
                driver.print("Dialog \"" + dialogName() + "\" closed after " + control +
                             "; the rest of the answer is not applied.");
            return true;
        }
    }
    if (button == "-")
        return true;
    if (auto status = pressButton(button.empty() ? "OK" : button); !status) {
        driver.reportBadAnswer(named, status.error().message, m_modal);
        return false;
    }
    return true;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (templateId)
        m_templateId = templateId;
    m_modal = false;
    m_ended = false;
    createWindow(parent ? parent : m_parent);
    // What a script does in the open window reaches it at once, as a user's clicks would.
    m_takesAnswers = true;
    // A hidden window, or one in a window that is gone, cannot be used: an answer naming it
    // waits for a dialog of its name.
    host::app::uiDriver().addModelessDialog(
        this, dialogName(),
        [this] {
            for (const CWnd* w = this; w; w = w->GetParent())
                if (!w->GetSafeHwnd())
                    return false;
            return IsWindowVisible() != FALSE;
        },
        [this](const host::app::DialogAnswer& answer) { applyAnswer(answer); });
    OnInitDialog();
    return TRUE;
}

CDialog::~CDialog()
{
    // Only a window that was opened modeless is known to the driver.
    if (m_takesAnswers)
        host::app::uiDriver().removeModelessDialog(this);
}

BOOL CDialog::DestroyWindow()
{
    if (std::exchange(m_takesAnswers, false))
        host::app::uiDriver().removeModelessDialog(this);
    m_ended = true;
    return CWnd::DestroyWindow();
}

void CDialog::OnShowWindow(BOOL show, UINT)
{
    if (show && !m_modal && m_hWnd != nullptr)
        m_ended = false;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    // A modeless dialog only disappears; its owner destroys it.
    if (!m_modal)
        ShowWindow(SW_HIDE);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    if (!dx.failed())
        return TRUE;
    if (saveAndValidate)
        dx.undo();
    return FALSE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

tvx::Status CDialog::pressButton(const std::string& name)
{
    const CWnd* control = findControl(name);
    int id = control ? control->GetDlgCtrlID() : 0;
    if (!control && (name == "OK" || name == "IDOK"))
        id = IDOK;
    if (!control && (name == "Cancel" || name == "IDCANCEL" || name == "Abbrechen"))
        id = IDCANCEL;
    if (control && !control->IsWindowEnabled())
        return tvx::Error{ERROR_ACCESS_DENIED, "button \"" + name + "\" is disabled"};
    if (id == IDOK) {
        OnOK();
        return tvx::success();
    }
    if (id == IDCANCEL) {
        OnCancel();
        return tvx::success();
    }
    return CWnd::pressButton(name);
}

tvx::Status CDialog::writePicture(const std::string&)
{
    return tvx::Error{ERROR_NOT_SUPPORTED, "the dialog has no picture"};
}

std::string CDialog::describe() const
{
    std::string out = "Dialog \"" + dialogName() + "\" \"" + GetWindowText().str() + "\"\n";
    for (const CWnd* c : controls()) {
        const auto& s = c->state();
        const bool list = s.kind == mfc::ControlKind::ListBox || s.kind == mfc::ControlKind::Combo;
        out += "  " + s.name + " (" + mfc::kindName(s.kind) +
               ") = " + (list ? mfc::itemOnOneLine(controlValue(*c)) : controlValue(*c));
        if (!s.enabled)
            out += " [disabled]";
        out += '\n';
    }
    return out;
}
