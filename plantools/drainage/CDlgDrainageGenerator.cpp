// The drainage generator dialog and its command.
#include "plantools/drainage/CDlgDrainageGenerator.h"

#include "plantools/drainage/CDachablaufDlg.h"
#include "plantools/drainage/CDgPrintView.h"
#include "plantools/drainage/DgBalance.h"
#include "plantools/drainage/DgDialogs.h"
#include "plantools/drainage/DgDrawer.h"
#include "plantools/drainage/PolygonInput.h"
#include "plantools/drainage/RunoffCoefficients.h"

#include "plantools/app/CalcModules.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"

#include "platform/basekit/CTranslationManager.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CDynLinkLibrary.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/CWaitCursor.h"
#include "platform/win/WinInput.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace DG {

// The chooser is made on the first call and returned by reference, so other code can install a
// function in it. While it is empty, onPlaceDrain writes a line to the log and stops.
RoofDrainChooser& roofDrainChooser()
{
    static RoofDrainChooser chooser;
    return chooser;
}

// onRoofContour divides picked coordinates by this value, so the result must be finite and above
// zero. With 0.001 units per millimetre, a picked x of 12.5 becomes 12500 mm.
double drawingUnit(TARVEXVARS* store)
{
    // Drawing units per millimetre; an absent or unusable value is taken as millimetres.
    const double unit = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    return std::isfinite(unit) && unit > 0.0 && unit < DBL_MAX ? unit : 1.0;
}

// Both results are set on every call. Each value falls back on its own, so a missing REGENSPENDE
// gives 300 while a usable JAHRHUNDERTREGEN is still taken from the store.
void designRainfall(TARVEXVARS* store, double& regenspende, double& jahrhundertregen)
{
    auto value = [store](const char* name, double fallback) {
        const double v = store ? store->getDouble(name, 2, fallback) : fallback;
        // NaN, infinity, zero and negative numbers give way to the fallback, so the caller gets a
        // positive finite number as long as the fallback is one.
        return std::isfinite(v) && v > 0.0 && v < DBL_MAX ? v : fallback;
    };
    regenspende = value("REGENSPENDE", 300.0);
    jahrhundertregen = value("JAHRHUNDERTREGEN", 500.0);
}

namespace {

// Whether a net reaches the roof with a pipe of that kind: a first or last point of such a pipe
// inside the roof's screen rectangle.
bool dgNetTouches(tNet& net, tRoof& roof, int pipeType)
{
    // The test works on the screen data of drawn objects. A roof without a drawn object has no
    // rectangle, so it counts as untouched and checkRoofHeights raises no complaint about it.
    if (!roof.draw)
        return false;
    const Gdiplus::Rect r = roof.getDraw()->getBounds();
    for (auto& e : net.entities) {
        tPipeline* pipe = asPipeline(e.get());
        if (!pipe || pipe->pipeType != pipeType || !pipe->draw)
            continue;
        const auto& pts = pipe->getDraw()->screenPoints;
        if (pts.empty())
            continue;
        // Bends between the two ends are ignored. Left and top edges count as inside, right and
        // bottom do not: with X = 10 and Width = 100, a point at 109 is inside and one at 110 is
        // outside.
        for (const Gdiplus::Point& p : {pts.front(), pts.back()})
            if (p.X >= r.X && p.X < r.X + r.Width && p.Y >= r.Y && p.Y < r.Y + r.Height)
                return true;
    }
    return false;
}

} // namespace

// Returns 0 when the heights are acceptable, otherwise the id of the control that onDraw gives the
// focus to. netType tells which net failed. It is also written for nets that pass, so it has a
// meaning only together with a result other than 0.
int checkRoofHeights(CDgFiler& doc, tRoof& roof, int& netType)
{
    const int connMode = doc.settings.roofDrainConnMode;
    const double h = roof.heights[0];
    for (int net = 0; net < 2; ++net)
        for (int sys = 0; sys < 2; ++sys) {
            tNet& n = doc.systems[sys].nets[net];
            if (n.isEmpty())
                continue;
            // The heights are asked for with the net and the connection mode, because the same
            // roof can have different pipe heights in net 0 and net 1.
            const double g = roof.getPipeHeight(net, kGroundPipe, connMode);
            const double s = roof.getPipeHeight(net, kCollectingPipe, connMode);
            netType = net;
            // A gravity emergency outlet may leave at the roof's own height.
            const bool groundBad = net == 0 ? g >= h : (sys == 1 ? g > h : g >= h);
            // A bad height alone is no error: a ground pipe of this net must also start or end on
            // the roof. If the roof height itself is still 0, the control returned is 2729 instead
            // of 2731.
            if (groundBad && dgNetTouches(n, roof, kGroundPipe))
                return h == 0.0 ? 2729 : 2731;
            // The collector must lie below the roof. In net 0 the ground pipe must also lie below
            // the collector, while in net 1 the two may be equal. With a roof at 10, collector 9
            // and ground 9 fail in net 0 but pass in net 1.
            const bool collectorBad = net == 0 ? (g >= s || s >= h) : (g > s || s >= h);
            if (collectorBad && dgNetTouches(n, roof, kCollectingPipe))
                return h == 0.0 ? 2729 : 2730;
        }
    return 0;
}

} // namespace DG

