// The roof drain dialog with its drain list child, the DACHABLAUF and FREISPIEGELABLAUF commands,
// the generator's drain chooser, and putting a chosen drain into the drawing.
#include "plantools/drainage/CDachablaufDlg.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/drainage/CAnhangDialog.h"
#include "plantools/drainage/CDlgDrainageGenerator.h"
#include "plantools/drainage/DrainPlacement.h"
#include "plantools/drainage/RoofDrainXData.h"

#include "platform/basekit/CHelpManager.h"
#include "platform/basekit/CursorInWindow.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/matlib/MatData.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDynLinkLibrary.h"
#include "platform/mfc/CWaitCursor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

using plantools::app::translate;

namespace {

int g_einbauOrt = 0;
int g_selectedDrain = 0;
CString g_hersteller;
CDachablaufDlg* g_roofDrainDialogs[2] = {nullptr, nullptr};

constexpr const char* kDrainCatalogType = "RS_DEW";
// The dialog template's size in pixels: where the window stands until the user has moved it.
constexpr int kDachablaufDlgWidth = 452;
constexpr int kDachablaufDlgHeight = 520;
constexpr int kDrainKeyword = static_cast<int>(host::editor::PromptStatus::Keyword);

TARVEXVARS* drainStore()
{
    return plantools::app::settingsStore();
}

bool drainIsGutter(int kind)
{
    return kind == eRinne || kind == eRinneNot;
}

bool drainIsRoof(int kind)
{
    return kind == eFlachdach || kind == eFlachdachNot;
}

// The name of a catalogue article, else the text given.
CString drainItemName(const CString& manufacturer, int itemId, const CString& fallback)
{
    (void)matlib::selectMatData(manufacturer);
    const matlib::Item* item = matlib::findItem(itemId);
    return item && !item->name.empty() ? CString(item->name) : fallback;
}

} // namespace

int& dachablaufEinbauOrt()
{
    return g_einbauOrt;
}

int& dachablaufSelectedDrain()
{
    return g_selectedDrain;
}

CString& dachablaufHersteller()
{
    return g_hersteller;
}

// ---- the drain list child --------------------------------------------------------------------

CDachablaufSubDlg::CDachablaufSubDlg() : CModelessDialog(IDD)
{
    setDialogName("DachablaufSub");
    AddControl(kDrainList, "Dachabläufe", mfc::ControlKind::ListBox);
    AddControl(0, "AbdichtungText", mfc::ControlKind::Static, translate("Abdichtung").GetString());
    AddControl(kEinbauart, "Abdichtung", mfc::ControlKind::Combo);
    AddControl(kAufstockLabel, "AufstockelementText", mfc::ControlKind::Static,
               translate("Aufstockelement").GetString());
    AddControl(kAufstock, "Aufstockelement", mfc::ControlKind::Combo);
    AddControl(kQmax, "Qmax in l/s", mfc::ControlKind::Static,
               translate("Qmax in l/s").GetString());
    AddControl(kPicture, "Bild", mfc::ControlKind::Image);
    setSelectionHandler(kDrainList, [this] { onSelchangeDrain(); });
    setSelectionHandler(kEinbauart, [this] { onSelchangeEinbauart(); });
    setSelectionHandler(kAufstock, [this] { onSelchangeAufstock(); });
}

BOOL CDachablaufSubDlg::OnInitDialog()
{
    ownerDlg = dynamic_cast<CDachablaufDlg*>(GetParent());
    CModelessDialog::OnInitDialog();
    {
        CDataExchange bind(this, FALSE);
        DDX_Control(&bind, kDrainList, drainList);
        DDX_Control(&bind, kEinbauart, einbauartCombo);
        DDX_Control(&bind, kAufstock, aufstockCombo);
        DDX_Control(&bind, kPicture, picture);
    }
    lastTab = -3;
    AddTooltip(kPicture, CString());
    return TRUE;
}

void CDachablaufSubDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, kDrainList, drainList);
    DDX_Control(dx, kEinbauart, einbauartCombo);
    DDX_Control(dx, kAufstock, aufstockCombo);
    DDX_Control(dx, kPicture, picture);
    if (dx->m_bSaveAndValidate || !ownerDlg)
        return;
    if (ownerDlg->currentTab() != lastTab) {
        reloadDrains();
        lastTab = ownerDlg->currentTab();
    }
    showPicture();
    const bool raising = !(ownerDlg->drainageType == 1 && ownerDlg->isGutterKind());
    GetDlgItem(kAufstock)->EnableWindow(raising);
    GetDlgItem(kAufstockLabel)->EnableWindow(raising);
    CString qmax = translate("Qmax in l/s");
    if (const CDachablaufData* drain = ownerDlg->getSelectedDrain())
        qmax.Format(translate("Qmax(%.0f mm) = %.1f l/s").GetString(),
                    ownerDlg->drainageType == 0 ? 55.0 : 35.0, drain->qmax);
    SetDlgItemText(kQmax, qmax.GetString());
}

void CDachablaufSubDlg::refresh()
{
    UpdateData(FALSE);
}

