// The drafting palettes of the desktop: edit commands, property exchange, draw-and-modify,
// basic elements and the chamfer factor.
#pragma once

#include "plantools/drafting/CCommandButtonsDialog.h"

#include "platform/basekit/CModelessDialog.h"
#include "platform/mfc/CRect.h"

#include <map>
#include <vector>

namespace plantools::desktop {

// The subsystem's edit commands and a few host commands as buttons in one column.
class CDlgEditierBefehle : public CCommandButtonsDialog {
public:
    static constexpr UINT kTemplateId = 3075;
    explicit CDlgEditierBefehle(CWnd* parent = nullptr);
    static int CreateWnd(CWnd*& page, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override {}
};

// Which properties EIGWECHS carries over: four switches over the bits of EIGWECHSMODUS.
class CDlgEigenschaften : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3016;
    enum : int { kColour = 1509, kLayer = 1520, kLinetype = 1521, kLineweight = 1540 };
    explicit CDlgEigenschaften(CWnd* parent = nullptr);
    static int CreateWnd(CWnd*& page, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override {}

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    int m_checks[4] = {0, 0, 0, 0};
};

// Where the draw-and-modify palette puts its buttons for a client width: squares of side
// (width − 18) / 5, three apart, wrapped into rows; and the height the palette takes.
struct DrawUtilsLayout {
    std::vector<CRect> buttons;
    int height = 0;
};
DrawUtilsLayout layoutDrawUtils(int clientWidth, int count);

// Seventeen picture buttons for the host's drawing and modifying commands, made at run time.
class CDlgDrawUtils : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3086;
    static constexpr int kFirstId = 3087;
    static constexpr int kCount = 17;
    // The width a page has when the desktop gives none.
    static constexpr int kDefaultWidth = 158;
    explicit CDlgDrawUtils(CWnd* parent = nullptr);
    ~CDlgDrawUtils() override;
    static int CreateWnd(CWnd*& page, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override {}
    // A plain command (code 0) on a button pastes the button's command.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);
    tvx::Status pressButton(const std::string& name) override;
    int lastCommandId() const { return m_lastCommandId; }

private:
    std::vector<CWnd*> m_buttons;
    std::vector<int> m_ids;
    std::map<int, CString> m_commands;
    int m_lastCommandId = 0;
};

// Fourteen text buttons for the host's basic drawing commands; hatching goes onto the
// framework's hatch layer, which stays current.
class CDlgGrundelemente : public CCommandButtonsDialog {
public:
    static constexpr UINT kTemplateId = 3024;
    static constexpr int kHatchButton = 1474;
    explicit CDlgGrundelemente(CWnd* parent = nullptr);
    static int CreateWnd(CWnd*& page, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCommandButton(int controlId, const CString& command) override;
};

// The chamfer factor VXD_FASENFAKTOR.
class CDlgFasenFaktor : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3089;
    enum : int { kFactor = 2048 };
    explicit CDlgFasenFaktor(CWnd* parent = nullptr);
    static int CreateWnd(CWnd*& page, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override {}
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

} // namespace plantools::desktop
