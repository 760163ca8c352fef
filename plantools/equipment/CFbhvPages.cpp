// The two pages of the manifold dialog: the single page, on which one manifold's data is typed
// with heat output and mass flow kept consistent, and the list page, which shows the manifolds of
// a heating project and hands the chosen one to the dialog.
#include "plantools/app/Conversions.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/equipment/CDlgHeizkoerperPages.h"
#include "plantools/equipment/CFbhVerteiler.h"
#include "plantools/equipment/HeatingProject.h"
#include "platform/mfc/Controls.h"

#include <cmath>

using plantools::app::translate;

namespace {

// One row per edit field of the single page. The unit is null for a field without one, and
// OnInitDialog then makes no unit label for it.
struct tFbhSinglePageControl {
    int id;
    const char* caption;
    const char* unit;
};

// The edits are created in this order. Each id also needs its DDX_Text line in DoDataExchange, or
// the field is neither filled nor read.
const tFbhSinglePageControl kFbhSinglePageControls[] = {
    {CFbhvEinzeln::kNumber, "Nr.", nullptr},
    {CFbhvEinzeln::kName, "Bezeichnung", nullptr},
    {CFbhvEinzeln::kPressureLoss, "Druckverlust", "[Pa]"},
    {CFbhvEinzeln::kMassFlow, "Massenstrom", "[kg/h]"},
    {CFbhvEinzeln::kHeatOutput, "Wärmeleistung", "[W]"},
    {CFbhvEinzeln::kCircuits, "Heizkreise", nullptr},
    {CFbhvEinzeln::kWaterVolume, "Wasservolumen", "[Liter]"},
};

// The order is tied to fbhListCell, which picks a cell's value by its position in this table. A
// column added or moved here needs the same change in that switch.
const ProjectListColumn kFbhListColumns[] = {
    {"", 1, 2},
    {"Nr.", 2, 5},
    {"Bezeichnung", 0, 25},
    {"@Massenstrom@M\nkg/h", 0, 8},
    {"@Druckverlust@dp\nPa", 2, 7},
    {"@Anschlusszahl@An", 2, 5},
    {"@Vorlauf@VL\n°C", 2, 5},
};

const ProjectListPageSetup kFbhListSetup = {
    CFbhvListe::IDD,      CFbhvListe::kLoad,
    CFbhvListe::kClear,   "FbhvListe",
    "Dialogs\\FbhvListe", "Verteilerliste",
    kFbhListColumns,      "Projekt enthält keinen Fußbodenheizungs-Verteiler!",
    MB_ICONWARNING,
};

// Column 0 turns the drawn flag into 1 or 0. A column number without a case gives an empty text.
CString fbhListCell(const CFBHVerteiler& m, int column)
{
    CString text;
    switch (column) {
    case 0:
        text.Format("%d", m.drawn ? 1 : 0);
        break;
    case 1:
        text.Format("%d", m.number);
        break;
    case 2:
        return m.name;
    case 3:
        text.Format("%.2f", m.massFlow);
        break;
    case 4:
        text.Format("%d", plantools::app::truncatedInt(m.pressureLoss));
        break;
    case 5:
        text.Format("%d", m.circuits);
        break;
    case 6:
        text.Format("%d", plantools::app::truncatedInt(m.flowTemperature));
        break;
    default:
        break;
    }
    return text;
}

} // namespace

// ---- Single page ----

CFbhvEinzeln::CFbhvEinzeln(CFbhVerteiler* owner)
    : FlowEntryPage(IDD, "FbhvEinzeln", kMassFlow, kHeatOutput, owner), m_owner(owner)
{
}

CFbhvEinzeln::~CFbhvEinzeln() = default;

BOOL CFbhvEinzeln::OnInitDialog()
{
    // The controls must exist before UpdateData(FALSE) below, because the exchange addresses them
    // by id. The unit labels share the id -1, as the exchange does not use them.
    for (const tFbhSinglePageControl& c : kFbhSinglePageControls) {
        AddControl(c.id, translate(c.caption).GetString(), mfc::ControlKind::Edit, "");
        if (c.unit)
            AddControl(-1, (translate(c.caption) + " Einheit").GetString(),
                       mfc::ControlKind::Static, c.unit);
    }
    // computeHeatOutput and computeMassFlow both calculate with this medium, so it is loaded
    // before the page takes entries.
    loadPageMedium(m_medium, MB_ICONWARNING);
    UpdateData(FALSE);
    return TRUE;
}