namespace {

using plantools::app::translate;

CString dgGenText(const char* text)
{
    return translate(text);
}

// The result can be null, so code that uses the store directly tests it first, as storeInDrawing
// and loadFromDrawing do.
TARVEXVARS* dgStore()
{
    return plantools::app::settingsStore();
}

// One row of the table that declareControls walks. For an Edit the caption serves just as its
// name, because its text starts out empty.
struct tGenControl {
    int id;
    const char* caption;
    mfc::ControlKind kind;
};

// The controls with their captions; the caption without "&" is the name scripts use.
const tGenControl kGenControls[] = {
    {CDlgDrainageGenerator::kNew, "&Neu", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kLoad, "&Laden...", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kSave, "&Speichern...", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kOptions, "&Optionen...", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kDraw, "&Zeichnen <", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kUndo, "Rückgängig", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kRedo, "Wiederherstellen", mfc::ControlKind::Button},
    {2766, "Dach", mfc::ControlKind::Static},
    {CDlgDrainageGenerator::kPressure, "Druckentwässerung", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kGravity, "Freispiegelentwässerung", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kRoofInfo, "Dachinformation vorhanden", mfc::ControlKind::CheckBox},
    {CDlgDrainageGenerator::kRoofSize, "Dachgröße eingeben...", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kRoofContour, "Dachkontur abgreifen <", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kRoofName, "Bezeichnung", mfc::ControlKind::Edit},
    {CDlgDrainageGenerator::kStorageLevel, "maximal zulässige Stauhöhe", mfc::ControlKind::Edit},
    {CDlgDrainageGenerator::kOverflowEdge, "Höhe bis Überlaufkante", mfc::ControlKind::Edit},
    {CDlgDrainageGenerator::kOptimize, "Stauhöhen optimieren", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kRainValues, "Berechnungsregenspende...", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kDrainageNet, "Entwässerung", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kEmergencyNet, "Notentwässerung", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kRegenspende, "Regenspende", mfc::ControlKind::Edit},
    {CDlgDrainageGenerator::kJahrhundertregen, "Jahrhundertregen", mfc::ControlKind::Edit},
    {CDlgDrainageGenerator::kCoefficient, "Abflussbeiwert", mfc::ControlKind::Edit},
    {CDlgDrainageGenerator::kChooseCoefficient, "Abflussbeiwert aus Tabelle auswählen",
     mfc::ControlKind::Button},
    {2749, "Bilanz", mfc::ControlKind::Static},
    {CDlgDrainageGenerator::kBalance, "Bilanztext", mfc::ControlKind::Edit},
    {CDlgDrainageGenerator::kPlaceDrain, "Dachablauf zeichnen...", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kPartsList, "Dachablauf-Stückliste...", mfc::ControlKind::Button},
    {2750, "Höhen", mfc::ControlKind::Static},
    {CDlgDrainageGenerator::kRoofHeight, "Dachhöhe, über 0", mfc::ControlKind::Edit},
    {CDlgDrainageGenerator::kCollectorHeight, "Sammelleitung, bezogen auf Dach",
     mfc::ControlKind::Edit},
    {CDlgDrainageGenerator::kReliefHeight, "Übergang auf Entspannung, über 0",
     mfc::ControlKind::Edit},
    {CDlgDrainageGenerator::kGroundLabel, "Grundleitung, unter 0", mfc::ControlKind::Static},
    {CDlgDrainageGenerator::kGroundHeight, "Grundleitungshöhe", mfc::ControlKind::Edit},
    {2735, "Anzeigeoptionen", mfc::ControlKind::Static},
    {CDlgDrainageGenerator::kShowGrid, "Raster zeigen", mfc::ControlKind::CheckBox},
    {CDlgDrainageGenerator::kGridStep, "Rasterweite", mfc::ControlKind::Edit},
    {CDlgDrainageGenerator::kGridStart, "Rasteranfang setzen", mfc::ControlKind::Button},
    {2755, "Leitungen", mfc::ControlKind::Static},
    {CDlgDrainageGenerator::kConnectingPipe, "Anbindeleitung zeichnen", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kCollectingPipe, "Sammelleitung zeichnen", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kGroundPipe, "Grundleitung zeichnen", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kAutoConnect, "Abläufe automatisch anbinden", mfc::ControlKind::Button},
    {CDlgDrainageGenerator::kCanvas, "Zeichenfläche", mfc::ControlKind::Static},
    {CDlgDrainageGenerator::kLog, "Protokoll", mfc::ControlKind::Edit},
    {IDOK, "&Beenden", mfc::ControlKind::Button},
};

// Removes each "&" from the caption, so "&Laden..." becomes "Laden...". The dots and the " <" of
// other captions stay part of the name.
CString dgWithoutMnemonic(const char* caption)
{
    CString text(caption);
    text.Replace("&", "");
    return text;
}

constexpr int kGenReturnKey = 0x0D;
constexpr int kGenEscapeKey = 0x1B;

bool dgGenKeyHeld(int key)
{
    // GetKeyState reports "down" in the high bit. The low bit is the toggle state and must be
    // masked out, or a key pressed earlier could look held.
    return (GetKeyState(key) & 0x8000) != 0;
}

// The window at its template size (713 × 487 dialog units at the standard dialog font) in
// pixels, and where its canvas placeholder, its log and the right-hand column sit.
constexpr RECT kGenWindowRect = {0, 0, 1070, 791};
// The placeholder is 760 by 520 pixels and ends 8 pixels before the right-hand column, which
// starts at 776.
constexpr RECT kGenCanvasRect = {8, 8, 768, 528};
// The log has the canvas's left and right edges and starts 8 pixels below it, so both keep a
// common width when the window is stretched.
constexpr RECT kGenLogRect = {8, 536, 768, 783};
// The window never gets lower than this (pixels at 96 dots per inch).
constexpr int kGenMinHeight = 830;

// The right-hand column that keeps its distance to the right edge: the drainage type switches,
// the drain buttons and the groups of heights, display options, balance and pipes.
struct tGenColumnPlace {
    int id;
    RECT rect;
};
// OnInitDialog puts each control at its rectangle and ties it to the right edge. The rectangles
// end at 1062 or earlier, which leaves a margin of 8 pixels in the template width of 1070.
const tGenColumnPlace kGenColumn[] = {
    {CDlgDrainageGenerator::kPressure, {776, 8, 916, 30}},
    {CDlgDrainageGenerator::kGravity, {920, 8, 1062, 30}},
    {2749, {776, 36, 1062, 150}},
    {2750, {776, 156, 1062, 300}},
    {CDlgDrainageGenerator::kPlaceDrain, {776, 306, 916, 330}},
    {CDlgDrainageGenerator::kPartsList, {920, 306, 1062, 330}},
    {2735, {776, 336, 1062, 420}},
    {2755, {776, 426, 1062, 560}},
    {CDlgDrainageGenerator::kUndo, {776, 566, 808, 598}},
    {CDlgDrainageGenerator::kRedo, {812, 566, 844, 598}},
    {CDlgDrainageGenerator::kChooseCoefficient, {1030, 566, 1062, 598}},
};

} // namespace

// The position in this list is also the index into m_imageButtons. DoDataExchange, imageButton and
// writePicture all rely on that pairing, so a new image button needs an entry here and a matching
// place in the member array.
const std::array<int, 18> CDlgDrainageGenerator::kImageButtons = {
    kUndo,      kRedo,       kPressure,       kGravity,        kRoofSize,          kRoofContour,
    kOptimize,  kRainValues, kDrainageNet,    kEmergencyNet,   kChooseCoefficient, kPlaceDrain,
    kPartsList, kGridStart,  kConnectingPipe, kCollectingPipe, kGroundPipe,        kAutoConnect,
};

// Gives null for an id that is not in kImageButtons. OnInitDialog uses the result without a test,
// so the ids it passes must be in that list.
CDesktopButton* CDlgDrainageGenerator::imageButton(int id)
{
    const auto it = std::find(kImageButtons.begin(), kImageButtons.end(), id);
    return it == kImageButtons.end()
               ? nullptr
               : &m_imageButtons[static_cast<std::size_t>(it - kImageButtons.begin())];
}

// The undo stack and the analysis are given the address of m_doc, so they work on the same
// document as the dialog and its canvas, not on copies.
CDlgDrainageGenerator::CDlgDrainageGenerator(CWnd* parent)
    : CDialogExt(IDD, parent), m_undo(&m_doc), m_analysis(&m_doc)
{
    setDialogName("DrainageGenerator");
    EnableResizing(TRUE);
}

CDlgDrainageGenerator::~CDlgDrainageGenerator() = default;

