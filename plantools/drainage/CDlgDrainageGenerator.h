// CDlgDrainageGenerator: the drainage generator, the planning window of the rainwater drainage of
// flat roofs. It holds one drainage document with undo and redo, draws and edits the nets on its
// canvas, shows the balance of the selected roof and keeps the document in the drawing.
#pragma once

#include "plantools/drainage/CDgView.h"
#include "plantools/drainage/DgModel.h"
#include "plantools/drainage/DgUndo.h"
#include "plantools/drainage/NetAnalysis.h"

#include "platform/basekit/CDialogExt.h"
#include "platform/deskshell/CDesktopButton.h"

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>

class TARVEXVARS;

namespace DG {

// Where the roof drain for "Dachablauf zeichnen..." comes from: fills the model symbol's names
// and drain data and tells whether a row along a guide line is wanted. Lent by the roof drain
// dialog; while none is lent the command is not available.
using RoofDrainChooser = std::function<bool(CWnd* parent, CDgFiler& doc, tRoof& roof,
                                            tSymbol& model, bool& withGuideLine)>;
RoofDrainChooser& roofDrainChooser();

// Settings the generator reads, with the value taken when they are absent.
double drawingUnit(TARVEXVARS* store);
void designRainfall(TARVEXVARS* store, double& regenspende, double& jahrhundertregen);

// Which height of a roof a drawn net reaches too low or too high; 0 when all are sound, else the
// control that shows the offending height (2729 roof height, 2730 collector, 2731 ground pipe
// or outlet), and `netType` the net type checked.
int checkRoofHeights(CDgFiler& doc, tRoof& roof, int& netType);

} // namespace DG

class CDlgDrainageGenerator : public CDialogExt, public DG::tViewHost {
public:
    enum : UINT { IDD = 2900 };
    enum : int {
        kNew = 2502,
        kLoad = 2500,
        kSave = 2501,
        kOptions = 2504,
        kDraw = 2503,
        kUndo = 2505,
        kRedo = 2506,
        kCanvas = 2509,
        kPressure = 2764,
        kGravity = 2765,
        kRoofInfo = 2725,
        kRoofSize = 2736,
        kRoofContour = 2733,
        kRoofName = 2724,
        kStorageLevel = 2073,
        kOverflowEdge = 2074,
        kOptimize = 2767,
        kRainValues = 2756,
        kDrainageNet = 2757,
        kEmergencyNet = 2758,
        kRegenspende = 2751,
        kJahrhundertregen = 2759,
        kCoefficient = 2732,
        kChooseCoefficient = 2723,
        kBalance = 2748,
        kPlaceDrain = 2728,
        kPartsList = 2747,
        kRoofHeight = 2729,
        kCollectorHeight = 2730,
        kReliefHeight = 2727,
        kGroundHeight = 2731,
        kGroundLabel = 2760,
        kShowGrid = 2734,
        kGridStep = 2726,
        kGridStart = 2752,
        kConnectingPipe = 2739,
        kCollectingPipe = 2740,
        kGroundPipe = 2741,
        kAutoConnect = 2754,
        kLog = 2742,
    };

    explicit CDlgDrainageGenerator(CWnd* parent = nullptr);
    ~CDlgDrainageGenerator() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // An edit the user typed into is left: its handler runs, as on losing the focus.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    // What a user does on the canvas while no tool runs ("@click=x,y" window pixels,
    // "@point=x,y" over a model point, "@key=Delete|Space|Enter"); "@describe" prints the
    // dialog's controls with their values.
    tvx::Status scriptedInput(const std::string& name, const std::string& value);
    // The canvas as an SVG picture.
    tvx::Status writePicture(const std::string& path) override;

    int storeInDrawing();
    int loadFromDrawing();
    void refreshAll();
    void updateBalance() override;

    // tViewHost
    void logLine(bool newLine, const CString& text) override;
    void repeatLastCommand() override;
    void refreshFields() override { UpdateData(FALSE); }
    CDgUndo* undoManager() override { return &m_undo; }

    // The image buttons, in the order of kImageButtons; null for another id.
    static const std::array<int, 18> kImageButtons;
    CDesktopButton* imageButton(int id);

    CDgFiler& document() { return m_doc; }
    CDgView* view() { return m_view.get(); }
    const CString& logText() const { return m_log; }
    int lastDrawCommand() const { return m_lastDraw; }

    // The commands, as the buttons run them.
    void onNew();
    void onLoad();
    void onSave();
    void onOptions();
    void onDraw();
    void onUndo(bool redo);
    void onDrainageType(int type);
    void onNetType(int type);
    void onShowGrid();
    void onGridStart();
    void onRoofSize();
    void onRoofContour();
    void onPlaceDrain();
    void onPipe(int control);
    void onAutoConnect();
    void onOptimize();
    void onRainValues();
    void onChooseCoefficient();
    void onPartsList();
    // The preview file of the last parts list; empty when none was printed.
    const CString& partsListFile() const { return m_partsListFile; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // The canvas follows the placeholder's new size.
    void OnSizeChanged(int cx, int cy) override;

private:
    void declareControls();
    void layoutCanvas();
    // Takes over an edited field: the controls into the document, modified; true when the field
    // had changed.
    bool takeOverField(int id);
    // Asks whether the changes are kept; false when the dialog stays open.
    bool mayClose();
    int drawPipe(int kind);
    int inputPoints(DG::tPipeline& pipe);

    CDgFiler m_doc;
    CDgUndo m_undo;
    DG::tNetAnalysis m_analysis;
    std::unique_ptr<CDgView> m_view;
    std::unique_ptr<DG::tNetTools> m_tools;
    std::array<CDesktopButton, 18> m_imageButtons;
    CString m_log;
    CString m_partsListFile;
    int m_lastDraw = -1;
    int m_gridStep = 500;
    std::set<int> m_changed;
};

namespace plantools::drainage {
// EntwGenerator: the drainage generator's dialog, modal.
void entwGeneratorCommand();
} // namespace plantools::drainage
