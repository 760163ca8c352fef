// The palettes of the annotation tools: junction nodes, pipe crossings, current paths and the
// legend.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/deskshell/CDesktopButton.h"

#include <array>
#include <string>

class CComboBox;

namespace plantools::desktop {

// KNOTEN's node diameter and whether a node takes the pipe's colour and layer.
class CDlgKnoten : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3036;
    enum : int { kDiameter = 1589, kTakeProperties = 1527, kTakeDiameter = 1645 };
    explicit CDlgKnoten(CWnd* parent = nullptr);
    static int CreateWnd(CWnd*& page, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override {}
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    CDesktopButton m_take;
};

// KREUZUNG's crossing width.
class CDlgKreuzung : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3037;
    enum : int { kWidth = 1423, kTakeWidth = 1644 };
    explicit CDlgKreuzung(CWnd* parent = nullptr);
    static int CreateWnd(CWnd*& page, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override {}
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    CDesktopButton m_take;
};

// STROMPFAD's number and spacing of paths and the terminal's representation: four switches of
// which exactly the current type's is pressed.
class CDlgStrompfad : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3053;
    enum : int {
        kCount = 1387,
        kSpacing = 1351,
        kTakeSpacing = 1642,
        kType1 = 1482,
        kType2 = 1483,
        kType3 = 1484,
        kType4 = 1485
    };
    explicit CDlgStrompfad(CWnd* parent = nullptr);
    static int CreateWnd(CWnd*& page, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override {}
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    const CDesktopButton& typeSwitch(int type) const { return m_types[type]; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onType(int type);

    std::array<CDesktopButton, 4> m_types;
    CDesktopButton m_take;
};

// LEGENDE's text heights and colours, spacings, symbol factor and the drawing's current text
// style. The two colours are colour numbers standing for the host's colour buttons.
class CDlgLegende : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3040;
    enum : int {
        kStyle = 1882,
        kStyleCommand = 1641,
        kTitleHeight = 1878,
        kTitleColour = 1557,
        kRowHeight = 1876,
        kRowColour = 1553,
        kTextSpacing = 1348,
        kRowSpacing = 1352,
        kSymbolFactor = 1857
    };
    explicit CDlgLegende(CWnd* parent = nullptr);
    static int CreateWnd(CWnd*& page, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override {}
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onStyleCommand();

    CDesktopButton m_styleCommand;
    CComboBox* m_styles = nullptr;
};

} // namespace plantools::desktop