void CDachablaufSubDlg::reloadDrains()
{
    ownerDlg->resetAuslegung();
    freeDachablaufData(ownerDlg->drains);
    loadDachablaufData(ownerDlg->getName(), g_hersteller, ownerDlg->drains, g_einbauOrt);
    fillLists(1);
    showPicture();
    updateTooltip();
}

void CDachablaufSubDlg::fillLists(int level)
{
    CDachablaufArray& drains = ownerDlg->drains;
    if (g_selectedDrain < 0 || g_selectedDrain >= drains.GetSize())
        g_selectedDrain = 0;
    if (level <= 1) {
        drainList.ResetContent();
        for (int k = 0; k < drains.GetSize(); ++k)
            drainList.AddString(expandLineBreaks(drains[k]->text).GetString());
        drainList.SetCurSel(drains.GetSize() > 0 ? g_selectedDrain : -1);
    }
    const CDachablaufData* drain = ownerDlg->getSelectedDrain();
    if (level <= 2) {
        einbauartCombo.ResetContent();
        if (drain)
            for (int k = 0; k < drain->einbauarten.GetSize(); ++k)
                einbauartCombo.AddString(expandLineBreaks(drain->einbauarten[k]->text).GetString());
        einbauartCombo.SetCurSel(
            ownerDlg->selEinbauart < einbauartCombo.GetCount() ? ownerDlg->selEinbauart : -1);
    }
    if (level <= 3) {
        aufstockCombo.ResetContent();
        if (drain) {
            for (int k = 0; k < drain->aufstockelemente.GetSize(); ++k)
                aufstockCombo.AddString(
                    expandLineBreaks(drain->aufstockelemente[k]->text).GetString());
            if (drain->raisingOption == 0 || drain->raisingOption == 2)
                aufstockCombo.AddString(translate("Ohne").GetString());
        }
        aufstockCombo.SetCurSel(
            ownerDlg->selAufstock < aufstockCombo.GetCount() ? ownerDlg->selAufstock : -1);
    }
}

void CDachablaufSubDlg::showPicture()
{
    const CDachablaufData* drain = ownerDlg->getSelectedDrain();
    const int type = ownerDlg->selEinbauart;
    // A picture the catalogue names but does not ship leaves the control empty.
    if (drain && type >= 0 && type < drain->einbauarten.GetSize()) {
        picture.EnableWindow(TRUE);
        (void)picture.LoadImage(drain->einbauarten[type]->picture);
    } else {
        picture.Clear();
    }
    updateTooltip();
}

void CDachablaufSubDlg::updateTooltip()
{
    const CDachablaufData* drain = ownerDlg->getSelectedDrain();
    if (!drain) {
        AddTooltip(kPicture, CString());
        return;
    }
    CString tip = drain->remark;
    tip.Trim();
    const int type = ownerDlg->selEinbauart;
    CString setText;
    if (type >= 0 && type < drain->einbauarten.GetSize() &&
        getArticleSetText(drain->manufacturer, drain->einbauarten[type]->itemId, setText) == 1) {
        if (!tip.IsEmpty())
            tip += "\r\n\r\n";
        tip += setText;
    }
    AddTooltip(kPicture, expandLineBreaks(tip));
}

void CDachablaufSubDlg::onSelchangeDrain()
{
    ownerDlg->resetAuslegung();
    g_selectedDrain = drainList.GetCurSel();
    ownerDlg->selEinbauart = 0;
    ownerDlg->selAufstock = 0;
    fillLists(2);
    showPicture();
    ownerDlg->refreshAll();
    if (ownerDlg->isEmbedded())
        ownerDlg->onAuslegung();
}

void CDachablaufSubDlg::onSelchangeEinbauart()
{
    ownerDlg->resetAuslegung();
    ownerDlg->selEinbauart = einbauartCombo.GetCurSel();
    showPicture();
    ownerDlg->refreshAll();
    if (ownerDlg->isEmbedded())
        ownerDlg->onAuslegung();
}

void CDachablaufSubDlg::onSelchangeAufstock()
{
    ownerDlg->resetAuslegung();
    ownerDlg->selAufstock = aufstockCombo.GetCurSel();
    ownerDlg->refreshAll();
    if (ownerDlg->isEmbedded())
        ownerDlg->onAuslegung();
}

// ---- the dialog ------------------------------------------------------------------------------

CDachablaufDlg::CDachablaufDlg(int type, CWnd* parent)
    : CDialogExt(IDD, parent), drainageType(type == 1 ? 1 : 0)
{
    // Scripts tell the pressure and the gravity dialog apart by name.
    setDialogName(getName());
    declareControls();
}

CDachablaufDlg::~CDachablaufDlg()
{
    // The child goes first: it reads the owner's drains.
    if (subDlg && subDlg->GetSafeHwnd())
        subDlg->DestroyWindow();
    subDlg.reset();
    freeManufacturerKeys(herstellerCombo);
    freeDachablaufData(drains);
}

