// CDlgAnbinden: the desktop page with the options of the rigid connection.
#include "plantools/connect/commands/CDlgAnbinden.h"

#include "plantools/connect/commands/ConnectionDesktop.h"

#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/DDX_TvxVars.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/frame3dui/HoleAbstand.h"
#include "platform/mfc/CDataExchange.h"

#include <climits>

namespace plantools::connect {
namespace {

// Serves both as the settings variable that holds the drawing type and as the text by which a
// desktop notification announces its change.
constexpr const char* kDrawingType = "FR3D_ZEICHNUNGSTYP";

// The controls whose change is written when the user leaves them.
bool writesOnLeaving(int id)
{
    // The "zuerst Vertikalsprung" check box is not listed because its click handler saves it and
    // also has to refresh the enabling.
    switch (id) {
    case CDlgAnbinden::kSprungsymbol:
    case CDlgAnbinden::kKnoten:
    case CDlgAnbinden::kDurchschleifen:
    case CDlgAnbinden::kNachHinten:
    case CDlgAnbinden::kUebersprung:
        return true;
    default:
        return false;
    }
}

} // namespace

// The store may be null and is kept as given; store() looks up the process's store when it is
// needed, not here.
CDlgAnbinden::CDlgAnbinden(CWnd* parent, TARVEXVARS* store)
    : CModelessDialog(kTemplateId, parent), m_store(store)
{
    setDialogName("DlgAnbinden");
    using mfc::ControlKind;
    AddControl(kRichtungsmodus, "Vertikalsprung", ControlKind::CheckBox, "zuerst Vertikalsprung");
    AddControl(kLabel, "NachHintenLabel", ControlKind::Static, "nach hinten");
    AddControl(kNachHinten, "NachHinten", ControlKind::Edit);
    AddControl(kNachHintenHolen, "NachHintenHolen", ControlKind::Button, "<");
    AddControl(kLabel, "UebersprungLabel", ControlKind::Static, "Übersprung");
    AddControl(kUebersprung, "Uebersprung", ControlKind::Edit);
    AddControl(kUebersprungHolen, "UebersprungHolen", ControlKind::Button, "<");
    AddControl(kSprungsymbol, "Sprungsymbol", ControlKind::CheckBox, "Sprungsymbol");
    AddControl(kKnoten, "Knoten", ControlKind::CheckBox, "Knoten");
    AddControl(kDurchschleifen, "Durchschleifen", ControlKind::CheckBox, "Durchschleifen");
    AddControl(kManuellAnbinden, "ManuellAnbinden", ControlKind::Button, "Manuell anbinden <");

    setClickHandler(kManuellAnbinden, [] { pasteCommand("ANBINDEN_MANUELL"); });
    // The order matters: applyEnablingRule reads the direction mode from the settings and not from
    // the check box, so the new state must be saved before the rule runs.
    setClickHandler(kRichtungsmodus, [this] {
        UpdateData(TRUE);
        applyEnablingRule();
    });
    // The handlers pass the id of the edit that receives the distance, not the id of the "<"
    // button that was clicked.
    setClickHandler(kNachHintenHolen, [this] { takeDistance(kNachHinten); });
    setClickHandler(kUebersprungHolen, [this] { takeDistance(kUebersprung); });
}

CDlgAnbinden::~CDlgAnbinden() = default;

int CDlgAnbinden::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgAnbinden>(page, parent);
}

// The result can still be null when no process store exists, so callers check it before reading.
TARVEXVARS* CDlgAnbinden::store() const
{
    return m_store ? m_store : GetTarvexVarsPtr();
}

