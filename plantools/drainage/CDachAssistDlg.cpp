// The roof assistant with its flat-roof and box-gutter pages, the area pick and DACHASSISTENT.
#include "plantools/drainage/CDachAssistDlg.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/drainage/CDlgDrainageGenerator.h"
#include "plantools/drainage/DrainSizing.h"
#include "plantools/drainage/RunoffCoefficients.h"

#include "platform/basekit/CHelpManager.h"
#include "platform/basekit/CursorInWindow.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Ads.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDynLinkLibrary.h"

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

using plantools::app::translate;

namespace {

// Runs a modeless assistant that collects the values of a flat roof or a box gutter, checks them
// and hands itself to the drawing functions. The assistant holds the values; its two tab pages
// read and write them through owner(), so a page must not outlive it. An exchange towards the
// controls starts at the assistant and goes on to the page in front, while reading back is asked
// of assistant and page separately. The runoff coefficient is kept outside the dialog and shared
// through roofAssistRunoffCoefficient. dachAssistentCommand creates the one instance,
// releaseRoofAssistant destroys it.
CDachAssistDlg* g_roofAssistant = nullptr;
double g_runoffCoefficient = 1.0;

constexpr const char* kAssistRegistryKey = "Software\\TARVEX\\plantools\\Dialogs";
// acedGetPoint returns a plain int, so the keyword status is converted once for the comparison in
// pickAreaFromDrawing.
constexpr int kAssistKeyword = static_cast<int>(host::editor::PromptStatus::Keyword);
// The template's size in pixels: where the window stands until the user has moved it, and the
// placeholder the pages take.
constexpr int kAssistWidth = 330;
constexpr int kAssistHeight = 420;
const CRect kAssistPageRect(10, 120, 320, 360);

// Asked anew on each call rather than stored, since the drawing type can change while the
// assistant is open.
bool assistScheme()
{
    return roofDrainDrawingType() == 1;
}

TARVEXVARS* assistStore()
{
    return plantools::app::settingsStore();
}

// An edit named by its label, a static with its caption, a button with its caption; image
// buttons are named for what they pick and show their tooltip as caption until the bitmap is
// there.
struct AssistControl {
    int id;
    const char* name;
    mfc::ControlKind kind;
    const char* caption = nullptr;
};

// An explicit caption goes first; without one, edits, list boxes and images stay without caption
// and the other kinds show their translated name.
void declareAssistControls(CWnd& dialog, std::initializer_list<AssistControl> controls)
{
    for (const AssistControl& c : controls) {
        CString caption;
        if (c.caption)
            caption = translate(c.caption);
        else if (c.kind != mfc::ControlKind::Edit && c.kind != mfc::ControlKind::ListBox &&
                 c.kind != mfc::ControlKind::Image)
            caption = translate(c.name);
        dialog.AddControl(c.id, c.name, c.kind, caption.GetString());
    }
}

// A page's values taken over as when an edit loses the focus: into the members and back, so that
// rounding and refusals show at once.
tvx::Status takeOverPage(CDialog& page)
{
    // On a refusal the values are not written back, so the text the user entered stays in the
    // control.
    if (!page.UpdateData(TRUE))
        return tvx::Error{mfc::kRefusedByCheck, "the entry does not pass the check"};
    page.UpdateData(FALSE);
    return tvx::success();
}

// After a user's entry in one of the page's edits.
tvx::Status takeOverEdit(CDialog& page, const CWnd* control)
{
    // Check boxes, buttons and the like have no text to take over, and a missing control counts as
    // success here.
    if (!control || control->state().kind != mfc::ControlKind::Edit)
        return tvx::success();
    return takeOverPage(page);
}

// A page's two buttons that pick an area: bound, showing the pick bitmap with the tooltip, never
// pressed by Enter.
void initPickButtons(CModelessDialog& page,
                     std::initializer_list<std::pair<int, CDesktopButton*>> buttons)
{
    // This exchange object serves only to bind the buttons; no values pass through it. SetBitmap
    // and SetNeverDefault need the bound button, so DDX_Control comes first.
    CDataExchange bind(&page, FALSE);
    for (const auto& [id, button] : buttons) {
        DDX_Control(&bind, id, *button);
        (void)button->SetBitmap(1147);
        button->SetNeverDefault(TRUE);
        page.AddTooltip(id, translate("Fläche aus Zeichnung abgreifen"));
    }
}

// The picked area goes into the member the button stands for; the assistant and the page show it.
template <typename Page> void pickInto(Page& page, double CDachAssistDlg::*member)
{
    CDachAssistDlg* owner = page.owner();
    if (!owner)
        return;
    // The pick goes into a local variable, so a cancelled or refused one leaves the assistant's
    // value as it was.
    double area = 0.0;
    if (!pickAreaFromDrawing(owner, area))
        return;
    owner->*member = area;
    // The assistant's refresh updates only the page in front, so the calling page is updated by
    // itself afterwards.
    owner->refresh();
    page.UpdateData(FALSE);
}

// Shoelace formula in the XY plane; Z plays no part. For the corners (0,0), (4,0), (4,3), (0,3)
// the products add up to 0 + 12 + 12 + 0 = 24, which gives 12. The modulo joins the last corner to
// the first, so the start point must not be repeated in the list. fabs makes the drawing direction
// irrelevant, and one or two points give 0.
double polygonArea(const std::vector<host::geom::Point3d>& points)
{
    double twice = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const host::geom::Point3d& a = points[i];
        const host::geom::Point3d& b = points[(i + 1) % points.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2.0;
}

} // namespace

// Hands out a reference, so callers can also set the coefficient; an open assistant shows the new
// value at its next refresh.
double& roofAssistRunoffCoefficient()
{
    return g_runoffCoefficient;
}

// ---- the flat-roof page ----------------------------------------------------------------------

CDachAssistFlachdachDlg::CDachAssistFlachdachDlg() : CModelessDialog(IDD)
{
    setDialogName("DachAssistFlachdach");
    declareAssistControls(
        *this, {{kName, "Bezeichnung", mfc::ControlKind::Edit},
                {kStorageLevel, "maximal zulässige Stauhöhe", mfc::ControlKind::Edit},
                {kOverflowEdge, "Höhe bis Überlaufkante", mfc::ControlKind::Edit},
                {kFacadeArea, "zus. Fassadenfläche", mfc::ControlKind::Edit},
                {kCircular, "kreisrundes Flachdach", mfc::ControlKind::CheckBox},
                {kRoofAreaLabel, "DachflächeText", mfc::ControlKind::Static, "Dachfläche"},
                {kRoofArea, "Dachfläche", mfc::ControlKind::Edit},
                {kRoofAreaUnit, "DachflächeEinheit", mfc::ControlKind::Static, "@Einheit@m²"},
                {kInsertedArea, "Eingefügte Fläche", mfc::ControlKind::Static, ""},
                {kPickFacade, "Fassadenfläche abgreifen", mfc::ControlKind::Button,
                 "Fläche aus Zeichnung abgreifen"},
                {kPickRoof, "Dachfläche abgreifen", mfc::ControlKind::Button,
                 "Fläche aus Zeichnung abgreifen"}});
    // The click is taken over at once, together with the page's other fields, so a refused entry
    // elsewhere stops the write-back.
    setClickHandler(kCircular, [this] { (void)takeOverPage(*this); });
    setClickHandler(kPickFacade, [this] { onPick(kPickFacade); });
    setClickHandler(kPickRoof, [this] { onPick(kPickRoof); });
}

CDachAssistDlg* CDachAssistFlachdachDlg::owner() const
{
    // Null when the parent is not the assistant; the callers then do nothing.
    return dynamic_cast<CDachAssistDlg*>(GetParent());
}

BOOL CDachAssistFlachdachDlg::OnInitDialog()
{
    initPickButtons(*this, {{kPickFacade, &pickFacade}, {kPickRoof, &pickRoof}});
    SetDlgItemText(kInsertedArea, "");
    return CModelessDialog::OnInitDialog();
}

// Switches the page between the two drawing types: a scheme drawing takes a typed or picked roof
// area, any other type offers the circular roof instead. It runs at each exchange towards the
// controls, so the page follows a changed type without being created again.
void CDachAssistFlachdachDlg::adaptToDrawingType()
{
    CDachAssistDlg* dlg = owner();
    if (!dlg)
        return;
    // ShowWindows would have nothing to work on until these controls exist, so the title is left
    // alone too.
    for (int id : {kRoofAreaLabel, kRoofArea, kRoofAreaUnit, kCircular})
        if (!GetDlgItem(id))
            return;
    const bool scheme = assistScheme();
    ShowWindows(scheme ? SW_SHOW : SW_HIDE, {kRoofAreaLabel, kRoofArea, kRoofAreaUnit, kPickRoof});
    ShowWindows(scheme ? SW_HIDE : SW_SHOW, {kCircular});
    SetWindowText(
        translate(scheme ? "Strangschema Flachdach/ Kastenrinne" : "3D Flachdach/ Kastenrinne")
            .GetString());
}

void CDachAssistFlachdachDlg::DoDataExchange(CDataExchange* dx)
{
    // Without the assistant there is nothing to exchange with, as the page keeps no values of its
    // own.
    CDachAssistDlg* dlg = owner();
    if (!dlg)
        return;
    const bool scheme = assistScheme();
    if (!dx->m_bSaveAndValidate) {
        adaptToDrawingType();
        CString inserted;
        // In a scheme drawing the area has its own edit, so this line shows it only for the other
        // types, and an area of 0 leaves it blank. One decimal matches the rounding in
        // pickAreaFromDrawing.
        if (!scheme && dlg->roofArea != 0.0)
            inserted.Format("%s: %.1f %s", translate("Eingefügte Fläche").GetString(),
                            dlg->roofArea, translate("@Einheit@m²").GetString());
        SetDlgItemText(kInsertedArea, inserted.GetString());
    }
    // The exchange may put the value back after this function returned: it keeps it.
    int& circular = dx->scratch<int>();
    circular = dlg->circularRoof ? 1 : 0;
    DDX_Check(dx, kCircular, circular);
    dlg->circularRoof = circular != 0;
    DDX_Text(dx, kName, dlg->roofName);
    DDX_Text(dx, kFacadeArea, dlg->facadeArea);
    DDV_MinMaxDouble(dx, dlg->facadeArea, 0.0, 1e10);
    DDX_Text(dx, kStorageLevel, dlg->storageLevel);
    DDV_MinMaxDouble(dx, dlg->storageLevel, 10.0, 1000.0);
    // Against the backwater height just read.
    DDX_Text(dx, kOverflowEdge, dlg->overflowEdgeHeight);
    // The upper limit depends on the line above, so the storage level has to be exchanged first.
    // With the default level of 100 the edge may lie between 1 and 99; at the lowest level of 10
    // it ends at 9.
    DDV_MinMaxDouble(dx, dlg->overflowEdgeHeight, 1.0, dlg->storageLevel - 1.0);
    // Outside a scheme drawing the edit is hidden, and reading it would overwrite the area with
    // its stale text.
    if (scheme) {
        DDX_Text(dx, kRoofArea, dlg->roofArea);
        DDV_MinMaxDouble(dx, dlg->roofArea, 0.0, 1e10);
    }
}

tvx::Status CDachAssistFlachdachDlg::setControlValue(const std::string& name,
                                                     const std::string& value)
{
    auto status = CModelessDialog::setControlValue(name, value);
    if (!status)
        return status;
    // Setting the text alone would leave the assistant's member unchanged until the next exchange;
    // this behaves like leaving the edit.
    return takeOverEdit(*this, findControl(name));
}

void CDachAssistFlachdachDlg::onPick(int button)
{
    // Both buttons share one path; the member pointer decides which value of the assistant
    // receives the area.
    pickInto(*this, button == kPickRoof ? &CDachAssistDlg::roofArea : &CDachAssistDlg::facadeArea);
}

// ---- the box-gutter page ---------------------------------------------------------------------

CDachAssistRinneDlg::CDachAssistRinneDlg() : CModelessDialog(IDD)
{
    setDialogName("DachAssistRinne");
    declareAssistControls(*this, {{kName, "Bezeichnung", mfc::ControlKind::Edit},
                                  {kRoofArea, "Dachfläche", mfc::ControlKind::Edit},
                                  {kWidth, "b", mfc::ControlKind::Edit},
                                  {kAngle, "a", mfc::ControlKind::Edit},
                                  {kHeight, "h", mfc::ControlKind::Edit},
                                  {kSlope, "J", mfc::ControlKind::Edit},
                                  {kFacadeArea, "zus. Fassadenfläche", mfc::ControlKind::Edit},
                                  {kPicture, "Bild", mfc::ControlKind::Image},
                                  {kPickRoof, "Dachfläche abgreifen", mfc::ControlKind::Button,
                                   "Fläche aus Zeichnung abgreifen"},
                                  {kPickFacade, "Fassadenfläche abgreifen",
                                   mfc::ControlKind::Button, "Fläche aus Zeichnung abgreifen"}});
    setClickHandler(kPickRoof, [this] { onPick(kPickRoof); });
    setClickHandler(kPickFacade, [this] { onPick(kPickFacade); });
}

CDachAssistDlg* CDachAssistRinneDlg::owner() const
{
    return dynamic_cast<CDachAssistDlg*>(GetParent());
}

BOOL CDachAssistRinneDlg::OnInitDialog()
{
    // The buttons are bound before the base class initialises the page.
    initPickButtons(*this, {{kPickRoof, &pickRoof}, {kPickFacade, &pickFacade}});
    // The picture that explains b, a, h and J.
    GetDlgItem(kPicture)->state().imageFile =
        CString(mfc::moduleResourceFile(AfxGetResourceHandle(), "Bitmaps", kPicture, ".png"));
    return CModelessDialog::OnInitDialog();
}

void CDachAssistRinneDlg::DoDataExchange(CDataExchange* dx)
{
    // As on the flat-roof page, the values live in the assistant. Each range check follows
    // directly on its own value, which is the one it applies to.
    CDachAssistDlg* dlg = owner();
    if (!dlg)
        return;
    DDX_Text(dx, kWidth, dlg->gutterWidth);
    DDV_MinMaxDouble(dx, dlg->gutterWidth, 220.0, 1000.0);
    DDX_Text(dx, kAngle, dlg->gutterAngle);
    DDV_MinMaxDouble(dx, dlg->gutterAngle, 0.0, 60.0);
    DDX_Text(dx, kRoofArea, dlg->gutterRoofArea);
    DDV_MinMaxDouble(dx, dlg->gutterRoofArea, 0.0, 1e10);
    DDX_Text(dx, kSlope, dlg->gutterSlope);
    DDV_MinMaxDouble(dx, dlg->gutterSlope, 0.0, 10.0);
    DDX_Text(dx, kHeight, dlg->gutterHeight);
    DDV_MinMaxDouble(dx, dlg->gutterHeight, 150.0, 1000.0);
    DDX_Text(dx, kName, dlg->gutterName);
    // The same member as on the flat-roof page: a facade area entered on one page appears on the
    // other after a tab change.
    DDX_Text(dx, kFacadeArea, dlg->facadeArea);
    DDV_MinMaxDouble(dx, dlg->facadeArea, 0.0, 1e10);
}

tvx::Status CDachAssistRinneDlg::setControlValue(const std::string& name, const std::string& value)
{
    auto status = CModelessDialog::setControlValue(name, value);
    if (!status)
        return status;
    // The entry is checked and taken over at once, so a value outside its range is reported to the
    // caller right here.
    return takeOverEdit(*this, findControl(name));
}

void CDachAssistRinneDlg::onPick(int button)
{
    // The gutter has its own roof area, separate from the flat roof's, while the facade area is
    // common to both pages.
    pickInto(*this,
             button == kPickRoof ? &CDachAssistDlg::gutterRoofArea : &CDachAssistDlg::facadeArea);
}

// ---- the assistant ---------------------------------------------------------------------------

CDachAssistDlg::CDachAssistDlg() : CModelessDialog(IDD)
{
    setDialogName("DachAssist");
    // The starting values have to lie within the ranges the pages check, or an untouched page
    // would be refused: height 200 in 150 to 1000, width 250 in 220 to 1000, angle 15 in 0 to 60,
    // overflow edge 55 below the storage level of 100.
    gutterHeight = 200.0;
    gutterWidth = 250.0;
    gutterAngle = 15.0;
    gutterConstant = 5.0;
    gutterLength = 0.0;
    gutterRoofArea = 1000.0;
    gutterSlope = 0.0;
    gutterName = translate("<Eingabe>");
    roofArea = 1000.0;
    storageLevel = 100.0;
    facadeArea = 0.0;
    roofName = translate("<Eingabe>");
    overflowEdgeHeight = 55.0;
    declareAssistControls(
        *this, {{kRainIntensity, "Bemessungsregen", mfc::ControlKind::Edit},
                {kCenturyRain, "Jahrhundertregen", mfc::ControlKind::Edit},
                {kCoefficient, "Abflussbeiwert", mfc::ControlKind::Edit},
                {kTable, "Abflussbeiwert aus Tabelle auswählen", mfc::ControlKind::Button},
                {kRainSettings, "Berechnungsverfahren und Regenspende einstellen...",
                 mfc::ControlKind::Button},
                {kDraw, "Zeichnen <", mfc::ControlKind::Button},
                {kTab, "Tab", mfc::ControlKind::ListBox},
                {kPlaceholder, "Seiten", mfc::ControlKind::Static, ""},
                {IDCANCEL, "Beenden", mfc::ControlKind::Button, "&Beenden"},
                {kHelp, "Hilfe", mfc::ControlKind::Button, "&Hilfe"}});
    setSelectionHandler(kTab, [this] { onSelchangeTab(); });
    setClickHandler(kTable, [this] { onTable(); });
    setClickHandler(kRainSettings, [this] { onRainSettings(); });
    setClickHandler(kDraw, [this] { onDraw(); });
    setClickHandler(IDCANCEL, [this] { OnCancel(); });
    setClickHandler(kHelp, [this] { onHelp(); });
}

CDachAssistDlg::~CDachAssistDlg()
{
    // The pages read the assistant's members: they go first.
    for (CModelessDialog* page : {static_cast<CModelessDialog*>(flatRoofPage.get()),
                                  static_cast<CModelessDialog*>(gutterPage.get())})
        if (page && page->GetSafeHwnd())
            page->DestroyWindow();
}

// The page windows are destroyed before their parent while the page objects stay; the destructor
// skips pages whose window is already gone.
BOOL CDachAssistDlg::DestroyWindow()
{
    for (CModelessDialog* page : {static_cast<CModelessDialog*>(flatRoofPage.get()),
                                  static_cast<CModelessDialog*>(gutterPage.get())})
        if (page && page->GetSafeHwnd())
            page->DestroyWindow();
    return CModelessDialog::DestroyWindow();
}

BOOL CDachAssistDlg::OnInitDialog()
{
    CModelessDialog::OnInitDialog();
    SetWindowText(translate("Flachdach - Rinne - Fassade").GetString());
    // The default size comes first and RestorePosition after it, so that a stored position is not
    // overwritten. The placeholder must be in place before createPages, which takes the pages'
    // rectangle from it.
    CDialogExt::MoveWindow(CRect(0, 0, kAssistWidth, kAssistHeight));
    MoveControl(kPlaceholder, kAssistPageRect);
    SetRegistryPath(kAssistRegistryKey, "DachAssistDlg_WndPos");
    RestorePosition();
    {
        // createPages fills the tab control, so the control has to be bound by then.
        CDataExchange bind(this, FALSE);
        DDX_Control(&bind, kTable, tableButton);
        DDX_Control(&bind, kTab, tabControl);
    }
    (void)tableButton.SetBitmap(1149);
    tableButton.SetNeverDefault(TRUE);
    createPages();
    AddTooltip(kTable, translate("Abflussbeiwert aus Tabelle auswählen"));
    AddTooltip(kRainSettings, translate("Projektregenspende/ Berechnungsverfahren einstellen"));
    AddTooltip(kDraw, translate("Flachdach/ Rinne einzeichnen"));
    refresh();
    return TRUE;
}

void CDachAssistDlg::createPages()
{
    CRect place;
    // The placeholder gives the pages their position; without it none are created.
    if (!GetDlgItem(kPlaceholder) || !GetDlgItemRect(kPlaceholder, place))
        return;
    if (!flatRoofPage) {
        flatRoofPage = std::make_unique<CDachAssistFlachdachDlg>();
        flatRoofPage->Create(CDachAssistFlachdachDlg::IDD, this);
        flatRoofPage->MoveWindow(place);
    }
    if (!gutterPage) {
        gutterPage = std::make_unique<CDachAssistRinneDlg>();
        gutterPage->Create(CDachAssistRinneDlg::IDD, this);
        gutterPage->MoveWindow(place);
    }
    tabControl.ResetContent();
    // The order of the entries is the meaning of currentTab: 0 is the flat roof, 1 the box gutter.
    tabControl.AddString(translate("Flachdach").GetString());
    tabControl.AddString(translate("Kastenrinne").GetString());
    tabControl.SetCurSel(currentTab);
    showCurrentPage();
}

void CDachAssistDlg::showCurrentPage()
{
    // Both pages are needed, one to show and one to hide.
    if (!flatRoofPage || !gutterPage)
        return;
    CModelessDialog* shown = nullptr;
    CModelessDialog* hidden = nullptr;
    if (currentTab == 0) {
        shown = flatRoofPage.get();
        hidden = gutterPage.get();
    } else if (currentTab == 1) {
        shown = gutterPage.get();
        hidden = flatRoofPage.get();
    } else {
        return;
    }
    // What was typed on the page that goes is kept before the other one shows.
    hidden->UpdateData(TRUE);
    hidden->ShowWindow(SW_HIDE);
    shown->ShowWindow(SW_SHOW);
    // Refreshed after the hidden page was read, so that shared values such as the facade area
    // arrive here.
    shown->UpdateData(FALSE);
}

// Only updates the two rainfall members; a refresh has to follow before the edits show them.
void CDachAssistDlg::readRainSettings()
{
    DG::designRainfall(assistStore(), rainIntensity, centuryRain);
}

void CDachAssistDlg::refresh()
{
    UpdateData(FALSE);
}

void CDachAssistDlg::DoDataExchange(CDataExchange* dx)
{
    if (!dx->m_bSaveAndValidate) {
        // Read once, so that the title and the starting area belong to the same drawing type.
        const int type = roofDrainDrawingType();
        SetWindowText(
            translate(type == 1 ? "Strangschema Flachdach/Kastenrinne" : "3D Flachdach/Kastenrinne")
                .GetString());
        // The flat roof's area starts at 1000 m² typed in a scheme drawing and at nothing
        // measured in others: set when the dialog first shows and when the drawing type changes,
        // never over an area the user typed or picked.
        if (type != m_areaDrawingType) {
            roofArea = type == 1 ? 1000.0 : 0.0;
            m_areaDrawingType = type;
        }
        // Comes after the area was set above, so the page shows the new value. Only the page in
        // front is updated; the other catches up in showCurrentPage.
        if (currentTab == 0 && flatRoofPage && flatRoofPage->GetSafeHwnd())
            flatRoofPage->UpdateData(FALSE);
        else if (currentTab == 1 && gutterPage && gutterPage->GetSafeHwnd())
            gutterPage->UpdateData(FALSE);
    }
    // Works directly on the shared coefficient, not on the member of similar name, which onDraw
    // fills.
    DDX_Text(dx, kCoefficient, g_runoffCoefficient);
    DDV_MinMaxDouble(dx, g_runoffCoefficient, 0.0, 1.0);
    DDX_Text(dx, kCenturyRain, centuryRain);
    DDX_Text(dx, kRainIntensity, rainIntensity);
    DDX_Control(dx, kTab, tabControl);
    // A list without selection returns a negative index, which must not replace the current tab.
    if (dx->m_bSaveAndValidate && tabControl.GetCurSel() >= 0)
        currentTab = tabControl.GetCurSel();
    else if (!dx->m_bSaveAndValidate)
        tabControl.SetCurSel(currentTab);
    DDX_Control(dx, kTable, tableButton);
}

tvx::Status CDachAssistDlg::setControlValue(const std::string& name, const std::string& value)
{
    // Looks among the assistant's own controls first and passes unknown names to the page in
    // front, so a caller reaches both through one dialog. Names of the hidden page are not found
    // this way.
    CWnd* control = findControl(name);
    if (!control) {
        CModelessDialog* page =
            currentTab == 1 ? static_cast<CModelessDialog*>(gutterPage.get()) : flatRoofPage.get();
        if (page)
            return page->setControlValue(name, value);
    }
    auto status = CModelessDialog::setControlValue(name, value);
    if (!status)
        return status;
    // The id is 0 when neither the assistant nor a page knew the name, and then none of the edits
    // below matches.
    const int id = control ? control->GetDlgCtrlID() : 0;
    // The edit loses the focus: its value is read with the dialog's checks.
    if (id == kRainIntensity || id == kCenturyRain || id == kCoefficient) {
        if (!UpdateData(TRUE))
            return tvx::Error{mfc::kRefusedByCheck, "the entry does not pass the check"};
        SetModified();
    }
    return status;
}

tvx::Status CDachAssistDlg::pressButton(const std::string& name)
{
    // OK and Cancel are meant for the assistant even when it has no control of that name; passed
    // on, they would go to the page instead.
    if (!findControl(name) && name != "OK" && name != "IDOK" && name != "Cancel" &&
        name != "IDCANCEL") {
        CModelessDialog* page =
            currentTab == 1 ? static_cast<CModelessDialog*>(gutterPage.get()) : flatRoofPage.get();
        if (page)
            return page->pressButton(name);
    }
    return CModelessDialog::pressButton(name);
}

std::string CDachAssistDlg::describe() const
{
    // The page's description follows the assistant's own, matching the controls that
    // setControlValue and pressButton can reach.
    std::string out = CModelessDialog::describe();
    const CModelessDialog* page = currentTab == 1
                                      ? static_cast<const CModelessDialog*>(gutterPage.get())
                                      : flatRoofPage.get();
    if (page)
        out += page->describe();
    return out;
}

void CDachAssistDlg::onSelchangeTab()
{
    const int tab = tabControl.GetCurSel();
    if (tab < 0)
        return;
    // Must be set before the call, since showCurrentPage decides from it which page to show and
    // which to read and hide.
    currentTab = tab;
    showCurrentPage();
}

void CDachAssistDlg::onTable()
{
    // The table works on the shared coefficient; the edit shows it only after the refresh.
    if (DG::chooseRunoffCoefficient(this, g_runoffCoefficient))
        refresh();
}

void CDachAssistDlg::onRainSettings()
{
    plantools::app::SwitchToAcadGuard focus(this, 0);
    // The calculation side's command runs from the command line after this handler; its values
    // are taken up when the mouse next comes over the dialog.
    TarvexPasteToCommandLine(FmtCmd("_12056KONFIG"), 0, 1);
    readRainSettings();
    refresh();
}

void CDachAssistDlg::onDraw()
{
    // The assistant's own fields are checked first and the page's after that; a refusal in either
    // ends the handler before the focus changes or anything is drawn.
    if (!UpdateData(TRUE))
        return;
    // The drawing functions receive the assistant, so the shared coefficient is copied into it for
    // them.
    runoffCoefficient = g_runoffCoefficient;
    if (currentTab == 1) {
        // A gutter whose values the checks refuse is not drawn.
        if (!gutterPage || !gutterPage->UpdateData(TRUE))
            return;
        {
            plantools::app::SwitchToAcadGuard focus(this, 1);
            drawBoxGutter(*this);
        }
    } else {
        if (!flatRoofPage || !flatRoofPage->UpdateData(TRUE))
            return;
        {
            // Declared before the focus guard and therefore released after it, so the document
            // stays locked until the focus is back.
            host::app::DocumentLock lock(host::app::documentManager().curDocument());
            plantools::app::SwitchToAcadGuard focus(this, 0);
            if (circularRoof)
                drawCircularFlatRoof(*this);
            else
                drawFlatRoof(*this);
        }
    }
    // Runs after the guards have ended and brings the flat-roof page, including its inserted-area
    // line, up to the assistant's current values.
    if (flatRoofPage)
        flatRoofPage->UpdateData(FALSE);
}

void CDachAssistDlg::onHelp()
{
    basekit::CHelpManager::OpenHelpTopic(kHelpTopic);
}

LRESULT CDachAssistDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case basekit::WM_TVX_CURSORINWINDOW:
        // The window answers this query itself, as the result has to refer to the assistant.
        return basekit::isCursorInWindow(*this);
    case WM_MOUSEMOVE:
        // The default handling runs first, because onMouseMove may move the focus.
        mfc::MessageWindow::WindowProc(message, wParam, lParam);
        onMouseMove();
        return 0;
    default:
        return mfc::MessageWindow::WindowProc(message, wParam, lParam);
    }
}