void CDachablaufDlg::declareControls()
{
    struct Control {
        int id;
        const char* name;
        mfc::ControlKind kind;
    };
    const Control controls[] = {
        {0, "HerstellerText", mfc::ControlKind::Static},
        {kHersteller, "Hersteller", mfc::ControlKind::Combo},
        {kTab, "Tab", mfc::ControlKind::ListBox},
        {kPlaceholder, "Ablaufliste", mfc::ControlKind::Static},
        {kSizing1, "Auslegung1", mfc::ControlKind::Static},
        {kSizing2, "Auslegung2", mfc::ControlKind::Static},
        {kSizing3, "Auslegung3", mfc::ControlKind::Static},
        {kSizing4, "Auslegung4", mfc::ControlKind::Static},
        {kAuslegung, "Auslegung <", mfc::ControlKind::Button},
        {kZeichnen, "Zeichnen <", mfc::ControlKind::Button},
        {kAutomatisch, "Automatisch zeichnen", mfc::ControlKind::Button},
        {kDetailImage, "DetailBild", mfc::ControlKind::Button},
        {kDetail, "Detail einfügen", mfc::ControlKind::Button},
        {kGuideLine, "mit Hilfslinie", mfc::ControlKind::CheckBox},
        {kVolumeFlow, "Volumenstrom", mfc::ControlKind::Edit},
        {kVolumeFlowLabel, "Volumenstrom, l/s", mfc::ControlKind::Static},
        {IDOK, "Beenden", mfc::ControlKind::Button},
        {kHelp, "Hilfe", mfc::ControlKind::Button},
    };
    for (const Control& c : controls) {
        const bool captioned = c.kind == mfc::ControlKind::Button ||
                               c.kind == mfc::ControlKind::CheckBox ||
                               (c.kind == mfc::ControlKind::Static && c.id != kPlaceholder &&
                                (c.id < kSizing1 || c.id == kVolumeFlowLabel || c.id == 0));
        CString caption = captioned ? translate(c.name) : CString();
        if (c.id == 0)
            caption = translate("Hersteller");
        else if (c.id == IDOK)
            caption = translate("&Beenden");
        else if (c.id == kHelp)
            caption = translate("&Hilfe");
        else if (c.id == kDetailImage)
            caption = CString();
        AddControl(c.id, c.name, c.kind, caption.GetString());
    }
    setSelectionHandler(kTab, [this] { onSelchangeTab(); });
    setSelectionHandler(kHersteller, [this] { onSelchangeHersteller(); });
    setClickHandler(kAuslegung, [this] { onAuslegung(); });
    setClickHandler(kZeichnen, [this] { onZeichnen(); });
    setClickHandler(kAutomatisch, [this] { onAutomatischZeichnen(); });
    setClickHandler(kDetailImage, [this] { onDetailEinfuegen(); });
    setClickHandler(kDetail, [this] { onDetailEinfuegen(); });
    setClickHandler(kGuideLine, [this] { SetModified(); });
    setClickHandler(kHelp, [this] { onHelp(); });
}

const char* CDachablaufDlg::getName() const
{
    return drainageType == 0 ? "Dachablauf" : "Freispiegel_Dachablauf";
}

unsigned int CDachablaufDlg::getHelpId() const
{
    return drainageType == 0 ? 0xC170000u : 0xC180000u;
}

CDachablaufData* CDachablaufDlg::getSelectedDrain() const
{
    return g_selectedDrain >= 0 && g_selectedDrain < drains.GetSize() ? drains[g_selectedDrain]
                                                                      : nullptr;
}

int CDachablaufDlg::currentTab() const
{
    return tabCtrl.GetCurSel();
}

bool CDachablaufDlg::isGutterKind() const
{
    return drainIsGutter(g_einbauOrt);
}

BOOL CDachablaufDlg::OnInitDialog()
{
    CWaitCursor wait;
    CDialogExt::OnInitDialog();
    CDialogExt::MoveWindow(CRect(0, 0, kDachablaufDlgWidth, kDachablaufDlgHeight));
    SetRegistryPath("Software\\TARVEX\\plantools\\Dialogs", "DachablaufDlg_WndPos");
    RestorePosition();
    {
        // The lists are filled before the first exchange of the controls.
        CDataExchange bind(this, FALSE);
        DDX_Control(&bind, kHersteller, herstellerCombo);
        DDX_Control(&bind, kTab, tabCtrl);
    }
    if (g_hersteller.IsEmpty())
        if (TARVEXVARS* store = drainStore())
            g_hersteller = store->getString("HERSTELLER_KATALOG1986", 2, CString());
    fillManufacturerCombo(kDrainCatalogType, getName(), g_hersteller, herstellerCombo);
    if (herstellerCombo.GetCount() == 0)
        AfxMessageBox(translate("Keine Herstellerdaten vorhanden!").GetString(),
                      MB_ICONINFORMATION);
    initTabs();
    AddTooltip(kDetailImage, translate("Technische Details des Dachablaufs in Zeichnung einfügen"));
    AddTooltip(kAutomatisch, translate("Automatisches platzieren der Dachabläufe"));
    AddTooltip(kAuslegung, translate("Flachdach oder Rinne zur Auslegung der Dachabläufe "
                                     "auswählen"));
    AddTooltip(kZeichnen, translate("Dachabläufe einzeichnen"));
    if (isEmbedded()) {
        ShowWindows(SW_HIDE, {kDetailImage, kAutomatisch, kAuslegung, kDetail, kSizing3});
        const int shown = dgFiler->settings.roofInfoAvailable == 0 ? SW_SHOW : SW_HIDE;
        ShowWindows(shown, {kVolumeFlow, kVolumeFlowLabel});
    } else {
        ShowWindows(SW_HIDE, {kVolumeFlow, kVolumeFlowLabel});
    }
    refreshAll();
    onShowWindow();
    if (isEmbedded())
        onAuslegung();
    return TRUE;
}

