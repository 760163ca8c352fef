// The list page the radiator and the manifold dialog share.
#include "plantools/equipment/ProjectListPage.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/equipment/HeatingProject.h"
#include "platform/mfc/CFileDialog.h"

#include <cstdlib>

using plantools::app::translate;

// The setup is copied member by member, so its strings and the column span still point to the
// caller's data, which has to outlive the page.
ProjectListPage::ProjectListPage(const ProjectListPageSetup& setup, CDialog* owner)
    : CModelessDialog(setup.dialogId, owner), m_setup(setup), m_owner(owner)
{
    setDialogName(setup.dialogName);
    EnableResizing(TRUE);
}

ProjectListPage::~ProjectListPage() = default;

BOOL ProjectListPage::OnInitDialog()
{
    AddControl(m_setup.loadId, translate("&Laden...").GetString(), mfc::ControlKind::Button,
               translate("&Laden...").GetString());
    AddControl(m_setup.clearId, translate("Leeren").GetString(), mfc::ControlKind::Button,
               translate("Leeren").GetString());
    setClickHandler(m_setup.loadId, [this] { onLoad(); });
    setClickHandler(m_setup.clearId, [this] { clearProject(); });
    m_grid.SetNotifyHandler([this](GridNotification& note) { onGridNotify(note); });
    CString key = m_setup.gridKey;
    // Without an application object the key is used alone, with no registry path before it.
    if (plantools::app::CApp* app = plantools::app::application())
        key = app->registryPath() + key;
    m_grid.SetWindowText(key.GetString());
    m_grid.DeleteAllColumns();
    for (const ProjectListColumn& c : m_setup.columns)
        m_grid.InsertColumn(translate(c.caption), c.kind, c.width, 0);
    m_grid.RedrawAll();
    // The chosen entry outlives the page: a page opened again returns to that row, while -1 leaves
    // the draw buttons disabled until a row is chosen.
    if (selectedEntry() < 0)
        enableDrawButtons(false);
    else
        m_grid.SetCurrentCell(0, selectedEntry());
    return TRUE;
}

void ProjectListPage::OnCancel()
{
    // The page belongs to its owner dialog: closing the page closes itself first and then ends the
    // owner as cancelled.
    CModelessDialog::OnCancel();
    m_owner->EndDialog(IDCANCEL);
}

void ProjectListPage::onLoad()
{
    CFileDialog chooser(TRUE, "pro", "*.pro", OFN_HIDEREADONLY,
                        translate("Haustechnik-Projekt (*.pro)|*.pro|").GetString(), this);
    if (chooser.DoModal() != IDOK)
        return;
    loadProject(chooser.GetPathName());
}

void ProjectListPage::loadProject(const CString& path)
{
    // When reading fails, the page returns before it resets the selection, the grid or the
    // buttons.
    if (!readProFile(path))
        return;
    // The old index counted in the previous project's list, so it is dropped before the grid is
    // redrawn.
    selectedEntry() = -1;
    m_grid.RedrawAll();
    if (entryCount() > 0) {
        // Moving the current cell does not choose the entry, because onGridNotify ignores such
        // moves; selectRow has to follow.
        m_grid.SetCurrentCell(0, 0);
        selectRow(0);
    } else {
        AfxMessageBox(translate(m_setup.emptyMessage).GetString(), m_setup.emptyIcon);
        enableDrawButtons(false);
    }
}

void ProjectListPage::clearProject()
{
    // The lists are emptied before the redraw, so that entryCount already refuses the old rows
    // when the grid asks for their text.
    clearProjectLists();
    selectedEntry() = -1;
    m_grid.RedrawAll();
    onProjectCleared();
    enableDrawButtons(false);
}

void ProjectListPage::redrawRow(int row)
{
    for (int column = 0; column < m_grid.GetColumnCount(); ++column)
        m_grid.RedrawCell(column, row);
}

void ProjectListPage::onGridNotify(GridNotification& note)
{
    // The grid may ask for a row outside the project; such a request is left unanswered and
    // cellText is not called.
    const bool valid = note.row >= 0 && note.row < entryCount();
    if (note.code == GN_GETCELL && valid) {
        note.text = cellText(note.row, note.column);
        note.answer = 1;
    } else if (note.code == GN_CANLEAVEROW) {
        note.answer = 1;
    }
}

tvx::Status ProjectListPage::setControlValue(const std::string& name, const std::string& value)
{
    // The grid is addressed by its name: "Zeile N" chooses row N (from 0), as a click does.
    if (name == m_setup.gridName) {
        if (value.rfind("Zeile ", 0) == 0) {
            // The number starts after the six characters of "Zeile ". With three entries "Zeile 2"
            // chooses the last one and "Zeile 3" is an error.
            const int row = std::atoi(value.c_str() + 6);
            if (row < 0 || row >= entryCount())
                return tvx::Error{ERROR_INVALID_PARAMETER, "grid: no row " + value.substr(6)};
            m_grid.SetCurrentCell(0, row);
            selectRow(row);
            return tvx::success();
        }
        return m_grid.applyInput(value);
    }
    return CModelessDialog::setControlValue(name, value);
}

std::string ProjectListPage::describe() const
{
    return CModelessDialog::describe() + m_grid.describe();
}
