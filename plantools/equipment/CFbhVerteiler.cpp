// The underfloor-heating manifold dialog and the command FBHVERTEILER: pages, design
// temperatures, reading back and assigning manifold data, and the settings of the last manifold.
#include "plantools/equipment/CFbhVerteiler.h"

#include "plantools/app/CApp.h"
#include "plantools/app/CalcModules.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/IsoViews.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/equipment/HeatingProject.h"
#include "plantools/equipment/RadiatorDrawData.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWaitCursor.h"
#include "platform/mfc/Controls.h"
#include "platform/namedvalues/CQxRnHeizung2.h"

using plantools::app::translate;

// The page number outlives a single dialog, so the next one opens on the page shown last.
// showManifoldPage writes it and keeps it at 0 or 1; the reading, scripting and describing methods
// use it to find the visible page.
int& currentManifoldPage()
{
    static int page = 0;
    return page;
}

// An index into projectManifolds(), not a pointer. It can outlast the list it was chosen from, so
// showManifoldPage checks it against the present size before copying anything.
int& selectedProjectManifold()
{
    static int row = -1;
    return row;
}

namespace Fbh {

// Circuits 0 with connections 5 become 5 and 10; circuits 8 with connections 4 become 4 and 8.
// Circuits 4 with connections 8 stay as they are, and so does a positive circuit count with
// connections 0. A second call on an upgraded block changes nothing more.
void upgradeManifoldData(tFbhVerteilerData& data)
{
    const bool missing = data.circuits <= 0;
    const bool tooMany = data.connections > 0 && data.connections < data.circuits;
    if (!missing && !tooMany)
        return;
    // The old connection count has to be taken over before connections is overwritten from it
    // below.
    data.circuits = data.connections;
    data.reserved212 = 0;
    data.connections = 2 * data.circuits;
}

} // namespace Fbh

namespace {

// One row of the control table. A null name means that the translated caption also serves as the
// control's name; edit fields carry a name and no caption.
struct tFbhDialogControl {
    int id;
    const char* name;
    const char* caption;
    mfc::ControlKind kind;
};

const tFbhDialogControl kFbhDialogControls[] = {
    {CFbhVerteiler::kTabSingle, nullptr, "@TabCtrl@Einzeln", mfc::ControlKind::Radio},
    {CFbhVerteiler::kTabList, nullptr, "@TabCtrl@Liste", mfc::ControlKind::Radio},
    {CFbhVerteiler::kDraw, nullptr, "Zeichnen <", mfc::ControlKind::Button},
    {CFbhVerteiler::kLabel, nullptr, "Beschriften <", mfc::ControlKind::Button},
    {CFbhVerteiler::kGetData, nullptr, "Daten holen <", mfc::ControlKind::Button},
    {CFbhVerteiler::kAssignData, nullptr, "Daten zuweisen <", mfc::ControlKind::Button},
    {IDOK, nullptr, "Beenden", mfc::ControlKind::Button},
    {CFbhVerteiler::kPageFrame, "Seitenrahmen", "", mfc::ControlKind::Static},
    {CFbhVerteiler::kTemperatures, nullptr, "Auslegungs-Temperaturen", mfc::ControlKind::Static},
    {CFbhVerteiler::kFlowTemperature, "Vorlauftemperatur", "", mfc::ControlKind::Edit},
    {CFbhVerteiler::kReturnTemperature, "Rücklauftemperatur", "", mfc::ControlKind::Edit},
    {CFbhVerteiler::kDegrees, nullptr, "°C", mfc::ControlKind::Static},
};

// The block reference picked at "\nFBH-Verteiler wählen:"; null when nothing was picked.
host::db::ObjectId pickManifoldReference()
{
    host::db::ads_name name = {0, 0};
    host::db::ads_point picked = {0, 0, 0};
    const CString prompt = translate("\nFBH-Verteiler wählen:");
    // Every result other than RTNORM, a cancelled pick included, ends in a null id, which the
    // callers treat as a silent stop without a warning.
    if (host::editor::acedEntSel(prompt.GetString(), name, picked) != host::db::RTNORM)
        return {};
    return plantools::app::getObjectIdFromName(name);
}

void warnNoManifold()
{
    AfxMessageBox(translate("Gewähltes Element ist kein FBH-Verteiler!").GetString(),
                  MB_ICONWARNING);
}

CString manifoldHandleText(host::db::ObjectId id)
{
    return id.isNull() ? CString() : CString(id.handle().toString());
}

// Clears the whole block before setting the two starting values, so anything a caller wants to
// differ must be set after this call, as the constructor does with the circuits.
void fbhResetData(tFbhVerteilerData& data)
{
    data = tFbhVerteilerData{};
    data.valid = 1;
    data.pressureLoss = 25000.0;
}

} // namespace

