// Scope guards that put the drawing's state back on every way out of a command or dialog.
#include "plantools/app/ScopeGuards.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CDynLinkLibrary.h"

#include <vector>

namespace plantools::app {

SwitchToAcadGuard::SwitchToAcadGuard(CWnd* dialog, int flag) : m_dialog(dialog), m_flag(flag)
{
    SwitchToACAD(m_dialog, m_flag);
}

SwitchToAcadGuard::~SwitchToAcadGuard()
{
    SwitchFromACAD(m_dialog, m_flag);
}

DbmodGuard::DbmodGuard(host::db::Database* database) : m_database(database)
{
    if (m_database)
        m_dbmod = static_cast<std::int16_t>(m_database->dbmod());
}

DbmodGuard::~DbmodGuard()
{
    if (m_database)
        m_database->setDbmod(m_dbmod);
    m_database = nullptr;
}

TempEntitiesGuard::~TempEntitiesGuard()
{
    std::vector<host::db::ObjectId> ids(m_ids.begin(), m_ids.end());
    ElementeLoeschen(ids);
    m_ids.SetSize(0);
}

// The host's own undo group, as a user would open it: what UNDO takes back as one step. Auto
// mode is off meanwhile, so that menu actions inside do not group apart.
void beginUndoGroup()
{
    host::editor::acedCommandS(host::db::RTSTR, "_UNDO", host::db::RTSTR, "_AUTO", host::db::RTSTR,
                               "_OFF", host::db::RTNONE);
    host::editor::acedCommandS(host::db::RTSTR, "_UNDO", host::db::RTSTR, "_GROUP",
                               host::db::RTNONE);
}

void endUndoGroup()
{
    host::editor::acedCommandS(host::db::RTSTR, "_UNDO", host::db::RTSTR, "_END", host::db::RTNONE);
    host::editor::acedCommandS(host::db::RTSTR, "_UNDO", host::db::RTSTR, "_AUTO", host::db::RTSTR,
                               "_ON", host::db::RTNONE);
}

UndoGroupGuard::UndoGroupGuard()
{
    beginUndoGroup();
}

UndoGroupGuard::~UndoGroupGuard()
{
    endUndoGroup();
}

ModuleResourceGuard::ModuleResourceGuard() : m_previous(AfxGetResourceHandle())
{
    if (HINSTANCE own = moduleInstance())
        AfxSetResourceHandle(own);
}

ModuleResourceGuard::~ModuleResourceGuard()
{
    AfxSetResourceHandle(static_cast<HINSTANCE>(m_previous));
}

} // namespace plantools::app
