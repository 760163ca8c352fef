// The desktop page with the symbol commands and the insertion options.
#include "plantools/connect/symbols/CDlgSymbolFunctions.h"

#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/DDX_TvxVars.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/frame3d/CHmWrapper.h"

namespace plantools::connect {
namespace {

using plantools::app::translate;

// The constructor turns each entry into a command button, and OnInitDialog adds the tooltips from
// the same table. The ids are repeated in the row order there, and 2002 is also kPartsList, so an
// id has to be changed in all these places.
constexpr SymbolPageButton kFunctionButtons[] = {
    {1936, 0, "Beschriften", "LabelSymbol", "Beschriften"},
    {1969, 1, "Block-Info", "SymbolInfo", "BlockInfo"},
    {1968, 2, "Löschen", "DelBlock", "Loeschen"},
    {1999, 3, "Spiegeln", "MirrorBlock", "Spiegeln"},
    {2002, 4, "Stückliste", "SymbolPartsList", "Stueckliste"},
};

constexpr int kFunctionButtonSize = 24;
constexpr int kFunctionSpacing = 2;

} // namespace

CDlgSymbolFunctions::CDlgSymbolFunctions(CWnd* parent, TARVEXVARS* store)
    : CCommandButtonsDialog(kTemplateId, parent), m_store(store)
{
    setDialogName("DlgSymbolFuncs");
    // The command text is formatted once, here, and handed over with the button, so this class
    // needs no click handler of its own for the commands.
    for (const SymbolPageButton& button : kFunctionButtons)
        AddCommandButton(button.controlId, button.name, button.imageIndex,
                         translate(button.tooltip), FmtCmd(button.command, nullptr));
    using mfc::ControlKind;
    AddControl(kMultiple, "Mehrfach", ControlKind::CheckBox, "mehrfach");
    AddControl(kMirror, "SpiegelnBeimEinfuegen", ControlKind::CheckBox, "spiegeln");
    AddControl(kHelpLine, "Hilfslinie", ControlKind::CheckBox, "entlang Hilfslinie");
    AddControl(2043, "FaktorText", ControlKind::Static, "Faktor");
    AddControl(kFactor, "Faktor", ControlKind::Edit);
    // Only the check boxes report a change by a click. The factor is an edit, and setControlValue
    // reports its change instead.
    for (int id : {kMultiple, kMirror, kHelpLine})
        setClickHandler(id, [this] { OnModified(); });
}

int CDlgSymbolFunctions::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgSymbolFunctions>(page, parent);
}

std::span<const SymbolPageButton> CDlgSymbolFunctions::buttons()
{
    return kFunctionButtons;
}

BOOL CDlgSymbolFunctions::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    // The parts list belongs to the standard edition only; its command stays registered.
    if (!HmVersionIs(0))
        ShowWindows(SW_HIDE, {kPartsList});
    for (const SymbolPageButton& button : kFunctionButtons)
        AddTooltip(button.controlId, translate(button.tooltip));
    AdjustControlWidths({kMultiple, kMirror, kHelpLine});
    ArrangeButtonRow(-2, kFunctionButtonSize, kFunctionSpacing, TRUE, TRUE,
                     {1936, 1969, 1968, 1999, 2002});
    // Fills the option controls through DoDataExchange, straight from the settings.
    UpdateData(FALSE);
    return TRUE;
}

tvx::Status CDlgSymbolFunctions::setControlValue(const std::string& name, const std::string& value)
{
    // The base class sets the control first, so that OnModified finds the new value in it. When
    // that fails, nothing is reported as modified and the status goes back to the caller.
    tvx::Status status = CCommandButtonsDialog::setControlValue(name, value);
    if (status && findControl(name) == GetDlgItem(kFactor))
        OnModified();
    return status;
}

// The options have no members here: each control is exchanged directly with its settings variable,
// in both directions. The store is passed on as the constructor got it, null included.
// SYMBOLE_FAKTOR is also written by CDlgSymbolOptions, which therefore refreshes this page after
// storing.
void CDlgSymbolFunctions::DoDataExchange(CDataExchange* dx)
{
    CCommandButtonsDialog::DoDataExchange(dx);
    DDX_TvxVarsCheck(dx, kMultiple, "SYMBOLE_MULTIPLE", m_store);
    DDX_TvxVarsCheck(dx, kMirror, "SYMBOLE_MIRROR", m_store);
    DDX_TvxVarsCheck(dx, kHelpLine, "SYMBOLE_USE_HELPLINE", m_store);
    DDX_TvxVarsDouble(dx, kFactor, "SYMBOLE_FAKTOR", m_store);
}

} // namespace plantools::connect
