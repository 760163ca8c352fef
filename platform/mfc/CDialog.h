// CDialog: a headless dialog; run modally by the host's dialog driver or kept open modeless.
#pragma once

#include "platform/host/app/UiDriver.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <string>

namespace mfc {
// The failure code of a user's action that the dialog's own data checks refused.
constexpr int kRefusedByCheck = 13; // ERROR_INVALID_DATA
} // namespace mfc

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog: OnInitDialog, then the answers the host's dialog driver has queued
    // for it (controls set, a button pressed) until the dialog ends. A failed data check
    // keeps it open for the next answer. With no answer left the dialog is cancelled and
    // the driver told, as Escape would. Returns the EndDialog result.
    virtual INT_PTR DoModal();
    // Opens the dialog modeless (a palette): OnInitDialog runs, the window stays; while it is
    // open and shown, script answers that name it are applied to it at once.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL DestroyWindow() override;

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);
    // Runs DoDataExchange: save (TRUE) reads the controls into the members and checks them.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    UINT templateId() const { return m_templateId; }
    // The name a script or test addresses the dialog by: set by the class, else its
    // run-time class name, else "Dialog <template id>".
    virtual std::string dialogName() const;
    void setDialogName(std::string name) { m_name = std::move(name); }
    // "OK"/"IDOK" and "Cancel"/"IDCANCEL" press the dialog's own buttons; other names are
    // controls.
    tvx::Status pressButton(const std::string& name) override;
    bool isOpen() const { return m_hWnd != nullptr && !m_ended; }
    // The dialog as text: its name and title, then one line per control with name, kind
    // and value.
    virtual std::string describe() const;
    // What the user sees of the dialog, written as an SVG picture; dialogs without a picture
    // of their own refuse. An answer asks for it with the pseudo control "@picture=PATH".
    virtual tvx::Status writePicture(const std::string& path);

protected:
    virtual void DoDataExchange(CDataExchange* dx);
    // A modeless dialog ended by a button only hides; shown again, it is open again.
    void OnShowWindow(BOOL show, UINT status) override;
    // Applies one answer; returns false (and reports why, with the answer's script line) when
    // it does not fit the dialog. The button "-" presses none: the dialog stays open for the
    // next answer.
    virtual bool applyAnswer(const host::app::DialogAnswer& answer);

    UINT m_templateId;
    std::string m_name;
    bool m_modal = false;
    bool m_ended = false;
    int m_result = IDCANCEL;

private:
    bool m_takesAnswers = false;
};
