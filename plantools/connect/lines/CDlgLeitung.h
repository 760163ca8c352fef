// CDlgLeitung: the desktop page of LEITUNG: the line-end symbols and their size.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/deskshell/CDesktopButton.h"

#include <array>

class TARVEXVARS;

namespace plantools::connect {

// One symbol button of the page: control, bitmap, place, caption (German source text) and the
// symbol code, the base name of its block file in "Leitung\" ("" for none; the free symbol is
// chosen from a file each time).
struct LineSymbolButton {
    int controlId;
    int bitmapId;
    int index;
    const char* caption;
    const char* code;
    const char* name; // how scripts and tests address the button
};
inline constexpr int kLineSymbolCount = 19;
const std::array<LineSymbolButton, kLineSymbolCount>& lineSymbolButtons();

// The first click on a symbol chooses the start symbol and starts LEITUNG; the second, while the
// line is drawn, chooses the end symbol and ends the point input.
class CDlgLeitung : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3041;
    enum : int {
        kSize = 1652,
        kSymbolLabel = 1864,
        kFreeSymbol = 1735,
    };

    // Without a store the process's settings store is used.
    explicit CDlgLeitung(CWnd* parent = nullptr, TARVEXVARS* store = nullptr);
    ~CDlgLeitung() override;

    // Desktop page factory.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}
    // Lays the symbol buttons out in their five rows.
    void OnSize();

    // What a click on a symbol button does.
    void onSymbolButton(int controlId);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    TARVEXVARS* store() const;
    void onSizeChanged();

    TARVEXVARS* m_store;
    CString m_size;
    CString m_label;
    int m_lastCommand = 0;
    std::array<CDesktopButton, kLineSymbolCount> m_buttons;
};

} // namespace plantools::connect
