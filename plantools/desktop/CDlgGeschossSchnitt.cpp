// CDlgGeschossSchnitt: the storey-section page.
#include "plantools/desktop/CDlgGeschossSchnitt.h"

#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/DDX_TvxVars.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <vector>

namespace plantools::desktop {
namespace {

constexpr int kSectionLabelLaenge = 4201;

// The storeys of the current drawing in the order of their records; row r is the r-th.
std::vector<tvxGeschossRecord> sectionStoreys()
{
    // Reads the storeys afresh on each call, so a row number is only meaningful together with the
    // list it was checked against.
    return tvxGeschossManager::instance().getAll();
}

} // namespace

using plantools::app::translate;

// Adds the controls and connects the grid to onGridNotify, which supplies each cell's text on
// request. The page keeps no copy of the storeys. The check box is saved on every click.
CDlgGeschossSchnitt::CDlgGeschossSchnitt(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgGeschossSchnitt");
    using mfc::ControlKind;
    AddControl(kGrid, "Grid", ControlKind::Static);
    AddControl(kSectionLabelLaenge, "LaengeText", ControlKind::Static,
               translate("Länge").GetString());
    AddControl(kLaenge, "Laenge", ControlKind::Edit);
    AddControl(kZeigen, "Zeigen", ControlKind::CheckBox, translate("zeigen").GetString());
    setClickHandler(kZeigen, [this] { UpdateData(TRUE); });
    m_grid.SetNotifyHandler([this](GridNotification& n) { onGridNotify(n); });
}

CDlgGeschossSchnitt::~CDlgGeschossSchnitt() = default;

int CDlgGeschossSchnitt::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgGeschossSchnitt>(page, parent);
}

BOOL CDlgGeschossSchnitt::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    // The column order is fixed by onGridNotify: column 0 is the in-use mark, column 1 the
    // designation.
    m_grid.InsertColumn(translate("j/n"), 0, 5, 0);
    m_grid.InsertColumn(translate("Bezeichnung"), 0, 20, 0);
    m_grid.DisableVScroolbar();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgGeschossSchnitt::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    DDX_Control(dx, kGrid, m_grid);
    TARVEXVARS* store = plantools::app::settingsStore();
    if (store) {
        DDX_TvxVarsDouble(dx, kLaenge, "GSCHNITT_LAENGE", store);
        DDX_TvxVarsCheck(dx, kZeigen, "GSCHNITT_LAENGE_ZEIGEN", store);
    }
    // Redrawing makes the grid ask for its texts again, which brings in storeys changed elsewhere.
    // Saving needs no redraw, since ticks are written as they are made.
    if (!dx->m_bSaveAndValidate)
        m_grid.RedrawAll();
}

tvx::Status CDlgGeschossSchnitt::setControlValue(const std::string& name, const std::string& value)
{
    // Grid input goes to the grid and not to the base class, whether the control is given by name
    // or by number.
    if (name == "Grid" || name == std::to_string(kGrid))
        return m_grid.applyInput(value);
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    // A length set this way is stored at once, but only if the base class accepted it.
    if (status && (name == "Laenge" || name == std::to_string(kLaenge)))
        UpdateData(TRUE);
    return status;
}

// Answers the grid's questions from the current storey records. The answer starts at 0, so an
// unknown code or a row without a storey stays unanswered. With three storeys, rows 0 to 2 are
// valid.
void CDlgGeschossSchnitt::onGridNotify(GridNotification& n)
{
    const std::vector<tvxGeschossRecord> storeys = sectionStoreys();
    const bool valid = n.row >= 0 && n.row < static_cast<int>(storeys.size());
    n.answer = 0;
    switch (n.code) {
    case GN_GETCELL:
        if (!valid)
            return;
        n.text =
            n.column == 0 ? CString(storeys[n.row].inUse ? "1" : "0") : storeys[n.row].designation;
        n.answer = 1;
        return;
    case GN_SETCELL: {
        // Input for a missing row or for the designation column is answered as handled, but
        // nothing is written.
        if (!valid || n.column != 0) {
            n.answer = 1;
            return;
        }
        // The lock is taken before the record is updated and lasts until the case ends.
        host::app::DocumentLock lock(host::app::documentManager().curDocument());
        // Works on a copy of the full record and changes only inUse, so the storey's other values
        // are written back unchanged.
        tvxGeschossRecord storey = storeys[n.row];
        storey.inUse = n.text == "1";
        // If the lock or the update fails, the cell is drawn again and shows the stored mark
        // instead of the one just clicked.
        if (!lock.ok() || !tvxGeschossManager::instance().updateRec(storey).ok())
            m_grid.RedrawCell(0, n.row);
        n.answer = 1;
        return;
    }
    case GN_CANLEAVEROW:
        n.answer = 1;
        return;
    case GN_CANEDIT:
        // Only the check column is the user's; the designations are the storey table's.
        n.answer = n.column == 0 ? 1 : 0;
        return;
    default:
        return;
    }
}

} // namespace plantools::desktop
