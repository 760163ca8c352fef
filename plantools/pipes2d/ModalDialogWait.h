// The desktop button that started a command shows the command as running while it runs.
#pragma once

#include "platform/deskshell/CDesktopButton.h"

class ModalDialogWait {
public:
    explicit ModalDialogWait(CDesktopButton* button) : m_button(button)
    {
        if (m_button)
            m_button->WaitForModalDialog(1, 60000);
    }
    ~ModalDialogWait()
    {
        if (m_button)
            m_button->WaitForModalDialog(0, 0);
    }
    ModalDialogWait(const ModalDialogWait&) = delete;
    ModalDialogWait& operator=(const ModalDialogWait&) = delete;

private:
    CDesktopButton* m_button;
};

// The image button of the pipe palette that last pasted a command; the ROHR command takes it
// and clears it.
CDesktopButton*& rememberedPipeButton();