void CDachAssistDlg::onMouseMove()
{
    // While the user works in the dialog or a page it keeps what he types; back from the drawing
    // it takes up rainfall values set meanwhile.
    for (const CWnd* w = CWnd::GetFocus(); w; w = w->GetParent())
        if (w == this || w == flatRoofPage.get() || w == gutterPage.get())
            return;
    // Read before the refresh, which would otherwise write the old rainfall values to the edits.
    readRainSettings();
    refresh();
    // With the focus back in the dialog, further mouse moves end in the loop above, so the
    // settings are read once per return and not at each movement.
    SetFocus();
}

// ---- the area pick ---------------------------------------------------------------------------

bool pickAreaFromDrawing(CWnd* window, double& area)
{
    using host::db::ads_point;
    using host::db::RTNONE;
    using host::db::RTNORM;
    using host::geom::Point3d;
    // Gives the focus to the drawing for the whole pick; the guard ends on each return path,
    // cancelled or not.
    plantools::app::SwitchToAcadGuard focus(window, 0);
    const double kept = area;
    const double unit = roofDrainUnit();
    ads_point p = {0, 0, 0};
    // Cancelling at the first point leaves the area as it was.
    if (host::editor::acedGetPoint(nullptr, translate("\nStartpunkt: ").GetString(), p) != RTNORM)
        return false;
    // The outline is only measured, never drawn.
    std::vector<Point3d> outline{Point3d(p[0], p[1], p[2])};
    const Point3d start = outline.front();
    const CString closeWord = translate("Schließen");
    bool closed = false;
    // The counter equals the number of points taken so far. From the third on the outline has an
    // area, so closing by keyword is offered.
    for (int i = 1; !closed;) {
        // The last corner is the base point, from which the rubber band is drawn to the cursor.
        ads_point base = {outline.back().x, outline.back().y, outline.back().z};
        ads_point q = {0, 0, 0};
        if (i >= 3)
            host::editor::acedInitGet(0, closeWord.GetString());
        const CString prompt =
            translate(i < 3 ? "\nnächster Punkt>: " : "\nSchließen/<nächster Punkt>: ");
        const int status = host::editor::acedGetPoint(base, prompt.GetString(), q);
        if (status == kAssistKeyword) {
            char input[512] = {};
            // acedGetPoint reports only that a keyword was entered; the word itself has to be
            // fetched before the next input.
            host::editor::acedGetInput(input, sizeof input);
            if (CString(input) != closeWord) {
                area = kept;
                return false;
            }
            closed = true;
        } else if (status == RTNONE && outline.size() >= 3) {
            // Enter closes an outline that has an area, as the flat roof's input does.
            closed = true;
        } else if (status != RTNORM) {
            area = kept;
            return false;
        } else {
            const Point3d at(q[0], q[1], q[2]);
            // Picking the start point again closes the outline too. Heights are set to 0 for the
            // comparison, so a point straight above the start also counts.
            if (Point3d(at.x, at.y, 0.0).isEqualTo(Point3d(start.x, start.y, 0.0)))
                closed = true;
            else {
                outline.push_back(at);
                ++i;
            }
        }
    }
    // Converts drawing units to square metres, the factor being drawing units per millimetre. With
    // a factor of 1, an outline of 10000 by 5000 gives 50000000 / 1000000 = 50; with 0.001, one of
    // 10 by 5 gives 50 as well.
    const double square = polygonArea(outline) / (unit * unit * 1000000.0);
    // An outline with a corner near a double's limit has no area a number holds.
    if (!std::isfinite(square)) {
        host::editor::acutPrintf(
            "\n%s\n",
            translate("Die Fläche übersteigt den Zahlenbereich und wird nicht übernommen.")
                .GetString());
        area = kept;
        return false;
    }
    // Rounds to one decimal: 12.36 becomes 123.6 + 0.5 = 124.1, cut to 124, and so 12.4.
    area = std::floor(10.0 * square + 0.5) / 10.0;
    return true;
}

