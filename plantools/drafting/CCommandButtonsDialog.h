// CCommandButtonsDialog: the palette base whose buttons each stand for one command.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Controls.h"

#include <memory>
#include <vector>

namespace plantools::drafting {

class CCommandButtonsDialog : public CModelessDialog {
public:
    // One button of the palette: its control, its picture in the palette's image list, its
    // tooltip and the command text it stands for.
    struct tCommandButton {
        int controlId = 0;
        int imageIndex = 0;
        CString tooltip;
        CString command;
        std::unique_ptr<CButton> button; // bound to the control by the data exchange
    };

    CCommandButtonsDialog(UINT templateId, CWnd* parent);
    ~CCommandButtonsDialog() override;

    // Declares the button's control (`name` addresses it in scripts) and its entry. An id that
    // has an entry already keeps that entry and its button: only its command text changes.
    // Returns the entry's command text.
    CString& AddCommandButton(int controlId, const char* name, int imageIndex,
                              const CString& tooltip, const CString& command);
    const std::vector<tCommandButton>& commandButtons() const { return m_buttons; }

    // A click on a button of the palette. Pastes the command text onto the command line.
    virtual void OnCommandButton(int controlId, const CString& command);
    // A plain command (code 0) on a button's id runs its command first; every notification
    // then goes on to the handlers the palette registered for the id.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);
    // A press on a command button is a plain command on its id.
    tvx::Status pressButton(const std::string& name) override;
    // The id of the last command notification the palette received.
    int lastCommandId() const { return m_lastCommandId; }

protected:
    // Binds every button entry to its control.
    void DoDataExchange(CDataExchange* dx) override;

private:
    std::vector<tCommandButton> m_buttons;
    int m_lastCommandId = 0;
};

} // namespace plantools::drafting

using plantools::drafting::CCommandButtonsDialog;