void CDachablaufDlg::DoDataExchange(CDataExchange* dx)
{
    if (!dx->m_bSaveAndValidate) {
        const int kind = g_einbauOrt;
        CWnd* automatic = GetDlgItem(kAutomatisch);
        // Only a sized gutter or a captured roof shape gives the drains their places.
        if (drainIsGutter(kind))
            automatic->EnableWindow(recCountGutter > 0);
        else if (drainIsRoof(kind))
            automatic->EnableWindow(roofDrainDrawingType() == 1
                                        ? hasSchemeRow()
                                        : hasCircle() || hasRectangle() || hasLShape());
        const int tab = currentTab();
        automatic->ShowWindow(tab == 2 || tab == 3 || isEmbedded() ? SW_HIDE : SW_SHOW);
    }
    DDX_Control(dx, kHersteller, herstellerCombo);
    DDX_Control(dx, kTab, tabCtrl);
    DDX_Check(dx, kGuideLine, withGuideLine);
    if (isEmbedded()) {
        DDX_Text(dx, kVolumeFlow, volumeFlow);
        DDV_MinMaxDouble(dx, volumeFlow, 0.01, 1000.0);
    }
}

void CDachablaufDlg::initTabs()
{
    CRect place;
    if (!GetDlgItemRect(kPlaceholder, place))
        return;
    if (!subDlg) {
        subDlg = std::make_unique<CDachablaufSubDlg>();
        subDlg->ownerDlg = this;
        subDlg->Create(CDachablaufSubDlg::IDD, this);
        subDlg->ownerDlg = this;
        subDlg->MoveWindow(place);
    }
    tabCtrl.ResetContent();
    kindOfTab.clear();
    std::vector<std::pair<const char*, int>> tabs;
    if (!isEmbedded()) {
        tabs = {{"Dachablauf", eFlachdach},
                {"Not-Dachablauf", eFlachdachNot},
                {"Rinnenablauf", eRinne},
                {"Not-Rinnenablauf", eRinneNot}};
        if (drainageType == 1) {
            tabs.emplace_back("Balkonablauf", eBalkon);
            tabs.emplace_back("Not-Balkonablauf", eBalkonNot);
        }
    } else if (dgFiler->actNetType == 0) {
        tabs = {{"Dachablauf", eFlachdach}};
        if (drainageType == 1)
            tabs.emplace_back("Balkonablauf", eBalkon);
    } else if (dgFiler->actNetType == 1) {
        tabs = {{"Not-Dachablauf", eFlachdachNot}};
        if (drainageType == 1)
            tabs.emplace_back("Not-Balkonablauf", eBalkonNot);
    }
    for (const auto& [title, kind] : tabs) {
        const int index = tabCtrl.AddString(translate(title).GetString());
        kindOfTab[index] = kind;
    }
    int selected = 0;
    for (const auto& [index, kind] : kindOfTab)
        if (kind == g_einbauOrt) {
            selected = index;
            break;
        }
    if (!kindOfTab.empty()) {
        tabCtrl.SetCurSel(selected);
        g_einbauOrt = kindOfTab[selected];
    }
    showSubDialog();
}

void CDachablaufDlg::showSubDialog()
{
    if (subDlg && g_einbauOrt >= 0 && g_einbauOrt <= 5) {
        subDlg->ShowWindow(SW_SHOW);
        subDlg->refresh();
    }
}

void CDachablaufDlg::refreshAll()
{
    UpdateData(FALSE);
    if (subDlg && subDlg->GetSafeHwnd())
        subDlg->refresh();
}

void CDachablaufDlg::onShowWindow()
{
    CString title = roofDrainDrawingType() == 1 ? translate("Strangschema Dachablauf")
                                                : translate("3D Dachablauf");
    title +=
        " (" + translate(drainageType == 0 ? "Druckentwässerung" : "Freispiegelentwässerung") + ")";
    SetWindowText(title.GetString());
    const auto tab = kindOfTab.find(currentTab());
    if (tab != kindOfTab.end())
        g_einbauOrt = tab->second;
}

void CDachablaufDlg::onSelchangeTab()
{
    const auto tab = kindOfTab.find(currentTab());
    if (tab == kindOfTab.end())
        return;
    if (tab->second != g_einbauOrt) {
        resetAuslegung();
        g_selectedDrain = 0;
        selEinbauart = 0;
        selAufstock = 0;
    }
    g_einbauOrt = tab->second;
    showSubDialog();
    refreshAll();
}

