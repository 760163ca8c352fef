// CFileDialog: the file chooser, answered by the host's UI driver.
#include "platform/mfc/CFileDialog.h"

#include "platform/host/app/UiDriver.h"
#include "platform/win/WinUi.h"

IMPLEMENT_DYNAMIC(CFileDialog, CCmdTarget)

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags,
                         LPCTSTR, CWnd*)
    : m_open(openFileDialog != FALSE), m_defaultExt(defaultExt), m_path(fileName)
{
    m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal()
{
    auto& driver = host::app::uiDriver();
    auto answer = driver.takeFileAnswer();
    if (!answer) {
        const std::string title =
            m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (m_open ? "Öffnen" : "Speichern unter");
        driver.reportUnanswered("file chooser \"" + title + "\"");
        return IDCANCEL;
    }
    m_path = answer->c_str();
    if (!m_defaultExt.IsEmpty() && GetFileExt().IsEmpty())
        m_path += "." + m_defaultExt;
    return IDOK;
}

CString CFileDialog::GetFileName() const
{
    const int slash = std::max(m_path.ReverseFind('\\'), m_path.ReverseFind('/'));
    return m_path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}