CFbhVerteiler::CFbhVerteiler(CWnd* parent) : CDialogExt(IDD, parent)
{
    setDialogName("Fußbodenheizungs-Verteiler");
    fbhResetData(data);
    data.circuits = 4;
}

// The page windows are destroyed while their objects still exist; the unique_ptr members release
// the objects only after this body. Both pointers are null when the dialog was never initialised.
CFbhVerteiler::~CFbhVerteiler()
{
    if (m_single)
        m_single->DestroyWindow();
    if (m_list)
        m_list->DestroyWindow();
}

void CFbhVerteiler::declareControls()
{
    for (const tFbhDialogControl& c : kFbhDialogControls) {
        const CString caption = translate(c.caption);
        // The caption string must outlive this call, because the name and caption passed here may
        // both point into it. Names taken from captions follow the translation, so they change
        // with the language.
        AddControl(c.id, c.name ? c.name : caption.GetString(), c.kind,
                   c.kind == mfc::ControlKind::Edit ? "" : caption.GetString());
    }
    setClickHandler(kTabSingle, [this] { showManifoldPage(0); });
    setClickHandler(kTabList, [this] { showManifoldPage(1); });
    setClickHandler(kDraw, [this] { drawManifolds(*this); });
    setClickHandler(kLabel, [this] {
        plantools::app::SwitchToAcadGuard focus(this);
        labelManifolds(*this);
    });
    setClickHandler(kGetData, [this] { onGetData(); });
    setClickHandler(kAssignData, [this] { onAssignData(); });
}

// The steps depend on each other: stored settings are loaded before the pages are created, the
// pages exist before showManifoldPage fills and arranges them, and UpdateData then shows the
// temperatures that result, including those of a project manifold.
BOOL CFbhVerteiler::OnInitDialog()
{
    declareControls();
    SetWindowText(translate("Fußbodenheizungs-Verteiler").GetString());
    CString key = "Dialogs";
    if (plantools::app::CApp* app = plantools::app::application())
        key = app->registryPath() + key;
    SetRegistryPath(key, "FbhVerteiler_WndPos");
    RestorePosition();

    TARVEXVARS* store = plantools::app::settingsStore();
    // In caller mode the block and temperatures were handed in, so the settings of the last
    // manifold must not replace them.
    if (!callerMode && store) {
        data.circuits = store->getInt("FBH_HEIZKREISE", 1, data.circuits);
        flowTemperature = store->getDouble("FBHVLTEMP", 2, flowTemperature);
        returnTemperature = store->getDouble("FBHRLTEMP", 2, returnTemperature);
    }

    m_single = std::make_unique<CFbhvEinzeln>(this);
    m_list = std::make_unique<CFbhvListe>(this);
    m_single->Create(CFbhvEinzeln::IDD, this);
    m_list->Create(CFbhvListe::IDD, this);
    m_single->ShowWindow(currentManifoldPage() == 0 ? SW_SHOW : SW_HIDE);
    m_list->ShowWindow(currentManifoldPage() == 1 ? SW_SHOW : SW_HIDE);
    showManifoldPage(currentManifoldPage());
    UpdateData(FALSE);

    const int drawingType = store ? store->getInt("FR3D_ZEICHNUNGSTYP", 2, 0) : 0;
    // The plan view needs both conditions: a drawing type other than 1 and a drawing that is not
    // isometric. Type 1 therefore gives 0 even in a plain drawing; without a settings store the
    // type counts as 0 and only the isometric test decides.
    viewVariant = drawingType != 1 && !isIsometricDrawing() ? 1 : 0;

    // A caller wants only the data block edited, so drawing, picking and the temperatures are
    // locked. The closing button reads "OK" because it now hands the data back.
    if (callerMode) {
        for (int id :
             {static_cast<int>(kDraw), static_cast<int>(kLabel), static_cast<int>(kGetData),
              static_cast<int>(kAssignData), static_cast<int>(kFlowTemperature),
              static_cast<int>(kReturnTemperature), static_cast<int>(kDegrees)})
            GetDlgItem(id)->EnableWindow(FALSE);
        GetDlgItem(IDOK)->SetWindowText(translate("OK").GetString());
    }
    plantools::app::calcModules().query(1, 0);
    return TRUE;
}

// Only the two temperatures are exchanged here. The fields of the single page need that page's own
// UpdateData, which is why several methods call both.
void CFbhVerteiler::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, kFlowTemperature, flowTemperature);
    DDX_Text(dx, kReturnTemperature, returnTemperature);
}

