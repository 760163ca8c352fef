// DialogEx: translation of a dialog's texts at initialisation.
#include "platform/basekit/DialogEx.h"

#include "platform/basekit/CTranslationModule.h"

namespace basekit::DialogEx {

namespace {

bool hasCaption(mfc::ControlKind kind)
{
    switch (kind) {
    case mfc::ControlKind::Static:
    case mfc::ControlKind::Button:
    case mfc::ControlKind::CheckBox:
    case mfc::ControlKind::Radio:
        return true;
    default:
        return false;
    }
}

} // namespace

BOOL OnInitDialog(CDialog* dialog, UINT /*flags*/, const CTranslationModule* module)
{
    if (!dialog)
        return FALSE;
    if (module) {
        const CString title = dialog->GetWindowText();
        if (!title.IsEmpty())
            dialog->SetWindowText(module->TranslateText(title));
        for (CWnd* control : dialog->controls()) {
            auto& s = control->state();
            if (hasCaption(s.kind) && !s.text.IsEmpty())
                s.text = module->TranslateText(s.text);
        }
    }
    return dialog->CDialog::OnInitDialog();
}

} // namespace basekit::DialogEx
