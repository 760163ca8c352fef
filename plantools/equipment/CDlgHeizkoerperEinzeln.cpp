// The single radiator page: one radiator's data typed by hand, heat output and mass flow
// computed from each other through the design temperatures and the heat capacity of water.
#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/equipment/CDlgHeizkoerper.h"
#include "plantools/equipment/CDlgHeizkoerperPages.h"
#include "platform/mfc/Controls.h"

#include <cmath>

using plantools::app::translate;

// Edits one radiator in its owner's record and keeps heat output and mass flow consistent. The
// entry mode says which of the two is given; that edit stays open, the other is locked and
// computed from the flow and return temperatures and the water table loaded at start. The free
// functions hold the arithmetic, and the page's compute methods apply them to the record.
// DoDataExchange converts between the record's input mode and the radio index, so it has to run
// before a calculation relies on the mode.
int radiatorEntryMode(int inputMode)
{
    // Bit 2 wins if both bits are set, so 6 gives mode 1, mass flow given. Without either bit the
    // result is -1: no radio button is selected and both edits stay open.
    if (inputMode & 2)
        return 1;
    if (inputMode & 4)
        return 0;
    return -1;
}

// Recognises a number still being typed, which should not be converted yet. "12," is pending
// because digits may follow. With zeroPending "0.0" is pending too, as it may become "0.05", while
// "10" has no separator and is complete.
bool radiatorEntryPending(const CString& text, bool zeroPending)
{
    const std::string& s = text.str();
    if (s.empty() || s.back() == ',' || s.back() == '.')
        return true;
    return zeroPending && s.back() == '0' && s.find_first_of(".,") != std::string::npos;
}

// The heat capacity is taken at the mean temperature, 60 for 70/50, and the hourly flow is divided
// by 3600 to get kg per second. If Cp gave 4180, 43 kg/h would yield 43 / 3600 * 4180 * 20 =
// 998.56, cut to 998 W.
double heatOutputOfMassFlow(double massFlow, double flowTemperature, double returnTemperature,
                            const MediumTabClass& medium)
{
    const double spread = flowTemperature - returnTemperature;
    const double c = medium.Cp(flowTemperature - spread / 2);
    return std::floor(massFlow / 3600.0 * c * spread);
}

int radiatorHeatOutput(double massFlow, double flowTemperature, double returnTemperature,
                       const MediumTabClass& medium)
{
    const double output =
        heatOutputOfMassFlow(massFlow, flowTemperature, returnTemperature, medium);
    // Beyond what a radiator's field holds the value is garbage typed in: it stays in range.
    if (!std::isfinite(output) || std::fabs(output) > 2.0e9)
        return 0;
    return static_cast<int>(output);
}

// Inverse of heatOutputOfMassFlow, rounded to two decimals. With a heat capacity of 4180, 1000 W
// at 70/50 give 43.062 and so 43.06 kg/h. Converting that back yields 999 W, so the given value
// should not be recomputed from the derived one.
bool radiatorMassFlow(double heatOutput, double flowTemperature, double returnTemperature,
                      const MediumTabClass& medium, double& massFlow)
{
    const double spread = flowTemperature - returnTemperature;
    const double c = medium.Cp(flowTemperature - spread / 2);
    // Equal flow and return temperatures leave nothing to divide by. The result is then false and
    // massFlow keeps its former value.
    if (c * spread == 0)
        return false;
    const double flow = 3600.0 * heatOutput / (c * spread);
    massFlow = std::floor(100.0 * flow + 0.5) / 100.0;
    return true;
}

// A failed load is reported and the page carries on. The icon lets the calling page choose how
// serious the message looks. Without an application object the folder is empty and the path is
// relative.
void loadPageMedium(MediumTabClass& medium, UINT icon)
{
    CString folder;
    if (plantools::app::CApp* app = plantools::app::application())
        folder = app->getDataFolder();
    const CString path = folder + "Calculation/Wasser.mdd";
    std::string why;
    if (!medium.LoadMedium(path, &why)) {
        CString text;
        text.Format(translate("Mediendatei '%s' konnte nicht geladen werden!").GetString(),
                    path.GetString());
        // What is wrong and where, so that a broken table can be mended.
        text += CString("\n" + why);
        AfxMessageBox(text.GetString(), icon);
    }
}