// ---- the command -----------------------------------------------------------------------------

namespace plantools::drainage {

void dachAssistentCommand()
{
    plantools::app::ModuleResourceGuard resources;
    // The object is created once and kept. If creating its window fails, it stays without one and
    // the next call of the command tries again.
    if (!g_roofAssistant)
        g_roofAssistant = new CDachAssistDlg();
    if (g_roofAssistant->GetSafeHwnd()) {
        // Brings a minimised window back as well; the refresh then picks up a drawing type changed
        // in the meantime.
        g_roofAssistant->ShowWindow(SW_RESTORE);
        g_roofAssistant->refresh();
    } else if (g_roofAssistant->Create(CDachAssistDlg::IDD, nullptr)) {
        g_roofAssistant->ShowWindow(SW_SHOW);
    }
}

void releaseRoofAssistant()
{
    // The global pointer is cleared before the window goes, so nothing that runs during the
    // destruction can reach the dying dialog through it. Calling this without an assistant only
    // resets the coefficient.
    if (CDachAssistDlg* gone = std::exchange(g_roofAssistant, nullptr)) {
        if (gone->GetSafeHwnd())
            gone->DestroyWindow();
        delete gone;
    }
    g_runoffCoefficient = 1.0;
}

} // namespace plantools::drainage
