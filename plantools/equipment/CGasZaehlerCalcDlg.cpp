// The gas consumer table: consumers in a grid, their loads summed into the minimum meter load.
#include "plantools/equipment/CGasZaehlerCalcDlg.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

using plantools::app::translate;
using plantools::connect::ConsumerList;
using plantools::connect::ConsumerRecord;

namespace {

// Cubic metres of gas per kWh of load: 8.6 kWh per m³.
constexpr double kKilowattHoursPerCubicMetre = 8.6;

// An appliance offered for choice in the name column. The load is what enters the sum, and it can
// differ from the figure in the name.
struct GasPreset {
    const char* name;
    double load;
};

// With QL names the load is higher than the figure in the name, so QL=24 kW enters the table as
// 27. With QB names both are the same.
const GasPreset kGasPresets[] = {
    {"Kombiwasserheizer QL=24 kW", 27},  {"Kombiwasserheizer QL=28 kW", 31},
    {"Umlaufwasserheizer QL=8 kW", 9},   {"Umlaufwasserheizer QL=18 kW", 20},
    {"Umlaufwasserheizer QL=24 kW", 27}, {"Gaskessel QL=12 kW", 13},
    {"Gaskessel QL=18 kW", 20},          {"Gaskessel QL=24 kW", 27},
    {"Gaskessel QL=32 kW", 36},          {"Gassteckdose QB=9 kW", 9},
    {"Gassteckdose QB=13 kW", 13},       {"Gasherd QB=9 kW", 9},
};

// Adding 0.5 before floor rounds halves up: 2.346 becomes 234.6, then 235.1, then 235, and so
// 2.35.
double roundHalfUp2(double value)
{
    return std::floor(value * 100.0 + 0.5) / 100.0;
}

// %g keeps six significant digits and drops trailing zeros, so 27.0 is shown as 27 and 12.50 as
// 12.5.
CString numberText(double value)
{
    CString text;
    text.Format("%g", value);
    return text;
}

std::unique_ptr<ConsumerRecord> newConsumer(const CString& name, int count, double load)
{
    auto consumer = std::make_unique<ConsumerRecord>();
    consumer->name = name;
    consumer->count = count;
    consumer->load = load;
    return consumer;
}

void refuseNonPositive()
{
    AfxMessageBox(translate("Geben Sie eine Zahl größer Null ein").GetString(), MB_ICONEXCLAMATION);
}

// A typed count or load the table does not take: why, in the words the user typed it in.
void refuse(plantools::connect::ConsumerValue problem, bool count)
{
    using plantools::connect::ConsumerValue;
    // Text that is no number and a value of zero or less get the same plain message. The remaining
    // problems get one that names the permitted range.
    if (problem == ConsumerValue::NotANumber || problem == ConsumerValue::NotPositive) {
        refuseNonPositive();
        return;
    }
    CString text;
    text.Format(translate(count ? "Geben Sie eine ganze Zahl von 1 bis %d ein"
                                : "Geben Sie eine Zahl größer Null bis %d ein")
                    .GetString(),
                plantools::connect::kMaxConsumerCount);
    AfxMessageBox(text.GetString(), MB_ICONEXCLAMATION);
}

// What a file read left out, for the user: the file, then why or which rows.
CString readProblems(const CString& file, const plantools::connect::ConsumerFileReport& report)
{
    // A few rows tell what is wrong; a message box is no place for thousands.
    constexpr std::size_t kRowsShown = 10;
    CString text;
    // If the file as a whole could not be read there are no single rows to list, so this reason
    // replaces the row report.
    if (!report.unreadable.empty()) {
        text = translate("Die Verbrauchertabelle kann nicht gelesen werden:") + "\n" + file + "\n" +
               CString(report.unreadable) + "\n" +
               translate("Es wird ein Standardverbraucher gezeigt.");
        return text;
    }
    text = translate("Aus der Verbrauchertabelle wurden Zeilen nicht übernommen:") + "\n" + file;
    for (std::size_t i = 0; i < report.refusedRows.size() && i < kRowsShown; ++i)
        text += "\n" + CString(report.refusedRows[i]);
    // With 25 refused rows, ten are listed and the last line counts the other 15.
    if (report.refusedRows.size() > kRowsShown) {
        CString more;
        more.Format(translate("und %d weitere").GetString(),
                    static_cast<int>(report.refusedRows.size() - kRowsShown));
        text += "\n" + more;
    }
    return text;
}

} // namespace

