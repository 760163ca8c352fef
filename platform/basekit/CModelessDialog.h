// CModelessDialog: the palette base: a dialog that stays open as a child of a desktop window.
#pragma once

#include "platform/basekit/CDialogExt.h"

namespace basekit {

class CModelessDialog : public CDialogExt {
    DECLARE_DYNAMIC(CModelessDialog)

public:
    explicit CModelessDialog(UINT templateId = 0, CWnd* parent = nullptr);

    // Opens the palette from its dialog resource (`templateId`, else the constructor's) as a
    // child of `parent` (else the constructor's): OnInitDialog runs and the window stays.
    // Nonzero when the window exists; 0 without a resource id or when the palette is already
    // open, so an owner never takes over a window twice.
    BOOL Create(UINT templateId, CWnd* parent = nullptr) override;
};

} // namespace basekit

using basekit::CModelessDialog;
