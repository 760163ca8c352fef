// CDachablaufDlg: the roof drain dialog, in which the user chooses a manufacturer's roof drain
// (kind, drain, installation type, raising element) and places it in the drawing; the drainage
// generator borrows it modally to choose the drain of one of its roof drain symbols.
#pragma once

#include "plantools/drainage/DachablaufData.h"
#include "plantools/drainage/DgModel.h"
#include "plantools/drainage/DrainSizing.h"

#include "platform/basekit/CDialogExt.h"
#include "platform/basekit/CModelessDialog.h"
#include "platform/basekit/CTvxImageWnd.h"
#include "platform/host/db/ObjectId.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/MessageWindow.h"

#include <map>
#include <memory>

class CDachablaufDlg;

// The kind, drain index and manufacturer shared by the pressure and the gravity dialog and the
// generator's chooser.
int& dachablaufEinbauOrt();
int& dachablaufSelectedDrain();
CString& dachablaufHersteller();

class CDachablaufSubDlg : public CModelessDialog {
public:
    enum : UINT { IDD = 3096 };
    enum : int {
        kPicture = 2090,
        kEinbauart = 2091,
        kAufstock = 2092,
        kDrainList = 2093,
        kQmax = 2094,
        kAufstockLabel = 2099,
    };

    CDachablaufSubDlg();
    BOOL OnInitDialog() override;
    std::string dialogName() const override { return "DachablaufSub"; }
    void reloadDrains();
    void fillLists(int level);
    void showPicture();
    void updateTooltip();
    void refresh();
    void onSelchangeDrain();
    void onSelchangeEinbauart();
    void onSelchangeAufstock();

    CDachablaufDlg* ownerDlg = nullptr;
    int lastTab = -3;
    CTvxImageWnd picture;
    CListBox drainList;
    CComboBox einbauartCombo;
    CComboBox aufstockCombo;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

class CDachablaufDlg : public CDialogExt, public mfc::MessageWindow, public DrainSizingState {
public:
    enum : UINT { IDD = 3095 };
    enum : int {
        kTab = 1861,
        kHersteller = 2109,
        kPlaceholder = 2074,
        kSizing1 = 1411,
        kSizing2 = 2095,
        kSizing3 = 2097,
        kSizing4 = 2096,
        kAuslegung = 2100,
        kZeichnen = 1917,
        kAutomatisch = 2101,
        kDetailImage = 2088,
        kDetail = 2127,
        kGuideLine = 2125,
        kVolumeFlow = 2128,
        kVolumeFlowLabel = 2129,
        kHelp = 9,
    };

    // 0 pressure drainage, 1 gravity drainage.
    CDachablaufDlg(int drainageType, CWnd* parent);
    ~CDachablaufDlg() override;

    BOOL OnInitDialog() override;
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    tvx::Status pressButton(const std::string& name) override;
    std::string describe() const override;
    BOOL DestroyWindow() override;
    // The cursor question of the palettes (non-zero while the cursor lies over the dialog) and,
    // outside the generator, the mouse moving over the dialog: it takes the focus unless one
    // of its own controls has it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // "Dachablauf" or "Freispiegel_Dachablauf": the catalogue group of the material-data keys.
    const char* getName() const;
    unsigned int getHelpId() const;
    CDachablaufData* getSelectedDrain() const;
    bool isEmbedded() const { return dgFiler != nullptr; }
    bool isGutterKind() const;
    int currentTab() const;

    void initTabs();
    void showSubDialog();
    void resetAuslegung();
    void refreshAll();
    void onShowWindow();
    void onSelchangeTab();
    void onSelchangeHersteller();
    void onAuslegung();
    void onZeichnen();
    void onAutomatischZeichnen();
    void onDetailEinfuegen();
    void onHelp();
    void onMouseMove();

    int drainageType;
    CDachablaufArray drains;
    int selEinbauart = 0;
    int selAufstock = 0;
    int withGuideLine = 0;
    std::map<int, int> kindOfTab;
    CListBox tabCtrl;
    CComboBox herstellerCombo;
    std::unique_ptr<CDachablaufSubDlg> subDlg;
    CDgFiler* dgFiler = nullptr;
    DG::tRoof* dgRoof = nullptr;
    DG::tSymbol* dgSymbol = nullptr;
    double volumeFlow = 10.0;

    // The counts of a flat roof (at least one drain) and of a box gutter with its capacity
    // check, shown in the dialog; false (with the message) when nothing could be counted.
    bool countRoofDrains(const CDachablaufData& drain, double q, double head);
    bool checkGutter(const CDachablaufData& drain, double q, double length, double height,
                     double width, double slope, double angle, double head);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void declareControls();
    void showDrainCounts(int minimum, int recommended);
    double designLoadPercent() const;
    // The sizing of the generator's roof in its embedded mode.
    void sizeGeneratorRoof();
};

// The drain chosen in the dialog for one of the generator's symbols: its names and drain data are
// filled; false when the user closed the dialog without "Zeichnen <".
bool chooseRoofDrain(CWnd* parent, CDgFiler& filer, DG::tRoof& roof, DG::tSymbol& symbol,
                     bool& withGuideLine);

// The block name of a drain: base word, manufacturer key and installation-type name, the raising
// element's name when one is chosen, "_3D" or "_2D".
CString roofDrainBlockName(int drainageType, int einbauOrt, const CString& manufacturer,
                           const CString& installationName, const CString& raisingName,
                           bool drawing3d);

// True when the block definition has a connection point "P1" or "P2": a drain that is built
// into the pipe it stands on.
bool hasConnectionAttributes(host::db::ObjectId block);

// Puts one drain into the drawing with its roof drain list (in the generator's embedded mode:
// into its symbol). The new reference, null when nothing was placed.
host::db::ObjectId insertDrain(CDachablaufDlg& dlg, const CString& blockPath,
                               const host::geom::Point3d* point, bool roofFlag,
                               const CDachablaufData& drain, const CDachablaufArtikel& type,
                               const CAufstockArtikel* raising, bool interactive);
// "Zeichnen <": drains placed one by one at picked points, or a number of them along a guide
// line. The number placed.
int placeInteractively(CDachablaufDlg& dlg, const CDachablaufData& drain,
                       const CDachablaufArtikel& type, const CAufstockArtikel* raising);
int placeAlongGuideLine(CDachablaufDlg& dlg, const CDachablaufData& drain,
                        const CDachablaufArtikel& type, const CAufstockArtikel* raising);

namespace plantools::drainage {
// DACHABLAUF and FREISPIEGELABLAUF: the roof drain dialog of the kind, modeless, made once.
void dachablaufCommand();
void freispiegelablaufCommand();
// Lends the generator its drain chooser.
void installRoofDrainTools();
// Closes and deletes the two dialogs (module unload).
void releaseRoofDrainDialogs();
} // namespace plantools::drainage