// The file name is only stored here; reading waits for OnInitDialog. The handler captures this,
// which works because the grid is a member and ends with the dialog.
CGasZaehlerCalcDlg::CGasZaehlerCalcDlg(const CString& file, CWnd* parent)
    : CDialogExt(kTemplateId, parent), m_file(file)
{
    setDialogName("Überschlägige Gaszählerbestimmung");
    m_grid.SetNotifyHandler([this](GridNotification& n) { onGridNotify(n); });
}

CGasZaehlerCalcDlg::~CGasZaehlerCalcDlg() = default;

// The folder and the file name are joined without a separator, so the folder has to end with one.
CString CGasZaehlerCalcDlg::consumerFile()
{
    plantools::app::CApp* app = plantools::app::application();
    if (!app)
        return {};
    return app->getUserDataFolder() + "Gasverbraucher.dat";
}

// The one test for a finished row. It decides whether OK is enabled, whether another row may be
// inserted and which rows are dropped when the cursor leaves them.
bool CGasZaehlerCalcDlg::isComplete(const ConsumerRecord& consumer)
{
    return !consumer.name.IsEmpty() && consumer.count > 0 && consumer.load > 0.0;
}

// One appliance of 27 kW and two of 9 kW give a sum of 45, and 45 / 8.6 = 5.2326 becomes 5.23. The
// meter load is derived from the total after rounding. An empty list gives 0 for both.
void CGasZaehlerCalcDlg::computeLoads(const ConsumerList& consumers, double& total,
                                      double& minMeterLoad)
{
    double sum = 0.0;
    double largest = 0.0;
    for (const auto& consumer : consumers) {
        // The list holds pointers, and an empty one adds nothing.
        if (!consumer)
            continue;
        sum += consumer->count * consumer->load;
        largest = std::max(largest, consumer->load);
    }
    // The largest load exceeds the sum when its row has count 0: a single row with load 27 and
    // count 0 gives a total of 27, not 0.
    total = roundHalfUp2(std::max(largest, sum));
    minMeterLoad = roundHalfUp2(total / kKilowattHoursPerCubicMetre);
}

BOOL CGasZaehlerCalcDlg::OnInitDialog()
{
    using mfc::ControlKind;
    SetWindowText(translate("Überschlägige Gaszählerbestimmung").GetString());
    AddControl(kGrid, "Grid", ControlKind::Static);
    AddControl(kMinLoadLabel, "Beschriftung", ControlKind::Static,
               translate("min. Zählerbelastung").GetString());
    AddControl(kMinLoad, translate("min. Zählerbelastung").GetString(), ControlKind::Edit);
    AddControl(kMinLoadUnit, "Einheit Zählerbelastung", ControlKind::Static, "m³/h");
    AddControl(kTotalLoad, translate("Gesamtbelastung").GetString(), ControlKind::Edit);
    AddControl(kTotalLoadUnit, "Einheit Gesamtbelastung", ControlKind::Static, "kW");
    AddControl(kHint, "Hinweis", ControlKind::Static,
               translate("F5 Zeile einfügen, F6 Zeile löschen").GetString());
    AddControl(IDOK, "OK", ControlKind::Button, translate("OK").GetString());
    AddControl(IDCANCEL, "Abbrechen", ControlKind::Button, translate("Abbrechen").GetString());
    {
        // Ties m_grid to the control added above under kGrid. This comes before the columns are
        // inserted.
        CDataExchange dx(this, FALSE);
        DDX_Control(&dx, kGrid, m_grid);
    }
    // The order of the columns fixes the numbers used in onGridNotify: 0 name, 1 load, 2 count, 3
    // their product.
    m_grid.InsertColumn(translate("Verbraucher"), 3, 60, 0);
    m_grid.InsertColumn(translate("Qb\nin kW"), 2, 15, 0x4000);
    m_grid.InsertColumn(translate("Anz\n"), 0, 10, 0x4000);
    m_grid.InsertColumn(translate("Summe Qb\nin kW"), 2, 20, 0x5000);
    m_grid.SetColors(GridColors{}, 2);
    // Both results are calculated and not typed. The cast relies on the two controls having been
    // added as Edit above.
    static_cast<CEdit*>(GetDlgItem(kMinLoad))->SetReadOnly(TRUE);
    static_cast<CEdit*>(GetDlgItem(kTotalLoad))->SetReadOnly(TRUE);

    plantools::connect::ConsumerFileReport report;
    if (!m_file.IsEmpty())
        plantools::connect::readConsumerTableFile(m_file, m_consumers, &report);
    // A missing file is no problem to report, since the table may not have been kept yet. Only a
    // file that exists but was not read in full leads to the message.
    if (!m_file.IsEmpty() && !report.missing && !report.complete()) {
        // What could not be read stays in the file until the user agrees to replace it.
        m_fileReadIncompletely = true;
        AfxMessageBox(readProblems(m_file, report).GetString(), MB_ICONEXCLAMATION);
    }
    // An empty table gets one complete row, so the dialog opens with a usable result: 12 kW gives
    // 12 / 8.6 = 1.395, shown as 1.40.
    if (m_consumers.empty()) {
        m_consumers.clear();
        m_consumers.push_back(newConsumer(translate("Verbraucher"), 1, 12.0));
    }
    // From here on the rows are dereferenced without a test, in allComplete and in onGridNotify,
    // so no empty pointer may remain.
    std::erase_if(m_consumers, [](const auto& consumer) { return !consumer; });
    computeTotals();
    // The presets must be built before the grid is redrawn, because the text of each name cell
    // includes m_presetString.
    buildPresets();
    m_grid.RedrawAll();
    return TRUE;
}

