// CDlgEinbauteile: the inline-part palette: insertion length, DN and PN of the loaded material,
// and one button per part that starts EINBAUTEIL with the length and the part's kind.
#pragma once

#include "plantools/pipes2d/CPipeContext.h"
#include "platform/basekit/CModelessDialog.h"
#include "platform/deskshell/CDesktopButton.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/mfc/ControlTable.h"

#include <array>
#include <memory>
#include <string>

class CDlgEinbauteile : public CModelessDialog, public deskshell::IDesktopMessageTarget {
public:
    static constexpr UINT kTemplateId = 3001;
    enum : int {
        kLength = 1615,
        kDn = 1584,
        kPn = 1765,
        kAnschluss = 1427,
        kTimer = 1024,
        kMaterialChanged = 1135,
    };

    struct PartButton {
        int controlId;
        const char* caption;
        int kind;
    };
    static const std::array<PartButton, 10> kButtons;

    explicit CDlgEinbauteile(CWnd* parent = nullptr);
    ~CDlgEinbauteile() override;

    // Desktop page factory.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}
    void OnTimer(UINT_PTR id) override;
    LRESULT OnDesktopMessage(UINT msg, WPARAM wParam, LPARAM lParam, const CString& text) override;
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    // The material file again and the lists filled anew.
    void refreshControls();

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onPartButton(const PartButton& button);
    void onDnChanged();
    void onPnChanged();
    void fillLists();

    std::unique_ptr<CPipeContext> m_context;
    std::array<CDesktopButton, 10> m_buttons;
    int m_length = 0;
    CString m_dnText = "100";
    CString m_pnText = "6";
    mfc::ControlTable<CDlgEinbauteile> m_controls{*this};
};

// The palette's button that last started EINBAUTEIL; the command shows it as running and
// forgets it when it ends, however it ends.
CDesktopButton*& rememberedInlinePartButton();
