// The hydraulic circuit dialog: circuit type, valve drawing and options as a node tree.
#include "platform/planlib/CDlgHydraulics.h"

#include "platform/basekit/CNode.h"
#include "platform/mfc/Controls.h"

#include <algorithm>

namespace planlib {

namespace {

// The two combo fields hold list indexes, the other four 0 or 1; the defaults for the first run
// tick every option.
struct HydraulicsChoices {
    int mode = 0;
    int valveKind = 0;
    int actuator = 1;
    int inFlow = 1;
    int nonReturn = 1;
    int controlValve = 1;
};

// OnInitDialog reads this one shared set and only OnOK writes it, so a cancelled dialog leaves it
// unchanged.
HydraulicsChoices& hydraulicsChoices()
{
    static HydraulicsChoices choices;
    return choices;
}

// The position in this list is the value stored as "eHydMode": "Hydraulische Weiche" gives 4.
// Reordering the entries would change what existing readers of the leaf get.
const char* const kHydraulicCircuits[] = {
    "Beimischschaltung",   "Beimischschaltung mit Bypass",
    "Verteilschaltung",    "Einspritzschaltung mit Dreiwegeventil",
    "Hydraulische Weiche", "Einspritzschaltung mit Durchgangsventil",
    "Drosselschaltung",
};

// The position is likewise the value of "eVentilType", so "Hahn" must stay at 2.
const char* const kHydraulicValveKinds[] = {"Armatur", "Ventil", "Hahn"};

} // namespace

// Labels take the id -1 because no code looks them up; the controls with their own id are fetched
// again through GetDlgItem.
CDlgHydraulics::CDlgHydraulics(CWnd* parent) : CDialogExt(kTemplateId, parent)
{
    setDialogName("Hydraulik");
    using mfc::ControlKind;
    AddControl(-1, "SchaltungText", ControlKind::Static, "Schaltung");
    AddControl(kCircuit, "Schaltung", ControlKind::Combo);
    AddControl(-1, "ArmaturText", ControlKind::Static, "Darstellung des Ventils");
    AddControl(kValveKind, "Ventil", ControlKind::Combo);
    AddControl(kActuator, "Stellmotor", ControlKind::CheckBox, "Stellmotor");
    AddControl(kInFlow, "Ventil im Vorlauf", ControlKind::CheckBox, "Ventil im Vorlauf");
    AddControl(kNonReturn, "Rückflussverhinderer", ControlKind::CheckBox,
               "Rückflussverhinderer im Bypass");
    AddControl(kControlValve, "Regulierventil", ControlKind::CheckBox, "Regulierventil im Bypass");
    AddControl(IDOK, "OK", ControlKind::Button, "OK");
    AddControl(IDCANCEL, "Abbrechen", ControlKind::Button, "Abbrechen");
}

// Defined here, where CNode is complete: the header only declares it, and destroying the
// unique_ptr member needs the full type.
CDlgHydraulics::~CDlgHydraulics() = default;

BOOL CDlgHydraulics::OnInitDialog()
{
    CDialogExt::OnInitDialog();
    SetWindowText("Hydraulische Schaltungen");
    const HydraulicsChoices& kept = hydraulicsChoices();
    auto* circuits = static_cast<CComboBox*>(GetDlgItem(kCircuit));
    for (const char* circuit : kHydraulicCircuits)
        circuits->AddString(circuit);
    // Selected after the entries are added, since an index can only select an entry that exists.
    circuits->SetCurSel(kept.mode);
    auto* kinds = static_cast<CComboBox*>(GetDlgItem(kValveKind));
    for (const char* kind : kHydraulicValveKinds)
        kinds->AddString(kind);
    kinds->SetCurSel(kept.valveKind);
    CheckDlgButton(kActuator, kept.actuator);
    CheckDlgButton(kInFlow, kept.inFlow);
    CheckDlgButton(kNonReturn, kept.nonReturn);
    CheckDlgButton(kControlValve, kept.controlValve);
    return TRUE;
}

// Stores the choices first and builds the tree from the stored values, so the result and the next
// run's preselection agree.
void CDlgHydraulics::OnOK()
{
    HydraulicsChoices& kept = hydraulicsChoices();
    // GetCurSel gives -1 when nothing is selected; the lower bound turns that into the first
    // entry, so no negative index reaches the tree.
    kept.mode = std::max(static_cast<CComboBox*>(GetDlgItem(kCircuit))->GetCurSel(), 0);
    kept.valveKind = std::max(static_cast<CComboBox*>(GetDlgItem(kValveKind))->GetCurSel(), 0);
    kept.actuator = IsDlgButtonChecked(kActuator) ? 1 : 0;
    kept.inFlow = IsDlgButtonChecked(kInFlow) ? 1 : 0;
    kept.nonReturn = IsDlgButtonChecked(kNonReturn) ? 1 : 0;
    kept.controlValve = IsDlgButtonChecked(kControlValve) ? 1 : 0;
    m_result = std::make_unique<basekit::CNode>("Hydraulics");
    m_result->AddLeaf("eHydMode", kept.mode);
    m_result->AddLeaf("eVentilType", kept.valveKind);
    m_result->AddLeaf("bStellmotor", kept.actuator);
    m_result->AddLeaf("bVorlauf", kept.inFlow);
    m_result->AddLeaf("bRueckflVerh", kept.nonReturn);
    m_result->AddLeaf("bKonstBeimDross", kept.controlValve);
    EndDialog(IDOK);
}

// Hands over ownership: a second call returns null.
std::unique_ptr<basekit::CNode> CDlgHydraulics::takeResult()
{
    return std::move(m_result);
}

// The dialog lives on the stack, so the tree is moved out before the dialog is destroyed.
std::unique_ptr<basekit::CNode> CDlgHydraulics::Show(CWnd* parent)
{
    CDlgHydraulics dialog(parent);
    if (dialog.DoModal() != IDOK)
        return nullptr;
    return dialog.takeResult();
}

} // namespace planlib