// Builds the choices twice: as records that GN_SETCELL copies from, and as one string of names,
// each led by a bar, that GN_GETCELL appends to the consumer's name. Both hold the translated
// names, so a chosen text can be matched with its record.
void CGasZaehlerCalcDlg::buildPresets()
{
    m_presets.clear();
    m_presetString.Empty();
    for (const GasPreset& preset : kGasPresets) {
        m_presets.push_back(newConsumer(translate(preset.name), 1, preset.load));
        m_presetString += "|" + m_presets.back()->name;
    }
}

// True for an empty list too, which lets a first row be inserted. OK is kept off in that case by
// the meter load of 0.
bool CGasZaehlerCalcDlg::allComplete() const
{
    return std::all_of(m_consumers.begin(), m_consumers.end(),
                       [](const auto& consumer) { return isComplete(*consumer); });
}

// To be called after every change to m_consumers, as it keeps the two result fields and the OK
// button in step with the list. The loads are computed first because the button depends on the new
// meter load.
void CGasZaehlerCalcDlg::computeTotals()
{
    computeLoads(m_consumers, m_totalLoad, m_minMeterLoad);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(allComplete() && m_minMeterLoad > 0.0 ? TRUE : FALSE);
    CString text;
    text.Format("%.2f", m_minMeterLoad);
    SetDlgItemText(kMinLoad, text.GetString());
    text.Format("%.2f", m_totalLoad);
    SetDlgItemText(kTotalLoad, text.GetString());
}

// Erasing moves the next row to the same index, so the loop takes out a whole run of incomplete
// rows and stops at the first complete one. If rows 1 and 2 are incomplete and row 3 is complete,
// leaving row 1 removes both.
void CGasZaehlerCalcDlg::removeIncompleteFrom(int row)
{
    bool removed = false;
    while (row >= 0 && row < static_cast<int>(m_consumers.size()) &&
           !isComplete(*m_consumers[static_cast<std::size_t>(row)])) {
        m_consumers.erase(m_consumers.begin() + row);
        removed = true;
    }
    if (removed) {
        computeTotals();
        m_grid.RedrawAll();
    }
}

