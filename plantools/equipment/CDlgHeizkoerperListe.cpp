// The radiator list page: the radiators of a heating project in a grid; the chosen row becomes
// the dialog's radiator, drawn rows are ticked.
#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/equipment/CDlgHeizkoerper.h"
#include "plantools/equipment/CDlgHeizkoerperPages.h"
#include "plantools/equipment/HeatingProject.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/win/TextConv.h"

#include <cstdlib>

using plantools::app::translate;

CString composeRadiatorRoomNumber(const CHeizkoerper& radiator)
{
    CString composite;
    for (const CString* part :
         {&radiator.sectionNumber, &radiator.storeyNumber, &radiator.flatNumber})
        if (!part->IsEmpty())
            composite += *part + "/";
    composite += radiator.roomNumber;
    // The data block's field holds 15 characters.
    return win::toWide(composite.str()).size() > 15 ? radiator.roomNumber : composite;
}

void copyProjectRadiator(const CHeizkoerper& radiator, tRadiatorData& data,
                         tRadiatorHydraulics& hydraulics, bool callerMode)
{
    radiator.toRadiatorData(data);
    setRadiatorText(data.extraText, 16, CString());
    hydraulics.gdLast = radiator.gd63;
    hydraulics.gdSecondLast = radiator.gd62;
    hydraulics.zetaDpSecond = radiator.dp;
    hydraulics.zetaDpFirst = radiator.zeta;
    hydraulics.inputMode = radiator.zetaDpMode;
    hydraulics.gdFraction = radiator.gd61Fraction;
    hydraulics.gdThirdLast = radiator.gd61;
    if (!callerMode)
        setRadiatorText(data.roomNumber, 16, composeRadiatorRoomNumber(radiator));
}

namespace {

// The grid's columns: caption, kind (0 text, 1 check, 2 integer) and width in characters.
struct tRadiatorListColumn {
    const char* caption;
    int kind;
    int width;
};

const tRadiatorListColumn kRadiatorListColumns[] = {
    {"", 1, 2},        {"B.\nNr.", 0, 3},     {"G.\nNr.", 0, 3}, {"W.\nNr.", 0, 3},
    {"R.\nNr.", 0, 3}, {"Raum-\nBez.", 0, 8}, {"Az\nHK", 2, 3},  {"Modell-\nBezeichnung", 0, 24},
    {"QHK\nW", 2, 5},
};

CString radiatorListCell(const CHeizkoerper& r, int column)
{
    CString text;
    switch (column) {
    case 0:
        text.Format("%d", r.drawn ? 1 : 0);
        break;
    case 1:
        return r.sectionNumber;
    case 2:
        return r.storeyNumber;
    case 3:
        return r.flatNumber;
    case 4:
        return r.roomNumber;
    case 5:
        return r.roomName;
    case 6:
        text.Format("%d", r.count);
        break;
    case 7:
        text.Format("%s %s", r.model.GetString(), r.type.GetString());
        break;
    case 8:
        text.Format("%d", r.heatOutput);
        break;
    default:
        break;
    }
    return text;
}

} // namespace

CDlgHeizkoerperListe::CDlgHeizkoerperListe(CDlgHeizkoerper* owner)
    : CModelessDialog(IDD, owner), m_owner(owner)
{
    setDialogName("HeizkoerperListe");
    EnableResizing(TRUE);
}

CDlgHeizkoerperListe::~CDlgHeizkoerperListe() = default;

BOOL CDlgHeizkoerperListe::OnInitDialog()
{
    AddControl(kLoad, translate("&Laden...").GetString(), mfc::ControlKind::Button,
               translate("&Laden...").GetString());
    AddControl(kClear, translate("Leeren").GetString(), mfc::ControlKind::Button,
               translate("Leeren").GetString());
    setClickHandler(kLoad, [this] { onLoad(); });
    setClickHandler(kClear, [this] { clearProject(); });
    m_grid.SetNotifyHandler([this](GridNotification& note) { onGridNotify(note); });
    CString key = "Dialogs\\DlgHeizkoerperListe";
    if (plantools::app::CApp* app = plantools::app::application())
        key = app->registryPath() + key;
    m_grid.SetWindowText(key.GetString());
    m_grid.DeleteAllColumns();
    for (const tRadiatorListColumn& c : kRadiatorListColumns)
        m_grid.InsertColumn(translate(c.caption), c.kind, c.width, 0);
    m_grid.RedrawAll();
    if (selectedProjectRadiator() < 0)
        m_owner->enableDrawButtons(false);
    else
        m_grid.SetCurrentCell(0, selectedProjectRadiator());
    return TRUE;
}