void CFbhVerteiler::showManifoldPage(int page)
{
    // Any number other than 1 falls back to the single page, so the stored page number stays
    // valid.
    page = page == 1 ? 1 : 0;
    if (m_single)
        m_single->ShowWindow(page == 0 ? SW_SHOW : SW_HIDE);
    if (m_list)
        m_list->ShowWindow(page == 1 ? SW_SHOW : SW_HIDE);
    const int row = selectedProjectManifold();
    const bool valid = row >= 0 && row < static_cast<int>(projectManifolds().size());
    if (page == 0) {
        // A caller hands in the block to be edited: only a manifold the user chose here
        // replaces it.
        if (valid && m_list && (!callerMode || m_rowChosen)) {
            // The copy changes the data block and the temperatures, so the dialog's fields are
            // refreshed here and the single page's fields just below.
            m_list->copyProjectManifold();
            UpdateData(FALSE);
        }
        if (m_single)
            m_single->UpdateData(FALSE);
        enableDrawButtons(true);
    } else {
        // On the list page there is something to draw only once a project is loaded and a row has
        // been chosen; the single page always has a block to draw.
        enableDrawButtons(!projectManifolds().empty() && row >= 0);
    }
    ShowWindows(page == 0 ? SW_SHOW : SW_HIDE,
                {kTemperatures, kFlowTemperature, kReturnTemperature, kDegrees});
    currentManifoldPage() = page;
    CheckRadioButton(kTabSingle, kTabList, page == 0 ? kTabSingle : kTabList);
}

void CFbhVerteiler::enableDrawButtons(bool enable)
{
    // Caller mode overrides every request, so switching pages cannot bring back the buttons that
    // OnInitDialog disabled.
    const bool on = enable && !callerMode;
    if (CWnd* draw = GetDlgItem(kDraw))
        draw->EnableWindow(on);
    if (CWnd* assign = GetDlgItem(kAssignData))
        assign->EnableWindow(on);
}

// The dialog's own fields come first; if they are refused, the single page is not read at all.
// With the list page shown, only the temperatures are read, since the data block came from the
// chosen row.
bool CFbhVerteiler::readDialog()
{
    if (!UpdateData(TRUE))
        return false;
    return currentManifoldPage() != 0 || !m_single || m_single->UpdateData(TRUE);
}

void CFbhVerteiler::OnOK()
{
    // Values the checks refused are neither taken nor kept: the dialog stays open.
    if (!readDialog())
        return;
    // OnInitDialog reads the temperatures and the circuit count back under the same names, so a
    // name changed here must be changed there too. Without a store the dialog still closes
    // normally.
    if (TARVEXVARS* store = plantools::app::settingsStore()) {
        store->make_set("FBHVLTEMP", flowTemperature, 2);
        store->make_set("FBHRLTEMP", returnTemperature, 2);
        store->make_set("FBH_HEIZKREISE", static_cast<int>(data.circuits), 1);
        store->make_set("HZ_NEUERFASSEN", 1, 3);
    }
    EndDialog(IDOK);
}

// Reads into a copy and takes it over only when the pick was a manifold and its counts were
// upgraded. The inner block ends the focus guard before the pages are refreshed.
void CFbhVerteiler::onGetData()
{
    const bool wasList = currentManifoldPage() == 1;
    {
        plantools::app::SwitchToAcadGuard focus(this);
        const host::db::ObjectId picked = pickManifoldReference();
        if (picked.isNull())
            return;
        CWaitCursor wait;
        // A pick that is no manifold leaves the dialog's block as it was.
        tFbhVerteilerData read = data;
        if (!Fbh::readManifoldData(picked, read)) {
            warnNoManifold();
            return;
        }
        Fbh::upgradeManifoldData(read);
        data = read;
    }
    if (m_single)
        m_single->UpdateData(FALSE);
    if (wasList) {
        // The data just read stay: no project manifold is copied over them.
        const int row = selectedProjectManifold();
        // With the row at -1, showManifoldPage(0) finds no valid selection and skips its copy. A
        // chosen row 3 goes to -1 for the switch and back to 3 afterwards, so the list keeps its
        // selection.
        selectedProjectManifold() = -1;
        showManifoldPage(0);
        selectedProjectManifold() = row;
    }
    UpdateData(FALSE);
}