void CGasZaehlerCalcDlg::onGridNotify(GridNotification& n)
{
    const int count = static_cast<int>(m_consumers.size());
    const bool valid = n.row >= 0 && n.row < count;
    // The answer starts as a refusal. Each case sets it to 1 only once it has done its work, so an
    // early return means no.
    n.answer = 0;
    switch (n.code) {
    case GN_GETCELL: {
        if (!valid)
            return;
        const ConsumerRecord& consumer = *m_consumers[static_cast<std::size_t>(n.row)];
        switch (n.column) {
        case 0:
            // The cell text is the consumer's own name followed by the choices, as in
            // "Name|Preset|Preset".
            n.text = consumer.name + m_presetString;
            break;
        case 1:
            n.text = numberText(consumer.load);
            break;
        case 2:
            n.text.Format("%d", consumer.count);
            break;
        default:
            n.text = numberText(consumer.count * consumer.load);
            break;
        }
        n.answer = 1;
        return;
    }
    case GN_CANEDIT:
        n.answer = valid ? 1 : 0;
        return;
    case GN_SETCELL: {
        if (!valid)
            return;
        ConsumerRecord& consumer = *m_consumers[static_cast<std::size_t>(n.row)];
        if (n.column == 0) {
            // A text equal to a preset's name brings that preset's count and load with it:
            // choosing "Gasherd QB=9 kW" sets 1 and 9. Other text changes the name alone.
            const auto preset = std::find_if(m_presets.begin(), m_presets.end(),
                                             [&](const auto& p) { return p->name == n.text; });
            if (preset != m_presets.end()) {
                consumer.name = (*preset)->name;
                consumer.count = (*preset)->count;
                consumer.load = (*preset)->load;
            } else {
                consumer.name = n.text;
            }
        } else if (n.column == 1) {
            // The text is parsed into a local variable, so a refused entry leaves the consumer's
            // load as it was.
            double load = 0.0;
            if (const auto problem = plantools::connect::checkConsumerLoad(n.text, load);
                problem != plantools::connect::ConsumerValue::Ok) {
                refuse(problem, false);
                return;
            }
            consumer.load = load;
        } else if (n.column == 2) {
            int typed = 0;
            if (const auto problem = plantools::connect::checkConsumerCount(n.text, typed);
                problem != plantools::connect::ConsumerValue::Ok) {
                refuse(problem, true);
                return;
            }
            consumer.count = typed;
        }
        // One edit can change several cells, since a preset fills the whole row and the product
        // depends on load and count. So the entire grid is redrawn.
        m_grid.RedrawAll();
        computeTotals();
        n.answer = 1;
        return;
    }
    case GN_INSERTROW: {
        // The new row starts with count 0 and load 0 and is itself incomplete, so a second one
        // cannot be inserted until it is filled in.
        if (!allComplete())
            return;
        // A row number outside the list appends the consumer at the end.
        const auto at =
            n.row < 0 || n.row > count ? m_consumers.end() : m_consumers.begin() + n.row;
        m_consumers.insert(at, newConsumer(translate("Verbraucher"), 0, 0.0));
        computeTotals();
        n.answer = 1;
        return;
    }
    case GN_DELETEROW:
        if (!valid)
            return;
        m_consumers.erase(m_consumers.begin() + n.row);
        // The totals follow the list at once, not only at the next edit.
        computeTotals();
        n.answer = 1;
        return;
    // Leaving is permitted in every case. An unfinished row is removed instead of holding the user
    // in it.
    case GN_CANLEAVEROW:
        removeIncompleteFrom(n.row);
        n.answer = 1;
        return;
    default:
        return;
    }
}

// The grid takes its input itself and can be addressed by its name or by its id as text. Other
// controls go to the base class.
tvx::Status CGasZaehlerCalcDlg::setControlValue(const std::string& name, const std::string& value)
{
    if (name == "Grid" || name == std::to_string(kGrid))
        return m_grid.applyInput(value);
    return CDialogExt::setControlValue(name, value);
}

void CGasZaehlerCalcDlg::OnOK()
{
    // The totals are brought up to date before the test below, which repeats the condition of the
    // OK button for calls that do not come through it.
    computeTotals();
    if (!allComplete() || m_minMeterLoad <= 0.0)
        return;
    if (m_fileReadIncompletely && !m_file.IsEmpty() &&
        AfxMessageBox((translate("Die Verbrauchertabelle wurde nicht vollständig gelesen:") + "\n" +
                       m_file + "\n" +
                       translate("Soll sie durch die gezeigte Tabelle ersetzt werden?"))
                          .GetString(),
                      MB_YESNO | MB_ICONQUESTION) != IDYES) {
        // The meter is sized all the same; the file keeps what it had.
        EndDialog(IDOK);
        return;
    }
    // With an empty file name this step and the writing are both skipped, and the dialog just
    // closes with its result.
    if (!m_file.IsEmpty()) {
        // A new user's data folder is made when the table is first kept.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(m_file.str()).parent_path(), ec);
    }
    // After a failed write the dialog stays open with the table intact. A folder that could not be
    // created also shows up here, as its error code is not examined.
    if (!m_file.IsEmpty() && !plantools::connect::writeConsumerTableFile(m_file, m_consumers)) {
        AfxMessageBox(
            (translate("Die Datei kann nicht geschrieben werden:") + "\n" + m_file).GetString(),
            MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}
