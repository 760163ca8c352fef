// CDlgAnbinden: the desktop page with the options of the rigid connection.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/deskshell/CDesktopButton.h"
#include "platform/deskshell/DesktopUtils.h"

#include <string>

class TARVEXVARS;

namespace plantools::connect {

// The controls edit settings variables directly: every change a user leaves is written to the
// store at once, and the page reloads itself when the drawing type changes.
class CDlgAnbinden : public CModelessDialog, public deskshell::IDesktopMessageTarget {
public:
    static constexpr UINT kTemplateId = 3004;
    enum : int {
        kRichtungsmodus = 1903,
        kNachHinten = 1755,
        kNachHintenHolen = 1646,
        kUebersprung = 1889,
        kUebersprungHolen = 1647,
        kSprungsymbol = 1835,
        kKnoten = 1690,
        kDurchschleifen = 1691,
        kManuellAnbinden = 2126,
        // Labels carry no id of their own.
        kLabel = -1,
    };

    // Without a store the process's settings store is used.
    explicit CDlgAnbinden(CWnd* parent = nullptr, TARVEXVARS* store = nullptr);
    ~CDlgAnbinden() override;

    // Desktop page factory: makes the page as a child of `parent`.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}
    LRESULT OnDesktopMessage(UINT msg, WPARAM wParam, LPARAM lParam, const CString& text) override;
    // A user's change of a check box or edit that writes on leaving the control is written
    // when the change is made: headless, setting a control is the whole of the user's visit.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    // Enables the jump options only in a 3D drawing, "nach hinten" only when the vertical jump
    // does not come first, and "Durchschleifen" only for the sanitary trade.
    void applyEnablingRule();

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    TARVEXVARS* store() const;
    void takeDistance(int editId);

    TARVEXVARS* m_store;
    CDesktopButton m_nachHintenHolen;
    CDesktopButton m_uebersprungHolen;
    CDesktopButton m_manuellAnbinden;
};

} // namespace plantools::connect