void CDachablaufDlg::onSelchangeHersteller()
{
    UpdateData(TRUE);
    const int index = herstellerCombo.GetCurSel();
    if (index < 0)
        return;
    const auto* key = reinterpret_cast<const CString*>(herstellerCombo.GetItemData(index));
    if (key && !key->IsEmpty() && *key != g_hersteller) {
        g_hersteller = *key;
        g_selectedDrain = 0;
        if (subDlg)
            subDlg->reloadDrains();
    }
    refreshAll();
}

namespace {

// The chosen drain, installation type and raising element; false (with the message) when no
// drain or no installation type is chosen.
bool drainChoice(CDachablaufDlg& dlg, CDachablaufData*& drain, CDachablaufArtikel*& type,
                 CAufstockArtikel*& raising)
{
    drain = dlg.getSelectedDrain();
    type = drain && dlg.selEinbauart >= 0 && dlg.selEinbauart < drain->einbauarten.GetSize()
               ? drain->einbauarten[dlg.selEinbauart]
               : nullptr;
    raising = drain && dlg.selAufstock >= 0 && dlg.selAufstock < drain->aufstockelemente.GetSize()
                  ? drain->aufstockelemente[dlg.selAufstock]
                  : nullptr;
    if (!type) {
        AfxMessageBox(translate("Wählen Sie zunächst einen Dachablauf aus der Liste!").GetString(),
                      MB_ICONINFORMATION);
        return false;
    }
    return true;
}

} // namespace

void CDachablaufDlg::onZeichnen()
{
    CDachablaufData* drain = nullptr;
    CDachablaufArtikel* type = nullptr;
    CAufstockArtikel* raising = nullptr;
    if (!drainChoice(*this, drain, type, raising) || !UpdateData(TRUE))
        return;
    if (isEmbedded()) {
        if (placeInteractively(*this, *drain, *type, raising) > 0)
            EndDialog(kZeichnen);
        return;
    }
    {
        // The user's system stays current while the user gives points: they are meant in it.
        // The placements take them into world coordinates and the drain's own plane.
        TvxUcs keep;
        host::app::DocumentLock lock(host::app::documentManager().curDocument());
        plantools::app::SwitchToAcadGuard focus(this, 0);
        if (withGuideLine)
            placeAlongGuideLine(*this, *drain, *type, raising);
        else
            placeInteractively(*this, *drain, *type, raising);
        resetAuslegung();
    }
    refreshAll();
}

void CDachablaufDlg::onAutomatischZeichnen()
{
    CDachablaufData* drain = nullptr;
    CDachablaufArtikel* type = nullptr;
    CAufstockArtikel* raising = nullptr;
    if (!drainChoice(*this, drain, type, raising))
        return;
    {
        TvxUcs keep;
        SetWCS();
        plantools::app::SwitchToAcadGuard focus(this, 0);
        const int kind = g_einbauOrt;
        if (drainIsGutter(kind))
            placeGutterRow(*this, *drain, *type, raising);
        else if (drainIsRoof(kind)) {
            if (hasSchemeRow())
                placeSchemeRow(*this, *drain, *type, raising);
            else if (hasRectangle())
                placeRectangle(*this, *drain, *type, raising);
            else if (hasCircle())
                placeCircle(*this, *drain, *type, raising);
            else if (hasLShape())
                placeLShape(*this, *drain, *type, raising);
        }
        resetAuslegung();
    }
    refreshAll();
}

void CDachablaufDlg::onDetailEinfuegen()
{
    const CDachablaufData* drain = getSelectedDrain();
    if (!drain)
        return;
    // The variant follows the drain's place: the kind of the current tab, whose index differs
    // from the kind for every tab after the first.
    const auto kind = kindOfTab.find(currentTab());
    if (kind == kindOfTab.end())
        return;
    insertDrainDetail(this, kind->second, drain->detail);
}

void CDachablaufDlg::onHelp()
{
    basekit::CHelpManager::OpenHelpTopic(getHelpId());
}

LRESULT CDachablaufDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case basekit::WM_TVX_CURSORINWINDOW:
        return basekit::isCursorInWindow(*this);
    case WM_MOUSEMOVE:
        mfc::MessageWindow::WindowProc(message, wParam, lParam);
        if (!isEmbedded())
            onMouseMove();
        return 0;
    default:
        return mfc::MessageWindow::WindowProc(message, wParam, lParam);
    }
}

void CDachablaufDlg::onMouseMove()
{
    // The list and the combos keep the focus while the user works in them; anywhere else (the
    // drawing, after a placement) the dialog takes it back as the mouse comes over it.
    for (const CWnd* w = CWnd::GetFocus(); w; w = w->GetParent())
        if (w->GetParent() == this || w == subDlg.get())
            return;
    SetFocus();
}

void CDachablaufDlg::OnOK()
{
    if (isEmbedded()) {
        EndDialog(IDOK);
        return;
    }
    EndDialog(IDOK);
}

