// CFolderDialog: a folder chosen the way a file is, through the UI driver's file answers.
#include "platform/basekit/CFolderDialog.h"

#include "platform/host/app/UiDriver.h"
#include "platform/win/WinUi.h"

namespace basekit {

CFolderDialog::CFolderDialog(const CString& title, const CString& startFolder, CWnd*,
                             unsigned flags)
    : m_title(title), m_folder(startFolder), m_flags(flags)
{
}

INT_PTR CFolderDialog::DoModal()
{
    auto& driver = host::app::uiDriver();
    auto answer = driver.takeFileAnswer();
    if (!answer) {
        driver.reportUnanswered("folder chooser \"" + m_title.str() + "\"");
        return IDCANCEL;
    }
    m_folder = answer->c_str();
    return IDOK;
}

} // namespace basekit
