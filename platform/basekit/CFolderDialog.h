// CFolderDialog: the base library's folder chooser, answered like a file chooser ("#file PATH").
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"

namespace basekit {

class CFolderDialog {
public:
    // `flags` are the shell's browse flags; the chooser always asks for an existing folder.
    CFolderDialog(const CString& title, const CString& startFolder, CWnd* parent = nullptr,
                  UINT flags = 0);

    // IDOK with the next queued answer when it names an existing folder; IDCANCEL otherwise (a
    // missing answer is reported to the driver as an unanswered chooser).
    INT_PTR DoModal();
    CString GetFolderPath() const { return m_folder; }
    const CString& GetTitle() const { return m_title; }

private:
    CString m_title;
    CString m_folder;
};

} // namespace basekit

using basekit::CFolderDialog;