// Adds the controls first and then ties the click handlers to their ids. It must run before the
// rest of OnInitDialog, which moves these controls and fills them.
void CDlgDrainageGenerator::declareControls()
{
    for (const tGenControl& c : kGenControls) {
        // The name is derived from the translated caption, so the name a script has to use follows
        // the dialog's language.
        const CString caption = dgGenText(c.caption);
        const CString name = dgWithoutMnemonic(caption.GetString());
        AddControl(c.id, name.GetString(), c.kind,
                   c.kind == mfc::ControlKind::Edit ? "" : caption.GetString());
    }
    auto on = [this](int id, std::function<void()> f) { setClickHandler(id, std::move(f)); };
    on(kNew, [this] { onNew(); });
    on(kLoad, [this] { onLoad(); });
    on(kSave, [this] { onSave(); });
    on(kOptions, [this] { onOptions(); });
    on(kDraw, [this] { onDraw(); });
    on(kUndo, [this] { onUndo(false); });
    on(kRedo, [this] { onUndo(true); });
    on(kPressure, [this] { onDrainageType(0); });
    on(kGravity, [this] { onDrainageType(1); });
    on(kDrainageNet, [this] { onNetType(0); });
    on(kEmergencyNet, [this] { onNetType(1); });
    on(kShowGrid, [this] { onShowGrid(); });
    on(kGridStart, [this] { onGridStart(); });
    on(kRoofSize, [this] { onRoofSize(); });
    on(kRoofContour, [this] { onRoofContour(); });
    on(kPlaceDrain, [this] { onPlaceDrain(); });
    // The three pipe buttons share one handler and pass their own control id, which onPipe turns
    // into a pipe kind and also keeps for repeatLastCommand.
    on(kConnectingPipe, [this] { onPipe(kConnectingPipe); });
    on(kCollectingPipe, [this] { onPipe(kCollectingPipe); });
    on(kGroundPipe, [this] { onPipe(kGroundPipe); });
    on(kAutoConnect, [this] { onAutoConnect(); });
    on(kOptimize, [this] { onOptimize(); });
    on(kRainValues, [this] { onRainValues(); });
    on(kChooseCoefficient, [this] { onChooseCoefficient(); });
    // The check box is taken over at once, because it decides which fields are enabled and whether
    // their ranges are checked. If the exchange fails, nothing is refreshed.
    on(kRoofInfo, [this] {
        if (takeOverField(kRoofInfo))
            refreshAll();
    });
    on(kPartsList, [this] { onPartsList(); });
}

// The order matters: controls, layout, window size, document, canvas, and last the look of the
// buttons. The canvas is created after the window has its final size and the document is loaded,
// so its first paint shows the right content.
BOOL CDlgDrainageGenerator::OnInitDialog()
{
    declareControls();
    SetWindowText(dgGenText("Netzgenerator").GetString());
    SetRegistryPath("Software\\TARVEX\\plantools\\Dialogs", "DlgDrainageGenerator_WndPos");
    // The template's layout, then how it follows the window's size: the canvas fills what the
    // window gains, the log widens along the bottom, the right-hand column moves along.
    CDialogExt::MoveWindow(CRect(kGenWindowRect));
    MoveControl(kCanvas, CRect(kGenCanvasRect));
    MoveControl(kLog, CRect(kGenLogRect));
    CWindowResizing& resizing = GetResizing();
    // The controls are put at their template places before their alignment is set, while the
    // window still has its template size.
    for (const tGenColumnPlace& c : kGenColumn) {
        MoveControl(c.id, CRect(c.rect));
        resizing.SetAligning(c.id, CWindowResizing::kMoveRight);
    }
    resizing.SetAligning(kCanvas, CWindowResizing::kStretchBoth);
    resizing.SetAligning(kLog, CWindowResizing::kStretchWidthMoveDown);
    RestorePosition();
    CRect window;
    GetWindowRect(window);
    // A window that is too small is enlarged with its top left corner kept: 900 by 700 becomes
    // 1070 by 830. The template height of 791 is below the minimum too, so a window still at
    // template size also grows here.
    if (window.Width() < kGenWindowRect.right || window.Height() < kGenMinHeight) {
        // The template argument is needed because the rectangle's member is a LONG and Width()
        // gives an int, and std::max cannot deduce one type from two.
        window.right = window.left + std::max<int>(window.Width(), kGenWindowRect.right);
        window.bottom = window.top + std::max(window.Height(), kGenMinHeight);
        CDialogExt::MoveWindow(window);
    }
    // Without a readable definition in the drawing the dialog starts with an empty document. The
    // canvas does not exist yet, so refreshAll just fills the fields here.
    if (loadFromDrawing())
        refreshAll();
    else
        onNew();
    // onNew marks the document as modified, so the flag is cleared after it. Otherwise closing an
    // untouched dialog would ask whether to keep the changes.
    m_doc.modified = 0;
    layoutCanvas();
    AddTooltip(kUndo, dgGenText("Rückgängig"));
    AddTooltip(kRedo, dgGenText("Wiederherstellen"));
    AddTooltip(kChooseCoefficient, dgGenText("Abflussbeiwert aus Tabelle auswählen"));
    AdjustControlWidths({kRoofInfo, kShowGrid});
    imageButton(kUndo)->SetBitmap(2002);
    imageButton(kRedo)->SetBitmap(2003);
    m_undo.setButtons(imageButton(kUndo), imageButton(kRedo));
    m_undo.updateButtons();
    // Enter in an edit must never press a tool: these buttons are never the default one.
    for (int id :
         {kUndo, kRedo, kPlaceDrain, kRoofContour, kRoofSize, kConnectingPipe, kCollectingPipe,
          kGroundPipe, kAutoConnect, kPartsList, kGridStart, kOptimize, kRainValues})
        imageButton(id)->SetNeverDefault(TRUE);
    // These four work as switches that stay pressed. DoDataExchange sets their state from the
    // drainage type and net type of the document.
    for (int id : {kPressure, kGravity, kDrainageNet, kEmergencyNet})
        imageButton(id)->SetSwitch(TRUE);
    imageButton(kChooseCoefficient)->SetBitmap(1149);
    plantools::app::calcModules().query(0, 0);
    // FALSE tells the dialog manager to leave the focus alone, as layoutCanvas has already given
    // it to the canvas.
    return FALSE;
}

void CDlgDrainageGenerator::onPartsList()
{
    // The list is printed in the print language; the dialog's language comes back on every exit.
    struct PrintLanguage {
        // Construction switches the language and destruction resets it, so an early return or an
        // exception cannot leave the dialog in the print language.
        PrintLanguage()
        {
            basekit::CTranslationManager& manager = basekit::CTranslationManager::GetInstance();
            manager.SetLanguage(manager.GetActualPrintLanguage());
        }
        ~PrintLanguage() { basekit::CTranslationManager::GetInstance().ResetLanguage(); }
        // A copy would reset the language a second time when it is destroyed, possibly while the
        // list is still being built.
        PrintLanguage(const PrintLanguage&) = delete;
        PrintLanguage& operator=(const PrintLanguage&) = delete;
    } language;
    // The frame is declared after the language guard and is therefore destroyed before it, so its
    // cleanup still runs in the print language.
    std::unique_ptr<CPrintFrame> frame(
        static_cast<CPrintFrame*>(RUNTIME_CLASS(CPrintFrame)->CreateObject()));
    auto* view = static_cast<CDgPrintView*>(RUNTIME_CLASS(CDgPrintView)->CreateObject());
    view->buildPartsList(m_doc);
    frame->SetView(view, this);
    frame->StartPrinting(1);
    // The frame ends with this method, so the name of its output file is kept in the dialog.
    m_partsListFile = frame->GetOutputFile();
}

