// CFolderDialog: the folder chooser of the base library, answered by the host's UI driver.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"

namespace basekit {

class CFolderDialog {
public:
    // `title` heads the chooser, `startFolder` is where it opens; `flags` are the shell's
    // browse flags (file-system folders only, edit box, new style), kept as callers pass them.
    CFolderDialog(const CString& title, const CString& startFolder, CWnd* parent = nullptr,
                  unsigned flags = 0);

    // IDOK with the next queued file answer as the folder; with none the chooser is cancelled
    // and the driver told, as Escape would.
    INT_PTR DoModal();
    CString GetFolderPath() const { return m_folder; }
    const CString& title() const { return m_title; }
    unsigned flags() const { return m_flags; }

private:
    CString m_title;
    CString m_folder;
    unsigned m_flags;
};

} // namespace basekit
