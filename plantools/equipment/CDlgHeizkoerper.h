// CDlgHeizkoerper: the radiator dialog ("Heizkörper") of the command HEIZKOERPER. The planner
// enters one radiator's data by hand or picks a radiator of a heating project, sets mounting,
// design temperatures, view and connection set, and draws, labels, reads back or assigns
// radiators. The scheme editor uses the same dialog as the editor of a radiator data block.
#pragma once

#include "plantools/equipment/RadiatorDrawData.h"
#include "platform/basekit/CDialogExt.h"
#include "platform/netlib/CAnschlussSetDlg.h"

#include <memory>

class CDlgHeizkoerperEinzeln;
class CDlgHeizkoerperListe;

class CDlgHeizkoerper : public CDialogExt {
public:
    enum : UINT { IDD = 3480 };
    enum : int {
        kTabSingle = 3481,
        kTabList = 3482,
        kMounting = 3483,
        kFloorDistance = 3484,
        kWallDistance = 3485,
        kTemperatures = 3486,
        kFlowTemperature = 3487,
        kReturnTemperature = 3488,
        kDegrees = 3489,
        kViewLabel = 3490,
        kViewFront = 3491,
        kViewTop = 3492,
        kMakerInLabel = 3493,
        kGetData = 3494,
        kAssignData = 3495,
        kAssignConnection = 3496,
        kDraw = 3497,
        kLabel = 3498,
        kChooseMaker = 3499,
        kPageFrame = 3500,
        kSetFrame = 3501,
    };

    explicit CDlgHeizkoerper(CWnd* parent = nullptr);
    ~CDlgHeizkoerper() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void DoDataExchange(CDataExchange* dx) override;

    // Switches between the single page (0) and the list page (1).
    void showPage(int page);
    // Re-reads the dialog (and the single page) and copies the connection position into the
    // radiator data block; false, with a message for an empty position, when it cannot.
    bool checkConnectionPosition();
    // The draw and assign-data buttons, as the list page enables them.
    void enableDrawButtons(bool enable);

    Heizkoerper::tDrawData& record() { return m_record; }
    CAnschlussSetDlg& connectionSetPage() { return m_setPage; }
    CDlgHeizkoerperEinzeln* singlePage() { return m_single.get(); }
    CDlgHeizkoerperListe* listPage() { return m_list.get(); }
    // The connection-set text and the connection position, as the connection-set page holds
    // them.
    CString& connectionSetText() { return m_setPage.m_setText; }
    CString& connectionPosition() { return m_setPage.m_position; }

    int callerMode = 0;
    int alreadyDrawn = 0;
    int viewIndex = 0;

    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    tvx::Status pressButton(const std::string& name) override;
    std::string describe() const override;

private:
    void declareControls();
    void onDraw();
    void onGetData();
    void onAssignData();
    void onAssignConnection();
    void onLabel();
    void onMakerInLabel();
    void onTemperatureChanged();
    void storeSettings();

    Heizkoerper::tDrawData m_record;
    CAnschlussSetDlg m_setPage;
    std::unique_ptr<CDlgHeizkoerperEinzeln> m_single;
    std::unique_ptr<CDlgHeizkoerperListe> m_list;
    int m_makerInLabel = 0;
    bool m_stored = false;
};

// The command HEIZKOERPER.
void heizkoerperCommand();

// Edits a caller's radiator data block in the dialog; true, and the four values written back,
// only when the user closed it with OK.
bool selectRadiatorByDialog(CWnd* parent, tRadiatorData& data, CString& connectionSetText,
                            double& flowTemperature, double& returnTemperature);
// The last radiator's values from the drawing's settings, with the connection-set text.
void readRadiatorDataVars(tRadiatorData& data, CString& connectionSetText);

// The dialog's state kept while the module is loaded: the page shown last and the project
// radiator chosen last (-1 none).
int& radiatorDialogPage();
int& selectedProjectRadiator();
