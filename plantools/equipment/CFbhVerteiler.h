// CFbhVerteiler: the underfloor-heating manifold dialog ("Fußbodenheizungs-Verteiler") of the
// command FBHVERTEILER. The planner types a manifold's data or takes it from a heating project,
// draws and labels manifold blocks, reads a drawn manifold's data back or assigns the dialog's
// data to one. The scheme editor uses the same dialog as the editor of a manifold data block.
#pragma once

#include "plantools/equipment/FbhVerteilerData.h"
#include "plantools/equipment/FlowEntryPage.h"
#include "plantools/equipment/ProjectListPage.h"
#include "platform/basekit/CDialogExt.h"
#include "platform/basekit/CModelessDialog.h"
#include "platform/host/geom/Point3d.h"
#include "platform/pipetab/MediumTabClass.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CFbhvEinzeln;
class CFbhvListe;
struct CFBHVerteiler;

class CFbhVerteiler : public CDialogExt {
public:
    enum : UINT { IDD = 3540 };
    enum : int {
        kTabSingle = 3541,
        kTabList = 3542,
        kDraw = 3543,
        kLabel = 3544,
        kGetData = 3545,
        kAssignData = 3546,
        kPageFrame = 3547,
        kTemperatures = 3548,
        kFlowTemperature = 3549,
        kReturnTemperature = 3550,
        kDegrees = 3551,
    };

    explicit CFbhVerteiler(CWnd* parent = nullptr);
    ~CFbhVerteiler() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    // Shows the single page (0) or the list page (1).
    void showManifoldPage(int page);
    // The draw and assign-data buttons; never enabled in caller mode.
    void enableDrawButtons(bool enable);
    // Re-reads the dialog and, with the single page shown, the single page; false when a value
    // was refused.
    bool readDialog();
    // The list page tells the dialog that the user chose a project manifold.
    void projectManifoldChosen() { m_rowChosen = true; }

    CFbhvEinzeln* singlePage() { return m_single.get(); }
    CFbhvListe* listPage() { return m_list.get(); }

    tFbhVerteilerData data{};
    CString boundManifold;
    CString boundLabel;
    double flowTemperature = 50.0;
    double returnTemperature = 45.0;
    int viewVariant = 1; // 1 plan view, 0 front view
    int callerMode = 0;
    CString symbolLayer;
    CString textLayer;
    CString labelDrawing;

    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    tvx::Status pressButton(const std::string& name) override;
    std::string describe() const override;

private:
    void declareControls();
    void onGetData();
    void onAssignData();

    std::unique_ptr<CFbhvEinzeln> m_single;
    std::unique_ptr<CFbhvListe> m_list;
    bool m_rowChosen = false;
};

// The single page: one manifold's data typed by hand, heat output and mass flow computed from
// each other through the dialog's design temperatures.
class CFbhvEinzeln : public FlowEntryPage {
public:
    enum : UINT { IDD = 3560 };
    enum : int {
        kNumber = 3561,
        kName = 3562,
        kPressureLoss = 3563,
        kMassFlow = 3564,
        kHeatOutput = 3565,
        kCircuits = 3566,
        kWaterVolume = 3567,
    };

    explicit CFbhvEinzeln(CFbhVerteiler* owner);
    ~CFbhvEinzeln() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void computeHeatOutput() override;
    void computeMassFlow() override;

private:
    CFbhVerteiler* m_owner;
    MediumTabClass m_medium;
    CString m_number;
    CString m_name;
};

// The list page: the manifolds of a heating project; the chosen one becomes the dialog's.
class CFbhvListe : public ProjectListPage {
public:
    enum : UINT { IDD = 3570 };
    enum : int { kGrid = 3571, kLoad = 3572, kClear = 3573 };

    explicit CFbhvListe(CFbhVerteiler* owner);
    ~CFbhvListe() override;

    void selectRow(int row) override;
    // The selected project manifold into the dialog's data block and temperatures.
    void copyProjectManifold();

protected:
    int entryCount() const override;
    CString cellText(int row, int column) const override;
    int& selectedEntry() override;
    void enableDrawButtons(bool enable) override;
    void onProjectCleared() override;

private:
    CFbhVerteiler* m_owner;
};

// The command FBHVERTEILER.
void fbhVerteilerCommand();

// Edits a caller's manifold data block in the dialog; true, and the block written back, only
// when the user closed it with OK. The temperatures are shown, not returned.
bool selectFbhVerteilerByDialog(CWnd* parent, tFbhVerteilerData& data, double flowTemperature,
                                double returnTemperature);

// The dialog's state kept while the module is loaded: the page shown last and the project
// manifold chosen last (-1 none).
int& currentManifoldPage();
int& selectedProjectManifold();

// "Zeichnen <": places manifold blocks of the dialog's data until the user stops.
void drawManifolds(CFbhVerteiler& dialog);
// Inserts one manifold block at the point (world coordinates) with the angle; the dialog's
// `boundManifold` names it, empty when the insertion failed. Always RTNORM.
int drawManifoldBlock(CFbhVerteiler& dialog, const host::geom::Point3d& point, double angle);
// "Beschriften <": labels manifolds one by one until the user stops picking.
void labelManifolds(CFbhVerteiler& dialog);
// A new label at the point, or (point null) the dialog's bound label inserted again in its
// place; the old label goes only once the new one stands. RTNORM or RTERROR.
int placeManifoldLabel(CFbhVerteiler& dialog, const host::geom::Point3d* point, double angle,
                       double scale);

namespace Fbh {

// Blocks read from older manifolds: circuits missing or above the connections are taken from
// the connections, which then become twice the circuits.
void upgradeManifoldData(tFbhVerteilerData& data);
// The label's texts for a data block, by tag.
std::vector<std::pair<std::string, CString>> manifoldLabelTexts(const tFbhVerteilerData& data);
// Fills the attributes of an existing label block from the manifold's data; false when the
// manifold cannot be read.
bool getFbhVerteilerLabelText(host::db::ObjectId manifold, host::db::ObjectId label);
// Writes the manifold's component record with the data block as its binary payload and, when
// given, the handle of its label.
bool writeManifoldRecord(host::db::ObjectId manifold, const tFbhVerteilerData& data,
                         const CString& labelHandle);
// The label handle the manifold's component record keeps; empty when none.
CString linkedLabelOfRecord(host::db::ObjectId manifold);

} // namespace Fbh