// The first call with a usable placeholder creates the view and the tools, and later calls just
// resize and repaint. An empty or missing placeholder leaves m_view null, which is why other
// methods test it.
void CDlgDrainageGenerator::layoutCanvas()
{
    CRect place;
    if (!GetDlgItemRect(kCanvas, place) || place.IsRectEmpty())
        return;
    if (!m_view) {
        m_view = std::make_unique<CDgView>(&m_doc, this);
        m_view->host = this;
        // The tools get the same document and the new view, so they are created right after it and
        // the two exist together.
        m_tools = std::make_unique<DG::tNetTools>(&m_doc, m_view.get());
        m_view->SetFocus();
    }
    // The view counts from its own corner, so just the size of the placeholder is used: {8, 8,
    // 768, 528} gives {0, 0, 760, 520}.
    m_view->setClientRect(RECT{0, 0, place.Width(), place.Height()});
    m_view->redraw();
}

// Size changes that arrive while OnInitDialog is still laying out the window are ignored, because
// the view is first created by its own call to layoutCanvas.
void CDlgDrainageGenerator::OnSizeChanged(int, int)
{
    if (m_view)
        layoutCanvas();
}

// Serves both directions of UpdateData. The fields are exchanged with the document and the
// selected roof themselves. The grid step alone goes through m_gridStep. After the roof's fields
// the saving direction ends, and the rest brings captions, switches and enabled states in line
// with the document.
void CDlgDrainageGenerator::DoDataExchange(CDataExchange* dx)
{
    // The buttons are bound to their members first, so that the code below and OnInitDialog find
    // them attached.
    for (std::size_t i = 0; i < kImageButtons.size(); ++i)
        DDX_Control(dx, kImageButtons[i], m_imageButtons[i]);
    DDX_Text(dx, kGridStep, m_gridStep);
    DDX_Text(dx, kRegenspende, m_doc.settings.regenspende);
    DDX_Text(dx, kJahrhundertregen, m_doc.settings.jahrhundertregen);
    DDX_Check(dx, kShowGrid, m_doc.settings.drawGrid);
    DDX_Check(dx, kRoofInfo, m_doc.settings.roofInfoAvailable);
    // After the first refused value nothing further is exchanged, and UpdateData reports the
    // failure to its caller.
    if (dx->failed())
        return;
    // A net type other than 1 is treated as net 0, so the height indices below stay in range.
    const int net = m_doc.actNetType == 1 ? 1 : 0;
    if (DG::tRoof* roof = m_doc.getSelectedRoof(true)) {
        DDX_Text(dx, kRoofName, roof->name);
        DDX_Text(dx, kStorageLevel, roof->storageLevel);
        // The range is checked only while roof information is switched on, because the field is
        // disabled otherwise and the user could not correct it.
        if (m_doc.settings.roofInfoAvailable)
            DDV_MinMaxDouble(dx, roof->storageLevel, 10, 1000);
        DDX_Text(dx, kOverflowEdge, roof->overflowEdgeHeight);
        // The upper limit depends on the storage level, so that field must be exchanged first. A
        // storage level of 60 allows an edge height from 1 to 59.
        if (m_doc.settings.roofInfoAvailable)
            DDV_MinMaxDouble(dx, roof->overflowEdgeHeight, 1, roof->storageLevel - 1);
        DDX_Text(dx, kCoefficient, roof->abflussbeiwert);
        DDV_MinMaxDouble(dx, roof->abflussbeiwert, 0, 1);
        DDX_Text(dx, kRoofHeight, roof->heights[0]);
        // heights[0] is the roof, 1 to 3 belong to net 0 and 4 to 6 to net 1, in the order
        // collector, relief, ground. For net 1 the collector is therefore 1 + 3 = 4.
        DDX_Text(dx, kCollectorHeight, roof->heights[1 + 3 * net]);
        DDX_Text(dx, kReliefHeight, roof->heights[2 + 3 * net]);
        DDX_Text(dx, kGroundHeight, roof->heights[3 + 3 * net]);
    } else if (!dx->m_bSaveAndValidate) {
        // Without a selected roof the fields are blanked for display. When saving, they are left
        // alone, since there is no roof to take their values.
        for (int id : {kRoofName, kStorageLevel, kOverflowEdge, kRoofHeight, kCollectorHeight,
                       kReliefHeight, kGroundHeight, kCoefficient})
            SetDlgItemText(id, "");
    }
    if (dx->failed())
        return;
    if (dx->m_bSaveAndValidate) {
        // The step is read into m_gridStep and checked before it is copied. An entry of 50 is
        // refused, and the document keeps its old step.
        DDV_MinMaxInt(dx, m_gridStep, 100, 10000);
        if (!dx->failed())
            m_doc.settings.gridStep = m_gridStep;
        return;
    }
    // DDX_Text above has already shown the previous m_gridStep, so the document's value is fetched
    // here and written over it.
    m_gridStep = m_doc.settings.gridStep;
    SetDlgItemInt(kGridStep, UINT(m_gridStep));
    CheckDlgButton(kPressure, m_doc.actDrainageType == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kGravity, m_doc.actDrainageType == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kDrainageNet, net == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kEmergencyNet, net == 1 ? BST_CHECKED : BST_UNCHECKED);
    // The same button and the same pipe kind serve both nets. Just the caption changes, from the
    // ground pipe of net 0 to the outlet pipe of net 1.
    SetDlgItemText(
        kGroundPipe,
        dgGenText(net == 0 ? "Grundleitung zeichnen" : "Auslaufleitung zeichnen").GetString());
    SetDlgItemText(
        kGroundLabel,
        dgGenText(net == 0 ? "Grundleitung, unter 0" : "Notausgang, über 0").GetString());
    updateBalance();
    const BOOL info = m_doc.settings.roofInfoAvailable ? TRUE : FALSE;
    SetDlgItemText(
        kRoofSize,
        dgGenText(info ? "Dachgröße eingeben..." : "Zeichenfläche eingeben...").GetString());
    GetDlgItem(kGridStep)->EnableWindow(m_doc.settings.drawGrid ? TRUE : FALSE);
    for (int id : {kRoofName, kStorageLevel, kOverflowEdge, kOptimize, kRegenspende,
                   kJahrhundertregen, kCoefficient, kRainValues, kChooseCoefficient})
        GetDlgItem(id)->EnableWindow(info);
    // The relief height can be edited only for drainage type 0, the type that the kPressure button
    // selects.
    GetDlgItem(kReliefHeight)->EnableWindow(m_doc.actDrainageType == 0 ? TRUE : FALSE);
}

