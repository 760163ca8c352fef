// CModelessDialog: creation of a palette window.
#include "platform/basekit/CModelessDialog.h"

namespace basekit {

IMPLEMENT_DYNAMIC(CModelessDialog, CDialogExt)

CModelessDialog::CModelessDialog(UINT templateId, CWnd* parent) : CDialogExt(templateId, parent) {}

BOOL CModelessDialog::Create(UINT templateId, CWnd* parent)
{
    // Tested before the base class is called, so a second Create leaves the open window untouched.
    if (GetSafeHwnd())
        return FALSE;
    if (templateId == 0 && m_templateId == 0)
        return FALSE;
    if (!CDialogExt::Create(templateId, parent))
        return FALSE;
    // The base class's success alone is not enough: the window handle must exist as well.
    return GetSafeHwnd() != nullptr ? TRUE : FALSE;
}

} // namespace basekit