// The numeric fields are bound straight to the owner's data. Number and name go through m_number
// and m_name instead, which are filled before the exchange when showing and written back after it
// when saving.
void CFbhvEinzeln::DoDataExchange(CDataExchange* dx)
{
    tFbhVerteilerData& data = m_owner->data;
    if (!dx->m_bSaveAndValidate) {
        m_number = fixedFieldText(data.number, sizeof data.number);
        m_name = data.GetName();
    }
    DDX_Text(dx, kNumber, m_number);
    DDX_Text(dx, kName, m_name);
    DDX_Text(dx, kPressureLoss, data.pressureLoss);
    DDX_Text(dx, kMassFlow, data.massFlow);
    DDX_Text(dx, kHeatOutput, data.heatOutput);
    DDX_Text(dx, kCircuits, data.circuits);
    DDV_MinMaxInt(dx, data.circuits, 0, 24);
    DDX_Text(dx, kWaterVolume, data.waterVolume);
    // After a rejected field the method ends here, so name, number and connections keep their
    // previous values.
    if (!dx->m_bSaveAndValidate || dx->failed())
        return;
    data.SetName(m_name);
    setFixedFieldText(data.number, sizeof data.number, m_number);
    // Each circuit counts for two connections: 5 circuits give 10, and the permitted maximum of 24
    // gives 48.
    data.connections = 2 * data.circuits;
}

// Calculates from the owner's mass flow and temperatures. An infinite or NaN result is stored as
// 0, so neither gets into the data.
void CFbhvEinzeln::computeHeatOutput()
{
    const double output = heatOutputOfMassFlow(m_owner->data.massFlow, m_owner->flowTemperature,
                                               m_owner->returnTemperature, m_medium);
    m_owner->data.heatOutput = std::isfinite(output) ? output : 0.0;
}

// The reverse of computeHeatOutput, with the same temperatures and medium. The helper is handed
// the owner's mass flow as its target, and its return value is not used.
void CFbhvEinzeln::computeMassFlow()
{
    (void)radiatorMassFlow(m_owner->data.heatOutput, m_owner->flowTemperature,
                           m_owner->returnTemperature, m_medium, m_owner->data.massFlow);
}

// ---- List page ----

CFbhvListe::CFbhvListe(CFbhVerteiler* owner) : ProjectListPage(kFbhListSetup, owner), m_owner(owner)
{
}

CFbhvListe::~CFbhvListe() = default;

int CFbhvListe::entryCount() const
{
    return static_cast<int>(projectManifolds().size());
}

// The row is not checked here, so it must lie between 0 and entryCount() - 1.
CString CFbhvListe::cellText(int row, int column) const
{
    return fbhListCell(projectManifolds()[static_cast<std::size_t>(row)], column);
}

// The reference is to the shared selection itself, so writing through it changes the row that
// copyProjectManifold reads.
int& CFbhvListe::selectedEntry()
{
    return selectedProjectManifold();
}

void CFbhvListe::enableDrawButtons(bool enable)
{
    m_owner->enableDrawButtons(enable);
}

void CFbhvListe::onProjectCleared()
{
    // The temperatures stay as they were.
    m_owner->data = tFbhVerteilerData{};
    // These two values differ from the defaults and must follow the reset, which would overwrite
    // them.
    m_owner->data.valid = 1;
    m_owner->data.pressureLoss = 25000.0;
}

// A row outside the list changes nothing. The selection has to be stored first, because
// copyProjectManifold takes its row from there and not from an argument.
void CFbhvListe::selectRow(int row)
{
    if (row < 0 || row >= static_cast<int>(projectManifolds().size()))
        return;
    selectedProjectManifold() = row;
    m_owner->projectManifoldChosen();
    copyProjectManifold();
    m_owner->enableDrawButtons(true);
}

void CFbhvListe::copyProjectManifold()
{
    const std::vector<CFBHVerteiler>& manifolds = projectManifolds();
    const int row = selectedProjectManifold();
    // The index comes from the shared selection and may not fit the present list, so it is checked
    // again before use.
    if (row < 0 || row >= static_cast<int>(manifolds.size()))
        return;
    const CFBHVerteiler& manifold = manifolds[static_cast<std::size_t>(row)];
    manifold.toManifoldData(m_owner->data);
    m_owner->flowTemperature = manifold.flowTemperature;
    // Only the flow temperature is taken from the project manifold. The return is set 10 degrees
    // below it, so 45 gives 35.
    m_owner->returnTemperature = manifold.flowTemperature - 10.0;
}