// The fields are read before the pick, so that the values just typed are the ones assigned.
// Nothing is bound or written until the picked block has proved to be a manifold.
void CFbhVerteiler::onAssignData()
{
    if (!readDialog())
        return;
    plantools::app::SwitchToAcadGuard focus(this);
    const host::db::ObjectId picked = pickManifoldReference();
    if (picked.isNull())
        return;
    if (!Fbh::isManifoldBlock(picked)) {
        warnNoManifold();
        return;
    }
    boundManifold = manifoldHandleText(picked);
    // Clears the label of the manifold bound before, so that it cannot be taken for this one's
    // when no link is found.
    boundLabel.Empty();
    CQxRnHeizung2* heating = Heizkoerper::heatingModule();
    // The label link has two sources: the heating module when there is one, otherwise the
    // manifold's own record. The record is written in both cases, but receives a label handle only
    // without the module.
    if (heating)
        heating->getLinkedObject(boundManifold, boundLabel);
    else
        boundLabel = Fbh::linkedLabelOfRecord(picked);
    (void)Fbh::writeManifoldRecord(picked, data, heating ? CString() : boundLabel);
    // The module receives the block as raw bytes, so the memory layout of tFbhVerteilerData is
    // part of this interface.
    if (heating)
        heating->setManifoldData(boundManifold, reinterpret_cast<const unsigned char*>(&data));
    (void)placeManifoldLabel(*this, nullptr, 0.0, 1.0);
    (void)host::editor::acedRedraw(nullptr, 1);
}

// The dialog's own controls take precedence; other names go to the visible page only, so a control
// on the hidden page is not reached. "Verteilerliste" is passed on even when the page has no
// control of that name.
tvx::Status CFbhVerteiler::setControlValue(const std::string& name, const std::string& value)
{
    if (findControl(name) == nullptr) {
        CModelessDialog* page = currentManifoldPage() == 0
                                    ? static_cast<CModelessDialog*>(m_single.get())
                                    : static_cast<CModelessDialog*>(m_list.get());
        if (page && (page->findControl(name) || name == "Verteilerliste"))
            return page->setControlValue(name, value);
    }
    tvx::Status status = CDialogExt::setControlValue(name, value);
    // A changed temperature marks the dialog modified; the page is not computed again.
    const CWnd* control = findControl(name);
    if (status && control &&
        (control->GetDlgCtrlID() == kFlowTemperature ||
         control->GetDlgCtrlID() == kReturnTemperature))
        SetModified();
    return status;
}

tvx::Status CFbhVerteiler::pressButton(const std::string& name)
{
    // The closing names skip the page and go to the base class even when no control bears them:
    // the IDOK button is registered under its translated caption "Beenden", not as "OK".
    if (findControl(name) == nullptr && name != "OK" && name != "IDOK" && name != "Cancel" &&
        name != "IDCANCEL" && name != "Abbrechen") {
        CModelessDialog* page = currentManifoldPage() == 0
                                    ? static_cast<CModelessDialog*>(m_single.get())
                                    : static_cast<CModelessDialog*>(m_list.get());
        if (page && page->findControl(name))
            return page->pressButton(name);
    }
    return CDialogExt::pressButton(name);
}

// Appends only the visible page, matching the controls that setControlValue and pressButton can
// reach.
std::string CFbhVerteiler::describe() const
{
    std::string out = CDialogExt::describe();
    if (currentManifoldPage() == 0 && m_single)
        out += m_single->describe();
    if (currentManifoldPage() == 1 && m_list)
        out += m_list->describe();
    return out;
}

void fbhVerteilerCommand()
{
    // With UCSFOLLOW at 0, a change of the user coordinate system does not switch the viewport to
    // its plan view.
    GETSETVAR ucsFollow("UCSFOLLOW", host::db::RTSHORT);
    (void)ucsFollow.set(0);
    CFbhVerteiler dialog;
    dialog.symbolLayer = FrameworkHelpers::GetLayerNameFor("H", "SYMBOLE", "$OHNE$", true);
    dialog.textLayer = FrameworkHelpers::GetLayerNameFor("H", "TEXTE", "$OHNE$", true);
    dialog.DoModal();
}

bool selectFbhVerteilerByDialog(CWnd* parent, tFbhVerteilerData& data, double flowTemperature,
                                double returnTemperature)
{
    INT_PTR result = IDCANCEL;
    CFbhVerteiler dialog(parent);
    // Must be set before DoModal, because OnInitDialog decides by it whether stored settings are
    // loaded and which controls are locked.
    dialog.callerMode = 1;
    dialog.data = data;
    dialog.flowTemperature = flowTemperature;
    dialog.returnTemperature = returnTemperature;
    {
        // The resource guard covers only the modal run and is released before the result is
        // evaluated.
        const plantools::app::ModuleResourceGuard resources;
        result = dialog.DoModal();
    }
    if (result != IDOK)
        return false;
    data = dialog.data;
    return true;
}
