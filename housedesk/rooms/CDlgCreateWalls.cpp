// The wall generation dialog and the command CreateWalls.
#include "housedesk/rooms/CDlgCreateWalls.h"

#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/UiDriver.h"
#include "platform/mfc/Controls.h"

#include <algorithm>

namespace housedesk::rooms {

namespace {

using mfc::ControlKind;

// The application's own registry path is the base. Without an application object the bare kAppName
// takes its place, so the result is never just "\\Dialogs". OnInitDialog hands it to
// SetRegistryPath before the window position is restored.
CString createWallsRegistryKey()
{
    const app::CApp* app = app::application();
    return (app ? app->getRegistryPath() : CString(app::kAppName)) + "\\Dialogs";
}

} // namespace

// The control table ties the check box to m_allStoreys. The width edit has no exchange entry here
// because DoDataExchange transfers it itself, together with its range check. The start values are
// set before the window exists, so the first data exchange can show them.
CDlgCreateWalls::CDlgCreateWalls(CWnd* parent) : CDialogExt(IDD, parent)
{
    setDialogName("CDlgCreateWalls");
    SetWindowText("Wände generieren");
    using Dlg = CDlgCreateWalls;
    m_maxWidth = m_generator.maxWallWidth();
    // A drawing with exactly one storey starts with the box ticked, and OnInitDialog then checks
    // its line too. With none or several the box starts clear and the user has to choose.
    m_allStoreys = tvxGeschossManager::instance().getCount() == 1 ? 1 : 0;
    m_controls.declare({
        {-1, "GeschossauswahlGruppe", ControlKind::Static, "Geschossauswahl"},
        {kAllStoreys, "AlleGeschosse", ControlKind::CheckBox, "alle Geschosse",
         mfc::exchange(DDX_Check, &Dlg::m_allStoreys)},
        {kStoreyList, "Geschosse", ControlKind::ListBox},
        {-1, "WaendeGruppe", ControlKind::Static, "Wände"},
        {-1, "MaxWandstaerkeText", ControlKind::Static, "maximale Wandstärke"},
        {kMaxWidth, "MaxWandstaerke", ControlKind::Edit},
        {-1, "MmText", ControlKind::Static, "mm"},
        {kGenerate, "Generieren", ControlKind::Button, "Generieren"},
        {IDCANCEL, "Abbrechen", ControlKind::Button, "Abbrechen"},
        {kDetailBar, "Fortschritt", ControlKind::Progress},
        {kStepBar, "Schritte", ControlKind::Progress},
    });
    setClickHandler(kAllStoreys, [this] { onAllStoreys(); });
    setClickHandler(kGenerate, [this] { onGenerate(); });
}

// Fills the storey list and rebuilds m_checks and m_storeyKeys beside it. m_checks is indexed by
// list line, m_storeyKeys by the item data of a line; onGenerate brings the two together again.
BOOL CDlgCreateWalls::OnInitDialog()
{
    DialogEx::OnInitDialog(this, 0x3AA10000, app::translationModule());
    SetRegistryPath(createWallsRegistryKey(), "DlgCreateWalls_WndPos");
    RestorePosition(1, -1, -1);
    m_checks.clear();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(kStoreyList))) {
        list->ResetContent();
        // Every storey the drawing holds, the lowest first: the basement below the ground floor
        // is one of them. A line's item data is its storey's place in the list of keys.
        m_storeyKeys.clear();
        for (const tvxGeschossRecord& storey : frame3d::storeysByHeight()) {
            CString line;
            line.Format(
                " %s",
                (storey.designation.IsEmpty() ? storey.dictKey : storey.designation).GetString());
            // A sorted list box may insert the line somewhere other than at the end, so the place
            // in m_storeyKeys travels as item data. It is taken before the push_back below: the
            // first storey gets 0, the second 1.
            const int at = list->AddString(line.GetString());
            list->SetItemData(at, static_cast<DWORD_PTR>(m_storeyKeys.size()));
            m_storeyKeys.push_back(storey.dictKey);
            // All lines start with the same value, so it does not matter here at which position
            // the list placed the line.
            m_checks.push_back(m_allStoreys);
        }
    }
    return TRUE;
}

void CDlgCreateWalls::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
    DDX_Text(dx, kMaxWidth, m_maxWidth);
    // The range check has to follow the DDX_Text of the same control directly. An entry such as 40
    // makes UpdateData(TRUE) fail, and onAllStoreys and onGenerate then return without changing
    // anything.
    DDV_MinMaxInt(dx, m_maxWidth, 50, 2000);
}

bool CDlgCreateWalls::storeyChecked(int line) const
{
    // A line outside the list, such as -1, counts as unchecked, so callers need no range test of
    // their own.
    return line >= 0 && line < static_cast<int>(m_checks.size()) &&
           m_checks[static_cast<std::size_t>(line)] != 0;
}

void CDlgCreateWalls::setStoreyChecked(int line, bool on)
{
    if (line >= 0 && line < static_cast<int>(m_checks.size()))
        m_checks[static_cast<std::size_t>(line)] = on ? 1 : 0;
}

void CDlgCreateWalls::onAllStoreys()
{
    // m_allStoreys still holds the old state of the box until this exchange has read the controls.
    // The new value then overwrites the choices made line by line.
    if (!UpdateData(TRUE))
        return;
    std::fill(m_checks.begin(), m_checks.end(), m_allStoreys);
}

