// CFolderDialog: the folder chooser, answered by the host's UI driver.
#include "platform/basekit/CFolderDialog.h"

#include "platform/basekit/FilePaths.h"
#include "platform/host/app/UiDriver.h"
#include "platform/win/WinUi.h"

#include <filesystem>

namespace basekit {

CFolderDialog::CFolderDialog(const CString& title, const CString& startFolder, CWnd*, UINT)
    : m_title(title), m_folder(startFolder)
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
    std::error_code ec;
    if (!std::filesystem::is_directory(toSlashes(CString(answer->c_str())).str(), ec)) {
        driver.reportUnanswered("folder chooser \"" + m_title.str() + "\": \"" + *answer +
                                "\" is no folder");
        return IDCANCEL;
    }
    m_folder = answer->c_str();
    return IDOK;
}

} // namespace basekit