void CDlgHeizkoerperListe::OnCancel()
{
    CModelessDialog::OnCancel();
    m_owner->EndDialog(IDCANCEL);
}

void CDlgHeizkoerperListe::onLoad()
{
    CFileDialog chooser(TRUE, "pro", "*.pro", OFN_HIDEREADONLY,
                        translate("Haustechnik-Projekt (*.pro)|*.pro|").GetString(), this);
    if (chooser.DoModal() != IDOK)
        return;
    loadProject(chooser.GetPathName());
}

void CDlgHeizkoerperListe::loadProject(const CString& path)
{
    if (!readProFile(path))
        return;
    selectedProjectRadiator() = -1;
    m_grid.RedrawAll();
    if (!projectRadiators().empty()) {
        m_grid.SetCurrentCell(0, 0);
        selectRow(0);
    } else {
        AfxMessageBox(translate("Projekt enthält keine Heizkörper!").GetString(), MB_ICONERROR);
        m_owner->enableDrawButtons(false);
    }
}

void CDlgHeizkoerperListe::clearProject()
{
    clearProjectLists();
    selectedProjectRadiator() = -1;
    m_grid.RedrawAll();
    m_owner->enableDrawButtons(false);
}

void CDlgHeizkoerperListe::selectRow(int row)
{
    std::vector<CHeizkoerper>& radiators = projectRadiators();
    if (row < 0 || row >= static_cast<int>(radiators.size()))
        return;
    const CHeizkoerper& radiator = radiators[static_cast<std::size_t>(row)];
    Heizkoerper::tDrawData& record = m_owner->record();
    copyProjectRadiator(radiator, record.data, record.hydraulics, m_owner->callerMode != 0);
    m_owner->alreadyDrawn = radiator.drawn;
    selectedProjectRadiator() = row;
    if (!m_owner->callerMode)
        m_owner->enableDrawButtons(true);
}

void CDlgHeizkoerperListe::redrawRow(int row)
{
    for (int column = 0; column < m_grid.GetColumnCount(); ++column)
        m_grid.RedrawCell(column, row);
}

void CDlgHeizkoerperListe::onGridNotify(GridNotification& note)
{
    const std::vector<CHeizkoerper>& radiators = projectRadiators();
    const bool valid = note.row >= 0 && note.row < static_cast<int>(radiators.size());
    if (note.code == GN_GETCELL && valid) {
        note.text = radiatorListCell(radiators[static_cast<std::size_t>(note.row)], note.column);
        note.answer = 1;
    } else if (note.code == GN_CANLEAVEROW) {
        note.answer = 1;
    }
}

tvx::Status CDlgHeizkoerperListe::setControlValue(const std::string& name, const std::string& value)
{
    // The grid is addressed by its name: "Zeile N" chooses row N (from 0), as a click does.
    if (name == "Heizkörperliste") {
        if (value.rfind("Zeile ", 0) == 0) {
            const int row = std::atoi(value.c_str() + 6);
            if (row < 0 || row >= static_cast<int>(projectRadiators().size()))
                return tvx::Error{ERROR_INVALID_PARAMETER, "grid: no row " + value.substr(6)};
            m_grid.SetCurrentCell(0, row);
            selectRow(row);
            return tvx::success();
        }
        return m_grid.applyInput(value);
    }
    return CModelessDialog::setControlValue(name, value);
}

std::string CDlgHeizkoerperListe::describe() const
{
    return CModelessDialog::describe() + m_grid.describe();
}
