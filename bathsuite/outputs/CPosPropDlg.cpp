// The position-number settings dialog of the wall outputs.
#include "bathsuite/outputs/CPosPropDlg.h"

namespace bathsuite::outputs {

CPosPropDlg::CPosPropDlg(CWnd* parent) : CDialog(kTemplateId, parent)
{
    setDialogName("CPosPropDlg");
}

} // namespace bathsuite::outputs
