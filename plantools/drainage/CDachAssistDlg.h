// CDachAssistDlg: the roof assistant, a palette with a flat-roof and a box-gutter page on which
// the planner describes the surfaces a drainage system carries and draws them into the drawing
// with their design data; the DACHASSISTENT command and the area pick from the drawing.
#pragma once

#include "plantools/drainage/FlatRoofDrawing.h"

#include "platform/basekit/CModelessDialog.h"
#include "platform/deskshell/CDesktopButton.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/MessageWindow.h"

#include <memory>
#include <string>

class CDachAssistDlg;

// The runoff coefficient of every flat roof and gutter the assistant draws: one for the module,
// 1.0 when it loads, not saved.
double& roofAssistRunoffCoefficient();

// The flat-roof page: it keeps no values of its own, only shows and reads the assistant's.
class CDachAssistFlachdachDlg : public CModelessDialog {
public:
    enum : UINT { IDD = 3093 };
    enum : int {
        kName = 2068,
        kStorageLevel = 2073,
        kOverflowEdge = 2074,
        kFacadeArea = 2072,
        kCircular = 1815,
        kRoofAreaLabel = 2081,
        kRoofArea = 2076,
        kRoofAreaUnit = 2077,
        kInsertedArea = 2082,
        kPickFacade = 2088,
        kPickRoof = 2089,
    };

    CDachAssistFlachdachDlg();
    BOOL OnInitDialog() override;
    void OnOK() override {}
    // A typed value is taken over at once, as when its edit loses the focus; a value the checks
    // refuse is said so.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    // Shows the area edit and its pick button in a scheme drawing, the circle switch otherwise.
    void adaptToDrawingType();
    // The assistant that owns the page, looked up from the parent window; null when none.
    CDachAssistDlg* owner() const;

    CDesktopButton pickFacade;
    CDesktopButton pickRoof;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onPick(int button);
};

// The box-gutter page.
class CDachAssistRinneDlg : public CModelessDialog {
public:
    enum : UINT { IDD = 3094 };
    enum : int {
        kName = 2075,
        kRoofArea = 2067,
        kWidth = 1423,
        kAngle = 2064,
        kHeight = 1903,
        kSlope = 2059,
        kFacadeArea = 2072,
        kPicture = 1146,
        kPickRoof = 2088,
        kPickFacade = 2089,
    };

    CDachAssistRinneDlg();
    BOOL OnInitDialog() override;
    void OnOK() override {}
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    CDachAssistDlg* owner() const;

    CDesktopButton pickRoof;
    CDesktopButton pickFacade;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onPick(int button);
};

class CDachAssistDlg : public CModelessDialog, public mfc::MessageWindow, public RoofAssistValues {
public:
    enum : UINT { IDD = 3092 };
    enum : int {
        kRainIntensity = 2065,
        kCenturyRain = 2070,
        kCoefficient = 2071,
        kTable = 2078,
        kRainSettings = 2069,
        kDraw = 1917,
        kTab = 1861,
        kPlaceholder = 2074,
        kHelp = 9,
    };
    static constexpr unsigned kHelpTopic = 0x0C140000;

    CDachAssistDlg();
    ~CDachAssistDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override {}
    BOOL DestroyWindow() override;
    // Answers go to the assistant's own controls, else to the page shown.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    tvx::Status pressButton(const std::string& name) override;
    std::string describe() const override;
    // The cursor question of the palettes, and the mouse moving over the dialog: it takes up
    // rainfall values set meanwhile and the focus.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void createPages();
    void showCurrentPage();
    void readRainSettings();
    // Shows the members in the controls of the dialog and of the page shown.
    void refresh();
    void onSelchangeTab();
    void onTable();
    void onRainSettings();
    void onDraw();
    void onHelp();
    void onMouseMove();

    double rainIntensity = 300.0;
    double centuryRain = 500.0;
    bool circularRoof = false;
    int currentTab = 0;
    std::unique_ptr<CDachAssistFlachdachDlg> flatRoofPage;
    std::unique_ptr<CDachAssistRinneDlg> gutterPage;
    CListBox tabControl;
    CDesktopButton tableButton;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    // The drawing type the flat roof's starting area was last set for; -1 before the first.
    int m_areaDrawingType = -1;
};

// Measures an area outlined by picked points in the drawing, in m² to one decimal; false, with
// `area` as it was, when the pick is abandoned.
bool pickAreaFromDrawing(CWnd* window, double& area);

namespace plantools::drainage {
// DACHASSISTENT: the roof assistant, made on first use and shown again by every later call.
void dachAssistentCommand();
// Closes and deletes the assistant (module unload); the coefficient starts at 1.0 again.
void releaseRoofAssistant();
} // namespace plantools::drainage