namespace {

struct tSinglePageControl {
    int id;
    const char* caption;
    mfc::ControlKind kind;
};

const tSinglePageControl kSinglePageControls[] = {
    {CDlgHeizkoerperEinzeln::kRoomNumber, "Raum-Nr.", mfc::ControlKind::Edit},
    {CDlgHeizkoerperEinzeln::kRoomName, "Raumbezeichnung", mfc::ControlKind::Edit},
    {CDlgHeizkoerperEinzeln::kManufacturer, "Hersteller :", mfc::ControlKind::Edit},
    {CDlgHeizkoerperEinzeln::kType, "Typ :", mfc::ControlKind::Edit},
    {CDlgHeizkoerperEinzeln::kModel, "Modell :", mfc::ControlKind::Edit},
    {CDlgHeizkoerperEinzeln::kHeight, "Bauhöhe [mm]", mfc::ControlKind::Edit},
    {CDlgHeizkoerperEinzeln::kDepth, "Bautiefe [mm]", mfc::ControlKind::Edit},
    {CDlgHeizkoerperEinzeln::kLength, "Baulänge [mm]", mfc::ControlKind::Edit},
    {CDlgHeizkoerperEinzeln::kSections, "Gliederanzahl", mfc::ControlKind::Edit},
    {CDlgHeizkoerperEinzeln::kHeatOutput, "Q-HK [W]", mfc::ControlKind::Edit},
    {CDlgHeizkoerperEinzeln::kMassFlow, "Massenstrom [kg/h]", mfc::ControlKind::Edit},
    {CDlgHeizkoerperEinzeln::kWaterContent, "Wasservolumen [l]", mfc::ControlKind::Edit},
    {CDlgHeizkoerperEinzeln::kModeHeatOutput, "Q-HK vorgeben", mfc::ControlKind::Radio},
    {CDlgHeizkoerperEinzeln::kModeMassFlow, "Massenstrom vorgeben", mfc::ControlKind::Radio},
};

} // namespace

CDlgHeizkoerperEinzeln::CDlgHeizkoerperEinzeln(CDlgHeizkoerper* owner)
    : FlowEntryPage(IDD, "HeizkoerperEinzeln", kMassFlow, kHeatOutput, owner), m_owner(owner)
{
}

CDlgHeizkoerperEinzeln::~CDlgHeizkoerperEinzeln() = default;

// The table is loaded before any calculation because Cp is read from it, and UpdateData(FALSE)
// comes before them too since it sets the entry mode that recompute follows.
BOOL CDlgHeizkoerperEinzeln::OnInitDialog()
{
    for (const tSinglePageControl& c : kSinglePageControls)
        AddControl(c.id, translate(c.caption).GetString(), c.kind,
                   c.kind == mfc::ControlKind::Edit ? "" : translate(c.caption).GetString());
    setClickHandler(kModeHeatOutput, [this] { onModeClicked(); });
    setClickHandler(kModeMassFlow, [this] { onModeClicked(); });
    loadPageMedium(m_medium, MB_ICONERROR);
    UpdateData(FALSE);
    // The value that is missing is filled from the one that is given, whichever the entry mode:
    // an output of a new radiator must not be overwritten by the output of its empty mass flow.
    const tRadiatorData& data = m_owner->record().data;
    // With 1000 W and no mass flow the mass flow is filled in, and the reverse holds for a mass
    // flow alone. Two given values are left as they are. The last branch is reached only when both
    // are zero, and there the entry mode decides.
    if (data.heatOutput != 0 && data.massFlow == 0)
        massFlowFromHeatOutput();
    else if (data.heatOutput == 0 && data.massFlow != 0)
        heatOutputFromMassFlow();
    else if (data.heatOutput == 0)
        recompute();
    return TRUE;
}

