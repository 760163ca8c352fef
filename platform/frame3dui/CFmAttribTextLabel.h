// CFmAttribTextLabel: the framework's desktop page that labels components with their component
// data; a module hands its factory to the desktop for the page "DlgFMBeschriften". Its controls
// are the labelling settings: the label drawing's name, automatic or one-by-one placement and
// the label options.
#pragma once

#include "platform/basekit/CModelessDialog.h"

class TARVEXVARS;

namespace frame3dui {

class CFmAttribTextLabel : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3156;
    enum : int {
        kTitle = 1000,
        kLabel = 1001,
        kNameText = 1002,
        kName = 1003,
        kAuto = 1004,
        kReferenceLine = 1005,
        kAutoPosition = 1006,
        kOrientation3d = 1007,
        kOwnLayer = 1008,
    };

    explicit CFmAttribTextLabel(CWnd* parent = nullptr);
    ~CFmAttribTextLabel() override;

    // Desktop page factory: 1 with the page made as a child of `parent`, else 0 and no page.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    // Defines the labelling settings in the store, each on as the labelling reads an undefined
    // one, the label name empty; defined ones keep their values.
    static void defineSettings(TARVEXVARS* store);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onLabel();
};

} // namespace frame3dui

using frame3dui::CFmAttribTextLabel;