void CDachablaufDlg::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDachablaufDlg::DestroyWindow()
{
    if (subDlg && subDlg->GetSafeHwnd())
        subDlg->DestroyWindow();
    // The key copies of the manufacturer entries belong to the dialog.
    freeManufacturerKeys(herstellerCombo);
    return CDialogExt::DestroyWindow();
}

tvx::Status CDachablaufDlg::setControlValue(const std::string& name, const std::string& value)
{
    if (findControl(name) == nullptr && subDlg)
        return subDlg->setControlValue(name, value);
    return CDialogExt::setControlValue(name, value);
}

tvx::Status CDachablaufDlg::pressButton(const std::string& name)
{
    if (findControl(name) == nullptr && subDlg && name != "OK" && name != "IDOK" &&
        name != "Cancel" && name != "IDCANCEL")
        return subDlg->pressButton(name);
    return CDialogExt::pressButton(name);
}

std::string CDachablaufDlg::describe() const
{
    std::string out = CDialogExt::describe();
    if (subDlg)
        out += subDlg->describe();
    return out;
}

// ---- choosing for the generator --------------------------------------------------------------

bool chooseRoofDrain(CWnd* parent, CDgFiler& filer, DG::tRoof& roof, DG::tSymbol& symbol,
                     bool& withGuideLine)
{
    CDachablaufDlg dlg(filer.actDrainageType, parent);
    dlg.dgFiler = &filer;
    dlg.dgRoof = &roof;
    dlg.dgSymbol = &symbol;
    symbol.symbolType = DG::kRoofDrainSymbol;
    if (dlg.DoModal() != CDachablaufDlg::kZeichnen)
        return false;
    const CDachablaufData* drain = dlg.getSelectedDrain();
    if (!drain)
        return false;
    CString name = drain->text;
    name.Replace("\\n", " ");
    if (dlg.selAufstock >= 0 && dlg.selAufstock < drain->aufstockelemente.GetSize())
        name.AppendFormat(", %s", drain->aufstockelemente[dlg.selAufstock]->text.GetString());
    symbol.displayName = name;
    withGuideLine = dlg.withGuideLine != 0;
    return true;
}

// ---- insertion and placement -----------------------------------------------------------------

CString roofDrainBlockName(int drainageType, int einbauOrt, const CString& manufacturer,
                           const CString& installationName, const CString& raisingName,
                           bool drawing3d)
{
    CString base = isEmergencyDrainKind(einbauOrt) ? "NOTDACHABLAUF" : "DACHABLAUF";
    if (drainageType == 1)
        base.Format("FRSP_%s", CString(base).GetString());
    CString name;
    name.Format("%s_%s%s", base.GetString(), manufacturer.GetString(),
                installationName.GetString());
    if (!raisingName.IsEmpty())
        name.AppendFormat("_%s", raisingName.GetString());
    name += drawing3d ? "_3D" : "_2D";
    return name;
}

host::db::ObjectId insertDrain(CDachablaufDlg& dlg, const CString& blockPath,
                               const host::geom::Point3d* point, bool roofFlag,
                               const CDachablaufData& drain, const CDachablaufArtikel& type,
                               const CAufstockArtikel* raising, bool interactive)
{
    const bool scheme = roofDrainDrawingType() == 1;
    const CString typeName = drainItemName(drain.manufacturer, type.itemId, type.text);
    const CString raisingName =
        raising ? drainItemName(drain.manufacturer, raising->itemId, raising->text) : CString();
    const CString blockName =
        roofDrainBlockName(dlg.drainageType, g_einbauOrt, drain.manufacturer, typeName, raisingName,
                           roofDrainDrawingType() == 2);
    DG::RoofDrainListValues values;
    values.emergency = isEmergencyDrainKind(g_einbauOrt);
    values.qmax = drain.qmax;
    values.value3 = drain.numColumn3;
    values.manufacturer = drain.manufacturer;
    values.installation = typeName;
    values.value7 = drain.intColumn7;
    values.raising = raisingName;
    values.curveKey1 = drain.curveKey1;
    values.curveKey2 = drain.curveKey2;
    const RESBUFCLASS list = DG::makeRoofDrainList(values);
    const double unit = DG::drawingUnit(drainStore());
    const host::geom::Scale3d scale{unit, unit, unit};

    if (dlg.isEmbedded()) {
        DG::tSymbol& symbol = *dlg.dgSymbol;
        symbol.blockName = blockName;
        symbol.fileName = basekit::CFilePath(drain.block3d).GetShortFileName();
        if (auto* data = dynamic_cast<DG::tRoofDrain*>(symbol.getData())) {
            data->xData = list;
            data->volumenstrom = dlg.volumeFlow;
        }
        // Nothing is drawn: the generator places the symbol on its canvas.
        return host::db::ObjectId();
    }

    const CString layer = FrameworkHelpers::GetLayerNameFor("S", "SYMBOLE", "$OHNE$", true);
    const double height = roofDrainConstructionHeight() * unit;
    const host::db::ObjectId block = BlockDefLoad(blockPath, blockName);
    if (block.isNull())
        return host::db::ObjectId();
    const bool builtIn = dlg.drainageType == 1 && hasConnectionAttributes(block);
    host::db::ObjectId placed;
    CTarvexInsert inserter;
    if (interactive) {
        if (scheme) {
            const double zero = 0.0;
            placed = inserter.insert(block, true, layer, nullptr, &zero, scale, &list);
        } else if (dlg.drainageType == 1 ? !builtIn : roofFlag) {
            // The drain goes onto the roof surface at the construction height; the point and
            // the turn the user gives stay those of the user's system.
            TvxUcs keep;
            host::editor::editor().setUcs(ucsOnPlaneAt(keep.saved(), height));
            placed = inserter.insert(block, true, layer, nullptr, nullptr, scale, &list);
        } else {
            placed = inserter.insert(block, false, layer, nullptr, nullptr, scale, &list);
        }
    } else if (point) {
        host::geom::Point3d at = *point;
        if (!scheme && roofFlag)
            at.z = height;
        placed = TarvexInsert(block, at, scheme ? 0.0 : dlg.pickedRotation, scale,
                              host::geom::Vector3d::kZAxis, layer);
        if (!placed.isNull()) {
            (void)AttributeEinfuegen(placed);
            (void)XData::SetXData(placed, list);
        }
    }
    // A gravity drain with connection points dropped on a pipe is built into it.
    if (!placed.isNull() && interactive && !scheme && builtIn) {
        host::geom::Point3d at;
        {
            host::db::ObjectPtr<host::db::BlockReference> ref(placed);
            if (ref)
                at = ref->position();
        }
        const host::db::ObjectId pipe = FindSingleObjectAtPoint(at, 1, "AcDbLine", 0.0);
        if (!pipe.isNull()) {
            host::db::ObjectId rest;
            (void)CConnEngine::getInstance()->insertBlockIntoPipe(placed, pipe, rest);
        }
    }
    return placed;
}

