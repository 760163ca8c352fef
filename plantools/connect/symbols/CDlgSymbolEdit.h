// CDlgSymbolEdit: the desktop page "Symbole bearbeiten" with the five block edit commands.
#pragma once

#include "platform/basekit/CModelessDialog.h"

#include <span>

namespace plantools::connect {

// One image button of a symbol page: control, picture, tooltip (German source text) and the
// command it starts.
struct SymbolPageButton {
    int controlId;
    int imageIndex;
    const char* tooltip;
    const char* command;
    const char* name; // how scripts and tests address the button
};

class CDlgSymbolEdit : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3054;
    enum : int { kGroup = 2119 };

    explicit CDlgSymbolEdit(CWnd* parent = nullptr);

    // Desktop page factory.
    static int CreateWnd(CWnd*& page, CWnd* parent);
    static std::span<const SymbolPageButton> buttons();

    BOOL OnInitDialog() override;
    void OnOK() override {}
    // Pastes the command of the button; nothing for an id without one.
    void OnButton(int controlId);
};

} // namespace plantools::connect
