// The framework's own desktop pages: the active trade and medium ("SelectMedien"), the storeys
// ("Geschosse"), the current storey's levels ("SelectGeschossHoehe"), the active system
// ("Räume") and plan type ("Installationswände").
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/frame3d/tvxLayerPartRecords.h"

#include <string>
#include <vector>

namespace frame3dui {

// The pages' desktop item names, in the order the desktop lists them.
inline constexpr const char* kMediaPage = "SelectMedien";
inline constexpr const char* kStoreysPage = "Geschosse";
inline constexpr const char* kStoreyHeightPage = "SelectGeschossHoehe";
inline constexpr const char* kSystemsPage = "Räume";
inline constexpr const char* kPlanTypesPage = "Installationswände";

// What every framework page shares: it shows the working drawing's framework data (loaded by
// UpdateData(FALSE), which the desktop's data exchange and every desktop message 2025 other
// than "ENABLE" run), and hands every change to the framework's command with the answers the
// user gave, so that it is checked, reported and undone as the command is.
class CFrameworkPage : public basekit::CModelessDialog, public deskshell::IDesktopMessageTarget {
public:
    CFrameworkPage(UINT templateId, const char* name, const char* title);

    LRESULT OnDesktopMessage(UINT msg, WPARAM wParam, LPARAM lParam, const CString& text) override;
    // What the page shows, with the choices of its lists.
    std::string describe() const override;

protected:
    BOOL OnInitDialog() override;
    // Runs the command with its answers now, as typed at the command line.
    static void runCommand(const std::vector<std::string>& answers);

private:
    const char* m_title;
};

class CDlgSelectMedien : public CFrameworkPage {
public:
    enum : int { kTemplateId = 4101, kTrade = 1001, kMedium = 1002, kLayer = 1003 };
    CDlgSelectMedien();
    static int create(CWnd*& page, CWnd* parent);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onTrade();
    void onMedium();
    void fillMedia(const CString& tradeKey);
    std::vector<CString> m_tradeKeys;
    std::vector<CString> m_mediumKeys;
};

class CDlgGeschosse : public CFrameworkPage {
public:
    enum : int {
        kTemplateId = 4102,
        kList = 1001,
        kCurrent = 1002,
        kName = 1003,
        kKey = 1004,
        kElevation = 1005,
        kHeight = 1006,
        kActivate = 1007,
        kAdd = 1008,
        kRename = 1009,
        kRelevel = 1010,
        kRemove = 1011
    };
    CDlgGeschosse();
    static int create(CWnd*& page, CWnd* parent);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    // The dictionary key of the storey chosen in the list; empty (and the user told) when none.
    CString chosen() const;
    void showChosen();
    void onActivate();
    void onAdd();
    void onRename();
    void onRelevel();
    void onRemove();
    std::vector<tvxGeschossRecord> m_storeys; // as listed
    CString m_keep;                           // the storey to show chosen after a change
};

class CDlgSelectGeschossHoehe : public CFrameworkPage {
public:
    enum : int {
        kTemplateId = 4103,
        kStorey = 1001,
        kElevation = 1002,
        kHeight = 1003,
        kLevels = 1004,
        kApply = 1005
    };
    CDlgSelectGeschossHoehe();
    static int create(CWnd*& page, CWnd* parent);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onApply();
    CString m_storey;
};

// The active record of a part that offers nothing beyond its records: systems, plan types.
class CDlgLayerPartChoice : public CFrameworkPage {
public:
    enum : int { kChoice = 1001 };
    CDlgLayerPartChoice(UINT templateId, const char* pageName, frame3d::LayerPart part,
                        const char* label, const char* command);
    static int createSystems(CWnd*& page, CWnd* parent);
    static int createPlanTypes(CWnd*& page, CWnd* parent);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onChoice();
    frame3d::LayerPart m_part;
    const char* m_command;
    std::vector<CString> m_keys;
};

// Adds the pages to the desktop (in the order above), and keeps them current: every command's
// end loads them again. `removeFrameworkPages` takes them away with the framework.
void addFrameworkPages();
void removeFrameworkPages();
// Loads every framework page that has been made from the working drawing.
void refreshFrameworkPages();

} // namespace frame3dui
