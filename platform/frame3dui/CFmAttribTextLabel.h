// CFmAttribTextLabel: the framework's desktop page that labels components with their component
// data; a module hands its factory to the desktop for the page "DlgFMBeschriften".
#pragma once

#include "platform/basekit/CModelessDialog.h"

namespace frame3dui {

class CFmAttribTextLabel : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3156;
    enum : int { kTitle = 1000, kLabel = 1001 };

    explicit CFmAttribTextLabel(CWnd* parent = nullptr);
    ~CFmAttribTextLabel() override;

    // Desktop page factory: 1 with the page made as a child of `parent`, else 0 and no page.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    // Enter on a page must not close it.
    void OnOK() override {}

private:
    void onLabel();
};

} // namespace frame3dui

using frame3dui::CFmAttribTextLabel;