// One routine serves both directions: UpdateData(TRUE) moves the controls into the settings,
// UpdateData(FALSE) fills the controls from them. A new option needs its line here to be loaded
// and saved.
void CDlgAnbinden::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    DDX_Control(dx, kNachHintenHolen, m_nachHintenHolen);
    DDX_Control(dx, kUebersprungHolen, m_uebersprungHolen);
    DDX_Control(dx, kManuellAnbinden, m_manuellAnbinden);
    DDX_TvxVarsCheck(dx, kRichtungsmodus, "ANBINDEN_RICHTUNGSMODUS", m_store);
    DDX_TvxVarsInt(dx, kNachHinten, "ANBINDEN_NACHHINTEN", m_store);
    DDX_TvxVarsInt(dx, kUebersprung, "ANBINDEN_UEBERSPRUNG", m_store);
    DDX_TvxVarsCheck(dx, kSprungsymbol, "ANBINDEN_SPRUNGSYMBOL", m_store);
    DDX_TvxVarsCheck(dx, kKnoten, "ANBINDEN_KNOTENSETZEN", m_store);
    DDX_TvxVarsCheck(dx, kDurchschleifen, "ANBINDEN_DURCHSCHLEIFEN", m_store);
    // Only loading refreshes the enabling, because the settings may have changed outside the page.
    // After a save, the caller must apply the rule itself, as the click handler of the direction
    // mode does.
    if (!dx->m_bSaveAndValidate)
        applyEnablingRule();
}

BOOL CDlgAnbinden::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    const CString tooltip = plantools::app::translate("Abmessung holen");
    AddTooltip(kUebersprungHolen, tooltip);
    AddTooltip(kNachHintenHolen, tooltip);
    // The drawing-type item tells the page when the drawing type changes.
    DesktopUtils::PostMessageW("3DZeichnung", deskshell::kDesktopMsgRegisterPage,
                               reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)), 0);
    AdjustControlWidths({kRichtungsmodus, kSprungsymbol, kKnoten, kDurchschleifen});
    return TRUE;
}

// Works from the stored settings alone, so it is correct only once pending control changes have
// been saved. With drawing type 2 and direction mode 1, the jump controls are enabled but "nach
// hinten" and its button are not; with mode 0 all of them are.
void CDlgAnbinden::applyEnablingRule()
{
    TARVEXVARS* settings = store();
    // INT_MAX stands for "not known" and equals no drawing type, so without a store or a stored
    // type the page behaves as outside 3D and the jump options are disabled.
    const int drawingType = settings ? settings->getInt(kDrawingType, 2, INT_MAX) : INT_MAX;
    const int verticalFirst = settings ? settings->getInt("ANBINDEN_RICHTUNGSMODUS", 2, 0) : 0;
    const bool threeD = drawingType == 2;
    for (int id : {kRichtungsmodus, kUebersprung, kUebersprungHolen, kSprungsymbol})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(threeD);
    for (int id : {kNachHinten, kNachHintenHolen})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(threeD && verticalFirst == 0);
    // The trade is asked for separately from the drawing type, so "Durchschleifen" can be enabled
    // in a drawing that is not 3D.
    const CString trade = frame3d::tvxGewerkeManager::instance().getActDictkuerzel();
    if (CWnd* control = GetDlgItem(kDurchschleifen))
        control->EnableWindow(trade == "S");
}

LRESULT CDlgAnbinden::OnDesktopMessage(UINT msg, WPARAM, LPARAM, const CString& text)
{
    // Other notifications also arrive here and are ignored. Reloading is enough to adapt the page,
    // since DoDataExchange applies the enabling rule when it loads; the controls are refilled from
    // the store at the same time.
    if (msg == deskshell::kDesktopMsgNotify && text == kDrawingType)
        UpdateData(FALSE);
    return 0;
}

// The base class sets the control first, and a failure is returned before anything is saved.
// Controls outside writesOnLeaving are set without the extra OnModified call.
tvx::Status CDlgAnbinden::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    if (!status)
        return status;
    if (CWnd* control = findControl(name); control && writesOnLeaving(control->GetDlgCtrlID()))
        OnModified();
    return status;
}

// OnModified runs only if SendHoleAbstand reports success, so a pick that yields no distance does
// not trigger a save.
void CDlgAnbinden::takeDistance(int editId)
{
    if (SendHoleAbstand(GetDlgItem(editId), 0))
        OnModified();
}

} // namespace plantools::connect
