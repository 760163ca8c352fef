// CDlgFittings: the fittings page.
#include "plantools/connect/commands/CDlgFittings.h"

#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/fittings/CFittingsContext.h"
#include "platform/basekit/DialogEx.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DDX_TvxVars.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CDataExchange.h"

#include <climits>

namespace plantools::connect {

// The store may be null; store() then supplies the process's settings each time it is called.
// Apart from the markers check box, the options share one click handler, while the size edit has
// none and is saved by setControlValue.
CDlgFittings::CDlgFittings(CWnd* parent, TARVEXVARS* store)
    : CModelessDialog(kTemplateId, parent), m_store(store)
{
    setDialogName("DlgFittings");
    using mfc::ControlKind;
    using plantools::app::translate;
    AddControl(kEinsetzen, "Einsetzen", ControlKind::Radio, translate("einsetzen").GetString(),
               true);
    AddControl(kEntfernen, "Entfernen", ControlKind::Radio, translate("entfernen").GetString());
    AddControl(kKuerzeste, "Kuerzeste", ControlKind::Radio,
               translate("kürzeste Ltg. zeigen").GetString());
    AddControl(kKreuzTStuecke, "KreuzTStuecke", ControlKind::CheckBox,
               translate("Kreuz-T-Stücke").GetString());
    AddControl(kBoegen, "Boegen", ControlKind::CheckBox, translate("Bögen").GetString());
    AddControl(kObjekteWaehlen, "ObjekteWaehlen", ControlKind::CheckBox,
               translate("Objekte wählen").GetString());
    AddControl(kMarkierungen, "Markierungen", ControlKind::CheckBox,
               translate("Markierungen zeigen").GetString());
    AddControl(kWarnungen, "Warnungen", ControlKind::CheckBox,
               translate("Warnungen zeigen").GetString());
    AddControl(1630, "FittingsgroesseText", ControlKind::Static,
               translate("Fittingsgröße").GetString());
    AddControl(kFittingsgroesse, "Fittingsgroesse", ControlKind::Edit);
    // The id is captured by value because the handlers run long after this loop variable is gone;
    // it tells onOption which control was clicked. "Markierungen zeigen" is left out since it
    // redraws markers and leaves the other options alone.
    for (int id :
         {kObjekteWaehlen, kEntfernen, kKuerzeste, kEinsetzen, kKreuzTStuecke, kBoegen, kWarnungen})
        setClickHandler(id, [this, id] { onOption(id); });
    setClickHandler(kMarkierungen, [this] { onMarkers(); });
}

CDlgFittings::~CDlgFittings() = default;

int CDlgFittings::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgFittings>(page, parent);
}

TARVEXVARS* CDlgFittings::store() const
{
    return m_store ? m_store : plantools::app::settingsStore();
}

BOOL CDlgFittings::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    AdjustControlWidths({kEinsetzen, kEntfernen, kKuerzeste, kKreuzTStuecke, kBoegen,
                         kObjekteWaehlen, kMarkierungen, kWarnungen});
    // Fills the controls from the settings so that the page opens with the stored options.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgFittings::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    TARVEXVARS* settings = store();
    // The three radio buttons share the single variable FITOPTION, exchanged through the first
    // button of the group, whereas each check box has a variable of its own. fittingsOption later
    // reads 1 as removal and 2 as the shortest line, so the order of the buttons must keep to
    // that.
    DDX_TvxVarsRadio(dx, kEinsetzen, "FITOPTION", settings);
    DDX_TvxVarsCheck(dx, kKreuzTStuecke, "FITKREUZTSTUECKE", settings);
    DDX_TvxVarsCheck(dx, kBoegen, "FITBOEGEN", settings);
    DDX_TvxVarsCheck(dx, kObjekteWaehlen, "FITSELECT", settings);
    DDX_TvxVarsCheck(dx, kMarkierungen, "FITSTATE", settings);
    DDX_TvxVarsCheck(dx, kWarnungen, "FITWARNING", settings);
    DDX_TvxVarsDouble(dx, kFittingsgroesse, "FITSCALE", settings);
}

tvx::Status CDlgFittings::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    if (!status)
        return status;
    // Only the size edit needs this step, as the radio buttons and check boxes save in their click
    // handlers. An unknown name or a failed set does not reach OnModified.
    if (CWnd* control = findControl(name); control && control->GetDlgCtrlID() == kFittingsgroesse)
        OnModified();
    return status;
}

// Works in three steps: save the controls, adjust FITSELECT to suit the clicked option, then
// reload. The clicked id is needed because the saved settings alone do not show which option
// changed last.
void CDlgFittings::onOption(int controlId)
{
    UpdateData(TRUE);
    TARVEXVARS* settings = store();
    if (settings) {
        // Cross tees and removal work on the objects the user selects.
        if (controlId == kKreuzTStuecke)
            settings->set("FITSELECT", settings->getInt("FITKREUZTSTUECKE", 2, 0) ? 1 : 0, 2);
        else if (controlId == kEntfernen)
            settings->set("FITSELECT", 1, 2);
        else if (controlId == kEinsetzen)
            settings->set("FITSELECT", 0, 2);
    }
    // Without this reload the "Objekte wählen" check box would keep its old state, and the next
    // save would write that state over the adjusted FITSELECT.
    UpdateData(FALSE);
}

void CDlgFittings::onMarkers()
{
    // The new check box state must be in the settings before FITSTATE is read back below.
    UpdateData(TRUE);
    TARVEXVARS* settings = store();
    // Markers count as shown when there is no store or no stored value.
    const int show = settings ? settings->getInt("FITSTATE", 2, 1) : 1;
    CFittingsContext context(nullptr, settings);
    // INT_MAX is treated like 0 and hides the markers, so any other non-zero value shows them.
    context.refreshFittingMarkers(show != 0 && show != INT_MAX);
}

// The results are string literals, so the caller may keep them and must not free them. Null means
// no option, which covers plain inserting as well as the INT_MAX of a missing setting.
const char* fittingsOption(int fitOption)
{
    switch (fitOption) {
    case 1:
        return "_entFernen";
    case 2:
        return "_Kürzeste";
    default:
        return nullptr;
    }
}

// Takes the option from the process's settings and not from the page's controls, so it relies on
// onOption having saved the last click. A page built with its own store does not influence it.
void onFittingsPageHeader(CString /*itemName*/)
{
    TARVEXVARS* settings = plantools::app::settingsStore();
    const int option = settings ? settings->getInt("FITOPTION", 2, INT_MAX) : INT_MAX;
    // With FITOPTION 2 the command is built from "FITTINGS" and "_Kürzeste"; with 0 or no setting,
    // FmtCmd gets a null option.
    TarvexPasteToCommandLine(FmtCmd("FITTINGS", fittingsOption(option)), 1, 1);
}

} // namespace plantools::connect
