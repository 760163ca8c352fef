// CDlgNummerierung: the numbering page.
#include "plantools/desktop/CDlgNummerierung.h"

#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DDX_TvxVars.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

namespace plantools::desktop {
namespace {

// Labels without a control of their own in the rule.
enum : int {
    kNumLabelAttribut = 4101,
    kNumLabelHorizontal = 4102,
    kNumLabelVertikal = 4103,
    kNumLabelPraefix = 4104,
    kNumLabelXStart = 4105,
    kNumLabelXSchritt = 4106,
    kNumLabelXToleranz = 4107,
    kNumLabelYStart = 4108,
    kNumLabelYSchritt = 4109,
    kNumLabelYToleranz = 4110,
};

} // namespace

using plantools::app::translate;

// The ids tie these controls to the data exchange and the names tie them to setControlValue, so
// both have to match what DoDataExchange and the switch there use. Nothing is read from the store
// yet; that happens in OnInitDialog.
CDlgNummerierung::CDlgNummerierung(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgNummerierung");
    using mfc::ControlKind;
    auto label = [this](int id, const char* name, const char* text) {
        AddControl(id, name, ControlKind::Static, translate(text).GetString());
    };
    label(kNumLabelAttribut, "AttributText", "Attribut");
    AddControl(kAttribut, "Attribut", ControlKind::Edit);
    AddControl(kHoleAttribut, "HoleAttribut", ControlKind::Button, "<");
    label(kNumLabelHorizontal, "HorizontalText", "horizontal");
    // The radios stand in the order none, numbers, letters, which is the order of the kinds 0, 1
    // and 2 that onKind stores. The ids do not follow it (1673, 1677, 1672), so they can't be used
    // to work out a kind.
    AddControl(kXOhne, "XOhne", ControlKind::Radio, translate("ohne").GetString(), true);
    AddControl(kXZahlen, "XZahlen", ControlKind::Radio, "1, 2, 3...");
    AddControl(kXBuchstaben, "XBuchstaben", ControlKind::Radio, "A, B, C...");
    label(kNumLabelXStart, "XStartwertText", "Startwert");
    AddControl(kXStart, "XStartwert", ControlKind::Edit);
    label(kNumLabelXSchritt, "XSchrittweiteText", "Schrittweite");
    AddControl(kXSchritt, "XSchrittweite", ControlKind::Edit);
    label(kNumLabelXToleranz, "XToleranzText", "Toleranz");
    AddControl(kXToleranz, "XToleranz", ControlKind::Edit);
    label(kNumLabelVertikal, "VertikalText", "vertikal");
    AddControl(kYOhne, "YOhne", ControlKind::Radio, translate("ohne").GetString(), true);
    AddControl(kYZahlen, "YZahlen", ControlKind::Radio, "1, 2, 3...");
    AddControl(kYBuchstaben, "YBuchstaben", ControlKind::Radio, "A, B, C...");
    label(kNumLabelYStart, "YStartwertText", "Startwert");
    AddControl(kYStart, "YStartwert", ControlKind::Edit);
    label(kNumLabelYSchritt, "YSchrittweiteText", "Schrittweite");
    AddControl(kYSchritt, "YSchrittweite", ControlKind::Edit);
    label(kNumLabelYToleranz, "YToleranzText", "Toleranz");
    AddControl(kYToleranz, "YToleranz", ControlKind::Edit);
    label(kNumLabelPraefix, "PraefixText", "Präfix");
    AddControl(kPraefix, "Praefix", ControlKind::Edit);
    AddControl(kTrenner, "Trenner", ControlKind::CheckBox, translate("Trenner").GetString());
    // The id is captured by value because the handler runs long after the loop variable is gone.
    for (int id : {kXOhne, kXZahlen, kXBuchstaben, kYOhne, kYZahlen, kYBuchstaben})
        setClickHandler(id, [this, id] { onKind(id); });
    // The check box has no dependent controls, so a plain save is enough, whereas a radio click
    // goes through onKind, which also resets the start value.
    setClickHandler(kTrenner, [this] { UpdateData(TRUE); });
    setClickHandler(kHoleAttribut, [] { TarvexPasteToCommandLine(FmtCmd("HOLEATTRIBUT"), 0, 1); });
}

CDlgNummerierung::~CDlgNummerierung() = default;

int CDlgNummerierung::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgNummerierung>(page, parent);
}