tvx::Status CDlgCreateWalls::setControlValue(const std::string& name, const std::string& value)
{
    if (name != "Geschosse" && name != std::to_string(kStoreyList))
        return CDialogExt::setControlValue(name, value);
    // The last equals sign separates name and state, so a storey name may contain one itself:
    // "A=B=1" checks the storey "A=B".
    const std::size_t eq = value.rfind('=');
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(kStoreyList));
    if (eq == std::string::npos || !list ||
        (value.substr(eq + 1) != "0" && value.substr(eq + 1) != "1"))
        return tvx::Error{ERROR_INVALID_PARAMETER,
                          "Geschosse=NAME=1 or NAME=0 checks or clears a storey line"};
    const std::string storey = value.substr(0, eq);
    for (int i = 0; i < list->GetCount(); ++i) {
        CString text;
        list->GetText(i, text);
        // The lines were added with a leading blank, which has to go before the comparison. The
        // name given by the script is compared as it stands, and the first matching line wins.
        text.Trim();
        if (text.str() == storey) {
            setStoreyChecked(i, value.substr(eq + 1) == "1");
            return tvx::success();
        }
    }
    return tvx::Error{ERROR_INVALID_PARAMETER, "no storey line \"" + storey + "\""};
}

std::string CDlgCreateWalls::describe() const
{
    std::string text = CDialogExt::describe();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(kStoreyList)))
        for (int i = 0; i < list->GetCount(); ++i) {
            CString line;
            list->GetText(i, line);
            // The line text brings its own leading blank, which gives for example "  Geschosse [x]
            // EG".
            text += std::string("  Geschosse [") + (storeyChecked(i) ? "x" : " ") + "]" +
                    line.str() + "\n";
        }
    return text;
}

void CDlgCreateWalls::setStepRange(int steps)
{
    m_stepPos = 0;
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(kStepBar))) {
        bar->SetRange32(0, steps);
        bar->SetPos(0);
    }
}

void CDlgCreateWalls::setDetailRange(int details)
{
    m_detailPos = 0;
    // Kept as a member because detailStep derives its refresh interval from it and stepDone uses
    // it as the full position of the bar.
    m_detailRange = details;
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(kDetailBar))) {
        bar->SetRange32(0, details);
        bar->SetPos(0);
    }
}

void CDlgCreateWalls::stepDone()
{
    ++m_stepPos;
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(kStepBar)))
        bar->SetPos(m_stepPos);
    // detailStep refreshes only now and then and can leave the bar short of its end, so a finished
    // step fills it.
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(kDetailBar)))
        bar->SetPos(m_detailRange);
    pump();
}

void CDlgCreateWalls::detailStep()
{
    ++m_detailPos;
    // About forty refreshes per range keep the pumping cheap.
    const int r = m_detailRange / 40;
    // With 400 details r is 10 and the bar moves at 9, 19 and so on up to 399. Below 80 details r
    // is 0 or 1 and each call refreshes.
    if (m_detailPos % std::max(r, 1) != (r == 0 ? 0 : r - 1))
        return;
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(kDetailBar)))
        bar->SetPos(m_detailPos);
    pump();
}

void CDlgCreateWalls::pump()
{
    auto& driver = host::app::uiDriver();
    const std::string name = dialogName();
    // The conditions are tested again before each answer, since the one just applied may have
    // closed the dialog or cancelled the run. An answer that cannot be applied ends the loop.
    while (isOpen() && !m_generator.cancelled() && driver.queuedAnswerNames(name)) {
        const auto answer = driver.takeDialogAnswer(name);
        if (!answer || !applyAnswer(*answer))
            break;
    }
}

void CDlgCreateWalls::onGenerate()
{
    // The progress calls of a run reach pump, which may apply another click on the generate
    // button. m_running turns such a nested start away.
    if (m_running || !UpdateData(TRUE))
        return;
    // While the run works only its cancel button takes clicks.
    for (int id : {int(kAllStoreys), int(kStoreyList), int(kMaxWidth), int(kGenerate)})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(FALSE);
    for (int i = 0; i < static_cast<int>(m_checks.size()); ++i) {
        if (!storeyChecked(i))
            continue;
        auto* list = dynamic_cast<CListBox*>(GetDlgItem(kStoreyList));
        // The line number leads to the storey key through the item data; without a list box the
        // line number itself serves as the place.
        const auto place = static_cast<std::size_t>(list ? list->GetItemData(i) : i);
        // A storey removed while the dialog was open is no longer there to be selected.
        if (place < m_storeyKeys.size() &&
            tvxGeschossManager::instance().getAtDictkuerzel(m_storeyKeys[place]))
            m_generator.selectStorey(m_storeyKeys[place]);
    }
    m_generator.setMaxWallWidth(m_maxWidth);
    if (TARVEXVARS* store = app::vars())
        store->set("GM_MAX_WALL_WIDTH", m_maxWidth, 5);
    m_running = true;
    m_generator.run(this);
    m_running = false;
    // A cancel during the run may already have closed the dialog, so it is ended here only while
    // it is still open.
    if (isOpen())
        EndDialog(1);
}

void CDlgCreateWalls::OnCancel()
{
    // The generator is told first, so that the cancel is already known to it and to the loop in
    // pump when the base class handles the closing.
    m_generator.cancel();
    CDialogExt::OnCancel();
}

void cmdCreateWalls()
{
    // Declared before the dialog and therefore destroyed after it, so the module's resources stay
    // in force from the constructor through DestroyWindow.
    app::ModuleResourceScope resources;
    CDlgCreateWalls dialog(nullptr);
    dialog.DoModal();
    dialog.DestroyWindow();
}

} // namespace housedesk::rooms