// Works in both directions. Numbers are bound to the record directly, while texts go through
// member strings because the record keeps them in fixed-width fields.
void CDlgHeizkoerperEinzeln::DoDataExchange(CDataExchange* dx)
{
    tRadiatorData& data = m_owner->record().data;
    // The hydraulic block is packed: its fields are read and written by value, never bound.
    auto& hydraulics = m_owner->record().hydraulics;
    // When loading, the mode and the strings must be set before the transfers below, which show
    // them. The locks are renewed here too, so a record with another input mode shows the right
    // edit as open.
    if (!dx->m_bSaveAndValidate) {
        entryMode = radiatorEntryMode(hydraulics.inputMode);
        m_roomNumber = radiatorText(data.roomNumber, 16);
        m_roomName = radiatorText(data.roomName, 64);
        m_manufacturer = radiatorText(data.manufacturer, 64);
        m_type = radiatorText(data.type, 64);
        m_model = radiatorText(data.model, 64);
        applyEntryMode();
    }
    DDX_Text(dx, kRoomNumber, m_roomNumber);
    DDX_Text(dx, kRoomName, m_roomName);
    DDX_Text(dx, kManufacturer, m_manufacturer);
    DDX_Text(dx, kType, m_type);
    DDX_Text(dx, kModel, m_model);
    DDX_Text(dx, kHeight, data.height);
    DDV_MinMaxInt(dx, data.height, 0, 4000);
    DDX_Text(dx, kDepth, data.depth);
    DDV_MinMaxInt(dx, data.depth, 0, 500);
    DDX_Text(dx, kLength, data.length);
    DDV_MinMaxInt(dx, data.length, 0, 8000);
    DDX_Text(dx, kSections, data.sections);
    DDX_Text(dx, kHeatOutput, data.heatOutput);
    DDX_Text(dx, kMassFlow, data.massFlow);
    DDX_Text(dx, kWaterContent, data.waterContent);
    DDX_Radio(dx, kModeHeatOutput, entryMode);
    // Texts and input mode reach the record only after a save in which all transfers and checks
    // succeeded.
    if (!dx->m_bSaveAndValidate || dx->failed())
        return;
    // The fixed-width fields keep their terminating zero: longer texts are cut.
    setRadiatorText(data.roomNumber, 16, m_roomNumber);
    setRadiatorText(data.roomName, 64, m_roomName);
    setRadiatorText(data.manufacturer, 64, m_manufacturer);
    setRadiatorText(data.type, 64, m_type);
    setRadiatorText(data.model, 64, m_model);
    // Reverse of radiatorEntryMode: index 0 is stored as 4 and index 1 as 2. With -1 the input
    // mode stays as it was.
    if (entryMode == 0)
        hydraulics.inputMode = 4;
    else if (entryMode == 1)
        hydraulics.inputMode = 2;
}

// Locks the computed value: mass flow in mode 0, heat output in mode 1, neither in mode -1.
void CDlgHeizkoerperEinzeln::applyEntryMode()
{
    // Headless, a read-only edit is one the user cannot change: it is disabled.
    if (CWnd* massFlow = GetDlgItem(kMassFlow))
        massFlow->EnableWindow(entryMode != 0);
    if (CWnd* output = GetDlgItem(kHeatOutput))
        output->EnableWindow(entryMode != 1);
}

// Reading the page brings the new choice into entryMode; if that fails the locks stay unchanged.
// The focus is set after applyEntryMode because a disabled edit cannot take it, and it goes to the
// value the user now has to give.
void CDlgHeizkoerperEinzeln::onModeClicked()
{
    if (!UpdateData(TRUE))
        return;
    applyEntryMode();
    if (CWnd* edit = GetDlgItem(entryMode == 1 ? kMassFlow : kHeatOutput))
        edit->SetFocus();
}

// Mode -1 is treated like mode 0, so the heat output counts as given until the user chooses
// otherwise.
void CDlgHeizkoerperEinzeln::recompute()
{
    if (entryMode == 1)
        heatOutputFromMassFlow();
    else
        massFlowFromHeatOutput();
}

// Uses the temperatures in the record, so the owner has to read its edits first, as
// onTemperatureChanged does. Only the record is changed here.
void CDlgHeizkoerperEinzeln::computeHeatOutput()
{
    Heizkoerper::tDrawData& record = m_owner->record();
    record.data.heatOutput = radiatorHeatOutput(record.data.massFlow, record.flowTemperature,
                                                record.returnTemperature, m_medium);
}

// With equal temperatures no flow can be computed; the result is ignored and the record keeps its
// previous mass flow.
void CDlgHeizkoerperEinzeln::computeMassFlow()
{
    Heizkoerper::tDrawData& record = m_owner->record();
    (void)radiatorMassFlow(record.data.heatOutput, record.flowTemperature, record.returnTemperature,
                           m_medium, record.data.massFlow);
}