// The load has to follow the dialog setup, since it fills the controls and also enables or
// disables the edits of both directions.
BOOL CDlgNummerierung::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    UpdateData(FALSE);
    return TRUE;
}

// Runs in both directions: saving moves the controls into the store, loading moves the store into
// the controls and then sets which edits are enabled. The page keeps no copy of the rule in
// members, so the store is the one place that holds it.
void CDlgNummerierung::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    DDX_Control(dx, kHoleAttribut, m_holeAttribut);
    // The button is attached before this test, so it works without a store too; the settings are
    // then neither loaded nor saved.
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store)
        return;
    DDX_TvxVarsString(dx, kAttribut, "NUM_ATT", store);
    DDX_TvxVarsRadio(dx, kXOhne, "NUM_XTYP", store);
    DDX_TvxVarsString(dx, kXStart, "NUM_XSTART", store);
    DDX_TvxVarsInt(dx, kXSchritt, "NUM_XSTEP", store);
    DDX_TvxVarsDouble(dx, kXToleranz, "NUM_XTOL", store);
    DDX_TvxVarsRadio(dx, kYOhne, "NUM_YTYP", store);
    DDX_TvxVarsString(dx, kYStart, "NUM_YSTART", store);
    DDX_TvxVarsInt(dx, kYSchritt, "NUM_YSTEP", store);
    DDX_TvxVarsDouble(dx, kYToleranz, "NUM_YTOL", store);
    DDX_TvxVarsString(dx, kPraefix, "NUM_PREFIX", store);
    DDX_TvxVarsCheck(dx, kTrenner, "NUM_TRENNER", store);
    // Enabling belongs to the load alone. A save that changes a kind therefore has to be followed
    // by a load before the edits show it, as onKind does.
    if (dx->m_bSaveAndValidate)
        return;
    // A direction without a part has no start, step or tolerance.
    const BOOL columns = store->getInt("NUM_XTYP", 2, 1) != 0;
    // Kind 0 switches a direction off. With NUM_YTYP at 0 and NUM_XTYP at 2, the three row edits
    // are disabled and the three column edits stay usable.
    const BOOL rows = store->getInt("NUM_YTYP", 2, 2) != 0;
    for (int id : {kXSchritt, kXStart, kXToleranz})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(columns);
    for (int id : {kYSchritt, kYStart, kYToleranz})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(rows);
}

// Lets the base class set the control first and returns its status untouched if that fails, so a
// refused value never triggers a save.
tvx::Status CDlgNummerierung::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    if (!status)
        return status;
    if (CWnd* control = findControl(name)) {
        // Lists the edits, which have no handler of their own in the constructor. The radios and
        // the check box are left out because they have click handlers.
        switch (control->GetDlgCtrlID()) {
        case kAttribut:
        case kXStart:
        case kXSchritt:
        case kXToleranz:
        case kYStart:
        case kYSchritt:
        case kYToleranz:
        case kPraefix:
            // Saves the whole page, not just the named control.
            UpdateData(TRUE);
            break;
        default:
            break;
        }
    }
    return status;
}

// Writes the clicked kind to the store and then loads the page from it, so the radios, the start
// edit and the enabled state come from one source. A save in place of the load would not update
// the enabled state.
void CDlgNummerierung::onKind(int controlId)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store)
        return;
    // The three column radios pick the NUM_X entries; the other ids wired to this handler are the
    // row radios.
    const bool column = controlId == kXOhne || controlId == kXZahlen || controlId == kXBuchstaben;
    int kind = 0;
    const char* start = "";
    if (controlId == kXZahlen || controlId == kYZahlen) {
        kind = 1;
        start = "1";
    } else if (controlId == kXBuchstaben || controlId == kYBuchstaben) {
        kind = 2;
        start = "A";
    }
    store->set(column ? "NUM_XTYP" : "NUM_YTYP", kind, 2);
    // The start value has to suit the kind, so it is replaced with each click. With a column start
    // of 5, a click on the letters radio stores kind 2 and start A, and the 5 is lost.
    store->set(column ? "NUM_XSTART" : "NUM_YSTART", CString(start), 2);
    UpdateData(FALSE);
}

} // namespace plantools::desktop