// The balance settings are read from the store on each call, so a changed setting shows up the
// next time the fields are refreshed.
void CDlgDrainageGenerator::updateBalance()
{
    const DG::tBalance b = DG::computeBalance(m_doc, DG::tBalanceSettings::read(dgStore()));
    SetDlgItemText(kBalance, DG::balanceText(b).GetString());
}

// Writes the document into the fields, which overwrites typed text that takeOverField has not yet
// read. Before the canvas exists, just the fields are refreshed.
void CDlgDrainageGenerator::refreshAll()
{
    if (m_view)
        m_view->redraw();
    UpdateData(FALSE);
}

// With newLine false the text continues the last line. An empty log gets no leading line break.
void CDlgDrainageGenerator::logLine(bool newLine, const CString& text)
{
    CString add = text;
    // Edit controls need "\r\n". Breaks are first reduced to "\n", because replacing "\n" directly
    // would turn an existing "\r\n" into "\r\r\n".
    add.Replace("\r\n", "\n");
    add.Replace("\n", "\r\n");
    if (newLine && !m_log.IsEmpty())
        m_log += "\r\n";
    m_log += add;
    SetDlgItemText(kLog, m_log.GetString());
}

// m_lastDraw holds the id of the drawing button used last, set by onPlaceDrain and onPipe. With
// another value nothing happens.
void CDlgDrainageGenerator::repeatLastCommand()
{
    switch (m_lastDraw) {
    case kPlaceDrain:
        onPlaceDrain();
        break;
    case kConnectingPipe:
    case kCollectingPipe:
    case kGroundPipe:
        onPipe(m_lastDraw);
        break;
    default:
        break;
    }
}

// Handles the names that start with "@". "@click" takes canvas pixels, "@point" takes model
// coordinates and "@key" takes Delete, Space or Enter. A value that does not fit falls through to
// the error at the end.
tvx::Status CDlgDrainageGenerator::scriptedInput(const std::string& name, const std::string& value)
{
    if (!m_view)
        return tvx::Error{ERROR_INVALID_PARAMETER, "the canvas is not open"};
    double x = 0, y = 0;
    // Scripted points are typed: one that is no finite number is no point, and a click beyond the
    // screen's integers lands on its edge, as on the canvas.
    const bool pair =
        std::sscanf(value.c_str(), "%lf,%lf", &x, &y) == 2 && std::isfinite(x) && std::isfinite(y);
    if ((name == "@click" || name == "@point") && pair) {
        // A click on the canvas while no tool runs: selection.
        m_view->redraw();
        // Converting a double that does not fit into an int is undefined in C++, so pixel values
        // are limited first: 1e12 becomes 1e9. Model points are converted by the view instead.
        const POINT at = name == "@point" ? m_view->modelToScreen(DG::Point2d(x, y))
                                          : POINT{static_cast<int>(std::clamp(x, -1e9, 1e9)),
                                                  static_cast<int>(std::clamp(y, -1e9, 1e9))};
        // Press and release are sent as a pair, so the script's click is complete and the view is
        // not left with the button down.
        m_view->OnLButtonDown(at, false);
        m_view->OnLButtonUp(at, false);
        return tvx::success();
    }
    if (name == "@key") {
        // An unknown key name gives 0, which skips the call and ends in the error below.
        const int key = value == "Delete"  ? DG::kKeyDelete
                        : value == "Space" ? DG::kKeySpace
                        : value == "Enter" ? DG::kKeyEnter
                                           : 0;
        if (key != 0) {
            m_view->PreTranslateKey(key);
            return tvx::success();
        }
    }
    return tvx::Error{ERROR_INVALID_PARAMETER,
                      "the canvas cannot take " + name + "=\"" + value + "\""};
}

// Imitates a user who types into a field and leaves it: the control is set, its id is marked as
// changed, and the entry is checked and taken over. A refused entry is reported to the script as
// an error.
tvx::Status CDlgDrainageGenerator::setControlValue(const std::string& name,
                                                   const std::string& value)
{
    if (!name.empty() && name[0] == '@')
        return scriptedInput(name, value);
    // The base class must write the control first, because takeOverField reads the value back from
    // it.
    auto status = CDialogExt::setControlValue(name, value);
    if (!status)
        return status;
    const CWnd* control = findControl(name);
    const int id = control ? control->GetDlgCtrlID() : 0;
    switch (id) {
    case kRoofName:
    case kStorageLevel:
    case kOverflowEdge:
    case kRoofHeight:
    case kCollectorHeight:
    case kReliefHeight:
    case kGroundHeight:
        // Without this mark takeOverField would return true at once and the value would not reach
        // the document.
        m_changed.insert(id);
        if (!takeOverField(id))
            return tvx::Error{mfc::kRefusedByCheck, "the entry does not pass the check"};
        break;
    case kGridStep:
        m_changed.insert(id);
        if (!takeOverField(id))
            return tvx::Error{mfc::kRefusedByCheck, "the entry does not pass the check"};
        // The grid is part of the canvas, so a new step needs a repaint. The rain values and the
        // coefficient below need just a new balance.
        refreshAll();
        break;
    case kRegenspende:
    case kJahrhundertregen:
    case kCoefficient:
        m_changed.insert(id);
        if (!takeOverField(id))
            return tvx::Error{mfc::kRefusedByCheck, "the entry does not pass the check"};
        updateBalance();
        break;
    default:
        break;
    }
    return status;
}

// True means that the document agrees with the field, also when there was nothing to take over.
// UpdateData reads all the fields, so a bad value in another field can make this one fail. The
// mark then stays, and the next call tries again.
bool CDlgDrainageGenerator::takeOverField(int id)
{
    // The check box for roof information gets no mark in m_changed, so it is let through here on
    // each call.
    if (id != kRoofInfo && !m_changed.count(id))
        return true;
    if (!UpdateData(TRUE))
        return false;
    m_doc.modified = 1;
    m_changed.erase(id);
    return true;
}

// Paints the scene, then the overlay on top of it, then the buttons, and writes the result as SVG.
// It fails while the canvas does not exist.
tvx::Status CDlgDrainageGenerator::writePicture(const std::string& path)
{
    if (!m_view)
        return tvx::Error{ERROR_INVALID_PARAMETER, "the canvas is not open"};
    // The picture starts at the canvas's corner: the canvas, then the image buttons where the
    // window shows them.
    CRect window;
    GetWindowRect(window);
    CRect canvas;
    GetDlgItemRect(kCanvas, canvas);
    // The picture leaves out what lies left of and above the canvas. A window of 1070 by 830 with
    // the canvas at 8, 8 gives 1062 by 822 pixels.
    CDC dc(window.Width() - canvas.left, window.Height() - canvas.top);
    m_view->paintScene(dc);
    m_view->paintOverlay(dc);
    for (std::size_t i = 0; i < kImageButtons.size(); ++i) {
        CRect place;
        if (!GetDlgItemRect(kImageButtons[i], place) || place.IsRectEmpty() ||
            !m_imageButtons[i].IsWindowVisible())
            continue;
        // Moves the button from window coordinates to picture coordinates: a left edge at 776
        // becomes 768 when the canvas starts at 8.
        place.OffsetRect(-canvas.left, -canvas.top);
        m_imageButtons[i].PaintFace(dc, place);
    }
    return dc.writeSvg(path);
}