bool hasConnectionAttributes(host::db::ObjectId block)
{
    host::db::ObjectPtr<host::db::BlockTableRecord> record(block);
    if (!record)
        return false;
    for (host::db::ObjectId id : record->entityIds()) {
        host::db::ObjectPtr<host::db::AttributeDefinition> definition(id);
        if (definition && (definition->tag() == "P1" || definition->tag() == "P2"))
            return true;
    }
    return false;
}

int placeInteractively(CDachablaufDlg& dlg, const CDachablaufData& drain,
                       const CDachablaufArtikel& type, const CAufstockArtikel* raising)
{
    const int kind = g_einbauOrt;
    int count = 1;
    if (drainIsRoof(kind))
        count = std::max(1, dlg.recCountRoof);
    else if (drainIsGutter(kind))
        count = std::max(1, dlg.recCountGutter);
    // The sizing never leaves more; each insertion waits for the user anyway.
    count = std::min(count, kMostDrainsPerRoof);
    const CString& path = roofDrainDrawingType() == 1 ? drain.block2d : drain.block3d;
    int placed = 0;
    for (int k = 0; k < count; ++k) {
        const host::db::ObjectId id =
            insertDrain(dlg, path, nullptr, !drainIsGutter(kind), drain, type, raising, true);
        if (dlg.isEmbedded())
            return 1;
        if (id.isNull())
            break;
        ++placed;
    }
    return placed;
}

