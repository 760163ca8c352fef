// Scope guards that put the drawing's state back on every way out of a command or dialog.
#include "plantools/app/ScopeGuards.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/Database.h"

#include <vector>

namespace plantools::app {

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

// The group is the working drawing's undo journal group: what UNDO takes back as one step.
void beginUndoGroup()
{
    if (host::db::Database* db = host::db::workingDatabase())
        db->beginUndoGroup();
}

void endUndoGroup()
{
    if (host::db::Database* db = host::db::workingDatabase())
        db->endUndoGroup();
}

UndoGroupGuard::UndoGroupGuard() : m_database(host::db::workingDatabase())
{
    if (m_database)
        m_database->beginUndoGroup();
}

// Closes the group of the drawing it was opened in, even if another one became working meanwhile.
UndoGroupGuard::~UndoGroupGuard()
{
    if (m_database)
        m_database->endUndoGroup();
}

} // namespace plantools::app