// Returns 1 when the definition was written and 0 when a field fails its check or there is no
// store. On 0, onDraw stops and mayClose keeps the window open.
int CDlgDrainageGenerator::storeInDrawing()
{
    if (!UpdateData(TRUE))
        return 0;
    TARVEXVARS* store = dgStore();
    if (!store)
        return 0;
    CString text;
    m_doc.writeToString(text);
    // make is tried first, and set writes the text unless make answers 2.
    if (store->make("DrainageDefinition", text, 0) != 2)
        store->set("DrainageDefinition", text, 0, 0);
    // The document now matches the drawing, so mayClose has nothing more to ask.
    m_doc.modified = 0;
    return 1;
}

// A drawing without a definition gives 0 without a message. A definition that cannot be read gives
// 0 after a message, if there is an error text. In both cases OnInitDialog goes on with an empty
// document.
int CDlgDrainageGenerator::loadFromDrawing()
{
    TARVEXVARS* store = dgStore();
    CString text;
    if (!store || !store->get("DrainageDefinition", text, 0))
        return 0;
    if (m_doc.readFromString(text)) {
        if (!CDgFiler::lastLeftOut.IsEmpty())
            host::editor::acutPrintf("\n%s\n", CDgFiler::lastLeftOut.GetString());
        UpdateData(FALSE);
        return 1;
    }
    if (!CDgFiler::lastErrorText.IsEmpty())
        AfxMessageBox(CDgFiler::lastErrorText.GetString(), MB_ICONEXCLAMATION);
    return 0;
}