int placeAlongGuideLine(CDachablaufDlg& dlg, const CDachablaufData& drain,
                        const CDachablaufArtikel& type, const CAufstockArtikel* raising)
{
    using host::db::ads_point;
    using host::db::RTNONE;
    using host::db::RTNORM;
    using host::geom::Point3d;
    const double u = DG::drawingUnit(drainStore());
    const CString keyword = translate("Abstand");
    host::editor::acedInitGet(0, keyword.GetString());
    ads_point p = {0, 0, 0};
    int status = host::editor::acedGetPoint(
        nullptr, translate("\nAbstand vorgeben/<Startpunkt Hilfslinie>: ").GetString(), p);
    bool distanceMode = false;
    int first = 0;
    int last = 0;
    if (status == kDrainKeyword) {
        char input[512] = {};
        host::editor::acedGetInput(input, sizeof input);
        if (host::editor::acedGetInt(
                translate("\nAbstand Startpunkt zum ersten Ablauf in mm: ").GetString(), &first) !=
                RTNORM ||
            host::editor::acedGetInt(
                translate("\nAbstand Endpunkt zum letzten Ablauf in mm: ").GetString(), &last) !=
                RTNORM)
            return 0;
        distanceMode = true;
        status = host::editor::acedGetPoint(nullptr,
                                            translate("\nStartpunkt Hilfslinie: ").GetString(), p);
    } else if (status == RTNONE) {
        status = host::editor::acedGetPoint(nullptr,
                                            translate("\nStartpunkt Hilfslinie: ").GetString(), p);
    }
    if (status != RTNORM)
        return 0;
    // The guide line is given in the user's system; the drains are placed in world coordinates.
    Point3d start = KoordtransUCS_WCS(Point3d(p[0], p[1], p[2]));
    ads_point q = {0, 0, 0};
    if (host::editor::acedGetPoint(p, translate("\nEndpunkt Hilfslinie: ").GetString(), q) !=
        RTNORM)
        return 0;
    Point3d end = KoordtransUCS_WCS(Point3d(q[0], q[1], q[2]));
    if (start == end) {
        AfxMessageBox(translate("Abbruch: Startpunkt und Endpunkt sind identisch!").GetString(),
                      MB_ICONINFORMATION);
        return 0;
    }
    // The drains are spread with the line's length and placed with their blocks' geometry: a
    // line whose square of the length is no finite number would give them none.
    if (!std::isfinite((end - start).lengthSqrd())) {
        AfxMessageBox(translate("Abbruch: Die Hilfslinie ist zu lang!").GetString(),
                      MB_ICONINFORMATION);
        return 0;
    }
    int count = 0;
    if (host::editor::acedGetInt(("\n" + translate("Anzahl Abläufe: ")).GetString(), &count) !=
        RTNORM)
        return 0;
    if (count <= 0) {
        AfxMessageBox(translate("Abbruch: Die Anzahl sollte größer Null sein!").GetString(),
                      MB_ICONINFORMATION);
        return 0;
    }
    // A guide line takes no more drains than a roof is sized for.
    if (count > kMostDrainsPerRoof) {
        CString text;
        text.Format(translate("Abbruch: Die Anzahl sollte höchstens %d sein!").GetString(),
                    kMostDrainsPerRoof);
        AfxMessageBox(text.GetString(), MB_ICONINFORMATION);
        return 0;
    }
    const bool drawing3d = roofDrainDrawingType() == 2;
    const bool roofFlag = !drainIsGutter(g_einbauOrt);
    if (drawing3d && roofFlag)
        start.z = end.z = roofDrainConstructionHeight() * u;
    double length = (end - start).length();
    const host::geom::Vector3d dir = (end - start) / length;
    if (distanceMode) {
        if (length - (first + last) * u < 0.0) {
            AfxMessageBox(translate("Abbruch: Die vorgegebenen Abstände sind größer als die Länge!")
                              .GetString(),
                          MB_ICONINFORMATION);
            return 0;
        }
        start = start + dir * (first * u);
        length -= (first + last) * u;
    }
    if (!drawing3d && !dlg.blockPicked) {
        // Nothing sized that the drains could take their turn from: they stand unturned in the
        // user's system, as a drain placed by hand does.
        dlg.pickedRotation = ucsAngleToWorld(0.0);
    } else if (drawing3d) {
        const double plan = std::hypot(dir.x, dir.y);
        double angle = plan > 0.0 ? std::acos(std::clamp(dir.x / plan, -1.0, 1.0)) : 0.0;
        if (start.y > end.y)
            angle = -angle;
        dlg.pickedRotation = angle - M_PI / 2.0;
    }
    const CString& path = drawing3d ? drain.block3d : drain.block2d;
    int placed = 0;
    for (int i = 0; i < count; ++i) {
        const double d = distanceMode ? (count > 1 ? i * length / (count - 1) : 0.0)
                                      : i * length / count + length / 2.0 / count;
        const Point3d at = start + dir * d;
        if (!insertDrain(dlg, path, &at, roofFlag, drain, type, raising, false).isNull())
            ++placed;
    }
    dlg.pickedRotation = 0.0;
    return placed;
}

// ---- the commands ----------------------------------------------------------------------------

namespace plantools::drainage {

namespace {

void roofDrainCommand(int type)
{
    plantools::app::ModuleResourceGuard resources;
    CDachablaufDlg*& dlg = g_roofDrainDialogs[type];
    if (!dlg)
        dlg = new CDachablaufDlg(type, nullptr);
    if (dlg->GetSafeHwnd()) {
        dlg->ShowWindow(SW_SHOW);
        // The other dialog may have changed the kind, the drain or the manufacturer: the drains
        // are loaded again.
        if (dlg->subDlg)
            dlg->subDlg->lastTab = -3;
        dlg->initTabs();
        dlg->refreshAll();
        dlg->onShowWindow();
    } else if (dlg->Create(CDachablaufDlg::IDD, nullptr)) {
        dlg->ShowWindow(SW_SHOW);
    }
}

} // namespace

void dachablaufCommand()
{
    roofDrainCommand(0);
}

void freispiegelablaufCommand()
{
    roofDrainCommand(1);
}

void installRoofDrainTools()
{
    DG::roofDrainChooser() = &chooseRoofDrain;
}

void releaseRoofDrainDialogs()
{
    DG::roofDrainChooser() = nullptr;
    for (CDachablaufDlg*& dlg : g_roofDrainDialogs) {
        CDachablaufDlg* gone = std::exchange(dlg, nullptr);
        if (gone) {
            if (gone->GetSafeHwnd())
                gone->DestroyWindow();
            delete gone;
        }
    }
}

} // namespace plantools::drainage
