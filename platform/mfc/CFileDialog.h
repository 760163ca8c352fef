// CFileDialog: the file chooser, answered by the host's UI driver.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"

enum : DWORD {
    OFN_READONLY = 0x1,
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_NOCHANGEDIR = 0x8,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
    OFN_EXPLORER = 0x80000,
    OFN_ENABLESIZING = 0x800000,
};

// The parts of the Win32 record that callers set before DoModal.
struct OPENFILENAME {
    LPCTSTR lpstrTitle = nullptr;
    LPCTSTR lpstrInitialDir = nullptr;
    DWORD Flags = 0;
};

class CFileDialog : public CCmdTarget {
    DECLARE_DYNAMIC(CFileDialog)

public:
    CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt = nullptr, LPCTSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                CWnd* parent = nullptr);

    // IDOK with the next queued file answer; with none the chooser is cancelled and the
    // driver told, as Escape would. A name without an extension gets the default one.
    virtual INT_PTR DoModal();
    CString GetPathName() const { return m_path; }
    // The name with its extension, the extension alone, the name without it.
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

    OPENFILENAME m_ofn;

private:
    bool m_open;
    CString m_defaultExt;
    CString m_path;
};