void CDlgDrainageGenerator::onNew()
{
    // The undo steps in this dialog have two halves: the snapshot is taken before the change and
    // pushed once the change is certain. If the user answers no, it is not pushed and the undo
    // list gains no step.
    m_undo.takeSnapshot();
    if (!m_doc.isEmpty()) {
        if (AfxMessageBox(dgGenText("Aktuelles Entwässerungsnetz verwerfen?").GetString(),
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        m_undo.pushSnapshot();
    }
    m_doc.clear();
    m_doc.modified = 1;
    UpdateData(FALSE);
    refreshAll();
}

void CDlgDrainageGenerator::onLoad()
{
    CString filter;
    filter.Format("%s|*.drainage|", dgGenText("Entwässerungsdateien").GetString());
    CFileDialog chooser(TRUE, "drainage", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        filter.GetString(), this);
    // lpstrTitle stores just a pointer, so the text must live in a variable until DoModal returns.
    // A temporary would be gone by then.
    const CString title = dgGenText("Entwässerungsnetz laden");
    chooser.m_ofn.lpstrTitle = title.GetString();
    if (chooser.DoModal() != IDOK)
        return;
    // Reading replaces the document, so the state for undo must be taken before it. It is pushed
    // only if the file could be read.
    m_undo.takeSnapshot();
    if (m_doc.readFromFile(chooser.GetPathName())) {
        // What the reader left out is named with the file; the rest of it is read.
        if (!CDgFiler::lastLeftOut.IsEmpty())
            host::editor::acutPrintf("\n%s: %s\n", chooser.GetPathName().GetString(),
                                     CDgFiler::lastLeftOut.GetString());
        // The loaded net differs from the definition stored in the drawing, so closing the dialog
        // must offer to keep it.
        m_doc.modified = 1;
        m_undo.pushSnapshot();
        refreshAll();
        return;
    }
    // A specific error text is shown alone. Without one the user gets a general sentence, followed
    // by the reader's reason if there is one.
    CString why = CDgFiler::lastErrorText;
    if (why.IsEmpty()) {
        // The reader's reason tells the user what is wrong with the file.
        why = dgGenText("Diese Datei enthält kein Entwässerungsnetz.");
        if (!CDgFiler::lastReadReason.IsEmpty()) {
            why += "\n";
            why += CDgFiler::lastReadReason;
        }
    }
    AfxMessageBox(why.GetString(), MB_ICONEXCLAMATION);
}

// Saving to a file leaves the modified flag as it is, because the flag stands for changes not yet
// stored in the drawing, which storeInDrawing writes.
void CDlgDrainageGenerator::onSave()
{
    CString filter;
    filter.Format("%s|*.drainage|", dgGenText("Entwässerungsdateien").GetString());
    CFileDialog chooser(FALSE, "drainage", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        filter.GetString(), this);
    const CString title = dgGenText("Entwässerungsnetz speichern");
    chooser.m_ofn.lpstrTitle = title.GetString();
    if (chooser.DoModal() != IDOK)
        return;
    if (!m_doc.writeToFile(chooser.GetPathName()))
        AfxMessageBox(dgGenText("Datei konnte nicht gespeichert werden.").GetString(), MB_ICONSTOP);
}

void CDlgDrainageGenerator::onOptions()
{
    CDlgDgOptions options(&m_doc, nullptr);
    options.DoModal();
}

// Checks the heights, lets the analysis complete the net, stores the definition and then draws.
// The dialog closes only if drawing succeeds, so after a failure the user can correct the input.
void CDlgDrainageGenerator::onDraw()
{
    // checkRoofHeights compares screen rectangles and screen points, so the view is brought up to
    // date before the check.
    if (m_view)
        m_view->redraw();
    // The loop stops at the first roof with a bad height, so the user corrects one roof at a time.
    for (DG::tRoof& roof : m_doc.roofs) {
        int net = 0;
        const int focus = DG::checkRoofHeights(m_doc, roof, net);
        if (focus == 0)
            continue;
        // The roof is selected before the fields are refreshed, so that they show the heights the
        // message is about.
        if (m_view)
            m_view->selectEntity(&roof);
        if (net == 0) {
            m_doc.actNetType = 0;
            UpdateData(FALSE);
            AfxMessageBox(dgGenText("Eine der angegebenen Höhen ist unzulässig.").GetString(),
                          MB_ICONEXCLAMATION);
        } else {
            onNetType(1);
            AfxMessageBox(
                dgGenText("Eine der angegebenen Höhen für die Notentwässerung ist unzulässig.")
                    .GetString(),
                MB_ICONEXCLAMATION);
        }
        // The focus is set after the message box has closed, because the box takes the focus while
        // it is open.
        if (CWnd* field = GetDlgItem(focus))
            field->SetFocus();
        return;
    }
    // The definition is stored after these three steps, so what they change in the document is
    // saved with it.
    m_analysis.rebuild();
    m_analysis.splitCollectors();
    m_analysis.placeOutlets();
    if (!storeInDrawing())
        return;
    bool drawn = false;
    {
        // The inner block gives the focus back and ends the wait cursor before EndDialog is
        // called.
        plantools::app::SwitchToAcadGuard focus(this);
        CWaitCursor wait;
        CDgDrawer drawer(&m_doc);
        drawn = drawer.draw();
    }
    if (drawn)
        EndDialog(IDOK);
}

void CDlgDrainageGenerator::onUndo(bool redo)
{
    if (redo)
        m_undo.redo();
    else
        m_undo.undo(true);
    logLine(true, dgGenText(redo ? "Wiederherstellen" : "Rückgängig"));
    refreshAll();
}

// The type also sets the default overflow edge height for new roofs, 55 for type 0 and 35
// otherwise, and decides whether the relief height can be edited.
void CDlgDrainageGenerator::onDrainageType(int type)
{
    m_doc.actDrainageType = type;
    refreshAll();
}

// When net 1 is chosen and the collector and ground heights of the selected roof are both 0, net 1
// starts with the heights of net 0. Heights 9, 2 and -1 at indices 1 to 3 are then copied to 4 to
// 6. Otherwise the values stay as they are.
void CDlgDrainageGenerator::onNetType(int type)
{
    m_doc.actNetType = type;
    if (type == 1)
        if (DG::tRoof* roof = m_doc.getSelectedRoof(true))
            if (roof->heights[4] == 0.0 && roof->heights[6] == 0.0)
                for (int k = 1; k <= 3; ++k)
                    roof->heights[k + 3] = roof->heights[k];
    UpdateData(FALSE);
}

void CDlgDrainageGenerator::onShowGrid()
{
    m_doc.modified = 1;
    refreshAll();
}

void CDlgDrainageGenerator::onGridStart()
{
    if (!m_view)
        return;
    m_view->setPipeTool(0, 0);
    DG::Point2d p;
    // If no point comes back, the grid keeps its old start and the document is not marked as
    // modified.
    if (m_view->getPoint(nullptr, dgGenText("Punkt angeben: "), p)) {
        m_doc.settings.gridStartPnt = p;
        m_doc.modified = 1;
        m_view->redraw();
    }
}

void CDlgDrainageGenerator::onRoofSize()
{
    if (m_doc.roofs.empty())
        m_doc.roofs.emplace_back();
    DG::tRoof& roof = m_doc.roofs.front();
    // Written as a negated comparison, the test also catches NaN, which would pass a check for "<=
    // 0".
    if (!(roof.overflowEdgeHeight > 0))
        roof.overflowEdgeHeight = m_doc.actDrainageType == 0 ? 55 : 35;
    CDlgRoofSize size(this);
    size.size = roof.rectSize;
    if (size.DoModal() != IDOK)
        return;
    // The undo step is recorded after the user confirms the size, so a cancelled dialog adds none.
    m_undo.pushCurrent();
    // The roof is fetched again, because a reference into a vector becomes invalid if the vector
    // is reallocated.
    DG::tRoof& first = m_doc.roofs.front();
    first.useRectSize = 1;
    first.rectSize = size.size;
    // The size is entered in metres and the contour is kept in millimetres: 20 by 10 becomes 20000
    // by 10000.
    const double x = size.size.x * 1000, y = size.size.y * 1000;
    // The rectangle starts at the origin and its corners run in order around it, with no repeated
    // closing point.
    first.coord = {DG::Point2d(0, 0), DG::Point2d(x, 0), DG::Point2d(x, y), DG::Point2d(0, y)};
    // The saved view point and zoom belong to the previous contour, so their use is switched off
    // before the repaint.
    m_doc.settings.useViewPoint = 0;
    m_doc.settings.useZoomScale = 0;
    m_doc.modified = 1;
    refreshAll();
}

// Replaces the contour of the selected roof, or adds a roof if none is selected. If the input
// gives no polygon, it returns before anything is changed or recorded for undo.
void CDlgDrainageGenerator::onRoofContour()
{
    std::vector<host::geom::Point3d> points;
    {
        // The guard covers just the input in the drawing, so the dialog has the focus again before
        // the document is changed.
        plantools::app::SwitchToAcadGuard focus(this);
        if (DG::inputPolygon(points) == 0)
            return;
    }
    const double unit = DG::drawingUnit(dgStore());
    m_undo.pushCurrent();
    DG::tRoof* target = m_doc.getSelectedRoof(false);
    if (!target) {
        // A further roof starts as a copy of the last one, so it takes over its settings and
        // heights. Its contour is replaced below.
        if (m_doc.roofs.empty())
            m_doc.roofs.emplace_back();
        else
            m_doc.roofs.push_back(DG::tRoof(m_doc.roofs.back()));
        // The pointer is taken after the vector has grown, since growth can move the roofs to new
        // memory.
        target = &m_doc.roofs.back();
        if (!(target->overflowEdgeHeight > 0))
            target->overflowEdgeHeight = m_doc.actDrainageType == 0 ? 55 : 35;
    }
    target->coord.clear();
    for (const host::geom::Point3d& p : points)
        target->coord.emplace_back(p.x / unit, p.y / unit);
    // The contour now comes from picked points, so the stored rectangle size no longer describes
    // it.
    target->useRectSize = 0;
    m_doc.settings.roofInfoAvailable = 1;
    m_doc.settings.useViewPoint = 0;
    m_doc.settings.useZoomScale = 0;
    m_doc.modified = 1;
    refreshAll();
}

void CDlgDrainageGenerator::onPlaceDrain()
{
    if (m_doc.roofs.empty()) {
        AfxMessageBox("Bitte zuerst eine Zeichenfläche eingeben.", MB_ICONINFORMATION);
        return;
    }
    DG::tRoof* roof = m_doc.getSelectedRoof(true);
    if (!roof) {
        AfxMessageBox("Bitte zuerst ein Dach auswählen.", MB_ICONINFORMATION);
        return;
    }
    DG::RoofDrainChooser& choose = DG::roofDrainChooser();
    // An empty function must not be called, since std::function would throw, so the user is told
    // through the log instead.
    if (!choose) {
        logLine(true, dgGenText("Die Auswahl der Dachabläufe ist in dieser Version nicht "
                                "verfügbar."));
        return;
    }
    DG::tSymbol model(DG::kRoofDrainSymbol, CString(), DG::Point2d(0, 0));
    bool withGuideLine = false;
    // Nothing is placed if the user cancels, if the chooser left the symbol without data, or if
    // there is no canvas.
    if (!choose(this, m_doc, *roof, model, withGuideLine) || !model.data || !m_view)
        return;
    // A row along a guide line is a single undo step. Drains placed one by one each get their own,
    // and the loop runs until a placement is ended without a drain.
    if (withGuideLine) {
        m_undo.takeSnapshot();
        if (m_view->placeRoofDrainRow(model))
            m_undo.pushSnapshot();
    } else {
        for (;;) {
            m_undo.takeSnapshot();
            if (!m_view->placeRoofDrain(model))
                break;
            m_undo.pushSnapshot();
        }
    }
    m_lastDraw = kPlaceDrain;
}

// Collects the points of a pipe until getPoint gives no further one. The caller must have checked
// m_view. The result is 1 only with at least two points.
int CDlgDrainageGenerator::inputPoints(DG::tPipeline& pipe)
{
    m_view->setPipeTool(pipe.pipeType, 1);
    CString prompt;
    // The translated text is used as a format string, so each translation must contain exactly one
    // "%d" for the point number.
    prompt.Format(dgGenText("%d. Punkt angeben: ").GetString(), 1);
    DG::Point2d p;
    if (!m_view->getPoint(nullptr, prompt, p))
        return 0;
    pipe.coord.push_back(p);
    for (;;) {
        prompt.Format(dgGenText("%d. Punkt angeben: ").GetString(),
                      static_cast<int>(pipe.coord.size()) + 1);
        const DG::Point2d base = pipe.coord.back();
        if (!m_view->getPoint(&base, prompt, p))
            break;
        // A second click on the same spot is dropped, so the pipe gets no segment of zero length.
        // The prompt then asks for the same number again.
        if (!(p == base))
            pipe.coord.push_back(p);
    }
    return pipe.coord.size() > 1 ? 1 : 0;
}

// The pipe belongs to this method until it is handed to the active net. If the input is given up,
// the pipe is destroyed and the document stays unchanged.
int CDlgDrainageGenerator::drawPipe(int kind)
{
    auto pipe = std::make_unique<DG::tPipeline>();
    pipe->pipeType = kind;
    if (!m_view || !inputPoints(*pipe))
        return 0;
    m_doc.getActiveNet().append(std::move(pipe));
    m_doc.modified = 1;
    return 1;
}

void CDlgDrainageGenerator::onPipe(int control)
{
    // Turns the id of the button into the pipe kind used in the document. The two sets of
    // constants share their names but live in different scopes.
    const int kind = control == kConnectingPipe   ? DG::kConnectingPipe
                     : control == kCollectingPipe ? DG::kCollectingPipe
                                                  : DG::kGroundPipe;
    const char* name = control == kConnectingPipe   ? "Anbindeleitung"
                       : control == kCollectingPipe ? "Sammelleitung"
                       : m_doc.actNetType == 0      ? "Grundleitung"
                                                    : "Auslaufleitung";
    logLine(true, dgGenText(name));
    m_undo.takeSnapshot();
    if (drawPipe(kind)) {
        m_undo.pushSnapshot();
        refreshAll();
    }
    // The button is remembered even if no pipe came about, so repeating offers the same tool
    // again.
    m_lastDraw = control;
}

void CDlgDrainageGenerator::onAutoConnect()
{
    m_analysis.rebuild();
    m_tools->connectDrains();
}

void CDlgDrainageGenerator::onOptimize()
{
    m_analysis.rebuild();
    // The optimiser works on the document itself, so the snapshot is taken before it. It is pushed
    // only for a successful result, and the other outcomes add no undo step.
    m_undo.takeSnapshot();
    const DG::tOptimizeResult r =
        DG::optimizeWaterHead(m_doc, DG::tBalanceSettings::read(dgStore()));
    switch (r.outcome) {
    case DG::EOptimize::NoRoof:
        AfxMessageBox("Bitte zuerst ein Dach auswählen.", MB_ICONEXCLAMATION);
        return;
    case DG::EOptimize::NoDrains:
        AfxMessageBox(dgGenText("Es fehlen Dachabläufe für das ausgewählte Dach.").GetString(),
                      MB_ICONEXCLAMATION);
        return;
    // This outcome ends without a message, unlike the others.
    case DG::EOptimize::NoLoad:
        return;
    case DG::EOptimize::NotOptimised:
        AfxMessageBox(dgGenText("Stauhöhe konnte nicht weiter optimiert werden.").GetString(),
                      MB_ICONINFORMATION);
        return;
    case DG::EOptimize::Optimised:
        break;
    }
    CString text;
    // "%.0f" rounds to whole millimetres for display, so 54.6 is shown as 55. The document keeps
    // the exact value.
    text.Format("%s\n\n%s: %.0f %s\n%s: %.0f %s", dgGenText("Optimierung erfolgreich.").GetString(),
                dgGenText("Stauhöhe alt").GetString(), r.oldHead, dgGenText("mm").GetString(),
                dgGenText("Stauhöhe neu").GetString(), r.newHead, dgGenText("mm").GetString());
    m_undo.pushSnapshot();
    UpdateData(FALSE);
    AfxMessageBox(text.GetString(), MB_ICONINFORMATION);
}

void CDlgDrainageGenerator::onRainValues()
{
    // The design rainfall comes from the sewerage calculation module, which is not part of this
    // suite's modules yet: without it nothing happens.
    if (!plantools::app::calcModules().get(3))
        return;
    // Both values in the document are replaced, by 300 and 500 if the store has no usable ones.
    DG::designRainfall(dgStore(), m_doc.settings.regenspende, m_doc.settings.jahrhundertregen);
    m_doc.modified = 1;
    UpdateData(FALSE);
}

void CDlgDrainageGenerator::onChooseCoefficient()
{
    DG::tRoof* roof = m_doc.getSelectedRoof(true);
    if (!roof) {
        AfxMessageBox("Bitte zuerst ein Dach auswählen.", MB_ICONINFORMATION);
        return;
    }
    if (DG::chooseRunoffCoefficient(this, roof->abflussbeiwert)) {
        m_doc.modified = 1;
        UpdateData(FALSE);
    }
}

// An unmodified document closes at once. Cancel keeps the window, and no closes it without storing
// the changes.
bool CDlgDrainageGenerator::mayClose()
{
    if (!m_doc.modified)
        return true;
    const int answer =
        AfxMessageBox(dgGenText("Sollen die letzten Änderungen übernommen werden?").GetString(),
                      MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDNO)
        return true;
    // If storing fails, for example because a field does not pass its check, the window stays open
    // and the changes are not lost.
    return storeInDrawing() != 0;
}

// Enter and a click on the button both arrive here, so the key state tells them apart: a mouse
// click comes without Enter held and goes on to mayClose.
void CDlgDrainageGenerator::OnOK()
{
    // Enter in an edit reaches the dialog as its default button: the window stays.
    if (dgGenKeyHeld(kGenReturnKey))
        return;
    if (mayClose())
        EndDialog(IDOK);
}

// While the canvas is busy, the first cancel ends its action whether or not Escape is held. A
// later one, with Escape not held, can then close the window.
void CDlgDrainageGenerator::OnCancel()
{
    // Escape cancels what the canvas is doing rather than closing the window.
    if (dgGenKeyHeld(kGenEscapeKey) || (m_view && m_view->isBusy())) {
        if (m_view)
            m_view->cancel();
        return;
    }
    if (mayClose())
        EndDialog(IDCANCEL);
}

namespace plantools::drainage {

void entwGeneratorCommand()
{
    // Declared before the dialog, the guard is destroyed after it, so the module's resources stay
    // selected for the dialog's whole life.
    plantools::app::ModuleResourceGuard resources;
    auto dialog = std::make_unique<CDlgDrainageGenerator>(nullptr);
    dialog->DoModal();
}

} // namespace plantools::drainage
