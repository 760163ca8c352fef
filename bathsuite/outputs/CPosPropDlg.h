// CPosPropDlg: the position-number settings of the wall outputs. The wall outputs are not part
// of this build, so the dialog holds no settings of its own: it only ends with OK or Cancel.
#pragma once

#include "platform/mfc/CDialog.h"

namespace bathsuite::outputs {

class CPosPropDlg : public CDialog {
public:
    enum : int { kTemplateId = 2006 };

    explicit CPosPropDlg(CWnd* parent = nullptr);
};

} // namespace bathsuite::outputs
